// The pocket calculator: the separate calculator program when the desk's
// shared block exists (its window raised, or the program started),
// otherwise a calculator sheet of the library over the screen. And the
// link through which the number field being edited exchanges its value
// with the calculator program (bytes 0 .. 27 of the shared block, both
// sides polling).
#pragma once
#include "qvemenu.h"

// The calculator's value between calls.
extern double CALC_MEM;

int Calculator();
int Set_Calculator_Position(int left, int top);
int Set_Calc_Sheet_Screen_Base(int x0, int y0, int x1, int y1);
int Set_Calculator_Colours(int face, int edge_a, int edge_b, int label_up, int label_down,
                           int face_up, int face_down, int face_typing);
int Set_Calculator_Shadow(int dx, int dy, int colour, int pattern);
QVE_MENUE* Set_Calculator_Menue(QVE_MENUE* menu);
int ReSet_Calculator_Call_Allways_Flag(int flag);

// ---- The link in the shared block ---------------------------------------------------
// Offsets: 0 calculator window, 4 active, 8 message, 12 owner, 20 value.
constexpr int CALC_LINK_WINDOW = 0;
constexpr int CALC_LINK_ACTIVE = 4;
constexpr int CALC_LINK_MESSAGE = 8;
constexpr int CALC_LINK_OWNER = 12;
constexpr int CALC_LINK_VALUE = 20;
int Activate_Calculators_Communication_Mode();
void DeActivate_Calculators_Communication_Mode();
int Inquire_Calculators_Message();
void Send_Value_to_Calculator(double value);
void Get_Value_from_Calculator(double* value);
