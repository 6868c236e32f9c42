// Events of view areas: waiting over an area with hover images, cursors
// and tooltips, one click on an item (toggles, choices, click values, the
// in-place editing that walks on from field to field, the edit field) and
// the sheet's short keys.
#include "viewarea_int.h"

#include "qvefont.h"
#include "qvegraf.h"
#include "qvelayoutcheck.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvescreen.h"
#include "qvesheet.h"
#include "qvetext.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int kEscape = 27, kEnter = 13, kF1 = 315;

struct Tooltip {
    bool shown = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
Tooltip g_tip;

struct SavedView {
    int x1, y1, x2, y2;
};
SavedView g_clip_saved = {0, 0, 0, 0};

bool any_short_key() {
    const VIEW_AREA_SHORT_KEYS& k = View_Area_Short_Keys;
    return k.escape || k.enter || k.help || k.jump;
}

// A waiting key that one of the short-key switches claims.
bool short_key_waiting() {
    if (!any_short_key()) return false;
    int key = hitkey();
    const VIEW_AREA_SHORT_KEYS& k = View_Area_Short_Keys;
    return (key == kEscape && k.escape) || (key == kEnter && k.enter) || (key == kF1 && k.help);
}

struct Screen {
    int X1, Y1, X2, Y2, sx, sy;
};
Screen screen_of(const SCROLLABLE_VIEW_AREA* a) {
    Screen s;
    va_screen_rect(a, &s.X1, &s.Y1, &s.X2, &s.Y2);
    va_sheet_offsets(a, &s.sx, &s.sy);
    return s;
}

bool inside(int x, int y, int x1, int y1, int x2, int y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// The strip cell of a bitmap button in one of its four columns, clipped to
// the area.
void draw_button(SCROLLABLE_VIEW_AREA* a, const VIEW_AREA_ITEM* it, int column) {
    if (!it->text) return;
    Screen s = screen_of(a);
    int w = it->x2 - it->x1, h = it->y2 - it->y1;
    int x = s.X1 + it->x1 - s.sx, y = s.Y1 + it->y1 - s.sy;
    int r = 0, g = 0, b = 0;
    pxQCR(it->colour, &r, &g, &b);
    Clip_To_View_Area(va_slot_of(a));
    pxDrawPartialTransparentDIB(it->text, column * w, it->strip_row, w, h, x, y, x + w - 1,
                                y + h - 1, 0xC9, -1, r, g, b);
    pxView(g_clip_saved.x1, g_clip_saved.y1, g_clip_saved.x2, g_clip_saved.y2);
}

void show_tip(const SCROLLABLE_VIEW_AREA* a, const char* text) {
    if (a->dialect == VA_DIALECT_TOOL)
        Show_Hover_Text(text, 1);
    else
        Show_Tooltip(text);
}

void remove_tip() {
    if (!g_tip.shown) return;
    Restore_Screen_Rectangle(g_tip.x1, g_tip.y1, g_tip.x2, g_tip.y2);
    g_tip.shown = false;
}

void draw_tip(const char* text, PX_COLOR fill, PX_COLOR frame) {
    remove_tip();
    std::vector<std::string> lines;
    for (const char* p = text;;) {
        const char* e = std::strchr(p, '\n');
        lines.emplace_back(p, e ? size_t(e - p) : std::strlen(p));
        if (!e) break;
        p = e + 1;
    }
    Pop_RFont(0x1000);
    int w = 0;
    for (const std::string& l : lines) w = std::max(w, Text_Width_in_Current_Font(l.c_str()));
    int h = RFONT_HEIGHT, n = int(lines.size());
    int x1 = M_XPOS, y1 = M_YPOS + 20, x2 = x1 + w + 10, y2 = y1 + n * h + 5;
    if (x2 >= NPIXEL_X - 8) {
        x2 = NPIXEL_X - 9;
        x1 = x2 - w - 10;
    }
    if (y2 >= NPIXEL_Y - 8) {
        y2 = NPIXEL_Y - 9;
        y1 = y2 - (n * h + 5);
    }
    int vx1, vy1, vx2, vy2, fg = 0;
    pxQVwp(&vx1, &vy1, &vx2, &vy2);
    pxQFgc(&fg);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Save_Screen_Rectangle(x1, y1, x2, y2);
    g_tip = {true, x1, y1, x2, y2};
    int mode = pxBuff(-1);
    // The tip lies over the screen, not on the sheet under it.
    PS_Layout_Popup_Begin(x1, y1, x2, y2);
    pxFgc(fill);
    pxRect(x1, y1, x2, y2);
    pxFgc(frame);
    pxLine(x1, y1, x2, y1);
    pxLine(x2, y1, x2, y2);
    pxLine(x2, y2, x1, y2);
    pxLine(x1, y2, x1, y1);
    for (int k = 0; k < n; ++k)
        pxText(x1 + 5, y1 + (k + 1) * h, lines[size_t(k)].c_str(), int(lines[size_t(k)].size()));
    PS_Layout_Popup_End();
    pxBuff(mode);
    Push_RFont();
    pxFgc(fg);
    pxView(vx1, vy1, vx2, vy2);
}

unsigned wait_flags(const SCROLLABLE_VIEW_AREA* a, bool keys) {
    unsigned f = QVE_LEFT_DOWN | QVE_MOVE | QVE_WHEEL;
    if (keys && (a->key_break || any_short_key())) f |= QVE_KEY;
    if (a->right_break) f |= QVE_RIGHT_DOWN;
    if (a->stop) f |= QVE_TIMEOUT;
    return f;
}

// Whether the wait must end now.
bool wait_ends(const SCROLLABLE_VIEW_AREA* a, int x1, int y1, int x2, int y2) {
    return (a->stop && *a->stop) || M_LEFT || !inside(M_XPOS, M_YPOS, x1, y1, x2, y2) ||
           M_SCROLL != 0 || getkeymask() == 1 || (a->key_break && hitkey() >= 0) ||
           (a->right_break && M_RIGHT) || short_key_waiting();
}

// One message; false when the window is gone.
bool next_message(const SCROLLABLE_VIEW_AREA* a, bool* keys) {
    QVE_MESSAGE r;
    InitQVEMessage(&r);
    r.x = M_XPOS;
    r.y = M_YPOS;
    r.timeout = 100;
    // A key that neither breaks the wait nor is a short key stays for the
    // sheet; waiting on for keys then would only spin on it.
    if (hitkey() >= 0 && !a->key_break && !short_key_waiting()) *keys = false;
    // The wait is part of the sheet's edit: the sheet's idle work (the
    // desktop takes back its ended programs there) goes on while the
    // pointer rests on the area, so the wait ends in time for it.
    void (*idle)() = Get_CallSometimesFunc_of_PS();
    unsigned got = GetQVEMessage(wait_flags(a, *keys) | (idle ? QVE_TIMEOUT : 0u), &r);
    if (idle && !(got & QVE_LOOP_ENDED)) idle();
    return !(got & QVE_LOOP_ENDED);
}

// The first enabled bitmap button, or hot rectangle with a cursor or a
// tooltip, under the mouse.
VIEW_AREA_ITEM* hover_item(SCROLLABLE_VIEW_AREA* a, const Screen& s) {
    for (VIEW_AREA_ITEM* it = a->first; it; it = it->next) {
        bool candidate = (it->type == VA_BITMAP_BUTTON && va_enabled(it)) ||
                         (it->type == VA_HOT_RECT && (it->cursor || it->text2));
        if (!candidate) continue;
        if (inside(M_XPOS, M_YPOS, s.X1 + it->x1 - s.sx, s.Y1 + it->y1 - s.sy,
                   s.X1 + it->x2 - s.sx, s.Y1 + it->y2 - s.sy))
            return it;
    }
    return nullptr;
}

void track_hover(SCROLLABLE_VIEW_AREA* a) {
    bool keys = true;
    for (;;) {
        Screen s = screen_of(a);
        int wx1 = s.X1, wy1 = s.Y1, wx2 = s.X2, wy2 = s.Y2;
        if (a->hover_flag) {
            wx1 = s.X1 + a->hover_x1 - s.sx;
            wy1 = s.Y1 + a->hover_y1 - s.sy;
            wx2 = s.X1 + a->hover_x2 - s.sx;
            wy2 = s.Y1 + a->hover_y2 - s.sy;
        }
        if (wait_ends(a, wx1, wy1, wx2, wy2)) return;
        VIEW_AREA_ITEM* it = hover_item(a, s);
        if (!it) {
            if (!next_message(a, &keys)) return;
            continue;
        }
        if (it->type == VA_BITMAP_BUTTON) draw_button(a, it, 2);
        if (it->cursor) setMouseCursor(it->cursor);
        if (it->text2) show_tip(a, it->text2);
        int ix1 = s.X1 + it->x1 - s.sx, iy1 = s.Y1 + it->y1 - s.sy;
        int ix2 = s.X1 + it->x2 - s.sx, iy2 = s.Y1 + it->y2 - s.sy;
        bool alive = true;
        while (alive && inside(M_XPOS, M_YPOS, ix1, iy1, ix2, iy2) &&
               !wait_ends(a, wx1, wy1, wx2, wy2))
            alive = next_message(a, &keys);
        remove_tip();
        if (it->type == VA_BITMAP_BUTTON) draw_button(a, it, 1);
        if (it->cursor) setMouseCursor(0);
        if (!alive || M_SCROLL != 0 || getkeymask() == 1) return;
    }
}

int field_width(const VIEW_AREA_ITEM* it) {
    switch (it->type) {
    case VA_SELECTOR:
        return it->pixel_width + 18;
    case VA_PICTURE_SELECTOR:
        return it->cell_width + 20;
    case VA_TEXT_FIELD:
        return it->visible_length * (va_text_width("X", it->font) + 1);
    default: {
        char shown[512];
        std::snprintf(shown, sizeof shown, it->text, it->number ? *it->number : 0.0);
        return va_text_width(shown, it->font);
    }
    }
}

bool is_field(const VIEW_AREA_ITEM* it) {
    return it->type == VA_NUMBER || it->type == VA_TEXT_FIELD || it->type == VA_SELECTOR ||
           it->type == VA_PICTURE_SELECTOR;
}

// Whether a click at (mx, my) hits the item.
bool hits(const VIEW_AREA_ITEM* it, const Screen& s, int mx, int my) {
    int x = s.X1 + it->x1 - s.sx, y = s.Y1 + it->y1 - s.sy;
    int x2 = s.X1 + it->x2 - s.sx, y2 = s.Y1 + it->y2 - s.sy;
    switch (it->type) {
    case VA_CHECK:
    case VA_CHOICE: {
        int t = it->text && *it->text ? va_text_width(it->text, it->font) : -9;
        return va_enabled(it) && mx >= x - 20 && mx <= x + t && my >= y - 10 && my <= y + 2;
    }
    case VA_BITMAP_BUTTON:
        return va_enabled(it) && inside(mx, my, x, y, x2, y2);
    case VA_HOT_TEXT:
        return it->text && mx >= x - 2 && mx <= x + va_text_width(it->text, it->font) + 2 &&
               my >= y - 9 && my <= y + 2;
    case VA_HOT_RECT:
    case VA_EDIT_FIELD:
        return inside(mx, my, x, y, x2, y2);
    case VA_PICTURE_SELECTOR:
        return va_enabled(it) && mx >= x && mx <= x + it->cell_width + 20 && my >= y &&
               my <= y + it->cell_height + 5;
    case VA_NUMBER:
    case VA_TEXT_FIELD:
    case VA_SELECTOR:
        return va_enabled(it) && mx >= x - 6 && my >= y - 13 && my <= y + 5 &&
               it->y1 - s.sy >= 12 && y + 2 < s.Y2 && mx <= x + field_width(it) + 6;
    default:
        return false;
    }
}

// One field of the in-place chain; the editor's result (non-zero: go on).
int edit_field(SCROLLABLE_VIEW_AREA* a, VIEW_AREA_ITEM* it, const Screen& s) {
    int x = s.X1 + it->x1 - s.sx, y = s.Y1 + it->y1 - s.sy;
    // The working copy of a text field; a longer text than it holds is
    // not edited, and nothing is written beyond it.
    char work[512] = "";
    if (it->type == VA_TEXT_FIELD) {
        size_t n = std::strlen(it->text);
        if (n > sizeof work - 1) return 0;
        std::memcpy(work, it->text, n + 1);
    }
    if (it->type == VA_TEXT_FIELD || it->type == VA_NUMBER)
        if (it->field_length >= 0 && it->field_length < int(sizeof work)) work[it->field_length] = 0;
    va_wait_release();
    while (hitkey() >= 0) getkey();
    int r = 0;
    bool tool = a->dialect == VA_DIALECT_TOOL;
    switch (it->type) {
    case VA_PICTURE_SELECTOR:
        r = tool ? Choose_From_Image_List(s.X1, s.Y1, s.X2, s.Y2, x, y, it)
                 : Pick_From_Picture_Dropdown(s.Y1, s.Y2, x, y, it);
        if (it->change && it->target) it->change(*it->target);
        break;
    case VA_SELECTOR:
        r = tool ? Choose_From_Text_List(x, y, it) : Pick_From_Selector_Dropdown(x, y, it);
        if (it->change && it->target) it->change(*it->target);
        break;
    case VA_NUMBER:
        r = it->number ? Short_Edit_Float(x - 8, y - 14, it->text, it->number) : 0;
        if (it->change) it->change(reinterpret_cast<intptr_t>(it->number));
        break;
    case VA_TEXT_FIELD:
        if (it->visible_length < it->field_length) Set_Short_Edit_Text_Scrollmode(it->field_length);
        r = Short_Edit_Text(x - 8, y - 14, work, it->visible_length, 0);
        {
            // Back into the caller's buffer, which holds the field length.
            size_t n = std::min(std::strlen(work), size_t(std::max(it->field_length, 0)));
            std::memcpy(it->text, work, n);
            it->text[n] = 0;
        }
        break;
    default:
        break;
    }
    // A press that ended the edit elsewhere is the user's next click and
    // keeps its place; otherwise the chain goes on from this field.
    if (!M_LEFT) {
        M_XPOS = x;
        M_YPOS = y - 8;
    }
    return r;
}

// Scrolls the field so that it lies inside the area, as the chain moves on.
void scroll_to_field(SCROLLABLE_VIEW_AREA* a, const VIEW_AREA_ITEM* it) {
    Screen s = screen_of(a);
    int w = field_width(it);
    if (it->type == VA_NUMBER) {
        w += 2;
        w += w & 1;
    }
    int sx = s.sx, sy = s.sy;
    int x = it->x1, y = it->y1;
    if (x - sx < 9) sx = x - 9;
    if (y - sy < 13) sy = y - 13;
    if (s.X2 <= s.X1 + x - sx + w + 5) sx = x + s.X1 + w + 6 - s.X2;
    if (s.Y2 <= s.Y1 + y - sy + 4) sy = y + s.Y1 + 5 - s.Y2;
    sx = std::max(sx, 0);
    sy = std::max(sy, 0);
    if (sx == s.sx && sy == s.sy) return;
    a->scroll_x = sx;
    a->scroll_y = sy;
    Set_Scrollable_Area_PS(a->member, sx, sy);
    va_slider_activity(a);
    va_redraw(a);
}

int edit_chain(SCROLLABLE_VIEW_AREA* a, VIEW_AREA_ITEM* it) {
    for (;;) {
        Screen s = screen_of(a);
        int r = edit_field(a, it, s);
        va_redraw(a);
        if (r == 0) return 1;
        do
            it = it->next;
        while (it && !(is_field(it) && va_enabled(it)));
        if (!it) return 1;
        scroll_to_field(a, it);
    }
}

int handle(int slot) {
    SCROLLABLE_VIEW_AREA* a = va_area(slot);
    if (!a) return 0;
    // A press read here by the hover wait (not handed over by the sheet)
    // may lie anywhere: the pointer can rest on another member without a
    // move that said so (a window opened under it, a pointer placed by the
    // program while the window system did not follow).
    const bool read_here = !M_LEFT;
    if (!M_LEFT) track_hover(a);
    if (getkeymask() == 1) return 0;
    if (!M_LEFT) {
        if (!any_short_key()) return 0;
        int key = hitkey();
        const VIEW_AREA_SHORT_KEYS& k = View_Area_Short_Keys;
        int* target = nullptr;
        int value = 0;
        if (key == kEscape && k.escape && a->escape_target) {
            target = a->escape_target;
            value = a->escape_value;
        } else if (key == kEnter && k.enter && a->enter_target) {
            target = a->enter_target;
            value = a->enter_value;
        } else if (key == kF1 && k.help && a->f1_target) {
            target = a->f1_target;
            value = a->f1_value;
        }
        if (!target) return 0;
        *target = value;
        getkey();
        return 1;
    }
    Screen s = screen_of(a);
    int mx = M_XPOS, my = M_YPOS;
    // A press outside the visible rectangle belongs to another member of
    // the sheet, even where an item scrolled out of view would lie; one
    // that the hover wait read goes back, so that the sheet's next look
    // finds it at its place (its release may already have come).
    if (!inside(mx, my, s.X1, s.Y1, s.X2, s.Y2)) {
        if (read_here) UnGet_Mouse_Event();
        return 0;
    }
    int changed = 0;
    for (VIEW_AREA_ITEM* it = a->first; it; it = it->next)
        if (it->type == VA_HOT_TEXT && it->target && *it->target) {
            *it->target = 0;
            changed = 1;
        }
    VIEW_AREA_ITEM* hit = nullptr;
    for (VIEW_AREA_ITEM* it = a->first; it && !hit; it = it->next)
        if (hits(it, s, mx, my)) hit = it;
    if (hit) {
        switch (hit->type) {
        case VA_CHECK:
        case VA_CHOICE:
            if (hit->target) {
                *hit->target = hit->type == VA_CHECK ? (*hit->target == 0 ? 1 : 0) : hit->value;
                if (hit->change) hit->change(*hit->target);
            }
            changed = 1;
            break;
        case VA_BITMAP_BUTTON:
            draw_button(a, hit, 3);
            va_wait_release();
            draw_button(a, hit, 1);
            if (hit->target) *hit->target = hit->value;
            changed = 1;
            break;
        case VA_HOT_TEXT:
        case VA_HOT_RECT:
            if (hit->target) *hit->target = hit->value;
            changed = 1;
            break;
        case VA_EDIT_FIELD: {
            int vx1, vy1, vx2, vy2;
            pxQVwp(&vx1, &vy1, &vx2, &vy2);
            pxView(s.X1, s.Y1, s.X2, s.Y2);
            Edit_Field_Mouse(hit, s.X1 - s.sx, s.Y1 - s.sy);
            pxView(vx1, vy1, vx2, vy2);
            // The press that ended the editing is the user's next click (a
            // button of the area or the sheet): it is handled again, not
            // swallowed.
            if (M_LEFT) UnGet_Mouse_Event();
            return 0;
        }
        default:
            return edit_chain(a, hit);
        }
    }
    if (changed) va_redraw(a);
    va_wait_release();
    return changed;
}
} // namespace

int Edit_Scrollable_View_Area(int slot) { return handle(slot); }
int Handle_View_Area_Events(int area) { return handle(area); }

void Wait_For_View_Area_Event(int slot) {
    if (SCROLLABLE_VIEW_AREA* a = va_area(slot)) track_hover(a);
}
void Wait_View_Area_Event(int area) { Wait_For_View_Area_Event(area); }
void Track_View_Area_Hover(SCROLLABLE_VIEW_AREA* area) {
    if (area) track_hover(area);
}

void Show_Tooltip(const char* text) {
    if (text) draw_tip(text, Nearest_Color_Index(255, 255, 255), Nearest_Color_Index(0, 0, 0));
}

void Show_Hover_Text(const char* text, int show) {
    if (!text) return;
    if (show)
        draw_tip(text, Nearest_RGB_Color(255, 255, 0), Nearest_RGB_Color(0, 0, 0));
    else
        remove_tip();
}

void Remove_Tooltip() { remove_tip(); }

int Text_Extent_Width(const char* text, int n) { return va_extent(text, n); }

void Clip_To_View_Area(int area) {
    SCROLLABLE_VIEW_AREA* a = va_area(area);
    if (!a) return;
    pxQVwp(&g_clip_saved.x1, &g_clip_saved.y1, &g_clip_saved.x2, &g_clip_saved.y2);
    int x1, y1, x2, y2;
    va_screen_rect(a, &x1, &y1, &x2, &y2);
    pxView(x1, y1, x2, y2);
}
