// The page raster: the picture into which the print manager draws a page,
// a page header or footer, a graphic block, a stripe or a caption, and from
// which the output drivers take pixel rows.
//
// Rows are top-down. 1 bit per pixel: most significant bit leftmost, 1 is
// ink (black), 0 paper (white). 24 bits: blue, green, red. 32 bits: blue,
// green, red, 0. Colours cross this interface as red, green, blue.
// Operations give 1 (or a pointer) on success, 0 (or null) on failure, and
// accept a null raster unless said otherwise.
#pragma once
#include <cstddef>

// One pixel form of a colour set: where its foreground and background pixels
// lie and how pixels of that size are put, compared and averaged.
struct KVL_PIXEL_SET {
    unsigned char* fg;
    unsigned char* bg;
    int bytes; // bytes per pixel: 3 or 4
    // Copies one pixel; returns the address after it.
    unsigned char* (*put)(unsigned char* dst, const unsigned char* src);
    // 0 when the pixels are equal.
    int (*compare)(const unsigned char* a, const unsigned char* b);
    // (a + b) >> 1 for blue, green and red.
    void (*average)(const unsigned char* a, const unsigned char* b, unsigned char* dst);
};

// Drawing colours. The pixel sets point into the record itself, so a colour
// set is initialised in place (Init_Text_Settings) and never copied bytewise.
struct KVL_COLOR_SET {
    int mode; // 1 monochrome, else KVL_COLOR_DEPTH
    unsigned char fg24[3];
    unsigned char bg24[3];
    unsigned char fg32[4];
    unsigned char bg32[4];
    KVL_PIXEL_SET set24;
    KVL_PIXEL_SET set32;
};

enum { KVL_COLOR_DEPTH = 32 };

// Saved colours: mode, foreground red, green, blue, background red, green, blue.
struct KVL_RASTER_ATTR {
    int mode;
    int fg_red, fg_green, fg_blue;
    int bg_red, bg_green, bg_blue;
};

// A piece of the raster's byte stream.
struct KVL_STREAM_CHUNK {
    int used;
    int capacity;
    unsigned char* data;
    KVL_STREAM_CHUNK* next;
};

enum KVL_PROTECTION { KVL_UNPROTECTED = 0, KVL_PROTECTED = 1, KVL_STATIC = 2 };

struct KVL_RASTER {
    int kind;        // chosen by the creator, carried unchanged
    int depth;       // 1, 24 or 32
    int height;      // stored rows
    int width;       // pixels per row
    int protection;  // KVL_PROTECTION
    int stride;      // bytes per row; 0 after a failed row allocation
    int leading;     // rows above the stored ones that belong to the raster
    int trailing;    // rows below them
    int block_depth; // open print-list blocks at creation
    unsigned char* origin; // pixel (0,0); trimming moves it into the storage
    int stream_total;      // bytes appended to the stream
    KVL_STREAM_CHUNK first;
    KVL_STREAM_CHUNK* tail;
    unsigned char* rows; // the row storage: height + 1 rows (a guard row)
    KVL_COLOR_SET colors;
};

// Row storage larger than this counts as memory that cannot be had: every
// offset into a raster stays an int.
constexpr long long KVL_RASTER_MAX_BYTES = 0x7FFFFFFFLL;

// Bytes per row of a raster of that width and depth (1, 24, 32; other
// depths are treated as 32).
int Raster_Stride(int width, int depth);

KVL_RASTER* Raster_Create(int kind, int width, int height, int stream_size, int leading,
                          int trailing);
KVL_RASTER* Raster_Create_Page(int width, int height);
int Raster_Init(KVL_RASTER* r, int kind, int width, int height, int stream_size, int leading,
                int trailing);
int Raster_Init_Like(KVL_RASTER* r, const KVL_RASTER* model);
int Raster_Set_Depth(KVL_RASTER* r, int depth);

void Raster_Set_Fg_Color(KVL_RASTER* r, int red, int green, int blue);
void Raster_Set_Bg_Color(KVL_RASTER* r, int red, int green, int blue);
void Raster_Reset_Fg_Color(KVL_RASTER* r);
void Raster_Reset_Bg_Color(KVL_RASTER* r);
void Raster_Get_Fg_Color(const KVL_RASTER* r, int* red, int* green, int* blue);
void Raster_Get_Bg_Color(const KVL_RASTER* r, int* red, int* green, int* blue);
KVL_RASTER_ATTR* Raster_Get_Attributes(KVL_RASTER_ATTR* attr, const KVL_RASTER* r);
void Raster_Set_Attributes(KVL_RASTER* r, const KVL_RASTER_ATTR* attr);

KVL_COLOR_SET* Init_Text_Settings(KVL_COLOR_SET* cs);
KVL_RASTER_ATTR* Raster_Attr_From_Settings(KVL_RASTER_ATTR* attr, const KVL_COLOR_SET* cs);
void Color_Set_Fg(KVL_COLOR_SET* cs, int red, int green, int blue);
void Color_Set_Bg(KVL_COLOR_SET* cs, int red, int green, int blue);
void Color_Get_Fg(const KVL_COLOR_SET* cs, int* red, int* green, int* blue);
void Color_Get_Bg(const KVL_COLOR_SET* cs, int* red, int* green, int* blue);
void Color_Set_Attributes(KVL_COLOR_SET* cs, const KVL_RASTER_ATTR* attr);

KVL_PIXEL_SET* Raster_Pixel_Set24(KVL_RASTER* r);
KVL_PIXEL_SET* Raster_Pixel_Set32(KVL_RASTER* r);
// Requires a raster; null for 1 bit per pixel.
KVL_PIXEL_SET* Raster_Pixel_Set(KVL_RASTER* r);
void Pixel_Put_Fg_Bg(unsigned char* at, const KVL_PIXEL_SET* set, int fg);
int Pixel_Compare(const unsigned char* a, const unsigned char* b, const KVL_PIXEL_SET* set);

int Raster_Outer_Height(const KVL_RASTER* r);
int Raster_Outer_Width(const KVL_RASTER* r);

int Raster_Copy(const KVL_RASTER* src, KVL_RASTER* dst);
int Raster_Clear(KVL_RASTER* r);
void Raster_Free(KVL_RASTER* r);
KVL_RASTER* Raster_Protect(KVL_RASTER* r);
KVL_RASTER* Raster_Unprotect(KVL_RASTER* r);
KVL_RASTER* Raster_Protect_Static(KVL_RASTER* r);

int Raster_Append_Bytes(const void* data, int length, KVL_RASTER* r);
int Raster_Reserve_Bytes(int n, KVL_RASTER* r);

// ---- Memory -------------------------------------------------------------
// Every allocation of the raster engine goes through this calloc-like hook
// (null: calloc); tests install one that fails. Memory is released with free.
typedef void* (*KVL_ALLOC_HOOK)(size_t count, size_t size);
KVL_ALLOC_HOOK Raster_Set_Alloc_Hook(KVL_ALLOC_HOOK hook);
void* Raster_Alloc(size_t count, size_t size);

// A message of the print run (lines separated by "\n", CP850).
void Raster_Message(const char* text);
// The out-of-memory message: shown at the first failure of the run, later
// failures stay silent. Raster_Memory_Message_Count tells how often it was
// shown; Raster_Memory_Message_Reset starts a new run (tests).
void Raster_Out_Of_Memory();
int Raster_Memory_Message_Count();
void Raster_Memory_Message_Reset();
