// strokefont CODE: prints a glyph of the window library's built-in stroke
// font, its advance width and its points in font units (x from the left
// bearing, y up from the cell bottom), one "move" or "draw" per line.
// CODE is a number (decimal, or hex with 0x) or a single character.
#include "qvestroke.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 || !*argv[1]) {
        std::fprintf(stderr, "usage: strokefont CODE\n");
        return 2;
    }
    const char* arg = argv[1];
    long code;
    char* end = nullptr;
    code = std::strtol(arg, &end, 0);
    if (*end != '\0') {
        if (std::strlen(arg) != 1) {
            std::fprintf(stderr, "strokefont: '%s' is neither a number nor one character\n", arg);
            return 2;
        }
        code = (unsigned char)arg[0];
    }
    const int16_t* t = PX_STROKE_FONT;
    const int count = t[0], first = t[1];
    if (code < first || code >= first + count) {
        std::printf("code %ld: not in the font (codes %d .. %d)\n", code, first, first + count - 1);
        return 1;
    }
    const int k = int(code) - first;
    const int start = t[t[6] + k], stop = t[t[6] + k + 1];
    std::printf("code %ld: advance %d, %d points\n", code, t[t[5] + k], stop - start);
    for (int i = start; i < stop; ++i) {
        const unsigned p = uint16_t(t[i]);
        std::printf("%s %u %u\n", p & 0x8000 ? "draw" : "move", (p >> 8) & 0x7F, p & 0xFF);
    }
    return 0;
}
