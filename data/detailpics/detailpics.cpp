// detailpics OUTDIR: the pictures of the detail-verifications program and
// of its demo verification programs, as uncompressed 24-bit bitmaps.
//  - DATA/DETAILS.BMP, 70 x 70: the icon of a verification type that brings
//    none of its own;
//  - DATA/detlbuts.bmp, 14 cells of 34 x 34 in one row on the transparent
//    grey (192, 192, 192): the button pictures of the main sheet in the
//    order of its button row (create, load package, rename, delete, copy,
//    edit, save as template, export to package, back, settings, print,
//    plans, help, end);
//  - DATA/detlprop.bmp and DATA/detlpro2.bmp, 190 x 199 on the transparent
//    grey: the backgrounds of the settings sheet's two tabs (the second
//    with the four 70 x 70 symbol fields at (10, 45), (87, 45), (10, 122)
//    and (87, 122));
//  - EXEC/<program>/DATA/<key>.bmp, 70 x 70 on the icon background
//    (235, 245, 225): the icons of the demo programs' groups and types
//    (the type GELENK has none on purpose).
#include "../picgen/picgen.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

using namespace picgen;

namespace {

const Rgb ICONBG{235, 245, 225}, GREY{192, 192, 192}, BLACK{0, 0, 0}, WHITE{255, 255, 255}, STEEL{70, 110, 160},
    LIGHT{150, 180, 210}, BOLT{60, 60, 60}, WOOD{190, 140, 80}, DARKWOOD{130, 90, 40}, CONCRETE{170, 170, 160},
    RED{200, 40, 40}, GREEN{30, 140, 60}, YELLOW{240, 200, 40}, BLUE{0, 70, 170};

bool write_picture(const std::string& path, const Picture& p) {
    const std::vector<uint8_t> data = bmp24(p);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

void make_dirs(const std::string& path) {
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!part.empty()) mkdir(part.c_str(), 0777);
        }
        if (i < path.size()) part += path[i];
    }
}

// An I-section seen from the side: flanges and web.
void beam(Picture& p, int x0, int y0, int x1, int y1) {
    p.box(x0, y0, x1, y0 + 4, STEEL);
    p.box(x0, y1 - 4, x1, y1, STEEL);
    p.box(x0, y0 + 5, x1, y1 - 5, LIGHT);
    p.frame(x0, y0, x1, y1, BLACK);
}

void bolts(Picture& p, int x, int y0, int y1, int n) {
    for (int i = 0; i < n; ++i) p.disc(x, y0 + (y1 - y0) * i / (n > 1 ? n - 1 : 1), 3, BOLT);
}

// The icons by key; false for a key without a picture.
bool draw_icon(Picture& p, const std::string& key) {
    if (key == "STAHL") {
        beam(p, 8, 12, 62, 30);
        p.box(28, 34, 42, 62, STEEL);
        p.frame(28, 34, 42, 62, BLACK);
    } else if (key == "STIRN" || key == "STP1" || key == "STP2" || key == "STP2N") {
        const int over = key == "STP1" ? 0 : 8;
        beam(p, 4, 20, 40, 50);
        p.box(41, 20 - over, 47, 50 + over, STEEL);
        p.frame(41, 20 - over, 47, 50 + over, BLACK);
        p.box(48, 8, 62, 62, CONCRETE);
        bolts(p, 44, 24 - over / 2, 46 + over / 2, 3);
        if (key == "STP2N") p.disc(60, 10, 6, YELLOW);
    } else if (key == "FUSS") {
        p.box(29, 6, 41, 46, STEEL);
        p.frame(29, 6, 41, 46, BLACK);
        p.box(14, 47, 56, 52, STEEL);
        p.box(6, 53, 64, 64, CONCRETE);
        bolts(p, 19, 50, 50, 1);
        bolts(p, 51, 50, 50, 1);
    } else if (key == "LASALT" || key == "LASCHE") {
        beam(p, 4, 22, 33, 48);
        beam(p, 37, 22, 66, 48);
        p.box(22, 18, 48, 52, key == "LASCHE" ? LIGHT : GREY);
        p.frame(22, 18, 48, 52, BLACK);
        bolts(p, 28, 26, 44, 3);
        bolts(p, 42, 26, 44, 3);
        if (key == "LASALT") p.line(8, 62, 62, 8, RED, 3);
    } else if (key == "HOLZ" || key == "VERSATZ" || key == "ZAPFEN") {
        p.box(6, 40, 64, 56, WOOD);
        p.frame(6, 40, 64, 56, DARKWOOD);
        if (key == "VERSATZ") {
            p.line(16, 40, 40, 8, DARKWOOD, 12);
        } else {
            p.box(28, 8, 42, 39, WOOD);
            p.frame(28, 8, 42, 39, DARKWOOD);
            if (key == "ZAPFEN") p.box(32, 40, 38, 48, DARKWOOD);
        }
    } else {
        return false;
    }
    return true;
}

// The symbols of the button row, centred in a cell of 34 x 34 at x0.
void button(Picture& p, int index, int x0) {
    const int cx = x0 + 17, cy = 17;
    p.box(x0 + 1, 1, x0 + 32, 32, Rgb{214, 214, 206});
    p.frame(x0 + 1, 1, x0 + 32, 32, Rgb{96, 96, 96});
    switch (index) {
    case 0: // create: a sheet with a plus
        p.box(cx - 8, cy - 11, cx + 6, cy + 11, WHITE), p.frame(cx - 8, cy - 11, cx + 6, cy + 11, BLACK);
        p.line(cx + 4, cy - 4, cx + 12, cy - 4, GREEN, 3), p.line(cx + 8, cy - 8, cx + 8, cy, GREEN, 3);
        break;
    case 1: // load package: a box with an arrow in
        p.box(cx - 10, cy, cx + 10, cy + 11, WOOD), p.frame(cx - 10, cy, cx + 10, cy + 11, BLACK);
        p.line(cx, cy - 12, cx, cy + 4, BLUE, 3), p.line(cx - 5, cy - 1, cx, cy + 4, BLUE, 2);
        p.line(cx + 5, cy - 1, cx, cy + 4, BLUE, 2);
        break;
    case 2: // rename: a field with a cursor
        p.box(cx - 12, cy - 6, cx + 12, cy + 6, WHITE), p.frame(cx - 12, cy - 6, cx + 12, cy + 6, BLACK);
        p.line(cx + 4, cy - 9, cx + 4, cy + 9, BLUE, 2);
        break;
    case 3: // delete: a cross
        p.line(cx - 9, cy - 9, cx + 9, cy + 9, RED, 4), p.line(cx - 9, cy + 9, cx + 9, cy - 9, RED, 4);
        break;
    case 4: // copy: two sheets
        p.box(cx - 10, cy - 11, cx + 2, cy + 5, WHITE), p.frame(cx - 10, cy - 11, cx + 2, cy + 5, BLACK);
        p.box(cx - 2, cy - 5, cx + 10, cy + 11, WHITE), p.frame(cx - 2, cy - 5, cx + 10, cy + 11, BLACK);
        break;
    case 5: // edit: a pencil
        p.line(cx - 10, cy + 10, cx + 8, cy - 8, YELLOW, 5), p.line(cx - 10, cy + 10, cx - 6, cy + 6, BLACK, 2);
        break;
    case 6: // save as template: a sheet with a star
        p.box(cx - 9, cy - 11, cx + 9, cy + 11, WHITE), p.frame(cx - 9, cy - 11, cx + 9, cy + 11, BLACK);
        p.disc(cx, cy, 5, YELLOW), p.ring(cx, cy, 6, BLACK);
        break;
    case 7: // export to package: a box with an arrow out
        p.box(cx - 10, cy, cx + 10, cy + 11, WOOD), p.frame(cx - 10, cy, cx + 10, cy + 11, BLACK);
        p.line(cx, cy + 4, cx, cy - 12, GREEN, 3), p.line(cx - 5, cy - 7, cx, cy - 12, GREEN, 2);
        p.line(cx + 5, cy - 7, cx, cy - 12, GREEN, 2);
        break;
    case 8: // back: an arrow to the left
        p.line(cx + 10, cy, cx - 10, cy, BLUE, 4), p.line(cx - 10, cy, cx - 3, cy - 7, BLUE, 3);
        p.line(cx - 10, cy, cx - 3, cy + 7, BLUE, 3);
        break;
    case 9: // settings: a wheel
        p.disc(cx, cy, 10, GREY), p.ring(cx, cy, 10, BLACK), p.disc(cx, cy, 4, WHITE);
        break;
    case 10: // print: a printer
        p.box(cx - 12, cy - 3, cx + 12, cy + 8, GREY), p.frame(cx - 12, cy - 3, cx + 12, cy + 8, BLACK);
        p.box(cx - 7, cy - 12, cx + 7, cy - 3, WHITE), p.frame(cx - 7, cy - 12, cx + 7, cy - 3, BLACK);
        break;
    case 11: // plans: a drawing
        p.box(cx - 12, cy - 9, cx + 12, cy + 9, WHITE), p.frame(cx - 12, cy - 9, cx + 12, cy + 9, BLACK);
        p.line(cx - 8, cy + 5, cx + 8, cy - 5, BLUE, 1), p.frame(cx - 8, cy - 5, cx + 8, cy + 5, BLUE);
        break;
    case 12: // help: a question mark
        p.ring(cx, cy - 4, 7, BLUE), p.box(cx - 7, cy - 2, cx - 1, cy + 4, Rgb{214, 214, 206});
        p.box(cx - 1, cy + 2, cx + 1, cy + 5, BLUE), p.disc(cx, cy + 10, 2, BLUE);
        break;
    default: // end: a door with an arrow
        p.box(cx - 10, cy - 12, cx + 2, cy + 12, DARKWOOD), p.frame(cx - 10, cy - 12, cx + 2, cy + 12, BLACK);
        p.line(cx - 2, cy, cx + 12, cy, RED, 3), p.line(cx + 12, cy, cx + 7, cy - 5, RED, 2);
        p.line(cx + 12, cy, cx + 7, cy + 5, RED, 2);
        break;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: detailpics OUTDIR\n");
        return 2;
    }
    const std::string out = argv[1];
    bool ok = true;
    make_dirs(out + "/DATA");

    Picture generic(70, 70, ICONBG);
    generic.box(12, 8, 52, 62, WHITE);
    generic.frame(12, 8, 52, 62, BLACK);
    for (int y = 18; y <= 50; y += 8) generic.line(18, y, 46, y, Rgb{120, 120, 120});
    generic.disc(50, 52, 9, BLUE);
    generic.line(50, 46, 50, 58, WHITE, 2);
    ok &= write_picture(out + "/DATA/DETAILS.BMP", generic);

    Picture strip(14 * 34, 34, GREY);
    for (int i = 0; i < 14; ++i) button(strip, i, i * 34);
    ok &= write_picture(out + "/DATA/detlbuts.bmp", strip);

    Picture prop(190, 199, GREY);
    prop.box(4, 4, 185, 194, Rgb{214, 214, 206});
    prop.frame(4, 4, 185, 194, Rgb{96, 96, 96});
    for (int y = 30; y <= 170; y += 20) prop.line(20, y, 170, y, Rgb{150, 150, 150});
    ok &= write_picture(out + "/DATA/detlprop.bmp", prop);

    Picture prop2(190, 199, GREY);
    prop2.box(4, 4, 185, 194, Rgb{214, 214, 206});
    prop2.frame(4, 4, 185, 194, Rgb{96, 96, 96});
    const int fields[4][2] = {{10, 45}, {87, 45}, {10, 122}, {87, 122}};
    for (const auto& f : fields) {
        prop2.box(f[0], f[1], f[0] + 69, f[1] + 69, WHITE);
        prop2.frame(f[0], f[1], f[0] + 69, f[1] + 69, BLACK);
    }
    ok &= write_picture(out + "/DATA/detlpro2.bmp", prop2);

    const struct {
        const char* program;
        const char* keys[7];
    } programs[] = {
        {"VSTAHL", {"STAHL", "STIRN", "STP1", "STP2", "FUSS", "LASALT", nullptr}},
        {"VSTAHLX", {"STP2N", "LASCHE", nullptr}},
        {"VHOLZ", {"HOLZ", "VERSATZ", "ZAPFEN", nullptr}},
    };
    for (const auto& prog : programs) {
        const std::string dir = out + "/EXEC/" + prog.program + "/DATA";
        make_dirs(dir);
        for (int i = 0; prog.keys[i]; ++i) {
            Picture icon(70, 70, ICONBG);
            if (!draw_icon(icon, prog.keys[i])) return 1;
            ok &= write_picture(dir + "/" + prog.keys[i] + ".bmp", icon);
        }
    }
    return ok ? 0 : 1;
}
