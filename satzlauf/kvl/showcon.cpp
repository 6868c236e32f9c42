// #SHOWCON: a contour plot over the node table: triangles and
// quadrilaterals filled by value classes, pointers with stroke texts,
// framed text boxes with a shadow, graphic records, a line list and a
// label list, with the ruler frame and the legend of the scale.
#include "kvl/graphic.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/draw.h"
#include "kvlraster/state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The text box settings live from one SHOWCON to the next.
struct TextBoxes {
    float height = 10.0f, width = 100.0f; // world units
    int lines = 0, chars = 10;
    int box_width = 100, box_height = 10; // pixels
    const BITFONT* font = nullptr;        // none: the stroke font
};
TextBoxes boxes;

FILE* list() { return KVL_CURRENT_FILE; }
bool read_int(int* v) { return std::fscanf(list(), " %d", v) == 1; }
bool read_floats(float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (std::fscanf(list(), " %f", &v[i]) != 1) return false;
    return true;
}
bool read_word(char* w) { return std::fscanf(list(), " %100s", w) == 1; }

void pixel_line(int x1, int y1, int x2, int y2, KVL_RASTER* r) { Raster_Draw_Thick_Line(x1, y1, x2, y2, 1, 1, r); }

// Corners by node and value; false when a read fails.
bool contour_element(int corners, KVL_RASTER* r) {
    float c[4][3];
    bool valid = true;
    for (int i = 0; i < corners; ++i) {
        int node;
        if (!read_int(&node) || !read_floats(&c[i][2], 1)) return false;
        valid = valid && Node_Point_Valid(node);
        c[i][0] = Node_X(node), c[i][1] = Node_Y(node);
    }
    if (!valid) return true; // a node outside the table: the element is left out
    if (corners == 3) {
        Fill_Contour_Triangle(c[0], c[1], c[2], r);
        return true;
    }
    float m[3];
    for (int j = 0; j < 3; ++j) m[j] = (c[0][j] + c[1][j] + c[2][j] + c[3][j]) / 4;
    for (int i = 0; i < 4; ++i) Fill_Contour_Triangle(m, c[i], c[(i + 1) % 4], r);
    return true;
}

void line_or_arc(int width, const float* v, KVL_RASTER* r) {
    const long double x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3], h = v[4];
    int sx = Block_Map_X(v[0]), sy = Block_Map_Y(v[1]);
    if (h == 0) {
        Raster_Draw_Thick_Line(sx, sy, Block_Map_X(v[2]), Block_Map_Y(v[3]), 1, width, r);
        return;
    }
    if (x1 == x2 && y1 == y2) return;
    KVL_ARC arc;
    Arc_Geometry(x1, y1, x2, y2, h, &arc);
    const long double radius = std::fabs(arc.radius);
    for (int i = 1; i <= arc.steps; ++i) {
        const long double a = arc.start + i * arc.sweep / arc.steps;
        const int px = Block_Map_X(float(arc.cx + radius * std::cos(a)));
        const int py = Block_Map_Y(float(arc.cy + radius * std::sin(a)));
        Raster_Draw_Thick_Line(sx, sy, px, py, 1, width, r);
        sx = px, sy = py;
    }
}

// Two pointers from a point, each with its stroke text; a text starting
// with a backslash draws neither.
bool pointers(KVL_RASTER* r) {
    float p[3], a2;
    char t1[101], t2[101];
    if (!read_floats(p, 3) || !read_word(t1) || !read_floats(&a2, 1) || !read_word(t2)) return false;
    const float x = p[0], y = p[1], L = boxes.height;
    const int px = Block_Map_X(x), py = Block_Map_Y(y);
    for (const auto& [a, t] : {std::pair<float, const char*>{p[2], t1}, {a2, t2}}) {
        if (t[0] == '\\') continue;
        const float c = std::cos(a), s = std::sin(a);
        pixel_line(px, py, Block_Map_X(x + 1.5f * L * c), Block_Map_Y(y + 1.5f * L * s), r);
        pxOrnt_Raster(a, 0);
        pxGTxt_Raster(Block_Map_X(x + 2 * L * c + 0.4f * L * s), Block_Map_Y(y + 2 * L * s - 0.4f * L * c), t,
                      int(std::strlen(t)), r);
    }
    return true;
}

bool box_settings() {
    int n, m;
    float v[2];
    if (!read_int(&n) || !read_int(&m) || !read_floats(v, 2)) return false;
    boxes.lines = n, boxes.chars = m, boxes.height = v[0], boxes.width = v[1];
    boxes.box_width = std::abs(Block_Map_X(v[1]) - Block_Map_X(0)) + 1;
    boxes.box_height = std::abs(Block_Map_Y(v[0]) - Block_Map_Y(0)) + 1;
    pxOrnt_Raster(0, 0);
    pxChH_Raster(float(boxes.box_height));
    // The largest font not higher than the box; of two as high the later
    // one, so that a tall box gets the font of index 0.
    boxes.font = nullptr;
    const BITFONT* candidates[3] = {KVL_FONT_TINY, KVL_FONT_TABLE[1], KVL_FONT_TABLE[0]};
    for (const BITFONT* f : candidates)
        if (f && f->height <= boxes.box_height && (!boxes.font || f->height >= boxes.font->height)) boxes.font = f;
    if (boxes.font) {
        BITFONT_BOX zero;
        Bitfont_String_Extent(boxes.font, 0, 0, "0", 1, &zero);
        boxes.box_width = std::abs(m * (zero.x1 - zero.x0 + 1));
        boxes.box_height = boxes.font->height;
    }
    return true;
}

// A framed box of n lines left above the point, with a shadow below and
// to the right; one word a line, the first one lowest.
bool text_box(KVL_RASTER* r) {
    float p[2];
    if (!read_floats(p, 2)) return false;
    const int px = Block_Map_X(p[0]), py = Block_Map_Y(p[1]);
    const int h = boxes.box_height, g = h / 2, W = boxes.box_width, n = boxes.lines;
    const int flags = Pack_Text_Flags();
    Unpack_Text_Flags(flags & ~KVL_FLAG_TRANSPARENT);
    const int left = px - W - 2 * g, right = px - g, top = py - 3 * n * g - 2 * g, bottom = py - 2 * g;
    Raster_Fill_Rect(left, top, right, bottom, 0, r);
    pixel_line(left, top, right, top, r);
    pixel_line(left, bottom, right, bottom, r);
    pixel_line(left, top, left, bottom, r);
    pixel_line(right, top, right, bottom, r);
    for (int k = 0; k < g; ++k) {
        Raster_Fill_Span_Clipped(right - 3 * g + 2 + 4 * k, right + k, bottom + 1 + 2 * k, -1, r);
        Raster_Fill_Span_Clipped(right - 3 * g + 4 + 4 * k, right + k + 1, bottom + 2 + 2 * k, -1, r);
    }
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        char word[101];
        if (!(ok = read_word(word))) break;
        const int row = py - (3 * g) / 2 - 3 * g * i, end = px - h / 4 - g, len = int(std::strlen(word));
        if (boxes.font) {
            BITFONT_BOX extent;
            Bitfont_String_Extent(boxes.font, 0, 0, word, len, &extent);
            Bitfont_Draw_String(boxes.font, Bitfont_Coord(end - extent.x1), Bitfont_Coord(row - g), word, len,
                                Put_Raster_Glyph, r);
        } else {
            pxGBTt_Raster(end, row - 2 * g, end, row - 2 * g, word, len, 0xD4, r);
        }
    }
    Unpack_Text_Flags(flags);
    return ok;
}

void line_list(KVL_RASTER* r) {
    int width;
    float v[5];
    while (read_int(&width) && width >= 1 && read_floats(v, 5)) line_or_arc(width, v, r);
}

void label_list(KVL_RASTER* r) {
    int mark;
    float p[2];
    char word[101];
    while (read_int(&mark) && mark > 0 && read_floats(p, 2) && read_word(word))
        Draw_Framed_Label(Block_Map_X(p[0]), Block_Map_Y(p[1]), KVL_FONT_TINY, word, 1, r);
}

// The records; true when the two lists follow.
bool records(KVL_RASTER* r) {
    for (;;) {
        int code;
        if (!read_int(&code)) return false;
        switch (code) {
        case 2: {
            int width;
            float v[5];
            if (!read_int(&width) || !read_floats(v, 5)) return false;
            line_or_arc(width, v, r);
            break;
        }
        case 3:
        case 4:
            if (!contour_element(code, r)) return false;
            break;
        case 11:
            if (!pointers(r)) return false;
            break;
        case 12: {
            float L;
            if (!read_floats(&L, 1)) return false;
            // The pointers measure their length in this height too.
            boxes.height = L;
            pxChH_Raster(float(std::abs(Block_Map_Y(L) - Block_Map_Y(0))));
            break;
        }
        case 13:
            if (!box_settings()) return false;
            break;
        case 14:
            if (!text_box(r)) return false;
            break;
        case 999:
            Run_Graphic_Records(list(), r);
            return true;
        default:
            return true;
        }
    }
}

} // namespace

void SHOWCON_Handler() {
    if (!KVL_GRAPHICS_SWITCH) return;
    const int saved_x = KVL_BLOCK_MARGIN_X, saved_y = KVL_BLOCK_MARGIN_Y;
    const bool ruler = Text_Flag(0x40) != 0, legend = !Text_Flag(0x002);
    if (ruler) {
        KVL_BLOCK_MARGIN_X = KVL_BLOCK_MARGIN_Y = Scale_To_Device_X(58);
    } else {
        KVL_BLOCK_MARGIN_X = Scale_To_Device_Y(6);
        KVL_BLOCK_MARGIN_Y = Scale_To_Device_X(6);
    }
    KVL_RASTER* r = legend ? Read_Graphic_Block_Header(Scale_To_Device_Y(350), Scale_To_Device_X(520))
                           : Read_Graphic_Block_Header(0, 0);
    if (r) {
        int saved;
        Begin_Graphic_Block(r, &saved);
        float range[2];
        if (read_floats(range, 2)) {
            KVL_CONTOUR.low = range[0], KVL_CONTOUR.high = range[1];
            KVL_CONTOUR.given_count = 10;
            KVL_CONTOUR.explicit_levels = 0;
            Build_Contour_Scale();
            if (records(r)) {
                line_list(r);
                label_list(r);
            }
        }
        End_Graphic_Block(saved);
        if (ruler) Draw_Ruler_Frame(r);
        if (legend) Draw_Contour_Legend(Scale_To_Device_X(520));
    }
    KVL_BLOCK_MARGIN_X = saved_x;
    KVL_BLOCK_MARGIN_Y = saved_y;
}
