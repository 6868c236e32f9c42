// The help state file: data path, registered help files and help mask
// pictures as text, so that a program started by another can take over its
// help set. A file is read completely before anything is changed: a damaged
// or cut file leaves the state as it was.
#include "qvehelp.h"

#include "qvedatapath.h"

#include <plat/path.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pictures read from a state file; their bytes live until the next read.
struct OWNED_PICTURE {
    QVE_HELP_PICTURE pic{};
    std::vector<unsigned char> bytes;
};
// HELP_MASK_PICTURE holds raw pointers into these objects after a read. Each one sits in its own
// allocation, so its address stays the same when the vector grows or is moved.
std::vector<std::unique_ptr<OWNED_PICTURE>> g_owned;

// Limits of a picture taken from a file (a help mask covers at most a
// screen; anything larger is damage).
constexpr int PIC_SIDE_MAX = 16384;
constexpr long PIC_BYTES_MAX = 16L * 1024 * 1024;

// Both passes of the writer use this test, so the count written matches the pictures that follow.
// A row must hold its pixels rounded up to whole bytes: 12 pixels need (12 + 7) / 8 = 2.
bool picture_writable(const QVE_HELP_PICTURE* p) {
    return p && p->bits && p->width > 0 && p->height > 0 && p->width <= PIC_SIDE_MAX &&
           p->height <= PIC_SIDE_MAX && p->bytes_per_row >= (p->width + 7) / 8;
}

// Reads one line (without its end); false at the end of the text.
bool next_line(const std::string& text, size_t& pos, std::string& line) {
    if (pos >= text.size()) return false;
    size_t e = text.find('\n', pos);
    if (e == std::string::npos) e = text.size();
    line = text.substr(pos, e - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // After a last line without a line feed this is one past the end of the text, which the size
    // check of the next call catches.
    pos = e + 1;
    return true;
}

bool skip_space(const char*& p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    return *p != 0;
}

// " %d" / " %i" on a running position.
bool read_long(const char*& p, long& v, int base) {
    if (!skip_space(p)) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    v = std::strtol(p, &end, base);
    if (end == p || errno == ERANGE) return false;
    p = end;
    return true;
}

} // namespace

// Builds the whole text in memory first, so the target is truncated only once the content is
// complete. Returns 1 on success, otherwise 0.
int QVEWriteHilfsblickState(const char* path) {
    if (!path) return 0;
    std::string out;
    char data_path[256] = "";
    // On failure the line stays empty, and a reader then keeps its own data path.
    if (Get_QVE_Data_Path(data_path, sizeof data_path) != 0) data_path[0] = 0;
    out += data_path;
    out += '\n';
    int files = Hilfsblick_File_Count();
    out += std::to_string(files) + '\n';
    if (files > 0) {
        // The first file takes two lines, since Init_Hilfsblick wants folder and name apart; the
        // others take one line each.
        out += Hilfsblick_State_Directory() + '\n';
        out += Hilfsblick_State_First() + '\n';
        for (int i = 1; i < files; ++i) out += Hilfsblick_State_File(i) + '\n';
    }
    int count = 0;
    for (QVE_HELP_PICTURE* p : HELP_MASK_PICTURE)
        if (picture_writable(p)) ++count;
    out += std::to_string(count) + '\n';
    char buf[64];
    for (int i = 0; i < QVE_HELP_MASK_COUNT; ++i) {
        const QVE_HELP_PICTURE* p = HELP_MASK_PICTURE[i];
        if (!picture_writable(p)) continue;
        int bpr = (p->width + 7) / 8;
        std::snprintf(buf, sizeof buf, "%d %d %d %d", i, p->width, p->height, bpr);
        out += buf;
        for (int y = 0; y < p->height; ++y) {
            // Steps by the picture's own row length but writes only bpr bytes, so row padding is
            // dropped.
            const unsigned char* row = p->bits + static_cast<size_t>(y) * p->bytes_per_row;
            for (int x = 0; x < bpr; ++x) {
                // Also true for x = 0, so this ends the header line or the previous row. A row of
                // 12 bytes gives lines of 10 and 2.
                if (x % 10 == 0) out += '\n';
                std::snprintf(buf, sizeof buf, " 0x%x", row[x]);
                out += buf;
            }
        }
        out += '\n';
    }
    std::ofstream f(plat_native(path), std::ios::binary | std::ios::trunc);
    if (!f) return 0;
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    f.close();
    // Closing flushes the buffer, so a late write error shows only now.
    return f ? 1 : 0;
}

// Works by lines up to the picture count, then by numbers, where line breaks are mere white space.
// Everything is gathered in locals until the last check has passed.
int QVEReadHilfsblickState(const char* path) {
    if (!path) return 0;
    std::ifstream f(plat_native(path), std::ios::binary);
    if (!f) return 0;
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string text = ss.str();

    size_t pos = 0;
    std::string data_path, line;
    if (!next_line(text, pos, data_path)) return 0;
    if (!next_line(text, pos, line)) return 0;
    long files = 0;
    const char* p = line.c_str();
    if (!read_long(p, files, 10) || files < 0) return 0;
    std::string dir, first;
    std::vector<std::string> more;
    if (files > 0) {
        if (!next_line(text, pos, dir) || !next_line(text, pos, first)) return 0;
        for (long i = 1; i < files; ++i) {
            if (!next_line(text, pos, line)) return 0;
            if (!line.empty()) more.push_back(line);
        }
    }
    if (!next_line(text, pos, line)) return 0;
    long count = 0;
    p = line.c_str();
    if (!read_long(p, count, 10) || count < 0 || count > QVE_HELP_MASK_COUNT) return 0;

    std::vector<std::unique_ptr<OWNED_PICTURE>> pics;
    std::vector<int> index;
    // The position may be one past the end, so it is capped to land on the closing zero.
    p = text.c_str() + std::min(pos, text.size());
    for (long k = 0; k < count; ++k) {
        long idx, w, h, bpr;
        if (!read_long(p, idx, 10) || !read_long(p, w, 10) || !read_long(p, h, 10) || !read_long(p, bpr, 10))
            return 0;
        if (idx < 0 || idx >= QVE_HELP_MASK_COUNT || w <= 0 || h <= 0 || bpr <= 0) return 0;
        if (w > PIC_SIDE_MAX || h > PIC_SIDE_MAX || bpr < (w + 7) / 8 || h * bpr > PIC_BYTES_MAX) return 0;
        auto op = std::make_unique<OWNED_PICTURE>();
        try {
            op->bytes.resize(static_cast<size_t>(h * bpr));
        } catch (...) {
            return 0;
        }
        for (long b = 0; b < h * bpr; ++b) {
            long v;
            // Base 0 accepts the written 0x form, but also decimal, and octal after a leading 0.
            if (!read_long(p, v, 0) || v < 0 || v > 255) return 0;
            op->bytes[b] = static_cast<unsigned char>(v);
        }
        op->pic = {static_cast<int32_t>(w), static_cast<int32_t>(h), static_cast<int32_t>(bpr), op->bytes.data()};
        pics.push_back(std::move(op));
        index.push_back(static_cast<int>(idx));
    }

    // The whole file is sound: take it over.
    if (!data_path.empty()) Set_QVE_Data_Path(data_path.c_str());
    // The order matters: Init_Hilfsblick starts a new list, so the further files are appended
    // after it. With a file count of 0 the list stays empty.
    Hilfsblick_State_Clear();
    if (!dir.empty() && !first.empty()) Init_Hilfsblick(dir.c_str(), first.c_str());
    for (const std::string& m : more) Append_Helpfile(m.c_str());
    // Entries may point into the pictures of an earlier read, which the move below frees, so they
    // are cleared first.
    for (auto& e : HELP_MASK_PICTURE) e = nullptr;
    g_owned = std::move(pics);
    // If an index occurs twice, the later picture wins; the earlier one stays owned but unused.
    for (size_t k = 0; k < g_owned.size(); ++k) HELP_MASK_PICTURE[index[k]] = &g_owned[k]->pic;
    return 1;
}
