// Position templates: a position saved as a package in the desk's template
// store %DRAM%\Templates\<A>\<G>_<T> (A the application number, G and T the
// program group and type number), listed in the index file index.<A> of
// that folder with its name and description; and the choice of a template
// for a new position through the installation's template chooser, which
// names the chosen package in %TEMP%\Template.<A>.
#include "packages.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string native(const std::string& system_path) { return plat_native(system_path); }

// Strips spaces only; tabs and line ends stay. In "  Ab c " the first non-space is at 2 and the
// last at 5, so substr(2, 4) gives "Ab c". A text of nothing but spaces has no such position and
// comes back empty.
std::string trimmed(const std::string& text) {
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

// Group 20 with type 3 gives "20_3", which serves both as the folder name in the store and as the
// last argument to the chooser.
std::string pair_directory(const VERIFICATION_TYPE_NODE* type) {
    char name[32];
    std::snprintf(name, sizeof name, "%d_%d", type->program_group, type->type_number);
    return name;
}

// Callers must know already that the template directory is not empty; here that has been settled
// by Next_Template_Number.
std::string index_file(int application, const char* directory) {
    return Template_Directory(application, directory) + "\\index." + std::to_string(application);
}

std::string hand_off_file(const VERIFICATION_TYPE_NODE* type) {
    return Details_Temp_File(("Template." + std::to_string(type->application_number)).c_str());
}

// The first line of the hand-off file: the chosen package (empty: none).
std::string chosen_package(const VERIFICATION_TYPE_NODE* type) {
    FILE* f = std::fopen(native(hand_off_file(type)).c_str(), "rb");
    if (!f) return {};
    char line[1024] = "";
    if (!std::fgets(line, sizeof line, f)) line[0] = 0;
    std::fclose(f);
    size_t n = std::strlen(line);
    // The file is read in binary mode, so a CR may stand before the LF; both have to go before the
    // text can be used as a path.
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = 0;
    return line;
}

bool index_names(FILE* f, int number) {
    std::rewind(f);
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        int n = 0;
        if (std::sscanf(line, "%d.ppd", &n) == 1 && n == number) return true;
    }
    return false;
}

// Borrowed pointer, set while a choice made in the dialog waits to be used. Apply_Chosen_Template
// consumes it and Forget_Template_Choice drops it; the node must stay valid until then.
const VERIFICATION_TYPE_NODE* g_chosen_type = nullptr;

} // namespace

// Empty when DRAM is unset or blank, so callers have to test for that. Application 7 with "20_3"
// gives %DRAM%\Templates\7\20_3; a null directory leaves the path ending in a backslash.
std::string Template_Directory(int application, const char* directory) {
    const char* dram = QVEGetEnv("DRAM");
    if (!dram || !*dram) return {};
    return std::string(dram) + "\\Templates\\" + std::to_string(application) + "\\" + (directory ? directory : "");
}

// Returns the lowest number from 1 up that the index does not name, or 0 when there is no usable
// store. With 1, 2 and 4 listed the result is 3. The number is not reserved: until a record is
// written, a second call returns the same one.
int Next_Template_Number(int application, const char* directory) {
    const std::string dir = Template_Directory(application, directory);
    if (dir.empty()) return 0;
    std::error_code ec;
    fs::create_directories(native(dir), ec);
    // The error code of the creation is not looked at; what counts is whether the folder exists
    // now.
    if (!plat_fs_is_dir(native(dir).c_str())) return 0;
    FILE* f = std::fopen(native(index_file(application, directory)).c_str(), "rb");
    if (!f) return 1;
    int n = 1;
    // Every hit starts the search again from the index's start.
    while (index_names(f, n))
        ++n;
    std::fclose(f);
    return n;
}

int Write_Template_Index_Record(FILE* stream, int number, const char* name, const char* description) {
    // The leading newline closes an unfinished last line of the index, so the number starts a line
    // of its own, where index_names looks for it.
    if (std::fprintf(stream, "\n%d.ppd\n\xAE%s\xAF\n", number, trimmed(name ? name : "").c_str()) < 0) return 0;
    // Flushing here brings out errors of buffered writes while they can still change the result.
    return Write_Text_Block(stream, description ? description : "") >= 0 && std::fflush(stream) == 0;
}

// Returns the new template's number, or 0 on failure. The package is written before the index
// record, so a failed package never gets listed.
int Save_Position_As_Template(DETAIL_POSITION* pos, const char* name, const char* description) {
    if (!pos || !pos->type) return 0;
    const VERIFICATION_TYPE_NODE* type = pos->type;
    const std::string directory = pair_directory(type);
    const int n = Next_Template_Number(type->application_number, directory.c_str());
    if (n == 0) return 0;
    const std::string dir = Template_Directory(type->application_number, directory.c_str());
    const std::string package = dir + "\\" + std::to_string(n) + ".ppd";
    const bool written = Provide_Position_Files(pos) &&
                         Write_Position_Package(pos->number, pos->name, type, package.c_str());
    // Runs before the result is tested, so that a failed save leaves no work files behind either.
    Delete_Work_Files();
    if (!written) return 0;
    // Without an index record the template still lies in the store.
    if (FILE* index = std::fopen(native(index_file(type->application_number, directory.c_str())).c_str(), "ab")) {
        Write_Template_Index_Record(index, n, name, description);
        std::fclose(index);
    }
    // The type's icon goes beside the package under the same number, 3.msk for 3.ppd. A failed
    // copy ends in ec and does not change the result.
    const std::string icon = std::string(type->data_directory) + "\\" + type->icon;
    std::error_code ec;
    fs::copy_file(native(icon), native(dir + "\\" + std::to_string(n) + ".msk"),
                  fs::copy_options::overwrite_existing, ec);
    return n;
}

// Waits for the chooser to end. Only a positive result counts as a choice; zero and negative ones
// both become 0.
int Choose_Template(const VERIFICATION_TYPE_NODE* type) {
    const char* exec = QVEGetEnv("EXEC");
    if (!type || !exec || !*exec) return 0;
    const std::string program = std::string(exec) + "\\Template.exe";
    const std::string application = std::to_string(type->application_number);
    const std::string path = Type_Display_Path(type);
    const std::string pair = pair_directory(type);
    std::vector<std::string> args = {program, application, type->program_title, path, pair};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must therefore stay unchanged until the
    // spawn has returned.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv.data());
    return code > 0 ? code : 0;
}

// Leaves the hand-off file in place, because Load_Chosen_Template_Files still has to read it.
std::string Chosen_Template_Name(const VERIFICATION_TYPE_NODE* type) {
    if (!type) return {};
    const std::string package = chosen_package(type);
    if (package.empty()) return {};
    FILE* f = std::fopen(native(package).c_str(), "rb");
    if (!f) return {};
    char line[1024];
    std::string name;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "END#", 4) == 0) break;
        if (std::strncmp(line, "NAM=", 4) != 0) continue;
        name = line + 4;
        // Line ends go first: trimmed() stops at a CR, and spaces before it would survive. "NAM=
        // Halle \r\n" becomes "Halle".
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        name = trimmed(name);
        break;
    }
    std::fclose(f);
    return name;
}

int Load_Chosen_Template_Files(const VERIFICATION_TYPE_NODE* type) {
    if (!type) return PACKAGE_LOAD_FAILED;
    const std::string package = chosen_package(type);
    // Removed once the path is read and before loading, so a choice serves one load only, even if
    // that load fails.
    std::remove(native(hand_off_file(type)).c_str());
    if (package.empty()) return PACKAGE_LOAD_FAILED;
    return Load_Package_Files(package.c_str(), 0);
}

// Returns 1 for a choice even when its name cannot be read; name_field then keeps its old content.
// The field needs room for 46 bytes.
int Template_Choice_For_Dialog(const VERIFICATION_TYPE_NODE* type, char* name_field) {
    // Cleared first, so that a cancelled chooser does not leave an earlier choice standing.
    g_chosen_type = nullptr;
    if (!type || Choose_Template(type) == 0) return 0;
    g_chosen_type = type;
    const std::string name = Chosen_Template_Name(type);
    // Exactly 45 characters plus the terminator: "Halle" gets 40 spaces behind it, and a longer
    // name is cut.
    if (!name.empty() && name_field) std::snprintf(name_field, 46, "%-45.45s", name.c_str());
    return 1;
}

int Apply_Chosen_Template(DETAIL_POSITION* pos) {
    const VERIFICATION_TYPE_NODE* type = g_chosen_type;
    // Cleared before the checks, so the choice is used up whatever happens below.
    g_chosen_type = nullptr;
    if (!pos || !type) return 0;
    if (Load_Chosen_Template_Files(type) <= 0) return 0;
    const int archived = Archive_Data_to_Lib(pos);
    Delete_Work_Files();
    return archived;
}

// For a choice that will not be applied: removing the hand-off file keeps a later read from
// finding the old package. Does nothing when no choice is pending.
void Forget_Template_Choice() {
    if (g_chosen_type) std::remove(native(hand_off_file(g_chosen_type)).c_str());
    g_chosen_type = nullptr;
}

// ---- The sheet "Vorlagenverwaltung" ------------------------------------------------------

namespace {

// Centre of the sheet, kept between openings; a negative x means it has not been placed yet.
int g_template_cx = -1, g_template_cy = -1;
int g_template_always = 1;

// The template's cell of the menu strip, in the middle of its place.
void draw_template_picture(int x1, int y1, int x2, int y2, void*) {
    // The cell measures 39 by 33 pixels, with inclusive far corners at +38 and +32. A place from
    // 280,30 to 330,110 puts it at 286,54 to 324,86.
    const int x = (x1 + x2 - 38) / 2, y = (y1 + y2 - 32) / 2;
    pxDrawPartialDIB("TemplatesMenue.bmp", 173, 1, 39, 33, x, y, x + 38, y + 32, 0, PX_COLOR(0x80000000));
}

} // namespace

void Save_As_Template() {
    DETAIL_POSITION* pos = Selected_Position;
    if (!pos || !pos->type) return;
    if (g_template_cx < 0) g_template_cx = NPIXEL_X / 2 - 100, g_template_cy = NPIXEL_Y / 2;
    int x0 = g_template_cx - 187, y0 = g_template_cy - 150, x1 = g_template_cx + 187, y1 = g_template_cy + 149;
    // The corners are passed by address and may change, so the controls below are placed from the
    // checked values.
    Check_Prop_Sheet_Frames(&x0, &y0, &x1, &y1);
    enum { AREA = 1, OK = 2, BREAK = 3 };
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 1, "Vorlagenverwaltung", 10, 1);
    const int escape = Add_Escape_Area_to_PS(x0 + 6, y0 + 37, x0 + 367, y0 + 266, 1, AREA);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    const int area = Create_View_Area(x0 + 6, y0 + 37, x0 + 367, y0 + 266, 0, 0);
    Add_Single_Button_to_PS(x0 + 12, y1 - 28, 1, BREAK, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x0 + 170, y1 - 28, 1, 0, nullptr, "MESSENGER");
    Add_Single_Button_to_PS(x1 - 40, y1 - 28, 1, OK, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_OK_Button(OK);
    Set_Windows_Break_Button(BREAK);
    Activate_Prop_Sheet();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    // Refilled with the position's name at each opening, padded to 30 characters; the padding is
    // trimmed off again when the index record is written.
    static char name[31];
    std::snprintf(name, sizeof name, "%-30.30s", pos->name);
    // May be null: the sheet then has no description field and an empty description is saved.
    char* description = New_Edit_Text_Buffer("\n", 5000);
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0), white = Nearest_RGB_Color(255, 255, 255);
    Clear_View_Area(area);
    // \x84 is the a umlaut in code page 850; the escape ends before the h, which is no hex digit.
    Add_Text_to_View_Area(area, 15, 20, "Das aktuell ausgew\x84hlte Bauteil wird als", 4096, black, 0);
    Add_Text_to_View_Area(area, 15, 35, "Vorlage schreibtischbezogen gespeichert.", 4096, black, 0);
    Add_Text_to_View_Area(area, 15, 65, "Bezeichnung der Vorlage", 0x11000, black, 0);
    Add_Text_Field_to_View_Area(area, 15, 82, name, 4096, black, &g_template_always);
    Add_Text_to_View_Area(area, 15, 115, "Beschreibung der Vorlage", 0x11000, black, 0);
    // The field stays inside the visible part of the area: a click beside
    // it must reach the sheet's buttons, not a hidden part of the field.
    int visible_w = 0, visible_h = 0;
    Get_View_Area_Visible_Size(area, &visible_w, &visible_h);
    if (description)
        Add_Edit_Field_to_View_Area(area, 15, 122, std::min(15 + 340, visible_w - 8),
                                    std::min(122 + 220, visible_h - 8), description, 5000, black, white, 1,
                                    &g_template_always);
    Add_User_Item_to_View_Area(area, 280, 30, 330, 110, nullptr, draw_template_picture);
    Update_View_Area(area);
    int code;
    for (;;) {
        pxFlsh();
        code = Edit_Prop_Sheet();
        // A negative code also ends the loop and, like the break button, saves nothing.
        if (code == OK || code == BREAK || code < 0) break;
        if (code == AREA && Handle_View_Area_Events(area)) Update_View_Area(area);
    }
    // The area and the sheet are taken down before saving, so an error message appears after the
    // sheet is gone.
    Remove_View_Area(area);
    Undefine_Prop_Sheet();
    pxFlsh();
    g_template_cx += dx, g_template_cy += dy;
    if (code == OK) {
        const char* text = description ? description : "";
        if (!Save_Position_As_Template(pos, name, text)) {
            const char* lines[] = {"Die Vorlage kann nicht gespeichert werden.", nullptr};
            if (Details_Message_Hook) Details_Message_Hook("Fehler", lines);
        }
    }
    // Freed only here, since the save above still reads the text.
    std::free(description);
}
