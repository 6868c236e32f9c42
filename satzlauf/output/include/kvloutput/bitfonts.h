// The print-list bit fonts: ten font slots loaded per print run by font
// class, the two tables that map a print-list font index 0..11 to a font
// and to its smaller companion (for indices), the role names other parts
// read, single fonts for page layouts, and the typical character width
// that widths given in characters use.
#pragma once
#include "qvefont.h"

struct KVL_WIN_FONT_SET;
struct KVL_FONT_REQUEST;

enum { KVL_FONT_INDICES = 12 };

// 0 no family fonts, 1..6 the .BFF families, 7 Windows fonts (at most 7).
extern int KVL_FONT_CLASS;
// 1: the medium-size monospaced fonts for indices 0 and 1; else the small.
extern int KVL_MONO_SIZE_OPTION;
// The device's default for it (0 when the device gives none).
extern int KVL_MONO_SIZE_DEFAULT;

extern BITFONT* KVL_FONT_SMALL;
extern BITFONT* KVL_FONT_NORMAL;
extern BITFONT* KVL_FONT_BIG;
extern BITFONT* KVL_FONT_HUGE;
extern BITFONT* KVL_FONT_TINY;
extern BITFONT* KVL_FONT_MONO_SMALL_M;
extern BITFONT* KVL_FONT_MONO_NORMAL_M;
extern BITFONT* KVL_FONT_MONO_SMALL_S;
extern BITFONT* KVL_FONT_MONO_NORMAL_S;
extern BITFONT* KVL_FONT_MONO_TINY;

extern BITFONT* KVL_FONT_TABLE[KVL_FONT_INDICES];
extern BITFONT* KVL_INDEX_FONT_TABLE[KVL_FONT_INDICES];

// The fonts under the names other parts read them by.
struct KVL_FONT_ROLE_NAMES {
    BITFONT* index0;
    BITFONT* index1;
    BITFONT* index0_companion;
    BITFONT* index1_companion;
    BITFONT* small;
    BITFONT* normal;
    BITFONT* tiny;
    BITFONT* mono_normal_m;
    BITFONT* mono_normal_s;
    int mono_text_flags; // 0x4000: fixed pitch with the two MONO_NORMAL fonts
};
extern KVL_FONT_ROLE_NAMES KVL_FONT_ROLES;

// For class 7: which font set and request each font index was rendered
// from (read by the export mapping).
struct KVL_FONT_REQUEST {
    double height_factor, width_factor, weight_factor;
};
struct KVL_EXPORT_FONT_DESCRIPTOR {
    const KVL_WIN_FONT_SET* set;
    KVL_FONT_REQUEST request;
};
extern KVL_EXPORT_FONT_DESCRIPTOR KVL_EXPORT_FONT_DESCRIPTORS[KVL_FONT_INDICES];

// The device's proportional (text) and monospaced (table) Windows font
// sets for class 7; set by the device set-up.
extern const KVL_WIN_FONT_SET* KVL_TEXT_FONT_SET;
extern const KVL_WIN_FONT_SET* KVL_TABLE_FONT_SET;

// Loads the set of KVL_FONT_CLASS from the current resolution folder (or
// renders it for class 7); a font that cannot be had ends the program with
// a line on standard output and exit code 2. Returns 1.
int Load_Bit_Fonts();
// Frees every loaded font once and empties slots, role names and tables.
void Free_Bit_Fonts();
// One font of DATA\F<res>\<file> for page layouts; null when DATA is not
// set, the index is above 11 or the file does not load.
BITFONT* Load_Bit_Font(int family, int hash_variant, int resolution, int font_index);
// The file Load_Bit_Font opens for these arguments (empty for an index
// outside 0..11).
const char* Bit_Font_File_Name(int family, int hash_variant, int font_index);
void Free_Bit_Font(BITFONT* font);
int Set_Bit_Font_Family(int n);
int Get_Bit_Font_Family();

// a + 0.3 x excess + spacing, rounded; excess = max - average (limited to
// 1.5 x average), 0 when max < average. 0 and 0 for no font.
int Bit_Font_Char_Width(const BITFONT* font, int* out_excess);

void Apply_Layout_Mono_Option(int word);
int Layout_Mono_Option_Code();
void Select_Text_Fonts(int n);
