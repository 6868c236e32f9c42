// The display module: what every backend shares (monitors, theme, windows
// and their back buffers, device contexts, raster copies, screenshots).
#include "display_backend.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/png.h"
#include "plat/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the list of open windows and sends their pixels to the screen through a table of backend
// functions picked when a window is created. Programs draw into a window's back buffer, directly
// or through a device context, and plat_window_transfer clips a rectangle of it and passes it to
// the backend with its place in the window. The entries create, destroy, transfer and pump must be
// present in a table; the others are tested for null before use. The back buffer's device context
// holds a copy of the surface description, so it has to be set again whenever the buffer moves.
std::mutex g_mutex; // guards the window list, the theme and the rop report
// Held by a drawing second thread for each of its frames and by every
// transfer, so that no window is sent a half-drawn back buffer.
std::recursive_mutex g_back_buffer_mutex;
// Holds a window from the end of its successful creation until plat_window_destroy takes it out,
// before the memory is freed.
std::vector<PLAT_WINDOW*> g_windows;
// Set under g_mutex with the first window, so the exit handler is registered once.
bool g_atexit_done = false;

// ---- theme --------------------------------------------------------------
struct ThemeEntry {
    // The key that a theme file uses for this colour, matched without regard to ASCII case.
    const char* name;
    // 0xRRGGBB. A row's position in k_theme is its PLAT_SYSCOLOR index, so rows must not be
    // reordered on their own.
    uint32_t rgb;
};
// A quiet grey theme of our own; only its being fixed matters.
const ThemeEntry k_theme[PLAT_SYSCOLOR_COUNT] = {
    {"ButtonFace", 0xD6D2CA},
    {"ButtonHighlight", 0xFFFFFF},
    {"3DDarkShadow", 0x404040},
    {"3DLight", 0xE8E4DC},
    {"ButtonText", 0x000000},
    {"ButtonShadow", 0x8C8A84},
    {"WindowText", 0x000000},
    {"InfoBackground", 0xFFFFE1},
    {"InfoText", 0x000000},
    {"Highlight", 0x285AA0},
    {"HighlightText", 0xFFFFFF},
    {"ActiveCaption", 0x1E4682},
    {"CaptionText", 0xFFFFFF},
    {"InactiveCaption", 0x808894},
    {"InactiveCaptionText", 0xDCDCDC},
    {"Window", 0xFFFFFF},
    {"Menu", 0xD6D2CA},
    {"MenuText", 0x000000},
};
// False until the first colour request, and again after plat_sys_color_reload; the next request
// then loads the theme.
bool g_theme_loaded = false;
uint32_t g_theme[PLAT_SYSCOLOR_COUNT];

std::string trim(std::string s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The caller must hold g_mutex. The built-in colours are filled in first, so a file that is
// missing or names only a few colours leaves the others at their defaults.
void load_theme_locked() {
    for (int i = 0; i < PLAT_SYSCOLOR_COUNT; ++i) g_theme[i] = k_theme[i].rgb;
    // Set before the file is read, so that an unreadable file is reported once and not again with
    // each colour request.
    g_theme_loaded = true;
    std::string file;
    if (!plat_env_get("TROVTHEME", file) || file.empty()) return;
    std::ifstream in(plat_native(file));
    if (!in) {
        plat_message(stderr, "Farbschema %s kann nicht gelesen werden\n", file.c_str());
        return;
    }
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        line = trim(line);
        if (line.empty()) continue;
        size_t eq = line.find('=');
        int r, g, b;
        // Catches text after the third number: "1 2 3" converts three items and is accepted, "1 2
        // 3 4" converts four and is refused.
        char extra;
        int idx = -1;
        if (eq != std::string::npos) {
            std::string name = trim(line.substr(0, eq));
            for (int i = 0; i < PLAT_SYSCOLOR_COUNT; ++i)
                if (iequal(name, k_theme[i].name)) idx = i;
        }
        // The order of the tests matters: without an equals sign idx is still -1, and the sscanf
        // that computes its start from eq is not reached.
        if (idx < 0 ||
            std::sscanf(line.c_str() + eq + 1, "%d %d %d %c", &r, &g, &b, &extra) != 3 || r < 0 ||
            r > 255 || g < 0 || g > 255 || b < 0 || b > 255) {
            plat_message(stderr, "Farbschema %s, Zeile %d: nicht lesbar\n", file.c_str(), no);
            continue;
        }
        // "ButtonFace = 214 210 202" gives 0xD6D2CA.
        g_theme[idx] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
}

// ---- screenshots at the end ---------------------------------------------
void screenshot_if_asked(PLAT_WINDOW* win) {
    if (win->screenshot_done) return;
    std::string path;
    if (!plat_env_get("TROVSCREENSHOT", path) || path.empty()) return;
    // Set before writing, so a failed screenshot is not tried again at exit, and a window gets one
    // file at most.
    win->screenshot_done = true;
    plat_display_screenshot(win, path.c_str());
}

void at_exit_screenshots() {
    std::vector<PLAT_WINDOW*> wins;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Works on a copy, so that g_mutex is not held while files are written.
        wins = g_windows;
    }
    for (PLAT_WINDOW* w : wins) {
        screenshot_if_asked(w);
        // Other programs must not find a frame of a process that has ended.
        plat_frames_unregister(w);
    }
}

// The owner marks a context as part of its window; plat_dc_destroy leaves such contexts alone.
void init_dc(PLAT_DC& dc, PLAT_WINDOW* owner) { dc.owner = owner; }

// The lower bound is one above the smallest int, so the result can be negated without overflow.
int clamp_int(long long v) {
    return v < -2147483647LL ? -2147483647 : v > 2147483647LL ? 2147483647 : int(v);
}

// Combines target d and source s, both 0xRRGGBB: red 0xFF0000 painted with green 0x00FF00 gives
// 0xFFFF00. The complement is masked because ~s would also set the unused top byte.
uint32_t apply_rop(uint32_t rop, uint32_t d, uint32_t s) {
    switch (rop) {
    case PLAT_ROP_SRCPAINT: return d | s;
    case PLAT_ROP_SRCAND: return d & s;
    case PLAT_ROP_SRCINVERT: return d ^ s;
    case PLAT_ROP_NOTSRCCOPY: return ~s & 0xFFFFFFu;
    case PLAT_ROP_BLACKNESS: return 0;
    case PLAT_ROP_WHITENESS: return 0xFFFFFFu;
    default: return s;
    }
}

// Must list the same codes as apply_rop, plus the plain copy, which is the default there. A code
// added only to apply_rop would still be reported as unknown and replaced by a copy.
bool known_rop(uint32_t rop) {
    switch (rop) {
    case PLAT_ROP_SRCCOPY:
    case PLAT_ROP_SRCPAINT:
    case PLAT_ROP_SRCAND:
    case PLAT_ROP_SRCINVERT:
    case PLAT_ROP_NOTSRCCOPY:
    case PLAT_ROP_BLACKNESS:
    case PLAT_ROP_WHITENESS: return true;
    default: return false;
    }
}

void dc_size(PLAT_DC* dc, int* w, int* h) {
    if (dc->mono) { *w = dc->mono_w; *h = dc->mono_h; }
    else { *w = dc->surface.width; *h = dc->surface.height; }
}

// Coordinates are not checked here; plat_dc_blit clips before it calls.
uint32_t dc_get(PLAT_DC* dc, int x, int y) {
    if (dc->mono) {
        // One bit per pixel, the leftmost in the high bit: x = 10 is in byte 1 under the mask 0x80
        // >> 2 = 0x20. A set bit reads as white, a clear one as black.
        uint8_t byte = dc->bits[size_t(y) * dc->mono_stride + size_t(x >> 3)];
        return (byte & (0x80 >> (x & 7))) ? 0xFFFFFFu : 0u;
    }
    return dc->surface.pixels[size_t(y) * dc->surface.stride + x] & 0xFFFFFFu;
}

void dc_put(PLAT_DC* dc, int x, int y, uint32_t v) {
    if (dc->mono) {
        uint8_t& byte = dc->bits[size_t(y) * dc->mono_stride + size_t(x >> 3)];
        uint8_t m = uint8_t(0x80 >> (x & 7));
        // Only pure white sets the bit; every other colour, even 0xFFFFFE, becomes black.
        if ((v & 0xFFFFFFu) == 0xFFFFFFu) byte |= m;
        else byte &= uint8_t(~m);
        return;
    }
    dc->surface.pixels[size_t(y) * dc->surface.stride + x] = v & 0xFFFFFFu;
}

// Null for a code without a text of its own; the callers then print the number.
const char* errno_reason(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR: return "Ordner nicht vorhanden";
    case EACCES:
    case EPERM: return "keine Schreibberechtigung";
    case EROFS: return "Dateisystem nur lesbar";
    case ENOSPC:
    case EDQUOT: return "kein Speicherplatz frei";
    case EISDIR: return "ist ein Ordner";
    case ENAMETOOLONG: return "Name zu lang";
    default: return nullptr;
    }
}

void report_screenshot_failure(const char* path, const std::string& reason) {
    plat_message(stderr, "Bildschirmfoto %s kann nicht geschrieben werden: %s\n", path,
                 reason.c_str());
}

} // namespace

// ---- backend --------------------------------------------------------------
int plat_display_backend() {
#ifdef TROV_HAVE_X11
    // The environment is read again on each call, but a window keeps the table it was created
    // with.
    std::string display, choice;
    plat_env_get("TROVDISPLAY", choice);
    if (plat_env_get("DISPLAY", display) && !display.empty() && !iequal(trim(choice), "headless"))
        return PLAT_BACKEND_X11;
#endif
    return PLAT_BACKEND_HEADLESS;
}

static const PLAT_DISPLAY_BACKEND* backend_table() {
#ifdef TROV_HAVE_X11
    if (plat_display_backend() == PLAT_BACKEND_X11) return &plat_x11_backend;
#endif
    return &plat_headless_backend;
}

// The list is a copy, yet the windows are the real ones: a pointer goes stale once its window is
// destroyed.
std::vector<PLAT_WINDOW*> plat_display_windows() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_windows;
}

// ---- monitors -------------------------------------------------------------
bool plat_parse_monitors(std::string_view text, std::vector<PLAT_MONITOR>& out) {
    // Collected apart, so that out stays as it was when a later entry turns out to be bad.
    std::vector<PLAT_MONITOR> mons;
    size_t pos = 0;
    // The end of the text itself is allowed as a start: after a trailing comma an empty entry is
    // read there, and it makes the whole text invalid.
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        std::string entry(text.substr(pos, comma == std::string_view::npos ? text.npos : comma - pos));
        entry = trim(entry);
        long long w, h, x, y;
        char sx, sy;
        // The length that sscanf consumed. It must equal the entry's length, or "1024x768+0+0abc"
        // would pass with its six converted items.
        int used = 0;
        if (std::sscanf(entry.c_str(), "%lldx%lld%c%lld%c%lld%n", &w, &h, &sx, &x, &sy, &y, &used) !=
                6 ||
            size_t(used) != entry.size() || (sx != '+' && sx != '-') || (sy != '+' && sy != '-') ||
            w <= 0 || h <= 0 || w > 65535 || h > 65535 || x > 1000000 || y > 1000000)
            return false;
        // The sign is read as a character of its own, so "1280x1024-1280+0" puts a monitor at x =
        // -1280, left of the origin.
        if (sx == '-') x = -x;
        if (sy == '-') y = -y;
        mons.push_back(PLAT_MONITOR{int(x), int(y), int(w), int(h)});
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    if (mons.empty()) return false;
    out = std::move(mons);
    return true;
}

std::vector<PLAT_MONITOR> plat_display_monitors() {
    std::vector<PLAT_MONITOR> mons;
#ifdef TROV_HAVE_X11
    if (plat_display_backend() == PLAT_BACKEND_X11 && plat_x11_monitors(mons) && !mons.empty())
        return mons;
    // Drops whatever a failed query may have left in the list.
    mons.clear();
#endif
    std::string text;
    if (plat_env_get("TROVMONITORS", text) && !trim(text).empty()) {
        if (plat_parse_monitors(text, mons)) return mons;
        static bool reported = false;
        if (!reported) {
            reported = true;
            plat_message(stderr, "TROVMONITORS=%s: nicht lesbar, ein Bildschirm 1024x768 angenommen\n",
                         text.c_str());
        }
    }
    // The list returned always has at least one entry; plat_display_largest_monitor relies on it
    // when it takes mons[0].
    mons.assign(1, PLAT_MONITOR{0, 0, 1024, 768});
    return mons;
}

PLAT_MONITOR plat_display_largest_monitor() {
    std::vector<PLAT_MONITOR> mons = plat_display_monitors();
    PLAT_MONITOR best = mons[0];
    // On equal areas the earlier monitor stays. The product is formed in 64 bits.
    for (const PLAT_MONITOR& m : mons)
        if (int64_t(m.width) * m.height > int64_t(best.width) * best.height) best = m;
    return best;
}

PLAT_MONITOR plat_display_work_area(const PLAT_MONITOR& mon) {
#ifdef TROV_HAVE_X11
    PLAT_MONITOR wa;
    if (plat_display_backend() == PLAT_BACKEND_X11 && plat_x11_work_area(&wa)) {
        // The desktop reports one area over all monitors: its part on this one.
        int x0 = std::max(mon.x, wa.x), y0 = std::max(mon.y, wa.y);
        // A monitor 1920 wide at x = 1920 and a work area from 0 to 3840 share 1920 to 3840. If
        // nothing is shared, the whole monitor is returned below.
        int x1 = std::min(mon.x + mon.width, wa.x + wa.width);
        int y1 = std::min(mon.y + mon.height, wa.y + wa.height);
        if (x1 > x0 && y1 > y0) return PLAT_MONITOR{x0, y0, x1 - x0, y1 - y0};
    }
#endif
    return mon;
}

// ---- theme ----------------------------------------------------------------
uint32_t plat_sys_color(int which) {
    // An index out of range gives black and does not load the theme.
    if (which < 0 || which >= PLAT_SYSCOLOR_COUNT) return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_theme_loaded) load_theme_locked();
    return g_theme[which];
}

const char* plat_sys_color_name(int which) {
    if (which < 0 || which >= PLAT_SYSCOLOR_COUNT) return "";
    return k_theme[which].name;
}

// Only marks the theme as stale; the file is read again with the next colour request.
void plat_sys_color_reload() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_theme_loaded = false;
}

int plat_default_palette(uint32_t* rgb, int max) {
    static const uint32_t k_default[20] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
        0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
        0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // A max below 20 limits what is written, not the result: max = 8 fills eight entries and
    // returns 20. With max = 0 the array is not touched.
    int n = std::min(max, 20);
    for (int i = 0; i < n; ++i) rgb[i] = k_default[i];
    return 20;
}

// ---- windows --------------------------------------------------------------
static PLAT_WINDOW* window_create(const PLAT_WINDOW_OPTS* opts, const PLAT_FRAME_OPTS* fopts) {
    if (!opts || opts->width <= 0 || opts->height <= 0) return nullptr;
    // The back buffer may be larger or smaller than the window; without a size of its own it takes
    // the window's.
    int bw = opts->buffer_width > 0 ? opts->buffer_width : opts->width;
    int bh = opts->buffer_height > 0 ? opts->buffer_height : opts->height;
    // At most 2^28 pixels, which is 1 GiB at four bytes each. The products are formed in 64 bits,
    // since two large ints would overflow before the comparison.
    if (int64_t(bw) * bh > (int64_t(1) << 28) || int64_t(opts->width) * opts->height > (int64_t(1) << 28))
        return nullptr;
    PLAT_WINDOW* win = new PLAT_WINDOW;
    win->backend = backend_table();
    win->x = opts->x;
    win->y = opts->y;
    win->width = opts->width;
    win->height = opts->height;
    win->title = opts->title ? opts->title : "";
    if (fopts) {
        win->is_frame = true;
        win->wclass = fopts->wclass && *fopts->wclass ? fopts->wclass : "TROVFrame";
        win->transient_for = fopts->transient_for;
        win->fixed_size = fopts->fixed_size;
        win->close_box = fopts->close_box;
        win->show = fopts->show;
        win->minimized = fopts->show == PLAT_SHOW_MINIMIZED;
    }
    win->buffer_pixels.assign(size_t(bw) * size_t(bh), 0);
    // The stride counts pixels, not bytes.
    win->buffer = PLAT_SURFACE{win->buffer_pixels.data(), bw, bh, bw};
    // The part of the buffer that a screenshot covers; it may not reach beyond the buffer.
    win->screen_w = std::min(win->width, bw);
    win->screen_h = std::min(win->height, bh);
    init_dc(win->dc_buffer, win);
    init_dc(win->dc_window, win);
    init_dc(win->dc_scratch, win);
    win->dc_scratch.mono = true;
    // Gives the scratch context one pixel of storage, so that it can be used before a program sets
    // its size.
    plat_dc_mono_resize(&win->dc_scratch, 1, 1);
    // If either step fails, the events are closed and the window is deleted before it enters the
    // list; the backend's destroy is not called, so a failing create has to clean up after itself.
    if (!plat_events_open(win) || !win->backend->create(win)) {
        plat_events_close(win);
        delete win;
        return nullptr;
    }
    // The backend may have moved the back buffer (shared memory).
    win->dc_buffer.surface = win->buffer;
    win->dc_window.surface = win->image;
    if (win->is_frame && win->backend == &plat_headless_backend) plat_frames_register(win);
    // Entered last, so that other threads find only finished windows in the list.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_windows.push_back(win);
    if (!g_atexit_done) {
        g_atexit_done = true;
        std::atexit(at_exit_screenshots);
    }
    return win;
}

PLAT_WINDOW* plat_window_create(const PLAT_WINDOW_OPTS* opts) { return window_create(opts, nullptr); }

PLAT_WINDOW* plat_frame_create(const PLAT_WINDOW_OPTS* opts, const PLAT_FRAME_OPTS* fopts) {
    // window_create takes null frame options to mean a plain window, so a frame without options
    // needs this default object.
    PLAT_FRAME_OPTS defaults;
    return window_create(opts, fopts ? fopts : &defaults);
}

void plat_window_destroy(PLAT_WINDOW* win) {
    if (!win) return;
    // Must come first, while the back buffer still exists.
    screenshot_if_asked(win);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), win), g_windows.end());
    }
    plat_frames_unregister(win);
    // The reverse of the creation: the backend was set up after the events and goes before them.
    win->backend->destroy(win);
    plat_events_close(win);
    delete win;
}

PLAT_SURFACE* plat_window_back_buffer(PLAT_WINDOW* win) { return win ? &win->buffer : nullptr; }
PLAT_SURFACE* plat_window_image(PLAT_WINDOW* win) {
    if (!win || !win->has_image) return nullptr;
    // The caller keeps a pointer to the image after this returns, so it is settled for good;
    // plat_window_fill, which is done with the pixels when it returns, passes false.
    plat_window_settle_image(win, true);
    return &win->image;
}

void plat_window_settle_image(PLAT_WINDOW* win, bool for_good) {
    if (!win || !win->has_image || !win->backend->settle) return;
    std::lock_guard<std::recursive_mutex> hold(g_back_buffer_mutex);
    win->backend->settle(win, for_good);
}

void plat_window_client_size(PLAT_WINDOW* win, int* w, int* h) {
    if (w) *w = win ? win->width : 0;
    if (h) *h = win ? win->height : 0;
}

void plat_window_set_screen_size(PLAT_WINDOW* win, int w, int h) {
    if (!win) return;
    // Never beyond the buffer, so a screenshot reads no pixel outside it. A size of 0 is kept, and
    // a screenshot then fails for want of an image.
    win->screen_w = std::clamp(w, 0, win->buffer.width);
    win->screen_h = std::clamp(h, 0, win->buffer.height);
}

void plat_window_screen_size(PLAT_WINDOW* win, int* w, int* h) {
    if (w) *w = win ? win->screen_w : 0;
    if (h) *h = win ? win->screen_h : 0;
}

bool plat_window_minimized(PLAT_WINDOW* win) { return win && win->minimized; }
void plat_window_set_minimized(PLAT_WINDOW* win, bool minimized) {
    if (win) win->minimized = minimized;
}

void plat_window_set_keep_above(PLAT_WINDOW* win, bool above) {
    if (!win) return;
    // Stored before the call, because the backend gets only the window and no value.
    win->keep_above = above;
    if (win->backend->keep_above) win->backend->keep_above(win);
}
bool plat_window_keep_above(PLAT_WINDOW* win) { return win && win->keep_above; }

// The mutex is recursive, so a thread that holds it for a frame can still call
// plat_window_transfer. Each lock needs its unlock on the same thread.
void plat_back_buffer_lock() { g_back_buffer_mutex.lock(); }
void plat_back_buffer_unlock() { g_back_buffer_mutex.unlock(); }

int plat_window_transfer(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int scroll_x,
                         int scroll_y) {
    if (!win) return -1;
    std::lock_guard<std::recursive_mutex> hold(g_back_buffer_mutex);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // Logged before clipping, with the corners already in order, so the log also has rectangles
    // that lie wholly outside the buffer.
    if (win->log_on) win->log.push_back(PLAT_TRANSFER{x0, y0, x1, y1});
    int cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
    int cx1 = std::min(x1, win->buffer.width), cy1 = std::min(y1, win->buffer.height);
    if (cx1 <= cx0 || cy1 <= cy0) return 0;
    // The target is the clipped corner less the scroll offset: x0 = -5 is clipped to 0 and with
    // scroll_x = 30 goes to -30. The difference is formed in 64 bits and then limited to the range
    // of int.
    win->backend->transfer(win, cx0, cy0, cx1, cy1, clamp_int(int64_t(cx0) - scroll_x),
                           clamp_int(int64_t(cy0) - scroll_y));
    return 0;
}

int plat_window_scroll(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int dx, int dy,
                       int scroll_x, int scroll_y) {
    // 0 means that the move was not done; an empty rectangle counts as done and gives 1.
    if (!win || !win->backend->scroll || !win->has_image || win->minimized) return 0;
    if (x1 <= x0 || y1 <= y0) return 1;
    std::lock_guard<std::recursive_mutex> hold(g_back_buffer_mutex);
    // Target and source in window coordinates, both wholly inside the window.
    const int64_t tx0 = int64_t(x0) - scroll_x, ty0 = int64_t(y0) - scroll_y;
    const int64_t tx1 = int64_t(x1) - scroll_x, ty1 = int64_t(y1) - scroll_y;
    const int64_t W = win->image.width, H = win->image.height;
    auto inside = [&](int64_t a0, int64_t b0, int64_t a1, int64_t b1) {
        return a0 >= 0 && b0 >= 0 && a1 <= W && b1 <= H;
    };
    // The source is the target shifted back by (dx, dy). With rows 0 to 100 and dy = -10 the
    // source is rows 10 to 110, so a window 105 high refuses the move.
    if (!inside(tx0, ty0, tx1, ty1) || !inside(tx0 - dx, ty0 - dy, tx1 - dx, ty1 - dy)) return 0;
    return win->backend->scroll(win, int(tx0), int(ty0), int(tx1), int(ty1), dx, dy) ? 1 : 0;
}

void plat_window_log_transfers(PLAT_WINDOW* win, bool on) {
    if (win) win->log_on = on;
}
std::vector<PLAT_TRANSFER> plat_window_transfer_log(PLAT_WINDOW* win) {
    return win ? win->log : std::vector<PLAT_TRANSFER>{};
}
void plat_window_clear_transfer_log(PLAT_WINDOW* win) {
    if (win) win->log.clear();
}

int plat_display_pump(PLAT_WINDOW* win) { return win ? win->backend->pump(win) : 0; }

// ---- device contexts --------------------------------------------------------
PLAT_DC* plat_window_dc(PLAT_WINDOW* win, PLAT_DC_KIND kind) {
    if (!win) return nullptr;
    switch (kind) {
    case PLAT_DC_BACK_BUFFER: return &win->dc_buffer;
    case PLAT_DC_WINDOW:
        // Without an image of its own the window has no pixels to offer here, so callers must
        // expect null.
        if (!win->has_image) return nullptr;
        plat_window_settle_image(win, true);
        return &win->dc_window;
    case PLAT_DC_SCRATCH: return &win->dc_scratch;
    }
    return nullptr;
}

PLAT_DC* plat_dc_create_surface(const PLAT_SURFACE* surface) {
    if (!surface || !surface->pixels || surface->width <= 0 || surface->height <= 0 ||
        surface->stride < surface->width)
        return nullptr;
    PLAT_DC* dc = new PLAT_DC;
    // Copies the description, not the pixels; these stay the caller's and must outlive the
    // context.
    dc->surface = *surface;
    return dc;
}

PLAT_DC* plat_dc_create_mono(int w, int h) {
    PLAT_DC* dc = new PLAT_DC;
    dc->mono = true;
    if (plat_dc_mono_resize(dc, w, h) != 0) {
        delete dc;
        return nullptr;
    }
    return dc;
}

void plat_dc_destroy(PLAT_DC* dc) {
    // A window's contexts are members of the window and were not allocated singly, so deleting one
    // would corrupt the heap.
    if (dc && !dc->owner) delete dc;
}

PLAT_SURFACE* plat_dc_surface(PLAT_DC* dc) { return dc && !dc->mono ? &dc->surface : nullptr; }

int plat_dc_mono_resize(PLAT_DC* dc, int w, int h) {
    // At most 2^30 pixels, or 128 MiB at one bit each. A refused size leaves the old bitmap as it
    // was.
    if (!dc || !dc->mono || w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 30)) return -1;
    dc->mono_w = w;
    dc->mono_h = h;
    // Rounded up to whole bytes: 10 pixels take 2 bytes per row.
    dc->mono_stride = (w + 7) / 8;
    // The old picture is lost: every pixel is black after a resize, and pointers from
    // plat_dc_mono_bits may no longer be valid.
    dc->bits.assign(size_t(dc->mono_stride) * size_t(h), 0);
    return 0;
}

uint8_t* plat_dc_mono_bits(PLAT_DC* dc, int* w, int* h, int* stride) {
    if (!dc || !dc->mono) return nullptr;
    if (w) *w = dc->mono_w;
    if (h) *h = dc->mono_h;
    if (stride) *stride = dc->mono_stride;
    return dc->bits.data();
}

void plat_dc_set_mix(PLAT_DC* dc, int mix) {
    if (dc) dc->mix = mix;
}
int plat_dc_mix(PLAT_DC* dc) { return dc ? dc->mix : 0; }

int plat_dc_blit(PLAT_DC* dst, int x, int y, int w, int h, PLAT_DC* src, int sx, int sy,
                 uint32_t rop) {
    if (!dst) return -1;
    if (!known_rop(rop)) {
        static std::set<uint32_t> reported;
        // Guards the set of codes already reported, so each unknown code gives one message per
        // run.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (reported.insert(rop).second)
            plat_message(stderr, CP850("Rasteroperation 0x%08X unbekannt: als Kopie ausgeführt\n"),
                         unsigned(rop));
        rop = PLAT_ROP_SRCCOPY;
    }
    // A fill with black or white reads no source, so src may be null for these two.
    bool needs_src = rop != PLAT_ROP_BLACKNESS && rop != PLAT_ROP_WHITENESS;
    if (needs_src && !src) return -1;
    int dw, dh;
    dc_size(dst, &dw, &dh);
    // Clip to the target, in 64 bits so that no sum overflows.
    int64_t X = x, Y = y, W = w, H = h, SX = sx, SY = sy;
    // What is cut off on the left moves the source start along: x = -3, w = 10, sx = 0 become X =
    // 0, W = 7, SX = 3.
    if (X < 0) { W += X; SX -= X; X = 0; }
    if (Y < 0) { H += Y; SY -= Y; Y = 0; }
    W = std::min<int64_t>(W, dw - X);
    H = std::min<int64_t>(H, dh - Y);
    if (needs_src) {
        int sw, sh;
        dc_size(src, &sw, &sh);
        // The mirror case: sx = -2 moves the target right by 2 and narrows the block by 2. Its
        // right edge stays where it was, so the clipping to the target still holds.
        if (SX < 0) { W += SX; X -= SX; SX = 0; }
        if (SY < 0) { H += SY; Y -= SY; SY = 0; }
        W = std::min<int64_t>(W, sw - SX);
        H = std::min<int64_t>(H, sh - SY);
    }
    if (W <= 0 || H <= 0) return 0;
    // Read the source block first: source and target may overlap.
    std::vector<uint32_t> block;
    if (needs_src) {
        block.resize(size_t(W) * size_t(H));
        for (int64_t r = 0; r < H; ++r)
            for (int64_t c = 0; c < W; ++c)
                block[size_t(r * W + c)] = dc_get(src, int(SX + c), int(SY + r));
    }
    for (int64_t r = 0; r < H; ++r)
        for (int64_t c = 0; c < W; ++c) {
            int px = int(X + c), py = int(Y + r);
            uint32_t s = needs_src ? block[size_t(r * W + c)] : 0;
            // The target is read for every operation, as apply_rop takes both values; for a plain
            // copy the value read is ignored.
            dc_put(dst, px, py, apply_rop(rop, dc_get(dst, px, py), s));
        }
    return 0;
}

// ---- screenshots ------------------------------------------------------------
int plat_surface_write_png(const PLAT_SURFACE* s, int w, int h, const char* path) {
    if (!path || !*path) {
        report_screenshot_failure("", "kein Dateiname");
        return -1;
    }
    // The size may be smaller than the surface; the top left part is then written.
    if (!s || !s->pixels || w <= 0 || h <= 0 || w > s->width || h > s->height) {
        report_screenshot_failure(path, "kein Bild");
        return -1;
    }
    std::string native, why;
    if (plat_path_to_native(path, native, &why) != PLAT_PATH_OK) {
        report_screenshot_failure(path, why.empty() ? "Pfad nicht abbildbar" : why);
        return -1;
    }
    // Written under a temporary name in the same folder and then renamed, so a failed write leaves
    // an existing file of that name whole. A rename works only within one file system.
    std::string tmpl = native + ".XXXXXX";
    std::vector<char> tmp(tmpl.begin(), tmpl.end());
    // mkstemp writes the name it chose into its argument, which therefore has to be a writable
    // string with a closing zero.
    tmp.push_back(0);
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        // Saved at once, as later calls may change errno.
        int e = errno;
        const char* r = errno_reason(e);
        report_screenshot_failure(path, r ? r : ("Fehler " + std::to_string(e)));
        return -1;
    }
    // The mask can be read only by setting it, so it is put back straight away. mkstemp gives the
    // file to its owner alone; with a mask of 022 the next step makes it 0644, like an ordinary
    // new file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    if (plat_png_write(tmp.data(), s->pixels, w, h, s->stride) != 0) {
        unlink(tmp.data());
        report_screenshot_failure(path, "PNG-Datei nicht schreibbar");
        return -1;
    }
    if (rename(tmp.data(), native.c_str()) != 0) {
        // Kept before unlink, which may set errno itself.
        int e = errno;
        unlink(tmp.data());
        const char* r = errno_reason(e);
        report_screenshot_failure(path, r ? r : ("Fehler " + std::to_string(e)));
        return -1;
    }
    return 0;
}

int plat_display_screenshot(PLAT_WINDOW* win, const char* path) {
    if (!win) {
        report_screenshot_failure(path ? path : "", "kein Fenster");
        return -1;
    }
    // Takes the picture from the back buffer and not from the window's image, so drawing that was
    // not yet transferred shows in it.
    return plat_surface_write_png(&win->buffer, win->screen_w, win->screen_h, path);
}

// ---- frame windows ----------------------------------------------------------
void plat_window_set_title(PLAT_WINDOW* win, const char* title_cp850) {
    if (!win) return;
    win->title = title_cp850 ? title_cp850 : "";
    if (win->backend->set_title) win->backend->set_title(win);
    if (win->is_frame) plat_frames_update(win);
}

void plat_window_move_resize(PLAT_WINDOW* win, int x, int y, int w, int h) {
    if (!win || w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 28)) return;
    // Called before the fields change, so the backend can still see the old position and size in
    // the window.
    if (win->backend->move_resize) win->backend->move_resize(win, x, y, w, h);
    win->x = x;
    win->y = y;
    if (w != win->width || h != win->height) {
        if (win->has_image) {
            // The headless image follows the client size.
            PLAT_EVENT ev;
            ev.type = PLAT_EV_RESIZE;
            ev.width = w;
            ev.height = h;
            plat_events_deliver(win, ev);
            // The program asked for it: no event to answer.
            win->queue.pop_back();
        }
        win->width = w;
        win->height = h;
    }
}

void plat_window_position(PLAT_WINDOW* win, int* x, int* y) {
    if (x) *x = win ? win->x : 0;
    if (y) *y = win ? win->y : 0;
}

void plat_window_show(PLAT_WINDOW* win, int show) {
    // The range test needs the show codes to lie in one run from PLAT_SHOW_NORMAL to
    // PLAT_SHOW_HIDDEN.
    if (!win || show < PLAT_SHOW_NORMAL || show > PLAT_SHOW_HIDDEN) return;
    win->show = show;
    win->minimized = show == PLAT_SHOW_MINIMIZED;
    if (win->backend->show) win->backend->show(win, show);
}

int plat_window_show_state(PLAT_WINDOW* win) { return win ? win->show : PLAT_SHOW_HIDDEN; }

void plat_window_set_size_limits(PLAT_WINDOW* win, int min_w, int min_h, int max_w, int max_h) {
    if (!win) return;
    // Negative limits are stored as 0.
    win->min_w = std::max(min_w, 0);
    win->min_h = std::max(min_h, 0);
    win->max_w = std::max(max_w, 0);
    win->max_h = std::max(max_h, 0);
    if (win->backend->size_limits) win->backend->size_limits(win);
}

void plat_window_set_transient_for(PLAT_WINDOW* win, uint64_t frame_id) {
    // An unchanged owner is not passed to the backend again.
    if (!win || win->transient_for == frame_id) return;
    win->transient_for = frame_id;
    if (win->backend->transient) win->backend->transient(win);
}

void plat_window_beep(PLAT_WINDOW* win) {
    if (!win) return;
    // Counted even when the backend has no beep, so the count does not depend on the display.
    ++win->beeps;
    if (win->backend->beep) win->backend->beep(win);
}

int plat_window_beep_count(PLAT_WINDOW* win) { return win ? win->beeps : 0; }

void plat_window_raise(PLAT_WINDOW* win) {
    if (win && win->backend->raise) win->backend->raise(win);
}

int plat_window_resize_buffer(PLAT_WINDOW* win, int w, int h) {
    if (!win || w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 28)) return -1;
    // The same size keeps the pixels and their address.
    if (w == win->buffer.width && h == win->buffer.height) return 0;
    if (win->backend->resize_buffer) {
        if (!win->backend->resize_buffer(win, w, h)) return -1;
    } else {
        std::vector<uint32_t> px;
        try {
            // Allocated before anything is changed, so the old buffer survives when memory runs
            // out.
            px.assign(size_t(w) * size_t(h), 0);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        // Copied row by row because the strides differ. The part common to both sizes keeps its
        // picture, and new area is black.
        for (int r = 0; r < std::min(h, win->buffer.height); ++r)
            std::memcpy(px.data() + size_t(r) * w, win->buffer.pixels + size_t(r) * win->buffer.stride,
                        size_t(std::min(w, win->buffer.width)) * sizeof(uint32_t));
        win->buffer_pixels.swap(px);
        // The pixel address is new after the swap, so an address taken from the old surface must
        // not be used any more.
        win->buffer = PLAT_SURFACE{win->buffer_pixels.data(), w, h, w};
    }
    win->dc_buffer.surface = win->buffer;
    // The screen size can only shrink here; after growing the buffer, plat_window_set_screen_size
    // has to widen it.
    win->screen_w = std::min(win->screen_w, w);
    win->screen_h = std::min(win->screen_h, h);
    return 0;
}

void plat_window_set_cursor(PLAT_WINDOW* win, int shape) {
    if (!win) return;
    win->cursor = shape;
    if (win->backend->set_cursor) win->backend->set_cursor(win, shape);
}

void plat_window_warp_pointer(PLAT_WINDOW* win, int x, int y) {
    if (!win) return;
    win->ptr_x = x;
    win->ptr_y = y;
    win->ptr_known = true;
    if (win->backend->warp_pointer) win->backend->warp_pointer(win, x, y);
}

// Paints the window's image, not the back buffer, so a later transfer over the same place covers
// the colour again.
void plat_window_fill(PLAT_WINDOW* win, int x, int y, int w, int h, uint32_t rgb) {
    if (!win || w <= 0 || h <= 0) return;
    if (win->has_image) {
        plat_window_settle_image(win, false);
        int x0 = std::max(x, 0), y0 = std::max(y, 0);
        // The sum is formed in 64 bits, because x + w may exceed an int; the smaller of it and the
        // image width fits again.
        int x1 = int(std::min<int64_t>(int64_t(x) + w, win->image.width));
        int y1 = int(std::min<int64_t>(int64_t(y) + h, win->image.height));
        for (int r = y0; r < y1; ++r)
            for (int c = x0; c < x1; ++c) win->image.pixels[size_t(r) * win->image.stride + c] = rgb & 0xFFFFFFu;
    }
    // The backend gets the rectangle unclipped and has to cope with parts outside the window.
    if (win->backend->fill) win->backend->fill(win, x, y, w, h, rgb);
}

const char* plat_window_class(PLAT_WINDOW* win) { return win ? win->wclass.c_str() : ""; }

uint64_t plat_window_frame_id(PLAT_WINDOW* win) { return win ? win->frame_id : 0; }

void plat_display_sync(PLAT_WINDOW* win) {
    if (win && win->backend->sync) win->backend->sync(win);
}

void plat_display_close() {
#ifdef TROV_HAVE_X11
    plat_x11_close_display();
#endif
}
