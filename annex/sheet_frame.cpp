// What the material sheets share: rows of three columns on shaded cells,
// heading bars that open and close a part, the column heading row.
#include "sheet_frame.h"

#include "qvepx.h"
#include "qveviewarea.h"

// Lays out the material sheets' rows, heading bars and texts as items of a view area. Callers keep
// a running y, the text baseline: row functions draw at it and return the baseline of the next
// row, while headings, symbols and explanations leave the advance to the caller. The EC3, EC6 and
// EC9 row functions differ just in the offset and minimum height they hand to Add_Sheet_Row.
// Colours come from the shared Sheet_Colours, so Init_Sheet_Colours has to run before the first
// row or heading.
SHEET_COLOURS Sheet_Colours;
int Sheet_Always_On = 1;
int Sheet_Never = 0;

// The ready flag lets every sheet call this at its start while the colours are looked up once.
void Init_Sheet_Colours() {
    if (Sheet_Colours.ready) return;
    Sheet_Colours.shading = Nearest_RGB_Color(234, 255, 251);
    Sheet_Colours.heading = Nearest_RGB_Color(205, 254, 244);
    Sheet_Colours.grey = Nearest_RGB_Color(130, 130, 130);
    Sheet_Colours.ready = 1;
}

// The cells reach top_offset above the baseline, so neighbouring rows overlap: with y 100, h 22
// and offset 10 they run from 90 to 122, and the next row's cells start at 112.
int Add_Sheet_Row(int area, int y, int h, int top_offset, int min_h, const char* chapter,
                  const char* parameter, const char* explanation, int font) {
    // A height of zero or less draws no cells and skips the min_h floor, but the texts are still
    // added.
    if (h > 0) {
        if (h < min_h) h = min_h;
        const int top = y - top_offset;
        Add_Rect_to_View_Area(area, SHEET_X_CHAPTER - 6, top, SHEET_X_PARAMETER - 11, y + h,
                              Sheet_Colours.shading);
        Add_Rect_to_View_Area(area, SHEET_X_EXPLANATION - 6, top, SHEET_X_RIGHT, y + h,
                              Sheet_Colours.shading);
    }
    const int x[3] = {SHEET_X_CHAPTER, SHEET_X_PARAMETER, SHEET_X_EXPLANATION};
    const char* texts[3] = {chapter, parameter, explanation};
    for (int i = 0; i < 3; ++i)
        if (texts[i] && *texts[i]) Add_Text_to_View_Area(area, x[i], y, texts[i], font, BLACK_CI, 0);
    return y + h;
}

int Add_EC6_Row(int area, int y, int h, const char* chapter, const char* parameter,
                const char* explanation, int font) {
    return Add_Sheet_Row(area, y, h, 5, 0, chapter, parameter, explanation, font);
}

int Add_EC9_Row(int area, int y, int h, const char* chapter, const char* parameter,
                const char* explanation, int font) {
    return Add_Sheet_Row(area, y, h, 5, 0, chapter, parameter, explanation, font);
}

void Add_Sheet_Heading(int area, int y, const char* text, int* open) {
    Add_Rect_to_View_Area(area, SHEET_X_CHAPTER - 6, y - 13, SHEET_X_RIGHT, y + 6,
                          Sheet_Colours.heading);
    // Tied to the always-on flag, so a part can be opened and closed even when the sheet's fields
    // are not editable.
    Add_Check_Item_to_View_Area(area, SHEET_X_CHAPTER + 16, y, text, SHEET_FONT_HEADING,
                                BLACK_CI, open, &Sheet_Always_On);
}

int Add_Column_Heading_Row(int area, int y, ROW_FCT row) {
    const int next = row(area, y, 30, "Kapitel", "Parameter", "Erl\x84uterung", SHEET_FONT_HEADING);
    // Added after the row because the row's shading spans this height too.
    Add_Line_to_View_Area(area, SHEET_X_CHAPTER - 6, y + 6, SHEET_X_RIGHT, y + 6, BLACK_CI);
    return next;
}

void Add_Symbol(int area, int x, int y, const char* symbol, const char* subscript) {
    Add_Text_to_View_Area(area, x, y, symbol, SHEET_FONT_NORMAL, BLACK_CI, 0);
    if (subscript && *subscript)
        Add_Text_to_View_Area(area, x + 8, y + 2, subscript, SHEET_FONT_SMALL, BLACK_CI, 0);
}

void Add_Explanation(int area, int y, const char* line1, const char* line2) {
    if (line1 && *line1)
        Add_Text_to_View_Area(area, SHEET_X_EXPLANATION, y - 5, line1, SHEET_FONT_SMALL, BLACK_CI,
                              0);
    if (line2 && *line2)
        Add_Text_to_View_Area(area, SHEET_X_EXPLANATION, y + 6, line2, SHEET_FONT_SMALL, BLACK_CI,
                              0);
}

int Add_Sheet_Row_Lines(ROW_FCT row, int area, int y, int h, const char* chapter,
                        const char* parameter, const char* line1, const char* line2) {
    const int next = row(area, y, h, chapter, parameter, "", SHEET_FONT_NORMAL);
    // An empty but non-null line2 still selects the two-line placing, so line1 then sits at y - 5
    // instead of y.
    if (line2)
        Add_Explanation(area, y, line1, line2);
    else if (line1 && *line1)
        Add_Text_to_View_Area(area, SHEET_X_EXPLANATION, y, line1, SHEET_FONT_SMALL, BLACK_CI, 0);
    return next;
}

int Add_EC3_1_Row(int area, int y, int h, const char* chapter, const char* parameter,
                  const char* explanation, int font) {
    return Add_Sheet_Row(area, y, h, font == SHEET_FONT_SMALL ? 8 : 10, 2, chapter, parameter,
                         explanation, font);
}

int Add_EC3_8_Row(int area, int y, int h, const char* chapter, const char* parameter,
                  const char* explanation, int font) {
    return Add_Sheet_Row(area, y, h, 10, 2, chapter, parameter, explanation, font);
}
