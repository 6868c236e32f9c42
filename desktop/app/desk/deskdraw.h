// Drawing the desk: the desktop's palette and display settings, one desk
// object (symbol, background and frame, label, marks), and the redraws of
// the desk area. Everything draws into the back buffer with the window
// library's pixel layer; the geometry and the lists come from DESKV.
#pragma once
#include "deskobj.h"
#include "deskplace.h"

// The colour numbers the desktop sets up (Setup_Desk_Palette).
enum {
    DESK_CI_BLACK = 0,
    DESK_CI_HIGHLIGHT = 1, // background of the active object
    DESK_CI_CHOICE_FRAME = 3,
    DESK_CI_DEFAULT_OBJECT = 7,
    DESK_CI_MENU_LINE = 14,
    DESK_CI_LIGHT_EDGE = 15,
};

// The marks drawn on components.
enum {
    DESK_MARK_STATE1 = 0, // states 1..6 are DESK_MARK_STATE1 + state - 1
    DESK_MARK_STATE2,
    DESK_MARK_STATE3,
    DESK_MARK_STATE4,
    DESK_MARK_STATE5,
    DESK_MARK_STATE6,
    DESK_MARK_DATA,
    DESK_MARK_LOCK,
    DESK_MARK_COUNT
};

// Display settings read at start (environment variables, see
// Setup_Desk_Palette); the four mark switches are Desk_Mark_Switches
// (deskconf.h).
struct DESK_DISPLAY_SETTINGS {
    int menu_space;       // MENUE.SPACE
    int menu_font;        // MENUE.FONT
    int screensave_func;  // SCREENSAVE.FUNC
    int screensave_delay; // SCREENSAVE.DELAY (seconds)
    int mouse_dcdt;       // MOUSE.DCDT (tenths of a second)
    int mouse_ckey;       // MOUSE.CKEY
    int menu_clkt;        // MENUE.CLKT (tenths of a second)
};
extern DESK_DISPLAY_SETTINGS Desk_Display_Settings;

// Calls into other parts of the desktop; a null hook draws nothing.
struct DESK_DRAW_HOOKS {
    // The folder bar (drawn after the desk area unless suppressed).
    void (*redraw_folder_bar)();
    // The frames of the objects chosen in multiple choice.
    void (*draw_choice_frames)();
};
extern DESK_DRAW_HOOKS Desk_Draw_Hooks;

// The colour table, widget colours, sheet screen base, desk colours
// (WINCOLS.DEF) and display settings. Once, before anything is drawn.
void Setup_Desk_Palette();
// Reads the display settings from the environment (part of the above).
void Read_Desk_Display_Settings();

// Draws one object; 1.
int Draw_Desk_Object(DESKTOP_OBJECT* object);
// Draws the object's label (display name up to '|', and the added title
// line) in the colour; with the desk background it erases them.
void Draw_Object_Label(int colour, DESKTOP_OBJECT* object);
// The screen rectangle that drawing the object can touch: its symbol with
// background square and frames, the marks standing out of a component's
// symbol, its label and the added title line (which may be wider than the
// symbol).
void Desk_Object_Box(const DESKTOP_OBJECT* object, int* x0, int* y0, int* x1, int* y1);
// The same in the open folder's layout (the object's own x and y, nothing
// scrolled, the label not moved to stay on the screen), the title line
// read from <folder>\<name>.TIT (null: the current folder): what the
// object takes of its folder's desk.
DESK_BOX Desk_Object_Layout_Box(const DESKTOP_OBJECT* object, const char* folder);
// Takes the object off the open folder's desk area: everything its
// drawing covers is filled with the desk background, and every other
// object of the folder that lay there is drawn again as it was.
void Take_Object_Off_Desk(DESKTOP_OBJECT* object);
// Draws a mark's layers at (x, y) + the mark's offset; variant 1 replaces
// the last layer by the mark's alternative layer.
void Draw_Object_Mark(int mark, int x, int y, int variant);
// Draws the object centred in the rectangle in list mode 1 (symbol only)
// or 2 (symbol and frames); its stored position is kept. 0 for null.
int Draw_Object_Centred(DESKTOP_OBJECT* object, int x0, int y0, int x1, int y1, int mode);
// Every tool icon and every object of the open folder over what is there.
void Redraw_Desk_Objects();
// Desk background, folder bar (unless suppressed), tool icons, objects.
void Redraw_Desk_Area();
// As Redraw_Desk_Area without the tool icons, with the choice frames,
// mouse hidden and updates buffered.
void Refresh_Desk();
// Menu key "_DEAKTIVATECOOKIE": the active object loses its frame.
void Deactivate_Cookie();

// Fills the desk start-up's and start checks' hooks that belong here (the
// desk area's redraw, the state mark of the start checks).
void Install_Desk_Draw_Operations();

// Whether the object is a link to a Windows folder or a notes object.
int Is_Pseudo_Component(const DESKTOP_OBJECT* object);

// Counts the folder searches of the size computation (for tests).
extern long Desk_Size_Scans;
