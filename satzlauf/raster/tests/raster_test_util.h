// Shared helpers of the raster engine tests.
#pragma once
#include "kvlraster/block.h"
#include "kvlraster/draw.h"
#include "kvlraster/raster.h"
#include "kvlraster/state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

struct RasterFree {
    void operator()(KVL_RASTER* r) const
    {
        if (r)
            r->protection = KVL_UNPROTECTED;
        Raster_Free(r);
    }
};
using RasterPtr = std::unique_ptr<KVL_RASTER, RasterFree>;

inline RasterPtr make_raster(int w, int h, int depth = 1)
{
    RasterPtr r(Raster_Create_Page(w, h));
    if (r && depth != 1)
        Raster_Set_Depth(r.get(), depth);
    return r;
}

inline bool bit(const KVL_RASTER* r, int x, int y)
{
    return (r->origin[(long long)y * r->stride + x / 8] & (0x80 >> (x % 8))) != 0;
}

// 0xRRGGBB of a colour pixel.
inline uint32_t rgb(const KVL_RASTER* r, int x, int y)
{
    const unsigned char* p = r->origin + (long long)y * r->stride + (long long)x * (r->depth / 8);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Ink in any depth: a set bit, or a pixel that is not white.
inline bool ink(const KVL_RASTER* r, int x, int y)
{
    return r->depth == 1 ? bit(r, x, y) : rgb(r, x, y) != 0xFFFFFF;
}

inline std::set<std::pair<int, int>> ink_points(const KVL_RASTER* r)
{
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x)
            if (ink(r, x, y))
                s.insert({x, y});
    return s;
}

// Paints a colour raster white (a fresh colour raster is zero: black).
inline void paint_white(KVL_RASTER* r)
{
    for (int y = 0; y < r->height; ++y) {
        unsigned char* row = r->origin + (long long)y * r->stride;
        for (int x = 0; x < r->width; ++x) {
            unsigned char* p = row + (long long)x * (r->depth / 8);
            p[0] = p[1] = p[2] = 255;
            if (r->depth == 32)
                p[3] = 0;
        }
    }
}

// A colour raster of that depth, white.
inline RasterPtr white_raster(int w, int h, int depth)
{
    RasterPtr r = make_raster(w, h, 1);
    Raster_Set_Depth(r.get(), depth); // paper becomes white
    return r;
}

// Resets the run state the drawing reads, before and after each test.
class RunState {
public:
    RunState() { reset(); }
    ~RunState() { reset(); }
    static void reset()
    {
        KVL_PAGE_OUTPUT = 1;
        KVL_FILL_TRANSPARENT = 0;
        KVL_FILL_OPAQUE = 0;
        KVL_OPEN_BLOCK_DEPTH = 0;
        KVL_COLOR_OUTPUT = 1;
        Raster_Set_Alloc_Hook(nullptr);
        Raster_Memory_Message_Reset();
    }
};

// Allocation hook that lets `budget` allocations through, then fails.
struct FailAfter {
    static int& budget()
    {
        static int b = 0;
        return b;
    }
    static int& failures()
    {
        static int f = 0;
        return f;
    }
    static void* hook(size_t n, size_t size)
    {
        if (budget() <= 0) {
            ++failures();
            return nullptr;
        }
        --budget();
        return calloc(n, size);
    }
    explicit FailAfter(int n)
    {
        budget() = n;
        failures() = 0;
        Raster_Set_Alloc_Hook(&FailAfter::hook);
    }
    ~FailAfter() { Raster_Set_Alloc_Hook(nullptr); }
};
