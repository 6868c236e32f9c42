// The print-list font codes 32..222 and where each one's glyph comes from:
// face 0 (a text face, Windows-1252 characters), face 1 (a symbol face,
// characters of the symbol encoding) or face 2 (the "trov" face, letters A-F
// for the product's own signs). An entry is face x 1000 + character. The
// generated .BFF fonts and the built-in Windows font set share this map;
// it needs nothing but the language, so that the font generator can use it.
#pragma once
#include <array>

constexpr int KVL_CODE_FIRST = 32;
constexpr int KVL_CODE_LAST = 222;
constexpr int KVL_CODE_DEFAULT = 127;
constexpr int KVL_CODE_BREAK = 32;
constexpr int KVL_CODE_COUNT = KVL_CODE_LAST - KVL_CODE_FIRST + 1;

constexpr std::array<int, KVL_CODE_COUNT> Kvl_Default_Char_Map() {
    std::array<int, KVL_CODE_COUNT> m{};
    struct Span {
        int from, to, face, ch;
    };
    constexpr Span spans[] = {
        {32, 59, 0, 32},    {60, 62, 1, 60},    {63, 127, 0, 63},   {128, 128, 0, 252},
        {129, 129, 0, 228}, {130, 130, 0, 196}, {131, 131, 0, 246}, {132, 132, 0, 214},
        {133, 133, 0, 220}, {134, 135, 1, 97},  {136, 136, 1, 71},  {137, 137, 1, 112},
        {138, 138, 1, 83},  {139, 139, 1, 115}, {140, 140, 1, 109}, {141, 141, 1, 116},
        {142, 142, 1, 70},  {143, 143, 1, 113}, {144, 144, 1, 87},  {145, 145, 1, 100},
        {146, 146, 1, 102}, {147, 147, 1, 101}, {148, 148, 1, 176}, {149, 149, 0, 223},
        {150, 175, 1, 65},  {176, 201, 1, 97},  {202, 202, 0, 137}, {203, 203, 1, 94},
        {204, 204, 1, 222}, {205, 205, 1, 179}, {206, 206, 1, 163}, {207, 207, 1, 221},
        {208, 209, 2, 65},  {210, 211, 2, 68},  {212, 212, 2, 67},  {213, 213, 2, 70},
        {214, 214, 0, 177}, {215, 215, 1, 187}, {216, 216, 1, 165}, {217, 217, 0, 189},
        {218, 218, 0, 188}, {219, 220, 0, 178}, {221, 221, 0, 52},  {222, 222, 0, 183},
    };
    for (const Span& s : spans)
        for (int c = s.from; c <= s.to; ++c) m[c - KVL_CODE_FIRST] = s.face * 1000 + s.ch + (c - s.from);
    return m;
}
