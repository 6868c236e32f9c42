// Drawing of sheets and their members: the raised sheet box with its
// shadow, the title bar, the button face that all button-like members
// share, step buttons, info texts, the calculator flash of a field, and
// the two operations that draw a whole sheet (activation) or one member in
// a new state.
#include "qvelayoutcheck.h"
#include "sheet_int.h"

#include "qvetabel.h"

#include "qvefont.h"
#include "qvemouse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// ---- fixed masks (16-bit rows, most significant bit leftmost) ----------------------

#define W2(v) (unsigned char)((v) >> 8), (unsigned char)((v)&0xFF)

// Paints sheets and their members and switches members between hidden, inactive and active.
// Activate_Prop_Sheet may append a window button, fixes the member count and sends each member
// through PS_Draw_Member, which picks the painter by type; Change_Activity_PS later sends a single
// member the same way. Push, check, radio and help buttons without a coloured face end in
// Draw_Layout_Button_of_PS, which the title bar also uses for its window button. An activity above
// 0 means active, below 0 shown but inactive, 0 hidden. Painters share the sheet stack and globals
// such as PS_Level and PS_COLORS.
unsigned char k_radio_layers[6][24] = {
    {W2(0x0f00), W2(0x30c0), W2(0x4000), W2(0x4000), W2(0x8000), W2(0x8000), W2(0x8000),
     W2(0x8000), W2(0x4000), W2(0x4000), W2(0x0000), W2(0x0000)},
    {W2(0x0000), W2(0x0f00), W2(0x30c0), W2(0x2000), W2(0x4000), W2(0x4000), W2(0x4000),
     W2(0x4000), W2(0x2000), W2(0x0000), W2(0x0000), W2(0x0000)},
    {W2(0x0000), W2(0x0000), W2(0x0000), W2(0x0040), W2(0x0020), W2(0x0020), W2(0x0020),
     W2(0x0020), W2(0x0040), W2(0x30c0), W2(0x0f00), W2(0x0000)},
    {W2(0x0000), W2(0x0000), W2(0x0020), W2(0x0020), W2(0x0010), W2(0x0010), W2(0x0010),
     W2(0x0010), W2(0x0020), W2(0x0020), W2(0x30c0), W2(0x0f00)},
    {W2(0x0000), W2(0x0000), W2(0x0f00), W2(0x1f80), W2(0x3fc0), W2(0x3fc0), W2(0x3fc0),
     W2(0x3fc0), W2(0x1f80), W2(0x0f00), W2(0x0000), W2(0x0000)},
    {W2(0x0000), W2(0x0000), W2(0x0000), W2(0x0000), W2(0x0600), W2(0x0f00), W2(0x0f00),
     W2(0x0600), W2(0x0000), W2(0x0000), W2(0x0000), W2(0x0000)},
};

// Each row is two bytes, so 13 rows fill the 26 bytes here and 12 rows the 24 of the radio set.
// The row count given to mask16 has to match the table, and the layer order has to match the
// colours chosen in Draw_Layout_Button_of_PS.
unsigned char k_check_layers[6][26] = {
    {W2(0xfff0), W2(0x8000), W2(0x8000), W2(0x8000), W2(0x8000), W2(0x8000), W2(0x8000),
     W2(0x8000), W2(0x8000), W2(0x8000), W2(0x8000), W2(0x8000), W2(0x0000)},
    {W2(0x0000), W2(0x7fe0), W2(0x4000), W2(0x4000), W2(0x4000), W2(0x4000), W2(0x4000),
     W2(0x4000), W2(0x4000), W2(0x4000), W2(0x4000), W2(0x0000), W2(0x0000)},
    {W2(0x0000), W2(0x0010), W2(0x0010), W2(0x0010), W2(0x0010), W2(0x0010), W2(0x0010),
     W2(0x0010), W2(0x0010), W2(0x0010), W2(0x0010), W2(0x7ff0), W2(0x0000)},
    {W2(0x0008), W2(0x0008), W2(0x0008), W2(0x0008), W2(0x0008), W2(0x0008), W2(0x0008),
     W2(0x0008), W2(0x0008), W2(0x0008), W2(0x0008), W2(0x0008), W2(0xfff8)},
    {W2(0x0000), W2(0x0000), W2(0x3fe0), W2(0x3fe0), W2(0x3fe0), W2(0x3fe0), W2(0x3fe0),
     W2(0x3fe0), W2(0x3fe0), W2(0x3fe0), W2(0x3fe0), W2(0x0000), W2(0x0000)},
    {W2(0x0000), W2(0x0000), W2(0x0000), W2(0x0040), W2(0x00c0), W2(0x11c0), W2(0x1b80),
     W2(0x1f00), W2(0x0e00), W2(0x0400), W2(0x0000), W2(0x0000), W2(0x0000)},
};

unsigned char k_title_disc[24] = {W2(0x0700), W2(0x1fc0), W2(0x3fe0), W2(0x7ff0),
                                  W2(0x7ff0), W2(0xfff8), W2(0xfff8), W2(0x7ff0),
                                  W2(0x7ff0), W2(0x3fe0), W2(0x1fc0), W2(0x0700)};
unsigned char k_title_arrow[24] = {W2(0x0000), W2(0x0000), W2(0x0200), W2(0x0300),
                                   W2(0x0380), W2(0x3fc0), W2(0x3fc0), W2(0x0380),
                                   W2(0x0300), W2(0x0200), W2(0x0000), W2(0x0000)};
#undef W2

// A calculator with a display and keys, and an arrow pointing right.
unsigned char k_calculator[45] = {
    0xff, 0xc0, 0x00, 0x80, 0x40, 0x00, 0xbf, 0x40, 0x00, 0xbf, 0x40, 0x00, 0x80,
    0x40, 0x00, 0xb3, 0x40, 0x60, 0xa2, 0x40, 0x78, 0x80, 0x4f, 0xfe, 0xb3, 0x40,
    0x78, 0xa2, 0x40, 0x60, 0x80, 0x40, 0x00, 0xb3, 0x40, 0x00, 0xa2, 0x40, 0x00,
    0x80, 0x40, 0x00, 0xff, 0xc0, 0x00};

// Title-bar colours, looked up at the first title bar.
struct TitleColors {
    // band[0] to band[5] each colour two rows, mirrored from the top and bottom edge inwards, and
    // band[6] fills the middle.
    PX_COLOR band[7], disc, arrow, text;
};
TitleColors g_title[2]; // [0] inactive, [1] active
bool g_title_ready = false;

void title_colors() {
    // The colour indexes are looked up once and then kept, so a palette changed after the first
    // title bar would not be followed here.
    if (g_title_ready) return;
    static const int active[7] = {0, 55, 80, 90, 102, 110, 120};
    static const int inactive[7] = {65, 110, 125, 136, 142, 147, 153};
    for (int i = 0; i < 7; ++i) {
        g_title[1].band[i] = Nearest_RGB_Color(active[i], active[i], active[i]);
        g_title[0].band[i] = Nearest_RGB_Color(inactive[i], inactive[i], inactive[i]);
    }
    g_title[1].disc = Nearest_RGB_Color(255, 9, 9);
    g_title[0].disc = Nearest_RGB_Color(170, 170, 170);
    g_title[1].arrow = g_title[0].arrow = Nearest_RGB_Color(255, 255, 255);
    g_title[1].text = Nearest_RGB_Color(255, 255, 255);
    g_title[0].text = Nearest_RGB_Color(200, 200, 200);
    g_title_ready = true;
}

int text_width(const char* text, int len) {
    int ex = 0;
    // A failed measurement counts as width 0: a title then passes as fitting, and a button label
    // starts near the middle of its face.
    if (pxQTxX(text, len, &ex, nullptr, nullptr, nullptr) != 0) return 0;
    return ex;
}

void mask16(const unsigned char* bits, int x, int y, int rows) {
    pxMask(x, y, x + 15, y + rows - 1, bits, 2);
}

} // namespace

// ---- sheet box and title bar -------------------------------------------------------

void PS_Sheet_Edges(int x1, int y1, int x2, int y2) {
    PS_Line(4, x1, y1, x2, y1);
    PS_Line(4, x1, y1, x1, y2);
    PS_Line(2, x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    PS_Line(2, x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    PS_Line(3, x1, y2, x2, y2);
    PS_Line(3, x2, y1, x2, y2);
    PS_Line(6, x1 + 1, y2 - 1, x2 - 1, y2 - 1);
    PS_Line(6, x2 - 1, y1 + 1, x2 - 1, y2 - 1);
}

int Draw_Prop_Sheet_Box(int x1, int y1, int x2, int y2) {
    msHdCu();
    PS_Keep_Fg keep;
    PS_Box(1, x1, y1, x2, y2);
    pxSFA(PS_Shadow_Pattern);
    pxFgc(0);
    // The shadow strips begin on the box's own right and lower edge, which is why PS_Sheet_Edges
    // runs after them. The shadow reaches PS_Shadow_Dx and PS_Shadow_Dy beyond the box, and a
    // caller saving the background has to include that, as Show_Visual_Number_Message does.
    pxRect(x2, y1 + PS_Shadow_Dy, x2 + PS_Shadow_Dx, y2);
    pxRect(x1 + PS_Shadow_Dx, y2, x2 + PS_Shadow_Dx, y2 + PS_Shadow_Dy);
    pxSFA(0);
    PS_Sheet_Edges(x1, y1, x2, y2);
    msShCu();
    return 0;
}

int Draw_Title_Bar_of_PS(int level, int active) {
    // Levels below PS_Level are allowed, so a covered sheet's bar can be repainted as inactive. A
    // title_state of 0 or less means no title bar, and 2 means that a window button belongs to it.
    if (level < 0 || level >= PS_MAX_LEVELS || level > PS_Level) return 0;
    PROP_SHEET* s = &PS_Stack[level];
    if (s->title_state <= 0) return 0;
    title_colors();
    const TitleColors& c = g_title[active ? 1 : 0];
    int x1 = s->x1, y1 = s->y1, x2 = s->x2;
    msHdCu();
    PS_Keep_Fg keep;
    // Six pairs of rows close in from both sides: i 0 paints y1 + 4 and y1 + 21, i 5 paints y1 + 9
    // and y1 + 16. The rows left between them, y1 + 10 to y1 + 15, are filled afterwards.
    for (int i = 0; i < 6; ++i) {
        pxFgc(c.band[i]);
        pxLine(x1 + 4, y1 + 4 + i, x2 - 4, y1 + 4 + i);
        pxLine(x1 + 4, y1 + 21 - i, x2 - 4, y1 + 21 - i);
    }
    pxFgc(c.band[6]);
    pxRect(x1 + 4, y1 + 10, x2 - 4, y1 + 15);
    pxFgc(c.disc);
    mask16(k_title_disc, x1 + 7, y1 + 7, 12);
    if (active) {
        pxFgc(c.arrow);
        mask16(k_title_arrow, x1 + 7, y1 + 7, 12);
    }
    char title[301];
    std::strncpy(title, s->title, 300);
    title[300] = 0;
    int len = int(std::strlen(title));
    Pop_RFont(0x1000);
    PS_Layout_Scope scope(level, 0, PS_LAYOUT_TITLE, x1 + 4, y1 + 4, x2 - 21, y1 + 21);
    int full = len;
    while (len > 0 && text_width(title, len) > x2 - x1 - 45) --len;
    if (len < full) PS_Layout_Shortened(s->title, x2 - x1 - 45, 0x1000);
    // The dots replace the last three characters that fit: a title of 20 cut to 12 shows 9
    // characters and the dots. A cut to 3 or fewer has no room for them.
    if (len < full && len > 3) std::memcpy(title + len - 3, "...", 3);
    pxFgc(c.text);
    pxText(x1 + 24, y1 + 16, title, len);
    pxText(x1 + 25, y1 + 16, title, len);
    Push_RFont();
    // Painting the bands has covered the window button, so it is drawn again. Activate_Prop_Sheet
    // appended it as the last member and cut capacity to the count, so it sits at capacity - 1.
    if (s->title_state == 2 && s->members && s->capacity > 0) {
        PS_MEMBER* b = &s->members[s->capacity - 1];
        if (b->type == PS_PUSH_BUTTON)
            Draw_Layout_Button_of_PS(b->x1, b->y1, nullptr,
                                     s->window_button_ok ? &WINDOWS__OK_RASTER
                                                         : &WINDOWS_BREAK_RASTER,
                                     b->activity > 0 ? 0 : -1, b->action_state, b->padded,
                                     nullptr);
    }
    msShCu();
    return 0;
}

// ---- the button face -----------------------------------------------------------------

int Draw_Layout_Button_of_PS(int x, int y, const char* label, RASTER_PICTURE* picture, int state,
                             int action, int padded, const PS_LABEL_STYLE* style) {
    int x2, y2;
    bool popped = false;
    if (label) {
        Pop_RFont(0);
        popped = true;
        // A label decides the size even when a picture is given too. Five characters at a
        // PS_Char_Width of 8 make a face 5 * 8 + 16 = 56 pixels wide; spaces around the label
        // count here though they are trimmed before drawing.
        x2 = x + int(std::strlen(label)) * PS_Char_Width + 16;
        y2 = y + PS_Char_Height + 8;
    } else if (picture) {
        x2 = x + picture->width;
        y2 = y + picture->height;
        if (padded && picture != &MOVE_BUTTON_RASTER) x2 += 16, y2 += 8;
    } else {
        return 0; // a face needs a label or a picture to take its size from
    }
    msHdCu();
    PS_Keep_Fg keep;
    // These two pictures act as markers: they are recognised by address, and the shape is built
    // from mask layers instead of their raster.
    if (picture == &RADIO_BUTTON_LAYOUT || picture == &CHBOX_BUTTON_LAYOUT) {
        bool radio = picture == &RADIO_BUTTON_LAYOUT;
        int rows = radio ? 12 : 13;
        auto layer = [&](int k, int colour_k) {
            PS_Fg(colour_k);
            mask16(radio ? k_radio_layers[k] : k_check_layers[k], x, y, rows);
        };
        layer(0, 15);
        if (state < 0) {
            // The mark in layer 5 takes the same colour as layer 4, so an inactive check box or
            // radio button does not show whether it is set.
            layer(1, 15), layer(2, 4), layer(3, 4), layer(4, 1), layer(5, 1);
        } else {
            layer(1, 3), layer(2, 4), layer(3, 2), layer(4, 8);
            if (state) {
                pxFgc(BLACK_CI);
                mask16(radio ? k_radio_layers[5] : k_check_layers[5], x, y, rows);
            } else {
                // Colour 8 is also that of layer 4, so a mark left from the set state is painted
                // out.
                layer(5, 8);
            }
        }
        if (popped) Push_RFont();
        msShCu();
        return 0;
    }
    // face, inner lower-right, outer lower-right, inner upper-left, outer
    // upper-left, label: sheet colours for pressed, raised and inactive
    static const int k_colours[3][6] = {{6, 1, 2, 3, 6, 7}, {4, 6, 3, 2, 1, 5}, {1, 1, 6, 4, 1, 6}};
    const int* c = k_colours[state > 0 ? 0 : state == 0 ? 1 : 2];
    PS_Box(c[0], x, y, x2, y2);
    PS_Line(c[1], x + 1, y2, x2, y2);
    PS_Line(c[1], x2, y + 1, x2, y2);
    // The outer edges lie one pixel outside the rectangle, from x - 1 to x2 + 1. Neighbours need
    // that gap, and erasing a member has to reach one pixel further, as Change_Activity_PS does.
    PS_Line(c[2], x, y2 + 1, x2 + 1, y2 + 1);
    PS_Line(c[2], x2 + 1, y, x2 + 1, y2 + 1);
    PS_Line(c[3], x, y, x2 - 1, y);
    PS_Line(c[3], x, y, x, y2 - 1);
    PS_Line(c[4], x - 1, y - 1, x2, y - 1);
    PS_Line(c[4], x - 1, y - 1, x - 1, y2);
    if (label) {
        // The size came from the cell width of font 0, while the label is drawn in 0x1000, so it
        // is measured again to be centred.
        Set_RFont(0x1000);
        char text[256];
        std::strncpy(text, label, 255);
        text[255] = 0;
        char* from = text;
        while (*from == ' ') ++from;
        int len = int(std::strlen(from));
        while (len > 0 && from[len - 1] == ' ') --len;
        if (len > 0) {
            int w = text_width(from, len);
            // With x 100, x2 156 and a text 40 wide, tx is (256 - 40) / 2 - 1 = 107.
            int tx = (x + x2 - w) / 2 - 1, ty = y + PS_Char_Height + 2;
            if (!style || state < 0) {
                PS_Fg(c[5]);
                pxText(tx, ty, from, len);
            } else {
                if (style->highlight) {
                    pxFgc(PS_LABEL_HIGHLIGHT_CI);
                    pxRect(tx, ty - 7, tx + w + 2 + style->bold, ty + 1);
                }
                pxFgc(state ? style->pressed : style->normal);
                pxText(tx, ty, from, len);
                if (style->bold) pxText(tx + 1, ty, from, len);
            }
        }
    } else if (picture->bits) {
        PS_Fg(c[5]);
        // Offsets of 8 and 4 are half of the 16 and 8 pixels that padding added to the face.
        if (padded && picture != &MOVE_BUTTON_RASTER) PS_Draw_Picture(picture, x + 8, y + 4);
        else PS_Draw_Picture(picture, x, y);
    }
    if (popped) Push_RFont();
    // The corners come last, since face and edges would paint over them.
    if (action > 0) Round_Button_Corners(x, y, x2, y2, state);
    msShCu();
    return 0;
}

int Draw_Button_of_PS(int x, int y, const char* label, RASTER_PICTURE* picture, int state,
                      int action, int padded) {
    return Draw_Layout_Button_of_PS(x, y, label, picture, state, action, padded, nullptr);
}

// ---- step buttons, info texts, calculator flash --------------------------------------

int Draw_Step_Button_of_PS(PS_MEMBER* step) {
    if (!step || step->type != PS_STEP_BUTTON || !step->data) return 0;
    PS_SINGLESTEP* d = static_cast<PS_SINGLESTEP*>(step->data);
    // The step button takes over the activity of its field or list at each drawing, so changing
    // the owner and redrawing it is enough to switch its step buttons too. Without an owner it
    // keeps its own value.
    if (PS_MEMBER* owner = PS_Member(d->kind == 1 ? d->float_member : d->list_member))
        step->activity = owner->activity;
    bool active = step->activity > 0;
    msHdCu();
    PS_Keep_Fg keep;
    PS_Box(active ? 4 : 1, step->x1, step->y1, step->x2, step->y2);
    int lt = active ? 2 : 4, rb = active ? 3 : 6;
    PS_Line(lt, step->x1, step->y1, step->x1, step->y2);
    PS_Line(lt, step->x1, step->y1, step->x2, step->y1);
    PS_Line(rb, step->x2, step->y1, step->x2, step->y2);
    PS_Line(rb, step->x1, step->y2, step->x2, step->y2);
    PS_Fg(active ? 5 : 6);
    PS_Draw_Picture(d->direction > 0 ? &FLY_UP_BUTTON_RASTER : &FLYDWN_BUTTON_RASTER,
                    step->x1 - 1, step->y1 - 3);
    msShCu();
    return 0;
}

// (x, y) is the upper-left corner of the text's first cell.
int Draw_Info_Text_of_PS(int x, int y, const char* text, int marked) {
    if (!text) return 0;
    msHdCu();
    PS_Keep_Fg keep;
    Pop_RFont(0);
    int len = int(std::strlen(text));
    PS_Box(marked ? 10 : 8, x, y, x + len * PS_Char_Width, y + PS_Char_Height);
    PS_Fg(9);
    pxText(x, y + RFONT_Y0, text, len);
    Push_RFont();
    msShCu();
    return 0;
}

int Flash_Calculator_Value(int x1, int y1, int x2, int y2) {
    int v[4];
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    PS_Keep_Fg keep;
    msHdCu();
    // The viewport shrinks to the field, so the mask, which is 24 pixels wide and 15 rows high, is
    // cut off at the edge of a smaller one.
    pxView(x1, y1, x2, y2);
    pxFgc(Nearest_Color_Index(210, 80, 80));
    pxRect(x1, y1, x2, y2);
    PS_Box(6, x1 + 1, y1 + 2, x1 + 10, y1 + 14);
    PS_Fg(2);
    pxMask(x1 + 1, y1 + 1, x1 + 24, y1 + 15, k_calculator, 3);
    msShCu();
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    rec.timeout = 100;
    // The wait keeps the flash visible before the viewport goes back. The field stays painted
    // over, so its normal look returns only when something redraws it.
    GetQVEMessage(QVE_TIMEOUT, &rec);
    pxView(v[0], v[1], v[2], v[3]);
    return 0;
}

// ---- members by type -------------------------------------------------------------------

void PS_Draw_Float_Field(PS_MEMBER* m) {
    PS_FLOAT* f = static_cast<PS_FLOAT*>(m->data);
    if (!f) return;
    // A bound value is read afresh at each drawing; an unbound field shows what work last held.
    if (f->value) f->work = *f->value;
    char text[64];
    PS_Format_Float(text, f->format, f->work, f->width);
    PX_COLOR keep8 = PS_COLORS[7];
    // Draw_Edit_Field is given no background, so the field's own colour is lent to this shared
    // slot and must go back before anything else draws.
    PS_COLORS[7] = f->background;
    Draw_Edit_Field(m->x1, m->y1, text, f->width, m->activity);
    PS_COLORS[7] = keep8;
    for (int step : {f->step_up_member, f->step_down_member})
        if (PS_MEMBER* s = PS_Member(step)) Draw_Step_Button_of_PS(s);
}

void PS_Draw_Member(int index, bool changed) {
    PS_MEMBER* m = PS_Member(index);
    // Hidden members and unknown indexes end here; for the rest the sign of activity decides
    // between the active and the inactive look. changed is false at activation and true for a
    // later redraw.
    if (!m || m->activity == 0) return;
    PS_Layout_Scope scope(PS_Level, index);
    bool active = m->activity > 0;
    switch (m->type) {
    case PS_FLOAT_FIELD:
        PS_Draw_Float_Field(m);
        // During activation the slide control has its own turn as a member; when only the field is
        // redrawn, it must be brought along here.
        if (changed && m->data)
            if (PS_MEMBER* sl = PS_Member(static_cast<PS_FLOAT*>(m->data)->slide_member))
                if (sl->activity > 0) Draw_Slide_Control(sl);
        break;
    case PS_SLIDE_CONTROL:
        if (active) Draw_Slide_Control(m);
        break;
    case PS_STRING_LIST:
        Draw_List_Member(m);
        if (PS_STRINGLIST* l = static_cast<PS_STRINGLIST*>(m->data))
            for (int step : {l->step_up_member, l->step_down_member})
                if (PS_MEMBER* s = PS_Member(step)) Draw_Step_Button_of_PS(s);
        break;
    case PS_SYMBOL_LIST:
        Draw_List_Member(m);
        break;
    case PS_TAB:
        Draw_Register_of_PS(m, 1);
        break;
    case PS_TEXT_FIELD: {
        PS_TEXT* t = static_cast<PS_TEXT*>(m->data);
        if (!t) break;
        int keep = PS_Text_Scroll_Mode;
        // The scroll length reaches Draw_Edit_Field through a global, so the former mode is
        // restored after the call.
        PS_Text_Scroll_Mode = t->scroll_length;
        Draw_Edit_Field(m->x1, m->y1, t->text ? t->text : t->work, t->width, m->activity);
        PS_Text_Scroll_Mode = keep;
        break;
    }
    case PS_INFO_TEXT:
        if (PS_INFO* i = static_cast<PS_INFO*>(m->data)) Draw_Info_Text_of_PS(m->x1, m->y1, i->text, 0);
        break;
    case PS_PUSH_BUTTON: {
        PS_BUTTON* b = static_cast<PS_BUTTON*>(m->data);
        if (!b) break;
        // The coloured face needs both face and mask and is used only while active, so an inactive
        // button falls back to the layout face.
        if (active && b->face && b->mask)
            Draw_Colored_Button_Face(m->x1, m->y1, m->x2, m->y2, 0, b->face, b->mask,
                                     m->action_state);
        else
            Draw_Layout_Button_of_PS(m->x1, m->y1, b->label, b->picture, active ? 0 : -1,
                                     m->action_state, m->padded, &b->style);
        break;
    }
    case PS_CHECK_BOX: {
        PS_LOGICAL_BUTTON* b = static_cast<PS_LOGICAL_BUTTON*>(m->data);
        if (!b) break;
        bool on = b->value && *b->value;
        Draw_Layout_Button_of_PS(m->x1, m->y1, on ? b->on_label : b->off_label,
                                 on ? b->on_picture : b->off_picture, active ? (on ? 1 : 0) : -1,
                                 m->action_state, m->padded, &b->style);
        break;
    }
    case PS_RADIO_BUTTON: {
        PS_ALTERNATIV_BUTTON* b = static_cast<PS_ALTERNATIV_BUTTON*>(m->data);
        if (!b) break;
        // With *value at 3, only a button whose stands_for is 3 shows as selected; one without a
        // bound value does not.
        int selected = b->value && *b->value == b->stands_for ? 1 : 0;
        if (active && b->face && b->mask)
            Draw_Colored_Button_Face(m->x1, m->y1, m->x2, m->y2, selected, b->face, b->mask,
                                     m->action_state);
        else
            Draw_Layout_Button_of_PS(m->x1, m->y1, b->label, b->picture, active ? selected : -1,
                                     m->action_state, m->padded, &b->style);
        break;
    }
    case PS_HELP_BUTTON: {
        PS_HELP* h = static_cast<PS_HELP*>(m->data);
        if (!h) break;
        if (active && h->face && h->mask)
            Draw_Colored_Button_Face(m->x1, m->y1, m->x2, m->y2, 0, h->face, h->mask,
                                     changed ? m->action_state : 1);
        else
            Draw_Layout_Button_of_PS(m->x1, m->y1, h->label, &SYMBOLIC_HELP_RASTER,
                                     active ? 0 : -1, m->action_state, m->padded, &h->style);
        break;
    }
    case PS_LINK_BUTTON: {
        PS_HTMLSTYLE_BUTTON* l = static_cast<PS_HTMLSTYLE_BUTTON*>(m->data);
        if (!l) break;
        PS_Keep_Fg keep;
        // An active link is not drawn here at activation; when it is switched back on, the saved
        // pixels replace the inactive picture.
        if (!active) {
            PS_Box(1, m->x1, m->y1, m->x2, m->y2);
            PS_Fg(15);
            PS_Draw_Picture(l->inactive_picture, m->x1, m->y1);
        } else if (changed && l->saved) {
            pxStRc(m->x1, m->y1, m->x2, m->y2, l->saved);
        }
        break;
    }
    case PS_BUTTON_LABEL_MEMBER:
        if (!changed) Layout_Button_Label(index);
        break;
    case PS_TABLE:
        if (PS_TABEL* t = static_cast<PS_TABEL*>(m->data)) Check_Tabel(t);
        break;
    case PS_TABLE_COLUMN:
        Draw_Column_of_Tabel(m);
        break;
    case PS_SCROLL_AREA_MEMBER:
        PS_Draw_Scroll_Area(m);
        break;
    case PS_VSLIDER:
    case PS_HSLIDER:
        PS_Draw_Slider(m);
        break;
    default:
        // Title bar, escape area and step buttons draw nothing of their
        // own here.
        break;
    }
}

// ---- activation ----------------------------------------------------------------------

int Activate_Prop_Sheet() {
    PROP_SHEET* s = PS_Current();
    if (!s) {
        std::printf("Activate_Prop_Sheet: Kein Property-Sheet definiert\n");
        return 0;
    }
    // An empty sheet is not marked as activated, and its capacity drops to 0.
    if (PS_Member_Count < 1) {
        s->capacity = 0;
        return 0;
    }
    VALUES_CHANGED = 0;
    LAST_MARKED_INFO = nullptr;
    s->activated = 1;
    // A window button needs a free slot after the members. A negative window_button_code means
    // none, 0 borrows code and activity from the sheet's own cancel button, and a positive one
    // becomes the button's return code.
    if (s->title_state > 0 && PS_Member_Count < s->capacity && s->window_button_code >= 0) {
        int code = 0, activity = 0, aux2 = 0;
        bool found = false;
        if (s->window_button_code == 0) {
            for (int i = 0; i < PS_Member_Count; ++i) {
                PS_MEMBER* m = &s->members[i];
                if (m->type != PS_PUSH_BUTTON || m->activity == 0 || !m->data) continue;
                PS_BUTTON* b = static_cast<PS_BUTTON*>(m->data);
                if ((b->label && std::strcmp(b->label, "abbrechen") == 0) ||
                    b->picture == &SYMBOLIC_BREAK_RASTER) {
                    // aux2 keeps the index of the borrowed button negated, so a cancel button at
                    // index 4 gives -4.
                    code = m->return_code, activity = m->activity, aux2 = -i;
                    found = true;
                    break;
                }
            }
        } else {
            code = s->window_button_code, activity = 1, aux2 = -s->capacity;
            found = true;
        }
        PS_BUTTON* data = found ? static_cast<PS_BUTTON*>(std::calloc(1, sizeof(PS_BUTTON)))
                                : nullptr;
        if (data) {
            data->style = PS_LABEL_STYLE{0, 0, PS_Sheet_Color(7), PS_Sheet_Color(5)};
            data->picture = s->window_button_ok ? &WINDOWS__OK_RASTER : &WINDOWS_BREAK_RASTER;
            PS_MEMBER* w = &s->members[PS_Member_Count];
            *w = PS_MEMBER{};
            w->x1 = s->x2 - 20, w->y1 = s->y1 + 7, w->x2 = s->x2 - 7, w->y2 = s->y1 + 18;
            w->type = PS_PUSH_BUTTON;
            w->return_code = code;
            w->aux2 = aux2;
            w->activity = w->initial_activity = activity;
            w->data = data;
            // State 2 tells Draw_Title_Bar_of_PS to look for the button in the last slot, so it is
            // set only once that member is filled in.
            s->title_state = 2;
            ++PS_Member_Count;
        }
    }
    s->capacity = PS_Member_Count;
    msHdCu();
    // Members go out in index order, so a later one paints over an earlier one, and the window
    // button comes last.
    for (int i = 0; i < s->capacity; ++i) PS_Draw_Member(i, false);
    msShCu();
    PS_Layout_Activated();
    return 0;
}

int Change_Activity_PS(int index, int activity) {
    PROP_SHEET* s = PS_Current();
    PS_MEMBER* m = PS_Member(index);
    if (!s || !m) return 0;
    // Before activation the new value is only recorded, and Activate_Prop_Sheet draws by it later.
    m->activity = activity;
    PS_TABEL_COLUMN* column =
        m->type == PS_TABLE_COLUMN ? static_cast<PS_TABEL_COLUMN*>(m->data) : nullptr;
    if (column) column->activity = activity;
    if (!s->activated) return 0;
    int v[4];
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    // The whole screen becomes the viewport, so that a narrower one set by the caller does not
    // clip the redraw; the old one returns at the end.
    pxView(0, 0, PS_Screen_Width() - 1, PS_Screen_Height() - 1);
    int label = 0;
    if (m->type == PS_CHECK_BOX && m->data)
        label = static_cast<PS_LOGICAL_BUTTON*>(m->data)->label_member;
    else if (m->type == PS_RADIO_BUTTON && m->data)
        label = static_cast<PS_ALTERNATIV_BUTTON*>(m->data)->label_member;
    PS_MEMBER* lm = label > 0 ? PS_Member(label) : nullptr;
    if (lm && lm->type != PS_BUTTON_LABEL_MEMBER) lm = nullptr;
    msHdCu();
    if (activity == 0) {
        PS_Keep_Fg keep;
        // Button edges lie one pixel outside the member's rectangle, so clearing has to reach that
        // far; a scroll area is cleared two pixels out.
        int d = m->type == PS_SCROLL_AREA_MEMBER ? 2 : 1;
        PS_Box(1, m->x1 - d, m->y1 - d, m->x2 + d, m->y2 + d);
        if (lm) {
            // The label goes with its button.
            PS_Box(1, lm->x1 - 1, lm->y1 - 1, lm->x2 + 1, lm->y2 + 1);
            Layout_Button_Label(label);
        }
    } else if (m->type != PS_TITLE_BAR && m->type != PS_ESCAPE_AREA && m->type != PS_TABLE &&
               m->type != PS_STEP_BUTTON && m->type != PS_BUTTON_LABEL_MEMBER) {
        PS_Draw_Member(index, true);
        if (lm) Layout_Button_Label(label);
    }
    msShCu();
    pxView(v[0], v[1], v[2], v[3]);
    // A member shown now is checked against the others as at activation.
    if (activity != 0) PS_Layout_Activated();
    return 0;
}
