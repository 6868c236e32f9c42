// Reads a viewer data file back as the viewer does: pages of rows, each row
// its row number and its bytes (1-bit rows as the raster holds them, colour
// rows as red, green, blue units).
#pragma once
#include "kvloutput/viewer.h"

#include <cstdint>
#include <string>
#include <vector>

struct ViewerRow {
    int number = 0;
    int depth = 1; // 1, or 24 for colour units
    std::vector<unsigned char> bytes;
};

struct ViewerPage {
    long offset = 0; // where its records begin
    std::vector<ViewerRow> rows;
};

// False on a tag the viewer does not know, a record cut short, a header
// that does not occur or a row number going back.
inline bool Decode_Viewer_Data(const std::string& d, std::vector<ViewerPage>* pages) {
    size_t i = 0;
    ViewerPage page;
    int row = 0;
    auto int32 = [&](size_t at) {
        return int32_t(uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
                       uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24);
    };
    while (i < d.size()) {
        const int tag = uint8_t(d[i++]);
        if (tag == VIEWER_TAG_END_PAGE) {
            pages->push_back(page);
            page = ViewerPage{};
            page.offset = long(i);
            row = 0;
            continue;
        }
        if (i + 4 > d.size()) return false;
        const int n = int32(i);
        i += 4;
        if (tag == VIEWER_TAG_ROW_INDEX) {
            if (n < row) return false;
            row = n;
            continue;
        }
        if ((tag != VIEWER_TAG_MONO && tag != VIEWER_TAG_COLOR) || n < 0 ||
            i + size_t(n) > d.size())
            return false;
        const size_t unit = tag == VIEWER_TAG_MONO ? 1 : 3;
        ViewerRow r;
        r.number = row++;
        r.depth = tag == VIEWER_TAG_MONO ? 1 : 24;
        for (size_t j = i; j < i + size_t(n);) {
            const int h = uint8_t(d[j++]);
            if (h == 0 || h == 128 || h == 129) return false;
            const size_t count = size_t(h < 128 ? h : h - 128);
            const size_t take = h < 128 ? count * unit : unit;
            if (j + take > i + size_t(n)) return false;
            for (size_t k = 0; k < count; ++k) {
                const size_t at = h < 128 ? j + k * unit : j;
                r.bytes.insert(r.bytes.end(), d.begin() + long(at), d.begin() + long(at + unit));
            }
            j += take;
        }
        i += size_t(n);
        page.rows.push_back(r);
    }
    return page.rows.empty();
}

// Rows holding anything but zero bytes.
inline int Viewer_Ink_Rows(const ViewerPage& p) {
    int n = 0;
    for (const ViewerRow& r : p.rows)
        for (unsigned char b : r.bytes)
            if (b) {
                ++n;
                break;
            }
    return n;
}
