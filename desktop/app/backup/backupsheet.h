// The sheet "Bauteilauswahl Sicherungen": the backups of the current backup
// medium as symbols, sorted by name, by the date of the last backup or by
// the folders they came from; information on one backup, deleting backups
// and loading one or several of them into the desk.
#pragma once

struct BACKUP_INDEX_ENTRY;
struct BACKUP_FOLDER_NODE;

// 1 by display name, 2 by date of the last backup (newest first), 3 the
// folder tree of the origins. Kept while the desktop runs; 2 at start.
extern int Backup_Sort_Mode;
// Set while the sheet runs. The same flag as Backup_Selection_Mode
// (deskoperations.h), which the main loop, the mailbox and the close box read.
extern int& Backup_Selection_Active;
// The remembered centre of the sort-order sheet (-1, -1 until first use).
extern int Backup_Sort_Centre_X, Backup_Sort_Centre_Y;

// Runs the sheet to its end.
void Select_Backups();

// Drawing of the sheet's views (area: a scrollable view area). The painters
// get the item's screen box and their entry, node or object.
void Draw_Backup_List(int area);
void Draw_Backup_Entry(int x1, int y1, int x2, int y2, void* entry);
void Sort_Backup_Index();
void Draw_Backup_Folder_Tree(int area);
void Draw_Backup_Folder_Tree_Level(int area, BACKUP_FOLDER_NODE* node, int x, int* y);
void Draw_Backup_Folder_Icon(int x1, int y1, int x2, int y2, void* node);
void Draw_Backup_Info_Symbol(int x1, int y1, int x2, int y2, void* object);

// The display name as the list shows it: its shown part (as on the desk),
// longer than 13 characters the first 11 and "..".
void Backup_Entry_Label(const char* name, char* out /* 16 bytes */);
// The sort key comparison of names: ä/Ä → A, ö/Ö → O, ü/Ü → U, ß → S (code
// page 850), then upper case. <0, 0, >0.
int Compare_Backup_Names(const char* a, const char* b);
// The columns of FolderStruc.bmp for a folder node's state: left and right.
void Backup_Folder_Icon_Columns(int state, int* left, int* right);
// How many items the last drawing of the list painted (the visible ones).
extern int Backup_List_Painted;

// The fold boxes of the folder trees (13 x 13, white and dark brown):
// each looks its two colours up once.
void Init_Folder_Tree_Colours();     // the minus box (unfolded node)
void Init_Folder_Tree_Colours_Alt(); // the plus box (folded node)
// Draws the box with its top-left corner at (x, y); folded: the plus box.
void Draw_Folder_Fold_Box(int x, int y, int folded);
// Forgets the looked-up colours (after a palette change, tests).
void Reset_Folder_Tree_Colours();

// Fills OP_SELECT_BACKUPS (code 16 with nothing active, and _LOAD).
void Install_Backup_Selection_Operations();
