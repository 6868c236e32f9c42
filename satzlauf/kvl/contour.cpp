// Contour scales: values to classes by levels, classes to colours (colour
// devices with a colour list) or fill patterns, triangles filled band by
// band, and the legend beside a picture.
#include "kvl/graphic.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/draw.h"
#include "kvlraster/shapes.h"
#include "kvlraster/state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Sorts values into classes by rising levels and gives each class a colour or a fill pattern.
// KVL_CONTOUR is the shared state: the reading functions and Reset_Contour_Scale change its
// inputs, and Build_Contour_Scale derives levels, patterns and class count from them, so it must
// run after such a change. Fill_Contour_Triangle and Draw_Contour_Legend then read the result and
// get their paint through Contour_Class_Fill. Both rely on the mapping that block.cpp leaves
// behind, so the block header is read first.
KVL_CONTOUR_SCALE KVL_CONTOUR;

namespace {

const float RESET_LOW = -1.0208470e+38f, RESET_HIGH = 1.0208470e+38f;

const int default_colours[6][3] = {{239, 0, 0},   {239, 150, 0}, {239, 239, 0},
                                   {127, 239, 0}, {0, 191, 191}, {0, 64, 223}};
const int two_colours[2][3] = {{255, 255, 255}, {0, 0, 0}};

// table_a and table_b hold two overlapping windows of 11 entries, starting at 0 or 10;
// table_symmetric has one, so its start stays 0.
const int table_a[21] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const int table_b[21] = {9, 50, 49, 48, 47, 46, 45, 44, 43, 42, 1, 33, 34, 35, 36, 37, 38, 39, 40, 41, 9};
const int table_symmetric[11] = {9, 50, 47, 45, 43, 1, 34, 36, 38, 41, 9};

void set_colours(const int (*list)[3], int count) {
    KVL_CONTOUR.colour_count = count;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) KVL_CONTOUR.colours[i][c] = list[i][c];
}

// Levels evenly from lowest to highest.
void even_levels(float low, float high, int n) {
    // 0 to 90 in 10 levels gives a step of 10, both ends included. The absolute value keeps the
    // levels rising, as the band search expects.
    const float step = n > 1 ? std::fabs((high - low) / float(n - 1)) : std::fabs((high - low) * 0.5f);
    for (int k = 0; k < n; ++k) KVL_CONTOUR.levels[k] = low + float(k) * step;
}

} // namespace

void Reset_Contour_Scale() {
    KVL_CONTOUR.explicit_levels = 0;
    KVL_CONTOUR.low = RESET_LOW;
    KVL_CONTOUR.high = RESET_HIGH;
    // With colours this leaves no level and a single class until levels are read; patterns still
    // get ten levels.
    KVL_CONTOUR.given_count = 0;
    set_colours(default_colours, 6);
    Build_Contour_Scale();
}

void Build_Contour_Scale() {
    KVL_CONTOUR_SCALE& s = KVL_CONTOUR;
    float low = s.low, high = s.high;
    if (KVL_GRAPHIC_COLOR && s.colour_count > 0) {
        s.level_count = s.given_count;
        if (s.explicit_levels && s.level_count >= 1)
            std::copy(s.given, s.given + s.level_count, s.levels);
        else
            even_levels(low, high, s.level_count);
    } else {
        const int* table;
        int start = 0;
        if (Text_Flag(0x0400)) {
            table = table_symmetric;
            // The range is widened around zero: -20 to 50 becomes -50 to 50. Only the local copies
            // change, so a rebuild starts from the values read.
            const float m = std::max(std::fabs(low), std::fabs(high));
            low = -m, high = m;
        } else {
            table = Text_Flag(0x0004) ? table_a : table_b;
        }
        if (s.explicit_levels) {
            // Ten levels make eleven classes, the number of entries filled in fills.
            s.level_count = std::min(s.given_count, 10);
            std::copy(s.given, s.given + s.level_count, s.levels);
        } else {
            s.level_count = 10;
            even_levels(low, high, 10);
        }
        if (table != table_symmetric) {
            const int n = s.level_count;
            const float step = std::fabs(n > 1 ? (s.high - s.low) / float(n - 1) : (s.high - s.low) * 0.5f);
            // Picks the half of the table by sign. With a step of 10, -90 to 0 starts at 0 and 0
            // to 90 at 10; a mixed range such as -30 to 60 starts at 10 because 30 is at most 1.5
            // times 60.
            if (s.high <= step) start = 0;
            else if (s.low >= -step) start = 10;
            else start = std::fabs(s.low) <= 1.5f * std::fabs(s.high) ? 10 : 0;
        }
        for (int i = 0; i < 11; ++i) s.fills[i] = table[start + i];
    }
    // Levels that only rounding keeps from zero are zero.
    const int n = s.level_count;
    const float factor = n > 1 ? 1.0f / float(n - 1) : 0.5f;
    // About a millionth of one step: for a largest value of 90 and 10 levels this is 0.00001.
    const float tiny = factor * std::max(std::fabs(low), std::fabs(high)) * 1e-6f;
    for (int k = 0; k < n; ++k)
        if (std::fabs(s.levels[k]) < tiny) s.levels[k] = 0;
    s.classes = n + 1;
}

int Read_Contour_Levels(FILE* f, int kind, int skip) {
    KVL_CONTOUR_SCALE& s = KVL_CONTOUR;
    float values[KVL_CONTOUR_LEVELS];
    int count = 0;
    float low, high;
    if (kind == 1) {
        int n;
        if (std::fscanf(f, " %d", &n) != 1) return 1;
        // Surplus values are read and dropped so the file stands behind the list; a broken list
        // keeps the values read so far. They are not sorted here and must rise.
        for (int i = 0; i < n; ++i) {
            float v;
            if (std::fscanf(f, " %f", &v) != 1) break;
            if (count < KVL_CONTOUR_LEVELS) values[count++] = v;
        }
        low = count > 0 ? values[0] : RESET_LOW;
        high = count > 0 ? values[count - 1] : RESET_HIGH;
    } else {
        if (std::fscanf(f, " %f %f", &low, &high) != 2) return 1;
        count = 10;
    }
    // Skipping happens after reading, so the file position is right while the scale stays as it
    // was.
    if (skip) return 1;
    s.low = low, s.high = high;
    s.given_count = count;
    if (kind == 1) {
        std::copy(values, values + count, s.given);
        s.explicit_levels = 1;
    } else {
        s.explicit_levels = 0;
    }
    Build_Contour_Scale();
    return 1;
}

int Read_Contour_Colours(FILE* f, int kind, int skip) {
    int list[KVL_CONTOUR_COLOURS][3];
    int count = 0;
    if (kind == 3) {
        int n;
        if (std::fscanf(f, " %d", &n) != 1) return 1;
        for (int i = 0; i < n; ++i) {
            int c[3];
            if (std::fscanf(f, " %d %d %d", &c[0], &c[1], &c[2]) != 3) break;
            if (count < KVL_CONTOUR_COLOURS) {
                for (int j = 0; j < 3; ++j) list[count][j] = std::clamp(c[j], 0, 255);
                ++count;
            }
        }
    }
    if (skip) return 1;
    // A kind other than 1 to 3 empties the list, which turns even a colour device to patterns.
    if (kind == 1) set_colours(default_colours, 6);
    else if (kind == 2) set_colours(two_colours, 2);
    else if (kind == 3) set_colours(list, count);
    else KVL_CONTOUR.colour_count = 0;
    Build_Contour_Scale();
    return 1;
}

void Contour_Class_Colour(int i, int classes, int* red, int* green, int* blue) {
    const KVL_CONTOUR_SCALE& s = KVL_CONTOUR;
    const int k = s.colour_count;
    if (k <= 0) {
        *red = *green = *blue = 0;
        return;
    }
    if (k == 1) {
        *red = s.colours[0][0], *green = s.colours[0][1], *blue = s.colours[0][2];
        return;
    }
    // Classes spread evenly over the list: class 3 of 11 with 6 colours gives t = 1.5, halfway
    // between colours 1 and 2, so greens of 150 and 239 become 194.
    double t = classes < 2 ? 0.5 : double(i) / double(classes - 1);
    t *= double(k - 1);
    // The last class has t = k - 1; held to k - 2 with w = 1 it takes the last colour without
    // reading past the list.
    int a = std::clamp(int(t), 0, k - 2);
    const double w = t - a;
    int* out[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c)
        *out[c] = int(s.colours[a][c] + (s.colours[a + 1][c] - s.colours[a][c]) * w);
}

int Contour_Class_Fill(KVL_RASTER* r, int i, int colour) {
    const KVL_CONTOUR_SCALE& s = KVL_CONTOUR;
    if (colour && s.colour_count > 0) {
        int red, green, blue;
        Contour_Class_Colour(i, s.classes, &red, &green, &blue);
        // Changes the raster's foreground colour as a side effect; callers set it back to black
        // when done.
        Raster_Set_Fg_Color(r, red, green, blue);
        // Solid, so that the class colour fills the whole band (pattern 64
        // of this table is a grid).
        return 55;
    }
    return s.fills[std::clamp(i, 0, 10)];
}

namespace {

struct Corner {
    double x, y, v;
};

// The point on the edge a-b where the value is `level`.
Corner crossing(const Corner& a, const Corner& b, double level) {
    // Equal values would divide by zero; they give corner a.
    const double t = b.v == a.v ? 0 : (level - a.v) / (b.v - a.v);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, level};
}

void fill_band(const Corner* p, int n, int pattern, KVL_RASTER* r) {
    int xs[5], ys[5];
    for (int i = 0; i < n; ++i) xs[i] = Clamp_Coord_Float(p[i].x), ys[i] = Clamp_Coord_Float(p[i].y);
    if (n == 3) Fill_Triangle_On_Page(xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], pattern, r);
    else if (n == 4) {
        // Split along the diagonal from corner 0 to 2, which needs the corners in order around the
        // band.
        Fill_Triangle_On_Page(xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], pattern, r);
        Fill_Triangle_On_Page(xs[2], ys[2], xs[3], ys[3], xs[0], ys[0], pattern, r);
    } else {
        Fill_Polygon(n, pattern, xs, ys, r);
    }
}

} // namespace

void Fill_Contour_Triangle(const float* c1, const float* c2, const float* c3, KVL_RASTER* r) {
    if (!KVL_PAGE_OUTPUT || !r) return;
    const KVL_CONTOUR_SCALE& s = KVL_CONTOUR;
    Corner c[3] = {{c1[0], c1[1], c1[2]}, {c2[0], c2[1], c2[2]}, {c3[0], c3[1], c3[2]}};
    std::sort(c, c + 3, [](const Corner& a, const Corner& b) { return a.v < b.v; });
    for (Corner& p : c) p.x = Block_Map_X(float(p.x)), p.y = Block_Map_Y(float(p.y));
    const Corner &lo = c[0], &mid = c[1], &hi = c[2];
    const int n = s.level_count;
    // k counts the levels at or below the lowest corner, which is its class: with levels 0, 10, 20
    // a value of 10 gives class 2.
    int k = 0;
    while (k < n && s.levels[k] <= lo.v) ++k;
    const bool colour = KVL_GRAPHIC_COLOR != 0;
    if (k == n || hi.v <= s.levels[k]) {
        const int pattern = Contour_Class_Fill(r, k, colour);
        const Corner band[3] = {lo, mid, hi};
        fill_band(band, 3, pattern, r);
        if (colour) Raster_Set_Fg_Color(r, 0, 0, 0);
        return;
    }
    // Bands from the low corner upwards: each holds the previous cut, the
    // middle corner when the band passes it, and the next cut.
    Corner prev_long = lo, prev_short = lo; // cuts on the long and short edge
    bool at_low = true, middle_done = false;
    std::vector<std::pair<Corner, Corner>> isolines;
    // Levels 10 and 20 with corners 5, 12 and 25 give three bands: a triangle up to 10, a
    // five-cornered band that takes in the middle corner at 12, and a triangle from the cuts at 20
    // to the top.
    for (int level = k;; ++level) {
        const bool last = level >= n || hi.v <= s.levels[level];
        Corner band[5];
        int m = 0;
        band[m++] = prev_long;
        if (!at_low) band[m++] = prev_short;
        Corner next_long = hi, next_short = hi;
        if (!last) {
            const double v = s.levels[level];
            next_long = crossing(lo, hi, v);
            next_short = v < mid.v ? crossing(lo, mid, v) : crossing(mid, hi, v);
            // The middle corner goes in between the two short-edge cuts, keeping the order around
            // the outline.
            if (!middle_done && v >= mid.v) band[m++] = mid, middle_done = true;
            band[m++] = next_short;
            band[m++] = next_long;
        } else {
            if (!middle_done) band[m++] = mid;
            band[m++] = hi;
        }
        fill_band(band, m, Contour_Class_Fill(r, level, colour), r);
        if (last) break;
        isolines.push_back({next_long, next_short});
        prev_long = next_long, prev_short = next_short, at_low = false;
    }
    if (colour) Raster_Set_Fg_Color(r, 0, 0, 0);
    // Drawn after the last band, as a later fill would cover the lines, and after the colour is
    // black again.
    if (Text_Flag(0x0008))
        for (const auto& [a, b] : isolines)
            Raster_Draw_Thick_Line(Clamp_Coord_Float(a.x), Clamp_Coord_Float(a.y), Clamp_Coord_Float(b.x),
                                   Clamp_Coord_Float(b.y), 1, 1, r);
}

void Draw_Contour_Legend(int least_height) {
    const KVL_CONTOUR_SCALE& s = KVL_CONTOUR;
    const BITFONT* font = KVL_FONT_SMALL;
    const int n = s.level_count;
    char first[32] = "", last[32] = "";
    if (n > 0) {
        // The blank in the format reserves the sign's place, so positive and negative labels line
        // up.
        std::snprintf(first, sizeof first, "% .3G", double(s.levels[0]));
        std::snprintf(last, sizeof last, "% .3G", double(s.levels[n - 1]));
    }
    int top, bottom;
    const int text = font ? std::max(Text_Width(font, nullptr, first, int(std::strlen(first)), 0, &top, &bottom),
                                     Text_Width(font, nullptr, last, int(std::strlen(last)), 0, &top, &bottom))
                          : 0;
    const int H20 = Scale_To_Device_X(20), H70 = Scale_To_Device_X(70), H15 = Scale_To_Device_X(15);
    const int V35 = Scale_To_Device_Y(35), V10 = Scale_To_Device_Y(10);
    const int width = std::max(H20 + text + H70 + H15, Scale_To_Device_X(300));
    // Room for n + 1 fields, with half a field above and below.
    const int height = std::max(n > 0 ? V35 * (n + 2) : V35, least_height);
    KVL_RASTER* r = Raster_Create_Page(width, height);
    if (!r) return;

    int block = KVL_MAPPING.width + Scale_To_Device_X(50);
    const bool side = Text_Flag(KVL_FLAG_SIDE_BY_SIDE) != 0;
    if (!side && KVL_USABLE_WIDTH - Scale_To_Device_X(310) - block > Scale_To_Device_X(50))
        block += Scale_To_Device_X(50);
    int column = block / 8;
    // The row column already lies behind the picture and its reserve, so the legend counts back
    // from it.
    if (side && KVL_ROW_COLUMN > 0) column = KVL_ROW_COLUMN - Scale_To_Device_X(350) / 8;
    const int y = KVL_LAST_GRAPHIC_Y + (Text_Flag(0x40) ? Scale_To_Device_Y(58) : 0);

    const bool colour = KVL_GRAPHIC_COLOR != 0;
    const int x0 = H20, x1 = H20 + H70 - 1;
    for (int i = 0; i <= n; ++i) {
        // With V35 = 35 field 0 covers rows 17 to 51 and field 1 starts at 52. Level i is written
        // at the foot of field i, its upper limit; the last field has none.
        const int y0 = V35 / 2 + i * V35, y1 = y0 + V35 - 1;
        Raster_Fill_Rect(x0, y0, x1, y1, Contour_Class_Fill(r, i, colour), r);
        if (colour) Raster_Set_Fg_Color(r, 0, 0, 0);
        Raster_Draw_Thick_Line(x0, y0, x1, y0, 1, 1, r);
        Raster_Draw_Thick_Line(x0, y1, x1, y1, 1, 1, r);
        Raster_Draw_Thick_Line(x0, y0, x0, y1, 1, 1, r);
        Raster_Draw_Thick_Line(x1, y0, x1, y1, 1, 1, r);
        if (i < n && font) {
            char level[32];
            const int len = std::snprintf(level, sizeof level, "% .3G", double(s.levels[i]));
            Raster_Draw_Text(font, nullptr, x1 + 1 + H15, y1 + V10, level, len, r, 0);
        }
    }
    Add_Placed_Block(r, KVL_LEFT_COLUMN + column, y, 0, nullptr);
}
