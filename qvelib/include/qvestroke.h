// Stroke text: scalable vector text in the built-in stroke font, drawn as
// solid pxLine strokes in the foreground colour and drawing operation,
// clipped to the viewport. A font is selected (pxSGFn), attributes are set
// (height, expansion, spacing, path, baseline angle and slant), texts are
// drawn at a pen position on the baseline or aligned in a box, and measured.
// Characters are bytes of code page 850; those outside the font are skipped.
// Any call made while no font is selected first selects font 0.
#pragma once
#include <cstdint>

// The built-in font, an int16 table: word 0 glyph count, 1 first code,
// 2 cell height, 3 x origin, 4 baseline (units above the cell bottom),
// 5 index of the advance widths, 6 index of the glyph starts (one more than
// glyphs), 7 index of the first point; a point has bit 15 set for "draw from
// the previous point", x in bits 8..14, y in bits 0..7 (up from the cell
// bottom).
extern const int16_t PX_STROKE_FONT[];
extern const int PX_STROKE_FONT_WORDS;

// Selects font 0..3 (all four are the built-in font) and resets every
// attribute; -1 for other numbers or outside graphics mode.
int pxSGFn(int font);
// The same without a screen: the x scale (the screen's aspect for pxSGFn)
// is given; -1 for another font number or a scale that is not positive.
int pxSGFnScaled(int font, float aspect);

// Strokes drawn elsewhere than on the screen: with a line callback set,
// every stroke of pxGTxt and pxGBTt goes to it (pixel end points, in the
// order drawn) instead of pxLine, and `begin` and `end` (either may be
// null) are called before and after each text's strokes. No graphics mode
// is needed then. A null line callback returns to the screen.
typedef void (*PX_STROKE_LINE)(int x0, int y0, int x1, int y1);
typedef void (*PX_STROKE_HOOK)();
void pxSetStrokeOutput(PX_STROKE_LINE line, PX_STROKE_HOOK begin, PX_STROKE_HOOK end);
// The callbacks set now (null: the screen).
void pxQStrokeOutput(PX_STROKE_LINE* line, PX_STROKE_HOOK* begin, PX_STROKE_HOOK* end);
// Character height in pixels (the cell height maps onto it). 0.
int pxChH(float height);
// Width expansion of every glyph and advance. 0.
int pxExpF(float factor);
// Extra space between characters in cell heights (negative: closer). 0.
int pxSpac(float factor);
// 0 left to right, 1 right to left, 2 upwards, 3 downwards; -1 otherwise.
int pxPath(int path);
// Baseline angle (radians, counter-clockwise on the screen) and slant
// (0 upright). -1, nothing changed, for a slant at a right angle or angles
// that are not finite.
int pxOrnt(float baseline, float slant);
// Draws `len` characters from the pen (x, y) on the baseline. 0.
int pxGTxt(int x, int y, const char* text, int len);
// The extent of the text drawn from pen (0, 0) in pixels: end pen position
// and the box corners 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left
// (before rotation). 0.
int pxQGTX(const char* text, int len, float* end_x, float* end_y, float xs[4], float ys[4]);
// Draws the text aligned in the box: 0x40 with 1 left, 4 right, else
// centred; 0x80 with 8 top, 0x20 bottom, else centred; without 0x40 / 0x80
// the pen sits on x0 / y0. -1 for a reversed box or len < 0.
int pxGBTt(int x0, int y0, int x1, int y1, const char* text, int len, int flags);
// Where pxGBTt would draw: the pen (unrounded), the end position and the
// corners moved by it. The box is not checked. 0.
int pxGBTX(int x0, int y0, int x1, int y1, const char* text, int len, int flags, float* x,
           float* y, float* end_x, float* end_y, float xs[4], float ys[4]);
