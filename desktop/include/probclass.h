// The problem-class catalogue Probclass.def of DATA: the display groups in
// which the class choice shows the installed program classes, the groups'
// and classes' assignment to them, the two link pseudo-classes, and what a
// choice leaves for its caller (default name and symbol mask path).
//
// The file, code page 850; a section starts at the line that begins with
// its word, the number behind the word is read as "%d":
//   EGROUPS n       then n groups: number, name between 0xAE and 0xAF (at
//                   most 54 characters kept), one word (at most 32), four
//                   numbers; file order is display order
//   GROUPS          lines "group display-group", up to the first line
//                   without two numbers: the first class of that group
//   CLASSES         lines "class display-group": the first entry of the
//                   class still without a display group
#pragma once
#include "progreg.h"

#include <cstdint>

#define DISPLAY_GROUP_NAME_MAX 54
#define DISPLAY_GROUP_WORD_MAX 32
// The display group of the classes no group shows.
#define DISPLAY_GROUP_HIDDEN 32000
// Results of the choice for the two links.
#define PROBLEM_CLASS_EXTERNAL_LINK (-99)
#define PROBLEM_CLASS_PDF_LINK (-98)

struct DISPLAY_GROUP {
    int32_t number;
    int32_t values[4];
    char name[DISPLAY_GROUP_NAME_MAX + 1];
    char word[DISPLAY_GROUP_WORD_MAX + 1];
    int32_t selection;
    DISPLAY_GROUP* next;
};

// The groups read, in file order (null before a successful read).
extern DISPLAY_GROUP* Display_Group_List;
// Class 0 "Link auf externes Bauteil" and class 1 "Link auf PDF-Dokument".
extern PROGRAM_CLASS Link_Pseudo_Classes[2];

// What the last confirmed choice leaves for its caller.
extern char Chosen_Class_Default_Name[33];
extern char Chosen_Class_Mask_Path[261];

// Reads DATA\Probclass.def into Display_Group_List and assigns the
// registry's display groups (then hides every entry but 902 with a negative
// group or with neither a data category nor a service menu). 1 when read;
// 0 when the file is missing or a group cannot be read, then and at every
// later call (it is tried once per run).
int Load_Problem_Class_Catalogue();
// 1 once the catalogue was tried, and its result.
int Problem_Class_Catalogue_Tried();
int Problem_Class_Catalogue_Read();
// Forgets the catalogue (the groups freed, to be tried again).
void Reset_Problem_Class_Catalogue();

// The display group with this number, null when none.
DISPLAY_GROUP* Find_Display_Group(int number);
// Its position in the list (0 first), -1 when not listed.
int Display_Group_Index(const DISPLAY_GROUP* group);
DISPLAY_GROUP* Display_Group_At(int index);
int Display_Group_Count();

// One row of a display group's class list.
enum { CLASS_ROW_ENTRY = 0, CLASS_ROW_LINK = 1, CLASS_ROW_EARLIER_HEADER = 2 };
struct CLASS_ROW {
    int kind;              // CLASS_ROW_*
    PROGRAM_CLASS* entry;  // the registry entry or the link record
    int result;            // what choosing it returns: class, -99 or -98
};
// The rows of display group g: the entries with a non-negative group and
// display group g in table order, for group 0 the two links, then (after a
// header row when there are any) the entries with display group -g.
// Returns the count (at most max rows written).
int Display_Group_Rows(int g, CLASS_ROW* rows, int max);

// The entries the list sheet offers, in rising class number (each number
// once, its first entry): at least one data category or a service menu,
// and a non-negative group. Returns the count.
int Problem_Class_List_Entries(PROGRAM_CLASS** out, int max);

// The preselected entry for a class being changed: the entry of that
// number, or the first class of its group when its group is negative;
// null when none.
PROGRAM_CLASS* Preselected_Class_Entry(int class_no);

// Stores the default name and the mask path of a result (a class number,
// -99 or -98) into Chosen_Class_Default_Name / Chosen_Class_Mask_Path.
// 0 when the result names no class.
int Store_Problem_Class_Choice(int result);

// The lines of the #TEXT section of the class's application definition
// (APP%04d.DEF in its program folder below EXEC) up to the first empty
// line; each at most size - 1 characters. Returns the count.
int Read_Class_Text(const PROGRAM_CLASS* entry, char (*lines)[80], int max);
