// The screen fonts' code map: the program texts put symbols of their sheets
// (Greek letters of the formulas, the greater-or-equal sign) at code-page-850
// codes whose own characters (box drawing, a few accented capitals) the
// sheets never show. Every screen font and every built-in font carries these
// glyphs at these codes, from the face itself when it has them (DejaVu), else
// from a font of the same cut in the code page named here (Terminus in code
// page 869 for the Greek, 437 for the sign).
#pragma once
#include <cstdint>

struct SCREEN_SYMBOL {
    unsigned char code; // code page 850 position in the program texts
    uint32_t unicode;
    unsigned char cp869; // 0: not in code page 869
    unsigned char cp437; // 0: not in code page 437
};

constexpr SCREEN_SYMBOL SCREEN_SYMBOLS[] = {
    {0xA3, 0x0394, 0xA7, 0x00}, // Delta
    {0xB0, 0x03B8, 0xE2, 0x00}, // theta
    {0xB8, 0x03C8, 0xF6, 0x00}, // psi
    {0xBB, 0x03B2, 0xD7, 0x00}, // beta
    {0xBC, 0x03C7, 0xF4, 0x00}, // chi
    {0xBE, 0x03B5, 0xDE, 0xEE}, // epsilon
    {0xC0, 0x03B3, 0xD8, 0x00}, // gamma
    {0xC1, 0x03B7, 0xE1, 0x00}, // eta
    {0xC5, 0x03BB, 0xE5, 0x00}, // lambda
    {0xC6, 0x03BC, 0xE6, 0xE6}, // mu
    {0xC7, 0x03BD, 0xE7, 0x00}, // nu
    {0xCB, 0x03C1, 0xEB, 0x00}, // rho
    {0xD1, 0x03BE, 0xE8, 0x00}, // xi
    {0xD3, 0x03B6, 0xE0, 0x00}, // zeta
    {0xE0, 0x03B1, 0xD6, 0xE0}, // alpha
    {0xE5, 0x03C3, 0xEC, 0xE5}, // sigma
    {0xF2, 0x2265, 0x00, 0xF2}, // greater than or equal
};
constexpr int SCREEN_SYMBOL_COUNT = int(sizeof SCREEN_SYMBOLS / sizeof SCREEN_SYMBOLS[0]);

// The entry of a code, or null.
inline const SCREEN_SYMBOL* Screen_Symbol(int code) {
    for (const SCREEN_SYMBOL& s : SCREEN_SYMBOLS)
        if (s.code == code) return &s;
    return nullptr;
}
