// The storage panel: a strip at the right of the desk area that shows the
// storage area, the waste bin or the USB stick as a list of objects. It is
// opened and closed by dragging its edge, switched in its tab bar, and its
// objects are dragged back onto the desk from it.
#pragma once

enum { STORAGE_PANEL_OPEN_WIDTH = 255, STORAGE_PANEL_MIN_DRAG = 80 };

// The members of the main sheet (escape areas 50 and 51, the tab bar's and
// the list's view areas); once, when the main sheet is built.
void Define_Storage_Panel_Areas();
// Deletes the two view areas; at the end of the main sheet.
void Free_Storage_Panel_Areas();
// Width 0 and Reshape_Storage_Panel (another desk was opened).
void Reset_Storage_Panel();
// Lays the desk out for the panel's width.
void Reshape_Storage_Panel();
// The edge rail and its drag area.
void Draw_Storage_Panel_Edge();
// Hides the panel while a drawer or the multiple choice takes the desk, and
// brings it back with its former width.
void Close_Storage_Panel();
void Reopen_Storage_Panel();
// The main loop's codes 50 and 51.
void Handle_Storage_Panel_Event(int code);
// The main loop's code 5: the edge dragged or an object pressed.
void Handle_Storage_Panel_Press();
// The current tab (1 storage area, 2 waste bin, 3 USB stick).
int Get_Storage_Tab();
void Set_Storage_Tab(int tab);
// Redraw the tab bar or the list (view area slots; -1: the panel's own).
void Draw_Storage_Tabs(int area);
void Draw_Storage_List(int area, int scroll_to_end);
// After a desk's storage lists were loaded: the reminder of objects left
// in the storage area.
void Remind_Storage_Not_Empty();
// The panel's view areas (-1: not defined).
int Storage_Tab_View();
int Storage_List_View();

// How the panel shows its option menus (Menue_Manager; tests look at the
// entries here).
struct QVE_MENUE;
extern int (*Storage_Panel_Menu)(QVE_MENUE* menu);

// Sets the storage panel's entries of the desktop's operations table.
void Install_Storage_Panel_Operations();
