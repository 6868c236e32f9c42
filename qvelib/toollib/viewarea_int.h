// What the modules of the view-area engine share among themselves: slot
// checks, copies that stop the program when memory runs out, text widths,
// the screen position of an area and the redraw with the offsets it holds.
#pragma once
#include "qveviewarea.h"

// The area of an in-use slot, else null.
SCROLLABLE_VIEW_AREA* va_area(int slot);
// The area's slot number.
int va_slot_of(const SCROLLABLE_VIEW_AREA* area);
// A heap copy (null stays null); the program ends when memory runs out.
char* va_dup_text(const char* text);
// Allocation that ends the program when memory runs out (zero-filled).
void* va_alloc(size_t bytes);
// Width of the text in raster font `font` (0 for null).
int va_text_width(const char* text, int font);
// Width of the first n characters in the current raster font.
int va_extent(const char* text, int n);
// Screen position of the visible rectangle: the sheet's displacement added.
void va_screen_rect(const SCROLLABLE_VIEW_AREA* area, int* x1, int* y1, int* x2, int* y2);
// The sheet's scroll offsets of the area (the stored ones when not placed).
void va_sheet_offsets(const SCROLLABLE_VIEW_AREA* area, int* sx, int* sy);
// Sliders active when the content exceeds the visible extent.
void va_slider_activity(const SCROLLABLE_VIEW_AREA* area);
// Draws the area with the sheet's offsets, when it is active.
void va_redraw(SCROLLABLE_VIEW_AREA* area);
// Draws one area; the dialect decides the roundings of the blends.
void va_draw(SCROLLABLE_VIEW_AREA* area, int sx, int sy, int x1, int y1, int x2, int y2);
// Is the item enabled?
inline bool va_enabled(const VIEW_AREA_ITEM* item) { return !item->enable || *item->enable != 0; }

// Edit-field parts the area module and the painter use.
EDIT_FIELD_STATE* va_new_edit_state(VIEW_AREA_ITEM* item, int limit, int dialect);
void va_free_edit_state(VIEW_AREA_ITEM* item);
// Draws the field's frame and text with its canvas origin at (dx, dy).
void va_draw_edit_field(VIEW_AREA_ITEM* item, int dx, int dy);

// The masks the painter and the lists share (2 bytes per row).
extern const unsigned char VA_DROPDOWN_MASK[26];
// Dotted frame of the box in the colour; the solid style afterwards.
void va_dotted_frame(int x1, int y1, int x2, int y2, PX_COLOR colour);

// One message of the window layer for the flags (a timeout in ms when
// given), the mouse's present state as the reference for changes.
unsigned va_wait(unsigned flags, int timeout = 0);
// Waits until the left button is up.
void va_wait_release();
