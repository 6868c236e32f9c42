// Movable windows: small windows drawn inside the frame with the pixel
// primitives, each with a 3-D frame (style 0) or a title bar (style 1),
// optionally a frameless property sheet for its content and a small panel
// form into which it folds. They lie in a stacking order; the screen
// beneath each form and the form's own picture are kept in the window
// swap file (qvescreen.h), so raising, moving, hiding and folding never
// ask the program to draw again.
//
// Every function taking an id does nothing (and answers the id) when the
// manager is not initialised, has no window or does not know the id,
// unless noted. The window swap file must be open while windows exist.
#pragma once
#include <cstdint>

// A 1-bit picture: rows of bytes_per_row bytes, most significant bit left.
struct MOVE_WIN_PICTURE {
    int32_t width;
    int32_t height;
    int32_t bytes_per_row;
    const unsigned char* rows;
};

typedef void (*MOVE_WIN_SHEET_FCT)(int code);
typedef void (*MOVE_WIN_FCT)();
// reason 1 after a drag (flag 1), 2 after folding (flag 0) or opening
// (flag 1); x, y the top-left corner of the window's content.
typedef void (*MOVE_WIN_REPOS_FCT)(int reason, int flag, int x, int y);

// The swap-file areas of one form: the screen beneath it and its picture.
struct MOVE_WIN_AREAS {
    int32_t background; // -1 until allocated
    int32_t picture;    // -1 until allocated
    int32_t size;       // bytes of one area; negative: the picture is stale
};

struct MOVE_WIN {
    char label[34];
    char title[33];
    int32_t x1, y1, x2, y2;     // the current form (inclusive)
    int32_t ox1, oy1, ox2, oy2; // the other form
    int32_t folded;
    int32_t state; // 0 never shown, 1 visible, 2 hidden, 3 hidden for repair
    int32_t id;
    int32_t mark;
    int32_t panel_mode; // 0 none, 1 set up, 2 set up and first opened
    int32_t sheet_attached;
    int32_t sheet_slot; // in the sheet store, -1 until first activation
    MOVE_WIN_SHEET_FCT sheet_function;
    MOVE_WIN_FCT first_open_function;
    MOVE_WIN_FCT content_function;
    MOVE_WIN_REPOS_FCT reposition_function;
    MOVE_WIN_AREAS areas;       // of the current form
    MOVE_WIN_AREAS other_areas; // of the other form
    MOVE_WIN_PICTURE picture;
    MOVE_WIN_PICTURE picture_mask;
    MOVE_WIN* previous;
    MOVE_WIN* next;
};

// ---- the manager ---------------------------------------------------------------
int Init_Move_Wins();
// Hides and removes every window from the top down; 1, or 0 when not
// initialised.
int Exit_Move_Wins();
int Set_Move_Win_Screen_Base(int x1, int y1, int x2, int y2);
int Set_Move_Win_Viewport();
// A new window on top (state 0); its id, 0 when not initialised or out of
// memory. The label is cut at 33 characters; the pictures are copied by
// value (their rows stay the caller's).
int Define_Move_Win(const char* label, const MOVE_WIN_PICTURE* picture,
                    const MOVE_WIN_PICTURE* mask);
int Set_Move_Win_Start_Position(int id, int x1, int y1, int x2, int y2);
int Activate_Move_Win(int id);
int Refresh_Move_Win(int id);
int Show_Move_Win(int id);
int Hide_Move_Win(int id);
int Undefined_Move_Win(int id);
int Hide_Move_Wins_by_Rectangle(int x1, int y1, int x2, int y2);
int Hide_All_Move_Wins();
int Hide_Really_All_Move_Wins();
int Repair_Destroyed_Move_Wins();
// state + 4 x folded, -1 for an unknown id.
int Inquire_Move_Win_Position(int id, int* x, int* y);
int Move_Win_Is_Icon(int id);
int Move_Win_Is_Visible(int id);
int Set_Move_Win_Header_String(int id, const char* text);
int Set_Move_Win_ReposMessageFunction(int id, MOVE_WIN_REPOS_FCT function);
int Set_Redraw_Move_Win_Flag(int id);

// ---- looks and mouse -------------------------------------------------------------
int Set_Move_Win_Colours();
int Set_Move_Win_Style(int style);
int Get_Move_Win_Style();
int Set_Move_Win_Animation(int on);
int Get_Move_Win_Animation();
int Set_Move_Win_to_Prop_Sheet(int id, int members, MOVE_WIN_SHEET_FCT function);
int Pop_Move_Win_Prop_Sheet(int id);
int Push_Move_Win_Prop_Sheet(int id);
int Set_Move_Win_Panel_Control(int id, int x, int y, MOVE_WIN_FCT first_open,
                               MOVE_WIN_FCT content);
// Handles a pending left-button click on a window; 1 when a window took it.
int Check_Move_Wins();

// ---- inquiries for tests and tools ------------------------------------------------
// The next free offset of the window swap file as the manager counts it.
int Inquire_Move_Win_Swap_End();
// The window record of an id, NULL when unknown.
MOVE_WIN* Find_Move_Win(int id);
