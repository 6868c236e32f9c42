// Frames of the user's programs (finding, showing, closing), and the own
// frame's create position, size limits, normal position and the placement
// saved in the registry.
#include "frameint.h"
#include "qvereg.h"

#include "plat/env.h"
#include "plat/events.h"
#include "plat/path.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

// Size requests, placement and callbacks are kept in file-level state that the start code in
// frame.cpp shares. Requested limits are clamped to what the buffer and the work area allow, and
// the result is passed to the window with the menu bar added. The current placement is turned into
// one line of text in the registry, which the next start parses again. Functions that take a
// window id act directly on the own frame and send an event to a foreign one. After a size change,
// screen, viewport and mouse range are fitted to the new client area.
QVE_CLOSE_FCT Frame_Close_Fct = nullptr;
QVE_SIZE_FCT Frame_Size_Fct = nullptr;
// Order is x, y, width, height, show. The position needs its own "not given" value because -1 is a
// possible coordinate on a monitor left of the primary one; for sizes any value up to 0 means not
// given.
int Create_Pos[5] = {FRAME_POS_NONE, FRAME_POS_NONE, -1, -1, -1};
// The limits in force, without the menu bar. They stay -1 until Clamp_MinMax_Size has run, which
// Apply_Size_Limits takes as "nothing to apply yet".
int Min_Screen_W = -1, Min_Screen_H = -1, Max_Screen_W = -1, Max_Screen_H = -1;

namespace {

// Kept exactly as requested, so the limits can be derived again when the buffer or fitting size
// changes. Values of 0 or less ask for no limit.
int g_req[4] = {-1, -1, -1, -1}; // requested min w, min h, max w, max h

// Must hold the same class names as k_kinds in frame.cpp, or frames of a kind left out are not
// found. The list is passed without a count, so the null entry has to stay last.
const char* const k_frame_classes[] = {"QVE-Frame", "QVE-FixedFrame", "QVE-BatchFrame",
                                       "QVE-WerkgriffFrame", "QVE-HollowBatchFrame", nullptr};

void set4(int* a, int* b, int* c, int* d, int v) {
    if (a) *a = v;
    if (b) *b = v;
    if (c) *c = v;
    if (d) *d = v;
}

// The result is squared, which is enough for comparing. The added 1 keeps a rectangle that merely
// touches the edge from counting as overlapping: monitor 0 to 1920, rectangle at x = 1920, gives
// dx = 1.
int64_t distance2(const PLAT_MONITOR& m, int x, int y, int w, int h) {
    // Distance between the rectangle and the monitor (0 when they overlap).
    int64_t dx = 0, dy = 0;
    if (int64_t(x) + w <= m.x) dx = int64_t(m.x) - (int64_t(x) + w) + 1;
    else if (x >= m.x + m.width) dx = int64_t(x) - (m.x + m.width) + 1;
    if (int64_t(y) + h <= m.y) dy = int64_t(m.y) - (int64_t(y) + h) + 1;
    else if (y >= m.y + m.height) dy = int64_t(y) - (m.y + m.height) + 1;
    return dx * dx + dy * dy;
}

// Shared area in pixels, 0 when the two miss each other on either axis. Monitor 1920 x 1080 at 0,0
// and rectangle 400 x 300 at 1800,0 give 120 * 300 = 36000.
int64_t overlap(const PLAT_MONITOR& m, int x, int y, int w, int h) {
    int64_t ox = std::min<int64_t>(int64_t(x) + w, m.x + m.width) - std::max(x, m.x);
    int64_t oy = std::min<int64_t>(int64_t(y) + h, m.y + m.height) - std::max(y, m.y);
    return ox > 0 && oy > 0 ? ox * oy : 0;
}

// Returns 1 only when the value was really written; a key that can't be opened is reported on the
// console under the caller's name.
int save_placement(const char* name, const char* who) {
    QVE_HKEY key = Open_Settings_Key(1, QVE_KEY_WRITE);
    if (!key) {
        std::printf("%s(%s): Registry-Eintrag kann nicht zum Schreiben geoeffnet werden.\n", who,
                    name);
        return 0;
    }
    int x, y, w, h, show;
    int ok = 0;
    if (QVEGetCreateWindowPos(&x, &y, &w, &h, &show) == 0) {
        char buf[80];
        // read_saved_placement needs all five fields and reads the last with %i, so the
        // hexadecimal form is accepted there. Example: "100 80 800 600 0x3".
        std::snprintf(buf, sizeof buf, "%d %d %d %d 0x%x", x, y, w, h, unsigned(show));
        ok = Write_Settings_String(key, name, buf) == 0;
    }
    Close_Settings_Key(key);
    return ok;
}

} // namespace

// Returns false and leaves *out untouched when no monitor is reported.
bool Nearest_Monitor(int x, int y, int w, int h, PLAT_MONITOR* out) {
    std::vector<PLAT_MONITOR> mons = plat_display_monitors();
    if (mons.empty()) return false;
    // The monitor with the largest share of the rectangle, else the nearest.
    int best = -1;
    int64_t best_overlap = 0, best_dist = 0;
    for (size_t i = 0; i < mons.size(); ++i) {
        int64_t o = overlap(mons[i], x, y, w, h);
        int64_t d = distance2(mons[i], x, y, w, h);
        // Distance decides only while nothing overlaps. On equal overlap the earlier monitor
        // stays, and best < 0 makes sure that the first one is taken.
        if (best < 0 || o > best_overlap || (o == best_overlap && o == 0 && d < best_dist)) {
            best = int(i);
            best_overlap = o;
            best_dist = d;
        }
    }
    *out = mons[size_t(best)];
    return true;
}

// ---- other frames ----------------------------------------------------------------

QVE_HWND FindQVEWindow(const char* title, int length) {
    if (!title) return 0;
    std::string prefix = title;
    // A positive length searches by the beginning of the title; with 0 or less the whole title
    // must be equal.
    if (length > 0 && size_t(length) < prefix.size()) prefix.resize(size_t(length));
    // Only the frames of this library, of processes of the same user: a
    // window of some other program that happens to share the beginning of
    // the title is no frame to raise or to close.
    for (const PLAT_FRAME_INFO& f : plat_frames_find(k_frame_classes, prefix.c_str())) {
        // Only the first 99 bytes of a frame's title are compared, so a longer search text finds
        // nothing.
        std::string t = f.title.substr(0, 99);
        if (length > 0 ? t.compare(0, prefix.size(), prefix) == 0 : t == title) return f.id;
    }
    return 0;
}

// Returns 10000 for a zero handle, otherwise 0, whether or not a foreign frame reacts.
int ShowQVEWindow(QVE_HWND window, int mode) {
    if (!window) return 10000;
    PLAT_WINDOW* own = PXScreen.win;
    bool is_own = own && plat_window_frame_id(own) == window;
    int show;
    switch (mode) {
    case 1: show = PLAT_SHOW_HIDDEN; break;
    case 2: case 7: show = PLAT_SHOW_MAXIMIZED; break;
    case 3: case 8: case 9: show = PLAT_SHOW_MINIMIZED; break;
    default: show = PLAT_SHOW_NORMAL; break;
    }
    if (is_own) {
        plat_window_raise(own);
        plat_window_show(own, show);
        return 0;
    }
    plat_frame_send(window, PLAT_EV_RAISE);
    // Maximised and normal both go out as a restore, so modes 2 and 7 differ from the default only
    // for the own frame.
    if (show == PLAT_SHOW_MINIMIZED) plat_frame_send(window, PLAT_EV_MINIMIZE);
    else if (show != PLAT_SHOW_HIDDEN) plat_frame_send(window, PLAT_EV_RESTORE);
    return 0;
}

int SetQVEForegroundWindow(QVE_HWND window) {
    if (!window) return 10000;
    if (PXScreen.win && plat_window_frame_id(PXScreen.win) == window) plat_window_raise(PXScreen.win);
    else plat_frame_send(window, PLAT_EV_RAISE);
    return 0;
}

int CloseQVEWindow(QVE_HWND window) {
    if (!window) return 10000;
    if (PXScreen.win && plat_window_frame_id(PXScreen.win) == window) {
        // The own frame gets a posted close message instead of being taken down here, inside a
        // call from the program.
        PX_MSG m;
        m.type = PXM_CLOSE;
        Post_PX_Message(&m);
        return 0;
    }
    plat_frame_send(window, PLAT_EV_CLOSE);
    return 0;
}

int ShowQVEConsole(int) { return 0; }
int SetQVEDllDirectory(const char* directory) {
    if (!directory || !*directory) return 0;
    // The dynamic loader reads LD_LIBRARY_PATH only when a program starts,
    // so the folder takes effect for the children, which is where the
    // programs that ask for it load their libraries.
    static std::string g_dll_folder; // the entry an earlier call put in front
    // CP850 like every value of the environment module.
    std::string folder = plat_path_from_native(plat_native(directory));
    std::string list = plat_env_str("LD_LIBRARY_PATH");
    // Takes out the entry of the previous call so that repeated calls replace the folder instead
    // of piling up: "/a:/lib" with new folder "/b" becomes "/b:/lib". The colon in the comparison
    // keeps "/a" from matching "/ab". An entry no longer at the front is left alone.
    if (!g_dll_folder.empty()) {
        if (list == g_dll_folder)
            list.clear();
        else if (list.compare(0, g_dll_folder.size() + 1, g_dll_folder + ":") == 0)
            list.erase(0, g_dll_folder.size() + 1);
    }
    // No colon after a lone folder: the loader takes an empty entry as the current directory.
    std::string value = list.empty() ? folder : folder + ":" + list;
    plat_env_set("LD_LIBRARY_PATH", value.c_str());
    g_dll_folder = folder;
    return 1;
}

// ---- own frame -------------------------------------------------------------------

QVE_CLOSE_FUNCTION QVESetCloseFct(QVE_CLOSE_FUNCTION fct) {
    QVE_CLOSE_FUNCTION prev = Frame_Close_Fct;
    Frame_Close_Fct = fct;
    return prev;
}

// The function is called from Apply_Client_Size, and only for frames with FF_FOLLOW. Null switches
// it off; the previous one is returned so that a caller can put it back.
QVE_SIZE_FUNCTION QVESetSizeFct(QVE_SIZE_FUNCTION fct) {
    QVE_SIZE_FUNCTION prev = Frame_Size_Fct;
    Frame_Size_Fct = fct;
    return prev;
}

// Returns how many of the four limits changed; QVESetMinMaxSize skips all window work on 0.
// FrameGeo's buffer and fitting sizes must be set before, as Register_Frame_Class does.
int Clamp_MinMax_Size() {
    const FRAME_GEOMETRY& g = FrameGeo;
    int lim_w = std::min(g.buf_w, g.fit_w), lim_h = std::min(g.buf_h, g.fit_h);
    if (lim_w < 1) lim_w = 1;
    if (lim_h < 1) lim_h = 1;
    int max_w = g_req[2] > 0 && g_req[2] < lim_w ? g_req[2] : lim_w;
    int max_h = g_req[3] > 0 && g_req[3] < lim_h ? g_req[3] : lim_h;
    // The maximum wins over the minimum: a request of min 800 and max 600 gives 600 for both.
    int min_w = std::min(std::max(g_req[0], 0), max_w);
    int min_h = std::min(std::max(g_req[1], 0), max_h);
    int changed = (min_w != Min_Screen_W) + (min_h != Min_Screen_H) + (max_w != Max_Screen_W) +
                  (max_h != Max_Screen_H);
    Min_Screen_W = min_w;
    Min_Screen_H = min_h;
    Max_Screen_W = max_w;
    Max_Screen_H = max_h;
    return changed;
}

void Apply_Size_Limits() {
    if (!PXScreen.win || Max_Screen_W < 0) return;
    int bar = Frame_Menu_Height();
    // A minimum height of 0 is passed on as 0; adding the bar would turn "no minimum" into a real
    // one.
    plat_window_set_size_limits(PXScreen.win, Min_Screen_W, Min_Screen_H > 0 ? Min_Screen_H + bar : 0,
                                Max_Screen_W, Max_Screen_H + bar);
}

int QVESetMinMaxSize(int min_w, int min_h, int max_w, int max_h) {
    g_req[0] = min_w;
    g_req[1] = min_h;
    g_req[2] = max_w;
    g_req[3] = max_h;
    // Without a window the request is only stored; Register_Frame_Class clamps it again once the
    // real sizes are known.
    if (Clamp_MinMax_Size() == 0 || !PXScreen.win) return 0;
    Apply_Size_Limits();
    int cw = 0, ch = 0;
    plat_window_client_size(PXScreen.win, &cw, &ch);
    ch -= Frame_Menu_Height();
    int nw = cw < Min_Screen_W ? Min_Screen_W : std::min(cw, Max_Screen_W);
    int nh = ch < Min_Screen_H ? Min_Screen_H : std::min(ch, Max_Screen_H);
    // The window is resized only if its client area now lies outside the limits, and it keeps its
    // position.
    if (nw != cw || nh != ch) {
        int x = 0, y = 0;
        plat_window_position(PXScreen.win, &x, &y);
        plat_window_move_resize(PXScreen.win, x, y, nw, nh + Frame_Menu_Height());
    }
    return 0;
}

// Gives back the requested values, not the clamped ones in force.
int QVEGetMinMaxSize(int* min_w, int* min_h, int* max_w, int* max_h) {
    if (min_w) *min_w = g_req[0];
    if (min_h) *min_h = g_req[1];
    if (max_w) *max_w = g_req[2];
    if (max_h) *max_h = g_req[3];
    return 0;
}

// Read by Register_Frame_Class only, so a call does nothing to a window that already exists.
int QVESetCreateWindowPos(int x, int y, int w, int h, int show) {
    Create_Pos[0] = x;
    Create_Pos[1] = y;
    Create_Pos[2] = w;
    Create_Pos[3] = h;
    Create_Pos[4] = show;
    return 0;
}

// Returns 0 on success; on failure 1, with -1 in every output given. Any pointer may be null.
int QVEGetCreateWindowPos(int* x, int* y, int* w, int* h, int* show) {
    auto fail = [&] {
        set4(x, y, w, h, -1);
        if (show) *show = -1;
        return 1;
    };
    if (!PXScreen.win) return fail();
    // Frame_Placement_Valid stays false here, so the next call measures the window afresh.
    if (!Frame_Placement_Valid) {
        // Nothing recorded yet: the window as it is now.
        int px = 0, py = 0, cw = 0, ch = 0;
        plat_window_position(PXScreen.win, &px, &py);
        plat_window_client_size(PXScreen.win, &cw, &ch);
        if (cw <= 0 || ch <= 0) return fail();
        Frame_Placement[0] = px;
        Frame_Placement[1] = py;
        Frame_Placement[2] = cw;
        Frame_Placement[3] = ch;
    }
    int rx = Frame_Placement[0] - FrameGeo.work_off_x;
    int ry = Frame_Placement[1] - FrameGeo.work_off_y;
    int rw = Frame_Placement[2], rh = Frame_Placement[3];
    // A frame maximised on another monitor than its normal rectangle: the
    // rectangle moves along to the frame's monitor.
    PLAT_MONITOR mr, mf;
    int fx = 0, fy = 0, fw = 0, fh = 0;
    plat_window_position(PXScreen.win, &fx, &fy);
    plat_window_client_size(PXScreen.win, &fw, &fh);
    if (Nearest_Monitor(rx, ry, rw, rh, &mr) && Nearest_Monitor(fx, fy, fw, fh, &mf) &&
        (mr.x != mf.x || mr.y != mf.y || mr.width != mf.width || mr.height != mf.height)) {
        // Shifts by the distance between the monitor centres. From a monitor at 0 to one at 1920,
        // both 1920 wide, the centres are 960 and 2880, so x = 100 becomes 2020.
        int cfx = (mf.x + mf.x + mf.width) / 2, cfy = (mf.y + mf.y + mf.height) / 2;
        int crx = (mr.x + mr.x + mr.width) / 2, cry = (mr.y + mr.y + mr.height) / 2;
        rx += cfx - crx;
        ry += cfy - cry;
    }
    if (x) *x = rx;
    if (y) *y = ry;
    if (w) *w = rw;
    // The recorded height includes the menu bar, but Create_Frame_Window adds the bar itself.
    // Without the subtraction a saved frame would grow by one bar at each start.
    if (h) *h = rh - Frame_Menu_Height();
    if (show) *show = Frame_Maximized ? 3 : 1;
    return 0;
}

// Loads the name anew each time, so it can save repeatedly, unlike SavePXWindowPlacement.
int QVESaveCreateWindowPos() {
    if (!PXScreen.win) return 0;
    char name[30];
    if (Load_Client_String(14, name, sizeof name) <= 0) return 0;
    return save_placement(name, "QVESaveCreateWindowPos");
}

int SavePXWindowPlacement() {
    if (!PXScreen.win || !Frame_Placement_Name[0]) return 0;
    int r = save_placement(Frame_Placement_Name, "SavePXWindowPlacement");
    // Cleared even after a failed write, so the placement is saved at most once per start:
    // Frame_End_Process calls this and then reaches it again through Take_Down_Frame_Window.
    Frame_Placement_Name[0] = 0;
    return r;
}

// The height includes the menu bar, as in Frame_Placement. Returns 1 without a window or for a
// size that is not positive.
int QVESetWindowPos(int x, int y, int w, int h) {
    if (!PXScreen.win || w <= 0 || h <= 0) return 1;
    int old_w = 0, old_h = 0;
    plat_window_client_size(PXScreen.win, &old_w, &old_h);
    plat_window_move_resize(PXScreen.win, x, y, w, h);
    Frame_Placement[0] = x;
    Frame_Placement[1] = y;
    Frame_Placement[2] = w;
    Frame_Placement[3] = h;
    Frame_Placement_Valid = true;
    // The display reports no size change the program asked for itself, yet
    // the window procedure must learn of it at once, as of a size the user
    // dragged: a frame that follows its window gets the new screen and its
    // size function, any other frame a screen that grows with the window.
    int new_w = 0, new_h = 0;
    plat_window_client_size(PXScreen.win, &new_w, &new_h);
    if (new_w != old_w || new_h != old_h) {
        PLAT_EVENT ev;
        ev.type = PLAT_EV_RESIZE;
        ev.width = new_w;
        ev.height = new_h;
        PX_MSG m;
        if (Translate_Event(&ev, &m)) PXWindowProc(PXScreen.win, &m);
    }
    return 0;
}

// Reports the recorded rectangle as it stands, with the menu bar in the height and without the
// monitor shift of QVEGetCreateWindowPos.
int QVEGetWindowPos(int* x, int* y, int* w, int* h) {
    if (!PXScreen.win) {
        set4(x, y, w, h, -1);
        return 1;
    }
    int px = 0, py = 0, cw = 0, ch = 0;
    if (Frame_Placement_Valid) {
        px = Frame_Placement[0];
        py = Frame_Placement[1];
        cw = Frame_Placement[2];
        ch = Frame_Placement[3];
    } else {
        plat_window_position(PXScreen.win, &px, &py);
        plat_window_client_size(PXScreen.win, &cw, &ch);
    }
    if (x) *x = px;
    if (y) *y = py;
    if (w) *w = cw;
    if (h) *h = ch;
    return 0;
}

int QVEGetWorkArea(int* left, int* top, int* width, int* height) {
    PLAT_MONITOR m{0, 0, 0, 0};
    bool found = false;
    if (PXScreen.win) {
        int x = 0, y = 0, w = 0, h = 0;
        plat_window_position(PXScreen.win, &x, &y);
        plat_window_client_size(PXScreen.win, &w, &h);
        // An empty client area counts as one pixel, since a rectangle without area overlaps no
        // monitor.
        found = Nearest_Monitor(x, y, std::max(w, 1), std::max(h, 1), &m);
    }
    if (!found) {
        std::vector<PLAT_MONITOR> mons = plat_display_monitors();
        if (!mons.empty()) m = mons[0];
        else m = plat_display_largest_monitor();
    }
    if (left) *left = m.x;
    if (top) *top = m.y;
    if (width) *width = m.width;
    if (height) *height = m.height;
    return 0;
}

// ---- size rule of the window procedure -----------------------------------------

void Apply_Client_Size(int prev_w, int prev_h) {
    // g.client_w and g.client_h must already hold the new size; the arguments are the size before
    // the change.
    FRAME_GEOMETRY& g = FrameGeo;
    if (Frame_Type->flags & FF_FOLLOW) {
        if ((g.client_w != prev_w || g.client_h != prev_h) && Frame_Size_Fct) {
            Frame_Size_Fct(g.client_w, g.client_h);
            // The size function may itself have resized or closed the window, so the client size
            // is read again before it is used.
            if (PXScreen.win) {
                int w = 0, h = 0;
                plat_window_client_size(PXScreen.win, &w, &h);
                g.client_w = std::min(w, g.buf_w);
                g.client_h = std::min(h - Frame_Menu_Height(), g.buf_h);
            }
        }
        int nw = std::min(g.client_w, g.buf_w), nh = std::min(g.client_h, g.buf_h);
        // An edge that reached the old border follows the new one; an inner edge moves only if it
        // no longer fits. With an old width of 800, x1 = 800 becomes 1000 in a 1000 wide client,
        // while x1 = 400 stays, but drops to 300 in a 300 wide one.
        if (PXState.view_x1 >= prev_w || PXState.view_x1 > nw) PXState.view_x1 = nw;
        if (PXState.view_y1 >= prev_h || PXState.view_y1 > nh) PXState.view_y1 = nh;
        PXState.view_x0 = std::min(PXState.view_x0, std::max(nw - 1, 0));
        PXState.view_y0 = std::min(PXState.view_y0, std::max(nh - 1, 0));
        if (Mouse_Initialised) {
            int rx0, rx1, ry0, ry1;
            // The mouse range follows the same rule as the viewport.
            Mouse_Range(&rx0, &rx1, &ry0, &ry1);
            if (rx1 >= prev_w || rx1 > nw) rx1 = nw;
            if (ry1 >= prev_h || ry1 > nh) ry1 = nh;
            // Mouse_Range gives end-exclusive limits here, while the last coordinate is passed on
            // inclusively, hence the - 1.
            msStAx(rx0, rx1 - 1);
            msStAy(ry0, ry1 - 1);
        }
        PXScreen.width = nw;
        PXScreen.height = nh;
    } else {
        // Without FF_FOLLOW the screen never shrinks with the window: 800 stays 800 for a 600 wide
        // client and becomes 1000 for a 1000 wide one, up to the buffer width.
        PXScreen.width = std::min(std::max(PXScreen.width, g.client_w), g.buf_w);
        PXScreen.height = std::min(std::max(PXScreen.height, g.client_h), g.buf_h);
    }
    if (PXScreen.win) plat_window_set_screen_size(PXScreen.win, PXScreen.width, PXScreen.height);
}
