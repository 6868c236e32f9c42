// The mouse on the desk: resting on a component shows its info box,
// the left button selects the object under the pointer (the later one of
// two overlapping objects, which then moves to the end of the folder's
// list and so is drawn on top), a movement of more than 7 pixels drags
// it, and the release opens or runs it by its kind and by whether it was
// a double click. A double click on a label opens the object's name
// sheet; the tool row beside the desk is handled the same way.
#pragma once
#include "deskobj.h"

struct MENU_EXEC_ENTRY;

// Called by the desktop's main loop for a mouse event on the desk area:
// returns when the event has been handled (or, without a pressed button,
// when the hover wait ends).
void Desk_Pointer_Event();

// A right press at (x, y), before the context menu: the object of the open
// folder or the tool of the row under the pointer becomes the active one
// as a left press makes it (drawn selected, moved to the end of the list),
// so that the menu that follows is that object's. Elsewhere the active
// object stays as it is.
void Desk_Right_Press(int x, int y);

// The object of the open folder whose symbol holds the screen point (the
// last one in the list when several do); null when none.
DESKTOP_OBJECT* Desk_Object_At(int x, int y);
// The object of the open folder whose label area (the symbol's columns,
// from more than 2 to 13 pixels below it) holds the point.
DESKTOP_OBJECT* Desk_Label_At(int x, int y);
// The tool of the tool row (kind other than 0) holding the point.
DESKTOP_OBJECT* Desk_Tool_At(int x, int y);
// Moves an object of the open folder to the end of its list.
void Move_Object_To_End(DESKTOP_OBJECT* object);

// The movement from the press point (pixels, in either direction) that is
// still a click; one more starts a drag.
enum { DESK_CLICK_TOLERANCE = 7 };
// The movement that ends the hover wait, and the wait before the info box.
enum { DESK_HOVER_TOLERANCE = 5, DESK_HOVER_DELAY_MS = 500 };
// The animation flag of the info box on hover.
enum { DESK_ANIMATION_INFO_ON_HOVER = 4 };

// What the pointer handling calls in the other parts of the desktop. A
// null entry does what the desk does without that part: nothing happens,
// a question answers "no", no program runs. Whether a program works on a
// component is Check_Object_In_Process (deskobj.h).
struct DESK_POINTER_HOOKS {
    // Drawing and folders of the desk itself.
    int (*draw_object)(DESKTOP_OBJECT* object);
    int (*open_folder)();
    // The started programs polled while the pointer rests.
    void (*poll_processes)();
    // Whether a started program has ended and waits for the poll (the info
    // box gives way so that its component is brought up to date).
    int (*process_ended)();
    // The settings' animation flags (null: all bits set).
    int (*animation_flags)();
    // The info box of a component.
    void (*show_object_info)(DESKTOP_OBJECT* object);
    // Dragging the active object from the press point.
    void (*move_object)(DESKTOP_OBJECT* object, int press_x, int press_y);
    // A pseudo-component's own double-click action: 1 when it acted.
    int (*pseudo_component_action)(DESKTOP_OBJECT* object);
    // A component's program: the class's data path set and cleared, the
    // single work entry run directly, or the whole component menu shown.
    void (*set_class_data_path)(DESKTOP_OBJECT* object);
    void (*clear_data_path)();
    void (*run_menu_entry)(MENU_EXEC_ENTRY* entry, int direct);
    void (*show_component_menu)(DESKTOP_OBJECT* object);
    // Links: an external component opened, a linked document opened.
    void (*open_external_component)(DESKTOP_OBJECT* object);
    void (*open_document_link)(DESKTOP_OBJECT* object);
    // A desk tool run.
    void (*run_cookie)(DESKTOP_OBJECT* tool);
    // The name sheets of a double click on a label.
    void (*pseudo_name_sheet)(DESKTOP_OBJECT* object);
    void (*component_name_sheet)(int mode);
    void (*project_properties_sheet)();
    void (*edit_link_object)(int mode);
};
extern DESK_POINTER_HOOKS Desk_Pointer_Hooks;

// Fills the entries that belong to the desk itself (drawing, opening a
// folder). Called by the desktop's main.
void Install_Desk_Pointer_Operations();
