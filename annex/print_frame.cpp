// The print of the current document: the chapter choice of the run, the
// sheet "Drucklistenauswahl", the print list %TEMP%\NADS.KVL with a contents
// entry per chosen chapter, and its hand-off to the print manager.
#include "annex.h"
#include "annex_print.h"
#include "print_out.h"

#include "plat/env.h"
#include "plat/path.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvekvlprint.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cstring>
#include <string>

int Print_Chosen_Chapters[10];
int Print_Chosen_Set_Up = 0;

namespace {

typedef void (*CHAPTER_PRINT_FCT)(FILE* stream);

void print_ec2(FILE* f) { Print_EC2_Parameters(f); }
void print_ec3(FILE* f) { Print_EC3_Parameters(f); }
void print_ec5(FILE* f) { Print_EC5_Parameters(f); }
void print_ec6(FILE* f) { Print_EC6_Parameters(f); }
void print_ec9(FILE* f) { Print_EC9_Parameters(f); }

// EC4, EC7 and EC8 have no tables and are never printed.
const CHAPTER_PRINT_FCT CHAPTER_PRINT[10] = {
    Print_EC0_Factor_Tables, Print_EC1_Tables, print_ec2, print_ec3, nullptr,
    print_ec5,               print_ec6,        nullptr,   nullptr,   print_ec9,
};

// The sheet's centre follows the user's moves for the run.
struct SHEET_PLACE {
    bool known = false;
    int cx = 0, cy = 0;
};
SHEET_PLACE Chapter_Sheet_Place;

} // namespace

void Prepare_Print_Chapters(int enabled[10]) {
    for (int k = 0; k < 10; ++k) {
        const int bit = Annex_Chapters[k].mask_bit;
        enabled[k] = (Chapter_Mask & bit) ? bit : 0;
        if (!Print_Chosen_Set_Up) Print_Chosen_Chapters[k] = enabled[k];
        if (!enabled[k]) Print_Chosen_Chapters[k] = 0;
    }
    Print_Chosen_Set_Up = 1;
}

void Write_NAD_Print_List(FILE* stream, const int chosen[10]) {
    for (int k = 0; k < 10; ++k) {
        if (!chosen[k] || !CHAPTER_PRINT[k]) continue;
        Print_Text(stream, "#CONTENTS\n");
        Print_Out(stream, " %s: %s\n", Annex_Chapters[k].code, Annex_Chapters[k].title);
        CHAPTER_PRINT[k](stream);
    }
}

int Choose_Print_Chapters(const int enabled_in[10], int chosen[10]) {
    static PX_COLOR grey, background;
    static bool coloured = false;
    if (!coloured) {
        grey = Nearest_RGB_Color(150, 150, 150);
        background = Nearest_RGB_Color(255, 251, 240);
        coloured = true;
    }
    // The check items keep pointers to these for the sheet's life.
    static int enabled[10];
    std::memcpy(enabled, enabled_in, sizeof enabled);
    SHEET_PLACE& place = Chapter_Sheet_Place;
    if (!place.known) {
        place.cx = NPIXEL_X / 2;
        place.cy = NPIXEL_Y / 2;
        place.known = true;
    }
    // 370 pixels wide, or wider to the right where a chapter's name would
    // not fit beside its check item in the area (names stand at 65, 10
    // pixels to spare); the buttons keep to the right edge.
    int wide = 0;
    for (const ANNEX_CHAPTER& c : Annex_Chapters) wide = std::max(wide, Text_Width_in_Font(c.title, 0x41006));
    const int grow = std::max(0, 10 + 65 + wide + 10 + 20 + 10 - 370); // 20: the slider
    int x0 = place.cx - 185, y0 = place.cy - 142, x1 = place.cx + 184 + grow, y1 = place.cy + 142;
    Check_Prop_Sheet_Frames(&x0, &y0, &x1, &y1);
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 0, "Drucklistenauswahl", 12, 1);
    const int chapter_escape = Add_Escape_Area_to_PS(x0 + 10, y0 + 39, x1 - 30, y1 - 35, 1, 1);
    Set_Escape_Area_to_MouseMoveEvent(chapter_escape, 1);
    const int chapters = Create_View_Area(x0 + 10, y0 + 39, x1 - 10, y1 - 35, 0, 1);
    Set_Windows_Break_Button(9);
    const int button_escape = Add_Escape_Area_to_PS(x0 + 10, y1 - 29, x1 - 30, y1 - 5, 1, 2);
    Set_Escape_Area_to_MouseMoveEvent(button_escape, 1);
    const int buttons = Create_View_Area(x0 + 10, y1 - 28, x1 - 25, y1 - 7, 0, 0);
    Set_View_Area_Frameflag(buttons, 0);
    Activate_Prop_Sheet();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);

    for (int k = 0; k < 10; ++k) {
        const int y = 19 + 18 * k;
        Add_Check_Item_to_View_Area(chapters, 30, y + 1, Annex_Chapters[k].code, 0x11000, BLACK_CI,
                                    &chosen[k], &enabled[k]);
        Add_Text_to_View_Area(chapters, 65, y, Annex_Chapters[k].title, 0x41006, grey, 0);
    }
    Update_View_Area(chapters);
    static int always = 1;
    int result = 0;
    Add_Bitmap_Button_to_View_Area(buttons, 280 + grow, 1, 20, 20, "NAD\\Buttons.bmp", 435, background, 5,
                                   "abbrechen", 1, &result, &always);
    Add_Bitmap_Button_to_View_Area(buttons, 305 + grow, 1, 20, 21, "NAD\\Buttons.bmp", 458, background, 5,
                                   "ok", 2, &result, &always);
    Update_View_Area(buttons);

    for (;;) {
        pxFlsh();
        const int code = Edit_Prop_Sheet();
        if (code == 1) {
            if (Handle_View_Area_Events(chapters)) Update_View_Area(chapters);
        } else if (code == 2) {
            Handle_View_Area_Events(buttons);
            if (result) break;
        } else if (code == 9 || code < 0) {
            break;
        }
    }
    Remove_View_Area(chapters);
    Remove_View_Area(buttons);
    Undefine_Prop_Sheet();
    pxFlsh();
    place.cx += dx;
    place.cy += dy;
    return result == 2 ? 1 : 0;
}

namespace {

// The print reloads the document by its saved name: a document whose name
// is not among the saved ones would print another document's values.
bool current_document_saved(const char* name) {
    Build_NAD_List();
    for (int i = 0; i < NAD_List.count; ++i)
        if (NAD_List.name[i] && std::strcmp(NAD_List.name[i], name) == 0) return true;
    return false;
}

void list_not_written(const std::string& path) {
    const char* lines[] = {"Die Druckliste", path.c_str(), "kann nicht geschrieben werden!"};
    Annex_Message("Fehler", lines, 3);
}

} // namespace

int Print_NAD_Document() {
    int enabled[10];
    Prepare_Print_Chapters(enabled);
    ANNEX_DOCUMENT* d = Annex_Document_List.current;
    if (!d) return 0;
    const std::string name = d->nad.name;
    if (!current_document_saved(name.c_str())) {
        const char* lines[] = {"Das aktuelle Dokument ist noch nicht gesichert.",
                               "Bitte zuerst den Datenzustand sichern."};
        Annex_Message(nullptr, lines, 2);
        return 0;
    }
    Select_NAD(name.c_str());
    if (!Choose_Print_Chapters(enabled, Print_Chosen_Chapters)) return 0;

    const char* temp = QVEGetEnv("TEMP");
    const std::string path = std::string(temp ? temp : "") + "\\NADS.KVL";
    std::string native;
    FILE* stream = nullptr;
    if (temp && plat_path_to_native(path, native) == PLAT_PATH_OK) stream = std::fopen(native.c_str(), "w");
    if (!stream) {
        list_not_written(path);
        return 0;
    }
    Write_NAD_Print_List(stream, Print_Chosen_Chapters);
    const bool failed = std::ferror(stream) != 0;
    if (std::fclose(stream) != 0 || failed) {
        list_not_written(path);
        return 0;
    }
    // The job's line takes the second name as it stands: no line end in it.
    const std::string second = "NAD " + name;
    plat_env_set("TROVXYZ", "0");
    return Quick_KVL_Print_Ex(nullptr, path.c_str(), second.c_str(), 7);
}
