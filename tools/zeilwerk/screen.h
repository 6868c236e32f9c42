// Zeilwerk's screen: the full-window sheet with text area, sliders, tool
// bar and status line, the drawing of rows, selection, marked lines and
// cursor, the font sizes, the pop-up menus, the settings sheet, the search
// sheets, and the appearance values taken from the environment.
#pragma once
#include "files.h"

// Screen state of the editor beside its buffer.
struct EDITOR_LOOK {
    int font = 0;        // raster font: 0 medium, 1 large, 2 small
    int char_w = 8;      // cell width
    int line_h = 15;     // cell height
    int paper = 17;      // palette entry right of the line ends: 17 marked, 1 not
    int x1 = 6, y1 = 36, x2 = 0, y2 = 0; // text area
    int width = 0, height = 0;           // client size the layout was made for
    std::string status;                  // status line's message
};

extern EDITOR_LOOK EDLOOK;

// The appearance values from the environment and the user settings
// EditorFontSize, EditorWinStyle and EditorPaperShow.
void Init_Editor_Look(ZEILWERK& z);
// Text area, cell, rows and columns for the client size NPIXEL_X x NPIXEL_Y.
void Layout_Text_Area(ZEILWERK& z);
// Selects the raster font (0, 1, 2), lays out again, redraws and stores
// EditorFontSize.
void Set_Editor_Font(ZEILWERK& z, int font);

// Builds the main sheet and runs it: 1 when the editor ends, 0 when the
// frame's size changed (the caller lays out and runs it again).
int Editor_Main_Sheet(ZEILWERK& z);

// Drawing (main sheet up).
void Draw_Text_Lines(ZEILWERK& z, int from_row);
void Draw_Status_Line();
void Show_Status_Text(const std::string& text);
void Clear_Status_Text();
void Redraw_After_Scroll(ZEILWERK& z);
void Update_Tool_Buttons(ZEILWERK& z);

void Editor_Context_Menu(ZEILWERK& z);
void Editor_Settings_Sheet(ZEILWERK& z);

// The hooks that show messages and sheets on the screen.
ZEILWERK_HOOKS* Editor_Screen_Hooks();
// The frame's size function: notes a new client size.
int Editor_Size_Function(int width, int height);
