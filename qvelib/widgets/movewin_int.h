// What the two modules of the movable windows share: the manager's state,
// the stacking list and the swap-file helpers (movewin.cpp), the frames,
// panels, folding and the mouse (movewin_frame.cpp).
#pragma once
#include "qvemovewin.h"

struct MOVE_WIN_MANAGER {
    int initialised;
    int last_id;
    MOVE_WIN* head; // bottom of the stacking order
    MOVE_WIN* tail; // top
    int swap_end;
    int style;
    int animation;
    int base_x1, base_y1, base_x2, base_y2;
    int repair_mode; // 0 none, 1 a rectangle was cut out, 2 whole windows hidden
    int repair_x1, repair_y1, repair_x2, repair_y2;
    // The slot of a window sheet the program made current, and its level.
    int popped_slot, popped_level;
};
extern MOVE_WIN_MANAGER MW;

MOVE_WIN* MW_Find(int id);
void Raise_Move_Win(MOVE_WIN* w);
void Fit_Move_Win_To_Screen_Base(MOVE_WIN* w);

// Swap-file areas of the current form.
void MW_Allocate_Areas(MOVE_WIN* w);
void MW_Save_Background(MOVE_WIN* w);
void MW_Restore_Background(MOVE_WIN* w);
void MW_Save_Picture(MOVE_WIN* w);
void MW_Draw_Picture(MOVE_WIN* w);
void MW_Swap_Forms(MOVE_WIN* w);
// The content's top-left corner (9 below the top in style 1).
int MW_Content_Top(const MOVE_WIN* w);

// Frames and forms.
void Draw_Move_Win_Frame(MOVE_WIN* w);
void Draw_Move_Win_Panel_Frame(int x1, int y1, int x2, int y2);
void MW_Draw_Panel_Content(MOVE_WIN* w);
void MW_Panel_Size(const MOVE_WIN* w, int* width, int* height);
void Toggle_Move_Win_Form(MOVE_WIN* w);
void Animate_Move_Win(MOVE_WIN* w);
void Drag_Move_Win_Outline(int* x, int* y, int width, int height);
// Runs the content function with the window's sheet current, then saves the
// picture again.
void MW_Run_Content(MOVE_WIN* w);
