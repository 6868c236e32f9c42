// The display: monitors, top-level windows with a 32-bit back buffer, the
// transfer of back-buffer rectangles to what the window shows, device
// contexts for raster-operation copies, the system-colour theme, and
// screenshots. One interface, two backends: headless (memory only, no window
// system), which tests, CI and unattended runs use, and X11.
//
// Pixels are uint32_t 0x00RRGGBB, rows top-down, `stride` pixels per row.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PLAT_SURFACE {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // pixels per row
};

// ---- Backend ------------------------------------------------------------
enum PLAT_BACKEND { PLAT_BACKEND_HEADLESS = 1, PLAT_BACKEND_X11 = 2 };
// The backend this process uses: X11 when DISPLAY is set and TROVDISPLAY is
// not "headless" and the X11 backend is built in; headless otherwise.
int plat_display_backend();

// ---- Monitors -----------------------------------------------------------
struct PLAT_MONITOR {
    int x, y, width, height;
};
// Parses "WxH+X+Y,WxH+X+Y,..." (the form of TROVMONITORS). False (and `out`
// untouched) when any entry is malformed or a size is not positive.
bool plat_parse_monitors(std::string_view text, std::vector<PLAT_MONITOR>& out);
// The monitors: X11 from XRandR (the screen when it reports none); headless
// from TROVMONITORS (default one 1024 x 768 at 0, 0; a malformed setting is
// reported once on stderr and the default used).
std::vector<PLAT_MONITOR> plat_display_monitors();
// The monitor with the largest area (the first of equal ones).
PLAT_MONITOR plat_display_largest_monitor();
// The work area of a monitor: the part that panels and task bars leave free
// (X11: the desktop's _NET_WORKAREA within the monitor; headless: all of it).
PLAT_MONITOR plat_display_work_area(const PLAT_MONITOR& mon);

// ---- System colours -----------------------------------------------------
// The colours a window system would report for its widgets. A fixed theme,
// the same on every machine; a settings file named by TROVTHEME may override
// single colours with lines "Name = red green blue" ('#' starts a comment).
enum PLAT_SYSCOLOR {
    PLAT_SYSCOLOR_BUTTON_FACE,
    PLAT_SYSCOLOR_BUTTON_HIGHLIGHT,
    PLAT_SYSCOLOR_3D_DARK_SHADOW,
    PLAT_SYSCOLOR_3D_LIGHT,
    PLAT_SYSCOLOR_BUTTON_TEXT,
    PLAT_SYSCOLOR_BUTTON_SHADOW,
    PLAT_SYSCOLOR_WINDOW_TEXT,
    PLAT_SYSCOLOR_INFO_BACKGROUND,
    PLAT_SYSCOLOR_INFO_TEXT,
    PLAT_SYSCOLOR_HIGHLIGHT,
    PLAT_SYSCOLOR_HIGHLIGHT_TEXT,
    PLAT_SYSCOLOR_ACTIVE_CAPTION,
    PLAT_SYSCOLOR_CAPTION_TEXT,
    PLAT_SYSCOLOR_INACTIVE_CAPTION,
    PLAT_SYSCOLOR_INACTIVE_CAPTION_TEXT,
    PLAT_SYSCOLOR_WINDOW,
    PLAT_SYSCOLOR_MENU,
    PLAT_SYSCOLOR_MENU_TEXT,
    PLAT_SYSCOLOR_COUNT
};
// 0x00RRGGBB of the colour; 0 for an unknown number.
uint32_t plat_sys_color(int which);
// The name used in the theme file ("ButtonFace", ...); "" when unknown.
const char* plat_sys_color_name(int which);
// Forgets the loaded theme so that the next plat_sys_color reads TROVTHEME
// again (tests, and a theme change at run time).
void plat_sys_color_reload();

// The window system's default palette: fills up to `max` colours 0x00RRGGBB
// and returns their count (20: the ten first and the ten last colours of a
// 256-colour system palette, the same on every machine).
int plat_default_palette(uint32_t* rgb, int max);

// ---- Windows ------------------------------------------------------------
struct PLAT_WINDOW;
struct PLAT_DC;

struct PLAT_WINDOW_OPTS {
    int x = 0, y = 0;                         // position on the virtual screen
    int width = 0, height = 0;                // client size
    int buffer_width = 0, buffer_height = 0;  // back buffer; 0: the client size
    const char* title = nullptr;              // CP850
};

// Creates a window with its back buffer (cleared to 0) on the backend of
// plat_display_backend(). Null when a size is not positive, memory runs out
// or the display cannot be opened.
PLAT_WINDOW* plat_window_create(const PLAT_WINDOW_OPTS* opts);
// Destroys the window; with TROVSCREENSHOT set, the screenshot is written
// first (as at the end of the program for windows still alive).
void plat_window_destroy(PLAT_WINDOW* win);

// The back buffer: every drawing goes here.
PLAT_SURFACE* plat_window_back_buffer(PLAT_WINDOW* win);
// What the window shows. The headless backend keeps it in memory (client
// size); null where the window system keeps it.
PLAT_SURFACE* plat_window_image(PLAT_WINDOW* win);
void plat_window_client_size(PLAT_WINDOW* win, int* w, int* h);
// The part of the back buffer that counts as the screen (the program's
// drawing area; screenshots show it). Starts as the client size, limited to
// the back buffer.
void plat_window_set_screen_size(PLAT_WINDOW* win, int w, int h);
void plat_window_screen_size(PLAT_WINDOW* win, int* w, int* h);
bool plat_window_minimized(PLAT_WINDOW* win);
void plat_window_set_minimized(PLAT_WINDOW* win, bool minimized);
// Keeps the window above the other windows (or not), without moving,
// sizing or activating it; the headless backend only records it.
void plat_window_set_keep_above(PLAT_WINDOW* win, bool above);
bool plat_window_keep_above(PLAT_WINDOW* win);

// The back-buffer lock (recursive, one for the process). A second thread
// that draws (a busy animation) holds it for each whole frame; transfers
// take it, so a window is never sent a half-drawn frame.
void plat_back_buffer_lock();
void plat_back_buffer_unlock();

// Copies the back-buffer rectangle [x0, x1) x [y0, y1) to the window, shown
// shifted by (-scroll_x, -scroll_y); clipped to buffer and window. 0, or -1
// for a null window.
int plat_window_transfer(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int scroll_x = 0,
                         int scroll_y = 0);

// After the back buffer's rectangle [x0, x1) x [y0, y1) received what lay
// (dx, dy) before it, moves what the window shows the same way, so that no
// transfer is needed where the window showed the source; (scroll_x,
// scroll_y) as for transfers. 1 when done; 0 when the window cannot (a
// window system without the operation, or source or target not wholly in
// the window): then transfer the rectangle.
int plat_window_scroll(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int dx, int dy,
                       int scroll_x = 0, int scroll_y = 0);

// Transfer log for tests: while on, every transfer appends the rectangle it
// was asked for (before clipping to the window, after ordering).
struct PLAT_TRANSFER {
    int x0, y0, x1, y1; // end-exclusive
};
void plat_window_log_transfers(PLAT_WINDOW* win, bool on);
std::vector<PLAT_TRANSFER> plat_window_transfer_log(PLAT_WINDOW* win);
void plat_window_clear_transfer_log(PLAT_WINDOW* win);

// Takes pending window-system events into the windows' event queues without
// waiting (plat_events_next hands them out); returns how many arrived
// (headless: none, the event script is read by plat_events_next).
int plat_display_pump(PLAT_WINDOW* win);

// ---- Device contexts and raster operations ------------------------------
// Raster operations of a copy (the ternary codes programs pass).
enum PLAT_ROP : uint32_t {
    PLAT_ROP_SRCCOPY = 0x00CC0020,    // dst = src
    PLAT_ROP_SRCPAINT = 0x00EE0086,   // dst = dst | src
    PLAT_ROP_SRCAND = 0x008800C6,     // dst = dst & src
    PLAT_ROP_SRCINVERT = 0x00660046,  // dst = dst ^ src
    PLAT_ROP_NOTSRCCOPY = 0x00330008, // dst = ~src
    PLAT_ROP_BLACKNESS = 0x00000042,  // dst = black
    PLAT_ROP_WHITENESS = 0x00FF0062,  // dst = white
};
enum PLAT_DC_KIND {
    PLAT_DC_BACK_BUFFER = 0, // the window's back buffer
    PLAT_DC_WINDOW = 1,      // what the window shows
    PLAT_DC_SCRATCH = 2,     // the window's 1-bit scratch context (starts 1 x 1)
};
// A context of the window; owned by it. Null for a null window, or for the
// window context of a backend that keeps no image.
PLAT_DC* plat_window_dc(PLAT_WINDOW* win, PLAT_DC_KIND kind);
// Contexts of our own: on a caller's surface (not copied, must outlive the
// context) or on a new 1-bit bitmap of w x h (cleared to 0).
PLAT_DC* plat_dc_create_surface(const PLAT_SURFACE* surface);
PLAT_DC* plat_dc_create_mono(int w, int h);
void plat_dc_destroy(PLAT_DC* dc); // only contexts made by plat_dc_create_*

// The colour surface of a context (null for a 1-bit one).
PLAT_SURFACE* plat_dc_surface(PLAT_DC* dc);
// 1-bit contexts: resize (contents cleared), and the bits: rows of `stride`
// bytes, most significant bit the leftmost pixel; 1 is white, 0 black.
int plat_dc_mono_resize(PLAT_DC* dc, int w, int h);
uint8_t* plat_dc_mono_bits(PLAT_DC* dc, int* w, int* h, int* stride);

// The mix mode of drawing through the context: 0 copy, 1 AND, 2 OR, 3 XOR.
void plat_dc_set_mix(PLAT_DC* dc, int mix);
int plat_dc_mix(PLAT_DC* dc);

// Copies w x h pixels from src (sx, sy) to dst (x, y) with a raster
// operation; the rectangle is clipped to both contexts (pixels whose source
// lies outside src are left alone). A 1-bit source gives white for 1 and
// black for 0; a 1-bit target takes 1 for white and 0 for anything else.
// Source and target may be the same context and overlap. An unknown raster
// operation is reported once per code on stderr and done as a copy.
// 0, or -1 for a null context.
int plat_dc_blit(PLAT_DC* dst, int x, int y, int w, int h, PLAT_DC* src, int sx, int sy,
                 uint32_t rop);

// ---- Screenshots --------------------------------------------------------
// Writes the screen part of the back buffer as PNG to `path` (system path,
// CP850). The file is written under a temporary name beside it and renamed,
// so an older file stays intact when writing fails; a failure prints one
// German line naming the file and the reason on stderr and returns -1.
int plat_display_screenshot(PLAT_WINDOW* win, const char* path);
// The same for any surface part (w x h from the top left).
int plat_surface_write_png(const PLAT_SURFACE* s, int w, int h, const char* path);

// ---- Frame windows: appearance, placement, cursor ------------------------
// (Declared here so the window library can be written against them; the
// backends fill them. Positions are of the client area on the virtual
// screen; sizes are client sizes.)
enum PLAT_SHOW { PLAT_SHOW_NORMAL = 0, PLAT_SHOW_MINIMIZED = 1, PLAT_SHOW_MAXIMIZED = 2, PLAT_SHOW_HIDDEN = 3 };
struct PLAT_FRAME_OPTS {
    const char* wclass = nullptr;  // window class (WM_CLASS); null: "TROVFrame"
    uint64_t transient_for = 0;    // frame id of a window to stay above (TROVHWND, base window)
    bool fixed_size = false;       // the user cannot resize it
    bool close_box = true;         // the title bar offers closing
    int show = PLAT_SHOW_NORMAL;   // initial state
};
// Creates a frame window: plat_window_create plus the options above. The
// headless backend records them; X11 makes a real top-level window. Null on
// failure; with X11, a display that cannot be opened prints a German line
// naming the display on stderr.
PLAT_WINDOW* plat_frame_create(const PLAT_WINDOW_OPTS* opts, const PLAT_FRAME_OPTS* fopts);
void plat_window_set_title(PLAT_WINDOW* win, const char* title_cp850);
void plat_window_move_resize(PLAT_WINDOW* win, int x, int y, int w, int h);
void plat_window_position(PLAT_WINDOW* win, int* x, int* y);
void plat_window_show(PLAT_WINDOW* win, int show);
int plat_window_show_state(PLAT_WINDOW* win);
void plat_window_raise(PLAT_WINDOW* win);
// The window the frame stays directly above (frame id, 0: none), also
// after the frame was made.
void plat_window_set_transient_for(PLAT_WINDOW* win, uint64_t frame_id);
// Limits of the client size the user may resize the window to (0: none);
// the window system is told (X11 size hints), a scripted headless resize
// is held to them as a window manager would.
void plat_window_set_size_limits(PLAT_WINDOW* win, int min_w, int min_h, int max_w, int max_h);
// The window system's bell (a key the program has no room for); headless it
// is only counted.
void plat_window_beep(PLAT_WINDOW* win);
int plat_window_beep_count(PLAT_WINDOW* win);
// The back buffer changes size (contents kept where both overlap, rest 0).
// 0, or -1 (bad size, no memory: the old buffer stays).
int plat_window_resize_buffer(PLAT_WINDOW* win, int w, int h);
// Fills a client rectangle of what the window shows (not the back buffer)
// with one colour: the parts of the client beyond the program's screen.
void plat_window_fill(PLAT_WINDOW* win, int x, int y, int w, int h, uint32_t rgb);
// The frame's class as given at creation ("" for a plain window).
const char* plat_window_class(PLAT_WINDOW* win);
// Sends everything drawn so far to the window system and waits until it has
// been done (tests and screenshots of the real screen).
void plat_display_sync(PLAT_WINDOW* win);
// Closes the connection to the window system once no window uses it (tests
// that move to another display; programs at their end). Harmless headless.
void plat_display_close();

enum PLAT_CURSOR {
    PLAT_CURSOR_ARROW = 0,
    PLAT_CURSOR_NONE,   // invisible
    PLAT_CURSOR_PLUS,   // thin cross
    PLAT_CURSOR_FINGER, // pointing hand
    PLAT_CURSOR_WAIT,
    PLAT_CURSOR_IBEAM,
    PLAT_CURSOR_SIZE_ALL,
};
void plat_window_set_cursor(PLAT_WINDOW* win, int shape);
// Moves the pointer to client position (x, y).
void plat_window_warp_pointer(PLAT_WINDOW* win, int x, int y);
