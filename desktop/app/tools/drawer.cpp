// Reading and writing the desk's drawer. The drawer's entries are desk
// objects of the open folder's list while the drawer is open; the file
// keeps kind, position, name and text of each, one a line.
#include "drawer.h"

#include "objects/deskdelete.h"
#include "desk/deskdispatch.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "start/deskend.h"
#include "desk/desklayout.h"
#include "desklist.h"
#include "deskmsg.h"
#include "desk/deskpointer.h"
#include "deskview.h"
#include "progreg.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvejob.h"
#include "qveproc.h"
#include "qvesheet.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

// Keeps the desk's drawer between its file and the open folder's object list, and runs single
// entries. Open_Drawer saves the folder's index and lets Read_Drawer fill DESKV.head from the
// desk's file, the prototype and Program_Tool_List; Close_Drawer goes the other way through
// Write_Drawer, which also empties the list. Program_Tool_List has to be filled by the registry's
// hook before the first reading, because program entries without a tool are dropped.
// Run_Drawer_Item works on Active_Desk_Object and either starts a program or leaves a batch file
// and ends the desktop.
DESKTOP_OBJECT* Program_Tool_List = nullptr;
DRAWER_HOOKS Drawer_Hooks;

namespace {

// The marks are « and » in code page 850. They are kept as int because they are compared with the
// result of fgetc, which gives bytes as 0 to 255 even where char is signed.
constexpr int OPEN_MARK = 0xAE, CLOSE_MARK = 0xAF;

// One entry as it stands in the file. The sizes belong to the limits used in reading: 12
// characters of name and 32 of text, each with its closing zero.
struct DrawerLine {
    int kind = 0, x = 0, y = 0;
    char name[13] = "";
    char text[33] = "";
};

// The four fields of an entry line ("%d%d%d%s"): their count.
int read_fields(FILE* f, DrawerLine* e) {
    // %d passes over blanks and line ends, so the newline left behind the previous entry's closing
    // mark needs no handling here. At the end of the file the count is 0, and a line with only two
    // numbers gives 2; callers go on only with 4.
    int n = std::fscanf(f, "%d%d%d", &e->kind, &e->x, &e->y);
    if (n == EOF) return 0;
    if (n < 3) return n;
    // The name: a word of at most 12 characters (a longer one's rest is
    // passed over with the bytes before the text).
    if (std::fscanf(f, "%12s", e->name) != 1) return 3;
    return 4;
}

// The text between the marks; false when the file ends before them.
bool read_text(FILE* f, DrawerLine* e) {
    int c;
    // Everything up to the opening mark is dropped, which takes in the two blanks Write_Drawer
    // puts there and the tail of a name longer than 12 characters.
    while ((c = std::fgetc(f)) != EOF && c != OPEN_MARK) {
    }
    if (c == EOF) return false;
    int n = 0;
    // A text of more than 32 characters is cut, but reading goes on to the closing mark so that
    // the next read_fields starts behind this entry.
    while ((c = std::fgetc(f)) != EOF && c != CLOSE_MARK)
        if (n < 32) e->text[n++] = char(c);
    e->text[n] = 0;
    return c != EOF;
}

// The rest of a line skipped (an entry already there).
void skip_text(FILE* f) {
    // The text has to be read even if nobody wants it; otherwise the next read_fields would meet
    // the opening mark instead of a number.
    DrawerLine ignored;
    read_text(f, &ignored);
}

std::string env(const char* name) {
    // An unset variable counts as an empty string, since a std::string must not be built from a
    // null pointer.
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

bool is_dir(const std::string& path) {
    struct stat st;
    return stat(plat_native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path) {
    struct stat st;
    return stat(plat_native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The class's standard symbol: in its program's DATA folder when there is
// one (and the class is not 0), else in the installation's DATA.
std::string class_mask_path(const PROGRAM_CLASS* c) {
    // A class 3 with folder ABC gets %EXEC%\ABC\DATA if that directory exists, otherwise %DATA%.
    // Class 0 takes %DATA% even when its own folder has a DATA directory.
    std::string folder = env("EXEC") + "\\" + c->folder + "\\DATA";
    if (c->class_no == 0 || !is_dir(folder)) folder = env("DATA");
    return folder + "\\" + c->mask_file;
}

MASK_LAYER* copy_layers(const MASK_LAYER* from) {
    MASK_LAYER* head = nullptr;
    MASK_LAYER** tail = &head;
    // Each layer is copied whole and its next pointer cleared at once, so the new chain is
    // properly ended after every step and never runs on into the source's layers. If memory runs
    // out, the layers copied so far are returned.
    for (const MASK_LAYER* l = from; l; l = l->next) {
        // Freed by Free_Mask_Layers like every layer the readers make.
        auto* copy = static_cast<MASK_LAYER*>(std::malloc(sizeof(MASK_LAYER)));
        if (!copy) break;
        *copy = *l;
        copy->next = nullptr;
        *tail = copy;
        tail = &copy->next;
    }
    return head;
}

// The symbol of the tool taken over by the entry.
void take_tool(DESKTOP_OBJECT* o, const DESKTOP_OBJECT* tool) {
    o->class_entry = tool->class_entry;
    // The folder symbol is shared through DESKV and must not be freed with one entry. The tool's
    // layers are copied rather than linked, so entry and tool each have a chain of their own.
    if (o->layers != DESKV.folder_symbol) Free_Mask_Layers(o->layers);
    o->layers = copy_layers(tool->layers);
    o->layer_count = tool->layer_count;
    o->picture = tool->picture;
}

// The first object of the open folder's list with exactly this name, upper and lower case told
// apart, or null.
DESKTOP_OBJECT* listed(const char* name) {
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        if (std::strcmp(o->name, name) == 0) return o;
    return nullptr;
}

// A kind-5 text "<title>|C:<program>": the class whose program folder the
// program's name begins with.
int class_of_text(const char* text) {
    const char* bar = std::strchr(text, '|');
    if (!bar || std::strlen(bar) < 3) return 0;
    // Three characters are skipped, the bar and "C:", so "Profile|C:PROFILE" leaves "PROFILE". The
    // length test before it keeps the pointer inside the string.
    const char* program = bar + 3;
    for (int i = 0; i < Program_Class_Count; ++i) {
        const char* folder = Program_Class_Table[i].folder;
        const size_t n = std::strlen(folder);
        // An empty folder name would match every program, hence the test of n. The first folder in
        // table order that fits wins, regardless of case; 0 means no class.
        if (n && strncasecmp(program, folder, n) == 0) return Program_Class_Table[i].class_no;
    }
    return 0;
}

// Makes the object for a line already read. New_Desk_Object also links it into the open folder's
// list, which is why nothing is appended here. The numbers are cut to the 16 bits of the object's
// fields.
DESKTOP_OBJECT* add_entry(const DrawerLine& e) {
    DESKTOP_OBJECT* o = New_Desk_Object(e.name);
    if (!o) return nullptr;
    std::snprintf(o->name, sizeof o->name, "%s", e.name);
    o->kind = int16_t(e.kind);
    o->x = int16_t(e.x);
    o->y = int16_t(e.y);
    o->sub = 0;
    std::snprintf(o->display_name, sizeof o->display_name, "%s", e.text);
    return o;
}

void empty_folder_list() {
    while (DESKTOP_OBJECT* o = DESKV.head) {
        // The object is unlinked before it is freed, so the head never points at freed memory and
        // the freed object leads to no other.
        DESKV.head = o->next;
        o->next = nullptr;
        Free_Desk_Object(o);
    }
    DESKV.head = DESKV.tail = nullptr;
}

} // namespace

// The order of the steps decides who wins: the desk's own entries come first, the prototype fills
// in missing names, and the program tools are bound last. The old list is gone even if the desk's
// file cannot be opened. An incomplete entry ends the reading of its file, while the entries
// before it stay.
void Read_Drawer() {
    empty_folder_list();
    FILE* own = std::fopen(plat_native(env("DRAM") + "\\DRAWER.DEF").c_str(), "rb");
    if (!own) return;
    for (;;) {
        DrawerLine e;
        if (read_fields(own, &e) != 4 || !read_text(own, &e)) break;
        // The print-list head tool belongs to the installation's drawer.
        if (std::strcmp(e.name, "#KVLHEAD") == 0) continue;
        DESKTOP_OBJECT* o = add_entry(e);
        // Only a text with a bar can name a program. The class number found goes into sub;
        // Run_Drawer_Item sets it again from the bound class.
        if (o && o->kind == DESK_KIND_DRAWER_PROGRAM && std::strchr(o->display_name, '|'))
            o->sub = int16_t(class_of_text(o->display_name));
    }
    std::fclose(own);

    if (FILE* proto = std::fopen(plat_native(env("ZEDAZUR") + "\\USER\\RAM\\DRAWER.DEF").c_str(), "rb")) {
        for (;;) {
            DrawerLine e;
            if (read_fields(proto, &e) != 4) break;
            // A name already in the list keeps the desk's place and text. Since the list is
            // searched for each line, a name standing twice in the prototype is also taken only
            // once.
            if (listed(e.name)) {
                skip_text(proto);
                continue;
            }
            if (!read_text(proto, &e)) break;
            add_entry(e);
        }
        std::fclose(proto);
    }

    // Program tools: an entry keeps its place and text and takes the
    // installed class's binding and symbol; a tool of a class no longer
    // installed is dropped.
    for (DESKTOP_OBJECT* o = DESKV.head; o;) {
        // The successor is fetched first because the entry itself may be freed below.
        DESKTOP_OBJECT* next = o->next;
        if (o->kind == DESK_KIND_DRAWER_PROGRAM) {
            const DESKTOP_OBJECT* tool = Program_Tool_List;
            while (tool && std::strcmp(tool->name, o->name) != 0) tool = tool->next;
            if (tool) {
                take_tool(o, tool);
            } else {
                // Taken out of the list before it is freed, so that the list's links stay whole.
                // As Write_Drawer saves only what is listed, a dropped entry is also missing from
                // the file after the next writing.
                Remove_Object_From_List(o);
                Free_Desk_Object(o);
            }
        }
        o = next;
    }
    // The opposite direction: every installed tool that has no entry yet gets one, with the place
    // and text from its class's definition.
    for (const DESKTOP_OBJECT* tool = Program_Tool_List; tool; tool = tool->next) {
        if (DESKTOP_OBJECT* o = listed(tool->name)) {
            // Another kind under a tool's name is that tool (bound, so that
            // it can be run before the drawer is read again).
            if (o->kind != DESK_KIND_DRAWER_PROGRAM) {
                o->kind = DESK_KIND_DRAWER_PROGRAM;
                take_tool(o, tool);
            }
            continue;
        }
        // The symbol's path must be set before New_Desk_Object("*") is called, because the object
        // is made with the class's standard symbol and gets its real name only afterwards.
        if (tool->class_entry)
            std::snprintf(DESKV.standard_symbol, sizeof DESKV.standard_symbol, "%s",
                          class_mask_path(tool->class_entry).c_str());
        DESKTOP_OBJECT* o = New_Desk_Object("*");
        if (!o) break;
        std::snprintf(o->name, sizeof o->name, "%s", tool->name);
        std::snprintf(o->display_name, sizeof o->display_name, "%s", tool->display_name);
        o->kind = DESK_KIND_DRAWER_PROGRAM;
        o->x = tool->x;
        o->y = tool->y;
        o->class_entry = tool->class_entry;
    }

    // Changes only the first entry with exactly this text, and only in the list; the new text
    // reaches the file with the next Write_Drawer.
    if (is_file(env("EXEC") + "\\Profilwart.exe"))
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->display_name, "Profile|C:PROFILE") == 0) {
                std::snprintf(o->display_name, sizeof o->display_name, "Profile|C:PROFILWART");
                break;
            }
}

// The list is emptied whether or not the file could be written. A caller that keeps the desktop
// running must therefore fill it again, as Close_Drawer does with Read_Desktop_Index.
int Write_Drawer() {
    int written = 0;
    if (FILE* f = std::fopen(plat_native(env("DRAM") + "\\DRAWER.DEF").c_str(), "wb")) {
        // The layout read_fields and read_text expect, for example: 5 40 60 PROFIL
        // «Profile|C:PROFILE». The marks allow blanks and the bar inside the text.
        for (const DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            std::fprintf(f, "%d %d %d %s  %c%s%c\n", o->kind, o->x, o->y, o->name, OPEN_MARK, o->display_name,
                         CLOSE_MARK);
        // The result of fclose counts because buffered output may fail only when it is flushed
        // there.
        written = std::fclose(f) == 0;
    }
    empty_folder_list();
    return written;
}

int Read_Drawer_Tool_Entry(FILE* file, int class_index) {
    // The loader calls while the class's entry is being made: it is not
    // yet counted.
    if (class_index < 0 || class_index >= PROGRAM_CLASS_MAX || class_index > Program_Class_Count) return 0;
    DrawerLine e;
    const int fields = read_fields(file, &e);
    if (fields != 4) return fields;
    // The class's folder, number and symbol file must already be filled in when the loader calls,
    // since class_mask_path reads them here.
    PROGRAM_CLASS* c = &Program_Class_Table[class_index];
    std::snprintf(DESKV.standard_symbol, sizeof DESKV.standard_symbol, "%s", class_mask_path(c).c_str());
    DESKTOP_OBJECT* o = New_Desk_Object("*");
    if (!o) return 4;
    // Made outside every folder list.
    Remove_Object_From_List(o);
    // The next field now serves as the link in Program_Tool_List, so it must not lead back into a
    // folder's list.
    o->next = nullptr;
    o->kind = DESK_KIND_DRAWER_PROGRAM;
    o->sub = 0;
    o->class_entry = c;
    o->x = int16_t(e.x);
    o->y = int16_t(e.y);
    std::snprintf(o->name, sizeof o->name, "%s", e.name);
    read_text(file, &e);
    std::snprintf(o->display_name, sizeof o->display_name, "%s", e.text);
    // Appended at the end through a pointer to the link, which needs no special case for an empty
    // list and keeps the tools in the order their classes were read.
    DESKTOP_OBJECT** tail = &Program_Tool_List;
    while (*tail) tail = &(*tail)->next;
    *tail = o;
    return 4;
}

// Leaves Program_Tool_List null, ready to be filled again. Until that has happened Read_Drawer
// would drop every program entry.
void Free_Program_Tools() {
    while (DESKTOP_OBJECT* o = Program_Tool_List) {
        Program_Tool_List = o->next;
        o->next = nullptr;
        Free_Desk_Object(o);
    }
}

namespace {

void deselect() {
    if (Active_Desk_Object) Deactivate_Cookie();
    Active_Desk_Object = nullptr;
}

void refuse(const char* key) {
    const std::string l3 = plat_utf8_to_cp850("Nur ein Programm aus EXEC mit einfachen");
    const std::string l4 = plat_utf8_to_cp850("Argumenten kann gestartet werden.");
    // The literal already holds the code page 850 byte for ü; the escape ends there because h is
    // no hexadecimal digit. The longer lines are converted from UTF-8 instead.
    const char* lines[] = {"Der Schubladeneintrag", key, "wird nicht ausgef\x81hrt:", l3.c_str(), l4.c_str()};
    Desk_Message(lines, 5);
}

// A batch file with one command, lines ending in CR LF.
bool write_batch(const std::string& path, const char* first, const char* command) {
    // Opened in binary mode so that CR LF is written exactly as given. A path without a folder,
    // like "#EXTERN.BAT", lands in the current folder.
    FILE* f = std::fopen(plat_native(path).c_str(), "wb");
    if (!f) return false;
    if (first) std::fprintf(f, "%s\r\n", first);
    std::fprintf(f, "%s\\%s \r\n", env("EXEC").c_str(), command);
    return std::fclose(f) == 0;
}

} // namespace

// Checks the program and its arguments by different rules: the name may hold only listed
// characters, the arguments only must not hold certain ones. Thus "LIST.EXE /A:1" passes if
// LIST.EXE is a file in EXEC, while "LIST.EXE A>B" and "SUB\LIST.EXE" are refused.
int Drawer_Command_Allowed(const char* command) {
    if (!command) return 0;
    const std::string c = command;
    const size_t space = c.find(' ');
    const std::string program = c.substr(0, space);
    // A command beginning with a blank has an empty program name and ends here. The two dot names
    // consist of permitted characters and need their own test.
    if (program.empty() || program == "." || program == "..") return 0;
    for (char ch : program)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.')) return 0;
    if (!is_file(env("EXEC") + "\\" + program)) return 0;
    if (space != std::string::npos)
        for (char ch : c.substr(space))
            if (std::strchr("&|<>^%;`$()!\"'*?[]{}~#\\\r\n\t", ch)) return 0;
    return 1;
}

// The entry's text is copied into key and what at the start, because Write_Drawer further down
// frees the entry itself. An entry without a bar has an empty key and is only deselected.
void Run_Drawer_Item() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    const char* bar = std::strchr(o->display_name, '|');
    const std::string key = bar ? bar + 1 : "";
    if (o->kind == DESK_KIND_DRAWER_PROGRAM && o->class_entry) {
        o->sub = o->class_entry->class_no;
        if (Drawer_Hooks.write_curob_file) Drawer_Hooks.write_curob_file(env("NAME").c_str(), " ", " ");
    }
    const std::string what = key.size() > 2 ? key.substr(2) : "";
    if (key.rfind("C:", 0) == 0) {
        // A tool that is already running is brought up by its window and not started a second
        // time. Only without a window is the command checked, and here it may have no arguments.
        if (QVE_HWND w = Find_Desk_Tool_Window(key.c_str())) {
            ShowQVEWindow(w, 4);
        } else if (Drawer_Command_Allowed(what.c_str()) && what.find(' ') == std::string::npos) {
            std::string path = env("EXEC") + "\\" + what;
            char* argv[] = {path.data(), nullptr};
            QVESpawnv(QVE_SPAWN_FORGET, argv[0], argv);
        } else {
            refuse(key.c_str());
        }
        deselect();
        QVESetEnv("TROVOBJ", "", 1);
        return;
    }
    const bool action = key.rfind("X:", 0) == 0, external = key.rfind("#:", 0) == 0;
    if (!action && !external) {
        deselect();
        QVESetEnv("TROVOBJ", "", 1);
        return;
    }
    if (!Drawer_Command_Allowed(what.c_str())) {
        refuse(key.c_str());
        deselect();
        return;
    }
    if (action) {
        // DRAW records whether the drawer was open, so that the next start can show it again. The
        // batch file comes before any saving: if it cannot be written, the desktop goes on
        // unchanged.
        if (!write_batch(env("HOME") + "\\ACTION.BAT", DESKV.drawer_open ? "SET DRAW=ON" : "SET DRAW=OFF",
                         what.c_str()))
            return;
    } else {
        int16_t queues = 0;
        const int busy = Drawer_Hooks.print_jobs_active ? Drawer_Hooks.print_jobs_active() : ActiveJobQueues(&queues);
        if (busy) {
            const std::string l1 = plat_utf8_to_cp850("Es werden zur Zeit noch Druckaufträge abgearbeitet!");
            const std::string l3 = plat_utf8_to_cp850("Die ausgewählte Funktion wird die");
            const char* lines[] = {l1.c_str(), "", l3.c_str(), "Ausgabe der Dokumente abbrechen.", "",
                                   "Wollen Sie das wirklich?"};
            const int yes =
                Drawer_Hooks.question ? Drawer_Hooks.question(lines, 6) : Desk_Ask(lines, 6, 0, 2, 4, -40, -8);
            // After a no nothing has been written and the entry is still selected.
            if (!yes) return;
        }
        if (!write_batch("#EXTERN.BAT", nullptr, what.c_str())) return;
    }
    // Drawer and desk state must be saved before the end, since End_Desktop does not return. From
    // here on the entry no longer exists if the drawer was open.
    if (DESKV.drawer_open) Write_Drawer();
    Save_Desk_State();
    if (Drawer_Hooks.end_desktop)
        Drawer_Hooks.end_desktop();
    else
        End_Desktop();
}

namespace {

// Saved while the drawer is shown.
std::string g_saved_title;
// Title and offsets of the folder beneath the drawer, set by Open_Drawer and valid until
// Close_Drawer puts them back.
int g_saved_scroll_x = 0, g_saved_scroll_y = 0;

// The icon is searched in the tool row under both names, since Toggle_Drawer_Cookie renames it;
// null when the row has none.
DESKTOP_OBJECT* drawer_icon() {
    for (DESKTOP_OBJECT* t = DESKV.tools; t; t = t->next)
        if (std::strcmp(t->name, "#DRAWER1") == 0 || std::strcmp(t->name, "#DRAWER2") == 0) return t;
    return nullptr;
}

std::string current_dir() {
    char here[4096];
    return getcwd(here, sizeof here) ? here : "";
}

} // namespace

void Toggle_Drawer_Cookie() {
    DESKTOP_OBJECT* t = drawer_icon();
    if (!t) return;
    const bool closed_icon = std::strcmp(t->name, "#DRAWER1") == 0;
    // Icon and flag must still agree. With #DRAWER1 and the flag at 0 the test is true == false
    // and the icon changes; once it is renamed, a second call before the flag follows returns
    // here.
    if (closed_icon == (DESKV.drawer_open != 0)) return;
    std::snprintf(t->name, sizeof t->name, "%s", closed_icon ? "#DRAWER2" : "#DRAWER1");
    // The new symbol into the icon's layers, as far as layers and numbers
    // last.
    if (FILE* f = std::fopen(plat_native(env("DATA") + "\\" + t->name + ".MSK").c_str(), "rb")) {
        for (MASK_LAYER* l = t->layers; l; l = l->next) {
            int colour;
            // Each layer in the file is a decimal colour followed by 256 hexadecimal words. Only
            // layers the icon already has are overwritten; none is added.
            if (std::fscanf(f, "%d", &colour) != 1) break;
            l->colour = colour;
            int i = 0;
            for (unsigned short w; i < 256 && std::fscanf(f, "%hx", &w) == 1; ++i) l->words[i] = w;
            if (i < 256) break;
        }
        std::fclose(f);
    }
    Draw_Desk_Object(t);
}

// The folder's index is written first, while its list and current folder are still in place,
// because Read_Drawer empties the list. Title and offsets are saved before they are replaced.
void Open_Drawer() {
    if (DESKV.drawer_open) return;
    msHdCu();
    Write_Desktop_Index(0);
    if (Drawer_Hooks.close_storage_panel) Drawer_Hooks.close_storage_panel();
    const std::string here = current_dir();
    g_saved_title = DESKV.display_path;
    std::string name = env("NAME");
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "%s's Schublade", name.c_str());
    g_saved_scroll_x = DESKV.scroll_x, g_saved_scroll_y = DESKV.scroll_y;
    DESKV.scroll_x = DESKV.scroll_y = 0;
    if (Drawer_Hooks.opening_animation) Drawer_Hooks.opening_animation(drawer_icon());
    // DATA must be the current folder while the entries are made, as their symbols are read from
    // there; the former folder is entered again at the end.
    if (chdir(plat_native(env("DATA")).c_str()) == 0) Read_Drawer();
    DESKV.layout_width = 800;
    DESKV.layout_height = 600;
    // The icon has to change before the flag does, or Toggle_Drawer_Cookie would take the icon as
    // already switched.
    Toggle_Drawer_Cookie();
    DESKV.drawer_open = 1;
    Refresh_Desk_Scrolling();
    Refresh_Desk();
    if (!here.empty()) (void)!chdir(here.c_str());
    msShCu();
}

void Close_Drawer() {
    if (!DESKV.drawer_open) return;
    // Writing also frees the drawer's entries, so it must come before the folder's own objects are
    // read into the same list.
    Write_Drawer();
    Read_Desktop_Index();
    Toggle_Drawer_Cookie();
    std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "%s", g_saved_title.c_str());
    DESKV.scroll_x = g_saved_scroll_x, DESKV.scroll_y = g_saved_scroll_y;
    if (Drawer_Hooks.open_storage_panel) Drawer_Hooks.open_storage_panel();
    DESKV.drawer_open = 0;
    Refresh_Desk_Scrolling();
    Refresh_Desk();
}

void Install_Drawer_Actions() {
    Install_Drawer_Reading();
    auto open = [] { return DESKV.drawer_open; };
    // The plus sign turns the lambda, which captures nothing, into the plain function pointer.
    // Both rows apply only while the drawer is open.
    Add_Desk_Action({0, "_CLOSEDRAWER", +open, Close_Drawer});
    Add_Desk_Action({24, nullptr, +open, Close_Drawer});
    // Until the desk tools' own runner is installed: the drawer icon opens
    // and closes the drawer, other entries run their items (the built-in
    // tools, named with '#', are not the drawer's).
    if (!Desk_Pointer_Hooks.run_cookie)
        Desk_Pointer_Hooks.run_cookie = [](DESKTOP_OBJECT* tool) {
            if (!tool) return;
            if (std::strcmp(tool->name, "#DRAWER1") == 0) {
                Open_Drawer();
            } else if (std::strcmp(tool->name, "#DRAWER2") == 0) {
                Close_Drawer();
            } else if (tool->name[0] != '#') {
                // Run_Drawer_Item has no parameter and takes its entry from Active_Desk_Object, so
                // the clicked tool must be made active first.
                Active_Desk_Object = tool;
                Run_Drawer_Item();
            }
        };
}

// Has to run before the registry is loaded. Otherwise Program_Tool_List stays empty and
// Read_Drawer removes all program entries. The count of fields read is not passed on.
void Install_Drawer_Reading() {
    Program_Registry_Hooks.drawer_tool = [](FILE* file, int entry) { Read_Drawer_Tool_Entry(file, entry); };
}
