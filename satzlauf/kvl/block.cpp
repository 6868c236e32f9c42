// The header of a picture block: its captions, the size of its raster, the
// room made for it on the page, its placing beside or below the blocks
// before it, and the mapping from world units to raster pixels.
#include "kvl/graphic.h"

#include "kvloutput/geometry.h"
#include "kvloutput/viewer.h"
#include "kvlraster/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Reads the head of a picture from the job file, sizes and places its raster on the page, and
// keeps the conversion between world coordinates and raster pixels. Read_Graphic_Block_Header runs
// the main path: captions, size code, margins and world range are read in file order,
// Ensure_Block_Space makes room, then the rasters are placed. It leaves KVL_MAPPING behind for the
// Block_Map and Block_Unmap functions, which therefore describe the latest block created. The
// viewer functions reduce caption text to plain characters before passing it on through a hook.
KVL_BLOCK_MAPPING KVL_MAPPING = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
int KVL_BLOCK_MARGIN_X = 0, KVL_BLOCK_MARGIN_Y = 0;
float KVL_GRAPHIC_FACTOR = 1.0f;
int KVL_LAST_GRAPHIC_Y = 0;
char KVL_BLOCK_TITLE[99];
KVL_RASTER* KVL_LAST_UPPER_CAPTION = nullptr;
KVL_RASTER* KVL_LAST_LOWER_CAPTION = nullptr;
void (*KVL_VIEWER_CTRL_TEXT)(int, const char*) = nullptr;

namespace {

int V(int n) { return Scale_To_Device_X(n); }
int H(int n) { return Scale_To_Device_Y(n); }

struct Caption {
    KVL_RASTER* raster = nullptr;
    char title[99] = "";
};

// Reads one caption group; a caption without lines gives no raster.
Caption read_caption() {
    Caption c;
    KVL_CAPTION_LINES lines;
    char* store = nullptr;
    if (!Read_Caption_Lines("#SHOWPOS", &lines, &store)) return c;
    // The title comes from the first group that has lines: with counts 0, 2, 1 it is the first
    // line of group 1. It is copied because the lines are released below.
    for (int g = 0; g < 3; ++g) {
        if (lines.count[g] > 0) {
            std::snprintf(c.title, sizeof c.title, "%s", lines.lines[g][0]);
            break;
        }
    }
    if (lines.count[0] + lines.count[1] + lines.count[2] > 0)
        c.raster = Driver_Render_Caption(nullptr, &lines);
    Free_Caption_Lines(&lines, store);
    return c;
}

void free_caption(KVL_RASTER*& r) {
    if (r) {
        r->protection = KVL_UNPROTECTED;
        Raster_Free(r);
    }
    r = nullptr;
}

int format_error() {
    std::fprintf(KVL_CONSOLE, " *** Format-Error in Keyword %s\n", "#SHOWPOS");
    return 0;
}

float per_cm(int dpi) { return dpi > 0 ? float(dpi / 2.54) : 1.0f; }
double per_base(int dpi) { return dpi > 0 ? dpi / 300.0 : 1.0; }

// A size in pixels from a double, truncated and kept in int range.
int pixels(double v) {
    // NaN, unequal to itself, becomes 0. The clamp must precede the cast, since converting a
    // double beyond the int range is undefined.
    if (!(v == v)) return 0;
    return int(std::clamp(v, -2.0e9, 2.0e9));
}

} // namespace

// ---- Mapping ---------------------------------------------------------------

int Block_Map_X(float x) {
    // With s * sx = 2, xmin = 10 and ox = 5, x = 12.3 gives 4.6, cut to 4, plus 5: column 9.
    const KVL_BLOCK_MAPPING& m = KVL_MAPPING;
    return Clamp_Coord_Float(std::trunc(std::trunc(m.s * m.sx * (x - m.xmin)) + m.ox));
}

int Block_Map_Y(float y) {
    // World y grows upwards and rows grow downwards, hence the subtraction from hf: with hf = 100,
    // oy = 5, ymin = 0 and a factor of 2, y = 10 lands in row 75.
    const KVL_BLOCK_MAPPING& m = KVL_MAPPING;
    return Clamp_Coord_Float(std::trunc(m.hf - std::trunc(std::trunc(m.s * m.sy * (y - m.ymin)) + m.oy)));
}

float Block_Unmap_X(int px) {
    // Inverse of Block_Map_X without its truncation, so column 9 of the example there gives 12,
    // not 12.3. A factor of 0 would divide by zero and gives xmin instead.
    const KVL_BLOCK_MAPPING& m = KVL_MAPPING;
    float f = m.s * m.sx;
    return f == 0 ? m.xmin : m.xmin + (float(px) - m.ox) / f;
}

float Block_Unmap_Y(int py) {
    const KVL_BLOCK_MAPPING& m = KVL_MAPPING;
    float f = m.s * m.sy;
    return f == 0 ? m.ymin : m.ymin + (m.hf - float(py) - m.oy) / f;
}

// ---- Viewer captions -----------------------------------------------------------

const unsigned char* Skip_Text_Escape(const unsigned char* p) {
    // p stands on the escape byte. A braced escape ends after its closing brace, another one after
    // two bytes; both stop at the terminator if the text ends early.
    if (p[1] == '{') {
        const unsigned char* close = p + 2;
        while (*close && *close != '}') ++close;
        return *close ? close + 1 : close;
    }
    return p + (p[1] ? 2 : 1);
}

void Clean_Viewer_Caption(const char* text, char* out) {
    int n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p && n < 98) {
        if (*p == 0xCE) {
            p = Skip_Text_Escape(p);
            continue;
        }
        out[n++] = char(*p++);
    }
    out[n] = 0;
    bool blank = true;
    for (int i = 0; i < n; ++i)
        if (out[i] != ' ') blank = false;
    if (blank) out[0] = 0;
}

int Viewer_Caption_Code(int kind) {
    switch (kind) {
    case 1: return 22;
    case 2: return 23;
    case 3: return 1;
    case 16: return 20;
    default: return 2;
    }
}

void Send_Viewer_Caption(int kind, const char* text) {
    if (!KVL_VIEWER_RUN || !KVL_VIEWER_CTRL_TEXT || kind == 9999) return;
    if (kind != 3 && kind != 16 && !Page_In_Print_Range()) return;
    char clean[99];
    Clean_Viewer_Caption(text, clean);
    if (clean[0]) KVL_VIEWER_CTRL_TEXT(Viewer_Caption_Code(kind), clean);
}

void Send_Viewer_Table_Caption(int kind, const int* counts, char** const* groups, int size1, int size2) {
    if (!counts || !groups) return;
    int g = 0;
    while (g < 3 && (counts[g] <= 0 || !groups[g] || !groups[g][0])) ++g;
    if (g == 3) return;
    const char* text = groups[g][0];
    // A table without a size and without a title line is only named when
    // its caption starts like a numbered heading ("3.").
    if ((size1 < 1 || size2 < 1) && g != 0) {
        const char* p = text;
        while (*p == ' ') ++p;
        if (!(*p >= '0' && *p <= '9' && p[1] == '.')) return;
    }
    Send_Viewer_Caption(kind, text);
}

// ---- Room and placing ---------------------------------------------------------------

int Ensure_Block_Space(int width, int height, int side_by_side, int* result_out) {
    // A waiting heading needs its own height above the block and ends the current side-by-side
    // row.
    if (KVL_PENDING_HEADING) {
        height += Pending_Heading_Height();
        Reset_Side_By_Side_Row();
    }
    int test = KVL_CURRENT_Y;
    if (side_by_side && Text_Flag(KVL_FLAG_SIDE_BY_SIDE)) {
        if (KVL_ROW_COLUMN > 0) {
            // Row columns count 8 pixels: at column 100 a block 500 wide ends at 1300 and, with
            // 1200 usable, opens a new row below the tallest block so far.
            if (width + KVL_ROW_COLUMN * 8 > KVL_USABLE_WIDTH) {
                KVL_CURRENT_Y = KVL_ROW_Y + KVL_ROW_HEIGHT;
                KVL_ROW_Y = KVL_CURRENT_Y;
                KVL_ROW_COLUMN = KVL_ROW_HEIGHT = 0;
            }
            test = KVL_ROW_Y;
        } else if (KVL_ROW_HEIGHT > 0) {
            test = KVL_ROW_Y;
        } else {
            KVL_ROW_Y = KVL_CURRENT_Y;
        }
    }
    int result = -1;
    // Inside a row the room is measured from the row's top. A height equal to the room left still
    // fits; the result stays -1 if no page is output.
    if (KVL_BOTTOM_LIMIT - test < height) result = Output_Page();
    if (result_out) *result_out = result;
    return result;
}

KVL_RASTER* Read_Graphic_Block_Header(int reserve_width, int reserve_height) {
    FILE* f = KVL_CURRENT_FILE;
    KVL_LAST_UPPER_CAPTION = KVL_LAST_LOWER_CAPTION = nullptr;
    if (!f) return nullptr;
    Caption upper = read_caption();
    Caption lower = read_caption();
    KVL_BLOCK_TITLE[0] = 0;
    if (upper.raster) std::memcpy(KVL_BLOCK_TITLE, upper.title, sizeof KVL_BLOCK_TITLE);
    else if (lower.raster) std::memcpy(KVL_BLOCK_TITLE, lower.title, sizeof KVL_BLOCK_TITLE);
    auto drop = [&]() -> KVL_RASTER* {
        free_caption(upper.raster);
        free_caption(lower.raster);
        return nullptr;
    };

    const int xm = KVL_BLOCK_MARGIN_X, ym = KVL_BLOCK_MARGIN_Y;
    // This is the room on an empty page, not what is left on the current one; the picture is sized
    // against it and a page change is settled later.
    int available = KVL_BOTTOM_LIMIT - KVL_BODY_TOP - V(10);
    if (upper.raster) available -= Raster_Outer_Height(upper.raster) + V(30);
    if (lower.raster) available -= Raster_Outer_Height(lower.raster) + V(30);
    available -= Pending_Heading_Height();

    long n;
    int flags = 0;
    if (std::fscanf(f, " %ld", &n) != 1) return format_error(), drop();
    int L = 0, R = 0, T = 0, B = 0;
    // -999 announces flags and then the real size code: -1 takes world units as centimetres, -3 a
    // fixed scale, other negative codes one pixel per unit, the rest an area.
    if (n == -999) {
        if (std::fscanf(f, " %i%ld", &flags, &n) != 2) return format_error(), drop();
        if (flags & 0x10000) {
            float l, r, t, b;
            if (std::fscanf(f, " %f%f%f%f", &l, &r, &t, &b) != 4) return format_error(), drop();
            const float cx = per_cm(KVL_DEVICE_RES_X), cy = per_cm(KVL_DEVICE_RES_Y);
            L = std::max(0, pixels(l * cx));
            R = std::max(0, pixels(r * cx));
            T = std::max(0, pixels(t * cy));
            B = std::max(0, pixels(b * cy));
            flags &= ~0x10000;
        }
    }
    float xmin, xmax, ymin, ymax;
    if (std::fscanf(f, " %f%f%f%f", &xmin, &xmax, &ymin, &ymax) != 4)
        return format_error(), drop();
    const float dx = xmax - xmin, dy = ymax - ymin;
    float scale_ratio = 0;
    if (n == -3 && std::fscanf(f, " %f", &scale_ratio) != 1) return format_error(), drop();
    const double adx = std::fabs(dx), ady = std::fabs(dy);
    // Written so that NaN fails too; a zero extent would divide by zero in the scale.
    if (!(adx > 0) || !(ady > 0)) return drop();

    // Low-byte values 1 and 3 mean turned: world x then runs along the height of the page, so
    // extents and margins change places.
    const bool turned = ((flags & 0xFF) & ~0x02) == 1;
    const double across = turned ? ady : adx, down = turned ? adx : ady;
    const int mh = turned ? T + B : L + R, mv = turned ? L + R : T + B;
    const int room_w = KVL_USABLE_WIDTH - mh - reserve_width;
    const int room_h = available - mv;
    if (room_w <= 0 || room_h <= 0) return drop();

    double s = 1, fh = 1, fv = 1;
    int wp, hp;
    if (n == -1 || (n < -1 && n != -3)) {
        if (n == -1) {
            fh = per_cm(KVL_DEVICE_RES_X);
            fv = per_cm(KVL_DEVICE_RES_Y);
        }
        wp = std::min(room_w, pixels(2 * xm + across * fh));
        hp = std::min(room_h, pixels(2 * ym + down * fv));
    } else {
        fh = per_base(KVL_DEVICE_RES_X);
        fv = per_base(KVL_DEVICE_RES_Y);
        const bool fixed = n == -3;
        // A fixed scale is cut at the room available, while a free one shrinks in proportion
        // unless flag 0x80 is set.
        const bool clip = fixed || Text_Flag(0x80);
        // The area in 300-dpi pixels is kept in double: a fixed scale of
        // metres over tens of metres would overflow 32 bits.
        double area;
        if (fixed) {
            // Pixels per metre at 300 dpi (300 / 0.0254) times the ratio: 0.01 gives 118.11, so 5
            // metres become 590 pixels.
            const double v = double(scale_ratio) * 11811.023622047243;
            area = std::trunc(std::min(v * v * adx * ady * 0.125, 2.0e9));
            area = std::max(area, 100.0);
        } else {
            area = double(n);
            double cap = std::trunc((KVL_PAGE_HEIGHT - 2.0 * ym) *
                                    ((KVL_PAGE_WIDTH - reserve_width - 2.0 * xm) / fh) / (8 * fv));
            area = std::min(area, cap);
            if (!Text_Flag(0x80))
                area = std::trunc(std::min(area * KVL_GRAPHIC_FACTOR * KVL_GRAPHIC_FACTOR, 2.0e9));
            area = std::max(area, 1000.0);
        }
        // The area is counted in units of 8 pixels at 300 dpi: 40000 over a world range of 200 by
        // 100 gives s = 4, thus 800 by 400 pixels before margins.
        s = std::sqrt(8 * area / (adx * ady));
        auto size = [&] {
            wp = pixels(s * across * fh + 2 * xm);
            hp = pixels(down * fv * s + 2 * ym);
        };
        size();
        // The margins do not scale and are left out of the ratio: 1000 wide with xm = 50 in a room
        // of 550 gives 450 / 900, so s halves and the width comes to 550.
        if (wp > room_w) {
            if (clip) wp = room_w;
            else s *= double(room_w - 2 * xm) / double(wp - 2 * xm), size();
        }
        if (hp > room_h) {
            if (clip) hp = room_h;
            else s *= double(room_h - 2 * ym) / double(hp - 2 * ym), size();
        }
    }
    // A descending axis gets a negative factor, so that the factor times (x - xmin) stays
    // positive.
    const float across_factor = float(((turned ? dy : dx) < 0) ? -fh : fh);
    const float down_factor = float(((turned ? dx : dy) < 0) ? -fv : fv);

    KVL_BLOCK_MAPPING m{};
    m.s = float(s);
    m.xmin = xmin;
    m.ymin = ymin;
    m.width = wp + mh;
    m.height = hp + mv;
    int raster_w, raster_h;
    if (!turned) {
        raster_w = m.width, raster_h = m.height;
        m.ox = float(xm + L), m.oy = float(ym + B);
        m.sx = across_factor, m.sy = down_factor;
    } else {
        // The raster itself is built unturned; its width becomes the height on the page when it is
        // placed with the turning flags.
        raster_w = hp + mv, raster_h = wp + mh;
        m.ox = float(ym + L), m.oy = float(xm + B);
        m.sx = down_factor, m.sy = across_factor;
    }
    m.hf = float(raster_h);

    int p = m.width + reserve_width, q = std::max(m.height, reserve_height);
    for (KVL_RASTER* c : {upper.raster, lower.raster}) {
        if (!c) continue;
        q += Raster_Outer_Height(c) + V(30);
        p = std::max(p, c->width);
    }
    int ended;
    Ensure_Block_Space(p, q, 1, &ended);
    if (ended != -1 && ended != 0) return drop();

    // Comes after the space check, so heading and block share a page, and before KVL_CURRENT_Y is
    // read.
    Place_Pending_Heading();
    if (KVL_VIEWER_RUN && Page_In_Print_Range()) Send_Viewer_Caption(2, KVL_BLOCK_TITLE);
    Flush_Viewer_Ctrl_Buffer();
    ++KVL_BLOCK_SEQUENCE;
    KVL_RASTER* raster = Raster_Create_Page(raster_w, raster_h);
    if (!raster) return drop();
    // Set only once the raster exists, so a failure keeps the former mapping.
    KVL_MAPPING = m;

    int y = KVL_CURRENT_Y;
    const int col = KVL_ROW_COLUMN + KVL_LEFT_COLUMN;
    const bool side = Text_Flag(KVL_FLAG_SIDE_BY_SIDE) != 0;
    if (side) {
        if (KVL_ROW_COLUMN > 0 || KVL_ROW_HEIGHT > 0) {
            y = KVL_ROW_Y;
            // Takes back the increment above: blocks in one row share a number.
            --KVL_BLOCK_SEQUENCE;
        } else {
            KVL_ROW_Y = y;
        }
    }
    if (upper.raster) {
        Add_Placed_Block(upper.raster, col, y, 0x300000, nullptr);
        y += Raster_Outer_Height(upper.raster) + V(30);
    }
    Add_Placed_Block(raster, col, y, flags | (lower.raster ? 0x300000 : 0), nullptr);
    KVL_LAST_GRAPHIC_Y = y;
    y += (turned ? Raster_Outer_Width(raster) : Raster_Outer_Height(raster)) + V(30);
    if (lower.raster) {
        Add_Placed_Block(lower.raster, col, y, 0, nullptr);
        y += Raster_Outer_Height(lower.raster) + 2 * V(30);
    } else {
        y += V(30);
    }
    if (side) {
        KVL_ROW_COLUMN += (p + H(85)) / 8;
        KVL_ROW_HEIGHT = std::max(KVL_ROW_HEIGHT, y - KVL_ROW_Y);
    }
    KVL_CURRENT_Y = y;
    KVL_LAST_UPPER_CAPTION = upper.raster;
    KVL_LAST_LOWER_CAPTION = lower.raster;
    return raster;
}
