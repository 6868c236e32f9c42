// The clipboard and bitmap files of the window library, on the platform's
// clipboard module (UTF-8 text, pictures) and the back buffer.
#include "qveclip.h"
#include "frameint.h"
#include "screen_int.h"

#include <plat/clipboard.h>
#include <plat/fs.h>
#include <plat/path.h>
#include <plat/text.h>

#include <cerrno>
#include <utility>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int Clipboard_Text_Mode = 0;

// The back-buffer rectangle (inclusive corners, any order) clipped to the
// buffer: false when nothing is left or there is no buffer. No pumping here:
// the frame's system commands call in from the window procedure.
bool clip_rect(int& x0, int& y0, int& x1, int& y1) {
    if (PXState.mode == 0 || !PXScreen.bits) return false;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > PXScreen.buffer_width - 1) x1 = PXScreen.buffer_width - 1;
    if (y1 > PXScreen.buffer_height - 1) y1 = PXScreen.buffer_height - 1;
    return x0 <= x1 && y0 <= y1;
}

const uint32_t* rect_pixels(int x0, int y0) {
    return PXScreen.bits + size_t(y0) * size_t(PXScreen.stride) + size_t(x0);
}

std::string to_utf8(const char* text) {
    if (!(Clipboard_Text_Mode & 1)) return plat_cp850_to_utf8(text);
    std::string out;
    for (const char* p = text; *p; ++p) {
        uint16_t cp = plat_cp1252_unicode[uint8_t(*p)];
        plat_utf8_append(out, cp == 0xFFFF ? uint32_t('?') : cp);
    }
    return out;
}

std::string from_utf8(const std::string& utf8) {
    std::string crlf_free;
    crlf_free.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        crlf_free.push_back(utf8[i]);
    }
    if (!(Clipboard_Text_Mode & 1)) return plat_utf8_to_cp850(crlf_free);
    std::string out;
    size_t i = 0;
    while (i < crlf_free.size()) {
        size_t start = i;
        int32_t cp = plat_utf8_decode(crlf_free, i);
        int b = cp < 0 ? uint8_t(crlf_free[start]) : plat_unicode_to_cp1252(uint32_t(cp));
        out.push_back(b < 0 ? '?' : char(b));
    }
    return out;
}

} // namespace

int QVEClipboardTextMode(int mode) {
    int old = Clipboard_Text_Mode;
    Clipboard_Text_Mode = mode;
    return old;
}

int QVESetClipboardText(const char* text) {
    if (!text) return 0;
    return plat_clipboard_set_text(to_utf8(text)) == 0 ? 1 : 0;
}

int QVEGetClipboardText(char* buffer, int size) {
    if (!buffer) return 0;
    if (size <= 0) return 0;
    buffer[0] = 0;
    std::string utf8;
    if (plat_clipboard_get_text(utf8) != 0) return 0;
    std::string t = from_utf8(utf8);
    // A zero inside the text ends it, as it would for the program.
    size_t n = t.find('\0');
    if (n == std::string::npos) n = t.size();
    if (n > size_t(size - 1)) n = size_t(size - 1);
    t.copy(buffer, n);
    buffer[n] = 0;
    return int(n);
}

int QVECopyBitmapToClipboard(int x0, int y0, int x1, int y1) {
    if (!clip_rect(x0, y0, x1, y1)) return 0;
    return plat_clipboard_set_image(rect_pixels(x0, y0), x1 - x0 + 1, y1 - y0 + 1, PXScreen.stride) == 0
               ? 1
               : 0;
}

int QVECopyBitmapToFile(const char* file, int x0, int y0, int x1, int y1) {
    if (!file || !*file || !clip_rect(x0, y0, x1, y1)) return 0;
    std::string path;
    if (plat_path_to_native(file, path) != 0) return 0;
    std::string bmp = plat_bmp32_encode(rect_pixels(x0, y0), x1 - x0 + 1, y1 - y0 + 1, PXScreen.stride);
    if (bmp.empty()) return 0;
    // Written beside and renamed: a failure leaves an older file untouched.
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    int fd = plat_fs_open(tmp.c_str(), PLAT_FS_CREATE_NEW);
    if (fd < 0) return 0;
    size_t off = 0;
    while (off < bmp.size()) {
        ssize_t n = plat_fs_write(fd, bmp.data() + off, bmp.size() - off);
        if (n <= 0) break;
        off += size_t(n);
    }
    bool ok = off == bmp.size();
    ok = (plat_fs_close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return 0;
    }
    return 1;
}

// System commands 10000 and 10001: the rectangle [x0, x1) x [y0, y1).
int Copy_Rect_To_Clipboard(int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return -1;
    return QVECopyBitmapToClipboard(x0, y0, x1 - 1, y1 - 1) ? 0 : -1;
}
