// The timber sheet's picture strip "NAD\EC5TapsiNads.bmp": where each of its
// nine pictures lies in the strip, and where the sheet lays its fields,
// radio buttons and check item over each picture. The picture generator
// draws the table cells around the same places, so both read this one
// table (picture coordinates: x from the picture's left edge, y the text
// baseline of a field or the anchor of a button, from its top).
#pragma once

namespace ec5_layout {

struct Picture {
    int first_row, height, width;
};

// Index 1..9 as the sheet numbers them; 0 stays empty.
constexpr Picture PICTURES[10] = {
    {0, 0, 0},       {0, 130, 368}, // 1 modification factors
    {142, 95, 368},                 // 2 table NA.1 index (b)
    {244, 60, 368},                 // 3 deformation factors
    {310, 105, 368},                // 4 deformation limits
    {418, 123, 368},                // 5 material safety factors
    {540, 157, 376},                // 6 crack factor
    {700, 129, 376},                // 7 third serviceability check
    {832, 112, 376},                // 8 material safety factor, fire
    {940, 109, 376},                // 9 torsion
};
constexpr int STRIP_WIDTH = 376;
constexpr int STRIP_HEIGHT = 1049;
// The strip's background, drawn transparent.
constexpr int PAPER_RED = 255, PAPER_GREEN = 251, PAPER_BLUE = 240;

struct Place {
    int x, y;
};

// Room a field needs right of its place (four or five characters of the
// field font and the frame the editor draws around it).
constexpr int FIELD_ROOM_LEFT = 6, FIELD_ROOM_RIGHT = 42, FIELD_ROOM_UP = 13, FIELD_ROOM_DOWN = 5;

// Tables of pictures 1 and 3: a label column and three service classes.
constexpr int CLASS_LABEL_RIGHT = 140;
constexpr int CLASS_COLUMN_WIDTH = 75;
constexpr int CLASS_FIELD_INSET = 22;
// Picture 1: two heading lines, then five load-duration classes.
constexpr int KMOD_HEAD = 30;
constexpr int KMOD_ROW = 20;
constexpr int KMOD_BASELINE = 15;
constexpr Place kmod(int duration, int service_class) {
    return {CLASS_LABEL_RIGHT + CLASS_COLUMN_WIDTH * service_class + CLASS_FIELD_INSET,
            KMOD_HEAD + KMOD_ROW * duration + KMOD_BASELINE};
}
// Picture 2: the check item in front of "Index (b) anwenden".
constexpr Place NA1_INDEX_B{24, 84};
// Picture 3: one row of k_def under the same heading as picture 1.
constexpr int KDEF_ROW_TOP = 30;
constexpr Place kdef(int service_class) {
    return {CLASS_LABEL_RIGHT + CLASS_COLUMN_WIDTH * service_class + CLASS_FIELD_INSET,
            KDEF_ROW_TOP + 16};
}
// Picture 4: "normal" and "Kragarm" columns, three rows; "l /" stands
// before each field.
constexpr int LIMIT_LABEL_RIGHT = 140;
constexpr int LIMIT_COLUMN_WIDTH = 113;
constexpr int LIMIT_HEAD = 24;
constexpr int LIMIT_ROW = 26;
constexpr int LIMIT_FIELD_INSET = 46;
constexpr Place limit(int check, int cantilever) {
    return {LIMIT_LABEL_RIGHT + LIMIT_COLUMN_WIDTH * cantilever + LIMIT_FIELD_INSET,
            LIMIT_HEAD + LIMIT_ROW * check + 17};
}
// Pictures 5 and 8: situation, kind of timber, γM.
constexpr int FACTOR_SITUATION_RIGHT = 160;
constexpr int FACTOR_KIND_RIGHT = 290;
constexpr int FACTOR_HEAD = 22;
constexpr int FACTOR_ROW = 33;
constexpr Place factor(int row) {
    return {FACTOR_KIND_RIGHT + 22, FACTOR_HEAD + FACTOR_ROW * row + 21};
}
// Picture 8: a title line above the same table.
constexpr int FIRE_TITLE = 20;
constexpr Place FIRE_FACTOR{FACTOR_KIND_RIGHT + 22, FIRE_TITLE + FACTOR_HEAD + 21};
// Picture 6: the two ways to k_cr, each with its radio button; the
// constants of the first way.
constexpr Place CRACK_RADIO_1{22, 42};
constexpr Place CRACK_RADIO_2{22, 104};
constexpr Place CRACK_SOLID{88, 60};
constexpr Place CRACK_OTHER{88, 77};
// Picture 7: the two combinations for w_inst.
constexpr Place SLS3_RADIO_1{22, 44};
constexpr Place SLS3_RADIO_2{22, 92};
// Picture 9: k_shape = 1 + factor · h/b, at most the maximum.
constexpr Place SHAPE_FACTOR{150, 62};
constexpr Place SHAPE_MAX{238, 88};

} // namespace ec5_layout
