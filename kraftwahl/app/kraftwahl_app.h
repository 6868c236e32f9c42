// The program Kraftwahl: its modules (start-up and main loop, selection
// sheet, identification, rule sheet, formula sheet, extreme table, picture
// start) on the core of the forces selection.
#pragma once
#include "kraftwahl.h"

#include "qvepx.h"

// Directories of the installation, read once at start-up.
extern char KW_Exec[260], KW_Data[260], KW_Temp[260], KW_Dram[260];
// 1 identification, 2 selection (matters only in named-cut mode).
extern int KW_Phase;

// The small pictures of the sheet and their strip rows.
constexpr const char* KW_BITMAP = "Kraftwahl.bmp";
enum KW_STRIP_ROW {
    KW_ROW_GROUP_SELECT = 117,  // 107 x 16
    KW_ROW_GROUP_DESELECT = 135,
    KW_ROW_IDENTIFIED = 278,    // 24 x 24
    KW_ROW_UNIDENTIFIED = 304,
    KW_ROW_FORMULAS = 330,      // header buttons, 30 x 29
    KW_ROW_BACK = 360,
    KW_ROW_DESELECT = 390,
    KW_ROW_DUPLICATES = 420,
    KW_ROW_CANCEL = 450,
    KW_ROW_HELP = 480,
    KW_ROW_NEXT = 510,
    KW_ROW_CONFIRM = 540,
    KW_ROW_RULES = 570,         // 20 x 19
};
constexpr const char* KW_HELP_TOPIC = "KWAGR-TOOL";

// Colours of the table, taken once.
struct KW_COLOURS {
    PX_COLOR paper, blue, white, yellow, selected_row, selected_mark, red, name_label,
        comment_band, comment_line, comment_text, grey, dark_grey, light_blue, black;
};
const KW_COLOURS& KW_Colour();

// Draws picture `code` of the strip (table of codes) at x, y of a view area.
void Add_KW_Picture(int area, int x, int y, int code);
// The same picture painted at once with its upper left corner at x, y.
void Draw_KW_Picture(int x, int y, int code);

// Selection sheet.
void Run_Selection_Sheet();
void Draw_Selection_Table(int area);
void Draw_Selection_Header(int area);
extern int KW_Table_Area;
extern int KW_Leave; // 1 cancelled, 2 confirmed

// Identification.
void Build_Identification_Menu();
void Draw_Identification_View(int area);
void Assign_Identification(int position);
void End_Identification();
extern int KW_Pending_Position;

// Rule and formula sheets.
void Edit_Transformation_Rules(SELECT_CUT* cut);
int Edit_Summation_Formulas();

// The result with the program's messages; the extreme table.
void Write_Result_And_Say();
void Install_Extreme_Table();

// The picture view.
void Start_Picture_Viewer();
void Show_Picture(int written);

// Messages.
void KW_Message(const char* title, const char* const* lines, int count);
int Close_Picture_Viewer();
void Set_Clicked_Row(int n);
int Shown_Row_Count();
