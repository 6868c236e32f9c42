// Movable windows, their look and the mouse: the frame in its two styles
// with the close mark, the panel form and its frame, folding and opening
// with the animation, the attached frameless sheet, and Check_Move_Wins,
// which lets the windows take a left-button click (close mark, sheet
// members, dragging, folding).
#include "movewin_int.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

struct Colours {
    PX_COLOR face, light, shadow, button, yellow, dark_yellow, green, dark_green, grey, title;
};
Colours g_c;

// The close mark: three 8 x 7 masks drawn on top of each other.
const unsigned char k_close_shadow[7] = {0x00, 0x01, 0x01, 0x09, 0x01, 0x01, 0x7F};
const unsigned char k_close_face[7] = {0x01, 0x7E, 0x6E, 0x76, 0x7E, 0x7E, 0x80};
const unsigned char k_close_light[7] = {0xFE, 0x80, 0x90, 0x80, 0x80, 0x80, 0x00};

// Keeps the foreground colour and the drawing operation.
struct KeepPen {
    int fg = 0, op = 0;
    KeepPen() {
        pxQFgc(&fg);
        pxQBop(&op);
    }
    ~KeepPen() {
        pxFgc(fg);
        pxSBop(op);
    }
};

void box(PX_COLOR c, int x1, int y1, int x2, int y2) {
    pxFgc(c);
    pxRect(x1, y1, x2, y2);
}
void line(PX_COLOR c, int x1, int y1, int x2, int y2) {
    pxFgc(c);
    pxLine(x1, y1, x2, y2);
}
// A rectangle's edges at inset d: top and left in one colour, bottom and
// right in the other.
void edges(int x1, int y1, int x2, int y2, int d, PX_COLOR top_left, PX_COLOR bottom_right) {
    line(top_left, x1 + d, y1 + d, x2 - d, y1 + d);
    line(top_left, x1 + d, y1 + d, x1 + d, y2 - d);
    line(bottom_right, x1 + d, y2 - d, x2 - d, y2 - d);
    line(bottom_right, x2 - d, y1 + d, x2 - d, y2 - d);
}
void outline(int x1, int y1, int x2, int y2) {
    pxLine(x1, y1, x2, y1);
    pxLine(x2, y1, x2, y2);
    pxLine(x2, y2, x1, y2);
    pxLine(x1, y2, x1, y1);
}

void close_mark(const MOVE_WIN* w) {
    int m = (w->x1 + w->x2) / 2;
    int x = m - 3, y = w->y1;
    pxFgc(g_c.shadow);
    pxMask(x, y, x + 7, y + 6, k_close_shadow, 1);
    pxFgc(g_c.face);
    pxMask(x, y, x + 7, y + 6, k_close_face, 1);
    pxFgc(g_c.light);
    pxMask(x, y, x + 7, y + 6, k_close_light, 1);
}

void frame_style1(const MOVE_WIN* w) {
    int x1 = w->x1, y1 = w->y1, x2 = w->x2, y2 = w->y2;
    Pop_RFont(0x1002);
    box(g_c.title, x1 + 2, y1 + 2, x2 - 1, y1 + 14);
    // The program icon: a yellow and a green square.
    box(g_c.yellow, x1 + 4, y1 + 4, x1 + 9, y1 + 9);
    box(g_c.dark_yellow, x1 + 5, y1 + 5, x1 + 8, y1 + 8);
    box(g_c.green, x1 + 7, y1 + 7, x1 + 12, y1 + 12);
    box(g_c.dark_green, x1 + 8, y1 + 8, x1 + 11, y1 + 11);
    // The fold button with its triangle.
    box(g_c.button, x2 - 12, y1 + 4, x2 - 4, y1 + 11);
    edges(x2 - 12, y1 + 4, x2 - 4, y1 + 11, 0, g_c.light, g_c.shadow);
    line(g_c.shadow, x2 - 10, y1 + 6, x2 - 6, y1 + 6);
    line(g_c.shadow, x2 - 9, y1 + 7, x2 - 7, y1 + 7);
    line(g_c.shadow, x2 - 9, y1 + 8, x2 - 7, y1 + 8);
    pxFgc(g_c.shadow);
    pxDot(x2 - 8, y1 + 9);
    pxFgc(g_c.light);
    pxText(x1 + 17, y1 + 11, w->title, int(std::strlen(w->title)));
    // The window's edges.
    line(g_c.button, x1, y1, x2, y1);
    line(g_c.button, x1, y1, x1, y2);
    line(g_c.light, x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    line(g_c.light, x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    line(g_c.shadow, x1, y2, x2, y2);
    line(g_c.shadow, x2, y1, x2, y2);
    line(g_c.grey, x1 + 1, y2 - 1, x2 - 1, y2 - 1);
    line(g_c.grey, x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    Push_RFont();
}

void frame_style0(const MOVE_WIN* w) {
    int x1 = w->x1, y1 = w->y1, x2 = w->x2, y2 = w->y2;
    box(g_c.face, x1, y1, x2, y1 + 5);
    box(g_c.face, x1, y2 - 5, x2, y2);
    box(g_c.face, x1 + 2, y1, x1 + 6, y2);
    box(g_c.face, x2 - 6, y1, x2 - 2, y2);
    edges(x1, y1, x2, y2, 0, g_c.light, g_c.shadow);
    edges(x1, y1, x2, y2, 1, g_c.light, g_c.shadow);
    edges(x1, y1, x2, y2, 3, g_c.light, g_c.light);
    edges(x1, y1, x2, y2, 4, g_c.shadow, g_c.shadow);
    edges(x1, y1, x2, y2, 6, g_c.shadow, g_c.light);
}

void outline_at(int x1, int y1, int x2, int y2) {
    pxSBop(3);
    pxFgc(1);
    outline(x1, y1, x2, y2);
}

} // namespace

// ---- looks ----------------------------------------------------------------------------

int Set_Move_Win_Colours() {
    g_c.face = GetQVEColor(-1);
    g_c.light = GetQVEColor(-2);
    g_c.shadow = GetQVEColor(-3);
    g_c.button = GetQVEColor(-4);
    g_c.title = GetQVEColor(-17);
    g_c.yellow = Nearest_Color_Index(255, 255, 0);
    g_c.dark_yellow = Nearest_Color_Index(128, 128, 0);
    g_c.green = Nearest_Color_Index(0, 255, 0);
    g_c.dark_green = Nearest_Color_Index(0, 128, 0);
    g_c.grey = Nearest_Color_Index(128, 128, 128);
    return 0;
}

int Set_Move_Win_Style(int style) {
    int old = MW.style;
    MW.style = style == 1 ? 1 : 0;
    return old;
}

int Get_Move_Win_Style() { return MW.style; }

int Set_Move_Win_Animation(int on) {
    int old = MW.animation;
    MW.animation = on ? 1 : 0;
    return old;
}

int Get_Move_Win_Animation() { return MW.animation; }

void Draw_Move_Win_Frame(MOVE_WIN* w) {
    KeepPen keep;
    pxSBop(0);
    msHdCu();
    if (MW.style == 1)
        frame_style1(w);
    else
        frame_style0(w);
    if (w->panel_mode == 0) close_mark(w);
    msShCu();
}

void Draw_Move_Win_Panel_Frame(int x1, int y1, int x2, int y2) {
    KeepPen keep;
    pxSBop(0);
    if (MW.style == 1) {
        box(g_c.title, x1 + 1, y1 + 1, x2 - 1, y1 + 5);
        box(g_c.yellow, x1 + 2, y1 + 2, x1 + 4, y1 + 3);
        box(g_c.green, x1 + 3, y1 + 3, x1 + 5, y1 + 4);
        box(g_c.button, x2 - 4, y1 + 2, x2 - 2, y1 + 4);
        for (int x = x1 + 8; x < x2 - 6; x += 2) line(g_c.face, x, y1 + 2, x, y1 + 4);
        edges(x1, y1, x2, y2, 0, g_c.light, g_c.shadow);
        line(g_c.grey, x1 + 1, y2 - 1, x2 - 1, y2 - 1);
        line(g_c.grey, x2 - 1, y1 + 1, x2 - 1, y2 - 1);
        return;
    }
    edges(x1, y1, x2, y2, 0, g_c.light, g_c.shadow);
    edges(x1, y1, x2, y2, 2, g_c.shadow, g_c.light);
}

void MW_Panel_Size(const MOVE_WIN* w, int* width, int* height) {
    if (w->label[0]) {
        Pop_RFont(0x1002);
        *width = int(std::strlen(w->label)) * (RFONT_WIDTH + RFONT_SPACE) + 20;
        Push_RFont();
        *height = 30;
    } else {
        *width = w->picture.width + 8;
        *height = w->picture.height + 8;
    }
    if (MW.style == 1) *height += 1;
}

void MW_Draw_Panel_Content(MOVE_WIN* w) {
    KeepPen keep;
    pxSBop(0);
    box(g_c.face, w->x1, w->y1, w->x2, w->y2);
    if (w->label[0]) {
        Pop_RFont(0x1002);
        pxFgc(g_c.light);
        pxText(w->x1 + 10, w->y1 + 17, w->label, int(std::strlen(w->label)));
        Push_RFont();
    } else {
        int x = w->x1 + 4, y = w->y1 + 4 + (MW.style == 1 ? 3 : 0);
        for (const auto& [p, c] : {std::pair{&w->picture, g_c.shadow},
                                   std::pair{&w->picture_mask, g_c.light}}) {
            if (!p->rows || p->width <= 0 || p->height <= 0) continue;
            pxFgc(c);
            pxMask(x, y, x + p->width - 1, y + p->height - 1, p->rows, p->bytes_per_row);
        }
    }
    Draw_Move_Win_Panel_Frame(w->x1, w->y1, w->x2, w->y2);
}

namespace {

// The panel form as the current form at (x, y): its areas at the swap
// file's end (the screen beneath saved first), drawn, its picture saved.
void make_panel(MOVE_WIN* w, int x, int y, int width, int height) {
    w->x1 = x, w->y1 = y, w->x2 = x + width - 1, w->y2 = y + height - 1;
    msHdCu();
    MW_Allocate_Areas(w);
    MW_Draw_Panel_Content(w);
    w->state = 1;
    MW_Save_Picture(w);
    msShCu();
    pxFlsh();
}

} // namespace

void Animate_Move_Win(MOVE_WIN* w) {
    KeepPen keep;
    int from[4] = {w->ox1, w->oy1, w->ox2, w->oy2};
    int to[4] = {w->x1, w->y1, w->x2, w->y2};
    for (int i = 0; i <= 6; ++i) {
        int c[4];
        for (int k = 0; k < 4; ++k) c[k] = int(from[k] + i * double(to[k] - from[k]) / 6);
        outline_at(c[0], c[1], c[2], c[3]);
        pxFlsh();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        outline_at(c[0], c[1], c[2], c[3]);
    }
    pxFlsh();
}

void Drag_Move_Win_Outline(int* x, int* y, int width, int height) {
    KeepPen keep;
    int counters = Get_Mouse_Cursor_Counters();
    msHdCu();
    msStCu(*x, *y);
    msVisi(-1);
    int cx = *x, cy = *y;
    outline_at(cx, cy, cx + width, cy + height);
    pxFlsh();
    int call_always = Inquire_Call_Allways_Switch();
    Activate_Call_Allways_Function(0);
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (;;) {
        unsigned r = GetQVEMessage(QVE_LEFT_UP | QVE_MOVE, &rec);
        if (r & QVE_LOOP_ENDED) break;
        // The release may come at a place of its own.
        if (M_XPOS != cx || M_YPOS != cy) {
            outline_at(cx, cy, cx + width, cy + height);
            cx = M_XPOS, cy = M_YPOS;
            outline_at(cx, cy, cx + width, cy + height);
            pxFlsh();
        }
        if (r & QVE_LEFT_UP) break;
    }
    outline_at(cx, cy, cx + width, cy + height);
    pxFlsh();
    *x = cx, *y = cy;
    pxSBop(0);
    Set_Mouse_Cursor_Counters(counters);
    Activate_Call_Allways_Function(call_always);
    msShCu();
}

void MW_Run_Content(MOVE_WIN* w) {
    if (!w->content_function) return;
    bool sheet = w->sheet_attached && w->sheet_slot >= 0;
    if (sheet) Pop_Prop_Sheet(w->sheet_slot, w->x1, MW_Content_Top(w));
    w->content_function();
    if (sheet) Push_Prop_Sheet(w->sheet_slot);
    MW_Save_Picture(w);
    pxFlsh();
}

void Toggle_Move_Win_Form(MOVE_WIN* w) {
    if (w->state == 1) MW_Restore_Background(w);
    w->state = 2;
    if (w->other_areas.background >= 0 && w->other_areas.size >= 0) {
        MW_Swap_Forms(w);
        MW_Save_Background(w);
        if (MW.animation) Animate_Move_Win(w);
        MW_Draw_Picture(w);
    } else if (w->panel_mode == 1) {
        if (w->first_open_function) w->first_open_function();
        w->panel_mode = 2;
    } else {
        int width = 0, height = 0;
        MW_Panel_Size(w, &width, &height);
        w->ox1 = w->x1, w->oy1 = w->y1, w->ox2 = w->x2, w->oy2 = w->y2;
        w->other_areas = w->areas;
        int x = std::max(M_XPOS, MW.base_x1), y = std::max(M_YPOS, MW.base_y1);
        x = std::min(x, MW.base_x2 - width), y = std::min(y, MW.base_y2 - height);
        make_panel(w, x, y, width, height);
    }
    w->folded = !w->folded;
    if (!w->folded && w->content_function) MW_Run_Content(w);
}

// ---- the attached sheet and the panel ------------------------------------------------

int Set_Move_Win_to_Prop_Sheet(int id, int members, MOVE_WIN_SHEET_FCT function) {
    MOVE_WIN* w = MW_Find(id);
    if (!w) return id;
    w->sheet_attached = 1;
    w->sheet_function = function;
    // The sheet lives on in the store, never undefined: the menu bar must
    // not stay as a defined sheet leaves it.
    int menu = QVEGetMenuActivity();
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(w->x1, MW_Content_Top(w), w->x2, w->y2, 0, 0, "", members, -1);
    if (QVEGetMenuActivity() != menu) QVEMenuActivity(menu);
    KeepPen keep;
    pxSBop(0);
    box(g_c.face, w->x1, w->y1, w->x2, w->y2);
    return id;
}

int Pop_Move_Win_Prop_Sheet(int id) {
    MOVE_WIN* w = MW_Find(id);
    if (!w || w->folded || !w->sheet_attached || w->sheet_slot < 0) return 0;
    Pop_Prop_Sheet(w->sheet_slot, w->x1, MW_Content_Top(w));
    MW.popped_slot = w->sheet_slot;
    MW.popped_level = Inquire_Prop_Sheet_Stack();
    return 1;
}

int Push_Move_Win_Prop_Sheet(int id) {
    MOVE_WIN* w = MW_Find(id);
    if (!w || w->folded || !w->sheet_attached || w->sheet_slot < 0) return 0;
    Push_Prop_Sheet(w->sheet_slot);
    if (MW.popped_slot == w->sheet_slot) MW.popped_slot = -1;
    return 1;
}

int Set_Move_Win_Panel_Control(int id, int x, int y, MOVE_WIN_FCT first_open,
                               MOVE_WIN_FCT content) {
    MOVE_WIN* w = MW_Find(id);
    if (!w) return id;
    w->panel_mode = 1;
    w->first_open_function = first_open;
    w->content_function = content;
    int width = 0, height = 0;
    MW_Panel_Size(w, &width, &height);
    make_panel(w, x, y, width, height);
    w->folded = 1;
    return id;
}

// ---- the mouse ----------------------------------------------------------------------------

namespace {

bool contains(const MOVE_WIN* w, int x, int y) {
    return x >= w->x1 && x <= w->x2 && y >= w->y1 && y <= w->y2;
}

void reposition(MOVE_WIN* w, int reason, int flag) {
    if (w->reposition_function)
        w->reposition_function(reason, flag, w->x1, MW_Content_Top(w));
}

// One poll of the window's sheet; true when a member was used.
bool run_sheet(MOVE_WIN* w) {
    Pop_Prop_Sheet(w->sheet_slot, w->x1, MW_Content_Top(w));
    int code = Quick_Check_Prop_Sheet();
    if (code < 0) {
        Push_Prop_Sheet(w->sheet_slot);
        return false;
    }
    int min_w = 0, min_h = 0, max_w = 0, max_h = 0;
    QVEGetMinMaxSize(&min_w, &min_h, &max_w, &max_h);
    QVESetMinMaxSize(NPIXEL_X, NPIXEL_Y, NPIXEL_X, NPIXEL_Y);
    if (w->sheet_function) w->sheet_function(code);
    QVESetMinMaxSize(min_w, min_h, max_w, max_h);
    Raise_Move_Win(w);
    w->state = 1;
    Draw_Move_Win_Frame(w);
    MW_Save_Picture(w);
    Push_Prop_Sheet(w->sheet_slot);
    pxFlsh();
    return true;
}

// Waits while the left button is down; a move of more than 7 pixels drags
// the window's outline and moves the window where it was let go.
void drag(MOVE_WIN* w) {
    Get_Mouse_Event();
    int sx = M_XPOS, sy = M_YPOS;
    bool left = M_LEFT != 0;
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    while (left) {
        unsigned r = GetQVEMessage(QVE_LEFT_UP | QVE_MOVE, &rec);
        if (r & (QVE_LEFT_UP | QVE_LOOP_ENDED)) break;
        if (std::abs(M_XPOS - sx) <= 7 && std::abs(M_YPOS - sy) <= 7) continue;
        int width = w->x2 - w->x1, height = w->y2 - w->y1;
        MW_Restore_Background(w);
        bool confined = Pop_Mouse_Move_Restriction(MW.base_x1, MW.base_y1,
                                                   MW.base_x2 - width, MW.base_y2 - height) == 0;
        int x = w->x1, y = w->y1;
        Drag_Move_Win_Outline(&x, &y, width, height);
        if (confined) Push_Mouse_Move_Restriction();
        x = std::clamp(x, MW.base_x1, std::max(MW.base_x1, MW.base_x2 - width));
        y = std::clamp(y, MW.base_y1, std::max(MW.base_y1, MW.base_y2 - height));
        w->x1 = x, w->y1 = y, w->x2 = x + width, w->y2 = y + height;
        MW_Save_Background(w);
        MW_Draw_Picture(w);
        reposition(w, 1, 1);
        break;
    }
}

int toggle(MOVE_WIN* w, int y_in_window, int x_from_right) {
    if (MW.style == 1 && y_in_window <= 12 && x_from_right <= 14) DOUBLE_CLICK = 1;
    if (!DOUBLE_CLICK && (w->panel_mode == 0 || !w->folded)) return 1;
    Toggle_Move_Win_Form(w);
    DOUBLE_CLICK = 0;
    reposition(w, 2, w->folded ? 0 : 1);
    return 1;
}

} // namespace

int Check_Move_Wins() {
    if (!MW.initialised || !MW.head) return 0;
    Get_Mouse_Event();
    if (!M_LEFT) return 0;
    int mx = M_XPOS, my = M_YPOS;
    MOVE_WIN* w = MW.tail;
    while (w && !(w->state == 1 && contains(w, mx, my))) w = w->previous;
    if (!w) return 0;
    Raise_Move_Win(w);
    int dy = my - w->y1, dx_right = w->x2 - mx;
    bool sheet = w->sheet_attached && w->sheet_slot >= 0;
    enum { SHEET, DRAG, TOGGLE } action = DRAG;
    if (w->panel_mode == 0) {
        if (!w->folded && std::abs(mx - (w->x1 + w->x2) / 2) <= 3 && dy <= 7) {
            Raise_Move_Win(w);
            if (w->state != 2) MW_Restore_Background(w);
            return 1;
        }
        action = !w->folded && sheet ? SHEET : DRAG;
    } else {
        action = w->folded ? TOGGLE : sheet ? SHEET : DRAG;
    }
    if (action == SHEET && !(MW.style == 1 && dy <= 11)) {
        if (run_sheet(w)) return 1;
        action = w->folded && w->panel_mode != 0 ? TOGGLE : DRAG;
    } else if (action == SHEET) {
        action = DRAG;
    }
    if (action == DRAG) drag(w);
    return toggle(w, dy, dx_right);
}
