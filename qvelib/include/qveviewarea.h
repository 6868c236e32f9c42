// Scrollable view areas: twenty process-wide slots, each a rectangle of the
// current property sheet that shows a list of drawn, partly editable items
// (texts, lines, bitmaps, check and choice items, fields, selectors, picture
// buttons, a multi-line edit field) on a canvas that may be larger than the
// rectangle and is scrolled with the sheet's sliders.
//
// The engine exists once. The print manager and the desktop address it with
// one set of names (Create_Scrollable_View_Area, Edit_Scrollable_View_Area,
// ...), the tool programs with another (Create_View_Area,
// Handle_View_Area_Events, ...). Where the two sets behave differently (the
// scroll-into-view rule, the growth of hot rectangles, roundings of blends
// and gauges, the look of hover texts) each name keeps its own behaviour;
// an area remembers through which set it was made, and its drawing follows
// that set.
//
// Every operation takes the slot first and does nothing (or returns its
// failure value) for a slot outside 0..19 or a free slot. Item texts are
// copied; text buffers of text and edit fields, target and enable ints,
// doubles, entry tables, masks, image lists and callbacks stay the
// caller's and must outlive the items.
#pragma once
#include "qvepx.h"

#include <cstdint>
#include <cstdio>

struct TREEVIEW_IMAGE;

enum {
    VIEW_AREA_SLOTS = 20,
    VIEW_AREA_FREE = -1,
    VIEW_AREA_RESERVED = 9999, // reserved, not yet placed on a sheet
};

// Item types.
enum {
    VA_TEXT = 1,
    VA_LINE = 2,
    VA_BITMAP = 3,
    VA_USER = 4,
    VA_MASK = 5,
    VA_ROTATED_TEXT = 6,
    VA_CHECK = 7,
    VA_CHOICE = 8,
    VA_HOT_TEXT = 9,
    VA_NUMBER = 10,
    VA_RECT = 11,
    VA_HOT_RECT = 12,
    VA_MARKER = 13,
    VA_IMAGE = 14,
    VA_TEXT_FIELD = 15,
    VA_SELECTOR = 16,
    VA_PICTURE_SELECTOR = 17,
    VA_BITMAP_BUTTON = 18,
    VA_EDIT_FIELD = 19,
};

// Font flags of the adders.
enum {
    VA_BOLD = 0x10000,
    VA_SOFT_BOLD = 0x20000,
    VA_LIGHT_SHADOW = 0x40000,
};

// Through which set of names an area was made (decides the small
// differences in drawing and in the list and field roundings).
enum { VA_DIALECT_SHEET = 0, VA_DIALECT_TOOL = 1 };

// A 1-bit picture: rows most significant bit first.
struct VIEW_AREA_MASK {
    int width;
    int height;
    const unsigned char* bits;
    int bytes_per_row;
};

// One entry of a selector: shown in its own colour.
struct SELECTOR_ENTRY {
    PX_COLOR colour;
    const char* text;
};

struct VIEW_AREA_ITEM;
struct EDIT_FIELD_STATE;

// A user item draws itself into the screen box.
typedef void (*VIEW_AREA_DRAW_FCT)(int x1, int y1, int x2, int y2, void* user);
// Called after the user changed an item: the new target value, or for a
// number field the address of its double.
typedef void (*VIEW_AREA_CHANGE_FCT)(intptr_t value);

struct VIEW_AREA_ITEM {
    int type;
    PX_COLOR colour;  // text or line colour; bitmaps: the transparent colour
    int font;         // raster font, style flags removed
    int style;        // texts: 0 plain, 1 bold, 2 soft bold, 3 light shadow
    int x1, y1;       // anchor or first corner (canvas)
    int x2, y2;       // second corner
    int value;        // choice value, click value (9, 12, 18), kept value (17)
    int* target;      // check state, choice, index, click target
    int* enable;      // null or non-zero: enabled
    double* number;   // number fields
    char* text;       // owned copy; text and edit fields: the caller's buffer
    char* text2;      // owned: disabled text (10, 15), tooltip (12, 18)
    int field_length; // number and text fields
    int visible_length;
    int pixel_width;  // selectors
    int width_chars;  // selectors
    int count;        // entries of selectors and picture selectors
    const SELECTOR_ENTRY* entries;
    int fixed;        // bitmaps drawn without the scroll offset
    int turn;         // rotated texts: pxBTxt turn flags
    PX_COLOR highlight; // hot texts
    int cursor;       // mouse cursor over hot rectangles and bitmap buttons
    int tooltip_flags; // hot rectangles: 1 bold, 16 mode 1
    int tooltip_font;
    PX_COLOR tooltip_colour;
    int strip_row;    // bitmap buttons: y offset in the strip
    int cell_width, cell_height; // picture selectors
    int frame;        // edit fields
    PX_COLOR background; // edit fields
    int marker;       // markers
    const VIEW_AREA_MASK* mask;
    const TREEVIEW_IMAGE* image_on;  // check and choice items
    const TREEVIEW_IMAGE* image_off;
    const TREEVIEW_IMAGE* image;     // tree images
    void* user;
    VIEW_AREA_DRAW_FCT draw;
    VIEW_AREA_CHANGE_FCT change;
    EDIT_FIELD_STATE* edit;
    VIEW_AREA_ITEM* next;
};

// The state of a multi-line edit field (one per edit-field item).
struct EDIT_FIELD_STATE {
    int capacity;       // entries of the line table
    int line_count;     // entries found by the last wrapping, the end of the text included
    int cursor_x, cursor_y; // where the cursor is drawn; cursor_x 0: not drawn
    int x1, y1, x2, y2; // the field on the screen, set when editing starts
    int font;
    PX_COLOR background;
    PX_COLOR colour;
    int limit;
    int length;
    int visible_lines;
    int first_line;
    char** lines;
    char* cursor;
    char* text;
    char* sel_start;    // equal to sel_end: no selection
    char* sel_end;
    VIEW_AREA_ITEM* item;
    int dialect;
};

struct SCROLLABLE_VIEW_AREA {
    int x1, y1, x2, y2; // visible rectangle relative to the sheet, reduced for sliders
    PX_COLOR background;
    int frame;
    int content_width, content_height;
    int scroll_x, scroll_y;
    int member = VIEW_AREA_FREE; // sheet member; -1 free, 9999 reserved
    int vslider, hslider; // slider members, 0 none
    int active;
    int key_break;
    int right_break;
    int* stop;          // waiting ends when it holds non-zero
    int hover_flag;
    int hover_x1, hover_y1, hover_x2, hover_y2; // canvas coordinates
    int escape_value;
    int* escape_target;
    int enter_value;
    int* enter_target;
    int f1_value;
    int* f1_target;
    VIEW_AREA_ITEM* first;
    VIEW_AREA_ITEM* last;
    int dialect;
};

extern SCROLLABLE_VIEW_AREA Scrollable_View_Areas[VIEW_AREA_SLOTS];

// The short-key switches read from the user settings at the first creation
// (0 = off): Escape, Enter, F1, jump.
struct VIEW_AREA_SHORT_KEYS {
    int escape, enter, help, jump;
};
extern VIEW_AREA_SHORT_KEYS View_Area_Short_Keys;

// ============================================================================
// Print manager and desktop names
// ============================================================================

// ---- Creation and placement --------------------------------------------------
int Create_Scrollable_View_Area(int x1, int y1, int x2, int y2, int hslider, int vslider);
int Reserve_Scrollable_View_Area();
void Place_Scrollable_View_Area(int slot, int x1, int y1, int x2, int y2, int hslider,
                                int vslider);
void Reshape_Scrollable_View_Area(int slot, int x1, int y1, int x2, int y2);

// ---- Properties ----------------------------------------------------------------
void Set_View_Area_Background(int slot, PX_COLOR colour);
PX_COLOR Get_View_Area_Background(int slot);
void Set_View_Area_Frame(int slot, int flag);
void Set_View_Area_Key_Break(int slot, int flag);
void Set_View_Area_Right_Break(int slot, int flag);
void Set_View_Area_Stop_Flag(int slot, int* flag);
void Set_View_Area_Hover_Rect(int slot, int x1, int y1, int x2, int y2);
void Set_View_Area_Escape_Key(int slot, int value, int* target);
void Set_View_Area_Enter_Key(int slot, int value, int* target);
void Set_View_Area_Help_Key(int slot, int value, int* target);
void Set_View_Area_Activity(int slot, int activity);

// ---- Items ---------------------------------------------------------------------
VIEW_AREA_ITEM* Append_View_Area_Item(int slot);
void Add_View_Area_Text(int slot, int x, int y, const char* text, int font, PX_COLOR colour,
                        int align);
void Add_View_Area_Line(int slot, int x1, int y1, int x2, int y2, PX_COLOR colour);
void Add_View_Area_Bitmap(int slot, const char* file, int x1, int y1, int x2, int y2,
                          PX_COLOR transparent);
void Add_View_Area_Painted_Item(int slot, int x1, int y1, int x2, int y2, void* user,
                                VIEW_AREA_DRAW_FCT draw);
void Add_View_Area_Mask(int slot, int x, int y, const VIEW_AREA_MASK* mask, PX_COLOR colour);
void Add_View_Area_Rotated_Text(int slot, int x, int y, const char* text, int font,
                                PX_COLOR colour, int angle);
void Add_View_Area_Check_Item(int slot, int x, int y, const char* text, int font,
                              PX_COLOR colour, int* target, int* enable);
void Add_View_Area_Choice_Item(int slot, int x, int y, const char* text, int font,
                               PX_COLOR colour, int value, int* target, int* enable);
void Add_View_Area_Hot_Text(int slot, int x, int y, const char* text, int font, PX_COLOR colour,
                            int align, PX_COLOR highlight, int value, int* target);
void Add_View_Area_Number_Field(int slot, int x, int y, double* value, const char* format,
                                int font, PX_COLOR colour, int* enable);
void Add_View_Area_Rectangle(int slot, int x1, int y1, int x2, int y2, PX_COLOR colour);
void Add_View_Area_Hot_Rect(int slot, int x1, int y1, int x2, int y2, int value, int* target);
void Add_View_Area_Marker(int slot, int number);
void Add_View_Area_Image(int slot, const TREEVIEW_IMAGE* image, int x1, int y1, int x2, int y2,
                         PX_COLOR colour);
void Add_View_Area_Text_Field(int slot, int x, int y, char* buffer, int font, PX_COLOR colour,
                              int* enable);
void Add_View_Area_Selector(int slot, int x, int y, const SELECTOR_ENTRY* entries, int font,
                            int width_chars, int count, int* target, int* enable);
void Add_View_Area_Picture_Selector(int slot, int x, int y, const char* strip, int width,
                                    int height, int count, int value, int* target, int* enable);
void Add_View_Area_Bitmap_Button(int slot, int x, int y, int width, int height,
                                 const char* strip, int row, PX_COLOR transparent, int cursor,
                                 const char* tooltip, int value, int* target, int* enable);
void Add_View_Area_Edit_Field(int slot, int x1, int y1, int x2, int y2, char* buffer, int limit,
                              PX_COLOR colour, PX_COLOR background, int frame, int* enable);

// ---- Modifiers of the item added last ----------------------------------------------
void Fix_Last_View_Area_Bitmap(int slot);
void Set_Last_Choice_Images(int slot, const TREEVIEW_IMAGE* on, const TREEVIEW_IMAGE* off);
void Set_Last_Hot_Rect_Cursor(int slot, int cursor);
void Set_Last_Hot_Rect_Tooltip(int slot, const char* text, int font, PX_COLOR colour, int mode);
void Set_Last_Text_Field_Length(int slot, int length);
void Set_Last_Field_Inactive_Text(int slot, const char* text);
void Set_Last_Item_Change_Callback(int slot, VIEW_AREA_CHANGE_FCT callback);
void Set_Last_Edit_Field_Font(int slot, int font);

// ---- Layout, scrolling and geometry -------------------------------------------------
void Layout_Scrollable_View_Area(int slot);
void Set_View_Area_Scroll_Position(int slot, double fx, double fy);
void Get_View_Area_Scroll_Position(int slot, double* fx, double* fy);
void Scroll_View_Area_By(int slot, int* dx, int* dy);
void Scroll_View_Area_Into_View(int slot, int x1, int y1, int x2, int y2);
void Update_View_Area_Geometry(int slot);
void Get_View_Area_Scroll_Offsets(int slot, int* x, int* y);
void Get_View_Area_Origin(int slot, int* x, int* y);
void Get_View_Area_Size(int slot, int* w, int* h);
void Get_View_Area_Content_Size(int slot, int* w, int* h);

// ---- Clearing and removal ------------------------------------------------------------
void Clear_Scrollable_View_Area(int slot);
void Delete_Scrollable_View_Area(int slot);
void Truncate_View_Area_At_Marker(int slot, int number);
void Release_All_View_Areas();

// ---- Drawing -----------------------------------------------------------------------
// The sheet's draw callback of an area made by Create_Scrollable_View_Area.
int View_Area_Draw_Callback(int mode, int sx, int sy, int x1, int y1, int x2, int y2,
                            intptr_t area);
void Draw_Scrollable_View_Area(int sx, int sy, int x1, int y1, int x2, int y2,
                               SCROLLABLE_VIEW_AREA* area);

// ---- Events ------------------------------------------------------------------------
// Waits over the area (hover images, cursors, tooltips), then handles one
// click or short key: 1 when a client variable changed or a short key
// fired, else 0. Clicks outside the visible rectangle are left to the sheet.
int Edit_Scrollable_View_Area(int slot);
void Wait_For_View_Area_Event(int slot);
void Track_View_Area_Hover(SCROLLABLE_VIEW_AREA* area);
// A white box with the text's lines next to the mouse, kept inside the
// screen; the screen under it comes back when it is removed.
void Show_Tooltip(const char* text);
void Remove_Tooltip();

// ---- Drop-down lists of selectors ----------------------------------------------------
// 1 when the user chose with Enter, else 0; the item's target index is set
// on a choice (Enter or a click inside the list) and kept otherwise.
int Pick_From_Selector_Dropdown(int x, int y, VIEW_AREA_ITEM* item);
int Pick_From_Picture_Dropdown(int area_top, int area_bottom, int x, int y, VIEW_AREA_ITEM* item);

// ============================================================================
// Tool program names
// ============================================================================
int Create_View_Area(int x0, int y0, int x1, int y1, int hslider, int vslider);
void Update_View_Area(int area);
void Reshape_View_Area(int area, int x0, int y0, int x1, int y1);
void Clear_View_Area(int area);
void Remove_View_Area(int area);
void Get_View_Area_Visible_Size(int area, int* width, int* height);
PX_COLOR Get_View_Area_Backcolour(int area);
void Set_View_Area_Backcolour(int area, PX_COLOR colour);
void Set_View_Area_Frameflag(int area, int flag);
void Scroll_View_Area_To(int area, int x, int y, int x2, int y2);
VIEW_AREA_ITEM* New_View_Area_Item(int area);
void Read_Sheet_Short_Key_Settings();

void Add_Text_to_View_Area(int area, int x, int y, const char* text, int font, PX_COLOR colour,
                           int align);
void Add_Line_to_View_Area(int area, int x, int y, int x2, int y2, PX_COLOR colour);
void Add_User_Item_to_View_Area(int area, int x, int y, int x2, int y2, void* user,
                                VIEW_AREA_DRAW_FCT draw);
// x + text width + 10 (0 for a bad or free slot).
int Add_Check_Item_to_View_Area(int area, int x, int y, const char* text, int font,
                                PX_COLOR colour, int* target, int* enable);
void Add_Rect_to_View_Area(int area, int x, int y, int x2, int y2, PX_COLOR colour);
void Add_Hot_Rect_to_View_Area(int area, int x, int y, int x2, int y2, int value, int* target);
void Add_Selector_to_View_Area(int area, int x, int y, const SELECTOR_ENTRY* entries, int font,
                               int width_chars, int count, int* index, int* enable);
void Add_Bitmap_Button_to_View_Area(int area, int x, int y, int width, int height,
                                    const char* strip, int row, PX_COLOR transparent,
                                    int cursor, const char* hover_text, int value,
                                    int* target, int* enable);
void Set_View_Area_Item_Images(int area, const TREEVIEW_IMAGE* on, const TREEVIEW_IMAGE* off);
// The rectangle (canvas coordinates) inside which the area's waiting reacts
// to the mouse; a bad or free slot is ignored.
void Set_View_Area_Active_Rect(int area, int x0, int y0, int x1, int y1);
// A clickable text (alignment 1: right-aligned at x); a click stores value
// in *flag.
void Add_Hot_Text_to_View_Area(int area, int x, int y, const char* text, int font, PX_COLOR colour,
                               int align, PX_COLOR pointed, int value, int* flag);

// The item extras of the tool programs. The flag 0x10000 of a font is bold
// and goes into the item's style; text and number fields drop 0x1000 too.
// Every adder widens the area's content where the item reaches beyond it.
// A text field edits the caller's buffer in place, as many characters wide
// as the buffer's text is long (callers pad it with blanks).
void Add_Text_Field_to_View_Area(int area, int x, int y, char* text, int font, PX_COLOR colour,
                                 int* enable);
// Shows and edits *value with the printf format (one floating conversion,
// taken from the program itself or checked by the reader of its file).
void Add_Number_Field_to_View_Area(int area, int x, int y, double* value, const char* format,
                                   int font, PX_COLOR colour, int* enable);
// One button of a group sharing *target; chosen while *target == value,
// a click sets it. A null label gives a button without text.
void Add_Radio_Button_to_View_Area(int area, int x, int y, const char* label, int font,
                                   PX_COLOR colour, int value, int* target, int* enable);
void Add_Bitmap_to_View_Area(int area, const char* file, int x1, int y1, int x2, int y2,
                             PX_COLOR transparent);
// When the last item is a bitmap: drawn regardless of the scroll offset.
void Fix_Last_Bitmap_of_View_Area(int area);
// A choice of one of count pictures of the strip; an index outside 0 ..
// count - 1 in *target becomes 0.
void Add_Picture_List_to_View_Area(int area, int x, int y, const char* file, int cell_width,
                                   int cell_height, int count, int value, int* target,
                                   int* enable);
// Scrolls each axis to its fraction (cut to 0 .. 1) of the scrollable size
// when the fraction is not negative and the area has that slider; the
// caller redraws.
void Scroll_View_Area_To_Fraction(int area, double fx, double fy);

// The sheet's draw callback of an area made by Create_View_Area.
int Draw_View_Area(int mode, int sx, int sy, int x0, int y0, int x1, int y1, intptr_t area);
// 1 when the box (relative to the viewport's corner) lies wholly outside it.
int Is_Outside_View(int x0, int y0, int x1, int y1, int left, int right, int top, int bottom);
// f x a + (1 - f) x b per component, truncated.
PX_COLOR Blend_Colours(PX_COLOR a, PX_COLOR b, double f);
void Clip_To_View_Area(int area);

int Handle_View_Area_Events(int area);
void Wait_View_Area_Event(int area);
// The hover text in a yellow box (show non-zero) or its removal.
void Show_Hover_Text(const char* text, int show);
int Text_Extent_Width(const char* text, int n);
int Choose_From_Text_List(int x, int y, VIEW_AREA_ITEM* item);
int Choose_From_Image_List(int ax0, int ay0, int ax1, int ay1, int x, int y, VIEW_AREA_ITEM* item);

// ============================================================================
// Multi-line edit field
// ============================================================================
void Add_Edit_Field_to_View_Area(int area, int x, int y, int x2, int y2, char* buffer, int limit,
                                 PX_COLOR colour, PX_COLOR background, int frame, int* enable);
// Draws the field with its canvas origin at (dx, dy) on the screen.
void Draw_Edit_Field(VIEW_AREA_ITEM* item, int dx, int dy);
void Free_Edit_Field_State(VIEW_AREA_ITEM* item);
// Edits the field until the user clicks outside it; the caller has clipped
// to the area. (dx, dy): the canvas origin on the screen.
void Edit_Field_Mouse(VIEW_AREA_ITEM* item, int dx, int dy);
// While on, Escape ends the editing as a click outside the field does and
// stays waiting for the caller, whose sheet ends on it (off: Escape
// changes nothing in the field). The previous setting.
int Set_Edit_Field_Escape_Ends(int on);
// Width of the first n characters: 8 n - 3 while a field of font 0 is
// edited, else measured in the current raster font.
int Edit_Text_Width(const char* text, int n);
// A new zero-filled buffer of n + 1 bytes with the first n characters of
// the text, or a single line feed for a null text; null without memory.
char* Make_Edit_Buffer(const char* text, int n);
char* New_Edit_Text_Buffer(const char* text, int length);
// String length + 1, 0 for null.
int Text_Block_Size(const char* text);
void Free_Text_Block(char* text);

// Parts of the edit field's editing (the field being edited).
void Show_Edit_Cursor(EDIT_FIELD_STATE* state);
void Hide_Edit_Cursor(EDIT_FIELD_STATE* state);
void Scroll_Edit_Field_To_Cursor(EDIT_FIELD_STATE* state);
void Place_Edit_Cursor_At_Mouse(EDIT_FIELD_STATE* state);
void Move_Edit_Cursor(EDIT_FIELD_STATE* state, int characters, int lines);
void Insert_Edit_Field_Char(EDIT_FIELD_STATE* state, int ch);
void Delete_Edit_Selection(EDIT_FIELD_STATE* state);
void Clear_Edit_Selection(EDIT_FIELD_STATE* state);
// Menu function: the character picked in the special-character sheet into
// the field being edited.
void Insert_Special_Character();
void Copy_Text_To_Clipboard(const char* start, const char* end);
void Draw_Edit_Field_Gauges(EDIT_FIELD_STATE* state);
