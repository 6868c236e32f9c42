// The name sheets. Each sheet only gathers the user's values; what a
// confirm changes (names, history, title and layout files, description)
// is done by the Apply_ functions, which the sheets and the desk's other
// actions share.
#include "namesheets.h"
#include "probsheet.h"
#include "templates.h"

#include "deskdata.h"
#include "deskdelete.h"
#include "desk/deskdispatch.h"
#include "desk/deskdraw.h"
#include "deskhist.h"
#include "deskindex.h"
#include "desk/deskpointer.h"
#include "base/desksheet.h"
#include "deskstate.h"
#include "deskview.h"
#include "progreg.h"
#include "runinfo.h"

#include "plat/path.h"
#include "qveproc.h"
#include "qvemouse.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvetext.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

NAME_SHEET_HOOKS Name_Sheet_Hooks;
const int Folder_Colours[5] = {3, 4, 5, 8, 1};

namespace {

std::string u(const char* utf8) { return plat_utf8_to_cp850(utf8); }

std::string cut_trailing(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// A title line shorter than the field comes with its line end inside the
// padded text; in the field it would show as a sign and, written back,
// as an extra line that moves every later line down. It becomes a blank.
void blank_line_end(char* field) {
    for (char* p = field; *p; ++p)
        if (*p == '\r' || *p == '\n') *p = ' ';
}

void padded(char* out, const char* text, int width) {
    std::snprintf(out, size_t(width) + 1, "%-*.*s", width, width, text ? text : "");
}

void redraw_deselected(DESKTOP_OBJECT* o) {
    if (Active_Desk_Object == o) Active_Desk_Object = nullptr;
    if (o) Draw_Desk_Object(o);
    pxFlsh();
}

// A white folder would vanish on the sheet's light ground; its entry gets
// two more layers cut from the folder's colour layer: a medium grey shade
// along the inside of its right and bottom edges, and a black shadow one
// pixel outside the symbol to the right and below. 64 x 64 bits, eight
// bytes a row, the leftmost pixel the highest bit.
struct WhiteFolderLayers {
    unsigned char shade[512];
    unsigned char shadow[512];
};

bool mask_bit(const unsigned char* m, int x, int y) {
    if (x < 0 || y < 0 || x > 63 || y > 63) return false;
    return (m[y * 8 + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}

void set_mask_bit(unsigned char* m, int x, int y) { m[y * 8 + (x >> 3)] |= static_cast<unsigned char>(0x80 >> (x & 7)); }

void make_white_folder_layers(const MASK_LAYER* symbol, WhiteFolderLayers* out) {
    std::memset(out, 0, sizeof *out);
    if (!symbol) return;
    const unsigned char* colour = reinterpret_cast<const unsigned char*>(symbol->words);
    auto covered = [&](int x, int y) {
        for (const MASK_LAYER* l = symbol; l; l = l->next)
            if (mask_bit(reinterpret_cast<const unsigned char*>(l->words), x, y)) return true;
        return false;
    };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (mask_bit(colour, x, y)) {
                // Two pixels inside the colour area's right or bottom edge.
                bool edge = false;
                for (int d = 1; d <= 2 && !edge; ++d) edge = !mask_bit(colour, x + d, y) || !mask_bit(colour, x, y + d);
                if (edge) set_mask_bit(out->shade, x, y);
            } else if (!covered(x, y) && (covered(x - 1, y) || covered(x, y - 1))) {
                set_mask_bit(out->shadow, x, y);
            }
        }
}

// Where each sheet was left (centre), -1 before its first showing.
int g_project_cx = -1, g_project_cy = -1;
int g_component_cx = -1, g_component_cy = -1;

} // namespace

void Clamp_Project_Size(int unit, double* width, double* height) {
    const double most = unit ? 500 : 32000;
    *width = std::min(*width, most);
    *height = std::min(*height, most);
}

void Apply_Project_Properties(const char* name, int colour, double width, double height, int unit) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    Erase_Desk_Object(o);
    const std::string now = Desk_Edited_Name(cut_trailing(name), o->display_name);
    std::snprintf(o->display_name, sizeof o->display_name, "%s", now.c_str());
    o->sub = int16_t(colour);
    Write_Object_Description(o);
    Clamp_Project_Size(unit, &width, &height);
    const std::string layout = plat_native(std::string(o->name) + "\\#LAYOUT");
    if (FILE* f = std::fopen(layout.c_str(), "w")) {
        std::fprintf(f, " %d %d %d", int(width), int(height), unit ? 1 : 0);
        std::fclose(f);
    }
}

void Apply_Component_Names(const char* name, const char* additional, const char* line2, const char* line3,
                           const char* line4) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    Erase_Desk_Object(o);
    const std::string now = Desk_Edited_Name(cut_trailing(name), o->display_name);
    if (now != o->display_name) {
        const std::string entry = "Name '" + std::string(o->display_name) + "' in '" + now + "' ge\x84ndert";
        Write_History_Entry(o->name, entry.c_str(), 0);
        std::snprintf(o->display_name, sizeof o->display_name, "%s", now.c_str());
    }
    if (FILE* f = std::fopen(plat_native(std::string(o->name) + ".TIT").c_str(), "w")) {
        // The fields come padded with blanks; the file holds the texts.
        for (const char* line : {additional, line2, line3, line4}) std::fprintf(f, "%s\n", cut_trailing(line).c_str());
        std::fclose(f);
    }
    Write_Object_Description(o);
}

void Component_Id_Caption(const DESKTOP_OBJECT* o, char* buffer, int size) {
    std::string home = DESK.home;
    while (!home.empty() && (home.back() == '\\' || home.back() == '/')) home.pop_back();
    const size_t sep = home.find_last_of("\\/");
    const std::string leaf = sep == std::string::npos ? home : home.substr(sep + 1);
    const size_t dot = leaf.find('.');
    const std::string number = dot == std::string::npos ? "" : leaf.substr(dot + 1);
    std::snprintf(buffer, size_t(size), "Bauteilkennung:   %s   ID=%ld.%s", o ? o->name : "", o ? long(o->id) : 0L,
                  number.c_str());
}

void Project_Properties_Sheet() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    enum { W = 300, H = 253, WIDTH = 7, HEIGHT = 8, UNIT = 9, CANCEL = 13, CONFIRM = 15 };
    double width = 600, height = 400;
    int unit = 0;
    if (FILE* f = std::fopen(plat_native(std::string(o->name) + "\\#LAYOUT").c_str(), "r")) {
        double w, h;
        int un;
        if (std::fscanf(f, "%lf%lf%d", &w, &h, &un) == 3) width = w, height = h, unit = un ? 1 : 0;
        std::fclose(f);
    }
    char name[33];
    // The field shows the name as the desk does; its rest stays (Apply_...).
    padded(name, Desk_Shown_Name(o->display_name).c_str(), 32);
    int colour = 4;
    for (int i = 0; i < 5; ++i)
        if (Folder_Colours[i] == o->sub) colour = i;

    const int update = pxBuff(-1);
    if (g_project_cx < 0) g_project_cx = NPIXEL_X / 2, g_project_cy = NPIXEL_Y / 2;
    int x1 = g_project_cx - 150, y1 = g_project_cy - 126, x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Projekteigenschaften", 16, 1);
    Draw_Funny_Area_to_PS(2, x1 + 8, y1 + 40, x2 - 8, y1 + 95, 0);
    Draw_Funny_Area_to_PS(2, x1 + 8, y1 + 100, x1 + 115, y1 + 205, 0);
    Draw_Funny_Area_to_PS(2, x1 + 125, y1 + 100, x2 - 8, y1 + 205, 0);
    Draw_Funny_Area_to_PS(2, x1 + 8, y1 + 212, x2 - 8, y2 - 6, 0);
    const int font = 2;
    Draw_Funny_Text_to_PS(x1 + 13, y1 + 54, "Projektbezeichnung", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 148, y1 + 108, u("Fenstergröße").c_str(), font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 27, y1 + 108, "Ordnerfarbe", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 138, y1 + 138, "Breite", font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 138, y1 + 163, u("Höhe").c_str(), font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 138, y1 + 188, "Dim", font, DESK_LABEL_TEXT);
    const int field = Add_Text_to_PS(x1 + 13, y1 + 61, 32, 1, 0, name);
    Set_Prop_Sheet_Edit_Float_Auto_Mode();
    const int wf = Add_Float_to_PS(x1 + 195, y1 + 125, 6, "%6.0f", 1, WIDTH, &width);
    Add_SingleStep_to_Float(wf, 0, 20, 30000);
    const int hf = Add_Float_to_PS(x1 + 195, y1 + 150, 6, "%6.0f", 1, HEIGHT, &height);
    Add_SingleStep_to_Float(hf, 0, 20, 30000);
    // Seven characters wide, the longer entry "Symbole" whole: the list with
    // its button stays inside the group's frame (at ten it stood 5 pixels
    // out of it, wider still its button would be left standing on the desk).
    const int list = Add_Stringlist_to_PS(x1 + 184, y1 + 175, 1, UNIT, 7, 2, 2, &unit);
    Fill_Stringlist_of_PS(list, 0, "Pixel          ");
    Fill_Stringlist_of_PS(list, 1, "Symbole        ");
    Ensure_Folder_Symbol();
    // The list keeps pointers to the masks until the sheet is gone.
    static WhiteFolderLayers white_layers;
    make_white_folder_layers(DESKV.folder_symbol, &white_layers);
    const int symbols = Add_Symbollist_to_PS(x1 + 20, y1 + 120, 1, 0, 64, 64, 1, 64, 5, &colour);
    if (DESKV.folder_symbol) {
        for (int i = 0; i < 5; ++i) {
            const MASK_LAYER* first = DESKV.folder_symbol;
            Fill_Symbollist_of_PS(symbols, 0, 0, 64, 64, 8, Folder_Colours[i],
                                  reinterpret_cast<const unsigned char*>(first->words));
            for (const MASK_LAYER* l = first->next; l; l = l->next)
                Add_Colored_Mask_to_Symbollist_of_PS(symbols, i, l->colour,
                                                     reinterpret_cast<const unsigned char*>(l->words));
            if (Folder_Colours[i] == 1) {
                Add_Colored_Mask_to_Symbollist_of_PS(symbols, i, PX_COLOR(18), white_layers.shade);
                Add_Colored_Mask_to_Symbollist_of_PS(symbols, i, PX_COLOR(0), white_layers.shadow);
            }
        }
    }
    Add_Single_Button_to_PS(x1 + 12, y1 + 224, 1, CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 138, y1 + 225, 1, 0, nullptr, "CHOICED_PROJNAME");
    Add_Single_Button_to_PS(x1 + 262, y1 + 224, 1, CONFIRM, nullptr, &SYMBOLIC_OK_RASTER);
    // Return confirms, Escape cancels.
    Set_Windows_OK_Button(CONFIRM);
    Set_Windows_Break_Button(CANCEL);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    msStCu(x1 + 20, y1 + 232);
    Quick_Mark_Next_WinTextBuffer();
    Quick_Edit_Prop_Sheet(field);
    int code;
    for (;;) {
        code = Edit_Desk_Sheet(CANCEL);
        if (code == CANCEL || code == CONFIRM || code < 0) break;
        if (code == WIDTH || code == HEIGHT || code == UNIT) {
            Clamp_Project_Size(unit, &width, &height);
            Change_Activity_PS(wf, 1);
            Change_Activity_PS(hf, 1);
        }
    }
    g_project_cx += dx, g_project_cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code == CONFIRM) Apply_Project_Properties(name, Folder_Colours[std::clamp(colour, 0, 4)], width, height, unit);
    redraw_deselected(o);
}

void Component_Name_Sheet(int with_template) {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    enum { CANCEL = 1, CONFIRM = 2, TEMPLATE = 3, EXPLORE = 4 };
    char display[33], add[33], l2[33], l3[33], l4[33];
    Read_Object_Titles(display, add, l2, l3, l4);
    for (char* field : {add, l2, l3, l4}) blank_line_end(field);
    // The field shows the name as the desk does; its rest stays (Apply_...).
    padded(display, Desk_Shown_Name(o->display_name).c_str(), 32);
    // 32 characters of the raster font the sheet's fields are written in
    // (a character's cell with its spacing, as the fields are laid out).
    int w = 32 * (RFONT_WIDTH + RFONT_SPACE) + 48;
    if (w < 199) w = 220;
    const int h = 252;
    const int update = pxBuff(-1);
    if (g_component_cx < 0) g_component_cx = NPIXEL_X / 2, g_component_cy = NPIXEL_Y / 2;
    int x1 = g_component_cx - w / 2, y1 = g_component_cy - h / 2, x2 = x1 + w - 1, y2 = y1 + h - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Name und Bezeichnung", 16, 1);
    char caption[96];
    Component_Id_Caption(o, caption, sizeof caption);
    const int font = 2;
    Draw_Funny_Text_to_PS(x1 + 15, y1 + 48, caption, font, DESK_LABEL_TEXT);
    Draw_Funny_Text_to_PS(x1 + 20, y1 + 130, "Variantenbeschreibung:", font, DESK_LABEL_TEXT);
    const int name_field = Add_Text_to_PS(x1 + 15, y1 + 57, 25, 1, 0, display);
    Set_Text_Button_to_ScrollMode(name_field, 32);
    Add_Text_to_PS(x1 + 15, y1 + 85, 32, 1, 0, add);
    Add_Text_to_PS(x1 + 15, y1 + 138, 32, 1, 0, l2);
    Add_Text_to_PS(x1 + 15, y1 + 158, 32, 1, 0, l3);
    Add_Text_to_PS(x1 + 15, y1 + 178, 32, 1, 0, l4);
    Add_HTMLStyle_Button_to_PS(x1 + 93, y1 + 38, x1 + 122, y1 + 52, 1, EXPLORE, nullptr, nullptr);
    if (with_template) {
        // In the sheet's top right corner below its title bar (the sheet
        // begins 10 rows below y1, its title bar ends 25 rows further):
        // only what lies inside the sheet is given back when it closes.
        const int top = y1 + 10 + 25 + 3;
        const int b = Add_HTMLStyle_Button_to_PS(x2 - 44, top, x2 - 6, top + 32, 1, TEMPLATE, nullptr, nullptr);
        Set_Comment_to_Button_PS(b, "Vorlage laden");
        pxDrawPartialTransparentDIB("TemplatesMenue.bmp", 173, 1, 39, 33, x2 - 44, top, x2 - 6, top + 32, 0,
                                    PX_COLOR(0x80000000), 225, 225, 225);
    }
    Add_Single_Button_to_PS(x1 + 15, y2 - 30, 1, CANCEL, "abbrechen", nullptr);
    Add_Help_to_PS(x1 + w / 2 - 20, y2 - 30, 1, 0, "Hilfe", "_OBJEKTNAME");
    // The sheet keeps the label's pointer until it is drawn and after.
    static const std::string confirm_label = u("bestätigen");
    // As far from the right edge as "abbrechen" from the left: a labelled
    // button is its label's characters in the sheet font plus 16 wide.
    Pop_RFont(0);
    const int confirm_w = int(confirm_label.size()) * (RFONT_WIDTH + RFONT_SPACE) + 16;
    Push_RFont();
    Add_Single_Button_to_PS(x2 - 16 - confirm_w, y2 - 30, 1, CONFIRM, confirm_label.c_str(), nullptr);
    Set_Windows_Break_Button(CANCEL);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Quick_Mark_Next_WinTextBuffer();
    Quick_Edit_Prop_Sheet(name_field);
    int code;
    for (;;) {
        code = Edit_Desk_Sheet(CANCEL);
        if (code == CANCEL || code == CONFIRM || code == EXPLORE || code < 0) break;
        if (code == TEMPLATE) {
            const PROGRAM_CLASS* c = o->class_entry;
            if (!Run_Template_Chooser(c, c ? c->class_no : o->sub)) continue;
            Load_Chosen_Template();
            Reload_Object_Symbol(o);
            Read_Object_Titles(display, add, l2, l3, l4);
            for (char* field : {add, l2, l3, l4}) blank_line_end(field);
            padded(display, Desk_Shown_Name(o->display_name).c_str(), 32);
            Activate_Prop_Sheet();
        }
    }
    g_component_cx += dx, g_component_cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    if (code == EXPLORE) {
        // The project folder opened by argv, never through a command line.
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) {
            std::string opener = "xdg-open";
            char* argv[] = {opener.data(), cwd, nullptr};
            QVESpawnv(QVE_SPAWN_FORGET, argv[0], argv);
        }
    } else if (code == CONFIRM) {
        Apply_Component_Names(display, add, l2, l3, l4);
    }
    redraw_deselected(o);
}

void Edit_Component_Name() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    if (Is_Pseudo_Component(o) || o->sub == 902) {
        if (Name_Sheet_Hooks.pseudo_name_sheet) Name_Sheet_Hooks.pseudo_name_sheet(o);
        return;
    }
    Component_Name_Sheet(0);
}

void Change_Problem_Class() {
    DESKTOP_OBJECT* o = Active_Desk_Object;
    if (!o) return;
    const int current = o->class_entry ? o->sub : 0;
    const int chosen = Name_Sheet_Hooks.choose_problem_class ? Name_Sheet_Hooks.choose_problem_class(current)
                                                             : Choose_Problem_Class(current);
    if (chosen < 0 || chosen == current) {
        redraw_deselected(o);
        return;
    }
    if (o->compressed_mask && Ask_Decompress()) return;
    o->sub = int16_t(chosen);
    o->class_entry = Find_Program_Class(chosen);
    o->changed_mask = o->compressed_mask = 0;
    o->state = 0;
    Write_Object_Description(o);
    redraw_deselected(o);
}

void Install_Name_Sheet_Actions() {
    auto on_folder = [] { return Active_Desk_Object && Active_Desk_Object->kind == DESK_KIND_FOLDER ? 1 : 0; };
    auto on_component = [] {
        return Active_Desk_Object && Active_Desk_Object->kind == DESK_KIND_COMPONENT ? 1 : 0;
    };
    Add_Desk_Action({0, "_OBJEKTNAME", +on_folder, Project_Properties_Sheet});
    Add_Desk_Action({23, nullptr, +on_folder, Project_Properties_Sheet});
    Add_Desk_Action({0, "_OBJEKTNAME", +on_component, Edit_Component_Name});
    Add_Desk_Action({0, "_PROBLEMKLASSE", +on_component, Change_Problem_Class});
    Desk_Pointer_Hooks.component_name_sheet = Component_Name_Sheet;
    Desk_Pointer_Hooks.project_properties_sheet = Project_Properties_Sheet;
}
