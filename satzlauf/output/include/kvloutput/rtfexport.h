// The RTF driver's content exporter: content rasters whose pixels are the
// interpreter's and whose byte stream holds the same content as RTF.
#pragma once
#include "kvloutput/driver.h"
#include "kvloutput/textrun.h"

#include <string>
#include <vector>

struct KVL_TABLE;

// A text column of a table as the column analysis finds it (positions in
// characters).
struct RTF_TEXT_COLUMN {
    double start, width;
    double one;                       // 1.0
    double blank_before, blank_after; // around the text
    int first, length;                // the text's first position and its positions
    int borders;                      // 1 a separator follows, 2 a separator precedes
    int align;                        // 1 left, 4 right, other centred
};

extern const KVL_CONTENT_EXPORTER KVL_RTF_EXPORTER;

KVL_RASTER* RTF_Convert_Text(const char* text);
KVL_RASTER* RTF_Text_Block(int count, char** lines);
KVL_RASTER* RTF_Render_Caption(const void* owner, const KVL_CAPTION_LINES* caption);

// Appends the RTF of one run set in `font` (raised and lowered text in
// `bold`, the second font): attribute groups, font words, the characters
// ("{", "}" and bytes outside 32..126 as \'hh). text_flags bit 14 (fixed
// pitch) caps the size at the run font's; line_break adds "\line ";
// braces bit 0 puts the run in braces with a line end after it. The
// number of characters written.
//
// With `columns` the line is cut into table cells ("cb"/"ce" markers, each
// cell with its alignment and its own attributes, blanks as "\~").
int RTF_Write_Run(std::string& out, const BITFONT* font, const BITFONT* bold, const char* text,
                  int length, int text_flags, int line_break, int braces,
                  const std::vector<RTF_TEXT_COLUMN>* columns = nullptr, bool relative = true);

// The column analysis: counts of non-blank characters per position
// (normalised to 100000 per line counted) and the table's separator
// positions give the text columns. `capacity` limits the records.
int Find_Text_Columns(std::vector<RTF_TEXT_COLUMN>& records, const std::vector<int>& counts,
                      const float* separators, int separator_count, size_t capacity);
// Marks the non-blank characters of a table line at their positions
// (body lines add per character, head lines mark a position once); 1 when
// the line draws a box and so counts as no text line (nothing added).
int Measure_Line_Columns(const char* text, std::vector<int>& marks, bool head);

// Enlarges the table metrics (kvloutput/tablemetrics.h) for the RTF
// fonts: the character width by the row width factor of the settings, the
// two row pitches by the row height factor (table form RTF text: 1.01 and
// 1.1), 3/10 of a row's growth above its text, the rest below. 1.
int RTF_Adjust_Table_Metrics(int32_t* metrics);
// Analyses the table's text columns and takes over the enlarged metrics
// of the table being set (KVL_TABLE_METRICS) as the writer's table
// parameters. 1.
int RTF_Table_Begin(KVL_TABLE* table);
KVL_RASTER* RTF_Table_Head_Raster(KVL_TABLE* table);
KVL_RASTER* RTF_Table_Rows_Raster(KVL_TABLE* table, int first, int count);
int RTF_Table_End(KVL_TABLE* table);
// A part of a paragraph run (#SHOWPARA) as paragraph records: per
// paragraph its indent, spaces before and after (where its first and last
// line lie), place and height in the raster, tab stops, exact line
// spacing and its lines as runs.
KVL_RASTER* RTF_Paragraph(int width, int height, KVL_PARA_RECORD* first, int first_index,
                          KVL_PARA_RECORD* last, int last_index);
// Brings the attributes last written (the run state `state`) to `attributes`.
void RTF_Run_Attributes(void* state, const KVL_TEXT_STATE* attributes);
