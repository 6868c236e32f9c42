// PNG files of 32-bit pixel buffers (0x00RRGGBB per pixel, alpha ignored).
// Paths are system paths (mapped with plat_native). Pictures of more than
// 2^27 pixels are refused, on reading before anything is allocated.
#pragma once
#include <cstdint>
#include <vector>

// Writes w x h pixels, `stride` pixels per row. 0 or -1.
int plat_png_write(const char* path, const uint32_t* pixels, int w, int h, int stride);
// Reads a PNG into 0x00RRGGBB pixels (any colour type is converted; an alpha
// channel is dropped, not blended). 0 or -1 (missing, damaged, too large).
int plat_png_read(const char* path, std::vector<uint32_t>& pixels, int* w, int* h);
