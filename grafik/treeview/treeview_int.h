// What the tree view's modules share: flag changes that keep the children
// counts, the walk, the layout and drawing steps the sheet binding calls.
#pragma once
#include "treeview.h"

#include <functional>

constexpr int32_t TV_VALID = 0x1;
constexpr int32_t TV_SHOWN = 0x2;
constexpr int32_t TV_STATE_BITS = TV_CHECKED | TV_PARTLY;

inline bool tv_valid(const TREEVIEW* v) {
    return v && (v->state & TV_VALID);
}
inline bool tv_shown(const TREEVIEW* v) {
    return tv_valid(v) && (v->state & TV_SHOWN);
}
inline bool tv_full(int32_t flags) {
    return (flags & TV_STATE_BITS) == TV_CHECKED;
}
inline bool tv_marked(int32_t flags) {
    return (flags & TV_STATE_BITS) != 0;
}

// Every flag change the view makes goes through here, so that the parent's
// counts of fully checked and marked children stay right.
void tv_set_flags(TREEVIEW_ELEMENT* e, int32_t flags);

// Preorder walk of the subtree of `start` down to `depth` levels below it
// (negative: all); fn (element, level) returning false stops the walk
// (result false).
bool tv_walk(TREEVIEW_ELEMENT* start, int depth,
             const std::function<bool(TREEVIEW_ELEMENT*, int)>& fn);

// Frees the element with its subtree (texts and items with TV_OWNED).
void tv_free_subtree(TREEVIEW_ELEMENT* e);

// Rebuilds depth, element count, largest child count, the partial marks and
// the children counts; true when a count changed.
bool tv_recount(TREEVIEW* view);

// Check propagation after a toggle by the user.
void tv_toggle_check(TREEVIEW_ELEMENT* e);

// ---- layout and drawing ----
struct TV_FONT {
    int H, W, B;
};
void tv_init_fonts();
const TV_FONT& tv_font(int slot);
void tv_init_colours();
PX_COLOR tv_colour(int k);
// The raster font of a slot.
unsigned tv_font_id(int slot);
// Lays the view out for the area into geo; info may be NULL.
void layoutTreeView(TREEVIEW* view, const TREEVIEW_AREA* area, TREEVIEW_GEOMETRY* geo,
                    int32_t* info);
void drawTreeViewFrame(TREEVIEW* view);
void drawTreeViewLines(TREEVIEW* view, int x, int y, int first_column, int first_line, int from,
                       int to);
// Forgets the path header drawn last.
void tv_forget_header();
