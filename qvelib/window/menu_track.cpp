// The pop-up menu on the screen: drawn into the back buffer over what is
// there (saved first and given back when a level closes), tracked with the
// mouse (either button chooses, as the right-button pop-ups do) and with
// the keys (Up, Down, Home, End, Right/Enter into a sub-menu, Left back,
// Escape closes, Enter chooses).
#include "frameint.h"
#include "menuint.h"
#include "qvefont.h"
#include "qvekeys.h"
#include "qvelayoutcheck.h"
#include "qvepx.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr PX_COLOR rgb(int r, int g, int b) { return PX_COLOR(0x20000000 | b << 16 | g << 8 | r); }
const PX_COLOR C_FACE = rgb(0xEC, 0xEA, 0xE6), C_FRAME = rgb(0x70, 0x70, 0x70),
               C_TEXT = rgb(0, 0, 0), C_GREY = rgb(0xA0, 0xA0, 0xA0),
               C_HOT = rgb(0x2A, 0x5C, 0xAA), C_HOT_TEXT = rgb(0xFF, 0xFF, 0xFF),
               C_SEP = rgb(0xC0, 0xC0, 0xC0);

constexpr int PAD_X = 8, PAD_Y = 3, ARROW_W = 14;


struct TextMetrics {
    int height = 8, top = 0; // cell height, offset from the text origin to its top
};

struct Level {
    int menu;
    int x0, y0, x1, y1; // inclusive
    int hot = -1;
    int item_h;
    std::vector<unsigned char> saved;
};

struct Tracker {
    const MENU_TREE& tree;
    TextMetrics tm;
    std::vector<Level> levels;
    int screen_w, screen_h;
    bool bar = false; // a drop-down of the bar: Left and Right lead to its neighbours

    const std::vector<MENU_ENTRY>& items(const Level& l) const { return tree.menus[l.menu]; }

    int text_width(const char* s) const {
        int len = (int)strlen(s);
        if (!len) return 0;
        int ex, ey, xs[4], ys[4];
        if (pxQTxX(s, len, &ex, &ey, xs, ys) != 0) return len * 8;
        return *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
    }

    void draw_item(const Level& l, int i) {
        const MENU_ENTRY& e = items(l)[i];
        int top = l.y0 + 2 + i * l.item_h;
        bool hot = i == l.hot && !e.grey;
        pxFgc(hot ? C_HOT : C_FACE);
        pxRect(l.x0 + 2, top, l.x1 - 2, top + l.item_h - 1);
        pxFgc(e.grey ? C_GREY : hot ? C_HOT_TEXT : C_TEXT);
        int len = (int)strlen(e.label);
        if (len) pxText(l.x0 + 2 + PAD_X, top + PAD_Y - tm.top, e.label, len);
        if (e.sub >= 0) {
            // A small right-pointing triangle marks a sub-menu.
            int cx = l.x1 - 2 - PAD_X, cy = top + l.item_h / 2;
            for (int k = 0; k < 4; ++k) pxRect(cx - 4 + k, cy - 3 + k, cx - 4 + k, cy + 3 - k);
        }
    }

    void draw_level(const Level& l) {
        pxFgc(C_FRAME);
        pxRect(l.x0, l.y0, l.x1, l.y1);
        pxFgc(C_FACE);
        pxRect(l.x0 + 1, l.y0 + 1, l.x1 - 1, l.y1 - 1);
        for (int i = 0; i < (int)items(l).size(); ++i) draw_item(l, i);
        (void)C_SEP;
    }

    // Opens a level next to (x, y); sub-menus pass the parent's item box so
    // that they can open to its left when there is no room to the right.
    void open(int menu, int x, int y, int left_edge = -1) {
        Level l;
        l.menu = menu;
        l.item_h = tm.height + 2 * PAD_Y;
        int w = 60;
        for (const MENU_ENTRY& e : tree.menus[menu]) w = std::max(w, text_width(e.label) + 2 * PAD_X + ARROW_W + 4);
        int h = (int)tree.menus[menu].size() * l.item_h + 4;
        if (x + w > screen_w) x = left_edge >= 0 ? left_edge - w : screen_w - w;
        if (y + h > screen_h) y = screen_h - h;
        x = std::max(x, 0);
        y = std::max(y, 0);
        l.x0 = x;
        l.y0 = y;
        l.x1 = std::min(x + w - 1, screen_w - 1);
        l.y1 = std::min(y + h - 1, screen_h - 1);
        int bpp = 0, bytes = 0;
        if (pxQSvR(l.x0, l.y0, l.x1, l.y1, &bpp, &bytes) == 0 && bytes > 0) {
            l.saved.resize((size_t)bytes);
            if (pxSvRc(l.x0, l.y0, l.x1, l.y1, l.saved.data()) != 0) l.saved.clear();
        }
        levels.push_back(std::move(l));
        draw_level(levels.back());
    }

    void close_above(int keep) {
        while ((int)levels.size() > keep) {
            Level& l = levels.back();
            if (!l.saved.empty()) pxStRc(l.x0, l.y0, l.x1, l.y1, l.saved.data());
            levels.pop_back();
        }
    }

    void set_hot(int li, int hot) {
        Level& l = levels[li];
        if (l.hot == hot) return;
        int old = l.hot;
        l.hot = hot;
        if (old >= 0) draw_item(l, old);
        if (hot >= 0) draw_item(l, hot);
    }

    void open_sub(int li) {
        Level& l = levels[li];
        if (l.hot < 0) return;
        const MENU_ENTRY& e = items(l)[l.hot];
        if (e.sub < 0 || e.grey || tree.menus[e.sub].empty()) return;
        int top = l.y0 + 2 + l.hot * l.item_h;
        int parent_x0 = l.x0;
        open(e.sub, l.x1 - 2, top - 2, parent_x0 + 2);
    }

    // The level and item under (x, y): level -1 outside every level, item
    // -1 on a level's frame.
    void hit(int x, int y, int* li, int* item) const {
        *li = -1;
        *item = -1;
        for (int k = (int)levels.size() - 1; k >= 0; --k) {
            const Level& l = levels[k];
            if (x < l.x0 || x > l.x1 || y < l.y0 || y > l.y1) continue;
            *li = k;
            int i = (y - l.y0 - 2) / l.item_h;
            if (y >= l.y0 + 2 && x > l.x0 + 1 && x < l.x1 - 1 && i < (int)items(l).size()) *item = i;
            return;
        }
    }

    // Mouse over (x, y): the item under it becomes hot, deeper levels that
    // do not belong to it close, a sub-menu under it opens.
    void hover(int x, int y) {
        int li, item;
        hit(x, y, &li, &item);
        if (li < 0 || item < 0) return;
        Level& l = levels[li];
        if (l.hot == item && (int)levels.size() > li + 1) return;
        close_above(li + 1);
        set_hot(li, item);
        open_sub(li);
    }

    int step(const Level& l, int from, int dir) const { return Next_Active_Entry(items(l), from, dir); }

    // 1 chosen (*id set), -1 cancelled, 0 go on; for a drop-down of the
    // bar 2 (Left on its own level) and 3 (Right where nothing opens).
    int key(int code, int* id) {
        int li = (int)levels.size() - 1;
        Level& l = levels[li];
        switch (code & 0xFFFF) {
        case MENU_K_ESC:
            if (li == 0) return -1;
            close_above(li);
            return 0;
        case MENU_K_LEFT:
            if (li > 0) close_above(li);
            else if (bar) return 2;
            return 0;
        case MENU_K_UP: set_hot(li, step(l, l.hot, -1)); return 0;
        case MENU_K_DOWN: set_hot(li, step(l, l.hot, +1)); return 0;
        case MENU_K_HOME: set_hot(li, step(l, -1, +1)); return 0;
        case MENU_K_END: set_hot(li, step(l, 0, -1)); return 0;
        case MENU_K_RIGHT:
        case MENU_K_ENTER: {
            const bool right = (code & 0xFFFF) == MENU_K_RIGHT;
            if (l.hot < 0) return right && bar ? 3 : 0;
            const MENU_ENTRY& e = items(l)[l.hot];
            if (e.grey) return right && bar ? 3 : 0;
            if (e.sub >= 0) {
                open_sub(li);
                if ((int)levels.size() > li + 1) set_hot(li + 1, step(levels[li + 1], -1, +1));
                return 0;
            }
            if (right) return bar ? 3 : 0;
            *id = e.id;
            return 1;
        }
        default: return 0;
        }
    }

    // A button released at (x, y): 1 chosen, 0 go on.
    int release(int x, int y, int* id) {
        int li, item;
        hit(x, y, &li, &item);
        if (li < 0 || item < 0) return 0;
        const MENU_ENTRY& e = items(levels[li])[item];
        if (e.grey) return 0;
        if (e.sub >= 0) {
            hover(x, y);
            return 0;
        }
        *id = e.id;
        return 1;
    }
};

} // namespace

int Next_Active_Entry(const std::vector<MENU_ENTRY>& entries, int from, int dir) {
    int n = (int)entries.size();
    for (int k = 1; k <= n; ++k) {
        int i = ((from < 0 ? (dir > 0 ? -1 : 0) : from) + dir * k % n + 2 * n) % n;
        if (!entries[i].grey) return i;
    }
    return -1;
}

int Track_Popup_Menu(const MENU_TREE& tree, int x, int y, int* edge) {
    if (tree.menus.empty() || tree.menus[0].empty()) return 0;
    // No pxInfo here: it pumps, and the input meant for the menu would be
    // taken before the menu is there to see it.
    if (!PXScreen.win || !PXScreen.bits) return 0;
    int fg = 0, vx0, vy0, vx1, vy1;
    pxQFgc(&fg);
    pxQVwp(&vx0, &vy0, &vx1, &vy1);
    int bop = 0;
    pxQBop(&bop);
    pxSBop(0);
    Tracker t{tree, {}, {}, PXScreen.width, PXScreen.height};
    t.bar = edge != nullptr;
    if (edge) *edge = 0;
    pxView(0, 0, t.screen_w - 1, t.screen_h - 1);
    {
        // Rows follow the current raster font's cell.
        int xo = 0, yo = 0, w = 0, h = 0, sp = 0;
        if (pxQFnt(&xo, &yo, &w, &h, &sp) == 0 && h > 0) {
            t.tm.height = h;
            t.tm.top = -yo;
        }
    }
    // The menu lies over the screen while it is open, not on the sheet
    // under it: its entries are checked among themselves.
    struct Over {
        Over() { PS_Layout_Popup_Begin(0, 0, -1, -1); }
        ~Over() { PS_Layout_Popup_End(); }
    } over;
    msHdCu();
    // One pixel off the mouse, so that the release of the button that
    // opened the menu lands on no item.
    t.open(0, x + 1, y + 1);
    // Opened from the keyboard: its first entry is hot at once.
    if (edge) t.set_hot(0, t.step(t.levels[0], -1, +1));
    msShCu();
    pxFlsh();

    int press[3], rel[3];
    for (int b = 0; b < 3; ++b) {
        press[b] = Mouse_Counters[b].press_count;
        rel[b] = Mouse_Counters[b].release_count;
    }
    int mx = Mouse_State.x, my = Mouse_State.y;
    int chosen = 0, state = 0;
    while (state == 0) {
        if (Wait_PX_Message(100) < 0) {
            state = -1;
            break;
        }
        msHdCu();
        if (Mouse_State.x != mx || Mouse_State.y != my) {
            mx = Mouse_State.x;
            my = Mouse_State.y;
            t.hover(mx, my);
        }
        for (int b = 0; b < 3 && state == 0; ++b) {
            const MOUSE_BUTTON_COUNTER& c = Mouse_Counters[b];
            if (c.press_count != press[b]) {
                press[b] = c.press_count;
                int li, item;
                t.hit(c.press_x + FrameGeo.scroll_x, c.press_y + FrameGeo.scroll_y, &li, &item);
                if (li < 0) state = -1; // a click beside the menu closes it
                else t.hover(c.press_x + FrameGeo.scroll_x, c.press_y + FrameGeo.scroll_y);
            }
            if (state == 0 && c.release_count != rel[b]) {
                rel[b] = c.release_count;
                if (b != 1 && t.release(c.release_x + FrameGeo.scroll_x, c.release_y + FrameGeo.scroll_y, &chosen))
                    state = 1;
            }
        }
        while (state == 0 && Key_Ring.count > 0) {
            int k = getkey();
            if (k < 0) break;
            state = t.key(k, &chosen);
        }
        msShCu();
        pxFlsh();
    }

    msHdCu();
    t.close_above(0);
    msShCu();
    pxFlsh();
    pxView(vx0, vy0, vx1, vy1);
    pxFgc(fg);
    pxSBop(bop);
    if (edge && (state == 2 || state == 3)) *edge = state == 2 ? -1 : +1;
    if (state == 1 && chosen > 0) {
        PX_MSG m;
        m.type = PXM_COMMAND;
        m.command = chosen;
        m.notify = 0;
        Post_PX_Message(&m);
        return chosen;
    }
    return 0;
}
