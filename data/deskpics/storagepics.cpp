// The pictures of the storage panel and of the folder-structure sheet:
//   ClipTabs.bmp         223 x 170: the tab bar in three bands of 34 rows
//                        (rows 0, 34, 68: storage area, waste bin, USB
//                        stick in front), on (192, 192, 192) as the
//                        transparent colour; at row 108 the "Optionen"
//                        button (40 x 29), at row 138 the path button
//                        (36 x 32), each in the columns inactive, normal,
//                        under the pointer and pressed, on the list's
//                        background.
//   Waste-Watermark.bmp  110 x 140: a pale waste bin behind the waste-bin
//                        list, on the list's background.
//   OrdRoot.bmp          the desk at the root of the tree (36 x 20);
//   OrdStd.bmp, OrdRot.bmp, OrdGelb.bmp, OrdBlau.bmp, OrdGruen.bmp
//                        folder symbols (18 x 14) of the sub-kinds;
//   OrdAuf.bmp, OrdZu.bmp the toggle of an open and a closed folder (9 x 9).
// Magenta is the transparent colour of the tree's pictures.
#include "deskpics.h"

#include <cstring>
#include <vector>

namespace {

using picgen::Picture;
using picgen::Rgb;

const Rgb MAGENTA{255, 0, 255};
const Rgb BLACK{0, 0, 0};
const Rgb WHITE{255, 255, 255};
const Rgb TAB_KEY{192, 192, 192};
const Rgb LIST_BG{211, 231, 235};
const Rgb TAB_OFF{188, 204, 210};
const Rgb TAB_EDGE{84, 100, 112};
const Rgb TAB_LIGHT{236, 246, 248};
const Rgb GREY{128, 128, 128};
const Rgb DARK_GREY{80, 80, 80};
const Rgb RED{200, 30, 30};

// Capital letters of 5 x 7 cells (bit 4 left) for the front tab's label.
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph GLYPHS[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
};

void label(Picture& p, int x, int y, const char* text, Rgb c) {
    for (; *text; ++text, x += 6)
        for (const Glyph& g : GLYPHS)
            if (g.c == *text)
                for (int r = 0; r < 7; ++r)
                    for (int b = 0; b < 5; ++b)
                        if (g.rows[r] & (0x10 >> b)) p.put(x + b, y + r, c);
}

// The small pictures of the tabs, centred at (cx, cy).
void tray_icon(Picture& p, int cx, int cy) {
    p.box(cx - 8, cy - 2, cx + 8, cy + 5, Rgb{176, 132, 76});
    p.frame(cx - 8, cy - 2, cx + 8, cy + 5, Rgb{96, 66, 30});
    p.box(cx - 6, cy - 6, cx + 5, cy - 2, WHITE);
    p.frame(cx - 6, cy - 6, cx + 5, cy - 2, GREY);
    p.line(cx - 4, cy - 4, cx + 3, cy - 4, Rgb{120, 140, 200});
}
void bin_icon(Picture& p, int cx, int cy) {
    p.box(cx - 7, cy - 6, cx + 7, cy - 5, DARK_GREY);
    p.box(cx - 2, cy - 8, cx + 2, cy - 7, DARK_GREY);
    p.box(cx - 6, cy - 4, cx + 6, cy + 7, Rgb{150, 160, 168});
    p.frame(cx - 6, cy - 4, cx + 6, cy + 7, DARK_GREY);
    for (int x = cx - 3; x <= cx + 3; x += 3) p.line(x, cy - 2, x, cy + 5, DARK_GREY);
}
void usb_icon(Picture& p, int cx, int cy) {
    p.box(cx - 9, cy - 4, cx + 4, cy + 4, Rgb{40, 80, 160});
    p.frame(cx - 9, cy - 4, cx + 4, cy + 4, Rgb{20, 40, 90});
    p.box(cx + 5, cy - 3, cx + 10, cy + 3, Rgb{200, 200, 200});
    p.frame(cx + 5, cy - 3, cx + 10, cy + 3, DARK_GREY);
    p.box(cx + 7, cy - 1, cx + 8, cy - 1, DARK_GREY);
    p.box(cx + 7, cy + 1, cx + 8, cy + 1, DARK_GREY);
}

// One tab from x0 to x1 in the band whose first row is `top`; the front
// tab stands higher and opens into the list below.
void tab(Picture& p, int top, int x0, int x1, bool front) {
    const int y0 = top + (front ? 2 : 6), y1 = top + 32;
    const Rgb fill = front ? LIST_BG : TAB_OFF;
    p.box(x0 + 2, y0, x1 - 2, y1, fill);
    p.box(x0, y0 + 2, x1, y1, fill);
    p.line(x0 + 2, y0, x1 - 2, y0, TAB_EDGE);
    p.line(x0, y0 + 2, x0, y1, TAB_EDGE);
    p.line(x1, y0 + 2, x1, y1, TAB_EDGE);
    p.put(x0 + 1, y0 + 1, TAB_EDGE);
    p.put(x1 - 1, y0 + 1, TAB_EDGE);
    p.line(x0 + 2, y0 + 1, x1 - 2, y0 + 1, TAB_LIGHT);
    p.line(x0 + 1, y0 + 2, x0 + 1, y1, TAB_LIGHT);
    if (!front) p.line(x0, y1, x1, y1, TAB_EDGE);
}

// A band: the tabs' columns for the front tab (1..3), the line under the
// others and the close button.
void band(Picture& p, int front) {
    const int top = (front - 1) * 34;
    // Edges of the three tabs with this one in front (the panel's click
    // rectangles).
    int e[4];
    if (front == 1) e[0] = 1, e[1] = 86, e[2] = 133, e[3] = 182;
    else if (front == 2) e[0] = 1, e[1] = 47, e[2] = 133, e[3] = 182;
    else e[0] = 1, e[1] = 47, e[2] = 87, e[3] = 182;
    p.line(0, top + 32, 222, top + 32, TAB_EDGE);
    for (int t = 1; t <= 3; ++t)
        if (t != front) tab(p, top, e[t - 1], e[t], false);
    tab(p, top, e[front - 1], e[front], true);
    for (int t = 1; t <= 3; ++t) {
        const int x0 = e[t - 1], x1 = e[t];
        const bool f = t == front;
        const int cy = top + (f ? 17 : 20);
        const int cx = f ? x0 + 16 : (x0 + x1) / 2;
        if (t == 1) tray_icon(p, cx, cy);
        if (t == 2) bin_icon(p, cx, cy);
        if (t == 3) usb_icon(p, cx, cy);
        if (f) label(p, x0 + 30, cy - 3, t == 1 ? "ABLAGE" : t == 2 ? "EIMER" : "USB", BLACK);
    }
    // The close button at (193, 6)-(214, 29).
    p.box(193, top + 6, 214, top + 29, Rgb{230, 230, 230});
    p.frame(193, top + 6, 214, top + 29, DARK_GREY);
    p.line(194, top + 7, 213, top + 7, WHITE);
    p.line(194, top + 7, 194, top + 28, WHITE);
    p.line(198, top + 11, 209, top + 24, RED, 2);
    p.line(209, top + 11, 198, top + 24, RED, 2);
}

// A button cell with its face drawn by `face` at (x, y) of size w x h.
void button(Picture& p, int x, int y, int w, int h, int look, void (*face)(Picture&, int, int, int, int, bool)) {
    const Rgb fill = look == 0   ? Rgb{210, 210, 210}
                     : look == 2 ? Rgb{250, 250, 236}
                     : look == 3 ? Rgb{200, 208, 214}
                                 : Rgb{236, 236, 236};
    p.box(x + 1, y + 1, x + w - 2, y + h - 2, fill);
    p.frame(x + 1, y + 1, x + w - 2, y + h - 2, look == 0 ? GREY : DARK_GREY);
    // Lit from the top left, the pressed one from the bottom right.
    const Rgb light = look == 3 ? GREY : WHITE;
    p.line(x + 2, y + 2, x + w - 3, y + 2, light);
    p.line(x + 2, y + 2, x + 2, y + h - 3, light);
    face(p, x, y, w, h, look != 0);
}

void options_face(Picture& p, int x, int y, int w, int h, bool on) {
    const Rgb c = on ? Rgb{40, 70, 140} : GREY;
    // Three rows of a list with a tick mark each.
    for (int r = 0; r < 3; ++r) {
        const int ry = y + 8 + r * 5;
        p.box(x + 8, ry, x + 10, ry + 2, c);
        p.line(x + 13, ry + 1, x + w - 9, ry + 1, c);
    }
    p.line(x + 8, y + h - 7, x + w - 9, y + h - 7, on ? RED : GREY);
}

void path_face(Picture& p, int x, int y, int w, int h, bool on) {
    const Rgb folder = on ? Rgb{236, 196, 80} : Rgb{190, 190, 190};
    p.box(x + 6, y + 10, x + w - 8, y + h - 7, folder);
    p.frame(x + 6, y + 10, x + w - 8, y + h - 7, on ? Rgb{120, 90, 20} : GREY);
    p.box(x + 6, y + 7, x + 14, y + 9, folder);
    // A pen across the folder.
    p.line(x + w - 6, y + 5, x + 14, y + h - 9, on ? Rgb{40, 70, 140} : DARK_GREY, 2);
}

std::vector<uint8_t> clip_tabs() {
    Picture p(223, 170, TAB_KEY);
    for (int t = 1; t <= 3; ++t) band(p, t);
    p.box(0, 102, 222, 169, LIST_BG);
    for (int look = 0; look < 4; ++look) {
        button(p, look * 40, 108, 40, 29, look, options_face);
        button(p, look * 36, 138, 36, 32, look, path_face);
    }
    return picgen::bmp24(p);
}

std::vector<uint8_t> waste_watermark() {
    Picture p(110, 140, LIST_BG);
    const Rgb pale{190, 214, 220}, paler{200, 222, 228};
    p.box(20, 28, 90, 34, pale);
    p.box(44, 18, 66, 27, pale);
    p.box(48, 21, 62, 27, LIST_BG);
    // The bin, narrower at the bottom.
    for (int y = 38; y <= 130; ++y) {
        const int inset = (y - 38) / 8;
        p.line(24 + inset, y, 86 - inset, y, paler);
    }
    for (int k = 0; k < 4; ++k) {
        const int x = 36 + k * 13;
        p.line(x, 46, x + (k < 2 ? 3 : -3), 122, pale, 3);
    }
    return picgen::bmp24(p);
}

// A folder symbol 18 x 14 in its colour.
std::vector<uint8_t> folder(Rgb fill, Rgb edge) {
    Picture p(18, 14, MAGENTA);
    p.box(1, 1, 7, 3, fill);
    p.frame(1, 1, 7, 3, edge);
    p.box(1, 3, 16, 12, fill);
    p.frame(1, 3, 16, 12, edge);
    p.line(2, 4, 15, 4, WHITE);
    p.line(1, 13, 17, 13, GREY);
    p.line(17, 4, 17, 13, GREY);
    return picgen::bmp24(p);
}

std::vector<uint8_t> root_symbol() {
    Picture p(36, 20, MAGENTA);
    const Rgb wood{164, 112, 64}, light{204, 156, 100}, dark{112, 72, 36};
    p.box(1, 6, 34, 9, light);
    p.frame(1, 6, 34, 9, dark);
    p.box(3, 10, 13, 19, wood);
    p.frame(3, 10, 13, 19, dark);
    p.line(3, 14, 13, 14, dark);
    p.box(30, 10, 33, 19, wood);
    p.frame(30, 10, 33, 19, dark);
    // A screen on the desk.
    p.box(18, 0, 28, 5, Rgb{60, 60, 70});
    p.box(19, 1, 27, 4, Rgb{90, 150, 210});
    return picgen::bmp24(p);
}

std::vector<uint8_t> toggle(bool open) {
    Picture p(9, 9, MAGENTA);
    p.box(0, 0, 8, 8, WHITE);
    p.frame(0, 0, 8, 8, GREY);
    p.line(2, 4, 6, 4, BLACK);
    if (!open) p.line(4, 2, 4, 6, BLACK);
    return picgen::bmp24(p);
}

[[maybe_unused]] const int registered[] = {
    Register_Desk_Picture("ClipTabs.bmp", clip_tabs),
    Register_Desk_Picture("Waste-Watermark.bmp", waste_watermark),
    Register_Desk_Picture("OrdRoot.bmp", root_symbol),
    Register_Desk_Picture("OrdStd.bmp", [] { return folder(Rgb{250, 250, 250}, DARK_GREY); }),
    Register_Desk_Picture("OrdRot.bmp", [] { return folder(Rgb{230, 60, 50}, Rgb{120, 20, 20}); }),
    Register_Desk_Picture("OrdGelb.bmp", [] { return folder(Rgb{246, 220, 60}, Rgb{130, 110, 20}); }),
    Register_Desk_Picture("OrdBlau.bmp", [] { return folder(Rgb{80, 130, 230}, Rgb{20, 40, 120}); }),
    Register_Desk_Picture("OrdGruen.bmp", [] { return folder(Rgb{70, 190, 70}, Rgb{20, 90, 20}); }),
    Register_Desk_Picture("OrdAuf.bmp", [] { return toggle(true); }),
    Register_Desk_Picture("OrdZu.bmp", [] { return toggle(false); }),
};

} // namespace
