// Werkgriff, the external-component tool: it locks an external component's
// archive, unpacks it into a private work area, lets the user work on the
// component and packs the work area back (archive rules in extarch.h).
#pragma once
#include "deskobj.h"

#include <string>
#include <vector>

enum { WERKGRIFF_OPENING = 0, WERKGRIFF_WORKING = 1, WERKGRIFF_CANCEL_WARNING = 2 };

// The program's state, one per run.
struct WERKGRIFF_STATE {
    // From the environment at start (system paths, "" when unset).
    std::string exec, data, temp, home, dram, trovobj;
    std::string archive;         // argument 1; names the ".~QVE" file once locked
    std::string display_archive; // as shown: the rest name, ".XQVE"
    std::string work_area;       // "" before the work area exists
    int mode = WERKGRIFF_OPENING;
    DESKTOP_OBJECT* component = nullptr; // the unpacked component (base "AAAA")
    PROGRAM_CLASS* program = nullptr;    // the component's program-class record
    std::string additional;              // first line of AAAA.TIT
    std::string variant[3];              // lines 2 to 4
    int history_mark = -1;               // history lines before the new ones; -1: take anew
    int first_drawing = 1;               // the opening line counts as new at the first drawing
};
extern WERKGRIFF_STATE WG;

// What the archive cycle asks of the screen. Each may be null (tests, or
// before the frame exists): then the plain message box answers.
struct WERKGRIFF_UI_HOOKS {
    // The lock warning with the holder's desk and node: 1 take the lock
    // over, 2 leave it (close the window).
    int (*lock_choice)(const char* desk, const char* node);
    // A message (title and lines, code page 850).
    void (*message)(const char* title, const std::vector<std::string>& lines);
    // A yes/no question: 1 yes.
    int (*ask_yes)(const char* title, const std::vector<std::string>& lines);
    // The busy animation on (1) or off (0) around archive runs.
    void (*busy)(int on);
    // Called every 60 ms while an archive run works (the frame's events).
    void (*waiting)();
};
extern WERKGRIFF_UI_HOOKS Werkgriff_UI;

void Werkgriff_Message(const char* title, const std::vector<std::string>& lines);
int Werkgriff_Ask_Yes(const char* title, const std::vector<std::string>& lines);

// ---- Archive and lock ----------------------------------------------------------------
// 0 locked (the path then names the ".~QVE" file), 99 declined, or the
// error codes 2, 7, 8, 9.
int Lock_External_Component(std::string& path);
// Lock, work area, unpack, enter: 1 on success (WG.archive names the ".~QVE"
// file, the work area is the current folder); 0 after a message or when
// the user left the lock alone. On a failure after the lock was taken the
// lock is given back and the work area removed.
int Open_External_Archive(std::string& path);
// The text of an opening error code.
const char* External_Archive_Error_Text(int code);
// Unpacks the archive into the work area in the worker thread; only flat
// file entries are accepted. 1 on success.
int Unpack_Archive_7za(const std::string& archive, const std::string& work_area);
// Packs the work area's AAAA* files into a new archive in the worker
// thread. 1 on success.
int Pack_Archive_7za(const std::string& archive);
// Runs fn in the worker thread while the caller waits (the waiting hook
// every 60 ms); its result.
int Run_7za_Thread(int (*fn)(void* user), void* user);
// Pack and put in place; closing also unlocks and removes the work area. 1
// when done.
int Save_External_Component(std::string& path, int closing);
int Update_External_Archive();
// "Speichern unter ...": 1 when the component now lives under the new name.
int Save_External_Component_As();
// Unlocks without saving and removes the work area.
void Release_External_Component(std::string& path);
void Remove_Work_Area();
// Checks and rewrites a chosen name to its ".~QVE" form: 0 accepted, else
// the message case 1, 2 or 3 (shown).
int Check_Archive_Name(std::string& path);
// The file dialog for the new name: 1 chosen.
int Ask_Archive_File_Name(std::string& path);
int Move_External_Component(const std::string& old_path, const std::string& new_path);

// ---- The unpacked component -----------------------------------------------------------
// Reads AAAA.QVE and AAAA.TIT, rewrites the current-object file and writes
// the opening history line. 1 with a component record (a missing AAAA.QVE
// gives an empty record of class 0).
int Open_Component_Data();
DESKTOP_OBJECT* New_Component_Object(const char* base);
// Applies AAAA.RTI and reads the symbol again (before each drawing).
void Reload_Component_State();
// The title file into WG.additional and WG.variant.
void Read_Component_Titles();
// The version text: the first line of %EXEC%\<program>\VERSION ("" when none).
std::string Program_Version_Text();

// ---- Program definition and menus ---------------------------------------------------
// AAAA.info: "OWNER:", "PROGHOME:", "PROGNAME:" each with a delimited
// string, "APPNUM:" with a number.
struct PROGRAM_INFO {
    std::string owner, proghome, progname;
    int appnum = -1;
};
// 1 when AAAA.info was read.
int Read_Program_Info(PROGRAM_INFO& info);
// 1 when PROGHOME is one existing folder name under EXEC (no separator,
// drive or "..").
int Program_Home_Allowed(const std::string& proghome, const std::string& exec);
// The component's program class into WG.program: 0 read, 1 AAAA.info
// missing, 2 no usable definition. A broken definition file ends the
// program with exit code 1 after the lock was given back.
int Read_Program_Definition();
// The function of every menu entry read from a definition (its entry in
// MENUE_EXEC_DATA).
void Exec_Menu_Entry();
// The default work entry after a double click on the picture.
void Run_Default_Service();

// ---- Actions ---------------------------------------------------------------------------
// 1 the error file, 2 the history, in the text editor through the editor job.
void Start_Editor_Job(int which);
void Show_Error_File();
void Show_History_File();
void Start_Notes();
void Edit_Remarks();
void Run_Fernsatz();
void Show_Global_Help();
void Run_Plan_Editing(const char* base);

// ---- Name sheet ------------------------------------------------------------------------
// The sheet "Name und Bezeichnung".
void Edit_Component_Name();
// What confirming the sheet does: a changed name (trailing blanks cut)
// becomes the display name with a history line; AAAA.TIT gets the four
// texts as given, the component the trimmed additional text and variant
// lines; the object line is written to AAAA.QVE. 1 when AAAA.TIT was written.
int Apply_Component_Name(const char* name, const char* additional, const char* v1, const char* v2,
                         const char* v3);
// The component's object line into AAAA.QVE: 1 when written.
int Write_Component_Object_Line();

// ---- Data state and package ------------------------------------------------------------
// Data_Condition for the component (walk action 0 per category); an empty
// category's data bit is cleared. The number of categories.
int Fill_Component_Data_State();
// After the desk's question, deletes the chosen categories' files, writes a
// history line "<long name> gelöscht" for each and clears their bits and
// values. 1 when deleted, 0 when the user said no.
int Delete_Chosen_Component_Categories();
// "%s (%d KB)" of category i, or "%s (> 2 GB)".
std::string Category_Row_Text(int i);
// This program's form: '"' * / : < > ? \ | become '_'; mode 1: longer than
// 15 characters cut to 16 with ".ppd", else ".ppd" and padded to 20;
// other modes: blanks at both ends cut.
std::string Make_Package_File_Name(const char* text, int mode);
// %TEMP%\POSTPACK.PCK for the chosen categories of Data_Condition: 1 when
// complete.
int Write_External_Package(int compress, int uuencode);
// Writes the package and puts it at the target (complete or not at all);
// POSTPACK.PCK is deleted in every case. 1 when stored.
int Store_External_Package(const std::string& target, int compress, int uuencode);

// The package as a mail to the maker's support (subject "<program>-Bauteil"):
// shown in the user's mail program, or saved in the outbox with a message.
// 1 shown, 2 saved, 0 failed (after its message).
int Send_Package_Mail(const std::string& path);
// The sheet "Datenzustand" with the package service.
void Edit_Data_State();

// ---- Screen -------------------------------------------------------------------------------
void Run_Werkgriff();
void Draw_Werkgriff_Window();
int Werkgriff_Close_Request();
int Show_Lock_Warning(const char* desk, const char* node);
// 0 the context menu, 1 the work menu, 2 the print menu, 3 "Sonstiges".
void Show_Program_Menu(int which);
