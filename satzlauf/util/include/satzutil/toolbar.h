// Picture row lists: toolbars of picture buttons cut from one bitmap strip,
// each button with a normal, hover, pressed and disabled picture, a
// tooltip, a return value and optionally a sub-list that unfolds below it.
#pragma once

struct PICTURE_ROW_LIST;

// Fields in order (all 32-bit apart from the pointers).
struct PICTURE_ROW_ITEM {
    int width, height;
    int normal_x, normal_y; // strip positions of the pictures
    int hover_x, hover_y;
    int disabled_x, disabled_y;
    int pressed_x, pressed_y;
    int offset_x, offset_y; // the button's place in the bar
    int enabled;            // > 0 enabled
    int value;              // returned when chosen
    const char* tooltip;    // lines at '\n' (CP850); null: none
    PICTURE_ROW_LIST* sub;  // null: none
};

struct PICTURE_ROW_LIST {
    int count;
    int x1, y1, x2, y2; // the bar (screen; inclusive)
    const char* strip;  // bitmap file of the pictures
    PICTURE_ROW_ITEM* items;
};

enum {
    PICTURE_ROW_NORMAL = 1,
    PICTURE_ROW_HOVER = 2,
    PICTURE_ROW_DISABLED = 3,
    PICTURE_ROW_PRESSED = 4
};

// The print manager's toolbar (11 buttons on "KVL\KVL-Buts.bmp").
extern PICTURE_ROW_LIST KVL_TOOLBAR;

// Draws every button normal or disabled; the number drawn.
int Draw_Picture_Row_List(PICTURE_ROW_LIST* list);
void Draw_Picture_Row_Item(int bar_x1, int bar_y1, const PICTURE_ROW_ITEM* item, const char* strip,
                           int state);
// Follows the mouse over the bar until a button (or a button of a sub-list)
// is clicked, its value, or until the mouse leaves the bar, 0.
int Pick_From_Picture_List(PICTURE_ROW_LIST* list);
// While on (at program start), each button's rectangle is filled with the
// sheet background before its picture is drawn.
void Set_Picture_Row_Clear_Mode(int flag);
