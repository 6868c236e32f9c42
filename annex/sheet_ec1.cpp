// The EN 1991 sheet: the combination rule for fire, the wind tables (number
// fields laid over the picture of each table) and the supplementary snow
// rules at height jumps (switches laid over the picture of the rules).
// Every topic has a bar whose check item opens and closes it.
#include "sheet_ec01.h"
#include "sheet_ec1_layout.h"
#include "sheet_frame.h"

#include "qvepx.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include <algorithm>


namespace {

PX_COLOR g_bar = 0, g_white = 0, g_grey = 0;
int g_fire_open = 0;
int g_table_open[10];
int g_snow_open = 0;
int g_always_on = 1;
int g_editable = 0;

// Display position of each table slot in chapter 1.
const int SLOT_POSITION[10] = {0, 1, 2, 2, 3, 3, 4, 5, 5, 5};

const int FONT_HEADING = 0x11004;
const int FONT_OPENER = 0x11000;
const int FONT_FIRE_TITLE = 0x21003;
const int FONT_TEXT = 0x41003;
const int FONT_SUBSCRIPT = 0x41005;
const int FONT_REMARK = 0x41006;

void bar(int area, int width, int top, int bottom) {
    Add_Rect_to_View_Area(area, 5, top, width - 5, bottom, g_bar);
}

void text(int area, int x, int y, const char* s, int font) {
    Add_Text_to_View_Area(area, x, y, s, font, BLACK_CI, 0);
}

// ψ_dom with its two choices (ψ1, ψ2) at h, bound to *index. The places
// are those of the sheet's layout (ψ at 220, the buttons at 295, the
// subscripts at 392) unless the screen fonts' texts are wider: then the
// group moves right behind the longest text before it, and the subscripts
// stand behind the button labels.
void psi_choice(int area, int h, int32_t* index) {
    const int font = FONT_TEXT & 0xFFFF;
    int left_end = 0;
    for (const char* s : {"allgemein f\x81r", "ver\x84nderliche Einwirkungen:",
                          "speziell f\x81r Windeinwirkungen:"})
        left_end = std::max(left_end, 35 + Text_Width_in_Font(s, font) + 10);
    const int psi_x = std::max(220, left_end);
    const int radio_x = std::max(psi_x + 75, psi_x + Text_Width_in_Font("\270        =", font) + 30);
    const char* label = "Wert der Spalte \270";
    const int sub_x = std::max(radio_x + 97, radio_x + Text_Width_in_Font(label, font) + 1);
    text(area, psi_x, h, "\270        =", FONT_TEXT);
    text(area, psi_x + 8, h + 2, "dom", FONT_SUBSCRIPT);
    for (int v = 1; v <= 2; ++v) {
        const int y = h + 16 * (v - 1);
        Add_Radio_Button_to_View_Area(area, radio_x, y, label, FONT_TEXT, BLACK_CI, v, index,
                                      &g_editable);
        text(area, radio_x, y, label, FONT_TEXT);
        text(area, sub_x, y + 2, v == 1 ? "1" : "2", FONT_SUBSCRIPT);
    }
}

int fire_part(int area, int width, int y, EC1_TABLES* s) {
    text(area, 15, y + 2, "BRANDEINWIRKUNGEN", FONT_HEADING);
    bar(area, width, y + 13, y + 30);
    y += 25;
    Add_Check_Item_to_View_Area(area, 35, y, "Kombinationsbeiwerte", FONT_OPENER, BLACK_CI,
                                &g_fire_open, &g_always_on);
    const int h = y;
    if (!g_fire_open) return h + 25;
    text(area, 35, h + 25, "EN 1991-1-2: NDP zu 4.3.1 (2) Kombinationsregeln f\x81r Einwirkungen",
         FONT_FIRE_TITLE);
    text(area, 35, h + 47, "allgemein f\x81r", FONT_TEXT);
    text(area, 35, h + 61, "ver\x84nderliche Einwirkungen:", FONT_TEXT);
    psi_choice(area, h + 47, &s->fire_psi_index_variable);
    text(area, 35, h + 87, "speziell f\x81r Windeinwirkungen:", FONT_TEXT);
    psi_choice(area, h + 87, &s->fire_psi_index_wind);
    return h + 132;
}

bool table_shown(const EC1_TABLE* t, int slot) {
    return t && t->loaded && t->values && t->columns > 0 && t->rows > 0 &&
           Is_Rule_Shown(1, SLOT_POSITION[slot]);
}

int wind_table(int area, int width, int y, EC1_TABLE* t, int slot) {
    bar(area, width, y - 12, y + 5);
    Add_Check_Item_to_View_Area(area, 35, y, t->title ? t->title : "", FONT_OPENER, BLACK_CI,
                                &g_table_open[slot], &g_always_on);
    if (!g_table_open[slot]) return y + 25;
    const int h = y;
    text(area, 35, h + 21, t->remark ? t->remark : "", FONT_REMARK);
    int top = h + 36;
    if (t->data_set_name) {
        text(area, 35, h + 38, t->data_set_name, FONT_TEXT);
        top = h + 53;
    }
    Add_User_Item_to_View_Area(area, 35, top, 35 + t->x2 - t->x1, top + t->y2 - t->y1, t,
                               Draw_Wind_Table_Picture);
    // The format was checked by the reader of the definitions (one floating
    // conversion); a table without one shows two decimals.
    const char* format = t->number_format ? t->number_format : "%5.2f";
    for (int i = 0; i < t->rows; ++i)
        for (int j = 0; j < t->columns; ++j) {
            double* v = &t->values[i * t->columns + j];
            // Zero values (also a negative zero) show in grey.
            const PX_COLOR colour = *v == 0.0 ? g_grey : BLACK_CI;
            Add_Number_Field_to_View_Area(area, 35 + t->first_dx + j * t->column_pitch,
                                          top + t->first_dy + i * t->row_pitch, v,
                                          format, 0, colour, &g_editable);
        }
    return top + (t->y2 - t->y1) + 30;
}

// The switches over the snow picture, at their places of the layout.
void snow_switches(int area, int y, EC1_TABLES* s) {
    using namespace ec1_layout;
    static const char* const CHECK_LABEL = "                              ";
    static const char* const RADIO_LABEL = "              ";
    for (const SnowSwitch& w : SNOW_SWITCHES) {
        int32_t* target = &s->snow_switch[w.number - 1];
        if (w.value == 0)
            Add_Check_Item_to_View_Area(area, SNOW_CHECK_X, y + w.dy, CHECK_LABEL, 0, BLACK_CI,
                                        target, &g_editable);
        else
            Add_Radio_Button_to_View_Area(area, SNOW_RADIO_X, y + w.dy, RADIO_LABEL, 0, BLACK_CI,
                                          w.value, target, &g_editable);
    }
}

} // namespace

void Draw_Wind_Table_Picture(int left, int top, int, int, void* user) {
    const auto* t = static_cast<const EC1_TABLE*>(user);
    if (!t) return;
    const int w = t->x2 - t->x1, h = t->y2 - t->y1;
    if (w <= 0 || h <= 0) return;
    pxDrawPartialTransparentDIB("NAD\\BRAX-Tabs.bmp", t->x1, t->y1, w, h, left, top, left + w,
                                top + h, 201, -1, 255, 251, 240);
}

void Show_EC1_Sheet(int area, EC1_TABLES* section, int editable) {
    if (g_bar == 0) {
        g_bar = Nearest_RGB_Color(205, 254, 244);
        g_white = Nearest_RGB_Color(255, 255, 255);
        g_grey = Nearest_RGB_Color(200, 200, 200);
        for (int& open : g_table_open) open = 0;
        g_snow_open = 0;
    }
    g_editable = editable ? 1 : 0;
    int width = 0, height = 0;
    Get_View_Area_Visible_Size(area, &width, &height);
    Clear_View_Area(area);
    if (!section) {
        Update_View_Area(area);
        return;
    }
    int y = 25;
    if (Is_Rule_Shown(1, 7)) y = fire_part(area, width, y, section);
    bool wind = false;
    for (int p = 0; p <= 5 && !wind; ++p) wind = Is_Rule_Shown(1, p) != 0;
    if (wind) {
        text(area, 15, y + 2, "WINDLASTEN", FONT_HEADING);
        y += 25;
        for (int k = 0; k < 10; ++k)
            if (table_shown(section->table[k], k))
                y = wind_table(area, width, y, section->table[k], k);
    }
    if (Is_Rule_Shown(1, 6)) {
        text(area, 15, y + 2, "SCHNEELASTEN", FONT_HEADING);
        bar(area, width, y + 13, y + 30);
        Add_Check_Item_to_View_Area(area, 35, y + 25, "H\x94hensprung", FONT_OPENER, BLACK_CI,
                                    &g_snow_open, &g_always_on);
        if (g_snow_open) {
            using namespace ec1_layout;
            Add_Bitmap_to_View_Area(area, SNOW_PICTURE, 0, y + SNOW_PICTURE_TOP, SNOW_WIDTH,
                                    y + SNOW_PICTURE_TOP + SNOW_HEIGHT, g_white);
            snow_switches(area, y, section);
        }
    }
    Update_View_Area(area);
}

void Show_EC1_Chapter_Sheet(int area, NAD_DOCUMENT* document, int editable) {
    Show_EC1_Sheet(area, document ? &document->ec1 : nullptr, editable);
}
