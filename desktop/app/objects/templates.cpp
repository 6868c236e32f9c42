// Component templates: the sheet "Vorlagenverwaltung" that stores the
// active component's input data in the desk's template store, the store's
// index, and the loading of the package that the template chooser picked.
#include "templates.h"

#include "deskdata.h"
#include "deskmsg.h"
#include "deskobj.h"
#include "base/desksheet.h"
#include "deskview.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// A missing variable becomes an empty string, because building a std::string from a null pointer
// is undefined.
std::string env_text(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

bool is_folder(const std::string& path) { return plat_fs_is_dir(plat_native(path).c_str()); }

// Makes the folder when it is missing; whether it is there now.
bool make_folder(const std::string& path) {
    // mkdir makes one level only, so a parent must be there first; Store_Active_Template therefore
    // makes Templates before the class folder.
    if (is_folder(path)) return true;
    ::mkdir(plat_native(path).c_str(), 0777);
    // The second look decides, not mkdir's result, so a folder that appeared in the meantime
    // counts as success.
    return is_folder(path);
}

// Copies a file over an existing one of the target's name: written beside
// it first, so that a failed copy leaves the old file as it was.
bool copy_replacing(const std::string& from, const std::string& to) {
    // Both paths are turned into native form once; the fresh file gets the target's path plus
    // ".neu", so the rename stays within one folder.
    const std::string source = plat_native(from), target = plat_native(to);
    const std::string fresh = target + ".neu";
    // A ".neu" file left by an earlier run must not get in the way of the copy.
    plat_fs_delete_file(fresh.c_str());
    if (plat_fs_copy_file(source.c_str(), fresh.c_str()) != 0) return false;
    // The rename puts the finished copy in place of the old file in one step; until then the
    // target is untouched.
    if (std::rename(fresh.c_str(), target.c_str()) != 0) {
        plat_fs_delete_file(fresh.c_str());
        return false;
    }
    return true;
}

// The bound program class gives the number; a component whose class is not bound falls back on the
// number kept in its sub field.
int class_of(const DESKTOP_OBJECT* o) { return o->class_entry ? o->class_entry->class_no : o->sub; }

// Outlives the sheet, so that it opens again where the user moved it; a negative cx means that no
// place has been set yet.
Desk_Sheet_Place g_template_place;

void draw_symbol_item(int x1, int y1, int, int, void*) { Draw_Template_Symbol(x1, y1); }

} // namespace

std::string Template_Class_Folder(int class_no) {
    return env_text("DRAM") + "\\Templates\\" + std::to_string(class_no);
}

// Collects the listed numbers first and then counts up from 1, so the order of the entries does
// not matter and gaps are filled.
int Next_Template_Number(const char* index_path) {
    std::set<int> listed;
    if (FILE* f = std::fopen(plat_native(index_path ? index_path : "").c_str(), "rb")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            // %n is not counted in sscanf's result and is reached only after ".ppd" matched:
            // "12.txt" also returns 1 but leaves end at 0. Text after the suffix, as in "3.ppd x",
            // is turned down by the strspn test.
            int n = 0, end = 0;
            // "<n>.ppd" and nothing more than its line end.
            if (std::sscanf(line, "%d.ppd%n", &n, &end) == 1 && end > 0 &&
                std::strspn(line + end, "\r\n") == std::strlen(line + end))
                listed.insert(n);
        }
        std::fclose(f);
    }
    // With 1, 2 and 4 listed, n stops at 3.
    int n = 1;
    while (listed.count(n)) ++n;
    return n;
}

int Append_Template_Index_Entry(const char* index_path, int n, const char* name, const char* description) {
    // Append mode creates a missing index and keeps the entries that are there.
    FILE* f = std::fopen(plat_native(index_path ? index_path : "").c_str(), "ab");
    if (!f) return 0;
    // The leading line feed also ends a last line that has none, so "<n>.ppd" stands on a line of
    // its own, as Next_Template_Number needs it.
    std::fprintf(f, "\n%d.ppd\n", n);
    Write_Guillemet_String(f, Desk_Trimmed(name).c_str());
    std::fputc('\n', f);
    Write_Text_Block(f, description ? description : "");
    const bool ok = !std::ferror(f);
    // fclose comes first in the condition, so the file is closed even after a write error;
    // buffered text may fail to reach the disk only at this point.
    return std::fclose(f) == 0 && ok ? 1 : 0;
}

// The categories are scanned before the package is written. The target folder must exist already,
// as it is not made here.
int Save_Template_Package(int n, int class_no) {
    Scan_Package_Categories();
    if (!Write_Package(0, 0)) return 0;
    char target[600];
    // The class names the folder and n the file: n = 3 and class 7 give Templates\7\3.ppd.
    std::snprintf(target, sizeof target, "%s\\Templates\\%d\\%d.ppd", env_text("DRAM").c_str(), class_no, n);
    const std::string pack = env_text("TEMP") + "\\POSTPACK.PCK";
    const bool copied = copy_replacing(pack, target);
    // The package in TEMP is removed whether or not the copy succeeded.
    plat_fs_delete_file(plat_native(pack).c_str());
    return copied ? 1 : 0;
}

int Store_Active_Template(const char* name, const char* description) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o || o->kind != DESK_KIND_COMPONENT) return 0;
    const int class_no = class_of(o);
    if (!make_folder(env_text("DRAM") + "\\Templates")) return 0;
    const std::string folder = Template_Class_Folder(class_no);
    if (!make_folder(folder)) return 0;
    const std::string index = folder + "\\index." + std::to_string(class_no);
    const int n = Next_Template_Number(index.c_str());
    // The package comes before the index entry, so a failed save leaves no entry and its number
    // stays free.
    if (!Save_Template_Package(n, class_no)) return 0;
    Append_Template_Index_Entry(index.c_str(), n, name, description);
    // The symbol as it looks now; a missing one leaves the template without.
    copy_replacing(std::string(o->name) + ".msk", folder + "\\" + std::to_string(n) + ".msk");
    return n;
}

int Load_Chosen_Template() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return 0;
    const std::string result = env_text("TEMP") + "\\Template." + std::to_string(class_of(o));
    FILE* f = std::fopen(plat_native(result).c_str(), "rb");
    if (!f) return 0;
    char line[262] = "";
    // An empty result file gives an empty path instead of whatever fgets left behind.
    if (!std::fgets(line, sizeof line, f)) line[0] = 0;
    std::fclose(f);
    // Deleted before the package is loaded, so one choice is not taken a second time.
    plat_fs_delete_file(plat_native(result).c_str());
    // The line end goes, however the chooser ended the line (a path
    // without one keeps its last letter).
    line[std::strcspn(line, "\r\n")] = 0;
    // An empty path loads nothing but still returns 1, since a result file was found.
    if (line[0]) Load_Template_Package(line);
    return 1;
}

void Draw_Template_Symbol(int x, int y) {
    pxDrawPartialTransparentDIB("TemplatesMenue.bmp", 4, 197, 78, 65, x, y, x + 77, y + 64, 0, PX_COLOR(0x80000000),
                                225, 225, 225);
}

void Save_As_Template() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o || o->kind != DESK_KIND_COMPONENT) return;
    enum { AREA = 1, CONFIRM = 2, CANCEL = 3 };
    char name[31];
    // Pads the name with blanks to exactly 30 characters and cuts longer ones, which fills the
    // field and leaves one byte for the end; the blanks go again when the index entry is written.
    std::snprintf(name, sizeof name, "%-30.30s", o->display_name);
    char* description = Make_Edit_Buffer(nullptr, 3000);
    if (!description) return;
    // The sheet keeps the texts' pointers while it lives.
    static const std::string line1 = Desk_Cp850("Das aktuell ausgewählte Bauteil wird als");
    static const std::string line2 = Desk_Cp850("Vorlage schreibtischbezogen gespeichert.");

    const int update = pxBuff(-1);
    // Only the first opening computes a place from the screen size; later ones use the remembered
    // one.
    if (g_template_place.cx < 0) g_template_place.cx = NPIXEL_X / 2 - 100, g_template_place.cy = NPIXEL_Y / 2;
    int x1, y1, x2, y2;
    g_template_place.corners(375, 300, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Vorlagenverwaltung", 10, 1);
    Set_Windows_Break_Button(CANCEL);
    Add_Escape_Area_to_PS(x1 + 6, y1 + 37, x1 + 367, y1 + 266, 1, AREA);
    const int view = Create_Scrollable_View_Area(x1 + 6, y1 + 37, x1 + 367, y1 + 266, 0, 0);
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0), white = Nearest_RGB_Color(255, 255, 255);
    // The picture first: the long second line of text runs over its
    // corner and stays readable.
    Add_View_Area_Painted_Item(view, 280, 30, 330, 110, nullptr, draw_symbol_item);
    Add_View_Area_Text(view, 15, 30, line1.c_str(), 0x21003, black, 0);
    Add_View_Area_Text(view, 15, 45, line2.c_str(), 0x21003, black, 0);
    Add_View_Area_Text(view, 15, 72, "Bezeichnung der Vorlage", 0x41006, black, 0);
    Add_View_Area_Text_Field(view, 20, 92, name, 0, black, nullptr);
    Set_Last_Text_Field_Length(view, 30);
    Add_View_Area_Text(view, 15, 115, "Beschreibung der Vorlage", 0x41006, black, 0);
    Add_View_Area_Edit_Field(view, 15, 122, 340, 220, description, 3000, black, white, 1, nullptr);
    Layout_Scrollable_View_Area(view);
    Add_Single_Button_to_PS(x1 + 127, y1 + 272, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 172, y1 + 272, 1, 0, nullptr, "TEMPLATES");
    Add_Single_Button_to_PS(x1 + 222, y1 + 272, 1, CONFIRM, nullptr, &SYMBOLIC_OK_RASTER);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    // The point lies 16 right of and 12 below the corner of the CANCEL button added above.
    msStCu(x1 + 127 + 16, y1 + 272 + 12);
    int code;
    // Only OK, cancel or a negative code ends the loop; a click in the view area edits its fields
    // and then waits again.
    for (;;) {
        code = Edit_Desk_Sheet(CANCEL);
        if (code == CONFIRM || code == CANCEL || code < 0) break;
        if (code == AREA) {
            Edit_Scrollable_View_Area(view);
            pxFlsh();
        }
    }
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();
    g_template_place.moved(dx, dy);
    // The sheet is gone by now, but name and description are this function's own buffers and still
    // hold the input; description is freed only after it is stored.
    if (code == CONFIRM) Store_Active_Template(name, description);
    std::free(description);
}

int Run_Template_Chooser(const PROGRAM_CLASS* entry, int class_no) {
    // Found in EXEC as the system's other programs are.
    std::string args[4] = {env_text("EXEC") + "\\Template", std::to_string(class_no),
                           entry ? entry->class_name : "unbekannt", entry ? entry->program_name : "unbekannt"};
    // The pointers lead into args, which must stay unchanged until the spawned program returns;
    // the null ends the list.
    char* argv[5] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
    const int rc = QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv);
    if (rc == QVE_SPAWN_FAILED) {
        const char* lines[] = {"Die Vorlagenauswahl kann nicht gestartet werden:", args[0].c_str()};
        Desk_Message(lines, 2);
    }
    // A negative result becomes 0, so callers see either 0 or a positive exit code.
    return rc > 0 ? rc : 0;
}
