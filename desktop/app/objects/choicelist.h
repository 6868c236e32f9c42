// The objects chosen on the desk, in the order they were chosen: the list
// of the multiple choice (multichoice.h), which the backup selection also
// empties. The entries of the menus that need a choice follow it.
#pragma once
#include "deskobj.h"

// One chosen object; the object itself belongs to the open folder's list.
struct CHOICE_NODE {
    DESKTOP_OBJECT* object;
    CHOICE_NODE* prev;
    CHOICE_NODE* next;
};
// The chosen objects in the order they were chosen.
struct CHOICE_LIST {
    CHOICE_NODE* head;
    CHOICE_NODE* tail;
    int count;
};
extern CHOICE_LIST Choice_List;

// The entries of the multiple-choice menus that need a choice ("Objekte
// löschen", "Datenkategorien sichern", "Datenkategorien löschen",
// "Objekte abwählen"): 1 active, 0 grey. Follows the choice: every change
// of Choice_List through the functions below sets it.
extern int Choice_Entries_Active;

// 1 when the object is in Choice_List.
int Object_Is_Chosen(const DESKTOP_OBJECT* object);
// Appends the object (once); 1 when it is in the list afterwards, 0 when no
// node could be had (the object stays unchosen).
int Add_Object_To_Choice(DESKTOP_OBJECT* object);
// Takes the object's node out; 1 when it was chosen.
int Remove_Object_From_Choice(const DESKTOP_OBJECT* object);
// Frees every node; the entries that need a choice turn grey.
void Empty_Choice_List();
// Sets Choice_Entries_Active from the choice (active with at least one).
void Update_Choice_Entries();
