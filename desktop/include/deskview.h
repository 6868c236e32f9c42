// What the desk shows and where: the lists of desk objects (the open
// folder's, the tool row's, the storage panel's), the desk geometry, the
// open folder's layout and scroll offsets, and where the desk stands in the
// project tree (current-folder path, display path, depth). One instance,
// DESKV, shared by the folder index, the drawing, the navigation and the
// pointer handling.
#pragma once
#include "deskobj.h"
#include "deskstate.h"

enum { DESK_DISPLAY_PATH_MAX = 1024 };

struct DESK_VIEW {
    // The open folder's objects in index order (or the open drawer's).
    DESKTOP_OBJECT* head;
    DESKTOP_OBJECT* tail;
    // The tool row, read once at start; the storage panel's objects.
    DESKTOP_OBJECT* tools;
    DESKTOP_OBJECT* storage;

    // The shared folder symbol (AKTE.MSK of DATA), never freed with an object.
    MASK_LAYER* folder_symbol;
    int folder_symbol_count;
    int folder_symbol_loaded;
    // Full path of the symbol file for New_Desk_Object("*").
    char standard_symbol[DESK_PATH_MAX + 1];

    // Screen geometry (pixels of the frame): the desk area from left/top to
    // right/bottom (both included: the box of the desk's scrollable area,
    // inside its frame), the tool bar and the folder bar above it, the tool
    // column and the storage panel to its right.
    int left, top, right, bottom;
    int panel_left, panel_right;
    int panel_open;
    int tool_column_x;

    // The open folder's layout size (pixels) and whether it had #LAYOUT.
    int layout_width, layout_height;
    int has_layout;
    // Scroll offsets; those read from #CURS are applied once by the next
    // Read_Desktop_Index.
    int scroll_x, scroll_y;
    int saved_scroll_valid;
    int saved_scroll_x, saved_scroll_y;
    int saved_mouse_x, saved_mouse_y;

    // Where the desk stands: the open folder's path (ROOT followed by one
    // "\ABCD" for each level), its display form (names separated by
    // " \x1A "), and the depth below ROOT.
    char folder_path[DESK_PATH_MAX + 1];
    char display_path[DESK_DISPLAY_PATH_MAX + 1];
    int depth;

    // Modes other parts of the desktop switch.
    int multiple_choice;       // the multiple choice of the storage functions is on
    int drawer_open;           // a drawer is shown instead of a folder
    int suppress_folder_bar;   // redraws under a hidden sheet leave the bar alone
    int resized;               // the frame changed size: lay the desk out anew
    int sheet_active;          // the desk's main sheet has been activated
    int scroll_area;           // view area number of the desk's scrollable area, -1 none
};

extern DESK_VIEW DESKV;

// Clips the drawing to the desk area, where the open folder's objects are
// drawn: the scrollable area's own box, so that what the area can be
// scrolled to is what shows.
void Set_Desk_Area_View();
