// What the desktop's small sheets share.
#pragma once

#include "qvegraf.h"
#include "qvesheet.h"
#include "qvewrap.h"

#include <cstddef>
#include <string>

// The relief type the desk's sheets draw their labels in
// (`Draw_Funny_Text_to_PS`): black. Type 0, the sheet's light edge colour,
// reads only on a dark face; the desk's sheets have the light face of the
// system's buttons, on which it is near-white on light grey.
constexpr int DESK_LABEL_TEXT = 2;

// A program text written in the sources (UTF-8) in the screen's code page.
std::string Desk_Cp850(const char* utf8);

// The text without its leading and trailing blanks; empty for none.
std::string Desk_Trimmed(const char* text);
// The width in pixels of a text in a raster font (the font's low 16 bits);
// 0 for an empty text or when it cannot be measured.
int Desk_Text_Width(const char* text, int font);
// How the desk's sheets break their running texts (help paragraphs joined
// from their source lines, protocol lines, class names) with
// Wrap_Text_Lines_in_Font: blanks between words as one, a word wider than a
// line (a file's whole path) after its last backslash or slash that fits.
constexpr TEXT_WRAP DESK_TEXT_WRAP{.single_blanks = true, .path_breaks = true};

// The text padded with blanks (or cut) to n characters into buffer
// (n + 1 bytes), as a sheet's text field holds it.
void Desk_Set_Padded(char* buffer, size_t n, const std::string& text);

// The file `name` in the desk's TEMP folder (the name alone without one).
std::string Desk_Temp_Path(const char* name);

// Runs the current property sheet until a member ends it: a pressed key
// ends the edit, Escape as `cancel_code`, every other key is dropped.
int Edit_Desk_Sheet(int cancel_code);

// Runs a defined question sheet: shows it (`update` is the buffering state
// to put back, from pxBuff(-1)), puts the mouse cursor on the button
// `button` and edits the sheet until it ends with `code_a` or `code_b` (or
// fails), then deletes it. Returns the code that ended it.
int Run_Question_Sheet(int update, int button, int code_a, int code_b);

// A sheet of the given size around a centre kept for the run (at first the
// screen's centre), its corners kept on the screen; moved along with the
// user's moves of the sheet.
struct Desk_Sheet_Place {
    int cx = -1, cy = -1;
    void corners(int w, int h, int* x1, int* y1, int* x2, int* y2) {
        if (cx < 0) cx = NPIXEL_X / 2, cy = NPIXEL_Y / 2;
        *x1 = cx - w / 2, *y1 = cy - h / 2;
        *x2 = *x1 + w - 1, *y2 = *y1 + h - 1;
        Check_Prop_Sheet_Frames(x1, y1, x2, y2);
    }
    void moved(int dx, int dy) { cx += dx, cy += dy; }
};

// Runs a picture chooser: the defined sheet whose one input is the view
// area `view` of hot rectangles that set `*chosen`. Waits for the press
// that opened the chooser to end (it must not choose an area), shows the
// sheet (`update` is the buffering state to put back, from pxBuff(-1)),
// edits the view until a rectangle is chosen or the sheet ends, then
// deletes the view and the sheet. Returns *chosen (0: none).
int Run_Picture_Chooser(int view, int* chosen, int update);
