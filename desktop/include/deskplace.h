// What a desk object covers besides its symbol, and where the desk puts
// objects by itself. An object's label (and the added title line under it)
// may be wider than its symbol: measured in the fonts they are drawn in,
// they count both for how far the layout must reach, so that a person can
// scroll to all of a label, and for whether a place is free. The desk
// chooses a place by itself for objects it puts into a folder without the
// user's hand (a loaded backup, a request through the mailbox): on a grid,
// the first free place from the top or the free place nearest to where the
// object would stand.
#pragma once
#include "deskobj.h"

#include <string>
#include <vector>

// A box of pixels, corners included; empty when x1 < x0.
struct DESK_BOX {
    int x0, y0, x1, y1;
};

// The fonts of a label and of the added title line under it.
enum { DESK_LABEL_FONT = 0x1006, DESK_TITLE_FONT = 0x40005 };

// The settings sheet's "added text" switch: the first line of <name>.TIT
// under the label. Off until the settings are read.
extern int Desk_Show_Title_Line;

// Whether the object is drawn with a label (an object without a symbol has
// none).
bool Desk_Object_Labelled(const DESKTOP_OBJECT* object);
// The label's text: the display name up to its first '|'.
std::string Desk_Label_Text(const DESKTOP_OBJECT* object);
// The added title line: the first line of <folder>\<name>.TIT (a system
// path; null or "" for the current folder), trimmed; empty when the switch
// is off or there is none.
std::string Desk_Title_Line(const DESKTOP_OBJECT* object, const char* folder);
// Widens `box` by the pixels a text drawn with the pen at (x, y) in the
// font can touch (a pixel more on every side for the glyphs' overhang).
void Desk_Text_Box(const std::string& text, unsigned font, int x, int y, DESK_BOX* box);
// What the object's label and title line cover in the layout (pixels from
// the desk area's origin before scrolling, as the object's x and y): both
// centred under the symbol, the label's baseline 12 pixels below it, the
// title line's 9 further. Empty for an object without a label.
DESK_BOX Desk_Label_Layout_Box(const DESKTOP_OBJECT* object, const char* folder);
// How far the object reaches in its layout: one past the last column and
// row of its symbol or of its label and title line, whichever lies
// further.
void Desk_Object_Reach(const DESKTOP_OBJECT* object, int* right, int* bottom);

// The grid the desk places objects on: rows 85 pixels apart, the first at
// y = 9 with places from x = 9, the others from x = 6, 75 pixels apart; a
// row ends after the place x where x + 150 reaches the layout width less
// 14. `own` is what the object covers with its symbol's corner at (0, 0),
// `taken` what the folder's objects cover. A place is free when the
// object's box there meets none of the taken ones and reaches neither left
// of the layout nor above it. Where no place is free even below everything
// taken (a label too wide for a desk with one place a row), the first
// place of the first row below everything taken is given.
enum { DESK_GRID_STEP_X = 75, DESK_GRID_STEP_Y = 85 };
// The first free place, row by row from the top.
void First_Free_Desk_Place(int layout_width, const std::vector<DESK_BOX>& taken, const DESK_BOX& own, int* x,
                           int* y);
// The place (*x, *y) itself when it is free, else the free place of the
// grid nearest to it (the first in rows from the top of those as near).
void Nearest_Free_Desk_Place(int layout_width, const std::vector<DESK_BOX>& taken, const DESK_BOX& own, int* x,
                             int* y);
