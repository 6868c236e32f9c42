// The desk's layout and the way through the project tree: the screen
// geometry (desk area, storage panel, tool column), the tool bar of
// fourteen picture buttons, entering and leaving project folders, the
// state files #GOTO and #CURS of a restart, the window-size sheet and the
// scrolling of the desk area. The state itself is DESKV (deskview.h).
#pragma once
#include "deskobj.h"

#include <cstdint>

// ---- Geometry --------------------------------------------------------------------------

// Recomputes the desk geometry from NPIXEL_X x NPIXEL_Y and the storage
// panel's width: desk area (2, 73)-(W - P - 120, H - 23), panel from
// W - P - 88 to W - 88, tool column at W - 75 (tool icons and clock moved
// there), sheet and calculator bases. After a resize (DESKV.resized) and
// outside a drawer the open folder's layout is read again and widened to
// hold every object.
void Compute_Desk_Geometry();

// Refresh_Desk with the mouse hidden and the drawing collected, shown at once.
void Repaint_Desk();
// The storage panel's width P (0: closed). Kept below NPIXEL_X - 222.
void Set_Storage_Panel_Width(int width);
int Storage_Panel_Width();
// The frame's size function: new NPIXEL_X/NPIXEL_Y, the resized flag set
// and the edit of the desk's main sheet ended so that main lays out anew.
void Desk_Resized(int width, int height);
// The flag Desk_Resized sets in the running sheet (Set_Prop_Sheet_ReturnFlag).
extern int Desk_Rebuild_Flag;

// ---- Tool bar --------------------------------------------------------------------------

enum { TOOL_BAR_FIRST_CODE = 11, TOOL_BAR_BUTTONS = 14 };

// Text (tool tip, program text in code page 850) and activity of tool bar
// button `code` (11..24) for the desk as it stands: the active object's
// kind, drawer, multiple choice, folder depth, a marked copy.
struct TOOL_BUTTON_STATE {
    const char* text;
    int active;
};
TOOL_BUTTON_STATE Tool_Button_State(int code);
// Fills the view area with the bar; returns the code of a button chosen
// since the last call (0: none) and forgets it.
int Draw_Tool_Bar(int view);

// ---- Folders ---------------------------------------------------------------------------

// Menu key "OPEN": enters the active project folder (the old folder's index
// written first; a folder that cannot be entered is reported and the old
// one read again). 1 when the folder was entered.
int Open_Desk_Folder();
// Into the directory of DESKV.folder_path (its drive first when it differs
// from the remembered one). 0 on success, like chdir.
int Enter_Current_Folder();
int Change_To_Folder(const char* path);
// Menu key "_CLOSE" and the tool bar's last button outside drawer and
// multiple choice: inside a project folder up one level, at the desk's top
// the desktop's end (after its questions).
void Close_Folder_Or_Desktop();

// ---- Restart state ----------------------------------------------------------------------

// Before an end for an action batch: the open folder's index and #CURS
// written, #GOTO in every folder above it, back into the open folder.
void Save_Desk_State();
// At start, from ROOT: MAXOID.NUM read, a left-over ACTION.BAT deleted,
// the #GOTO chain followed down (each file consumed) and #CURS taken.
void Restore_Desk_State();

// ---- Window size and scrolling ----------------------------------------------------------

// Menu key "WINSIZE": the sheet "Fenstergröße".
void Window_Size_Sheet();
// The clamping of the sheet's numbers: unit 0 pixels, 1 symbols (64 px).
// The smallest size is the open folder's object extent.
void Window_Size_Minimum(int unit, int* width, int* height);
void Clamp_Window_Size(int unit, double* width, double* height);

// The scrollable area's extent from the layout size; offsets that no longer
// fit reset to 0 (and the desk drawn again).
void Update_Desk_Scrolling();
// The same once the desk's sheet has been activated; before that nothing.
void Refresh_Desk_Scrolling();
// An object put on the open folder's desk (moved, made, handed over)
// whose label reaches past the layout: the layout reaches past the
// label's end, as when the folder is read, and the scrolling follows.
void Fit_Desk_Layout(const DESKTOP_OBJECT* object);
// The desk's sliders (members of the main sheet; 0: none), greyed when
// the layout fits the desk area.
void Set_Desk_Sliders(int vslider, int hslider);
// The scrollable area's draw callback: new offsets, desk area drawn again.
int Desk_Scrolled(int mode, int x, int y, int x1, int y1, int x2, int y2, intptr_t data);

// An outline of width x height follows the mouse inside the desk area (a
// negative width: also over the open storage panel) until it is dropped;
// the drop position in (x, y).
void Drag_Object_Outline(int width, int height, int* x, int* y);
// The window library's data-path list cleared.
void Reset_Data_Path();

// ---- Calls into the desktop's later parts -------------------------------------------------
// Null entries do what the desk does without that part.
struct DESK_LAYOUT_HOOKS {
    // The opening animation of a folder (none: no animation).
    void (*opening_animation)(DESKTOP_OBJECT* folder);
    // A component marked for copying (tool bar button 15 active).
    int (*copy_marked)();
};
extern DESK_LAYOUT_HOOKS Desk_Layout_Hooks;

// Back to the desk's top: ROOT as current-folder path, the desk's name as
// display path, depth 0.
void Reset_Folder_Path();
// Fills the desk start-up's, start checks', index reader's and drawing's
// hooks that belong to the layout, the navigation and the folder index.
void Install_Desk_Layout_Operations();

// The desk's tool icons: COOKIES.DEF of the DATA folder, one object per
// line (kind, x, y, key and the display text between 0xAE and 0xAF; the
// symbol <key>.MSK of DATA), into the tool list DESKV.tools. A missing or
// unreadable file gives an empty tool row. The key "#CLOCK" is the desk
// clock.
void Read_Cookies();
// Where the desk clock stands and its symbol (present 0: COOKIES.DEF has
// no clock).
struct DESK_CLOCK_PLACE {
    int present;
    int x, y;
    char symbol[13];
};
extern DESK_CLOCK_PLACE Desk_Clock;
