// The frame window: its settings (kinds, client strings, registry limits,
// saved placement), the three-stage lazy start, the back buffer with the
// dirty rectangle and its transfer to the window, the frame timer, the
// title and the shutdown of the window layer.
#include "frameint.h"
#include "qvereg.h"
#include "qvework.h"

#include "plat/clock.h"
#include "plat/dialog.h"
#include "plat/env.h"
#include "plat/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

PX_SCREEN PXScreen;
FRAME_TYPE Frame_Types[5];
FRAME_TYPE* Frame_Type = &Frame_Types[0];
FRAME_GEOMETRY FrameGeo;
int Frame_State = 0;
int Frame_Shutdown_Guard = 0;
int MAIN_MENU_COMMAND = -1;
char Frame_Placement_Name[30];
bool Frame_Active = false;
bool Frame_Maximized = true;
bool Frame_Drawn = false;

namespace {

const char k_default_title[] = "QVE - Kalmwerk - trov GmbH";

struct KindDefaults {
    const char* class_name;
    uint32_t style, embedded_style, class_style;
    int background, show;
};
const KindDefaults k_kinds[5] = {
    {"QVE-Frame", 0x81FF0000u, 0x41F70000u, 0x22B, 0, 3},
    {"QVE-FixedFrame", 0x80CA0000u, 0x41000000u, 0x22B, 0, 1},
    {"QVE-BatchFrame", 0x82CA0000u, 0x41000000u, 0x0B, 16, 3},
    {"QVE-WerkgriffFrame", 0x80CA0000u, 0x41000000u, 0x22B, 0, 1},
    {"QVE-HollowBatchFrame", 0x82CA0000u, 0x41000000u, 0x0B, 0, 3},
};

struct DirtyRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // end-exclusive
    bool pending = false;
};
DirtyRect g_dirty;
int g_transfer_running = 0;
std::string g_background_picture;

bool g_dispatch_guard = false;
int g_timer_interval = 500;
uint64_t g_timer_next = 0;
bool g_timer_on = false;
bool g_end_registered = false;
QVE_HWND g_base_window = 0;
bool g_seeded = false;

int parse_int(const char* s, bool allow_prefix, int* out) {
    int v = 0;
    if (std::sscanf(s, allow_prefix ? " %i" : " %d", &v) != 1) return 0;
    *out = v;
    return 1;
}

bool client_int(int id, int* out, bool allow_prefix = false) {
    char buf[256];
    if (Load_Client_String(id, buf, sizeof buf) <= 0) return false;
    return parse_int(buf, allow_prefix, out) == 1;
}

// Outer size of a client area: the window system draws no frame of ours
// around the client; only a menu bar of the frame takes room in it.
void outer_size(int w, int h, int* ow, int* oh) {
    *ow = w;
    *oh = h + Frame_Menu_Height();
}

// Random placement fraction between 0.2 and 0.8.
double random_fraction() {
    double r = plat_rand15() / 32767.0;
    double f = 0.2 * r + 0.8 * (1.0 - r);
    return std::clamp(f, 0.2, 0.8);
}

void read_registry_limits() {
    QVE_HKEY key = Open_Settings_Key(1, QVE_KEY_READ);
    if (!key) return;
    char buf[64];
    int v = 0;
    FRAME_GEOMETRY& g = FrameGeo;
    if (Read_Registry_String(key, "MaxPosX", buf, sizeof buf) == 0 && parse_int(buf, true, &v) &&
        v >= 0 && v < g.prim_w - 640) {
        g.work_x = g.prim_x + v;
        g.work_w = g.prim_w - v;
    }
    if (Read_Registry_String(key, "MaxPosY", buf, sizeof buf) == 0 && parse_int(buf, true, &v) &&
        v >= 0 && v < g.prim_h - 480) {
        g.work_y = g.prim_y + v;
        g.work_h = g.prim_h - v;
    }
    if (Read_Registry_String(key, "MaxWidth", buf, sizeof buf) == 0 && parse_int(buf, true, &v) &&
        v > 640 && v < g.prim_w)
        g.work_w = std::min(v, g.prim_x + g.prim_w - g.work_x);
    if (Read_Registry_String(key, "MaxHeight", buf, sizeof buf) == 0 && parse_int(buf, true, &v) &&
        v > 480 && v < g.prim_h)
        g.work_h = std::min(v, g.prim_y + g.prim_h - g.work_y);
    Close_Settings_Key(key);
}

void read_saved_placement() {
    char name[30];
    Load_Client_String(14, name, sizeof name);
    std::memcpy(Frame_Placement_Name, name, sizeof name);
    if (!name[0]) return;
    QVE_HKEY key = Open_Settings_Key(1, QVE_KEY_READ);
    if (!key) return;
    char buf[128];
    int r = Read_Registry_String(key, name, buf, sizeof buf);
    Close_Settings_Key(key);
    if (r != 0) return;
    int x, y, w, h, show;
    // A placement of fewer than five fields keeps the defaults.
    if (std::sscanf(buf, " %d %d %d %d %i", &x, &y, &w, &h, &show) != 5) return;
    FRAME_TYPE& t = *Frame_Type;
    t.x = x;
    t.y = y;
    if (t.kind == 0) {
        if (w > 0) t.width = w;
        if (h > 0) t.height = h;
        if (t.style & FS_MAXIMIZE) t.show = (show == 1 || show == 3) ? show : 3;
    }
}

bool parent_window_known(uint64_t id) {
    for (const PLAT_FRAME_INFO& f : plat_frames_find(nullptr, nullptr))
        if (f.id == id) return true;
    return false;
}

} // namespace

void Reset_Frame_Types() {
    for (int k = 0; k < 5; ++k) {
        FRAME_TYPE& t = Frame_Types[k];
        t = FRAME_TYPE{};
        t.kind = k;
        t.class_name = k_kinds[k].class_name;
        std::snprintf(t.title, sizeof t.title, "%s", k_default_title);
        t.style = k_kinds[k].style;
        t.embedded_style = k_kinds[k].embedded_style;
        t.x = t.y = FRAME_POS_NONE;
        t.class_style = k_kinds[k].class_style;
        t.background = k_kinds[k].background;
        t.show = k_kinds[k].show;
    }
    Frame_Type = &Frame_Types[0];
}

namespace {

struct TypesInit {
    TypesInit() { Reset_Frame_Types(); }
} g_types_init;

bool Register_Frame_Class() {
    FRAME_GEOMETRY& g = FrameGeo;
    g = FRAME_GEOMETRY{};
    // 1. monitor extents
    std::vector<PLAT_MONITOR> mons = plat_display_monitors();
    if (mons.empty()) {
        PLAT_MONITOR m = plat_display_largest_monitor();
        mons.push_back(m);
    }
    g.mon_left = g.mon_top = 2147483647;
    g.mon_right = g.mon_bottom = -2147483647;
    for (const PLAT_MONITOR& m : mons) {
        g.mon_max_w = std::max(g.mon_max_w, m.width);
        g.mon_max_h = std::max(g.mon_max_h, m.height);
        g.mon_left = std::min(g.mon_left, m.x);
        g.mon_top = std::min(g.mon_top, m.y);
        g.mon_right = std::max(g.mon_right, m.x + m.width);
        g.mon_bottom = std::max(g.mon_bottom, m.y + m.height);
    }
    // 2. primary work area (the first monitor; no task bar takes room)
    g.prim_x = mons[0].x;
    g.prim_y = mons[0].y;
    g.prim_w = mons[0].width;
    g.prim_h = mons[0].height;
    g.work_x = g.prim_x;
    g.work_y = g.prim_y;
    g.work_w = g.prim_w;
    g.work_h = g.prim_h;
    // 3. registry limits
    read_registry_limits();
    // 4. back-buffer size
    g.buf_w = g.mon_max_w;
    g.buf_h = g.mon_max_h;
    // 5. frame kind
    int kind = 0;
    if (!client_int(1, &kind) || kind < 0 || kind > 4) kind = 0;
    Frame_Type = &Frame_Types[kind];
    FRAME_TYPE& t = *Frame_Type;
    t.parent = 0;
    // 6. parent window
    std::string hwnd;
    if (plat_env_get("TROVHWND", hwnd)) {
        long v = 0;
        if (std::sscanf(hwnd.c_str(), " %li", &v) == 1 && v != 0) {
            if (!parent_window_known(uint64_t(v))) {
                errno = ENOENT;
                QVELastErrorMessageBox("GetWindowText");
            } else {
                t.parent = uint64_t(v);
                t.style = t.embedded_style;
            }
        }
    }
    g.embedded = t.parent != 0;
    // 7. show state after an earlier start with the follow flag; placement
    if (t.flags & FF_FOLLOW) t.show = 1;
    read_saved_placement();
    // 8. client strings 13, 2, 9, 10, 3, 4, 5, 6, 7, 8, 11
    int v = 0;
    char buf[256];
    if (client_int(13, &v, true) && v > 0) t.flags = v;
    if (Load_Client_String(2, buf, sizeof buf) > 0) std::snprintf(t.title, sizeof t.title, "%s", buf);
    if (client_int(9, &v) && v > 0) g.buf_w = v;
    if (client_int(10, &v) && v > 0) g.buf_h = v;
    if (client_int(3, &v) && v > 0) t.width = v;
    if (client_int(4, &v) && v > 0) t.height = v;
    if (client_int(5, &v)) t.x = v;
    if (client_int(6, &v)) t.y = v;
    // 7 (icon) and 8 (console title): this system's frames have neither.
    if (Load_Client_String(11, buf, sizeof buf) > 0) {
        std::snprintf(t.background_picture, sizeof t.background_picture, "%s", buf);
        g_background_picture = buf;
    } else {
        g_background_picture.clear();
    }
    // 9. close box
    if (t.flags & FF_CLOSE_OFF) t.class_style |= FCS_NOCLOSE;
    else if (t.flags & FF_CLOSE_ON) t.class_style &= ~FCS_NOCLOSE;
    // (flag 0x8: the pointer position is taken when the window exists)
    // 10. overrides of QVESetCreateWindowPos
    if (frame_pos_given(Create_Pos[0])) t.x = Create_Pos[0];
    if (frame_pos_given(Create_Pos[1])) t.y = Create_Pos[1];
    if (Create_Pos[2] > 0) t.width = Create_Pos[2];
    if (Create_Pos[3] > 0) t.height = Create_Pos[3];
    if (Create_Pos[4] != -1)
        t.show = (Create_Pos[4] == 1 || Create_Pos[4] == 3) ? Create_Pos[4] : k_kinds[kind].show;
    // 11. menu bar: the menus module fills and draws it; here it is only
    // marked as present.
    t.menu = (t.flags & FF_MENU) ? 1 : 0;
    // 12. the monitor nearest the frame; the limits of the registry narrow
    // only the primary monitor's area.
    {
        int rx = frame_pos_given(t.x) ? t.x : g.prim_x;
        int ry = frame_pos_given(t.y) ? t.y : g.prim_y;
        PLAT_MONITOR m;
        if (Nearest_Monitor(rx, ry, std::max(t.width, 1), std::max(t.height, 1), &m) &&
            !(m.x == g.prim_x && m.y == g.prim_y && m.width == g.prim_w && m.height == g.prim_h)) {
            g.work_x = m.x;
            g.work_y = m.y;
            g.work_w = m.width;
            g.work_h = m.height;
        }
        g.work_off_x = g.work_off_y = 0;
    }
    // 13. largest fitting client size, limits
    int ow, oh;
    outer_size(g.buf_w, g.buf_h, &ow, &oh);
    g.fit_w = g.buf_w;
    g.fit_h = g.buf_h;
    g.fit_outer_w = ow;
    g.fit_outer_h = oh;
    if (ow > g.work_w) {
        g.fit_w -= ow - g.work_w;
        g.fit_outer_w = g.work_w;
    }
    if (oh > g.work_h) {
        g.fit_h -= oh - g.work_h;
        g.fit_outer_h = g.work_h;
    }
    g.fit_w = std::max(g.fit_w, 1);
    g.fit_h = std::max(g.fit_h, 1);
    Clamp_MinMax_Size();
    // 14. client size
    if (t.width <= 0 || t.width > Max_Screen_W) t.width = Max_Screen_W;
    if (t.height <= 0 || t.height > Max_Screen_H) t.height = Max_Screen_H;
    PXScreen.width = t.width;
    PXScreen.height = t.height;
    // 15. placement fractions; the generator is seeded once per process.
    if (!g_seeded) {
        plat_srand15(unsigned(plat_clock_ms()));
        g_seeded = true;
    }
    double fx = random_fraction(), fy = random_fraction();
    // 16. embedded frame
    if (g.embedded) {
        g.work_x = g.work_y = 0;
        g.work_w = g.fit_outer_w;
        g.work_h = g.fit_outer_h;
        int ox, oy;
        if (Load_Client_String(12, buf, sizeof buf) > 0 &&
            std::sscanf(buf, " %d %d", &ox, &oy) == 2) {
            g.work_x = ox;
            g.work_y = oy;
            t.x = t.y = 0;
        }
        fx = fy = 0;
    }
    // 17. position
    outer_size(t.width, t.height, &ow, &oh);
    if (!frame_pos_given(t.x))
        t.x = ow < g.work_w ? g.work_x + int((g.work_w - ow) * fx) : g.work_x;
    else
        t.x = std::max(g.mon_left, std::min(t.x, g.mon_right - t.width));
    if (!frame_pos_given(t.y))
        t.y = oh < g.work_h ? g.work_y + int((g.work_h - oh) * fy) : g.work_y;
    else
        t.y = std::max(g.mon_top, std::min(t.y, g.mon_bottom - t.height));
    // 18. movable sub-windows
    if ((t.flags & FF_MOVE_STYLE) && Set_Move_Win_Style) Set_Move_Win_Style(1);
    // 19. registered (the window system needs no class of ours)
    Frame_State = 1;
    return true;
}

bool Create_Frame_Window() {
    FRAME_TYPE& t = *Frame_Type;
    FRAME_GEOMETRY& g = FrameGeo;
    // 1. into the frame work area
    int ow, oh;
    outer_size(t.width, t.height, &ow, &oh);
    int x = t.x, y = t.y;
    if (x < g.work_x) x = g.work_x;
    else if (x + ow > g.work_x + g.work_w) x = std::max(g.work_x, g.work_x + g.work_w - ow);
    if (y < g.work_y) y = g.work_y;
    else if (y + oh > g.work_y + g.work_h) y = std::max(g.work_y, g.work_y + g.work_h - oh);
    // 2. the window
    PLAT_WINDOW_OPTS opts;
    opts.x = x;
    opts.y = y;
    opts.width = t.width;
    opts.height = t.height + Frame_Menu_Height();
    opts.buffer_width = g.buf_w;
    opts.buffer_height = g.buf_h;
    opts.title = t.title;
    PLAT_FRAME_OPTS fo;
    fo.wclass = t.class_name;
    fo.transient_for = t.parent ? t.parent : g_base_window;
    fo.fixed_size = !(t.style & FS_THICKFRAME);
    fo.close_box = !(t.class_style & FCS_NOCLOSE);
    fo.show = t.show == 3 ? PLAT_SHOW_MAXIMIZED : PLAT_SHOW_NORMAL;
    // The parent's start state (TROVSHOW, QVESpawnv's minimised flags)
    // holds for the first window only: taken out of the environment so that
    // neither a later frame nor a grandchild inherits it.
    std::string start_show;
    bool start_inactive = false;
    if (plat_env_get("TROVSHOW", start_show)) {
        plat_env_unset("TROVSHOW");
        int sw = std::atoi(start_show.c_str());
        if (sw == 2 || sw == 7) fo.show = PLAT_SHOW_MINIMIZED; // minimised; 7: not active
        start_inactive = sw == 7;
    }
    PLAT_WINDOW* win = plat_frame_create(&opts, &fo);
    if (!win) {
        QVELastErrorMessageBox("CreateWindow");
        return false;
    }
    PXScreen.win = win;
    Apply_Size_Limits();
    // Flag 0x8: the frame opens at the pointer.
    if (t.flags & FF_AT_MOUSE) {
        int px, py, b;
        if (plat_pointer_state(win, &px, &py, &b)) {
            int wx = x, wy = y;
            plat_window_position(win, &wx, &wy);
            int sx = wx + px, sy = wy + py;
            sx = std::max(g.mon_left, std::min(sx, g.mon_right - t.width));
            sy = std::max(g.mon_top, std::min(sy, g.mon_bottom - t.height));
            plat_window_move_resize(win, sx, sy, opts.width, opts.height);
            t.x = sx;
            t.y = sy;
        }
    }
    // 3. palette (the system menu's copy and print entries are the window
    // system's business: its requests arrive as system commands).
    Create_PX_Palette();
    // 5. cursors: the shapes are the window system's; the arrow first.
    plat_window_set_cursor(win, PLAT_CURSOR_ARROW);
    // 6. state 2, timer, shown
    Frame_State = 2;
    g_timer_on = true;
    g_timer_next = plat_clock_ms() + uint64_t(g_timer_interval);
    Frame_Active = !start_inactive;
    Frame_Maximized = t.show == 3 && fo.show != PLAT_SHOW_MINIMIZED;
    if (!g_end_registered) {
        // At process end, before the library's static objects go, the
        // layer is taken down as at the last unload: placement saved,
        // children ended.
        g_end_registered = true;
        std::atexit(Library_Last_Detach);
    }
    return true;
}

bool Create_Back_Buffer() {
    PLAT_WINDOW* win = PXScreen.win;
    PLAT_SURFACE* buf = plat_window_back_buffer(win);
    if (!buf || !buf->pixels) return false;
    PXScreen.bits = buf->pixels;
    PXScreen.stride = buf->stride;
    PXScreen.buffer_width = buf->width;
    PXScreen.buffer_height = buf->height;
    FrameGeo.buf_w = buf->width;
    FrameGeo.buf_h = buf->height;
    PXScreen.width = std::min(PXScreen.width, buf->width);
    PXScreen.height = std::min(PXScreen.height, buf->height);
    int cw = 0, ch = 0;
    plat_window_client_size(win, &cw, &ch);
    FrameGeo.client_w = cw;
    FrameGeo.client_h = ch - Frame_Menu_Height();
    plat_window_set_screen_size(win, PXScreen.width, PXScreen.height);
    PX_COLOR bg = PXState.background;
    if (bg >= 256 && bg <= 280) bg = 0;
    uint32_t v = Get_PX_Pixel_Value(bg);
    size_t n = size_t(buf->stride) * size_t(buf->height);
    for (size_t i = 0; i < n; ++i) buf->pixels[i] = v;
    PXState.view_x0 = 0;
    PXState.view_y0 = 0;
    PXState.view_x1 = PXScreen.width;
    PXState.view_y1 = PXScreen.height;
    g_dirty = DirtyRect{};
    Frame_Drawn = false;
    Frame_State = 3;
    return true;
}

[[noreturn]] void start_failed() {
    if (!Frame_Shutdown_Guard) Shutdown_Window_Layer();
    std::exit(2);
}

// In 128 bits: sides of up to 2^32 pixels would overflow 64.
__int128 area(int x0, int y0, int x1, int y1) {
    return __int128(int64_t(x1) - x0) * (int64_t(y1) - y0);
}

void PXTimerProc() {
    if (g_transfer_running || PXState.update_mode < 0) return;
    Blit_Back_Buffer();
    // The base window: the frame is made transient for it, and the window
    // system keeps a transient window directly above its owner.
}

} // namespace

int DispatchPXMessage() {
    if (Frame_State < 3) {
        if (g_dispatch_guard) return 1;
        g_dispatch_guard = true;
        if (Frame_State < 0 || Frame_State > 3) start_failed();
        if (Frame_State == 0 && !Register_Frame_Class()) start_failed();
        if (Frame_State == 1 && !Create_Frame_Window()) start_failed();
        if (Frame_State == 2 && !Create_Back_Buffer()) start_failed();
        DispatchPXMessage();
        if (Init_PX_State(8) == -1) start_failed();
        if (msInit() != -1) start_failed();
        Init_Server_Application_Path(nullptr);
        Pump_Messages();
        g_dispatch_guard = false;
        return 1;
    }
    if (g_dispatch_guard) return 1;
    g_dispatch_guard = true;
    Pump_Messages();
    g_dispatch_guard = false;
    return 1;
}

void Frame_Timer_Check() {
    if (!g_timer_on || Frame_State < 2) return;
    uint64_t now = plat_clock_ms();
    if (now < g_timer_next) return;
    g_timer_next = now + uint64_t(g_timer_interval);
    PXTimerProc();
}

uint64_t Frame_Timer_Due() { return g_timer_on ? g_timer_next : 0; }

PLAT_WINDOW* QVEFrameHandle() { return PXScreen.win; }
PLAT_DC* QVEScreenHandle() { return plat_window_dc(PXScreen.win, PLAT_DC_WINDOW); }
PLAT_DC* QVEBufferHandle() { return plat_window_dc(PXScreen.win, PLAT_DC_BACK_BUFFER); }

void Pump_PX_Messages() { Pump_Messages(); }

int px_prologue() {
    Pump_PX_Messages();
    if (PXState.mode == 0 || !PXScreen.bits) return -1;
    return 0;
}

void Mark_Dirty_Rect(int x0, int y0, int x1, int y1) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // Stored end-exclusive; kept inside int range.
    int ex = x1 == 2147483647 ? x1 : x1 + 1;
    int ey = y1 == 2147483647 ? y1 : y1 + 1;
    // Already inside what is pending (the common case of dots and spans).
    if (g_dirty.pending && x0 >= g_dirty.x0 && y0 >= g_dirty.y0 && ex <= g_dirty.x1 && ey <= g_dirty.y1) return;
    if (!g_dirty.pending) {
        g_dirty = DirtyRect{x0, y0, ex, ey, true};
        Frame_Drawn = true;
        return;
    }
    int ux0 = std::min(g_dirty.x0, x0), uy0 = std::min(g_dirty.y0, y0);
    int ux1 = std::max(g_dirty.x1, ex), uy1 = std::max(g_dirty.y1, ey);
    __int128 ua = area(ux0, uy0, ux1, uy1);
    if (PXState.update_mode != -1 && ua > 6400 &&
        10 * area(g_dirty.x0, g_dirty.y0, g_dirty.x1, g_dirty.y1) <= ua) {
        // The union would be mostly unchanged pixels: send the old part now.
        Blit_Back_Buffer();
        Frame_Drawn = true;
        if (!g_dirty.pending) {
            g_dirty = DirtyRect{x0, y0, ex, ey, true};
            return;
        }
        // A minimised frame sends nothing; keep both parts pending.
    }
    g_dirty = DirtyRect{ux0, uy0, ux1, uy1, true};
}

void Blit_Back_Buffer() {
    if (!g_dirty.pending || !PXScreen.win) return;
    if (plat_window_minimized(PXScreen.win)) return;
    g_dirty.pending = false;
    int x0 = std::max(g_dirty.x0, 0), y0 = std::max(g_dirty.y0, 0);
    int x1 = std::min(g_dirty.x1, PXScreen.width), y1 = std::min(g_dirty.y1, PXScreen.height);
    if (x1 > x0 && y1 > y0) {
        ++g_transfer_running;
        plat_window_transfer(PXScreen.win, x0, y0, x1, y1, FrameGeo.scroll_x,
                             FrameGeo.scroll_y - Frame_Menu_Height());
        --g_transfer_running;
    }
}

bool Scroll_Screen_Rect(int x0, int y0, int x1, int y1, int dx, int dy) {
    // Before the first drawing the window does not show the back buffer yet.
    if (!PXScreen.win || !Frame_Drawn || FrameGeo.scroll_x != 0 || FrameGeo.scroll_y != 0)
        return false;
    // The window shows the source only where nothing waits to be sent.
    if (g_dirty.pending && g_dirty.x0 <= x1 - dx && x0 - dx < g_dirty.x1 && g_dirty.y0 <= y1 - dy &&
        y0 - dy < g_dirty.y1)
        return false;
    if (plat_window_scroll(PXScreen.win, x0, y0, x1 + 1, y1 + 1, dx, dy, 0, -Frame_Menu_Height()) != 1)
        return false;
    Frame_Drawn = true;
    return true;
}

bool PX_Dirty_Pending() { return g_dirty.pending; }

void PX_Timer_Tick() {
    if (PXState.update_mode < 0) return;
    Blit_Back_Buffer();
}

const char* PX_Background_Picture() { return g_background_picture.c_str(); }
void Set_PX_Background_Picture(const char* name) { g_background_picture = name ? name : ""; }

int QVESetFrameTitle(const char* text) {
    char s2[100];
    int n2 = Load_Client_String(2, s2, sizeof s2);
    std::string title;
    if (n2 > 0 && text && *text) {
        title = std::string(s2) + " [" + text;
        if (title.size() >= 254) title.resize(254);
        else title += "]";
    } else if (n2 > 0) {
        title = s2;
    } else if (text) {
        title = text;
        if (title.size() > 254) title.resize(254);
    }
    std::snprintf(Frame_Type->title, sizeof Frame_Type->title, "%s", title.c_str());
    if (!PXScreen.win) return 0;
    plat_window_set_title(PXScreen.win, title.c_str());
    return 1;
}

int QVEResetTimer() { return QVESetTimer(500); }

int QVESetTimer(int ms) {
    int prev = g_timer_interval;
    g_timer_interval = ms < 0 ? 500 : ms;
    g_timer_next = plat_clock_ms() + uint64_t(g_timer_interval);
    return prev;
}

QVE_HWND SetQVEBaseWindow(QVE_HWND window) {
    QVE_HWND prev = g_base_window;
    g_base_window = window;
    // The window system keeps a transient window directly above its owner;
    // an embedded frame stays with its parent.
    if (PXScreen.win && !Frame_Type->parent) plat_window_set_transient_for(PXScreen.win, window);
    return prev;
}

int QVESetWindowTop() {
    if (!PXScreen.win) return 0;
    plat_window_set_keep_above(PXScreen.win, true);
    return 1;
}

void QVELastErrorMessageBox(const char* name) {
    int e = errno;
    char text[300];
    std::snprintf(text, sizeof text, "%s", std::strerror(e));
    plat_message_box(PXScreen.win, name ? name : "GetLastError", text, PLAT_MB_OK,
                     PLAT_MB_ICON_INFO);
}

void Take_Down_Frame_Window() {
    if (Frame_State == 2) {
        g_timer_on = false;
        SavePXWindowPlacement();
        PLAT_WINDOW* win = PXScreen.win;
        PXScreen.win = nullptr;
        Frame_State = 1;
        // While the library is being unloaded the display may already be
        // gone: the window is left to the window system then.
        if (win && !Loader_Depth) plat_window_destroy(win);
    }
    // State 1: the window system keeps no class of ours, and this system's
    // programs have no console title to give back.
    Frame_State = 0;
}

int Create_Temporary_Frame() {
    if (Frame_State != 0) return -3;
    if (!Register_Frame_Class()) {
        Frame_State = 0;
        return -3;
    }
    if (!Create_Frame_Window()) {
        Take_Down_Frame_Window();
        return -4;
    }
    return 0;
}

void Shutdown_Window_Layer() {
    Frame_Shutdown_Guard = 1;
    if (Frame_State == 3) {
        Exit_Server_Application_Path();
        Restore_Saved_Cursor();
        Mouse_Forget();
        Pump_Messages();
        Init_PX_State(0);
        PXScreen.bits = nullptr;
        Frame_State = 2;
    }
    Take_Down_Frame_Window();
    if (Terminate_All_Worker && (!Worker_Started || Worker_Started())) Terminate_All_Worker();
    g_dirty = DirtyRect{};
    Frame_Shutdown_Guard = 0;
}

[[noreturn]] void Frame_End_Process(int code) {
    SavePXWindowPlacement();
    if (Terminate_All_Worker && (!Worker_Started || Worker_Started())) Terminate_All_Worker();
    if (!Frame_Shutdown_Guard) Shutdown_Window_Layer();
    std::fflush(stdout);
    std::exit(code & 0xFF);
}

int Frame_Menu_Height() { return Menu_Bar_Height(); }
