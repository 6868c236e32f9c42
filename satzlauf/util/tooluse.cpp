// Companion tools: launchers with the waiting box, the chooser's result
// file, archive extraction, the file-name check and text wrapping.
#include "satzutil/tooluse.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvescreen.h"
#include "qvesheet.h"

#include "plat/archive.h"
#include "plat/clock.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/text.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The process slot of the last 3D view started, or -1 before the first. Start_3D_View uses it to
// bring a running view forward.
int last_3d_view = -1;
// Choose_Component returns a pointer to this one record, so the next successful choice overwrites
// it.
KVL_COMPONENT_CHOICE choice_record;

void message(const char* title, const std::vector<std::string>& lines) {
    Init_Message();
    if (title) Set_Message_Title(title);
    for (const std::string& l : lines)
        Fill_Message(l.c_str());
    Draw_Message();
}

void message(const char* title, std::initializer_list<const char*> lines) {
    // The explicit vector selects the other overload, which does the drawing; the texts are copied
    // on the way.
    message(title, std::vector<std::string>(lines.begin(), lines.end()));
}

void not_installed(const char* tool) {
    // The joined text needs a name of its own, because the list below holds just a pointer into
    // it.
    std::string middle = std::string("- ") + tool + " -";
    message("Installationsproblem", {"Das QVE-Werkzeug", middle.c_str(), "ist nicht installiert!"});
}

// The program `name` in the EXEC folder as a system path, or "" (message
// given) when EXEC is not set.
std::string exec_program(const char* name) {
    std::string exec = plat_env_str("EXEC");
    // An empty result means that EXEC is not set. Whether the program exists is not tested here;
    // callers learn that from the start or from their own search.
    if (exec.empty()) return {};
    if (exec.back() != '\\' && exec.back() != '/') exec += '\\';
    return exec + name;
}

// ---- Waiting box ------------------------------------------------------------------
struct WaitBox {
    int cx, cy;
    int marked;
};

void wait_square(const WaitBox& b, int i, PX_COLOR face, PX_COLOR outline) {
    // The squares stand 23 pixels apart and are 15 wide. The first starts at cx - 110 and the
    // tenth ends at cx + 111, inside the frame at 130 on either side.
    int x = b.cx - 110 + 23 * i, y = b.cy;
    pxFgc(face);
    pxRect(x, y, x + 14, y + 14);
    pxFgc(outline);
    pxLine(x, y, x + 14, y);
    pxLine(x + 14, y, x + 14, y + 14);
    pxLine(x + 14, y + 14, x, y + 14);
    pxLine(x, y + 14, x, y);
}

WaitBox open_wait_box(const char* text, int text_left) {
    PX_INFO info{};
    pxInfo(0, &info);
    WaitBox b{info.width / 2, info.height / 2, 0};
    // The same rectangle is restored by close_wait_box, so a change of size must be made in both
    // places.
    Save_Screen_Rectangle(b.cx - 130, b.cy - 30, b.cx + 130, b.cy + 30);
    const PX_COLOR white = Nearest_RGB_Color(255, 255, 255), black = Nearest_RGB_Color(0, 0, 0),
                   blue = Nearest_RGB_Color(0, 128, 255);
    pxFgc(white);
    pxRect(b.cx - 130, b.cy - 30, b.cx + 130, b.cy + 30);
    pxFgc(black);
    pxLine(b.cx - 130, b.cy - 30, b.cx + 130, b.cy - 30);
    pxLine(b.cx + 130, b.cy - 30, b.cx + 130, b.cy + 30);
    pxLine(b.cx + 130, b.cy + 30, b.cx - 130, b.cy + 30);
    pxLine(b.cx - 130, b.cy + 30, b.cx - 130, b.cy - 30);
    Pop_RFont(0x1000);
    int len = int(std::strlen(text));
    // The text is not measured: text_left is the caller's distance from the centre to the start of
    // the text and has to suit its length.
    pxText(b.cx - text_left, b.cy - 10, text, len);
    pxText(b.cx - text_left + 1, b.cy - 10, text, len); // twice, one pixel apart: bold
    Push_RFont();
    for (int i = 0; i < 10; ++i)
        wait_square(b, i, white, blue);
    // The waiting cursor stays until close_wait_box sets cursor 0.
    setMouseCursor(6);
    pxFlsh();
    return b;
}

void step_wait_box(WaitBox& b) {
    const PX_COLOR white = Nearest_RGB_Color(255, 255, 255), black = Nearest_RGB_Color(0, 0, 0),
                   blue = Nearest_RGB_Color(0, 128, 255);
    // The old square is repainted before the index moves on, so a single square is highlighted at
    // a time. After 9 the index returns to 0.
    wait_square(b, b.marked, white, blue);
    b.marked = (b.marked + 1) % 10;
    wait_square(b, b.marked, blue, black);
    pxFlsh();
}

void close_wait_box(const WaitBox& b) {
    setMouseCursor(0);
    Restore_Screen_Rectangle(b.cx - 130, b.cy - 30, b.cx + 130, b.cy + 30);
    pxFlsh();
}

void pause_ms(int ms) {
    // Messages are handled at least once, even for 0 ms, and then between sleeps of at most 20 ms,
    // so the program's windows keep responding. The test against end comes before the subtraction,
    // which is unsigned and would otherwise wrap round.
    uint64_t end = plat_clock_ms() + uint64_t(ms);
    do {
        Pump_Messages();
        uint64_t now = plat_clock_ms();
        if (now >= end) break;
        plat_sleep_ms(unsigned(std::min<uint64_t>(end - now, 20)));
    } while (true);
}

} // namespace

int Run_Tool_And_Wait(const char* title, const std::vector<std::string>& busy_lines, const char* tool,
                      std::vector<std::string> args, const char* wait_text, int text_left) {
    // The window title is the only sign of a running tool. If it is found, the caller's lines are
    // shown and nothing is started.
    if (FindQVEWindow(title, int(std::strlen(title)))) {
        message(nullptr, busy_lines);
        return 0;
    }
    std::string program = exec_program(tool);
    if (program.empty()) return false;
    // Buffered output is written out first, so that the tool can read what this program has put
    // into files so far.
    std::fflush(nullptr);
    args.insert(args.begin(), program);
    // The pointers lead into the strings of args, so args must not be changed once this list is
    // built. The program's path comes first and a null pointer ends the list.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (QVESpawnv(QVE_SPAWN_FORGET, program.c_str(), argv.data()) < 0) {
        // Waiting for a window that cannot come would never end.
        std::string name(tool);
        // "Planschau.exe" is reported as "Planschau"; a name without a dot stays whole.
        name = name.substr(0, name.find('.'));
        not_installed(name.c_str());
        return 0;
    }
    int fg = 0;
    // The waiting box changes the foreground colour without putting it back, so it is saved here
    // and restored after the box is closed.
    pxQFgc(&fg);
    WaitBox box = open_wait_box(wait_text, text_left);
    // The window gets up to 30 pauses of 100 ms, about three seconds, to appear. After that the
    // box is animated for as long as a window with the title is found, so the end of the wait is
    // the closing of the window, not the end of the process.
    for (int i = 0; i < 30 && !FindQVEWindow(title, int(std::strlen(title))); ++i)
        pause_ms(100);
    while (FindQVEWindow(title, int(std::strlen(title)))) {
        pause_ms(120);
        step_wait_box(box);
    }
    close_wait_box(box);
    pxFgc(fg);
    return 1;
}

namespace {

// Steps 1 to 5 of starting a tool and waiting for its window, with the
// usual "already running" lines. true after a run.
bool run_and_wait(const char* title, const char* busy_message, const char* tool,
                  std::vector<std::string> args, const char* wait_text, int text_left) {
    return Run_Tool_And_Wait(title,
                             {busy_message, CP850("ist bereits aktiv. Bitte schließen Sie"),
                              "das Fenster und versuchen es erneut."},
                             tool, std::move(args), wait_text, text_left) != 0;
}

// Blanks, tabs and line feeds, then a text between 0xAE and 0xAF cut to
// its field. Without the opening byte the text stays and its rest up to
// the closing byte is passed over.
void read_marked(FILE* f, char* field, int size) {
    // An int keeps the end of file apart from every byte and lets the marks compare as 0xAE and
    // 0xAF; in a signed char they would be negative.
    int c;
    do
        c = std::fgetc(f);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    // At the end of the file the field keeps what it held before.
    if (c == EOF) return;
    const bool opened = c == 0xAE;
    std::string text;
    // The first byte has already been read, so it must be kept if it belongs to the text. A lone
    // closing byte ends the entry at once.
    if (!opened && c != 0xAF) text += char(c);
    if (opened || c != 0xAF)
        while ((c = std::fgetc(f)) != EOF && c != 0xAF)
            text += char(c);
    // An entry without its opening byte has been read up to the closing one but is not stored, so
    // the next call still starts at the next entry.
    if (!opened) return;
    std::snprintf(field, size_t(size), "%s", text.c_str());
}

} // namespace

void Start_3D_View(int component_id) {
    if (last_3d_view != -1) {
        int32_t code = 0;
        // Only a view that still runs is brought forward; an ended one (or
        // a slot given up meanwhile) lets a new one start.
        if (CheckQVEProcess(last_3d_view, &code) == 5) {
            ShowQVEProcessWindow(last_3d_view, 4);
            return;
        }
    }
    std::string program = exec_program("Bildraum.EXE");
    if (program.empty()) {
        message("Installationsfehler", {"Das EXEC-Verzeichnis", "ist nicht ermittelbar!"});
        return;
    }
    std::string found;
    // The search is just a test for presence, made to give the message; the start below uses the
    // path as built.
    if (!plat_find_program(program, found)) {
        not_installed("Bildraum");
        return;
    }
    std::string id = std::to_string(component_id);
    char* argv[] = {program.data(), id.data(), nullptr};
    int slot = QVESpawnv(QVE_SPAWN_REGISTER, program.c_str(), argv);
    // A failed start leaves the former slot number in place.
    if (slot > 0) last_3d_view = slot;
}

int Read_Component_Choice(FILE* f, KVL_COMPONENT_CHOICE* c) {
    if (!f || !c) return 0;
    // The last two fields are optional in the file, so they are preset and hold no remains of an
    // earlier choice in the reused record.
    c->extra = 0;
    c->text7[0] = 0;
    // Both numbers are required; without them the result is 0. The marked texts must then be read
    // in the order of the file, because each call goes on where the one before stopped.
    if (std::fscanf(f, "%d%d", &c->number1, &c->number2) != 2) return 0;
    read_marked(f, c->text1, sizeof c->text1);
    read_marked(f, c->text2, sizeof c->text2);
    read_marked(f, c->text3, sizeof c->text3);
    read_marked(f, c->text4, sizeof c->text4);
    read_marked(f, c->text5, sizeof c->text5);
    read_marked(f, c->text6, sizeof c->text6);
    // A missing number counts as 0, and the seventh text is read only when the number is not 0.
    if (std::fscanf(f, "%d", &c->extra) != 1) c->extra = 0;
    if (c->extra) read_marked(f, c->text7, sizeof c->text7);
    return 1;
}

KVL_COMPONENT_CHOICE* Choose_Component(int number) {
    if (!run_and_wait("QVE - Bauteilauswahl", "Das QVE-Werkzeug zur Auswahl von Bauteilen",
                      "Teilwahl.exe", {std::to_string(number)},
                      CP850("Bitte wählen Sie ein Bauteil aus"), 110))
        return nullptr;
    std::string temp = plat_env_str("TEMP");
    if (temp.empty()) return nullptr;
    // The tool hands its result over in this file. It is deleted after reading, so that a later
    // run that ends without a choice does not return the old one.
    std::string path = plat_native(temp + "\\Teilwahl.tmp");
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    int ok = Read_Component_Choice(f, &choice_record);
    std::fclose(f);
    std::remove(path.c_str());
    return ok ? &choice_record : nullptr;
}

int Edit_Plan(const char* plan, const char* second) {
    // A null plan is passed as an empty argument, which keeps second in its place; a null second
    // adds no argument.
    std::vector<std::string> args{plan ? plan : ""};
    if (second) args.push_back(second);
    return run_and_wait("QVE - Planbearbeitung", "Das QVE-Werkzeug zur Planbearbeitung",
                        "Planschau.exe", args, "Warte auf Ende des Planerstellungsmoduls", 130)
               ? 1
               : 0;
}

int Edit_Plan_File(const char* plan) {
    return Edit_Plan(plan, nullptr);
}

int Extract_With_7za(const char* archive, const char* names, const char* folder) {
    // The result tells which condition failed: 1 archive, 2 folder, 3 EXEC not set, 4 TEMP not
    // set, 5 the extraction itself. 0 is success.
    if (!archive || !folder) return archive ? 2 : 1;
    std::string a = plat_native(archive), d = plat_native(folder);
    if (access(a.c_str(), R_OK) != 0) return 1;
    // Creating files in a folder needs both the right to write to it and the right to enter it.
    if (access(d.c_str(), W_OK | X_OK) != 0) return 2;
    if (plat_env_str("EXEC").empty()) return 3;
    std::string temp = plat_env_str("TEMP");
    if (temp.empty()) return 4;
    // names is one string in command-line form; null gives an empty list.
    std::vector<std::string> list = plat_cmdline_split_args(names ? names : "");
    std::string log = plat_native(temp + "\\7zprot.txt");
    int cursor = currentMouseCursor();
    setMouseCursor(6);
    int rc = plat_archive_extract(a, list, d, log.c_str());
    // The caller's cursor is put back before the result is judged, so a failed extraction restores
    // it too.
    setMouseCursor(cursor);
    return rc == PLAT_ARCHIVE_OK ? 0 : 5;
}

int Pack_With_7za(const char* archive, const char* folder, const char* prefix) {
    if (!archive || !folder) return 2;
    const std::string a = plat_native(archive), d = plat_native(folder);
    const std::string start = prefix ? prefix : "";
    DIR* dir = opendir(d.c_str());
    if (!dir) return 2;
    std::vector<std::string> names;
    while (dirent* de = readdir(dir)) {
        std::string name = de->d_name;
        // Names that do not begin with prefix are left out, and so are names shorter than it; an
        // empty prefix lets every name through.
        if (name == "." || name == ".." || name.compare(0, start.size(), start) != 0) continue;
        struct stat st;
        // lstat does not follow links, so symbolic links are left out along with folders, and
        // regular files remain.
        if (lstat((d + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    closedir(dir);
    if (plat_env_str("EXEC").empty()) return 3;
    std::string temp = plat_env_str("TEMP");
    if (temp.empty()) return 4;
    if (names.empty()) return 6;
    // readdir promises no order; sorting gives the same sequence for the same files.
    std::sort(names.begin(), names.end());
    // The old archive is removed only after the checks for 3, 4 and 6, so those failures leave it
    // in place. A failed packing does not.
    std::remove(a.c_str());
    // The archive type is named: 7za would guess it from the extension.
    const std::string log = plat_native(temp + "\\7zprot.txt");
    if (plat_archive_pack(a, "7z", d, names, log.c_str()) == PLAT_ARCHIVE_OK) return 0;
    std::remove(a.c_str()); // no half archive stays
    return 5;
}

int Check_File_Name(const char* name, int show) {
    // A null or empty name passes with 1, so callers that need a name must test for that
    // themselves.
    if (!name || !*name) return 1;
    const char* reason = nullptr;
    // Only the whole names "." and ".." are refused; dots within a name, as in "a..b", are
    // accepted.
    if (!std::strcmp(name, ".") || !std::strcmp(name, ".."))
        reason = CP850("Eine Datei darf weder '.' noch '..' heißen!");
    else if (std::strpbrk(name, "\\/:*?\"<>|"))
        reason = CP850("Unzulässige Zeichen (\\/:*?\"<>|) im Dateinamen!");
    if (!reason) return 1;
    // With show at 0 the name is judged silently and the caller sees just the result.
    if (show) message(nullptr, {reason});
    return 0;
}
