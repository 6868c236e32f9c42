// The frame's menu bar on the screen: a strip above the client area (the
// window is taller by its height; the back buffer keeps its coordinates).
// It is painted by drawing into the top rows of the back buffer for a
// moment, handing those rows to the strip and giving the rows back. A
// press on an item opens its drop-down under it; the chosen entry arrives
// at the window procedure as the item's bar command.
#include "frameint.h"
#include "menuint.h"
#include "qvefont.h"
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

void Menu_Bar_Press(int x) {
    const MENU_TREE* tree = Menu_Bar_Tree();
    if (!tree || tree->menus.empty() || g_tracking) return;
    int i = item_at(*tree, x);
    if (i < 0) return;
    const MENU_ENTRY& e = tree->menus[0][i];
    if (e.grey) return;
    if (e.sub < 0) {
        // A plain item on the bar is a command by itself.
        PX_MSG m;
        m.type = PXM_COMMAND;
        m.command = e.id;
        m.notify = 0;
        Post_PX_Message(&m);
        return;
    }
    // The drop-down is the item's sub-menu as the top level; deeper levels
    // keep their places in the copy.
    MENU_TREE drop = *tree;
    drop.menus[0] = tree->menus[e.sub];
    int left = layout(*tree)[i].first;
    g_tracking = true;
    paint(i);
    Track_Popup_Menu(drop, left + FrameGeo.scroll_x - 1, FrameGeo.scroll_y - 1);
    paint(-1);
    g_tracking = false;
    // The clicks that went to the menu are no presses for the program.
    memset(Mouse_Counters, 0, sizeof Mouse_Counters);
    Mouse_State.buttons = 0;
}
