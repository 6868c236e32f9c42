// Starting a component's program: the current-object file that tells the
// program its component (#CUR<n>.OBJ in TEMP, named by TROVOBJ, its dump
// file by TROVDUMP), the four command forms of a menu entry, the internal
// entries, the print tool Fernsatz, the notes program Randnotiz and the
// waiting clock.
#pragma once
#include <string>
#include <vector>

struct MENU_EXEC_ENTRY;

// The number the next current-object file gets (0 at the start of a run),
// and the number of the last one written (-1: none yet).
extern int CurOb_File_Counter;
extern int Last_CurOb_File_Number;

// Lines 1 to 3 of the current-object file for the active object: the
// innermost open folder's name, the display name, the first line of
// <name>.TIT without trailing blanks (buffers of at least 261 characters).
void Get_Object_Texts(char* filer, char* basic, char* suffix);
// Names the next current-object file, sets TROVDUMP and TROVOBJ and writes
// the file for the active object: eight lines for a component or a class's
// drawer tool, three for other objects. 0 when it cannot be written.
int Write_CurOb_File(const char* filer, const char* basic, const char* suffix);
// Removes TROVOBJ from the environment.
void Clear_Object_Env();

// The function of every program menu item and default entry: the entry in
// MENUE_EXEC_DATA, its text in MENUE_EXEC_TEXT.
void Run_Menu_Entry();
// The same for an entry given directly (a double click: `direct` set, the
// task text is then "Double-Click-Start").
void Run_Object_Menu_Entry(MENU_EXEC_ENTRY* entry, int direct);
// The argument vector and the command text of a start of kinds 1 to 4
// (exec, temp: the directory values; component: the four letters).
std::vector<std::string> Menu_Entry_Argv(int kind, const char* exec, const char* temp,
                                         const char* program, const char* component);
std::string Menu_Entry_Command(int kind, const char* exec, const char* temp, const char* program,
                               const char* component);

// Fernsatz and Randnotiz for the active component.
void Start_Print_Tool();
void Edit_Remarks();
// The desk's print key: Start_Print_Tool when an object is active.
void Print_With_Print_Program();
// The waiting picture SNDCLOCK.RPC with its shadow, in the middle.
void Draw_Waiting_Clock();

// Makes Run_Menu_Entry the registry's menu function and fills the hooks of
// the other parts that start programs or write the current-object file.
void Install_Component_Starts();
