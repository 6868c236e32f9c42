// Inside the window layer: the frame settings, the screen geometry, the
// input records the window procedure fills and the helpers the frame,
// message, keyboard, mouse and placement modules share. Not for programs.
#pragma once
#include "screen_int.h"
#include "plat/events.h"
#include "qveframe.h"
#include "qvekeys.h"
#include "qvemouse.h"

#include <cstdint>

// Window style bits of the frame kinds (the classic numbering, so that the
// settings read like the ones the programs were written for).
enum : uint32_t {
    FS_POPUP = 0x80000000u,
    FS_CHILD = 0x40000000u,
    FS_CLIPCHILDREN = 0x02000000u,
    FS_MAXIMIZE = 0x01000000u,
    FS_CAPTION = 0x00C00000u,
    FS_VSCROLL = 0x00200000u,
    FS_HSCROLL = 0x00100000u,
    FS_SYSMENU = 0x00080000u,
    FS_THICKFRAME = 0x00040000u,
    FS_MINIMIZEBOX = 0x00020000u,
    FS_MAXIMIZEBOX = 0x00010000u,
};
enum : uint32_t { FCS_NOCLOSE = 0x200 };

// Frame flags (client string 13).
enum {
    FF_CLOSE_ON = 0x1,
    FF_CLOSE_OFF = 0x2,
    FF_FOLLOW = 0x4,
    FF_AT_MOUSE = 0x8,
    FF_MENU = 0x100,
    FF_MOVE_STYLE = 0x1000,
};

constexpr int FRAME_POS_NONE = -100000;
inline bool frame_pos_given(int v) { return v >= -99999; }

struct FRAME_TYPE {
    int kind;
    int flags;
    const char* class_name;
    char title[256];
    uint32_t style;
    uint32_t embedded_style;
    int x, y;
    int width, height;
    uint64_t parent;
    int menu;
    int instance;
    int creation_data;
    uint32_t class_style;
    int icon;
    int background;
    int show; // 1 normal, 3 maximised
    char background_picture[256];
};
extern FRAME_TYPE Frame_Types[5];
extern FRAME_TYPE* Frame_Type;
// Puts the five records back to their load values (tests, restart).
void Reset_Frame_Types();

struct FRAME_GEOMETRY {
    // monitor extents
    int mon_max_w, mon_max_h, mon_left, mon_top, mon_right, mon_bottom;
    // primary work area
    int prim_x, prim_y, prim_w, prim_h;
    // frame work area and its offset inside its monitor
    int work_x, work_y, work_w, work_h, work_off_x, work_off_y;
    int buf_w, buf_h;
    int fit_w, fit_h;             // largest fitting client size
    int fit_outer_w, fit_outer_h; // largest outer size
    int client_w, client_h;
    int scroll_x, scroll_y;
    bool embedded;
};
extern FRAME_GEOMETRY FrameGeo;

// Window-layer state 0..3 and its guards.
extern int Frame_State;
extern int Frame_Shutdown_Guard;

// ---- client strings -------------------------------------------------------
// The client program's string `id` (1..14) into buf (size bytes, at most
// size - 1 characters): its length, 0 when missing.
int Load_Client_String(int id, char* buf, int size);

// ---- messages -------------------------------------------------------------
// The message record of the window procedure: what the window system's
// messages carried, in our own form.
enum PX_MSG_TYPE {
    PXM_NONE = 0,
    PXM_PAINT,        // x, y, w, h (client rectangle)
    PXM_MOVE,         // x, y
    PXM_SIZE,         // size_type, w, h
    PXM_ACTIVATE,     // active (0/1)
    PXM_GETMINMAXINFO,
    PXM_CLOSE,
    PXM_QUIT,
    PXM_KEYDOWN,      // vk, repeat, alt
    PXM_SYSKEYDOWN,
    PXM_KEYUP,
    PXM_SYSKEYUP,
    PXM_CHAR,         // ch (CP1252), repeat, alt
    PXM_SYSCHAR,
    PXM_LBUTTONDOWN,  // x, y (client), mods
    PXM_LBUTTONUP,
    PXM_LBUTTONDBLCLK,
    PXM_RBUTTONDOWN,
    PXM_RBUTTONUP,
    PXM_MBUTTONDOWN,
    PXM_MBUTTONUP,
    PXM_MOUSEMOVE,    // x, y
    PXM_MOUSELEAVE,
    PXM_MOUSEWHEEL,   // wheel
    PXM_COMMAND,      // command, notify
    PXM_SYSCOMMAND,   // command
    PXM_HSCROLL,      // code, pos
    PXM_VSCROLL,
    PXM_TIMER,
};
enum { PX_SIZE_RESTORED = 0, PX_SIZE_MINIMIZED = 1, PX_SIZE_MAXIMIZED = 2 };
enum { PX_SB_LINEUP = 0, PX_SB_LINEDOWN, PX_SB_PAGEUP, PX_SB_PAGEDOWN, PX_SB_THUMBPOSITION,
       PX_SB_THUMBTRACK, PX_SB_TOP, PX_SB_BOTTOM };

struct PX_MSG {
    int type = PXM_NONE;
    int vk = 0;
    int ch = 0;
    int repeat = 1;
    int alt = 0; // the Alt key was held (the context bit of the key messages)
    uint32_t mods = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int size_type = 0;
    int active = 0;
    int wheel = 0;
    int command = 0, notify = 0;
    int code = 0, pos = 0;
    uint64_t time = 0;
};

// The window procedure of every frame kind: 0 when handled, otherwise the
// default handling's result (1 when the message went to default).
int PXWindowProc(PLAT_WINDOW* win, const PX_MSG* msg);
// Queues a message for the frame's own message loop (in front of the window
// system's events, in the order posted).
void Post_PX_Message(const PX_MSG* msg);
// Turns a window-system event into a message record; false for events that
// carry none (wake-ups) or that the pump handles itself.
bool Translate_Event(const PLAT_EVENT* ev, PX_MSG* msg);
// One message for the frame: posted ones first, then the window system's,
// then the frame timer when it is due. Waits at most timeout_ms (-1: no
// limit). 1 message handled, 0 none, -1 the message loop has ended.
int Wait_PX_Message(int timeout_ms);
// Handles the frame timer when its tick is due.
void Frame_Timer_Check();
// The message loop ended (a quit request, or the event script ran out).
extern bool Frame_Loop_Ended;

// ---- input records (filled by the window procedure) ------------------------
struct MOUSE_BUTTON_COUNTER {
    int release_count, release_x, release_y;
    int press_count, press_x, press_y;
};
// 0 left, 1 middle, 2 right.
extern MOUSE_BUTTON_COUNTER Mouse_Counters[3];

struct MOUSE_EVENT {
    int buttons, x, y, double_click, wheel;
    uint64_t time;
};
struct MOUSE_QUEUE {
    MOUSE_EVENT ev[64];
    int read, write, count;
};
extern MOUSE_QUEUE Mouse_Queue;
void Mouse_Queue_Put(int buttons, int x, int y, int dbl, int wheel);

struct MOUSE_STATE {
    uint16_t buttons;
    int x, y;
    int scroll_x, scroll_y; // at the last activation
};
extern MOUSE_STATE Mouse_State;

struct KEY_RING {
    int word[32], vk[32], mask[32];
    int read, write, count;
};
extern KEY_RING Key_Ring;
extern uint16_t Key_Mask;
extern int Key_Skip_Char;
// Appends a key n times; a full ring drops it (the window system's beep).
void Put_Key(int word, int vk, int mask, int n);

// Key translation tables: plain, Shift, Ctrl, Alt (AltGr), second Alt.
extern const int16_t* const Key_Tables[5];

// Mouse-layer state the window procedure reads.
extern int Mouse_Initialised;
extern int Wheel_Remainder;
int Wheel_Divisor();
int Key_Message_Dispatch(const PX_MSG* m);
int Mouse_Message_Dispatch(const PX_MSG* m);
// When the frame timer's next tick is due (plat_clock_ms), 0 when off.
uint64_t Frame_Timer_Due();
extern int Wheel_Reporting;
extern int Ctrl_Double_Click;
extern int Popup_Command;
// Chooses and sets the window system's cursor for the current state.
void Update_Mouse_Cursor();
// Restores the cursor that was current before the library set its own.
void Restore_Saved_Cursor();
// The mouse range: x0, x1 (exclusive), y0, y1 (exclusive).
void Mouse_Range(int* x0, int* x1, int* y0, int* y1);
// Marks the mouse not initialised, visibility and show counter 0, arrow.
void Mouse_Forget();
// The child-process wait of the process functions shows the wait cursor.
extern int Waiting_For_Child;

// ---- frame state the procedure reads -----------------------------------
extern bool Frame_Active;       // the frame has the input focus
extern bool Frame_Maximized;    // last size notification was the maximised one
extern bool Frame_Placement_Valid;
extern int Frame_Placement[4];  // normal rectangle x, y, w, h (relative to the work offset)
extern bool Frame_Drawn;        // the back buffer has been drawn
// Effective size limits (1.115); -1 before the first clamp.
extern int Min_Screen_W, Min_Screen_H, Max_Screen_W, Max_Screen_H;
int Clamp_MinMax_Size();
// Tells the window system the effective limits (menu bar included), so
// that the user's resizing keeps to them.
void Apply_Size_Limits();
// Size rule after the client size changed (previous size given).
void Apply_Client_Size(int prev_w, int prev_h);
// The menu bar's height in the client (0 without a menu bar).
int Frame_Menu_Height();
// The menu bar's strip: its height (0 without a bar or window), painting
// it (expose), a press on it at window x (opens the item's drop-down), and
// whether a drop-down of it is open.
int Menu_Bar_Height();
void Paint_Menu_Bar();
void Menu_Bar_Press(int x);
// Alt pressed and let go alone: the bar is worked from the keyboard (or left
// again when it is).
void Menu_Bar_Alt();
bool Menu_Bar_Tracking();
// The close and size functions registered through the placement module.
typedef int (*QVE_CLOSE_FCT)();
typedef int (*QVE_SIZE_FCT)(int, int);
extern QVE_CLOSE_FCT Frame_Close_Fct;
extern QVE_SIZE_FCT Frame_Size_Fct;
// The create position of QVESetCreateWindowPos.
extern int Create_Pos[5];
// Ends the process in order: placement saved, children ended, window
// layer down, exit code.
[[noreturn]] void Frame_End_Process(int code);
// Loader-notification depth: non-zero while the library's load or unload
// work runs; the frame window is then not destroyed (the display may be
// closed already).
extern int Loader_Depth;
// The library's last work in a process (process end or last unload): the
// window layer shut down, or only the children ended when it is down.
void Library_Last_Detach();
// A frame that has its window but no back buffer yet taken down (timer off,
// placement saved, window destroyed unless Loader_Depth), layer in state 0.
void Take_Down_Frame_Window();
// A frame window for a child to be passed (QVESpawnv's 0x100000 when the
// program has none): 0, -3 (layer not in its initial state, class not
// registered) or -4 (window not created; the layer is back in state 0).
int Create_Temporary_Frame();
// The name of the placement value (client string 14) stored at creation.
extern char Frame_Placement_Name[30];
// Work area of the monitor nearest to a rectangle (x, y, w, h): true and
// the monitor and its work area.
bool Nearest_Monitor(int x, int y, int w, int h, PLAT_MONITOR* mon);

// ---- calls into parts of the library built elsewhere ----------------------
// (Weak: until the module that defines one is linked in, the call is left out.)
void Terminate_All_Worker() __attribute__((weak));
int Worker_Started() __attribute__((weak));
// A stop asked through the stop pipe ends the program from the frame's thread.
void Check_Stop_Request() __attribute__((weak));
int Set_Move_Win_Style(int on) __attribute__((weak));
int Copy_Rect_To_Clipboard(int x0, int y0, int x1, int y1) __attribute__((weak));
int Print_Window_Contents(int x0, int y0, int x1, int y1) __attribute__((weak));
extern int Main_Menu_Entries __attribute__((weak));
