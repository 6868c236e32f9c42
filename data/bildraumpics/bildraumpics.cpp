// bildraumpics DIR: the picture view's installation pictures in DIR (the
// DATA folder): the button panel "bildraum.bmp", the pictures of the frame
// margins, the help and output menus and the info sheet, the scale
// "scala200.bmp", and in DIR/foto the background pictures <n>.jpg with
// their 142 x 96 thumbnails <n>.BMP. Everything is drawn here; the
// backgrounds (skies, a landscape, a grid) with Magick++.
#include "../picgen/picgen.h"

#include <Magick++.h>

#include <cstdio>
#include <filesystem>
#include <string>

using picgen::Picture;
using picgen::Rgb;

namespace {

const Rgb GREY{192, 192, 192}; // transparent in the program
const Rgb FACE{212, 208, 200}, DARK{128, 128, 128}, LIGHT{255, 255, 255}, BLUE{0, 0, 120};

void relief(Picture& p, int x0, int y0, int x1, int y1, bool raised) {
    p.box(x0, y0, x1, y1, FACE);
    const Rgb a = raised ? LIGHT : DARK, b = raised ? DARK : LIGHT;
    p.line(x0, y0, x1, y0, a);
    p.line(x0, y0, x0, y1, a);
    p.line(x0, y1, x1, y1, b);
    p.line(x1, y0, x1, y1, b);
}

// The panel behind the buttons (82 x 458 from NPIXEL_X - 75, 22): four
// groups on sunken plates, the rest transparent grey.
Picture panel() {
    Picture p(82, 458, GREY);
    // Button boxes relative to the panel: x = dx - 6, y = y - 22.
    const int groups[4][4] = {{2, 16, 72, 86}, {2, 108, 72, 140}, {2, 160, 72, 190}, {2, 212, 72, 282}};
    for (const auto& g : groups) relief(p, g[0], g[1], g[2], g[3], false);
    relief(p, 2, 306, 72, 346, true);
    relief(p, 2, 365, 72, 405, true);
    return p;
}

Picture frame_picture() {
    Picture p(131, 111, GREY);
    p.box(20, 20, 110, 90, Rgb{200, 220, 255});
    p.frame(20, 20, 110, 90, BLUE);
    p.frame(35, 32, 95, 78, DARK);
    for (int x = 40; x <= 90; x += 10) p.line(x, 40, x + 5, 70, Rgb{105, 86, 115});
    return p;
}

Picture menu_picture(int w, int h) {
    Picture p(w, h, FACE);
    relief(p, 0, 0, w - 1, h - 1, true);
    return p;
}

Picture info_picture() {
    Picture p(76, 76, GREY);
    // A little box in perspective with a sun.
    p.disc(58, 16, 9, Rgb{255, 210, 0});
    for (int i = 0; i < 30; ++i) p.line(10 + i, 40 - i / 3, 10 + i, 66 - i / 3, Rgb{199, 197, 233});
    for (int i = 0; i < 30; ++i) p.line(40 + i, 30 + i / 4, 40 + i, 56 + i / 4, Rgb{105, 86, 115});
    p.line(10, 40, 40, 30, BLUE);
    p.line(40, 30, 70, 37, BLUE);
    return p;
}

Picture scale_picture() {
    Picture p(191, 11, FACE);
    for (int i = 0; i <= 20; ++i) {
        const int x = i * 190 / 20;
        p.line(x, 0, x, i % 5 == 0 ? 10 : 4, Rgb{0, 0, 0});
    }
    return p;
}

// The background pictures: a number and how it is painted.
struct BACKGROUND {
    int number;
    const char* kind;
};
const BACKGROUND BACKGROUNDS[] = {{1, "himmel"}, {2, "abend"}, {3, "raster"}, {7, "nebel"}, {18, "landschaft"}};

Magick::Image background(const BACKGROUND& b) {
    const Magick::Geometry size(640, 480);
    Magick::Image img;
    const std::string k = b.kind;
    if (k == "himmel") img.read(std::string("gradient:#5a8fd8-#e8f0ff"));
    if (k == "abend") img.read(std::string("gradient:#2b2f6b-#f0a060"));
    if (k == "nebel") img.read(std::string("gradient:#d0d4d8-#f8f8f8"));
    if (k == "raster" || k == "landschaft") img.read(std::string("gradient:#7fb0e8-#ddeeff"));
    img.resize(Magick::Geometry("640x480!"));
    if (k == "raster") {
        img.strokeColor("#ffffff");
        for (int x = 0; x < 640; x += 40) img.draw(Magick::DrawableLine(x, 0, x, 479));
        for (int y = 0; y < 480; y += 40) img.draw(Magick::DrawableLine(0, y, 639, y));
    }
    if (k == "landschaft") {
        // Hills and a meadow under the sky.
        img.fillColor("#6f9a4a");
        img.strokeColor("#6f9a4a");
        img.draw(Magick::DrawableEllipse(160, 420, 320, 110, 0, 360));
        img.fillColor("#5d8a3c");
        img.strokeColor("#5d8a3c");
        img.draw(Magick::DrawableEllipse(520, 440, 300, 120, 0, 360));
        img.fillColor("#88b060");
        img.strokeColor("#88b060");
        img.draw(Magick::DrawableRectangle(0, 400, 639, 479));
        img.fillColor("#fff4c0");
        img.strokeColor("#fff4c0");
        img.draw(Magick::DrawableCircle(540, 80, 570, 80));
    }
    img.quality(90);
    return img;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: bildraumpics DATA-Ordner\n");
        return 2;
    }
    Magick::InitializeMagick(argv[0]);
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir + "/foto");
    bool ok = picgen::write_file(dir + "/bildraum.bmp", picgen::bmp24(panel())) &&
              picgen::write_file(dir + "/bildraum_frame.bmp", picgen::bmp24(frame_picture())) &&
              picgen::write_file(dir + "/bildraum_help.bmp", picgen::bmp24(menu_picture(73, 68))) &&
              picgen::write_file(dir + "/bildraum_out.bmp", picgen::bmp24(menu_picture(141, 68))) &&
              picgen::write_file(dir + "/bildraum_info.bmp", picgen::bmp24(info_picture())) &&
              picgen::write_file(dir + "/scala200.bmp", picgen::bmp24(scale_picture()));
    for (const BACKGROUND& b : BACKGROUNDS) {
        try {
            Magick::Image img = background(b);
            img.write("JPEG:" + dir + "/foto/" + std::to_string(b.number) + ".jpg");
            img.resize(Magick::Geometry("142x96!"));
            img.type(Magick::TrueColorType);
            img.compressType(Magick::NoCompression);
            img.write("BMP3:" + dir + "/foto/" + std::to_string(b.number) + ".BMP");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bildraumpics: %s\n", e.what());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
