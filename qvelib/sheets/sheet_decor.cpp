// Relief decorations in the sheet colours (areas, lines, texts), the stop
// watch, the special mouse-layout areas of a sheet, and the end of the
// sheet system.
#include "sheet_int.h"

#include "qvecalc.h"
#include "qvefont.h"

#include "plat/clock.h"

#include <cstdlib>
#include <cstring>

// Paints relief areas, lines and texts in sheet colours, times a wait against a deadline, and
// keeps the current sheet's list of mouse areas. The area and line calls turn a style number into
// a row of k_list positions, where -1 leaves that edge or copy out, and draw at once without
// noting anything on the sheet. The mouse-area list belongs to whatever sheet PS_Current returns.
// Deadline, area counter and clip rectangle are globals, so starting a second stop watch replaces
// the first.
double PS_Stop_Watch_Deadline = 0.0;
int PS_Area_Counter = 1;
int PS_Area_Clip = 0, PS_Area_Clip_X1 = 0, PS_Area_Clip_Y1 = 0, PS_Area_Clip_X2 = 0,
    PS_Area_Clip_Y2 = 0;

namespace {

// The decorations' colour list: sheet colours 2, 3, 6, 4 and the face.
const int k_list[5] = {2, 3, 6, 4, 1};

double now_seconds() { return double(plat_clock_ms()) / 1000.0; }

void funny_text(int x, int y, const char* text, int font, int type, int flags) {
    if (!text) return;
    PX_COLOR c = type == 0   ? PS_Sheet_Color(2)
                 : type == 1 ? PS_Sheet_Color(6)
                 : type == 2 ? BLACK_CI
                             : PS_Sheet_Color(1);
    PS_Keep_Fg keep;
    Pop_RFont(unsigned(font));
    pxFgc(c);
    int len = int(std::strlen(text));
    // Font 2 without flags is set in fixed cells of 6 pixels, one character per call, so the fifth
    // character starts at x + 24. Other texts go out as one string.
    if (font == 2 && flags == 0) {
        for (int i = 0; i < len; ++i) pxText(x + 6 * i, y, text + i, 1);
    } else {
        pxBTxt(x, y, x, y, text, len, flags);
    }
    Push_RFont();
}

} // namespace

// ---- decorations ----------------------------------------------------------------------

int Draw_Funny_Area_to_PS(int style, int x1, int y1, int x2, int y2, int fill) {
    // outer top-left, outer bottom-right, inner top-left, inner bottom-right
    static const int k_styles[7][4] = {{4, 4, 4, 4},   {1, 0, -1, -1}, {0, 1, -1, -1},
                                       {3, 1, 0, 2},   {2, 0, 1, 3},   {0, 1, 1, 0},
                                       {1, 0, 0, 1}};
    if (style > 6) return 0;
    PS_Keep_Fg keep;
    if (fill) {
        // The fill is inset by two pixels from style 3 on, by one below that. It comes first, so
        // the inner ring that style 0 also has still lies on top.
        int d = style >= 3 ? 2 : 1;
        PS_Box(8, x1 + d, y1 + d, x2 - d, y2 - d);
    }
    PX_COLOR colours[4];
    bool drawn[4];
    for (int p = 0; p < 4; ++p) {
        // A negative style is itself the colour: -7 draws all four edges in colour index 7. Style
        // 3 reads {3, 1, 0, 2}, which gives sheet colours 4, 3, 2 and 6 from the outer top-left to
        // the inner bottom-right.
        int e = style < 0 ? 0 : k_styles[style][p];
        drawn[p] = e >= 0;
        colours[p] = style < 0 ? PX_COLOR(-style) : drawn[p] ? PS_Sheet_Color(k_list[e]) : 0;
    }
    for (int p = 0; p < 4; ++p) {
        if (!drawn[p]) continue;
        int d = p >= 2 ? 1 : 0;
        pxFgc(colours[p]);
        if (p % 2 == 0) {
            pxLine(x1 + d, y1 + d, x2 - d, y1 + d);
            pxLine(x1 + d, y1 + d, x1 + d, y2 - d);
        } else {
            pxLine(x1 + d, y2 - d, x2 - d, y2 - d);
            pxLine(x2 - d, y1 + d, x2 - d, y2 - d);
        }
    }
    return 0;
}

int Draw_Funny_Line_to_PS(int style, int x1, int y1, int x2, int y2) {
    // copies shifted across by -1, 0, +1, +2
    static const int k_styles[5][4] = {
        {4, 4, 4, 4}, {-1, 1, 0, -1}, {-1, 0, 1, -1}, {2, 1, 0, 3}, {3, 0, 1, 2}};
    if (style < 0 || style > 4) return 0;
    PS_Keep_Fg keep;
    bool vertical = x1 == x2, horizontal = y1 == y2 && !vertical;
    for (int c = 0; c < 4; ++c) {
        int e = k_styles[style][c];
        if (e < 0) continue;
        // For style 3 and a horizontal line at y 100, rows 99 to 102 get sheet colours 6, 3, 2 and
        // 4. A slanted line is not shifted, so its copies coincide and the last one drawn shows.
        int d = c - 1;
        int dx = vertical ? d : 0, dy = horizontal ? d : 0;
        PS_Line(k_list[e], x1 + dx, y1 + dy, x2 + dx, y2 + dy);
    }
    return 0;
}

int Draw_Funny_Text_to_PS(int x, int y, const char* text, int font, int type) {
    funny_text(x, y, text, font, type, 0);
    return 0;
}

int Draw_Aligned_Funny_Text_to_PS(int x, int y, const char* text, int font, int type, int flags) {
    funny_text(x, y, text, font, type, flags);
    return 0;
}

// ---- stop watch -------------------------------------------------------------------------
// Wall-clock time: the watch measures what the user waits, not what the
// processor spends.

int Init_Stop_Watch_PS(double seconds) {
    uint64_t ms = plat_clock_ms();
    PS_Stop_Watch_Deadline = double(ms) / 1000.0 + seconds;
    return int(ms);
}

int Expired_Stop_Watch_PS() { return now_seconds() >= PS_Stop_Watch_Deadline ? 1 : 0; }

// ---- mouse-layout areas -----------------------------------------------------------------

SPEC_MOUSE_LAYOUT_AREA* Create_SpecMouseLayout_Area_PS(int x1, int y1, int x2, int y2, int cursor,
                                                       int numbered) {
    PROP_SHEET* s = PS_Current();
    if (!s) return nullptr;
    SPEC_MOUSE_LAYOUT_AREA* a =
        static_cast<SPEC_MOUSE_LAYOUT_AREA*>(std::calloc(1, sizeof(SPEC_MOUSE_LAYOUT_AREA)));
    if (!a) return nullptr;
    a->x1 = x1, a->y1 = y1, a->x2 = x2, a->y2 = y2;
    a->cursor = cursor;
    // With numbered at 1 the area takes the next value of the shared counter; with 0 its frame is
    // 0 and the counter stays as it was.
    a->frame = numbered * PS_Area_Counter;
    if (numbered) ++PS_Area_Counter;
    // Walking to the end keeps the list in order of creation. tail then points at the link to
    // fill, be it the sheet's head or the last area's next.
    SPEC_MOUSE_LAYOUT_AREA** tail = &s->mouse_areas;
    SPEC_MOUSE_LAYOUT_AREA* prev = nullptr;
    while (*tail) prev = *tail, tail = &(*tail)->next;
    a->prev = prev;
    *tail = a;
    return a;
}

int Free_SpecMouseLayout_Area_PS(SPEC_MOUSE_LAYOUT_AREA* area) {
    PROP_SHEET* s = PS_Current();
    if (!area || !s || !s->mouse_areas) return 0;
    SPEC_MOUSE_LAYOUT_AREA* a = s->mouse_areas;
    while (a && a != area) a = a->next;
    if (!a) return 0; // not of this sheet
    if (a->prev) a->prev->next = a->next;
    else s->mouse_areas = a->next;
    if (a->next) a->next->prev = a->prev;
    std::free(a);
    return 0;
}

int Free_All_SpecMouseLayout_Area_PS() {
    PROP_SHEET* s = PS_Current();
    if (!s) return 0;
    while (SPEC_MOUSE_LAYOUT_AREA* a = s->mouse_areas) {
        s->mouse_areas = a->next;
        std::free(a);
    }
    return 0;
}

int Set_SpecMouseLayout_ClipRect(int x1, int y1, int x2, int y2) {
    PS_Area_Clip_X1 = x1, PS_Area_Clip_Y1 = y1, PS_Area_Clip_X2 = x2, PS_Area_Clip_Y2 = y2;
    PS_Area_Clip = 1;
    return y2;
}

// ---- the end ----------------------------------------------------------------------------

int Exit_Prop_Sheets() {
    // A field still linked to the calculator program lets it go.
    DeActivate_Calculators_Communication_Mode();
    // Exit_Number_Storage has an empty body in number_store.cpp, so a mapped block stays mapped
    // after this call; Unmap_Global_Data_Storage is what releases it.
    Exit_Number_Storage();
    return 0;
}
