// The clipboard and bitmap files of the window library: text in the
// programs' code page 850, and rectangles of the back buffer (screen
// coordinates, inclusive corners in any order, clipped to the back buffer).
#pragma once

// Sets the clipboard text mode and returns the previous one. Bit 0 clear
// (the default): programs' texts are code page 850 and are converted at the
// clipboard; bit 0 set: they are Windows-1252 text and passed as such.
int QVEClipboardTextMode(int mode);

// Puts the text on the clipboard as plain text. 1, or 0 for a null text or
// when the clipboard cannot be set. Line ends stay "\n".
int QVESetClipboardText(const char* text);

// Copies the clipboard's plain text into buffer: "\r\n" becomes "\n", at most
// size - 1 characters, always followed by a zero when size > 0. Returns the
// number of characters written; 0 (and an empty buffer) when there is no
// text; 0 for a null buffer.
int QVEGetClipboardText(char* buffer, int size);

// Puts the rectangle on the clipboard as a picture. 1, or 0 (outside
// graphics mode, empty rectangle, no clipboard).
int QVECopyBitmapToClipboard(int x0, int y0, int x1, int y1);

// Writes the rectangle as a 32-bit bitmap file (image at offset 66). The file
// is written beside the target and renamed on success, so a file that
// existed before stays intact when writing fails. 1, or 0.
int QVECopyBitmapToFile(const char* file, int x0, int y0, int x1, int y1);
