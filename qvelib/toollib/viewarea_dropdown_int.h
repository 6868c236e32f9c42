// The open drop-down list: its geometry and state, reachable by the tests
// of placement and drawing.
#pragma once
#include "qveviewarea.h"

struct DropList {
    VIEW_AREA_ITEM* item;
    bool picture;   // picture list, else text list
    int dialect;
    int n;          // entries
    int current;    // highlighted entry
    int first;      // first visible entry
    int rows;       // visible rows
    int pitch;      // row height
    int x, y;       // the field on the screen
    int left, top, right, bottom, width;
    int thumb;      // thumb length, 0 without a scroll bar
    int pos;        // thumb position below the up button
    double scale;   // thumb pixels per first-entry step
};

// Places the list for its field (rows, rectangle, scroll bar); the area's
// top and bottom bound a picture list.
void Place_Dropdown_List(DropList& list, int area_top, int area_bottom);
// Draws the whole list; without highlight the current row is not marked.
void Draw_Dropdown_List(const DropList& list, int highlight);
// A list for the item at the field's screen position, not yet placed.
DropList Make_Dropdown_List(VIEW_AREA_ITEM* item, int x, int y, int dialect);
