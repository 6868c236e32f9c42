// logogen OUTFOLDER: draws the demo installation's company logo PRT_LOG1 in
// its two forms: PRT_LOG1.bmp (24-bit colour bitmap, 150 x 60 pixels) and
// PRT_LOG1.pix (the black-and-white hex bitmap at four times that size,
// which the print manager shows at a quarter).
//
// The design: a blue disc with a white "T" beside three bars standing for
// lines of text, the first one red.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};
const Rgb WHITE{255, 255, 255}, BLUE{0, 70, 140}, RED{190, 30, 40}, GREY{70, 70, 80};

// The colour at (u, v): u from 0 to 2.5 across, v from 0 to 1 down.
Rgb logo(double u, double v) {
    auto in = [](double x, double a, double b) { return x >= a && x < b; };
    double du = u - 0.5, dv = v - 0.5;
    if (du * du + dv * dv < 0.45 * 0.45) {
        bool bar = in(v, 0.22, 0.36) && in(u, 0.24, 0.76);
        bool stem = in(u, 0.43, 0.57) && in(v, 0.22, 0.8);
        return bar || stem ? WHITE : BLUE;
    }
    if (in(v, 0.2, 0.32) && in(u, 1.1, 2.4)) return RED;
    if (in(v, 0.44, 0.56) && in(u, 1.1, 2.4)) return GREY;
    if (in(v, 0.68, 0.8) && in(u, 1.1, 1.9)) return GREY;
    return WHITE;
}

// The medium's second logo: a triangle roof over a beam, two bars beside.
Rgb roof(double u, double v) {
    auto in = [](double x, double a, double b) { return x >= a && x < b; };
    const double half = 0.45 * (v - 0.1) / 0.5; // the roof widens downwards
    if (in(v, 0.1, 0.6) && u > 0.5 - half && u < 0.5 + half) return RED;
    if (in(v, 0.66, 0.8) && in(u, 0.1, 0.9)) return GREY;
    if (in(v, 0.3, 0.42) && in(u, 1.1, 2.4)) return BLUE;
    if (in(v, 0.56, 0.68) && in(u, 1.1, 2.0)) return GREY;
    return WHITE;
}

using Design = Rgb (*)(double, double);

void put16(std::vector<uint8_t>& o, unsigned v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& o, unsigned v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

bool write_bmp(const std::string& path, int w, int h) {
    const int row = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> o;
    o.push_back('B');
    o.push_back('M');
    put32(o, unsigned(54 + row * h));
    put32(o, 0);
    put32(o, 54);
    put32(o, 40);
    put32(o, unsigned(w));
    put32(o, unsigned(h));
    put16(o, 1);
    put16(o, 24);
    put32(o, 0);
    put32(o, unsigned(row * h));
    put32(o, 11811); // 300 dpi
    put32(o, 11811);
    put32(o, 0);
    put32(o, 0);
    for (int y = h - 1; y >= 0; --y) { // bottom-up
        for (int x = 0; x < w; ++x) {
            Rgb c = logo((x + 0.5) / w * 2.5, (y + 0.5) / h);
            o.push_back(c.b);
            o.push_back(c.g);
            o.push_back(c.r);
        }
        for (int k = w * 3; k < row; ++k) o.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(o.data(), 1, o.size(), f) == o.size();
    if (f && std::fclose(f) != 0) ok = false;
    return ok;
}

bool write_pix(const std::string& path, int w, int h, Design design = logo) {
    const int bytes = (w + 7) / 8;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "%d %d %d\n", w, h, bytes);
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < bytes; ++i) {
            unsigned byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                int x = i * 8 + bit;
                if (x >= w) continue;
                Rgb c = design((x + 0.5) / w * 2.5, (y + 0.5) / h);
                if (c.r != 255 || c.g != 255 || c.b != 255) byte |= 0x80u >> bit;
            }
            std::fprintf(f, i ? " %02x" : "%02x", byte);
        }
        std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
}

// A logo medium as the desk's installations tool reads it: the marker
// DESCRIPT and two logos FIRMA<i> at 300, 360 and 180 dots per inch.
int write_medium(const std::string& dir) {
    FILE* f = std::fopen((dir + "/DESCRIPT").c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "Firmenlogos der Demo\n");
    if (std::fclose(f) != 0) return 1;
    const Design designs[2] = {logo, roof};
    const struct {
        const char* ext;
        int w, h;
    } sizes[3] = {{"300", 600, 240}, {"360", 720, 288}, {"180", 360, 144}};
    for (int i = 0; i < 2; ++i)
        for (const auto& s : sizes)
            if (!write_pix(dir + "/FIRMA" + std::to_string(i + 1) + "." + s.ext, s.w, s.h, designs[i])) return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--medium") {
        if (write_medium(argv[2]) == 0) return 0;
        std::fprintf(stderr, "logogen: %s nicht schreibbar\n", argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: logogen AUSGABEORDNER | logogen --medium ORDNER\n");
        return 2;
    }
    std::string dir = argv[1];
    if (!write_bmp(dir + "/PRT_LOG1.bmp", 150, 60) || !write_pix(dir + "/PRT_LOG1.pix", 600, 240)) {
        std::fprintf(stderr, "logogen: %s nicht schreibbar\n", argv[1]);
        return 1;
    }
    return 0;
}
