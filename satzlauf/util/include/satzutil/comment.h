// The user's comment on a print list: the sheet in which it is typed, its
// lines as items of a view area, and the writers that put it into a print
// list. The writers (Write_Wrapped_Text, Write_User_Comment_Block,
// Write_User_Comment_Text, Set_Wrap_Width) stand with the other print-list
// writers in kvlwrite, which a program links for them; the sheet and the
// view-area lines are in satzutil.
#pragma once
#include "qvepx.h"
#include "qvewrap.h"

#include <cstdio>

// How the comment's lines break (the writers, the view-area lines, the
// probe): each line a piece of the text with the blanks it breaks at, a
// word wider than the width cut after the character that made it too wide.
// A line's width here runs from its first pixel column to its last, one
// less than the columns the wrapper measures: they pass the width + 1.
constexpr TEXT_WRAP PRINT_LIST_WRAP{.keep_blanks = true, .overrun = true};

// ---- Sheet -----------------------------------------------------------------------------
// Shows the comment sheet (600 x 400, centred where it was last shown; the
// first time in the middle of the screen) with the text in a multi-line
// edit field. "bestätigen" gives the edited text in new storage and frees
// the old one; "abbrechen", Escape and the title bar's close button give
// the text back unchanged. "Hilfe" shows the help page "USER_COMMENT".
// A sheet cannot open without memory for the text: the text comes back.
char* Edit_User_Comment(char* text, const char* title);
// The same sheet with an area of w x h pixels (the edit field filling it
// below the explanation), for a program whose sheet has a size of its own.
char* Edit_User_Comment_Sized(char* text, const char* title, int w, int h);

// ---- Lines in a view area ----------------------------------------------------------
// Adds the text to the area as one text item per line, broken into lines at
// most `width` pixels wide in raster font `font` (as Write_Wrapped_Text
// breaks them), at (x, *y) in the colour; *y grows by line_step per line,
// empty lines included, and ends below the last line.
void Add_Wrapped_Text_Items(int area, int x, int width, int* y, const char* text, int font,
                            PX_COLOR colour, int line_step);

// ---- Print-list writers (kvlwrite) --------------------------------------------------
// Sets the width in pixels to which Write_Wrapped_Text breaks lines
// (initially 600); the previous width.
int Set_Wrap_Width(int pixels);
// Writes the text through KVL_Print_Text, each line at most the wrap width
// wide in the current raster font and ended by a newline; an empty line as
// a blank. 0, or -1 when a write failed.
int Write_Wrapped_Text(FILE* file, const char* text);
// The comment as a block: the comment symbol at the left, the text beside
// it in a paragraph, the margins and the y position as before. Nothing for
// a null or empty text, a single blank or a single newline. 0, or -1 when
// a write failed.
int Write_User_Comment_Block(FILE* file, const char* text);
// The comment as a paragraph of text alone, 675 pixels wide; as above.
int Write_User_Comment_Text(FILE* file, const char* text);
