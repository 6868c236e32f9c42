// Busy displays and small screen utilities of the tool programs: a picture
// animation drawn by a thread of its own, a sand clock stepped by the
// working loop, six progress bars, a remembered screen box, a zoom
// rectangle, a rubber-band rectangle, a pick test for line segments, a
// picture sheet with an OK button and a question asked on a typed key.
#pragma once
#include "qvepx.h"

// ---- Animation --------------------------------------------------------------
// The twelve 84 x 84 frames of "Anima2.bmp" at (x, y), a new one every
// 100 ms, drawn by a thread while the caller works without drawing. A
// negative x or y centres the square. One animation at a time: a second
// start while one runs does nothing.
void Start_Animation(int x, int y);
// Ends the animation after its current frame and puts the screen under the
// square back; returns once the thread has ended.
void Stop_Animation();
// 1 while an animation runs.
int Animation_Running();
// The same animation under the package service's names (centred at
// NPIXEL_X / 2 - 41, NPIXEL_Y / 2 - 41 for a negative coordinate).
inline void Start_Busy_Animation(int x, int y) { Start_Animation(x, y); }
inline void Stop_Busy_Animation() { Stop_Animation(); }

// ---- Sand clock ---------------------------------------------------------------
// Frame 0 of "animsandclock.bmp" at (x, y) in a 32 x 62 box filled with
// the background; the first step is due at once. Shares the deadline of
// Set_Timeout.
void Start_Sand_Clock(int x, int y, PX_COLOR background);
// Draws the next frame when the deadline has passed (then 50 ms later).
void Step_Sand_Clock();

// ---- Progress bars ------------------------------------------------------------
// Six slots 0 .. 5. A bar is 8 rows high (y .. y + 7) and `width` pixels
// wide inside a black top/left and a light bottom/right edge; a boxed bar
// stands in a raised box whose screen was saved (one boxed bar at a time:
// a boxed request while the box is taken opens the bar without its box).
struct PROGRESS_BAR {
    int in_use;
    int x, y, width;
    int boxed;
    int filled;   // pixels of the width filled, 0 .. width
    double delay; // seconds waited after each visible change
};
// The lowest free slot, drawn empty; -1 when all six are in use.
int Create_Progress_Bar(int x, int y, int width, int save_screen);
// Fills to trunc(fraction * width), limited to 0 .. width, drawing only the
// change. Bad or free slots are ignored (as by the two below).
void Set_Progress(int slot, double fraction);
void Set_Progress_Delay(int slot, double seconds);
// A boxed bar gives back the saved screen; an unboxed one is erased one
// pixel around with the sheet background.
void Remove_Progress_Bar(int slot);
// The same bars under the shared program library's names.
int Open_Progress_Bar(int x, int y, int width, int boxed);
void Set_Progress_Bar(int slot, double fraction);
void Close_Progress_Bar(int slot);
// The slot's record (null outside 0 .. 5).
const PROGRESS_BAR* Progress_Bar(int slot);

// ---- Screen box ---------------------------------------------------------------
// Remembers the box, saves the screen under it and fills it with the sheet
// background; Restore_Screen_Box puts the screen back (once).
void Clear_Screen_Box(int x1, int y1, int x2, int y2);
void Restore_Screen_Box();

// ---- Zoom and rubber rectangle -------------------------------------------------
// Steps and delay (ms) of Animate_Zoom; negative steps: 10 steps of 15 ms.
void Set_Zoom_Animation(int steps, int delay_ms);
// A rectangle moving from the first box to the second (exclusive-or, so
// the screen is as before afterwards).
void Animate_Zoom(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
// While the left button is held, a rectangle from (x, y) to the mouse; the
// last mouse position goes to out_x, out_y.
void Drag_Rubber_Rectangle(int x, int y, int* out_x, int* out_y);

// ---- Pick test -------------------------------------------------------------------
void Set_Pick_Tolerance(int pixels); // default 3
int Get_Pick_Tolerance();
// 1 when (px, py) lies within the tolerance of the segment (a segment of
// length 0 never matches).
int Point_Near_Segment(int x1, int y1, int x2, int y2, int px, int py);

// ---- Sheets --------------------------------------------------------------------------
// Resets a button of the current sheet: its frame and action state (0);
// with coloured the coloured single-button layout; a comment when given.
void Reset_Sheet_Button(int button, int coloured, const char* comment);
// ---- Picture sheet and key question -------------------------------------------
// The picture file (width x height pixels) centred in a modal sheet with
// the title and one OK button; returns when the sheet is closed.
void Show_Picture_Sheet(const char* title, const char* picture, int width, int height);
// Reads every typed key; when `key` is among them asks the question with
// yes/no: 1 yes, 0 no; -1 when the key was not typed.
int Ask_On_Key(const char* question, int key);
