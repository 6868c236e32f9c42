// The clipboard: text (UTF-8 at this boundary) and pictures. With X11 we own
// the CLIPBOARD selection and answer other programs' requests for text
// (UTF8_STRING, text/plain;charset=utf-8, STRING), image/png, image/bmp and
// TARGETS whenever the display is pumped; reading another owner's data waits
// at most about one second. Headless, the clipboard is a file private to the
// user in the runtime folder, shared by the user's headless programs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Puts text on the clipboard. 0, or -1 when it cannot be set.
int plat_clipboard_set_text(std::string_view utf8);
// Reads the clipboard's text. 0 with the text, -1 when there is none (or the
// owner did not answer in time).
int plat_clipboard_get_text(std::string& utf8);
// Puts a picture (0x00RRGGBB, top-down, stride pixels per row) on the
// clipboard. 0, or -1 (bad size, no memory, no clipboard).
int plat_clipboard_set_image(const uint32_t* pixels, int w, int h, int stride);
// Reads a picture the clipboard holds as BMP (ours or another program's
// 24/32-bit uncompressed one). 0, or -1.
int plat_clipboard_get_image(std::vector<uint32_t>& pixels, int* w, int* h);

// Answers pending selection requests of other programs (the display pump
// calls it; harmless when headless or when we own nothing). Returns how many
// requests were answered.
int plat_clipboard_service();

// The picture as a 32-bit BMP file image: 14-byte file header, 40-byte
// information header with three colour masks (BI_BITFIELDS), so the image
// starts at offset 66; rows bottom-up. Empty for a bad size.
std::string plat_bmp32_encode(const uint32_t* pixels, int w, int h, int stride);
// Reads an uncompressed 24- or 32-bit BMP (masks or plain) into 0x00RRGGBB
// top-down pixels. False for anything else or a damaged image.
bool plat_bmp_decode(std::string_view bmp, std::vector<uint32_t>& pixels, int* w, int* h);
// The picture as PNG bytes; empty on failure.
std::string plat_png_encode(const uint32_t* pixels, int w, int h, int stride);
