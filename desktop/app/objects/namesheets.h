// The name sheets of desk objects: "Projekteigenschaften" of a project
// folder (name, colour, window size) and "Name und Bezeichnung" of a
// component (name, additional name, variant description), and the change
// of a component's problem class.
#pragma once
#include "deskobj.h"

// Menu key "_OBJEKTNAME" of a project folder; works on the active object
// and deselects it at the end.
void Project_Properties_Sheet();
// The sheet of the active component; with_template 1 adds "Vorlage laden".
void Component_Name_Sheet(int with_template);
// Menu key "_OBJEKTNAME" of a component: pseudo-components their own
// sheet, others Component_Name_Sheet(0).
void Edit_Component_Name();
// Menu key "_PROBLEMKLASSE".
void Change_Problem_Class();

// ---- The sheets' effects (what a confirm does) -----------------------------------------
// The size fields' limits: in symbols at most 500, in pixels 32000.
void Clamp_Project_Size(int unit, double* width, double* height);
// Confirmed project sheet for the active folder: name (trailing blanks
// cut), colour (sub), #LAYOUT " %d %d %d" in the folder's directory, the
// description written.
void Apply_Project_Properties(const char* name, int colour, double width, double height, int unit);
// Confirmed component sheet for the active component: a changed name with
// its history line, <name>.TIT, the description.
void Apply_Component_Names(const char* name, const char* additional, const char* line2, const char* line3,
                           const char* line4);
// "Bauteilkennung:   <name>   ID=<id>.<desk number>".
void Component_Id_Caption(const DESKTOP_OBJECT* object, char* buffer, int size);
// The five folder colours in the sheet's order (red, yellow, blue, green, white).
extern const int Folder_Colours[5];

// Calls into other parts: the class choice (tests answer here) and the
// pseudo-components' own title sheet, which their part fills.
struct NAME_SHEET_HOOKS {
    // The problem-class choice: the new class, negative when cancelled
    // (null: Choose_Problem_Class).
    int (*choose_problem_class)(int current);
    // The title sheet of a pseudo-component.
    void (*pseudo_name_sheet)(DESKTOP_OBJECT* object);
};
extern NAME_SHEET_HOOKS Name_Sheet_Hooks;

// The dispatch rows ("_OBJEKTNAME", "_PROBLEMKLASSE") and the pointer
// handling's label hooks.
void Install_Name_Sheet_Actions();
