// Graphic blocks of a print list: the block header with its sizing and
// placing, the block mapping from world units to raster pixels, the 2-D
// transformation of graphic records, the drawing state with its stacks,
// colours and conditions, the record loop with its 76 opcodes, and the
// line, arc, shape and text primitives the records draw with.
#pragma once
#include "kvl/interp.h"
#include "kvlraster/draw.h"

#include <cstdio>

// ---- Reading ---------------------------------------------------------------
// A text between the bytes 0xAE and 0xAF after blanks and line ends, into a
// buffer of `size` bytes (at most size - 1 characters; the rest up to 0xAF
// is skipped). 0 when no 0xAE comes first or the file ends before 0xAF
// (what was read stays in the buffer, terminated).
int Read_Delimited_String(FILE* f, char* buffer, int size);

// ---- Block header and mapping ------------------------------------------------
struct KVL_BLOCK_MAPPING {
    float s, sx, sy; // scale, x and y factors (negative: mirrored axis)
    float xmin, ymin;
    float ox, oy; // pixel offsets; oy counted up from the bottom row
    int width, height; // the block on the page
    float hf;          // the raster's height
};
extern KVL_BLOCK_MAPPING KVL_MAPPING;
int Block_Map_X(float x);
int Block_Map_Y(float y);
float Block_Unmap_X(int px);
float Block_Unmap_Y(int py);

// Inner margins of the block raster (pixels), set by each picture keyword.
extern int KVL_BLOCK_MARGIN_X, KVL_BLOCK_MARGIN_Y;
// The print settings' graphic factor ("Faktor"), applied squared to
// area-size pictures.
extern float KVL_GRAPHIC_FACTOR;
// The row at which the last picture was placed, the title of the last
// block, and the caption rasters of the last header (kept for stripes).
extern int KVL_LAST_GRAPHIC_Y;
extern char KVL_BLOCK_TITLE[99];
extern KVL_RASTER* KVL_LAST_UPPER_CAPTION;
extern KVL_RASTER* KVL_LAST_LOWER_CAPTION;

KVL_RASTER* Read_Graphic_Block_Header(int reserve_width, int reserve_height);
// Ends the page when a block of that size does not fit below the current
// position; Output_Page's result, or -1 when the page was not ended.
int Ensure_Block_Space(int width, int height, int side_by_side, int* result_out);

// Viewer caption entries: the control line writer of a viewer run (null:
// no viewer output).
extern void (*KVL_VIEWER_CTRL_TEXT)(int code, const char* text);
void Send_Viewer_Caption(int kind, const char* text);
// The same for a table's caption: the first line of the first of its three
// line groups that has one.
void Send_Viewer_Table_Caption(int kind, const int* counts, char** const* groups, int size1, int size2);
// The caption text as the viewer gets it: escapes removed, at most 98
// characters; empty when only blanks are left.
void Clean_Viewer_Caption(const char* text, char* out);
// The text after the in-line escape at p (0xCE and its code character, or
// 0xCE "{" up to the closing "}").
const unsigned char* Skip_Text_Escape(const unsigned char* p);
int Viewer_Caption_Code(int kind);

// ---- 2-D transformation ------------------------------------------------------------
struct KVL_GRAPHIC_TRANSFORM {
    float a, b, c, d, e, f;
    float tx, ty, scale, angle;
    int off;
};
enum { KVL_TRANSFORM_STACK_SIZE = 100 };
extern KVL_GRAPHIC_TRANSFORM KVL_TRANSFORM;
extern int KVL_TRANSFORM_COUNT;
void Push_Transform();
void Pop_Transform();
void Set_Transform(float x, float y, float x0, float y0, float s, float angle);
void Map_Graphic_Point(float x, float y, int* px, int* py);
float Block_Unit_Factor();

// ---- Graphic state ------------------------------------------------------------
struct KVL_GRAPHIC_STATE {
    int line_width, line_pattern, bit_font, fill_pattern, frame;
    int text_box, bit_box_margin, text_box_margin;
    int stroke_family, stroke_pen;
    int dash_count, dash_index, pen_down;
    float stroke_height, dir_cos, dir_minus_sin, direction, slant;
    float dash_rest;
    float dashes[10];
};
enum { KVL_STATE_STACK_SIZE = 100, KVL_SLOTS = 10, KVL_CONDITION_DEPTH = 50 };
extern KVL_GRAPHIC_STATE KVL_GSTATE;
extern int KVL_GSTATE_COUNT, KVL_COLOR_STACK_COUNT;
extern int KVL_CONDITION_STACK[KVL_CONDITION_DEPTH];
extern int KVL_CONDITION_STACK_PTR;
extern int KVL_SKIP; // non-zero: records are read but not executed
extern int KVL_GRAPHIC_COLOR; // the device prints in colour

void Reset_Graphic_State();
void Push_Graphic_State();
void Pop_Graphic_State();
void Store_Graphic_State(int slot);
void Load_Graphic_State(int slot);
// Direction cosine and minus sine from the direction (and the
// transformation's angle when one applies).
void Text_Direction_Changed();
void Push_Colors(KVL_RASTER* r);
void Pop_Colors(KVL_RASTER* r);
void Start_Colors(KVL_RASTER* r);
void Store_Colors(KVL_RASTER* r, int slot);
void Load_Colors(KVL_RASTER* r, int slot);
void Condition_If(int kind, int value);
void Condition_If_Colour();
void Condition_Else();
void Condition_End();
void Begin_Graphic_Block(KVL_RASTER* r, int* saved_flags);
void End_Graphic_Block(int saved_flags);
// The pattern a grey value (percent) selects: white to solid in 8 steps.
int Grey_Pattern(float grey);

// Stroke texts: the line callback that draws glyph strokes into the block
// raster, the mirror height that turns the stroke module's upward y into
// raster rows, and the box a text takes (origin and four corners, raster
// pixels) placed in a box by the alignment flags.
void Stroke_Pen_Line(double x1, double y1, double x2, double y2, double width);
void Set_Stroke_Mirror(double height);
// Reads the stroke-font list on first use and hands it the current state.
void Ensure_Stroke_Fonts();
void Text_Box_Corners(double x1, double y1, double x2, double y2, const char* text, int length,
                      int flags, double* ox, double* oy, double* xs, double* ys);

// ---- Records --------------------------------------------------------------------
typedef int (*KVL_GRAPHIC_OPCODE)(FILE* f, KVL_RASTER* r);
enum { KVL_GRAPHIC_OPCODES = 76 };
extern const KVL_GRAPHIC_OPCODE KVL_GRAPHIC_OPCODE_TABLE[KVL_GRAPHIC_OPCODES];
void Graphic_Record_Loop(FILE* f, KVL_RASTER* r);
int Run_Graphic_Records(FILE* f, KVL_RASTER* r);
void SHOWGRAFIC_Handler();

// ---- Primitives (raster pixels) -------------------------------------------------
void Advance_Dash_Phase(float phase);
void Draw_Styled_Line(int x1, int y1, int x2, int y2, KVL_RASTER* r);
void Draw_Styled_Line_Float(KVL_RASTER* r, const float* xs, const float* ys);
// Width in base pixels; pattern as a line pattern (0 white, 1 solid,
// 2..75 a fill pattern, else solid).
void Draw_Thick_Line(int x1, int y1, int x2, int y2, int pattern, int width, KVL_RASTER* r);
void Draw_Octagon_Marker(int x, int y, int size, KVL_RASTER* r);
struct KVL_CONTOUR_LINES {
    float first, step;
    KVL_RASTER* raster;
};
void Trace_Isolines_In_Triangle(const float* xs, const float* ys, const float* values,
                                const KVL_CONTOUR_LINES* lines);

// The glyph callback of the bit-font functions that puts a glyph into the
// raster passed as user data; and a coordinate kept in the 16-bit range
// those functions count in.
int Put_Raster_Glyph(const GLYPH_RASTER* g, void* user);
int Bitfont_Coord(int v);

// Bit-font text with an optional box (pattern below 0: none) and frame
// (upper 16 bits of the flags: 1 octagon, else rectangle).
void Draw_Bitfont_Text_Box(int x, int y, const char* text, double margin, int pattern, int flags,
                           const BITFONT* font, KVL_RASTER* r);
void Draw_Leader_Label(int x, int y, float size, double margin, float direction,
                       const char* text, int pattern, int flags, const BITFONT* font,
                       KVL_RASTER* r);
// A number (formatNumber with the flags and W, D, P) with its leader.
void Draw_Number_Label(int x, int y, double value, int format_flags, int w, int d, int p,
                       int pattern, int flags, const BITFONT* font, KVL_RASTER* r);
void Draw_Plot_Node_Text(int x, int y, const char* text, int pattern, int flags,
                         const BITFONT* font, KVL_RASTER* r);
void Draw_Plot_Node_Number(int x, int y, long number, int pattern, int flags,
                           const BITFONT* font, KVL_RASTER* r);
void Draw_Text_Centered(int x, int y, const BITFONT* font, const char* text, KVL_RASTER* r);
void Draw_Framed_Label(int x, int y, const BITFONT* font, const char* text, int width,
                       KVL_RASTER* r);

// The window library's vector text drawing into a page raster: the font is
// selected without a screen (x scale 1), height and orientation go to the
// module as they are, and texts are drawn, while page output is on, into
// the raster given, one pixel wide. The screen keeps its own stroke output.
int pxSGFn_Raster(int n);
short pxChH_Raster(float height);
int pxOrnt_Raster(float angle1, float angle2);
short pxGTxt_Raster(int x, int y, const char* text, int len, KVL_RASTER* r);
int pxGBTt_Raster(int x1, int y1, int x2, int y2, const char* text, int len, int flags,
                  KVL_RASTER* r);

// ---- Masks and macros -----------------------------------------------------------
// A loaded macro: its header, the file that holds its records and where
// its header line starts, and whether it is being drawn.
struct KVL_MACRO {
    float x0, y0, xmin, ymin, xmax, ymax;
    char* path;
    long offset;
    int in_use;
};
// Slots 0..199 for the keywords, 200 the scratch slot of the records that
// name a mask or macro file.
enum { KVL_MASK_SLOTS = 201, KVL_SCRATCH_SLOT = 200 };
extern KVL_MASK* KVL_MASK_SLOT[KVL_MASK_SLOTS];
extern KVL_MACRO* KVL_MACRO_SLOT[KVL_MASK_SLOTS];
// Planes larger than this (both together) are no mask.
constexpr long long KVL_MASK_MAX_BYTES = 16LL << 20;

// One mask in the mask file form; null when it is damaged. `path` is kept
// as the mask's name.
KVL_MASK* Read_Mask(FILE* f, const char* path);
void Free_Mask(KVL_MASK* mask);
void Free_Macro(void* macro);
// Loads the file a word of `source` names into the slot (0..200; above
// only the name is read). 1 when the slot got a new record.
int Load_Mask_Slot_From(FILE* source, int slot);
int Load_Macro_Slot_From(FILE* source, int slot);
int Load_Mask_Slot(int slot);
int Load_Macro_Slot(int slot);
void Free_Mask_Slot(int slot);
void Free_Macro_Slot(int slot);
// Every slot emptied and the macro file cache closed (end of a run, tests).
void Free_Mask_And_Macro_Slots();
// Empties the mask and macro libraries (LIBMASK, LIBMACRO), freeing their
// records: the named tables never own them.
void Free_Mask_And_Macro_Libraries();

void LOADMASK_Handler();
void LIBMASK_Handler();
void UNLOADMASK_Handler();
void LOADMACRO_Handler();
void LIBMACRO_Handler();
void UNLOADMACRO_Handler();
void INCLUDE_Handler();
void CONVERT_Handler();
void Ignore_Keyword_Handler();

// The folder of the program definition the print job names; CONVERT reads
// its substitution texts from "KVLSUBST.TXT" there.
extern char KVL_PROGRAM_FOLDER[KVL_PATH_MAX + 1];
// The chosen print language (0: none) and the translation code's hooks.
extern int KVL_TRANSLATION_MODE;
extern void (*KVL_START_TRANSLATION)(const char* program, int language);
extern void (*KVL_END_TRANSLATION)();
void Start_Translation(const char* program);
void End_Translation_If_Active();

// ---- Pictures, masks and macros in records ----------------------------------------
// A macro drawn at (x, y) in block units, scaled and turned (radians)
// under the current transformation.
void Draw_Macro(float x, float y, float scale, float angle, KVL_MACRO* macro, KVL_RASTER* r);
void Close_Macro_File_Cache();
int Graphic_Mask_Slot(FILE* f, KVL_RASTER* r);      // 26
int Graphic_Picture(FILE* f, KVL_RASTER* r);        // 27
int Graphic_Mask_File(FILE* f, KVL_RASTER* r);      // 28
int Graphic_Macro_Slot(FILE* f, KVL_RASTER* r);     // 29
int Graphic_Macro_File(FILE* f, KVL_RASTER* r);     // 33
int Graphic_Mask_Name(FILE* f, KVL_RASTER* r);      // 34
int Graphic_Macro_Name(FILE* f, KVL_RASTER* r);     // 35
int Graphic_Picture_Scaled(FILE* f, KVL_RASTER* r); // 63
int Graphic_Picture_Converted(FILE* f, KVL_RASTER* r); // 75
// Embedded picture data are refused beyond this many bytes.
constexpr long long KVL_EMBEDDED_PICTURE_MAX = 64LL << 20;

// ---- Contour scale ------------------------------------------------------------------
enum { KVL_CONTOUR_LEVELS = 30, KVL_CONTOUR_COLOURS = 31 };
struct KVL_CONTOUR_SCALE {
    float low, high;       // value range
    int explicit_levels;   // the list gave its levels
    float given[KVL_CONTOUR_LEVELS];
    int given_count;
    float levels[KVL_CONTOUR_LEVELS]; // L1..Ln; classes 0..n
    int level_count, classes;
    int colours[KVL_CONTOUR_COLOURS][3];
    int colour_count; // 0: no colour list
    int fills[11];    // fill pattern of each class on monochrome output
};
extern KVL_CONTOUR_SCALE KVL_CONTOUR;
void Reset_Contour_Scale();
void Build_Contour_Scale();
// kind 1: " %d" count and the levels; else " %f%f" lowest and highest in
// ten steps. skip: read only.
int Read_Contour_Levels(FILE* f, int kind, int skip);
// kind 1 default colours, 2 white and black, 3 " %d" count and triples,
// else none.
int Read_Contour_Colours(FILE* f, int kind, int skip);
void Contour_Class_Colour(int i, int classes, int* red, int* green, int* blue);
// The fill pattern of a class; on colour output with a colour list the
// raster's foreground becomes the class colour and the solid pattern 55
// is answered.
int Contour_Class_Fill(KVL_RASTER* r, int i, int colour);
// Corners x, y (block units) and value each.
void Fill_Contour_Triangle(const float* c1, const float* c2, const float* c3, KVL_RASTER* r);
void Draw_Contour_Legend(int least_height);

// ---- Ruler frame ---------------------------------------------------------------------
// The nearest of 1, 2.5, 5 and 10 times a power of ten to |value| / count
// (count <= 0: |value|), with the sign of value; 0 for a value of 0.
double Nice_Step(int count, double value);
// The number format of tick values for a step.
const char* Step_Format(double step);
// Cleared bands, frame and ticks with world coordinates round the block
// raster (its mapping is the current one).
void Draw_Ruler_Frame(KVL_RASTER* r);

// ---- Node table and nets ---------------------------------------------------------------
// LOADNODES: " %d" count and that many pairs " %f%f"; as many nodes as
// pairs could be read (a count below 1: an empty table).
void Load_Nodes();
int Node_Count();
int Node_Point_Valid(int n);
float Node_X(int n);
float Node_Y(int n);
void SHOWNET_Handler();

// A circular arc from (x1, y1) to (x2, y2) with the height h (not 0; the
// chord not 0): centre, start angle and sweep (counter-clockwise for a
// positive h), radius, and one step per 6 degrees (at least one).
struct KVL_ARC {
    long double cx, cy, start, sweep, radius;
    int steps;
};
void Arc_Geometry(long double x1, long double y1, long double x2, long double y2, long double h,
                  KVL_ARC* arc);
void SHOWCON_Handler();
void SHOWPOS_Handler();
void SHOWCUT_Handler();
void STRIPEGRAFIC_Handler();
