// Property sheets: the dialogs of every program. A sheet is defined on a
// stack of 30 levels, given members (fields, buttons, labels, areas),
// activated (drawn) and edited; closing it gives the screen back. All
// functions act on the current (top) sheet and name members by the index
// their Add_* function returned. Misuse is reported as one line on standard
// output and changes nothing.
#pragma once
#include "qvepx.h"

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
int Answer_is_Yes(int default_yes);
void Show_Message();
void Quit_Message();
int Get_UserSelected_SpecialCharacter();
void Run_SpecialCharacter_Sheet();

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
