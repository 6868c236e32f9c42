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
//
// The event script (TROVINPUT, headless backend). A text file in UTF-8, one
// event per line; blank lines and lines starting with '#' are skipped. A line
// may start with a time: "+N" waits N milliseconds after the previous line,
// "@N" waits until N milliseconds after the script was opened (a time that
// has passed already means at once), "~N" waits N milliseconds after the
// program, having taken the events before, next waits for input (what the
// previous event started, a sheet opening on a slow machine, is done; the
// times of the lines after it move with it). Then a command and its
// arguments:
//   key K1 [K2 ...]       keys as xdotool names them, each with modifiers
//                         joined by '+': "F1", "Up", "shift+Tab", "ctrl+a",
//                         "alt+a", "Return", "adiaeresis", "ä". Each key gives
//                         KEY_DOWN, its CHAR (when it types one) and KEY_UP,
//                         inside KEY_DOWN/KEY_UP of its modifiers
//                         (ctrl/control, shift, alt, altgr = Ctrl+Alt, super)
//   keydown K / keyup K   one half of a key (modifiers stay held until keyup)
//   text T                the rest of the line, character by character
//                         (CP1252 characters; letters with their keys)
//   move X Y              pointer to client position (X, Y)
//   leave X Y             the pointer leaves the window, to (X, Y) outside
//   press B [X Y]         button B = left|right|middle (or 1|2|3 as xdotool:
//   release B [X Y]       1 left, 2 middle, 3 right), at the pointer or (X, Y)
//   click B [X Y]         press and release
//   dblclick B [X Y]      two clicks: the second press is the DOUBLE_CLICK
//   wheel N [X Y]         wheel amount N (120 per notch, + away from the user)
//   close | quit | raise | minimize | restore | shutdown
//   syscommand N          a system command (e.g. 10000)
//   resize W H            new client size
//   screenshot [FILE]     write TROVSCREENSHOT (or FILE) now
//   hold                  after the last line, keep waiting (other programs
//                         may still send requests) instead of ending
// A line that cannot be read stops the program: a German message naming the
// file and the line on stderr, exit code 2. Without TROVINPUT nothing comes
// from a script and waits end only by time, wake-up or requests.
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
    PLAT_EV_DOUBLE_CLICK, // button, x, y, mods: a second press of the same button within
                          // 500 ms and 4 px of the first comes as this in place of its
                          // BUTTON_DOWN (synthesised on both backends); its release follows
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
    PLAT_EV_LEAVE,        // x, y, mods: the pointer left the window, now at (x, y)
};

enum PLAT_MODS : uint32_t {
    PLAT_MOD_SHIFT = 1,
    PLAT_MOD_CTRL = 2,
    PLAT_MOD_ALT = 4, // AltGr counts as Ctrl+Alt
    PLAT_MOD_CAPS = 8,
    PLAT_MOD_NUM = 16,
};

enum PLAT_BUTTON { PLAT_BUTTON_LEFT = 1, PLAT_BUTTON_RIGHT = 2, PLAT_BUTTON_MIDDLE = 3 };

// Virtual-key numbers (the classic PC numbering the key tables are built on).
enum PLAT_VK {
    PLAT_VK_BACK = 0x08, PLAT_VK_TAB = 0x09, PLAT_VK_CLEAR = 0x0C, PLAT_VK_RETURN = 0x0D,
    PLAT_VK_SHIFT = 0x10, PLAT_VK_CONTROL = 0x11, PLAT_VK_MENU = 0x12, PLAT_VK_PAUSE = 0x13,
    PLAT_VK_CAPITAL = 0x14, PLAT_VK_ESCAPE = 0x1B, PLAT_VK_SPACE = 0x20, PLAT_VK_PRIOR = 0x21,
    PLAT_VK_NEXT = 0x22, PLAT_VK_END = 0x23, PLAT_VK_HOME = 0x24, PLAT_VK_LEFT = 0x25,
    PLAT_VK_UP = 0x26, PLAT_VK_RIGHT = 0x27, PLAT_VK_DOWN = 0x28, PLAT_VK_SNAPSHOT = 0x2C,
    PLAT_VK_INSERT = 0x2D, PLAT_VK_DELETE = 0x2E, PLAT_VK_HELP = 0x2F,
    PLAT_VK_0 = 0x30, PLAT_VK_A = 0x41, PLAT_VK_LWIN = 0x5B, PLAT_VK_RWIN = 0x5C,
    PLAT_VK_APPS = 0x5D, PLAT_VK_NUMPAD0 = 0x60, PLAT_VK_MULTIPLY = 0x6A, PLAT_VK_ADD = 0x6B,
    PLAT_VK_SEPARATOR = 0x6C, PLAT_VK_SUBTRACT = 0x6D, PLAT_VK_DECIMAL = 0x6E,
    PLAT_VK_DIVIDE = 0x6F, PLAT_VK_F1 = 0x70, PLAT_VK_F24 = 0x87, PLAT_VK_NUMLOCK = 0x90,
    PLAT_VK_SCROLL = 0x91,
    PLAT_VK_OEM_1 = 0xBA, PLAT_VK_OEM_PLUS = 0xBB, PLAT_VK_OEM_COMMA = 0xBC,
    PLAT_VK_OEM_MINUS = 0xBD, PLAT_VK_OEM_PERIOD = 0xBE, PLAT_VK_OEM_2 = 0xBF,
    PLAT_VK_OEM_3 = 0xC0, PLAT_VK_OEM_4 = 0xDB, PLAT_VK_OEM_5 = 0xDC, PLAT_VK_OEM_6 = 0xDD,
    PLAT_VK_OEM_7 = 0xDE, PLAT_VK_OEM_102 = 0xE2,
};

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
// Appends an event to the window's own queue (behind what is waiting).
void plat_events_post(PLAT_WINDOW* win, const PLAT_EVENT* ev);
// How many events wait in the window's own queue (posted, put back, or
// read from the window system but not yet handed out).
int plat_events_waiting(PLAT_WINDOW* win);
// Wakes a waiting plat_events_next of the window from any thread (it
// returns a PLAT_EV_WAKE event). Safe from a signal handler.
void plat_events_wake(PLAT_WINDOW* win);
// One more descriptor a wait of the window sleeps on, once: when it turns
// readable, plat_events_next returns a PLAT_EV_WAKE (after what is queued)
// and watches it no longer, so that a descriptor that stays readable (an
// ended child's) cannot make later waits spin. -1 ends the watch. The
// caller keeps the descriptor and closes it after ending the watch.
void plat_events_watch(PLAT_WINDOW* win, int fd);
// The program waits for other work (a child, a script) and takes no input
// meanwhile: while the count is above zero a "~" line of the event script
// does not get its time, so that it is not spent on a wait that drops it.
// Calls pair: true before such a wait, false after it.
void plat_events_busy(bool on);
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
