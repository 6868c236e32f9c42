// Text runs: every print-list text (text lines, table cells, header fields,
// texts of graphic records) is set through this engine. A run is a string
// that may hold escape sequences (the byte 0xCE and a command byte, or 0xCE
// "{" up to the next "}") for fonts, attributes, colours, tabs, inline
// lines and boxes, page-number fields and saved attribute states. The run
// is split into segments of plain text, each set glyph by glyph in the bit
// fonts, and every visible mark goes to a callback of the text context; the
// caller decides where marks end up (a page raster, a file, nowhere when
// only measuring). A run is walked by its length: nothing is written into
// the caller's text.
#pragma once
#include "qvefont.h"

#include <cstdio>

enum { KVL_TEXT_ESCAPE = 0xCE };

// The tab settings of the current paragraph.
struct KVL_TAB_ENTRY {
    int kind;     // low 4 bits unit: 1 cm, 2 cells, else pixels; 0x20 centred, 0x30 right
    double value;
};
struct KVL_TAB_RECORD {
    int flags; // 0x2: the first entry repeats
    int count;
    const KVL_TAB_ENTRY* entries;
};

struct KVL_TEXT_STATE {
    const BITFONT* font;
    const BITFONT* second_font; // while raised or lowered
    int bold_dx, bold_dy;       // over-strike reach
    int lowered, raised, marker, underline, overline, half_bold, fixed_pitch;
    int font_height, font_baseline, cell_width; // of the initial font
    int text_rgb[3];
    int back_rgb[3];
    const KVL_TAB_RECORD* tab_record;
};

struct KVL_TEXT_CONTEXT;
typedef int (*KVL_GLYPH_FN)(int code, const GLYPH_RASTER* box, void* user);
typedef void (*KVL_LINE_FN)(int x1, int y1, int x2, int y2, int zero, void* user);
typedef void (*KVL_BOX_FN)(int x1, int y1, int x2, int y2, int pattern, int first, int last,
                           int flags, void* user);
typedef int (*KVL_BRACE_FN)(int x, int y, int left, int top, int right, int bottom,
                            const char* text, int length, KVL_TEXT_CONTEXT* ctx);
typedef int (*KVL_BOLD_FN)(int x, int y, const char* text, int length, int dx, int dy,
                           KVL_TEXT_CONTEXT* ctx);
typedef int (*KVL_TAB_FN)(int x, int y, int left, int top, int right, int bottom,
                          const char* text, int remaining, KVL_TEXT_CONTEXT* ctx);
typedef void (*KVL_COLOUR_FN)(int r, int g, int b, void* user);

struct KVL_TEXT_CONTEXT {
    KVL_TEXT_STATE initial;
    KVL_TEXT_STATE state;
    int reserved;
    KVL_GLYPH_FN on_glyph;         // non-zero stops the segment
    KVL_LINE_FN on_line;
    KVL_BOX_FN on_box;             // marker and inline boxes
    KVL_BRACE_FN on_brace_escape;  // the brace command whose command byte is 0xCE
    KVL_BOLD_FN on_bold_run;       // without it over-strike is not drawn
    KVL_TAB_FN on_tab;
    KVL_COLOUR_FN on_text_colour;
    KVL_COLOUR_FN on_back_colour;
    void* user_data;
    int x_min, x_max, y_min, y_max; // everything set or measured so far
    int bounds_valid;
    int x, y; // pen after the last segment
    int grid_x;
    int glyph_count;
    int measure_only;
    int colours_allowed;
};

// What a run asks of the interpreter: header field texts and stored page
// numbers. Without hooks a field is empty and no page number is stored (-1).
struct KVL_TEXT_RUN_HOOKS {
    const char* (*header_field_text)(int n);
    int (*stored_page_number)(int n);
    void (*store_page_number)(int n);
};
extern const KVL_TEXT_RUN_HOOKS* KVL_TEXT_HOOKS;

void Init_Text_Context(KVL_TEXT_CONTEXT* ctx, const KVL_TEXT_STATE* start, const BITFONT* font,
                       const BITFONT* second_font, int fixed_pitch, int colours_allowed,
                       const KVL_TAB_RECORD* tabs);
// Sets the run from (x, y) and returns the x after it. The box is the
// line's, handed to inline items and tabs.
int Text_Draw_Run(int x, int y, int left, int top, int right, int bottom, const char* text,
                  int length, KVL_TEXT_CONTEXT* ctx);
// The same without drawing; the width (the bounds give the height).
int Text_Measure_Run(int x, int y, int left, int top, int right, int bottom, const char* text,
                     int length, KVL_TEXT_CONTEXT* ctx);
// One segment in the current state, escapes not read.
int Draw_Text_Segment(int x, int y, const char* text, int length, KVL_TEXT_CONTEXT* ctx);
int Draw_Glyphs(int x, int y, int dx, int dy, const char* text, int length, KVL_TEXT_CONTEXT* ctx);
int Draw_Glyphs_If_Any(int x, int y, int dx, int dy, const char* text, int length,
                       KVL_TEXT_CONTEXT* ctx);
void Draw_Marker_Box(int x1, int y1, int x2, int y2, int first, int last, KVL_TEXT_CONTEXT* ctx);
int Bold_Overstrike_Run(int x, int y, const char* text, int length, int dx, int dy,
                        KVL_TEXT_CONTEXT* ctx);
int Advance_To_Tab(int x, int y, int left, int top, int right, int bottom, const char* text,
                   int remaining, KVL_TEXT_CONTEXT* ctx);
int Tab_Width_Pixels(const KVL_TAB_ENTRY* entry, const KVL_TEXT_CONTEXT* ctx);
// Lines ("L") and boxes ("R") of a ';'-separated item list; returns x.
int Text_Inline_Items(int x, int y, int left, int top, int right, int bottom, const char* text,
                      int length, KVL_TEXT_CONTEXT* ctx);
void Extend_Text_Bounds(int x1, int y1, int x2, int y2, KVL_TEXT_CONTEXT* ctx);
void Reset_Text_State(KVL_TEXT_CONTEXT* ctx);
// The visible characters of a run (escape sequences not counted).
int Text_Run_Visible_Length(const char* text, int length);

// ---- Number templates of translation keys ------------------------------------
int Text_Has_No_Words(const char* text);
int Find_Numbers(const char* text, int* starts, int* ends, int n);
int Make_Number_Template(const char* text, const int* starts, const int* ends, int n, char* buffer,
                         int size);
int Write_Number_Template(FILE* stream, const char* text);
int Find_Number_Placeholder(const char* translated, int* out_length, const char* source,
                            int* start, int* end);
