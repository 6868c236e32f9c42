// The choice of a component's problem class: the large sheet with display
// groups, the classes of the chosen group and an information panel (when
// DATA\Probclass.def can be read), else the small list sheet. The result's
// default name and symbol mask path stay in Chosen_Class_Default_Name and
// Chosen_Class_Mask_Path (probclass.h).
#pragma once
#include "probclass.h"

// class < 0: a new component ("Bauteil erzeugen (Problemklassenauswahl)");
// otherwise the class of the component being changed
// ("Problemklassenzuordnung ändern"). Returns the class number, -99 for a
// link to an external component, -98 for a link to a PDF document, -1 when
// cancelled. Without the catalogue: Choose_Problem_Class_List.
int Choose_Problem_Class(int class_no);
// The list sheet ("neues Bauteil erzeugen" / "Problemklasse"): the class
// number or -1.
int Choose_Problem_Class_List(int class_no);

// Forgets the sheets' places and the last choice (as at the start of a run).
void Reset_Problem_Class_Choice();

// The choice for a new desk object ("Bauteil erzeugen"): the class as
// Choose_Problem_Class(-1) gives it; for a class or a link the chosen
// class's default name in `text` (33 bytes) and its symbol mask in
// DESKV.standard_symbol.
int Choose_New_Object_Class(char* text);

// Puts the choice into the desk's creation (the new object's symbol and
// display name) and into the change of a component's class.
void Install_Problem_Class_Choice();

// The drawing of the sheets.
void Init_Symbol_Colours();
void Init_Group_Colours();
// A class's 64 x 64 symbol at (x, y): the layers of its mask file, or a
// "BM" picture drawn 63 x 63 with (192, 192, 192) transparent, then the
// class's own symbol layers; framed when asked.
void Draw_Class_Symbol(const PROGRAM_CLASS* entry, int x, int y, int framed);
// Up to five lines of the class's #TEXT centred at (cx, y), each without
// its first character and at most 35 characters, 10 pixels apart.
void Draw_Class_Text_Centered(const PROGRAM_CLASS* entry, int cx, int y);
