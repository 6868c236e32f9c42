// The hand-off of print lists to the print manager: the job file, the busy
// question, the notice while it runs, its start and the spool test.
#include "qvekvlprint.h"

#include "kvlprint_int.h"
#include "qvecurob.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/dialog.h"
#include "plat/env.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The names of the last hand-off; one at a time per process.
char g_job_name[261];
// The path where the result is expected: hand_off sets it, kvl_write_job writes it into the job,
// and its existence afterwards decides hand_off's result.
char g_spool_name[261];
int g_spool_counter;

// The most of a line the print manager takes (longer lines would shift the
// job).
constexpr size_t kProjectLine = 78;
constexpr size_t kSettingName = 28;
constexpr size_t kSettingPath = 259;
constexpr size_t kTitle = 258;
constexpr size_t kProgramString = 18;
// With its terminator a path of this length fits the 261-byte name buffers uncut.
constexpr size_t kPath = 259;

// A null text becomes an empty one, so callers can pass optional strings straight in.
std::string cut(const char* text, size_t n) {
    std::string s = text ? text : "";
    if (s.size() > n) s.resize(n);
    return s;
}

std::string strip_line_end(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// One line of an open file (at most `size` - 1 characters, as fgets reads);
// false at the end.
bool read_line(FILE* f, std::string& line, int size) {
    // The line keeps its line end. A line longer than size - 1 comes in pieces, the next call
    // going on where this one stopped.
    std::vector<char> buf(size_t(size), 0);
    if (!std::fgets(buf.data(), size, f)) return false;
    line = buf.data();
    return true;
}

// The same marks that DeviceList::delimited looks for when it reads the device list.
std::string delimited(const std::string& text) { return "\xAE" + text + "\xAF"; }

// Lines shown to the user: the library's message when interactive, else the
// box without owner.
void tell(bool interactive, const std::vector<const char*>& lines) {
    // The lines are passed as bare pointers, so strings built by the caller must live until this
    // returns.
    if (interactive) {
        Init_Message();
        for (const char* l : lines) Fill_Message(l);
        Draw_Message();
        return;
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    // Passed through "%s" so that a percent sign in a line is not taken as a format.
    Quick_KVL_Message_Box(0, "%s", text.c_str());
}

// The project data of a job: three project lines and the four program
// settings of the application definition.
struct Project {
    std::string lines[3];
    // These defaults stand when there is no application number, or when the definition has no
    // "#PRT" block.
    std::string settings[4] = {"???", "", "", "10 100"};
    // Set when there is an application number but its definition cannot be opened; kvl_write_job
    // then writes no job.
    bool definition_failed = false;
};

// The data comes from info if given, else from the current object file, else stays at the
// defaults. The title merely switches the object file on; its text is not used here.
Project read_project(const char* title, const KVL_PROJECT_INFO* info, const std::string& exec) {
    Project p;
    std::string program;
    int application = -1;
    if (info) {
        p.lines[0] = cut(info->line1, kProjectLine);
        p.lines[1] = cut(info->line2, kProjectLine);
        p.lines[2] = cut(info->line3, kProjectLine);
        program = info->program ? info->program : "";
        // Null or text without a leading number means no application, as -1 does.
        if (!info->application || std::sscanf(info->application, " %d", &application) != 1) application = -1;
    } else if (title) {
        std::string name;
        // TROVOBJ names the file itself, while TEMP names just the folder it lies in.
        if (const char* obj = QVEGetEnv("TROVOBJ")) name = obj;
        else if (const char* temp = QVEGetEnv("TEMP")) name = kvl_join(temp, "#CURRENT.OBJ");
        FILE* f = name.empty() ? nullptr : std::fopen(plat_native(name).c_str(), "rb");
        if (f) {
            std::string line;
            // The line end goes before the cut, so it does not use up one of the 78 characters.
            for (int i = 0; i < 3 && read_line(f, line, 99); ++i) p.lines[i] = cut(strip_line_end(line).c_str(), kProjectLine);
            // The fourth line is the program folder, and the application number follows it.
            if (read_line(f, line, 261)) {
                program = strip_line_end(line);
                if (std::fscanf(f, "%d", &application) != 1) application = -1;
            }
            std::fclose(f);
        }
    }
    if (application < 0) return p;
    char def[32];
    // Application 7 of program "X" gives exec/X/APP0007.DEF. With an empty program the inner join
    // returns "exec/" and the outer one adds no second slash.
    std::snprintf(def, sizeof def, "APP%04d.DEF", application);
    std::string path = kvl_join(kvl_join(exec, program), def);
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) {
        p.definition_failed = true;
        return p;
    }
    std::string line;
    while (read_line(f, line, 261)) {
        // The first line starting with "#PRT" introduces the four settings; later blocks are not
        // read.
        if (line.compare(0, 4, "#PRT") != 0) continue;
        for (int i = 0; i < 4; ++i) {
            // Once the block is found, a missing line empties its setting instead of keeping the
            // default. The first character of a line is dropped: " ABC" becomes "ABC".
            std::string s;
            if (read_line(f, s, 261)) s = strip_line_end(s);
            else s.clear();
            p.settings[i] = s.empty() ? s : s.substr(1);
        }
        break;
    }
    std::fclose(f);
    p.settings[0] = cut(p.settings[0].c_str(), kSettingName);
    p.settings[1] = cut(p.settings[1].c_str(), kSettingName);
    p.settings[2] = cut(p.settings[2].c_str(), kSettingPath);
    p.settings[3] = cut(p.settings[3].c_str(), kSettingPath);
    return p;
}

// A hand-off's environment: EXEC, TEMP and HOME must name folders.
bool take_places(bool interactive, KVL_PLACES& pl, bool need_home) {
    const char* names[] = {"EXEC", "TEMP", "HOME"};
    std::string* slots[] = {&pl.exec, &pl.temp, &pl.home};
    // HOME must stay last in both arrays, because the shorter loop leaves it out by position.
    for (int i = 0; i < (need_home ? 3 : 2); ++i) {
        const char* v = QVEGetEnv(names[i]);
        // Refuses a variable that is not set; a value that is set is taken as it stands.
        if (!v) {
            std::string text = std::string(CP850("Die Umgebungsvariable ")) + names[i] + " ist nicht gesetzt.";
            tell(interactive, {"Sorry:", text.c_str(), CP850("Die Druckliste wird nicht übergeben.")});
            return false;
        }
        *slots[i] = v;
    }
    return true;
}

const char* const kBusy1 = "Der Veriduvavara ist gerade bei der Arbeit !";
const char* const kBusy2 = "Soll der Druckprozess trotzdem gestartet werden ?";

std::vector<const char*> start_failed_lines() {
    return {"Sorry:", CP850("Die druckerabhängige Setzroutine"), "kann (vermutlich wegen zu gering",
            "dimensioniertem Hauptspeicher)", "nicht geladen werden!"};
}

// Null passes, since kvl_write_job writes a null name as an empty line.
bool too_long(const char* name) { return name && std::strlen(name) > kPath; }

void refuse_long(bool interactive, const char* name) {
    std::string shown = std::string(name).substr(0, 60) + "...";
    tell(interactive, {"Sorry:", CP850("Der Name ist länger als 259 Zeichen:"), shown.c_str(),
                       CP850("Die Druckliste wird nicht übergeben.")});
}

// Every worker: type 0 print, 1 view, 2 check. names and seconds hold
// `count` entries (seconds may be null).
int hand_off(const char* title, const char* const* names, const char* const* seconds, int count,
             const KVL_PROJECT_INFO* project, int32_t flags, int type, int32_t id) {
    // Messages go through the library only when there is a frame and bit 0x2000 is clear;
    // otherwise message boxes are used.
    const bool interactive = QVEFrameHandle() != nullptr && !(flags & 0x2000);
    KVL_PLACES pl;
    if (!take_places(interactive, pl, true)) return 0;
    // A negative count, or names missing for a positive one, makes an empty list rather than an
    // error.
    if (count < 0 || (count > 0 && !names)) count = 0;
    for (int i = 0; i < count; ++i) {
        // All names are tested before any file is touched, so a refusal leaves an earlier job in
        // place.
        if (too_long(names[i])) return refuse_long(interactive, names[i]), 0;
        if (seconds && too_long(seconds[i])) return refuse_long(interactive, seconds[i]), 0;
    }

    // The job's name; an unread job means the print manager is busy.
    std::string job = type == 1 ? kvl_free_name(pl.temp, "#PRN%4.4d.JOB") : std::string();
    // A view takes the first free numbered name, so it normally skips the busy question. Print and
    // check share one fixed name, which a view falls back to when all 10000 numbers are taken.
    if (job.empty()) job = kvl_join(pl.temp, "#PRINT.JOB");
    if (job.size() > kPath) return refuse_long(interactive, job.c_str()), 0;
    // Kept globally because kvl_create_job opens the name from here and may replace it.
    std::snprintf(g_job_name, sizeof g_job_name, "%s", job.c_str());
    if (kvl_exists(job)) {
        std::printf("JOBFILE existiert bereits: \"%s\"\n", g_job_name);
        std::fflush(stdout);
        if (interactive) {
            Init_Message();
            Fill_Message(" ");
            std::string l1 = std::string("         ") + kBusy1, l2 = std::string("         ") + kBusy2;
            Fill_Message(l1.c_str());
            Fill_Message(l2.c_str());
            Fill_Message(" ");
            Set_Message_Symbol(2, 1, 15, 15);
            // Declining leaves the waiting job untouched.
            if (!Answer_is_Yes(0)) return 0;
        } else {
            std::string text = std::string(kBusy1) + "\n" + kBusy2;
            int a = plat_message_box(nullptr, "Quick_KVL_Print", text.c_str(), PLAT_MB_YESNO, PLAT_MB_ICON_WARNING);
            // Declining is no print: 0, whatever the box answered.
            if (a != PLAT_ID_YES) return 0;
        }
        // kvl_create_job does not open an existing file, so the old job has to be removed first.
        plat_fs_delete_file(plat_native(job).c_str());
    }

    if (interactive) {
        Init_Message();
        Fill_Message(" ");
        Fill_Message(type == 1 ? "         Der QVE-Viewer" : "         Der Veriduvavara");
        Fill_Message("         ist aktiviert");
        Fill_Message(" ");
        Set_Message_Symbol(5, 1, 15, 15);
        // Shown before the start and kept up until Quit_Message below, since the call in between
        // waits for the program.
        Show_Message();
        pxFlsh();
    }

    // The name is chosen so that no such file exists yet; that is what makes the test at the end
    // meaningful.
    std::string spool = kvl_spool_name(pl.home, &g_spool_counter);
    std::snprintf(g_spool_name, sizeof g_spool_name, "%s", spool.c_str());

    KVL_JOB_ARGS a{title, names, seconds, count, project, flags, type, id};
    kvl_write_job(interactive, pl, a);

    std::string program = kvl_join(pl.exec, "Druckhof");
    // Brings out buffered text before the other program can write its own.
    std::fflush(nullptr);
    int started;
    if (interactive) {
        // Taken from g_job_name and not from job, because a view job may have moved to another
        // number while being created.
        std::string j = g_job_name;
        char* argv[] = {program.data(), j.data(), nullptr};
        started = QVESpawnv(QVE_SPAWN_WAIT, program.c_str(), argv);
        Reset_Screen_Care_Intervall();
        // The notice is taken down before a failure message can be drawn.
        Quit_Message();
        if (started == QVE_SPAWN_FAILED) tell(true, start_failed_lines());
    } else {
        started = kvl_run_blocking(program, g_job_name);
        Reset_Screen_Care_Intervall();
        if (started < 0) tell(false, start_failed_lines());
    }
    // Success means that the spool file has appeared. The program's exit code is not looked at.
    return kvl_exists(g_spool_name) ? 1 : 0;
}

} // namespace

// ---- Shared with the device queries ------------------------------------------------

std::string kvl_join(const std::string& folder, const std::string& name) {
    // A final slash or backslash is not doubled: "/tmp" and "/tmp/" both give "/tmp/a" for "a". An
    // empty folder leaves the bare name.
    if (folder.empty()) return name;
    if (folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}

bool kvl_exists(const std::string& syspath) {
    std::string native;
    // A path that cannot be converted counts as not existing. access follows links, so a dangling
    // link counts as not existing too.
    if (plat_path_to_native(syspath, native) != PLAT_PATH_OK) return false;
    return access(native.c_str(), F_OK) == 0;
}

// The pattern must take exactly one int: "#PRN%4.4d.JOB" with 7 gives "#PRN0007.JOB". Nothing is
// created or reserved, so another process may take the name meanwhile. Empty when 0 to 9999 are
// all taken.
std::string kvl_free_name(const std::string& folder, const char* pattern) {
    for (int n = 0; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, pattern, n);
        std::string path = kvl_join(folder, name);
        if (!kvl_exists(path)) return path;
    }
    return std::string();
}

std::string kvl_spool_name(const std::string& home, int* counter) {
    std::string folder = kvl_join(home, "SPOOL");
    std::string path;
    // Counts from 1 on each call: with 1.SRC and 2.SRC present the result is 3.SRC and the counter
    // 3. The upper limit ends the search before the counter can overflow.
    for (*counter = 1;; ++*counter) {
        char name[32];
        std::snprintf(name, sizeof name, "%d.SRC", *counter);
        path = kvl_join(folder, name);
        if (!kvl_exists(path) || *counter == 0x7FFFFFFF) break;
    }
    return path;
}

std::string kvl_colour_line() {
    // The order is part of the job format: both print jobs and device queries start with this line
    // of twelve indices.
    int v[12] = {Nearest_Color_Index(0, 0, 0),       Nearest_Color_Index(120, 120, 105),
                 Nearest_Color_Index(150, 150, 135), Nearest_Color_Index(190, 190, 155),
                 Nearest_Color_Index(230, 230, 170), Nearest_Color_Index(255, 255, 255),
                 Nearest_Color_Index(255, 255, 0),   BUTTON_CI,
                 MENUE_CI,                           MENUE_SHAD_CI,
                 MENUE_SUN_CI,                       MENUE_LIN_CI};
    char line[200];
    std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d %d %d %d\n", v[0], v[1], v[2], v[3], v[4], v[5],
                  v[6], v[7], v[8], v[9], v[10], v[11]);
    return line;
}

// Creates the job under the name in g_job_name: never through a link, never
// over a file made meanwhile; a view job then takes the next free number.
int kvl_create_job(const std::string& temp, bool view) {
    // The limit keeps a view from retrying forever while others keep taking the names it finds.
    for (int tries = 0; tries < 10000; ++tries) {
        // O_EXCL makes the test and the creation one step, which the earlier kvl_exists cannot do.
        // Mode 0600 keeps the job to its owner.
        int fd = ::open(plat_native(g_job_name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Print and check give up even on EEXIST, because their name is fixed.
        if (fd >= 0 || errno != EEXIST || !view) return fd;
        std::string next = kvl_free_name(temp, "#PRN%4.4d.JOB");
        if (next.empty()) return -1;
        // Stored back so that hand_off passes on the name really created.
        std::snprintf(g_job_name, sizeof g_job_name, "%s", next.c_str());
    }
    return -1;
}

bool kvl_write_all(int fd, const std::string& text) {
    // write may take less than asked for, so the loop goes on from what is done: after 4096 of
    // 10000 bytes, 5904 remain. An interrupted call is repeated, while a result of 0 counts as
    // failure and so cannot loop forever.
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

void kvl_tell_job_failed(bool interactive) {
    tell(interactive, {"Sorry:", CP850("Kann die temporäre"), "Drucksteuerdatei", CP850("nicht öffnen.")});
}

// The whole text is built in memory before the file is created, so a project that cannot be read
// leaves no file. Values are found by position, so empty ones still get their line. Returns 1 when
// the job is written, else 0.
int kvl_write_job(bool interactive, const KVL_PLACES& pl, const KVL_JOB_ARGS& a) {
    std::string text = kvl_colour_line();
    char line[64];
    std::snprintf(line, sizeof line, "%d\n", a.id);
    text += line;
    const bool view = a.type == 1;
    // Gives "0 1 2" for print, "-1 0 2" for view and "-2 1 2" for check.
    std::snprintf(line, sizeof line, "%d %d %d\n", view ? -1 : a.type == 2 ? -2 : 0, view ? 0 : 1, 2);
    text += line;
    if (!view) {
        Project p = read_project(a.title, a.project, pl.exec);
        if (p.definition_failed) {
            tell(interactive, {"Sorry:", "Kann die applikationsspezifischen", "Informationen nicht ermitteln."});
            return 0;
        }
        // Three project lines and four settings are written whether filled or not, which keeps the
        // following lines in place.
        for (const std::string& l : p.lines) text += l + "\n";
        for (const std::string& s : p.settings) text += s + "\n";
        text += "$PRNTWIN.DEF\n" + delimited("Windows-Drucker") + "\nPRN1_WIN.DEF\n";
    } else {
        text += "$PRNVIEW.DEF\n" + delimited("Windows-Viewer") + "\nPRN1VIEW.DEF\n";
    }
    text += cut(a.title, kTitle) + "\n";
    const char* ps = CurOb_Programstring();
    text += cut(ps ? ps : "QVE", kProgramString) + "\n";
    text += "WINSPOOL 0 0 0 0 0\n";
    text += std::string(g_spool_name) + "\n";
    std::snprintf(line, sizeof line, "%d\n", a.count);
    text += line;
    // A null name still gets its line, so the number of lines agrees with the count above.
    for (int i = 0; i < a.count; ++i) text += std::string(a.names[i] ? a.names[i] : "") + "\n";
    // Bit 0x4 announces the second names. Without a list it is cleared, so that none are expected:
    // flags 0x5 become 0x1. A list given without the bit is not written.
    int32_t flags = a.seconds ? a.flags : a.flags & ~0x4;
    std::snprintf(line, sizeof line, "%d\n", flags);
    text += line;
    if ((flags & 0x4) && a.count > 0)
        for (int i = 0; i < a.count; ++i) text += std::string(a.seconds[i] ? a.seconds[i] : "") + "\n";

    int fd = kvl_create_job(pl.temp, view);
    bool ok = fd >= 0 && kvl_write_all(fd, text);
    // A failed close can mean lost data, so the job then counts as not written.
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
        // Without a descriptor nothing was created here, and the name may belong to another job.
        if (fd >= 0) plat_fs_delete_file(plat_native(g_job_name).c_str());
        kvl_tell_job_failed(interactive);
        return 0;
    }
    return 1;
}

// Starts the print manager and waits without handling the frame's
// messages: its exit code, or -1 when it could not be started.
int kvl_run_blocking(const std::string& program, const std::string& job) {
    std::string path;
    // A program that is not found and one that cannot be spawned both give -1, which callers
    // report as a failed start.
    if (!plat_find_program(program, path)) return -1;
    PLAT_SPAWN_OPTS opts;
    opts.stop_pipe = false;
    PLAT_PROC proc;
    // The job's path is one argument as it stands, blanks and all.
    if (plat_spawn({path, job}, &opts, &proc) != 0) return -1;
    return plat_proc_wait(&proc);
}

// ---- Exported ------------------------------------------------------------------------

int Quick_KVL_Message_Box(int, const char* format, ...) {
    // Longer text is cut at 1007 characters.
    char text[1008];
    va_list a;
    va_start(a, format);
    int n = std::vsnprintf(text, sizeof text, format, a);
    va_end(a);
    // No box appears for an empty text or a formatting error.
    if (n <= 0) return n;
    return plat_message_box(nullptr, "Quick_KVL_Print", text, PLAT_MB_OK, PLAT_MB_ICON_WARNING);
}

// Writes the job without starting the program or asking about a waiting job. An existing print or
// check job makes it fail, since its name is not replaced. HOME is not needed, because the spool
// name is the one left by the last hand-off.
int Write_KVL_Files_Job(const char* title, const char* const* names, const char* const* seconds, int count,
                        const KVL_PROJECT_INFO* project, int32_t flags, int type, int32_t id) {
    const bool interactive = QVEFrameHandle() != nullptr && !(flags & 0x2000);
    KVL_PLACES pl;
    if (!take_places(interactive, pl, false)) return 0;
    if (count < 0 || (count > 0 && !names)) count = 0;
    // Keeps the name of the last hand-off and falls back to the fixed one when there has been
    // none.
    if (!g_job_name[0]) std::snprintf(g_job_name, sizeof g_job_name, "%s", kvl_join(pl.temp, "#PRINT.JOB").c_str());
    return kvl_write_job(interactive, pl, KVL_JOB_ARGS{title, names, seconds, count, project, flags, type, id});
}

int Quick_KVL_Start(const char* title, const char* const* names, const char* const* seconds, int32_t flags,
                    int type, int32_t id) {
    // Uses the first entry of each list; a null names list gives a job with no files.
    return hand_off(title, names, seconds, names ? 1 : 0, nullptr, flags, type, id);
}
int Quick_KVL_Files_Start(const char* title, const char* const* names, const char* const* seconds, int count,
                          int32_t flags, int type) {
    // Without project info the project lines come from the object file, provided there is a title.
    return hand_off(title, names, seconds, count, nullptr, flags, type, 0);
}
int Quick_KVL_Files_View_Start(const char* title, const char* const* names, const char* const* seconds, int count,
                               const KVL_PROJECT_INFO* project, int32_t flags, int type, int32_t id) {
    // The type is passed through, so it is the caller's argument that makes this a view.
    return hand_off(title, names, seconds, count, project, flags, type, id);
}
int Quick_KVL_Files_Check_Start(const char* title, const char* const* names, const char* const* seconds, int count,
                                const KVL_PROJECT_INFO* project, int32_t flags, int32_t id) {
    return hand_off(title, names, seconds, count, project, flags, 2, id);
}
int Quick_KVL_Files_Print_Start(const char* title, const char* const* names, const char* const* seconds, int count,
                                const KVL_PROJECT_INFO* project, int32_t flags, int32_t id) {
    return hand_off(title, names, seconds, count, project, flags, 0, id);
}

namespace {
// One file, and its second name when there is one, as lists of one.
int one_file(const char* title, const char* file, const char* second, int32_t flags, int type, int32_t id) {
    const char* names[1] = {file};
    const char* seconds[1] = {second};
    // A null second name becomes a null list, not a list holding null; kvl_write_job then clears
    // bit 0x4.
    return Quick_KVL_Start(title, names, second ? seconds : nullptr, flags, type, id);
}
} // namespace

int Quick_KVL_Print(const char* title, const char* file) { return one_file(title, file, nullptr, 0, 0, 0); }
int Quick_KVL_Print_Ex(const char* title, const char* file, const char* second, int32_t flags) {
    return one_file(title, file, second, flags, 0, 0);
}
int Quick_KVL_Print_ID(const char* title, const char* file, const char* second, int32_t flags, int32_t id) {
    return one_file(title, file, second, flags, 0, id);
}
int Quick_KVL_View(const char* title, const char* file) { return one_file(title, file, nullptr, 0, 1, 0); }
int Quick_KVL_View_Ex(const char* title, const char* file, const char* second, int32_t flags) {
    // Bit 0x1000 is taken out in the view calls that accept flags, whatever the caller passes.
    return one_file(title, file, second, flags & ~0x1000, 1, 0);
}
int Quick_KVL_View_ID(const char* title, const char* file, const char* second, int32_t flags, int32_t id) {
    return one_file(title, file, second, flags & ~0x1000, 1, id);
}
// 0xB000 contains 0x2000, so this check uses message boxes even when there is a frame.
int Quick_KVL_Check(const char* title, const char* file) { return one_file(title, file, nullptr, 0xB000, 2, 0); }
int Quick_KVL_Check_Ex(const char* title, const char* file, const char* second, int32_t flags) {
    // Flags go through unchanged: the caller must include 0x2000 to get the behaviour of the plain
    // check.
    return one_file(title, file, second, flags, 2, 0);
}
int Quick_KVL_Check_ID(const char* title, const char* file, int32_t id) {
    return one_file(title, file, nullptr, 0xB000, 2, id);
}

int Quick_KVL_Files_Print(const char* title, const char* const* names, int count) {
    return Quick_KVL_Files_Start(title, names, nullptr, count, 0, 0);
}
int Quick_KVL_Files_Print_Ex(const char* title, const char* const* names, const char* const* seconds, int count,
                             int32_t flags) {
    return Quick_KVL_Files_Start(title, names, seconds, count, flags, 0);
}
int Quick_KVL_Files_Print_Ex2(const char* title, const char* const* names, const char* const* seconds, int count,
                              const KVL_PROJECT_INFO* project, int32_t flags) {
    // Id 0 is the one difference from the variant with an id.
    return Quick_KVL_Files_Print_Start(title, names, seconds, count, project, flags, 0);
}
int Quick_KVL_Files_Print_ID(const char* title, const char* const* names, const char* const* seconds, int count,
                             const KVL_PROJECT_INFO* project, int32_t flags, int32_t id) {
    return Quick_KVL_Files_Print_Start(title, names, seconds, count, project, flags, id);
}
int Quick_KVL_Files_View(const char* title, const char* const* names, int count) {
    return Quick_KVL_Files_Start(title, names, nullptr, count, 0, 1);
}
int Quick_KVL_Files_View_Ex(const char* title, const char* const* names, const char* const* seconds, int count,
                            int32_t flags) {
    return Quick_KVL_Files_Start(title, names, seconds, count, flags & ~0x1000, 1);
}
int Quick_KVL_Files_View_Ex2(const char* title, const char* const* names, const char* const* seconds, int count,
                             const KVL_PROJECT_INFO* project, int32_t flags) {
    return Quick_KVL_Files_View_Start(title, names, seconds, count, project, flags & ~0x1000, 1, 0);
}
int Quick_KVL_Files_View_ID(const char* title, const char* const* names, const char* const* seconds, int count,
                            const KVL_PROJECT_INFO* project, int32_t flags, int32_t id) {
    return Quick_KVL_Files_View_Start(title, names, seconds, count, project, flags & ~0x1000, 1, id);
}
int Quick_KVL_Files_Check(const char* title, const char* const* names, int count) {
    // The same flags as for a single file, so checking a list also goes without the library's
    // messages.
    return Quick_KVL_Files_Start(title, names, nullptr, count, 0xB000, 2);
}
int Quick_KVL_Files_Check_Ex(const char* title, const char* const* names, const char* const* seconds, int count,
                             int32_t flags) {
    return Quick_KVL_Files_Start(title, names, seconds, count, flags, 2);
}
int Quick_KVL_Files_Check_Ex2(const char* title, const char* const* names, const char* const* seconds, int count,
                              const KVL_PROJECT_INFO* project, int32_t flags) {
    return Quick_KVL_Files_Check_Start(title, names, seconds, count, project, flags, 0);
}
int Quick_KVL_Files_Check_ID(const char* title, const char* const* names, const char* const* seconds, int count,
                             const KVL_PROJECT_INFO* project, int32_t flags, int32_t id) {
    return Quick_KVL_Files_Check_Start(title, names, seconds, count, project, flags, id);
}

// The job name of the last hand-off (shared with the device query).
char* kvl_job_name_buffer() { return g_job_name; }

int KVL_Job_Colour_Line(char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string line = kvl_colour_line();
    std::snprintf(buffer, size_t(size), "%s", line.c_str());
    // Returns the characters really stored, not the full length: with size 10 at most 9.
    return int(std::min(line.size(), size_t(size - 1)));
}

// Returns the number in the name, which starts at 1, so 0 can stand for failure.
int KVL_Free_Spool_Name(const char* home, char* buffer, int size) {
    if (!home || !*home || !buffer || size <= 0) return 0;
    int n = 0;
    std::string path = kvl_spool_name(home, &n);
    // The terminator needs room too: a path of 20 characters requires size 21. If it does not fit,
    // the buffer is left untouched, as half a path would name another file.
    if (path.size() >= size_t(size)) return 0;
    std::snprintf(buffer, size_t(size), "%s", path.c_str());
    return n;
}
