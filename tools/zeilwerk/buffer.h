// Zeilwerk's text buffer and everything that changes it: lines in a doubly
// linked list, the cursor and the view, typing and line operations, the
// line block, the character selection with the clipboard, search and
// replace, and the keyboard commands. Nothing here draws: every command
// records which rows it changed (EDITOR::dirty_from, EDITOR::view_moved),
// and whoever shows the text redraws them afterwards. Messages, the
// clipboard, the search sheets and the ending commands go through
// EDITOR_HOOKS, so the whole module runs from key codes alone.
#pragma once
#include <string>
#include <vector>

constexpr int EDIT_LINE_MAX = 256;      // characters of one line
constexpr int EDIT_PASTE_MAX = 5000;    // bytes of clipboard text taken
constexpr int EDIT_SEARCH_FIELD = 28;   // characters of the search fields

struct EDIT_LINE {
    int length;  // characters in use, 0..256
    int marked;  // 1 in the line block
    char text[EDIT_LINE_MAX]; // code page 850, not terminated
    EDIT_LINE* previous;
    EDIT_LINE* next;
};

// The character selection: from (start_line, start_column) up to but not
// including (end_line, end_column), start before end in text order.
struct EDIT_SELECTION {
    int active;
    int start_line, start_column;
    int end_line, end_column;
};

enum { SEARCH_ONLY = 0, SEARCH_REPLACE_EACH = 1, SEARCH_REPLACE_ALL = 2 };

struct EDIT_SEARCH {
    std::string text;        // without surrounding blanks
    std::string replacement; // without surrounding blanks
    int mode;                // SEARCH_ONLY, SEARCH_REPLACE_EACH, SEARCH_REPLACE_ALL
    int match_case;          // 1: letter case counts
};

// Answers of EDITOR_HOOKS::Ask_Replace.
enum { REPLACE_CANCEL = 0, REPLACE_NO = 1, REPLACE_YES = 2 };

// What the buffer needs from its surroundings. The defaults do nothing, so
// tables can drive the buffer with a recorder.
struct EDITOR;
struct EDITOR_HOOKS {
    virtual ~EDITOR_HOOKS() = default;
    // A refusal: the lines of the message box.
    virtual void Message(const std::vector<std::string>& /*lines*/) {}
    // The status line's text until the next command.
    virtual void Status(const std::string& /*text*/) {}
    virtual std::string Get_Clipboard() { return {}; }
    virtual void Set_Clipboard(const std::string& /*text*/) {}
    // The sheet "Text suchen": false when cancelled; `search` holds the
    // last values on entry.
    virtual bool Search_Dialog(EDITOR& /*ed*/, EDIT_SEARCH& /*search*/) { return false; }
    // The sheet "ersetzen?" for the match that is the selection now.
    virtual int Ask_Replace(EDITOR& /*ed*/) { return REPLACE_CANCEL; }
    // F3 and F4: true when the program ends.
    virtual bool Save_And_End(EDITOR& /*ed*/) { return false; }
    virtual bool Ask_Save_And_End(EDITOR& /*ed*/) { return false; }
};

struct EDITOR {
    EDIT_LINE* first = nullptr;
    EDIT_LINE* last = nullptr;
    int line_count = 0;

    int cursor_index = 0;
    EDIT_LINE* cursor_line = nullptr;
    int cursor_column = 0;

    // The view: the first visible line is kept, not counted from the top.
    int top_index = 0;
    EDIT_LINE* top_line = nullptr;
    int left_column = 0;
    int rows = 20;
    int columns = 80;

    int insert_mode = 1;
    int modified = 0;
    int read_only = 0;
    int windows_behaviour = 1;

    EDIT_SELECTION selection{};
    EDIT_LINE* anchor = nullptr;   // first marked line of the line block
    EDIT_LINE* block_end = nullptr;

    EDIT_SEARCH search{"", "", SEARCH_ONLY, 0};

    // What must be redrawn after a command: every row from the line
    // dirty_from on (-1 nothing), or the whole view when it moved.
    int dirty_from = -1;
    int view_moved = 0;

    EDITOR_HOOKS* hooks = nullptr;

    EDITOR();
    ~EDITOR();
    EDITOR(const EDITOR&) = delete;
    EDITOR& operator=(const EDITOR&) = delete;
};

// ---- The text as a whole ----------------------------------------------------
// Empties the buffer to one empty line; cursor, view, block and selection
// back to the start, the modified flag cleared.
void Clear_Editor_Text(EDITOR& ed);
// Appends a line of at most 256 characters at the end (loading); false
// when it is longer or cannot be allocated.
bool Append_Editor_Line(EDITOR& ed, const char* text, int length);
// Drops the single empty line of a fresh buffer before loading.
void Begin_Editor_Load(EDITOR& ed);
// The line with that index (walks from the nearest known line).
EDIT_LINE* Editor_Line_At(EDITOR& ed, int index);
// The text as lines (tests, saving).
std::vector<std::string> Editor_Lines(const EDITOR& ed);
// Replaces the whole text (tests and tables).
void Set_Editor_Text(EDITOR& ed, const std::vector<std::string>& lines);

// ---- Commands ------------------------------------------------------------------
enum { EDITOR_KEY_NONE = -1, EDITOR_KEY_DONE = 0, EDITOR_KEY_END = 1 };
// The keyboard command of a key code; EDITOR_KEY_END when the program
// ends, EDITOR_KEY_NONE for a negative code.
int Handle_Editor_Key(EDITOR& ed, int key);

void Move_Cursor(EDITOR& ed, int columns, int lines);
// Puts the cursor on a line and column (clamped) and scrolls the view.
void Set_Cursor(EDITOR& ed, int line, int column);
void Scroll_View_To_Cursor(EDITOR& ed);
// The view was scrolled (sliders): the cursor moves into the nearest
// visible row and column.
void Sync_Cursor_To_View(EDITOR& ed);
// Sets the first visible line and column, clamped.
void Set_View(EDITOR& ed, int top, int left);

void Type_Char(EDITOR& ed, int c);
void Delete_Char(EDITOR& ed);
void Add_Line_After(EDITOR& ed);
void Add_Line_Before(EDITOR& ed);
void Split_Line(EDITOR& ed);
void Join_Lines(EDITOR& ed);
void Clear_Line(EDITOR& ed);
void Truncate_Line(EDITOR& ed);
void Remove_Line(EDITOR& ed);

void Mark_Lines(EDITOR& ed);
bool Copy_Block(EDITOR& ed);
void Move_Block(EDITOR& ed);
void Remove_Block(EDITOR& ed);
void Unmark_Block(EDITOR& ed);
// The index of a line (walks the list).
int Editor_Line_Index(const EDITOR& ed, const EDIT_LINE* line);

// Sets the selection from two positions in any order; none when equal.
void Set_Selection(EDITOR& ed, int line_a, int column_a, int line_b, int column_b);
void Clear_Selection(EDITOR& ed);
void Delete_Selection(EDITOR& ed);
// The selected characters as text ("\n" between lines), empty without one.
std::string Selection_Text(EDITOR& ed);
void Copy_Selection(EDITOR& ed);
void Paste_Clipboard(EDITOR& ed);
// Whether the character cell (line, column) lies in the selection.
bool Cell_Selected(const EDITOR& ed, int line, int column);

void Search_Dialog(EDITOR& ed);
void Search_Next(EDITOR& ed);
void Replace_At_Cursor(EDITOR& ed, int match_column);

// Marks rows for redrawing (from a line on; the whole view).
void Editor_Dirty(EDITOR& ed, int from_line);
void Editor_Dirty_All(EDITOR& ed);
