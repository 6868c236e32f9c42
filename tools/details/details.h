// details: the detail-verifications program of one component. This header
// holds what its modules share: the verification types that the installed
// engineering programs offer (typescan.cpp), the positions library of the
// component (poslib.cpp), and the settings, sort order and history
// (settings.cpp). Texts are code page 850.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- Verification types ------------------------------------------------------

#define DETAILS_MAX_PROGRAMS 50
#define DETAILS_MAX_APPLICATIONS 20
#define DETAILS_MAX_REPLACEMENTS 50

struct VERIFICATION_TYPE_NODE {
    char key[55];
    char program_name[33];
    char program_title[22];
    char data_directory[260];
    char icon[260];
    char program[260];
    char input_template[260];
    char title[55];
    char subtitle[55];
    int x, y;                 // icon position in the desk view
    int application_number;   // 0 for groups
    int program_group;
    int type_number;          // 0 for a group
    int position_count;       // scratch counter of the child poller
    int refresh;              // takes part in the automatic update
    int tree_flags;           // flags word of its tree element (2 = opened)
    void* tree_element;       // element of the tree view, when one is built
    VERIFICATION_TYPE_NODE* prev;
    VERIFICATION_TYPE_NODE* next;
    VERIFICATION_TYPE_NODE* child;
    VERIFICATION_TYPE_NODE* parent;
};

struct PROGRAM_DIRECTORY {
    char path[260]; // %EXEC%\<name>\ with the trailing separator
    char title[33];
    char name[33];
    int application_count;
    int applications[DETAILS_MAX_APPLICATIONS];
    int program_group;
    int overlay_level;
};

struct TYPE_REPLACEMENT {
    int old_group, old_type, new_group, new_type;
};

extern PROGRAM_DIRECTORY Program_Directories[DETAILS_MAX_PROGRAMS];
extern int Program_Directory_Count;
extern TYPE_REPLACEMENT Type_Replacements[DETAILS_MAX_REPLACEMENTS];
extern int Type_Replacement_Count;
// The first top-level node of the whole type tree (null when none).
extern VERIFICATION_TYPE_NODE* Verification_Types;
// The program group of the component's own program (0 when none matched).
extern int Own_Program_Group;

// The start-up scan. The number of program directories that qualify (0:
// the caller shows "Keine freigegebenen Nachweistypen gefunden!" and ends).
int Scan_Verification_Types();
// Frees the tree and empties the tables (tests, a second scan).
void Free_Verification_Types();
// Passes a (program group, type number) pair through the replacement table.
void Replace_Type_Pair(int* program_group, int* type_number);
VERIFICATION_TYPE_NODE* Find_Verification_Type(int program_group, int type_number);
VERIFICATION_TYPE_NODE* Find_Type_By_Application(int application_number, int type_number);
// The title, joined to the subtitle; a static buffer.
const char* Type_Display_Path(const VERIFICATION_TYPE_NODE* node);
// Depth-first order over the whole tree: the node after `node` (null at the
// end); Next_Type_Node(null) is the first node.
VERIFICATION_TYPE_NODE* Next_Type_Node(VERIFICATION_TYPE_NODE* node);
// The ICONS.DEF grammar on an open stream, for the program directory
// `entry` (paths and names of the nodes come from it). Null for an empty
// or malformed list.
VERIFICATION_TYPE_NODE* Read_Type_List(FILE* stream, const PROGRAM_DIRECTORY* entry);
// The "#TEXT" lines of the type's description, up to `max_lines`, each at
// most 259 characters; the count read.
int Type_Text_Lines(const VERIFICATION_TYPE_NODE* node, char lines[][260], int max_lines);

// ---- Positions ---------------------------------------------------------------

struct DETAIL_POSITION {
    int part_id;
    int serial;
    int program_group;
    int type_number;
    int64_t created;
    int64_t changed;
    int in_work;
    char number[6];
    char name[46];
    char created_text[21];
    char changed_text[21];
    VERIFICATION_TYPE_NODE* type;
    DETAIL_POSITION* prev;
    DETAIL_POSITION* next;
};

#define POSITION_HEADER_SIZE 100

extern DETAIL_POSITION* Position_Head;
extern DETAIL_POSITION* Position_Tail;
extern DETAIL_POSITION* Selected_Position;
extern int Highest_Serial;
// The component key (four letters) that names every file of the component.
extern char Component_Key[12];

// Messages that the program shows in a sheet; the console when unset.
// `lines` is null-ended.
extern void (*Details_Message_Hook)(const char* title, const char* const* lines);
// A message through the hook, else on the console (the title only when
// given).
void Details_Message(const char* title, const std::vector<std::string>& lines);

void Set_Component_Key(const char* key);
// "<key>#LIB" and the other file names of the component (static buffers).
const char* Component_File(const char* suffix);

// Builds the 100-byte header of the position.
void Build_Position_Header(const DETAIL_POSITION* pos, unsigned char header[POSITION_HEADER_SIZE]);
// Reads a header into the record (number, name, serial, pair, dates);
// the count of integers read after the name (0 or 1: no position).
int Parse_Position_Header(const unsigned char header[POSITION_HEADER_SIZE], DETAIL_POSITION* pos);
// Blanks removed and appended so the length stays (the number field).
void Compact_Blanks(char* text, int length);
// Leading blanks removed, blanks appended (the name field).
void Left_Trim_Field(char* text, int length);
void Update_Position_Dates(DETAIL_POSITION* pos);

int Append_New_Position_to_Lib(DETAIL_POSITION* pos);
int Change_Position_in_Lib(DETAIL_POSITION* pos);
int Extract_Data_from_Lib(DETAIL_POSITION* pos);
int Archive_Data_to_Lib(DETAIL_POSITION* pos);

// Crash recovery, then the positions of <key>#LIB; the count read.
int Load_Positions();
// The reading alone (no recovery, no safety copy): for tools.
int Read_Positions_Library();
void Free_Positions();
int Count_Positions();
// A new position of the type with number and name (as the new-position
// dialog's OK does); null when the type is no type or the number is blank.
DETAIL_POSITION* Create_Position(VERIFICATION_TYPE_NODE* type, const char* number, const char* name,
                                 int64_t now);
// The rename dialog's OK: number compacted, name left-trimmed, header
// rewritten; 0 for a position without type or a blank number.
int Rename_Position(DETAIL_POSITION* pos, const char* number, const char* name);
// The copy dialog's OK: a new position of the source's type with the
// source's files; null (and no new position) when they cannot be copied.
DETAIL_POSITION* Copy_Position(DETAIL_POSITION* source, const char* number, const char* name, int64_t now);
// Deletes the position with its part and side file (after the question).
int Delete_Position_Part(DETAIL_POSITION* pos);
// End of the run: the library anew with dense part ids. 1 when it was
// rebuilt; 0 when it stopped (the library then stays as it was).
int Compact_Positions_Library();
void Delete_Work_Files();
// Deletes <key>#OLD at the orderly end.
void Remove_Safety_Copy();

// ---- Settings, sort order and history ------------------------------------------

struct DETAILS_SETTINGS {
    int symbol;          // 1..4
    int print_sort_key;  // 0..4
    int print_direction; // 1 ascending, 2 descending
    int current_view;    // 1..3
    VERIFICATION_TYPE_NODE* selected_tree_node;
    int symbol_confirmed;
};
extern DETAILS_SETTINGS Details_Settings;

enum { SORT_BY_TYPE = 0, SORT_BY_NUMBER = 1, SORT_BY_NAME = 2, SORT_BY_CREATED = 3, SORT_BY_CHANGED = 4 };
extern int List_Sort_Key;       // 0..4
extern int List_Sort_Direction; // 0 ascending, 1 descending

void Default_Settings();
void Read_Settings();
int Write_Settings();
int Copy_Component_Symbol();
void Read_Sort_Criteria();
int Write_Sort_Criteria();
int Write_History_Line(const char* text);
int Compare_Positions(const DETAIL_POSITION* a, const DETAIL_POSITION* b, int key, int descending);
// The positions that pass the filter (program group 0: all), sorted by the
// list order; returns the count, `out` holds at most `max` of them.
int Sort_Positions_By(DETAIL_POSITION** out, int max, int program_group, int type_number, int key,
                      int descending);
// The list order for the joined print list.
void Print_Sort_Order(int print_key, int print_direction, int* key, int* descending);

// ---- The desk view's path ------------------------------------------------------

#define DESK_MAX_LEVELS 21
#define DESK_MAX_PATH 199

// The groups opened in the desk view, level by level, and the path text:
// their display paths joined by " \x1A ". Deeper groups than the stack
// holds are not opened; a longer path is cut.
struct DESK_PATH {
    int depth;
    int length[DESK_MAX_LEVELS]; // the path's length before each level
    VERIFICATION_TYPE_NODE* group[DESK_MAX_LEVELS];
    char text[DESK_MAX_PATH + 1];
};

void Clear_Desk_Path(DESK_PATH* path);
// Opens the group: 1, or 0 when the stack is full (nothing changes).
int Push_Desk_Level(DESK_PATH* path, VERIFICATION_TYPE_NODE* group);
// Closes the innermost group: 0 at the top level.
int Pop_Desk_Level(DESK_PATH* path);
// The sibling list that the path shows (the top-level list when empty).
VERIFICATION_TYPE_NODE* Desk_Level(const DESK_PATH* path);
// The path to the node: its ancestors opened (as many as fit); a group is
// opened itself too. The node is a type when the result is 1.
int Desk_Path_To(DESK_PATH* path, VERIFICATION_TYPE_NODE* node);

// ---- Start and end of a run ----------------------------------------------------

// Set once the end sequence has begun.
extern int Details_Ending;
// After the window is up: the verification types (0 when no program offers
// any: the caller says so and ends), the positions with the recovery, the
// settings, "Bearbeitung begonnen." in the history, no old levels file, the
// list order. 1 otherwise.
int Details_Begin(const char* key);
// The end sequence without the screens: symbol, compaction, balance line,
// settings, list order, the safety copy removed. 0 when it had begun
// already.
int Details_End();
