// Fonts of the window library: the raster text of the pixel layer (the
// current raster font, three built-in fixed-cell fonts, eight screen fonts
// read from bitmap-font files, a caller's glyph data), the raster-font stack
// with its published metrics, the glyph-raster turning, and the bitmap-font
// module that reads ".BFF" files and lays strings out in them.
#pragma once
#include <cstdint>

// ---- Glyph pictures ---------------------------------------------------------
// One 1-bit glyph: rows most significant bit first, `bytes_per_row` each;
// the inclusive box in screen coordinates and the pen after the glyph.
struct GLYPH_RASTER {
    unsigned char* bits;
    int16_t x0, y0, x1, y1;
    int16_t pen_x, pen_y;
    int16_t bytes_per_row;
};
typedef int (*GLYPH_CALLBACK)(const GLYPH_RASTER* raster, void* user);

// Turns (0x100 quarter, 0x200 half, 0x400 three-quarter; the first set bit
// counts) and mirrors (0x1000 left-right, 0x2000 top-bottom) a glyph about
// the pivot (a, b). The rows of the output are padded to 16 bits; they go to
// `buffer` when given (it must hold out->bytes_per_row times the rows), else
// to a new malloc block the caller frees. out->bits is null for an empty box
// or when no block could be had.
void Rotate_Glyph_Raster(int a, int b, const GLYPH_RASTER* in, unsigned char* buffer,
                         GLYPH_RASTER* out, int flags);
// Bytes Rotate_Glyph_Raster writes for a raster of width w and height h,
// whatever the turn.
int Rotated_Glyph_Bytes(int w, int h);

// ---- Raster-font stack and published metrics -------------------------------
extern int RFONT_X0, RFONT_Y0, RFONT_WIDTH, RFONT_HEIGHT, RFONT_SPACE;
void Init_RFont();
int Pop_RFont(unsigned font);
int Push_RFont();
int Set_RFont(unsigned font);
int Nearest_RFont(int wanted_height, int* height, int* advance);

// ---- Raster text of the pixel layer ----------------------------------------
int pxSFnt(int n);
int pxSUFn(const unsigned char* glyphs, int x_offset, int y_offset, int width, int height,
           int spacing);
int pxQFnt(int* x_offset, int* y_offset, int* width, int* height, int* spacing);
int pxQFID(int* id);
int pxSetFontDirectory(const char* path);
int pxText(int x, int y, const char* text, int len);
int pxChar(int x, int y, int code);
int pxRTxt(int x, int y, const char* text, int len, int flags);
int pxQTxX(const char* text, int len, int* end_x, int* end_y, int xs[4], int ys[4]);
int pxBTxt(int x0, int y0, int x1, int y1, const char* text, int len, int flags);
int pxBTxX(int x0, int y0, int x1, int y1, const char* text, int len, int flags, int* x, int* y,
           int* end_x, int* end_y, int xs[4], int ys[4]);
// The current font's glyph source and its six metric words (id, x offset,
// y offset, width, height, advance); for the server state, which saves and
// restores a caller's font.
const void* pxQUFn(const int16_t** metrics);
// The columns of the current fixed-cell font's cell that any of its glyphs
// inks (relative to the cell's left edge): a cell wider than its glyphs
// carries the spacing in its blank columns. -1 for a bitmap font, whose
// glyph boxes are their ink already.
int pxQCellInk(int* first, int* last);

// The built-in fixed-cell fonts (256 glyphs, one byte per row, bit 7 left).
extern const unsigned char PX_BUILTIN_FONT0[256 * 12];
extern const unsigned char PX_BUILTIN_FONT1[256 * 16];
extern const unsigned char PX_BUILTIN_FONT2[256 * 9];

// ---- Bitmap-font files ----------------------------------------------------------
constexpr int BITFONT_HEADER_SIZE = 86;
constexpr int BITFONT_GLYPH_SIZE = 22;
constexpr int BITFONT_PAIR_SIZE = 6;

struct BITFONT_GLYPH {
    int32_t offset;     // rows in the raster block
    int16_t first_pair; // index of the first kerning pair
    int16_t bytes_per_row;
    int16_t pairs;      // kerning pairs starting with this glyph
    uint16_t x_offset;  // pen to the raster's left column
    uint16_t y_offset;  // raster's top row down to the pen's row
    uint16_t width;
    int16_t height;
    int16_t advance_x;
    uint16_t advance_y;
};

struct BITFONT_KERN_PAIR {
    uint16_t unused;
    uint16_t second;
    int16_t offset;
};

// Character cell or string box: origin, inclusive corners, pen after.
struct BITFONT_BOX {
    int16_t ox, oy, x0, y0, x1, y1, px, py;
};

struct BITFONT {
    unsigned char* header; // copy of the 86-byte header (first word)
    unsigned char* raster;
    uint32_t raster_size;
    BITFONT_KERN_PAIR* pairs;
    uint16_t pair_count;
    BITFONT_GLYPH* glyphs;
    uint16_t glyph_count;
    const unsigned char* map;
    int16_t spacing;
    // From the header, checked at load.
    bool fixed;
    uint16_t height;
    int16_t baseline;
    int16_t default_spacing;
    uint16_t width;
    int16_t charset;
    uint16_t first, last, fallback;
    BITFONT_GLYPH cell; // the glyph record of a fixed-cell font
    int turn_bytes;     // largest turned glyph: the size of the working buffer
    unsigned char* turn_buffer;
};

BITFONT* Bitfont_Load(const char* path);
int Bitfont_Free(BITFONT* font);
int Bitfont_Get_Error();
void Bitfont_Clear_Error();
int Bitfont_Get_Info(const BITFONT* font, unsigned char out[54]);
const unsigned char* Bitfont_Char_Map(int code_mode, int charset);
int Bitfont_Get_Code_Mode();
int Bitfont_Set_Code_Mode(int mode);
int Bitfont_Get_Spacing(const BITFONT* font);
int Bitfont_Set_Spacing(BITFONT* font, int extra);
int Bitfont_Glyph_Metrics(const BITFONT* font, int character, BITFONT_GLYPH* out);
int Bitfont_Kerning(const BITFONT* font, int first, int second);
int Bitfont_Glyph_Box(const BITFONT* font, int x, int y, int character, GLYPH_RASTER* out);
int Bitfont_Draw_Char(const BITFONT* font, int x, int y, int character, GLYPH_CALLBACK cb,
                      void* user);
int Bitfont_Char_Cell(const BITFONT* font, int x, int y, int character, BITFONT_BOX* out);
int Bitfont_Draw_String(const BITFONT* font, int x, int y, const char* text, int len,
                        GLYPH_CALLBACK cb, void* user);
int Bitfont_String_Extent(const BITFONT* font, int x, int y, const char* text, int len,
                          BITFONT_BOX* out);
int Bitfont_Draw_String_Oriented(const BITFONT* font, int x, int y, const char* text, int len,
                                 int flags, GLYPH_CALLBACK cb, void* user);
int Bitfont_Draw_String_Aligned(const BITFONT* font, int x1, int y1, int x2, int y2,
                                const char* text, int len, int flags, GLYPH_CALLBACK cb,
                                void* user);
void Bitfont_Rotate_Box(int x1, int y1, int x2, int y2, int flags, const BITFONT_BOX* rel,
                        BITFONT_BOX* out);
int Bitfont_String_Box(const BITFONT* font, int x1, int y1, int x2, int y2, const char* text,
                       int len, int flags, BITFONT_BOX* out);
