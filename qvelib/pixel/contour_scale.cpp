// Contour scales: five band scales and five line scales, the crossing table
// of the contour lines, and the colour steps of the bands.
#include "tri_int.h"
#include "qvestdio.h"

#include <cstring>

namespace {

// Keeps ten scales, five for bands and five for lines, each with its own copy of levels and
// colours. The setters check their arguments, the 16-bit forms first widening colours into one
// shared scratch block, and fill_scale then stores the data. When storing fails, the scale falls
// back to its start state, so a half-filled one is never left behind. Get_Contour_Scale hands out
// a scale and Contour_Step turns a band number and a pixel row into colours and a dither pattern.
// Setting a line scale also grows the crossing table.
constexpr unsigned SCALES = 5;

// The counts already say one colour, but colors stays null: the struct is returned by value, so a
// pointer to its own single_color can only be set once it is in place.
PX_CONTOUR_SCALE make_band_start() {
    PX_CONTOUR_SCALE s{};
    s.tolerance = 1e-10f;
    s.color_count = 1;
    s.step_count = 1;
    return s;
}
PX_CONTOUR_SCALE make_line_start() {
    PX_CONTOUR_SCALE s{};
    s.tolerance = 1e-10f;
    return s;
}

PX_CONTOUR_SCALE g_band[SCALES] = {make_band_start(), make_band_start(), make_band_start(),
                                   make_band_start(), make_band_start()};
PX_CONTOUR_SCALE g_line[SCALES] = {make_line_start(), make_line_start(), make_line_start(),
                                   make_line_start(), make_line_start()};

// 16-bit colours widened for pxSCnt and pxSCnL; grows, never shrinks.
int* g_scratch = nullptr;
int g_scratch_cap = 0;

void* mem_alloc(size_t bytes) { return QVEMemMalloc(__FILE__, __LINE__, "contour scale", bytes); }
void mem_free(void* block) { QVEMemFree(__FILE__, __LINE__, "contour scale", block); }

// Leaves the counts as they were, so callers must overwrite the whole struct next. A colors
// pointer into the struct itself was never allocated and must not be freed.
void release_blocks(PX_CONTOUR_SCALE* s) {
    if (s->levels) mem_free(s->levels);
    if (s->colors && s->colors != &s->single_color) mem_free(s->colors);
    s->levels = nullptr;
    s->colors = nullptr;
    s->level_cap = s->color_cap = 0;
}

// The band scale's start state with one colour.
void reset_band(PX_CONTOUR_SCALE* s, int color) {
    release_blocks(s);
    *s = make_band_start();
    s->single_color = color;
    s->colors = &s->single_color;
}

void empty_line(PX_CONTOUR_SCALE* s) {
    release_blocks(s);
    *s = make_line_start();
}

// A block of at least `count` elements: the present one while it fits.
template <class T> bool ensure_block(T*& block, int& cap, int count, bool owned) {
    if (owned && block && cap >= count) return true;
    // Old contents are not carried over, since the caller rewrites the block. Pointer and capacity
    // are cleared before allocating, so a failure leaves nothing dangling.
    if (owned && block) mem_free(block);
    block = nullptr;
    cap = 0;
    T* fresh = static_cast<T*>(mem_alloc(size_t(count) * sizeof(T)));
    if (!fresh) return false;
    block = fresh;
    cap = count;
    return true;
}

// Copies levels and colours and sets counts, mode and tolerance. False when a
// block cannot be had.
bool fill_scale(PX_CONTOUR_SCALE* s, int n, const float* levels, int nc, const int* colors,
                int flags) {
    const int mode = flags & 0xFF;
    if (!ensure_block(s->levels, s->level_cap, n, true)) return false;
    bool owned = s->colors && s->colors != &s->single_color;
    // Drops the pointer to single_color, which ensure_block must not reuse or free.
    if (!owned) s->colors = nullptr;
    if (nc > 0 && !ensure_block(s->colors, s->color_cap, nc, owned)) return false;
    if (flags & 0x100) {
        // With this flag the caller passes just two floats, start and spacing: {10, 2.5} with n =
        // 4 gives 10, 12.5, 15, 17.5.
        const float first = levels[0], dist = levels[1];
        for (int i = 0; i < n; ++i) s->levels[i] = first + float(i) * dist;
    } else {
        std::memcpy(s->levels, levels, size_t(n) * sizeof(float));
    }
    if (nc > 0) std::memcpy(s->colors, colors, size_t(nc) * sizeof(int));
    s->level_count = n;
    s->color_count = nc;
    // Between two neighbouring colours lie `mode` mixed steps: 3 colours in mode 3 give 4 * 2 + 1
    // = 9 steps, in mode 0 just 3.
    s->step_count = nc > 0 ? (mode + 1) * (nc - 1) + 1 : 0;
    s->mode = mode;
    float smallest = 0;
    for (int i = 1; i < n; ++i) {
        float d = s->levels[i] - s->levels[i - 1];
        if (i == 1 || d < smallest) smallest = d;
    }
    // One ten-thousandth of the smallest gap: levels 0, 10, 15 give 0.0005. Equal or falling
    // levels, or a single one, get the fixed value.
    s->tolerance = (n >= 2 && smallest > 0) ? float(smallest * 0.0001) : 1e-10f;
    return true;
}

bool widen(int nc, const int16_t* colors) {
    if (nc > g_scratch_cap) {
        // The result goes to a local first, so on failure g_scratch and its capacity still belong
        // together.
        void* grown = QVEMemRealloc(__FILE__, __LINE__, "contour colours", g_scratch,
                                    size_t(nc) * sizeof(int));
        if (!grown) return false;
        g_scratch = static_cast<int*>(grown);
        g_scratch_cap = nc;
    }
    for (int i = 0; i < nc; ++i) g_scratch[i] = colors[i];
    return true;
}

} // namespace

// The crossing table of the contour lines: three rows (one per triangle
// edge), each as long as the largest level count of a line scale so far.
CONTOUR_CROSSING* Contour_Crossings[3] = {nullptr, nullptr, nullptr};
int Contour_Crossing_Cap = 0;

static bool ensure_crossings(int n) {
    if (n <= Contour_Crossing_Cap) return true;
    // All three new rows must exist before an old one is freed, so a failure leaves the table and
    // its capacity unchanged.
    CONTOUR_CROSSING* rows[3] = {nullptr, nullptr, nullptr};
    for (auto& r : rows) {
        r = static_cast<CONTOUR_CROSSING*>(mem_alloc(size_t(n) * sizeof(CONTOUR_CROSSING)));
        if (!r) {
            for (auto* f : rows)
                if (f) mem_free(f);
            return false;
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (Contour_Crossings[k]) mem_free(Contour_Crossings[k]);
        Contour_Crossings[k] = rows[k];
    }
    Contour_Crossing_Cap = n;
    return true;
}

// Kind 0 means bands and any other value lines. The result points into the static tables, so a
// later setter call changes what it shows.
const PX_CONTOUR_SCALE* Get_Contour_Scale(int kind, unsigned scale) {
    if (scale >= SCALES) return nullptr;
    PX_CONTOUR_SCALE* s = kind == 0 ? &g_band[scale] : &g_line[scale];
    if (kind == 0 && !s->colors) s->colors = &s->single_color; // start state
    return s;
}

int pxSCnt4(unsigned scale, int n, const float* levels, int nc, const int* colors, int flags) {
    const int mode = flags & 0xFF;
    // Bad arguments leave the scale as it was; only a failed allocation further down resets it to
    // the first colour.
    if (n < 0 || nc <= 0 || scale >= SCALES || mode > 3 || !colors) return -1;
    if (n > 0 && !levels) return -1;
    PX_CONTOUR_SCALE* s = &g_band[scale];
    if (n == 0) {
        reset_band(s, colors[0]);
        return 0;
    }
    if (!fill_scale(s, n, levels, nc, colors, flags)) {
        reset_band(s, colors[0]);
        return -1;
    }
    return 0;
}

int pxSCnt(unsigned scale, int n, const float* levels, int nc, const int16_t* colors, int flags) {
    if (nc <= 0 || !colors) return -1;
    if (!widen(nc, colors)) return -1;
    return pxSCnt4(scale, n, levels, nc, g_scratch, flags);
}

int pxSCnL4(unsigned scale, int n, const float* levels, int nc, const int* colors, int flags) {
    const int mode = flags & 0xFF;
    if (n < 0 || scale >= SCALES || mode > 3) return -1;
    if (n > 0 && (nc <= 0 || !levels || !colors)) return -1;
    PX_CONTOUR_SCALE* s = &g_line[scale];
    if (n == 0) {
        empty_line(s);
        return 0;
    }
    // A line scale whose crossings cannot be stored is emptied, so no scale holds more levels than
    // the table rows have room for.
    if (!fill_scale(s, n, levels, nc, colors, flags) || !ensure_crossings(n)) {
        empty_line(s);
        return -1;
    }
    return 0;
}

int pxSCnL(unsigned scale, int n, const float* levels, int nc, const int16_t* colors, int flags) {
    // Without colours the line scale decides (only emptying needs none).
    if (nc <= 0 || !colors) return pxSCnL4(scale, n, levels, nc, nullptr, flags);
    if (!widen(nc, colors)) return -1;
    return pxSCnL4(scale, n, levels, nc, g_scratch, flags);
}

bool Contour_Step(const PX_CONTOUR_SCALE* s, int band, int64_t y, int* c0, int* c1, int* bits) {
    const int* col = s->colors;
    // Bands past the last step start over. The highest r is a multiple of mode + 1 and so a plain
    // colour, which keeps the index q + 1 of the mixed steps inside the table. In mode 3 with 3
    // colours, band 10 gives r = 1, a mix of colours 0 and 1.
    const int r = s->step_count > 0 ? band % s->step_count : 0;
    const bool even = (y & 1) == 0;
    switch (s->mode) {
    default:
        *c0 = col[r];
        return true;
    case 1:
        if (r % 2 == 0) {
            *c0 = col[r / 2];
            return true;
        }
        *c0 = col[r / 2], *c1 = col[r / 2 + 1];
        *bits = even ? 0xAA : 0x55;
        return false;
    case 2: {
        // Three of eight bits are set in each row, shifted over four rows; the second mixed step
        // swaps the colours instead of using another pattern.
        static const int pattern[4] = {0x25, 0x4A, 0xA4, 0x52};
        const int q = r / 3;
        if (r % 3 == 0) {
            *c0 = col[q];
            return true;
        }
        *c0 = col[q], *c1 = col[q + 1];
        if (r % 3 == 2) std::swap(*c0, *c1);
        *bits = pattern[y & 3];
        return false;
    }
    case 3: {
        const int q = r / 4;
        switch (r % 4) {
        case 0:
            *c0 = col[q];
            return true;
        case 1:
            *c0 = col[q], *c1 = col[q + 1], *bits = even ? 0x88 : 0x22;
            return false;
        case 2:
            *c0 = col[q], *c1 = col[q + 1], *bits = even ? 0xAA : 0x55;
            return false;
        default:
            *c0 = col[q + 1], *c1 = col[q], *bits = even ? 0x88 : 0x22;
            return false;
        }
    }
    }
}
