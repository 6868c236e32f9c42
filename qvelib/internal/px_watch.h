// Watchers of the pixel layer, for the sheets' layout check: told of every
// text drawn (pen, text, direction flags; the current font and viewport are
// those it was drawn with) and of every area painted over as a whole (a
// solid fill, pixels put back) or moved (a view scrolled by moving its
// pixels). All are null unless the check is on, so that the drawing pays
// one test of a pointer.
#pragma once

struct PX_WATCH {
    void (*text)(int x, int y, const char* text, int len, int flags);
    void (*cover)(int x1, int y1, int x2, int y2);
    void (*move)(int x1, int y1, int x2, int y2, int dx, int dy);
};
extern PX_WATCH PX_Watch;
