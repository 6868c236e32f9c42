// Creating projects and components on the open folder, pasting a marked
// copy, moving an object by dragging it, the component's plan entry and
// its "Berechnung" / "Druckausgabe" menus, and the class's data path.
#pragma once
#include "deskobj.h"

struct MENU_EXEC_ENTRY;
struct QVE_MENUE;

// Menu key "_CREATE_PROJEKT".
void New_Project_Menu();
// Menu key "_CREATE_BAUTEIL".
void New_Component();
// Menu key "_DROP": the marked copy inserted as a new component.
void Paste_Component();
// Drags the active object to a new place (desk or storage panel).
void Move_Desk_Object();
// Menu key "_CAD_MENUE".
void Plan_Menu();
// which 1 "Berechnung", 2 "Druckausgabe", 3 the whole component menu.
void Show_Component_Menu(int which);
// The component menu of the object prepared from its program class:
// "Berechnung", "Druckausgabe" (class 0: the fixed entry
// "_PRINT_KVL_FILE"), "Planerstellung", "kopieren", "Datenzustand", "als
// Vorlage speichern" (grey for "DETAILS"), "als Paket versenden",
// "löschen", "Sonstiges"; rows whose menu key the desk has no operation
// for stay grey. Null for anything but a component.
QVE_MENUE* Prepare_Component_Menu(DESKTOP_OBJECT* object);
// Button 23 on a component: the component menu's "Sonstiges" part (name,
// remarks, history, problem class, conversion to an external component).
void Show_Component_Misc_Menu();
// %EXEC%\<program folder>\DATA as the window library's data path when that
// directory exists, else none.
void Set_Class_Data_Path(const PROGRAM_CLASS* entry);

// 1 when the open folder's drive has more than 1,000,000 free bytes; else
// the message and 0.
int Check_Free_Space();

// Calls into other parts; a null entry does what the desk does without it.
struct DESK_CREATE_HOOKS {
    // Free bytes of the drive holding the folder (system path); null: the
    // file system asked. Negative: cannot be asked.
    double (*free_bytes)(const char* folder);
    // The problem-class choice for a new object (the standard symbol
    // prepared in DESKV.standard_symbol, the display text into `text`, 33
    // bytes): a class, -99 an external link, -98 a PDF link, other
    // negative: cancelled. Null: the desk's own choice
    // (Choose_New_Object_Class).
    int (*choose_class)(char* text);
    // Where the user drops an outline of the object's size (screen
    // coordinates); 0 when nothing was dropped. Null: Drag_Object_Outline.
    int (*place)(DESKTOP_OBJECT* object, int* x, int* y);
    // The sheets a new object opens (null: the desk's own sheets; the link
    // sheet of external objects: none).
    void (*project_sheet)();
    void (*component_sheet)(int with_template);
    void (*pseudo_sheet)(DESKTOP_OBJECT* object);
    void (*edit_link_object)(int mode);
    // The storage panel: whether it shows the waste bin; an object put into
    // the current storage tab (1 taken).
    int (*panel_shows_waste_bin)();
    int (*put_into_storage)(DESKTOP_OBJECT* object);
    // Programs: the current-object file written, a program started for the
    // component (1 started), a menu entry run, the whole menu shown.
    void (*write_curob_file)(DESKTOP_OBJECT* object);
    int (*start_object_process)(DESKTOP_OBJECT* object, const char* program, const char* title);
    void (*run_menu_entry)(MENU_EXEC_ENTRY* entry, int direct);
    // Shows a menu in place of Menue_Manager (null: the menu manager).
    int (*show_menu)(QVE_MENUE* menu);
};
extern DESK_CREATE_HOOKS Desk_Create_Hooks;

// The dispatch rows (codes 12-15 and the menu keys) and the pointer
// handling's move and component-menu hooks.
void Install_Desk_Create_Actions();
