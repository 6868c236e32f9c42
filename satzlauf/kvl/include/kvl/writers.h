// Writers with which programs produce print lists: the paragraph record of
// SHOWPARA with its tab stops and closing lines, a running text writer that
// opens, continues and closes SHOWPARA texts, and the header, end and
// picture record of a SHOWGRAFIC block. Every line goes through the stdio
// hook table, so the calling program's run time owns the file. Writers
// answer 0 on success and -1 for a null file or the first failed write
// (those answering 1/0 say so).
#pragma once
#include <cstdio>

// The records are named apart from the interpreter's readers of the same
// lines (KVL_PARA_RECORD, KVL_PICTURE_OPTIONS), which a program may link
// beside them.

// Writes a caption group or tab list; non-zero on success.
typedef int (*KVL_GROUP_WRITER)(FILE* file, int user);

// Unit flags of a length: bit 1 centimetres, bit 0 dots, else characters.
struct KVL_WRITE_PARA_RECORD {
    int flags;
    KVL_GROUP_WRITER upper_caption, lower_caption;
    int font;
    double space_before, line_addition;
    int space_before_unit, line_addition_unit;
    double left_indent, second_indent;
    int left_indent_unit, second_indent_unit;
    double line_factor;
    int keep_start, keep_end;
    KVL_GROUP_WRITER tab_writer;
    int user;
};
void Default_Para_Record(KVL_WRITE_PARA_RECORD* record);
// 2 for centimetres, 1 for dots, 4 for characters.
int Para_Unit_Code(int unit_flags);
// The code of a tab stop's unit in a tab list (the text run's tab kinds).
int Tab_Unit_Code(int unit_flags);

int Write_SHOWPARA_Record(FILE* file, const KVL_WRITE_PARA_RECORD* record, int with_keyword);
int Write_SHOWPARA(FILE* file, const KVL_WRITE_PARA_RECORD* record);
// 1 written, 0 on a failure.
int Write_Tab_List(FILE* file, int unit, const int* units, const double* positions, int count);
int Write_Single_Tab(FILE* file, int unit, double position);

struct KVL_TEXT_CLOSING {
    int flags;
    double space_after;
    int unit;
};
int Write_Text_Closing(FILE* file, const KVL_TEXT_CLOSING* closing,
                       const KVL_WRITE_PARA_RECORD* record);
int Write_Text_End(FILE* file, const KVL_TEXT_CLOSING* closing);
int Write_Minus_One(FILE* file);
int Write_End_Of_Text(FILE* file);

struct KVL_GRAPHIC_HEADER_RECORD {
    int flags;
    KVL_GROUP_WRITER upper_caption, lower_caption;
    int size_code;
    double xmin, xmax, ymin, ymax;
    double scale_ratio;
    double margin_left, margin_right, margin_top, margin_bottom; // cm
    int user;
};
void Default_Graphic_Header_Record(KVL_GRAPHIC_HEADER_RECORD* record);
int Write_Graphic_Block_Header(FILE* file, const KVL_GRAPHIC_HEADER_RECORD* record);
int Write_Graphic_Block_End(FILE* file);

enum {
    KVL_PICTURE_RESOLUTION = 0x30,
    KVL_PICTURE_FACTORS = 0x01,
    KVL_PICTURE_SIZE = 0x0E,
    KVL_PICTURE_EMBED = 0x1000,
};
struct KVL_WRITE_PICTURE_OPTIONS {
    int flags;
    int resolution;
    double x_factor, y_factor;
    double width, height;
};
void Default_Picture_Options(KVL_WRITE_PICTURE_OPTIONS* options);
int Write_Picture_Record(FILE* file, double x, double y, const char* path,
                         const KVL_WRITE_PICTURE_OPTIONS* options);

// ---- The running text writer (one per program) ----------------------------------------
enum { KVL_TAB_STOPS_MAX = 100, KVL_PRINT_TEXT_MAX = 999 };
void KVL_Begin_Paragraph();
void KVL_Set_Para_Font(int index);
void KVL_Add_Vertical_Space(double x);
void KVL_Set_Line_Spacing_Addition(double x);
void KVL_Set_Left_Indent(double x);
void KVL_Set_Second_Indent(double x);
void KVL_Set_Line_Spacing_Factor(double x);
// Only the bits 0x188 (monospaced measuring, keep together, keep with the
// next) are taken from f.
void KVL_Set_Para_Flags(int f);
// The kind word of the paragraph record's first value (the space before):
// the unit written before that value is taken from it (Para_Unit_Code).
void KVL_Set_Para_Value_Kind(int kind);
// Adds x to that first value.
void KVL_Add_Para_Value(double x);
int KVL_Get_Para_Font();
double KVL_Get_Line_Spacing_Addition();
double KVL_Get_Left_Indent();
double KVL_Get_Second_Indent();
double KVL_Get_Line_Spacing_Factor();
void KVL_Set_Tab_Stops(int unit, const int* units, const double* positions, int count);
void KVL_Set_Single_Tab(int unit, double x);
void KVL_Clear_Tab_Stops();
// The current tab list (-1 a single stop, 0 none, else the count).
int KVL_Tab_Stop_Count();
int Write_Tab_Stops(FILE* file, int user);
int KVL_Print_Text(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void KVL_Mark_Space_After();
int KVL_End_Text(FILE* file);
// Back to the state before the first text (for programs writing several
// lists one after another).
void KVL_Reset_Text_Writer();
