// Drop-down lists of selectors (coloured texts) and picture selectors
// (cells of a bitmap strip): placement beside the field, a scroll bar when
// not every entry fits, keys, wheel and mouse; the screen, viewport, mouse
// position and confinement are given back on every way out.
#include "viewarea_int.h"
#include "viewarea_dropdown_int.h"

#include "qvefont.h"
#include "qvelayoutcheck.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvescreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Runs a pop-up list in which the user picks one entry of a selector item. Make_Dropdown_List
// copies the item's data into a DropList, Place_Dropdown_List then settles rows, box and scroll
// bar, and run_list handles input until the list closes. DropList holds the whole state: first is
// the top visible entry, current the highlighted one, and Draw_Dropdown_List paints from these, so
// a change shows only after a redraw. The item's target is written once, at the end, and only if
// an entry was chosen.
constexpr int kUp = 328, kDown = 336, kEnter = 13;

const unsigned char kMarker[24] = {0x00, 0x00, 0x1F, 0x00, 0x3F, 0x80, 0x7F, 0xC0,
                                   0x7F, 0xC0, 0x7F, 0xC0, 0x7F, 0xC0, 0x7F, 0xC0,
                                   0x3F, 0x80, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00};
const unsigned char kScrollUp[26] = {0xFF, 0xF8, 0x80, 0x08, 0x80, 0x08, 0x80, 0x08, 0x82,
                                     0x08, 0x87, 0x08, 0x8F, 0x88, 0x9F, 0xC8, 0xBF, 0xE8,
                                     0x80, 0x08, 0x80, 0x08, 0x80, 0x08, 0xFF, 0xF8};

struct Colours {
    PX_COLOR background, black, highlight, track, white, red;
};
// The values are matched to the fields by position. As the fields share one type, a swapped pair
// would compile and merely show wrong colours.
Colours colours() {
    return {Nearest_RGB_Color(235, 255, 255), Nearest_Color_Index(0, 0, 0),
            Nearest_Color_Index(0, 80, 150),  Nearest_RGB_Color(201, 237, 237),
            Nearest_RGB_Color(255, 255, 255), Nearest_Color_Index(255, 0, 0)};
}

int even_up(int w) { return w + (w & 1); }

// The thumb's position for the first entry.
int thumb_at(const DropList& l) {
    // scale is the number of pixels the thumb moves per entry. The dialects can land a pixel
    // apart: a product of 3.2 becomes 3.7, which is cut to 3 for the tool dialect and rounded to 4
    // otherwise.
    double v = l.scale * l.first + 0.5;
    return l.dialect == VA_DIALECT_TOOL ? int(v) : int(std::nearbyint(v));
}

void scroll_to(DropList& l, int first) {
    // Moves the window but not the highlight, as the arrow keys need. The inner max keeps the
    // upper bound from falling below 0, which std::clamp does not allow.
    l.first = std::clamp(first, 0, std::max(0, l.n - l.rows));
    if (l.thumb > 0) l.pos = thumb_at(l);
}

// Scrolls, the highlight keeping its row.
void set_first(DropList& l, int first) {
    // The step is clamped first and then applied to both values. With 20 entries, 8 rows, first 10
    // and current 13, a request for 15 stops at 12, so both move by 2 and current becomes 15.
    int moved = std::clamp(first, 0, std::max(0, l.n - l.rows)) - l.first;
    l.first += moved;
    l.current = std::clamp(l.current + moved, 0, l.n - 1);
    if (l.thumb > 0) l.pos = thumb_at(l);
}

bool inside_list(const DropList& l, int x, int y) {
    // The border pixels themselves count as outside, so a pointer resting on the edge highlights
    // nothing.
    return x > l.left && x < l.right && y > l.top && y < l.bottom;
}

// Looks at x alone, so callers test inside_list as well. A thumb of 0 means that the list has no
// scroll bar.
bool on_scroll_bar(const DropList& l, int x) { return l.thumb > 0 && x >= l.right - 14 && x < l.right - 3; }

} // namespace

// With highlighted 0 no row is marked, yet current keeps its value. The painting is buffered and
// shown when the old mode returns, which avoids flicker on each mouse move.
void Draw_Dropdown_List(const DropList& l, int highlighted) {
    Colours c = colours();
    int mode = pxBuff(-1);
    pxFgc(c.background);
    pxRect(l.left, l.top, l.right, l.bottom);
    va_dotted_frame(l.left, l.top, l.right, l.bottom, c.black);
    const VIEW_AREA_ITEM* it = l.item;
    for (int i = 0; i < l.rows && l.first + i < l.n; ++i) {
        int k = l.first + i;
        bool high = highlighted && k == l.current;
        if (!l.picture) {
            // Text rows are 13 pixels apart and base is where the text is printed: with top 100,
            // row 2 has base 139 and its highlight fills 128 to 142.
            int base = l.top + 13 + i * 13;
            if (high) {
                pxFgc(c.highlight);
                pxRect(l.left + 2, base - 11, l.right - 2, base + 3);
            }
            const SELECTOR_ENTRY* e = it->entries ? &it->entries[k] : nullptr;
            if (e && e->text) {
                Pop_RFont(unsigned(it->font));
                pxFgc(high ? c.background : e->colour);
                pxText(l.x, base, e->text, int(std::strlen(e->text)));
                if (it->style == 1) pxText(l.x + 1, base, e->text, int(std::strlen(e->text)));
                Push_RFont();
            }
        } else {
            int rowtop = l.top + 3 + i * l.pitch;
            int cw = it->cell_width, ch = it->cell_height;
            if (high) {
                // White is the transparent colour of the strip, so this fill shows through the
                // marked picture, while the other rows show the list's background.
                pxFgc(c.white);
                pxRect(l.left + 3, rowtop, l.left + 2 + cw, rowtop + ch - 1);
            }
            if (it->text)
                pxDrawPartialTransparentDIB(it->text, 0, k * ch, cw, ch, l.left + 3, rowtop,
                                            l.left + 2 + cw, rowtop + ch - 1, 0xC9, -1, 255, 255,
                                            255);
            if (high) {
                pxFgc(c.highlight);
                // Two nested outlines are drawn just outside the cell. They use two of the four
                // pixels that the pitch leaves between cells, so a marked row does not touch its
                // neighbours' pictures.
                for (int d = 0; d < 2; ++d) {
                    int x1 = l.left + 1 + d, y1 = rowtop - 2 + d;
                    int x2 = l.left + cw + 4 - d, y2 = rowtop + ch + 1 - d;
                    pxLine(x1, y1, x2, y1);
                    pxLine(x2, y1, x2, y2);
                    pxLine(x2, y2, x1, y2);
                    pxLine(x1, y2, x1, y1);
                }
            }
        }
    }
    if (l.thumb > 0) {
        // The selector list of the print manager keeps its own background
        // in the bar; the others are white.
        PX_COLOR bar = !l.picture && l.dialect == VA_DIALECT_SHEET ? c.background : c.white;
        pxFgc(bar);
        pxRect(l.right - 15, l.top + 1, l.right - 1, l.bottom - 1);
        pxFgc(c.black);
        pxMask(l.right - 15, l.top + 3, l.right - 3, l.top + 15, kScrollUp, 2);
        pxMask(l.right - 15, l.bottom - 15, l.right - 3, l.bottom - 3, VA_DROPDOWN_MASK, 2);
        pxFgc(c.track);
        // The track loses 16 pixels at each end to the arrows. Place_Dropdown_List takes the same
        // 32 off the height, and run_list repeats the 16 when it tests where the thumb is.
        pxRect(l.right - 13, l.top + 16, l.right - 5, l.bottom - 16);
        int t1 = l.top + 16 + l.pos, t2 = t1 + l.thumb;
        pxFgc(bar);
        pxRect(l.right - 15, t1, l.right - 3, t2);
        pxFgc(c.black);
        pxLine(l.right - 15, t1, l.right - 3, t1);
        pxLine(l.right - 3, t1, l.right - 3, t2);
        pxLine(l.right - 3, t2, l.right - 15, t2);
        pxLine(l.right - 15, t2, l.right - 15, t1);
    }
    pxBuff(mode);
}

void Place_Dropdown_List(DropList& l, int area_top, int area_bottom) {
    int n = l.n;
    // The height is one pitch per entry plus 6 for the edges, so 10 text entries need 136 pixels.
    int full = n * l.pitch + 6;
    l.rows = n;
    if (!l.picture) {
        int below = NPIXEL_Y - l.y;
        // Text lists go by the screen height, not by the area limits. Below is tried first, then
        // above; the offsets 5 and 13 put the list against the lower or upper frame line of the
        // field.
        if (full < below - 30) {
            l.top = l.y + 5;
        } else if (full < l.y - 30) {
            l.top = l.y - full - 13;
        } else {
            // Shortened to whole rows on the side with more room; an area
            // too small for one row still shows one.
            bool above = below < l.y;
            // With a screen height of 600, y 400 and 50 entries, the upper side is larger: 352 /
            // 13 gives 27 rows, a height of 357 and a top of 30.
            l.rows = std::clamp(((above ? l.y : below) - 48) / 13, 1, std::max(n, 1));
            l.top = above ? l.y - (l.rows * 13 + 6) - 13 : l.y + 5;
        }
    } else {
        // This is the height of the closed field as draw_picture_selector computes it. For
        // pictures y is the field's top edge, so a list below starts at y + h.
        int h = even_up(l.item->cell_height + 5);
        int below = area_bottom - l.y - h, above = l.y - area_top;
        // A list that fits whole goes below if it can, otherwise above. One that must be shortened
        // goes to the larger side, with below preferred by 8 pixels.
        bool down = true;
        if (full < below - 7)
            l.rows = n;
        else if (full < above - 15)
            l.rows = n, down = false;
        else if (below >= above - 8)
            l.rows = (below - 25) / l.pitch;
        else
            l.rows = (above - 33) / l.pitch, down = false;
        // Too little room can make the quotient 0 or negative, so at least one row is kept.
        l.rows = std::clamp(l.rows, 1, std::max(n, 1));
        // When less than a third of the entries would show, the list may leave the area and reach
        // down towards the screen's bottom. With 40 entries, 5 rows and room for 12, it gets 12;
        // the limit is half of the entries.
        if (n > 3 * l.rows) {
            int r2 = (NPIXEL_Y - l.y - l.pitch - 10) / l.pitch;
            if (l.rows < r2) {
                l.rows = std::min(r2, std::max(n / 2, 1));
                down = true;
            }
        }
        int hl = l.rows * l.pitch + 6;
        l.top = down ? l.y + h : l.y - hl;
    }
    l.bottom = l.top + l.rows * l.pitch + 6;
    l.right = l.left + l.width;
    l.thumb = 0;
    l.first = 0;
    l.pos = 0;
    if (l.rows < n) {
        int hl = l.bottom - l.top;
        // The thumb takes the visible share of the track, but at least 6 pixels to stay easy to
        // grab. With 27 of 50 rows and a height of 357, the track is 325, the thumb 175 and scale
        // 150 / 23, about 6.52.
        l.thumb = std::max(6, l.rows * (hl - 32) / n);
        l.scale = double(hl - 32 - l.thumb) / double(n - l.rows);
        // Puts the current entry near the middle: entry 30 with 27 rows gives first 17, and the
        // thumb then stands at 111.
        l.first = std::clamp(l.current - l.rows / 2, 0, n - l.rows);
        l.pos = thumb_at(l);
    }
}

namespace {
// Returns 1 only when Enter chose the entry. A choice by mouse also writes the target but returns
// 0, so a caller cannot take 0 to mean that nothing was picked.
int run_list(DropList& l) {
    Colours c = colours();
    VIEW_AREA_ITEM* it = l.item;
    // The marker on the field, left until the area is drawn again.
    pxFgc(c.red);
    if (!l.picture)
        pxMask(l.left + l.width - 14, l.y - 9, l.left + l.width - 4, l.y + 1, kMarker, 2);
    else
        pxMask(l.x + l.width - 14, l.y + 4, l.x + l.width - 4, l.y + 15, kMarker, 2);
    int vx1, vy1, vx2, vy2;
    pxQVwp(&vx1, &vy1, &vx2, &vy2);
    pxView(l.left, l.top, l.right, l.bottom);
    // Must come before the first drawing of the list, since the same rectangle is put back at the
    // end.
    Save_Screen_Rectangle(l.left, l.top, l.right, l.bottom);
    // The open list lies over the screen for a while, not on the sheet
    // under it: its rows are checked against its box.
    struct Over {
        // Begin and end are tied to the scope, so the end call runs when run_list returns, after
        // the screen has been restored.
        explicit Over(const DropList& l) { PS_Layout_Popup_Begin(l.left, l.top, l.right, l.bottom); }
        ~Over() { PS_Layout_Popup_End(); }
    } over(l);
    Save_Mouse_Position();
    Pop_Mouse_Move_Restriction(l.left, l.top, l.right, l.bottom);
    // The pointer is placed on the highlighted row, at a height that the hit test below maps back
    // to that same row. The first small move therefore does not change the selection.
    int row = l.current - l.first;
    if (!l.picture)
        msStCu(l.left + l.width / 2, l.top + 6 + row * 13);
    else
        msStCu(l.left + l.width / 2, l.top + row * l.pitch + l.pitch / 2);
    Draw_Dropdown_List(l, 1);
    int result = 0;
    bool chosen = false;
    for (bool done = false; !done;) {
        unsigned got = va_wait(QVE_KEY | QVE_WHEEL | QVE_MOVE | QVE_LEFT_DOWN);
        if (got & QVE_LOOP_ENDED) break;
        if (got & QVE_KEY) {
            int key = getkey();
            if (key == kEnter) {
                chosen = true;
                result = 1;
                break;
            }
            if (key != kUp && key != kDown) break; // any other key cancels
            // The keys stop at both ends without wrapping round. The window then follows by one
            // row if the highlight has left it.
            l.current = std::clamp(l.current + (key == kUp ? -1 : 1), 0, l.n - 1);
            if (l.current >= l.first + l.rows) scroll_to(l, l.first + 1);
            if (l.current < l.first) scroll_to(l, l.first - 1);
            Draw_Dropdown_List(l, 1);
            continue;
        }
        bool in = inside_list(l, M_XPOS, M_YPOS);
        // The wheel value is used up even when the list cannot scroll; left standing, it would be
        // handled again on the next pass. Each event moves one entry, whatever its size.
        if (M_SCROLL != 0) {
            if (l.thumb > 0 && in) set_first(l, l.first + (M_SCROLL < 0 ? 1 : -1));
            M_SCROLL = 0;
            Reset_MouseWheel();
            Draw_Dropdown_List(l, in);
            continue;
        }
        // Presses on the scroll bar are dealt with before other presses, because those close the
        // list.
        if (M_LEFT && in && on_scroll_bar(l, M_XPOS)) {
            int my = M_YPOS;
            if (my <= l.top + 14 || (my >= l.bottom - 14 && my < l.bottom - 3)) {
                int step = my <= l.top + 14 ? -1 : 1;
                // The wait has a limit of 100, so the step repeats for as long as the button is
                // held on an arrow.
                while (M_LEFT) {
                    set_first(l, l.first + step);
                    Draw_Dropdown_List(l, 1);
                    if (va_wait(QVE_LEFT_UP, 100) & QVE_LOOP_ENDED) break;
                }
            } else if (my < l.top + 16 + l.pos) {
                set_first(l, 0);
                Draw_Dropdown_List(l, 1);
                va_wait_release();
            } else if (my > l.top + 16 + l.pos + l.thumb) {
                set_first(l, l.n - l.rows);
                Draw_Dropdown_List(l, 1);
                va_wait_release();
            } else {
                int start = my, start_pos = l.pos;
                while (M_LEFT) {
                    if (va_wait(QVE_LEFT_UP | QVE_MOVE) & QVE_LOOP_ENDED) break;
                    // This is thumb_at turned round. It uses the position at the start of the drag
                    // because set_first changes l.pos. With scale 6.52 and start 111, a drag of 20
                    // pixels gives 130.5 / 6.52, so first becomes 20.
                    double f = (M_YPOS + start_pos - start - 0.5) / l.scale;
                    int first = l.dialect == VA_DIALECT_TOOL ? int(f) : int(std::lround(f));
                    // The clamped value is compared, so dragging past either end causes no
                    // needless redraws.
                    if (std::clamp(first, 0, l.n - l.rows) != l.first) {
                        set_first(l, first);
                        Draw_Dropdown_List(l, 1);
                    }
                }
            }
            continue;
        }
        if (M_LEFT) {
            // Any other press ends the list: inside it chooses the entry
            // under the press, also when no move came before it.
            if (in) l.current = std::clamp((M_YPOS - l.top - 2) / l.pitch + l.first, 0, l.n - 1);
            // A press outside the list cancels. The release is then waited for, so that it does
            // not reach whatever handles the mouse next.
            chosen = in;
            done = true;
            va_wait_release();
            break;
        }
        // Only the marking goes away here; current is kept, and Enter would still choose it.
        if (!in) {
            Draw_Dropdown_List(l, 0);
            continue;
        }
        if (!on_scroll_bar(l, M_XPOS)) {
            // With top 100, pitch 13 and first 17, a pointer at 130 gives 28 / 13 = 2 and so entry
            // 19. The clamp covers the last pixels under the final row.
            l.current = std::clamp((M_YPOS - l.top - 2) / l.pitch + l.first, 0, l.n - 1);
            Draw_Dropdown_List(l, 1);
        }
    }
    // The confinement is lifted before the pointer goes back, as its old place may lie outside the
    // list.
    Push_Mouse_Move_Restriction();
    Restore_Mouse_Position();
    Restore_Screen_Rectangle(l.left, l.top, l.right, l.bottom);
    pxView(vx1, vy1, vx2, vy2);
    if (chosen && it->target) *it->target = l.current;
    return result;
}

} // namespace

DropList Make_Dropdown_List(VIEW_AREA_ITEM* item, int x, int y, int dialect) {
    DropList l{};
    bool picture = item->type == VA_PICTURE_SELECTOR;
    l.item = item;
    l.picture = picture;
    l.dialect = dialect;
    l.n = std::max(item->count, 0);
    // A target beyond the entries is shown as the nearest valid one. The target itself is
    // corrected only if the user makes a choice.
    l.current = item->target ? std::clamp(*item->target, 0, std::max(l.n - 1, 0)) : 0;
    l.x = x;
    l.y = y;
    if (!picture) {
        l.pitch = 13;
        // Matches the closed field's frame: with x 100 and pixel_width 41 the list runs from 93 to
        // 167, just as draw_field draws it.
        l.width = even_up(item->pixel_width) + 32;
        l.left = x - 7;
    } else {
        // The 4 extra pixels separate the cells and leave room for the two outlines around the
        // marked one.
        l.pitch = item->cell_height + 4;
        l.width = even_up(item->cell_width + 20);
        l.left = x;
    }
    return l;
}

namespace {
int text_list(int x, int y, VIEW_AREA_ITEM* item, int dialect) {
    // An empty list is refused here because run_list clamps to n - 1, which must not be negative.
    if (!item || item->type != VA_SELECTOR || item->count <= 0) return 0;
    DropList l = Make_Dropdown_List(item, x, y, dialect);
    Place_Dropdown_List(l, 0, NPIXEL_Y);
    return run_list(l);
}

int image_list(int ay0, int ay1, int x, int y, VIEW_AREA_ITEM* item, int dialect) {
    // The cell height is checked too, since the pitch derived from it is used as a divisor.
    if (!item || item->type != VA_PICTURE_SELECTOR || item->count <= 0 || item->cell_height <= 0)
        return 0;
    DropList l = Make_Dropdown_List(item, x, y, dialect);
    Place_Dropdown_List(l, ay0, ay1);
    return run_list(l);
}
} // namespace

int Pick_From_Selector_Dropdown(int x, int y, VIEW_AREA_ITEM* item) {
    return text_list(x, y, item, VA_DIALECT_SHEET);
}
int Choose_From_Text_List(int x, int y, VIEW_AREA_ITEM* item) {
    return text_list(x, y, item, VA_DIALECT_TOOL);
}
int Pick_From_Picture_Dropdown(int area_top, int area_bottom, int x, int y, VIEW_AREA_ITEM* item) {
    return image_list(area_top, area_bottom, x, y, item, VA_DIALECT_SHEET);
}
// Only the vertical limits of the area matter for placement; the horizontal ones are accepted and
// ignored.
int Choose_From_Image_List(int, int ay0, int, int ay1, int x, int y, VIEW_AREA_ITEM* item) {
    return image_list(ay0, ay1, x, y, item, VA_DIALECT_TOOL);
}
