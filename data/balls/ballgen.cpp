// ballgen: writes the screen-care animation's pictures into a DATA folder:
// "#BALL.COL" (palette entries: colour number, red, green, blue) and
// "#BALL1.MSK", "#BALL2.MSK" (layers: a colour number and 256 hexadecimal
// words, a 64 x 64 one-bit mask of 8 bytes a row, each word low byte
// first). Each ball is a disc lit from the upper left, in seven shades and
// a highlight, one layer a shade. The disc keeps a black rim of four pixels
// inside the ball's round outline, so that the animation's moving balls
// wipe out their own trails.
//
//   ballgen FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int k_size = 64, k_centre = 31, k_shades = 8;
constexpr double k_radius = 27.4;

struct Ball {
    const char* file;
    int first_colour; // its shades take this and the next seven numbers
    double red, green, blue;
};

const Ball k_balls[2] = {{"#BALL1.MSK", 16, 235, 40, 0}, {"#BALL2.MSK", 24, 250, 200, 0}};

// The shade of a pixel of the disc (0 darkest .. 6, 7 the highlight), -1
// outside.
int shade(int x, int y) {
    double dx = (x - k_centre) / k_radius, dy = (y - k_centre) / k_radius;
    double rr = dx * dx + dy * dy;
    if (rr > 1) return -1;
    double nz = std::sqrt(1 - rr);
    // Light from the upper left, in front of the screen.
    const double lx = -0.48, ly = -0.56, lz = 0.675;
    double diffuse = std::max(0.0, dx * lx + dy * ly + nz * lz);
    // The mirrored light's direction towards the viewer.
    double spec = std::pow(std::max(0.0, 2 * diffuse * nz - lz), 24);
    if (spec > 0.45) return k_shades - 1;
    int s = int(std::lround((0.15 + 0.85 * diffuse) * (k_shades - 2)));
    return std::clamp(s, 0, k_shades - 2);
}

bool write_colours(const std::string& folder) {
    FILE* f = std::fopen((folder + "/#BALL.COL").c_str(), "w");
    if (!f) return false;
    for (const Ball& b : k_balls)
        for (int s = 0; s < k_shades; ++s) {
            double light = 0.3 + 0.7 * s / (k_shades - 2);
            double r = b.red * light, g = b.green * light, bl = b.blue * light;
            if (s == k_shades - 1) r = 255, g = 250, bl = 235;
            std::fprintf(f, "%d %d %d %d\n", b.first_colour + s,
                         int(std::lround(std::min(r, 255.0))), int(std::lround(std::min(g, 255.0))),
                         int(std::lround(std::min(bl, 255.0))));
        }
    return std::fclose(f) == 0;
}

bool write_picture(const std::string& folder, const Ball& b) {
    FILE* f = std::fopen((folder + "/" + b.file).c_str(), "w");
    if (!f) return false;
    for (int s = 0; s < k_shades; ++s) {
        std::fprintf(f, "%d\n", b.first_colour + s);
        for (int y = 0; y < k_size; ++y) {
            unsigned char row[8] = {};
            for (int x = 0; x < k_size; ++x)
                if (shade(x, y) == s) row[x / 8] |= (unsigned char)(0x80 >> (x % 8));
            for (int w = 0; w < 4; ++w)
                std::fprintf(f, "%04x%c", row[2 * w] | row[2 * w + 1] << 8, w < 3 ? ' ' : '\n');
        }
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: ballgen ORDNER\n");
        return 2;
    }
    std::string folder = argv[1];
    if (!write_colours(folder) || !write_picture(folder, k_balls[0]) ||
        !write_picture(folder, k_balls[1])) {
        std::perror("ballgen");
        return 1;
    }
    return 0;
}
