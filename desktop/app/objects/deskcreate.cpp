// Creating, pasting and moving desk objects. A new object gets the first
// free name and the next id (written to MAXOID.NUM at once), its files
// and description, then the user places it; the folder's #DESKTOP follows
// at the end of every operation.
#include "deskcreate.h"

#include "catwalk.h"
#include "deskconf.h"
#include "deskcopy.h"
#include "deskdata.h"
#include "deskdelete.h"
#include "desk/deskdispatch.h"
#include "desk/deskdraw.h"
#include "deskhist.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "deskmsg.h"
#include "desk/deskpointer.h"
#include "deskstate.h"
#include "deskview.h"
#include "namesheets.h"
#include "probsheet.h"
#include "templates.h"
#include "progreg.h"
#include "runinfo.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qvedatapath.h"
#include "qveenv.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvetoolbusy.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

// Creates, pastes and moves objects of the open folder and builds the menus of a component.
// Creating runs from the space check over name, object, id and placement to the description and
// the folder index; pasting copies the files first and then lets the move code place the new
// object. Sheets, menus and moves take their object from Active_Desk_Object, so it has to be set
// before they are called. Desk_Create_Hooks can replace or supply single steps, and the last
// function ties the operations to the desk's buttons, keys and pointer.
DESK_CREATE_HOOKS Desk_Create_Hooks;

namespace {

// Converts UTF-8 literals only. Texts already written with code page 850 bytes, such as \x81 for
// ü, go to the message as they are; passing them through here as well would garble them.
std::string u(const char* utf8) { return plat_utf8_to_cp850(utf8); }

void say(const std::vector<std::string>& lines) { Desk_Message(lines); }

// Gives -1 when the file system cannot be asked, which the caller treats like a full disk. The
// factors are turned into double before multiplying, so the product cannot overflow an integer
// type.
double free_bytes(const char* folder) {
    if (Desk_Create_Hooks.free_bytes) return Desk_Create_Hooks.free_bytes(folder);
    struct statvfs vfs;
    if (statvfs(plat_native(folder).c_str(), &vfs) != 0) return -1;
    return double(vfs.f_bavail) * double(vfs.f_frsize);
}

// The user's drop of the object's outline, in layout coordinates.
int place(DESKTOP_OBJECT* o, int start_x, int start_y, int* lx, int* ly, int* on_panel) {
    // The start point is in screen coordinates and is also what the hook or the drag gets as its
    // first value. Only the hook can report a cancelled placement; after a drag the result is
    // always 1.
    int x = start_x, y = start_y;
    if (Desk_Create_Hooks.place) {
        if (!Desk_Create_Hooks.place(o, &x, &y)) return 0;
    } else {
        msStCu(x, y);
        Drag_Object_Outline(on_panel ? -o->width : o->width, o->height, &x, &y);
    }
    // Only x decides, with the left edge inside and the right edge outside. A caller that passes
    // no on_panel gets an ordinary desk position even for a drop over the panel.
    if (on_panel) *on_panel = DESKV.panel_open && x >= DESKV.panel_left && x < DESKV.panel_right;
    *lx = x + DESKV.scroll_x - DESKV.left;
    *ly = y + DESKV.scroll_y - DESKV.top;
    return 1;
}

// The right edge is checked before the left, so a layout narrower than the object ends at 0 and
// not at a negative x. With layout width 1000 and object width 64, a drop at 950 reaches the limit
// 931 and is set to 930. The layout is fitted last because that needs the final position.
void store_position(DESKTOP_OBJECT* o, int lx, int ly) {
    // Not past the layout's right edge.
    if (lx >= DESKV.layout_width - o->width - 5) lx = DESKV.layout_width - o->width - 6;
    if (lx < 0) lx = 0;
    if (ly < 0) ly = 0;
    o->x = int16_t(lx);
    o->y = int16_t(ly);
    Fit_Desk_Layout(o);
}

// The symbol file of a new component: a picture symbol copied byte for
// byte, layers written as the desk reads them.
void write_symbol_file(const DESKTOP_OBJECT* o) {
    // The name is relative, so the file lands in the current directory, which has to be the open
    // folder at this point.
    const std::string target = plat_native(std::string(o->name) + ".MSK");
    // Without layers there is nothing to write out, so such an object gets the standard symbol's
    // file too. If that file cannot be opened, no target is created.
    if (o->picture == 1 || !o->layers) {
        FILE* in = std::fopen(plat_native(DESKV.standard_symbol).c_str(), "rb");
        if (!in) return;
        if (FILE* out = std::fopen(target.c_str(), "wb")) {
            char block[8192];
            size_t n;
            while ((n = std::fread(block, 1, sizeof block, in)) > 0) std::fwrite(block, 1, n, out);
            std::fclose(out);
        }
        std::fclose(in);
        return;
    }
    FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) return;
    // Each layer is its colour number on a line of its own, followed by 256 words in hexadecimal
    // separated by blanks.
    for (const MASK_LAYER* l = o->layers; l; l = l->next) {
        std::fprintf(out, "\n%d\n", int(l->colour));
        for (int i = 0; i < 256; ++i) std::fprintf(out, "%hx ", l->words[i]);
    }
    std::fclose(out);
}

// The last registry entry with the number.
PROGRAM_CLASS* last_entry_of(int class_no) {
    // The loop runs on after a hit, so with class numbers 101, 205, 101 the third entry is
    // returned; null means the number is not registered.
    PROGRAM_CLASS* found = nullptr;
    for (int i = 0; i < Program_Class_Count; ++i)
        if (Program_Class_Table[i].class_no == class_no) found = &Program_Class_Table[i];
    return found;
}

// Accepts null and classes without a default service, so callers can pass an object's class entry
// unchecked.
bool is_details(const PROGRAM_CLASS* c) {
    return c && c->default_service && std::strcmp(c->default_service->program, "DETAILS") == 0;
}

} // namespace

// Exactly 1000000 bytes is still too little. An unknown amount, -1, is refused as well and shown
// as 0 bytes.
int Check_Free_Space() {
    const double bytes = free_bytes(DESKV.folder_path);
    if (bytes > 1000000.0) return 1;
    // A folder path such as D:\PROJ gives D; a path without a drive letter is reported as C.
    char drive = DESKV.folder_path[1] == ':' ? DESKV.folder_path[0] : 'C';
    char line[96];
    std::snprintf(line, sizeof line, "%.0f Byte freier Speicher auf Laufwerk %c:", bytes < 0 ? 0.0 : bytes, drive);
    say({"", line, "", u("Die zur Zeit verfügbare Plattenkapazität"), u("ist zu klein, um die ausgewählte Funktion"),
         u("ausführen zu können")});
    return 0;
}

void New_Project_Menu() {
    if (!Check_Free_Space()) return;
    char name[5];
    // Nothing has been created up to here, so a failed check or a missing free name leaves the
    // folder as it was.
    if (!Find_Free_Object_Name(name)) return;
    DESKTOP_OBJECT* o = New_Desk_Object("!");
    if (!o) return;
    std::snprintf(o->name, sizeof o->name, "%s", name);
    o->kind = DESK_KIND_FOLDER;
    o->sub = 1;
    o->id = int32_t(Next_Object_Id());
    std::snprintf(o->display_name, sizeof o->display_name, "Projekt");
    mkdir(plat_native(name).c_str(), 0777);
    // Opening for writing and closing at once gives the new project an empty index of its own.
    if (FILE* f = std::fopen(plat_native(std::string(name) + "\\#DESKTOP").c_str(), "w")) std::fclose(f);
    int lx = 100, ly = 100;
    // A cancelled placement does not undo the project: it keeps the position it was created with
    // and is still drawn, described and indexed.
    if (place(o, DESKV.left + 100, DESKV.top + 100, &lx, &ly, nullptr)) store_position(o, lx, ly);
    Draw_Desk_Object(o);
    Write_Object_Description(o);
    // The properties sheet gets no argument, so the new project must be the active object before
    // the sheet opens. The index is written after it and so takes in what was entered.
    Active_Desk_Object = o;
    if (Desk_Create_Hooks.project_sheet)
        Desk_Create_Hooks.project_sheet();
    else
        Project_Properties_Sheet();
    Write_Desktop_Index(1);
}

void New_Component() {
    if (!Check_Free_Space()) return;
    char text[33] = "";
    // The chooser returns a class number from 0 up, -99 for an external object or -98 for a print
    // list; every other negative value ends the function before anything is created. It also fills
    // text, which becomes the display name.
    const int chosen = Desk_Create_Hooks.choose_class ? Desk_Create_Hooks.choose_class(text) : Choose_New_Object_Class(text);
    int kind, sub;
    PROGRAM_CLASS* entry = nullptr;
    if (chosen >= 0)
        kind = DESK_KIND_COMPONENT, sub = chosen, entry = last_entry_of(chosen);
    else if (chosen == -99)
        kind = DESK_KIND_EXTERNAL, sub = 0;
    else if (chosen == -98)
        kind = DESK_KIND_PRINT_LIST, sub = 1;
    else
        return;
    char name[5];
    if (!Find_Free_Object_Name(name)) return;
    DESKTOP_OBJECT* o = New_Desk_Object("*");
    if (!o) return;
    std::snprintf(o->name, sizeof o->name, "%s", name);
    o->kind = int16_t(kind);
    o->sub = int16_t(sub);
    o->class_entry = entry;
    o->id = int32_t(Next_Object_Id());
    std::snprintf(o->display_name, sizeof o->display_name, "%s", text);
    // Needs the object's name and symbol data, so it comes after both are set.
    write_symbol_file(o);
    Write_Max_Oid();
    int lx = 100, ly = 100;
    if (place(o, 100, 100, &lx, &ly, nullptr)) store_position(o, lx, ly);
    Active_Desk_Object = o;
    // External objects and print lists have no program class: they get the link editor instead of
    // a name sheet, and no history entry.
    if (kind != DESK_KIND_COMPONENT) {
        if (Desk_Create_Hooks.edit_link_object) Desk_Create_Hooks.edit_link_object(1);
    } else {
        if (Is_Pseudo_Component(o) || o->sub == 902) {
            if (Desk_Create_Hooks.pseudo_sheet) Desk_Create_Hooks.pseudo_sheet(o);
        } else {
            // Components of class 0 and those whose default service is DETAILS are named without
            // the template choice; all others get 1.
            const int with_template = is_details(entry) || sub == 0 ? 0 : 1;
            if (Desk_Create_Hooks.component_sheet)
                Desk_Create_Hooks.component_sheet(with_template);
            else
                Component_Name_Sheet(with_template);
        }
        // Built after the sheet, so a display name changed there is the one that enters the
        // history.
        const std::string entry_text = "als " + std::string(o->display_name) + " erzeugt";
        Write_History_Entry(o->name, entry_text.c_str(), 1);
    }
    Active_Desk_Object = nullptr;
    Draw_Desk_Object(o);
    Write_Object_Description(o);
    Write_Desktop_Index(1);
}

void Paste_Component() {
    if (!Copy_Is_Marked()) return;
    if (!Check_Free_Space()) return;
    char name[5];
    if (!Find_Free_Object_Name(name)) return;
    // The source's folder and name from the mark.
    const std::string source = Copy_Mark.path;
    // Splits at the last separator of either kind: D:\PROJ\AAAA gives the folder D:\PROJ and the
    // name AAAA. A mark without a separator is looked for in the current directory.
    const size_t cut = source.find_last_of("\\/");
    const std::string src_folder = cut == std::string::npos ? "." : source.substr(0, cut);
    const std::string src_name = cut == std::string::npos ? source : source.substr(cut + 1);
    // Built from the full folder path because the current directory changes to the source's folder
    // during the walk.
    const std::string prefix = std::string(DESKV.folder_path) + "\\" + name;
    std::snprintf(Copy_Target_Prefix, sizeof Copy_Target_Prefix, "%s", prefix.c_str());
    // Error flag and progress are shared with the copy code, so both are reset before the first
    // file is copied. A bar of -1 means that no bar exists.
    Copy_Error_Flag = 0;
    Copy_Progress = COPY_PROGRESS{0, 0, 0, -1};
    // A source whose symbol cannot be read is gone (or unreadable): no copy.
    if (!Copy_Component_File((source + ".MSK").c_str(), 0) || Copy_Error_Flag) {
        say({"Die Kopie kann nicht", "erzeugt werden!"});
        return;
    }
    // Without a class entry the number of categories is 0, so both walks below do nothing and the
    // symbol is the only file copied.
    PROGRAM_CLASS* entry = Copy_Mark.class_entry;
    const int class_no = entry ? entry->class_no : 0;
    const int categories = entry ? entry->category_count : 0;
    const uint16_t chosen = Copy_Mark.categories;
    // The walk works on the source's own folder; the targets are absolute.
    char here[4096];
    const bool have_here = getcwd(here, sizeof here) != nullptr;
    // The walk takes an object, but the source is not loaded here, so a temporary one carries just
    // the source's name; its other fields stay zero.
    DESKTOP_OBJECT walker{};
    std::snprintf(walker.name, sizeof walker.name, "%s", src_name.c_str());
    Connect_Copy_Action();
    Copy_Cad_Flag = 0;
    const bool strip = Open_Progress_Strip("Bauteil kopieren") != 0;
    if (strip) Copy_Progress.bar = Step_Progress_Strip(250);
    const bool in_source = chdir(plat_native(src_folder).c_str()) == 0;
    if (in_source) {
        // Two walks over the same categories: the first adds up the bytes so that the progress has
        // its total, the second copies. The sum has 64 bits because each category alone can fill
        // 32.
        int64_t total = 0;
        for (int c = 0; c < categories && c < 16; ++c) {
            if (!(chosen & (1u << c))) continue;
            int32_t bytes = 0, count = 0;
            Walk_Category_Files(class_no, c, (Copy_Mark.compressed_mask >> c) & 1, CATWALK_COUNT, &walker,
                                Copy_Mark.id, &bytes, &count);
            total += bytes;
        }
        Copy_Progress.total = total;
        Copy_Progress.flag = 1;
        // Bit c of each mask stands for category c, and a mask has 16 bits, hence the limit. With
        // chosen 0x0005, compressed mask 0x0004 and three categories, category 0 is walked as
        // uncompressed, 1 is skipped and 2 is walked as compressed.
        for (int c = 0; c < categories && c < 16; ++c) {
            if (!(chosen & (1u << c))) continue;
            int32_t bytes = 0, count = 0;
            Walk_Category_Files(class_no, c, (Copy_Mark.compressed_mask >> c) & 1, CATWALK_COPY, &walker,
                                Copy_Mark.id, &bytes, &count);
        }
        // Back to the open folder before the object is made, since names and files from here on
        // are relative to it.
        if (have_here) (void)!chdir(here);
    }
    Copy_Progress.flag = 0;
    // An incomplete copy is only reported. The object is still created below, with whatever files
    // arrived.
    if (!in_source || Copy_Error_Flag)
        say({"Vermutlich aus Gr\x81nden fehlender", u("Speicherkapazität konnte das"), u("Einfügen des Objektes nicht"),
             u("komplett durchgeführt werden")});
    if (strip) {
        if (Copy_Progress.bar >= 0) Remove_Progress_Bar(Copy_Progress.bar);
        Close_Progress_Strip();
    }
    Copy_Progress.bar = -1;
    Forget_Folder_Listings();

    // By now the files lie under the new name, so the object is made from that name and not from
    // the "*" used for a fresh component.
    DESKTOP_OBJECT* o = New_Desk_Object(name);
    if (!o) return;
    std::snprintf(o->name, sizeof o->name, "%s", name);
    o->kind = DESK_KIND_COMPONENT;
    o->x = o->y = 100;
    o->sub = int16_t(class_no);
    o->class_entry = entry;
    // Only categories that were copied may keep their marks: a compressed mask of 0x0006 with
    // chosen 0x0003 leaves 0x0002.
    o->compressed_mask = Copy_Mark.compressed_mask & chosen;
    o->changed_mask = Copy_Mark.changed_mask & chosen;
    o->state = 0;
    o->id = int32_t(Next_Object_Id());
    std::snprintf(o->display_name, sizeof o->display_name, "%s", Copy_Mark.display_name);
    // The text has to be put together before the mark is cleared, because it reads the display
    // name from the mark. Clearing the mark means that one mark serves one paste.
    const std::string history = "aus Kopie von '" + std::string(Copy_Mark.display_name) + "' erzeugt";
    Clear_Copy_Mark();
    // The move works on the active object. If the user cancels it, the new object stays at the
    // 100, 100 set above.
    Active_Desk_Object = o;
    Move_Desk_Object();
    Write_Max_Oid();
    Write_Object_Description(o);
    Write_Desktop_Index(1);
    Write_History_Entry(o->name, history.c_str(), 1);
}

// Moves the active object and ends in one of four ways: cancelled and redrawn at the old place,
// stored at a new desk position, deleted through the waste bin, or handed to the storage. The
// object's own x and y stay untouched until the outcome is known, so the refusing branches only
// have to redraw it.
void Move_Desk_Object() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    const int old_x = o->x, old_y = o->y;
    // Off its place; the neighbours it covered (their labels are often
    // wider than their symbols, and so may be its own) drawn again whole.
    Take_Object_Off_Desk(o);
    int lx = old_x, ly = old_y, on_panel = 0;
    const int sx = DESKV.left + o->x - DESKV.scroll_x, sy = DESKV.top + o->y - DESKV.scroll_y;
    // State 5 is set when a program has been started on the object. Such an object can be moved on
    // the desk, but a drop over the panel counts as a desk position.
    const bool may_store = o->state != 5;
    if (!place(o, sx, sy, &lx, &ly, may_store ? &on_panel : nullptr)) {
        Draw_Desk_Object(o);
        pxFlsh();
        return;
    }
    if (!on_panel) {
        store_position(o, lx, ly);
        Draw_Desk_Object(o);
        Write_Object_Description(o);
        pxFlsh();
        return;
    }
    if (o->kind == DESK_KIND_COMPONENT && o->sub == 902) {
        say({"Das Auftakt-Werkzeug kann nicht nach", "Ablage / M\x81lleimer / USB-Stick", "verschoben werden."});
        Draw_Desk_Object(o);
        pxFlsh();
        return;
    }
    // With the waste bin showing, the drop means deletion. The object is drawn at its old place
    // first, as its coordinates have not changed.
    if (Desk_Create_Hooks.panel_shows_waste_bin && Desk_Create_Hooks.panel_shows_waste_bin()) {
        Draw_Desk_Object(o);
        Delete_Desk_Object();
        return;
    }
    // The storage takes the drop point in screen coordinates; an object it
    // did not take keeps its place on the desk.
    o->x = int16_t(lx - DESKV.scroll_x + DESKV.left);
    // Reverses the conversion done in place(): with the desk's left edge at 2 and a scroll of 50,
    // a drop at screen x 300 came back as 348, and 348 - 50 + 2 gives 300 again.
    o->y = int16_t(ly - DESKV.scroll_y + DESKV.top);
    if (!Desk_Create_Hooks.put_into_storage || !Desk_Create_Hooks.put_into_storage(o)) {
        o->x = int16_t(old_x);
        o->y = int16_t(old_y);
        Draw_Desk_Object(o);
        pxFlsh();
    }
}

void Plan_Menu() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o || o->kind != DESK_KIND_COMPONENT) return;
    if (!o->class_entry) {
        say({"UNBEKANNTE PROBLEMKLASSE", "Es existieren keine", "Datenzustandsinformationen"});
        return;
    }
    struct stat st;
    // The mere presence of this file tells that the plans are compressed; its contents are not
    // read.
    if (stat(plat_native(std::string(o->name) + "_PLT.#C#").c_str(), &st) == 0) {
        say({"Die Datenkategorie \"Grafiken/Pl\x84ne\"", "ist komprimiert worden.", "Bitte dekomprimieren Sie die Daten bevor",
             "Sie den Planerstellungsmodul aufrufen."});
        return;
    }
    if (Desk_Create_Hooks.write_curob_file) Desk_Create_Hooks.write_curob_file(o);
    // Object file and index are brought up to date before the program starts, so it does not find
    // an older state on disk.
    Write_Desktop_Index(1);
    const char* exec = QVEGetEnv("EXEC");
    const std::string program = std::string(exec ? exec : "") + "\\Planschau";
    // State 5 is set only after a successful start. Without the hook, or when the start fails, the
    // object keeps its state and is just written and drawn again.
    if (Desk_Create_Hooks.start_object_process &&
        Desk_Create_Hooks.start_object_process(o, program.c_str(), "QVE-PLANSCHAU (PLANBEARBEITUNG)"))
        o->state = 5;
    Write_Object_Description(o);
    Draw_Desk_Object(o);
    // The object variable belongs to the started program only.
    QVESetEnv("TROVOBJ", "", 1);
}

// With EXEC set to C:\EXE and a class folder BEAM the path is C:\EXE\BEAM\DATA, taken only if that
// directory exists. In every other case the path is reset, so the directory of a class used
// earlier does not stay in force.
void Set_Class_Data_Path(const PROGRAM_CLASS* entry) {
    if (entry) {
        const char* exec = QVEGetEnv("EXEC");
        const std::string path = std::string(exec ? exec : "") + "\\" + entry->folder + "\\DATA";
        struct stat st;
        if (stat(plat_native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            Set_QVE_Data_Path(path.c_str());
            return;
        }
    }
    Set_QVE_Data_Path("");
}

namespace {

// The fixed print entry of a component without a program class: its print
// lists through the print manager.
MENU_EXEC_ENTRY g_print_kvl_entry{0, MENU_KIND_INTERNAL, 0, "_PRINT_KVL_FILE"};

// The component menu's rows and their texts (code page 850, kept while the
// menu may be shown).
QVE_MENUE_ITEM g_component_items[9];
// The component menu fills exactly nine rows and this part exactly five, so a further row needs a
// larger array.
QVE_MENUE_ITEM g_component_misc_items[5];
// The menus are shared: each preparation overwrites the rows, so a returned pointer shows the
// object prepared last.
QVE_MENUE g_component_menu{}, g_component_misc_menu{};

// Rows hold bare pointers into these strings. A list never moves its elements, whereas a growing
// vector would leave the pointers dangling. Each text is looked up first, so preparing the menu
// again adds nothing.
char* menu_text(const char* utf8) {
    static std::list<std::string> texts;
    const std::string cp = plat_utf8_to_cp850(utf8);
    for (std::string& t : texts)
        if (t == cp) return t.data();
    texts.push_back(cp);
    return texts.back().data();
}

// A row that runs a menu key of the desk; grey while the desk has no
// operation for the key.
void run_chosen_key() {
    if (const char* key = static_cast<const char*>(MENUE_EXEC_DATA)) Dispatch_Desk_Key(key);
}

// The key is stored as a pointer and read only when the row is chosen, so it must outlive the
// menu; string literals do. Whether the row is active is decided now, for the object active at
// this moment.
QVE_MENUE_ITEM key_row(const char* text, const char* key) {
    QVE_MENUE_ITEM i{};
    i.text = menu_text(text);
    i.active = Desk_Key_Available(key);
    i.data = const_cast<char*>(key);
    i.fct = run_chosen_key;
    return i;
}

// The class's single entry chosen from the menu (not directly).
void run_chosen_entry() {
    if (auto* e = static_cast<MENU_EXEC_ENTRY*>(MENUE_EXEC_DATA))
        if (Desk_Create_Hooks.run_menu_entry) Desk_Create_Hooks.run_menu_entry(e, 0);
}

// "Berechnung" or "Druckausgabe": the class's menu as sub-menu, its single
// entry as the row's own action.
QVE_MENUE_ITEM class_row(const char* text, QVE_MENUE* sub, MENU_EXEC_ENTRY* single, int active) {
    QVE_MENUE_ITEM i{};
    i.text = menu_text(text);
    // A row needs a sub-menu or a single entry to be active. A class without a print menu but with
    // a default print entry gets an active row that runs the entry directly; with neither, the row
    // is grey. If both exist, the sub-menu wins.
    i.active = active && (sub || single) ? 1 : 0;
    i.sub = sub;
    i.data = single;
    i.fct = sub ? nullptr : run_chosen_entry;
    return i;
}

// Falls back to the object's own number when the class is not registered, so an unregistered class
// 101 is not mistaken for class 0.
int class_number(const DESKTOP_OBJECT* o) { return o->class_entry ? o->class_entry->class_no : o->sub; }

} // namespace

QVE_MENUE* Prepare_Component_Menu(DESKTOP_OBJECT* o) {
    if (!o || o->kind != DESK_KIND_COMPONENT) return nullptr;
    PROGRAM_CLASS* c = o->class_entry;
    const bool no_class = class_number(o) == 0;
    // The desk's rows are asked for the object the menu is for.
    struct Restore {
        // The destructor puts the previous active object back when the function returns, after all
        // rows have been asked.
        DESKTOP_OBJECT* was;
        ~Restore() { Active_Desk_Object = was; }
    } restore{Active_Desk_Object};
    Active_Desk_Object = o;
    int n = 0;
    // Class 0 can still print through the fixed entry. A component with another number but no
    // registry entry goes through the second branch and gets both rows grey.
    if (no_class) {
        g_component_items[n++] = class_row("Berechnung", nullptr, nullptr, 0);
        g_component_items[n++] = class_row("Druckausgabe", nullptr, &g_print_kvl_entry, 1);
    } else {
        g_component_items[n++] = class_row("Berechnung", c ? c->service_menu : nullptr,
                                           c ? c->default_service : nullptr, c != nullptr);
        g_component_items[n++] = class_row("Druckausgabe", c ? c->print_menu : nullptr,
                                           c ? c->default_print : nullptr, c != nullptr);
    }
    g_component_items[n++] = key_row("Planerstellung", "_CAD_MENUE");
    g_component_items[n++] = key_row("kopieren", "COPY");
    g_component_items[n++] = key_row("Datenzustand", "_DATACONDITION");
    g_component_items[n] = key_row("als Vorlage speichern", "_COPY");
    // Goes by the same test that keeps the template choice away from such components when they are
    // created. The counter moves on only afterwards, so that n still points at this row.
    if (is_details(c)) g_component_items[n].active = 0;
    ++n;
    g_component_items[n++] = key_row("als Paket versenden", "_POSTAMT");
    g_component_items[n++] = key_row("löschen", "_DELETE");
    int m = 0;
    g_component_misc_items[m++] = key_row("Bezeichnung bearbeiten", "_OBJEKTNAME");
    g_component_misc_items[m++] = key_row("Bemerkungen bearbeiten", "_FREETEXT");
    g_component_misc_items[m++] = key_row("Geschichtsverlauf einsehen", "HISTORY");
    g_component_misc_items[m++] = key_row("Problemklasse ändern", "_PROBLEMKLASSE");
    g_component_misc_items[m++] = key_row("in externes Bauteil umwandeln", "_XOBJECT");
    g_component_misc_menu.n = m;
    g_component_misc_menu.items = g_component_misc_items;
    QVE_MENUE_ITEM misc{};
    misc.text = menu_text("Sonstiges");
    misc.active = 1;
    misc.sub = &g_component_misc_menu;
    // Has to remain the last row: the menu for this part alone is found as the last item's
    // sub-menu.
    g_component_items[n++] = misc;
    g_component_menu.n = n;
    g_component_menu.items = g_component_items;
    return &g_component_menu;
}

// 3 shows the whole menu, 1 and 2 stand for its first two rows, so the order of those rows is
// fixed. The class's data path is in force only while the menu or entry runs and is reset at the
// end.
void Show_Component_Menu(int which) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    QVE_MENUE* menu = Prepare_Component_Menu(o);
    if (!menu) return;
    Set_Class_Data_Path(o->class_entry);
    auto show = [](QVE_MENUE* m) {
        if (Desk_Create_Hooks.show_menu)
            Desk_Create_Hooks.show_menu(m);
        else
            Menue_Manager(m);
    };
    if (which == 3) {
        show(menu);
    } else if (which == 1 || which == 2) {
        const QVE_MENUE_ITEM& row = menu->items[which - 1];
        if (row.active && row.sub) {
            show(row.sub);
        } else if (row.active && row.data && Desk_Create_Hooks.run_menu_entry) {
            // Started without the menu being shown, so the entry is put where a chosen row's data
            // would be. The 1 tells the hook of this direct start; from the menu it gets 0.
            auto* entry = static_cast<MENU_EXEC_ENTRY*>(row.data);
            MENUE_EXEC_DATA = entry;
            Desk_Create_Hooks.run_menu_entry(entry, 1);
        }
    }
    Set_QVE_Data_Path("");
}

void Show_Component_Misc_Menu() {
    QVE_MENUE* menu = Prepare_Component_Menu(Active_Desk_Object);
    if (!menu) return;
    QVE_MENUE* misc = menu->items[menu->n - 1].sub;
    if (Desk_Create_Hooks.show_menu)
        Desk_Create_Hooks.show_menu(misc);
    else
        Menue_Manager(misc);
}

void Install_Desk_Create_Actions() {
    // New objects and pasting need a closed drawer and no multiple choice in progress. These tests
    // are handed over as functions, so they are evaluated when the desk asks and not once at
    // installation.
    auto plain = [] { return !DESKV.drawer_open && !DESKV.multiple_choice ? 1 : 0; };
    auto pasting = [] { return !DESKV.drawer_open && !DESKV.multiple_choice && Copy_Is_Marked() ? 1 : 0; };
    auto component = [] {
        return Active_Desk_Object && Active_Desk_Object->kind == DESK_KIND_COMPONENT ? 1 : 0;
    };
    Add_Desk_Action({12, "_CREATE_PROJEKT", +plain, New_Project_Menu});
    Add_Desk_Action({13, "_CREATE_BAUTEIL", +plain, New_Component});
    Add_Desk_Action({15, "_DROP", +pasting, Paste_Component});
    // Registered twice so that both the menu key and button 19 reach it: an action with code 0 has
    // only a key, one with a null key only a button.
    Add_Desk_Action({0, "_CAD_MENUE", +component, Plan_Menu});
    Add_Desk_Action({19, nullptr, +component, Plan_Menu});
    // "Bauteil bearbeiten" and "drucken": the class's work and print menus.
    Add_Desk_Action({17, nullptr, +component, +[] { Show_Component_Menu(1); }});
    Add_Desk_Action({18, nullptr, +component, +[] { Show_Component_Menu(2); }});
    // Button 23 on a component: the menu's "Sonstiges" part.
    Add_Desk_Action({23, nullptr, +component, Show_Component_Misc_Menu});
    // The component menu's "Geschichtsverlauf einsehen".
    Add_Desk_Action({0, "HISTORY", +component, Show_History});
    // The component menu's "als Vorlage speichern".
    Add_Desk_Action({0, "_COPY", +component, Save_As_Template});
    Desk_Layout_Hooks.copy_marked = Copy_Is_Marked;
    // The object and the coordinates passed by the pointer code are ignored; the move takes the
    // active object and its stored position.
    Desk_Pointer_Hooks.move_object = [](DESKTOP_OBJECT*, int, int) { Move_Desk_Object(); };
    Desk_Pointer_Hooks.set_class_data_path = [](DESKTOP_OBJECT* o) { Set_Class_Data_Path(o ? o->class_entry : nullptr); };
    Desk_Pointer_Hooks.clear_data_path = [] { Set_QVE_Data_Path(""); };
    Desk_Pointer_Hooks.show_component_menu = [](DESKTOP_OBJECT*) { Show_Component_Menu(3); };
}
