// RPC pictures: the colour table of the seven codes and the drawing of a
// picture file through the pixel layer (viewport, operation and fill
// pattern apply as to any span).
#include "qverpc.h"

#include "qvedatapath.h"
#include "qvemouse.h"
#include "qvepx.h"

#include "plat/fs.h"
#include "plat/path.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kDefaultColors[7] = {-1, 0, 1, 2, 3, 4, 5};
int g_colors[7] = {-1, 0, 1, 2, 3, 4, 5};

// Pictures are small; read whole (a larger file is no picture of ours).
constexpr int64_t kMaxFile = 16 << 20;

bool read_file(const char* path, std::vector<unsigned char>& out) {
    int fd = plat_fs_open(plat_native(path).c_str(), PLAT_FS_READ);
    if (fd < 0) return false;
    int64_t size = plat_fs_size(fd);
    bool ok = size >= 0 && size <= kMaxFile;
    if (ok) {
        out.resize(size_t(size));
        ok = plat_fs_pread(fd, out.data(), out.size(), 0) == ssize_t(out.size());
    }
    plat_fs_close(fd);
    return ok;
}

} // namespace

void Init_RPC_Color() {
    std::memcpy(g_colors, kDefaultColors, sizeof g_colors);
}

void Get_RPC_Color(int colors[7]) {
    if (colors) std::memcpy(colors, g_colors, sizeof g_colors);
}

void Set_RPC_Color(int c1, int c2, int c3, int c4, int c5, int c6, int c7) {
    const int c[7] = {c1, c2, c3, c4, c5, c6, c7};
    std::memcpy(g_colors, c, sizeof g_colors);
}

int Draw_RPC_File(const char* name, int x, int y) {
    if (!name || !*name) return 0;
    char path[512];
    if (QVE_Data_File_Name(name, path, sizeof path) != 0) return 0;
    std::vector<unsigned char> data;
    if (!read_file(path, data) || data.size() < 2) return 0;
    const int lines = data[0] | data[1] << 8;
    size_t at = 2;
    msHdCu();
    int color = 0;
    pxQFgc(&color);
    int update = pxBuff(-1);
    for (int i = 0; i < lines && at < data.size(); ++i) {
        const int64_t row = int64_t(y) + lines - i;
        int64_t pen = x;
        while (at < data.size()) {
            unsigned char b = data[at++];
            int code = b >> 5;
            if (code == 0) break; // end of the line
            int64_t length = b & 0x1F;
            if (length == 0) {
                if (data.size() - at < 2) {
                    at = data.size(); // the file ends inside the run
                    break;
                }
                length = data[at] | data[at + 1] << 8;
                at += 2;
            }
            int c = g_colors[code - 1];
            if (c >= 0 && row >= INT32_MIN && row <= INT32_MAX && pen >= INT32_MIN &&
                pen + length - 1 <= INT32_MAX) {
                pxFgc(c);
                if (length < 2)
                    pxDot(int(pen), int(row));
                else
                    pxScan(int(pen), int(pen + length - 1), int(row));
            }
            pen += length;
        }
    }
    pxBuff(update);
    pxFgc(color);
    msShCu();
    return lines;
}
