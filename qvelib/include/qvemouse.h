// The mouse in the manner of a DOS mouse driver, and the client event API
// on top of mouse and keyboard: Get_Mouse_Event with the mouse globals,
// Wait_For_DoubleClick and GetQVEMessage.
#pragma once

// ---- Mouse globals (written by Get_Mouse_Event) ------------------------------
extern int M_LEFT, M_RIGHT, M_MIDDLE, M_XPOS, M_YPOS, M_SCROLL, DOUBLE_CLICK;

// ---- Event record and flags of GetQVEMessage ----------------------------------
struct QVE_MESSAGE {
    int left, right, x, y, double_click, key, timeout, wheel, extended, middle;
};
enum QVE_EVENT_FLAGS : unsigned {
    QVE_LEFT_UP = 0x1,
    QVE_LEFT_DOWN = 0x2,
    QVE_RIGHT_UP = 0x4,
    QVE_RIGHT_DOWN = 0x8,
    QVE_DOUBLE_CLICK = 0x10,
    QVE_MOVE = 0x20,
    QVE_LEFT_CHANGE = 0x100,
    QVE_MIDDLE_UP = 0x200,
    QVE_MIDDLE_DOWN = 0x400,
    QVE_MIDDLE_CHANGE = 0x800,
    QVE_RIGHT_CHANGE = 0x2000,
    QVE_WHEEL = 0x4000,
    QVE_MOUSE = 0x8000,
    QVE_KEY = 0x10000,
    QVE_KEY_REMOVE = 0x20000,
    QVE_KEY_FOUND = 0x80000,
    QVE_EXTENDED_KEYS = 0x100000,
    QVE_MENU_COMMAND = 0x20000000,
    QVE_TIMEOUT = 0x40000000,
    QVE_LOOP_ENDED = 0x80000000u,
};

// ---- Mouse interface -------------------------------------------------------------
int msInit();
void msTerm();
int msStat(int* x, int* y);
int msStatScroll(int* x, int* y, int* wheel);
int msResetStat();
void msStCu(int x, int y);
void msStCu_forced(int x, int y);
// 1 while the pointer stands where the program last put it (msStCu, also a
// sheet or menu putting it back on closing) and the user has neither moved
// it nor pressed a button since; 0 otherwise.
int Mouse_Rests_Where_Placed();
int Get_msStCu_Mode();
int Set_msStCu_Mode(int mode);
int Reset_msStCu_Mode();
int Temporary_Forbidden_msStCu_Mode();
int msGtPr(int button, int* count, int* x, int* y);
int msGtRl(int button, int* count, int* x, int* y);
int msStAx(int low, int high);
int msStAy(int low, int high);
void msRdCn(int* h, int* v);
int msCond(int x0, int y0, int x1, int y1);
int msVisi(int v);
void msGrCu(int hot_x, int hot_y, const unsigned short* words);
void setMouseCursor(int number);
int currentMouseCursor();
int msBfSz();
void msSave(void* buffer);
void msStor();
void msTxCu();
void msLpOn();
void msLpOf();
void msStRt();
void msThrH();
int msShCu();
// The two mouse-cursor counters as one word, for saving and restoring them
// together: the show count of msShCu/msHdCu in the lower 16 bits, the
// visibility of msVisi in the upper 16 bits.
int Get_Mouse_Cursor_Counters();
void Set_Mouse_Cursor_Counters(int word);
int msHdCu();

// Wheel and options: each setter returns the previous value.
int msGetMouseWheelDelta();
int msSetMouseWheelDelta(int n);
int msResetMouseWheel();
int msGetMouseWheelActivity();
int msSetMouseWheelActivity(int on);
int msGetMouseCntrlLeftDblClickActivity();
int msSetMouseCntrlLeftDblClickActivity(int on);
int msGetMouseShiftLeftScrollActivity();
int msSetMouseShiftLeftScrollActivity(int on);
int Reset_MouseWheel();
int Get_MouseWheel_Delta();
int Set_MouseWheel_Delta(int n);
int Get_MouseWheel_Activity();
int Set_MouseWheel_Activity(int on);

// ---- Client event API ----------------------------------------------------------
typedef void (*QVE_HOOK_FCT)();
int Get_Mouse_Event();
void UnGet_Mouse_Event();
int Wait_For_DoubleClick();
int Config_Mouse_Event(double value, int swap);
QVE_HOOK_FCT Define_Call_Allways_Function(QVE_HOOK_FCT fn);
int Activate_Call_Allways_Function(int on);
int Inquire_Call_Allways_Switch();
QVE_HOOK_FCT Put_Signal_Response_to_Event_Loop(int* word, QVE_HOOK_FCT fn);
// The session ends (log-off, shut-down): with a response set, the event
// pump calls it in place of the library's own quit path (the program saves
// and ends in order); null gives the quit path back.
QVE_HOOK_FCT Put_Session_End_Response(QVE_HOOK_FCT fn);
QVE_HOOK_FCT Session_End_Response();
typedef void (*QVE_SCREEN_CARE_FCT)(void*);
void* Define_Screen_Care_Function(QVE_SCREEN_CARE_FCT fn, void* parameter);
int Activate_Screen_Care_Function(int on);
void Reset_Screen_Care_Intervall();
QVE_MESSAGE* InitQVEMessage(QVE_MESSAGE* record);
unsigned GetQVEMessage(unsigned flags, QVE_MESSAGE* record);
int FlushQVEMessageQueue();
void Init_Mouse_Move_Restriction(int x0, int y0, int x1, int y1);
int Pop_Mouse_Move_Restriction(int x0, int y0, int x1, int y1);
int Push_Mouse_Move_Restriction();
void Init_Mouse_Position(int x, int y);
void Save_Mouse_Position();
int Restore_Mouse_Position();
