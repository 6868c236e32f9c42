// Characters the keyboard lacks (degree sign, superscripts, fractions,
// accented capitals) picked with the mouse. The grid reopens where the user
// last dragged it, out of the way of the field being typed in.
#include "sheet_int.h"

#include "qvefont.h"
#include "qvemouse.h"

// Holds the code picked in the last run of the sheet, or -1 if it was closed without a pick.
int SPECIAL_CHARACTER_CHOICE = -1;
// The sheet's centre outlives the call: fitting to the screen and dragging both change it, and the
// next opening starts from it.
int PS_Special_Cx = 0, PS_Special_Cy = 0;

namespace {

bool g_centre_known = false;

// The order is the grid order, six codes down a column and then the next column. The same number
// is drawn by pxChar and handed out as the choice.
const int k_codes[64] = {160, 161, 166, 163, 164, 185, 167, 176, 168, 170, 215, 216, 173,
                         183, 79,  227, 177, 178, 179, 217, 165, 162, 184, 182, 186, 187,
                         192, 189, 190, 211, 193, 169, 194, 213, 197, 198, 199, 209, 200,
                         201, 203, 204, 214, 212, 218, 188, 210, 208, 136, 137, 140, 242,
                         243, 236, 241, 247, 248, 249, 250, 253, 171, 172, 134, 135};
// The columns are 20 pixels apart, with a step of 30 after the fourth and the eighth, which splits
// the grid into blocks of 4, 4 and 3 columns. The last column holds four cells, since 64 = 10 * 6
// + 4.
const int k_columns[11] = {15, 35, 55, 75, 105, 125, 145, 165, 195, 215, 235};

int cell_x(int k) {
    // Cell 27 lies in column 27 / 6 = 4 and row 27 % 6 = 3, so its corner is at 105, 104 from the
    // sheet's corner.
    return k_columns[k / 6];
}
int cell_y(int k) {
    return 44 + 20 * (k % 6);
}

struct Colours {
    PX_COLOR border, back, text, hl_border, hl_back;
};

// Neighbouring cells within a block share their border line, so drawing one cell also repaints
// part of the next one's frame.
void draw_cell(const Colours& c, int k, int ox, int oy, bool highlighted) {
    int x = ox + cell_x(k), y = oy + cell_y(k);
    pxFgc(highlighted ? c.hl_back : c.back);
    pxRect(x, y, x + 20, y + 20);
    pxFgc(highlighted ? c.hl_border : c.border);
    pxLine(x, y, x + 20, y);
    pxLine(x + 20, y, x + 20, y + 20);
    pxLine(x + 20, y + 20, x, y + 20);
    pxLine(x, y + 20, x, y);
    pxFgc(c.text);
    pxChar(x + 7, y + 14, k_codes[k]);
    // The second strike, one pixel to the left, makes the character look bold.
    if (highlighted) pxChar(x + 6, y + 14, k_codes[k]);
}

// A click on a line between cells picks nothing.
int cell_under_mouse(int ox, int oy) {
    for (int k = 0; k < 64; ++k) {
        int x = ox + cell_x(k), y = oy + cell_y(k);
        if (x < M_XPOS && M_XPOS <= x + 19 && y < M_YPOS && M_YPOS <= y + 19) return k;
    }
    return -1;
}

} // namespace

void Run_SpecialCharacter_Sheet() {
    if (!g_centre_known) {
        PS_Special_Cx = PS_Screen_Width() / 2;
        PS_Special_Cy = PS_Screen_Height() / 2;
        g_centre_known = true;
    }
    int update = pxBuff(-1);
    int x1 = PS_Special_Cx - 135, y1 = PS_Special_Cy - 89;
    int x2 = PS_Special_Cx + 134, y2 = PS_Special_Cy + 89;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    // Check_Prop_Sheet_Frames may have shifted the corners, so the centre is taken again from the
    // result.
    PS_Special_Cx = x1 + 135, PS_Special_Cy = y1 + 89;
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, "QVE - Sonderzeichen", 2, 1);
    Draw_Funny_Area_to_PS(1, x1 + 7, y1 + 36, x2 - 7, y2 - 7, 1);
    Colours c = {Nearest_Color_Index(223, 223, 223), Nearest_Color_Index(255, 248, 239),
                 Nearest_Color_Index(0, 0, 0), Nearest_Color_Index(255, 0, 0),
                 Nearest_Color_Index(255, 255, 255)};
    {
        PS_Keep_Fg keep;
        msHdCu();
        Pop_RFont(0);
        for (int k = 0; k < 64; ++k)
            draw_cell(c, k, x1, y1, false);
        Push_RFont();
        msShCu();
    }
    // Every mouse move must end the sheet's wait, or the highlight could not
    // follow the pointer.
    int index = 0;
    if (PS_MEMBER* m = PS_New_Slot(&index)) {
        *m = PS_MEMBER{};
        m->x1 = x1 + 7, m->y1 = y1 + 36, m->x2 = x1 + 292, m->y2 = y1 + 193;
        m->type = PS_ESCAPE_AREA;
        m->return_code = 1;
        m->aux2 = 1;
        m->activity = m->initial_activity = 1;
        m->padded = 1;
        m->action_state = -1;
        ++PS_Member_Count;
    }
    PROP_SHEET* s = PS_Current();
    // Window button and escape key both yield 2, which the loop takes as leaving without a choice;
    // the area above yields 1.
    s->window_button_code = 2;
    s->esc_code = 2;
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    int dx = 0, dy = 0;
    // The sheet keeps the addresses of these locals, so both ways out of the loop close it before
    // returning.
    Prop_Sheet_Displacement(&dx, &dy);
    int highlighted = -1;
    for (;;) {
        int code = Edit_Prop_Sheet();
        // M_LEFT is sampled before the redraw below, which dispatches queued
        // mouse events and could clear it before the click is acted on.
        const bool clicked = M_LEFT != 0;
        int ox = x1 + dx, oy = y1 + dy;
        if (code == 2) {
            // The button is let go before the sheet closes, so the press does not carry over to
            // what lies beneath.
            if (M_LEFT) PS_Wait_Left_Up();
            PS_Special_Cx += dx, PS_Special_Cy += dy;
            Undefine_Prop_Sheet();
            SPECIAL_CHARACTER_CHOICE = -1;
            return;
        }
        int up = pxBuff(-1);
        PS_Keep_Fg keep;
        msHdCu();
        Pop_RFont(0);
        // The old highlight goes first. In the other order, restoring it could paint over the
        // shared border of the new one.
        if (highlighted >= 0) draw_cell(c, highlighted, ox, oy, false);
        int k = cell_under_mouse(ox, oy);
        if (k >= 0) draw_cell(c, k, ox, oy, true);
        Push_RFont();
        msShCu();
        pxBuff(up);
        pxFlsh();
        highlighted = k;
        if (clicked) {
            if (M_LEFT) PS_Wait_Left_Up();
            // A click on a border or in a gap leaves the sheet open.
            if (k < 0) continue;
            PS_Special_Cx += dx, PS_Special_Cy += dy;
            Undefine_Prop_Sheet();
            SPECIAL_CHARACTER_CHOICE = k_codes[k];
            return;
        }
    }
}
