// The process-wide state of the property sheets and the routines the sheet
// modules share. Only for the modules of this folder and their tests.
#pragma once
#include "qvemouse.h"
#include "qvesheet.h"

#include "plat/clock.h"

#include <algorithm>

constexpr int PS_MAX_LEVELS = 30;

// The stack: level 0 .. PS_Level; -1 when no sheet is open.
extern PROP_SHEET PS_Stack[PS_MAX_LEVELS];
extern int PS_Level;
// Members added to the current sheet so far.
extern int PS_Member_Count;
// Cell width (with spacing) and height of raster font 0.
extern int PS_Char_Width, PS_Char_Height;
// Screen base and shadow.
extern int PS_Base_X1, PS_Base_Y1, PS_Base_X2, PS_Base_Y2;
extern int PS_Shadow_Dx, PS_Shadow_Dy, PS_Shadow_Pattern;
extern QVE_MENUE* PS_Float_Menu;
// The scroll length of text fields in force (0 none).
extern int PS_Text_Scroll_Mode;
// The user's short-key settings: break, OK, help, jump.
extern int PS_Short_Keys[4];
extern PS_MEMBER* PS_Forced_Next_Event;

// The current sheet, or null.
inline PROP_SHEET* PS_Current() { return PS_Level >= 0 ? &PS_Stack[PS_Level] : nullptr; }
// Member `index` of the current sheet when 0 <= index < limit (and within
// the member array), else null.
PS_MEMBER* PS_Member_Below(int index, int limit);
// ... below the sheet's capacity word.
PS_MEMBER* PS_Member(int index);
// ... below the member count.
PS_MEMBER* PS_Added_Member(int index);

// Holds the screen base inside the screen less the shadow (with its
// console line when it had to be corrected).
void PS_Correct_Screen_Base();
// Screen size.
int PS_Screen_Width();
int PS_Screen_Height();

// Keeps the foreground colour over a drawing routine.
struct PS_Keep_Fg {
    int saved = 0;
    PS_Keep_Fg() { pxQFgc(&saved); }
    ~PS_Keep_Fg() { pxFgc(saved); }
};

// Drawing helpers: foreground in sheet colour k, a line, a filled box.
void PS_Fg(int k);
void PS_Line(int k, int x1, int y1, int x2, int y2);
void PS_Box(int k, int x1, int y1, int x2, int y2);
// The two edges of a raised sheet box.
void PS_Sheet_Edges(int x1, int y1, int x2, int y2);
// A RASTER_PICTURE at (x, y) in the current foreground colour.
void PS_Draw_Picture(const RASTER_PICTURE* p, int x, int y);
// A coloured picture with its upper-left corner at (x, y).
void PS_Draw_Color_Picture(COLOR_LAYER_PICTURE* p, int x, int y);
// The layer colours of the coloured pictures (once per picture).
void PS_Compute_Layer_Colors();
// The coloured version of a standard picture, its comment text, and
// whether the picture is one of the ten standard ones.
COLOR_LAYER_PICTURE* PS_Colored_Version(const RASTER_PICTURE* p);
const char* PS_Picture_Comment(const RASTER_PICTURE* p);
bool PS_Is_Standard_Picture(const RASTER_PICTURE* p);

// Saves the screen under a rectangle, held to the screen on all four
// sides, on the save stack and notes in r what was saved; a rectangle
// wholly off the screen or a failed save leaves r->saved 0.
void PS_Save_Rect(PS_SAVED_RECT* r, int x1, int y1, int x2, int y2);
// Gives back exactly what r saved, once; nothing after a failed save.
// Saves and give-backs pair up last in first out.
void PS_Restore_Rect(PS_SAVED_RECT* r);

// Slot allocation of the adders: the new member's slot with its common
// words, or null (capacity message printed) when the sheet is full.
PS_MEMBER* PS_New_Slot(int* index);
// Frees a member's type data with what it owns.
void PS_Free_Member_Data(PS_MEMBER* m);

// ---- faces, labels, hover, comments ----
int Draw_Colored_Button_Face(int x1, int y1, int x2, int y2, int state, const void* face,
                             const RASTER_PICTURE* mask, int action);
int Round_Button_Corners(int x1, int y1, int x2, int y2, int state);
int Draw_Plain_Button_Face(int x1, int y1, int x2, int y2, int state);
int Layout_Button_Label(int index);
int Mark_Button_Label(int index);
int Track_Mouse_Over();
int Remove_Hover_Marks(int remove);
int Show_Comment_Box(PS_MEMBER* m);
int Flash_Prop_Sheet_Frame();
// The cursor shape the tracking set last.
int PS_Hover_Shape();
// Whether the link button carries the hover frame (taking the hover marks
// away paints its frame in the button's background).
bool PS_Link_Marked(const PS_HTMLSTYLE_BUTTON* link);
// The frame of a link button (x1..y2: the button), two pixels beside it,
// its top and left lines in one colour, bottom and right in the other.
void PS_Link_Frame(int x1, int y1, int x2, int y2, PX_COLOR top_left, PX_COLOR bottom_right);
// Takes a snapshot of the rectangle as a coloured face: pixels and
// background mask (both null when it cannot be had).
void PS_Snapshot(int x1, int y1, int x2, int y2, void** face, RASTER_PICTURE** mask);
void PS_Free_Snapshot(void** face, RASTER_PICTURE** mask);

// ---- idle edit fields ----
int Draw_Edit_Field(int x, int y, const char* text, int w, int activity);
int Draw_Scroll_Marks(int x, int y, int X, int Y, int which);
int Used_Text_Length(const char* text, int n);

// ---- drawing of single members ----
// Draws a member as activation does (its activity not 0).
void PS_Draw_Member(int index, bool changed);
// Draws a float field with its text.
void PS_Draw_Float_Field(PS_MEMBER* m);

// ---- stop watch ----
// The shared deadline in seconds (also the step and scroll timers).
extern double PS_Stop_Watch_Deadline;
// The area counter and clip rectangle of the mouse-layout areas.
extern int PS_Area_Counter;
extern int PS_Area_Clip, PS_Area_Clip_X1, PS_Area_Clip_Y1, PS_Area_Clip_X2, PS_Area_Clip_Y2;

// ---- waiting ----
// GetQVEMessage for the sheet engines. When no input can ever come again
// (the frame's loop has ended), a waiting dialog could never be answered:
// the program ends as an unconfirmed close of the frame does, with exit
// code 255.
unsigned PS_Wait(unsigned flags, QVE_MESSAGE* record);
// Waits until the left mouse button is up.
void PS_Wait_Left_Up();
// Takes every key that waits.
void PS_Drop_Keys();

// ---- the text editor's shared words ----
// The cursor colour of the text editors (fields and table cells).
PX_COLOR PS_Cursor_Colour();
// The colours of marked text: background and characters.
constexpr PX_COLOR PS_MARK_BACK = -17, PS_MARK_TEXT = -18;
// Insert (1) or overwrite (0), kept from edit to edit.
extern int PS_Insert_Mode;
// The request to start the next non-scrolling edit with its visible text
// marked.
extern int PS_Mark_Next;
// Set while a float engine runs the editor: the calculator link, the right
// button ending the edit and numbers growing leftwards.
extern int PS_Float_Edit_State;
// 1 when the last text edit was ended by a left press outside its field;
// that press is left waiting (UnGet_Mouse_Event) as the user's next click.
extern int PS_Edit_Ended_By_Press;
// The calculator link: whether it is on, and the last message the
// calculator sent (1 or 2 end an edit). The link's two calls come with the
// calculator; until then the flag stays off.
extern int PS_Calculator_Link;
extern int PS_Calculator_Message;
extern int (*PS_Calculator_Activate)();
extern int (*PS_Calculator_Inquire)();
// Unmarked text on white instead of sheet colour 8 (table cells).
extern int PS_White_Background;
// The whole text being edited, its edit length and the view start, for
// the two mark routines.
extern char* PS_Edit_Text;
extern int PS_Edit_Length;
extern int PS_Edit_View;
void Edit_Text_Field(int x, int y, char* text, int w, int numeric);
int Drag_Mark_Text(int tx, int by, char* view, int w);
int Cut_Marked_Text(int tx, int by, char* view, int w);

// ---- the special-character sheet ----
// Its kept centre (0, 0 before the first run: the screen's centre).
extern int PS_Special_Cx, PS_Special_Cy;

// ---- moving a sheet by its title bar ----
void PS_Move_Sheet();

// ---- the sheet store ----
// Forgets the slots handed out (the start of the sheet system).
void PS_Reset_Store();

// ---- lists, step buttons, registers ----
// The trough of a scroll column (x .. x + 14) from y1 to y2.
void PS_Draw_Trough(int x, int y1, int y2);
// The separator line of a list row with baseline by.
void PS_Draw_Separator(int x1, int x2, int by);
// Runs step at once and, while the left button stays down, again after
// first_ms (0.4 s) and then every repeat_ms (0.05 s), waiting in
// GetQVEMessage up to the next step; stops early when step answers false.
template <class F> void PS_Repeat_While_Held(F step, int first_ms = 400, int repeat_ms = 50) {
    if (!step()) return;
    pxFlsh();
    uint64_t next = plat_clock_ms() + uint64_t(std::max(first_ms, 0));
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    while (M_LEFT) {
        uint64_t now = plat_clock_ms();
        if (now >= next) {
            if (!step()) return;
            pxFlsh();
            next = plat_clock_ms() + uint64_t(std::max(repeat_ms, 0));
            continue;
        }
        rec.timeout = int(next - now);
        PS_Wait(QVE_LEFT_UP | QVE_TIMEOUT, &rec);
    }
}
// The edit loop's click on a tab: selected and drawn.
void PS_Click_Tab(PS_MEMBER* m);
// Frees the registers of a sheet.
void PS_Free_Registers(PROP_SHEET* s);
// The float field of a member drawn with the value v (format, background).
void PS_Show_Float_Value(PS_MEMBER* m, double v);
// Formats a float field's value into out (55 bytes); a value that does not
// fit gives stars over the width, and false.
bool PS_Format_Float(char* out, const char* format, double value, int width);
// Reads a number; "nan" and "inf" are no numbers.
bool PS_Read_Float(const char* text, double* value);

// ---- scrollable areas and sliders ----
// The drawing of an area (frame and client picture) and of a slider, as
// activation and activity changes ask for it.
void PS_Draw_Scroll_Area(PS_MEMBER* m);
void PS_Draw_Slider(PS_MEMBER* m);
// A slider's thumb: its length, the range it moves over and its offset
// in the trough at the slider's position.
void PS_Slider_Thumb(const PS_MEMBER* slider, int* length, int* range, int* offset);
// The engine of a press on an active area (panning) or slider.
void PS_Run_Scroll_Engine(PS_MEMBER* m);
// Whether an area takes a wheel turn of this sign (active, with a vertical
// slider that is active or a limit code for the turn).
bool PS_Wheel_Candidate(const PS_MEMBER* m, int wheel);
// A wheel turn applied to area m (marked as the wheel target); M_SCROLL
// is 0 after it. The code it gives (the slider's or a limit code), 0 none.
int PS_Wheel_Scroll(PS_MEMBER* m, int wheel);

// ---- tables ----
// Drawing of a table column as activation does it.
void Draw_Column_of_Tabel(PS_MEMBER* column);
// Frees a table's or a column's records with what they own.
void PS_Free_Tabel_Data(PS_MEMBER* m);
// The line numbers of a table: as the check draws them, or (activity) as
// Set_Activity_of_Tabel does with its own edge colours.
struct PS_TABEL;
void PS_Draw_Line_Numbers(PS_TABEL* t, bool activity);
// A copy of line `from` placed before line `at` (appended when at is out of
// range), its id the negated id of its source; 1, or 0 without memory.
int Copy_Tabel_Line(PS_TABEL* t, int from, int at);
// The line store's allocations fail from the n-th on when n >= 0 (tests).
extern int PS_Tabel_Fail_After;
// The table editor's cell marker drawn as a normal cell (with a new text
// when given) or in edit colours with its cursor.
void PS_Tabel_Unmark_Cell(const char* text);
void PS_Tabel_Mark_Cell();
// The pending key of the cell editor: whether one waits, and setting or
// dropping it.
int PS_Tabel_Pending_Value_Key();
void PS_Tabel_Set_Pending_Key(int code);
void PS_Tabel_Clear_Pending_Key();
// The message of the table editor and the library (lines of code page 850,
// up to four), shown and confirmed; the last one shown stays readable.
void PS_Tabel_Message(const char* a, const char* b, const char* c = nullptr,
                      const char* d = nullptr);
extern char PS_Tabel_Last_Message[256];
// The sheet-contents library's settings on the fill and sort sheets.
extern int PS_Sort_Cx, PS_Sort_Cy, PS_Fill_Cx, PS_Fill_Cy;
// The library name of the editor's own sheet that is open (fill, sort),
// null when none.
const char* PS_Editor_Sheet_Library();
// The pictures of the sheet-contents library: the 12 x 12 drop-down
// triangle, and rename and delete of its organiser (32 x 20).
extern RASTER_PICTURE PS_DROPDOWN_RASTER, PS_RENAME_RASTER, PS_WASTEBIN_RASTER;
// The sheet-contents record of the current sheet as the library saves it.
void PS_Sheet_Record(unsigned char** data, int* length);
// Reads a record into the current sheet: 1 when every member was loaded,
// 0 when it stopped at a member (type difference or the record's end).
int PS_Load_Sheet_Record(const unsigned char* data, int length);
// Sort_Tabel_Lines on a table record.
void PS_Sort_Tabel_Lines(PS_TABEL* t, int column, int descending);

// The layout check (qvelayoutcheck.h): whose texts are drawn now. A scope
// names the sheet level and the member (or the title bar, or a box that
// opens over the sheet for a while: an open list, a comment box); texts
// drawn outside every scope belong to the member under their pen, or to the
// sheet. The hooks below tell the check what the sheets do.
extern bool PS_Layout_Checking;
enum { PS_LAYOUT_MEMBER = 0, PS_LAYOUT_TITLE = 1, PS_LAYOUT_POPUP = 2 };
void PS_Layout_Push(int level, int owner, int kind, int x1, int y1, int x2, int y2);
void PS_Layout_Pop();
struct PS_Layout_Scope {
    bool on;
    PS_Layout_Scope(int level, int owner, int kind = PS_LAYOUT_MEMBER, int x1 = 0, int y1 = 0,
                    int x2 = -1, int y2 = -1)
        : on(PS_Layout_Checking) {
        if (on) PS_Layout_Push(level, owner, kind, x1, y1, x2, y2);
    }
    ~PS_Layout_Scope() {
        if (on) PS_Layout_Pop();
    }
    PS_Layout_Scope(const PS_Layout_Scope&) = delete;
    PS_Layout_Scope& operator=(const PS_Layout_Scope&) = delete;
};
// A sheet was opened or closed at the level, drawn whole, moved.
void PS_Layout_Opened(int level);
void PS_Layout_Closed(int level);
void PS_Layout_Activated();
void PS_Layout_Moved(int dx, int dy);
