// Inside the display module: the window record and the backend table that
// the headless and the X11 backends fill, plus what the event, frame and
// dialog modules share with them.
#pragma once
#include "plat/display.h"
#include "plat/events.h"
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct PLAT_DC {
    PLAT_WINDOW* owner = nullptr; // null for contexts made by plat_dc_create_*
    bool mono = false;
    PLAT_SURFACE surface;          // colour contexts
    std::vector<uint8_t> bits;     // 1-bit contexts
    int mono_w = 0, mono_h = 0, mono_stride = 0;
    int mix = 0;
};

struct PLAT_DISPLAY_BACKEND;

struct PLAT_WINDOW {
    const PLAT_DISPLAY_BACKEND* backend = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int screen_w = 0, screen_h = 0;
    std::string title;
    std::vector<uint32_t> buffer_pixels; // the back buffer unless the backend holds it
    PLAT_SURFACE buffer;
    std::vector<uint32_t> image_pixels; // headless: what the window shows
    PLAT_SURFACE image;
    bool has_image = false;
    bool minimized = false;
    bool keep_above = false;
    int beeps = 0; // bells asked for (headless: only counted)
    bool log_on = false;
    std::vector<PLAT_TRANSFER> log;
    PLAT_DC dc_buffer, dc_window, dc_scratch;
    bool screenshot_done = false;
    void* backend_data = nullptr;

    // Frame options (recorded on every backend).
    bool is_frame = false;
    std::string wclass;
    uint64_t transient_for = 0;
    bool fixed_size = false;
    int min_w = 0, min_h = 0, max_w = 0, max_h = 0; // client size limits, 0: none
    bool close_box = true;
    int show = PLAT_SHOW_NORMAL;
    int cursor = PLAT_CURSOR_ARROW;
    uint64_t frame_id = 0;

    // Events: the queue, the put-back stack (last in front) and the wake pipe.
    std::deque<PLAT_EVENT> queue;
    std::vector<PLAT_EVENT> unget;
    // When a poll first found a script screenshot at the queue's front (0:
    // none held); see plat_events_next.
    uint64_t shot_held_ms = 0;
    int wake_fd[2] = {-1, -1};
    int watch_fd = -1; // plat_events_watch: wakes one wait, then is dropped
    // Double clicks: the last press that could start one.
    int dc_button = 0, dc_x = 0, dc_y = 0;
    uint64_t dc_time = 0;
    bool dc_armed = false;
    // Input state as the events tell it.
    uint32_t mods = 0;
    int buttons = 0; // bit 0 left, 1 right, 2 middle
    int ptr_x = 0, ptr_y = 0;
    bool ptr_known = false;
    bool keys_down[256] = {};

    // Headless frame registry entry (see frames.cpp).
    int reg_fd = -1;
    std::string reg_sock, reg_info;
    long long reg_created = 0; // wall clock, nanoseconds: newest frames first
};

struct PLAT_DISPLAY_BACKEND {
    const char* name;
    // Sets up what the backend needs for a new window (the back buffer and
    // the frame options are already in place); false on failure.
    bool (*create)(PLAT_WINDOW* win);
    void (*destroy)(PLAT_WINDOW* win);
    // Shows the clipped back-buffer rectangle [x0,x1) x [y0,y1) at window
    // position (wx, wy).
    void (*transfer)(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int wx, int wy);
    // Moves pending window-system events into the windows' queues without
    // waiting; returns how many arrived.
    int (*pump)(PLAT_WINDOW* win);
    // The descriptor to wait on for window-system input, -1 for none.
    int (*wait_fd)(PLAT_WINDOW* win);
    // Optional parts (null: nothing to do beyond the record).
    void (*set_title)(PLAT_WINDOW* win);
    void (*move_resize)(PLAT_WINDOW* win, int x, int y, int w, int h);
    void (*show)(PLAT_WINDOW* win, int show);
    void (*raise)(PLAT_WINDOW* win);
    void (*set_cursor)(PLAT_WINDOW* win, int shape);
    void (*warp_pointer)(PLAT_WINDOW* win, int x, int y);
    void (*fill)(PLAT_WINDOW* win, int x, int y, int w, int h, uint32_t rgb);
    // Replaces the back buffer by one of w x h (contents copied where both
    // overlap); false when it cannot. Null: the generic buffer in memory.
    bool (*resize_buffer)(PLAT_WINDOW* win, int w, int h);
    void (*sync)(PLAT_WINDOW* win);
    // Asks the window system where the pointer is (client coordinates) and
    // which buttons are held; false when it cannot tell. Used until the
    // first pointer event has told the window itself.
    bool (*query_pointer)(PLAT_WINDOW* win, int* x, int* y, int* buttons);
    // Sounds the window system's bell.
    void (*beep)(PLAT_WINDOW* win);
    // The size limits of the record changed: the window system learns them.
    void (*size_limits)(PLAT_WINDOW* win);
    // The window to stay above (transient_for of the record) changed.
    void (*transient)(PLAT_WINDOW* win);
    // Moves what the window shows in [x0,x1) x [y0,y1) (window coordinates,
    // inside the window) by (dx, dy), the source inside too; false when it
    // cannot (the caller transfers instead). Null: never.
    bool (*scroll)(PLAT_WINDOW* win, int x0, int y0, int x1, int y1, int dx, int dy);
    // A backend that keeps the window image may leave work on it pending
    // (scrolls kept as a row map); this brings the pixels up to date before
    // the image is read or written other than by transfer and scroll. With
    // for_good the image has been handed out and is kept current from now
    // on. Null: nothing is ever pending.
    void (*settle)(PLAT_WINDOW* win, bool for_good);
    // The keep-above request of the record changed.
    void (*keep_above)(PLAT_WINDOW* win);
};

// Brings the window image up to date (see settle above); under the back
// buffer lock.
void plat_window_settle_image(PLAT_WINDOW* win, bool for_good);

extern const PLAT_DISPLAY_BACKEND plat_headless_backend;
#ifdef TROV_HAVE_X11
extern const PLAT_DISPLAY_BACKEND plat_x11_backend;
#endif

// ---- shared between the display modules -----------------------------------
// Windows alive (a snapshot).
std::vector<PLAT_WINDOW*> plat_display_windows();
// Opens the wake pipe of a window (both backends); false on failure.
bool plat_events_open(PLAT_WINDOW* win);
void plat_events_close(PLAT_WINDOW* win);
// Hands an event that arrived from the window system (or the script) to the
// window: keeps the input state, turns a second press into a double click,
// and queues it.
void plat_events_deliver(PLAT_WINDOW* win, PLAT_EVENT ev);

// Event script (events_script.cpp): loads TROVINPUT once (a bad line ends the
// program with exit code 2). Moves the script events that are due into the
// window's queue; returns the milliseconds until the next one (-1: none
// left). *ended tells whether the script ended without "hold".
int plat_script_feed(PLAT_WINDOW* win, bool* ended);
// The program is about to wait for input: a "~N" line of the script next in
// turn gets its time now. Milliseconds until the script's next event, -1
// when this changes nothing.
int plat_script_waiting();
// True when a script is given (TROVINPUT set).
bool plat_script_active();
// Forgets the loaded script (tests that run several scripts in one process).
void plat_script_reset();

// Keys (display_keys.cpp).
// The keysym of an xdotool key name ("F1", "Tab", "adiaeresis", "a", "ä"); false
// when unknown.
bool plat_keysym_from_name(std::string_view name, uint32_t* keysym);
// The virtual key of a keysym (0 when it has none).
int plat_keysym_vk(uint32_t keysym);
// The character a keysym types by itself (Unicode), 0 for none. Keys that
// produce control characters (BackSpace, Tab, Return, Escape) give them.
uint32_t plat_keysym_unicode(uint32_t keysym);
// The modifier bit of a modifier keysym (Shift, Control, Alt, AltGr = Ctrl+Alt),
// 0 for others.
uint32_t plat_keysym_modifier(uint32_t keysym);
// The character event of a key as the classic system gives it: `cp` is what
// the key types without Ctrl; Ctrl alone gives control codes for letters and
// a few signs (127 for BackSpace, 10 for Return), Ctrl+Alt only what a third
// level (AltGr) typed, Alt the plain character (a system character).
// Returns the CP1252 byte, or -1 for no character.
int plat_key_char(uint32_t cp, uint32_t keysym, uint32_t mods, bool level3);
// The headless keyboard: what a key with Shift types without a layout
// (letters upper case, the German signs above the digits).
uint32_t plat_headless_shifted(uint32_t cp);
// Virtual key for a character typed by `text` (letters, digits, umlauts;
// 0 when the character has no key of its own).
int plat_char_vk(uint32_t cp);

// Frames registry (frames.cpp): a headless frame registers and unregisters;
// requests waiting on its socket become events.
void plat_frames_register(PLAT_WINDOW* win);
void plat_frames_unregister(PLAT_WINDOW* win);
void plat_frames_update(PLAT_WINDOW* win); // title changed
int plat_frames_accept(PLAT_WINDOW* win);  // requests taken into the queue
// True when `type` is a request another program may send.
bool plat_frames_request_ok(int type);

// Message boxes (dialog.cpp): the answers of a button set in order, and
// the German label of an answer.
std::vector<int> plat_message_box_buttons(int buttons);
const char* plat_message_box_label(int answer);

#ifdef TROV_HAVE_X11
void plat_x11_close_display();
bool plat_x11_monitors(std::vector<PLAT_MONITOR>& out);
bool plat_x11_work_area(PLAT_MONITOR* out);
// X11 parts the frames and dialog modules use (display_x11.cpp).
std::vector<PLAT_FRAME_INFO> plat_x11_frames_find(const char* const* classes, const char* prefix);
int plat_x11_frame_send(uint64_t id, int type, int command);
int plat_x11_message_box(PLAT_WINDOW* owner, const char* title, const char* text, int buttons,
                         int default_button, bool* shown);
#endif
