// Page values, picture sizes, bitmaps and the image converter's runs.
#include "blattwerk.h"

#include "qvekvlprint.h"
#include "qveproc.h"
#include "qvesheet.h"

#include "plat/env.h"
#include "plat/path.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

PAGE_VALUES PAGE;

void Read_Page_Values() {
    int32_t ints[13] = {};
    double d[6] = {};
    char name[201] = {};
    char* texts[1] = {name};
    const int sizes[1] = {200};
    Quick_KVL_Device_Infos(2, ints, 13, d, 6, texts, sizes, 1);
    PAGE = PAGE_VALUES{};
    // Without a usable answer the page stays A4 at 300 dpi.
    if (ints[0] != 0) return;
    const double w = (d[1] - d[3] - d[5]) * 0.1, h = (d[0] - d[2] - d[4]) * 0.1;
    if (w > 0 && h > 0) PAGE.width = w, PAGE.height = h;
    if (ints[9] > 0) PAGE.x_dpi = ints[9];
    if (ints[10] > 0) PAGE.y_dpi = ints[10];
}

void Text_Sheet_Size(int screen_width, int screen_height, int* width, int* height) {
    *width = std::min(600, screen_width - 50);
    *height = std::min(400, screen_height - 50);
}

void Default_Picture_Size(PICTURE_RECORD* r) {
    if (r->width_dots <= 0 || r->height_dots <= 0) return;
    r->height = 12.0;
    r->width = 12.0 * r->width_dots / r->height_dots;
    if (r->width > 18.0) {
        r->width = 18.0;
        r->height = 18.0 * r->height_dots / r->width_dots;
    }
}

void Fit_Picture_Size(PICTURE_RECORD* r, bool changed_width, const PAGE_VALUES& page) {
    if (r->width_dots <= 0 || r->height_dots <= 0) return;
    if (changed_width) {
        if (r->width > page.width) r->width = page.width;
        r->height = r->height_dots * r->width / r->width_dots;
        if (r->height > page.height) r->height = page.height;
        r->width = r->width_dots * r->height / r->height_dots;
    } else {
        if (r->height > page.height) r->height = page.height;
        r->width = r->width_dots * r->height / r->height_dots;
        if (r->width > page.width) r->width = page.width;
        r->height = r->height_dots * r->width / r->width_dots;
    }
}

void Print_Pixel_Size(const PICTURE_RECORD* r, const PAGE_VALUES& page, int* width, int* height) {
    *width = int(r->width * page.x_dpi / 2.54);
    *height = int(r->height * page.y_dpi / 2.54);
}

void Preview_Pixel_Size(int print_width, int print_height, int* width, int* height) {
    *width = 400;
    *height = print_width > 0 ? int(double(print_height) / print_width * 400) : 0;
}

int Read_Bitmap_Size(const char* path, int* width, int* height) {
    FILE* f = std::fopen(plat_native(path ? path : "").c_str(), "rb");
    if (!f) return 0;
    unsigned char h[26];
    const size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (n < sizeof h || h[0] != 'B' || h[1] != 'M') return 0;
    auto le32 = [&h](int at) {
        return int32_t(uint32_t(h[at]) | uint32_t(h[at + 1]) << 8 | uint32_t(h[at + 2]) << 16 |
                       uint32_t(h[at + 3]) << 24);
    };
    *width = le32(18);
    *height = le32(22);
    return 1;
}

namespace {

void run_converter(std::vector<std::string> args) {
    const std::string exe = plat_env_str("EXEC") + "\\nconvert.exe";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    QVESpawnv(QVE_SPAWN_WAIT, nullptr, argv.data());
}

bool ends_with_bmp(const std::string& s) {
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".bmp";
}

void cannot_read() {
    const char* lines[] = {"die Grafikdatei kann nicht gelesen werden"};
    Show_Titled_Message("Fehler", lines, 1);
}

} // namespace

void Convert_Picture(const char* target, const char* source) {
    run_converter({"-quiet", "-out", "bmp", "-o", target, source});
}

void Convert_And_Resize_Picture(const char* source, const char* target, int width, int height) {
    std::remove(plat_native(target).c_str());
    run_converter({"-quiet", "-out", "bmp", "-o", target, "-resize", std::to_string(width), std::to_string(height),
                   "-truecolors", source});
}

int Take_Picture_File(PICTURE_RECORD* r, const char* path) {
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) {
        cannot_read();
        return 0;
    }
    std::fclose(f);
    const std::string o = Picture_File_Name(DOCUMENT.base_name, r->number, "o");
    int w = 0, h = 0;
    if (!ends_with_bmp(path)) {
        Convert_Picture(o.c_str(), path);
        if (!Read_Bitmap_Size(o.c_str(), &w, &h)) {
            cannot_read();
            return 0;
        }
    } else {
        if (!Read_Bitmap_Size(path, &w, &h)) {
            cannot_read();
            return 0;
        }
        std::error_code ec;
        std::filesystem::copy_file(plat_native(path), plat_native(o),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    r->width_dots = w;
    r->height_dots = h;
    Default_Picture_Size(r);
    r->source = std::string(path).substr(0, 259);
    return 1;
}

void Make_Picture_Bitmaps(PICTURE_RECORD* r) {
    // Without a picture there is nothing to convert.
    if (r->width_dots <= 0 || r->height_dots <= 0) return;
    int pw = 0, ph = 0;
    Print_Pixel_Size(r, PAGE, &pw, &ph);
    const std::string o = Picture_File_Name(DOCUMENT.base_name, r->number, "o");
    const std::string p = Picture_File_Name(DOCUMENT.base_name, r->number, "p");
    const std::string v = Picture_File_Name(DOCUMENT.base_name, r->number, "v");
    Convert_And_Resize_Picture(o.c_str(), p.c_str(), pw, ph);
    Preview_Pixel_Size(pw, ph, &r->preview_width, &r->preview_height);
    Convert_And_Resize_Picture(o.c_str(), v.c_str(), r->preview_width, r->preview_height);
}
