// kvltext_gallery: the text lines of a print list on the screen.
//
//   TROVDISPLAY=headless TROVSCREENSHOT=lines.png kvltext_gallery [LIST.KVL]
//
// Reads the text lines of the list's #SHOWTEXT blocks (without a list, a
// sample list of its own) and draws them with their in-line escapes: whole
// in the fixed fonts 0, 1, 2 and the screen fonts 0x1000 to 0x1002 (from
// %DATA%\SCREEN), as windows of their characters (first, count), bold, and
// raised and lowered in the smaller fonts with the position flags.
#include "kvltext.h"

#include "qvefont.h"
#include "qvepx.h"
#include "qvestdio.h"

#include "plat/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }

const PX_COLOR kText = rgb(235, 235, 235);
const PX_COLOR kGuide = rgb(60, 64, 84);
const PX_COLOR kPen = rgb(230, 80, 80);

// The sample list: a comment line, one text block, its end.
std::string sample_list() {
    std::string e = "\316";
    std::string s = "Beispiel-Druckliste der Textzeilen\n#SHOWTEXT\n";
    for (const std::string& line :
         {std::string(CP850("Nachweis Träger 3: Biegung und Querkraft")),
          e + "bFett" + e + "n, " + e + "_unterstrichen" + e + "r, " + e + CP850("^überstrichen") + e +
              "r, " + e + "umarkiert",
          "Bereich " + e + "{U 9 17}markiert " + e + "{- 0 0 26}durchgestrichen",
          "x" + e + "/2" + e + "r + y" + e + "\\i" + e + "r = z",
          e + "(" + e + "bgerettet" + e + ") und " + e + CP850("{<1}zurück"),
          "Seite " + e + "{P1} von " + e + "{P2}: keine sichtbaren Zeichen"})
        s += line + "\n";
    return s + "#END_OF_TEXT\n";
}

// The text lines of the list's #SHOWTEXT blocks, read through the hook table.
std::vector<std::string> read_lines(FILE* f) {
    std::vector<std::string> out;
    char line[300];
    bool in_text = false;
    while (MT_KVL_fgets(line, sizeof line, f)) {
        if (!in_text) {
            in_text = std::strncmp(line, "#SHOWTEXT", 9) == 0;
        } else if (std::strncmp(line, "#END_OF_TEXT", 12) == 0) {
            in_text = false;
        } else {
            out.push_back(line);
        }
    }
    return out;
}

struct Cell {
    int x0, y0, w, h, s;
};
Cell cell_of(int font) {
    Set_RFont(unsigned(font));
    return {RFONT_X0, RFONT_Y0, RFONT_WIDTH, RFONT_HEIGHT, RFONT_SPACE};
}

void heading(int x, int y, const char* text) {
    Draw_Special_Text_to_PS(x, y, text, 0x1001, 0);
}

// The first `max` lines in one font; returns the y below them.
int block(int font, const char* title, const std::vector<std::string>& lines, size_t max, int x,
          int y) {
    heading(x, y + 12, title);
    y += 18;
    Cell c = cell_of(font);
    pxFgc(kText);
    for (size_t i = 0; i < lines.size() && i < max; ++i) {
        Draw_Text_Line(font, x, y + c.y0, lines[i].c_str(), 0, MT_String_Length(lines[i].c_str()),
                       0);
        y += c.h + 2;
    }
    return y + 6;
}

// A line whole in font 1, under it windows of its characters at the place
// of their first character, then the whole line bold.
int windows(const std::string& line, int x, int y) {
    Cell c = cell_of(1);
    const int adv = c.w + c.s, n = MT_String_Length(line.c_str());
    pxFgc(kText);
    Draw_Text_Line(1, x, y + c.y0, line.c_str(), 0, n, 0);
    y += c.h + 2;
    const int a = n / 3, b = 2 * n / 3;
    const int firsts[3] = {0, a, b}, counts[3] = {a, b - a, n - b};
    const PX_COLOR colours[3] = {rgb(120, 200, 255), rgb(150, 230, 140), rgb(240, 200, 90)};
    for (int k = 0; k < 3; ++k) {
        pxFgc(colours[k]);
        Draw_Text_Line(1, x + firsts[k] * adv, y + c.y0, line.c_str(), firsts[k], counts[k], 0);
    }
    y += c.h + 2;
    pxFgc(kText);
    Draw_Text_Line(1, x, y + c.y0, line.c_str(), 0, n, 1);
    return y + c.h + 8;
}

// Raised and lowered text in a font's smaller font, with the caller's cell
// drawn as guide lines (top, baseline, bottom) and each position flag.
int positions(int font, int x, int y) {
    const std::string e = "\316";
    const std::string line = "Ab" + e + "/hoch" + e + "r Ab" + e + "\\tief" + e + "r Ab";
    Cell c = cell_of(font);
    const int flags[3] = {0, 0x1000, 0x2000};
    for (int f : flags) {
        int base = y + c.y0, top = base - c.y0, bottom = top + c.h - 1;
        int width = MT_String_Length(line.c_str()) * (c.w + c.s);
        if (font & 0x1000) {
            char plain[64];
            Remove_KVL_Escapes(line.c_str(), plain, sizeof plain);
            pxQTxX(plain, int(std::strlen(plain)), &width, nullptr, nullptr, nullptr);
            width += 12;
        }
        pxFgc(kGuide);
        pxLine(x, top, x + width, top);
        pxLine(x, bottom, x + width, bottom);
        pxFgc(kPen);
        pxLine(x, base, x + 2, base);
        pxFgc(kText);
        Draw_Text_Line(font, x, base, line.c_str(), 0, MT_String_Length(line.c_str()), f);
        x += width + 24;
    }
    return y + c.h + 8;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "Aufruf: kvltext_gallery [LISTE.KVL]\n");
        return 2;
    }
    QVE_STDIO_FCT_TABLE io{};
    io.count = QVE_STDIO_FCT_COUNT;
    io.fscanf = std::fscanf;
    io.fgets = std::fgets;
    io.fgetc = std::fgetc;
    io.sscanf = std::sscanf;
    QVESetStdioFctPtr(&io);

    std::string sample = sample_list();
    FILE* f = argc == 2 ? std::fopen(argv[1], "rb") : fmemopen(sample.data(), sample.size(), "r");
    if (!f) {
        std::fprintf(stderr, "kvltext_gallery: %s nicht lesbar\n", argv[1]);
        return 1;
    }
    std::vector<std::string> lines = read_lines(f);
    std::fclose(f);
    if (lines.empty()) {
        std::fprintf(stderr, "kvltext_gallery: keine Textzeilen\n");
        return 1;
    }

    PX_INFO info;
    pxInfo(0, &info);
    pxBuff(-1);
    pxBgc(rgb(24, 26, 34));
    pxCls();
    MENUE_SUN_CI = rgb(250, 220, 120);
    Init_RFont();

    // The lines whole in each font, three columns of two fonts, each column
    // clipped to its width.
    const size_t max = 20;
    const int column = (info.width - 20) / 3;
    const int fonts[3][2] = {{0, 2}, {1, 0x1002}, {0x1000, 0x1001}};
    const char* titles[3][2] = {{"Schrift 0", "Schrift 2"},
                                {"Schrift 1", "Schrift 0x1002"},
                                {"Schrift 0x1000", "Schrift 0x1001"}};
    int y = 0;
    for (int k = 0; k < 3; ++k) {
        int x = 10 + k * column;
        pxView(x, 0, x + column - 12, info.height - 1);
        int cy = block(fonts[k][0], titles[k][0], lines, max, x, 4);
        cy = block(fonts[k][1], titles[k][1], lines, max, x, cy);
        y = std::max(y, cy);
    }
    pxView(0, 0, info.width - 1, info.height - 1);

    // Windows and bold: the two longest lines that hold escapes.
    heading(10, y + 12, "Fenster (erstes, Anzahl) und fett");
    y += 18;
    std::vector<size_t> order;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find('\316') != std::string::npos) order.push_back(i);
    if (order.empty())
        for (size_t i = 0; i < lines.size(); ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return MT_String_Length(lines[a].c_str()) > MT_String_Length(lines[b].c_str());
    });
    int wy = y;
    const int half = (info.width - 20) / 2;
    for (size_t k = 0; k < order.size() && k < 2; ++k) {
        int x = 10 + int(k) * half;
        pxView(x, 0, x + half - 12, info.height - 1);
        wy = windows(lines[order[k]], x, y);
    }
    pxView(0, 0, info.width - 1, info.height - 1);
    y = wy;

    // Smaller fonts, raised and lowered, with the position flags 0, 0x1000
    // and 0x2000 side by side.
    heading(10, y + 12, "Kleinere Schriften: hoch und tief (Flags 0, 0x1000, 0x2000)");
    y += 18;
    for (int font : {1, 0, 0x1001, 0x1000}) y = positions(font, 10, y);

    pxFlsh();
    return 0;
}
