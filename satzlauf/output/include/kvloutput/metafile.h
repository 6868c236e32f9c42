// Metafile pictures of raster blocks, shared by the structured exporters
// (RTF, VXQ): cutting a block's raster to the rows that lie on the page,
// a metafile device context in the print device's dot coordinates into
// which Raster_To_Metafile (or Raster_To_DC) draws the block as one bitmap,
// closing it into a handle and its bytes, and writing bytes as hexadecimal
// lines.
#pragma once
#include "kvlraster/raster.h"

#include <cstdio>
#include <string>

struct PLAT_DC;
struct PLAT_METAFILE;

// Metafile kinds; any other kind makes the functions below do nothing.
enum { KVL_METAFILE_WMF = 2, KVL_METAFILE_EMF = 3 };
// Crop flag: also drop blank rows and blank byte columns.
enum { KVL_CROP_TRIM = 0x1 };

// Copies the raster's descriptor into *result and narrows it to the page
// rows first_row..last_row (y is the raster's page row, x its left pixel);
// with KVL_CROP_TRIM blank rows (top, bottom) and blank byte columns (left,
// right) go too. The copy points into the raster's rows and owns nothing
// (no row storage, no stream): never free it. The adjusted x and y go to
// *out_x and *out_y (either may be null). Returns result. A height of 0 or
// less means nothing lies on the page.
KVL_RASTER* Crop_Block_Raster(KVL_RASTER* result, const KVL_RASTER* raster, int flags, int x, int y,
                              int first_row, int last_row, int* out_x, int* out_y);

// A metafile context of width x height inches at the current device
// resolution (KVL_DEVICE_RES_X/Y: one logical unit is one dot); `file` a
// path (CP850) or null for a metafile in memory. Null for another kind or
// when the metafile cannot be made.
PLAT_DC* Create_Metafile_DC(const char* file, int kind, double width, double height);
// Draws the raster at (0, 0) into a metafile context: the same pixels as
// Raster_To_DC, written straight into the recording (Raster_To_DC copies
// them through a context of their own, pixel by pixel); any other context
// goes through Raster_To_DC.
void Raster_To_Metafile(PLAT_DC* dc, KVL_RASTER* r);
// Closes the context and returns the metafile handle (null on failure; the
// context is gone either way). With `size` the number of the metafile's
// bytes goes there; with `bytes` too, a malloc'ed copy of them (null when it
// cannot be had; the caller frees it).
PLAT_METAFILE* Close_Metafile(int kind, PLAT_DC* dc, unsigned char** bytes, long* size);
void Delete_Metafile(int kind, PLAT_METAFILE* handle);

// Writes the bytes as two lower-case hexadecimal digits each, 64 bytes to a
// line, and a line break ("\n") after the last partial line; nothing for
// count <= 0. 1, or 0 when the stream reports a write error.
int Write_Hex_Lines(FILE* stream, const unsigned char* bytes, long count);
// The same appended to a string.
void Write_Hex_Lines(std::string& out, const unsigned char* bytes, long count);
