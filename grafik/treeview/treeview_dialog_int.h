// The parts of the modal tree dialogs that need no search bar: the check
// list of a selection list and the marks it hands back, and the geometry of
// a dialog's sheet and of the tree inside it. The dialogs' passes, which
// run the search bar above the tree, build on these.
#pragma once
#include "treeview_int.h"

// The search bar's height above the tree; the dialog's smallest content
// width; the tree's logical button base (the bar takes 1 to 20).
constexpr int TV_DIALOG_BAR_HEIGHT = 35;
constexpr int TV_DIALOG_MIN_WIDTH = 495;
constexpr int TV_DIALOG_TREE_BASE = 21;
// Block option bit 0: put the mouse at the block's mouse words.
constexpr int32_t TV_DIALOG_PLACE_MOUSE = 0x1;
// The options a selection list starts with: small font, root line without
// box, first column hidden, no pictures.
constexpr int32_t TV_SELECTION_LIST_OPTIONS = 0x170;

// A view whose root is a copy of the heading (open, id -1) with one checked
// or unchecked leaf per text that is not NULL (id its index); a text that
// cannot be copied ends the list. NULL without a heading or memory.
TREEVIEW* tv_new_selection_view(const char* heading, const char* const* texts, int count,
                                const int* marks);
// marks[i] = 1 for every checked child of the root with id i, 0 for the
// other children; entries without a child stay.
void tv_selection_marks(const TREEVIEW* view, int* marks, int count);
// The block's copy for the tree's wanted size: the rectangle less 8 on
// three sides and less the bar and its line at the top.
void tv_dialog_wanted_area(const TREEVIEW_AREA* block, TREEVIEW_AREA* out);
// The sheet's rectangle for the tree's wanted size, centred on the block's
// centre words within its rectangle and the screen.
void tv_dialog_sheet_rect(const TREEVIEW_AREA* block, int wanted_width, int wanted_height,
                          int screen_width, int screen_height, int rect[4]);
// The tree's area inside the sheet: rectangle, centre words, button base
// and the mouse words (the block's, kept in the sheet, with option bit 0;
// else the tree's centre).
void tv_dialog_tree_area(const TREEVIEW_AREA* block, const int sheet[4], TREEVIEW_AREA* out);

struct EDIT_LIST;
struct SEARCH_BUTTONS;
// The process-wide edit list and bar of the tree dialogs (NULL before the
// first dialog).
EDIT_LIST* TreeViewSheetEditList();
SEARCH_BUTTONS* TreeViewSheetSearchButtons();
