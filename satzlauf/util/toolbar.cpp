// Picture row lists: drawing, hover, tooltips and sub-lists.
#include "satzutil/toolbar.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvescreen.h"
#include "qvetext.h"
#include "qvetoolbusy.h"
#include "qvebusy.h"
#include "qvetoolutil.h"

#include "plat/text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// While set, Draw_Picture_Row_Item fills a button's cell with the background colour before drawing
// its picture. The flag is shared by every list.
bool clear_mode = true;

// One KVL_TOOLBAR button: 67 high, its pictures in one strip column.
constexpr PICTURE_ROW_ITEM tool(int value, int width, int x, int offset, const char* tip) {
    // The four pictures of a button share the strip column x and start at y 68, 136, 204 and 272,
    // one line more apart than their height of 67. The initialisers follow the member order of
    // PICTURE_ROW_ITEM, so a change there must be repeated here.
    return PICTURE_ROW_ITEM{width, 67,  x,      68, x, 136,   x,   272,
                            x,     204, offset, 0,  1, value, tip, nullptr};
}

// Place in the strip and place on the bar are independent: the button with value 10 is cut from
// column 216 but drawn at offset 678. Pick_From_Picture_List returns the value, not the index. The
// table is not const, so an entry's enabled field can change at run time.
PICTURE_ROW_ITEM kvl_toolbar_items[11] = {
    tool(1, 52, 297, 0, CP850("neues Ausgabegerät erzeugen")),
    tool(2, 55, 349, 52, CP850("ausgewähltes Ausgabegerät löschen")),
    tool(3, 52, 408, 150, CP850("Drucklisten auf Ausgabegerät ausgeben")),
    tool(4, 50, 460, 202, "Drucklisten im Viewer einsehen"),
    tool(5, 48, 510, 252, CP850("ausgewählte\nDrucklisten löschen")),
    tool(6, 45, 565, 510, "Druckliste \"Bemerkungen\" bearbeiten"),
    tool(7, 45, 610, 555, CP850("Übersetzungsdateien bearbeiten")),
    tool(8, 33, 655, 600, "Hilfe"),
    tool(9, 43, 688, 633, "Ende mit Speichern"),
    tool(10, 43, 216, 678, "Abbruch ohne Speichern"),
    tool(11, 41, 255, 460, "Speichern der Einstellungen"),
};

// Both corners belong to the rectangle, so its width is x2 - x1 + 1.
struct Rect {
    int x1, y1, x2, y2;
};

Rect item_rect(const PICTURE_ROW_LIST* list, const PICTURE_ROW_ITEM& it) {
    // With the bar at x 12, the button at offset 52 and 52 wide covers x 64 to 115.
    int x = list->x1 + it.offset_x, y = list->y1 + it.offset_y;
    return {x, y, x + it.width - 1, y + it.height - 1};
}
bool strictly_inside(const Rect& r, int x, int y) {
    // The outermost pixels do not count as a hit. Of two buttons at x 12 to 63 and 64 to 115,
    // neither is hit at 63 or 64, which leaves a narrow gap between neighbours.
    return x > r.x1 && x < r.x2 && y > r.y1 && y < r.y2;
}
bool inside(const Rect& r, int x, int y) {
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

int resting_state(const PICTURE_ROW_ITEM& it) {
    // Zero and negative values of enabled both mean disabled, as in Draw_Picture_Row_Item and in
    // the hit test.
    return it.enabled > 0 ? PICTURE_ROW_NORMAL : PICTURE_ROW_DISABLED;
}

// ---- Tooltip ---------------------------------------------------------------------
struct Tooltip {
    // box is the rectangle whose screen contents were saved, and has meaning only while shown is
    // set. hide_tooltip must restore exactly this area.
    bool shown = false;
    Rect box{};
};

void show_tooltip(Tooltip& tip, const char* text, int mx, int my) {
    // A second call while the tip is up must do nothing, or its own picture would be saved as
    // background.
    if (tip.shown || !text) return;
    std::vector<std::string> lines;
    // The text is split without being changed. Two lines come from one line feed, and an empty
    // text still gives one empty line.
    for (const char* p = text;;) {
        const char* nl = std::strchr(p, '\n');
        lines.emplace_back(p, nl ? size_t(nl - p) : std::strlen(p));
        if (!nl) break;
        p = nl + 1;
    }
    // The font is selected before the measuring, so that the box fits the text drawn later in the
    // same font. Push_RFont below is the counterpart and must stay paired with this call.
    Pop_RFont(0x1000);
    int w = 0;
    for (const std::string& l : lines)
        w = std::max(w, Text_Width_in_Current_Font(l.c_str()));
    const int n = int(lines.size()), h = RFONT_HEIGHT;
    PX_INFO info{};
    pxInfo(0, &info);
    // The box hangs 20 pixels below the pointer, with 5 pixels on either side of the widest line.
    // If it would run off the screen it is shifted, not narrowed: at width 800, pointer x 700 and
    // text width 200, x2 falls from 910 to 795 and x1 becomes 585.
    Rect b{mx, my + 20, mx + w + 10, my + 20 + n * h + 5};
    if (b.x2 >= info.width - 4) {
        b.x2 = info.width - 5;
        b.x1 = b.x2 - w - 10;
    }
    if (b.y2 >= info.height - 4) {
        b.y2 = info.height - 5;
        b.y1 = b.y2 - (n * h + 5);
    }
    // The background has to be saved after the box has its final place and before the first pixel
    // is drawn.
    Save_Screen_Rectangle(b.x1, b.y1, b.x2, b.y2);
    int fg = 0;
    pxQFgc(&fg);
    pxFgc(Nearest_RGB_Color(255, 255, 255));
    pxRect(b.x1, b.y1, b.x2, b.y2);
    pxFgc(BLACK_CI);
    pxLine(b.x1, b.y1, b.x2, b.y1);
    pxLine(b.x2, b.y1, b.x2, b.y2);
    pxLine(b.x2, b.y2, b.x1, b.y2);
    pxLine(b.x1, b.y2, b.x1, b.y1);
    // Line k's cell starts at y1 + k h; the pixel layer places text by its
    // base line.
    for (int k = 0; k < n; ++k)
        pxText(b.x1 + 5, b.y1 + k * h + RFONT_Y0, lines[size_t(k)].c_str(),
               int(lines[size_t(k)].size()));
    pxFgc(fg);
    Push_RFont();
    pxFlsh();
    tip.shown = true;
    tip.box = b;
}

void hide_tooltip(Tooltip& tip) {
    // With no tip up this does nothing, so the picking loop can call it on every way out of a
    // button.
    if (!tip.shown) return;
    Restore_Screen_Rectangle(tip.box.x1, tip.box.y1, tip.box.x2, tip.box.y2);
    pxFlsh();
    tip.shown = false;
}

// ---- Sub-lists -------------------------------------------------------------------
Rect sub_box(const PICTURE_ROW_LIST* s) {
    // The frame reaches 7 pixels beyond the list at the sides and 2 above and below. Opening and
    // closing both take it from here, so the area restored is the area saved.
    return {s->x1 - 7, s->y1 - 2, s->x2 + 7, s->y2 + 2};
}

void open_sub_list(PICTURE_ROW_LIST* s) {
    const Rect r = sub_box(s);
    Save_Screen_Rectangle(r.x1, r.y1, r.x2, r.y2);
    int fg = 0;
    pxQFgc(&fg);
    const PX_COLOR grey = Nearest_RGB_Color(158, 158, 158);
    // The panel unrolls in four steps, its lower edge b moving down a quarter each time.
    // Multiplying before dividing makes the last step end exactly on r.y2: from 98 to 169 the
    // edges are 115, 133, 151 and 169.
    for (int j = 1; j <= 4; ++j) {
        const int b = r.y1 + (r.y2 - r.y1) * j / 4;
        pxFgc(GetQVEColor(-1));
        pxRect(r.x1, r.y1 + 1, r.x2, b);
        pxFgc(-15);
        pxLine(r.x1 + 1, b - 1, r.x2 - 1, b - 1);
        pxLine(r.x2 - 1, r.y1 + 1, r.x2 - 1, b - 1);
        pxLine(r.x1, r.y1, r.x2, r.y1);
        pxFgc(-3);
        pxLine(r.x1, b, r.x2, b);
        pxLine(r.x2, r.y1, r.x2, b);
        pxFgc(-2);
        pxLine(r.x1 + 1, r.y1 + 1, r.x1 + 1, r.y2 - 1);
        pxFgc(grey);
        pxLine(r.x1 + 1, r.y1 + 1, r.x2 - 2, r.y1 + 1);
        pxLine(r.x1 + 1, r.y1 + 2, r.x2 - 2, r.y1 + 2);
        pxFlsh();
        Wait_Seconds(0.05);
    }
    pxFgc(fg);
    // The buttons come after the last step, since each step fills the panel again and would cover
    // them. The one-second timeout started next is what Pick_From_Picture_List asks about while
    // the pointer is on its way into the sub-list.
    Draw_Picture_Row_List(s);
    Set_Timeout(1.0);
}

void close_sub_list(PICTURE_ROW_LIST* s) {
    const Rect r = sub_box(s);
    Restore_Screen_Rectangle(r.x1, r.y1, r.x2, r.y2);
    pxFlsh();
}

// The timeout belongs to the awaited events so that the loop also wakes when the pointer stands
// still; the tooltip and the closing of a sub-list depend on that.
const unsigned WAITED = QVE_LEFT_DOWN | QVE_MOVE | QVE_TIMEOUT;

unsigned next_message(QVE_MESSAGE& m) {
    m.timeout = 100;
    return GetQVEMessage(WAITED, &m);
}

void wait_release(QVE_MESSAGE& m) {
    // Returns at once if the button is already up. The end of the message loop also breaks the
    // wait, since no release may follow it.
    while (m.left) {
        m.timeout = 100;
        if (GetQVEMessage(QVE_LEFT_UP | QVE_TIMEOUT, &m) & QVE_LOOP_ENDED) break;
    }
}

} // namespace

// The first number is the count of entries in kvl_toolbar_items and must grow with the table; the
// next four are the corners of the bar.
PICTURE_ROW_LIST KVL_TOOLBAR = {11, 12, 0, 731, 67, "KVL\\KVL-Buts.bmp", kvl_toolbar_items};

void Set_Picture_Row_Clear_Mode(int flag) {
    clear_mode = flag != 0;
}

void Draw_Picture_Row_Item(int bar_x1, int bar_y1, const PICTURE_ROW_ITEM* it, const char* strip,
                           int state) {
    if (!it || !strip) return;
    // A disabled button is drawn as such whatever state the caller asks for. An unknown state
    // falls back to the normal picture.
    if (it->enabled <= 0) state = PICTURE_ROW_DISABLED;
    int sx = it->normal_x, sy = it->normal_y;
    switch (state) {
    case PICTURE_ROW_HOVER:
        sx = it->hover_x, sy = it->hover_y;
        break;
    case PICTURE_ROW_DISABLED:
        sx = it->disabled_x, sy = it->disabled_y;
        break;
    case PICTURE_ROW_PRESSED:
        sx = it->pressed_x, sy = it->pressed_y;
        break;
    default:
        break;
    }
    const int x1 = bar_x1 + it->offset_x, y1 = bar_y1 + it->offset_y;
    const int x2 = x1 + it->width - 1, y2 = y1 + it->height - 1;
    // The picture is drawn with transparency, so without the fill, parts of the button's former
    // picture could show through. The foreground colour is put back because callers may be using
    // it.
    if (clear_mode) {
        int fg = 0;
        pxQFgc(&fg);
        pxFgc(GetQVEColor(-1));
        pxRect(x1, y1, x2, y2);
        pxFgc(fg);
    }
    pxDrawPartialTransparentDIB(strip, sx, sy, it->width, it->height, x1, y1, x2, y2, 201, -1, 192,
                                192, 192);
}

int Draw_Picture_Row_List(PICTURE_ROW_LIST* list) {
    if (!list || !list->items) return 0;
    // The screen is flushed once after the last button, not per button. A list without items
    // counts as 0.
    for (int i = 0; i < list->count; ++i)
        Draw_Picture_Row_Item(list->x1, list->y1, &list->items[i], list->strip,
                              resting_state(list->items[i]));
    pxFlsh();
    return list->count;
}

int Pick_From_Picture_List(PICTURE_ROW_LIST* list) {
    if (!list || !list->items) return 0;
    // The former timer is put back at the end. Every way out of the loops below leads there, so
    // leave them with break, not return.
    const int old_timer = QVESetTimer(1);
    const Rect bar{list->x1, list->y1, list->x2, list->y2};
    QVE_MESSAGE m;
    // A press that brought the bar here (the sheet returned on it) is the
    // first event: polled again, it could give way to its release waiting
    // behind it, and the click would be lost.
    bool press_waiting = M_LEFT != 0;
    if (!press_waiting) {
        // The read that brings the pointer's place up to date may itself be
        // a press (it came in with the move onto the bar, the program busy):
        // it waits likewise, or the next read would take its release.
        Get_Mouse_Event();
        press_waiting = M_LEFT != 0;
    }
    // The outer loop tests m.x and m.y before anything is read, so the message must already hold
    // the pointer's state.
    InitQVEMessage(&m);
    int result = 0;
    PICTURE_ROW_ITEM* chosen = nullptr;
    bool ended = false;
    while (!ended && inside(bar, m.x, m.y)) {
        // A waiting press skips the read here and stays waiting until the inner loop has taken it,
        // so both loops look at the same event.
        if (!press_waiting && (next_message(m) & QVE_LOOP_ENDED)) break;
        PICTURE_ROW_ITEM* b = nullptr;
        for (int i = 0; i < list->count && !b; ++i) {
            PICTURE_ROW_ITEM& it = list->items[i];
            // Disabled buttons are passed over, so they get no hover picture, tooltip or click.
            if (it.enabled > 0 && strictly_inside(item_rect(list, it), m.x, m.y)) b = &it;
        }
        if (!b) {
            // A press on the bar beside the enabled buttons ends the picking with 0.
            if (m.left) break;
            continue;
        }
        // Hover over b.
        const Rect br = item_rect(list, *b);
        Draw_Picture_Row_Item(list->x1, list->y1, b, list->strip, PICTURE_ROW_HOVER);
        pxFlsh();
        Tooltip tip;
        // These flags last for one stay on button b. tip_given keeps the tooltip from coming
        // twice, clicked means that a press has pinned the sub-list open, and b_chosen selects the
        // pressed picture on leaving.
        bool tip_given = false, sub_open = false, clicked = false, b_chosen = false;
        int prev_x = m.x, prev_y = m.y;
        for (;;) {
            const unsigned got = press_waiting ? 0u : next_message(m);
            press_waiting = false;
            if (got & QVE_LOOP_ENDED) {
                ended = true;
                break;
            }
            const bool in_b = strictly_inside(br, m.x, m.y);
            if (sub_open &&
                strictly_inside(Rect{b->sub->x1, b->sub->y1, b->sub->x2, b->sub->y2}, m.x, m.y)) {
                // The sub-list runs the same loop on its own bar. A value other than 0 is handed
                // up as the result; 0 means the pointer left it or nothing was picked, so the
                // pointer is read afresh and this button goes on.
                int r = Pick_From_Picture_List(b->sub);
                if (r) {
                    result = r;
                    break;
                }
                InitQVEMessage(&m);
                prev_x = m.x, prev_y = m.y;
                continue;
            }
            if (m.left) {
                // Without a sub-list any press ends the stay: inside the button it chooses the
                // value, outside it chooses nothing.
                if (!b->sub) {
                    if (in_b) {
                        result = b->value;
                        chosen = b;
                        b_chosen = true;
                    }
                    break;
                }
                // The first press on a button with a sub-list pins the list; a later one outside
                // the button closes it. The release is awaited because the same held press would
                // otherwise be counted again on the next pass.
                if (clicked && !in_b) break;
                wait_release(m);
                clicked = true;
                prev_x = m.x, prev_y = m.y;
                continue;
            }
            if (!in_b) {
                if (!sub_open) break;
                // An unpinned sub-list closes when the pointer moves up, leaves the list's column
                // or has used up its second. With the list at x 100 to 150, positions 93 to 157
                // still count as on the way to it.
                if (!clicked) {
                    const bool up = m.y < prev_y;
                    const bool off_column = m.x < b->sub->x1 - 7 || m.x > b->sub->x2 + 7;
                    if (up || off_column || Timeout_Reached()) break;
                }
            } else if (b->sub && !sub_open) {
                open_sub_list(b->sub);
                sub_open = true;
            } else if (!b->sub && !tip_given && m.x == prev_x && m.y == prev_y) {
                // An event with an unchanged position, such as a timeout, shows that the pointer
                // rests; only then does the tip appear.
                show_tooltip(tip, b->tooltip, m.x, m.y);
                tip_given = true;
            }
            prev_x = m.x, prev_y = m.y;
        }
        // Both restores come before the button is drawn: the saved screen areas may contain its
        // hover picture and would put it back.
        hide_tooltip(tip);
        if (sub_open) close_sub_list(b->sub);
        Draw_Picture_Row_Item(list->x1, list->y1, b, list->strip,
                              b_chosen ? PICTURE_ROW_PRESSED : resting_state(*b));
        pxFlsh();
        if (m.left) break;
    }
    // The chosen button keeps its pressed picture until the release, then returns to rest. Waiting
    // here also keeps that release from reaching the caller's next read. After the end of the
    // message loop none of this is done.
    if (m.left && !ended) {
        wait_release(m);
        if (chosen) {
            Draw_Picture_Row_Item(list->x1, list->y1, chosen, list->strip, resting_state(*chosen));
            pxFlsh();
        }
    }
    QVESetTimer(old_timer);
    return result;
}
