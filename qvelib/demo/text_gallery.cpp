// text_gallery: the raster text of the window library in one picture.
//
//   TROVDISPLAY=headless TROVSCREENSHOT=text.png text_gallery [FONTDIR]
//
// Built-in fonts 0 to 2 with all 256 glyphs, the screen fonts FONT0 to FONT7
// (from FONTDIR, else from %DATA%\SCREEN), texts in the four directions,
// the nine box alignments and kerned pairs.
#include "qvefont.h"
#include "qvepx.h"

#include "plat/text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }

int text(int x, int y, const std::string& s) { return pxText(x, y, s.c_str(), int(s.size())); }

void frame(int x0, int y0, int x1, int y1, PX_COLOR c) {
    pxFgc(c);
    pxLine(x0, y0, x1, y0);
    pxLine(x1, y0, x1, y1);
    pxLine(x1, y1, x0, y1);
    pxLine(x0, y1, x0, y0);
}

// All 256 glyphs of a built-in font as a 16 x 16 table.
void glyph_table(int font, int x0, int y0) {
    pxSFnt(font);
    int xo, yo, w, h, sp;
    pxQFnt(&xo, &yo, &w, &h, &sp);
    int cw = w + sp + 3, ch = h + 3;
    frame(x0 - 2, y0 - 2, x0 + 16 * cw, y0 + 16 * ch, rgb(70, 70, 90));
    pxFgc(rgb(240, 240, 240));
    for (int code = 0; code < 256; ++code)
        pxChar(x0 + (code % 16) * cw, y0 + (code / 16) * ch + yo, code);
}

} // namespace

int main(int argc, char** argv) {
    PX_INFO info;
    pxInfo(0, &info);
    if (argc > 2) {
        std::fprintf(stderr, "Aufruf: text_gallery [Schriftordner]\n");
        return 2;
    }
    if (argc == 2 && pxSetFontDirectory(argv[1]) != 0) {
        std::fprintf(stderr, "text_gallery: %s fehlt\n", argv[1]);
        return 1;
    }
    pxBuff(-1);
    pxBgc(rgb(24, 26, 34));
    pxCls();

    // Built-in fonts 0, 1, 2.
    glyph_table(0, 10, 10);
    glyph_table(1, 200, 10);
    glyph_table(2, 390, 10);

    // Screen fonts 0..7.
    const std::string sample = CP850("Übergröße, Länge");
    int y = 340;
    for (int n = 0; n < 8; ++n) {
        pxSFnt(0);
        pxFgc(rgb(150, 150, 170));
        text(10, y, "FONT" + std::to_string(n));
        int found = pxSFnt(0x1000 | n);
        int xo, yo, w, h, sp;
        pxQFnt(&xo, &yo, &w, &h, &sp);
        pxFgc(found == 0 ? rgb(255, 255, 255) : rgb(220, 90, 90));
        text(70, y, sample);
        y += h + 6;
    }

    // Four directions about one pen, with a marker at the pen.
    pxSFnt(1);
    const std::string dir = "Richtung";
    const int px = 760, py = 170;
    const int flags[4] = {0, 0x100, 0x200, 0x400};
    const PX_COLOR colours[4] = {rgb(255, 255, 255), rgb(120, 220, 120), rgb(240, 200, 90),
                                 rgb(120, 170, 255)};
    for (int k = 0; k < 4; ++k) {
        pxFgc(colours[k]);
        pxRTxt(px, py, dir.c_str(), int(dir.size()), flags[k]);
    }
    pxFgc(rgb(255, 60, 60));
    pxRect(px - 1, py - 1, px + 1, py + 1);

    // Nine box alignments.
    pxSFnt(0);
    const int bx0 = 600, by0 = 330, bx1 = 1000, by1 = 520;
    frame(bx0, by0, bx1, by1, rgb(90, 90, 120));
    const int h_flags[3] = {1, 0, 4}, v_flags[3] = {8, 0, 0x20};
    const char* names[3][3] = {{"oben links", "oben Mitte", "oben rechts"},
                               {"Mitte links", "Mitte", "Mitte rechts"},
                               {"unten links", "unten Mitte", "unten rechts"}};
    pxFgc(rgb(255, 255, 255));
    for (int v = 0; v < 3; ++v)
        for (int h = 0; h < 3; ++h)
            pxBTxt(bx0 + 2, by0 + 2, bx1 - 2, by1 - 2, names[v][h], int(std::strlen(names[v][h])),
                   0x40 | 0x80 | h_flags[h] | v_flags[v]);

    // Kerned pairs in screen font 3, each with its measured box.
    const char* pairs[] = {"AV", "To", "Wa", "LT", "Yo", "P."};
    int kx = 600;
    int found = pxSFnt(0x1003);
    for (const char* p : pairs) {
        int ex, ey, xs[4], ys[4];
        pxQTxX(p, 2, &ex, &ey, xs, ys);
        frame(kx + xs[0], 600 + ys[2], kx + xs[1], 600 + ys[0], rgb(90, 90, 120));
        pxFgc(found == 0 ? rgb(255, 255, 255) : rgb(220, 90, 90));
        pxText(kx, 600, p, 2);
        kx += ex + 20;
    }
    pxFlsh();
    return 0;
}
