// The parameter sheets of the chapters and the display flags they share
// with the print: which groups of rows a chapter shows for the program the
// editor was started for.
#pragma once
#include "nad.h"

#include <cstdio>

// ---- Display flags ----------------------------------------------------------------
// One int per display position; recomputed at every sheet build and print.
constexpr int EC2_DISPLAY_POSITIONS = 33;
constexpr int EC3_DISPLAY_POSITIONS = 10;
constexpr int EC5_DISPLAY_POSITIONS = 9;
constexpr int EC6_DISPLAY_POSITIONS = 2;
constexpr int EC9_DISPLAY_POSITIONS = 3;
extern int EC2_Display_Flags[EC2_DISPLAY_POSITIONS];
extern int EC3_Display_Flags[EC3_DISPLAY_POSITIONS];
extern int EC5_Display_Flags[EC5_DISPLAY_POSITIONS];
extern int EC6_Display_Flags[EC6_DISPLAY_POSITIONS];
extern int EC9_Display_Flags[EC9_DISPLAY_POSITIONS];
void Set_EC2_Display_Flags();
void Set_EC3_Display_Flags();
void Set_EC5_Display_Flags();
void Set_EC6_Display_Flags();
void Set_EC9_Display_Flags();
// The flags of a chapter (2, 3, 5, 6, 9) after recomputing them; null and
// *count 0 for other chapters.
const int* Compute_Display_Flags(int chapter, int* count);

// ---- Common frame of the material sheets --------------------------------------------
constexpr int SHEET_X_CHAPTER = 10;
constexpr int SHEET_X_PARAMETER = 67;
constexpr int SHEET_X_VALUE2 = 136;
constexpr int SHEET_X_EXPLANATION = 206;
constexpr int SHEET_X_RIGHT = 382;
constexpr int SHEET_FONT_HEADING = 0x11000;
constexpr int SHEET_FONT_NORMAL = 0x1000;
constexpr int SHEET_FONT_SMALL = 0x1002;

// Rows of up to three texts; the result is the y of the next row.
int Add_EC6_Row(int area, int y, int h, const char* chapter, const char* parameter,
                const char* explanation, int font);
int Add_EC2_Row(int area, int y, int h, const char* chapter, const char* parameter,
                const char* explanation, int font);
int Add_EC3_1_Row(int area, int y, int h, const char* chapter, const char* parameter,
                  const char* explanation, int font);
int Add_EC3_8_Row(int area, int y, int h, const char* chapter, const char* parameter,
                  const char* explanation, int font);
int Add_EC9_Row(int area, int y, int h, const char* chapter, const char* parameter,
                const char* explanation, int font);

// ---- Sheets --------------------------------------------------------------------------
// Also puts the NA-DE values of k and k_m (1.0) into the section at every
// build while its NA-DE switch is set.
int Edit_EC2_Sheet(int area, EC2_PARAMS* section, int editable);
int Edit_EC3_Sheet(int area, EC3_PARAMS* section, int editable);
// The two parts of the steel sheet on one running y; the y after the part.
int Build_EC3_1_1_Sheet(int area, EC3_1_PARAMS* part, int y);
int Build_EC3_1_8_Sheet(int area, EC3_8_PARAMS* part, int y);
int Edit_EC6_Sheet(int area, EC6_PARAMS* section, int editable);
int Edit_EC9_Sheet(int area, EC9_PARAMS* section, int editable);

// ---- Item lists (the probe and the tests read a built sheet) -----------------------------
// One line per item of the area: type, position, format or text, activity
// ("aktiv", "inaktiv") and, for items bound into the document, the field's
// name.
void Print_Sheet_Items(FILE* stream, int area, const NAD_DOCUMENT* document);
