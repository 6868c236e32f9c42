// The search over the drives for desk folders, its sheet, and the storing
// of the chosen desks as a register.
//
// Storing rewrites the register, but only with what the search could judge:
// an entry of the register whose folder lies on a drive the search did not
// finish, or deeper than it looked, stays in it. Otherwise a search with a
// network drive not connected would take that drive's desks from every
// workstation's list.
#include "desksearch.h"
#include "base/desksheet.h"

#include "deskuser.h"
#include "desklist.h"
#include "deskstate.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qvedos.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

// Looks through the drives for folders that are desks, keeps the finds in one list and lets the
// user choose which of them go into the global or local register. Desk_Search is the shared state:
// Run_Desk_Search clears and fills it drive by drive, the drawing functions show it, the check
// items change it, and Store_Desk_Search reads it. Storing therefore has to come after a search
// and before Free_Found_Desks. The sheet moves from state 1, the settings, to state 2, the
// results, and frees the list when it ends.
DESK_SEARCH Desk_Search = {nullptr, 0, 0, 0, 3.0, 0, "", 0, 0};

namespace {

// Asks hitkey first, so getkey is called only when a key is reported; -1 stands for no key.
int keyboard_key() {
    if (hitkey() < 0) return -1;
    return getkey();
}

// Drawn after each desk found while the sheet is up (-1: no sheet).
int progress_view = -1;

// Strips blanks only, so a tab stays. Null and a text of nothing but blanks both give an empty
// string.
std::string trim(const char* s) {
    std::string t = s ? s : "";
    size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// Needs read and write permission together. A folder that can only be read fails here.
bool accessible(const std::string& path) {
    return access(plat_native(path).c_str(), R_OK | W_OK) == 0;
}

// Two desk paths name the same folder: compared without regard to case, as
// written and as the folders they reach.
bool same_path(const char* a, const char* b) {
    if (strcasecmp(a, b) == 0) return true;
    std::string na = plat_path_normalize(plat_native(a)), nb = plat_path_normalize(plat_native(b));
    return plat_name_equal_nocase(na, nb);
}

// The drive (1 = A) of a desk path and the depth of its folder below the
// drive's root; 0 when it lies on no drive of the table.
int drive_of(const char* path, int* depth) {
    std::string native;
    int drive = 0;
    std::string rest;
    // A path with a drive letter is taken at its word: the letter alone gives the number, A or a
    // being 1 and C being 3, whether or not that drive is connected now.
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1;
        rest = plat_path_normalize(path + 2);
    } else {
        PLAT_DRIVE d;
        native = plat_path_normalize(plat_native(path));
        if (!plat_drive_of_native(native, &d)) return 0;
        drive = d.letter - 'A' + 1;
        // Cuts off the drive's root so that only folders below it are counted. With the root "/"
        // nothing is cut; with a root "/srv/d" the path "/srv/d/A/USER.1" leaves "/A/USER.1".
        rest = native.substr(d.root == "/" ? 0 : d.root.size());
    }
    int n = 0;
    // Counts the starts of path parts, not the slashes, so a missing leading slash or a doubled
    // one does not change the depth. "/A/USER.1" gives 2.
    for (size_t i = 0; i < rest.size(); ++i)
        if (rest[i] != '/' && (i == 0 || rest[i - 1] == '/')) ++n;
    *depth = n;
    return drive;
}

// The search could not have seen this folder: its drive was not searched
// to the end, or it lies deeper than the search looked.
bool beyond_search(const char* path) {
    int depth = 0;
    int drive = drive_of(path, &depth);
    // A path on no known drive cannot have been reached by the search, so it counts as not judged
    // and its entry is kept.
    if (!drive) return true;
    // Bit 0 stands for A, so drive C (3) is tested with bit 2. Run_Desk_Search sets the bits by
    // the same rule.
    if (!(Desk_Search.drives_done & (1u << (drive - 1)))) return true;
    // The search starts at depth 0 in the root, where it already checks folders of depth 1. With a
    // maximum of 3 it therefore checks folders down to depth 4, and only an entry at depth 5 or
    // more is beyond it.
    return depth > Desk_Search.depth_used + 1;
}

} // namespace

// The source of keys during a search, replaceable by another function. Null means that no key is
// ever seen.
int (*Desk_Search_Key)() = keyboard_key;

// Moves the head on before freeing each node, so the list is valid at every step and a second call
// finds it empty. The view's check items point into these nodes, so no view that still holds them
// may be in use afterwards.
void Free_Found_Desks() {
    while (FOUND_DESK* d = Desk_Search.found) {
        Desk_Search.found = d->next;
        std::free(d);
    }
    Desk_Search.count = Desk_Search.new_count = Desk_Search.chosen_count = 0;
}

// Returns 1 when the folder is a desk, which also tells the search not to descend into it, and 0
// when it is not. The name must be USER. followed by a number from 1 to 999, and the folder's
// working parts must be readable and writable.
int Check_Desk_Directory(const char* path, const char* name) {
    if (!name || strncasecmp(name, "USER.", 5) != 0 || std::strlen(name) <= 5) return 0;
    if (!std::isdigit(static_cast<unsigned char>(name[5]))) return 0;
    // Reads digits up to the first other character, so USER.007 gives 7. A number too large for
    // the type comes back as the largest value and is refused by the range test.
    const unsigned long n = std::strtoul(name + 5, nullptr, 10);
    if (n < 1 || n > 999) return 0;
    const std::string p = path;
    for (const char* part : {"\\ROOT", "\\TMP", "\\RAM", "\\RAM\\DRAWER.DEF"})
        if (!accessible(p + part)) return 0;

    auto* d = static_cast<FOUND_DESK*>(std::calloc(1, sizeof(FOUND_DESK)));
    if (!d) return 1;
    d->number = static_cast<uint32_t>(n);
    std::snprintf(d->path, sizeof d->path, "%s", path);
    char id_name[DESK_USER_TEXT], first[DESK_USER_TEXT], last[DESK_USER_TEXT], remark[DESK_USER_TEXT];
    Read_User_Id(path, id_name, first, last, remark);
    // The precisions cap the length of each text, so a long name or remark is cut and not refused.
    std::snprintf(d->name, sizeof d->name, "%.14s", id_name);
    if (first[0])
        std::snprintf(d->user, sizeof d->user, "%.40s %.40s", first, last);
    else
        std::snprintf(d->user, sizeof d->user, "%.40s", last);
    std::snprintf(d->remark, sizeof d->remark, "%.40s", remark);
    // Taken as new until an entry of the loaded desk list names the same folder. A listed desk
    // starts out chosen, a new one does not, so storing without any change adds no new desk.
    d->is_new = 1;
    for (DESK_ENTRY* e = DESK.list; e; e = e->next) {
        if (!same_path(e->path, path)) continue;
        d->chosen = 1;
        d->is_new = 0;
        // The name in the desk's own user data comes first; the name from the list only fills in
        // when that one is empty.
        if (!d->name[0]) std::snprintf(d->name, sizeof d->name, "%.14s", trim(e->name).c_str());
        break;
    }
    if (d->is_new) ++Desk_Search.new_count;
    const std::string lock = plat_native(p + "\\LOCKFILE");
    d->occupied = access(lock.c_str(), F_OK) == 0;
    // Stays in place when LOCKFILE is absent, cannot be opened or holds no line. The file's
    // existence alone makes the desk occupied, whatever can be read from it.
    std::snprintf(d->workstation, sizeof d->workstation, "unbekannt");
    if (FILE* f = std::fopen(lock.c_str(), "rb")) {
        char line[87];
        if (std::fgets(line, sizeof line, f)) {
            size_t len = std::strlen(line);
            // The line feed goes first and then the carriage return before it, so "WS1\r\n"
            // becomes "WS1". The other order would leave the carriage return in the name.
            if (len && line[len - 1] == '\n') line[--len] = 0;
            if (len && line[len - 1] == '\r') line[--len] = 0;
            std::snprintf(d->workstation, sizeof d->workstation, "%s", line);
        }
        std::fclose(f);
    }
    // Appends at the end, so the sheet and the stored register show the desks in the order they
    // were found.
    FOUND_DESK** tail = &Desk_Search.found;
    while (*tail)
        tail = &(*tail)->next;
    *tail = d;
    ++Desk_Search.count;
    // Comes after the node is linked and counted, so the progress view already contains this desk.
    if (progress_view >= 0) Draw_Desk_Search_Progress(progress_view);
    return 1;
}

void Search_Desk_Directories(const char* path, int depth) {
    // The names are gathered and the find is closed before any folder is entered, so no find stays
    // open across the recursion, however deep it goes.
    std::vector<std::string> folders;
    DOS_FIND_BUFFER buf;
    const std::string pattern = std::string(path) + "\\*.*";
    for (int r = DOSFindFirstDirectory(pattern.c_str(), &buf); r == 0; r = DOSFindNext(&buf))
        if (std::strcmp(buf.name, ".") != 0 && std::strcmp(buf.name, "..") != 0) folders.emplace_back(buf.name);
    DOSFindClose(&buf);
    // The depth field is a floating-point number for the sheet's number field; its fraction is
    // dropped here.
    const int max_depth = static_cast<int>(Desk_Search.max_depth);
    for (const std::string& name : folders) {
        const std::string sub = std::string(path) + "\\" + name;
        // A desk is not searched for further desks inside it. Other folders are entered while
        // depth is below the maximum, so a maximum of 0 checks just the folders in the root.
        if (!Check_Desk_Directory(sub.c_str(), name.c_str()) && depth < max_depth)
            Search_Desk_Directories(sub.c_str(), depth + 1);
        // The key is polled once per folder, after its subfolders are done. If a deeper call has
        // already set skip, no further key is fetched, so one key press ends the drive once and a
        // later one is not swallowed on the way up.
        if (!Desk_Search.skip) {
            int key = Desk_Search_Key ? Desk_Search_Key() : -1;
            if (key == 27)
                Desk_Search.skip = DESK_SEARCH_STOP;
            else if (key == 337)
                Desk_Search.skip = DESK_SEARCH_NEXT_DRIVE;
        }
        // Each level returns as soon as skip is set, which unwinds the whole recursion back to
        // Run_Desk_Search.
        if (Desk_Search.skip) return;
    }
}

void Run_Desk_Search() {
    Free_Found_Desks();
    Desk_Search.drives_done = 0;
    // Keeps the depth this search really uses, because beyond_search needs it later, when the
    // register is stored.
    Desk_Search.depth_used = static_cast<int>(Desk_Search.max_depth);
    Desk_Search.skip = DESK_SEARCH_GO_ON;
    for (int drive = 1; drive <= 26 && Desk_Search.skip != DESK_SEARCH_STOP; ++drive) {
        // Clears a request for the next drive, which applied to the previous one only. A stop
        // never gets here, because the loop condition ends the loop first.
        Desk_Search.skip = DESK_SEARCH_GO_ON;
        QVE_VOLUME_INFO v;
        std::memset(&v, 0, sizeof v);
        if (!(QVEGetVolumeInformation(drive, &v, QVE_VOLUME_NAME) & QVE_VOLUME_NAME)) continue;
        const char letter = static_cast<char>('A' + drive - 1);
        std::snprintf(Desk_Search.progress, sizeof Desk_Search.progress, "........ durchsuche Laufwerk %c:\\",
                      letter);
        if (progress_view >= 0) Draw_Desk_Search_Progress(progress_view);
        // Without a backslash, since Search_Desk_Directories adds its own: "C:" becomes the
        // pattern "C:\*.*" and paths such as "C:\USER.1".
        const char root[3] = {letter, ':', 0};
        Search_Desk_Directories(root, 0);
        // Only a drive whose search was not cut short is marked. After Esc or a jump to the next
        // drive the bit stays clear, and register entries on that drive are kept unless their desk
        // was found.
        if (!Desk_Search.skip) Desk_Search.drives_done |= 1u << (drive - 1);
    }
}

namespace {

// The register's new content: the chosen desks in found order (a desk
// without name as unbekannt(k)), then the entries the search could not
// judge. Empty when there is nothing to write.
std::string register_text(const std::string& file) {
    // Lines have the form name=path. Two nameless desks become unbekannt(1) and unbekannt(2),
    // numbered among the chosen ones only.
    std::string text;
    int unknown = 0;
    for (FOUND_DESK* d = Desk_Search.found; d; d = d->next) {
        if (!d->chosen) continue;
        if (d->name[0])
            text += std::string(d->name) + "=" + d->path + "\n";
        else
            text += "unbekannt(" + std::to_string(++unknown) + ")=" + d->path + "\n";
    }
    // Reads the register that is about to be replaced, not the list in DESK, because the global
    // and the local register can hold different entries.
    DESK_ENTRY* old = nullptr;
    Read_Desk_List(file.c_str(), &old);
    for (DESK_ENTRY* e = old; e; e = e->next) {
        if (!e->path[0]) continue;
        bool found = false;
        for (FOUND_DESK* d = Desk_Search.found; d && !found; d = d->next)
            found = same_path(d->path, e->path);
        // A desk that was found but not chosen is left out on purpose: the user decided about it.
        // An entry that was not found is dropped only when the search did cover its place, which
        // means the folder is no longer a usable desk there.
        if (!found && beyond_search(e->path)) text += trim(e->name) + "=" + e->path + "\n";
    }
    Free_Desk_List(old);
    return text;
}

// Written beside the register and renamed over it: a failed write leaves
// the register as it was.
bool write_register(const std::string& file, const std::string& text) {
    const std::string native = plat_native(file);
    // In the same folder as the register, so the rename stays within one file system and can
    // replace the register in one step.
    const std::string tmp = native + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands before && ok so that the file is closed even after a failed write. Its result
    // counts too, since buffered data may fail to reach the disk only at this point.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), native.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

// 2 stores globally, 3 locally; any other value changes nothing and gives 0. The result is 1 when
// the register was stored or, for an empty local choice, removed.
int Store_Desk_Search(int where) {
    int written = 0;
    if (where == 2) {
        const std::string file = Global_Desk_List_File();
        // The new text is complete before write_register starts, so the old entries are read
        // before the file is replaced. An empty choice writes an empty global register.
        if (write_register(file, register_text(file))) {
            DESK.global_usable = 1;
            DESK.list_source = DESK_LIST_GLOBAL;
            written = 1;
        }
    } else if (where == 3) {
        const std::string folder = Local_Desk_List_Folder();
        if (!Desk_Path_Accessible(folder.c_str())) {
            std::string docs = Desk_Documents_Folder();
            // mkdir creates one level at a time, so the documents folder has to come before the
            // list folder. A folder that already exists just makes its call fail without effect.
            mkdir(plat_native(docs).c_str(), 0777);
            mkdir(plat_native(folder).c_str(), 0777);
        }
        const std::string file = Local_Desk_List_File();
        const std::string text = register_text(file);
        if (!text.empty()) {
            if (write_register(file, text)) {
                DESK.local_usable = 1;
                DESK.list_source = DESK_LIST_LOCAL;
                written = 1;
            }
        } else {
            // With nothing left to list there is no local register: the file is removed and the
            // global list becomes the source again.
            std::remove(plat_native(file).c_str());
            DESK.local_usable = 0;
            DESK.list_source = DESK_LIST_GLOBAL;
            written = 1;
        }
    }
    // Runs even when writing failed, so that DESK is loaded afresh from the registers as they now
    // stand.
    if (where == 2 || where == 3) Load_Desk_Lists();
    return written;
}

// ---- The sheet ------------------------------------------------------------------------

namespace {

// Red lies in the lowest byte and blue in the third: rgb(0, 0, 255) gives 0x20FF0000.
constexpr PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }
constexpr PX_COLOR BLACK = rgb(0, 0, 0);
constexpr PX_COLOR GREY = rgb(100, 100, 100);
constexpr PX_COLOR BLUE = rgb(0, 0, 255);
constexpr PX_COLOR NEW_RED = rgb(222, 0, 0);
constexpr PX_COLOR WHITE = rgb(255, 255, 255);
// Passed to the bitmap calls as the transparent colour, not used for drawing.
constexpr PX_COLOR TRANSPARENT = rgb(255, 0, 255);
// The sheet is narrow for its long lines: the small raster font.
constexpr int FONT_TEXT = 4101; // the fixed 6 x 12 screen font
constexpr int BLOCK = 120;
constexpr int BUTTON_W = 38, BUTTON_H = 39;
const char* const BUTTONS = "deskbuts.bmp";

// Rows of deskbuts.bmp.
enum { ROW_START = 7, ROW_ALL = 8, ROW_NONE = 9, ROW_GLOBAL = 10, ROW_LOCAL = 11, ROW_CLOSE = 12 };
// Actions of the view besides start (1), store globally (2), locally (3)
// and cancel (4).
enum { ACTION_ALL = 5, ACTION_NONE = 6 };

// For texts with umlauts, which the source holds as UTF-8 while the sheet draws in code page 850.
// Pure ASCII texts are the same in both and are passed as they are.
std::string cp(const char* utf8) {
    return plat_utf8_to_cp850(utf8);
}

void text(int view, int x, int y, const std::string& t, PX_COLOR colour = BLACK) {
    Add_View_Area_Text(view, x, y, t.c_str(), FONT_TEXT, colour, 0);
}

// The lines of one paragraph read as one text and broken again at the
// view's width (the sheet is narrow for the small font's long lines); a
// line ending in a hyphen joins the next without a blank. Rows 16 apart
// from y; the y below the last row.
int paragraph(int view, int x, int y, const std::vector<std::string>& lines, PX_COLOR colour = BLACK) {
    std::string whole;
    for (const std::string& l : lines) {
        // "TROVTOP-" followed by "Registry-Eintrag" thus becomes one word,
        // "TROVTOP-Registry-Eintrag".
        if (!whole.empty() && whole.back() != '-') whole += ' ';
        whole += l;
    }
    int w = 0, h = 0;
    Get_View_Area_Size(view, &w, &h);
    for (const std::string& l :
         Wrap_Text_Lines_in_Font(whole, w - x - 8, FONT_TEXT, DESK_TEXT_WRAP)) {
        text(view, x, y, l, colour);
        y += 16;
    }
    return y;
}

// The row picks the picture, each being BUTTON_H high: row 7 starts at pixel 273 of the bitmap.
// The code is what the sheet later finds in *action.
void button(int view, int x, int y, int row, const char* tip, int code, int* action) {
    Add_View_Area_Bitmap_Button(view, x, y, BUTTON_W, BUTTON_H, BUTTONS, row * BUTTON_H, TRANSPARENT, 0,
                                cp(tip).c_str(), code, action, nullptr);
}

// The blocks of the desks found; with check items while choosing, else
// the listed state. The y below the last block.
int draw_blocks(int view, bool choosing, int all_or_none) {
    int y = 10;
    // Counted anew at each drawing, because the check items change d->chosen directly without
    // touching the count.
    Desk_Search.chosen_count = 0;
    for (FOUND_DESK* d = Desk_Search.found; d; d = d->next, y += BLOCK) {
        if (all_or_none == ACTION_ALL) d->chosen = 1;
        if (all_or_none == ACTION_NONE) d->chosen = 0;
        if (d->chosen) ++Desk_Search.chosen_count;
        Add_View_Area_Bitmap(view, "Desktop.bmp", 10, y, 74, y + 52, TRANSPARENT);
        text(view, 10, y + 66, d->name[0] ? d->name : "?");
        char line[400];
        text(view, 100, y + 12, "Nutzer:");
        text(view, 170, y + 12, d->user[0] ? d->user : "(unbekannt)");
        text(view, 100, y + 28, "Bemerkung:");
        text(view, 170, y + 28, d->remark[0] ? d->remark : "(keine)");
        text(view, 100, y + 44, "Pfad:");
        text(view, 170, y + 44, d->path);
        text(view, 100, y + 60, "Status:");
        // Can be a fixed text, because Check_Desk_Directory lists only desks it can read and
        // write.
        text(view, 170, y + 60, "Zugriff erlaubt");
        text(view, 100, y + 76, cp("Aktivität:"));
        if (d->occupied)
            std::snprintf(line, sizeof line, "besetzt an Workstation \"%s\"", d->workstation);
        else
            std::snprintf(line, sizeof line, "nicht besetzt");
        text(view, 170, y + 76, line);
        // The check item works on the node's own field, so a click changes what will be stored.
        // During the search the state is only written out, as nothing can be chosen yet.
        if (choosing)
            Add_View_Area_Check_Item(view, 100, y + 98, d->is_new ? "in Auswahlliste aufnehmen" : "in Auswahlliste",
                                     FONT_TEXT, BLACK, &d->chosen, nullptr);
        else if (d->chosen)
            text(view, 100, y + 96, "in Auswahlliste enthalten");
        else
            text(view, 100, y + 96, "nicht in Auswahlliste enthalten", NEW_RED);
        if (d->is_new) {
            Add_View_Area_Rectangle(view, 10, y + 76, 42, y + 92, NEW_RED);
            text(view, 17, y + 89, "neu", WHITE);
        }
        Add_View_Area_Line(view, 5, y + BLOCK - 8, 395, y + BLOCK - 8, GREY);
    }
    return y;
}

int g_action = 0;

} // namespace

void Draw_Desk_Search_View(int view, int state, int* action) {
    // Here action is also an input: a click on one of the two all-or-none buttons arrives as
    // *action and is applied while the blocks are drawn.
    const int all_or_none = *action == ACTION_ALL || *action == ACTION_NONE ? *action : 0;
    if (state == 1) {
        text(view, 10, 10, "QVE kann nach Schreibtischen suchen, die aktuell");
        text(view, 10, 26, "noch nicht in der Auswahlliste angeboten werden.");
        text(view, 10, 52, "maximale Verzeichnistiefe:");
        Add_View_Area_Number_Field(view, 220, 52, &Desk_Search.max_depth, "%2.0f", FONT_TEXT, BLACK, nullptr);
        int y = paragraph(view, 10, 80,
                          {cp("In Abhängigkeit der maximalen Verzeichnistiefe kann die"),
                           "Suche eine Weile dauern! Bitte haben Sie Geduld.",
                           "Achten Sie darauf, dass alle Netzwerklaufwerke angeschlossen sind."},
                          GREY);
        y += 12;
        text(view, 10, y, cp("Sie können den Suchlauf über die Tastatur beeinflussen:"));
        text(view, 20, y + 20, "[ Bild \x19 ]");
        text(view, 110, y + 20, cp("Sprung zum nächsten Laufwerk"));
        text(view, 20, y + 38, "[ Esc ]");
        text(view, 110, y + 38, "Suche abbrechen");
        y += 70;
        button(view, 120, y, ROW_START, "Suche starten", 1, action);
        button(view, 240, y, ROW_CLOSE, "abbrechen", 4, action);
        return;
    }
    // Has to come before the texts below, since it sets the chosen_count they show.
    int y = draw_blocks(view, true, all_or_none);
    char line[400];
    if (Desk_Search.new_count == 1)
        std::snprintf(line, sizeof line, "Es wurde ein neuer Schreibtisch gefunden");
    else if (Desk_Search.new_count == 0)
        std::snprintf(line, sizeof line, "Es wurde kein neuer Schreibtisch gefunden");
    else
        std::snprintf(line, sizeof line, "Es wurden %d neue Schreibtische gefunden", Desk_Search.new_count);
    text(view, 10, y, line, BLUE);
    y += 26;
    // The choice is offered when something new was found or there are at least two desks. With no
    // find, or a single desk already listed, there is only the button to close.
    if (Desk_Search.new_count > 0 || Desk_Search.count > 1) {
        std::snprintf(line, sizeof line, "%d Schreibtische.", Desk_Search.chosen_count);
        y = paragraph(view, 10, y,
                      {cp("Sie können den Inhalt der Auswahlliste ändern/ergänzen, indem Sie oben"),
                       cp("für jeden Schreibtisch festlegen, ob er in der Auswahlliste erscheinen"),
                       "soll. Entsprechend dem aktuellen Zustand befinden sich in der Liste", line});
        button(view, 250, y + 2, ROW_ALL, "alle aufnehmen", ACTION_ALL, action);
        button(view, 300, y + 2, ROW_NONE, "keinen aufnehmen", ACTION_NONE, action);
        y += 60;
        const char* top = QVEGetEnv("TROVTOP");
        // line can be used again, since the paragraph above received its text as a std::string
        // copy.
        std::snprintf(line, sizeof line, "Registry-Eintrag auf das Verzeichnis %s verweist.", top ? top : "");
        y = paragraph(view, 10, y,
                      {cp("Sie können die getroffene Auswahl global oder lokal speichern. Wird die"),
                       "Auswahlliste lokal gespeichert, so steht sie nur dieser Workstation und",
                       cp("dem aktuell angemeldeten Windowsbenutzer zur Verfügung. Bei globaler"),
                       "Speicherung wird sie allen QVE-Benutzern angeboten, deren TROVTOP-", line});
        y += 8;
        button(view, 100, y, ROW_GLOBAL, "global speichern", 2, action);
        button(view, 180, y, ROW_LOCAL, "lokal speichern", 3, action);
        button(view, 260, y, ROW_CLOSE, "abbrechen", 4, action);
    } else {
        button(view, 180, y, ROW_CLOSE, "schließen", 4, action);
    }
}

// Rebuilds the whole view at each call: for each desk found and at the start of each drive. The
// drive line follows the last block, so the view is scrolled after the layout, when the new height
// is known.
void Draw_Desk_Search_Progress(int view) {
    Clear_Scrollable_View_Area(view);
    int y = draw_blocks(view, false, 0);
    text(view, 10, y, Desk_Search.progress, BLUE);
    Layout_Scrollable_View_Area(view);
    Set_View_Area_Scroll_Position(view, 0.0, 1.0);
    pxFlsh();
}

namespace {

// The sheet's centre, kept between openings while the program runs; -1 means it has not been
// opened yet.
struct SearchPlace {
    int cx = -1, cy = -1;
} g_search_place;

void redraw_search(int view, int state) {
    Clear_Scrollable_View_Area(view);
    Draw_Desk_Search_View(view, state, &g_action);
    Layout_Scrollable_View_Area(view);
    pxFlsh();
}

} // namespace

void Desk_Search_Sheet() {
    const int w = 419, h = NPIXEL_Y - 80;
    if (g_search_place.cx < 0) g_search_place.cx = NPIXEL_X / 2, g_search_place.cy = NPIXEL_Y / 2;
    int x1 = g_search_place.cx - w / 2, y1 = g_search_place.cy - h / 2;
    int x2 = x1 + w - 1, y2 = y1 + h - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Schreibtische suchen", 4, 1);
    const int ax1 = x1 + 4, ay1 = y1 + 30, ax2 = x2 - 4, ay2 = y2 - 4;
    Add_Escape_Area_to_PS(ax1, ay1, ax2, ay2, 1, 10);
    const int view = Create_Scrollable_View_Area(ax1, ay1, ax2, ay2, 0, 1);
    int state = 1;
    g_action = 0;
    Draw_Desk_Search_View(view, state, &g_action);
    Layout_Scrollable_View_Area(view);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    int end = 0;
    while (!end) {
        const int code = Edit_Prop_Sheet();
        if (code != 10) continue; // only the view's buttons end the sheet
        // Cleared before each edit, so an earlier "all" or "none" is not applied again when the
        // user next clicks a single check item.
        g_action = 0;
        Edit_Scrollable_View_Area(view);
        switch (g_action) {
        case 1:
            if (state != 1) break;
            {
                const int cursor = currentMouseCursor();
                setMouseCursor(6);
                Free_Found_Desks();
                // Switches on the drawing in Check_Desk_Directory and Run_Desk_Search for this
                // search only. It is reset right afterwards, so a search run without the sheet
                // never draws into a deleted view.
                progress_view = view;
                Run_Desk_Search();
                progress_view = -1;
                setMouseCursor(cursor);
            }
            state = 2;
            g_action = 0;
            redraw_search(view, state);
            break;
        case 2:
        case 3:
        case 4:
            end = g_action;
            break;
        default:
            // g_action still holds the click here, and redraw_search passes it on, which is how
            // "all" and "none" reach draw_blocks.
            redraw_search(view, state); // the count of chosen desks, all or none
            break;
        }
    }
    g_search_place.cx += dx, g_search_place.cy += dy;
    // The view goes first, as its check items point into the found desks. Storing follows, because
    // it reads that list, and the list is freed last.
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    if (end == 2 || end == 3) Store_Desk_Search(end);
    Free_Found_Desks();
}
