// Multiple choice on the desk ("Mehrfachauswahl"): the user picks several
// objects of the open project folder (components, project folders, links
// to external components) by click, rubber band or "alle Objekte
// auswählen"; the actions then work on all of them. Here: the mode's state
// (the mode flag is DESKV.multiple_choice), the list of chosen objects,
// the mouse while the mode is on, the menus' active entries and the table
// of all data categories of the registry that the actions fill.
#pragma once
#include "objects/choicelist.h"
#include "deskobj.h"


// One data category of the registry, by short name, with the figures an
// action collected for it.
struct OVERALL_CATEGORY {
    int selected;
    int files;
    double bytes;
    char short_name[4];
    char long_name[36];
};
enum { OVERALL_CATEGORY_MAX = 16 };
struct OVERALL_CATEGORY_TABLE {
    OVERALL_CATEGORY rows[OVERALL_CATEGORY_MAX];
    int count;
    int built;
};
extern OVERALL_CATEGORY_TABLE Overall_Category_Table;

// The switches of the actions: chosen project folders are entered
// ("berücksichtigen") and their sub-folders too ("rekursiv").
extern int Consider_Folders;
extern int Recursive_Folders;


// ---- Objects that can be chosen ----------------------------------------------
// Pseudo-components, links to PDF documents and components of class 902
// are never chosen: 1 for them.
int Object_Never_Choosable(const DESKTOP_OBJECT* object);
// A started program works on the component, or on something inside the
// folder's directory: 1 (the object cannot be chosen now).
int Object_In_Work(const DESKTOP_OBJECT* object);

// ---- The mode ------------------------------------------------------------------
// Switches the mode on: storage panel closed, the sheet "Mehrfachauswahl
// eingeschaltet", the category table built once, the folder bar redrawn.
void Start_Multiple_Choice();
// "Ende Mehrfachauswahl": the choice emptied and the mode off, the storage
// panel back, "Mehrfachauswahl beendet", the folder bar redrawn.
void Finish_Multiple_Choice();
// One mouse event on the desk area or the tool column while the mode is on.
void Handle_Choice_Mode_Mouse();
// Adds or removes the object; to_front also moves it to the end of the
// folder's list (drawn last). An object that is never chosen shows the
// picture box while the button is held (with to_front) and stays as it is.
void Toggle_Object_Choice(DESKTOP_OBJECT* object, int to_front);
// "alle Objekte auswählen" and "Objekte abwählen".
void Select_All_Objects();
void Deselect_All_Objects();
// Every chosen object drawn again framed; afterwards no object is active.
void Redraw_Chosen_Objects();

// ---- The category table ------------------------------------------------------------
// Builds Overall_Category_Table once: the first 16 distinct short names of
// the registry's classes from the second entry on, in order.
void Build_Overall_Category_Table();
// Forgets the table (it is built again on next use; tests).
void Reset_Overall_Category_Table();

// Fills the operations of the desktop's table (start, finish, the mouse,
// the redraw of the chosen objects, choose all / none), the desk's hook
// for the choice frames and the deletion's entry into the choice. Called
// by the desktop's main.
void Install_Multiple_Choice_Operations();
