// The desk's backup paths: the list and its file SAVEMEDIA.DEF (or the old
// media list of the hardware file), the sheets "Sicherungspfade", "Symbol,
// Name und Pfad" and the symbol choice, the source chooser "Bauteildaten
// laden über ...", and the checks of a chosen directory.
#include "backuppath.h"

#include "objects/deskdelete.h"
#include "deskdrive.h"
#include "deskmsg.h"
#include "desk/deskoperations.h"
#include "deskstate.h"
#include "base/desksheet.h"
#include "diskstat.h"
#include "tools/drawerbackup.h"
#include "folderzip.h"
#include "tools/installtool.h"
#include "storage/storage.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Keeps the desk's backup directories as a doubly linked list with one current entry, and lets the
// user choose, edit, add and delete them in sheets. Choose_Backup_Path is the main path: it loads
// the list, runs the list sheet, writes the list back, checks the chosen directory and copies it
// to Current_Backup_Path, which callers read after a return of 1. The entry sheet and the symbol
// choice both work on Backup_Path_List.current, so that pointer must be set before they are
// called. Texts are held in code page 850 and system paths with backslashes; plat_native turns a
// path into the host's form just before a file call.
BACKUP_PATH_LIST Backup_Path_List = {nullptr, nullptr, 0, nullptr, 0};

namespace {

// These two bytes enclose name and path in the list file, so that both may contain blanks.
// read_marked and Write_Backup_Paths must agree on them.
constexpr unsigned char OPEN_MARK = 0xAE, CLOSE_MARK = 0xAF;
const char SYMBOLS[] = "Save-Symbols.bmp";
// The symbols are 32 pixels wide and lie on a grid of 33, with one pixel between them: column 2
// starts at 2 * 33 + 1 = 67.
constexpr int SYMBOL_CELL = 33;
constexpr int ROW_FONT = 4101;  // the fixed 6 x 12 screen font
constexpr int ROW_HEIGHT = 35;

// The literals in this source are UTF-8, while the sheets and messages take code page 850. Pure
// ASCII texts are the same in both and go without this call.
std::string u(const char* utf8) { return plat_utf8_to_cp850(utf8); }

std::string env(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

// Strips blanks at both ends but no tabs; a null pointer or a text of blanks gives an empty
// string. It undoes what pad() adds.
std::string trim(const char* text) {
    std::string s = text ? text : "";
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Fills the field with blanks up to width and cuts a longer text, so the field must hold width + 1
// bytes: pad(name, 32, ...) needs char[33]. The text buttons edit such padded buffers, and their
// contents go through trim() before they are used.
void pad(char* field, int width, const std::string& text) {
    std::snprintf(field, size_t(width) + 1, "%-*.*s", width, width, text.c_str());
}

// The environment wins over the DESK setting. It is looked up afresh on each call, which is how
// Load_Backup_Paths notices a change of desk.
std::string dram() {
    std::string d = env("DRAM");
    if (d.empty()) d = DESK.dram;
    return d;
}

std::string list_file() { return dram() + "\\SAVEMEDIA.DEF"; }

void titled_message(const char* title, const std::vector<std::string>& lines) {
    // With a sink set there is no separate title, so the title travels as the first line of the
    // message.
    if (Desk_Message_Sink) {
        std::vector<std::string> all{std::string(title)};
        all.insert(all.end(), lines.begin(), lines.end());
        Desk_Message(all);
        return;
    }
    Init_Message();
    Set_Message_Title(title);
    for (const std::string& l : lines) Fill_Message(l.c_str());
    Draw_Message();
}

int ask(const std::vector<std::string>& lines) {
    // The pointers refer to the strings in lines, which outlive the call to Desk_Ask. Callers take
    // any result but 0 as yes.
    std::vector<const char*> p;
    for (const std::string& l : lines) p.push_back(l.c_str());
    return Desk_Ask(p.data(), int(p.size()), 1, 2, 4, -40, -8);
}

using Place = Desk_Sheet_Place;
// One place for each of the three sheets, kept between openings: corners() is asked before a sheet
// is defined, and moved() is told the displacement when it ends.
Place g_list_place, g_entry_place, g_symbol_place;

// ---- The list ---------------------------------------------------------------------------

BACKUP_PATH_ENTRY* append_entry(const char* name, const char* path, int column, int row) {
    // calloc leaves next, previous and special at zero, so a new entry is an ordinary one at the
    // end of the list. The entry belongs to the list and is released with free() in remove_entry.
    // Names and paths that are too long are cut to their fields.
    auto* e = static_cast<BACKUP_PATH_ENTRY*>(std::calloc(1, sizeof(BACKUP_PATH_ENTRY)));
    if (!e) return nullptr;
    e->symbol_column = column;
    e->symbol_row = row;
    std::snprintf(e->name, sizeof e->name, "%s", name);
    std::snprintf(e->path, sizeof e->path, "%s", path);
    e->previous = Backup_Path_List.tail;
    if (Backup_Path_List.tail)
        Backup_Path_List.tail->next = e;
    else
        Backup_Path_List.head = e;
    Backup_Path_List.tail = e;
    ++Backup_Path_List.count;
    return e;
}

// Unlinks and frees an entry; a null pointer does nothing. At either end of the list it is head or
// tail that gets changed instead of a neighbour.
void remove_entry(BACKUP_PATH_ENTRY* e) {
    if (!e) return;
    (e->previous ? e->previous->next : Backup_Path_List.head) = e->next;
    (e->next ? e->next->previous : Backup_Path_List.tail) = e->previous;
    // The current mark moves to the next entry, or to the previous one at the end: of A, B, C,
    // deleting B makes C current, deleting C makes B current. It becomes null when the last entry
    // goes. This must happen before the free, or current would dangle.
    if (Backup_Path_List.current == e) Backup_Path_List.current = e->next ? e->next : e->previous;
    --Backup_Path_List.count;
    std::free(e);
}

// A text between 0xAE and 0xAF after white space, at most size - 1 bytes
// kept; false when no 0xAE came.
bool read_marked(FILE* f, char* out, size_t size) {
    int c;
    while ((c = std::fgetc(f)) == ' ' || c == '\t' || c == '\r' || c == '\n') {
    }
    if (c != OPEN_MARK) return false;
    size_t n = 0;
    // An overlong text is still read up to its closing mark, so that the next field starts at the
    // right place in the file. The end of the file also closes a text.
    while ((c = std::fgetc(f)) != EOF && c != CLOSE_MARK)
        if (n + 1 < size) out[n++] = char(c);
    out[n] = 0;
    return true;
}

// Returns false only when no byte was left: an empty line gives true with an empty string, and a
// last line without a line feed still counts. Carriage returns at the end are removed, so DOS
// files read the same.
bool read_line(FILE* f, std::string* line) {
    line->clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        *line += char(c);
    }
    while (!line->empty() && line->back() == '\r') line->pop_back();
    return any;
}

// The old media list: "SAVEDISKS", then up to 7 blocks of a medium each.
void read_legacy_list(const std::string& file) {
    FILE* f = std::fopen(plat_native(file).c_str(), "rb");
    if (!f) return;
    std::string line;
    bool found = false;
    // Skips the rest of the hardware file up to the line that begins with SAVEDISKS; if there is
    // none, found stays false and no block is read.
    while (read_line(f, &line))
        if (line.compare(0, 9, "SAVEDISKS") == 0) {
            found = true;
            break;
        }
    static const struct {
        const char* begin;
        int column;
    } TYPES[] = {{" #525DISK", 0}, {" #350DISK", 1}, {" #IDISK", 2}, {" #CDISK", 2},
                 {" #ODISK", 3},   {" #CLP_BRD", 4}, {" #SERVER", 5}};
    // A block is a line of four numbers, the name, the type, one more line, and a drive line if
    // the flags call for it. The first block that does not fit ends the reading; entries already
    // appended stay.
    for (int block = 0; found && block < 7; ++block) {
        int flags[4];
        if (!read_line(f, &line) || std::sscanf(line.c_str(), "%d %d %d %d", &flags[0], &flags[1], &flags[2],
                                                &flags[3]) != 4)
            break;
        std::string name, type, unused;
        if (!read_line(f, &name) || !read_line(f, &type) || !read_line(f, &unused)) break;
        name = trim(name.c_str());
        // Drops the type's leading blank: " #SERVER" becomes "#SERVER", whose path is then looked
        // for in #SERVER.PTH in the DRAM directory.
        const std::string tag = type.size() > 1 ? type.substr(1) : "";
        // An unknown kind of medium: the hard-disk symbol.
        int column = 2;
        for (const auto& t : TYPES)
            if (type.compare(0, std::strlen(t.begin), t.begin) == 0) column = t.column;
        // flags[3] says that the medium is in use, flags[1] that a drive line follows, and
        // flags[2] that a path file belongs to it. Drive and path count only for a medium in use.
        const bool used = flags[3] != 0, drive = flags[1] != 0, path_flag = flags[2] != 0;
        std::string path = "\\";
        char letter = 0;
        if (used && drive) {
            std::string drive_line;
            if (!read_line(f, &drive_line) || drive_line.size() < 2) break;
            // The letter is the second character of the drive line, after a leading blank, hence
            // the check for at least two characters.
            letter = drive_line[1];
            path = std::string(1, letter) + ":";
        }
        if (used && path_flag) {
            // With the letter D and the first line "\SAVE" the path becomes "D:\SAVE". If the file
            // cannot be opened, the path stays as it was, "D:" or "\".
            if (FILE* p = std::fopen(plat_native(dram() + "\\" + trim(tag.c_str()) + ".PTH").c_str(), "rb")) {
                std::string first;
                read_line(p, &first);
                std::fclose(p);
                first = trim(first.c_str());
                // Without a drive line the path is taken as it stands.
                path = letter ? std::string(1, letter) + ":" + first : first;
            }
        }
        // A medium not in use is read all the same, to keep the place in the file, but does not
        // enter the list. No entry is marked as current here; Choose_Backup_Path then takes the
        // first.
        if (used) append_entry(name.c_str(), path.c_str(), column, 0);
    }
    std::fclose(f);
}

void draw_symbol(int x, int y, int column, int row) {
    pxDrawPartialTransparentDIB(SYMBOLS, column * SYMBOL_CELL + 1, row * SYMBOL_CELL + 1, 32, 32, x, y,
                                x + 31, y + 31, 0x40 | 0x1 | 0x80 | 0x8, PX_COLOR(0x80000000), 255, 0, 255);
}

// A painted item's symbol: column * 100 + row in the user word.
void paint_symbol(int x1, int y1, int, int, void* user) {
    // Row and column are unpacked by 100, so the row must stay below 100: column 9, row 11 travels
    // as 911.
    const int v = int(reinterpret_cast<intptr_t>(user));
    draw_symbol(x1, y1, v / 100, v % 100);
}

// A frame of lines (a rectangle item of the view area is filled).
void frame(int view, int x1, int y1, int x2, int y2, PX_COLOR c) {
    Add_View_Area_Line(view, x1, y1, x2, y1, c);
    Add_View_Area_Line(view, x2, y1, x2, y2, c);
    Add_View_Area_Line(view, x2, y2, x1, y2, c);
    Add_View_Area_Line(view, x1, y2, x1, y1, c);
}


} // namespace

// ---- Loading and writing -----------------------------------------------------------------

void Free_Backup_Paths() {
    while (Backup_Path_List.head) remove_entry(Backup_Path_List.head);
    // Clears loaded as well, so the next Load_Backup_Paths reads the file again. Pointers to
    // entries held elsewhere are invalid from here on.
    Backup_Path_List = BACKUP_PATH_LIST{nullptr, nullptr, 0, nullptr, 0};
}

namespace {
// The file the list was read for: after a change of desk the list of the
// new desk is read, so that the old desk's list never lands in its file.
std::string g_loaded_for;
} // namespace

void Load_Backup_Paths() {
    // A list already read for this desk is kept, together with changes not yet written. Only
    // another file name makes it be freed and read again.
    if (Backup_Path_List.loaded && g_loaded_for == list_file()) return;
    if (Backup_Path_List.loaded) Free_Backup_Paths();
    g_loaded_for = list_file();
    if (FILE* f = std::fopen(plat_native(list_file()).c_str(), "rb")) {
        int column, row, current;
        // Each record is "column row current" followed by the marked name and path, as
        // Write_Backup_Paths puts it. Reading stops at the end of the file or at the first record
        // that does not fit; the entries before it are kept.
        while (std::fscanf(f, "%d %d %d", &column, &row, &current) == 3) {
            char name[300], path[300];
            if (!read_marked(f, name, sizeof name) || !read_marked(f, path, sizeof path)) break;
            // Cuts the name to the 32 characters that the entry sheet can edit. A shorter text has
            // its own end before this byte and is not changed.
            name[32] = 0;
            path[262] = 0;
            BACKUP_PATH_ENTRY* e = append_entry(name, path, column, row);
            // If several records carry the mark, the last one becomes current.
            if (e && current == 1) Backup_Path_List.current = e;
        }
        std::fclose(f);
        // Set even when the file held no entry: a list the user has emptied stays empty and is not
        // filled again from the old media list.
        Backup_Path_List.loaded = 1;
        return;
    }
    const std::string hard = env("HARD");
    // Without HARD the next call tries again.
    if (hard.empty()) return;
    // The old list is read only while the desk has no SAVEMEDIA.DEF that can be opened. The first
    // Write_Backup_Paths creates that file, and later loads use it.
    read_legacy_list(hard);
    Backup_Path_List.loaded = 1;
}

void Write_Backup_Paths() {
    FILE* f = std::fopen(plat_native(list_file()).c_str(), "wb");
    if (!f) {
        Desk_Message({u("Die Sicherungspfade können nicht"), u("gespeichert werden:"), list_file()});
        return;
    }
    // Writes one line for each entry in list order, for instance "5 0 1" and then the name and the
    // path between their marks. The third number is 1 for the current entry. Entries flagged
    // special are left out and are gone after the next load.
    for (BACKUP_PATH_ENTRY* e = Backup_Path_List.head; e; e = e->next) {
        if (e->special) continue;
        std::fprintf(f, "%d %d %d %c%s%c %c%s%c\n", e->symbol_column, e->symbol_row,
                     e == Backup_Path_List.current ? 1 : 0, OPEN_MARK, e->name, CLOSE_MARK, OPEN_MARK, e->path,
                     CLOSE_MARK);
    }
    std::fclose(f);
}

// ---- Paths -----------------------------------------------------------------------------------

int Path_Exists(const char* path) {
    // An empty path counts as missing. A bare drive such as "D:" gets a backslash, so that the
    // root of the drive is asked for.
    std::string p = trim(path);
    if (p.empty()) return 0;
    if (p.size() == 2 && p[1] == ':') p += '\\';
    struct stat st;
    return stat(plat_native(p).c_str(), &st) == 0 ? 1 : 0;
}

// Finds out by trying rather than by reading permission bits: it reads one directory entry, or
// writes a small file and deletes it. A refusal is reported to the user here, so callers need no
// message of their own; an unknown access value gives 0 without a message.
int Check_Path_Access(const char* path, int access) {
    std::string p = trim(path);
    if (p.size() == 2 && p[1] == ':') p += '\\';
    const std::string native = plat_native(p);
    bool granted = false;
    if (access == BACKUP_ACCESS_READ) {
        if (DIR* d = opendir(native.c_str())) {
            // Opening alone is not enough, an entry must also come. An empty directory normally
            // still yields ".".
            granted = readdir(d) != nullptr;
            closedir(d);
        }
    } else if (access == BACKUP_ACCESS_WRITE) {
        std::string probe = native;
        if (probe.empty() || probe.back() != '/') probe += '/';
        // The process number keeps two running programs from using the same name, and O_EXCL makes
        // the open fail rather than touch a file that is already there.
        probe += "~trov-probe-" + std::to_string(getpid()) + ".tmp";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            const bool written = ::write(fd, "x", 1) == 1;
            ::close(fd);
            // unlink stands before the && so that the probe is removed even when the write failed,
            // for instance on a full disk.
            granted = ::unlink(probe.c_str()) == 0 && written;
        }
    } else {
        return 0;
    }
    if (granted) return 1;
    titled_message("Fehler", {access == BACKUP_ACCESS_READ ? "Keine Leserechte auf" : "Keine Schreibrechte auf", p});
    return 0;
}

// Creates the directory together with any missing parents and returns 1 if it is there at the end,
// also when it existed before. A path needs a drive letter or must begin with two backslashes;
// otherwise the user gets a message and the result is 0.
int Create_Backup_Directory(const char* path) {
    std::string p = trim(path);
    if (Path_Exists(p.c_str())) return 1;
    const bool unc = p.compare(0, 2, "\\\\") == 0;
    if (!unc) {
        if (p.size() < 2 || p[1] != ':') {
            titled_message("Fehler in Laufwerksbezeichnung", {"Verzeichnis kann nicht erzeugt werden!"});
            return 0;
        }
        const char letter = char(std::toupper(static_cast<unsigned char>(p[0])));
        DISK_SPACE_INFO info;
        Clear_Crit_Error();
        // Drives are counted from 1, so 'D' gives 4. The range is tested first in the condition
        // below, so that a character that is no letter never reaches the disk query.
        const int drive = letter - 'A' + 1;
        if (drive < 1 || drive > 26 || Disk_Free_With_Timeout(unsigned(drive), &info) != 0 ||
            Report_Crit_Error(0)) {
            titled_message("kein Zugriff auf Laufwerk", {"Verzeichnis kann nicht erzeugt werden!"});
            return 0;
        }
    }
    while (p.size() > 3 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    // Cut back to an existing directory, never below the drive.
    const size_t floor = unc ? p.find_first_of("\\/", p.find_first_of("\\/", 2) + 1) : 2;
    std::vector<std::string> cut;
    std::string base = p;
    // With "D:\a" present and "D:\a\b\c" wanted, cut collects "c" and then "b", and base ends as
    // "D:\a". The loop also ends at the bare drive or share, which cannot be created.
    while (!Path_Exists(base.c_str())) {
        const size_t sep = base.find_last_of("\\/");
        if (sep == std::string::npos || (floor != std::string::npos && sep < floor) || sep + 1 >= base.size()) break;
        cut.push_back(base.substr(sep + 1));
        base.resize(sep);
        if (base.size() == 2 && base[1] == ':') break;
    }
    std::string reached = base;
    // The parts were collected from the end, so they are put back in reverse: first "D:\a\b", then
    // "D:\a\b\c".
    for (auto it = cut.rbegin(); it != cut.rend(); ++it) {
        reached += "\\" + *it;
        // A failed mkdir is no error if the directory is there by now, for instance because
        // another program has just made it.
        if (mkdir(plat_native(reached).c_str(), 0777) != 0 && !Path_Exists(reached.c_str())) {
            titled_message("Illegaler Pfadname?", {reached, "kann nicht erzeugt werden!"});
            return 0;
        }
    }
    return Path_Exists(p.c_str());
}

// Brings a typed path to one form: backslashes, a drive, a leading backslash and none at the end.
// With desk drive D, "sub/x/" becomes "D:\sub\x", and "d:" stays "d:". Network paths get no drive,
// and with desk_drive 0 none is added to other paths either.
std::string Normalise_Backup_Path(const char* typed, char desk_drive) {
    std::string p = trim(typed);
    if (p.empty()) return p;
    for (char& c : p)
        if (c == '/') c = '\\';
    std::string drive, rest = p;
    if (p.size() >= 2 && p[1] == ':') {
        drive = p.substr(0, 2);
        rest = p.substr(2);
    } else if (p.compare(0, 2, "\\\\") != 0 && desk_drive) {
        drive = std::string(1, desk_drive) + ":";
    }
    if (p.compare(0, 2, "\\\\") != 0 && (rest.empty() || rest[0] != '\\')) rest = "\\" + rest;
    std::string out = drive + rest;
    while (out.size() > 1 && out.back() == '\\') out.pop_back();
    return out;
}

// Turns an absolute host path, as a file manager may return it, into one with a drive letter.
// Paths that already have a drive, network paths, relative paths and those under no known drive
// come back unchanged.
std::string Backup_Path_With_Drive(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return path;
    if (path.compare(0, 2, "\\\\") == 0) return path;
    if (path.empty() || (path[0] != '/' && path[0] != '\\')) return path;
    const std::string native = plat_native(path);
    PLAT_DRIVE d;
    if (!plat_drive_of_native(native, &d)) return path;
    // If drive D has the root "/mnt/d", then "/mnt/d/save" leaves "/save", the slash is dropped
    // next and the result is "D:\save". The root itself leaves nothing and gives "D:\".
    std::string rest = native.size() > d.root.size() ? native.substr(d.root == "/" ? 1 : d.root.size()) : "";
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    std::string sys = plat_path_from_native(rest);
    for (char& c : sys)
        if (c == '/') c = '\\';
    return std::string(1, d.letter) + ":\\" + sys;
}

// Keeps the end of the path, which tells entries apart best, and drops characters from the front
// until the text fits. At 6 pixels a character and a width of 120, "D:\archive\objects\hall" (138
// pixels) becomes "D:\...e\objects\hall". If not even one character of the tail fits, the head
// alone is returned, whatever its width.
std::string Shorten_Backup_Path(const char* path, int font, int width) {
    const std::string p = trim(path);
    if (Desk_Text_Width(p.c_str(), font) <= width || p.empty()) return p;
    const std::string head = std::string(1, p[0]) + ":\\...";
    for (size_t start = 1; start < p.size(); ++start) {
        const std::string t = head + p.substr(start);
        if (Desk_Text_Width(t.c_str(), font) <= width) return t;
    }
    return head;
}

// out serves both ways: it gives the folder to start from and receives the choice padded to 260
// characters, so it must hold 261 bytes. After a cancel it is unchanged and the result is 0.
int Browse_For_Backup_Path(char* out) {
    if (!out) return 0;
    char chosen[DESK_PATH_MAX + 1];
    std::snprintf(chosen, sizeof chosen, "%s", trim(out).c_str());
    if (!Browse_For_Folder(chosen, u("Pfad für Sicherungen auswählen:").c_str())) return 0;
    std::string p = Backup_Path_With_Drive(chosen);
    while (p.size() > 1 && p.back() == '\\') p.pop_back();
    pad(out, 260, p);
    return 1;
}

// ---- Drawing an entry ---------------------------------------------------------------------

void Draw_Current_Backup_Path(int x, int y) {
    pxFgc(Nearest_RGB_Color(255, 251, 240));
    pxRect(x, y, x + 218, y + 36);
    pxFgc(Nearest_RGB_Color(0, 0, 0));
    pxLine(x, y, x + 218, y);
    pxLine(x + 218, y, x + 218, y + 36);
    pxLine(x + 218, y + 36, x, y + 36);
    pxLine(x, y + 36, x, y);
    const BACKUP_PATH_ENTRY* e = Backup_Path_List.current;
    Pop_RFont(ROW_FONT);
    if (e) {
        draw_symbol(x + 2, y + 2, e->symbol_column, e->symbol_row);
        pxText(x + 40, y + 15, e->name, int(std::strlen(e->name)));
        // The name is drawn a second time one pixel to the right, which makes it look bold.
        pxText(x + 41, y + 15, e->name, int(std::strlen(e->name)));
        const std::string s = Shorten_Backup_Path(e->path, ROW_FONT);
        pxText(x + 40, y + 30, s.c_str(), int(s.size()));
    } else {
        // Without a current entry the path chosen last is shown, so the box is also usable before
        // the list has been loaded.
        const std::string s = Shorten_Backup_Path(Current_Backup_Path, ROW_FONT);
        pxText(x + 6, y + 23, s.c_str(), int(s.size()));
    }
    Push_RFont();
}

// ---- The symbol choice --------------------------------------------------------------------

namespace {

// The chosen cell as row * 10 + column. The view's hot rectangles write to it through a pointer,
// so it must live as long as the view.
struct SymbolState {
    int chosen;
};

void draw_symbol_cells(int view, SymbolState& s) {
    // 15 rows of 10 cells, 39 pixels apart: cell 47 is column 7, row 4, at (273, 156), and its
    // symbol travels as 704.
    for (int n = 0; n < 150; ++n) {
        const int x = (n % 10) * 39, y = (n / 10) * 39;
        Add_View_Area_Painted_Item(view, x + 3, y + 3, x + 35, y + 35,
                                   reinterpret_cast<void*>(intptr_t((n % 10) * 100 + n / 10)), paint_symbol);
        Add_View_Area_Hot_Rect(view, x, y, x + 38, y + 38, n, &s.chosen);
    }
    // Drawn after the cells, so that the double frame lies on top of them.
    const int x = (s.chosen % 10) * 39, y = (s.chosen / 10) * 39;
    const PX_COLOR blue = Nearest_RGB_Color(0, 0, 200);
    frame(view, x, y, x + 38, y + 38, blue);
    frame(view, x + 1, y + 1, x + 37, y + 37, blue);
}

} // namespace

// Changes the symbol of the current entry, and only after OK. Returns 1 then, and 0 after a cancel
// or without a current entry.
int Choose_Backup_Path_Symbol() {
    BACKUP_PATH_ENTRY* e = Backup_Path_List.current;
    if (!e) return 0;
    SymbolState s{e->symbol_row * 10 + e->symbol_column};
    // A symbol outside the 150 cells, as a list file may contain, starts the choice at the first
    // cell.
    if (s.chosen < 0 || s.chosen >= 150) s.chosen = 0;
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    g_symbol_place.corners(430, 330, &x1, &y1, &x2, &y2);
    char title[80];
    std::snprintf(title, sizeof title, u("Symbol für Favorit %s auswählen").c_str(), trim(e->name).c_str());
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, title, 12, 1);
    Set_Windows_Break_Button(2);
    const int ax1 = x1 + 8, ay1 = y1 + 36, ax2 = x2 - 8, ay2 = y2 - 44;
    Add_Escape_Area_to_PS(ax1, ay1, ax2, ay2, 1, 10);
    const int view = Create_Scrollable_View_Area(ax1, ay1, ax2, ay2, 0, 1);
    Set_View_Area_Background(view, Nearest_RGB_Color(255, 255, 255));
    draw_symbol_cells(view, s);
    Layout_Scrollable_View_Area(view);
    // The chosen row in view: its share of the scroll range.
    Set_View_Area_Scroll_Position(view, 0, std::min(1.0, (s.chosen / 10) / 13.0));
    Layout_Scrollable_View_Area(view);
    Add_Single_Button_to_PS(x1 + 17, y2 - 32, 1, 2, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 205, y2 - 32, 1, 0, nullptr, "SAVINGS");
    Add_Single_Button_to_PS(x2 - 40, y2 - 32, 1, 1, nullptr, &SYMBOLIC_OK_RASTER);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int code;
    for (;;) {
        code = Edit_Desk_Sheet(2);
        if (code == 1 || code == 2 || code < 0) break;
        if (code != 10) continue;
        const int before = s.chosen;
        if (!Edit_Scrollable_View_Area(view) || s.chosen == before) continue;
        // The view is emptied and filled again to move the frame. The scroll position is saved
        // before and set after, or the user would lose the place.
        double fx, fy;
        Get_View_Area_Scroll_Position(view, &fx, &fy);
        Clear_Scrollable_View_Area(view);
        draw_symbol_cells(view, s);
        Layout_Scrollable_View_Area(view);
        Set_View_Area_Scroll_Position(view, fx, fy);
        Layout_Scrollable_View_Area(view);
        pxFlsh();
    }
    g_symbol_place.moved(dx, dy);
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != 1) return 0;
    e->symbol_column = s.chosen % 10;
    e->symbol_row = s.chosen / 10;
    return 1;
}

// ---- Editing an entry ------------------------------------------------------------------

namespace {

// The drive that completes a typed path without one: that of the desk's home, or of its DRAM
// directory if home is empty. A host path is looked up among the known drives, and C is the last
// resort.
char desk_drive_letter() {
    const char* home = DESK.home[0] ? DESK.home : DESK.dram;
    if (home[0] && home[1] == ':') return char(std::toupper(static_cast<unsigned char>(home[0])));
    PLAT_DRIVE d;
    if (home[0] && plat_drive_of_native(plat_native(home), &d)) return d.letter;
    return 'C';
}

} // namespace

// Edits copies of name, path and symbol and writes them to the current entry only on OK, so a
// cancel leaves the entry as it was. The list file is not written here; Choose_Backup_Path does
// that when its sheet closes.
int Edit_Backup_Path_Entry() {
    BACKUP_PATH_ENTRY* e = Backup_Path_List.current;
    if (!e) return 0;
    enum { W = 344, H = 210, SYMBOL = 1, BROWSE = 2, PATH_EDITED = 3, NAME_EDITED = 4, CONFIRM = 8, CANCEL = 9 };
    // 25 characters visible, the name's 32 reachable by scrolling.
    char name[33], path[261];
    pad(name, 32, e->name);
    pad(path, 260, e->path);
    int column = e->symbol_column, row = e->symbol_row;
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    g_entry_place.corners(W, H, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Symbol, Name und Pfad", 16, 1);
    const int symbol = Add_HTMLStyle_Button_to_PS(x1 + 18, y1 + 44, x1 + 57, y1 + 83, 1, SYMBOL, nullptr, nullptr);
    Set_Comment_to_Button_PS(symbol, u("Symbol auswählen").c_str());
    Draw_Funny_Text_to_PS(x1 + 72, y1 + 58, "Bezeichnung", 2, 2);
    // The name field's code ends an edit of it and is otherwise passed over.
    const int name_field = Add_Text_to_PS(x1 + 72, y1 + 64, 25, 1, NAME_EDITED, name);
    Set_Text_Button_to_ScrollMode(name_field, 32);
    Draw_Funny_Text_to_PS(x1 + 22, y1 + 112, "Sicherungspfad", 2, 2);
    const int browse = Add_HTMLStyle_Button_to_PS(x1 + 18, y1 + 121, x1 + 50, y1 + 141, 1, BROWSE, nullptr, nullptr);
    Set_Comment_to_Button_PS(browse, u("mit dem Dateimanager suchen").c_str());
    const int path_field = Add_Text_to_PS(x1 + 56, y1 + 121, 32, 1, PATH_EDITED, path);
    Set_Text_Button_to_ScrollMode(path_field, 260);
    Add_Single_Button_to_PS(x1 + 17, y2 - 32, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 160, y2 - 32, 1, 0, nullptr, "SAVINGS");
    Add_Single_Button_to_PS(x2 - 40, y2 - 32, 1, CONFIRM, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(CANCEL);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    // These pictures are painted straight onto the screen and do not belong to the sheet. They are
    // therefore painted again after each event, and dx and dy must be added because the user may
    // have moved the sheet.
    auto pictures = [&] {
        pxDrawTransparentDIB("expl_but.bmp", x1 + 19 + dx, y1 + 122 + dy, x1 + 49 + dx, y1 + 140 + dy, 0,
                             PX_COLOR(0x80000000), 255, 0, 0);
        const int sx = x1 + 22 + dx, sy = y1 + 48 + dy;
        pxFgc(Nearest_RGB_Color(255, 255, 255));
        pxRect(sx - 1, sy - 1, sx + 32, sy + 32);
        draw_symbol(sx, sy, column, row);
    };
    pictures();
    pxBuff(update);
    pxFlsh();
    int code;
    for (;;) {
        code = Edit_Desk_Sheet(CANCEL);
        if (code == CONFIRM || code == CANCEL || code < 0) break;
        if (code == SYMBOL) {
            // The symbol choice reads and changes the current entry, so the symbol being edited is
            // lent to the entry for the call. The stored one is put back afterwards, or cancelling
            // this sheet would still have changed it.
            const int c0 = e->symbol_column, r0 = e->symbol_row;
            e->symbol_column = column, e->symbol_row = row;
            if (Choose_Backup_Path_Symbol()) column = e->symbol_column, row = e->symbol_row;
            e->symbol_column = c0, e->symbol_row = r0;
        } else if (code == BROWSE) {
            Browse_For_Backup_Path(path);
            Change_Activity_PS(path_field, 1);
        } else if (code == PATH_EDITED) {
            // Runs when an edit of the path ends, so the user sees the completed path before
            // confirming: "save" turns into "C:\save" on a desk on drive C.
            pad(path, 260, Normalise_Backup_Path(path, desk_drive_letter()));
            Change_Activity_PS(path_field, 1);
        }
        pictures();
        pxFlsh();
    }
    g_entry_place.moved(dx, dy);
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code != CONFIRM) return 0;
    std::snprintf(e->name, sizeof e->name, "%s", trim(name).c_str());
    std::snprintf(e->path, sizeof e->path, "%s", trim(path).c_str());
    e->symbol_column = column, e->symbol_row = row;
    return 1;
}

// ---- The sheet "Sicherungspfade" -------------------------------------------------------------

namespace {

// The ACT values 1 to 7 also give each button's place in SaveButs.bmp, so their order must match
// the picture. The sheet itself returns ACT_CANCEL for its break button, which is why the CODE
// values continue the same numbering.
enum {
    ACT_NEW = 1,
    ACT_EDIT = 2,
    ACT_DELETE = 3,
    ACT_STATISTICS = 4,
    ACT_CANCEL = 5,
    ACT_HELP = 6,
    ACT_OK = 7,
    CODE_BUTTONS = 8,
    CODE_LIST = 9
};

// What the two view areas report to the sheet's loop. Their items hold pointers to action, clicked
// and has_entries, so the struct must stay in place until both views are deleted.
struct ListSheet {
    int action;
    int has_entries;
    int clicked;        // row clicked in the list
    int list_view, button_view;
};

// The button row over the list: the heading picture, then seven buttons.
void draw_buttons(int view, ListSheet& s) {
    Add_View_Area_Bitmap(view, "SaveMedia.bmp", 0, 0, 254, 39, PX_COLOR(0x80000000));
    static const struct {
        const char* tip;
        int code;
        bool needs_entries;
    } BUTTONS[] = {{"neuen Eintrag erzeugen", ACT_NEW, false},   {"Eintrag bearbeiten", ACT_EDIT, true},
                   {"Eintrag löschen", ACT_DELETE, true},        {"freien Speicher anzeigen", ACT_STATISTICS, false},
                   {"abbrechen", ACT_CANCEL, false},             {"Hilfe", ACT_HELP, false},
                   {"ok", ACT_OK, true}};
    int x = 2;
    for (const auto& b : BUTTONS) {
        // Each button's pictures begin at (code - 1) * 34, so delete with code 3 starts at 68.
        // Edit, delete and OK also get a pointer to has_entries, as they make no sense on an empty
        // list.
        Add_View_Area_Bitmap_Button(view, x, 44, 34, 34, "SaveButs.bmp", (b.code - 1) * 34, Nearest_RGB_Color(255, 0, 255),
                                    0, u(b.tip).c_str(), b.code, &s.action, b.needs_entries ? &s.has_entries : nullptr);
        x += 36;
    }
}

void draw_rows(int view, ListSheet& s) {
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0);
    int i = 0;
    for (BACKUP_PATH_ENTRY* e = Backup_Path_List.head; e; e = e->next, ++i) {
        const int y = i * ROW_HEIGHT;
        Add_View_Area_Painted_Item(view, 2, y + 1, 34, y + 33,
                                   reinterpret_cast<void*>(intptr_t(e->symbol_column * 100 + e->symbol_row)),
                                   paint_symbol);
        Add_View_Area_Text(view, 40, y + 14, e->name, ROW_FONT | VA_BOLD, black, 0);
        Add_View_Area_Text(view, 40, y + 29, Shorten_Backup_Path(e->path, ROW_FONT).c_str(), ROW_FONT, black, 0);
        if (e == Backup_Path_List.current) {
            frame(view, 0, y, 232, y + ROW_HEIGHT - 1, black);
            frame(view, 1, y + 1, 231, y + ROW_HEIGHT - 2, Nearest_RGB_Color(0, 0, 200));
        }
        // Rows count from 1 here, so that 0 in clicked can mean that no row was hit.
        Add_View_Area_Hot_Rect(view, 0, y, 232, y + ROW_HEIGHT - 1, i + 1, &s.clicked);
    }
}

// The position counted from 0, or -1 for a null pointer or an entry not in the list.
int index_of(const BACKUP_PATH_ENTRY* wanted) {
    int i = 0;
    for (BACKUP_PATH_ENTRY* e = Backup_Path_List.head; e; e = e->next, ++i)
        if (e == wanted) return i;
    return -1;
}

// Needed after every change of entries or of the current one, since the view holds drawn items and
// not the list. The current row is then scrolled into view: index 3 covers the heights 105 to 139.
void redraw_list(ListSheet& s) {
    Clear_Scrollable_View_Area(s.list_view);
    draw_rows(s.list_view, s);
    Layout_Scrollable_View_Area(s.list_view);
    const int i = index_of(Backup_Path_List.current);
    if (i >= 0) Scroll_View_Area_Into_View(s.list_view, 0, i * ROW_HEIGHT, 228, i * ROW_HEIGHT + ROW_HEIGHT - 1);
    pxFlsh();
}

// has_entries is renewed before the buttons are built. The callers need this only when the list
// gets its first entry or loses its last.
void redraw_buttons(ListSheet& s) {
    s.has_entries = Backup_Path_List.count > 0;
    Clear_Scrollable_View_Area(s.button_view);
    draw_buttons(s.button_view, s);
    Layout_Scrollable_View_Area(s.button_view);
    pxFlsh();
}

// The source chooser: 1 backup paths, 0 when something else was chosen
// (and done) or nothing.
int choose_source() {
    enum { PICTURE = 1, OUTSIDE = 2 };
    int area = 0;
    const int update = pxBuff(-1);
    int x1 = 160, y1 = 30, x2 = x1 + 209, y2 = y1 + 219;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    // A pop-up without title bar: the picture fills it.
    Define_Prop_Sheet(x1, y1, x2, y2, 0, 0, u("Bauteildaten laden über ...").c_str(), 8, 1);
    Set_ClickOutsideEvent_to_PS(OUTSIDE);
    Set_Windows_Break_Button(OUTSIDE);
    const int ax1 = x1 + 5, ay1 = y1 + 12, ax2 = ax1 + 198, ay2 = ay1 + 195;
    Add_Escape_Area_to_PS(ax1, ay1, ax2, ay2, 1, PICTURE);
    const int view = Create_Scrollable_View_Area(ax1, ay1, ax2, ay2, 0, 0);
    Add_View_Area_Bitmap(view, "SaveMedia0.bmp", 0, 0, 198, 195, PX_COLOR(0x80000000));
    // Four strips of 49 pixels over the one picture, the last from 147 to 195. The strips set area
    // to 1 to 4, and 0 stays for a click on none.
    for (int k = 0; k < 4; ++k) Add_View_Area_Hot_Rect(view, 0, k * 49, 198, k * 49 + 48, k + 1, &area);
    Layout_Scrollable_View_Area(view);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    for (;;) {
        const int code = Edit_Desk_Sheet(OUTSIDE);
        if (code == OUTSIDE || code < 0) break;
        if (code != PICTURE) continue;
        area = 0;
        if (Edit_Scrollable_View_Area(view) && area) break;
    }
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    // The pop-up is already closed at this point, so the operations started here do not open on
    // top of it. They return 0 because their work is done and the caller must not go on to the
    // backup paths.
    switch (area) {
    case 1: return 1;
    case 2: Run_Desk_Operation(OP_LOAD_PACKAGE_SHEET); return 0;
    case 3: Import_Folder_Zip(); return 0;
    default: return 0;
    }
}

} // namespace

// Returns 1 only when a directory was chosen and passed its check; Current_Backup_Path is changed
// in that case alone. A chooser other than 0 first asks for the source. access decides whether the
// directory must be readable or writable, and whether a missing one may be created.
int Choose_Backup_Path(int chooser, int access) {
    if (chooser && !choose_source()) return 0;
    Load_Backup_Paths();
    // After the old media list, or when no record was marked, the first entry becomes current.
    // With an empty list it stays null, which the actions below test for.
    if (!Backup_Path_List.current) Backup_Path_List.current = Backup_Path_List.head;

    ListSheet s{};
    s.has_entries = Backup_Path_List.count > 0;
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    g_list_place.corners(267, 296, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Sicherungspfade", 12, 1);
    Set_KeyboardBreakEvent_to_PS(20);
    Set_Windows_Break_Button(ACT_CANCEL);
    const int bx1 = x1 + 6, by1 = y1 + 32, bx2 = x2 - 6, by2 = by1 + 80;
    Add_Escape_Area_to_PS(bx1, by1, bx2, by2, 1, CODE_BUTTONS);
    s.button_view = Create_Scrollable_View_Area(bx1, by1, bx2, by2, 0, 0);
    draw_buttons(s.button_view, s);
    Layout_Scrollable_View_Area(s.button_view);
    const int lx1 = x1 + 6, ly1 = by2 + 4, lx2 = x2 - 6, ly2 = y2 - 6;
    Add_Escape_Area_to_PS(lx1, ly1, lx2, ly2, 1, CODE_LIST);
    s.list_view = Create_Scrollable_View_Area(lx1, ly1, lx2, ly2, 0, 1);
    Set_View_Area_Background(s.list_view, Nearest_RGB_Color(255, 255, 255));
    Set_View_Area_Frame(s.list_view, 1);
    draw_rows(s.list_view, s);
    Layout_Scrollable_View_Area(s.list_view);
    if (const int i = index_of(Backup_Path_List.current); i >= 0)
        Scroll_View_Area_Into_View(s.list_view, 0, i * ROW_HEIGHT, 228, i * ROW_HEIGHT + ROW_HEIGHT - 1);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    using clock = std::chrono::steady_clock;
    clock::time_point last_click{};
    const BACKUP_PATH_ENTRY* last_clicked = nullptr;
    int result = ACT_CANCEL;
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == ACT_CANCEL || code < 0) break;
        if (code == 20) {
            // Code 20 reports a key press. The key is looked at and then taken from the buffer, or
            // it would be reported again; only Escape (27) closes the sheet.
            const int key = hitkey();
            if (key >= 0) getkey();
            if (key == 27) break;
            continue;
        }
        int action = 0;
        if (code == CODE_BUTTONS) {
            s.action = 0;
            if (!Edit_Scrollable_View_Area(s.button_view)) continue;
            action = s.action;
        } else if (code == CODE_LIST) {
            s.clicked = 0;
            if (!Edit_Scrollable_View_Area(s.list_view) || !s.clicked) continue;
            // Walks to the clicked row: for clicked = 3 two entries are passed. If the list is
            // shorter, e ends as null and the click is ignored.
            int i = 1;
            BACKUP_PATH_ENTRY* e = Backup_Path_List.head;
            for (; e && i < s.clicked; e = e->next) ++i;
            if (!e) continue;
            const clock::time_point now = clock::now();
            // A double click (or a second click soon after the first) on
            // the current entry: "ok".
            const bool twice = DOUBLE_CLICK || (e == last_clicked && now - last_click < std::chrono::milliseconds(500));
            if (e == Backup_Path_List.current && twice) {
                action = ACT_OK;
            } else {
                // The first click only selects and is remembered with its time. The list is
                // redrawn only if the selection changed.
                last_clicked = e, last_click = now;
                if (e != Backup_Path_List.current) {
                    Backup_Path_List.current = e;
                    redraw_list(s);
                }
                continue;
            }
        } else {
            continue;
        }
        if (action == ACT_CANCEL) break;
        if (action == ACT_OK && Backup_Path_List.current) {
            result = ACT_OK;
            break;
        }
        if (action == ACT_NEW) {
            // The entry is appended and made current first, because the entry sheet works on the
            // current entry. If that sheet is cancelled, the new entry stays with its default name
            // and "C:".
            BACKUP_PATH_ENTRY* e = append_entry(u("neuer Favorit").c_str(), "C:", 9, 11);
            if (!e) continue;
            Backup_Path_List.current = e;
            redraw_list(s);
            Edit_Backup_Path_Entry();
            redraw_list(s);
            if (Backup_Path_List.count == 1) redraw_buttons(s);
        } else if (action == ACT_EDIT && Backup_Path_List.current) {
            if (Edit_Backup_Path_Entry()) redraw_list(s);
        } else if (action == ACT_DELETE && Backup_Path_List.current) {
            if (ask({"Eintrag", trim(Backup_Path_List.current->name), u("löschen?")})) {
                // remove_entry also moves the current mark to a neighbour, so the redraw shows a
                // new selection.
                remove_entry(Backup_Path_List.current);
                redraw_list(s);
                if (Backup_Path_List.count == 0) redraw_buttons(s);
            }
        } else if (action == ACT_STATISTICS) {
            Show_Storage_Statistics();
        } else if (action == ACT_HELP) {
            Hilfsblick("SAVINGS");
        }
    }
    g_list_place.moved(dx, dy);
    Delete_Scrollable_View_Area(s.list_view);
    Delete_Scrollable_View_Area(s.button_view);
    Undefine_Prop_Sheet();
    pxFlsh();
    // Written after a cancel too: cancelling gives up the choice of a path, not the changes made
    // to the list.
    Write_Backup_Paths();
    BACKUP_PATH_ENTRY* e = Backup_Path_List.current;
    if (result != ACT_OK || !e) return 0;
    const std::string path = trim(e->path);
    if (!Path_Exists(path.c_str())) {
        // Reading from a missing directory is pointless, so it ends with a message. For writing,
        // the user may have the directory created, and its existence is then checked once more.
        if (access != BACKUP_ACCESS_WRITE) {
            Desk_Message({"Das Verzeichnis", path, "existiert nicht!"});
            return 0;
        }
        if (!ask({"Das Verzeichnis", path, "existiert nicht!", "Soll das Verzeichnis", "erzeugt werden?"})) return 0;
        Create_Backup_Directory(path.c_str());
        if (!Path_Exists(path.c_str())) return 0;
    } else if (!Check_Path_Access(path.c_str(), access)) {
        return 0;
    }
    std::snprintf(Current_Backup_Path, sizeof Current_Backup_Path, "%s", path.c_str());
    return 1;
}

// Passes 0 for the chooser, since saving has no other source to offer. Returns 0 if the user gives
// up the choice, otherwise the result of Write_Backup.
int Backup_Active_Component(DATA_CONDITION* dc) {
    if (!Choose_Backup_Path(0, BACKUP_ACCESS_WRITE)) return 0;
    return Write_Backup(dc);
}

// ---- Callers -----------------------------------------------------------------------------------

void Install_Backup_Path_Operations() {
    // The hooks hand the chosen directory over as a string, in which empty means that nothing was
    // chosen. The drawer backup passes its own access mode, while the install tool only reads.
    Drawer_Backup_Hooks.choose_backup_path = [](int mode) {
        return Choose_Backup_Path(0, mode) ? std::string(Current_Backup_Path) : std::string();
    };
    Install_Tool_Hooks.choose_directory = [] {
        return Choose_Backup_Path(0, BACKUP_ACCESS_READ) ? std::string(Current_Backup_Path) : std::string();
    };
    Desk_Operations[OP_DISK_STATISTICS].run = Show_Storage_Statistics;
    Desk_Operations[OP_MEMORY_SETTING].run = Edit_Memory_Setting;
}
