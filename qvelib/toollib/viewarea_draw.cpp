// Drawing of view areas: frame, background and every item in list order,
// scrolled and clipped to the visible rectangle, collected in the back
// buffer and shown at once.
#include "viewarea_int.h"

#include "qvefont.h"
#include "qvesheet.h"
#include "treeview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Paints the items of an area and supplies colour and visibility helpers. The drawing entry points
// lead to va_draw, which sets up viewport and buffer and hands each item to draw_item; that turns
// area coordinates into screen ones and branches on the item's type. Controls read their current
// value through the item's pointers while being painted, so a redraw is enough to show a changed
// value. The shared g_colours must be filled before the control helpers run, which va_draw sees to
// first.
const unsigned char VA_DROPDOWN_MASK[26] = {0xFF, 0xF8, 0x80, 0x08, 0x80, 0x08, 0x80, 0x08, 0x80,
                                            0x08, 0xBF, 0xE8, 0x9F, 0xC8, 0x8F, 0x88, 0x87, 0x08,
                                            0x82, 0x08, 0x80, 0x08, 0x80, 0x08, 0xFF, 0xF8};

namespace {
// The check tables hold 13 rows of 2 bytes and the radio tables 12 rows of 2 bytes. The rectangles
// given to pxMask in draw_choice have the same sizes, so a table and its rectangle must change
// together.
const unsigned char kCheckOn[26] = {0xFF, 0xF8, 0xFF, 0xF8, 0xC0, 0x18, 0xC0, 0x58, 0xC0,
                                    0xD8, 0xD1, 0xD8, 0xDB, 0x98, 0xDF, 0x18, 0xCE, 0x18,
                                    0xC4, 0x18, 0xC0, 0x18, 0xFF, 0xF8, 0xFF, 0xF8};
const unsigned char kCheckOff[26] = {0xFF, 0xF8, 0xFF, 0xF8, 0xC0, 0x18, 0xC0, 0x18, 0xC0,
                                     0x18, 0xC0, 0x18, 0xC0, 0x18, 0xC0, 0x18, 0xC0, 0x18,
                                     0xC0, 0x18, 0xC0, 0x18, 0xFF, 0xF8, 0xFF, 0xF8};
const unsigned char kRadioOn[24] = {0x0F, 0x00, 0x3F, 0xC0, 0x70, 0xE0, 0x60, 0x60,
                                    0xC6, 0x30, 0xCF, 0x30, 0xCF, 0x30, 0xC6, 0x30,
                                    0x60, 0x60, 0x70, 0xE0, 0x3F, 0xC0, 0x0F, 0x00};
const unsigned char kRadioOff[24] = {0x0F, 0x00, 0x3F, 0xC0, 0x70, 0xE0, 0x60, 0x60,
                                     0xC0, 0x30, 0xC0, 0x30, 0xC0, 0x30, 0xC0, 0x30,
                                     0x60, 0x60, 0x70, 0xE0, 0x3F, 0xC0, 0x0F, 0x00};

// Colour indexes shared by the control helpers; they stay 0 until look_up_colours has run once,
// and ready keeps later draws from looking them up again.
struct Colours {
    bool ready = false;
    PX_COLOR grey = 0, black = 0, white = 0;
};
Colours g_colours;

void look_up_colours() {
    if (g_colours.ready) return;
    g_colours.grey = Nearest_Color_Index(190, 190, 190);
    g_colours.black = Nearest_Color_Index(0, 0, 0);
    g_colours.white = Nearest_Color_Index(255, 255, 255);
    g_colours.ready = true;
}

// Rounds an odd width up by one: 41 becomes 42, 42 stays. The drop-down code uses the same rule,
// which keeps list and field equally wide.
int even_up(int w) { return w + (w & 1); }

// Does the screen box meet the viewport?
bool meets(int x1, int y1, int x2, int y2, int vx1, int vy1, int vx2, int vy2) {
    // The corners may come in either order, as a line can run right to left. Touching an edge
    // counts as meeting, so a box ending exactly at vx1 is still drawn.
    return std::max(x1, x2) >= vx1 && std::min(x1, x2) <= vx2 && std::max(y1, y2) >= vy1 &&
           std::min(y1, y2) <= vy2;
}

// The shadow colour of soft and light texts: weight f of the background.
PX_COLOR shadow(PX_COLOR background, PX_COLOR colour, double f, int dialect) {
    // The dialects differ in rounding. With background 255, text 0 and f 0.65 the mix is 165.75:
    // Blend_Colours cuts it to 165, the code below rounds it to 166.
    if (dialect == VA_DIALECT_TOOL) return Blend_Colours(background, colour, f);
    int r1, g1, b1, r2, g2, b2;
    pxQCR(background, &r1, &g1, &b1);
    pxQCR(colour, &r2, &g2, &b2);
    auto mix = [f](int a, int b) { return int(std::lround(a * f + b * (1 - f))); };
    return Nearest_RGB_Color(mix(r1, r2), mix(g1, g2), mix(b1, b2));
}

void text_at(int x, int y, const char* text, int bold) {
    int n = int(std::strlen(text));
    pxText(x, y, text, n);
    // Bold is made by printing the text a second time one pixel to the right, so a bold text is
    // one pixel wider than its plain extent.
    if (bold) pxText(x + 1, y, text, n);
}

void transparent_of(PX_COLOR colour, int* r, int* g, int* b) {
    *r = *g = *b = 0;
    // The parts are set to 0 beforehand, so they hold a defined colour even if the query were to
    // leave them alone.
    pxQCR(colour, r, g, b);
}

void draw_choice(const VIEW_AREA_ITEM* it, int x, int y) {
    bool enabled = va_enabled(it);
    PX_COLOR colour = enabled ? it->colour : g_colours.grey;
    Pop_RFont(unsigned(it->font));
    pxFgc(colour);
    if (it->text && *it->text) text_at(x, y, it->text, it->style == 1);
    Push_RFont();
    // A check is on for any nonzero target, a choice when the target equals its own value; choices
    // sharing one target therefore exclude each other. Without a target the item shows as off.
    bool on = it->target && (it->type == VA_CHECK ? *it->target != 0 : *it->target == it->value);
    // The picture is picked per state: an item with image_on but no image_off shows its picture
    // when on and falls back to the built-in mask when off.
    const TREEVIEW_IMAGE* image = on ? it->image_on : it->image_off;
    if (image) {
        Draw_TreeViewImage(image, x - 13, y - 3, it->colour);
        return;
    }
    pxFgc(colour);
    if (it->type == VA_CHECK)
        pxMask(x - 20, y - 10, x - 8, y + 2, on ? kCheckOn : kCheckOff, 2);
    else
        pxMask(x - 20, y - 10, x - 9, y + 1, on ? kRadioOn : kRadioOff, 2);
}

// Number fields, text fields and selectors.
void draw_field(const VIEW_AREA_ITEM* it, int x, int y, int vx2, int vy1, int vy2) {
    bool enabled = va_enabled(it);
    char shown[512] = "";
    const char* text = shown;
    int font = it->font;
    PX_COLOR colour = it->colour;
    if (it->type == VA_NUMBER) {
        // The item's text serves as the format and receives one double, 0.0 if no number is
        // attached. A field_length from 0 to 511 then cuts the result; a negative one leaves it
        // whole.
        std::snprintf(shown, sizeof shown, it->text, it->number ? *it->number : 0.0);
        if (it->field_length >= 0 && it->field_length < int(sizeof shown)) shown[it->field_length] = 0;
    } else if (it->type == VA_TEXT_FIELD) {
        // The length is held to 0..511 so the closing zero fits in the buffer. That zero is needed
        // because strncpy writes none when the text is longer than n.
        int n = std::clamp(it->visible_length, 0, int(sizeof shown) - 1);
        std::strncpy(shown, it->text, size_t(n));
        shown[n] = 0;
    } else {
        // An index outside the entries leaves the text empty and the item's own colour in place,
        // so the field is still framed.
        int index = it->target ? *it->target : 0;
        if (it->entries && index >= 0 && index < it->count) {
            text = it->entries[index].text ? it->entries[index].text : "";
            colour = it->entries[index].colour;
        }
    }
    // A disabled number or text field shows text2, if it has one, in place of its value. The font
    // changes with it, which is why the width is measured after this point.
    if (!enabled && it->text2 && it->type != VA_SELECTOR) {
        font = 0x1000;
        text = it->text2;
    }
    Pop_RFont(unsigned(font));
    // A selector has a fixed width, the other fields grow with their text. With x 100 and
    // pixel_width 41, w is 42 and right is 166; the drop-down mark then fills 152 to 164 and the
    // frame runs from 93 to 167.
    int w = even_up(it->type == VA_SELECTOR ? it->pixel_width : va_extent(text, int(std::strlen(text))));
    int right = it->type == VA_SELECTOR ? x + w + 24 : x + w + 6;
    if (enabled) {
        pxFgc(g_colours.white);
        pxRect(x - 6, y - 13, right, y + 5);
    }
    pxFgc(colour);
    // A long entry must not run into the drop-down mark, so the right edge of the viewport is
    // pulled in while it prints. This is done only if the new edge lies left of vx2; otherwise it
    // would widen the visible area.
    if (it->type == VA_SELECTOR && x + w + 6 < vx2) {
        int a, b, c, d;
        pxQVwp(&a, &b, &c, &d);
        pxView(a, b, x + w + 6, d);
        text_at(x, y, text, it->style == 1);
        pxView(a, b, c, d);
    } else {
        text_at(x, y, text, it->style == 1);
    }
    Push_RFont();
    (void)vy1;
    (void)vy2;
    PX_COLOR frame = enabled ? g_colours.black : g_colours.grey;
    va_dotted_frame(x - 7, y - 13, right + 1, y + 5, frame);
    if (it->type == VA_SELECTOR) {
        pxFgc(frame);
        pxMask(x + w + 10, y - 10, x + w + 22, y + 2, VA_DROPDOWN_MASK, 2);
    }
}

void draw_picture_selector(const VIEW_AREA_ITEM* it, int x, int y, int vx1, int vy1, int vx2,
                           int vy2) {
    // The extra 20 pixels hold the mark beside the cell. A cell of 40 by 30 gives a box of 60 by
    // 36, with the picture at x + 3 to x + 42 and the mark at x + 45 to x + 57.
    int bw = even_up(it->cell_width + 20), bh = even_up(it->cell_height + 5);
    if (!meets(x, y, x + bw, y + bh, vx1, vy1, vx2, vy2)) return;
    bool enabled = va_enabled(it);
    if (enabled) {
        pxFgc(g_colours.white);
        pxRect(x, y, x + bw, y + bh);
    }
    PX_COLOR frame = enabled ? g_colours.black : g_colours.grey;
    va_dotted_frame(x, y, x + bw, y + bh, frame);
    pxFgc(frame);
    pxMask(x + bw - 15, y + 3, x + bw - 3, y + 15, VA_DROPDOWN_MASK, 2);
    // The index picks a row of the strip, cell_height pixels each. The disabled look is taken from
    // a second column, cell_width to the right; an index out of range leaves the box empty.
    int index = it->target ? *it->target : 0;
    if (it->text && index >= 0 && index < it->count)
        pxDrawPartialTransparentDIB(it->text, enabled ? 0 : it->cell_width, index * it->cell_height,
                                    it->cell_width, it->cell_height, x + 3, y + 3,
                                    x + it->cell_width + 2, y + it->cell_height + 2, 0xC9, -1, 255,
                                    255, 255);
}

void draw_item(SCROLLABLE_VIEW_AREA* a, VIEW_AREA_ITEM* it, int sx, int sy, int X1, int Y1,
               int X2, int Y2) {
    // Area to screen: with X1 100, an item at 30 and a scroll of 50, x is 80, left of the area,
    // and the viewport cuts off what sticks out.
    int x = X1 + it->x1 - sx, y = Y1 + it->y1 - sy;
    int x2 = X1 + it->x2 - sx, y2 = Y1 + it->y2 - sy;
    switch (it->type) {
    case VA_TEXT:
    case VA_HOT_TEXT: {
        if (!it->text) break;
        if (it->type == VA_TEXT && (y < Y1 || y > Y2 + 12 || x > X2)) break;
        Pop_RFont(unsigned(it->font));
        if (it->type == VA_HOT_TEXT && it->target && *it->target == it->value) {
            pxFgc(it->highlight);
            pxRect(x - 2, y - 10, x + va_text_width(it->text, it->font) + 4, y + 2);
        }
        // The shadow goes down before the text, one pixel to the right, so the text covers it
        // where they overlap. Style 3 takes 0.9 of the background and is fainter than style 2 with
        // 0.65.
        if (it->style == 2 || it->style == 3) {
            pxFgc(shadow(a->background, it->colour, it->style == 2 ? 0.65 : 0.9, a->dialect));
            text_at(x + 1, y, it->text, 0);
        }
        pxFgc(it->colour);
        text_at(x, y, it->text, it->style == 1);
        Push_RFont();
        break;
    }
    case VA_LINE:
        if (!meets(x, y, x2, y2, X1, Y1, X2, Y2)) break;
        pxFgc(it->colour);
        pxLine(x, y, x2, y2);
        break;
    case VA_BITMAP: {
        if (!it->text) break;
        int r, g, b;
        transparent_of(it->colour, &r, &g, &b);
        // A fixed bitmap ignores the scroll position and stays put while the other items move over
        // or under it.
        if (it->fixed)
            pxDrawTransparentDIB(it->text, X1 + it->x1, Y1 + it->y1, X1 + it->x2, Y1 + it->y2, 0xC9,
                                 -1, r, g, b);
        else
            pxDrawTransparentDIB(it->text, x, y, x2, y2, 0xC9, -1, r, g, b);
        break;
    }
    case VA_USER:
        // Called without a visibility test, so the box may lie wholly outside the area. The
        // function must leave the viewport as it found it, since the items after it rely on the
        // same clipping.
        if (it->draw) it->draw(x, y, x2, y2, it->user);
        break;
    case VA_MASK:
        if (!it->mask || !meets(x, y, x2, y2, X1, Y1, X2, Y2)) break;
        pxFgc(it->colour);
        pxMask(x, y, x2, y2, it->mask->bits, it->mask->bytes_per_row);
        break;
    case VA_ROTATED_TEXT: {
        if (!it->text) break;
        int n = int(std::strlen(it->text));
        Pop_RFont(unsigned(it->font));
        pxFgc(it->colour);
        pxBTxt(x, y, x, y, it->text, n, it->turn);
        // Any nonzero style prints twice here. The one-pixel shift depends on the turn bits,
        // tested in this order: 0x100 up, 0x200 left, 0x400 down, otherwise right.
        if (it->style) {
            int bx = x, by = y;
            if (it->turn & 0x100)
                by = y - 1;
            else if (it->turn & 0x200)
                bx = x - 1;
            else if (it->turn & 0x400)
                by = y + 1;
            else
                bx = x + 1;
            pxBTxt(bx, by, bx, by, it->text, n, it->turn);
        }
        Push_RFont();
        break;
    }
    case VA_CHECK:
    case VA_CHOICE:
        draw_choice(it, x, y);
        break;
    // The limits tested below are the outer edges that draw_field gives its frame: y - 13, y + 5
    // and x - 7. If the frame grows, they must grow too, or fields vanish while still partly in
    // view.
    case VA_NUMBER:
    case VA_TEXT_FIELD:
    case VA_SELECTOR:
        // Fields wholly outside the visible rectangle are skipped, as
        // texts and lines are: a long sheet holds hundreds of them.
        if (y + 5 < Y1 || y - 13 > Y2 || x - 7 > X2) break;
        draw_field(it, x, y, X2, Y1, Y2);
        break;
    case VA_RECT:
        if (!meets(x, y, x2, y2, X1, Y1, X2, Y2)) break;
        pxFgc(it->colour);
        pxRect(x, y, x2, y2);
        break;
    case VA_IMAGE:
        if (!it->image || !meets(x, y, x2, y2, X1, Y1, X2, Y2)) break;
        Draw_TreeViewImage(it->image, X1 + (it->x1 + it->x2) / 2 - sx,
                           Y1 + (it->y1 + it->y2) / 2 - sy, it->colour);
        break;
    case VA_PICTURE_SELECTOR:
        draw_picture_selector(it, x, y, X1, Y1, X2, Y2);
        break;
    case VA_BITMAP_BUTTON: {
        if (!it->text) break;
        // The strip's columns are the reverse of a picture selector's: enabled is the second one,
        // at w, and disabled the first. strip_row is passed on as a pixel offset, not multiplied
        // by the height.
        int r, g, b, w = it->x2 - it->x1, h = it->y2 - it->y1;
        transparent_of(it->colour, &r, &g, &b);
        pxDrawPartialTransparentDIB(it->text, va_enabled(it) ? w : 0, it->strip_row, w, h, x, y,
                                    x2 - 1, y2 - 1, 0xC9, -1, r, g, b);
        break;
    }
    case VA_EDIT_FIELD:
        // The edit field gets the screen position of the area's scrolled origin, not its own
        // corner as the other helpers do.
        va_draw_edit_field(it, X1 - sx, Y1 - sy);
        break;
    default:
        break;
    }
}
} // namespace

void va_dotted_frame(int x1, int y1, int x2, int y2, PX_COLOR colour) {
    pxFgc(colour);
    const int dotted = int(0xAAAAAAAAu);
    // The dotted style is set anew before each side, and pxSLn(0) ends it so that later lines do
    // not inherit it. The foreground colour stays changed.
    pxSULn(dotted);
    pxLine(x1, y1, x2, y1);
    pxSULn(dotted);
    pxLine(x2, y1, x2, y2);
    pxSULn(dotted);
    pxLine(x2, y2, x1, y2);
    pxSULn(dotted);
    pxLine(x1, y2, x1, y1);
    pxSLn(0);
}

void va_draw(SCROLLABLE_VIEW_AREA* a, int sx, int sy, int X1, int Y1, int X2, int Y2) {
    if (a->active != 1) return;
    look_up_colours();
    int fg = 0, vx1, vy1, vx2, vy2;
    pxQFgc(&fg);
    pxQVwp(&vx1, &vy1, &vx2, &vy2);
    // The frame lies two pixels outside the area, so it has to be drawn before the viewport is
    // narrowed to the area itself.
    if (a->frame) Draw_Funny_Area_to_PS(4, X1 - 2, Y1 - 2, X2 + 2, Y2 + 2, 0);
    pxView(X1, Y1, X2, Y2);
    int mode = pxBuff(-1);
    pxFgc(a->background);
    pxRect(X1, Y1, X2, Y2);
    for (VIEW_AREA_ITEM* it = a->first; it; it = it->next) draw_item(a, it, sx, sy, X1, Y1, X2, Y2);
    pxBuff(mode);
    // Colour and viewport go back to what the caller had, after the buffer mode has been put back.
    pxFgc(fg);
    pxView(vx1, vy1, vx2, vy2);
}

void Draw_Scrollable_View_Area(int sx, int sy, int x1, int y1, int x2, int y2,
                               SCROLLABLE_VIEW_AREA* area) {
    if (area) va_draw(area, sx, sy, x1, y1, x2, y2);
}

int View_Area_Draw_Callback(int, int sx, int sy, int x1, int y1, int x2, int y2, intptr_t area) {
    // The last argument must be a SCROLLABLE_VIEW_AREA pointer carried as an integer; 0 is
    // accepted and draws nothing.
    Draw_Scrollable_View_Area(sx, sy, x1, y1, x2, y2, reinterpret_cast<SCROLLABLE_VIEW_AREA*>(area));
    return 0;
}

int Draw_View_Area(int, int sx, int sy, int x0, int y0, int x1, int y1, intptr_t area) {
    Draw_Scrollable_View_Area(sx, sy, x0, y0, x1, y1, reinterpret_cast<SCROLLABLE_VIEW_AREA*>(area));
    return 0;
}

int Is_Outside_View(int x0, int y0, int x1, int y1, int left, int right, int top, int bottom) {
    // The box is relative to the corner x0, y0, while x1, y1 is the far corner on the screen. With
    // x0 100 and x1 300, a left edge of 200 still counts as inside and 201 as outside, as does a
    // right edge of -1.
    return y0 + std::min(top, bottom) > y1 || std::max(top, bottom) < 0 ||
                   x0 + std::min(left, right) > x1 || std::max(left, right) < 0
               ? 1
               : 0;
}

PX_COLOR Blend_Colours(PX_COLOR a, PX_COLOR b, double f) {
    int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    pxQCR(a, &r1, &g1, &b1);
    pxQCR(b, &r2, &g2, &b2);
    // f is the weight of the first colour, and the result is cut, not rounded: 255 and 0 at 0.5
    // give 127.
    auto mix = [f](int p, int q) { return int(p * f + q * (1 - f)); };
    return Nearest_RGB_Color(mix(r1, r2), mix(g1, g2), mix(b1, b2));
}
