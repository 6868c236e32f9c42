// Stroke fonts: families listed in "STROKES.CHC" of the data folder, each
// with a glyph file of line strokes loaded on first use; the attributes a
// text is set with, and drawing and measuring through a line callback.
#pragma once

enum { KVL_STROKE_FAMILIES = 20 };

typedef void (*KVL_STROKE_LINE)(double x1, double y1, double x2, double y2, double width);

// Reads the family list once per run: the number of families, 0 on failure
// (with a line on the console); later calls answer 1.
int Init_Stroke_Fonts();
int Stroke_Fonts_Initialised();
// Forgets families and glyphs (the end of a run).
void Free_Stroke_Fonts();
int Load_Stroke_Glyphs(int family);
int Ensure_Stroke_Glyphs(int family);
void Reset_Stroke_State();

void Set_Stroke_Height(double h);
void Set_Stroke_Width_Factor(double f);
void Set_Stroke_Spacing(double s);
void Set_Stroke_Direction(double angle);
void Set_Stroke_Slant(double angle);
void Set_Stroke_Line_Width(double w);
void Select_Stroke_Family(int n);
void Set_Stroke_Axis_Signs(int x_sign, int y_sign);
void Set_Stroke_Line_Callback(KVL_STROKE_LINE fn);
void Set_Stroke_Fixed_Pitch(const void* p);

double Get_Stroke_Height();
double Get_Stroke_Width_Factor();
double Get_Stroke_Spacing();
double Get_Stroke_Direction();
double Get_Stroke_Slant();
double Get_Stroke_Line_Width();
int Get_Stroke_Family();
const void* Get_Stroke_Fixed_Pitch();
int Stroke_Family_Count();
// The name padded with blanks, or null for no defined family n.
const char* Stroke_Family_Name(int n);
// The family's fixed-pitch width in glyph units (0 until loaded).
int Stroke_Fixed_Width(int n);

void Draw_Stroke_Font(double x, double y, const char* text, int max_len);
void Stroke_Font_Extent(double x, double y, const char* text, int max_len, double* xs,
                        double* ys);
