// The picture view's projection, draw order, shading, fill and navigation:
// the scene (scene.h) as a shaded perspective picture in the picture
// rectangle, drawn farthest first without a depth buffer. The computing
// parts take no frame; drawing goes through the px primitives.
#pragma once

#include "scene.h"

constexpr int VIEW_RING_SIZE = 50;

struct VIEW_STATE {
    double eye[3], target[3];
    double light_azimuth, light_elevation; // degrees
    double light[3];
    double rot_increment; // degrees
    int rot_speed;        // minimum milliseconds per step, 10..200
    double distance_factor;
    int pic_left, pic_top, pic_right, pic_bottom;
    double min_h, max_h, min_v, max_v; // view bounds with the margins
    double scale, zoom, centre_h, centre_v;
    int screen_cx, screen_cy;
    double extent_w, extent_h;
    double ring[VIEW_RING_SIZE][3];
    int ring_top, ring_wrapped;
};

extern VIEW_STATE VIEW;

// Defaults of a program start: light 50/60 degrees, increment 3, speed 80,
// factor 1.2, zoom 1.
void Init_View_State();

void Project_Scene();
void Fit_View();
void View_To_Screen(double h, double v, int* x, int* y);
void Screen_To_View(int x, int y, double* h, double* v);

// The draw order: items by key (minus the distance from the eye), equal
// keys in the order of insertion, drawn smallest key first.
typedef void (*DRAW_FUNCTION)(void* element);
void Sort_Scene();
int Insert_Draw_Item(double key, void* element, DRAW_FUNCTION draw);
// Called when a draw item cannot be had (the program ends with its
// message); without it the item is left out.
extern void (*DRAW_MEMORY_EXHAUSTED)();
void Free_Draw_Tree();
// The elements in draw order (for tests): count, and element i.
int Draw_Item_Count();
void* Draw_Item(int i);
void Draw_Scene();

void Set_Light_Direction();
void Shade_Color(int material, const double n[3], int* r, int* g, int* b);
void Shade_Scene();

void Draw_Face(void* face);
void Draw_Scene_Line(void* line);
void Draw_Label(void* label);
void Draw_Picture(void* picture);
#include <string>
// A picture name as the window library finds it: a relative name of a
// file in the current folder as its full path, else unchanged.
std::string Local_Picture_Name(const char* name);
constexpr int MAX_CROSSINGS = 50;
// The sorted crossings of row y with the polygon's edges whose flag is set;
// their count, or -1 for more than MAX_CROSSINGS.
int Polygon_Crossings(int count, const int* x, const int* y, const int* flag, int row, int* out);
void Fill_Polygon(int count, const int* x, const int* y, const int* flag);

// One navigation step each (the buttons repeat them while held): the eye
// moved and 1, or 0 when the step would reach the vertical.
int Rotate_View_Step(int direction);
int Rotate_Light_Step(int direction);
// Zoom into the view rectangle of two screen corners; 1 when the zoom
// limit of 100 was reached (the caller shows the message), -1 for an
// empty rectangle (nothing changes).
int Zoom_To_Rectangle(int x0, int y0, int x1, int y1);
void Push_View();
// 1 when an entry was taken back (the caller redraws), 0 when nothing was
// pushed.
int Pop_View_Entry();

// Sub-faces of long faces: removed always, made again when on.
void Subdivide_Long_Faces(int on, double max_length);
// Called when memory for a sub-face runs out (the sub-faces made stay).
extern void (*SUBDIVISION_FAILED)();

// The whole chain after a change of scene or settings (without the
// background and drawing): subdivision, projection, order, light, shading.
void Prepare_Scene();

// Hooks the program sets: the background drawing, the full redraw and
// the zoom-limit message.
extern void (*VIEW_DRAW_BACKGROUND)();
