// furnituregen OUTFOLDER: draws the page furniture pictures of an
// installation as black-and-white hex bitmaps (".PIX"), one per resolution
// folder F180X180, F300X300 and F360X360:
//   DATA/F<res>/FOOT1.PIX      the footer picture printed at the bottom of
//                              every page (a rule of small blocks closed by
//                              a diamond), 12 mm wide and 1.5 mm high;
//   layout/F<res>/PRT_LOG1.PIX the company logo of the demo installation
//                              for the page header: a ring around a "T"
//                              beside three bars, 25 mm by 10 mm.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

using Ink = std::function<bool(double u, double v)>; // u across, v down, both 0..1

bool write_pix(const std::string& path, int w, int h, const Ink& ink) {
    const int bytes = (w + 7) / 8;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "%d %d %d\n", w, h, bytes);
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < bytes; ++i) {
            unsigned byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                int x = i * 8 + bit;
                if (x < w && ink((x + 0.5) / w, (y + 0.5) / h)) byte |= 0x80u >> bit;
            }
            std::fprintf(f, i ? " %02X" : "%02X", byte);
        }
        std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
}

bool in(double x, double a, double b) { return x >= a && x < b; }

// Blocks along the strip, the last one a diamond.
bool footer(double u, double v) {
    if (u > 0.9) return std::fabs(u - 0.95) * 8 + std::fabs(v - 0.5) < 0.5;
    double cell = std::fmod(u, 0.06);
    return cell < 0.04 && in(v, 0.3, 0.7);
}

// u 0..1 over 25 mm, v 0..1 over 10 mm: the ring is 9 mm across.
bool logo(double u, double v) {
    double x = u * 2.5, y = v;
    double dx = x - 0.5, dy = y - 0.5, r = std::sqrt(dx * dx + dy * dy);
    if (r < 0.45) {
        if (r > 0.38) return true;
        return (in(y, 0.22, 0.34) && in(x, 0.28, 0.72)) || (in(x, 0.44, 0.56) && in(y, 0.22, 0.78));
    }
    return (in(y, 0.2, 0.32) && in(x, 1.1, 2.4)) || (in(y, 0.44, 0.56) && in(x, 1.1, 2.4)) ||
           (in(y, 0.68, 0.8) && in(x, 1.1, 1.9));
}

int dots(double mm, int dpi) { return int(mm * dpi / 25.4 + 0.5); }

bool make_dir(const std::string& d) { return mkdir(d.c_str(), 0777) == 0 || errno == EEXIST; }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: furnituregen AUSGABEORDNER\n");
        return 2;
    }
    const std::string out = argv[1];
    for (const std::string& top : {out + "/DATA", out + "/layout"})
        if (!make_dir(top)) {
            std::fprintf(stderr, "furnituregen: %s nicht anlegbar\n", top.c_str());
            return 1;
        }
    for (int dpi : {180, 300, 360}) {
        const std::string res = "/F" + std::to_string(dpi) + "X" + std::to_string(dpi);
        const std::string data = out + "/DATA" + res, layout = out + "/layout" + res;
        if (!make_dir(data) || !make_dir(layout) ||
            !write_pix(data + "/FOOT1.PIX", dots(12, dpi), dots(1.5, dpi), footer) ||
            !write_pix(layout + "/PRT_LOG1.PIX", dots(25, dpi), dots(10, dpi), logo)) {
            std::fprintf(stderr, "furnituregen: %s nicht schreibbar\n", out.c_str());
            return 1;
        }
    }
    return 0;
}
