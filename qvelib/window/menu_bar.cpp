// The frame's menu bar on the screen: a strip above the client area (the
// window is taller by its height; the back buffer keeps its coordinates).
// It is painted by drawing into the top rows of the back buffer for a
// moment, handing those rows to the strip and giving the rows back. A
// press on an item opens its drop-down under it; the chosen entry arrives
// at the window procedure as the item's bar command. Alt pressed and let go
// alone works the bar from the keyboard.
#include "frameint.h"
#include "menuint.h"
#include "qvefont.h"
#include "qvekeys.h"
#include "qvepx.h"

#include "plat/display.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr PX_COLOR rgb(int r, int g, int b) { return PX_COLOR(0x20000000 | b << 16 | g << 8 | r); }
const PX_COLOR C_FACE = rgb(0xEC, 0xEA, 0xE6), C_LINE = rgb(0xA0, 0xA0, 0xA0),
               C_TEXT = rgb(0, 0, 0), C_GREY = rgb(0xA0, 0xA0, 0xA0),
               C_HOT = rgb(0x2A, 0x5C, 0xAA), C_HOT_TEXT = rgb(0xFF, 0xFF, 0xFF);

constexpr int BAR_HEIGHT = 20, LEFT = 4, PAD_X = 8;

bool g_tracking = false;

int text_width(const char* s) {
    int len = (int)strlen(s);
    if (!len) return 0;
    int ex, ey, xs[4], ys[4];
    if (pxQTxX(s, len, &ex, &ey, xs, ys) != 0) return len * 8;
    return *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
}

// Left and right edge (end-exclusive) of every top-level item.
std::vector<std::pair<int, int>> layout(const MENU_TREE& tree) {
    std::vector<std::pair<int, int>> r;
    int x = LEFT;
    for (const MENU_ENTRY& e : tree.menus[0]) {
        int w = text_width(e.label) + 2 * PAD_X;
        r.emplace_back(x, x + w);
        x += w;
    }
    return r;
}

int item_at(const MENU_TREE& tree, int x) {
    std::vector<std::pair<int, int>> l = layout(tree);
    for (size_t i = 0; i < l.size(); ++i)
        if (x >= l[i].first && x < l[i].second) return (int)i;
    return -1;
}

void paint(int hot) {
    const MENU_TREE* tree = Menu_Bar_Tree();
    int h = Frame_Menu_Height();
    if (!tree || h <= 0 || !PXScreen.win || !PXScreen.bits || tree->menus.empty()) return;
    int cw = 0, ch = 0;
    plat_window_client_size(PXScreen.win, &cw, &ch);
    int w = std::min(cw, PXScreen.buffer_width);
    int rows = std::min(h, PXScreen.buffer_height);
    if (w <= 0 || rows <= 0) return;
    // The rows under the strip's drawing are kept and given back; nothing
    // reaches the client area meanwhile (no transfers while drawing).
    std::vector<uint32_t> saved((size_t)w * rows);
    for (int y = 0; y < rows; ++y)
        memcpy(&saved[(size_t)y * w], PXScreen.bits + (size_t)y * PXScreen.stride, (size_t)w * 4);
    int fg = 0, bop = 0, vx0, vy0, vx1, vy1;
    pxQFgc(&fg);
    pxQBop(&bop);
    pxQVwp(&vx0, &vy0, &vx1, &vy1);
    int mode = PXState.update_mode;
    PXState.update_mode = -1;
    pxSBop(0);
    pxView(0, 0, w - 1, rows - 1);
    pxFgc(C_FACE);
    pxRect(0, 0, w - 1, rows - 1);
    pxFgc(C_LINE);
    pxRect(0, rows - 1, w - 1, rows - 1);
    int xo = 0, yo = 0, fw = 0, fh = 8, sp = 0;
    if (pxQFnt(&xo, &yo, &fw, &fh, &sp) != 0 || fh <= 0) fh = 8, yo = 0;
    int ty = (rows - 1 - fh) / 2 - (-yo);
    std::vector<std::pair<int, int>> l = layout(*tree);
    for (size_t i = 0; i < l.size(); ++i) {
        const MENU_ENTRY& e = tree->menus[0][i];
        bool is_hot = (int)i == hot && !e.grey;
        if (is_hot) {
            pxFgc(C_HOT);
            pxRect(l[i].first, 1, l[i].second - 1, rows - 3);
        }
        pxFgc(e.grey ? C_GREY : is_hot ? C_HOT_TEXT : C_TEXT);
        int len = (int)strlen(e.label);
        if (len) pxText(l[i].first + PAD_X, ty, e.label, len);
    }
    // The drawing primitives pump messages: a quit handled meanwhile may
    // have closed the frame and freed the buffer under us.
    if (!PXScreen.win || !PXScreen.bits || PXScreen.buffer_width < w || PXScreen.buffer_height < rows) return;
    plat_window_transfer(PXScreen.win, 0, 0, w, rows, 0, 0);
    for (int y = 0; y < rows; ++y)
        memcpy(PXScreen.bits + (size_t)y * PXScreen.stride, &saved[(size_t)y * w], (size_t)w * 4);
    pxView(vx0, vy0, vx1, vy1);
    pxFgc(fg);
    pxSBop(bop);
    PXState.update_mode = mode;
    // Where those rows are shown in the client, they are shown again.
    if (Frame_Drawn)
        plat_window_transfer(PXScreen.win, 0, 0, w, rows, FrameGeo.scroll_x,
                             FrameGeo.scroll_y - h);
}

} // namespace

int Menu_Bar_Height() {
    return Menu_Bar_Tree() && PXScreen.win ? BAR_HEIGHT : 0;
}

void Paint_Menu_Bar() { paint(-1); }

void Menu_Bar_Changed(int old_height) {
    int h = Frame_Menu_Height();
    if (!PXScreen.win) return;
    Apply_Size_Limits();
    if (h != old_height) {
        int x = 0, y = 0, cw = 0, ch = 0;
        plat_window_position(PXScreen.win, &x, &y);
        plat_window_client_size(PXScreen.win, &cw, &ch);
        plat_window_move_resize(PXScreen.win, x, y, cw, ch - old_height + h);
        if (Frame_Drawn)
            plat_window_transfer(PXScreen.win, FrameGeo.scroll_x, FrameGeo.scroll_y,
                                 FrameGeo.scroll_x + FrameGeo.client_w,
                                 FrameGeo.scroll_y + FrameGeo.client_h, FrameGeo.scroll_x,
                                 FrameGeo.scroll_y - h);
    }
    paint(-1);
}

bool Menu_Bar_Tracking() { return g_tracking; }

namespace {

bool g_keyboard_cancel = false;

int next_item(const MENU_TREE& tree, int from, int dir) { return Next_Active_Entry(tree.menus[0], from, dir); }

void post_command(int id) {
    PX_MSG m;
    m.type = PXM_COMMAND;
    m.command = id;
    m.notify = 0;
    Post_PX_Message(&m);
}

// Opens the drop-down of bar item i under it; *edge as Track_Popup_Menu.
void drop_down(const MENU_TREE& tree, int i, int* edge) {
    const MENU_ENTRY& e = tree.menus[0][i];
    // The drop-down is the item's sub-menu as the top level; deeper levels
    // keep their places in the copy.
    MENU_TREE drop = tree;
    drop.menus[0] = tree.menus[e.sub];
    int left = layout(tree)[i].first;
    Track_Popup_Menu(drop, left + FrameGeo.scroll_x - 1, FrameGeo.scroll_y - 1, edge);
}

void forget_clicks() {
    // The clicks that went to the menu are no presses for the program.
    memset(Mouse_Counters, 0, sizeof Mouse_Counters);
    Mouse_State.buttons = 0;
}

// The bar worked from the keyboard: Left and Right move along it, Enter,
// Down or Up open the item (a plain item is chosen at once), Escape, a
// click or Alt again leave it. In an open drop-down, Left and Right lead to
// the neighbours' drop-downs.
void keyboard_bar() {
    const MENU_TREE* tree = Menu_Bar_Tree();
    if (!tree || tree->menus.empty()) return;
    int hot = next_item(*tree, -1, +1);
    if (hot < 0) return;
    g_tracking = true;
    g_keyboard_cancel = false;
    int press[3];
    for (int b = 0; b < 3; ++b) press[b] = Mouse_Counters[b].press_count;
    bool open_now = false, done = false;
    while (!done) {
        paint(hot);
        if (!open_now) {
            if (Wait_PX_Message(100) < 0) break;
            for (int b = 0; b < 3; ++b)
                if (Mouse_Counters[b].press_count != press[b]) done = true;
            if (g_keyboard_cancel) done = true;
            while (!done && !open_now && Key_Ring.count > 0) {
                int k = getkey();
                if (k < 0) break;
                switch (k & 0xFFFF) {
                case MENU_K_LEFT: hot = next_item(*tree, hot, -1); break;
                case MENU_K_RIGHT: hot = next_item(*tree, hot, +1); break;
                case MENU_K_ENTER:
                case MENU_K_DOWN:
                case MENU_K_UP: open_now = true; break;
                default: done = true; break; // Escape and any other key leave the bar
                }
                paint(hot);
            }
            if (done || !open_now) continue;
        }
        open_now = false;
        const MENU_ENTRY& e = tree->menus[0][hot];
        if (e.sub < 0) {
            post_command(e.id);
            break;
        }
        int edge = 0;
        drop_down(*tree, hot, &edge);
        if (edge == 0) break; // chosen or cancelled
        hot = next_item(*tree, hot, edge);
        open_now = tree->menus[0][hot].sub >= 0;
    }
    paint(-1);
    g_tracking = false;
    g_keyboard_cancel = false;
    forget_clicks();
}

} // namespace

void Menu_Bar_Alt() {
    if (g_tracking) {
        g_keyboard_cancel = true; // Alt again leaves the bar
        return;
    }
    if (Menu_Bar_Height() > 0 && PXScreen.bits) keyboard_bar();
}

void Menu_Bar_Press(int x) {
    const MENU_TREE* tree = Menu_Bar_Tree();
    if (!tree || tree->menus.empty() || g_tracking) return;
    int i = item_at(*tree, x);
    if (i < 0) return;
    const MENU_ENTRY& e = tree->menus[0][i];
    if (e.grey) return;
    if (e.sub < 0) {
        // A plain item on the bar is a command by itself.
        post_command(e.id);
        return;
    }
    g_tracking = true;
    paint(i);
    drop_down(*tree, i, nullptr);
    paint(-1);
    g_tracking = false;
    forget_clicks();
}
