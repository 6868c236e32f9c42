// A text broken into rows by its measured width in a raster font: the one
// line breaker of the system. The print manager's comments, the desktop's
// help texts and protocol lines and the template chooser's descriptions
// all break through it, and so do the patch installer's notices; what
// differs between them is said in TEXT_WRAP.
//
// The text's line ends ('\n', a carriage return before one is part of it)
// end a row; a line end at the text's end starts no row after it, an empty
// text has none. A line too wide for `width` breaks at the last run of
// blanks within the part that fits, else (a word wider than a row) after
// the last character that fits, at least one character a row. The blanks a
// line begins with stay in front of its first row and are no break; when
// not even the first character of the word after them fits beside them,
// the row breaks at them as at any other blanks.
#pragma once
#include <string>
#include <vector>

struct TEXT_WRAP {
    // The blanks a row breaks at stay at its end, so that the rows together
    // give the text back (print-list lines); else they are dropped.
    bool keep_blanks = false;
    // The character that makes a row too wide stays on it: a row is the
    // part that fits and one character more (print-list lines).
    bool overrun = false;
    // A run of blanks between words counts as one blank, blanks at a line's
    // end as none (running text whose source lines were joined); else the
    // blanks stand as written.
    bool single_blanks = false;
    // A word wider than a row breaks after its last backslash or slash that
    // fits (file paths), and only without one after the last character.
    bool path_breaks = false;
    // A word wider than a row is not cut: it stands whole on a row of its
    // own, wider than `width` (notices, whose words are never split);
    // path_breaks is then not looked at.
    bool whole_words = false;
    // Empty rows at the text's end are dropped (a description shown in a
    // box of its own).
    bool drop_end_empty = false;
};

// The pixel columns that the first `length` characters of a text cover, as
// a measure for the breaking: 0 for none.
typedef int (*TEXT_COLUMNS_FCT)(const char* text, int length);
// The columns in the current raster font, from the first pixel column of the
// text's box to the last (0 for no characters or when it cannot be measured).
int Text_Columns_in_Current_Font(const char* text, int length);

// The rows of `text` that each cover at most `width` columns by `columns`.
std::vector<std::string> Wrap_Text_Lines_Measured(const std::string& text, int width,
                                                  TEXT_COLUMNS_FCT columns, const TEXT_WRAP& how = {});
// The same in the current raster font.
std::vector<std::string> Wrap_Text_Lines(const std::string& text, int width, const TEXT_WRAP& how = {});
// The same in raster font `font` (its low 16 bits: a view area's flags above
// them are ignored); the current font is restored.
std::vector<std::string> Wrap_Text_Lines_in_Font(const std::string& text, int width, int font,
                                                 const TEXT_WRAP& how = {});
