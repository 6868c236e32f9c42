// BMP picture files read into plain 32-bit images (red, green, blue, alpha
// per pixel): 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, 8-bit
// run-length coded and bit fields. Damaged files are refused as a whole;
// rows that a truncated file lacks stay white.
#pragma once

enum { KVL_BMP_FILE_HEADER = 14, KVL_BMP_INFO_HEADER = 108 };
// Pictures of more pixels than this are refused before anything is allocated.
constexpr long long KVL_BMP_MAX_PIXELS = 1LL << 27;

struct KVL_BMP_IMAGE {
    unsigned char file_header[KVL_BMP_FILE_HEADER]; // as stored, little-endian
    unsigned char info_header[KVL_BMP_INFO_HEADER]; // read as a version-4 header
    unsigned char* pixels; // red, green, blue, alpha; rows in file order
    int pixel_count;
    unsigned char* palette; // as stored: blue, green, red, reserved
    int palette_count;      // 2, 16 or 256 for 1, 4, 8 bits; 0 otherwise
    int stride;             // pixels per row
    int borrowed;           // KVL_BMP_BORROWED_*: memory not to be freed
};
enum { KVL_BMP_BORROWED_PIXELS = 0x1, KVL_BMP_BORROWED_PALETTE = 0x2 };

// The information header alone, for size queries.
struct KVL_BMP_INFO {
    unsigned char info_header[KVL_BMP_INFO_HEADER];
};

// Fields of an information header.
int BMP_Header_Size(const unsigned char* info);
int BMP_Header_Width(const unsigned char* info);  // signed, as stored
int BMP_Header_Height(const unsigned char* info); // positive: bottom row first
int BMP_Header_Bits(const unsigned char* info);
int BMP_Header_Compression(const unsigned char* info);

// Reads the headers when the file starts with "BM": 1; else the record is
// zeroed and 0 returned. `path` is a system path.
int Read_BMP_Info(KVL_BMP_INFO* info, const char* path);
// 1, or 0 with the image reset and owning nothing.
int Load_BMP_Image(KVL_BMP_IMAGE* image, const char* path);
int Free_BMP_Image(KVL_BMP_IMAGE* image);
int BMP_Width(const KVL_BMP_IMAGE* image);
int BMP_Height(const KVL_BMP_IMAGE* image);
// The pixel at column x, row y counted from the top; null without pixels.
// No range check.
unsigned char* BMP_Pixel(const KVL_BMP_IMAGE* image, int x, int y);
