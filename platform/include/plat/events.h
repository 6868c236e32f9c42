// Input and window-system requests as the window library receives them, on
// either backend: X11 translates its events into these records; the headless
// backend reads them from the event script named by TROVINPUT. Waiting never
// spins: it blocks (poll on the X socket and a wake pipe) until an event, a
// wake-up from another thread, or the deadline.
//
// Keys carry virtual-key numbers in the classic PC numbering (letters 'A'..'Z'
// = 0x41.., digits 0x30.., F1 = 0x70, arrows 0x25..0x28, ...), so that the
// library's key tables work the same on every backend. Characters arrive
// separately as PLAT_EV_CHAR in code page 1252 (the library turns them into
// CP850 itself).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PLAT_WINDOW;

enum PLAT_EVENT_TYPE {
    PLAT_EV_NONE = 0,
    PLAT_EV_KEY_DOWN,     // key, mods, repeat
    PLAT_EV_KEY_UP,       // key, mods
    PLAT_EV_CHAR,         // ch (CP1252 byte), mods; after its KEY_DOWN
    PLAT_EV_BUTTON_DOWN,  // button, x, y, mods (client coordinates)
    PLAT_EV_BUTTON_UP,    // button, x, y, mods
    PLAT_EV_DOUBLE_CLICK, // button, x, y, mods: second press within 500 ms and 4 px (synthesised)
    PLAT_EV_MOTION,       // x, y, mods
    PLAT_EV_WHEEL,        // wheel (+120 away from the user, -120 towards), x, y, mods
    PLAT_EV_CLOSE,        // the user or another program asks the frame to close
    PLAT_EV_QUIT,         // another program asks the frame's loop to end
    PLAT_EV_SYSCOMMAND,   // command (e.g. 10000..10003 copy/print screen), from menu or another program
    PLAT_EV_RESIZE,       // width, height: new client size
    PLAT_EV_MOVE,         // x, y: new position of the client area on the virtual screen
    PLAT_EV_EXPOSE,       // x, y, width, height: part of the client to show again
    PLAT_EV_FOCUS_IN,
    PLAT_EV_FOCUS_OUT,
    PLAT_EV_MINIMIZE,
    PLAT_EV_RESTORE,
    PLAT_EV_RAISE,        // another program asks to bring the frame to the front
    PLAT_EV_SHUTDOWN,     // the session ends (log-off): end in order
    PLAT_EV_SCREENSHOT,   // event script only: write TROVSCREENSHOT (or `text`) now
    PLAT_EV_WAKE,         // plat_events_wake from another thread
};

enum PLAT_MODS : uint32_t {
    PLAT_MOD_SHIFT = 1,
    PLAT_MOD_CTRL = 2,
    PLAT_MOD_ALT = 4, // AltGr counts as Ctrl+Alt
    PLAT_MOD_CAPS = 8,
    PLAT_MOD_NUM = 16,
};

enum PLAT_BUTTON { PLAT_BUTTON_LEFT = 1, PLAT_BUTTON_RIGHT = 2, PLAT_BUTTON_MIDDLE = 3 };

struct PLAT_EVENT {
    int type = PLAT_EV_NONE;
    int key = 0;        // virtual-key number
    int ch = 0;         // CP1252 byte of a character event
    uint32_t mods = 0;  // PLAT_MOD_* held at the time of the event
    bool repeat = false;
    int button = 0;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int wheel = 0;
    int command = 0;
    uint64_t time_ms = 0; // plat_clock_ms() when it arrived
    std::string text;     // screenshot file of PLAT_EV_SCREENSHOT, else empty
};

// Waits at most timeout_ms (-1: no limit, 0: only look) for the next event of
// the window. 1 and the event; 0 on time-out; -1 when the window is gone or
// the event script has ended and nothing more can come. A line of the event
// script that cannot be read stops the run: a German message naming file
// and line on stderr, exit code 2.
int plat_events_next(PLAT_WINDOW* win, PLAT_EVENT* ev, int timeout_ms);
// Puts an event back in front (the library peeks).
void plat_events_unget(PLAT_WINDOW* win, const PLAT_EVENT* ev);
// Wakes a waiting plat_events_next of the window from any thread (it
// returns a PLAT_EV_WAKE event). Safe from a signal handler.
void plat_events_wake(PLAT_WINDOW* win);
// The pointer position in client coordinates and the buttons held
// (bit 0 left, bit 1 right, bit 2 middle); false when unknown.
bool plat_pointer_state(PLAT_WINDOW* win, int* x, int* y, int* buttons);
// The modifier keys held now (PLAT_MOD_*), and whether a key is down now.
uint32_t plat_key_mods(PLAT_WINDOW* win);
bool plat_key_down(PLAT_WINDOW* win, int key);

// ---- Frames of all programs of this user -----------------------------------
// Every frame window is registered per user while it lives (X11: top-level
// window with WM_CLASS, _NET_WM_PID and _NET_WM_NAME; headless: an entry in a
// per-user runtime folder with a private request socket), so that programs
// find each other's frames by class and title and send them requests, on
// either backend.
struct PLAT_FRAME_INFO {
    uint64_t id = 0;    // window id (X11) or frame number (headless)
    int pid = 0;        // the owning process
    std::string wclass; // window class
    std::string title;  // CP850
};
// Frames of processes of the calling user whose class is one of `classes`
// (null-terminated list; null: any) and whose title starts with `prefix`
// (case as written; null or "": any). Most recently created first.
std::vector<PLAT_FRAME_INFO> plat_frames_find(const char* const* classes, const char* prefix);
// Sends a request to a frame: PLAT_EV_CLOSE, PLAT_EV_QUIT, PLAT_EV_RAISE,
// PLAT_EV_SYSCOMMAND (with command), PLAT_EV_MINIMIZE, PLAT_EV_RESTORE.
// 0, or -1 when the frame is gone or not ours.
int plat_frame_send(uint64_t id, int type, int command = 0);
// The frame id of one of our windows (what other programs see).
uint64_t plat_window_frame_id(PLAT_WINDOW* win);
