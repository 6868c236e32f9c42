// The combined triangle drawers: bands or fill, two grids, three edges and
// three corner dots of one triangle from an option record.
#include "tri_int.h"

#include <cstring>

// Widens the options record field by field, since the two records may hold these fields in
// different types. If either pointer is null, dst stays as it was.
void pxCopyTriEx4Args(const PX_TRI_OPTIONS* src, PX_TRI_OPTIONS4* dst) {
    if (!src || !dst) return;
    dst->flags = src->flags; // unsigned: 0xFFFF stays 65535
    dst->fill_color = src->fill_color;
    dst->band_scale = src->band_scale;
    dst->reserved1 = src->reserved1;
    for (int i = 0; i < 2; ++i) dst->grid_color[i] = src->grid_color[i];
    for (int i = 0; i < 3; ++i) {
        dst->edge_index[i] = src->edge_index[i];
        dst->edge_color[i] = src->edge_color[i];
        dst->dot_corner[i] = src->dot_corner[i];
        dst->dot_color[i] = src->dot_color[i];
        dst->reserved2[i] = src->reserved2[i];
    }
    // Checks only that grid2_step lies equally far from band_val in both records. The block copy
    // below also needs the same order in between: 3 band values, two grids of 3 values and a step
    // each, 3 + 2 * 4 = 11 floats.
    static_assert(offsetof(PX_TRI_OPTIONS, grid2_step) - offsetof(PX_TRI_OPTIONS, band_val) ==
                  offsetof(PX_TRI_OPTIONS4, grid2_step) - offsetof(PX_TRI_OPTIONS4, band_val));
    std::memcpy(dst->band_val, src->band_val, 11 * sizeof(float));
}

// Draws back to front with one shared pen: bands or fill, grids, edges, dots. The foreground
// colour is not restored, so the last one set remains.
int pxTriEx4(int x0, int y0, int x1, int y1, int x2, int y2, const PX_TRI_OPTIONS4* opt) {
    if (!opt || (opt->flags & 0xFFF) == 0) return 0;
    const int flags = opt->flags;
    const int prev = pxBuff(-1);
    TRI_PEN pen;
    // Without graphics mode or with drawing switched off the colours are
    // still set as the elements go, so the caller finds the same state.
    Tri_Pen_Begin(&pen);
    {
        const int xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
        auto corner = [&](int i, float v) { return TRI_CORNER{xs[i], ys[i], v, 0}; };

        // Bands win over the fill, which gets its turn only when the bands flag is off or
        // band_scale is negative. A band_scale of 7 with both flags set finds no scale and draws
        // neither.
        if ((flags & PX_TRI_BANDS) && opt->band_scale >= 0) {
            if (const PX_CONTOUR_SCALE* s = Get_Contour_Scale(0, unsigned(opt->band_scale)))
                Contour_Bands(&pen, s, corner(0, opt->band_val[0]), corner(1, opt->band_val[1]),
                              corner(2, opt->band_val[2]));
        } else if ((flags & PX_TRI_FILL) && opt->fill_color >= 0) {
            pxFgc(opt->fill_color);
            // The pen keeps a resolved pixel value, so it must be refreshed after every pxFgc or
            // it would go on drawing in the previous colour.
            Tri_Pen_Foreground(&pen);
            TRI_CORNER s[3];
            Tri_Sort(corner(0, 0), corner(1, 0), corner(2, 0), s);
            Tri_Fill(&pen, s[0], s[1], s[2]);
        }

        const int grid_bit[2] = {PX_TRI_GRID1, PX_TRI_GRID2};
        const float* grid_val[2] = {opt->grid1_val, opt->grid2_val};
        const float grid_step[2] = {opt->grid1_step, opt->grid2_step};
        for (int g = 0; g < 2; ++g) {
            if (!(flags & grid_bit[g]) || opt->grid_color[g] < 0) continue;
            pxFgc(opt->grid_color[g]);
            Tri_Pen_Foreground(&pen);
            // Tested after the colour change, so a grid with a zero, negative or not-a-number step
            // still leaves its colour set.
            if (grid_step[g] > 0)
                pxTriGrid_Worker(&pen, corner(0, grid_val[g][0]), corner(1, grid_val[g][1]),
                                 corner(2, grid_val[g][2]), grid_step[g]);
        }

        for (int e = 0; e < 3; ++e) {
            const int i = opt->edge_index[e];
            if (!(flags & (PX_TRI_EDGE1 << e)) || opt->edge_color[e] < 0 || i < 0 || i > 2)
                continue;
            pxFgc(opt->edge_color[e]);
            Tri_Pen_Foreground(&pen);
            // Edge i joins corner i to the next one, wrapping round: i = 2 gives j = 0.
            const int j = (i + 1) % 3;
            Tri_Edge_Draw(&pen, xs[i], ys[i], xs[j], ys[j]);
        }

        for (int d = 0; d < 3; ++d) {
            const int i = opt->dot_corner[d];
            if (!(flags & (PX_TRI_DOT1 << d)) || opt->dot_color[d] < 0 || i < 0 || i > 2)
                continue;
            pxFgc(opt->dot_color[d]);
            Tri_Pen_Foreground(&pen);
            Tri_Pen_Dot(&pen, xs[i], ys[i]);
        }
        // Marks one rectangle around everything drawn above.
        Tri_Pen_End(&pen);
    }
    pxBuff(prev);
    return 0;
}

int pxTriEx(int x0, int y0, int x1, int y1, int x2, int y2, const PX_TRI_OPTIONS* opt) {
    if (!opt) return 0;
    PX_TRI_OPTIONS4 wide;
    pxCopyTriEx4Args(opt, &wide);
    return pxTriEx4(x0, y0, x1, y1, x2, y2, &wide);
}
