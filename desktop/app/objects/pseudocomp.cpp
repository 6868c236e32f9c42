// Pseudo-components and print-list links. Folders and documents are
// opened through the platform with argument vectors, never a command
// line: a path from a shared project folder stays a path.
#include "pseudocomp.h"

#include "deskdelete.h"
#include "deskcreate.h"
#include "desk/deskdispatch.h"
#include "desk/deskpointer.h"
#include "namesheets.h"
#include "desk/deskdraw.h"
#include "base/desksheet.h"
#include "deskview.h"
#include "progreg.h"
#include "runinfo.h"

#include "plat/dialog.h"
#include "plat/path.h"
#include "plat/shellexec.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvekvlprint.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <deque>
#include <vector>

// Handles notes, folder links, the tool component with sub 902 and print lists on the desk: their
// menus, name sheets, opening and link files. Most functions take no object but work on
// Active_Desk_Object, so the hooks set it first, and the sheets clear it when they close.
// Install_Pseudo_Actions connects all this to the desk. A folder link keeps a bare path on the
// first line of its .PTH file, while a document link keeps its path between the bytes 0xAE and
// 0xAF; each form has its own reading and writing functions.
PSEUDO_HOOKS Pseudo_Hooks;

namespace {

std::string u(const char* utf8) { return plat_utf8_to_cp850(utf8); }

// Strips blanks only, not tabs or line ends, which undoes the padding of the sheet fields. "  ab "
// gives a = 2, b = 3 and so "ab"; a string of blanks gives "".
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The menus keep pointers to their texts for the program's life: a deque
// never moves what it holds.
char* keep(const std::string& s) {
    static std::deque<std::string> texts;
    texts.push_back(s);
    return texts.back().data();
}

// The text is converted and kept, but `key` is stored as the bare pointer, so it must be a literal
// or live as long as the menu.
QVE_MENUE_ITEM item(const char* utf8, const char* key, void (*fct)()) {
    QVE_MENUE_ITEM i{};
    i.text = keep(u(utf8));
    i.active = 1;
    i.data = const_cast<char*>(key);
    i.fct = fct;
    return i;
}

void show_print_list_v() { Show_Print_List(); }
void title_v() { Edit_Object_Title(); }
void notes_v() { Edit_Notes(); }
void link_v() { Edit_Pseudo_Component(); }
void open_v() { Open_Pseudo_Component(); }

// Builds the five menus at the first call; later calls return the same table. The positions are
// fixed, as callers pass them to Pseudo_Menu: 0 and 1 for print lists, 2 for sub 902, 3 for notes,
// 4 for folder links.
QVE_MENUE* menus() {
    static QVE_MENUE m[5];
    static QVE_MENUE_ITEM items[5][4];
    static bool built = false;
    if (built) return m;
    built = true;
    items[0][0] = item("Druckliste umbenennen", "_RUNCOOKIE", Rename_Print_List);
    items[0][1] = item("Druckliste einsehen, drucken", "_RUNCOOKIE", show_print_list_v);
    items[0][2] = item("Druckliste löschen", "_DEAKTIVATECOOKIE", Delete_Desk_Object);
    items[0][3] = item("Druckliste abwählen", "_DEAKTIVATECOOKIE", Deactivate_Cookie);
    items[1][0] = item("Druckliste einsehen, drucken", "_RUNCOOKIE", show_print_list_v);
    items[2][0] = item("Bezeichnung", " ", title_v);
    items[2][1] = item("bearbeiten", " ", Run_Auftakt_Tool);
    items[2][2] = item("löschen", " ", Delete_Desk_Object);
    items[3][0] = item("Bezeichnung", " ", title_v);
    items[3][1] = item("Notizen bearbeiten", " ", notes_v);
    items[3][2] = item("Notizen löschen", " ", Delete_Desk_Object);
    items[4][0] = item("Name + Verweis", " ", link_v);
    items[4][1] = item("Ordner öffnen", " ", open_v);
    items[4][2] = item("Link löschen", " ", Delete_Desk_Object);
    // Each count must equal the number of items filled above; the slots beyond it are zeroed and
    // have no text.
    const int counts[5] = {4, 1, 3, 3, 3};
    const int words[5] = {16, 16, 14, 14, 14};
    for (int i = 0; i < 5; ++i) {
        m[i].n = counts[i];
        m[i].reserved[0] = words[i];
        m[i].reserved[1] = 0;
        m[i].reserved[2] = 0;
        m[i].reserved[3] = 1;
        m[i].items = items[i];
    }
    return m;
}

// Returns the selected object if it has this kind, else null, so callers need one test for both
// nothing selected and the wrong kind.
DESKTOP_OBJECT* active_of(int kind) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    return o && o->kind == kind ? o : nullptr;
}

void deactivate(DESKTOP_OBJECT* o) {
    // The selection is dropped before drawing, so the object is redrawn as no longer active. If
    // another object has been selected meanwhile, that selection stays.
    if (Active_Desk_Object == o) Active_Desk_Object = nullptr;
    if (o) Draw_Desk_Object(o);
    pxFlsh();
}

// Where the user left the two sheets (centre), -1 before their first showing.
int g_title_cx = -1, g_title_cy = -1, g_link_cx = -1, g_link_cy = -1;

} // namespace

QVE_MENUE* Pseudo_Menu(int which) { return which >= 0 && which < 5 ? &menus()[which] : nullptr; }

// The cast turns negative numbers into huge ones, so one comparison covers both ends: 0, 1 and 2
// give 1, while -98 and 3 give 0.
int Is_Pseudo_Class(int class_no) { return unsigned(class_no) <= 2u ? 1 : 0; }

// Gives a symbol file for folder links (sub 1) and notes (sub 2) of the two kinds tested; null
// means that there is no special symbol.
const char* Pseudo_Symbol_File(const DESKTOP_OBJECT* o) {
    if (!o || (o->kind != 1 && o->kind != 11)) return nullptr;
    return o->sub == 1 ? "#LINK.MSK" : o->sub == 2 ? "#NOTES.MSK" : nullptr;
}

// Adds the fixed description of classes 0 to 2 to the view and returns 1. For another class it
// adds nothing and returns 0, so the caller can tell.
int Draw_Pseudo_Class_Text(int class_no, int view) {
    struct Line { int x, y; const char* text; };
    std::vector<Line> lines;
    if (class_no == 0)
        lines = {{25, 30, "Pseudo-Bauteil ohne"}, {25, 42, "Rechenfunktionalität"}};
    else if (class_no == 1)
        lines = {{15, 25, "Link auf einen frei wählbaren"}, {15, 35, "Windowsordner, der per"},
                 {15, 45, "Double-Click geöffnet wird."}};
    else if (class_no == 2)
        lines = {{15, 30, "benutzereigene"}, {15, 42, "Notizen"}};
    else
        return 0;
    for (const Line& l : lines) Add_View_Area_Text(view, l.x, l.y, u(l.text).c_str(), 0x1002, Nearest_RGB_Color(0, 0, 0), 0);
    return 1;
}

// `index` is a position in Program_Class_Table, not a class number; positions outside the table
// are ignored.
void Register_Auftakt_Menu(int index) {
    if (index >= 0 && index < Program_Class_Count) Program_Class_Table[index].context_menu = Pseudo_Menu(2);
}

int Show_Pseudo_Menu() {
    DESKTOP_OBJECT* o = active_of(DESK_KIND_COMPONENT);
    if (!o) return 0;
    // Translates the object's sub into a menu position. Other components give -1, and the result 0
    // tells the caller that no menu was shown.
    const int which = o->sub == 1 ? 4 : o->sub == 2 ? 3 : o->sub == 902 ? 2 : -1;
    if (which < 0) return 0;
    Menue_Manager(Pseudo_Menu(which));
    return 1;
}

void Show_Print_List_Menu() { Menue_Manager(Pseudo_Menu(1)); }

void Show_Print_List_Context_Menu() { Menue_Manager(Pseudo_Menu(0)); }

int Edit_Pseudo_Component() {
    DESKTOP_OBJECT* o = active_of(DESK_KIND_COMPONENT);
    if (!o) return 0;
    if (o->sub == 1) return Edit_Link_Folder();
    // Notes and the tool component have just a name to edit; folder links above also have a path.
    if (o->sub == 2 || o->sub == 902) return Edit_Object_Title();
    return 0;
}

void Read_Link_Folder(const DESKTOP_OBJECT* o, char* path, int size) {
    // The default stands when there is no object, no file or an empty file. A file whose first
    // line is blank replaces it with an empty path.
    std::snprintf(path, size_t(size), "C:\\");
    if (!o) return;
    FILE* f = std::fopen(plat_native(std::string(o->name) + ".PTH").c_str(), "rb");
    if (!f) return;
    char line[262] = "";
    if (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = 0;
        std::snprintf(path, size_t(size), "%s", line);
    }
    std::fclose(f);
}

int Open_Pseudo_Component() {
    DESKTOP_OBJECT* o = active_of(DESK_KIND_COMPONENT);
    if (!o) return 0;
    // Returns 0 when no component is selected. For the folder link and other subs the result is 1
    // even if nothing could be opened.
    if (o->sub == 2) return Edit_Notes();
    if (o->sub != 1) return 1;
    FILE* f = std::fopen(plat_native(std::string(o->name) + ".PTH").c_str(), "rb");
    if (!f) return 1;
    char line[262] = "";
    const bool got = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!got) return 1;
    line[std::strcspn(line, "\r\n")] = 0;
    const std::string folder = trim(line);
    // Only an existing folder is opened, as one argument of the opener.
    std::string native;
    struct stat st;
    // The order matters: the path must convert before stat can look at it, and st_mode is valid
    // only after stat has succeeded.
    if (folder.empty() || plat_path_to_native(folder, native) != PLAT_PATH_OK || stat(native.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return 1;
    std::string opener = "xdg-open";
    char* argv[] = {opener.data(), native.data(), nullptr};
    QVESpawnv(QVE_SPAWN_FORGET, argv[0], argv);
    return 1;
}

// Starts the editor with the object's .TXB file and its display name as arguments and does not
// wait for it. The strings are local copies because argv needs writable characters.
int Edit_Notes() {
    DESKTOP_OBJECT* o = active_of(DESK_KIND_COMPONENT);
    if (!o) return 0;
    const char* exec = QVEGetEnv("EXEC");
    std::string program = std::string(exec ? exec : "") + "\\Blattwerk.EXE";
    std::string notes = std::string(o->name) + ".TXB";
    std::string shown = o->display_name;
    char* argv[] = {program.data(), notes.data(), shown.data(), nullptr};
    QVESpawnv(QVE_SPAWN_FORGET, argv[0], argv);
    return 1;
}

void Run_Auftakt_Tool() {
    DESKTOP_OBJECT* o = active_of(DESK_KIND_COMPONENT);
    if (!o || o->sub != 902 || !o->class_entry) return;
    // Set before the hook runs, so that the menu entry's code finds its data there. It is set even
    // when no hook is installed.
    MENUE_EXEC_DATA = o->class_entry->default_service;
    if (Pseudo_Hooks.run_menu_entry && o->class_entry->default_service)
        Pseudo_Hooks.run_menu_entry(o->class_entry->default_service);
    // Uses up the double click that may have led here, so it does not trigger something else.
    DOUBLE_CLICK = 0;
}

void Apply_Object_Title(const char* text) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    // Erased while display_name still holds the old text, as that is what stands on the desk. The
    // object is not drawn again here; the sheets do that through deactivate.
    Erase_Desk_Object(o);
    std::snprintf(o->display_name, sizeof o->display_name, "%s", trim(text ? text : "").c_str());
    Write_Object_Description(o);
}

void Apply_Link_Folder(const char* name, const char* path) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    Apply_Object_Title(name);
    // "wb" replaces the old path, and the trimmed text is written without a line end, which the
    // readers accept. If the file cannot be opened, the new name still stands.
    if (FILE* f = std::fopen(plat_native(std::string(o->name) + ".PTH").c_str(), "wb")) {
        const std::string p = trim(path ? path : "");
        std::fwrite(p.data(), 1, p.size(), f);
        std::fclose(f);
    }
}

int Edit_Object_Title() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return 1;
    enum { W = 342, H = 119, CONFIRM = 1, CANCEL = 2 };
    char text[33];
    // Pads the name with blanks to the full 32 characters of the field; Apply_Object_Title trims
    // them off again.
    std::snprintf(text, sizeof text, "%-32.32s", o->display_name);
    const int update = pxBuff(-1);
    // Negative means not shown yet, so the sheet starts in the middle of the screen. The centre is
    // kept rather than a corner: with 400 the sheet runs from x1 = 229 to x2 = 570.
    if (g_title_cx < 0) g_title_cx = NPIXEL_X / 2, g_title_cy = NPIXEL_Y / 2;
    int x1 = g_title_cx - W / 2, y1 = g_title_cy - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
    // The frame goes in by address and may come back changed, so the positions below are all taken
    // from x1, y1 and y2 after this call.
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Bezeichnung", 16, 1);
    Draw_Funny_Text_to_PS(x1 + 22, y1 + 66, "Bezeichnung", 2, DESK_LABEL_TEXT);
    const int field = Add_Text_to_PS(x1 + 105, y1 + 53, 25, 1, 0, text);
    Set_Text_Button_to_ScrollMode(field, 32);
    Add_Single_Button_to_PS(x1 + 17, y2 - 28, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 158, y2 - 28, 1, 0, nullptr, "NOTES");
    Add_Single_Button_to_PS(x1 + 299, y2 - 28, 1, CONFIRM, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(CANCEL);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int code;
    // Stays in the sheet until it is confirmed, cancelled or ended by a negative code, which
    // counts as cancelled.
    do code = Edit_Desk_Sheet(CANCEL);
    while (code != CANCEL && code != CONFIRM && code >= 0);
    g_title_cx += dx, g_title_cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    // The sheet edits `text` in place. The name is applied before deactivate redraws the object,
    // so the new name is what appears; after a cancel the old one is simply redrawn.
    if (code == CONFIRM) Apply_Object_Title(text);
    deactivate(o);
    return 1;
}

// Runs the folder dialog as a separate process that leaves its answer in a file. `path` is both
// the starting folder and the result, and is overwritten only on success, so a cancelled dialog
// keeps the caller's text.
int Browse_Folder(const char* title, char* path, int size) {
    PLAT_FILE_DIALOG d;
    d.flags = PLAT_FD_FOLDER;
    d.title = title ? title : "";
    d.folder = path ? path : "";
    const char* temp = QVEGetEnv("TEMP");
    const std::string answer = plat_dialog_answer_file(temp ? temp : "");
    std::vector<std::string> argv;
    if (answer.empty() || !plat_file_dialog_argv(d, answer, argv)) return 0;
    // These pointers refer to the strings in argv, which must not change until the call below has
    // returned. The list has to end with a null pointer.
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // Waits for the dialog to end, since the answer file is read right after.
    QVESpawnv(QVE_SPAWN_WAIT, args[0], args.data());
    std::string chosen;
    const int r = plat_file_dialog_answer(answer, chosen);
    // Removed before the result is tested, so that a cancelled dialog leaves no file behind
    // either.
    std::remove(plat_native(answer).c_str());
    if (r != 1) return 0;
    std::snprintf(path, size_t(size), "%s", chosen.c_str());
    return 1;
}

int Edit_Link_Folder() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return 1;
    enum { W = 342, H = 194, CONFIRM = 1, CANCEL = 2, BROWSE = 3 };
    char name[33], path[261];
    std::snprintf(name, sizeof name, "%-32.32s", o->display_name);
    char read[261];
    Read_Link_Folder(o, read, sizeof read);
    // Padded to the 260 characters of the path field, as the name is to 32; Apply_Link_Folder
    // trims both.
    std::snprintf(path, sizeof path, "%-260.260s", read);
    const int update = pxBuff(-1);
    if (g_link_cx < 0) g_link_cx = NPIXEL_X / 2, g_link_cy = NPIXEL_Y / 2;
    int x1 = g_link_cx - W / 2, y1 = g_link_cy - H / 2, x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Name und Verweis", 16, 1);
    Draw_Funny_Text_to_PS(x1 + 22, y1 + 66, "Bezeichnung", 2, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 22, y1 + 112, u("Verzeichnis, das geöffnet werden soll").c_str(), 2, DESK_LABEL_TEXT);
    const int field = Add_Text_to_PS(x1 + 105, y1 + 53, 25, 1, 0, name);
    Set_Text_Button_to_ScrollMode(field, 32);
    const int browse = Add_HTMLStyle_Button_to_PS(x1 + 21, y1 + 121, x1 + 83, y1 + 158, 1, BROWSE, nullptr, nullptr);
    Set_Comment_to_Button_PS(browse, "mit Explorer suchen");
    // The picture lies 3 pixels inside the browse button on each side: 24 to 80 within 21 to 83,
    // and 124 to 155 within 121 to 158.
    pxDrawTransparentDIB("expl_but.bmp", x1 + 24, y1 + 124, x1 + 80, y1 + 155, 0, PX_COLOR(0x80000000), 255, 0, 0);
    const int path_field = Add_Text_to_PS(x1 + 49, y1 + 122, 32, 1, 0, path);
    Set_Text_Button_to_ScrollMode(path_field, 260);
    Add_Single_Button_to_PS(x1 + 17, y1 + 166, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 158, y1 + 166, 1, 0, nullptr, "EXLINK");
    Add_Single_Button_to_PS(x1 + 299, y1 + 166, 1, CONFIRM, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(CANCEL);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    msStCu(x1 + 25, y1 + 174);
    int code;
    for (;;) {
        code = Edit_Desk_Sheet(CANCEL);
        if (code == CANCEL || code == CONFIRM || code < 0) break;
        if (code == BROWSE) {
            // The field's padding must go before the path can serve as a starting folder. A chosen
            // folder is padded again, since `path` is the buffer bound to the field; the sheet
            // stays open.
            std::string start = trim(path);
            char chosen[261];
            std::snprintf(chosen, sizeof chosen, "%s", start.c_str());
            if (Browse_Folder("Verzeichnis suchen", chosen, sizeof chosen))
                std::snprintf(path, sizeof path, "%-260.260s", chosen);
            Change_Activity_PS(path_field, 1);
        }
    }
    g_link_cx += dx, g_link_cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    // Applied before deactivate, which draws the object with its new name.
    if (code == CONFIRM) Apply_Link_Folder(name, path);
    deactivate(o);
    return 1;
}

void Rename_Print_List() {
    DESKTOP_OBJECT* o = active_of(DESK_KIND_PRINT_LIST);
    if (!o) return;
    // A print list with sub 1 is a link to a document and is edited through the hook; without the
    // hook nothing happens.
    if (o->sub == 1) {
        if (Pseudo_Hooks.edit_link_object) Pseudo_Hooks.edit_link_object(0);
        return;
    }
    Edit_Object_Title();
}

void Show_Print_List() {
    DESKTOP_OBJECT* o = active_of(DESK_KIND_PRINT_LIST);
    if (!o) return;
    const std::string base = o->name;
    // Two ways out: a document link (sub 1) is opened through the platform, any other print list
    // is printed from its .kvl file.
    if (o->sub == 1) {
        // The link sheet's file: the path in the Windows code page between
        // 0xAE and 0xAF, read back as a system path.
        std::string doc;
        if (!Read_Link_Path("", o->name, &doc)) return;
        doc = trim(doc);
        if (doc.empty()) return;
        // Only an existing document the platform does not refuse (no
        // programs, scripts or desktop entries) is opened.
        std::string native;
        if (plat_path_to_native(doc, native) != PLAT_PATH_OK) return;
        plat_shell_open(native.c_str());
        return;
    }
    std::string texts[5];
    // Up to five lines describe the project. If the file or some of its lines are missing, the
    // remaining texts stay empty.
    if (FILE* f = std::fopen(plat_native(base + "prog.def").c_str(), "rb")) {
        char line[80];
        for (int i = 0; i < 5 && std::fgets(line, sizeof line, f); ++i) {
            line[std::strcspn(line, "\r\n")] = 0;
            texts[i] = line;
        }
        std::fclose(f);
    }
    // Without a first line the project text comes from the hook, or else from the display path.
    if (texts[0].empty()) {
        char text[100] = "";
        if (Pseudo_Hooks.object_text) {
            Pseudo_Hooks.object_text(text, sizeof text);
        } else {
            const std::string shown = DESKV.display_path;
            // The part after the last 0x1A is used: "A", 0x1A, " B" gives "B". Without that byte
            // the whole path is taken.
            const size_t sep = shown.rfind('\x1a');
            std::snprintf(text, sizeof text, "%s", trim(sep == std::string::npos ? shown : shown.substr(sep + 1)).c_str());
        }
        texts[0] = text;
    }
    const std::string list = base + ".kvl";
    const char* names[] = {list.c_str()};
    // Holds pointers into `texts`, which must therefore live until the print call returns.
    const KVL_PROJECT_INFO project{texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(),
                                   texts[4].c_str()};
    Quick_KVL_Files_Print_Ex2(o->display_name, names, nullptr, 1, &project, 8);
}

void Install_Pseudo_Actions() {
    // The conditions under which the actions below apply. Action 23 is registered twice, which
    // works because an object cannot be a component and a print list at once.
    auto print_list = [] { return Active_Desk_Object && Active_Desk_Object->kind == DESK_KIND_PRINT_LIST ? 1 : 0; };
    auto pseudo = [] {
        const DESKTOP_OBJECT* o = Active_Desk_Object;
        return o && o->kind == DESK_KIND_COMPONENT && (o->sub == 1 || o->sub == 2 || o->sub == 902) ? 1 : 0;
    };
    Add_Desk_Action({17, nullptr, +pseudo, +[] { Open_Pseudo_Component(); }});
    Add_Desk_Action({23, nullptr, +pseudo, +[] { Edit_Pseudo_Component(); }});
    Add_Desk_Action({0, "_DEAKTIVATECOOKIE", +print_list, Deactivate_Cookie});
    // The print button and the eleventh button on a linked print list.
    Add_Desk_Action({18, nullptr, +print_list, Show_Print_List_Menu});
    Add_Desk_Action({23, nullptr, +print_list, Rename_Print_List});
    Desk_Pointer_Hooks.pseudo_component_action = [](DESKTOP_OBJECT* o) {
        // Open_Pseudo_Component works on the selected object, so the one passed in is selected
        // first; the hooks below do the same. The result 0 tells the caller that the object is not
        // a folder link or a note.
        Active_Desk_Object = o;
        return o && (o->sub == 1 || o->sub == 2) ? Open_Pseudo_Component() : 0;
    };
    Desk_Pointer_Hooks.pseudo_name_sheet = [](DESKTOP_OBJECT* o) {
        Active_Desk_Object = o;
        Edit_Pseudo_Component();
    };
    Desk_Pointer_Hooks.open_document_link = [](DESKTOP_OBJECT* o) {
        Active_Desk_Object = o;
        Show_Print_List();
    };
    // Copies the hook assigned above, so this line and the one for Desk_Create_Hooks must come
    // after that assignment.
    Name_Sheet_Hooks.pseudo_name_sheet = Desk_Pointer_Hooks.pseudo_name_sheet;
    // The pseudo classes' context menus, and the Auftakt class's, as the
    // registry builds them.
    Program_Registry_Hooks.pseudo_classes_added = [] {
        // Searched by class number, because a class's position in the table is not its number.
        for (int i = 0; i < Program_Class_Count; ++i) {
            if (Program_Class_Table[i].class_no == 1) Program_Class_Table[i].context_menu = Pseudo_Menu(4);
            if (Program_Class_Table[i].class_no == 2) Program_Class_Table[i].context_menu = Pseudo_Menu(3);
        }
    };
    Program_Registry_Hooks.auftakt_class = Register_Auftakt_Menu;
    Desk_Create_Hooks.pseudo_sheet = Desk_Pointer_Hooks.pseudo_name_sheet;
}

// ---- Link files ------------------------------------------------------------------

namespace {

// The link file <name>.PTH of a folder ("" the current folder), native.
std::string link_file(const char* folder, const char* name) {
    std::string f = folder ? folder : "";
    // Adds a separator only where one is missing: "C:\P" and "C:\P\" both lead to "C:\P\name.PTH".
    // An empty folder stays empty, as a backslash would turn it into the root.
    if (!f.empty() && f.back() != '\\' && f.back() != '/') f += '\\';
    return plat_native(f + name + ".PTH");
}

} // namespace

int Read_Link_Path(const char* folder, const char* name, std::string* path) {
    if (!name) return 0;
    // The platform finds the file whatever the case of its name (a PDF
    // link's reader asks for ".pth").
    FILE* f = std::fopen(link_file(folder, name).c_str(), "rb");
    if (!f) return 0;
    std::string text;
    char block[512];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0 && text.size() < 4096) text.append(block, n);
    std::fclose(f);
    // The path lies between the first 0xAE and the next 0xAF. For 0xAE, C:\a.pdf, 0xAF the
    // positions are 0 and 9, which leaves 8 characters.
    const size_t a = text.find('\xAE');
    const size_t b = a == std::string::npos ? a : text.find('\xAF', a + 1);
    // Fails when either byte is missing. Two bytes with nothing between them count as a valid,
    // empty path.
    if (b == std::string::npos) return 0;
    // `path` may be null, which merely tests whether a valid link file exists.
    if (path) *path = plat_cp1252_to_cp850(text.substr(a + 1, b - a - 1));
    return 1;
}

int Write_Link_Path(const char* folder, const char* name, const char* path) {
    if (!name) return 0;
    const std::string target = link_file(folder, name);
    // Written under a second name and renamed at the end, so an existing link file stays whole if
    // writing fails.
    const std::string temp = target + ".new";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return 0;
    const std::string text = "\xAE" + plat_cp850_to_cp1252(Desk_Trimmed(path)) + "\xAF\n";
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write, and its result
    // counts because buffered data may be written only then. The rename is reached only if both
    // succeeded; otherwise the temporary file is removed.
    if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    return 1;
}
