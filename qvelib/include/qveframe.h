// The frame window of a program: brought up by the first call that needs it
// (the lazy start), its settings from the program's client strings 1..14
// and the user's registry, its title and timer, its shutdown, and the
// functions around frames: finding and closing other programs' frames, the
// placement and size limits of the own frame and the saving of its
// placement in the registry.
#pragma once
#include <cstdint>

struct PLAT_WINDOW;
struct PLAT_DC;

// A frame of any program of the user, as other programs see it.
typedef uint64_t QVE_HWND;

// ---- Client strings ---------------------------------------------------------
// Each program registers its compiled-in strings 1..14 before the first
// window call: strings[id] for id 1..count-1 (strings[0] is not used; null
// entries are missing strings). A file "<program>.str" beside the program
// may override single strings with lines "<id>=<text>" (CP850; lines
// starting with ';' or '#' are comments). Returns 0.
int QVESetClientStrings(const char* const* strings, int count);
// Sets (text non-null) or removes one string; -1 for an id outside 1..14.
int QVESetClientString(int id, const char* text);

// ---- The frame -------------------------------------------------------------
// Brings the window layer up when it is not yet (frame, palette, back
// buffer, graphics mode 8, mouse), then handles pending window messages.
// Always 1; ends the process with exit code 2 when the frame cannot be made.
int DispatchPXMessage();
// The same pump without the lazy start.
int Pump_Messages();
// Takes the window layer down (the frame is destroyed, its placement saved);
// the next call that needs the window starts it again.
void Shutdown_Window_Layer();
// The frame (null before the start), its window context and the back
// buffer's context.
PLAT_WINDOW* QVEFrameHandle();
PLAT_DC* QVEScreenHandle();
PLAT_DC* QVEBufferHandle();
// The title: client string 2, then " [text]" (text in CP850); non-zero on
// success.
int QVESetFrameTitle(const char* text);
// The frame timer (500 ms): both return the previous interval.
int QVEResetTimer();
int QVESetTimer(int ms);
// The window the frame keeps itself directly above (0: none); the previous
// one.
QVE_HWND SetQVEBaseWindow(QVE_HWND window);
// Keeps the frame above the other windows without moving, sizing or
// activating it (the scene file's "SetWindowTop"); 1, or 0 without frame.
int QVESetWindowTop();
// Shows the text of the calling thread's last system error in a message
// box titled `name` ("GetLastError" for null).
void QVELastErrorMessageBox(const char* name);

// Menu-bar command waiting (-1 none).
extern int MAIN_MENU_COMMAND;

// ---- Other frames ------------------------------------------------------------
// Show modes: 1 hide, 2 maximise, 3 minimise, 4 restore, 5 show, 6 show
// default, 7 show maximised, 8 show minimised, 9 minimised without
// activation, 10 show without activation, 11 normal without activation,
// anything else normal.
//
// The newest frame of this user's programs whose title begins with the
// first `length` characters of `title` (the whole title must match when
// length <= 0); 0 when none or for a null title.
QVE_HWND FindQVEWindow(const char* title, int length);
int ShowQVEWindow(QVE_HWND window, int mode);     // 10000 for 0, else 0
int SetQVEForegroundWindow(QVE_HWND window);      // 10000 for 0, else 0
int CloseQVEWindow(QVE_HWND window);              // 10000 for 0, else 0
// No console window on this system: 0.
int ShowQVEConsole(int mode);
// Makes the folder (system path) the library search folder of the children
// this process starts: it goes in front of LD_LIBRARY_PATH, in place of the
// folder an earlier call put there. 1, or 0 for a null or empty folder.
int SetQVEDllDirectory(const char* directory);

// ---- The own frame's placement and limits ----------------------------------
typedef int (*QVE_CLOSE_FUNCTION)();
typedef int (*QVE_SIZE_FUNCTION)(int width, int height);
// Close function: a result with 0x8000 ends the program with the low 8 bits
// as exit code; any other result refuses the close. Returns the previous.
QVE_CLOSE_FUNCTION QVESetCloseFct(QVE_CLOSE_FUNCTION fct);
// Called after the client size changed (frames that follow the window).
QVE_SIZE_FUNCTION QVESetSizeFct(QVE_SIZE_FUNCTION fct);
int QVESetMinMaxSize(int min_w, int min_h, int max_w, int max_h);
int QVEGetMinMaxSize(int* min_w, int* min_h, int* max_w, int* max_h);
// Recomputes the effective limits; how many of the four changed.
int Clamp_MinMax_Size();
// Position, client size and show state (1 normal, 3 maximised) for the frame
// still to be created; x or y below -99999, sizes <= 0 and show -1 keep the
// defaults.
int QVESetCreateWindowPos(int x, int y, int w, int h, int show);
// The placement as it would be saved: 0, or 1 with all -1 without frame.
int QVEGetCreateWindowPos(int* x, int* y, int* w, int* h, int* show);
// Saves the placement under the value named by client string 14: 1 or 0.
int QVESaveCreateWindowPos();
// The same, at most once per frame, under the name stored at its creation.
int SavePXWindowPlacement();
// Moves and sizes the frame (client size w x h); a changed size reaches the
// window procedure at once, as a size the user dragged does.
int QVESetWindowPos(int x, int y, int w, int h);
int QVEGetWindowPos(int* x, int* y, int* w, int* h);
int QVEGetWorkArea(int* left, int* top, int* width, int* height);
