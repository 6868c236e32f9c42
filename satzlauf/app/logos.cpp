// Company logos PRT_LOG1..9: a black-and-white and a colour variant each,
// looked up in the installation's layout folder, and their drawing on the
// screen (a PIX picture scaled down in grey steps).
#include "druckhof/devices.h"

#include "kvlraster/picture.h"

#include "qveenv.h"
#include "qvepx.h"

#include "plat/fs.h"
#include "plat/path.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

KVL_COMPANY_LOGO KVL_COMPANY_LOGOS[KVL_LOGO_COUNT];
int KVL_COMPANY_LOGOS_FOUND = 0;

namespace {

// One variant by the extension list; `only` (>= 0) accepts just that form.
void find_variant(const std::string& name, int colour, int only, KVL_LOGO_VARIANT* v) {
    std::memset(v, 0, sizeof *v);
    int w = 0, h = 0, pos = -1;
    if (!Read_Picture_Header(name.c_str(), colour, v->file, sizeof v->file, &w, &h, nullptr, &pos) ||
        (only >= 0 && pos != only)) {
        std::memset(v, 0, sizeof *v);
        return;
    }
    v->present = 1;
    v->kind = pos;
    if (pos == KVL_PICTURE_PIX) {
        w /= 4;
        h /= 4;
    }
    v->width = w;
    v->height = h;
}

bool has_picture(const KVL_COMPANY_LOGO& e) { return e.variant[0].present || e.variant[1].present; }

} // namespace

std::string Logo_Folder() {
    const char* top = QVEGetEnv("TROVTOP");
    if (top && *top) {
        std::string folder = std::string(top) + "\\layout";
        std::string native;
        if (plat_path_to_native(folder, native) == PLAT_PATH_OK && plat_fs_is_dir(native.c_str())) return folder;
    }
    const char* data = QVEGetEnv("DATA");
    return data ? data : "";
}

void Load_Company_Logos() {
    KVL_COMPANY_LOGOS_FOUND = 0;
    std::string folder = Logo_Folder();
    for (int n = 1; n <= KVL_LOGO_COUNT; ++n) {
        KVL_COMPANY_LOGO& e = KVL_COMPANY_LOGOS[n - 1];
        std::string name = folder + "\\PRT_LOG" + std::to_string(n) + ".PIX";
        find_variant(name, 0, -1, &e.variant[0]);
        // A colour variant is a colour bitmap only: "_M.bmp" and ".pix" are
        // the black-and-white one.
        find_variant(name, 1, KVL_PICTURE_COLOR_BMP, &e.variant[1]);
        if (has_picture(e)) ++KVL_COMPANY_LOGOS_FOUND;
    }
}

KVL_COMPANY_LOGO* Get_Company_Logo(int n) {
    if (n < 0 || n >= KVL_LOGO_COUNT || !has_picture(KVL_COMPANY_LOGOS[n])) return nullptr;
    return &KVL_COMPANY_LOGOS[n];
}

int Get_Company_Logo_Index(const KVL_COMPANY_LOGO* entry) {
    for (int i = 0; i < KVL_LOGO_COUNT; ++i)
        if (entry == &KVL_COMPANY_LOGOS[i]) return has_picture(*entry) ? i : -1;
    return -1;
}

int Current_Logo_Number() {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (!d || !d->settings.logo_on || !d->settings.logo) return 0;
    int i = Get_Company_Logo_Index(d->settings.logo);
    return i < 0 ? 0 : i + 1;
}

void Paint_Company_Logo(const int* box, const KVL_LOGO_VARIANT* v) {
    if (!box || !v || !v->present) return;
    if (v->kind == KVL_LOGO_BMP || v->kind == KVL_LOGO_MONO_BMP)
        pxDrawDIB(v->file, box[0], box[1], box[2], box[3], 210, Nearest_RGB_Color(255, 255, 255));
    else if (v->kind == KVL_LOGO_PIX)
        Draw_PIX_Logo(box, v);
}

int Draw_PIX_Logo(const int* box, const KVL_LOGO_VARIANT* v) {
    if (!box || !v) return 0;
    const int x1 = box[0], y1 = box[1], x2 = box[2], y2 = box[3];
    // A flat box has no room for a dot (and nothing to divide by).
    if (x2 <= x1 || y2 <= y1) return 0;
    FILE* f = std::fopen(plat_native(v->file).c_str(), "r");
    if (!f) return 0;
    int w = 0, h = 0, b = 0;
    if (std::fscanf(f, "%d%d%d", &w, &h, &b) != 3 || w <= 0 || h <= 0 || b <= 0 || b > 0x10000 || h > 0x10000) {
        std::fclose(f);
        return 0;
    }
    // The whole picture first: a damaged file draws nothing.
    std::vector<unsigned char> bytes(size_t(h) * size_t(b));
    for (unsigned char& byte : bytes) {
        unsigned v;
        if (std::fscanf(f, "%x", &v) != 1) {
            std::fclose(f);
            return 0;
        }
        byte = (unsigned char)v;
    }
    std::fclose(f);
    const int s = std::max(h / (y2 - y1) + 1, w / (x2 - x1) + 1);
    enum { COLUMNS = 499 };
    const int columns = std::min(w / s, int(COLUMNS));
    int counts[COLUMNS] = {};
    const int left = (x1 + x2 - w / s) / 2, top = (y1 + y2 - h / s) / 2;
    int out_row = 0, in_band = 0, dots = 0;
    for (int row = 0; row < h; ++row) {
        const unsigned char* line = &bytes[size_t(row) * size_t(b)];
        // Bits beyond the picture's width or the drawn columns are not counted.
        for (int c = 0; c < w && c < b * 8; ++c)
            if ((line[c / 8] & (0x80u >> (c % 8))) && c / s < columns) ++counts[c / s];
        if (++in_band == s) {
            for (int c = 0; c < columns; ++c) {
                int grey = int((1.0 - double(counts[c]) / (s * s)) * 255);
                pxFgc(Nearest_RGB_Color(grey, grey, grey));
                pxDot(left + c, top + out_row);
                ++dots;
                counts[c] = 0;
            }
            in_band = 0;
            ++out_row;
        }
    }
    return dots;
}
