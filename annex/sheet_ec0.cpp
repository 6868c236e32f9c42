// The EN 1990 factor sheet: a picture of each factor table (captions and
// grid drawn by the installation's pictures) with one number field laid
// over each cell that holds a value. Two blocks, buildings and bridges,
// each opened and closed by its title bar.
#include "sheet_ec01.h"
#include "sheet_ec0_layout.h"
#include "sheet_frame.h"

#include "qvepx.h"
#include "qveviewarea.h"

namespace {

// Both blocks are open when the editor starts; the user's clicks keep
// their state for the rest of the run.
int g_building_open = 1, g_bridge_open = 1;
int g_always_on = 1;
int g_editable = 0;

using namespace ec0_layout;

const char* const PARTIAL = "%5.2f";
const char* const PSI = "%4.2f";

void field(int area, int x, int y, double* value, const char* format) {
    Add_Number_Field_to_View_Area(area, x, y, value, format, 0, BLACK_CI, &g_editable);
}

// The title bar of a block at y: the bar, a blank check item over its
// width (so that the whole title answers a click) and the title over it.
void block_title(int area, int y, const char* title, int* open, PX_COLOR bar) {
    Add_Rect_to_View_Area(area, 10, y - 15, 350, y + 4, bar);
    Add_Check_Item_to_View_Area(area, 35, y - 1, "                         ", 0, BLACK_CI, open,
                                &g_always_on);
    Add_Text_to_View_Area(area, 35, y, title, 0x11004, BLACK_CI, 0);
}

// Upper and lower value of the rows of one design situation.
void factor_rows(int area, double (*rows)[2], const int* placed, int count, int first_y) {
    for (int i = 0; i < count; ++i) {
        const int r = placed[i];
        const int y = first_y + ROW_PITCH * r;
        field(area, FACTOR_X[0], y, &rows[r][0], PARTIAL);
        field(area, FACTOR_X[1], y, &rows[r][1], PARTIAL);
    }
}

const int PERSISTENT[] = {0, 1, 2, 3, 4};
const int ACCIDENTAL[] = {0, 1, 2, 3, 4, 5};
const int EARTHQUAKE[] = {0, 1, 2, 3, 4, 6};

void building_fields(int area, EC0_PARAMS* s) {
    factor_rows(area, s->building_factors[0], PERSISTENT, 5, SITUATION_FIRST_Y[0]);
    factor_rows(area, s->building_factors[1], ACCIDENTAL, 6, SITUATION_FIRST_Y[1]);
    factor_rows(area, s->building_factors[2], EARTHQUAKE, 6, SITUATION_FIRST_Y[2]);
    factor_rows(area, s->building_factors[3], PERSISTENT, 5, SITUATION_FIRST_Y[3]);
    for (int k = 0; k < 12; ++k)
        for (int c = 0; c < 4; ++c)
            field(area, PSI_X[c], PSI_FIRST_Y + ROW_PITCH * psi_row(k), &s->building_psi[k][c],
                  PSI);
}

// Rows of bridge_psi from `first_row` on: ψ0, ψ1 and ψ2.
void psi_rows(int area, EC0_PARAMS* s, int first_row, int count, int first_y) {
    for (int r = 0; r < count; ++r) {
        double* v = s->bridge_psi[first_row + r];
        for (int c = 0; c < 3; ++c) field(area, PSI_X[c], first_y + ROW_PITCH * r, &v[c], PSI);
    }
}

void bridge_fields(int area, EC0_PARAMS* s, int b) {
    const PX_COLOR white = Nearest_RGB_Color(255, 255, 255);
    for (const BridgePicture& p : BRIDGE_PICTURES)
        Add_Bitmap_to_View_Area(area, p.file, 0, b + p.top, BRIDGE_WIDTH, b + p.bottom, white);

    // Temperature (row 12) only in the accidental and earthquake tables.
    static const int without_temperature[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    static const int with_temperature[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    factor_rows(area, s->bridge_factors[0], without_temperature, 11, b + BRIDGE_PICTURES[0].first_y);
    factor_rows(area, s->bridge_factors[1], with_temperature, 12, b + BRIDGE_PICTURES[1].first_y);
    factor_rows(area, s->bridge_factors[2], with_temperature, 12, b + BRIDGE_PICTURES[2].first_y);
    factor_rows(area, s->bridge_factors[3], without_temperature, 11, b + BRIDGE_PICTURES[3].first_y);

    // Road bridges without "Lasten aus Bauausführung" (row 13), footbridges
    // without Q_c (row 6): those values stay as they are.
    psi_rows(area, s, 0, 13, b + BRIDGE_PICTURES[4].first_y);
    psi_rows(area, s, 14, 6, b + BRIDGE_PICTURES[5].first_y);

    // Railway bridges: rows 0, 1 and 8 take the factor a in place of ψ1.
    for (int r = 0; r < 31; ++r) {
        const int y = b + BRIDGE_PICTURES[6].first_y + ROW_PITCH * r +
                      (r >= RAILWAY_SHIFT_FROM ? RAILWAY_SHIFT : 0);
        double* v = s->bridge_psi[21 + r];
        field(area, PSI_X[0], y, &v[0], PSI);
        if (r != 0 && r != 1 && r != 8) field(area, PSI_X[1], y, &v[1], PSI);
        field(area, PSI_X[2], y, &v[2], PSI);
    }
    for (int i = 0; i < 3; ++i)
        field(area, FACTOR_A_X, b + FACTOR_A_Y + ROW_PITCH * i, &s->bridge_psi[52][i], PSI);
}

} // namespace

void Show_EC0_Factor_Sheet(int area, EC0_PARAMS* section, int editable) {
    g_editable = editable ? 1 : 0;
    Clear_View_Area(area);
    const PX_COLOR bar = Nearest_RGB_Color(83, 217, 190);
    int y = 29;
    if (section && Is_Rule_Shown(0, 0)) {
        block_title(area, y, "Faktoren f\x81r den Hochbau", &g_building_open, bar);
        if (g_building_open) {
            Add_Bitmap_to_View_Area(area, BUILDING_PICTURE, 0, BUILDING_TOP, BUILDING_WIDTH,
                                    BUILDING_TOP + BUILDING_HEIGHT, Nearest_RGB_Color(255, 255, 255));
            building_fields(area, section);
            y = 1570;
        } else {
            y = 59;
        }
    }
    if (section && Is_Rule_Shown(0, 1)) {
        block_title(area, y, "Faktoren f\x81r den Br\x81\x63kenbau", &g_bridge_open, bar);
        if (g_bridge_open) bridge_fields(area, section, y);
    }
    Update_View_Area(area);
}

void Show_EC0_Chapter_Sheet(int area, NAD_DOCUMENT* document, int editable) {
    Show_EC0_Factor_Sheet(area, document ? &document->ec0 : nullptr, editable);
}
