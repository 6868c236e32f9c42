// The fixture scene of the program tests: a box of three materials with
// edges, depth-cued lines on the ground, a label over the roof and a small
// picture on a wall; and the picture file it names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace bildraum_fixture {

inline std::string face(int material, int kind, double nx, double ny, double nz, const double (*p)[3]) {
    char line[200];
    std::string s;
    std::snprintf(line, sizeof line, "4 %d %d %g %g %g\n", material, kind, nx, ny, nz);
    s += line;
    for (int j = 0; j < 4; ++j) {
        // Vertex normals of zero: the edges take the middle of the
        // material's ramp and stand out against the faces.
        std::snprintf(line, sizeof line, "  1 %g %g %g 0 0 0\n", p[j][0], p[j][1], p[j][2]);
        s += line;
    }
    return s;
}

// z points down: the roof lies at z = -2.
inline std::string scene(const std::string& header = "") {
    const double X = 4, Y = 3, Z = -2;
    std::string s = "Foto 2\n" + header + "StartData\n";
    const double bottom[4][3] = {{0, 0, 0}, {X, 0, 0}, {X, Y, 0}, {0, Y, 0}};
    const double roof[4][3] = {{0, 0, Z}, {0, Y, Z}, {X, Y, Z}, {X, 0, Z}};
    const double front[4][3] = {{0, 0, 0}, {0, 0, Z}, {X, 0, Z}, {X, 0, 0}};
    const double back[4][3] = {{0, Y, 0}, {X, Y, 0}, {X, Y, Z}, {0, Y, Z}};
    const double left[4][3] = {{0, 0, 0}, {0, Y, 0}, {0, Y, Z}, {0, 0, Z}};
    const double right[4][3] = {{X, 0, 0}, {X, 0, Z}, {X, Y, Z}, {X, Y, 0}};
    s += face(2, 1, 0, 0, 1, bottom);
    s += face(2, 1, 0, 0, -1, roof);
    s += face(1, 1, 0, -1, 0, front);
    s += face(1, 1, 0, 1, 0, back);
    s += face(3, 1, -1, 0, 0, left);
    s += face(3, 1, 1, 0, 0, right);
    for (int i = 0; i < 7; ++i) {
        char line[100];
        std::snprintf(line, sizeof line, "-12 1 0 0 0 0 %d -1 0 %d 4 0\n", i - 1, i - 1);
        s += line;
    }
    s += "-13 4 1 \xae" "Halle\xaf 0 0 128 2 1.5 -2.5\n";
    s += "-11 0 0 \xae" "marke.bmp\xaf 0 0 15 15 8 8 255 0 255 -0.2 1.5 -1\n";
    return s;
}

// 16 x 16, 24 bits: a red disc on magenta (the transparent colour).
inline std::string marke_bmp() {
    const int w = 16, h = 16;
    std::string data;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = (x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5);
            data += d < 36 ? std::string("\x00\x00\xc8", 3) : std::string("\xff\x00\xff", 3);
        }
    std::string s(54, '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    put(0, 19778, 2);
    put(2, uint32_t(54 + data.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, uint32_t(data.size()), 4);
    return s + data;
}

} // namespace bildraum_fixture
