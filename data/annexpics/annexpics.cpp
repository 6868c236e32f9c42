// annexpics FONTDIR NADDIR: draws the pictures of the annex editor's
// parameter sheets into NADDIR (the installation's DATA\NAD) as
// uncompressed 24-bit bitmaps, with texts rendered from DejaVu Sans in
// FONTDIR without smoothing (as the screen fonts are made):
//  - NAD-Kbws.bmp, 519 x 1500: the building factor tables (four design
//    situations, the combination coefficients) with their captions and
//    grids; the factor sheet lays its fields over it at area y = picture
//    y + 30.
//  - NAD_bridge_str_b, _ausser, _erdbeben, _gebrauch, _str_psi, _fuss_psi,
//    _bahn_psi .bmp, 381 wide: the bridge tables.
//  - BRAX-Tabs.bmp: each wind table at the rectangle of its definition in
//    BRAX-Tabs.def (read from NADDIR), its cells in the definition's grid.
//  - Schnee-NADs.bmp, 553 x 770: the supplementary snow rules beside the
//    places of their switches.
//  - NAD_Func1 ... NAD_Func8 (with the variants a to d) .bmp, 176 x 32: the
//    functions of the concrete sheet's constant-or-function rows.
// White (and the cream 255, 251, 240 of the wind tables) is the colour the
// sheets draw transparent.
//
// The row positions are the sheets' position tables: each table below
// names the same first row and pitch as the sheet that fills it.
#include "../picgen/picgen.h"
#include "ec0_labels.h"
#include "sheet_ec0_layout.h"
#include "sheet_ec1_layout.h"
#include "plat/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using picgen::Picture;
using picgen::Rgb;

const Rgb WHITE{255, 255, 255}, BLACK{0, 0, 0}, GRID{150, 150, 150}, HEAD{226, 236, 246},
    CREAM{255, 251, 240}, LABEL{246, 246, 240}, DARK{60, 60, 60}, SNOW{200, 220, 245},
    ROOF{120, 90, 60};

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "annexpics: %s\n", why.c_str());
    std::exit(1);
}

// ---- Text -----------------------------------------------------------------------------
FT_Library g_ft;
FT_Face g_regular, g_bold;

// One run of text: code points in one size and cut, raised or lowered.
struct Run {
    std::u32string text;
    int size;
    bool bold;
    int rise; // pixels up (superscript) or down (negative)
};

int draw_run(Picture* p, int x, int base, const Run& r, Rgb c) {
    FT_Face face = r.bold ? g_bold : g_regular;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(r.size));
    int pen = x;
    for (char32_t ch : r.text) {
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(ch));
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
            continue;
        FT_GlyphSlot g = face->glyph;
        if (p) {
            const FT_Bitmap& b = g->bitmap;
            for (unsigned row = 0; row < b.rows; ++row)
                for (unsigned col = 0; col < b.width; ++col) {
                    const unsigned char byte = b.buffer[row * unsigned(b.pitch) + col / 8];
                    if (byte & (0x80 >> (col % 8)))
                        p->put(pen + g->bitmap_left + int(col),
                               base - r.rise - g->bitmap_top + int(row), c);
                }
        }
        pen += int(g->advance.x >> 6);
    }
    return pen - x;
}

// A text with the markup of the generator's own texts (UTF-8): "_{...}"
// lowered and small, "^{...}" raised and small.
std::vector<Run> runs_of_utf8(const std::string& s, int size, bool bold) {
    std::vector<Run> out{{U"", size, bold, 0}};
    const int small = size * 3 / 4 + 1;
    for (size_t i = 0; i < s.size();) {
        if ((s[i] == '_' || s[i] == '^') && i + 1 < s.size() && s[i + 1] == '{') {
            out.push_back({U"", small, bold, s[i] == '_' ? -3 : 5});
            i += 2;
            continue;
        }
        if (s[i] == '}' && out.back().size != size) {
            out.push_back({U"", size, bold, 0});
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        int n = 1;
        if (c >= 0xF0) cp = c & 0x07, n = 4;
        else if (c >= 0xE0) cp = c & 0x0F, n = 3;
        else if (c >= 0xC0) cp = c & 0x1F, n = 2;
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out.back().text += cp;
        i += size_t(n);
    }
    return out;
}

// A code page 850 label of the print's tables: "\316\\" lowers, "\316/"
// raises, "\316r" returns to normal text.
std::vector<Run> runs_of_cp850(const char* s, int size) {
    std::vector<Run> out{{U"", size, false, 0}};
    const int small = size * 3 / 4 + 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p == 0xCE && p[1]) {
            ++p;
            if (*p == '\\') out.push_back({U"", small, false, -3});
            else if (*p == '/') out.push_back({U"", small, false, 5});
            else out.push_back({U"", size, false, 0});
            continue;
        }
        out.back().text += char32_t(plat_cp850_unicode[*p]);
    }
    // Trailing blanks only widen the print's columns.
    while (!out.empty() && !out.back().text.empty() && out.back().text.back() == U' ')
        out.back().text.pop_back();
    return out;
}

int draw_runs(Picture* p, int x, int base, const std::vector<Run>& runs, Rgb c) {
    int w = 0;
    for (const Run& r : runs) w += draw_run(p, x + w, base, r, c);
    return w;
}

int text(Picture& p, int x, int base, const std::string& s, int size = 11, bool bold = false,
         Rgb c = BLACK) {
    return draw_runs(&p, x, base, runs_of_utf8(s, size, bold), c);
}
int text_width(const std::string& s, int size = 11, bool bold = false) {
    return draw_runs(nullptr, 0, 0, runs_of_utf8(s, size, bold), BLACK);
}
void text_centred(Picture& p, int cx, int base, const std::string& s, int size = 11,
                  bool bold = false) {
    text(p, cx - text_width(s, size, bold) / 2, base, s, size, bold);
}
int label(Picture& p, int x, int base, const char* cp850, int size = 11) {
    return draw_runs(&p, x, base, runs_of_cp850(cp850, size), BLACK);
}

bool save(const Picture& p, const std::string& dir, const char* name) {
    const std::string path = dir + "/" + name;
    // Few colours: 8 bits a pixel keep the large tables small.
    std::vector<uint8_t> bytes = picgen::bmp8(p);
    if (bytes.empty()) bytes = picgen::bmp24(p);
    if (!picgen::write_file(path, bytes)) {
        std::fprintf(stderr, "annexpics: %s nicht geschrieben\n", path.c_str());
        return false;
    }
    return true;
}

// ---- Factor tables ------------------------------------------------------------------------
// A table of rows at a fixed pitch: the caption above, the column heads,
// one grid row per placed row; `baseline` is the y of the first row's
// number fields, a row's cell reaching from 16 above to 6 below it.
struct Column {
    int x;             // the number field's x in the sheet
    const char* head;  // column head (generator markup)
};

void grid_table(Picture& p, int left, int right, int label_right, const std::vector<Column>& cols,
                int first_base, const std::vector<int>& row_bases, int col_width,
                const char* first_head) {
    const int top = first_base - 16 - 22; // the head row above the first row
    const int bottom = row_bases.empty() ? first_base + 6 : row_bases.back() + 6;
    p.box(left, top, right, first_base - 16, HEAD);
    for (int y : row_bases) p.box(left + 1, y - 15, label_right - 1, y + 5, LABEL);
    text(p, left + 6, top + 16, first_head, 11, true);
    for (const Column& c : cols) {
        const int cx = c.x - 6 + col_width / 2;
        text_centred(p, cx, top + 16, c.head, 12);
        p.line(c.x - 8, top, c.x - 8, bottom, GRID);
    }
    for (int y : row_bases) p.line(left, y + 6, right, y + 6, GRID);
    p.line(left, first_base - 16, right, first_base - 16, BLACK);
    p.frame(left, top, right, bottom, BLACK);
}

const char* const SITUATION_TITLE[4] = {
    "der ständigen und vorübergehenden Bemessungssituation",
    "der außergewöhnlichen Bemessungssituation",
    "der Erdbebenbemessungssituation",
    "der Gebrauchstauglichkeits- und Ermüdungsnachweise",
};

// A situation table whose first row's fields stand at first_base.
void situation_table(Picture& p, int situation, int first_base, const std::vector<int>& rows,
                     const char (*labels)[40], int right) {
    text(p, 6, first_base - 66, "Teilsicherheitsfaktoren für Einwirkungen", 11, true);
    text(p, 6, first_base - 52, SITUATION_TITLE[situation]);
    std::vector<int> bases;
    for (int r : rows) bases.push_back(first_base + ec0_layout::ROW_PITCH * r);
    grid_table(p, 4, right, ec0_layout::FACTOR_X[0] - 8,
               {{ec0_layout::FACTOR_X[0], "γ_{F,sup}"}, {ec0_layout::FACTOR_X[1], "γ_{F,inf}"}},
               first_base, bases, ec0_layout::FACTOR_X[1] - ec0_layout::FACTOR_X[0], "Einwirkungsart");
    for (size_t i = 0; i < rows.size(); ++i) label(p, 10, bases[i], labels[rows[i]]);
}

Picture building_picture() {
    using namespace ec0_layout;
    Picture p(BUILDING_WIDTH, BUILDING_HEIGHT, WHITE);
    // The sheet places the picture at BUILDING_TOP: a row of the sheet at
    // y lies at y - BUILDING_TOP here.
    const int shift = BUILDING_TOP;
    const std::vector<int> persistent{0, 1, 2, 3, 4}, accidental{0, 1, 2, 3, 4, 5},
        earthquake{0, 1, 2, 3, 4, 6};
    const std::vector<int>* rows[4] = {&persistent, &accidental, &earthquake, &persistent};
    for (int s = 0; s < 4; ++s)
        situation_table(p, s, SITUATION_FIRST_Y[s] - shift, *rows[s], EC0_BUILDING_ACTION_LABELS,
                        380);

    // Combination coefficients: an empty row after categories 2 and 5.
    const int first = PSI_FIRST_Y - shift;
    text(p, 6, first - 66, "Kombinationsbeiwerte", 11, true);
    text(p, 6, first - 52, "ψ_{2E}: ψ_{2}-Werte für die Erdbebenbemessungssituation");
    std::vector<int> bases;
    for (int k = 0; k < 12; ++k) bases.push_back(first + ROW_PITCH * psi_row(k));
    grid_table(p, 4, 430, PSI_X[0] - 7,
               {{PSI_X[0], "ψ_{0}"}, {PSI_X[1], "ψ_{1}"}, {PSI_X[2], "ψ_{2}"}, {PSI_X[3], "ψ_{2E}"}},
               first, bases, PSI_X[1] - PSI_X[0], "Kategorie / Einwirkung");
    text(p, 10, first + ROW_PITCH * 3, "Nutzlasten im Hochbau (Fortsetzung)", 10, false, DARK);
    text(p, 10, first + ROW_PITCH * 7, "weitere veränderliche Einwirkungen", 10, false, DARK);
    for (int k = 0; k < 12; ++k) {
        label(p, 10, bases[size_t(k)], EC0_BUILDING_CATEGORY_LABELS[k], 10);
        label(p, 190, bases[size_t(k)], EC0_BUILDING_CATEGORY_LETTERS[k], 10);
    }
    const int note = bases.back() + 30;
    text(p, 6, note, "Anmerkung: Flüssigkeitsdruck/Maschinenlasten, Zwang sowie", 10, false, DARK);
    text(p, 6, note + 13, "Baugrundsetzungen, sonstige Einwirkungen sind nicht Teil", 10, false,
         DARK);
    text(p, 6, note + 26, "der EN 1990 (Eurocode).", 10, false, DARK);
    return p;
}

// The picture of the sheet's bridge table `index`: its size and the y of
// its first row of fields in it.
Picture bridge_canvas(int index, int* first) {
    const ec0_layout::BridgePicture& b = ec0_layout::BRIDGE_PICTURES[index];
    *first = b.first_y - b.top;
    return Picture(ec0_layout::BRIDGE_WIDTH, b.bottom - b.top, WHITE);
}

// A bridge situation picture: rows 0 to 10 (and 12 where `temperature`).
Picture bridge_situation(int situation, bool temperature) {
    int first = 0;
    Picture p = bridge_canvas(situation, &first);
    std::vector<int> rows{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    if (temperature) rows.push_back(12);
    situation_table(p, situation, first, rows, EC0_BRIDGE_ACTION_LABELS, 376);
    return p;
}

// The y of a row of a ψ table: railway rows from the shift on lie lower.
int psi_base(int first, int r, bool railway) {
    using namespace ec0_layout;
    return first + ROW_PITCH * r + (railway && r >= RAILWAY_SHIFT_FROM ? RAILWAY_SHIFT : 0);
}

// Combination coefficients of a bridge kind (pictures 4 to 6).
Picture bridge_psi(int index, const char* title, const char (*labels)[40], int count,
                   int* first_out = nullptr) {
    using namespace ec0_layout;
    int first = 0;
    Picture p = bridge_canvas(index, &first);
    text(p, 6, first - 52, title, 11, true);
    std::vector<int> bases;
    for (int r = 0; r < count; ++r) bases.push_back(psi_base(first, r, index == 6));
    grid_table(p, 4, 376, PSI_X[0] - 7, {{PSI_X[0], "ψ_{0}"}, {PSI_X[1], "ψ_{1}"}, {PSI_X[2], "ψ_{2}"}},
               first, bases, PSI_X[1] - PSI_X[0], "Einwirkung");
    for (int r = 0; r < count; ++r) label(p, 10, bases[size_t(r)], labels[r], 10);
    if (first_out) *first_out = first;
    return p;
}

Picture railway_picture() {
    using namespace ec0_layout;
    int first = 0;
    Picture p = bridge_psi(6, "Kombinationsbeiwerte Eisenbahnbrücken", EC0_RAILWAY_BRIDGE_LABELS, 31,
                           &first);
    const int label_right = PSI_X[0] - 8;
    // Row 8 goes on in the rows' shift below it (one label cell over both
    // lines); row 25 holds its two lines in its own cell.
    const int row8 = psi_base(first, 8, true);
    p.box(5, row8 + 6, label_right, row8 + 5 + RAILWAY_SHIFT, LABEL);
    label(p, 10, row8 + RAILWAY_SHIFT, EC0_RAILWAY_CONTINUATION_8, 10);
    const int row25 = psi_base(first, 25, true);
    p.box(5, row25 - 15, label_right, row25 + 5, LABEL);
    label(p, 10, row25 - 5, EC0_RAILWAY_BRIDGE_LABELS[25], 9);
    label(p, 10, row25 + 4, EC0_RAILWAY_CONTINUATION_25, 9);
    // Rows 0, 1 and 8 take no ψ1: the letter a stands in its cell.
    for (int r : {0, 1, 8})
        text_centred(p, PSI_X[1] - 6 + (PSI_X[1] - PSI_X[0]) / 2, psi_base(first, r, true), "a");
    // The factor a by loaded tracks.
    const int a = FACTOR_A_Y - BRIDGE_PICTURES[6].top;
    text(p, 6, a - 26, "Faktor a", 11, true);
    const char* tracks[3] = {"wenn nur 1 Gleis belastet wird",
                             "wenn 2 Gleise gleichzeitig belastet werden",
                             "wenn 3 oder mehr Gleise belastet werden"};
    for (int i = 0; i < 3; ++i) {
        const int y = a + ROW_PITCH * i;
        p.box(5, y - 15, FACTOR_A_X - 7, y + 5, LABEL);
        p.box(FACTOR_A_X - 6, y - 15, FACTOR_A_X + 49, y + 5, WHITE);
        p.frame(4, y - 16, FACTOR_A_X + 50, y + 6, GRID);
        text(p, 10, y, tracks[i], 10);
    }
    return p;
}

// ---- Wind tables ----------------------------------------------------------------------------
struct WindDef {
    int x1, y1, x2, y2, fx, fy, cp, rp, columns, rows;
};

std::vector<WindDef> read_wind_definitions(const std::string& path) {
    std::vector<WindDef> defs(10, WindDef{0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) die(path + " fehlt");
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        int slot = 0;
        if (std::sscanf(line, "#TAB%d", &slot) != 1 || slot < 1 || slot > 10) continue;
        WindDef d{};
        char title[512], remark[512], format[64];
        if (!std::fgets(title, sizeof title, f) || !std::fgets(remark, sizeof remark, f) ||
            std::fscanf(f, "%d%d%d%d%d%d%d%d%d%d%63s", &d.x1, &d.y1, &d.x2, &d.y2, &d.fx, &d.fy,
                        &d.cp, &d.rp, &d.columns, &d.rows, format) != 11)
            die(path + ": Tabelle " + std::to_string(slot) + " unvollständig");
        defs[size_t(slot - 1)] = d;
    }
    std::fclose(f);
    return defs;
}

const char* const PAIR_HEAD[2] = {"c_{pe,10}", "c_{pe,1}"};

// Row labels of a kind (generator markup); empty from where it has none.
std::vector<std::string> wind_labels(int kind, int rows) {
    std::vector<std::string> l;
    auto pitch_rows = [&](std::vector<std::string> pitches) {
        for (const std::string& s : pitches) {
            l.push_back(s + "  standard");
            l.push_back("alternativ");
        }
    };
    switch (kind) {
    case 0: l = {"≤ 5", "1", "≤ 0,25"}; break;
    case 1:
        l = {"scharfkantig  standard", "alternativ",
             "Attika hp/h=0,025  standard", "alternativ",
             "Attika hp/h=0,05  standard", "alternativ",
             "Attika hp/h=0,10  standard", "alternativ",
             "abgerundet r/h=0,05  standard", "alternativ",
             "abgerundet r/h=0,10  standard", "alternativ",
             "abgerundet r/h=0,20  standard", "alternativ",
             "abgeschrägt α=30°  standard", "alternativ",
             "abgeschrägt α=45°  standard", "alternativ",
             "abgeschrägt α=60°  standard", "alternativ"};
        break;
    case 2:
    case 3: pitch_rows({"5°", "15°", "30°", "45°", "60°", "75°", "10°"}); break;
    case 4:
    case 5: pitch_rows({"-45°", "-30°", "-15°", "-5°", "5°", "10°", "15°", "30°", "45°", "60°", "75°"}); break;
    case 6: pitch_rows({"5°", "15°", "30°", "45°", "60°", "75°"}); break;
    case 7:
        l = {"z_{min} in m",
             "v_{m}: 0 < z < z_{min}   F_{V}", "E_{V}",
             "v_{m}: z_{min} < z < 50 m   F_{V}", "E_{V}",
             "v_{m}: 50 m < z < 300 m   F_{V}", "E_{V}",
             "I_{v}: 0 < z < z_{min}   F_{I}", "E_{I}",
             "I_{v}: z_{min} < z < 50 m   F_{I}", "E_{I}",
             "I_{v}: 50 m < z < 300 m   F_{I}", "E_{I}"};
        break;
    case 8:
        l = {"0     See, Küstengebiete an offener See",
             "I     Seen, Gebiete ohne Hindernisse",
             "II    niedrige Vegetation, einzelne Hindernisse",
             "III   gleichmäßige Vegetation oder Bebauung",
             "IV    mind. 15 % der Fläche mit Gebäuden > 15 m"};
        break;
    case 9:
        l = {"Richtungsfaktor c_{dir}", "Jahreszeitenbeiwert c_{season}", "Turbulenzfaktor k_{l}",
             "Dichte der Luft ρ in kg/m^{3}"};
        break;
    }
    if (kind == 2 || kind == 3) {
        // The mono-pitch rows in the print's order: 5° first, then 15° to
        // 75° (the averaged 10° rows come last).
        l.clear();
        pitch_rows({" 5°", "15°", "30°", "45°", "60°", "75°", "10°"});
    }
    l.resize(size_t(rows));
    return l;
}

// The heads of a kind: zones over pairs of columns, or one head per column.
struct Heads {
    const char* over = nullptr;           // a line over all value columns
    std::vector<std::string> zones;       // one per pair of columns
    std::vector<std::string> columns;     // one per column (when no zones)
    const char* label_head = "";
};

Heads wind_heads(int kind) {
    Heads h;
    switch (kind) {
    case 0: h.zones = {"A", "B", "C", "D", "E"}; h.label_head = "h/d"; break;
    case 1: h.zones = {"F", "G", "H", "I"}; h.label_head = "Traufbereich"; break;
    case 2:
        h.over = "Anströmrichtung θ = 0°  |  θ = 180°";
        h.zones = {"F", "G", "H", "F", "G", "H"};
        h.label_head = "Neigung";
        break;
    case 3:
        h.over = "Anströmrichtung θ = 90°";
        h.zones = {"F_{hoch}", "F_{tief}", "G", "H", "I"};
        h.label_head = "Neigung";
        break;
    case 4:
        h.over = "Anströmrichtung θ = 0°";
        h.zones = {"F", "G", "H", "I", "J"};
        h.label_head = "Neigung";
        break;
    case 5:
        h.over = "Anströmrichtung θ = 90°";
        h.zones = {"F", "G", "H", "I"};
        h.label_head = "Neigung";
        break;
    case 6:
        h.over = "Anströmrichtung θ = 0° und θ = 90°";
        h.zones = {"F", "G", "H", "I", "J", "K", "L", "M", "N"};
        h.label_head = "Neigung";
        break;
    case 7:
        h.over = "glatter  <<<< Geländerauigkeit >>>>  rauer";
        h.columns = {"I", "MI-II", "II", "MII-III", "III", "IV"};
        h.label_head = "innerhalb Deutschlands";
        break;
    case 8:
        h.columns = {"z_{0} [m]", "z_{min} [m]"};
        h.label_head = "Geländekategorie (außerhalb Deutschlands)";
        break;
    case 9:
        h.columns = {"Wert"};
        h.label_head = "Parameter des Böengeschwindigkeitsdrucks";
        break;
    }
    return h;
}

void wind_table(Picture& p, int kind, const WindDef& d) {
    if (d.columns <= 0 || d.x2 <= d.x1) return;
    const int left = d.x1, top = d.y1, right = d.x2 - 1, bottom = d.y2 - 1;
    const int label_right = d.fx - 8;
    const int head_bottom = d.fy - 15;
    p.box(left, top, right, bottom, WHITE);
    p.box(left, top, right, head_bottom, HEAD);
    p.box(left + 1, head_bottom + 1, label_right - 1, bottom - 1, LABEL);
    const Heads h = wind_heads(kind);
    int line = top + 15;
    if (h.over) {
        text_centred(p, (label_right + right) / 2, line, h.over, 11);
        line += 18;
    }
    text(p, left + 6, head_bottom - 6, h.label_head, 11, true);
    auto col_x = [&](int j) { return d.fx - 8 + j * d.cp; };
    if (!h.zones.empty()) {
        for (size_t z = 0; z < h.zones.size() && int(2 * z) < d.columns; ++z) {
            const int x0 = col_x(int(2 * z)), x1 = col_x(int(2 * z + 2));
            text_centred(p, (x0 + x1) / 2, line, h.zones[z], 11, true);
            p.line(x0, line + 4, x0, bottom, BLACK);
        }
        for (int j = 0; j < d.columns; ++j)
            text_centred(p, col_x(j) + d.cp / 2, head_bottom - 4, PAIR_HEAD[j % 2], 10);
    } else {
        for (int j = 0; j < d.columns && j < int(h.columns.size()); ++j)
            text_centred(p, col_x(j) + d.cp / 2, head_bottom - 6, h.columns[size_t(j)], 11, true);
    }
    for (int j = 1; j < d.columns; ++j) p.line(col_x(j), head_bottom, col_x(j), bottom, GRID);
    const std::vector<std::string> labels = wind_labels(kind, d.rows);
    for (int i = 0; i < d.rows; ++i) {
        const int base = d.fy + i * d.rp;
        const std::string& l = labels[size_t(i)];
        // Alternative rows and exponents stand indented under their row.
        const bool sub = l == "alternativ" || l.rfind("E_{", 0) == 0;
        text(p, left + (sub ? std::min(70, label_right - left - 62) : 6), base, l, 10);
        const bool pair_end = kind >= 1 && kind <= 7 && i % 2 == (kind == 7 ? 0 : 1);
        p.line(left, base + 5, right, base + 5, pair_end || kind == 0 || kind >= 8 ? GRID : HEAD);
    }
    p.line(left, head_bottom, right, head_bottom, BLACK);
    p.line(label_right, top, label_right, bottom, BLACK);
    p.frame(left, top, right, bottom, BLACK);
}

Picture wind_picture(const std::vector<WindDef>& defs) {
    int w = 1, h = 1;
    for (const WindDef& d : defs) w = std::max(w, d.x2 + 10), h = std::max(h, d.y2 + 10);
    Picture p(w, h, CREAM);
    for (int k = 0; k < 10; ++k) wind_table(p, k, defs[size_t(k)]);
    return p;
}

// ---- Snow rules -------------------------------------------------------------------------------
// The switches stand at these picture y (the sheet's offsets minus 50):
// check items at x 41, radio buttons at x 42.
Picture snow_picture() {
    Picture p(ec1_layout::SNOW_WIDTH, ec1_layout::SNOW_HEIGHT, WHITE);
    text(p, 10, 16, "Ergänzende Regeln zur Schneelastermittlung beim Höhensprung", 11, true);
    text(p, 10, 31, "nach DIN EN 1991-1-3:2010-12 (5.3.6) bzw. DIN 1055-5:2005-07 (4.2.7)", 10);
    // The height jump: upper roof, lower roof, the drift on the lower one.
    const int ground = 160, low = 134, high = 60;
    p.line(60, ground, 480, ground, DARK, 2);
    p.box(80, high, 230, ground, Rgb{230, 230, 230});
    p.frame(80, high, 230, ground, DARK);
    p.box(230, low, 470, ground, Rgb{230, 230, 230});
    p.frame(230, low, 470, ground, DARK);
    for (int x = 231; x <= 400; ++x) {
        const int top = low - (400 - x) * 60 / 170;
        p.line(x, top, x, low - 1, SNOW);
    }
    p.line(231, low - 60, 400, low, ROOF, 2);
    p.line(80, high - 8, 230, high - 8, SNOW, 5);
    p.line(245, high, 245, low, DARK);
    text(p, 250, (high + low) / 2, "h");
    text(p, 300, low - 64, "μ_{w}");
    text(p, 120, high - 16, "μ_{s}");
    p.line(231, low + 12, 400, low + 12, DARK);
    text(p, 300, low + 22, "l_{s}", 10);
    text(p, 64, 190, "geltende Regel", 10, true);
    text(p, 440, 190, "Quelle", 10, true);
    // The rule beside each switch, in the order of the sheet's switches.
    using ec1_layout::SNOW_SWITCHES;
    const int top = ec1_layout::SNOW_PICTURE_TOP;
    struct Rule {
        const char* rule;
        const char* source;
    } rules[13] = {
        {"bei h < 0,5 m ist der Nachweis nicht erforderlich", "DIN 1055-5"},
        {"μ_{s} = 0, falls Schneefanggitter angeordnet sind", "DIN 1055-5, NA-DE"},
        {"μ_{w} = 0, falls h < 0,5 m", "NA-DE"},
        {"μ_{w} wird begrenzt mit 0,8 < μ_{w} < 4,0", "EC-Empfehlung"},
        {"μ_{w2} = γh/s_{k}", "EC-Empfehlung"},
        {"μ_{w2} = γh/s_{k} − μ_{S}", "DIN 1055-5, NA-DE"},
        {"0,8 < (μ_{w}+μ_{s}) < 2,0", "DIN 1055-5"},
        {"0,8 < (μ_{w}+μ_{s}) < 2,4", "NA-DE"},
        {"keine Begrenzung im Normalfall", ""},
        {"0,8 < (μ_{w}+μ_{s}) < 2,0 bei offenem, geräumtem Vordach", "NA-DE"},
        {"alpine Regionen mit s_{k} > 3,0 kN/m^{2}:", "NA-DE"},
        {"außergewöhnliche Bemessungssituation (Norddeutsche", "NA-DE"},
        {"größere Höhensprünge ab (μ_{W}+μ_{S}) > 3: begrenzt mit", "DIN 1055-5, ML"},
    };
    for (int i = 0; i < 13; ++i) {
        const int y = SNOW_SWITCHES[i].dy - top;
        text(p, 64, y, rules[i].rule, 11);
        if (*rules[i].source) text(p, 440, y, rules[i].source, 10, false, DARK);
    }
    // Heads over the two choices and the further lines of a rule, by the
    // switch they belong to and their distance from it.
    struct Extra {
        int index, dy;
        const char* text;
        bool head;
    } extras[] = {
        {4, -17, "Formbeiwert der Verwehung:", true},
        {6, -17, "(μ_{w}+μ_{s}) im Normalfall begrenzt mit", true},
        {10, 13, "1,2 < (μ_{w}+μ_{s}) < 6,45/(s_{k}^{0,9})", false},
        {11, 13, "Tiefebene): 2,3 μ_{w} + μ_{s} ≤ 4,0", false},
        {12, 13, "3 < (μ_{w}+μ_{s}) < 4 als außergewöhnlicher Lastfall", false},
        {12, 26, "nach DIN 1055-100; in der Norddeutschen Tiefebene darf", false},
        {12, 39, "die Schneelast auf s < 4 s_{k} begrenzt werden. Bei seitlich", false},
        {12, 52, "offenen, geräumten Vordächern (b_{2} < 3 m) genügt die", false},
        {12, 65, "ständige und vorübergehende Bemessungssituation.", false},
    };
    for (const Extra& e : extras)
        text(p, e.head ? 64 : 72, SNOW_SWITCHES[e.index].dy - top + e.dy, e.text, e.head ? 11 : 10);
    // Rules between groups of switches.
    for (int i : {1, 4, 9, 12}) {
        const int y = (SNOW_SWITCHES[i - 1].dy + SNOW_SWITCHES[i].dy) / 2 - top - 3;
        p.line(10, y - (i == 4 ? 10 : 0), 540, y - (i == 4 ? 10 : 0), GRID);
    }
    return p;
}

// ---- Functions of the concrete sheet ---------------------------------------------------------
Picture function_picture(const char* formula, const char* note) {
    Picture p(176, 32, WHITE);
    text(p, 4, note ? 14 : 20, formula, 11);
    if (note) text(p, 4, 28, note, 9, false, DARK);
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "annexpics FONTDIR NADDIR\n");
        return 2;
    }
    const std::string fonts = argv[1], out = argv[2];
    if (FT_Init_FreeType(&g_ft) ||
        FT_New_Face(g_ft, (fonts + "/DejaVuSans.ttf").c_str(), 0, &g_regular) ||
        FT_New_Face(g_ft, (fonts + "/DejaVuSans-Bold.ttf").c_str(), 0, &g_bold))
        die("DejaVu Sans nicht lesbar in " + fonts);
    // The EN 1990 pictures under the names the sheet gives them.
    auto file_of = [](const char* sheet_name) { return std::strrchr(sheet_name, '\\') + 1; };
    bool ok = save(building_picture(), out, file_of(ec0_layout::BUILDING_PICTURE));
    for (int s = 0; s < 4; ++s)
        ok &= save(bridge_situation(s, s == 1 || s == 2), out,
                   file_of(ec0_layout::BRIDGE_PICTURES[s].file));
    ok &= save(bridge_psi(4, "Kombinationsbeiwerte Straßenbrücken", EC0_ROAD_BRIDGE_LABELS, 13), out,
               file_of(ec0_layout::BRIDGE_PICTURES[4].file));
    ok &= save(bridge_psi(5, "Kombinationsbeiwerte Fußgängerbrücken", EC0_FOOTBRIDGE_LABELS, 6), out,
               file_of(ec0_layout::BRIDGE_PICTURES[5].file));
    ok &= save(railway_picture(), out, file_of(ec0_layout::BRIDGE_PICTURES[6].file));
    ok &= save(wind_picture(read_wind_definitions(out + "/BRAX-Tabs.def")), out, "BRAX-Tabs.bmp");
    ok &= save(snow_picture(), out, std::strrchr(ec1_layout::SNOW_PICTURE, '\\') + 1);
    struct Function {
        const char* file;
        const char* formula;
        const char* note;
    } functions[] = {
        {"NAD_Func1.bmp", "k = x · (0,6 + 0,0014/ε_{cu2})", "k_{2} und k_{4}"},
        {"NAD_Func2a.bmp", "ν_{min} = x · k^{3/2} · f_{ck}^{1/2}", nullptr},
        {"NAD_Func2b.bmp", "ν = x · (1 − f_{ck}/250)", nullptr},
        {"NAD_Func2c.bmp", "ν_{l,min} = x · k^{3/2} · f_{lck}^{1/2}", nullptr},
        {"NAD_Func2d.bmp", "ν_{l} = x · η_{1} · (1 − f_{lck}/250)", nullptr},
        {"NAD_Func3a.bmp", "A_{s,min} = x · N_{Ed}/f_{yd}", "mindestens min A_{s,min}"},
        {"NAD_Func3b.bmp", "A_{s,vmin} = x · A_{c}", nullptr},
        {"NAD_Func4.bmp", "λ_{c} = x · λ_{c,o}(θ)", "obere Grenzfunktion"},
        {"NAD_Func5.bmp", "A_{s,min} = x · f_{ctm}/f_{yk} · b_{t} · d", nullptr},
        {"NAD_Func6.bmp", "ρ_{w,min} = x · √f_{ck} / f_{yk}", nullptr},
        {"NAD_Func7a.bmp", "ν_{1} = x · (1 − f_{ck}/250)", nullptr},
        {"NAD_Func7b.bmp", "ν_{1l} = x · η_{1} · (1 − f_{lck}/250)", nullptr},
        {"NAD_Func8.bmp", "λ_{lim} = x · A · B · C / √n", nullptr},
    };
    for (const Function& f : functions) ok &= save(function_picture(f.formula, f.note), out, f.file);
    FT_Done_Face(g_bold);
    FT_Done_Face(g_regular);
    FT_Done_FreeType(g_ft);
    return ok ? 0 : 1;
}
