// The desktop's start-up checks, the clean-up of its scratch files at the
// end, and the exit question.
//
// Temp numbers are marked in <TROVTOP>\TEMP in the window library's form,
// "#" and the number in three digits followed by a three-digit slot: the
// search for a free number, the desktop's own mark and the clean-up at its
// end all use that form, so that the mark of number 1 is never taken for
// one of number 10 to 19, and the end of one desktop never removes the
// files of another.
#include "startchecks.h"
#include "deskstart.h"
#include "startscreen.h"
#include "base/desksheet.h"

#include "deskindex.h"
#include "deskmsg.h"
#include "deskstate.h"
#include "deskview.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qverpc.h"
#include "qvekeys.h"
#include "qvesheet.h"
#include "qvesysinfo.h"
#include "plat/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

int DESK_TEMP_NUMBER = 0;
int (*Desk_Disk_Free_Query)(int drive, DISK_SPACE_INFO* info) = Get_Disk_Free;
START_CHECK_HOOKS Start_Check_Hooks{};

namespace {

void tell(const std::vector<const char*>& lines) { Desk_Message(lines.data(), int(lines.size())); }

// Adds a separator only where one is needed, so "C:\TROV" and "C:\TROV\" give the same path. An
// empty folder gives the bare name, which is then relative.
std::string in_folder(const std::string& folder, const std::string& name) {
    std::string p = folder;
    if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
    return p + name;
}

bool make_folder(const std::string& syspath, int* error = nullptr) {
    const std::string native = plat_native(syspath);
    if (plat_fs_is_dir(native.c_str())) return true;
    // The second look at the folder covers another process that made it between the first look and
    // mkdir; that counts as success too.
    if (mkdir(native.c_str(), 0777) == 0 || plat_fs_is_dir(native.c_str())) return true;
    // EIO stands in for an errno of 0, so a caller that returns the error never reports a failure
    // as 0.
    if (error) *error = errno ? errno : EIO;
    return false;
}

// A directory buffer of the desktop, or the variable while it is empty.
std::string desk_dir(const char* field, const char* variable) {
    if (field && *field) return field;
    const char* v = QVEGetEnv(variable);
    return v ? v : "";
}

// The files of a folder (names as on disk, UTF-8).
std::vector<std::string> files_in(const std::string& syspath) {
    // The error code form of the iterator does not throw when the folder cannot be read: a missing
    // folder gives an empty list, and an error on the way ends the list with the names found so
    // far. Subfolders are listed as well.
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(plat_native(syspath), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        out.push_back(it->path().filename().string());
    return out;
}

// Gives the temp number of a mark, or -1 for any other name. All six places after "#" must be
// digits, but only the first three count: "#012003.TMP" gives 12, while "#12.TMP" gives -1.
int mark_number(const std::string& name) {
    if (name.size() < 7 || name[0] != '#') return -1;
    for (int i = 1; i <= 6; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[size_t(i)]))) return -1;
    return (name[1] - '0') * 100 + (name[2] - '0') * 10 + (name[3] - '0');
}

// O_EXCL lets the file system decide between two processes: exactly one creates the file and the
// others get EEXIST. The caller owns the descriptor and has to close it; a negative value leaves
// the reason in errno.
int create_exclusive(const std::string& native) {
    int fd;
    do
        fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}


void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

// ---- Temp number ------------------------------------------------------------------------

bool Is_Temp_Number_Mark(const char* file_name, int number) {
    // Three digits end at 999, so the number 1000, which Claim_Temp_Number uses when nothing is
    // free, matches no file.
    return file_name && mark_number(file_name) == number;
}

// Takes LOCK, lists the marks, claims the lowest free number by creating its mark, publishes it in
// TMPNR and gives LOCK back. A TEMP folder that cannot be made is reported but does not stop the
// start.
int Claim_Temp_Number() {
    const char* t = QVEGetEnv("TROVTOP");
    if (!t) return 0;
    const std::string temp = in_folder(t, "TEMP");
    const std::string shown = temp;
    const bool temp_made = make_folder(temp);
    if (!temp_made) {
        plat_message(stdout, " WARNUNG: das Verzeichnis %s\n", shown.c_str());
        plat_message(stdout, "%s\n", CP850("          existiert nicht und kann auch nicht erzeugt werden."));
    }
    // Without TROVNET no number is shared out: it is 0, and neither LOCK nor a mark is created.
    if (!QVEGetEnv("TROVNET")) {
        DESK_TEMP_NUMBER = 0;
        QVESetEnv("TMPNR", "0", 1);
        return 1;
    }
    // Two desktops starting together take turns through LOCK.
    const std::string lock = plat_native(in_folder(temp, "LOCK"));
    int lock_fd = -1;
    // 31 attempts with 30 pauses of 100 ms wait about three seconds for LOCK. After that the claim
    // goes on without it, so a LOCK file left behind cannot block the start for good.
    for (int attempt = 0; temp_made && attempt < 31; ++attempt) {
        lock_fd = create_exclusive(lock);
        if (lock_fd >= 0) break;
        if (attempt < 30) pause_ms(100);
    }
    std::set<int> taken;
    for (const std::string& name : files_in(temp)) {
        int n = mark_number(name);
        // Marks with different slots fall together here: "#005000" and "#005012" both make 5 a
        // taken number.
        if (n >= 0) taken.insert(n);
    }
    // 1000 lies outside the three digits of a mark and stays only when no number from 0 to 999
    // could be claimed; no mark is made for it.
    int number = 1000;
    for (int n = 0; n < 1000; ++n) {
        if (taken.count(n)) continue;
        // The desktop's own mark, made exclusively: a desktop that came
        // between the listing and now has taken the number.
        char mark[16];
        // Number 7 gives "#007000", the form that mark_number reads back as 7.
        std::snprintf(mark, sizeof mark, "#%3.3u000", unsigned(n));
        int fd = create_exclusive(plat_native(in_folder(temp, mark)));
        // Only EEXIST means that the number is taken, and the search moves on. Any other failure,
        // such as a missing folder, ends the search with this number but without a mark.
        if (fd < 0 && errno == EEXIST) continue;
        // The mark works by its existence alone, so the descriptor is closed at once and the empty
        // file stays until Clean_Desk_Temp.
        if (fd >= 0) close(fd);
        number = n;
        break;
    }
    // True for the numbers 951 to 999 and for 1000, the case in which nothing was free. The start
    // goes on with the number all the same.
    if (number > 950) {
        plat_message(stdout, " WARNUNG: das Verzeichnis %s\n", shown.c_str());
        plat_message(stdout, "%s\n", CP850("          enthält sehr viele Dateien, die besagen, dass"));
        plat_message(stdout, "%s\n", CP850("          über 950 Schreibtische belegt sind."));
    }
    DESK_TEMP_NUMBER = number;
    char value[16];
    std::snprintf(value, sizeof value, "%d", number);
    QVESetEnv("TMPNR", value, 1);
    // Only the process that created LOCK removes it. One that gave up waiting has no descriptor
    // and must leave the file to its holder. The mark exists by now, so the next desktop finds it
    // in its listing.
    if (lock_fd >= 0) {
        close(lock_fd);
        unlink(lock.c_str());
    }
    return 1;
}

// Relies on DESK_TEMP_NUMBER as Claim_Temp_Number left it. All slots of that number go, not only
// the desktop's own "000" mark. A clean_temp_folders hook replaces the default clean-up of the
// desk folders and does not run in addition to it.
void Clean_Desk_Temp() {
    if (const char* t = QVEGetEnv("TROVTOP")) {
        const std::string temp = in_folder(t, "TEMP");
        const std::string native = plat_native(temp);
        for (const std::string& name : files_in(temp))
            if (mark_number(name) == DESK_TEMP_NUMBER) plat_fs_delete_file((native + "/" + name).c_str());
    }
    if (Start_Check_Hooks.clean_temp_folders)
        Start_Check_Hooks.clean_temp_folders(DESK.home);
    else
        Clean_Desk_Temp_Folders(DESK.home);
}

// ---- Directory variables ------------------------------------------------------------------

int Read_Desk_Environment() {
    // os_told keeps the output and the notice to the first call, while os_flag is worked out anew
    // on each call, so later callers still get a current result.
    static bool os_told = false;
    static int os_flag = 0;
    struct Dir {
        const char* name;
        char* field;
    } dirs[] = {{"ROOT", DESK.root}, {"EXEC", DESK.exec}, {"DATA", DESK.data},
                {"TEMP", DESK.temp}, {"HOME", DESK.home}, {"DRAM", DESK.dram}};
    for (const Dir& d : dirs) {
        const char* v = QVEGetEnv(d.name);
        if (!v) {
            std::printf("unknown %s (Environment\n", d.name);
            continue;
        }
        // A value longer than DESK_PATH_MAX characters is cut, and the copy is always terminated.
        std::snprintf(d.field, DESK_PATH_MAX + 1, "%s", v);
    }
    QVE_OS_INFO os{};
    QVEOSInfo(&os);
    // Uses the copy of DATA filled by the loop above, so it has to come after it. A file OSTEST in
    // that folder keeps the flag at 0. With DATA empty the name would be a relative path, which is
    // why DESK.data[0] is tested before the file is looked for.
    const std::string ostest = plat_native(in_folder(DESK.data, "OSTEST"));
    os_flag = (os.kind & QVE_OS_KIND_CURRENT) && !(DESK.data[0] && plat_fs_exists(ostest.c_str())) ? 1 : 0;
    if (!os_told) {
        os_told = true;
        plat_message(stdout, "OS = %s\n", os.name ? os.name : "");
        // The start screen keeps this text and draws it from its next step on.
        Set_Start_OS_Text(os.name ? os.name : "");
        if (os_flag) {
            const char* title = os.name ? os.name : "";
            const char* const lines[] = {" ", " ", CP850("Um die Kompatibilität zwischen QVE und Windows-Vista"),
                                         "sicherzustellen, muss QVE komplett von der Vista-",
                                         "kompatiblen Installations-CD installiert werden!", " ", " ",
                                         "Bitte fordern Sie diese CD kostenfrei bei trov an.", " ",
                                         "trov GmbH, Telefon 0711 / 000 00 00", " ", " "};
            // A sink has no separate title, so it gets the title as its first line; the message
            // window takes it through Set_Message_Title.
            if (Desk_Message_Sink) {
                std::vector<const char*> all = {title};
                all.insert(all.end(), std::begin(lines), std::end(lines));
                Desk_Message_Sink(all.data(), int(all.size()));
            } else {
                Init_Message();
                Set_Message_Title(title);
                for (const char* l : lines) Fill_Message(l);
                Draw_Message();
            }
        }
    }
    if (Start_Check_Hooks.reset_folder_depth) Start_Check_Hooks.reset_folder_depth();
    return os_flag;
}

// ---- Print logos ----------------------------------------------------------------------------

int Move_Print_Logos(const char* from, const char* to) {
    // Counts the pictures found, not those moved: a picture whose copy or rename fails is still
    // counted and stays in the source folder. With nine numbers and two endings the result is at
    // most 18.
    int found = 0;
    for (int n = 1; n <= 9; ++n) {
        for (const char* ext : {"BMP", "PIX"}) {
            char name[32];
            std::snprintf(name, sizeof name, "PRT_LOG%d.%s", n, ext);
            const std::string src = plat_native(in_folder(from, name));
            struct stat st;
            // Missing pictures are normal and passed over, and so is anything that is not a
            // regular file, such as a folder of that name.
            if (stat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            ++found;
            const std::string dst = plat_native(in_folder(to, name));
            // Copied beside the target first, so that a failed copy leaves
            // the target as it was.
            const std::string part = dst + ".NEU";
            // Clears what an interrupted earlier run may have left under the .NEU name.
            plat_fs_delete_file(part.c_str());
            if (plat_fs_copy_file(src.c_str(), part.c_str()) != 0) continue;
            // The part file lies in the target's own folder, so the rename stays within one
            // directory and replaces an existing picture in one step.
            if (std::rename(part.c_str(), dst.c_str()) != 0) {
                plat_fs_delete_file(part.c_str());
                continue;
            }
            // The source goes last, when the target is complete, so a failure at any earlier step
            // never costs the only copy.
            plat_fs_delete_file(src.c_str());
        }
    }
    return found;
}

int Migrate_Layout_Logos() {
    const char* t = QVEGetEnv("TROVTOP");
    if (!t) return 0;
    const std::string target = in_folder(t, "LAYOUT");
    int error = 0;
    // LAYOUT is made before anything is searched, so it exists afterwards even when there was
    // nothing to move.
    if (!make_folder(target, &error)) return error;
    const std::string data = desk_dir(DESK.data, "DATA");
    // Logos in DATA itself decide whether the resolution folders are visited at all. Once they
    // have been moved, a later start finds none and ends here.
    if (Move_Print_Logos(data.c_str(), target.c_str()) == 0) return 0;
    int moved = 0;
    for (const char* folder : {"F180X180", "F300X300", "F360X360"}) {
        const std::string to = in_folder(target, folder);
        // Returning here leaves the pictures of the earlier folders in their new place; nothing is
        // moved back.
        if (!make_folder(to, &error)) return error;
        moved = Move_Print_Logos(in_folder(data, folder).c_str(), to.c_str());
    }
    return moved;
}

// ---- Spool folder and disk space ------------------------------------------------------------

int Check_Spool_Folder() {
    const std::string spool = in_folder(desk_dir(DESK.home, "HOME"), "SPOOL");
    if (make_folder(spool)) return 0;
    tell({"Warnung:", "Das SPOOL-Verzeichnis existiert nicht", "und kann nicht erzeugt werden !?!",
          "Dies kann zu Problemen bei der!", CP850("Drucklistenerzeugung führen!")});
    return 1;
}

int Check_Disk_Space(const char* path, double bytes, int message_type) {
    int drive = 0;
    if (path && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        // Drives count from 1, so "c:\data" gives 3.
        drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1;
    } else if (path && *path) {
        PLAT_DRIVE d;
        std::error_code ec;
        // A relative path is completed with the current directory first, because the drive is
        // looked up from the full native path.
        std::string native = std::filesystem::absolute(plat_native(path), ec).string();
        if (!ec && plat_drive_of_native(native, &d)) drive = d.letter - 'A' + 1;
    }
    // Stays 0 when the drive is unknown or the query fails, so an unanswered question counts as a
    // full disk, and the message shows 0 bytes, with "?" for an unknown drive.
    double free_bytes = 0;
    DISK_SPACE_INFO info{};
    // The conversion to double comes before the products, which would overflow 32 bits on ordinary
    // disks: 2,000,000 clusters of 8 sectors of 512 bytes are 8,192,000,000 bytes.
    if (drive >= 1 && drive <= 26 && Desk_Disk_Free_Query && Desk_Disk_Free_Query(drive, &info) == 0)
        free_bytes = double(info.free_clusters) * info.sectors_per_cluster * info.bytes_per_sector;
    // The comparison is strict: exactly the wanted number of bytes is not enough.
    if (free_bytes > bytes) return 1;
    char line[128];
    std::snprintf(line, sizeof line, "%.0f Byte freier Speicher auf Laufwerk %c:", free_bytes,
                  drive >= 1 && drive <= 26 ? char('A' + drive - 1) : '?');
    if (message_type == 1) {
        tell({"", line, "", CP850("Die zur Zeit verfügbare Plattenkapazität"), "ist zu klein, um die ausgewählte Funktion",
              CP850("ausführen zu können")});
    } else if (message_type == 2) {
        // Fifty horizontal line characters of code page 850. The string needs a name of its own
        // because tell passes on only pointers.
        const std::string rule(50, '\xC4');
        tell({"WARNUNG", rule.c_str(), line, rule.c_str(), "", CP850("Die zur Zeit verfügbare Plattenkapazität"),
              "ist zu klein, um ein konfliktfreies Funktionieren", CP850("des QVE-Systems gewährleisten zu können."),
              "", CP850("Löschen Sie nicht mehr benötigte Bauteile"), CP850("und Projekte sowie Dateien, die außerhalb"),
              "des QVE-Datenbereiches auf dem o. a. Laufwerk", "existieren!"});
    }
    return 0;
}

// ---- The exit question ----------------------------------------------------------------------

namespace {

// "Warnung": components are still being worked on. 1 when the user ends
// all the same.
int exit_warning_sheet(int count) {
    const int w = 260, h = 218;
    const int update = pxBuff(-1);
    int x1 = NPIXEL_X / 2 - w / 2, y1 = NPIXEL_Y / 2 - h / 2, x2 = x1 + w - 1, y2 = y1 + h - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Warnung", 3, 1);
    Draw_Funny_Area_to_PS(4, x1 + 129, y1 + 173, x1 + 192, y1 + 202, 0);
    Draw_Funny_Area_to_PS(3, x1 + 64, y1 + 173, x1 + 127, y1 + 202, 0);
    Draw_Funny_Area_to_PS(2, x1 + 14, y1 + 99, x1 + 245, y1 + 131, 0);
    Set_RPC_Color(-1, -1, -1, -1, BLACK_CI, 3, 1);
    Draw_RPC_File("#WARNING.RPC", x1 + 193, y1 + 34);
    if (Start_Check_Hooks.draw_state_mark) Start_Check_Hooks.draw_state_mark(5, x1 + 17, y1 + 50);
    char counted[32];
    std::snprintf(counted, sizeof counted, "%d Bauteile", count);
    const int font = 2; // fixed, 6 pixels a character
    // One component needs its own wording. The plural puts the number from counted in the second
    // line, for example "12 Bauteile".
    if (count == 1) {
        Draw_Funny_Text_to_PS(x1 + 82, y1 + 53, "Es ist noch", font, DESK_LABEL_TEXT);
        Draw_Funny_Text_to_PS(x1 + 82, y1 + 68, "ein Bauteil", font, DESK_LABEL_TEXT);
    } else {
        Draw_Funny_Text_to_PS(x1 + 82, y1 + 53, "Es sind noch", font, DESK_LABEL_TEXT);
        Draw_Funny_Text_to_PS(x1 + 91, y1 + 68, counted, font, DESK_LABEL_TEXT);
    }
    Draw_Funny_Text_to_PS(x1 + 70, y1 + 83, "in Bearbeitung.", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 25, y1 + 112, "DAS BEENDEN DES QVE-SYSTEMS BEWIRKT", font, 2);
    Draw_Funny_Text_to_PS(x1 + 31, y1 + 124, "DEN ABBRUCH DER AKTIVEN PROGRAMME", font, 2);
    Draw_Funny_Text_to_PS(x1 + 30, y1 + 148, "Wollen Sie das QVE-System", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 54, y1 + 163, "wirklich verlassen?", font, DESK_LABEL_TEXT);
    const int no = Add_Single_Button_to_PS(x1 + 70, y1 + 176, 1, 1, "nein", nullptr);
    Add_Single_Button_to_PS(x1 + 137, y1 + 176, 1, 2, " ja ", nullptr);
    // Code 1 is the "nein" button, so closing the window by its frame counts as no.
    Set_Windows_Break_Button(1);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    // The mouse starts on "nein", so a hasty click does not end the programs still running.
    Move_Mouse_Cursor_to_Button_of_PS(no, 0, 0);
    int code;
    // Any other code, including an error code, keeps the question open; only the two buttons'
    // codes lead out.
    do
        code = Edit_Desk_Sheet(1);
    while (code != 1 && code != 2);
    Undefine_Prop_Sheet();
    pxFlsh();
    return code == 2 ? 1 : 0;
}

} // namespace

int Confirm_Desktop_Exit() {
    // Comes before every question: while files are being moved the user gets no choice. The notice
    // stands for two seconds and the desktop goes on.
    if (Start_Check_Hooks.files_moving && Start_Check_Hooks.files_moving()) {
        Init_Message();
        Set_Message_Title("Moment bitte");
        Fill_Message(CP850("Bin noch mit dem Verschieben von Dateien beschäftigt!"));
        Fill_Message("Ein gewaltsamer Abbruch zu diesem Zeitpunkt");
        Fill_Message(CP850("würde einen korrupten Datenzustand hinterlassen!"));
        Set_Message_Symbol(3, 1, 20, 10);
        Show_Message();
        pxFlsh();
        pause_ms(2000);
        Quit_Message();
        return 0;
    }
    // Without the hook the count is 0, which leads to the plain question below instead of the
    // warning sheet.
    const int count = Start_Check_Hooks.components_in_work ? Start_Check_Hooks.components_in_work() : 0;
    if (count <= 0) {
        Init_Message();
        Set_Message_Title("Ende");
        Fill_Message("Wollen Sie das");
        Fill_Message("Kalmwerk System QVE");
        Fill_Message("von TROV wirklich verlassen ?");
        return Answer_is_Yes(1);
    }
    return exit_warning_sheet(count);
}
