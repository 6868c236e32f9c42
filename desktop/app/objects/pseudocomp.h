// Pseudo-components (a link to a folder, notes, the Auftakt tool of a
// class) and print-list links: their menus, their title and link sheets,
// and opening, editing or printing them.
#pragma once
#include "deskobj.h"

#include <string>

int Is_Pseudo_Class(int class_no);
const char* Pseudo_Symbol_File(const DESKTOP_OBJECT* object);
// The description of a pseudo class in a view area; 1 for the classes 0-2.
int Draw_Pseudo_Class_Text(int class_no, int view);
void Register_Auftakt_Menu(int entry_index);

int Show_Pseudo_Menu();
// The double-click menu of a print-list link (one row: view or print).
void Show_Print_List_Menu();
// The menu of a print-list link asked for with the right button: all four
// rows (rename, view or print, delete, deselect).
void Show_Print_List_Context_Menu();
int Edit_Pseudo_Component();
int Open_Pseudo_Component();
int Edit_Notes();
void Run_Auftakt_Tool();
int Edit_Object_Title();
int Edit_Link_Folder();
void Rename_Print_List();
void Show_Print_List();

// The menus as the desk shows them (tests read their texts).
struct QVE_MENUE;
QVE_MENUE* Pseudo_Menu(int which); // 0 print list, 1 print double click, 2 Auftakt, 3 notes, 4 link

// What a confirmed sheet stores: the trimmed display name; the link's
// trimmed path in <name>.PTH (no line end).
void Apply_Object_Title(const char* text);
void Apply_Link_Folder(const char* name, const char* path);
// The first line of <name>.PTH, "C:\" when there is none.
void Read_Link_Folder(const DESKTOP_OBJECT* object, char* path, int size);

// Lets the user choose a folder (the file-dialog helper in folder mode);
// 1 chosen (path filled, system path), 0 cancelled.
int Browse_Folder(const char* title, char* path, int size);

// Calls into other parts; null entries do what the desk does without them.
struct PSEUDO_HOOKS {
    // The texts of the current-object record: the first (the folder's
    // object text) into `text`. Null: the open folder's name.
    void (*object_text)(char* text, int size);
    // External objects' link sheet (Edit_Link_Object with the mode).
    void (*edit_link_object)(int mode);
    // A program's menu entry run (Run_Menu_Entry).
    void (*run_menu_entry)(void* entry);
};
extern PSEUDO_HOOKS Pseudo_Hooks;

void Install_Pseudo_Actions();

// The archive path of <folder>\<name>.PTH (system path, code page 850;
// the file keeps it in the Windows code page between 0xAE and 0xAF).
// 0 when the file or its marks are missing.
int Read_Link_Path(const char* folder, const char* name, std::string* path);
// Writes <folder>\<name>.PTH for the path (code page 850). 1 when written.
int Write_Link_Path(const char* folder, const char* name, const char* path);

