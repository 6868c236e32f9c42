// Graphics mode of a program, rubber bands that follow the mouse, texts and
// numbers aligned to a point in a box (the labels of plots), labels beside
// a line by its direction, and multi-colour mask pictures.
#pragma once

// Screen size and number of colours: 640, 480 and 16 until graphics mode
// starts, then what the screen reports.
extern int NPIXEL_X, NPIXEL_Y, N_COLORS;

// A picture of several 1-bit layers, each drawn in its own colour, layer 0
// first. Masks are rows of bytes_per_row bytes, most significant bit left.
struct COLOR_MASK {
    const unsigned char* const* masks;
    int* colors;
    int count;
    int width, height;
    int bytes_per_row;
    int hot_x, hot_y; // the pixel placed on the given point
};
// The node symbol of plots: a shaded ball of 8 x 7 pixels, hot spot (3, 3).
extern COLOR_MASK NODE_MASK;

// Alignment flags beyond those of the text primitives (0x01..0x400).
enum : int {
    GRAF_BOX_CHAMFERED = 0x10000,  // an octagon instead of a rectangle
    GRAF_NO_BOX = 0x10000000,      // Draw_Aligned_Text/Integer: text only
    GRAF_BOX_NO_OUTLINE = 0x20000000, // Draw_Aligned_Text/Integer: filled box only
};

// Enters the next server level and publishes the screen size; 1 when the
// level cannot be entered (nothing changed), else 0.
int Init_Grafik_Mode();
// Leaves the level Init_Grafik_Mode entered; 0 without graphics mode.
int Exit_Grafik_Mode();

int Set_Rubber_Band_Color(int color);
int Get_Rubber_Band_Color();
// Modal while the left button is held: a line from (x0, y0), a rectangle
// with the corner (x0, y0), a circle about (cx, cy) to the mouse. The out
// parameters keep the last position (radius); the screen is left as before.
void Rubber_Band(int x0, int y0, int* x, int* y);
void Rubber_Rectangle(int x0, int y0, int* x, int* y);
void Rubber_Circle(int cx, int cy, int* radius);

int Draw_Aligned_Text(int x, int y, const char* text, int box_color, int text_color, int flags);
int Draw_Aligned_Integer(int x, int y, int value, int box_color, int text_color, int flags);
int Draw_Aligned_Float(int x, int y, double value, int number_flags, int width, int digits,
                       int decimals, int box_color, int line_color, int flags);
// The alignment flags of a label on the side of a point that the angle (in
// degrees) points to.
int Line_Text_Align(float angle);
int Draw_Line_Box_Text(int x, int y, int distance, int margin, double angle, const char* text,
                       int line_color, int box_color, int box_style);
void Draw_Color_Mask(int x, int y, const COLOR_MASK* mask);
void Draw_Node_Symbol(int x, int y);
