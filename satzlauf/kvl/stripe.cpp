// #STRIPEGRAFIC: a picture that may run over pages. Stripes of graphic
// records are joined below the picture while they fit; one that does not
// goes to the next page, where the captions are placed again above and
// below it and later stripes join it.
#include "kvl/graphic.h"

#include "kvloutput/geometry.h"
#include "kvlraster/block.h"

#include <cstdio>

namespace {

int V(int n) {
    return Scale_To_Device_X(n);
}

// The placed block holding the raster on the current page, or null.
KVL_PAGE_BLOCK* placed_block_of(const KVL_RASTER* r) {
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next)
        if (b->placed.raster == r) return b;
    return nullptr;
}

// Places the raster at the current position plus its top border and moves
// the position below it by its height and the gap.
void place(KVL_RASTER* r, int column, int gap) {
    Add_Placed_Block(r, column, KVL_CURRENT_Y + r->leading, 0, nullptr);
    KVL_CURRENT_Y += Raster_Outer_Height(r) + gap;
}

// The stripe starts a new page with fresh copies of the captions; false
// when the page end went back to an open block.
bool new_page(KVL_RASTER* stripe, KVL_RASTER* upper, KVL_RASTER* lower) {
    if (Output_Page() != 0) return false;
    const int column = KVL_ROW_COLUMN + KVL_LEFT_COLUMN;
    if (upper) place(upper, column, V(30));
    KVL_LAST_GRAPHIC_Y = KVL_CURRENT_Y + stripe->leading;
    place(stripe, column, V(30));
    if (lower)
        place(lower, column, 2 * V(30));
    else
        KVL_CURRENT_Y += V(30);
    return true;
}

} // namespace

void STRIPEGRAFIC_Handler() {
    if (!KVL_GRAPHICS_SWITCH) return;
    const int saved_x = KVL_BLOCK_MARGIN_X, saved_y = KVL_BLOCK_MARGIN_Y;
    KVL_BLOCK_MARGIN_X = KVL_BLOCK_MARGIN_Y = 0;
    KVL_RASTER* picture = Read_Graphic_Block_Header(0, 0);
    if (picture) {
        FILE* f = KVL_CURRENT_FILE;
        // The page end must not free the captions: each new page places them again.
        KVL_RASTER* upper = KVL_LAST_UPPER_CAPTION;
        KVL_RASTER* lower = KVL_LAST_LOWER_CAPTION;
        if (upper) Raster_Protect(upper);
        if (lower) Raster_Protect(lower);
        Graphic_Record_Loop(f, picture);
        const int width = picture->width;
        for (;;) {
            int h, need;
            const bool both = std::fscanf(f, " %d %d", &h, &need) == 2;
            if (!both || h == 0) break;
            Skip_Line(f);
            KVL_RASTER* stripe = Raster_Create_Page(width, h);
            if (!stripe) {
                // The records are still read; the stripe is left out.
                if (KVL_RASTER* scratch = Raster_Create_Page(1, 1)) {
                    Graphic_Record_Loop(f, scratch);
                    Raster_Free(scratch);
                }
                continue;
            }
            KVL_MAPPING.height = h;
            KVL_MAPPING.hf = float(h);
            Graphic_Record_Loop(f, stripe);
            if (KVL_CURRENT_Y + need <= KVL_BOTTOM_LIMIT) {
                KVL_CURRENT_Y += h;
                Raster_Append_Stripe(picture, stripe);
                if (KVL_PAGE_BLOCK* b = lower ? placed_block_of(lower) : nullptr) b->placed.y += h;
            } else {
                if (!new_page(stripe, upper, lower)) {
                    Raster_Free(stripe);
                    break;
                }
                picture = stripe;
            }
        }
        if (upper) Raster_Unprotect(upper);
        if (lower) Raster_Unprotect(lower);
    }
    KVL_BLOCK_MARGIN_X = saved_x;
    KVL_BLOCK_MARGIN_Y = saved_y;
}
