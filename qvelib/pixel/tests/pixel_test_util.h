// Helpers several pixel-layer test files share: the whole screen as values,
// point sets moved, and the transformations of the rotation tests.
#pragma once
#include "px_test_util.h"
#include "qverot.h"

#include <cstdint>
#include <vector>

// The screen's pixels, row by row.
inline std::vector<uint32_t> screen() {
    std::vector<uint32_t> out;
    for (int y = 0; y < PXScreen.height; ++y)
        out.insert(out.end(), PXScreen.bits + y * PXScreen.stride,
                   PXScreen.bits + y * PXScreen.stride + PXScreen.width);
    return out;
}

// The points moved by (dx, dy).
inline Points shifted(const Points& p, int dx, int dy) {
    Points out;
    for (auto& q : p) out.insert({q.first + dx, q.second + dy});
    return out;
}

inline PX_ROTATION rot(int ux, int uy, int sx, int sy, int flags, float scale = 1) {
    return PX_ROTATION{ux, uy, sx, sy, scale, flags};
}

// The sixteen orientations: quarter turns (0x100 .. 0x400) combined with the
// mirror flags (0x1000, 0x2000).
inline constexpr int kOrientations[] = {0,      0x100,  0x200,  0x400,  0x1000, 0x1100, 0x1200, 0x1400,
                                        0x2000, 0x2100, 0x2200, 0x2400, 0x3000, 0x3100, 0x3200, 0x3400};
