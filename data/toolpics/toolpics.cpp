// toolpics DATADIR: draws the pictures of the tool utilities as
// uncompressed 24-bit bitmaps into DATADIR (Anima2, animsandclock, Davod3,
// UComment, Schraffur).
// toolpics --kvl DIR: the print manager's pictures (KVL-Buts, KVL-PageFrames,
// KVL-ZTVKProps, KVL-TitleProps, HF_Udef_Props), whose copies stand in
// data/kvl beside the sample lists and go with them to DATA\KVL;
// toolpics --kvl-vergleich DIR: 0 when DIR holds them as drawn.
// toolpics --leiste FILE / --vergleich FILE: the same for the strip
// KVL-Buts.bmp alone (8 bits a pixel).
//  - KVL-Buts.bmp, 740 x 640 on the transparent grey (192, 192, 192):
//    - the toolbar: every button is 67 pixels high and lies in its own
//      column (x >= 216) at y 68 (normal), 136 (hover), 204 (pressed) and
//      272 (disabled);
//    - left of it the small buttons of the device tabs and of the
//      print-list table, each a row of four cells (disabled, normal, hover,
//      pressed) from x 0 as a view area's bitmap button takes them: row 68
//      (33 x 29, a printer and a hand: choose and set up the printer),
//      row 97 (28 x 29, symbol choice), row 126 (28 x 29, start: test page,
//      print mode and the other tab buttons), row 155 (34 x 31, choose all
//      print lists), row 186 (34 x 31, choose none), row 217 (34 x 31, the
//      RTF settings' "Werte auf Standard setzen");
//    - the standard mark, 18 x 18 at 140,100, on white (drawn with white
//      transparent);
//    - the 16 device symbols, 87 x 71 at x 2 + 89 (n mod 4),
//      y 343 + 73 (n div 4): 0 printer, 1 colour printer, 2 laser printer,
//      3 network printer, 4 fax, 5 plotter, 6 copier, 7 dot-matrix printer,
//      8 PDF writer, 9 archive disc, 10 RTF file, 11 e-mail, 12 projector,
//      13 viewer, 14 filing folder, 15 text file (also Vorlix); their
//      highlighted variants (brighter, with a glow) 360 pixels to the right;
//  - KVL-PageFrames.bmp (173 x 130), KVL-ZTVKProps.bmp (571 x 257),
//    KVL-TitleProps.bmp (287 x 226): the pictures behind the fields of the
//    device tabs, on the tabs' background (236, 238, 246);
//  - KVL-RTFExport.bmp and KVL-VorlixExport.bmp (438 x 200): the pictures of
//    the two export sheets on the transparent grey, a printed page, an
//    arrow and the file it becomes (an RTF document; a VXQ file with its
//    pictures beside it); below y 135 they stay free for the sheet's check
//    box and file-name field;
//  - HF_Udef_Props.bmp (342 x 98): the user layouts' button (46 x 46, row 0)
//    and their picture (0,49 to 341,97) on the transparent 255, 251, 240;
//  - Anima2.bmp: twelve 84 x 84 frames of the busy animation at
//    x = 1 + 85 k, y = 1 (a hand going round a dial), yellow (255, 255, 0)
//    counting as transparent;
//  - animsandclock.bmp: twelve 31 x 62 frames of the sand clock at x = 31 k,
//    the sand running from the upper bulb into the lower one;
//  - Davod3.bmp: three 36 x 36 buttons (cancel, help, confirm) in the rows
//    0, 36 and 72, each a row of four cells (disabled, normal, hover,
//    pressed), as a view area's bitmap button takes them;
//  - UComment.bmp: the comment sheet's picture, 62 x 66, on the
//    transparent grey;
//  - Schraffur.bmp: twelve hatchings of 40 x 16 one under the other,
//    column 0 in ink, column 1 grey (a picture selector's strip);
//  - PatchInstSym.bmp and PatchInstBG.bmp: the patch installer's strip and
//    frame picture (at patch_symbols and patch_background below);
//  - Blattwerk.bmp, 176 x 502 on the tool column's grey (208, 208, 208):
//    the twelve tool buttons, 44 x 30, in the rows 30 k (new, edit, delete,
//    to the top, up, down, to the bottom, print preview, print, cancel,
//    help, confirm), each a row of four cells (disabled, normal, hover,
//    pressed); the new-element sheet's buttons, 44 x 40, in the rows 360
//    (paragraph), 400 (picture) and 440 (cancel); the separator, 40 x 4 at
//    0,480; the markers' icons, 16 x 16 at 0,486 (paragraph) and 16,486
//    (picture) on the transparent (255, 251, 240);
//  - Lastaus.bmp, 408 x 396 on the transparent grey (192, 192, 192): the
//    export wizard's buttons, each a row of four cells (disabled, normal,
//    hover, pressed): 24 x 24 in the rows 0 (back), 24 (cancel), 48
//    (help), 72 (next), 96 (finish, take over), 120 (edit the additional
//    texts) and 144 (search a file); 102 x 102 in the rows 192 (choose the
//    component: a beam on its supports) and 294 (choose the internal
//    forces: the beam's moment curve);
//  - BEISPIELE/NOTIZ_PIC001o.bmp, p and v: the pictures of the demo's notes
//    document (a hall in its frame; 600 x 400, 708 x 472 and 400 x 266).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../picgen/picgen.h"

using namespace picgen;

namespace {

const Rgb GREY{192, 192, 192}, WHITE{255, 255, 255}, BLACK{0, 0, 0}, DARK{96, 96, 96},
    FACE{214, 210, 202}, HOVER{236, 232, 222}, PRESS{170, 166, 160}, OFF{150, 150, 150},
    BLUE{0, 90, 170}, RED{190, 30, 30}, GREEN{30, 140, 60}, YELLOW{255, 255, 0}, SAND{214, 170, 60},
    GLASS{220, 236, 246};


// A raised button face with a symbol in the given state (0 normal, 1 hover,
// 2 pressed, 3 disabled).
// The raised (or, pressed, sunken) face of a button; 1 pixel of the cell
// stays around it.
void face(Picture& p, int x0, int y0, int w, int h, int state) {
    Rgb face = state == 1 ? HOVER : state == 2 ? PRESS : FACE;
    p.box(x0 + 1, y0 + 1, x0 + w - 2, y0 + h - 2, face);
    Rgb light = state == 2 ? DARK : WHITE, shade = state == 2 ? WHITE : DARK;
    p.line(x0 + 1, y0 + 1, x0 + w - 2, y0 + 1, light);
    p.line(x0 + 1, y0 + 1, x0 + 1, y0 + h - 2, light);
    p.line(x0 + 1, y0 + h - 2, x0 + w - 2, y0 + h - 2, shade);
    p.line(x0 + w - 2, y0 + 1, x0 + w - 2, y0 + h - 2, shade);
}

void button(Picture& p, int x0, int y0, int w, int h, int state, int symbol) {
    face(p, x0, y0, w, h, state);
    int d = state == 2 ? 1 : 0;
    const int cx = x0 + w / 2 + d, cy = y0 + h / 2 + d;
    const Rgb ink = state == 3 ? OFF : BLUE, warn = state == 3 ? OFF : RED,
              ok = state == 3 ? OFF : GREEN;
    const int r = std::min(w, h) / 3;
    switch (symbol) {
    case 0: // a sheet with a plus: new
        p.frame(cx - r + 2, cy - r, cx + r - 2, cy + r, ink);
        p.line(cx, cy - r / 2, cx, cy + r / 2, ok, 3);
        p.line(cx - r / 2, cy, cx + r / 2, cy, ok, 3);
        break;
    case 1: // a cross: delete, cancel
        p.line(cx - r, cy - r, cx + r, cy + r, warn, 3);
        p.line(cx - r, cy + r, cx + r, cy - r, warn, 3);
        break;
    case 2: // an arrow to the right: output
        p.line(cx - r, cy, cx + r, cy, ink, 3);
        p.line(cx + r, cy, cx + r / 3, cy - r / 2, ink, 3);
        p.line(cx + r, cy, cx + r / 3, cy + r / 2, ink, 3);
        break;
    case 3: // an eye: view
        p.ring(cx, cy, r, ink);
        p.disc(cx, cy, r / 3, ink);
        break;
    case 4: // lines with a cross: delete lists
        for (int k = -1; k <= 1; ++k)
            p.line(cx - r, cy + k * r / 2, cx + r / 2, cy + k * r / 2, ink);
        p.line(cx, cy, cx + r, cy + r, warn, 3);
        p.line(cx, cy + r, cx + r, cy, warn, 3);
        break;
    case 5: // a speech box: remarks
        p.frame(cx - r, cy - r, cx + r, cy + r / 2, ink);
        p.line(cx - r / 2, cy + r / 2, cx - r, cy + r, ink);
        break;
    case 6: // two boxes with arrows: translation files
        p.frame(cx - r, cy - r, cx - 2, cy, ink);
        p.frame(cx + 2, cy, cx + r, cy + r, ink);
        p.line(cx - r / 2, cy + 2, cx - r / 2, cy + r, ok);
        break;
    case 7: // a question mark: help
        p.ring(cx, cy - r / 3, r / 2, ink);
        p.box(cx - 1, cy, cx + 1, cy + r / 3, ink);
        p.box(cx - 1, cy + r / 2 + 1, cx + 1, cy + r / 2 + 3, ink);
        break;
    case 8: // a check mark: end with saving, confirm
        p.line(cx - r, cy, cx - r / 3, cy + r, ok, 3);
        p.line(cx - r / 3, cy + r, cx + r, cy - r, ok, 3);
        break;
    default: // a disk: save settings
        p.box(cx - r, cy - r, cx + r, cy + r, ink);
        p.box(cx - r / 2, cy - r, cx + r / 2, cy - r / 3, WHITE);
        p.box(cx - r / 2, cy + r / 3, cx + r / 2, cy + r, WHITE);
        break;
    }
}

Picture toolbar() {
    Picture p(740, 340, GREY);
    struct B {
        int width, x, symbol;
    };
    const B buttons[11] = {{52, 297, 0}, {55, 349, 1}, {52, 408, 2}, {50, 460, 3},
                           {48, 510, 4}, {45, 565, 5}, {45, 610, 6}, {33, 655, 7},
                           {43, 688, 8}, {43, 216, 1}, {41, 255, 9}};
    const int rows[4] = {68, 136, 204, 272}; // normal, hover, pressed, disabled
    for (const B& b : buttons)
        for (int s = 0; s < 4; ++s)
            button(p, b.x, rows[s], b.width, 67, s, b.symbol);
    return p;
}

// ---- Lettering: a 5 x 7 pixel alphabet for the few words in the pictures.
struct Glyph {
    char c;
    const char* rows[7];
};
const Glyph GLYPHS[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#..", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
};

// Writes capitals, digits and a few signs from x, y (top left), scale s.
void letters(Picture& p, int x, int y, const char* text, Rgb c, int s = 1) {
    for (; *text; ++text, x += 6 * s) {
        for (const Glyph& g : GLYPHS)
            if (g.c == *text)
                for (int r = 0; r < 7; ++r)
                    for (int k = 0; k < 5; ++k)
                        if (g.rows[r][k] == '#') p.box(x + k * s, y + r * s, x + k * s + s - 1, y + r * s + s - 1, c);
    }
}

// ---- The device symbols ---------------------------------------------------
const Rgb INK{40, 40, 52}, BODY{206, 210, 218}, BODY_DARK{146, 150, 160}, SLOT{64, 66, 78},
    PAPER{252, 252, 250}, LINES{150, 160, 176}, CYAN{0, 160, 220}, MAGENTA{210, 0, 120},
    GOLD{250, 200, 0}, ORANGE{236, 134, 24}, SCREEN{34, 80, 140}, SCREEN_LIGHT{130, 184, 232},
    LED{40, 200, 80}, SKIN{238, 196, 150}, FOLDER{244, 196, 80}, FOLDER_DARK{196, 146, 40},
    SILVER{222, 226, 234}, PDF_RED{200, 24, 30}, RTF_BLUE{30, 84, 170};

// A box with a one-pixel outline.
void panel(Picture& p, int x0, int y0, int x1, int y1, Rgb fill, Rgb edge = INK) {
    p.box(x0, y0, x1, y1, fill);
    p.frame(x0, y0, x1, y1, edge);
}

// A sheet of paper with ruled lines between y0 and y1.
void sheet(Picture& p, int x0, int y0, int x1, int y1, int first_line = -1) {
    panel(p, x0, y0, x1, y1, PAPER, BODY_DARK);
    for (int y = first_line < 0 ? y0 + 4 : first_line; y <= y1 - 3; y += 4)
        p.line(x0 + 3, y, x1 - 3 - (y % 12 == 0 ? 6 : 0), y, LINES);
}

// A document page with a turned-down corner.
void document(Picture& p, int x0, int y0, int x1, int y1) {
    const int k = 10;
    p.box(x0, y0, x1 - k, y1, PAPER);
    p.box(x1 - k, y0 + k, x1, y1, PAPER);
    for (int i = 0; i < k; ++i)
        p.line(x1 - k + i, y0 + i, x1 - k + i, y0 + k, PAPER);
    p.line(x0, y0, x1 - k, y0, INK);
    p.line(x0, y0, x0, y1, INK);
    p.line(x0, y1, x1, y1, INK);
    p.line(x1, y0 + k, x1, y1, INK);
    p.line(x1 - k, y0, x1, y0 + k, INK);
    p.box(x1 - k, y0 + 1, x1 - k, y0 + k, INK);
    p.line(x1 - k, y0 + k, x1, y0 + k, INK);
}

// A desk printer: paper standing out of the top, the body, the output slot
// and the sheet printed last on the tray.
void printer(Picture& p, int x0, int y0, int x1, int y1, Rgb body = BODY) {
    const int w = x1 - x0;
    sheet(p, x0 + w / 4, y0, x1 - w / 4, y0 + (y1 - y0) / 2);
    const int top = y0 + (y1 - y0) * 3 / 8;
    panel(p, x0, top, x1, y1 - (y1 - y0) / 6, body);
    p.line(x0 + 1, top + 1, x1 - 1, top + 1, WHITE);
    p.box(x0 + w / 6, y1 - (y1 - y0) / 6 - 6, x1 - w / 6, y1 - (y1 - y0) / 6 - 4, SLOT);
    p.box(x1 - 9, top + 4, x1 - 6, top + 6, LED);
    panel(p, x0 + w / 8, y1 - (y1 - y0) / 6, x1 - w / 8, y1, BODY_DARK);
    sheet(p, x0 + w / 5, y1 - (y1 - y0) / 6 - 3, x1 - w / 5, y1 - 2, y1 - (y1 - y0) / 6);
}

void device_symbol(Picture& p, int x0, int y0, int n) {
    auto X = [x0](int x) { return x0 + x; };
    auto Y = [y0](int y) { return y0 + y; };
    switch (n) {
    case 0: // printer
        printer(p, X(10), Y(4), X(76), Y(66));
        break;
    case 1: // colour printer: the printed sheet shows three colours
        printer(p, X(10), Y(4), X(76), Y(66));
        p.disc(X(34), Y(13), 4, CYAN);
        p.disc(X(43), Y(9), 4, MAGENTA);
        p.disc(X(52), Y(13), 4, GOLD);
        p.box(X(26), Y(59), X(34), Y(62), CYAN);
        p.box(X(39), Y(59), X(47), Y(62), MAGENTA);
        p.box(X(52), Y(59), X(60), Y(62), GOLD);
        break;
    case 2: // laser printer: a tall body with two paper drawers
        sheet(p, X(28), Y(2), X(58), Y(16));
        panel(p, X(16), Y(12), X(70), Y(66), BODY);
        p.box(X(22), Y(18), X(64), Y(21), SLOT);
        panel(p, X(50), Y(26), X(64), Y(32), SCREEN_LIGHT);
        for (int k = 0; k < 2; ++k) {
            panel(p, X(20), Y(38 + 13 * k), X(66), Y(48 + 13 * k), BODY_DARK);
            p.box(X(36), Y(42 + 13 * k), X(50), Y(44 + 13 * k), INK);
        }
        p.line(X(22), Y(28), X(40), Y(28), RED, 2);
        break;
    case 3: // network printer: a printer on a network line with two stations
        printer(p, X(18), Y(2), X(68), Y(48));
        p.line(X(43), Y(49), X(43), Y(58), INK, 2);
        p.line(X(8), Y(58), X(78), Y(58), INK, 2);
        for (int x : {12, 74}) {
            p.line(X(x), Y(58), X(x), Y(62), INK, 2);
            panel(p, X(x - 6), Y(62), X(x + 6), Y(69), SCREEN_LIGHT);
        }
        p.disc(X(43), Y(58), 3, BLUE);
        break;
    case 4: // fax: body with the handset on the left and keys on the right
        sheet(p, X(40), Y(4), X(70), Y(28));
        panel(p, X(6), Y(24), X(80), Y(62), BODY);
        panel(p, X(10), Y(18), X(32), Y(58), SLOT);
        p.box(X(14), Y(24), X(28), Y(52), BODY_DARK);
        panel(p, X(40), Y(30), X(74), Y(36), SCREEN_LIGHT);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p.box(X(41 + 9 * c), Y(41 + 6 * r), X(46 + 9 * c), Y(44 + 6 * r), INK);
        break;
    case 5: // plotter: a wide body on legs, a drawing on the paper roll
        panel(p, X(4), Y(8), X(82), Y(22), BODY);
        p.box(X(66), Y(11), X(78), Y(15), SCREEN_LIGHT);
        p.line(X(10), Y(22), X(10), Y(66), INK, 3);
        p.line(X(76), Y(22), X(76), Y(66), INK, 3);
        p.line(X(4), Y(66), X(16), Y(66), INK, 2);
        p.line(X(70), Y(66), X(82), Y(66), INK, 2);
        panel(p, X(16), Y(22), X(70), Y(52), PAPER, BODY_DARK);
        for (int x = 0; x <= 46; ++x)
            p.put(X(20 + x), Y(37 - int(10 * std::sin(x / 7.0))), BLUE);
        p.line(X(20), Y(46), X(66), Y(28), RED);
        p.frame(X(46), Y(40), X(64), Y(49), GREEN);
        break;
    case 6: // copier: a scanner lid over the body, paper drawers
        panel(p, X(10), Y(6), X(76), Y(14), BODY_DARK);
        p.box(X(14), Y(15), X(72), Y(18), SCREEN_LIGHT);
        panel(p, X(10), Y(19), X(76), Y(66), BODY);
        panel(p, X(56), Y(24), X(70), Y(30), SCREEN);
        p.box(X(16), Y(26), X(48), Y(28), SLOT);
        for (int k = 0; k < 3; ++k)
            panel(p, X(14), Y(36 + 10 * k), X(72), Y(43 + 10 * k), BODY_DARK);
        sheet(p, X(78), Y(28), X(85), Y(44));
        break;
    case 7: // dot-matrix printer with continuous paper
        for (int k = 0; k < 3; ++k) {
            panel(p, X(22 - 2 * k), Y(2 + 6 * k), X(64 + 2 * k), Y(24 + 6 * k), PAPER, LINES);
            for (int y = 5 + 6 * k; y <= 22 + 6 * k; y += 5) {
                p.put(X(24 - 2 * k), Y(y), BODY_DARK);
                p.put(X(62 + 2 * k), Y(y), BODY_DARK);
            }
        }
        panel(p, X(6), Y(34), X(80), Y(58), BODY);
        p.box(X(14), Y(38), X(72), Y(40), SLOT);
        p.box(X(68), Y(46), X(74), Y(50), LED);
        panel(p, X(16), Y(58), X(70), Y(68), PAPER, LINES);
        for (int y = 60; y <= 66; y += 3)
            p.line(X(20), Y(y), X(66), Y(y), LINES);
        break;
    case 8: // PDF writer: a document with the red PDF band
        document(p, X(20), Y(2), X(66), Y(68));
        for (int y = 40; y <= 62; y += 5)
            p.line(X(25), Y(y), X(60), Y(y), LINES);
        p.box(X(12), Y(16), X(58), Y(34), PDF_RED);
        letters(p, X(18), Y(19), "PDF", WHITE, 2);
        break;
    case 9: // archive disc
        p.disc(X(43), Y(35), 31, SILVER);
        p.ring(X(43), Y(35), 31, INK);
        p.ring(X(43), Y(35), 22, SCREEN_LIGHT);
        p.ring(X(43), Y(35), 16, CYAN);
        p.disc(X(43), Y(35), 9, BODY_DARK);
        p.disc(X(43), Y(35), 5, GREY);
        p.line(X(24), Y(18), X(34), Y(10), WHITE, 3);
        break;
    case 10: // RTF file: a document with paragraphs and the blue RTF band
        document(p, X(20), Y(2), X(66), Y(68));
        for (int y = 40; y <= 62; y += 4)
            p.line(X(y % 12 == 0 ? 30 : 25), Y(y), X(y % 8 == 0 ? 50 : 60), Y(y), LINES);
        p.box(X(12), Y(16), X(58), Y(34), RTF_BLUE);
        letters(p, X(18), Y(19), "RTF", WHITE, 2);
        break;
    case 11: // e-mail: an envelope
        panel(p, X(8), Y(14), X(78), Y(60), PAPER);
        p.line(X(8), Y(14), X(43), Y(40), INK, 2);
        p.line(X(78), Y(14), X(43), Y(40), INK, 2);
        p.line(X(8), Y(60), X(34), Y(34), LINES);
        p.line(X(78), Y(60), X(52), Y(34), LINES);
        p.box(X(64), Y(18), X(74), Y(26), ORANGE);
        break;
    case 12: // projector and the light it throws
        for (int k = 0; k < 14; ++k)
            p.line(X(58), Y(40), X(84), Y(8 + 3 * k), GOLD);
        panel(p, X(6), Y(30), X(62), Y(56), BODY);
        p.disc(X(50), Y(43), 9, INK);
        p.disc(X(50), Y(43), 6, SCREEN_LIGHT);
        p.box(X(12), Y(36), X(34), Y(38), SLOT);
        p.box(X(12), Y(42), X(34), Y(44), SLOT);
        p.line(X(14), Y(57), X(14), Y(64), INK, 3);
        p.line(X(54), Y(57), X(54), Y(64), INK, 3);
        break;
    case 13: // viewer: a screen showing a page, a magnifying glass before it
        panel(p, X(6), Y(4), X(80), Y(54), SLOT);
        p.box(X(11), Y(9), X(75), Y(49), SCREEN_LIGHT);
        sheet(p, X(24), Y(12), X(56), Y(49));
        p.box(X(37), Y(55), X(49), Y(61), BODY_DARK);
        panel(p, X(24), Y(62), X(62), Y(67), BODY);
        p.line(X(62), Y(44), X(74), Y(62), ORANGE, 5);
        p.disc(X(56), Y(34), 12, INK);
        p.disc(X(56), Y(34), 9, WHITE);
        p.line(X(51), Y(30), X(54), Y(27), SCREEN_LIGHT, 2);
        break;
    case 14: // filing folder
        p.box(X(8), Y(14), X(34), Y(22), FOLDER_DARK);
        panel(p, X(8), Y(20), X(78), Y(64), FOLDER_DARK);
        sheet(p, X(14), Y(10), X(70), Y(40));
        panel(p, X(4), Y(30), X(82), Y(64), FOLDER, FOLDER_DARK);
        p.line(X(5), Y(31), X(81), Y(31), GOLD);
        break;
    default: // text file, Vorlix: a page of plain lines with the TXT band
        document(p, X(20), Y(2), X(66), Y(68));
        for (int y = 40; y <= 62; y += 4)
            for (int x = 25; x < 60; x += 4)
                if ((x * 7 + y * 3) % 5 != 0) p.box(X(x), Y(y), X(x + 2), Y(y + 1), INK);
        p.box(X(12), Y(16), X(58), Y(34), SLOT);
        letters(p, X(18), Y(19), "TXT", WHITE, 2);
        break;
    }
}

bool same(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The highlighted variant of a symbol cell: its colours a little brighter
// and a warm glow around its outline, on the same transparent grey.
void highlight(Picture& p, int x0, int y0, int w, int h, int dx) {
    const Rgb GLOW{255, 196, 64}, GLOW_SOFT{255, 226, 150};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = p.px[size_t(y0 + y) * p.w + x0 + x];
            if (same(c, GREY)) {
                int near = 99;
                for (int v = -3; v <= 3; ++v)
                    for (int u = -3; u <= 3; ++u) {
                        int xx = x + u, yy = y + v;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                        if (!same(p.px[size_t(y0 + yy) * p.w + x0 + xx], GREY))
                            near = std::min(near, u * u + v * v);
                    }
                if (near <= 4) p.put(x0 + dx + x, y0 + y, GLOW);
                else if (near <= 10) p.put(x0 + dx + x, y0 + y, GLOW_SOFT);
                continue;
            }
            auto up = [](uint8_t v) { return uint8_t(v + (255 - v) / 6); };
            p.put(x0 + dx + x, y0 + y, Rgb{up(c.r), up(c.g), up(c.b)});
        }
}

// ---- The small buttons of the tabs and of the print-list table ----------

// Cells of a view area's bitmap button from x 0: disabled, normal, under
// the mouse, pressed.
const int CELL_STATES[4] = {3, 0, 1, 2};

void small_icon(Picture& p, int x0, int y0, int w, int h, int state, int icon) {
    face(p, x0, y0, w, h, state);
    const int d = state == 2 ? 1 : 0, cx = x0 + w / 2 + d, cy = y0 + h / 2 + d;
    const bool off = state == 3;
    const Rgb ink = off ? OFF : INK, blue = off ? OFF : BLUE, green = off ? OFF : GREEN,
              body = off ? FACE : BODY, skin = off ? HOVER : SKIN, paper = off ? HOVER : PAPER;
    switch (icon) {
    case 0: // a printer and the hand that sets it up
        p.box(cx - 10, cy - 10, cx - 1, cy - 5, paper);
        p.frame(cx - 10, cy - 10, cx - 1, cy - 5, ink);
        p.box(cx - 13, cy - 5, cx + 2, cy + 3, body);
        p.frame(cx - 13, cy - 5, cx + 2, cy + 3, ink);
        p.line(cx - 11, cy + 1, cx, cy + 1, ink);
        p.box(cx - 2, cy - 3, cx - 1, cy - 2, green);
        // the hand: palm below right, the finger pointing at the printer
        p.box(cx + 3, cy + 1, cx + 11, cy + 9, skin);
        p.frame(cx + 3, cy + 1, cx + 11, cy + 9, ink);
        p.box(cx + 1, cy - 3, cx + 4, cy + 1, skin);
        p.frame(cx + 1, cy - 4, cx + 4, cy + 1, ink);
        for (int k = 0; k < 3; ++k)
            p.line(cx + 5 + 2 * k, cy + 1, cx + 5 + 2 * k, cy + 4, ink);
        p.line(cx + 12, cy + 4, cx + 12, cy + 8, ink);
        break;
    case 1: // choice of a symbol: four small tiles, one picked
        for (int k = 0; k < 4; ++k) {
            int tx = cx - 9 + 10 * (k % 2), ty = cy - 9 + 10 * (k / 2);
            const Rgb fill = off ? HOVER : (k == 0 ? CYAN : k == 1 ? GOLD : k == 2 ? GREEN : MAGENTA);
            p.box(tx, ty, tx + 7, ty + 7, fill);
            p.frame(tx, ty, tx + 7, ty + 7, ink);
        }
        p.frame(cx - 11, cy - 11, cx, cy, off ? OFF : RED);
        break;
    case 2: // start: a triangle pointing right
        for (int k = 0; k <= 7; ++k)
            p.line(cx - 4 + k, cy - 7 + k, cx - 4 + k, cy + 7 - k, blue);
        break;
    case 5: // back to the defaults: an arrow turning back round to its start
        for (int a = 40; a <= 320; a += 2) {
            const double t = a * 3.14159265358979 / 180;
            p.box(cx + int(std::lround(8 * std::cos(t))) - 1, cy - int(std::lround(8 * std::sin(t))) - 1,
                  cx + int(std::lround(8 * std::cos(t))), cy - int(std::lround(8 * std::sin(t))), blue);
        }
        for (int k = 0; k <= 5; ++k) p.line(cx + 3 + k, cy - 11 + k, cx + 3 + k, cy - 1 - k, blue);
        p.disc(cx, cy, 2, green);
        break;
    default: // three list rows with boxes, all ticked (3) or all empty (4)
        for (int k = 0; k < 3; ++k) {
            int ty = cy - 10 + 7 * k;
            p.box(cx - 11, ty, cx - 5, ty + 6, paper);
            p.frame(cx - 11, ty, cx - 5, ty + 6, ink);
            p.line(cx - 2, ty + 3, cx + 11, ty + 3, ink);
            if (icon == 3) {
                p.line(cx - 10, ty + 3, cx - 9, ty + 4, green);
                p.line(cx - 9, ty + 4, cx - 6, ty + 1, green);
            }
        }
        break;
    }
}

// The toolbar strip and everything below and beside its buttons.
Picture strip() {
    Picture p = toolbar();
    Picture q(740, 640, GREY);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            q.put(x, y, p.px[size_t(y) * p.w + x]);
    // The tabs' buttons, rows 68 (33 wide), 97 and 126 (28 wide), 29 high,
    // and the print-list table's, rows 155 and 186, 34 x 31.
    struct Row {
        int y, w, h, icon;
    };
    const Row rows[6] = {{68, 33, 29, 0},  {97, 28, 29, 1},  {126, 28, 29, 2},
                         {155, 34, 31, 3}, {186, 34, 31, 4}, {217, 34, 31, 5}};
    for (const Row& r : rows)
        for (int c = 0; c < 4; ++c)
            small_icon(q, r.w * c, r.y, r.w, r.h, CELL_STATES[c], r.icon);
    // The standard mark, 18 x 18 at 140,100, on white (its transparent colour).
    q.box(140, 100, 157, 117, WHITE);
    q.disc(148, 108, 8, INK);
    q.disc(148, 108, 7, GREEN);
    const Rgb tick{250, 250, 246};
    q.line(144, 108, 147, 111, tick, 2);
    q.line(147, 111, 153, 104, tick, 2);
    // The sixteen device symbols, 87 x 71, and their highlighted variants
    // 360 pixels to the right.
    for (int n = 0; n < 16; ++n) {
        const int x = 2 + 89 * (n % 4), y = 343 + 73 * (n / 4);
        device_symbol(q, x, y, n);
        highlight(q, x, y, 87, 71, 360);
    }
    return q;
}

// ---- The pictures of the device tabs -------------------------------------
const Rgb TAB{236, 238, 246}, PRINT_AREA{224, 234, 250}, DIM{0, 128, 255}, CREAM{255, 251, 240},
    BAND{218, 228, 244};

// An arrowhead at (x, y) pointing in the direction (dx, dy), one of the axes.
void arrow_head(Picture& p, int x, int y, int dx, int dy, Rgb c) {
    for (int k = 0; k <= 6; ++k)
        for (int s = -k / 3; s <= k / 3; ++s)
            p.put(x - dx * k + dy * s, y - dy * k + dx * s, c);
}

// A dimension line between two points on one axis, arrowheads at both ends.
void dimension(Picture& p, int x0, int y0, int x1, int y1, Rgb c) {
    p.line(x0, y0, x1, y1, c);
    const int dx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0, dy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
    arrow_head(p, x1, y1, dx, dy, c);
    arrow_head(p, x0, y0, -dx, -dy, c);
}

void dashed_frame(Picture& p, int x0, int y0, int x1, int y1, Rgb c) {
    for (int x = x0; x <= x1; ++x)
        if ((x - x0) % 4 < 2) p.put(x, y0, c), p.put(x, y1, c);
    for (int y = y0; y <= y1; ++y)
        if ((y - y0) % 4 < 2) p.put(x0, y, c), p.put(x1, y, c);
}

// "KVL-PageFrames.bmp", the box 370,118 to 542,247 of the tab "Gerät": a
// sheet with its print area and the four margins. The margins' number
// fields sit (box origin 0,0) at 72,27 (top), 10,79 (left), 72,117
// (bottom) and 137,79 (right): the top and bottom ones inside the margins,
// the left and right ones beside the sheet.
Picture page_frames() {
    Picture p(173, 130, TAB);
    const int L = 44, T = 3, R = 128, B = 126; // the sheet
    const int l = 66, t = 38, r = 106, b = 98;  // its print area
    p.box(L + 3, T + 3, R + 3, B + 3, BODY_DARK);
    panel(p, L, T, R, B, PAPER, INK);
    p.box(l, t, r, b, PRINT_AREA);
    dashed_frame(p, l, t, r, b, DIM);
    for (int y = t + 6; y <= b - 5; y += 6)
        p.line(l + 4, y, r - 4 - (y % 18 == 0 ? 10 : 0), y, LINES);
    // The dimension lines of the margins: top and bottom in the right
    // margin beside their fields, left and right at the height of theirs,
    // with leaders out to them.
    const int mx = 117, my = 75;
    dimension(p, mx, T + 1, mx, t - 1, DIM);
    dimension(p, mx, b + 1, mx, B - 1, DIM);
    p.line(r + 1, t, R - 1, t, DIM);
    p.line(r + 1, b, R - 1, b, DIM);
    dimension(p, L + 1, my, l - 1, my, DIM);
    dimension(p, r + 1, my, R - 1, my, DIM);
    p.line(41, my, L - 1, my, DIM);
    p.line(R + 4, my, 130, my, DIM);
    return p;
}

// "KVL-ZTVKProps.bmp", the box 15,35 to 585,291 of the tab "Layout": the
// ZTV-K title block as a form. Its check items and text fields (box origin
// 0,0): flag 1 at 290,70 in the top band, flags 2 and 3 at 50,91 and
// 50,112, flags 4 and 5 at 50,192 and 50,239, "Archiv Nr." at 422,170 with
// its text at 409,192; the three sizes in blue at 523,59 (the top band's
// height), 523,187 (the archive box's height) and 433,224 (its width).
Picture ztvk_props() {
    Picture p(571, 257, TAB);
    const int L = 20, R = 495, T = 40, B = 250;
    p.box(L + 3, T + 3, R + 3, B + 3, BODY_DARK);
    panel(p, L, T, R, B, PAPER, INK);
    // The top band: the office's mark on the left, the sheet number cell
    // (flag 1) on the right.
    p.box(L + 1, T + 1, 259, 75, BAND);
    p.box(L + 10, T + 8, L + 30, T + 28, RTF_BLUE);
    p.box(L + 16, T + 14, L + 36, T + 34, ORANGE);
    letters(p, L + 48, T + 12, "ZTV-K", INK, 2);
    p.line(260, T, 260, 76, INK);
    p.line(L, 76, R, 76, INK, 2);
    // The rows of flags 2 and 3.
    p.line(L, 98, R, 98, INK);
    p.line(L, 120, R, 120, INK, 2);
    // The middle: fixed lines of the form.
    for (int y = 132; y <= 164; y += 8)
        p.line(L + 12, y, 380 - (y % 16 == 0 ? 60 : 0), y, LINES);
    // Rows of flags 4 and 5, the band between them.
    p.line(L, 174, 396, 174, INK);
    p.line(L, 202, 396, 202, INK);
    p.box(L + 1, 203, 395, 219, BAND);
    p.line(L, 220, 396, 220, INK);
    // The archive box at the right.
    p.box(396, 150, R - 1, 212, PAPER);
    p.frame(396, 150, R, 212, INK);
    p.line(396, 150, 396, B, INK);
    // The sizes: the top band's height, the archive box's height and width.
    p.line(R + 2, T, 512, T, DIM);
    p.line(R + 2, 76, 512, 76, DIM);
    dimension(p, 508, T + 1, 508, 75, DIM);
    p.line(R + 2, 150, 512, 150, DIM);
    p.line(R + 2, 212, 512, 212, DIM);
    dimension(p, 508, 151, 508, 211, DIM);
    p.line(396, 214, 396, 224, DIM);
    p.line(R, 214, R, 224, DIM);
    dimension(p, 397, 220, R - 1, 220, DIM);
    return p;
}

// "KVL-TitleProps.bmp", the box 20,40 to 306,265 of the tab "Kopfzeilen":
// the head of a page with its three header lines; their text fields sit at
// 12,41, 12,105 and 12,172 (box origin 0,0), each in a band under its name.
Picture title_props() {
    Picture p(287, 226, TAB);
    const int L = 1, R = 281, T = 2, B = 225;
    p.box(L + 4, T + 4, R + 4, B, BODY_DARK);
    panel(p, L, T, R, B, PAPER, INK);
    const char* names[3] = {"KOPFZEILE 1", "KOPFZEILE 2", "KOPFZEILE 3"};
    const int bands[3] = {24, 88, 155}; // each band's top, the field in its middle
    for (int k = 0; k < 3; ++k) {
        letters(p, 6, bands[k] - 10, names[k], DIM);
        p.box(L + 1, bands[k], R - 1, bands[k] + 26, BAND);
        p.line(L + 1, bands[k] + 27, R - 1, bands[k] + 27, DIM);
    }
    // The page's text below its head.
    for (int y = 192; y <= 220; y += 6)
        p.line(12, y, y % 12 == 0 ? 200 : 268, y, LINES);
    return p;
}

// The user layouts' button icon: a page with a header and a footer and the
// pencil that edits them.
void layout_icon(Picture& p, int x0, int y0, int w, int h, int state) {
    face(p, x0, y0, w, h, state);
    const int d = state == 2 ? 1 : 0, x = x0 + 9 + d, y = y0 + 6 + d;
    const bool off = state == 3;
    const Rgb ink = off ? OFF : INK, band = off ? HOVER : BAND, blue = off ? OFF : RTF_BLUE,
              wood = off ? HOVER : GOLD, tip = off ? OFF : RED;
    p.box(x, y, x + 24, y + 33, off ? HOVER : PAPER);
    p.frame(x, y, x + 24, y + 33, ink);
    p.box(x + 1, y + 1, x + 23, y + 7, band);
    p.box(x + 2, y + 2, x + 6, y + 6, blue);
    p.line(x + 9, y + 4, x + 21, y + 4, ink);
    p.box(x + 1, y + 27, x + 23, y + 32, band);
    p.line(x + 3, y + 29, x + 15, y + 29, ink);
    for (int k = 0; k < 4; ++k)
        p.line(x + 3, y + 11 + 4 * k, x + 19, y + 11 + 4 * k, LINES);
    // the pencil from the upper right down onto the head
    p.line(x + 32, y + 8, x + 20, y + 20, wood, 4);
    p.line(x + 19, y + 21, x + 16, y + 24, tip, 2);
}

// "HF_Udef_Props.bmp": the button 46 x 46 in row 0 (cells 0, 46, 92, 138)
// and, in 0,49 to 341,97, a page's head and foot made of layout elements;
// 255,251,240 is the transparent colour.
Picture user_layout_props() {
    Picture p(342, 98, CREAM);
    for (int c = 0; c < 4; ++c)
        layout_icon(p, 46 * c, 0, 46, 46, CELL_STATES[c]);
    // The head of a page: a logo, the header texts, the rule below them.
    panel(p, 6, 52, 160, 96, PAPER, INK);
    p.box(12, 56, 30, 74, RTF_BLUE);
    p.box(17, 61, 35, 79, ORANGE);
    letters(p, 42, 57, "KOPFZEILE", INK);
    dashed_frame(p, 40, 54, 154, 66, DIM);
    p.line(42, 71, 150, 71, LINES);
    p.line(42, 75, 120, 75, LINES);
    p.line(8, 82, 158, 82, INK);
    for (int y = 87; y <= 95; y += 4)
        p.line(12, y, 150, y, BODY);
    // The gap between head and foot.
    for (int k = 0; k < 3; ++k)
        p.disc(170 + 8 * k, 74, 2, DIM);
    // The foot of a page: the rule, the footer texts and the page number.
    panel(p, 192, 52, 336, 96, PAPER, INK);
    for (int y = 56; y <= 64; y += 4)
        p.line(198, y, 330, y, BODY);
    p.line(194, 70, 334, 70, INK);
    letters(p, 198, 78, "FUSSZEILE", INK);
    dashed_frame(p, 196, 75, 300, 88, DIM);
    panel(p, 306, 75, 330, 88, BAND, DIM);
    letters(p, 313, 78, "1", INK);
    return p;
}

Picture animation() {
    Picture p(1 + 85 * 12, 86, YELLOW);
    for (int k = 0; k < 12; ++k) {
        const int x0 = 1 + 85 * k, cx = x0 + 42, cy = 43;
        p.disc(cx, cy, 38, WHITE);
        p.ring(cx, cy, 38, BLUE);
        for (int m = 0; m < 12; ++m) {
            double a = m * M_PI / 6;
            p.line(cx + 30 * std::sin(a), cy - 30 * std::cos(a), cx + 35 * std::sin(a),
                   cy - 35 * std::cos(a), m == k ? RED : DARK, 2);
        }
        double a = k * M_PI / 6;
        p.line(cx, cy, cx + 26 * std::sin(a), cy - 26 * std::cos(a), RED, 3);
        p.disc(cx, cy, 4, BLUE);
    }
    return p;
}

Picture sand_clock() {
    Picture p(31 * 12, 62, GREY);
    for (int k = 0; k < 12; ++k) {
        const int x0 = 31 * k;
        p.box(x0 + 2, 0, x0 + 28, 3, DARK);
        p.box(x0 + 2, 58, x0 + 28, 61, DARK);
        // The two bulbs: each row narrows towards the waist at row 31.
        for (int y = 4; y <= 57; ++y) {
            int half = 2 + std::abs(y - 31) * 11 / 27;
            p.put(x0 + 15 - half - 1, y, BLACK);
            p.put(x0 + 15 + half + 1, y, BLACK);
            bool upper = y < 31;
            // Sand: the upper bulb empties from the top, the lower one fills
            // from the bottom, one twelfth a frame.
            int upper_top = 6 + k * 24 / 11, lower_top = 57 - k * 24 / 11;
            bool sand = upper ? y >= upper_top && y < 31 : y >= lower_top;
            for (int x = x0 + 15 - half; x <= x0 + 15 + half; ++x)
                p.put(x, y, sand ? SAND : GLASS);
        }
        if (k < 11) p.line(x0 + 15, 31, x0 + 15, 56, SAND); // the running thread of sand
    }
    return p;
}

Picture comment_buttons() {
    Picture p(144, 108, GREY);
    const int symbols[3] = {1, 7, 8}; // cancel, help, confirm
    // The columns of a view area's bitmap button: disabled, normal, under
    // the mouse, pressed.
    const int states[4] = {3, 0, 1, 2};
    for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 4; ++c)
            button(p, 36 * c, 36 * b, 36, 36, states[c], symbols[b]);
    return p;
}

// The comment sheet's picture: a sheet of paper with lines of writing, a
// speech bubble over its corner and a pencil across it.
Picture comment_picture() {
    Picture p(62, 66, GREY);
    p.box(6, 10, 43, 61, WHITE);
    p.frame(6, 10, 43, 61, DARK);
    p.line(44, 11, 44, 62, BLACK);
    p.line(7, 62, 44, 62, BLACK);
    for (int y = 20; y <= 54; y += 6)
        p.line(11, y, y == 54 ? 26 : 38, y, BLUE);
    // The bubble.
    p.box(30, 2, 59, 22, HOVER);
    p.frame(30, 2, 59, 22, BLUE);
    p.line(36, 23, 33, 29, BLUE);
    p.line(33, 29, 42, 23, BLUE);
    p.line(34, 23, 40, 23, HOVER);
    for (int x = 36; x <= 52; x += 8)
        p.disc(x, 12, 2, BLUE);
    // The pencil, from the upper right down to its point on the paper.
    p.line(57, 30, 30, 57, SAND, 5);
    p.line(59, 32, 32, 59, DARK);
    p.line(55, 28, 28, 55, DARK);
    p.line(30, 57, 26, 61, BLACK, 2);
    p.line(57, 30, 54, 27, RED, 5);
    return p;
}

// Twelve hatchings of 40 x 16 one under the other, column 0 in ink, column 1
// in grey: the pictures of a view area's picture selector.
Picture hatchings() {
    Picture p(80, 16 * 12, WHITE);
    for (int k = 0; k < 12; ++k)
        for (int c = 0; c < 2; ++c) {
            const Rgb ink = c == 0 ? BLACK : OFF;
            const int x0 = 40 * c, y0 = 16 * k;
            p.frame(x0 + 1, y0 + 1, x0 + 38, y0 + 14, ink);
            const int step = 3 + k / 3;
            for (int x = 2; x < 38; ++x)
                for (int y = 2; y < 14; ++y) {
                    bool on = false;
                    switch (k % 3) {
                    case 0:
                        on = (x + y) % step == 0;
                        break;
                    case 1:
                        on = (x - y + 40) % step == 0;
                        break;
                    default:
                        on = y % step == 0 || x % (2 * step) == 0;
                        break;
                    }
                    if (on) p.put(x0 + x, y0 + y, ink);
                }
        }
    return p;
}

// ---- The pictures of the RTF and Vorlix export sheets ---------------------

// The printed page on the left and the arrow to the file; the file is the
// caller's.
Picture export_picture() {
    Picture p(438, 200, GREY);
    const Rgb SHADE{150, 150, 156}, HEAD{200, 214, 236}, GRID{140, 150, 170}, TEXT{110, 118, 134},
        TITLE{30, 60, 140}, ARROW{40, 140, 70};
    const int x0 = 70, y0 = 8, x1 = 170, y1 = 128;
    p.box(x0 + 4, y0 + 4, x1 + 4, y1 + 4, SHADE);
    panel(p, x0, y0, x1, y1, PAPER);
    p.box(x0 + 10, y0 + 10, x0 + 70, y0 + 14, TITLE);
    p.box(x0 + 10, y0 + 26, x1 - 10, y0 + 33, HEAD);
    for (int r = 0; r < 5; ++r) p.line(x0 + 10, y0 + 33 + 8 * r, x1 - 10, y0 + 33 + 8 * r, GRID);
    for (int x : {x0 + 10, x0 + 40, x0 + 65, x1 - 10}) p.line(x, y0 + 26, x, y0 + 65, GRID);
    p.box(x0 + 12, y0 + 72, x0 + 50, y0 + 96, SCREEN_LIGHT);
    p.line(x0 + 12, y0 + 96, x0 + 30, y0 + 80, SCREEN, 2);
    p.line(x0 + 30, y0 + 80, x0 + 50, y0 + 90, SCREEN, 2);
    for (int l = 0; l < 4; ++l) p.box(x0 + 56, y0 + 74 + 7 * l, x1 - 10 - (l % 2) * 8, y0 + 75 + 7 * l, TEXT);
    for (int l = 0; l < 2; ++l) p.box(x0 + 10, y0 + 104 + 7 * l, x1 - 10 - l * 20, y0 + 105 + 7 * l, TEXT);
    p.box(186, 64, 236, 73, ARROW);
    for (int i = 0; i < 16; ++i) p.line(236 + i, 53 + i, 236 + i, 84 - i, ARROW);
    return p;
}

Picture rtf_export() {
    Picture p = export_picture();
    const int x0 = 268, y0 = 8, x1 = 368, y1 = 128;
    p.box(x0 + 4, y0 + 4, x1 + 4, y1 + 4, Rgb{150, 150, 156});
    document(p, x0, y0, x1, y1);
    p.box(x0 + 8, y0 + 10, x0 + 44, y0 + 22, RTF_BLUE);
    letters(p, x0 + 9, y0 + 12, "RTF", WHITE, 1);
    // Editable text: lines of words in two weights, a table with its head.
    for (int l = 0; l < 3; ++l)
        for (int w = 0; w < 4; ++w) p.box(x0 + 8 + 21 * w, y0 + 30 + 6 * l, x0 + 24 + 21 * w - (w + l) % 3 * 2, y0 + 31 + 6 * l, l == 0 ? INK : LINES);
    p.box(x0 + 8, y0 + 52, x1 - 8, y0 + 58, Rgb{200, 214, 236});
    for (int r = 0; r < 4; ++r) p.line(x0 + 8, y0 + 58 + 7 * r, x1 - 8, y0 + 58 + 7 * r, Rgb{140, 150, 170});
    for (int x : {x0 + 8, x0 + 40, x0 + 66, x1 - 8}) p.line(x, y0 + 52, x, y0 + 79, Rgb{140, 150, 170});
    for (int l = 0; l < 4; ++l) p.box(x0 + 8, y0 + 88 + 7 * l, x1 - 8 - (l % 3) * 10, y0 + 89 + 7 * l, LINES);
    return p;
}

Picture vorlix_export() {
    Picture p = export_picture();
    const int x0 = 262, y0 = 8, x1 = 344, y1 = 112;
    p.box(x0 + 4, y0 + 4, x1 + 4, y1 + 4, Rgb{150, 150, 156});
    document(p, x0, y0, x1, y1);
    p.box(x0 + 8, y0 + 10, x0 + 44, y0 + 22, ORANGE);
    letters(p, x0 + 9, y0 + 12, "VXQ", WHITE, 1);
    // Text elements and the picture lines that name the files beside it.
    for (int l = 0; l < 8; ++l)
        p.box(x0 + 8, y0 + 30 + 9 * l, x1 - 8 - (l % 3) * 12, y0 + 32 + 9 * l, l % 3 == 1 ? ORANGE : LINES);
    // The pictures beside the file, one behind the other.
    for (int k = 2; k >= 0; --k) {
        const int px = 354 + 10 * k, py = 40 + 14 * k;
        panel(p, px, py, px + 44, py + 36, PAPER);
        p.box(px + 4, py + 4, px + 40, py + 24, SCREEN_LIGHT);
        p.line(px + 4, py + 24, px + 20, py + 10, SCREEN, 2);
        p.line(px + 20, py + 10, px + 40, py + 18, SCREEN, 2);
        letters(p, px + 13, py + 27, "EMF", INK, 1);
    }
    return p;
}

// The print manager's pictures in DATA\KVL, by file name.
struct KvlPicture {
    const char* name;
    std::vector<uint8_t> (*bytes)();
};
const KvlPicture KVL_PICTURES[] = {
    {"KVL-Buts.bmp", [] { return bmp8(strip()); }},
    {"KVL-PageFrames.bmp", [] { return bmp24(page_frames()); }},
    {"KVL-ZTVKProps.bmp", [] { return bmp24(ztvk_props()); }},
    {"KVL-TitleProps.bmp", [] { return bmp24(title_props()); }},
    {"HF_Udef_Props.bmp", [] { return bmp24(user_layout_props()); }},
    {"KVL-RTFExport.bmp", [] { return bmp24(rtf_export()); }},
    {"KVL-VorlixExport.bmp", [] { return bmp24(vorlix_export()); }},
};


} // namespace

// ---- The patch installer's pictures ---------------------------------------
const Rgb CYAN_KEY{0, 255, 255};

// A text button of the installer's strip: four cells (disabled, normal,
// hover, pressed) of w x h from x 0 in row y.
void text_button_row(Picture& p, int y, int w, int h, const char* text) {
    const int states[4] = {3, 0, 1, 2};
    for (int c = 0; c < 4; ++c) {
        face(p, w * c, y, w, h, states[c]);
        const int d = states[c] == 2 ? 1 : 0;
        const int tw = (int)std::strlen(text) * 6 - 1;
        letters(p, w * c + (w - tw) / 2 + d, y + (h - 7) / 2 + d, text, states[c] == 3 ? OFF : BLUE);
    }
}

// A symbol button row of 31 x 31 cells: 0 logout (a door with an arrow),
// 1 cancel (a cross), 2 refresh (two arrows round).
void symbol_button_row(Picture& p, int y, int symbol) {
    const int states[4] = {3, 0, 1, 2};
    for (int c = 0; c < 4; ++c) {
        const int x0 = 31 * c, st = states[c], d = st == 2 ? 1 : 0;
        face(p, x0, y, 31, 31, st);
        const Rgb ink = st == 3 ? OFF : BLUE, warn = st == 3 ? OFF : RED, ok = st == 3 ? OFF : GREEN;
        const int cx = x0 + 15 + d, cy = y + 15 + d;
        if (symbol == 0) {
            p.frame(cx - 8, cy - 9, cx - 1, cy + 9, ink);
            p.line(cx - 3, cy, cx + 9, cy, warn, 2);
            p.line(cx + 9, cy, cx + 5, cy - 4, warn, 2);
            p.line(cx + 9, cy, cx + 5, cy + 4, warn, 2);
        } else if (symbol == 1) {
            p.line(cx - 7, cy - 7, cx + 7, cy + 7, warn, 3);
            p.line(cx - 7, cy + 7, cx + 7, cy - 7, warn, 3);
        } else {
            p.ring(cx, cy, 8, ok);
            p.ring(cx, cy, 7, ok);
            p.box(cx + 1, cy - 9, cx + 9, cy - 1, FACE);
            p.line(cx + 1, cy - 8, cx + 6, cy - 12, ok, 2);
            p.line(cx + 1, cy - 8, cx + 6, cy - 3, ok, 2);
        }
    }
}

// PatchInstSym.bmp, 366 x 606 on the transparent cyan (0, 255, 255): above
// row 371 the notices' picture (a parcel with an arrow into a computer, in
// the lower right corner, so that the texts stay free); below it the
// installer's strip: text buttons of 76 x 19 in rows 373 ("ABBRECHEN"),
// 393 ("INSTALLIEREN"), 447 ("OK"), 467 ("WEITER"), 487 ("PRUEFEN"); the
// stage icons in row 419 (running 30 x 25 at x 0, done 11 x 10 at x 32,
// failure 10 x 10 at x 45); symbol buttons of 31 x 31 in rows 509 (logout
// request), 541 (cancel) and 574 (refresh).
Picture patch_symbols() {
    Picture p(366, 606, CYAN_KEY);
    // The picture: a screen with a parcel sinking into it.
    panel(p, 270, 300, 350, 350, SCREEN, INK);
    p.box(274, 304, 346, 346, SCREEN_LIGHT);
    p.box(300, 351, 320, 358, BODY_DARK);
    p.box(285, 359, 335, 363, BODY_DARK);
    panel(p, 296, 254, 324, 278, FOLDER, FOLDER_DARK);
    p.line(296, 266, 324, 266, FOLDER_DARK);
    p.line(310, 282, 310, 318, GREEN, 4);
    p.line(310, 320, 300, 308, GREEN, 3);
    p.line(310, 320, 320, 308, GREEN, 3);
    text_button_row(p, 373, 76, 19, "ABBRECHEN");
    text_button_row(p, 393, 76, 19, "INSTALLIEREN");
    text_button_row(p, 447, 76, 19, "OK");
    text_button_row(p, 467, 76, 19, "WEITER");
    text_button_row(p, 487, 76, 19, "PRUEFEN");
    // The stage icons: a blue arrow into a tray (running), a green tick
    // (done), a red cross (failure).
    p.box(2, 436, 27, 442, BODY_DARK);
    p.line(14, 420, 14, 434, BLUE, 3);
    p.line(14, 436, 7, 428, BLUE, 3);
    p.line(14, 436, 21, 428, BLUE, 3);
    p.line(32, 424, 35, 428, GREEN, 2);
    p.line(35, 428, 42, 419, GREEN, 2);
    p.line(45, 419, 54, 428, RED, 2);
    p.line(45, 428, 54, 419, RED, 2);
    symbol_button_row(p, 509, 0);
    symbol_button_row(p, 541, 1);
    symbol_button_row(p, 574, 2);
    return p;
}

// The symbols of Blattwerk's buttons beyond the shared ones (button()).
void document_symbol(Picture& p, int x0, int y0, int w, int h, int state, int symbol) {
    const int d = state == 2 ? 1 : 0;
    const int cx = x0 + w / 2 + d, cy = y0 + h / 2 + d;
    const Rgb ink = state == 3 ? OFF : BLUE, ok = state == 3 ? OFF : GREEN, warm = state == 3 ? OFF : SAND;
    const int r = std::min(w, h) / 3;
    switch (symbol) {
    case 0: // an arrow up to a bar: to the top
        p.line(cx - r, cy - r, cx + r, cy - r, ink, 2);
        [[fallthrough]];
    case 1: // an arrow up
        p.line(cx, cy - r + 3, cx, cy + r, ink, 3);
        p.line(cx, cy - r + 3, cx - r / 2 - 1, cy - 1, ink, 3);
        p.line(cx, cy - r + 3, cx + r / 2 + 1, cy - 1, ink, 3);
        break;
    case 3: // an arrow down to a bar: to the bottom
        p.line(cx - r, cy + r, cx + r, cy + r, ink, 2);
        [[fallthrough]];
    case 2: // an arrow down
        p.line(cx, cy - r, cx, cy + r - 3, ink, 3);
        p.line(cx, cy + r - 3, cx - r / 2 - 1, cy + 1, ink, 3);
        p.line(cx, cy + r - 3, cx + r / 2 + 1, cy + 1, ink, 3);
        break;
    case 4: // a printer
        p.frame(cx - r / 2, cy - r, cx + r / 2, cy - r / 3, ink);
        p.box(cx - r - 2, cy - r / 3, cx + r + 2, cy + r / 3, ink);
        p.box(cx - r / 2, cy + r / 3, cx + r / 2, cy + r, WHITE);
        p.frame(cx - r / 2, cy + r / 3, cx + r / 2, cy + r, ink);
        break;
    case 5: // a pencil: edit
        p.line(cx - r, cy + r, cx + r - 2, cy - r + 2, warm, 4);
        p.line(cx - r, cy + r, cx - r + 3, cy + r - 3, ink, 2);
        break;
    case 6: // lines of text: a paragraph
        for (int k = -2; k <= 2; ++k)
            p.line(cx - r, cy + k * (r / 2 + 1), cx + (k == 2 ? 0 : r), cy + k * (r / 2 + 1), ink, 2);
        break;
    default: // a landscape in a frame: a picture
        p.box(cx - r - 2, cy - r, cx + r + 2, cy + r, Rgb{220, 236, 250});
        p.frame(cx - r - 2, cy - r, cx + r + 2, cy + r, ink);
        p.disc(cx + r / 2, cy - r / 2, 2, warm);
        for (int k = 0; k <= r; ++k)
            p.line(cx - r - 1 + k, cy + r - 1, cx - r / 3, cy - r / 4 + k / 2, ok);
        break;
    }
}

// Blattwerk.bmp: the document editor's buttons, separator and icons.
Picture blattwerk_strip() {
    const Rgb BACK{208, 208, 208}, PAPER{255, 251, 240};
    Picture p(176, 502, BACK);
    // The tools: -1 - n a shared symbol n, otherwise a document symbol.
    const int tools[12] = {-1 - 0, 5, -1 - 4, 0, 1, 2, 3, -1 - 3, 4, -1 - 1, -1 - 7, -1 - 8};
    const int states[4] = {3, 0, 1, 2}; // the cells: disabled, normal, hover, pressed
    auto cells = [&](int y, int w, int h, int symbol) {
        for (int c = 0; c < 4; ++c) {
            if (symbol < 0) {
                button(p, c * w, y, w, h, states[c], -1 - symbol);
            } else {
                face(p, c * w, y, w, h, states[c]);
                document_symbol(p, c * w, y, w, h, states[c], symbol);
            }
        }
    };
    for (int k = 0; k < 12; ++k) cells(30 * k, 44, 30, tools[k]);
    cells(360, 44, 40, 6);
    cells(400, 44, 40, 7);
    cells(440, 44, 40, -1 - 1);
    p.line(0, 481, 39, 481, DARK);
    p.line(0, 482, 39, 482, WHITE);
    p.box(0, 486, 31, 501, PAPER);
    for (int k = 0; k < 4; ++k) p.line(2, 489 + 3 * k, k == 3 ? 9 : 13, 489 + 3 * k, BLUE);
    p.box(17, 488, 30, 499, Rgb{220, 236, 250});
    p.frame(17, 488, 30, 499, BLUE);
    p.line(18, 498, 23, 492, GREEN);
    p.line(23, 492, 29, 498, GREEN);
    p.disc(26, 491, 1, SAND);
    return p;
}

// Lastaus.bmp: the export wizard's buttons.
Picture lastaus_strip() {
    Picture p(408, 396, GREY);
    const int states[4] = {3, 0, 1, 2}; // the cells: disabled, normal, hover, pressed
    // Small buttons: -1 - n a shared symbol n, otherwise a document symbol;
    // 100 an arrow to the left, 101 a folder.
    const int small[7] = {100, -1 - 1, -1 - 7, -1 - 2, -1 - 8, 5, 101};
    for (int k = 0; k < 7; ++k)
        for (int c = 0; c < 4; ++c) {
            const int x0 = 24 * c, y0 = 24 * k, st = states[c], sym = small[k];
            if (sym < 0) {
                button(p, x0, y0, 24, 24, st, -1 - sym);
                continue;
            }
            face(p, x0, y0, 24, 24, st);
            const int d = st == 2 ? 1 : 0, cx = x0 + 12 + d, cy = y0 + 12 + d;
            const Rgb ink = st == 3 ? OFF : BLUE, warm = st == 3 ? OFF : SAND;
            if (sym == 100) {
                p.line(cx - 6, cy, cx + 6, cy, ink, 3);
                p.line(cx - 6, cy, cx - 2, cy - 4, ink, 3);
                p.line(cx - 6, cy, cx - 2, cy + 4, ink, 3);
            } else if (sym == 101) {
                p.box(cx - 7, cy - 4, cx + 7, cy + 6, warm);
                p.box(cx - 7, cy - 6, cx - 2, cy - 4, warm);
                p.frame(cx - 7, cy - 4, cx + 7, cy + 6, ink);
            } else {
                document_symbol(p, x0, y0, 24, 24, st, sym);
            }
        }
    // The big buttons: the component (a beam on a pin and a roller) and its
    // internal forces (the beam with its moment curve).
    for (int big = 0; big < 2; ++big)
        for (int c = 0; c < 4; ++c) {
            const int x0 = 102 * c, y0 = 192 + 102 * big, st = states[c];
            face(p, x0, y0, 102, 102, st);
            const int d = st == 2 ? 1 : 0, y = y0 + 46 + d, x1 = x0 + 16 + d, x2 = x0 + 86 + d;
            const Rgb ink = st == 3 ? OFF : BLUE, steel = st == 3 ? OFF : Rgb{80, 80, 90},
                      curve = st == 3 ? OFF : RED;
            p.line(x1, y, x2, y, steel, 5);
            for (int k = 0; k < 2; ++k) {
                const int sx = k ? x2 - 4 : x1 + 4;
                p.line(sx, y + 3, sx - 7, y + 14, ink, 2);
                p.line(sx, y + 3, sx + 7, y + 14, ink, 2);
                p.line(sx - 9, y + 15 + 3 * k, sx + 9, y + 15 + 3 * k, ink, 2);
            }
            if (big == 0) {
                // Loads on the beam.
                for (int k = 0; k < 5; ++k) {
                    const int lx = x1 + 8 + 13 * k;
                    p.line(lx, y - 22, lx, y - 6, curve, 2);
                    p.line(lx, y - 6, lx - 3, y - 10, curve, 2);
                    p.line(lx, y - 6, lx + 3, y - 10, curve, 2);
                }
                p.line(x1 + 8, y - 22, x1 + 60, y - 22, curve, 2);
            } else {
                // The parabola of the moment below the beam.
                for (int k = 0; k <= 70; ++k) {
                    const double t = k / 70.0;
                    p.line(x1 + k, y + 24 + int(20 * 4 * t * (1 - t)), x1 + k + 1,
                           y + 24 + int(20 * 4 * (t + 1 / 70.0) * (1 - t - 1 / 70.0)), curve, 2);
                }
                p.line(x1, y + 24, x2, y + 24, ink);
            }
        }
    return p;
}

// The picture of the demo's notes document at w x h: a hall of two bays
// under a sky, on its ground, in a dark frame.
Picture notes_picture(int w, int h) {
    Picture p(w, h, Rgb{58, 110, 165});
    const int m = std::max(2, w / 20);
    for (int y = m; y < h - m; ++y) {
        const int t = (y - m) * 60 / std::max(1, h - 2 * m);
        p.line(m, y, w - m - 1, y, Rgb{uint8_t(150 + t), uint8_t(190 + t / 2), 235});
    }
    const int ground = h * 3 / 4;
    p.box(m, ground, w - m - 1, h - m - 1, Rgb{127, 183, 126});
    const int x0 = w / 5, x1 = w * 4 / 5, eave = h * 2 / 5, ridge = h / 5;
    const int t = std::max(2, w / 100);
    const Rgb steel{80, 80, 90};
    p.box(x0, eave, x1, ground, Rgb{242, 209, 107});
    p.line(x0, ground, x0, eave, steel, t);
    p.line(x1, ground, x1, eave, steel, t);
    p.line((x0 + x1) / 2, ground, (x0 + x1) / 2, (eave + ridge) / 2 + (eave - ridge) / 2, steel, t);
    p.line(x0, eave, (x0 + x1) / 2, ridge, steel, t);
    p.line((x0 + x1) / 2, ridge, x1, eave, steel, t);
    p.line(x0, eave, x1, eave, steel, std::max(1, t / 2));
    return p;
}

// PatchInstBG.bmp, 496 x 371: the installer's frame behind its view area
// (x 132 onwards): a blue band with the word PATCH and a parcel.
Picture patch_background() {
    Picture p(496, 371, Rgb{180, 200, 200});
    for (int y = 0; y < 371; ++y) {
        const int t = y * 60 / 370;
        p.line(0, y, 131, y, Rgb{(uint8_t)(20 + t), (uint8_t)(60 + t), (uint8_t)(120 + t)});
    }
    letters(p, 14, 24, "QVE", WHITE, 3);
    letters(p, 14, 60, "PATCH", WHITE, 3);
    panel(p, 36, 200, 96, 250, FOLDER, FOLDER_DARK);
    p.line(36, 225, 96, 225, FOLDER_DARK);
    p.line(66, 200, 66, 250, FOLDER_DARK);
    p.line(66, 262, 66, 320, GOLD, 5);
    p.line(66, 330, 50, 310, GOLD, 5);
    p.line(66, 330, 82, 310, GOLD, 5);
    p.line(131, 0, 131, 370, INK);
    return p;
}

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 3 && first == "--vergleich") {
        if (read_file(argv[2]) == bmp8(strip())) return 0;
        std::fprintf(stderr, "toolpics: %s ist nicht die gezeichnete Leiste\n", argv[2]);
        return 1;
    }
    if (argc == 3 && first == "--leiste") return write_file(argv[2], bmp8(strip())) ? 0 : 1;
    if (argc == 3 && (first == "--kvl" || first == "--kvl-vergleich")) {
        int bad = 0;
        for (const KvlPicture& k : KVL_PICTURES) {
            const std::string path = std::string(argv[2]) + "/" + k.name;
            if (first == "--kvl" ? !write_file(path, k.bytes()) : read_file(path) != k.bytes()) {
                std::fprintf(stderr, first == "--kvl" ? "toolpics: %s nicht beschreibbar\n"
                                                      : "toolpics: %s ist nicht das gezeichnete Bild\n",
                             path.c_str());
                ++bad;
            }
        }
        return bad ? 1 : 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: toolpics DATENORDNER | --leiste DATEI | --vergleich DATEI | --kvl ORDNER | "
                             "--kvl-vergleich ORDNER\n");
        return 2;
    }
    const std::string dir = argv[1];
    mkdir(dir.c_str(), 0755);
    bool ok = write_file(dir + "/Anima2.bmp", bmp24(animation())) &&
              write_file(dir + "/animsandclock.bmp", bmp24(sand_clock())) &&
              write_file(dir + "/Davod3.bmp", bmp24(comment_buttons())) &&
              write_file(dir + "/UComment.bmp", bmp24(comment_picture())) &&
              write_file(dir + "/Schraffur.bmp", bmp24(hatchings())) &&
              write_file(dir + "/PatchInstSym.bmp", bmp24(patch_symbols())) &&
              write_file(dir + "/PatchInstBG.bmp", bmp24(patch_background())) &&
              write_file(dir + "/Blattwerk.bmp", bmp24(blattwerk_strip())) &&
              write_file(dir + "/Lastaus.bmp", bmp24(lastaus_strip()));
    ::mkdir((dir + "/BEISPIELE").c_str(), 0755);
    ok = ok && write_file(dir + "/BEISPIELE/NOTIZ_PIC001o.bmp", bmp24(notes_picture(600, 400))) &&
         write_file(dir + "/BEISPIELE/NOTIZ_PIC001p.bmp", bmp24(notes_picture(708, 472))) &&
         write_file(dir + "/BEISPIELE/NOTIZ_PIC001v.bmp", bmp24(notes_picture(400, 266)));
    if (!ok) {
        std::fprintf(stderr, "toolpics: %s nicht beschreibbar\n", dir.c_str());
        return 1;
    }
    return 0;
}
