// The window library's vector text drawn into a page raster: its strokes go
// through a line callback into the current target raster for the length of
// one text, and the module's output returns to whatever it was after.
#include "kvl/graphic.h"
#include "kvlraster/state.h"

#include "kvlraster/draw.h"

#include "qvestroke.h"

#include <utility>

namespace {

KVL_RASTER* vector_target = nullptr;

void target_line(int x0, int y0, int x1, int y1) {
    if (!vector_target) return;
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    Raster_Draw_Line(x0, y0, x1, y1, vector_target);
}

// Draws one text into r through the callback; the module's previous output
// (the screen, as a rule) is restored after.
template <class Draw>
int into_raster(KVL_RASTER* r, Draw draw) {
    if (!KVL_PAGE_OUTPUT) return 0;
    PX_STROKE_LINE line;
    PX_STROKE_HOOK begin, end;
    pxQStrokeOutput(&line, &begin, &end);
    vector_target = r;
    pxSetStrokeOutput(target_line, nullptr, nullptr);
    const int result = draw();
    pxSetStrokeOutput(line, begin, end);
    return result;
}

} // namespace

int pxSGFn_Raster(int n) { return pxSGFnScaled(n, 1.0f); }

short pxChH_Raster(float height) { return short(pxChH(height)); }

int pxOrnt_Raster(float angle1, float angle2) { return pxOrnt(angle1, angle2); }

short pxGTxt_Raster(int x, int y, const char* text, int len, KVL_RASTER* r) {
    return short(into_raster(r, [&] { return pxGTxt(x, y, text, len); }));
}

int pxGBTt_Raster(int x1, int y1, int x2, int y2, const char* text, int len, int flags,
                  KVL_RASTER* r) {
    return into_raster(r, [&] { return pxGBTt(x1, y1, x2, y2, text, len, flags); });
}
