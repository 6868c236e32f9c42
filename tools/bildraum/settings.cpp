// The settings file <key>foto.def (see settings.h).
#include "settings.h"

#include "scene.h"

#include <cstdio>
#include <cstring>
#include <string>

// Zero until Default_Settings or Read_Settings fills it; the settings sheet edits a copy and
// assigns it back on confirm.
PICTURE_SETTINGS PSET;

namespace {

// Rows follow the sheet's material list (Stahl, Beton, Holz, sonstige), so one index picks both
// ends of a ramp.
const int DARK[4][3] = {{105, 86, 115}, {93, 93, 93}, {140, 97, 66}, {166, 0, 0}};
const int LIGHT[4][3] = {{199, 197, 233}, {233, 233, 233}, {255, 255, 222}, {255, 212, 212}};

} // namespace

// Call it before a read, which leaves untouched what it cannot take. The colours are stored twice:
// dark and light get edited, the *_default copies stay as the source for the sheet's reset.
void Default_Settings(PICTURE_SETTINGS& s) {
    s = PICTURE_SETTINGS{};
    s.background_mode = 0;
    s.background[0] = 200, s.background[1] = 220, s.background[2] = 255;
    s.picture_number = 18;
    s.margin_left = s.margin_right = s.margin_top = s.margin_bottom = 1.0;
    std::memcpy(s.dark_default, DARK, sizeof DARK);
    std::memcpy(s.light_default, LIGHT, sizeof LIGHT);
    std::memcpy(s.dark, DARK, sizeof DARK);
    std::memcpy(s.light, LIGHT, sizeof LIGHT);
    s.subdivide = 0;
    s.max_length = 2.0;
    s.tab = 1;
    s.material_choice = 0;
}

int Read_Settings_Path(const char* path, PICTURE_SETTINGS& s) {
    FILE* f = std::fopen(path, "r");
    if (!f) return 0;
    int version = 0, mode, r, g, b, pic;
    double right, bottom, top, left;
    // Each line is taken only when it reads whole, so a short file keeps
    // the lines before its end.
    if (std::fscanf(f, "%d%d%d%d%d%d%lf%lf%lf%lf\n", &version, &mode, &r, &g, &b, &pic, &right, &bottom, &top,
                    &left) == 10) {
        // Modes other than 1 fall back to 0, the plain colour.
        s.background_mode = mode == 1 ? 1 : 0;
        s.background[0] = r, s.background[1] = g, s.background[2] = b;
        s.picture_number = pic;
        s.margin_right = right, s.margin_bottom = bottom, s.margin_top = top, s.margin_left = left;
        bool ok = true;
        // Only three materials stand here. The fourth follows the subdivision line, and only in
        // version 2, so for other versions its colours keep the values s came with.
        for (int m = 0; m < 3 && ok; ++m) {
            int c[6];
            ok = std::fscanf(f, "%d%d%d%d%d%d\n", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]) == 6;
            if (ok)
                for (int k = 0; k < 3; ++k) s.dark[m][k] = c[k], s.light[m][k] = c[3 + k];
        }
        if (ok && version == 2) {
            int on;
            double len;
            if (std::fscanf(f, "%d%lf\n", &on, &len) == 2) {
                s.subdivide = on != 0;
                s.max_length = len;
                int c[6];
                if (std::fscanf(f, "%d%d%d%d%d%d\n", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]) == 6)
                    for (int k = 0; k < 3; ++k) s.dark[3][k] = c[k], s.light[3][k] = c[3 + k];
            }
        }
    }
    std::fclose(f);
    return 1;
}

// The order must match Read_Settings_Path, including the margins as right, bottom, top, left. The
// defaults begin "2 0 200 220 255 18 1.000000".
int Write_Settings_Path(const char* path, const PICTURE_SETTINGS& s) {
    FILE* f = std::fopen(path, "w");
    if (!f) return 0;
    std::fprintf(f, "%d %d %d %d %d %d %f %f %f %f\n", 2, s.background_mode, s.background[0], s.background[1],
                 s.background[2], s.picture_number, s.margin_right, s.margin_bottom, s.margin_top, s.margin_left);
    for (int m = 0; m < 3; ++m)
        std::fprintf(f, "%d %d %d %d %d %d\n", s.dark[m][0], s.dark[m][1], s.dark[m][2], s.light[m][0], s.light[m][1],
                     s.light[m][2]);
    std::fprintf(f, "%d %f\n", s.subdivide, s.max_length);
    std::fprintf(f, "%d %d %d %d %d %d\n", s.dark[3][0], s.dark[3][1], s.dark[3][2], s.light[3][0], s.light[3][1],
                 s.light[3][2]);
    // The error flag is read before fclose ends the stream; fclose itself can still fail while
    // flushing, so both count.
    const bool ok = std::ferror(f) == 0;
    return (std::fclose(f) == 0 && ok) ? 1 : 0;
}

int Read_Settings() {
    const std::string path = std::string(COMPONENT_KEY) + "foto.def";
    return Read_Settings_Path(path.c_str(), PSET);
}

// With the key ABCD this writes ABCDfoto.def and removes ABCDfoto.bmp. The removal does not depend
// on the write, and its result is ignored because the bitmap may not exist.
int Write_Settings() {
    const std::string path = std::string(COMPONENT_KEY) + "foto.def";
    const int ok = Write_Settings_Path(path.c_str(), PSET);
    std::remove((std::string(COMPONENT_KEY) + "foto.bmp").c_str());
    return ok;
}
