// The desk registers and the desk lists read from them, the path
// substitutions of a workstation, the search for a desk moved to another
// drive, the copy of a folder tree and the table of the drawers' tools.
#include "desklist.h"

#include "desk_int.h"
#include "deskdrive.h"
#include "deskmsg.h"
#include "desknodes.h"
#include "deskstate.h"

#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qvedos.h"
#include "qveenv.h"
#include "qvemenu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A separator goes in only where one is lacking: "C:\X" and "C:\X\" both give "C:\X\name". An
// empty folder gives the bare name, a path relative to the current folder.
std::string join(std::string folder, const char* name) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + name;
}

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

// The result is the difference of the first two unequal bytes after lowering, or 0 at the shared
// terminator. The casts keep bytes above 127 within the range tolower accepts.
int compare_nocase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = std::tolower(static_cast<unsigned char>(*a));
        int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || !ca) return ca - cb;
    }
}

// A last line without a line feed still counts. An empty line returns true with empty text, so
// false means that nothing was left to read.
bool read_line(FILE* f, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') return true;
        line += static_cast<char>(c);
    }
    return !line.empty();
}

// The registers are opened in binary mode, so the carriage return of a CR LF ending is still on
// the line.
void strip_cr(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}


} // namespace

// ---- Register files ---------------------------------------------------------------

std::string Global_Desk_List_File() {
    const char* top = QVEGetEnv("TROVTOP");
    return join(top ? top : "", "LOCATION.DEF");
}

std::string Desk_Documents_Folder() {
    std::string home = plat_user_home();
    // The platform's lookup, with this module's separator for the default.
    std::string docs = plat_xdg_user_dir("DOCUMENTS");
    return docs.empty() ? join(home, "Documents") : docs;
}

std::string Local_Desk_List_Folder() {
    return join(Desk_Documents_Folder(), "trov");
}

std::string Local_Desk_List_File() {
    return join(Local_Desk_List_Folder(), "location.def");
}

std::string Desk_List_File(int source) {
    return source == DESK_LIST_LOCAL ? Local_Desk_List_File() : Global_Desk_List_File();
}

// Both reading and writing must be allowed: a desk that can only be read counts as inaccessible.
// The drive path is converted first because access() takes a native one.
int Desk_Path_Accessible(const char* path) {
    if (!path || !*path) return 0;
    return access(plat_native(path).c_str(), R_OK | W_OK) == 0 ? 1 : 0;
}

// Sets the list_source that Load_Desk_Lists reads, so it belongs before that call. The documents
// folder is created when missing, but not the register's own folder below it. The local register
// wins when both its folder and its file are accessible; otherwise the global one is chosen, even
// if global_usable is 0.
void Update_Desk_List_Flags() {
    std::string docs = Desk_Documents_Folder();
    if (!QVEPathExist(docs.c_str())) mkdir(plat_native(docs).c_str(), 0777);
    DESK.global_usable = Desk_Path_Accessible(Global_Desk_List_File().c_str());
    DESK.local_usable = Desk_Path_Accessible(Local_Desk_List_Folder().c_str()) &&
                        Desk_Path_Accessible(Local_Desk_List_File().c_str());
    DESK.list_source = DESK.local_usable ? DESK_LIST_LOCAL : DESK_LIST_GLOBAL;
}

void Set_Desk_Entry_Name(DESK_ENTRY* entry, const char* name) {
    std::string n = trim(name ? name : "");
    // Names have a fixed width: shorter ones are filled with blanks, longer ones cut, and a null
    // name becomes all blanks. The buffer needs one byte more than DESK_NAME_LENGTH for the
    // terminator.
    n.resize(DESK_NAME_LENGTH, ' ');
    std::memcpy(entry->name, n.data(), DESK_NAME_LENGTH);
    entry->name[DESK_NAME_LENGTH] = 0;
}

// Finds the end by walking the list from the head. When memory runs out it returns null and leaves
// the list as it was.
DESK_ENTRY* Append_Desk_Entry(DESK_ENTRY** head, const char* name, const char* path) {
    auto* e = static_cast<DESK_ENTRY*>(std::calloc(1, sizeof(DESK_ENTRY)));
    if (!e) return nullptr;
    Set_Desk_Entry_Name(e, name);
    Copy_Cut(e->path, sizeof e->path, trim(path ? path : "").c_str());
    e->accessible = Desk_Path_Accessible(e->path);
    DESK_ENTRY* tail = *head;
    while (tail && tail->next)
        tail = tail->next;
    if (tail) {
        tail->next = e;
        e->previous = tail;
    } else {
        *head = e;
    }
    return e;
}

// Overwrites *head without freeing what it pointed to, so the caller releases an old list first.
// The result is 0 for an empty file as well as for one that cannot be opened.
int Read_Desk_List(const char* file, DESK_ENTRY** head) {
    *head = nullptr;
    FILE* f = std::fopen(plat_native(file).c_str(), "rb");
    if (!f) return 0;
    int count = 0;
    DESK_ENTRY* tail = nullptr;
    // Whole lines: a long line never spills into a second entry.
    for (std::string line; read_line(f, line);) {
        strip_cr(line);
        std::string name, path;
        size_t eq = line.find('=');
        // The first '=' divides name from path, so "Hall=C:\A=B" gives the name "Hall" and the
        // path "C:\A=B". Without one the line is a name with an empty path. Blank lines still
        // become entries and are counted.
        if (eq == std::string::npos) {
            name = line.size() > 1 ? line : "";
        } else {
            name = eq == 0 || line.size() <= 1 ? "" : line.substr(0, eq);
            path = line.substr(eq + 1);
        }
        auto* e = static_cast<DESK_ENTRY*>(std::calloc(1, sizeof(DESK_ENTRY)));
        // Running out of memory ends the reading; the entries linked so far stay in the list and
        // in the count.
        if (!e) break;
        Set_Desk_Entry_Name(e, name.c_str());
        Copy_Cut(e->path, sizeof e->path, trim(path).c_str());
        e->accessible = Desk_Path_Accessible(e->path);
        if (tail) {
            tail->next = e;
            e->previous = tail;
        } else {
            *head = e;
        }
        tail = e;
        ++count;
    }
    std::fclose(f);
    return count;
}

// The number is the digits after the last dot: "C:\DESK.12" gives 12, "C:\DESK.OLD" gives 0. A
// null path or one without a dot gives 0 too.
int Desk_Number_Of_Path(const char* path) {
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot || !std::isdigit(static_cast<unsigned char>(dot[1]))) return 0;
    return std::atoi(dot + 1);
}

std::string Desk_Substitution_File() {
    // Copied first: the environment's answer lives only until its next call.
    const char* net = QVEGetEnv("TROVNET");
    const std::string node = net ? net : "";
    // Node_Number enters an unknown node in NODES.DAT, so merely asking for this file name can
    // write to the register. Node 7 gives "7.NET"; without a node name, or when the number cannot
    // be had, it is "0.NET".
    int n = node.empty() ? 0 : Node_Number(node.c_str());
    const char* top = QVEGetEnv("TROVTOP");
    return join(top ? top : "", (std::to_string(n) + ".NET").c_str());
}

namespace {

// Sorted by name without regard to case; entries of equal names keep their
// order.
void sort_desk_list() {
    std::vector<DESK_ENTRY*> v;
    for (DESK_ENTRY* e = DESK.list; e; e = e->next)
        v.push_back(e);
    std::stable_sort(v.begin(), v.end(), [](const DESK_ENTRY* a, const DESK_ENTRY* b) {
        return compare_nocase(a->name, b->name) < 0;
    });
    // Only the links are rewritten, the entries stay where they are in memory. Both directions are
    // set anew, with null at the two ends.
    DESK.list = v.empty() ? nullptr : v.front();
    for (size_t i = 0; i < v.size(); ++i) {
        v[i]->previous = i ? v[i - 1] : nullptr;
        v[i]->next = i + 1 < v.size() ? v[i + 1] : nullptr;
    }
}

// The pairs of <n>.NET: an inaccessible entry listed under the first path
// is reached under the second.
void substitute_paths() {
    FILE* f = std::fopen(plat_native(Desk_Substitution_File()).c_str(), "rb");
    if (!f) return;
    std::string listed, here;
    // Lines are taken in pairs; a last line without a partner is ignored.
    while (read_line(f, listed) && read_line(f, here)) {
        strip_cr(listed);
        strip_cr(here);
        for (DESK_ENTRY* e = DESK.list; e; e = e->next) {
            // The listed path must match exactly, case included. One pair changes at most one
            // entry, the first inaccessible one in sorted order.
            if (e->accessible || listed != e->path) continue;
            Copy_Cut(e->path, sizeof e->path, here.c_str());
            e->accessible = Desk_Path_Accessible(e->path);
            break;
        }
    }
    std::fclose(f);
}

} // namespace

// Frees both lists first, so pointers to earlier entries are invalid after this call. The result
// is 1 even if the register cannot be opened.
int Load_Desk_Lists() {
    Free_Desk_List(DESK.list);
    Free_Desk_List(DESK.other);
    DESK.list = DESK.other = nullptr;
    DESK.count = 0;
    const std::string file = Desk_List_File(DESK.list_source);
    FILE* probe = std::fopen(plat_native(file).c_str(), "rb");
    // Read_Desk_List cannot tell a missing file from an empty one, hence this trial opening. On
    // failure both lists stay empty and the selection is left alone.
    if (!probe) return 1;
    std::fclose(probe);
    DESK.count = Read_Desk_List(file.c_str(), &DESK.list);
    sort_desk_list();
    if (DESK.list_source == DESK_LIST_GLOBAL && Network_Mode()) substitute_paths();
    // The selection is an index into the sorted list; one that no longer fits the new count goes
    // back to the first entry.
    if (DESK.selected >= DESK.count || DESK.selected < 0) DESK.selected = 0;
    const int other = DESK.list_source == DESK_LIST_GLOBAL ? DESK_LIST_LOCAL : DESK_LIST_GLOBAL;
    // The other register's list stays in file order, without substitutions, and its count is not
    // kept.
    Read_Desk_List(Desk_List_File(other).c_str(), &DESK.other);
    return 1;
}

// ---- Desks moved to another drive ------------------------------------------------

namespace {

// MAXOID.NUM of the folder may be written: tested without opening it for
// writing, which would empty it.
bool maxoid_writable(const std::string& folder) {
    std::string native = plat_native(join(folder, "MAXOID.NUM"));
    struct stat st;
    if (stat(native.c_str(), &st) == 0) return S_ISREG(st.st_mode) && access(native.c_str(), W_OK) == 0;
    // Without the file, the folder decides, since the file would have to be created in it.
    return access(plat_native(folder).c_str(), W_OK) == 0;
}

} // namespace

char Find_Desk_Drive(const char* path) {
    if (!path || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':') return 0;
    // Selecting a drive changes the current folder: it is taken back after.
    char cwd[4096];
    const bool had_cwd = getcwd(cwd, sizeof cwd) != nullptr;
    const int before = _getdrive();
    char found = 0;
    // Drive 3 is C and 26 is Z: for "C:\DESKS\A.1" drive 5 is tried as "E:\DESKS\A.1". The loop
    // does not stop at a match, so the highest fitting letter is returned.
    for (int drive = 3; drive <= 26; ++drive) {
        // A drive counts only if it has really become the current one.
        if (_chdrive(drive) != 0 || _getdrive() != drive) continue;
        std::string there = path;
        there[0] = static_cast<char>('A' + drive - 1);
        if (QVEPathExist(there.c_str()) && maxoid_writable(there)) found = there[0];
    }
    // The drive comes first and the folder second, because selecting the drive changes the current
    // folder again.
    if (before) _chdrive(before);
    if (had_cwd && chdir(cwd) != 0) {
        // The folder went meanwhile: the drive's root stays current.
    }
    return found;
}

// Writes the pair that substitute_paths reads: "C:\DESKS\A.1" with the letter E adds that line and
// then "E:\DESKS\A.1". The listed path must begin with its drive letter. A letter of 0,
// Find_Desk_Drive's answer for nothing found, writes nothing.
int Append_Desk_Substitution(const char* listed, char letter) {
    if (!listed || !*listed || !letter) return 0;
    FILE* f = std::fopen(plat_native(Desk_Substitution_File()).c_str(), "ab");
    if (!f) return 0;
    bool ok = std::fprintf(f, "%s\n%c%s\n", listed, letter, listed + 1) > 0;
    // Buffered text may reach the disk only on closing, so a failed close counts as a failed
    // write.
    return std::fclose(f) == 0 && ok ? 1 : 0;
}

// ---- Copying a desk's folder tree ------------------------------------------------------

namespace {

void report(std::initializer_list<std::string> lines) {
    std::vector<std::string> cp;
    for (const std::string& l : lines)
        cp.push_back(plat_utf8_to_cp850(l));
    // Pointers are taken only once all the strings are in place; a growing vector would move them
    // and leave earlier pointers dangling.
    std::vector<const char*> p;
    for (const std::string& l : cp)
        p.push_back(l.c_str());
    Desk_Message(p.data(), static_cast<int>(p.size()));
}

// report() converts its lines from UTF-8 to code page 850, so file names already in that code page
// are turned to UTF-8 first.
std::string utf8(const std::string& cp850) {
    return plat_cp850_to_utf8(cp850);
}

// Returns 1 or 0, and a failure has been reported by then. An existing target is emptied on
// opening; after an error the part already written remains.
int copy_file(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(plat_native(from).c_str(), "rb");
    if (!in) {
        report({"FEHLER", "Die Quell-Datei", utf8(from), "kann nicht geöffnet werden!"});
        return 0;
    }
    FILE* out = std::fopen(plat_native(to).c_str(), "wb");
    if (!out) {
        std::fclose(in);
        report({"FEHLER", "Die Ziel-Datei", utf8(to), "kann nicht geöffnet werden!"});
        return 0;
    }
    char buf[65536];
    int result = 1;
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, in);
        // A count of 0 means the end of the file or a read error; ferror tells them apart.
        if (n == 0) {
            if (std::ferror(in)) {
                report({"Lesefehler in Datei:", utf8(from)});
                result = 0;
            }
            break;
        }
        if (std::fwrite(buf, 1, n, out) != n) {
            report({"Schreibfehler in Datei:", utf8(from)});
            result = 0;
            break;
        }
    }
    std::fclose(in);
    // The close can still fail on the last buffered bytes. The test of result avoids a second
    // message after an earlier error.
    if (std::fclose(out) != 0 && result) {
        report({"Schreibfehler in Datei:", utf8(from)});
        result = 0;
    }
    return result;
}

// Collects the names and ends the search before returning, so no search is open while the caller
// creates folders or descends into them.
std::vector<std::string> list(const std::string& folder, bool directories) {
    std::vector<std::string> names;
    DOS_FIND_BUFFER buf;
    std::string pattern = join(folder, "*.*");
    int r = directories ? DOSFindFirstDirectory(pattern.c_str(), &buf) : DOSFindFirstFile(pattern.c_str(), &buf);
    for (; r == 0; r = DOSFindNext(&buf))
        if (std::strcmp(buf.name, ".") != 0 && std::strcmp(buf.name, "..") != 0) names.emplace_back(buf.name);
    DOSFindClose(&buf);
    return names;
}

} // namespace

// The target folder itself must exist; only those below it are created, and ones already there are
// filled further. Subfolders are done before the files of a level. The first failure ends the
// whole copy, and what was copied until then stays.
int Copy_Directory_Tree(const char* from, const char* to) {
    for (const std::string& d : list(from, true)) {
        std::string target = join(to, d.c_str());
        if (mkdir(plat_native(target).c_str(), 0777) != 0 && errno != EEXIST) {
            report({"FEHLER", "Das Verzeichnis", utf8(target), "kann nicht erzeugt werden!"});
            return 0;
        }
        if (!Copy_Directory_Tree(join(from, d.c_str()).c_str(), target.c_str())) return 0;
    }
    for (const std::string& f : list(from, false))
        if (!copy_file(join(from, f.c_str()), join(to, f.c_str()))) return 0;
    return 1;
}

// ---- Tool programs of the drawers -----------------------------------------------------

const DESK_TOOL DESK_TOOL_TABLE[] = {
    {"C:NACHZUG", "QVE - Patchinstallation"},
    {"C:Annexpult", "Eurocode und die nationalen Anwendungsdokumente"},
    {"C:Lastaus", "QVE - Schnittgr\x94\xE1" "enexport"},
    {"C:Messenger", "QVE - Messenger"},
    {nullptr, nullptr},
};

// The row must lie before the closing null row, whose title strlen could not take.
QVE_HWND Desk_Tool_Row_Window(int row) {
    return FindQVEWindow(DESK_TOOL_TABLE[row].title, static_cast<int>(std::strlen(DESK_TOOL_TABLE[row].title)));
}

// The table's key need only be the beginning of the given one: "C:Lastaus 5" finds the row
// "C:Lastaus". Case matters, and the first matching row decides.
QVE_HWND Find_Desk_Tool_Window(const char* key) {
    if (!key) return 0;
    for (int i = 0; DESK_TOOL_TABLE[i].key; ++i)
        if (std::strncmp(key, DESK_TOOL_TABLE[i].key, std::strlen(DESK_TOOL_TABLE[i].key)) == 0)
            return Desk_Tool_Row_Window(i);
    return 0;
}

void Close_Desk_Tool_Windows() {
    for (int i = 0; DESK_TOOL_TABLE[i].key; ++i)
        if (QVE_HWND w = Desk_Tool_Row_Window(i)) {
            CloseQVEWindow(w);
            QVESleep(500);
        }
    // The calculator has no row in the table, so it is looked up by its own title; sizeof counts
    // the terminator, hence the 1 less.
    static const char calculator[] = "QVE-Calculator";
    if (QVE_HWND w = FindQVEWindow(calculator, static_cast<int>(sizeof calculator - 1))) {
        CloseQVEWindow(w);
        QVESleep(500);
    }
}
