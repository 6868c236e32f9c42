// The desktop hands a text document to the print manager itself, as the
// window library's print hand-off does: busy check, print list by the
// viewer's caller, spool name, job file, Druckhof run and waited for.
#include "textprint.h"

#include "deskmsg.h"
#include "deskobj.h"
#include "deskview.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvekvlprint.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

char Desk_Spool_Name[261];

namespace {

std::string env(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

// A line of at most 260 characters without its line end; false at the end.
bool read_def_line(FILE* f, std::string& line) {
    char buf[262];
    if (!std::fgets(buf, sizeof buf, f)) return false;
    size_t n = std::strlen(buf);
    if (n && buf[n - 1] != '\n') { // the rest of a longer line is dropped
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
        }
    }
    while (n && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = 0;
    line.assign(buf, n);
    return true;
}

// The four lines after "#PRT" of the class's definition file, each without
// its first character, the third behind the program folder's path.
std::string prt_lines(const std::string& exec, const std::string& folder, int application) {
    char name[32];
    std::snprintf(name, sizeof name, "APP%04d.DEF", application);
    FILE* f = std::fopen(plat_native(exec + "\\" + folder + "\\" + name).c_str(), "rb");
    std::string out;
    bool found = false;
    if (f) {
        std::string line;
        while (!found && read_def_line(f, line)) found = line.compare(0, 4, "#PRT") == 0;
        for (int i = 0; found && i < 4; ++i) {
            if (!read_def_line(f, line)) line.clear();
            if (i == 2) out += exec + "\\" + folder + "\\";
            out += (line.empty() ? std::string() : line.substr(1)) + "\n";
        }
        std::fclose(f);
    }
    if (!found) out = "???\n\n\n10 100\n";
    return out;
}

// The component's title: the first line of its title file, without the
// line end and trailing blanks.
std::string title_of(const std::string& base) {
    std::string line;
    if (FILE* f = std::fopen(plat_native(base + ".TIT").c_str(), "rb")) {
        read_def_line(f, line);
        std::fclose(f);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// A text of one job line: a line break in a name would shift every line
// after it.
std::string one_line(std::string t) {
    for (char& c : t)
        if ((unsigned char)c < 32) c = ' ';
    return t;
}

void tell(std::initializer_list<const char*> lines) {
    std::vector<const char*> l(lines);
    Desk_Message(l.data(), int(l.size()));
}

} // namespace

int Check_Print_Manager_Ready() {
    return Check_Print_Manager_Busy();
}

int Find_Free_Spool_Name() {
    const std::string home = env("HOME");
    const int n = KVL_Free_Spool_Name(home.c_str(), Desk_Spool_Name, sizeof Desk_Spool_Name);
    if (!n) Desk_Spool_Name[0] = 0;
    return n;
}

std::string Text_Print_Job(const char* spool, const char* print_list) {
    const DESKTOP_OBJECT* o = Active_Desk_Object;
    const std::string exec = env("EXEC");
    char line[200];
    std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d %d %d %d\n", BLACK_CI, 6, 2, 7, 15, 1, 4, BUTTON_CI,
                  MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI);
    std::string job = line;
    // The device key first, as every job of the hand-off has it: without it
    // the print manager could take a folder name beginning with digits for
    // the option word.
    job += "0\n1 1 255\n";
    const char* display = DESKV.display_path;
    const char* mark = std::strrchr(display, 0x1A);
    job += one_line(mark && std::strlen(mark) >= 2 ? mark + 2 : display) + "\n";
    job += one_line(o ? o->display_name : "") + "\n";
    const std::string base = std::string(DESKV.folder_path) + "\\" + (o ? o->name : "");
    job += one_line(title_of(base)) + "\n";
    const PROGRAM_CLASS* c = o ? (o->class_entry ? o->class_entry : Find_Program_Class(o->sub)) : nullptr;
    const std::string folder = c ? c->folder : "";
    const int application = o ? o->sub : 0;
    if (application > 0)
        job += prt_lines(exec, folder, application);
    else
        job += " \n \nPRT_NOCL.PIX\n0 0\n";
    job += "$PRNTWIN.DEF\n\xAEWindows-Drucker\xAF\nPRN1_WIN.DEF\n";
    job += base + "\n" + folder + "\nWINSPOOL 0 0 0 0 0\n";
    job += std::string(spool ? spool : "") + "\n1\n" + (print_list ? print_list : "") + "\n";
    return job;
}

int Write_Text_Print_Job(const char* job_path, const char* spool, const char* print_list) {
    if (!job_path) return 0;
    const std::string text = Text_Print_Job(spool, print_list);
    const std::string native = plat_native(job_path);
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (::close(fd) != 0) ok = false;
    if (!ok) plat_fs_delete_file(native.c_str());
    return ok ? 1 : 0;
}

void Print_Text_Document(FILE* text, TEXT_PRINT_LIST_WRITER writer) {
    if (!Check_Print_Manager_Ready()) return;
    const bool frame = QVEFrameHandle() != nullptr;
    if (frame) {
        Init_Message();
        Set_Message_Symbol(5, 1, 15, 15);
        Fill_Message("Moment Bitte!  ");
        Fill_Message("Die Druckseiten");
        Fill_Message("werden gesetzt ");
        Show_Message();
        pxFlsh();
    }
    const std::string temp = env("TEMP"), exec = env("EXEC");
    const std::string list = temp + "\\QVE_PRNT.TMP";
    if (writer && text) {
        std::rewind(text);
        writer(text, list.c_str());
    }
    Find_Free_Spool_Name();
    const std::string job = temp + "\\#PRINT.JOB";
    if (!Write_Text_Print_Job(job.c_str(), Desk_Spool_Name, list.c_str())) {
        // Without its job the print manager would open with nothing to do.
        if (frame) Quit_Message();
        tell({"Die Druckauftragsdatei", job.c_str(), "kann nicht angelegt werden.",
              "Der Druck wird nicht gestartet."});
        return;
    }
    std::fflush(nullptr);
    std::string program = exec + "\\Druckhof";
    char* argv[] = {program.data(), nullptr};
    const int result = QVESpawnv(QVE_SPAWN_WAIT, program.c_str(), argv);
    Reset_Screen_Care_Intervall();
    if (frame) Quit_Message();
    if (result == QVE_SPAWN_FAILED) {
        // Nobody took the job: it must not stand for a busy print manager.
        plat_fs_delete_file(plat_native(job).c_str());
        tell({"Der Veriduvavara", "kann nicht gestartet werden!"});
    }
}
