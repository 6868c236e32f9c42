// The colour sheet's preview: three RPC pictures drawn on top of each
// other at one place, each with its own seven colour slots.
//   COL_RP2.RPC  the symbols' black outlines and their small drawings
//                (slots: palette 6, 6, 5, black, 3, 15);
//   COL_RP3.RPC  the menu bar with its buttons (slots: button, menu,
//                menu shadow, -, -, palette 1);
//   COL_RPC.RPC  the surfaces in the five desk colours (slots: colour 2,
//                colour 1, colour 3, colour 4, colour 5, the sheet's colour),
//                transparent wherever the other two draw.
// The places match the sheet's choices by click: the desk at the left with
// a component, the drawer at the right with two kind-4 tools and two
// kind-3 tools beside it.
#include "deskpics.h"

#include <array>

namespace {

constexpr int W = 472, H = 163;

// Codes of one picture: 0 is "not drawn" (written as code 1, transparent).
using Grid = std::array<std::array<uint8_t, W>, H>;

void fill(Grid& g, int x1, int y1, int x2, int y2, uint8_t code) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (x >= 0 && x < W && y >= 0 && y < H) g[y][x] = code;
}
void frame(Grid& g, int x1, int y1, int x2, int y2, uint8_t code) {
    fill(g, x1, y1, x2, y1, code);
    fill(g, x1, y2, x2, y2, code);
    fill(g, x1, y1, x1, y2, code);
    fill(g, x2, y1, x2, y2, code);
}

// The symbol boxes (64 x 64) in picture coordinates.
struct Box {
    int x, y;
    uint8_t surface; // code of COL_RPC.RPC
};
const Box COMPONENT{63, 80, 5};
const Box TOOLS4[2] = {{213, 38, 2}, {299, 29, 2}};
const Box TOOLS3[2] = {{399, 19, 4}, {399, 91, 4}};

// Outlines and drawings (COL_RP2: 2, 3 palette 6; 4 palette 5; 5 black;
// 6 palette 3; 7 palette 15).
Grid details() {
    Grid g{};
    for (const Box& b : {COMPONENT, TOOLS4[0], TOOLS4[1], TOOLS3[0], TOOLS3[1]})
        frame(g, b.x - 1, b.y - 1, b.x + 64, b.y + 64, 5);
    // The component: a beam on two supports.
    {
        const int x = COMPONENT.x, y = COMPONENT.y;
        fill(g, x + 8, y + 26, x + 55, y + 31, 4);
        for (int i = 0; i < 6; ++i) {
            fill(g, x + 12 - i, y + 32 + i, x + 12 + i, y + 32 + i, 5);
            fill(g, x + 51 - i, y + 32 + i, x + 51 + i, y + 32 + i, 5);
        }
        fill(g, x + 4, y + 38, x + 59, y + 39, 5);
    }
    // The kind-4 tools: a page with lines; a calculator of keys.
    {
        const int x = TOOLS4[0].x, y = TOOLS4[0].y;
        fill(g, x + 16, y + 8, x + 47, y + 55, 7);
        frame(g, x + 16, y + 8, x + 47, y + 55, 5);
        for (int r = 0; r < 6; ++r)
            fill(g, x + 21, y + 15 + 6 * r, x + 42 - (r % 2) * 7, y + 16 + 6 * r, 2);
    }
    {
        const int x = TOOLS4[1].x, y = TOOLS4[1].y;
        fill(g, x + 14, y + 8, x + 49, y + 55, 3);
        fill(g, x + 18, y + 12, x + 45, y + 22, 7);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                fill(g, x + 18 + 10 * c, y + 27 + 9 * r, x + 25 + 10 * c, y + 32 + 9 * r, 6);
    }
    // The kind-3 tools: a printer; a folder.
    {
        const int x = TOOLS3[0].x, y = TOOLS3[0].y;
        fill(g, x + 10, y + 26, x + 53, y + 45, 3);
        frame(g, x + 10, y + 26, x + 53, y + 45, 5);
        fill(g, x + 18, y + 12, x + 45, y + 25, 7);
        fill(g, x + 18, y + 46, x + 45, y + 52, 7);
        fill(g, x + 46, y + 30, x + 49, y + 32, 6);
    }
    {
        const int x = TOOLS3[1].x, y = TOOLS3[1].y;
        fill(g, x + 8, y + 16, x + 26, y + 21, 6);
        fill(g, x + 8, y + 21, x + 55, y + 50, 6);
        frame(g, x + 8, y + 21, x + 55, y + 50, 5);
        fill(g, x + 12, y + 27, x + 51, y + 28, 7);
    }
    return g;
}

// The menu bar (COL_RP3: 2 button, 3 menu, 4 menu shadow, 7 palette 1).
Grid menu_bar() {
    Grid g{};
    fill(g, 0, 0, W - 1, 13, 3);
    fill(g, 0, 14, W - 1, 14, 4);
    for (int b = 0; b < 4; ++b) {
        const int x = 4 + 52 * b;
        fill(g, x, 2, x + 46, 11, 2);
        fill(g, x + 47, 3, x + 47, 12, 4);
        fill(g, x + 1, 12, x + 47, 12, 4);
        fill(g, x + 8, 6, x + 30 - 4 * b, 7, 7);
    }
    return g;
}

// The surfaces (COL_RPC: 2 colour 2, 3 colour 1, 4 colour 3, 5 colour 4,
// 6 colour 5, 7 the sheet's colour), left out under the other pictures.
Grid surfaces(const Grid& over1, const Grid& over2) {
    Grid g{};
    fill(g, 0, 15, 190, H - 1, 6);
    fill(g, 191, 15, 207, H - 1, 7);
    fill(g, 208, 15, W - 1, H - 1, 3);
    for (const Box& b : {COMPONENT, TOOLS4[0], TOOLS4[1], TOOLS3[0], TOOLS3[1]})
        fill(g, b.x, b.y, b.x + 63, b.y + 63, b.surface);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (over1[y][x] || over2[y][x]) g[y][x] = 0;
    return g;
}

// The RPC file: the number of lines, then each line's runs from its
// bottom line up, each line ended by a zero byte.
std::vector<uint8_t> rpc(const Grid& g) {
    std::vector<uint8_t> o;
    o.push_back(uint8_t(H & 255));
    o.push_back(uint8_t(H >> 8));
    for (int y = H - 1; y >= 0; --y) {
        int x = 0;
        while (x < W) {
            const uint8_t code = g[y][x] ? g[y][x] : 1;
            int n = 1;
            while (x + n < W && n < 31 && (g[y][x + n] ? g[y][x + n] : 1) == code)
                ++n;
            o.push_back(uint8_t(code << 5 | n));
            x += n;
        }
        o.push_back(0);
    }
    return o;
}

std::vector<uint8_t> draw_rp2() {
    return rpc(details());
}
std::vector<uint8_t> draw_rp3() {
    return rpc(menu_bar());
}
std::vector<uint8_t> draw_rpc() {
    return rpc(surfaces(details(), menu_bar()));
}

const int registered = Register_Desk_Picture("COL_RP2.RPC", draw_rp2) +
                       Register_Desk_Picture("COL_RP3.RPC", draw_rp3) +
                       Register_Desk_Picture("COL_RPC.RPC", draw_rpc);

} // namespace
