// The line codec of the uuencoded package form, shared by every program
// that writes or reads packages.
#include "qveuucode.h"

#include <cstdio>
#include <cstring>

namespace {

// Values must lie in 0 to 63. Zero becomes the backquote instead of the space that v + 32 would
// give, so an encoded line carries no blanks that a transport could strip; 1 gives '!' and 63
// gives '_'.
char encode6(int v) {
    return char(v ? v + 32 : 0x60);
}

// -1 for a character that carries no six bits.
int decode6(unsigned char c) {
    if (c == 0x60) return 0;
    // A space passes as zero too, so lines whose encoder wrote blanks for zero still decode.
    if (c < 32 || c > 95) return -1;
    return c - 32;
}

} // namespace

// The buffer needs up to 62 bytes: the length character, 60 characters for 45 bytes and the
// terminator. A null b or an n outside 1 to 45 yields an empty string. The three bytes of "Cat"
// split into 16, 54, 5 and 52 and give "#0V%T".
char* Uuencode_Line(const unsigned char* b, char* out, int n) {
    if (!out) return out;
    int k = 0;
    if (b && n >= 1 && n <= 45) {
        out[k++] = char(n + 32);
        for (int i = 0; i < n; i += 3) {
            const int b0 = b[i], b1 = i + 1 < n ? b[i + 1] : 0, b2 = i + 2 < n ? b[i + 2] : 0;
            out[k++] = encode6(b0 >> 2);
            out[k++] = encode6(((b0 & 3) << 4) | (b1 >> 4));
            if (i + 1 < n) out[k++] = encode6(((b1 & 15) << 2) | (b2 >> 6));
            if (i + 2 < n) out[k++] = encode6(b2 & 63);
        }
    }
    out[k] = 0;
    return out;
}

int Uudecode_Line(const char* line, unsigned char* out) {
    if (!line || !out || !line[0]) return -1;
    const int n = decode6(static_cast<unsigned char>(line[0]));
    if (n < 0 || n > 45) return -1;
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        --length;
    // Four characters per full group, two or three for the rest.
    const size_t needed = 1 + size_t(n / 3) * 4 + (n % 3 ? size_t(n % 3) + 1 : 0);
    // Four bytes need 1 + 4 + 2 = 7 characters; a shorter line counts as cut off.
    if (length < needed) return -1;
    int k = 0;
    for (size_t i = 1; k < n; i += 4) {
        int c[4] = {0, 0, 0, 0};
        for (int j = 0; j < 4; ++j) {
            // A short last group leaves the absent values at zero.
            if (i + j >= length) break;
            c[j] = decode6(static_cast<unsigned char>(line[i + j]));
            if (c[j] < 0) return -1;
        }
        out[k++] = static_cast<unsigned char>(c[0] << 2 | c[1] >> 4);
        if (k < n) out[k++] = static_cast<unsigned char>((c[1] & 15) << 4 | c[2] >> 2);
        if (k < n) out[k++] = static_cast<unsigned char>((c[2] & 3) << 6 | c[3]);
    }
    return n;
}

int Uuencode_Package_File_As(const char* pack, const char* scratch) {
    FILE* in = std::fopen(pack, "rb");
    if (!in) return 0;
    FILE* out = std::fopen(scratch, "wb");
    if (!out) {
        std::fclose(in);
        return 0;
    }
    bool ok = std::fputs("\nbegin 666 QVE-Postpack\n", out) >= 0;
    unsigned char block[45];
    char line[64];
    size_t n;
    while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0)
        ok = std::fprintf(out, "%s\n", Uuencode_Line(block, line, int(n))) >= 0;
    if (std::ferror(in)) ok = false;
    ok = ok && std::fputs("`\nend\n", out) >= 0;
    std::fclose(in);
    // Closing flushes buffered output, so a full disk may show up only here.
    if (std::fclose(out) != 0) ok = false;
    if (!ok || std::rename(scratch, pack) != 0) {
        std::remove(scratch);
        return 0;
    }
    return 1;
}
