// Info texts: scrollable windows of text rows inside a property sheet, for
// the messages and protocols a program writes while it works. Each row has
// its own style (raster font, colour, offsets); rows may carry the in-line
// escapes of print-list text lines. While shown with automatic scrolling,
// each new row is drawn at once and the content moves up so that the newest
// row stays visible.
//
// Results: 1 for success and 0 for a NULL or invalid info text unless
// noted; the add functions answer the new row's index or -1.
#pragma once
#include <cstdint>

// One row style: raster font (negative: the text's default font), colour
// (negative as int16: the default text colour), x offset, extra width,
// y offset, extra height.
struct INFO_TEXT_STYLE {
    int32_t font;
    int32_t colour;
    int32_t x_offset;
    int32_t extra_width;
    int32_t y_offset;
    int32_t extra_height;
};

// Options of INFO_TEXT_AREA::options.
enum : int32_t {
    INFO_TEXT_NO_HSLIDER = 0x4,
    INFO_TEXT_NO_VSLIDER = 0x8,
    INFO_TEXT_FONT2 = 0x100,
    INFO_TEXT_HSLIDER = 0x400,
    INFO_TEXT_VSLIDER = 0x800,
};

// The placement a caller gives to the activation (copied in).
struct INFO_TEXT_AREA {
    int32_t options;
    int32_t x0, y0, x1, y1; // window rectangle
    int32_t unused[4];
    int32_t button_base;  // getInfoTextButton answers button_base + slot
    int32_t first_row;    // wished first row and column shown (pixels, 1-based)
    int32_t first_column;
    int32_t left_margin;  // negative as 0
    int32_t right_margin; // > 0: the left margin once more on the right
    int32_t top_margin;   // negative as 0
    int32_t bottom_margin; // > 0: the top margin once more below
    INFO_TEXT_STYLE** styles;
    int32_t style_count;
};

// One row; positions are content pixels.
struct INFO_TEXT_ROW {
    char* text; // owned copy or NULL
    int32_t left, top, right, bottom;
    int32_t text_x, text_y;
    int16_t style;  // -1 for a row never set
    int16_t length; // visible characters
    int16_t font;
    int16_t colour; // -1: the default text colour
};

// What a placement needs (getInfoTextInfo).
struct INFO_TEXT_GEOMETRY {
    int32_t members; // always 10
    int32_t width;
    int32_t height;
};

// The state of a shown text (laid out for its area).
struct INFO_TEXT_WINDOW {
    int32_t options; // working options: the area's, with the sliders in force
    int32_t origin_x, origin_y;
    int32_t first_row, first_column;
    int32_t max_first_row, max_first_column;
    int32_t content_width, content_height;
    int32_t visible_width, visible_height;
    int32_t content_left, content_top, content_right, content_bottom;
    int32_t box_left, box_top, box_right, box_bottom;
    int32_t default_font;
};

// State flags of INFO_TEXT::state.
enum : int32_t {
    INFO_TEXT_VALID = 0x1,
    INFO_TEXT_SHOWN = 0x2,
    INFO_TEXT_AUTOSCROLL = 0x1000000,
    INFO_TEXT_INACTIVE = 0x2000000,
    INFO_TEXT_HIDDEN = 0x4000000,
};

// Slots of INFO_TEXT::members.
enum { INFO_TEXT_HSLIDER_SLOT = 0, INFO_TEXT_VSLIDER_SLOT = 3, INFO_TEXT_AREA_SLOT = 7 };

struct INFO_TEXT {
    INFO_TEXT_ROW* rows;
    int32_t count;
    int32_t capacity;
    int32_t state;
    INFO_TEXT_AREA area;
    INFO_TEXT_GEOMETRY geometry;
    INFO_TEXT_WINDOW win;
    int32_t members[10]; // sheet member numbers, -1 none
};

INFO_TEXT* newEmptyInfoText();
int nInfoTextRows(INFO_TEXT* text);
// The row's text; "" for a NULL text, a row outside the count or a row
// without text (never NULL).
const char* getInfoText(INFO_TEXT* text, int row);
int addInfoTextRow(INFO_TEXT* text, int style, const char* string);
int setInfoTextRow(INFO_TEXT* text, int row, int style, const char* string);
// Formatted rows, each cut at 1011 characters (ending with "..." when cut).
int addInfoText(INFO_TEXT* text, int style, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int appendInfoText(INFO_TEXT* text, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int setInfoText(INFO_TEXT* text, int row, int style, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int clearInfoTextRow(INFO_TEXT* text, int row);
int truncateInfoTextRows(INFO_TEXT* text, int first);
int readInfoTextFromFILE();
int updateInfoText();
int refreshInfoText();
int getInfoTextInfo(INFO_TEXT* text, const INFO_TEXT_AREA* area, INFO_TEXT_GEOMETRY* geometry);
int activateInfoText(INFO_TEXT* text, const INFO_TEXT_AREA* area);
// activity 0 hidden, -1 shown but inactive, other values active.
int activateInfoTextEx(INFO_TEXT* text, const INFO_TEXT_AREA* area, int activity);
int moveInfoText(INFO_TEXT* text, int x, int y);
int scrollInfoText(INFO_TEXT* text, int unused1, int unused2, int column, int row);
int getInfoTextButton(INFO_TEXT* text, int member);
int deactivateInfoText(INFO_TEXT* text);
int deleteInfoText(INFO_TEXT* text);
int assignInfoText(INFO_TEXT* target, INFO_TEXT* source);
int redrawInfoText(INFO_TEXT* text, int x, int y);
// Background, default text colour and a third colour kept for callers;
// entries of -10000 stay as they are.
int setInfoTextColours(const int32_t colours[3]);
int getInfoTextColours(int32_t colours[3]);
int changeActivityInfoText(INFO_TEXT* text, int activity);
int beginInfoTextAutoScroll(INFO_TEXT* text);
int endInfoTextAutoScroll(INFO_TEXT* text);
