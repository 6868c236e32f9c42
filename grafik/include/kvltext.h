// Print-list text lines on the screen: reading lines of print-list streams
// through the client I/O hook table, counting and copying their visible
// characters, and drawing them with their in-line escapes.
//
// A text line is code page 850 text in which the byte 0xCE starts an escape:
// 0xCE with one command character ("(" ")" push and pop the text state, "/"
// "\" a smaller font raised or lowered, "^" "_" over- and underline, "u"
// marked, "b" bold, "n" "s" not bold, "r" back to the start), or a group
// 0xCE "{" letter arguments "}" ("{- a from to}" a line, "{U from to}" a
// marked field, "{>n}" "{<n}" save and load the state in slot n of ten).
// Escapes count no visible characters; a group without "}" or a 0xCE at the
// end of the line ends the line.
#pragma once
#include <cstdint>
#include <cstdio>

// The attributes the drawing carries along a line.
struct KVL_TEXT_STATE {
    int32_t marked;    // hatched marking behind the characters
    int32_t underline; // line on the bottom row of the character cell
    int32_t overline;  // line on the top row of the character cell
    int32_t bold;      // each piece drawn again one pixel to the right
    int32_t flags;     // position flags: 0x2000 top of a smaller font aligned, 0x1000 bottom
    int32_t font;      // raster font selected now
};

// Skips the rest of the current input line; the character that ended it
// (the newline) or EOF.
int MT_Next_Inputline(FILE* stream);
// Reads one line into the buffer without its newline; the rest of a line
// longer than size - 1 characters is skipped. NULL at end of file.
char* MT_KVL_fgets(char* buffer, int size, FILE* stream);
// One line of a print-list block (at most 299 characters kept) without its
// first character, the marker; with flag bit 0 trailing white space goes
// first. A new string, released with free; NULL at end of file.
char* MT_Next_String_Ex(FILE* stream, int flags);
// MT_Next_String_Ex with flag bit 0.
char* MT_Next_String(FILE* stream);

// Number of visible characters of a text line.
int MT_String_Length(const char* text);
// Copies the visible characters into the buffer, at most size - 1 of them,
// and ends the copy with NUL. Nothing for a null buffer.
void Remove_KVL_Escapes(const char* text, char* buffer, int size);

// Draws the visible characters first .. first + count - 1 with the pen of
// character `first` at (x, y) (y the baseline), interpreting the escapes up
// to the last drawn character. The caller has selected raster font `font`;
// the current foreground colour is the text colour. Flag bit 0 starts bold;
// 0x1000 and 0x2000 are the starting position flags.
void Draw_Text_Line(int font, int x, int y, const char* text, int first, int count, int flags);
// Draws the whole line in `font`, coloured by kind (0 MENUE_SUN_CI, 1
// MENUE_LIN_CI, 2 BLACK_CI, else the current colour); colour and raster font
// are as before afterwards.
void Draw_Special_Text_to_PS(int x, int y, const char* text, int font, int kind);
