// Property sheets: the dialogs of every program. A sheet is defined on a
// stack of 30 levels, given members (fields, buttons, labels, areas),
// activated (drawn) and edited; closing it gives the screen back. All
// functions act on the current (top) sheet and name members by the index
// their Add_* function returned. Misuse is reported as one line on standard
// output and changes nothing.
#pragma once
#include "qvepx.h"
#include <cstdint>

struct QVE_MENUE;

// ---- Pictures ----------------------------------------------------------------
// A 1-bit picture: rows of whole bytes, most significant bit leftmost, drawn
// with pxMask in the foreground colour.
struct RASTER_PICTURE {
    int width;
    int height;
    int bytes_per_row;
    unsigned char* bits;
};

// A picture of several 1-bit layers, each drawn in its own colour, in order.
struct COLOR_LAYER_PICTURE {
    int count;
    PX_COLOR* colors;
    RASTER_PICTURE** layers;
};

// The standard button pictures; a client passes their addresses, and the
// sheets know them by address.
extern RASTER_PICTURE SYMBOLIC_OK_RASTER, SYMBOLIC_PARTOK_RASTER, SYMBOLIC_BREAK_RASTER,
    SYMBOLIC_HELP_RASTER, SYMBOLIC_MORE_RASTER, SYMBOLIC_COPY_RASTER, SYMBOLIC_REMOVE_RASTER,
    SYMBOLIC_PRINT_RASTER, SYMBOLIC_YES_RASTER, SYMBOLIC_NO_RASTER;
// Their coloured versions (the eight first ones).
extern COLOR_LAYER_PICTURE SYMBOLIC_OK_COLOR, SYMBOLIC_PARTOK_COLOR, SYMBOLIC_BREAK_COLOR,
    SYMBOLIC_HELP_COLOR, SYMBOLIC_MORE_COLOR, SYMBOLIC_COPY_COLOR, SYMBOLIC_REMOVE_COLOR,
    SYMBOLIC_PRINT_COLOR;
// Check box and radio button, title-bar OK and cancel, small cancel, the
// four arrows and the (empty) move picture.
extern RASTER_PICTURE CHBOX_BUTTON_LAYOUT, RADIO_BUTTON_LAYOUT, WINDOWS__OK_RASTER,
    WINDOWS_BREAK_RASTER, BREAK_BUTTON_RASTER, FLY_XM_BUTTON_RASTER, FLY_XP_BUTTON_RASTER,
    FLY_UP_BUTTON_RASTER, FLYDWN_BUTTON_RASTER, MOVE_BUTTON_RASTER;

// ---- Records -----------------------------------------------------------------
// Member types.
enum {
    PS_FLOAT_FIELD = 1,
    PS_TEXT_FIELD = 2,
    PS_INFO_TEXT = 3,
    PS_PUSH_BUTTON = 4,
    PS_CHECK_BOX = 5,
    PS_RADIO_BUTTON = 6,
    PS_TITLE_BAR = 7,
    PS_HELP_BUTTON = 8,
    PS_ESCAPE_AREA = 9,
    PS_SLIDE_CONTROL = 10,
    PS_TABLE = 11,
    PS_TABLE_COLUMN = 12,
    PS_STRING_LIST = 13,
    PS_STEP_BUTTON = 14,
    PS_SYMBOL_LIST = 15,
    PS_SCROLL_AREA_MEMBER = 16,
    PS_VSLIDER = 17,
    PS_HSLIDER = 18,
    PS_LINK_BUTTON = 19,
    PS_TAB = 20,
    PS_BUTTON_LABEL_MEMBER = 21,
};

struct PS_MEMBER {
    int x1, y1, x2, y2; // box, inclusive
    int type;           // 0 in a slot not yet filled
    int return_code;
    int aux1; // radio button: group; copy button: library number
    int aux2; // escape area: mouse-move flag; copy button: 1; window button: -(index)
    int padded;
    int activity; // 0 hidden, > 0 active, < 0 greyed
    int initial_activity;
    int action_state; // > 0 gives a button face rounded corners; < 0 none
    int dont_copy;
    const char* comment;
    void* data; // the type's own record, owned by the member
};

struct SPEC_MOUSE_LAYOUT_AREA {
    int x1, y1, x2, y2;
    int cursor;
    int frame; // 0 no frame
    SPEC_MOUSE_LAYOUT_AREA* next;
    SPEC_MOUSE_LAYOUT_AREA* prev;
};

// A screen rectangle kept on the screen rectangles' save stack: the
// rectangle saved (held to the screen) and whether the save succeeded.
struct PS_SAVED_RECT {
    int saved;
    int x1, y1, x2, y2;
};

struct PROP_SHEET {
    int capacity; // slots; after activation the member count
    int drawn;    // 1 drawn, 0 saved only, -2 neither
    int click_outside_code;
    int activated;
    int float_auto_mode;
    int title_state; // 0 none, 1 title bar, 2 with window button; negative while hidden
    int window_button_code;
    int window_button_ok;
    int x1, y1, x2, y2;
    int total_dx, total_dy;
    int break_by_menu;
    int saved_member_count;
    int saved_view[4];
    int framed;
    int displacement_registered;
    int* displacement_x;
    int* displacement_y;
    int* return_flag;
    int keyboard_break_code;
    int extended_keyboard_break_code;
    int saved_menu_activity;
    int esc_code, enter_code, f1_code;
    char title[200];
    QVE_MENUE* menu;
    void (*double_click)(int x, int y);
    void (*call_sometimes)();
    int (*wheel)(int wheel);
    void* registers;
    SPEC_MOUSE_LAYOUT_AREA* mouse_areas;
    PS_MEMBER* members;
    // The background kept under a framed sheet, with its shadow; only a
    // successful save is given back.
    PS_SAVED_RECT background;
    // Whether the mouse restriction of this sheet was pushed.
    int mouse_restricted;
    // 1 + the store slot a popped sheet came from (the slot owns its
    // members), 0 for a sheet defined on the stack.
    int from_store;
    // 1 while the sheet is hidden.
    int hidden;
};

// The label style of a button: the first four words of its record.
struct PS_LABEL_STYLE {
    int highlight;
    int bold;
    PX_COLOR pressed;
    PX_COLOR normal;
};

struct PS_FLOAT {
    int width;
    const char* format;
    double* value;
    double work;
    int slide_member;
    int step_up_member;
    int step_down_member;
    PX_COLOR background;
};

struct PS_TEXT {
    int width;
    int scroll_length;
    char* text;
    char work[300];
};

struct PS_INFO {
    const char* text;
    int marked;
};

struct PS_BUTTON {
    PS_LABEL_STYLE style;
    const char* label;
    void* face; // coloured snapshot (saved pixels) or null
    RASTER_PICTURE* picture;
    RASTER_PICTURE* mask; // the snapshot's background mask
    void (*fire)();
};

struct PS_HELP {
    PS_LABEL_STYLE style;
    const char* label;
    const char* help_key;
    void* face;
    RASTER_PICTURE* mask;
};

struct PS_LOGICAL_BUTTON {
    PS_LABEL_STYLE style;
    const char* off_label;
    const char* on_label;
    RASTER_PICTURE* off_picture;
    RASTER_PICTURE* on_picture;
    int* value;
    int initial_value;
    int label_member; // 0 none
};

struct PS_ALTERNATIV_BUTTON {
    PS_LABEL_STYLE style;
    const char* label;
    void* face;
    RASTER_PICTURE* picture;
    RASTER_PICTURE* mask;
    int* value;
    int stands_for;
    int initial_value;
    int label_member; // 0 none
};

struct PS_HTMLSTYLE_BUTTON {
    PX_COLOR background;
    void* saved; // the pixels under the button when it was added
    RASTER_PICTURE* hover_picture;
    RASTER_PICTURE* inactive_picture;
};

struct PS_BUTTON_LABEL {
    PX_COLOR normal;
    PX_COLOR inactive;
    int bold;
    int font;
    int button;
    int flags;
    int x_offset, y_offset;
    const char* text;
};

struct PS_SLIDE {
    double start;
    double end;
    double* value;
    int style;
    int knob;
    int float_member;
    PX_COLOR color;
};

// A step button beside a float field (kind 1) or a string list.
struct PS_SINGLESTEP {
    int kind;
    int float_member;
    int list_member;
    int direction; // >= 1 up
    int mode1, mode2;
    double lower, step, upper;
};

// A string list (member type 13): texts with an integer value each (the
// value is also the colour the text is drawn in). An entry whose text
// pointer is STRING_LIST_SEPARATOR is a separator line.
struct PS_STRINGLIST {
    int width;   // characters
    int visible; // rows of the open list
    int capacity;
    int font; // raster font of the entries; 4096 the default
    int count;
    int step_up_member, step_down_member; // -1 none
    int* selection;                       // the client's int, -1 none
    int color_select;                     // 1: the step buttons choose colours
    PX_COLOR select_color;
    const char** texts;
    int* values;
};

// One entry of a symbol list: up to nine 1-bit layers, each in its colour.
constexpr int PS_SYMBOL_LAYERS = 9;
struct PS_SYMBOL_ENTRY {
    int layers; // 0 an empty slot
    int x_offset, y_offset;
    int width, height;
    PX_COLOR colors[PS_SYMBOL_LAYERS];
    int bytes_per_row;
    const unsigned char* masks[PS_SYMBOL_LAYERS];
};

// A symbol list (member type 15).
struct PS_SYMBOLLIST {
    int visible;
    int capacity;
    int entry_height; // pixels
    int count;
    int* selection;
    PS_SYMBOL_ENTRY* entries;
};

// A register: a row of tabs over a page area. Its coordinates are those of
// the definition; drawing adds the sheet's displacement.
constexpr int PS_MAX_TABS = 33;
struct PS_REGISTER_TAB;
struct PS_REGISTER {
    int tabs;
    int x1, y1, x2, y2;
    int tab_bottom;
    int selected;
    int drawn; // the selected tab when last drawn, -1 never
    PS_REGISTER_TAB* tab[PS_MAX_TABS];
    PS_REGISTER* next;
};
// A tab member's record (type 20): its span and the pixels of its caption.
struct PS_REGISTER_TAB {
    int x1, x2;
    PS_REGISTER* reg;
    void* saved;
};

// ---- Sheet state -------------------------------------------------------------
// Sheet colour k (1..15) is PS_COLORS[k - 1]; it holds special colour -k.
extern PX_COLOR PS_COLORS[15];
inline PX_COLOR PS_Sheet_Color(int k) { return PS_COLORS[k - 1]; }

extern PX_COLOR PS_OK_LABEL_CI, PS_HELP_LABEL_CI, PS_BREAK_LABEL_CI, PS_LABEL_HIGHLIGHT_CI;
extern int VALUES_CHANGED;
extern int LAST_SHEET_EDIT_KEY;
extern const char* LAST_MARKED_INFO;
extern QVE_MENUE* PROP_SHEET_MENUE;
extern int PROP_SHEET_STILL_MOVING;
extern int PS_KEEP_ENTER_KEY;
extern QVE_MENUE FLOAT_FIELD_MENUE;
// 1 when the last field edit ended with Enter (or Tab in jump mode), else 0.
extern int EDIT_CONFIRM_COUNT;
// The one text mark of the library (text fields and table cells): the
// marked range first .. end - 1 of the text being edited.
struct PS_TEXT_MARK {
    int marked;
    int first;
    int end;
};
extern PS_TEXT_MARK TEXT_MARK;
// The right-button menu of text fields ("Sonderzeichen").
extern QVE_MENUE TEXT_FIELD_MENUE;
// The character chosen in the last run of the special-character sheet, -1
// when it was closed without a choice.
extern int SPECIAL_CHARACTER_CHOICE;


// ---- The sheet system ----------------------------------------------------------
int Init_Prop_Sheets();
int Set_Prop_Sheet_Colours();
int Define_Prop_Sheet(int x1, int y1, int x2, int y2, int title, int separator,
                      const char* title_text, int members, int mode);
int Undefine_Prop_Sheet();
int Check_Prop_Sheet_Frames(int* x1, int* y1, int* x2, int* y2);

int Set_Prop_Sheet_Screen_Base(int x1, int y1, int x2, int y2);
int Set_Prop_Sheet_Shadow(int dx, int dy, int unused, int pattern);
int Set_Prop_Sheet_Float_Menue(QVE_MENUE* menu);
int ReSet_Prop_Sheet_Float_Menue();
int Set_NoFrameFlag_to_Next_PropSheet();
int Set_Short_Edit_Text_Scrollmode(int mode);
// Switches the sheets' short keys (Escape cancels, Enter confirms, F1 helps,
// Tab jumps; 0 off) as the user settings do at the start; every sheet's
// next wait takes them.
void Set_Prop_Sheet_Short_Keys(int escape, int enter, int help, int jump);

int Set_ShortKeyBreak_Returnvalue(int code);
int Set_ShortKeyOK_Returnvalue(int code);
int Set_ShortKeyHelp_Returnvalue(int code);
int Set_ClickOutsideEvent_to_PS(int code);
int Set_KeyboardBreakEvent_to_PS(int code);
int Set_ExtendedKeyboardBreakEvent_to_PS(int code);
int Set_Prop_Sheet_Edit_Float_Auto_Mode();
int Set_Prop_Sheet_Break_by_Menue();
int Set_Prop_Sheet_ReturnFlag(int* flag);
int Prop_Sheet_Displacement(int* dx, int* dy);
int Connect_Menue_to_Property_Sheet(QVE_MENUE* menu);
int Pass_Prop_Sheet_Doub_Click(void (*fct)(int x, int y));
int Set_CallSometimesFunc_to_PS(void (*fct)());
// The current sheet's idle function (null without one): a wait of its own
// inside the sheet's edit (a view area's hover) keeps it going.
void (*Get_CallSometimesFunc_of_PS())();
int Set_MouseWheelServerFunc_to_PS(int (*fct)(int wheel));
int Set_Forced_Next_Event_to_Prop_Sheet(int index);

int ActivState_of_Button_PS(int index);
int Change_Position_PS(int index, int x, int y);
int Change_Action_State_PS(int index, int state);
int Set_Float_Button_Color(int index, PX_COLOR color);
int Set_Comment_to_Button_PS(int index, const char* text);
int Set_TextStyle_of_Button_PS(int index, int highlight, int bold, PX_COLOR normal,
                               PX_COLOR pressed);
int Show_Comment_of_Button_PS(int index);

// ---- Members -------------------------------------------------------------------
int Add_Float_to_PS(int x, int y, int width, const char* format, int activity, int code,
                    double* value);
int Add_Text_to_PS(int x, int y, int width, int activity, int code, char* text);
int Add_Info_to_PS(int x, int y, int activity, int code, const char* text);
int Add_Single_Button_to_PS(int x, int y, int activity, int code, const char* label,
                            RASTER_PICTURE* picture);
int Add_Copy_Button_to_PS(int x, int y, int activity, int code, int library);
int Add_HTMLStyle_Button_to_PS(int x1, int y1, int x2, int y2, int activity, int code,
                               RASTER_PICTURE* hover, RASTER_PICTURE* inactive);
int Add_Logical_Button_to_PS(int x, int y, int activity, int code, int* value,
                             const char* on_label, const char* off_label,
                             RASTER_PICTURE* on_picture, RASTER_PICTURE* off_picture);
int Add_Alternativ_Button_to_PS(int x, int y, int activity, int code, int group, int value,
                                const char* label, RASTER_PICTURE* picture, int* client_value);
int Add_Help_to_PS(int x, int y, int activity, int code, const char* label,
                   const char* help_key);
int Add_Escape_Area_to_PS(int x1, int y1, int x2, int y2, int activity, int code);
int Add_Slide_Control_to_PS(int x1, int y1, int activity, int code, int style, int x2, int y2,
                            double start, double end, double* value, int float_member);
int Add_Connected_Text_to_Button_of_PS(int button, int x, int y, const char* text, int font,
                                       int bold, PX_COLOR normal, PX_COLOR inactive);
int Add_Aligned_Connected_Text_to_Button_of_PS(int button, int x, int y, const char* text,
                                               int font, int bold, PX_COLOR normal,
                                               PX_COLOR inactive, int flags);
int Add_Funny_Text_to_Button_of_PS(int button, int x, int y, const char* text, int font,
                                   int kind);
int Add_Aligned_Funny_Text_to_Button_of_PS(int button, int x, int y, const char* text, int font,
                                           int kind, int flags);

int Set_Text_Button_to_ScrollMode(int index, int length);
int Snap_Colored_Layout_of_Single_Button(int index);
int Snap_Colored_Layout_of_Alternativ_Button(int index);
int Set_Background_Color_to_HTMLStyle_Button(int index, PX_COLOR color);
int Add_FireFunction_to_Single_Button_PS(int index, void (*fct)());
int Move_Mouse_Cursor_to_Button_of_PS(int index, int dx, int dy);
int Set_Escape_Area_to_MouseMoveEvent(int index, int flag);
int Resize_Escape_Area_of_PS(int index, int x1, int y1, int x2, int y2);
int Set_Slide_Control_Color(int index, PX_COLOR color);
int Reset_Button_Frame(int index);
int Set_MoveButton_ReturnCode(int code);
int Set_Windows_Break_Button(int code);
int Set_Windows_OK_Button(int code);

// ---- Drawing -------------------------------------------------------------------
int Draw_Prop_Sheet_Box(int x1, int y1, int x2, int y2);
int Draw_Title_Bar_of_PS(int level, int active);
int Draw_Layout_Button_of_PS(int x, int y, const char* label, RASTER_PICTURE* picture, int state,
                             int action, int padded, const PS_LABEL_STYLE* style);
int Draw_Button_of_PS(int x, int y, const char* label, RASTER_PICTURE* picture, int state,
                      int action, int padded);
int Draw_Step_Button_of_PS(PS_MEMBER* step);
int Draw_Info_Text_of_PS(int x, int y, const char* text, int marked);
int Flash_Calculator_Value(int x1, int y1, int x2, int y2);
int Activate_Prop_Sheet();
int Change_Activity_PS(int index, int activity);
int Set_NewPosition_of_PS(int dx, int dy);
int Get_Prop_Sheet_ReturnCode(int index);

// ---- Decorations, stop watch, mouse-layout areas -------------------------------
int Draw_Funny_Area_to_PS(int style, int x1, int y1, int x2, int y2, int fill);
int Draw_Funny_Line_to_PS(int style, int x1, int y1, int x2, int y2);
int Draw_Funny_Text_to_PS(int x, int y, const char* text, int font, int type);
int Draw_Aligned_Funny_Text_to_PS(int x, int y, const char* text, int font, int type, int flags);
int Init_Stop_Watch_PS(double seconds);
int Expired_Stop_Watch_PS();
SPEC_MOUSE_LAYOUT_AREA* Create_SpecMouseLayout_Area_PS(int x1, int y1, int x2, int y2, int cursor,
                                                       int numbered);
int Free_SpecMouseLayout_Area_PS(SPEC_MOUSE_LAYOUT_AREA* area);
int Free_All_SpecMouseLayout_Area_PS();
int Set_SpecMouseLayout_ClipRect(int x1, int y1, int x2, int y2);
int Exit_Prop_Sheets();

// ---- Editing ---------------------------------------------------------------------
// Runs the current sheet until something the client must act on happens;
// returns its code (0 for the return flag, 0x20000000 for a menu-bar
// command).
int Edit_Prop_Sheet();
// Lets the user drag an outline of the size; *x, *y: start and result.
int Drag_Prop_Sheet_Outline(int* x, int* y, int width, int height);
// One poll of the current sheet: the index of the member used, -1 nothing.
int Quick_Check_Prop_Sheet();
int Quick_Edit_Prop_Sheet(int index);

// ---- Text fields -------------------------------------------------------------------
// Edits the blank-padded text at (x, y), w characters visible, starting with
// the visible text marked; EDIT_CONFIRM_COUNT is returned, the ending key
// is in LAST_SHEET_EDIT_KEY.
int Short_Edit_Text(int x, int y, char* text, int w, int numeric);
int Quick_Mark_Next_WinTextBuffer();

// ---- Messages ------------------------------------------------------------------------
int Init_Message();
int Set_Message_Position(int x, int y);
const char* Set_Message_HelpCode(const char* key);
const char* Set_Message_Title(const char* title);
int Set_Message_Font(int font);
void Set_Message_Symbol(int symbol, int a, int b, int c);
void Fill_Message(const char* line);
void Draw_Message();
// A title and n lines (code page 850): the message sheet over the frame, or
// without one (a tool, a test, a headless run) the message box, which writes
// to stderr when there is no screen; a null title gives the box's own.
void Show_Titled_Message(const char* title, const char* const* lines, int n);
int Answer_is_Yes(int default_yes);
void Show_Message();
void Quit_Message();
int Get_UserSelected_SpecialCharacter();
void Run_SpecialCharacter_Sheet();

// ---- Lists and step buttons ------------------------------------------------------------
// The separator entry: compared by pointer, not by text.
extern char* STRING_LIST_SEPARATOR;
int Add_Stringlist_to_PS(int x, int y, int activity, int code, int width, int visible,
                         int capacity, int* selection);
int Add_Symbollist_to_PS(int x, int y, int activity, int code, int width, int height,
                         int visible, int entry_height, int capacity, int* selection);
int Add_SingleStep_to_Float(int float_member, double lower, double step, double upper);
int Add_SingleStep_to_Stringlist(int list_member);
void Fill_Stringlist_of_PS(int index, int value, const char* text);
void Truncate_Stringlist_of_PS(int index, int start, int visible);
void Resize_Stringlist_of_PS(int index, int capacity);
void Set_Stringlist_Font_of_PS(int index, int font);
void Fill_Symbollist_of_PS(int index, int x_offset, int y_offset, int width, int height,
                           int bytes_per_row, PX_COLOR color, const unsigned char* mask);
void Add_Colored_Mask_to_Symbollist_of_PS(int index, int entry, PX_COLOR color,
                                          const unsigned char* mask);
void Truncate_Symbollist_of_PS(int index, int start, int visible);
void Resize_Symbollist_of_PS(int index, int capacity);
void Set_Stringlist_SingleStep_Mode(int list_member, int mode1, int mode2);
void Set_Stringlist_SingleStep_ColorSelect(int index, PX_COLOR color);

// Drawing and engines of the lists (the edit loop runs them).
int Draw_List_Member(PS_MEMBER* m);
int Draw_Small_Button(int x, int y, int pressed, RASTER_PICTURE* picture);
int Draw_Scroll_Thumb(int x, int top, int length, int position, int bottom, int direction,
                      int pressed);
int Draw_Symbol_Picture(int x, int y, const PS_SYMBOL_ENTRY* entry, PX_COLOR color);
// 0 when the list closed with a choice (or a click inside it), 1 when it was
// cancelled or has no entries.
int Run_String_List(PS_MEMBER* m, int mode);
int Run_Symbol_List(PS_MEMBER* m);

// ---- Float fields, step buttons, slide controls -----------------------------------------
// 1 while a number is offered to or handed in from outside the active float
// field (float menu, number store, calculator); the number.
extern int GET_FLOAT_EXTERN_MODE;
extern double FLOAT_EXTERN_VALUE;
void Edit_Float_Field(int x, int y, const char* format, double* value, int width,
                      PX_COLOR background);
// Edits the double at (x, y) in a field as wide as its formatted text, the
// number marked at the start; EDIT_CONFIRM_COUNT is returned.
int Short_Edit_Float(int x, int y, const char* format, double* value);
void Run_Step_Buttons(PS_MEMBER* m);
int Draw_Slide_Control(PS_MEMBER* m);
void Run_Slide_Control(PS_MEMBER* m);
void Draw_Slide_Knob(int p, int a, int b, int activity);
void Draw_Slide_Knob_Vertical(int p, int a, int b, int activity);

// ---- Registers (tab rows) -----------------------------------------------------------------
int Add_Register_to_PS(int x1, int y1, int x2, int y2, int tab_bottom);
int Add_Member_to_Register(int reg, int x1, int x2, int activity, int code);
void Set_Selected_Register_Member(int index);
// Draws the register of a tab member (with force 0 only after a change of
// the selected tab) and hides the members on its page.
void Draw_Register_of_PS(PS_MEMBER* tab, int force);

// ---- Number store and visual numbers ------------------------------------------------------
// The desk's shared block "Windows_Global_Data_Storage" (made by the desktop).
constexpr int GLOBAL_DATA_STORAGE_SIZE = 2620;
constexpr int NUMBER_STORAGE_COUNT_AT = 16;
constexpr int NUMBER_STORAGE_SLOTS_AT = 68;
constexpr int NUMBER_STORAGE_SLOTS = 50;
constexpr int NUMBER_STORAGE_SLOT = 22;
// The block's name: "Windows_Global_Data_Storage", followed by "-" and
// TROVSTORAGETAG when that is set (a test's or a second desk's own block).
const char* Global_Data_Storage_Name();
// The mapped block or null.
unsigned char* Map_Global_Data_Storage();
void Flush_Global_Data_Storage();
void Unmap_Global_Data_Storage();
void Init_Number_Storage();
void ReInit_Number_Storage();
void Exit_Number_Storage();
// Puts a number in front of the store: 1 for 0 (not stored), 0 without the
// block, else 2.
int Fill_Number_Storage(double value);
// The stored texts, most recent first, into out (each cut at 21
// characters); the number of them.
int Read_Number_Storage(char out[][NUMBER_STORAGE_SLOT], int max);
void Get_Number_from_Storage();
int Define_Visual_Number_Layer(int capacity);
void Undefine_Visual_Number_Layer();
int Add_Visual_Number(int x0, int y0, int x1, int y1, double value);
void Change_Visual_Number_Value(int index, double value);
void Use_Visual_Number_Pick_Offsets(int* dx, int* dy);
int Search_and_Store_Visual_Number(int x, int y);
void Show_Visual_Number_Message(int x0, int y0, int x1, int y1);

// ---- Sheet store, hiding, stack moves ----------------------------------------------
int Copy_Prop_Sheet();
void Pop_Prop_Sheet(int slot, int x, int y);
void Push_Prop_Sheet(int slot);
int Restore_Prop_Sheet(int slot);
void Destroy_Prop_Sheet(int slot);
int Hide_Prop_Sheet();
void Show_Prop_Sheet();
int Increment_Prop_Sheet_Stack(int n);
int Inquire_Prop_Sheet_Stack();
void Inquire_Prop_Sheet_Displacement(int* dx, int* dy);

// ---- The sheet-contents library -------------------------------------------------------
// The key file of the saved sheet contents is DRAM\<library name>; the
// library name is the program's own setting, else the current object's
// program name. Each copy button's library number is its record type.
struct QVE_KEY_DATA;
const char* Set_Libname_of_PS(const char* name);
void Set_DontCopyFlag_PS(int index);
const char* Set_CopyAction_Title(const char* title);
const char* Set_CopyAction_Helpkey(const char* key);
// The library sheet: 0 cancelled, 1 save under the name in `name`, 2 load
// the entry named in `name` (at least 30 bytes).
int Edit_CopyAction_of_PS(int keyfile, int type, char* name, const char* library);
void Run_Prop_Sheet_Library(int type);
void Save_Prop_Sheet_Contents(QVE_KEY_DATA kd);
void Load_Prop_Sheet_Contents(QVE_KEY_DATA kd);

// ---- Scrollable areas and sliders ----------------------------------------------------------
// The client's drawing of an area: mode 1 the first drawing (after the
// frame), 2 a drawing again, 0 a changed origin. It draws the part of its
// picture that starts at the origin (x, y) into the box (x1, y1)-(x2, y2),
// clipping by itself; the result is not used.
typedef int (*PS_SCROLL_DRAW_FCT)(int mode, int x, int y, int x1, int y1, int x2, int y2,
                                  intptr_t data);
struct PS_SLIDER;
// A scrollable area (member type 16): a window onto a virtual picture.
struct PS_SCROLL_AREA {
    int virtual_width;
    int virtual_height;
    int live;         // the client draws while a slider is dragged or the area panned
    int drawn;        // 1 once drawn with its frame
    int frame;        // relief frame 2 pixels outside the box
    int wheel_target; // the area that took the last wheel turn
    int top_limit_code;
    int bottom_limit_code;
    PS_SCROLL_DRAW_FCT draw;
    intptr_t data;
    PS_SLIDER* vertical;
    PS_SLIDER* horizontal;
    PS_MEMBER* member;
};
// A vertical (member type 17) or horizontal (type 18) slider of an area.
struct PS_SLIDER {
    int distance;  // gap between the area's edge and the slider
    int position;  // the virtual coordinate at the area's left or top edge
    int increment; // pixels of one arrow step
    double first_delay;
    double repeat_delay;
    PS_SCROLL_AREA* area;
    PS_MEMBER* member;
};

int Add_Scrollable_Area_to_PS(int x1, int y1, int x2, int y2, int activity, int code,
                              int virtual_width, int virtual_height, PS_SCROLL_DRAW_FCT draw,
                              intptr_t data, int live);
int Add_VSlider_to_Scrollable_Area(int area, int distance, int increment, int activity, int code);
int Add_HSlider_to_Scrollable_Area(int area, int distance, int increment, int activity, int code);
void Set_VSlider_Increment(int slider, int increment);
void Set_HSlider_Increment(int slider, int increment);
void Set_VSlider_Speed(int slider, double first_delay, double repeat_delay);
void Set_HSlider_Speed(int slider, double first_delay, double repeat_delay);
void Set_Scrollable_Area_PS(int area, int x, int y);
void Inquire_Scrollable_Area_PS(int area, int* x, int* y);
void Resize_Origin_of_Scrollable_Area_PS(int area, int virtual_width, int virtual_height);
void Refresh_Scrollable_Area_PS(int area);
void Drawfunc_Of_Scrollable_Area_PS(int area, PS_SCROLL_DRAW_FCT draw, intptr_t data, int live);
void Reshape_Scrollable_Area_PS(int area, int x1, int y1, int x2, int y2, int v_distance,
                                int v_increment, int h_distance, int h_increment);
void Set_Scrollable_Area_PS_Frameflag(int area, int flag);
void Add_Scroll_Limits_Events_to_Scrollable_Area(int area, int bottom_code, int top_code);
// A wheel turn on member `index`: the code it gives, or -1.
int Quick_Scroll_Prop_Sheet(int index, int wheel);
// The XOR grid of a pan: lines every 50 pixels through (x, y) inside the box.
void Pan_Grid(int x1, int y1, int x2, int y2, int x, int y);
