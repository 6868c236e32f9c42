// Component templates: a desk keeps the input data of a component under
// its program class in %DRAM%\Templates\<class> (packages <n>.ppd, symbols
// <n>.msk and the index index.<class>), so that a new component of that
// class can start from it. The chooser program Template in EXEC picks one
// and leaves its package path in %TEMP%\Template.<class>.
#pragma once
#include "progreg.h"

#include <string>

// "als Vorlage speichern": the sheet "Vorlagenverwaltung" for the active
// component (kind 1 only) and the template stored on OK.
void Save_As_Template();
// The input-data package of the active component written and copied to
// %DRAM%\Templates\<class>\<n>.ppd; 1 when the copy succeeded.
int Save_Template_Package(int n, int class_no);
// Reads and deletes %TEMP%\Template.<class> of the active component and
// loads the named package into it; 1 when a result file was found, 0 when
// there is no active component or no result file.
int Load_Chosen_Template();
// The sheet's picture: part (4, 197)-(81, 261) of "TemplatesMenue.bmp" in
// (x, y)-(x + 77, y + 64), light grey transparent.
void Draw_Template_Symbol(int x, int y);

// ---- The store (what the sheet's OK does) ------------------------------------------------
// "%DRAM%\Templates\<class>".
std::string Template_Class_Folder(int class_no);
// The smallest number the index does not list ("%d.ppd" lines); 1 without
// an index.
int Next_Template_Number(const char* index_path);
// Appends one entry (empty line, "<n>.ppd", the name between 0xAE and 0xAF
// without outer blanks, the description as a text block); 0 when the index
// cannot be opened.
int Append_Template_Index_Entry(const char* index_path, int n, const char* name, const char* description);
// Stores the active component as a template of its class: folders made,
// number chosen, package, index entry and symbol copy. The template's
// number, 0 when nothing was stored.
int Store_Active_Template(const char* name, const char* description);

// ---- The chooser -------------------------------------------------------------------------
// Runs the chooser for a component of the class (null: none bound) and
// waits for it: arguments program, class number, class name, program name
// ("unbekannt" without a class). Its exit code; 0 also when it could not
// be started.
int Run_Template_Chooser(const PROGRAM_CLASS* entry, int class_no);
