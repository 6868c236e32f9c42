// The transformation between a program's drawing frame (user coordinates)
// and the screen: quarter turns, mirrors, a scale and a shift, one current
// transformation per process, and the pixel primitives again with user
// coordinates. Each transformed primitive maps its points (rounded to the
// nearest pixel, halves away from zero) and calls the plain primitive of
// qvepx.h or qvetri.h, whose result it returns.
#pragma once

// The record that sets a transformation (six 32-bit words).
struct PX_ROTATION {
    int user_x, user_y;     // a reference point in the user frame
    int screen_x, screen_y; // the screen point it lands on
    float scale;            // used with PX_ROT_SCALE when not 0
    int flags;              // PX_ROT_* below
};

enum {
    PX_ROT_QUARTER = 0x100,       // the user x axis points up the screen
    PX_ROT_HALF = 0x200,
    PX_ROT_THREE_QUARTER = 0x400, // of the three turn bits the first set counts
    PX_ROT_MIRROR_Y = 0x1000,     // user y negated (mirror top to bottom)
    PX_ROT_MIRROR_X = 0x2000,     // user x negated (mirror left to right)
    PX_ROT_SCALE = 0x4000,        // the record's scale applies
};

// The identity: reference points (0, 0) and (0, 0), scale 1, no flags.
extern const PX_ROTATION PX_UNIT_ROTATION;

// ---- The transformation -------------------------------------------------------
// 0, or -1 for a null record. A scale of 0 (or one that is not finite) is 1.
int pxSetRotation(const PX_ROTATION* rot);
// New reference points; turn, mirrors and scale stay. 0.
int pxSetTranslation(int user_x, int user_y, int screen_x, int screen_y);
// The last record set; 0, or -1 for a null pointer.
int pxGetRotation(PX_ROTATION* rot);
int pxGetTranslation(int* user_x, int* user_y, int* screen_x, int* screen_y);

// Mapping: user point to screen point and back (results clamped to int).
int pxRotate(int x, int y, int* sx, int* sy); // returns sy
int pxRotateX(int x, int y);
int pxRotateY(int x, int y);
int pxRotateRect(int x0, int y0, int x1, int y1, int* sx0, int* sy0, int* sx1, int* sy1);
int pxInvRotate(int sx, int sy, int* x, int* y); // returns y
int pxInvRotateX(int sx, int sy);
int pxInvRotateY(int sx, int sy);
int pxInvRotateRect(int sx0, int sy0, int sx1, int sy1, int* x0, int* y0, int* x1, int* y1);

// The alignment and direction flags (0x40 with 1 left, 2 centre, 4 right;
// 0x80 with 8 top, 0x10 centre, 0x20 bottom; 0x100, 0x200, 0x400 turns)
// that place a box on the screen as `flags` place it in the user frame.
// With turn != 0 the direction turns too and the mirror bits are added.
int pxRotAlign(int flags, int turn);
// The same for texts: a single mirror gives a further half turn instead of
// mirror bits.
int pxRotTextAlign(int flags, int turn);

// ---- Transformed primitives ----------------------------------------------------
int pxRotView(int x0, int y0, int x1, int y1);
int pxRotQVwp(int* x0, int* y0, int* x1, int* y1);
int pxRotLine(int x0, int y0, int x1, int y1);
int pxRotRect(int x0, int y0, int x1, int y1);
// Up to 50 points on the stack, more in a heap buffer (-1 without memory).
int pxRotFill(int count, const int* xs, const int* ys);
// The radii are the mapped vector (rx, ry); dir flips with each mirror.
int pxRotArc(int rx, int ry, int cx, int cy, int sx, int sy, int ex, int ey, int dir);
int pxRotMove(int x0, int y0, int x1, int y1, int dx, int dy);
int pxRotTri(int x1, int y1, int x2, int y2, int x3, int y3);
int pxRotTriGrid(int x1, int y1, float value1, int x2, int y2, float value2, int x3, int y3,
                 float value3, float step);

// ---- Transformed texts and pictures (raster text, qvefont.h) -------------------------
// With turn != 0 texts run along the user x axis; a single mirror turns them
// by a further half turn, so they stay readable. Measuring places the text
// exactly as drawing does.
//
// The text with the user-frame bottom-left corner of its box on the point.
int pxRotText(int x, int y, const char* text, int len, int turn);
// The text with its pen on the point, turned by the direction bits of
// `flags` (plus the transformation's turn when turn != 0).
int pxRotRTxt(int x, int y, const char* text, int len, int flags, int turn);
// The text placed in the mapped box by the flags converted as
// pxRotTextAlign converts them.
int pxRotBTxt(int x0, int y0, int x1, int y1, const char* text, int len, int flags, int turn);
// Where pxRotBTxt draws, in the user frame: the pen and end position, and
// the axis-parallel box (corners 0 bottom-left, 1 bottom-right, 2 top-right,
// 3 top-left).
int pxRotBTxX(int x0, int y0, int x1, int y1, const char* text, int len, int flags, int turn,
              int* x, int* y, int* end_x, int* end_y, int xs[4], int ys[4]);
// The extent of the text placed as pxRotText places it at the user origin.
int pxRotQTxX(const char* text, int len, int turn, int* end_x, int* end_y, int xs[4], int ys[4]);
// Draws a 1-bit picture (w x h, rows of bytes_per_row bytes, most
// significant bit first) with its pixel (ox, oy) on the mapped point (x, y).
// With turn != 0 the picture is turned by the direction bits of `flags` and
// then turned and mirrored as the user frame is, so every set pixel lands
// where its user point maps; with turn = 0 it is drawn upright. -1 for a
// missing or empty picture or when no buffer can be had.
int pxRotAlignMask(int x, int y, int ox, int oy, int w, int h, const unsigned char* bits,
                   int bytes_per_row, int flags, int turn);
// pxRotAlignMask with the flags 0xE1.
int pxRotMask(int x, int y, int ox, int oy, int w, int h, const unsigned char* bits,
              int bytes_per_row, int turn);
