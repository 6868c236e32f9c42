// The rows of the dispatch that lead to the desk's operations (table in
// deskoperations.h) and the menus made of them.
#pragma once

// The rows of the dispatch for the codes, keys and menus these operations
// serve (asked after the rows of the parts that know an object better).
void Install_Desk_Operation_Rows();
// The menus of the dispatch that are made of these operations.
void Show_Batch_List_Menu();
void Show_Multiple_Choice_Menu();
// Set: these menus are handed here instead of being shown (tests).
struct QVE_MENUE;
extern void (*Desk_Operations_Menu_Shown)(QVE_MENUE* menu);
// The context menu of a link to an external component.
void Show_Link_Menu();
// The context menu of a project folder.
void Show_Folder_Menu();
