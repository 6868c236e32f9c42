// The print manager's run: start-up paths, the print job and the
// application definitions of the calling program, and the dispatch to the
// device query, an unattended output or the main sheet.
#include "druckhof/job.h"
#include "druckhof/textexport.h"
#include "druckhof/viewrun.h"
#include "druckhof/devices.h"
#include "druckhof/busybox.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"
#include "druckhof/mainsheet.h"
#include "druckhof/convert.h"
#include "druckhof/exportsheets.h"

#include "kvloutput/driver.h"
#include "kvloutput/printer.h"

#include "qvecurob.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvesheet.h"
#include "satzutil/lines.h"
#include "satzutil/toolrt.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <cerrno>
#include <cstring>
#include <string>

// Carries one run from the start-up paths to the exit status. Druckhof_Main takes the paths, reads
// the job into KVL_JOB, removes the job file and reads the device list; Dispatch_Print_Job then
// chooses between an answer, an output without a sheet, the main sheet or the end. Read_Print_Job
// works in two layers: defaults from the calling program's definition, then the job file over
// them. The output path works on KVL_CURRENT_DEVICE and leaves failures in g_print_status. The
// order matters, because each step reads globals that an earlier one filled.
KVL_PRINT_JOB KVL_JOB;
char KVL_EXEC_PATH[261] = "", KVL_DATA_PATH[261] = "", KVL_TEMP_PATH[261] = "";
char KVL_JOB_FILE[261] = "";

namespace {

// Result of Write_Device_Info, set by Dispatch_Print_Job for mode -3; Druckhof_Main turns a 0 into
// exit status 2.
int g_answer_written = 0;

FILE* console() { return KVL_APP_CONSOLE ? KVL_APP_CONSOLE : stderr; }

// The size comes from the array type, so a text that is too long is cut and still ends in a zero:
// char[29] keeps 28 characters. Null gives an empty text.
template <size_t N> void copy(char (&out)[N], const char* text) { std::snprintf(out, N, "%s", text ? text : ""); }

// One line without its end (CR LF or LF), cut to the buffer; the rest of a
// longer line is dropped. False at the end of the file.
template <size_t N> bool line(FILE* f, char (&out)[N]) {
    // The whole line is read before it is cut, so an overlong one loses only its tail and the next
    // call starts on the next line. At the end of the file `out` becomes empty, which also
    // overwrites a default.
    std::string s;
    bool any = Read_Job_Line(f, s);
    copy(out, s.c_str());
    return any;
}

// fscanf stops right behind the last value; without this step the next line() would return the
// remainder of that line and every later field would shift by one.
void rest_of_line(FILE* f) { Skip_Rest_of_Line(f); }

FILE* open_native(const std::string& path, const char* mode) {
    return std::fopen(plat_native(path).c_str(), mode);
}

// Reads the mode line after the twelve numbers, with or without the device
// key before it.
bool read_head(FILE* f, bool with_key) {
    // The twelve numbers are only stepped over. fscanf skips line ends like blanks, so their
    // division into lines does not matter.
    for (int i = 0; i < 12; ++i) {
        int drop;
        if (std::fscanf(f, "%d", &drop) != 1) return false;
    }
    // Both forms differ by one number only. With "0 1 0" before a text, the reading with a key
    // takes 0 as the key, 1 as the mode, 0 as project_lines and fails on the options, which tells
    // the caller to try the form without a key.
    if (with_key && std::fscanf(f, "%d", &KVL_JOB.device_key) != 1) return false;
    return std::fscanf(f, "%d%d%d", &KVL_JOB.mode, &KVL_JOB.project_lines, &KVL_JOB.options) == 3;
}

// The lists the job names, the flag word and the titles.
void read_job_lists(FILE* f) {
    KVL_JOB.lists_read = 0;
    for (int i = 0; i < KVL_JOB.list_count; ++i) {
        char name[260];
        if (!line(f, name)) break;
        // Names beyond KVL_JOB_LIST_MAX are still read but not kept; otherwise the flag word would
        // be looked for in the middle of the names.
        if (KVL_JOB.lists_read < KVL_JOB_LIST_MAX) copy(KVL_JOB.lists[KVL_JOB.lists_read++], name);
    }
    int flags = 0;
    // %i takes decimal, octal and hexadecimal notation, so "0x10" gives 16. A missing word counts
    // as no flags.
    if (std::fscanf(f, " %i", &flags) != 1) flags = 0;
    KVL_JOB.flags = flags;
    rest_of_line(f);
    if (flags & KVL_JOB_TITLES)
        for (int i = 0; i < KVL_JOB.list_count; ++i) {
            char title[260];
            if (!line(f, title)) break;
            // Titles pair with names by index, and one line per announced list is read even where
            // its name was not kept.
            if (i < KVL_JOB.lists_read) copy(KVL_JOB.list_titles[i], title);
        }
    const char* names[KVL_JOB_LIST_MAX];
    const char* titles[KVL_JOB_LIST_MAX];
    for (int i = 0; i < KVL_JOB.lists_read; ++i) names[i] = KVL_JOB.lists[i], titles[i] = KVL_JOB.list_titles[i];
    Take_Job_List_Names(KVL_JOB.lists_read, names, flags, titles);
}

// The job file itself, after the defaults.
void read_job_file(FILE* f, const std::string& path) {
    // The failed attempt has consumed numbers and put the mode into device_key, so the key is
    // cleared and the file read again from its start. This function owns `f` and closes it on each
    // way out.
    if (!read_head(f, true)) {
        std::fclose(f);
        KVL_JOB.device_key = 0;
        f = open_native(path, "r");
        if (!f) return;
        if (!read_head(f, false)) {
            std::fclose(f);
            return;
        }
    }
    rest_of_line(f);
    // A device query carries only the answer path and the query number; none of the fields below
    // follow in such a job.
    if (KVL_JOB.mode == -3) {
        line(f, KVL_JOB.answer_path);
        KVL_JOB.query = 0;
        int q;
        if (std::fscanf(f, " %i", &q) == 1) KVL_JOB.query = q;
        std::fclose(f);
        return;
    }
    // Without project lines the names, titles and numbers taken from the definition stay in force.
    if (KVL_JOB.project_lines == 1) {
        line(f, KVL_JOB.filer_name);
        line(f, KVL_JOB.basic_name);
        line(f, KVL_JOB.suffix_name);
        line(f, KVL_JOB.title_1);
        line(f, KVL_JOB.title_2);
        line(f, KVL_JOB.program_folder);
        // The numbers as a line of their own: a writer without definition
        // leaves it empty, and the lines after it must stay in step.
        char numbers[100];
        line(f, numbers);
        std::sscanf(numbers, "%d%d", &KVL_JOB.header_numbers[0], &KVL_JOB.header_numbers[1]);
    }
    line(f, KVL_JOB.printer_definition);
    char text[100];
    // Only a string that was really read replaces the default description.
    if (Read_Marked_String(f, text) > 0) copy(KVL_JOB.printer_description, text);
    rest_of_line(f);
    line(f, KVL_JOB.second_definition);
    line(f, KVL_JOB.identification);
    line(f, KVL_JOB.program_string);
    char port[32];
    int drop[5];
    // The port word alone is enough; the five numbers are read into `drop` and not used. The width
    // 31 leaves room for the final zero in port[32].
    if (std::fscanf(f, "%31s%d%d%d%d%d", port, &drop[0], &drop[1], &drop[2], &drop[3], &drop[4]) >= 1)
        copy(KVL_JOB.port_word, port);
    rest_of_line(f);
    // Bit 0x1000 announces a paper name and six margins. Options 4097 (0x1001) has the bit,
    // options 1 does not, and reading them unannounced would swallow the spool path or the list
    // count.
    if (KVL_JOB.options & 0x1000) {
        if (Read_Marked_String(f, text) > 0) copy(KVL_JOB.paper_name, text);
        float* m = KVL_JOB.margins;
        std::fscanf(f, "%f%f%f%f%f%f", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
        rest_of_line(f);
    }
    // Modes up to 1, the negative ones included, bring a spool path and the number of lists.
    // Higher modes get a fixed spool file and no lists, yet read_job_lists still runs for them to
    // fetch the flag word.
    if (KVL_JOB.mode <= 1) {
        line(f, KVL_JOB.spool_path);
        int n = 0;
        if (std::fscanf(f, "%d", &n) == 1 && n > 0) KVL_JOB.list_count = n;
        rest_of_line(f);
    } else {
        copy(KVL_JOB.spool_path, (std::string(KVL_TEMP_PATH) + "\\SATZLAUF.TMP").c_str());
        KVL_JOB.list_count = 0;
    }
    read_job_lists(f);
    std::fclose(f);
}

// The "#PRT" section of the calling program's definition.
void read_prt_section(FILE* def, const char* program_path) {
    if (!Find_Section_Line("#PRT", def, nullptr)) return;
    // Section order: two titles, the folder, two numbers. The folder is relative to program_path
    // and is joined to it after trimming. Read_App_Def steps over the same lines, so both must
    // change together.
    char folder[29];
    line(def, KVL_JOB.title_1);
    line(def, KVL_JOB.title_2);
    line(def, folder);
    std::fscanf(def, "%d%d", &KVL_JOB.header_numbers[0], &KVL_JOB.header_numbers[1]);
    copy(KVL_JOB.program_folder, (std::string(program_path) + "\\" + Trim_Blanks(folder)).c_str());
}

} // namespace

// Returns true as soon as one byte was read, so an empty line and a last line without a line end
// both count as lines; false means nothing was left. "ab\r\n" gives "ab", and one CR at most is
// removed.
bool Read_Job_Line(FILE* f, std::string& s) {
    s.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        s += char(c);
    }
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return any;
}

// Stops at the first variable that is unset or empty and names it in `missing`; the paths before
// it are filled by then. The name is a string literal and stays valid after the return.
int Take_Start_Paths(const char** missing) {
    struct {
        const char* name;
        char* out;
    } vars[4] = {{"EXEC", KVL_EXEC_PATH}, {"DATA", KVL_DATA_PATH}, {"DRAM", KVL_DRAM_PATH}, {"TEMP", KVL_TEMP_PATH}};
    for (auto& v : vars) {
        const char* value = QVEGetEnv(v.name);
        if (!value || !*value) {
            if (missing) *missing = v.name;
            return 0;
        }
        std::snprintf(v.out, 261, "%s", value);
    }
    return 1;
}

// Without an argument the name is built from KVL_TEMP_PATH, so Take_Start_Paths must have run
// before.
void Set_Job_File(const char* argument) {
    if (argument && *argument) copy(KVL_JOB_FILE, argument);
    else copy(KVL_JOB_FILE, (std::string(KVL_TEMP_PATH) + "\\#PRINT.JOB").c_str());
}

// Starts from an empty KVL_JOB, fills it from the definition if one opens, then lets the job file
// overwrite it. The job flags have the last word on the colour mode. A missing file is no error:
// the result is 1 in every case.
int Read_Print_Job(const char* path) {
    KVL_JOB = KVL_PRINT_JOB{};
    KVL_PROGRAM_COLOUR_MODE = 1;
    std::string job = path ? path : "";
    const char* program_path = CurOb_Programpath();
    if (program_path && *program_path) {
        char def_name[600];
        // The number is padded to four digits: application 12 reads app0012.def.
        std::snprintf(def_name, sizeof def_name, "%s\\app%04d.def", program_path, int(CurOb_Application_Number()));
        if (FILE* def = open_native(def_name, "r")) {
            // The lists the definition declares (#KVL, #CHECK_KVL).
            Read_Print_List_Table(def);
            read_prt_section(def, program_path);
            std::fclose(def);
            copy(KVL_JOB.filer_name, CurOb_Filername());
            copy(KVL_JOB.basic_name, CurOb_Basicname());
            copy(KVL_JOB.suffix_name, CurOb_Suffixname());
            copy(KVL_JOB.identification, CurOb_Identification());
            copy(KVL_JOB.program_name, CurOb_Programname());
            const char* ps = CurOb_Programstring();
            copy(KVL_JOB.program_string, ps && *ps ? ps : "R7-PELK");
            KVL_JOB.project_lines = 1;
            copy(KVL_JOB.printer_definition, "$PRNTWIN.DEF");
            copy(KVL_JOB.printer_description, "Windows-Drucker");
            copy(KVL_JOB.second_definition, "PRN1_WIN.DEF");
            copy(KVL_JOB.port_word, "WINSPOOL");
            copy(KVL_JOB.spool_path, "[TEMP]\\SATZLAUF.TMP");
            copy(KVL_JOB.paper_name, "A4");
        }
    }
    if (FILE* f = job.empty() ? nullptr : open_native(job, "r")) {
        read_job_file(f, job);
        // A device query prints nothing, so the colour mode need not be worked out.
        if (KVL_JOB.mode == -3) return 1;
    }
    // The colour mode of the calling program's lists.
    int levels = CurOb_MultiProg_Level();
    // With several programs the run is black and white only if each level is: modes 2, 2, 1 on
    // three levels count two, not three, and give colour (1). The loop moves the current-object
    // selection, so it is set back to 0 afterwards.
    if (levels <= 0) {
        Read_App_Def(CurOb_Programname(), CurOb_Application_Number(), &KVL_PROGRAM_COLOUR_MODE);
    } else {
        int black_white = 0;
        for (int i = 1; i <= levels; ++i) {
            Set_CurOb_MultiProg(i);
            int mode = 1;
            Read_App_Def(CurOb_Programname(), CurOb_Application_Number(), &mode);
            if (mode == 2) ++black_white;
        }
        KVL_PROGRAM_COLOUR_MODE = black_white == levels ? 2 : 1;
        Set_CurOb_MultiProg(0);
    }
    // The job overrides the definition; with both flags set, colour wins.
    if (KVL_JOB.flags & KVL_JOB_COLOUR) KVL_PROGRAM_COLOUR_MODE = 1;
    else if (KVL_JOB.flags & KVL_JOB_MONOCHROME) KVL_PROGRAM_COLOUR_MODE = 2;
    return 1;
}

// Gives 1 (colour) when the definition cannot be opened and 2 (black and white) when it opens
// without a usable #CTYPE. "#CTYPE 1" gives 1, any other number 2.
int Read_App_Def(const char* program_name, int application, int* colour_mode) {
    int result = 1;
    const char* exec = QVEGetEnv("EXEC");
    char name[600];
    std::snprintf(name, sizeof name, "%s\\%s\\app%04d.def", exec ? exec : "", program_name ? program_name : "",
                  application);
    FILE* f = exec && program_name ? open_native(name, "r") : nullptr;
    if (f) {
        result = 2;
        if (Find_Section_Line("#PRT", f, nullptr)) {
            char skip[260];
            for (int i = 0; i < 3; ++i) line(f, skip);
            int a, b;
            std::fscanf(f, "%d%d", &a, &b);
            rest_of_line(f);
            char text[201];
            // Only #CTYPE and #LTYPE lines directly behind the numbers are looked at, in either
            // order; the first other line ends the search. A repeated #CTYPE replaces the earlier
            // one.
            while (line(f, text)) {
                if (std::strncmp(text, "#CTYPE", 6) == 0) {
                    int n;
                    if (std::sscanf(text + 6, " %i", &n) == 1) result = n == 1 ? 1 : 2;
                } else if (std::strncmp(text, "#LTYPE", 6) != 0) {
                    break;
                }
            }
        }
        std::fclose(f);
    }
    if (colour_mode) *colour_mode = result;
    return result;
}

// Without a name `value` comes back unchanged. Otherwise the result is that of the removal, or
// -EACCES when the file does not exist. The name is cleared even if the removal failed, so a
// second call does nothing.
int Delete_Job_File(int value) {
    if (!KVL_JOB_FILE[0]) return value;
    std::string native = plat_native(KVL_JOB_FILE);
    int result = plat_fs_exists(native.c_str()) ? std::remove(native.c_str()) : -EACCES;
    KVL_JOB_FILE[0] = 0;
    return result;
}

// Must follow Read_Print_Job, since the identification and the filer name come from KVL_JOB.
// Settings and presence flag are reset before the title data is read, so nothing of an earlier
// reading remains.
void Load_Logos_And_Title_Data() {
    Load_Company_Logos();
    copy(KVL_OBJECT_IDENTIFICATION, KVL_JOB.identification);
    copy(KVL_OBJECT_FILER_NAME, KVL_JOB.filer_name);
    Init_Device_Settings(&KVL_TITLE_DATA);
    KVL_TITLE_DATA_PRESENT = 0;
    Read_Title_Data(&KVL_TITLE_DATA);
}

namespace {
// Key 0 means that no device was named. A key that is unknown or belongs to a device of another
// kind falls back to the standard device; without one the result is 0 and KVL_CURRENT_DEVICE stays
// as it was.
int find_device(int key, int kind, KVL_DEVICE* standard) {
    KVL_DEVICE* d = key ? Find_Device_By_Id(key) : nullptr;
    if (d && d->kind == kind) {
        KVL_CURRENT_DEVICE = d;
        return 1;
    }
    if (!standard) return 0;
    KVL_CURRENT_DEVICE = standard;
    return 1;
}
} // namespace

int Find_Viewer_Device(int key) { return find_device(key, KVL_KIND_VIEWER, KVL_STANDARD_VIEWER); }
int Find_Printer_Device(int key) { return find_device(key, KVL_KIND_PRINTER, KVL_STANDARD_PRINTER); }

namespace {
// A failure of an output: a message box when the user watches the main
// sheet, else a console line.
void tell(const char* line) {
    const char* lines[] = {line};
    Druckhof_Message(lines, 1);
}

// The document on the current printer device; its exit status.
int print_on_printer(KVL_DEVICE* d) {
    char line[400];
    if (!Select_Printer_Driver()) {
        // The literal is split after \x94 because a hexadecimal escape takes in every hex digit
        // that follows, and the "ff" of the word would become part of it.
        std::snprintf(line, sizeof line, "der Drucker des Ger\x84ts \"%s\" l\x84sst sich nicht \x94" "ffnen",
                      Device_Name(d));
        tell(line);
        return 4;
    }
    if (!Print_Lists(0)) {
        std::snprintf(line, sizeof line, "nichts gedruckt auf \"%s\": %s", Device_Name(d), Print_Run_Error());
        tell(line);
        if (!Printer_Last_PDF().empty())
            plat_message(console(), "Druckhof: die PDF-Datei liegt in %s\n", Printer_Last_PDF().c_str());
        return 4;
    }
    if (!Printer_Last_PDF().empty())
        plat_message(console(), "Druckhof: %d Seite(n) gedruckt nach %s\n", Print_Run_Pages(),
                     Printer_Last_PDF().c_str());
    return 0;
}
// Exit status of the last output, 0 or 4. Druckhof_Main clears it before an output and passes it
// on afterwards.
int g_print_status = 0;
} // namespace

// Action 0 outputs, 1 views, 2 checks. The result is 1 or 0 according to the output's success, but
// without a current device the action itself comes back.
int Run_Output_For_Device(int action) {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (!d) return action;
    if (action == 0 && Is_Printer_Kind(d->kind)) {
        g_print_status = print_on_printer(d);
        return g_print_status == 0;
    }
    // Viewing and checking go through the viewer's files.
    const bool view = action == 1 && (d->kind == KVL_KIND_VIEWER || Is_Printer_Kind(d->kind));
    if (view || (action == 2 && Is_Printer_Kind(d->kind))) {
        // The driver has to be current before the viewer files are made, because the lists are
        // interpreted into it.
        if (!(d->kind == KVL_KIND_VIEWER ? Select_Viewer_Driver() : Select_Printer_Driver())) return 0;
        const int result = Make_Viewer_Files(action == 2 ? 1 : 0);
        if (!result) g_print_status = 4;
        return result;
    }
    if (action == 0 && d->kind == KVL_KIND_TEXT_FILE) {
        const int written = Run_Text_Export();
        if (!written) g_print_status = 4;
        return written;
    }
    if (action == 0 && (d->kind == KVL_KIND_RTF_FILE || d->kind == KVL_KIND_VORLIX_FILE)) {
        const bool rtf = d->kind == KVL_KIND_RTF_FILE;
        if (!(rtf ? Select_RTF_Driver() : Select_Text_Product_Driver())) return 0;
        const int written = rtf ? RTF_Export_Sheet() : VXQ_Export_Sheet();
        // A cancelled sheet leaves the driver it selected unused.
        KVL_CURRENT_DRIVER = nullptr;
        if (!written) g_print_status = 4;
        return written;
    }
    // Pairs without a meaning end here, such as checking on a viewer device or viewing on a text
    // file device.
    return 0;
}

// Decides in a fixed order: the negative modes first, then print at once, view at once and no
// sheet, and last the main sheet. `action` stays -1 unless KVL_RUN_OUTPUT is returned, and
// KVL_CURRENT_DEVICE is then already set.
int Dispatch_Print_Job(int list_read_ok, int* action) {
    *action = -1;
    // A reference, so the change to mode 0 below also holds for later readers of KVL_JOB.
    int& mode = KVL_JOB.mode;
    if (list_read_ok) {
        if (mode == -3) {
            g_answer_written = Write_Device_Info(KVL_JOB.query, KVL_JOB.answer_path);
            return KVL_RUN_ANSWERED;
        }
        if (mode == -1 && Find_Viewer_Device(KVL_JOB.device_key)) {
            *action = 1;
            return KVL_RUN_OUTPUT;
        }
    } else if (mode == -1) {
        // With a faulty device list a viewing job goes on as an ordinary one and can reach the
        // main sheet, while queries and checks end the run.
        mode = 0;
    } else if (mode == -3 || mode == -2) {
        return KVL_RUN_END;
    }
    if (mode == -2) {
        if (!Find_Printer_Device(KVL_JOB.device_key)) return KVL_RUN_END;
        *action = 2;
        return KVL_RUN_OUTPUT;
    }
    // Printing is asked before viewing, so a job with both flags prints. Without a usable printer
    // neither applies, and the no-sheet flag decides whether the sheet opens.
    if ((KVL_JOB.flags & KVL_JOB_PRINT_AT_ONCE) && Find_Printer_Device(KVL_JOB.device_key)) {
        *action = 0;
        return KVL_RUN_OUTPUT;
    }
    if ((KVL_JOB.flags & KVL_JOB_VIEW_AT_ONCE) && Find_Printer_Device(KVL_JOB.device_key)) {
        *action = 1;
        return KVL_RUN_OUTPUT;
    }
    if (KVL_JOB.flags & KVL_JOB_NO_SHEET) return KVL_RUN_END;
    return KVL_RUN_MAIN_SHEET;
}

// Exit status: 0 done, 1 no start paths or no window, 2 a query without a written answer, 4 a
// failed output or an unsaved device list.
int Druckhof_Main(int argc, char** argv) {
    Init_Tool_Runtime();
    const char* missing = nullptr;
    if (!Take_Start_Paths(&missing)) {
        // A waiting caller must not take this for success; the job stays.
        plat_message(stderr, "Druckhof: die Umgebungsvariable %s ist nicht gesetzt\n", missing);
        return 1;
    }
    Set_Job_File(argc > 1 ? argv[1] : nullptr);
    Install_Printer_Port();
    // The table must be emptied before the job is read, since Read_Print_Job fills it from the
    // definition and marks the lists the job names.
    Clear_Print_List_Table();
    Read_Print_Job(KVL_JOB_FILE);
    Take_Job_Identity();
    // All the run needs is in KVL_JOB by now. This call also clears the name, which leaves the
    // call at the end nothing to remove.
    Delete_Job_File(0);
    Load_Logos_And_Title_Data();
    int list_ok = Read_Device_List();
    int action = -1, status = 0;
    switch (Dispatch_Print_Job(list_ok, &action)) {
    case KVL_RUN_ANSWERED:
        // A refused answer path was named on the console.
        if (!g_answer_written) status = 2;
        break;
    case KVL_RUN_OUTPUT:
        // Printed without the main sheet: nobody watches or answers.
        KVL_UNATTENDED_RUN = 1;
        Suppress_Busy_Box();
        g_print_status = 0;
        Run_Output_For_Device(action);
        if (g_print_status) status = g_print_status;
        break;
    case KVL_RUN_MAIN_SHEET:
        if (!Open_Print_Manager_Window()) {
            status = 1;
            break;
        }
        // "Abbruch ohne Speichern" and closing the frame end the program in
        // the sheet; only "Ende mit Speichern" comes back here.
        Main_Sheet(list_ok);
        // Saved while sheets and graphics still run, because a failure is told to the user.
        if (!Save_Device_List()) status = 4;
        Exit_Prop_Sheets();
        Exit_Grafik_Mode();
        break;
    default: break;
    }
    Delete_Job_File(0);
    Release_Printer_DC();
    return status;
}
