// Tree views: a tree of labelled elements that a program shows inside a
// property sheet, lets the user open, close, check and pick, and reads back.
//
// The tree (TREEVIEW, the caller's TREEVIEW_ITEMs, the view's
// TREEVIEW_ELEMENTs), the tree file, check states and their propagation
// between parents and children; the layout for a TREEVIEW_AREA and the
// drawing; the view as members of the current sheet (scrollable area and
// sliders), its clicks and its selection.
//
// Widget results: 1 success, 0 for a NULL or invalid view or a view in the
// wrong shown state (-1 from getTreeViewButton).
#pragma once
#include "qvesheet.h"

#include <cstdint>
#include <cstdio>

// ---- Items and elements ---------------------------------------------------------
// Item flag bits; all others belong to the caller.
enum : int32_t {
    TV_CHECKED = 0x1,
    TV_OPEN = 0x2,
    TV_PARTLY = 0x4,
    TV_HIDDEN = 0x8,
    TV_LEAF = 0x10,
    TV_ALT_COLOUR = 0x20,
    TV_PRESSED = 0x2000, // only while a clicked line is drawn pressed
    TV_OWNED = 0x8000,   // the view frees the item (malloc) and its text (malloc)
};

struct TREEVIEW_ITEM {
    char* text;    // KVL text line, may hold in-line escapes
    int32_t flags; // TV_* bits and the caller's
    int32_t id;
    int32_t value; // picture row
};

struct TREEVIEW_ELEMENT {
    TREEVIEW_ITEM* item;
    TREEVIEW_ELEMENT* parent;
    TREEVIEW_ELEMENT* first_child;
    TREEVIEW_ELEMENT* next_sibling;
    int32_t connectors;  // bit d: a vertical connector runs through this line at depth d
    int32_t saved_state; // saveTreeViewElementState
    int32_t box[4];      // open/close box x1, y1, x2, y2 relative to the first line and column
    int32_t label[4];    // label box, likewise
    // Kept by every change the view makes, so that adding to a long child
    // list costs the same for every element: the last child, the number of
    // children, of fully checked children (0x1 without 0x4) and of marked
    // children (0x1 or 0x4). updateTreeViewState rebuilds them.
    TREEVIEW_ELEMENT* last_child;
    int32_t children;
    int32_t full_children;
    int32_t marked_children;
};

struct TREEVIEW;

// Call-backs of the area.
typedef int (*TREEVIEW_EVENT_FCT)(TREEVIEW* view, TREEVIEW_ELEMENT* element, int event, void* data);
typedef int (*TREEVIEW_PICK_FCT)(TREEVIEW* view, TREEVIEW_ELEMENT* element, void* data);
// Walks and searches: apply (element, data, level), test (element, data).
typedef int (*TREEVIEW_APPLY_FCT)(TREEVIEW_ELEMENT* element, void* data, int level);
typedef int (*TREEVIEW_TEST_FCT)(TREEVIEW_ELEMENT* element, void* data);
// Sort comparison (a, b, data) as for qsort; copy-state pairing (other, this, data).
typedef int (*TREEVIEW_CMP_FCT)(TREEVIEW_ELEMENT* a, TREEVIEW_ELEMENT* b, void* data);
typedef int (*TREEVIEW_PAIR_FCT)(TREEVIEW_ELEMENT* other, TREEVIEW_ELEMENT* mine, void* data);

// ---- Pictures ---------------------------------------------------------------------
// A layered picture: every layer a 1-bit mask in its colour (-1: the colour
// the caller passes).
struct TREEVIEW_IMAGE {
    int32_t count;
    const int32_t* colours;
    int32_t unused;
    RASTER_PICTURE** layers;
};

// ---- The caller's description of the window and options -------------------------
// Area option flags (word 0).
enum : int32_t {
    TVA_NO_HSLIDER = 0x4,
    TVA_NO_VSLIDER = 0x8,
    TVA_NO_PICTURES = 0x10,
    TVA_HIDE_ROOT_COLUMN = 0x20,
    TVA_ROOT_PLAIN = 0x40,
    TVA_PATH_HEADER = 0x80,
    TVA_SMALL_FONT = 0x100,
    TVA_RASTER_FONTS = 0x200,
    TVA_HSLIDER = 0x400,
    TVA_VSLIDER = 0x800,
    TVA_NO_CHECKS = 0x1000,
    TVA_WHOLE_TREE = 0x2000,
    TVA_DOUBLE_CLICKS = 0x4000,
    TVA_OFF = 0x8000,
    TVA_INACTIVE = 0x10000,
    TVA_IMAGE_LISTS = 0x20000,
    TVA_NARROW = 0x40000,
};

// Words 0 to 15 are int32, the eight from the picture table on hold
// pointers, in this order.
struct TREEVIEW_AREA {
    int32_t flags;
    int32_t x1, y1, x2, y2;
    int32_t centre_x, centre_y; // tree dialogs
    int32_t mouse_x, mouse_y;   // tree dialogs
    int32_t button_base;
    int32_t unused;
    int32_t first_line;
    int32_t first_column;
    int32_t image_count;    // image lists or picture sets
    int32_t images_per_set; // raster pictures per set, 0 with image lists
    int32_t index_rows;
    void* images;                 // TREEVIEW_IMAGE* [] or RASTER_PICTURE* [], set after set
    const int32_t* image_colours; // per picture of a set, -1 = the line's fill colour
    const int32_t* index_table;   // four per row: closed, checked, open, checked and open
    const char* separator;        // path header; NULL "\"
    TREEVIEW_EVENT_FCT event_fct; // NULL Default_TreeView_Check_Event_Fct
    void* event_data;
    TREEVIEW_PICK_FCT pick_fct; // NULL: pick
    void* pick_data;
};

// The shown view's layout.
struct TREEVIEW_GEOMETRY {
    int32_t flags; // area flags, 0x10 unless pictures show, 0x400 / 0x800 as decided
    int32_t origin_x, origin_y;
    int32_t first_line, first_column;
    int32_t last_first_line, last_first_column, min_first_column;
    int32_t content_columns;
    int32_t lines_fit, columns_fit;
    int32_t column_width, line_pitch;
    int32_t longest_label;
    int32_t hit_tolerance;
    int32_t list[4];
    int32_t list_box[4];
    int32_t font_slot;
};

constexpr int TREEVIEW_MEMBERS = 10;

struct TREEVIEW {
    int32_t visible_count;
    int32_t width_columns;
    int32_t depth;
    int32_t element_count;
    int32_t table_capacity;
    int32_t state; // bit 0 valid, bit 1 shown
    int32_t largest_child_count;
    TREEVIEW_AREA area;
    int32_t needs[3]; // members, width, height
    TREEVIEW_ITEM* selected_item;
    TREEVIEW_ELEMENT* selected_element;
    int32_t selected_position;
    TREEVIEW_GEOMETRY geo;
    int32_t members[TREEVIEW_MEMBERS];
    TREEVIEW_ELEMENT* root;
    TREEVIEW_ELEMENT** table;
};

// The selection record of the selection functions.
struct TREEVIEW_SELECTION {
    TREEVIEW_ITEM* item;
    TREEVIEW_ELEMENT* element;
    int32_t position;
};

// The five words of redrawTreeViewEx.
struct TREEVIEW_RECT {
    int32_t flags;
    int32_t x1, y1, x2, y2;
};

// Eight colours shared by all tree views: lines' background, -, check
// fill, selected line, label, frame and header, -, connectors.
struct TREEVIEW_COLOURS {
    PX_COLOR colour[8];
};

extern const int32_t* const TREEVIEW_CLEAR_RGB;
// The element whose label click ended with -4; NULL at the start of every
// click on the lines.
extern TREEVIEW_ELEMENT* TreeViewElementPick;

// ---- Creation ----------------------------------------------------------------------
TREEVIEW* newTreeView();
// One tree of the stream (label line, " %i%d%d%d" flags id value children,
// the children): a new view, NULL on any failure with everything freed. The
// stream stays behind the tree.
TREEVIEW* readTreeViewFromFILE(FILE* stream);
int refreshTreeView(TREEVIEW* view, FILE* stream);
int deleteTreeView(TREEVIEW* view);
int printTreeView(TREEVIEW* view, FILE* stream);

// ---- Elements ----------------------------------------------------------------------
TREEVIEW_ELEMENT* addTreeViewItem(TREEVIEW* view, TREEVIEW_ELEMENT* parent, TREEVIEW_ITEM* item);
// A new item for addTreeViewItem that the view owns and frees with its
// element: a copy of the text, the flags (TV_OWNED added), the caller's id
// and the picture row. NULL for a null text or when memory runs out.
TREEVIEW_ITEM* Create_Tree_Entry(const char* text, int32_t flags, int32_t picture, int32_t user_data);
int removeTreeViewElement(TREEVIEW* view, TREEVIEW_ELEMENT* element);
int updateTreeViewState(TREEVIEW* view);
int noOfTreeViewElementChildren(const TREEVIEW_ELEMENT* element);
int levelOfTreeViewElement(const TREEVIEW_ELEMENT* element);
TREEVIEW_ELEMENT* getTreeViewElementAtPosition(const TREEVIEW* view, int position);
char* getTreeViewElementPath(const TREEVIEW_ELEMENT* element, char* buffer, int size,
                             const char* separator);

// ---- Item states -------------------------------------------------------------------
int setTreeViewItemState(TREEVIEW* view, int depth, TREEVIEW_ELEMENT* element, int bits);
int clearTreeViewItemState(TREEVIEW* view, int depth, TREEVIEW_ELEMENT* element, int bits);
void saveTreeViewElementState(TREEVIEW* view, int mask);
void restoreTreeViewElementState(TREEVIEW* view, int mask);
int copyTreeViewState(TREEVIEW* view, int depth, TREEVIEW_ELEMENT* element, TREEVIEW* other,
                      int other_depth, TREEVIEW_ELEMENT* other_element, TREEVIEW_PAIR_FCT test,
                      void* data);

// ---- Walking, searching, sorting -----------------------------------------------------
int applyToTreeViewElements(TREEVIEW* view, int depth, TREEVIEW_ELEMENT* element,
                            TREEVIEW_APPLY_FCT fct, void* data);
TREEVIEW_ELEMENT* searchTreeViewElement(TREEVIEW* view, TREEVIEW_ELEMENT* start,
                                        TREEVIEW_TEST_FCT test, void* data);
TREEVIEW_ELEMENT* searchBackTreeViewElement(TREEVIEW* view, TREEVIEW_ELEMENT* start,
                                            TREEVIEW_TEST_FCT test, void* data);
TREEVIEW_ELEMENT* searchTreeViewItemID(TREEVIEW* view, TREEVIEW_ELEMENT* start, int id);
int sortTreeViewElements(TREEVIEW* view, int depth, TREEVIEW_ELEMENT* element, TREEVIEW_CMP_FCT cmp,
                         void* data);
int Default_TreeView_Cmp_Fct(TREEVIEW_ELEMENT* a, TREEVIEW_ELEMENT* b, void* data = nullptr);
int Default_TreeView_CopyState_Test_Fct(TREEVIEW_ELEMENT* a, TREEVIEW_ELEMENT* b,
                                        void* data = nullptr);

// ---- Layout, colours, pictures -------------------------------------------------------
// Lays the view out for the area without drawing; info: members (10), width,
// height it would like.
int getTreeViewInfo(TREEVIEW* view, const TREEVIEW_AREA* area, int32_t info[3]);
TREEVIEW_AREA* setTreeViewImages(TREEVIEW_AREA* area, int rows, const int32_t* index_table,
                                 int count, TREEVIEW_IMAGE** images);
TREEVIEW_AREA* setTreeViewRasterImages(TREEVIEW_AREA* area, int rows, const int32_t* index_table,
                                       int sets, RASTER_PICTURE** pictures, int per_set,
                                       const int32_t* colours);
// -10000 in a word leaves that colour.
int setTreeViewColours(const TREEVIEW_COLOURS* colours);
int getTreeViewColours(TREEVIEW_COLOURS* colours);
void Draw_TreeViewImage(const TREEVIEW_IMAGE* image, int x, int y, PX_COLOR colour);

// ---- In the current sheet ---------------------------------------------------------------
int activateTreeView(TREEVIEW* view, const TREEVIEW_AREA* area);
int deactivateTreeView(TREEVIEW* view);
int switchTreeView(TREEVIEW* view, TREEVIEW* other);
int getTreeViewButton(const TREEVIEW* view, int member);
void redrawTreeView(TREEVIEW* view);
void redrawTreeViewEx(TREEVIEW* view, const TREEVIEW_RECT* rect);
int setTreeViewActivity(TREEVIEW* view, int activity);
int getTreeViewActivity(const TREEVIEW* view);
int scrollTreeView(TREEVIEW* view, int unused1, int unused2, int first_column, int first_line);
// The scrollable area's draw call-back (data: the view).
int TreeView_Draw_Fct(int redraw_all, int scroll_x, int scroll_y, int area_x, int area_y,
                      int unused1, int unused2, intptr_t view);

// ---- Events -------------------------------------------------------------------------------
int updateTreeView(TREEVIEW* view, int origin_x, int origin_y, int button);
int Default_TreeView_Check_Event_Fct(TREEVIEW* view, TREEVIEW_ELEMENT* element, int event,
                                     void* data = nullptr);
int Default_TreeView_Check_Pick_Fct(TREEVIEW* view = nullptr, TREEVIEW_ELEMENT* element = nullptr,
                                    void* data = nullptr);

// ---- Selection ------------------------------------------------------------------------------
int setTreeViewSelection(TREEVIEW* view, const TREEVIEW_SELECTION* selection);
int getTreeViewSelection(const TREEVIEW* view, TREEVIEW_SELECTION* selection);
int clearTreeViewSelection(TREEVIEW* view);
int deactivateTreeViewSelection(TREEVIEW* view);
// -1 when branches were opened (all lines to redraw), else 1; 0 for NULL.
int resolveTreeViewSelection(TREEVIEW* view, int open_branches);
int showTreeViewElement(TREEVIEW* view, TREEVIEW_ELEMENT* element, int mode);

// ---- Dialogs ------------------------------------------------------------------------------
// Hooks of a tree dialog, each called as function (view, its data): start
// once the sheet is up, poll before every wait (non-zero ends the pass with
// its bits added), end after the view and the bar left the sheet.
struct TREEVIEW_SHEET_HOOKS {
    void (*start)(TREEVIEW* view, void* data);
    void* start_data;
    int (*poll)(TREEVIEW* view, void* data);
    void* poll_data;
    void (*end)(TREEVIEW* view, void* data);
    void* end_data;
};

// Pass results of the dialogs.
enum : int {
    TV_PASS_CLOSE = 0x1,
    TV_PASS_AGAIN = 0x2,
    TV_PASS_REDO = 0x4,
    TV_PASS_OK = 0x10,
};

// The view below a search bar in a modal sheet of its own, within the
// block's rectangle and centred on its words 5 and 6; passes until one ends
// without TV_PASS_AGAIN. Words 0, 5, 6, 11 and 12 go back into the block. 1
// after OK or a pick (TreeViewElementPick tells which element), else 0.
int TreeViewPropSheet(const char* title, const char* help_key, TREEVIEW* view,
                      TREEVIEW_AREA* block);
int TreeViewPropSheetEx(const char* title, const char* help_key, TREEVIEW* view,
                        TREEVIEW_AREA* block, const TREEVIEW_SHEET_HOOKS* hooks);
// A one-level check list of the texts (marks: checked or not) under the
// heading; after OK or a pick marks[i] says whether text i is checked and
// the result is 1; else the marks stay and the result is 0. dx, dy (may be
// NULL): how far the user dragged the dialog.
int TreeViewSelectionList(int x1, int y1, int x2, int y2, const char* title, const char* help_key,
                          const char* heading, const char* const* texts, int* marks, int count,
                          int* dx, int* dy);
