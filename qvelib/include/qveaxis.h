// Scale bands along the sides of a screen area (axes of plots) and the
// rulers of a drawing area with cursor marks that follow the mouse.
#pragma once

// Mappings between world values and screen pixels.
typedef int (*AXIS_TO_SCREEN)(float value);
typedef float (*AXIS_TO_WORLD)(int pixel);

// Flags of Draw_Axis (and the ruler type).
enum : int {
    AXIS_TOP = 0x001,
    AXIS_BOTTOM = 0x002,
    AXIS_LEFT = 0x004,
    AXIS_RIGHT = 0x008,
    AXIS_ARROW_UP = 0x010,    // arrowhead at the upper end of the vertical lines
    AXIS_ARROW_DOWN = 0x020,  // at the lower end of the vertical lines
    AXIS_ARROW_LEFT = 0x040,  // at the left end of the horizontal lines
    AXIS_ARROW_RIGHT = 0x080, // at the right end of the horizontal lines
    AXIS_ABSOLUTE = 0x100,    // labels show absolute values
    AXIS_GRID_Y = 0x200,      // dotted horizontal lines at the major y ticks
    AXIS_GRID_X = 0x400,      // dotted vertical lines at the major x ticks
};

// Draws the bands of the selected sides of the area (x0, y0)-(x1, y1): the
// band (unfilled with a background colour below 0), the axis line at its
// inner edge, arrowheads, major and minor ticks at multiples of a step that
// leaves room for the labels, the labels and dotted grids. The extents
// lengthen the axis lines beyond the area. Null coordinate functions are
// replaced by defaults from the area's left x0 and bottom y1 (world x =
// screen x + x0, world y = y1 - screen y). Returns the result of restoring
// the caller's viewport.
int Draw_Axis(int flags, int band_width, int left_extent, int top_extent, int right_extent,
              int bottom_extent, int x0, int y0, int x1, int y1, AXIS_TO_SCREEN world_to_x,
              AXIS_TO_SCREEN world_to_y, AXIS_TO_WORLD x_to_world, AXIS_TO_WORLD y_to_world,
              int background, int line_color);

// ---- Rulers: one set of settings per process ------------------------------------------------
// The ruled area and the ruler width (band width = width - 1 on each side of
// the type).
void Set_Lineal_Viewport(int width, int x0, int y0, int x1, int y1);
// The inner area the rulers leave free.
void Get_Lineal_Viewport(int* x0, int* y0, int* x1, int* y1);
// Sides and further Draw_Axis flags of the rulers (0xFFFF at start).
void Set_Lineal_Type(int flags);
void Set_Lineal_Color(int background, int line, int cursor_mark);
// Null entries select the defaults (from the ruled area's x0 and y1).
void Set_Lineal_Transform(AXIS_TO_SCREEN world_to_x, AXIS_TO_SCREEN world_to_y,
                          AXIS_TO_WORLD x_to_world, AXIS_TO_WORLD y_to_world);
// Draws the rulers; the cursor marks count as gone afterwards.
int Draw_Lineal();
// follow != 0: the marks move to the mouse (M_XPOS, M_YPOS); 0: they are
// removed. 1 when marks were drawn or erased, else 0.
int Lineal_Cursor(int follow);
