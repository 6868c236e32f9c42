// Metafile pictures: a device context that records what is drawn into it
// and closes into the bytes of an enhanced metafile (EMF) or a Windows
// metafile (WMF), held in memory or written to a file; and a reader that
// checks such bytes and gives back their header and their bitmap.
//
// What we write is the small subset word processors and the text product
// need for a raster picture:
//   EMF: header (bounds, frame in 1/100 mm, the description, the reference
//        screen), anisotropic mapping, window and viewport extents, each
//        drawn bitmap as one stretch-DIB record, end record.
//   WMF: header, anisotropic mapping, window extent, each drawn bitmap as
//        one stretch-DIB record, end record.
// Bitmaps go in as bottom-up device-independent bitmaps of 1 bit (when the
// drawn pixels are only black and white) or 24 bits, uncompressed.
//
// The recording context is an ordinary PLAT_DC: whatever is copied into it
// with plat_dc_blit (or plat_metafile_draw_mono/_bgr) lands on a canvas of
// the window extent; closing takes the part that was drawn on as the
// picture. Pixels never drawn stay out of
// the picture (a metafile has no background of its own).
//
// The reference screen is fixed (the metafile must not depend on the
// display a run happens to have): 96 pixels per inch, 1920 x 1440 pixels on
// 508 x 381 mm.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PLAT_DC;

enum PLAT_METAFILE_KIND { PLAT_METAFILE_WMF = 2, PLAT_METAFILE_EMF = 3 };

// The reference screen of enhanced metafiles.
constexpr int PLAT_METAFILE_SCREEN_PX_W = 1920;
constexpr int PLAT_METAFILE_SCREEN_PX_H = 1440;
constexpr int PLAT_METAFILE_SCREEN_MM_W = 508;
constexpr int PLAT_METAFILE_SCREEN_MM_H = 381;
// Pixels per inch of the reference screen: pixels x 25.4 / millimetres.
double plat_metafile_screen_ppi_x();
double plat_metafile_screen_ppi_y();

// How a recording is set up.
struct PLAT_METAFILE_SETUP {
    int window_w = 0, window_h = 0;     // window extent: logical units (the canvas)
    // EMF only: the viewport extent in reference-screen pixels and the
    // frame in 1/100 mm (left, top, right, bottom).
    int viewport_w = 0, viewport_h = 0;
    int frame[4] = {0, 0, 0, 0};
    // EMF only: the description, UTF-16 code units taken from these bytes
    // (may hold zero bytes; empty: none).
    std::string description;
};

// Largest canvas a recording accepts (pixels); larger extents fail.
constexpr long long PLAT_METAFILE_MAX_PIXELS = 1LL << 28;

// A closed metafile: its kind and bytes.
struct PLAT_METAFILE {
    int kind = 0;
    std::vector<uint8_t> bytes;
};

// Starts a recording. `file` (a system path, CP850) or null for memory. With
// a file, a temporary file beside it is made at once (so a path that cannot
// be written fails here) and the metafile replaces the file only when closed
// successfully. Null for an unknown kind, an extent outside 1..32767 (WMF
// coordinates are 16 bits) or above PLAT_METAFILE_MAX_PIXELS, or a file that
// cannot be made; *why (when given) gets a German reason.
PLAT_DC* plat_metafile_create(int kind, const char* file, const PLAT_METAFILE_SETUP* setup,
                              std::string* why = nullptr);
// True for a context made by plat_metafile_create and not yet closed.
bool plat_metafile_is_recording(PLAT_DC* dc);
// Draws a bitmap straight into a recording at (x, y), exactly as
// plat_dc_blit with PLAT_ROP_SRCCOPY from a context holding the bitmap would
// (clipped to the window extent), without that context and its pixel by
// pixel copying: what raster pictures of exports go through.
//   mono: rows of `stride` bytes, the most significant bit leftmost; 1 is
//         white and 0 black, or the other way round with `one_is_black`.
//   bgr:  rows of `stride` bytes, 3 or 4 bytes a pixel in the order blue,
//         green, red (a fourth byte is not looked at).
// 0, or -1 when dc is no recording or the bitmap is unusable (nothing drawn).
int plat_metafile_draw_mono(PLAT_DC* dc, int x, int y, int w, int h, const uint8_t* bits, long stride,
                            bool one_is_black);
int plat_metafile_draw_bgr(PLAT_DC* dc, int x, int y, int w, int h, const uint8_t* pixels, long stride,
                           int bytes_per_pixel);
// Ends the recording (the context is destroyed in any case) and returns the
// metafile, or null when the bytes cannot be written to the file (the
// temporary file is removed, an older file of that name stays).
PLAT_METAFILE* plat_metafile_close(PLAT_DC* dc, std::string* why = nullptr);
// Drops a recording without writing anything (removes its temporary file).
void plat_metafile_discard(PLAT_DC* dc);
void plat_metafile_delete(PLAT_METAFILE* mf);

// ---- Reading ---------------------------------------------------------------------
struct PLAT_METAFILE_RECORD {
    uint32_t type;   // EMF record type or WMF record function
    uint32_t offset; // bytes from the start
    uint32_t size;   // bytes
};
struct PLAT_METAFILE_BITMAP {
    int dest_x = 0, dest_y = 0, dest_w = 0, dest_h = 0; // logical units
    int src_x = 0, src_y = 0, src_w = 0, src_h = 0;
    int bounds[4] = {0, 0, 0, 0}; // EMF: device units, inclusive (left, top, right, bottom)
    uint32_t rop = 0;
    int bit_count = 0;            // of the DIB: 1, 24 (or 32)
    int width = 0, height = 0;    // of the DIB
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top-down, width x height
};
struct PLAT_METAFILE_INFO {
    int kind = 0;
    // EMF header
    int bounds[4] = {0, 0, 0, 0};
    int frame[4] = {0, 0, 0, 0};
    uint32_t signature = 0, version = 0, total_bytes = 0, record_count = 0;
    int handles = 0;
    std::u16string description; // as stored, zeros included
    int device_px[2] = {0, 0};
    int device_mm[2] = {0, 0};
    int micrometers[2] = {0, 0};
    // WMF header
    int wmf_type = 0, wmf_header_words = 0, wmf_version = 0, wmf_objects = 0;
    uint32_t wmf_size_words = 0, wmf_max_record_words = 0;
    // Both
    int map_mode = 0;
    int window_ext[2] = {0, 0};
    int window_org[2] = {0, 0};
    int viewport_ext[2] = {0, 0};
    std::vector<PLAT_METAFILE_RECORD> records;
    std::vector<PLAT_METAFILE_BITMAP> bitmaps;
};
// Reads metafile bytes (EMF or WMF without or with the placeable header)
// and checks their structure: record sizes (multiples of 4 bytes in EMF, of
// 2 in WMF) that add up to the whole, the header's byte, record and size
// counts, the last record being the end record, the description's form,
// stretch-DIB records whose bitmap lies inside the record and whose EMF
// bounds agree with the mapping. 0, or -1 with a German reason in *why.
int plat_metafile_read(const uint8_t* bytes, size_t size, PLAT_METAFILE_INFO* info,
                       std::string* why = nullptr);
// The same for a file (system path, CP850).
int plat_metafile_read_file(const char* path, PLAT_METAFILE_INFO* info, std::string* why = nullptr);
