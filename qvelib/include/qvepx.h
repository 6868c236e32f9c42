// The pixel layer of the window library: graphics mode, palette and colour
// numbers, the drawing state, pixels, lines, spans, fills, pixel blocks, the
// cross cursor, arcs, circles and thick lines, and bitmap files drawn onto
// the screen. Everything draws into the frame's back buffer; coordinates are
// int32 pixels, origin top left, y downwards, rectangles by two inclusive
// corners. Results are 0 on success and -1 on failure unless noted.
#pragma once
#include <cstdint>

struct PLAT_DC;

// A colour as the whole interface passes it:
//   0 .. 280                colour number (through the colour-number map)
//   -1 .. -24               special colour (system colours)
//   0x10000000 | n          palette entry n
//   0x20000000 | b<<16 | g<<8 | r   direct RGB colour
typedef int PX_COLOR;

// Screen information (pxInfo): six int32 in this order.
struct PX_INFO {
    int mode;     // graphics mode, 0 outside
    int width;    // screen width
    int height;   // screen height
    int aspect_x; // 4 / width (integer division)
    int aspect_y; // 3 / height
    int colors;   // 256
};

// The cross cursor (six int32, in this order).
struct CROSS_CURSOR_STATE {
    int active;
    PX_COLOR color;
    int x0, y0, x1, y1; // inclusive rectangle the cross spans
};

// ---- Graphics mode, palette and colours ---------------------------------
int pxGmd(int mode);
int pxTmd();
int pxInfo(int unused, PX_INFO* info);
int pxCls();
int pxSCR(int number, int red, int green, int blue);
int pxQCR(PX_COLOR color, int* red, int* green, int* blue);
PX_COLOR Nearest_Color_Index(int red, int green, int blue);
PX_COLOR Nearest_RGB_Color(int red, int green, int blue);
int GetQVEColor(int n);
// The back-buffer pixel value 0x00RRGGBB of a colour.
uint32_t Get_PX_Pixel_Value(PX_COLOR color);

// Colour-number globals: 0 at load, set by each program, read by widgets.
extern int BLACK_CI, WHITE_CI, BUTTON_CI, MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI,
    EDIT_BG_CI, INFO_BG_CI, INFO_FG_CI, RED_CI, GREEN_CI, BLUE_CI, YELLOW_CI, LGREY_CI, MGREY_CI,
    DGREY_CI;

// ---- Drawing state -------------------------------------------------------
int pxTst();
int pxView(int x0, int y0, int x1, int y1);
int pxQVwp(int* x0, int* y0, int* x1, int* y1);
int pxFgc(PX_COLOR color);
int pxBgc(PX_COLOR color);
int pxQFgc(int* color);
int pxQBgc(int* color);
int pxSBop(int op); // 0 copy, 1 AND, 2 OR, 3 exclusive-or
int pxQBop(int* op);
int pxSLn(int style); // 0 .. 5
int pxSULn(int pattern);
int pxQLn(int* pattern);
int pxSFA(int n); // 0 solid, 1 .. 31 patterns
int pxSUFA(const int rows[16]);
int pxQFA(int rows[16]);
int pxDrawMode(int on);
int pxBuff(int mode); // 0 immediate, -1 collect, other: deferred
int pxFlsh();

// ---- Pixels and lines ----------------------------------------------------
int pxDot(int x, int y);
int pxLnDt(int x, int y);
int pxQDot(int x, int y);
int pxGetInternalDotColor(int x, int y);
int pxGetInternalColor(PX_COLOR color);
int pxLine(int x0, int y0, int x1, int y1);
int pxFALn(int x0, int y0, int x1, int y1);

// ---- Areas and spans -----------------------------------------------------
int pxRect(int x0, int y0, int x1, int y1);
int pxScan(int x0, int x1, int y);
int pxCScn(int x0, int x1, int y, PX_COLOR color);
int pxDScn(int x0, int x1, int y, PX_COLOR c0, PX_COLOR c1, int bits);
int pxRGBScan(int x0, int x1, int y, const unsigned char* rgb);
int pxMask(int x0, int y0, int x1, int y1, const unsigned char* bits, int bytes_per_row);
int pxFill(int count, const int* xs, const int* ys);
int pxFA10(int count, const int* xs, const int* ys, int row, int max, int* out);

// ---- Pixel blocks (32-bit pixel values, rows without padding) ------------
int pxQSvR(int x0, int y0, int x1, int y1, int* bits_per_pixel, int* bytes);
int pxSvRc(int x0, int y0, int x1, int y1, void* buf);
int pxStRc(int x0, int y0, int x1, int y1, const void* buf);
int pxQSav(int n, int* bits_per_pixel, int* bytes);
int pxSave(int x0, int x1, int y, void* buf);
int pxStor(int x0, int x1, int y, const void* buf);
int pxPSav(int x0, int x1, int y, int p0, int p1, void* buf);
int pxPSto(int x0, int x1, int y, int p0, int p1, const void* buf);
int pxBCpy(void* dst, int dst_index, const void* src, int src_index, int count);
int pxMove(int x0, int y0, int x1, int y1, int dx, int dy);
// Copies from a device context (plat/display.h) at (sx, sy) into the
// back-buffer rectangle, clipped to the viewport, with a raster operation.
int QVEBitBlt(PLAT_DC* src, int sx, int sy, int x0, int y0, int x1, int y1, uint32_t rop);

// ---- Cross cursor ----------------------------------------------------------
int SetCrossCursorActivity(int on);
void SetCrossCursorColor(PX_COLOR color);
void SetCrossCursorRectangle(int x0, int y0, int x1, int y1);
void SetCrossCursorState(const CROSS_CURSOR_STATE* state);
void GetCrossCursorState(CROSS_CURSOR_STATE* state);
// Draws (or, drawn a second time, erases) the cross at (x, y); 1 drawn, 0
// outside the cross rectangle. The mouse polling calls it.
int Draw_Cross_Cursor(int x, int y);

// ---- Arcs, circles and thick lines ----------------------------------------
int pxAr10(int a, int b, int c, int cx, int cy, int x0, int y0, int xe, int ye, int dir);
int pxArc(int rx, int ry, int cx, int cy, int sx, int sy, int ex, int ey, int dir);
int pxArc3(int rx, int ry, int x1, int y1, int x2, int y2, int x3, int y3);
int pxCrcl(int cx, int cy, int r);
int pxTkLn(int x0, int y0, int x1, int y1, int width);
int pxSetFlags(int flags);
int pxGetFlags();

// ---- Bitmap files -----------------------------------------------------------
// Alignment flags: 0x40 horizontally (0x1 left, 0x4 right, else centred),
// 0x80 vertically (0x8 top, 0x20 bottom, else centred). A fill colour with
// 0x80000000 set means no fill.
int pxDrawPartialDIB(const char* name, int sx, int sy, int sw, int sh, int x0, int y0, int x1,
                     int y1, int flags, PX_COLOR fill);
int pxDrawDIB(const char* name, int x0, int y0, int x1, int y1, int flags, PX_COLOR fill);
int pxDrawTransparentDIB(const char* name, int x0, int y0, int x1, int y1, int flags,
                         PX_COLOR fill, int red, int green, int blue);
int pxDrawPartialTransparentDIB(const char* name, int sx, int sy, int sw, int sh, int x0, int y0,
                                int x1, int y1, int flags, PX_COLOR fill, int red, int green,
                                int blue);
int pxSetDIBTransparentColor(int red, int green, int blue);
void pxGetDIBTransparentColor(int* red, int* green, int* blue);
int QVECloseAllDIBs();
