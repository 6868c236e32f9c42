// The document list of the main screen, the name sheet with its flag
// picker and the dispatch from a chapter to its parameter sheet.
#include "annex.h"
#include "annex_sheets.h"
#include "sheet_ec01.h"
#include "sheet_ec5.h"

#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include <cstdint>
#include <cstring>

namespace {

// This and the next three adapt the sheets to the common signature of Chapter_Sheet_Table. They
// pass a pointer into the document itself, not a copy.
void show_ec2(int area, NAD_DOCUMENT* document, int editable) {
    Edit_EC2_Sheet(area, &document->ec2, editable);
}

void show_ec3(int area, NAD_DOCUMENT* document, int editable) {
    Edit_EC3_Sheet(area, &document->ec3, editable);
}

void show_ec6(int area, NAD_DOCUMENT* document, int editable) {
    Edit_EC6_Sheet(area, &document->ec6, editable);
}

void show_ec9(int area, NAD_DOCUMENT* document, int editable) {
    Edit_EC9_Sheet(area, &document->ec9, editable);
}

} // namespace

// Indexed by chapter number. The null entries, 4, 7 and 8, have no sheet, and Show_Chapter_Sheet
// leaves the area empty for them.
CHAPTER_SHEET_FCT Chapter_Sheet_Table[10] = {Show_EC0_Chapter_Sheet, Show_EC1_Chapter_Sheet, show_ec2, show_ec3, nullptr,
                                             Show_EC5_Chapter_Sheet, show_ec6, nullptr, nullptr, show_ec9};

namespace {

// Row number counted from 1, written by the hot rectangles of the list; 0 means no click is
// waiting.
int g_clicked_row = 0;

// The sheet's place: its centre, the screen's until the user moves it.
bool g_name_place_known = false;
int g_name_cx = 0, g_name_cy = 0;

void draw_flag(int x1, int y1, int, int, void* user) {
    const auto* d = static_cast<const ANNEX_DOCUMENT*>(user);
    int code = d->nad.national_code;
    // The flags lie below each other in rows of 19 pixels, so code 3 starts at row 57. Codes
    // outside 0 to 19 get the picture at 17.
    if (code < 0 || code > 19) code = 17;
    pxDrawPartialTransparentDIB("NAD\\EuroFlags.bmp", 0, 19 * code, 25, 19, x1, y1, x1 + 24,
                                y1 + 18, 201, -1, 255, 251, 240);
}

void draw_state_icon(int x1, int y1, int, int, void* user) {
    const auto* d = static_cast<const ANNEX_DOCUMENT*>(user);
    // A nonzero table source selects the second icon, 11 pixels to the right of the first.
    const int f = d->nad.table_source ? 1 : 0;
    pxDrawPartialTransparentDIB("NAD\\Buttons.bmp", 11 * f, 642, 11, 14, x1, y1, x1 + 10, y1 + 13,
                                201, -1, 255, 251, 240);
}

} // namespace

void Fill_Document_List_Area(int area) {
    static PX_COLOR white = 0, blue = 0;
    static bool coloured = false;
    if (!coloured) {
        white = Nearest_RGB_Color(255, 255, 255);
        blue = Nearest_RGB_Color(0, 100, 150);
        coloured = true;
    }
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0);
    Clear_View_Area(area);
    // A click waiting from before the refill could mean another document now, so it is dropped.
    g_clicked_row = 0;
    int y = 5, row = 1;
    // Rows are 25 pixels apart. The third has y = 55 and its hot rectangle runs from 54 to 78,
    // directly after the second, which ends at 53.
    for (ANNEX_DOCUMENT* d = Annex_Document_List.first; d; d = d->next, y += 25, ++row) {
        if (d == Annex_Document_List.current) {
            Add_Rect_to_View_Area(area, 2, y - 1, 195, y + 23, white);
            Add_Line_to_View_Area(area, 2, y - 1, 195, y - 1, black);
            Add_Line_to_View_Area(area, 195, y - 1, 195, y + 23, black);
            Add_Line_to_View_Area(area, 195, y + 23, 2, y + 23, black);
            Add_Line_to_View_Area(area, 2, y + 23, 2, y - 1, black);
        }
        // The item holds a pointer to the document, not a copy, so the list must be refilled after
        // a document has been deleted.
        Add_User_Item_to_View_Area(area, 5, y + 2, 220, y + 27, d, draw_flag);
        const char* shown = Shorten_Text_To_Fit_150(d->nad.name);
        const int w = Text_Width_in_Font(shown, 4096);
        // User documents appear in black, shipped ones in blue.
        Add_Text_to_View_Area(area, 37, y + 14, shown, 0x11000, d->nad.user_flag ? black : blue, 0);
        // The icon follows the name: the text starts at 37, so a name 100 pixels wide puts it at
        // 142, five pixels behind the text.
        if (d->nad.national_code != NAD_CODE_GERMANY && d->nad.national_code != NAD_CODE_STANDARD)
            Add_User_Item_to_View_Area(area, w + 42, y + 3, w + 52, y + 25, d, draw_state_icon);
        Add_Hot_Rect_to_View_Area(area, 2, y - 1, 220, y + 23, row, &g_clicked_row);
    }
    Update_View_Area(area);
}

ANNEX_DOCUMENT* Take_Document_List_Click(int* double_click) {
    if (double_click) *double_click = 0;
    // Read and cleared at once, so that one click is answered once.
    const int row = g_clicked_row;
    g_clicked_row = 0;
    if (row <= 0) return nullptr;
    // Rows count from 1 and Document_At from 0.
    ANNEX_DOCUMENT* d = Document_At(row - 1);
    if (!d) return nullptr;
    Annex_Document_List.current = d;
    if (double_click) *double_click = DOUBLE_CLICK ? 1 : 0;
    return d;
}

int Edit_Document_Name_Sheet() {
    if (!Check_Document_Changeable("ge\x84ndert")) return 0;
    ANNEX_DOCUMENT* d = Annex_Document_List.current;
    // The sheet works on copies of name and code; the document stays untouched until OK leads to
    // Apply_Document_Name.
    char name[NAD_NAME_LENGTH + 1];
    std::snprintf(name, sizeof name, "%s", Pad_Text(d->nad.name, NAD_NAME_LENGTH));
    int code = d->nad.national_code;
    // The picker offers codes 0 to 16, so a document with another code starts at 0.
    if (code < 0 || code > 16) code = 0;

    if (!g_name_place_known) {
        g_name_cx = NPIXEL_X / 2;
        g_name_cy = NPIXEL_Y / 2;
        g_name_place_known = true;
    }
    // The sheet measures 250 by 170 pixels. Around a centre of 400, 300 it runs from 275, 215 to
    // 524, 384, before the frame check may alter the corners.
    int x0 = g_name_cx - 125, y0 = g_name_cy - 85, x1 = x0 + 249, y1 = y0 + 169;
    Check_Prop_Sheet_Frames(&x0, &y0, &x1, &y1);
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 1, "Bezeichnung des akt. Dokumentes", 55, 1);
    Add_Escape_Area_to_PS(x0 + 8, y0 + 40, x1 - 8, y1 - 40, 1, 3);
    const int area = Create_View_Area(x0 + 8, y0 + 40, x1 - 8, y1 - 40, 0, 0);
    Add_Single_Button_to_PS(x0 + 13, y1 - 27, 1, 2, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Single_Button_to_PS(x1 - 33, y1 - 27, 1, 1, nullptr, &SYMBOLIC_OK_RASTER);
    Activate_Prop_Sheet();
    // Both are handed over by address and read after the sheet has closed, so they must outlive
    // the loop.
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0);
    static int always = 1;
    Add_Text_to_View_Area(area, 10, 25, "Symbol", 4096, black, 0);
    Add_Picture_List_to_View_Area(area, 60, 9, "NAD\\EuroFlags.bmp", 26, 19, 17, 0, &code, &always);
    Add_Text_to_View_Area(area, 10, 50, "Bezeichnung", 4096, black, 0);
    Add_Text_Field_to_View_Area(area, 15, 74, name, 0, black, &always);
    Update_View_Area(area);
    pxFlsh();
    int result = 0;
    for (;;) {
        // 1 is the OK button, 2 the cancel button and 3 the area with picker and text field. A
        // negative code ends the sheet like cancel.
        const int r = Edit_Prop_Sheet();
        if (r == 1) {
            result = 1;
            break;
        }
        if (r == 2 || r < 0) break;
        if (r == 3 && Handle_View_Area_Events(area)) Update_View_Area(area);
        pxFlsh();
    }
    Remove_View_Area(area);
    Undefine_Prop_Sheet();
    pxFlsh();
    // The move is remembered after a cancel too, so the next call opens the sheet where the user
    // left it.
    g_name_cx += dx;
    g_name_cy += dy;
    if (result) Apply_Document_Name(name, code);
    return result;
}

void Show_Chapter_Sheet(int area, int chapter) {
    // A chapter without a sheet leaves the area empty: nothing of an
    // earlier sheet stays bound to a section a delete may have freed.
    Clear_View_Area(area);
    ANNEX_DOCUMENT* d = Annex_Document_List.current;
    // Covers a list without a current document and chapter -1 as well as the chapters without a
    // sheet.
    if (d && chapter >= 0 && chapter < 10 && Chapter_Sheet_Table[chapter]) {
        // Shipped documents are shown with editing off.
        Chapter_Sheet_Table[chapter](area, &d->nad, d->nad.user_flag ? 1 : 0);
        return;
    }
    // No sheet function runs on this path, so the cleared area has to be updated here.
    Update_View_Area(area);
}
