// Pictures on the page raster: colour and monochrome BMP files, hex
// bitmaps (".pix") and run-coded bitmaps (".ocm" files or data inline in the
// print list after the name "!!INLINE_OCM!!").
#pragma once
#include "kvlraster/raster.h"

#include <cstdio>

#define KVL_INLINE_OCM "!!INLINE_OCM!!"

// Picture options of Raster_Draw_BMP_File: flag bit 0 makes the rounded
// scale the factor (at least 1).
struct KVL_PICTURE_OPTIONS {
    int flags;
    float scale;
};
enum { KVL_PICTURE_SCALE = 0x1 };

// List positions of the picture forms.
enum { KVL_PICTURE_COLOR_BMP = 0, KVL_PICTURE_MONO_BMP = 1, KVL_PICTURE_PIX = 2 };

// Finds a picture: tries each non-empty extension of the list in order and
// copies the first existing file into `path` (cut to `length`, terminated);
// non-zero and the extension's 0-based position, or 0 and -1. For an entry
// ".ocm" and a name starting with "!!INLINE_OCM!!" the buffer receives that
// name and the entry's position is given at once.
typedef int (*KVL_PICTURE_FINDER)(const char* name, char* path, int length,
                                  const char* const* extensions, int count, int* position);
// Installs the finder (null: the plain one); returns the one before.
KVL_PICTURE_FINDER Set_Picture_Finder(KVL_PICTURE_FINDER finder);
// The plain finder: the name as it stands with its own extension replaced.
int Find_Picture_Plain(const char* name, char* path, int length, const char* const* extensions,
                       int count, int* position);
// The extension list for colour output on or off (three entries, the first
// empty when off).
const char* const* Picture_Extensions(int color);

int Read_Picture_Header(const char* name, int color, char* path, int length, int* width,
                        int* height, int* color_bmp, int* position);
int Read_Picture_Size(const char* name, int* width, int* height, int* color_bmp);
int Raster_Draw_Picture_File(int x, int y, const char* name, KVL_RASTER* r);
int Raster_Draw_BMP_File(int x, int y, const KVL_PICTURE_OPTIONS* options, const char* path,
                         KVL_RASTER* r);
int Raster_Draw_OCM_Picture(int x, int y, const char* path, FILE* list, KVL_RASTER* r);
void PIX_Draw_Color(int x, int y, const char* path, KVL_RASTER* r, const KVL_PIXEL_SET* set);

// The run-coded reader (one per process). Kinds of records:
enum { KVL_OCM_END = 0, KVL_OCM_FILL = 1, KVL_OCM_LITERAL = 2 };
int OCM_Read_Record(int* column, int* row, int* length, const unsigned char** data);
void OCM_Put_Run(int x, int y, int pixels, int kind, const unsigned char* data, KVL_RASTER* r,
                 const KVL_PIXEL_SET* set);
// Reader operations on the print list: the next hexadecimal number (-1 when
// none can be read); closing leaves the list open.
long Inline_Picture_Read();
void Inline_Picture_Close();
