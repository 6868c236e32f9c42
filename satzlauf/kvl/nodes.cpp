// The node table of mesh plots (LOADNODES), the node and element net
// drawn from it (SHOWNET), and the position plan (SHOWPOS).
#include "kvl/graphic.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/draw.h"
#include "kvlraster/shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Holds a table of node coordinates and draws two kinds of picture from the list being read: nets
// whose elements name nodes by number, and plans whose positions carry their own coordinates.
// Load_Nodes replaces the table, and SHOWNET_Handler turns node numbers into pixels through
// node_point. SHOWPOS_Handler does without the table and hands each position record to
// plan_position. Both handlers change the shared block margins before the block header is read and
// put them back at the end. node_x and node_y grow in step, so a number valid for one is valid for
// the other.
std::vector<float> node_x, node_y;

bool read_int(int* v) { return KVL_CURRENT_FILE && std::fscanf(KVL_CURRENT_FILE, " %d", v) == 1; }

// The mapped point of a node; false for a number outside the table.
bool node_point(int n, int* px, int* py) {
    if (!Node_Point_Valid(n)) return false;
    *px = Block_Map_X(node_x[size_t(n)]);
    *py = Block_Map_Y(node_y[size_t(n)]);
    return true;
}

void pixel_line(int x1, int y1, int x2, int y2, KVL_RASTER* r) { Raster_Draw_Thick_Line(x1, y1, x2, y2, 1, 1, r); }

// The inner margins of nets and plans, grown for the ruler frame.
void set_plan_margins() {
    KVL_BLOCK_MARGIN_X = Scale_To_Device_X(50);
    KVL_BLOCK_MARGIN_Y = Scale_To_Device_Y(50);
    if (Text_Flag(0x40)) {
        KVL_BLOCK_MARGIN_X += Scale_To_Device_Y(58);
        KVL_BLOCK_MARGIN_Y += Scale_To_Device_Y(58);
    }
}

} // namespace

int Node_Count() { return int(node_x.size()); }
int Node_Point_Valid(int n) { return n >= 0 && size_t(n) < node_x.size(); }
// Outside the table the result is 0, which is also a possible coordinate; a caller that must tell
// them apart asks Node_Point_Valid first.
float Node_X(int n) { return Node_Point_Valid(n) ? node_x[size_t(n)] : 0.0f; }
float Node_Y(int n) { return Node_Point_Valid(n) ? node_y[size_t(n)] : 0.0f; }

void Load_Nodes() {
    // Swapping with an empty vector also gives the memory back. The old table is gone even when
    // the count that follows is missing or not positive.
    std::vector<float>().swap(node_x);
    std::vector<float>().swap(node_y);
    int n;
    if (!read_int(&n) || n <= 0) return;
    // The table grows with the pairs read: a count alone never sizes it.
    for (int i = 0; i < n; ++i) {
        float x, y;
        // A bad pair ends the table but keeps the pairs before it: a count of 5 with three
        // readable pairs leaves nodes 0 to 2.
        if (std::fscanf(KVL_CURRENT_FILE, " %f %f", &x, &y) != 2) break;
        node_x.push_back(x);
        node_y.push_back(y);
    }
}

void SHOWNET_Handler() {
    if (!KVL_GRAPHICS_SWITCH) return;
    const int saved_x = KVL_BLOCK_MARGIN_X, saved_y = KVL_BLOCK_MARGIN_Y;
    set_plan_margins();
    KVL_RASTER* r = Read_Graphic_Block_Header(0, 0);
    if (r) {
        int k, first;
        // k is tested last, so the record that ends the net has its second number read as well; "0
        // 0" is used up whole.
        while (read_int(&k) && read_int(&first) && k >= 1) {
            int x0 = 0, y0 = 0;
            const bool ok = node_point(first, &x0, &y0);
            if (k == 1) {
                if (ok) Draw_Node_Marker(x0, y0, r);
                continue;
            }
            if (k == 2) {
                int second = -1, x1, y1;
                // The second number is read even when the first node is unknown, so that the next
                // record starts in the right place. If it cannot be read, -1 stays and node_point
                // refuses it.
                read_int(&second);
                // A bar is 25 thin lines, shifted by -2 to 2 pixels both ways, which gives a
                // stroke about five pixels wide.
                if (ok && node_point(second, &x1, &y1))
                    for (int dx = -2; dx <= 2; ++dx)
                        for (int dy = -2; dy <= 2; ++dy) pixel_line(x0 + dx, y0 + dy, x1 + dx, y1 + dy, r);
                continue;
            }
            // An element with a node outside the table is left out whole;
            // one whose node numbers run out ends with the records, so that
            // a count far beyond them does not go on reading nothing.
            std::vector<int> xs = {x0}, ys = {y0};
            bool all = ok;
            for (int i = 1; i < k; ++i) {
                int node = -1, x, y;
                if (!read_int(&node)) {
                    all = false;
                    break;
                }
                if (!node_point(node, &x, &y)) {
                    all = false;
                    // The remaining numbers of the element still have to be read, or they would be
                    // taken for the next record.
                    continue;
                }
                xs.push_back(x), ys.push_back(y);
            }
            if (!all) continue;
            // An element of four nodes gets three lines here; the line after the loop closes it
            // from the last node to the first.
            for (size_t i = 1; i < xs.size(); ++i) pixel_line(xs[i - 1], ys[i - 1], xs[i], ys[i], r);
            pixel_line(xs.back(), ys.back(), xs[0], ys[0], r);
        }
        if (Text_Flag(0x40)) Draw_Ruler_Frame(r);
    }
    KVL_BLOCK_MARGIN_X = saved_x;
    KVL_BLOCK_MARGIN_Y = saved_y;
}

// ---- SHOWPOS ----------------------------------------------------------------------

namespace {

struct PlanPoint {
    int x, y; // raster pixels, 32 bits
    // 1 for a point given in the record, 0 for the points in between that approximate an arc.
    int vertex;
};

const int AREA_PATTERNS[11] = {2, 3, 4, 34, 35, 36, 37, 43, 44, 45, 46};

// Appends a point and adds its distance from the last one to *length, cut to whole pixels at each
// step. The list must already hold a point.
void add_point(std::vector<PlanPoint>& points, int x, int y, int vertex, long* length) {
    const PlanPoint& p = points.back();
    *length = long(double(*length) + std::hypot(double(x) - p.x, double(y) - p.y));
    points.push_back({x, y, vertex});
}

// One position record after its segment count; false when a field cannot
// be read (the records end there).
bool plan_position(int n, int* filled, KVL_RASTER* r) {
    int number, closed;
    float x0, y0;
    if (!read_int(&number) || !read_int(&closed) || std::fscanf(KVL_CURRENT_FILE, " %f %f", &x0, &y0) != 2)
        return false;
    // All segments are collected before anything is drawn, so a record that breaks off leaves no
    // partial figure.
    std::vector<PlanPoint> points = {{Block_Map_X(x0), Block_Map_Y(y0), 1}};
    long length = 0;
    // Gets one entry for each entry of points; the label search below uses the same index for
    // both.
    std::vector<long> lengths = {0}; // running length at each point
    float px = x0, py = y0;
    for (int i = 0; i < n; ++i) {
        float x, y, h;
        if (std::fscanf(KVL_CURRENT_FILE, " %f %f %f", &x, &y, &h) != 3) return false;
        if (h == 0) {
            add_point(points, Block_Map_X(x), Block_Map_Y(y), 1, &length);
            lengths.push_back(length);
        } else if (x != px || y != py) {
            KVL_ARC arc;
            Arc_Geometry(px, py, x, y, h, &arc);
            const long double radius = std::fabs(arc.radius);
            for (int j = 1; j <= arc.steps; ++j) {
                // j starts at 1 because the arc's start is already in the list. With four steps
                // the points lie at a quarter, half, three quarters and all of the sweep.
                const long double a = arc.start + j * arc.sweep / arc.steps;
                add_point(points, Block_Map_X(float(arc.cx + radius * std::cos(a))),
                          Block_Map_Y(float(arc.cy + radius * std::sin(a))), j == arc.steps, &length);
                lengths.push_back(length);
            }
        }
        // The arc geometry works on the coordinates of the list, so the end point is kept
        // unmapped.
        px = x, py = y;
    }
    const bool area = closed != 0;
    if (area && !Text_Flag(0x20) && points.size() >= 3) {
        std::vector<int> xs, ys;
        // The last point is left out of the fill, which takes it as the return to the start; four
        // points give a triangle.
        for (size_t i = 0; i + 1 < points.size(); ++i) xs.push_back(points[i].x), ys.push_back(points[i].y);
        // The patterns go round: the twelfth numbered area gets the first pattern again. Areas
        // numbered below 1 take pattern 0 and do not move the count on.
        const int pattern = number >= 1 ? AREA_PATTERNS[(*filled)++ % 11] : 0;
        if (xs.size() >= 3) Fill_Polygon(int(xs.size()), pattern, xs.data(), ys.data(), r);
    }
    // Areas get an outline of 2 by 2 shifted lines, open positions one of 5 by 5.
    const int lo = area ? 0 : -2, hi = area ? 1 : 2;
    for (size_t i = 1; i < points.size(); ++i) {
        const PlanPoint &a = points[i - 1], &b = points[i];
        for (int dx = lo; dx <= hi; ++dx)
            for (int dy = lo; dy <= hi; ++dy) pixel_line(a.x + dx, a.y + dy, b.x + dx, b.y + dy, r);
        if (!area && b.vertex) {
            Draw_Node_Marker(a.x, a.y, r);
            Draw_Node_Marker(b.x, b.y, r);
        }
    }
    if (number < 1) return true;
    char label[16];
    std::snprintf(label, sizeof label, "%d", number);
    int lx = points[0].x, ly = points[0].y;
    if (area) {
        int x1 = lx, x2 = lx, y1 = ly, y2 = ly;
        for (const PlanPoint& p : points)
            x1 = std::min(x1, p.x), x2 = std::max(x2, p.x), y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
        // The label of an area goes to the middle of its bounding box: x from 100 to 300 gives
        // 200.
        lx = int((long(x1) + x2) / 2), ly = int((long(y1) + y2) / 2);
    } else {
        for (size_t i = 1; i < points.size(); ++i)
            if (lengths[i] > length / 2) {
                lx = int((long(points[i - 1].x) + points[i].x) / 2);
                ly = int((long(points[i - 1].y) + points[i].y) / 2);
                break;
            }
    }
    Draw_Framed_Label(lx, ly, KVL_FONT_NORMAL, label, 1, r);
    return true;
}

} // namespace

void SHOWPOS_Handler() {
    if (!KVL_GRAPHICS_SWITCH) return;
    const int saved_x = KVL_BLOCK_MARGIN_X, saved_y = KVL_BLOCK_MARGIN_Y;
    set_plan_margins();
    if (KVL_RASTER* r = Read_Graphic_Block_Header(0, 0)) {
        int n, filled = 0;
        // The count 0 ends the positions by itself, without a second number. The work is done in
        // the condition, and filled carries the pattern count from record to record.
        while (read_int(&n) && n >= 1 && plan_position(n, &filled, r)) {
        }
        if (!Text_Flag(0x20)) {
            int number;
            float x, y;
            // A second list follows the positions: number and place of small labels, ended by a
            // number below 1.
            while (read_int(&number) && number >= 1 && std::fscanf(KVL_CURRENT_FILE, " %f %f", &x, &y) == 2) {
                char label[16];
                std::snprintf(label, sizeof label, "%d", number);
                Draw_Framed_Label(Block_Map_X(x), Block_Map_Y(y), KVL_FONT_TINY, label, 1, r);
            }
        }
        if (Text_Flag(0x40)) Draw_Ruler_Frame(r);
    }
    // Flag 0x20, which suppresses fills and small labels, holds for one plan and is cleared here.
    Unpack_Text_Flags(Pack_Text_Flags() & ~0x20);
    KVL_BLOCK_MARGIN_X = saved_x;
    KVL_BLOCK_MARGIN_Y = saved_y;
}
