// The timber sheet's picture strip NAD\EC5TapsiNads.bmp: nine pictures of
// the tables of EN 1995-1-1 and -1-2 one below the other, on the paper
// colour that the sheet draws transparent. The cells the sheet lays its
// fields over stay empty; their places come from the sheet's own layout
// table (annex/sheet_ec5_layout.h), so picture and fields cannot drift
// apart. Texts are DejaVu Sans rendered without smoothing.
//
//   ec5pics <DATA folder> [FONT FOLDER]
#include "../../annex/sheet_ec5_layout.h"
#include "../picgen/picgen.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

using picgen::Picture;
using picgen::Rgb;
namespace L = ec5_layout;

const Rgb PAPER{L::PAPER_RED, L::PAPER_GREEN, L::PAPER_BLUE}, BLACK{0, 0, 0}, GRID{90, 90, 90},
    HEAD{232, 232, 224}, OPTION{246, 240, 226};

// Shared by every text function and opened once in main before the first picture is drawn. Even
// width needs them, since it measures by loading the glyphs.
FT_Library g_ft = nullptr;
FT_Face g_regular = nullptr, g_bold = nullptr;

// The next code point of UTF-8 text.
uint32_t next_code(const char*& s) {
    // Read as unsigned char because plain char may be signed; a lead byte such as 0xC3 would then
    // be negative and fail the comparisons below.
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    uint32_t c = *u;
    // The lead byte tells how many continuation bytes follow, and the mask keeps only its payload
    // bits. For "ä", bytes C3 A4: extra is 1, C3 & 1F gives 3, and (3 << 6) | 24 gives E4, the
    // code point.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra) c &= 0x3F >> extra;
    ++s;
    // The test of *s stops at the terminating zero, so a sequence cut off at the end of the text
    // does not lead past it.
    while (extra-- > 0 && *s)
        c = (c << 6) | (uint8_t(*s++) & 0x3F);
    return c;
}

// Draws (or with draw false only measures) a run of one size; the x after it.
int run(Picture* p, int x, int baseline, const std::string& text, int px, bool bold, Rgb c) {
    FT_Face face = bold ? g_bold : g_regular;
    // The size is a state of the shared face, and the previous run may have left another one, so
    // it is set for each run. Width 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
    for (const char* s = text.c_str(); *s;) {
        const uint32_t code = next_code(s);
        // A nonzero result is an error: the character is left out and x stays where it is.
        // next_code has already moved s on, so the loop still ends.
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
            continue;
        // The face has a single glyph slot that the next FT_Load_Char overwrites, so the bitmap
        // and the advance must be used within this pass.
        const FT_GlyphSlot g = face->glyph;
        if (p)
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    // pitch is the number of bytes from one bitmap row to the next and can be more
                    // than the width needs, so rows must not be addressed by width.
                    const unsigned char* bits = g->bitmap.buffer + row * unsigned(g->bitmap.pitch);
                    // Monochrome bitmaps hold eight pixels a byte, the leftmost in the highest
                    // bit: column 10 is in byte 1 under the mask 0x80 >> 2 = 0x20.
                    if (bits[col >> 3] & (0x80 >> (col & 7)))
                        p->put(x + g->bitmap_left + int(col), baseline - g->bitmap_top + int(row),
                               c);
                }
        // The advance counts in 1/64 pixel, so the shift gives whole pixels. It is added when only
        // measuring too, which keeps measured and drawn widths equal.
        x += int(g->advance.x >> 6);
    }
    return x;
}

// Text with subscripts written "_{...}": the subscript a third smaller and
// 3 pixels lower. The x after the text.
int text(Picture* p, int x, int baseline, const std::string& t, int px = 11, bool bold = false,
         Rgb c = BLACK) {
    // Cuts the text at each "_{...}" and chains the runs through x, each starting where the one
    // before ended. An empty text draws nothing and gives back x.
    size_t at = 0;
    while (at < t.size()) {
        const size_t sub = t.find("_{", at);
        const size_t end = sub == std::string::npos ? std::string::npos : t.find('}', sub);
        // With no further complete subscript the rest goes out as one run; a "_{" that is never
        // closed is therefore drawn literally.
        if (sub == std::string::npos || end == std::string::npos)
            return run(p, x, baseline, t.substr(at), px, bold, c);
        x = run(p, x, baseline, t.substr(at, sub - at), px, bold, c);
        // In whole numbers, size 11 gives 22 / 3 + 1 = 8 and size 10 gives 7. For "k_{def}" sub is
        // 1 and end is 6, so the piece is the 3 characters from position 3, "def".
        x = run(p, x, baseline + 3, t.substr(sub + 2, end - sub - 2), px * 2 / 3 + 1, bold, c);
        at = end + 1;
    }
    return x;
}

// Goes through text itself with no picture, starting at 0, so the x returned is the width,
// subscripts included. Size and weight must be those of the later drawing.
int width(const std::string& t, int px = 11, bool bold = false) {
    return text(nullptr, 0, 0, t, px, bold);
}

void centred(Picture& p, int x0, int x1, int baseline, const std::string& t, int px = 11,
             bool bold = false) {
    // Between 100 and 160 a text 20 wide starts at (260 - 20) / 2 = 120. A text wider than the
    // room sticks out on both sides.
    text(&p, (x0 + x1 - width(t, px, bold)) / 2, baseline, t, px, bold);
}

void hline(Picture& p, int x0, int x1, int y, Rgb c = GRID) {
    p.line(x0, y, x1, y, c);
}
void vline(Picture& p, int x, int y0, int y1, Rgb c = GRID) {
    p.line(x, y0, x, y1, c);
}

// The heading of pictures 1 and 3: "Nutzungsklasse" over 1, 2, 3.
void class_heading(Picture& p, int right, const char* label) {
    const int x0 = L::CLASS_LABEL_RIGHT, x3 = x0 + 3 * L::CLASS_COLUMN_WIDTH;
    // The fill comes first, as it would cover the texts and lines drawn after it.
    p.box(0, 0, right, 29, HEAD);
    centred(p, x0, x3, 12, "Nutzungsklasse", 11, true);
    text(&p, 6, 25, label, 11, true);
    for (int c = 0; c < 3; ++c)
        centred(p, x0 + c * L::CLASS_COLUMN_WIDTH, x0 + (c + 1) * L::CLASS_COLUMN_WIDTH, 26,
                std::to_string(c + 1), 11, true);
    // This line spans the three class columns only, so the label's cell at the left stays
    // undivided.
    hline(p, x0, x3, 14);
    hline(p, 0, x3, 29);
}

// 1: k_mod, table 3.1 (solid and glued laminated timber).
void modification_factors(Picture& p) {
    const int x0 = L::CLASS_LABEL_RIGHT, x3 = x0 + 3 * L::CLASS_COLUMN_WIDTH;
    class_heading(p, x3, "KLED");
    const char* const classes[5] = {"ständig", "lang", "mittel", "kurz", "sehr kurz"};
    for (int d = 0; d < 5; ++d) {
        const int top = L::KMOD_HEAD + d * L::KMOD_ROW;
        text(&p, 6, top + L::KMOD_BASELINE, classes[d]);
        // Drawn on the last pixel row of its table row; the next row starts one pixel below.
        hline(p, 0, x3, top + L::KMOD_ROW - 1);
    }
    // Four lines bound the three columns. The lower end 129 is a fixed number, so it must be
    // changed by hand if the head, row height or number of rows in the layout changes.
    for (int c = 0; c <= 3; ++c)
        vline(p, x0 + c * L::CLASS_COLUMN_WIDTH, 0, 129);
    vline(p, 0, 0, 129);
    hline(p, 0, x3, 0);
}

// 2: the German annex's table NA.1, index (b).
void table_na1(Picture& p) {
    // The x of the right border line, which is also drawn there, not a count of pixels.
    const int w = 367;
    p.box(0, 0, w, 19, HEAD);
    text(&p, 6, 14, "Einwirkung", 11, true);
    text(&p, 170, 14, "KLED", 11, true);
    hline(p, 0, w, 0);
    hline(p, 0, w, 19);
    text(&p, 6, 35, "Wind");
    text(&p, 170, 35, "kurz / sehr kurz (b)");
    hline(p, 0, w, 42);
    vline(p, 0, 0, 42);
    vline(p, 164, 0, 42);
    vline(p, w, 0, 42);
    text(&p, 6, 58, "(b) Zuordnung der Windeinwirkung nach Index (b)", 10);
    text(&p, 22, 70, "der Tabelle NA.1 (DIN EN 1995-1-1/NA)", 10);
    text(&p, L::NA1_INDEX_B.x + 6, L::NA1_INDEX_B.y, "Index (b) anwenden", 11, true);
}

// 3: k_def, table 3.2.
void deformation_factors(Picture& p) {
    const int x0 = L::CLASS_LABEL_RIGHT, x3 = x0 + 3 * L::CLASS_COLUMN_WIDTH;
    // The empty label leaves the cell under the heading blank, because text returns at once for
    // it.
    class_heading(p, x3, "");
    text(&p, 6, L::KDEF_ROW_TOP + 16, "k_{def}");
    hline(p, 0, x3, 0);
    hline(p, 0, x3, 52);
    for (int c = 0; c <= 3; ++c)
        vline(p, x0 + c * L::CLASS_COLUMN_WIDTH, 0, 52);
    vline(p, 0, 0, 52);
}

// 4: limits of the deflections, table 7.2 (l/x).
void deformation_limits(Picture& p) {
    const int x0 = L::LIMIT_LABEL_RIGHT, x1 = x0 + L::LIMIT_COLUMN_WIDTH,
              x2 = x1 + L::LIMIT_COLUMN_WIDTH;
    p.box(0, 0, x2, L::LIMIT_HEAD - 1, HEAD);
    text(&p, 6, 17, "Nachweis", 11, true);
    centred(p, x0, x1, 17, "normal", 11, true);
    centred(p, x1, x2, 17, "Kragarm", 11, true);
    const char* const checks[3] = {"w_{inst}", "w_{fin}", "w_{net,fin}"};
    for (int w = 0; w < 3; ++w) {
        const int top = L::LIMIT_HEAD + w * L::LIMIT_ROW;
        text(&p, 6, top + 17, checks[w]);
        for (int c = 0; c < 2; ++c) {
            const L::Place f = L::limit(w, c);
            // Measured first so that "l /" ends 8 pixels left of the field's place, whatever the
            // font's widths. The place's y serves as the baseline.
            text(&p, f.x - 8 - width("l /"), f.y, "l /");
        }
        hline(p, 0, x2, top + L::LIMIT_ROW - 1);
    }
    hline(p, 0, x2, 0);
    hline(p, 0, x2, L::LIMIT_HEAD - 1);
    const int bottom = L::LIMIT_HEAD + 3 * L::LIMIT_ROW - 1;
    for (int x : {0, x0, x1, x2})
        vline(p, x, 0, bottom);
}

// The table of pictures 5 and 8 from its top: situation, kind, γM.
void factor_table(Picture& p, int top, int rows, int right, const char* symbol) {
    // Draws head, outer border and columns only. The lines between rows and the row texts are left
    // to the callers, because picture 5 joins two rows in its first column.
    p.box(0, top, right, top + L::FACTOR_HEAD - 1, HEAD);
    text(&p, 6, top + 15, "Bemessungssituation", 11, true);
    text(&p, L::FACTOR_SITUATION_RIGHT + 6, top + 15, "Holzart", 11, true);
    centred(p, L::FACTOR_KIND_RIGHT, right, top + 15, symbol, 11, true);
    hline(p, 0, right, top);
    hline(p, 0, right, top + L::FACTOR_HEAD - 1);
    const int bottom = top + L::FACTOR_HEAD + rows * L::FACTOR_ROW - 1;
    for (int x : {0, L::FACTOR_SITUATION_RIGHT, L::FACTOR_KIND_RIGHT, right})
        vline(p, x, top, bottom);
    hline(p, 0, right, bottom);
}

// 5: γM of table 2.3 for timber.
void safety_factors(Picture& p) {
    const int right = 367;
    factor_table(p, 0, 3, right, "γ_{M}");
    const int r0 = L::FACTOR_HEAD, r1 = r0 + L::FACTOR_ROW, r2 = r1 + L::FACTOR_ROW;
    text(&p, 6, r0 + 21, "ständig und");
    text(&p, 6, r0 + 35, "vorübergehend");
    text(&p, L::FACTOR_SITUATION_RIGHT + 6, r0 + 21, "Vollholz");
    text(&p, L::FACTOR_SITUATION_RIGHT + 6, r1 + 21, "Brettschichtholz");
    // Starts at the second column, so that the situation in the first column spans both rows above
    // r2.
    hline(p, L::FACTOR_SITUATION_RIGHT, right, r1 - 1);
    hline(p, 0, right, r2 - 1);
    text(&p, 6, r2 + 21, "außergewöhnlich");
    text(&p, L::FACTOR_SITUATION_RIGHT + 6, r2 + 21, "alle Arten");
}

// 8: γM in fire (EN 1995-1-2).
void fire_factor(Picture& p) {
    const int right = 375;
    text(&p, 6, 14, "DIN EN 1995-1-2 Abschnitt 2.3 (Brandschutz):", 11, true);
    factor_table(p, L::FIRE_TITLE, 1, right, "γ_{M,fi}");
    const int r0 = L::FIRE_TITLE + L::FACTOR_HEAD;
    text(&p, 6, r0 + 21, "Brandfall");
    text(&p, L::FACTOR_SITUATION_RIGHT + 6, r0 + 21, "alle Arten");
    text(&p, 6, r0 + L::FACTOR_ROW + 16, "Teilsicherheitsbeiwert für Holz und Holzwerkstoffe", 10);
    text(&p, 6, r0 + L::FACTOR_ROW + 29, "im Brandfall", 10);
}

// A framed option with its radio button's place at the left.
void option(Picture& p, int top, int bottom, int right) {
    // The box is filled before the frame, whose top and bottom lines share its rows. For the same
    // reason callers must call option before they write into its area.
    p.box(1, top, right - 1, bottom, OPTION);
    p.frame(0, top, right, bottom, GRID);
}

// 6: the crack factor k_cr, after EN 1995-1-1 or the German annex.
void crack_factor(Picture& p) {
    const int right = 375;
    text(&p, 6, 14, "DIN EN 1995-1-1 Abschnitt 6.1.7 (2): Rissfaktor k_{cr}", 11, true);
    option(p, 24, 84, right);
    text(&p, L::CRACK_RADIO_1.x + 8, L::CRACK_RADIO_1.y, "Rissfaktor nach EC 5:", 11, true);
    const char* const kinds[2] = {"für Voll- und Brettschichtholz", "für andere Holzwerkstoffe"};
    const L::Place fields[2] = {L::CRACK_SOLID, L::CRACK_OTHER};
    for (int i = 0; i < 2; ++i) {
        text(&p, fields[i].x - 10 - width("k_{cr} ="), fields[i].y, "k_{cr} =");
        text(&p, fields[i].x + L::FIELD_ROOM_RIGHT + 6, fields[i].y, kinds[i]);
    }
    option(p, 88, 156, right);
    text(&p, L::CRACK_RADIO_2.x + 8, L::CRACK_RADIO_2.y, "Rissfaktor nach NA-DE:", 11, true);
    const char* const rules[4][2] = {{"k_{cr} = 2,0 / f_{v,k}", "für Nadelholz"},
                                     {"k_{cr} = 0,67", "für Laubholz"},
                                     {"k_{cr} = 2,5 / f_{v,k}", "für Brettschichtholz"},
                                     {"k_{cr} = 1,0", "sonst"}};
    // The baselines fall on 118, 129, 140 and 151, within the option's area that ends at 156.
    for (int i = 0; i < 4; ++i) {
        text(&p, 40, 118 + 11 * i, rules[i][0], 10);
        text(&p, 180, 118 + 11 * i, rules[i][1], 10);
    }
}

// 7: the third serviceability check, w_net,fin with w_inst of one of two
// combinations.
void third_check(Picture& p) {
    const int right = 375;
    text(&p, 6, 15, "w_{net,fin} = w_{inst} + w_{creep} - w_{c}", 12, true);
    option(p, 24, 72, right);
    text(&p, L::SLS3_RADIO_1.x + 8, L::SLS3_RADIO_1.y,
         "w_{inst} aus der charakteristischen Kombination");
    text(&p, L::SLS3_RADIO_1.x + 8, L::SLS3_RADIO_1.y + 16,
         "gemäß EC 5 (7.2), Gleichungen (2.2) bis (2.5)", 10);
    option(p, 76, 124, right);
    text(&p, L::SLS3_RADIO_2.x + 8, L::SLS3_RADIO_2.y,
         "w_{inst} aus der quasi-ständigen Kombination");
    text(&p, L::SLS3_RADIO_2.x + 8, L::SLS3_RADIO_2.y + 16,
         "gemäß NAD Deutschland Änderung A1, (NA.A1)", 10);
}

// 9: torsion, k_shape of rectangular sections.
void torsion(Picture& p) {
    text(&p, 6, 14, "DIN EN 1995-1-1 Abschnitt 6.1.8: Torsion", 11, true);
    text(&p, 6, 34, "Beiwert für Rechteckquerschnitte (h: größere, b: kleinere Seite):", 10);
    const L::Place f = L::SHAPE_FACTOR, m = L::SHAPE_MAX;
    text(&p, f.x - 10 - width("k_{shape} = 1 +"), f.y, "k_{shape} = 1 +");
    text(&p, f.x + L::FIELD_ROOM_RIGHT + 4, f.y, "· h / b");
    text(&p, m.x - 10 - width("jedoch höchstens  k_{shape} ="), m.y,
         "jedoch höchstens  k_{shape} =");
    hline(p, 0, 375, 100);
}

using Drawer = void (*)(Picture&);

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "ec5pics: DATA-Ordner fehlt\n");
        return 2;
    }
    const std::string fonts = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu";
    // FreeType functions return 0 for success. The order matters, since a face can only be opened
    // in an initialised library; a failure of any of the three ends with the same message.
    if (FT_Init_FreeType(&g_ft) ||
        FT_New_Face(g_ft, (fonts + "/DejaVuSans.ttf").c_str(), 0, &g_regular) ||
        FT_New_Face(g_ft, (fonts + "/DejaVuSans-Bold.ttf").c_str(), 0, &g_bold)) {
        std::fprintf(stderr, "ec5pics: Schrift DejaVu Sans in %s nicht lesbar\n", fonts.c_str());
        return 1;
    }
    // The index is the picture's number and must agree with L::PICTURES; entry 0 is unused, and
    // the loop starts at 1. The functions stand in another order above, fire_factor (8) before
    // crack_factor (6).
    const Drawer drawers[10] = {
        nullptr,        modification_factors, table_na1,   deformation_factors, deformation_limits,
        safety_factors, crack_factor,         third_check, fire_factor,         torsion};
    Picture strip(L::STRIP_WIDTH, L::STRIP_HEIGHT, PAPER);
    for (int n = 1; n <= 9; ++n) {
        const L::Picture& at = L::PICTURES[n];
        // Each picture gets its own canvas, so the drawers count from (0, 0) and need not know
        // their place in the strip.
        Picture one(at.width, at.height, PAPER);
        drawers[n](one);
        // px holds the pixels row by row, so (x, y) is at y * w + x. Strip rows that belong to no
        // picture keep the paper colour.
        for (int y = 0; y < at.height; ++y)
            for (int x = 0; x < at.width; ++x)
                strip.put(x, at.first_row + y, one.px[size_t(y) * one.w + x]);
    }
    // Only the last folder level is created, so the DATA folder must exist. The result of mkdir is
    // not checked, as NAD may already be there; a real failure shows when the file is written.
    const std::string folder = std::string(argv[1]) + "/NAD";
    ::mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/EC5TapsiNads.bmp";
    // Eight bits a pixel are enough: without smoothing, texts add no mixed tones, and the drawers
    // use only PAPER, BLACK, GRID, HEAD and OPTION.
    if (!picgen::write_file(path, picgen::bmp8(strip))) {
        std::fprintf(stderr, "ec5pics: %s nicht geschrieben\n", path.c_str());
        return 1;
    }
    // Faces go before the library, because FT_Done_FreeType also destroys those still open and
    // would leave these pointers dangling.
    FT_Done_Face(g_bold);
    FT_Done_Face(g_regular);
    FT_Done_FreeType(g_ft);
    return 0;
}
