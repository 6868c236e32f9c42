// The common frame of the material sheets (inside the annex core only).
#pragma once
#include "annex_sheets.h"
#include "qvepx.h"

struct SHEET_COLOURS {
    int ready;
    PX_COLOR shading, heading, grey;
};
extern SHEET_COLOURS Sheet_Colours;
// Activity flag of heading check items, and of fields that are never
// editable.
extern int Sheet_Always_On;
extern int Sheet_Never;

typedef int (*ROW_FCT)(int area, int y, int h, const char* chapter, const char* parameter,
                       const char* explanation, int font);

void Init_Sheet_Colours();
// A row of three texts on two shaded cells from y - top_offset to y + h
// (h at least min_h when positive); null or empty texts are skipped.
int Add_Sheet_Row(int area, int y, int h, int top_offset, int min_h, const char* chapter,
                  const char* parameter, const char* explanation, int font);
void Add_Sheet_Heading(int area, int y, const char* text, int* open);
// "Kapitel", "Parameter", "Erläuterung" and the line under them; the y of
// the next row.
int Add_Column_Heading_Row(int area, int y, ROW_FCT row);
// A symbol letter with its subscript in the small font.
void Add_Symbol(int area, int x, int y, const char* symbol, const char* subscript);
// Up to two explanation lines in the small font at y - 5 and y + 6.
void Add_Explanation(int area, int y, const char* line1, const char* line2);
// A row whose Kapitel and Parameter texts are in the normal font and whose
// explanation is one line (at y) or two (at y - 5 and y + 6) in the small
// font, added after the shading so that it stays visible.
int Add_Sheet_Row_Lines(ROW_FCT row, int area, int y, int h, const char* chapter,
                        const char* parameter, const char* line1, const char* line2);
