// The node table of mesh plots (LOADNODES) and the node and element net
// drawn from it (SHOWNET).
#include "kvl/graphic.h"

#include "kvloutput/geometry.h"
#include "kvlraster/draw.h"
#include "kvlraster/shapes.h"

#include <vector>

namespace {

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

} // namespace

int Node_Count() { return int(node_x.size()); }
int Node_Point_Valid(int n) { return n >= 0 && size_t(n) < node_x.size(); }
float Node_X(int n) { return Node_Point_Valid(n) ? node_x[size_t(n)] : 0.0f; }
float Node_Y(int n) { return Node_Point_Valid(n) ? node_y[size_t(n)] : 0.0f; }

void Load_Nodes() {
    std::vector<float>().swap(node_x);
    std::vector<float>().swap(node_y);
    int n;
    if (!read_int(&n) || n <= 0) return;
    // The table grows with the pairs read: a count alone never sizes it.
    for (int i = 0; i < n; ++i) {
        float x, y;
        if (std::fscanf(KVL_CURRENT_FILE, " %f %f", &x, &y) != 2) break;
        node_x.push_back(x);
        node_y.push_back(y);
    }
}

void SHOWNET_Handler() {
    if (!KVL_GRAPHICS_SWITCH) return;
    const int saved_x = KVL_BLOCK_MARGIN_X, saved_y = KVL_BLOCK_MARGIN_Y;
    KVL_BLOCK_MARGIN_X = Scale_To_Device_X(50);
    KVL_BLOCK_MARGIN_Y = Scale_To_Device_Y(50);
    if (Text_Flag(0x40)) {
        KVL_BLOCK_MARGIN_X += Scale_To_Device_Y(58);
        KVL_BLOCK_MARGIN_Y += Scale_To_Device_Y(58);
    }
    KVL_RASTER* r = Read_Graphic_Block_Header(0, 0);
    if (r) {
        int k, first;
        while (read_int(&k) && read_int(&first) && k >= 1) {
            int x0 = 0, y0 = 0;
            const bool ok = node_point(first, &x0, &y0);
            if (k == 1) {
                if (ok) Draw_Node_Marker(x0, y0, r);
                continue;
            }
            if (k == 2) {
                int second = -1, x1, y1;
                read_int(&second);
                if (ok && node_point(second, &x1, &y1))
                    for (int dx = -2; dx <= 2; ++dx)
                        for (int dy = -2; dy <= 2; ++dy) pixel_line(x0 + dx, y0 + dy, x1 + dx, y1 + dy, r);
                continue;
            }
            // An element with a node outside the table is left out whole.
            std::vector<int> xs = {x0}, ys = {y0};
            bool all = ok;
            for (int i = 1; i < k; ++i) {
                int node = -1, x, y;
                if (!read_int(&node) || !node_point(node, &x, &y)) {
                    all = false;
                    continue;
                }
                xs.push_back(x), ys.push_back(y);
            }
            if (!all) continue;
            for (size_t i = 1; i < xs.size(); ++i) pixel_line(xs[i - 1], ys[i - 1], xs[i], ys[i], r);
            pixel_line(xs.back(), ys.back(), xs[0], ys[0], r);
        }
        if (Text_Flag(0x40)) Draw_Ruler_Frame(r);
    }
    KVL_BLOCK_MARGIN_X = saved_x;
    KVL_BLOCK_MARGIN_Y = saved_y;
}
