// Kerning pairs of an outline face from the Adobe font metrics file that
// comes with it ("KPX first second amount" lines, amounts in 1/1000 em),
// for faces whose own tables FreeType does not read pairs from. Shared by
// the output side and the font generator, so it needs only FreeType.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

struct AFM_GLYPH_PAIR {
    FT_UInt first, second; // glyph indices of the face
    int amount;            // pixels at the face's current size
};

// The pairs of the metrics file whose glyph names the face knows; empty
// when the file cannot be read. Amounts are scaled by the face's current
// horizontal scale and rounded.
inline std::vector<AFM_GLYPH_PAIR> Afm_Kerning_Pairs(FT_Face face, const char* path) {
    std::vector<AFM_GLYPH_PAIR> out;
    if (!face || !path || !face->size) return out;
    FILE* f = std::fopen(path, "r");
    if (!f) return out;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        char a[64], b[64];
        double v;
        if (std::strncmp(line, "KPX ", 4) != 0 || std::sscanf(line + 4, "%63s %63s %lf", a, b, &v) != 3)
            continue;
        FT_UInt ga = FT_Get_Name_Index(face, a), gb = FT_Get_Name_Index(face, b);
        if (!ga || !gb) continue;
        // AFM amounts are thousandths of the em whatever the face's units.
        int px = int(std::lround(v * face->size->metrics.x_ppem / 1000.0));
        if (px != 0) out.push_back({ga, gb, px});
    }
    std::fclose(f);
    return out;
}
