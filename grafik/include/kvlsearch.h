// Edit lists, the search bar and the table dialog of the print-list library.
//
// An edit list is a one-line text field with a history of earlier entries
// behind a drop-down button. The search bar puts an edit list for the search
// term beside two search buttons (down, up), three font-size buttons and the
// cancel, help and OK buttons; its searches select what they find in a
// shown table. The table dialog shows a table below a search bar in a modal
// property sheet of its own.
#pragma once
#include "kvltable.h"
#include "qvesheet.h"

#include <cstdint>

// ---- Edit lists ------------------------------------------------------------

// Placement of an edit list: {not read, x, y, button base}.
struct EDIT_LIST_AREA {
    int32_t word0;
    int32_t x, y;
    int32_t button_base;
};

struct EDIT_LIST {
    int32_t state;        // bit 0 valid, bit 1 shown
    int32_t x, y;         // sheet position at activation
    int32_t length;       // characters of the line, at least 1
    int32_t button_base;  // the text field; drop-down button + 1, string list + 2
    int32_t text_member, button_member, list_member;
    int32_t entries;      // remembered entries, 0 .. count
    int32_t count;        // capacity of the history, at least 1
    int32_t selection;    // the string list's choice, counted from the newest
    int32_t newest;       // ring index of the newest entry
    char** ring;          // count entry lines
    char* scratch;        // work line, length + 1 bytes
    char* line;           // the text field's buffer, length + 1 bytes; owns all lines
    EDIT_LIST_AREA area;
};

EDIT_LIST* newEditList(int length, int count);
int activateEditList(EDIT_LIST* list, const EDIT_LIST_AREA* area);
int updateEditList(EDIT_LIST* list, int dx, int dy, int button);
int getEditListButton(EDIT_LIST* list, int member);
int deactivateEditList(EDIT_LIST* list);
int deleteEditList(EDIT_LIST* list);
// The line without its trailing white space; valid until the next call.
const char* getEditListString(EDIT_LIST* list);
int setEditListString(EDIT_LIST* list, const char* text);
int addEditListString(EDIT_LIST* list, const char* text);
int removeEditListString(EDIT_LIST* list, int n);
int clearEditList(EDIT_LIST* list);
// The drop-down button's picture (12 x 12, a downward triangle).
extern RASTER_PICTURE EDIT_LIST_DROPDOWN_RASTER;

// ---- Search bar --------------------------------------------------------------

// Placement of a bar: option flags (0x1 button 0, 0x2 button 1, 0x4 button
// 2, 0x8 button 5, 0x10 button 6, 0x20 button 7 inactive), x, y, help key,
// button base.
struct SEARCH_BUTTONS_AREA {
    int32_t options;
    int32_t x, y;
    const char* help_key;
    int32_t button_base;
};

struct SEARCH_BUTTONS_INFO {
    int32_t width;
    int32_t height;
    int32_t members;
};

struct SEARCH_BUTTONS {
    int32_t state;       // bit 0 valid, bit 1 shown, 0x8000 the bar owns its edit list
    int32_t font_size;   // 1 small, 2 medium, 3 large
    int32_t button_base; // logical number of button 0 while shown
    int32_t member[8];   // the sheet members of buttons 0 to 7
    EDIT_LIST* edit_list;
    int32_t options;
    int32_t x, y;
    const char* help_key;
    int32_t base_given;
};

// Search flags: compare case exactly, search upwards, stop at the end.
enum : int32_t {
    SEARCH_EXACT_CASE = 0x1,
    SEARCH_UPWARDS = 0x2,
    SEARCH_NO_WRAP = 0x4,
};

SEARCH_BUTTONS* newSearchButtons(EDIT_LIST* list, int length, int count);
int getSearchButtonsInfo(SEARCH_BUTTONS* bar, const SEARCH_BUTTONS_AREA* area,
                         SEARCH_BUTTONS_INFO* info);
int activateSearchButtons(SEARCH_BUTTONS* bar, const SEARCH_BUTTONS_AREA* area);
int deactivateSearchButtons(SEARCH_BUTTONS* bar);
int deleteSearchButtons(SEARCH_BUTTONS* bar);
int getSearchButtonsButton(SEARCH_BUTTONS* bar, int member);
int updateSearchButtons(SEARCH_BUTTONS* bar, int x, int y, int button);
int clearSearchButtonsEditList(SEARCH_BUTTONS* bar);
int addSearchButtonsString(SEARCH_BUTTONS* bar, const char* text);
int removeSearchButtonsString(SEARCH_BUTTONS* bar, int n);
const char* getSearchButtonsString(SEARCH_BUTTONS* bar);
int setSearchButtonsString(SEARCH_BUTTONS* bar, const char* text);
int getSearchButtonsFont(SEARCH_BUTTONS* bar);
int setSearchButtonsFont(SEARCH_BUTTONS* bar, int size);
int setSearchButtonsMouse(SEARCH_BUTTONS* bar, int button);
int SearchButtonsNotFoundMessage(SEARCH_BUTTONS* bar);
// The three lines of the not-found message (also what the message shows).
void SearchButtonsNotFoundLines(SEARCH_BUTTONS* bar, char lines[3][40]);

// Searches the rows of a shown table for the edit list's term; selects and
// scrolls to the match. 1 found, 0 not found or bad arguments.
int selectKVLTableString(EDIT_LIST* list, KVL_TABLE* table, int flags);

struct TREEVIEW;
// Searches the labels of a shown tree view for the edit list's term: the
// visible lines, or with the view's flag 0x2000 the whole tree (opening the
// branch of the hit); selects and scrolls to the match. 1 found, 0 not
// found or bad arguments.
int selectTreeViewString(EDIT_LIST* list, TREEVIEW* view, int flags);

// ---- Table dialog ----------------------------------------------------------------

struct KVL_TABLE_SHEET_HOOKS {
    void (*start)(KVL_TABLE* table, void* data);
    void* start_data;
    int (*poll)(KVL_TABLE* table, void* data);
    void* poll_data;
    void (*end)(KVL_TABLE* table, void* data);
    void* end_data;
};

int KVLTablePropSheet(const char* title, const char* help_key, KVL_TABLE* table,
                      KVL_TABLE_AREA* block);
int KVLTablePropSheetEx(const char* title, const char* help_key, KVL_TABLE* table,
                        KVL_TABLE_AREA* block, const KVL_TABLE_SHEET_HOOKS* hooks);
// The process-wide edit list and bar of the table dialogs (NULL before the
// first dialog).
EDIT_LIST* KVLTableSheetEditList();
SEARCH_BUTTONS* KVLTableSheetSearchButtons();
