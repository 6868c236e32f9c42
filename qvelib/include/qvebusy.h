// Busy indicators: seven small raised squares with a dot circling a centre
// dot, turned into a sunken square with a check mark when the work is done;
// one busy scale (a sunken bar filled from the left). Work loops call
// Show_Busy as often as they like: the dot moves only when the step
// interval (0.2 s at load) has passed. Indices outside 0 .. 6 do nothing.
#pragma once
#include "qvepx.h"

// Fields in order (int32 each).
struct BUSY_BUTTON {
    int x, y;     // centre
    int state;    // 0 drawn, 1 running, 2 done
    int position; // dot position 0 .. 11, 0 at the top, clockwise
    int total;    // count of the scale (0 none)
    int reserved;
    int ignore;
    int next;     // clock time of the next step (ms)
};

void Set_Busy_Button_TimeDelay(double seconds);
void Set_Ignore_State_of_Busy_Button(int index, int flag);
// The five first values are not used (callers pass their sheet colours);
// the faces and edges come from the colour scheme.
void Set_Busy_Button_Colours(PX_COLOR, PX_COLOR, PX_COLOR, PX_COLOR, PX_COLOR, PX_COLOR dot,
                             PX_COLOR check);
// Centre (x + 10, y + 10); an ignored indicator returns its flag unchanged.
int Draw_Busy(int index, int x, int y);
void Init_Busy(int index, int total);
void Show_Busy(int index, int count);
void Exit_Busy(int index);
void Init_Busy_Scale(int x0, int y0, int x1, int y1);
void Draw_Busy_Scale(int count, int total);
// Waits (without handling window messages) and returns the milliseconds
// that passed: at least seconds * 1000.
int Wait_Seconds(double seconds);
// The record of an indicator (null outside 0 .. 6).
const BUSY_BUTTON* Busy_Button(int index);
