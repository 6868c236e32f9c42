// Tables of property sheets: a table member (type 11) and its columns (type
// 12), each column holding numbers (doubles, printed with a printf format)
// or texts of a fixed width, one cell per line. The client defines them
// while it builds a sheet, fills the columns line by line, lets the user
// edit them and reads the values back. Tables and columns are named by
// their member index in the current sheet; lines count from 0.
//
// Every line of a table has one cell in each column, one line id and, with
// a lock column, one lock value; all of them are kept in arrays in line
// order, so a cell is reached at once.
#pragma once
#include "qvesheet.h"

#include <cstdint>

struct QVE_MENUE;

constexpr int PS_TABEL_MAX_COLUMNS = 100;

struct PS_TABEL_DOUB_CELL {
    int set; // 1 once the cell has a value
    double value;
};
struct PS_TABEL_TEXT_CELL {
    char* text; // width + 1 bytes: exactly width characters, blank-padded
};

struct PS_TABEL_COLUMN;
struct PS_TABEL {
    int spare;
    int visible;       // lines shown at once
    int max_lines;     // < 0 no limit; 0 only the lines filled (at most visible); > 0 a limit
    int constant_size; // 1: no insert or delete by the user; 2: no marking either
    int column_count;
    int line_count; // set by Check_Tabel and the line operations
    int scroll;     // first visible line
    int lock_count;
    int lock_on;
    int count_on; // a line-number column
    int count_y;  // its top, from the table member's y1
    int count_x;  // its right edge, from the table member's x1
    int count_digits;
    int active;
    int count_scroll; // the scroll the line numbers were drawn at
    int mark_start;   // marked lines, -1 none
    int mark_end;
    void (*lock_callback)();
    int* locks; // lock_count values (non-zero: the line is locked)
    PS_MEMBER* member;
    int* line_ids; // id_count ids
    PS_TABEL_COLUMN* columns[PS_TABEL_MAX_COLUMNS];
    int id_count;
    int lock_capacity, id_capacity;
};

struct PS_TABEL_COLUMN {
    PS_TABEL* tabel;
    int x, y; // the column frame's top left (follows the member's box)
    int activity; // 1 editable; other non-zero values greyed; 0 not drawn
    PX_COLOR inactive_colour;
    int kind; // 1 numbers, 2 texts
    int width; // characters
    int count; // cells filled
    int offset_on;
    const char* format;
    const char* default_text;
    double default_value;
    double default_offset;
    union {
        PS_TABEL_DOUB_CELL* doub;
        PS_TABEL_TEXT_CELL* text;
    } cells;
    QVE_MENUE* choice_list;
    int capacity; // cells the array has room for
    // The text buffers of a text column come from blocks of many, and
    // buffers given back wait in free_texts for the next line.
    void* text_blocks;
    void* spare_blocks; // blocks of an emptied column, taken again first
    char** free_texts;
    int free_count, free_capacity;
};

// The table colours, set by the first Add_Tabel_to_PS: active cell, marked
// line, edited cell in a marked block.
extern PX_COLOR TABEL_CELL_CI, TABEL_MARK_CI, TABEL_EDIT_MARK_CI;
// The entry last chosen from a column's choice list.
extern const char* TABEL_CHOICE;
// A command code handed to the table editor, 0 none.
extern int TABEL_PENDING_KEY;

// ---- definition ----
int Add_Tabel_to_PS(int spare, int visible, int max_lines);
int Add_Doub_Column_to_Tabel(int x, int y, int activity, int tabel, int width, const char* format,
                             double default_value);
int Add_Text_Column_to_Tabel(int x, int y, int activity, int tabel, int width);
int Add_Lock_Column_to_Tabel(int tabel, void (*lock_callback)());
void Add_Count_Column_to_Tabel(int count_x, int count_y, int digits, int tabel);
int Set_Doub_Columns_Default_Offset(int column, double offset);
void Set_Text_Column_Defaultstring(int column, const char* text);
void Set_Column_Deactiv_Color(int column, PX_COLOR colour);
void Set_Column_Activity(PS_MEMBER* column, int activity);
void Set_Tabel_Column_ReturnCode(int column, int code);
void Set_Tabel_to_Constant_Size(int tabel, int value);
void Set_Activity_of_Tabel(int tabel, int active);
void Connect_SelectMenue_to_TabelColumn(int column, int argc, char** argv);

// ---- filling and reading ----
int Fill_Doub_Column_of_Tabel(int column, double value);
int Fill_Text_Column_of_Tabel(int column, const char* text);
int Fill_Lock_Column_of_Tabel(int tabel, int value);
int ReSet_Doub_Column_of_Tabel(int column, int line, double value);
int ReSet_Text_Column_of_Tabel(int column, int line, const char* text);
double Get_Doub_Column_of_Tabel(int column, int line);
char* Get_Text_Column_of_Tabel(int column, int line);
int Get_Tabel_Line_Id(int tabel, int line);
int Inquire_Tabel_Length(int tabel);
int Inquire_Tabel_Scroll(int tabel);
int Set_Tabel_Scroll(int tabel, int first_line);
void Re_Check_Tabel(int tabel);
void Destroy_Tabel_Contents(int tabel);

// ---- choice lists ----
int SelectMenue_Text_Index(const char* text, int count, char** entries, int ignore_case);
const char* Check_SelectMenue_Text(const char* text, int count, char** entries, int default_index,
                                   int ignore_case);

// ---- callbacks and modes of table editing (for every table) ----
// What the polling callback is told before every cell edit and when the
// editor returns.
struct TABEL_POLL_INFO {
    int32_t at_first_line, at_last_line, at_first_column, at_last_column;
    int32_t mark_start_set; // mark_start >= 0
    int32_t kind;           // of the current column: 1 numbers, 2 texts
    int32_t line_count;
    int32_t mark_end_set;
    int32_t cell_store_full;
    int32_t scroll;
};
typedef void (*TABEL_POLL_FCT)(TABEL_POLL_INFO*);
typedef void (*TABEL_TEXTBUF_FCT)(int marked);
TABEL_POLL_FCT Set_Tabel_Polling_InfoFunc(TABEL_POLL_FCT f);
TABEL_TEXTBUF_FCT Set_Tabel_WinTextBuf_InfoFunc(TABEL_TEXTBUF_FCT f);
void* Set_Stay_In_Tab_Mode(void* p);
int Tabel_KeyCode_Interpreter(int code);
extern TABEL_POLL_FCT TABEL_POLL_INFO_FUNC;
extern TABEL_TEXTBUF_FCT TABEL_TEXTBUF_INFO_FUNC;
extern void* TABEL_STAY_IN_TAB_MODE;

// ---- the table's own work (the table editor and the drawing use them) ----
// The consistency check of activation: line count, scroll, line ids; every
// per-line list of the table then has line_count entries.
void Check_Tabel(PS_TABEL* tabel);
// Draws the lines from <= line < to of every shown column (and the line
// numbers when the table scrolled since they were drawn).
void Draw_Tabel_Lines(PS_TABEL* tabel, int from, int to);
// A new line before line `at` (appended when at < 0); 1, or 0 when memory
// ran out (the table unchanged, the user told).
int Insert_Tabel_Line(PS_TABEL* tabel, int at);
void Delete_Tabel_Line(PS_TABEL* tabel, int line);
void Copy_Tabel_Line_Values(PS_TABEL* tabel, int to, int from);
void Swap_Tabel_Lines(PS_TABEL* tabel, int a, int b);
// The text a cell shows: exactly `width` characters into out (width + 1
// bytes).
void Tabel_Cell_Text(const PS_TABEL_COLUMN* column, int line, char* out);

// ---- the table editor ----
// The cell last drawn in edit colours.
struct TABEL_CELL_MARKER {
    int shown;
    int x, y, width, line;
    char* text; // width + 1 bytes
};
// The one table being edited and the editor's cursor, kept between calls.
struct TABEL_EDIT_STATE {
    PS_TABEL* tabel;
    int column, line, char_pos;
    int mark_start, mark_end;
    int mode; // 1 no inserting or deleting, 2 no marking either, else 0
    int at_first_line, at_last_line;
    int last_code;
    char* cell_store; // sized to the widest column edited so far
    int cell_store_size;
    int cell_store_full;
    TABEL_CELL_MARKER marker;
    void* stay_in_cell;
    TABEL_POLL_FCT poll_info_func;
};
extern TABEL_EDIT_STATE TABEL_EDIT;
// The right-button menu of a cell being edited.
extern QVE_MENUE TABEL_CELL_MENUE;

// Edits the `width` characters of text in place at (x, y) (the text's
// baseline); the key that ended the edit, -99 for the sheet's return flag.
int Edit_Tabel_Cell_Text(int x, int y, char* text, int width, int numeric, int line);
// Edits the cell at the editor's column and line and applies the key that
// ended it; the key is left in TABEL_EDIT.last_code (-99 as for the text).
void Edit_Tabel_Cell();
// The text completed from the current choice list: 1 when an entry matched,
// else 0 (the text then blank).
int Complete_Tabel_Choice_Text(char* text, int width);
// The current choice list as a pop-up at (x, y): 1 when an entry was chosen
// (the text then holds it).
int Show_Tabel_Choice_List(int x, int y, char* text, int width);
// The editor of a table: from the clicked column member, or (null) where
// it last stood.
void Edit_Tabel(PS_MEMBER* column);
void Run_Editing_Tabel(int tabel, int column, int line);
// The column-fill sheet: 0 cancelled, 1 the whole column, 2 the marked
// lines.
int Column_Const_Sheet(int numeric, int width, char* text, double* value, const char* format);
int Fill_Tabel_Column(PS_TABEL_COLUMN* column, int line);
// The sort sheet on the table being edited: 1 when it sorted.
int Sort_Tabel();
// The lines of table member `tabel` ordered by its column `column` (0 the
// first; ascending, or descending), exactly in the order the editor's sorts
// give: numbers by a selection sort taking the first of equal extremes,
// texts by an exchange sort on the bytes. Whole lines move, with ids and
// lock values.
void Sort_Tabel_Lines(int tabel, int column, int descending);
