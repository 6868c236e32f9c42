// Windows font sets: a print-list font made of up to ten outline faces that
// together cover the print-list codes, rendered per run into an in-memory
// bit font, and the export mapping that tells the text-file writers which
// face names, point sizes and characters stand for a print-list font.
//
// Faces are rendered with FreeType from the files the installation's face
// map names (DATA\FONTS\FACEMAP.TXT); no face comes from the machine's own
// fonts. Lengths are pixels at 300 dots per inch unless said.
#pragma once
#include "qvefont.h"

#include <cstdint>

struct KVL_FONT_REQUEST;

struct KVL_WIN_FONT_FACE {
    char name[100];
    double height;
    double width;  // 0 or less: natural width
    double weight; // 100..900
    int italic;
    int pitch;     // bit 0: fixed
};

enum { KVL_WIN_FONT_FACES = 10 };

// Metric overrides (used truncated; negative: take the font's own).
enum {
    KVL_OVR_HEIGHT,
    KVL_OVR_ASCENT,
    KVL_OVR_INTERNAL_LEADING,
    KVL_OVR_EXTERNAL_LEADING,
    KVL_OVR_EXTRA_SPACING,
    KVL_OVR_AVERAGE_WIDTH,
    KVL_OVR_MAXIMUM_WIDTH,
    KVL_OVR_COUNT
};

struct KVL_WIN_FONT_SET {
    KVL_WIN_FONT_FACE* faces[KVL_WIN_FONT_FACES];
    int face_count;
    const int* char_map; // one entry per code first..last: face x 1000 + character
    int pitch;           // 1 fixed pitch
    int charset;         // 0..2: the text-code map of the bit fonts
    int first, last, default_code, break_code;
    double overrides[KVL_OVR_COUNT];
};

// A kerning pair of a rendered font (font codes).
struct KVL_KERN_PAIR {
    uint16_t first, second;
    int16_t amount;
};
// qsort order: by first, then by second code.
int Compare_Kerning_Pairs(const void* a, const void* b);

// A new bit font owning its tables, or null (refused set, a face that is
// not in the face map or does not render, a glyph of 0x8000 bytes or more).
BITFONT* Render_Windows_Font_Set(const KVL_WIN_FONT_SET* set, const KVL_FONT_REQUEST* request);

// The Windows weight a face asks for: trunc(factor x weight + 0.1) to the
// nearest hundred, then 200 (up to 300), 400 (400 and 500) or 700.
int Windows_Font_Weight(double weight, double factor);
// Whole points: trunc(height x 0.24 + 0.2) x 300 / 72. 1, or 0 for none.
int Round_Font_Height(KVL_WIN_FONT_FACE* face);

// The built-in set ("Arial", "Symbol", "trov", 8 points each) and the two
// templates a device's font sets start from (text: "Arial", "Symbol",
// "trov"; table: "Lucida Console", "Symbol", "trov").
const KVL_WIN_FONT_SET* Default_Win_Font_Set();
const KVL_WIN_FONT_SET* Text_Win_Font_Set_Template();
const KVL_WIN_FONT_SET* Table_Win_Font_Set_Template();

// ---- Export mapping --------------------------------------------------------
struct KVL_EXPORT_FONT {
    char names[3][100];
    double sizes[3]; // points
    int map[256];    // face x 1000 + character for each print-list code
    int pitch;
    int mapped;      // 1
    int first, last; // 0, 255
};
// 1, or 0 for a missing font or record (names empty, sizes 12 points).
int Get_Export_Font_Mapping(const BITFONT* font, KVL_EXPORT_FONT* out);
// The character to write for a code, and its face through out_face.
int Map_Export_Char(const KVL_EXPORT_FONT* font, int code, int* out_face);
// Forgets the cached answer (with the fonts).
void Forget_Export_Font_Mapping();

// The face map file in use: DATA\FONTS\FACEMAP.TXT unless set (tests).
void Set_Face_Map_File(const char* path);
// The font file of a face (name without regard to case, nearest cut);
// empty when the map has no such name.
const char* Face_Map_Lookup(const char* name, int bold, int italic);
