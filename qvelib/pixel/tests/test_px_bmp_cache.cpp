// Pictures kept decoded between draws: a picture whose file is older than
// a few seconds is drawn from memory exactly as from its file (all depths,
// both row orders, parts, alignment, transparent colours), a file changed
// since is read anew, and QVECloseAllDIBs forgets what was kept.
#include "px_test_util.h"
#include "trov_test_dir.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace px_bmp_cache {

namespace fs = std::filesystem;

// An uncompressed bitmap of w x h with the pixel values of `rgb` (rows
// from the top): 24 bits, or 8 and 4 bits with a table of the colours used
// (the table of a 4-bit file one entry short, so that its last index lies
// beyond it).
std::vector<uint8_t> bitmap(int w, int h, int bpp, const std::vector<uint32_t>& rgb,
                            bool top_down) {
    std::vector<uint32_t> table;
    std::vector<int> index(rgb.size());
    if (bpp != 24) {
        for (size_t i = 0; i < rgb.size(); ++i) {
            size_t k = 0;
            while (k < table.size() && table[k] != rgb[i])
                ++k;
            if (k == table.size()) table.push_back(rgb[i]);
            index[i] = int(k);
        }
    }
    const uint32_t colours = bpp == 4 ? uint32_t(table.size() - 1) : uint32_t(table.size());
    const uint32_t row = uint32_t((w * bpp + 31) / 32 * 4);
    const uint32_t offset = 54 + 4 * colours;
    std::vector<uint8_t> o;
    auto put16 = [&](uint32_t v) { o.push_back(uint8_t(v)), o.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    o.push_back('B');
    o.push_back('M');
    put32(offset + row * uint32_t(h));
    put32(0);
    put32(offset);
    put32(40);
    put32(uint32_t(w));
    put32(uint32_t(top_down ? -h : h));
    put16(1);
    put16(uint32_t(bpp));
    put32(0);
    put32(row * uint32_t(h));
    put32(2835);
    put32(2835);
    put32(colours);
    put32(0);
    for (uint32_t k = 0; k < colours; ++k)
        put32(table[k]);
    for (int r = 0; r < h; ++r) {
        const int y = top_down ? r : h - 1 - r;
        std::vector<uint8_t> line(row, 0);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y * w + x);
            if (bpp == 24) {
                line[size_t(3 * x)] = uint8_t(rgb[i]);
                line[size_t(3 * x + 1)] = uint8_t(rgb[i] >> 8);
                line[size_t(3 * x + 2)] = uint8_t(rgb[i] >> 16);
            } else if (bpp == 8) {
                line[size_t(x)] = uint8_t(index[i]);
            } else {
                line[size_t(x / 2)] |= uint8_t(x & 1 ? index[i] : index[i] << 4);
            }
        }
        o.insert(o.end(), line.begin(), line.end());
    }
    return o;
}

class PxBmpCache : public PxTest {
  public:
    void SetUp() override {
        PxTest::SetUp();
        ASSERT_TRUE(dir.ok());
        QVECloseAllDIBs();
        pxSetDIBTransparentColor(-1, -1, -1);
    }
    void TearDown() override {
        QVECloseAllDIBs();
        pxSetDIBTransparentColor(-1, -1, -1);
        PxTest::TearDown();
    }
    // Writes the file; `age` seconds old (0: just now).
    void write(const std::string& path, const std::vector<uint8_t>& bytes, int age) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (age)
            fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
    }
    // The screen rectangle as values.
    static std::vector<uint32_t> grab(int x0, int y0, int x1, int y1) {
        std::vector<uint32_t> v;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                v.push_back(at(x, y));
        return v;
    }
    TempDir dir{"pxbmpcache"};
};

TEST_F(PxBmpCache, KeptPicturesDrawAsTheirFiles) {
    const int w = 13, h = 9;
    std::vector<uint32_t> rgb;
    const uint32_t colours[6] = {0xFF00FF, 0x102030, 0xA0B0C0, 0x00FF00, 0x808080, 0x0000FF};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgb.push_back(colours[(x + y * w) % 6]);
    struct Draw {
        int sx, sy, sw, sh, x0, y0, x1, y1, flags;
        PX_COLOR fill;
        int r, g, b; // transparent colour, -1: none
    } draws[] = {
        {0, 0, -1, -1, 2, 3, 40, 30, 0xC9, -1, -1, -1, -1},
        {3, 2, 6, 5, 2, 3, 40, 30, 0xC9, 0x20000080, 255, 0, 255},
        {0, 0, -1, -1, 2, 3, 40, 30, 0, 0x20000080, 0, 0, 255},    // centred
        {1, 1, -1, -1, 2, 3, 40, 30, 0x64, -1, 128, 128, 128},     // right, bottom
        {0, 0, -1, -1, -4, -5, 8, 6, 0xC9, -1, -1, -1, -1},        // cut by the screen
        {-3, 2, -1, -1, 2, 3, 9, 8, 0xC9, 0x20000080, -1, -1, -1}, // cut by the rectangle
    };
    for (int bpp : {24, 8, 4})
        for (bool top_down : {false, true}) {
            // A 4-bit file holds the sixth colour at an index its table
            // lacks: those pixels are never drawn.
            const std::vector<uint32_t>& pic = rgb;
            const std::string path =
                dir / ("p" + std::to_string(bpp) + (top_down ? "t" : "b") + ".bmp");
            for (const Draw& d : draws) {
                SCOPED_TRACE(std::to_string(bpp) + (top_down ? " top-down " : " bottom-up ") +
                             std::to_string(d.sx) + "," + std::to_string(d.x0));
                std::vector<std::vector<uint32_t>> seen;
                write(path, bitmap(w, h, bpp, pic, top_down), 0);
                for (int step = 0; step < 3; ++step) {
                    // Just written (read from the file), then an hour old
                    // (decoded and kept), then drawn again from memory.
                    if (step == 1)
                        fs::last_write_time(path, fs::file_time_type::clock::now() -
                                                      std::chrono::hours(1));
                    clear_region(0, 0, 60, 60, 0x0A0B0C);
                    pxDrawPartialTransparentDIB(path.c_str(), d.sx, d.sy, d.sw, d.sh, d.x0, d.y0,
                                                d.x1, d.y1, d.flags, d.fill, d.r, d.g, d.b);
                    seen.push_back(grab(0, 0, 50, 40));
                }
                // Read from the file, kept, drawn from what was kept.
                EXPECT_EQ(seen[1], seen[0]);
                EXPECT_EQ(seen[2], seen[0]);
            }
        }
}

TEST_F(PxBmpCache, AChangedFileIsReadAnewAndClosingForgets) {
    const std::string path = dir / "change.bmp";
    const std::vector<uint32_t> red(16, 0xFF0000), blue(16, 0x0000FF);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    write(path, bitmap(4, 4, 24, red, false), 0);
    fs::last_write_time(path, old);
    pxDrawDIB(path.c_str(), 0, 0, 3, 3, 0xC9, -1);
    EXPECT_EQ(at(1, 1), 0xFF0000u);
    // Other contents, same size, another old time.
    write(path, bitmap(4, 4, 24, blue, false), 0);
    fs::last_write_time(path, old + std::chrono::seconds(1));
    pxDrawDIB(path.c_str(), 0, 0, 3, 3, 0xC9, -1);
    EXPECT_EQ(at(1, 1), 0x0000FFu);
    // Contents changed behind a time set back to the kept one: still what
    // was kept, until the pictures are closed.
    write(path, bitmap(4, 4, 24, red, false), 0);
    fs::last_write_time(path, old + std::chrono::seconds(1));
    pxDrawDIB(path.c_str(), 0, 0, 3, 3, 0xC9, -1);
    EXPECT_EQ(at(1, 1), 0x0000FFu);
    QVECloseAllDIBs();
    pxDrawDIB(path.c_str(), 0, 0, 3, 3, 0xC9, -1);
    EXPECT_EQ(at(1, 1), 0xFF0000u);
    // A file changed just now is never kept: every draw reads it.
    write(path, bitmap(4, 4, 24, blue, false), 0);
    pxDrawDIB(path.c_str(), 0, 0, 3, 3, 0xC9, -1);
    EXPECT_EQ(at(1, 1), 0x0000FFu);
    write(path, bitmap(4, 4, 24, red, false), 0);
    pxDrawDIB(path.c_str(), 0, 0, 3, 3, 0xC9, -1);
    EXPECT_EQ(at(1, 1), 0xFF0000u);
    // A removed file fails, whatever was kept.
    fs::remove(path);
    EXPECT_EQ(pxDrawDIB(path.c_str(), 0, 0, 3, 3, 0xC9, -1), -1);
}

TEST_F(PxBmpCache, AKeptPictureFollowsTheTransparentColourOfEachDraw) {
    const int w = 9, h = 5;
    const uint32_t colours[3] = {0xFFFFFF, 0x000000, 0xFF00FF};
    std::vector<uint32_t> rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgb.push_back(colours[(x * 2 + y) % 3]);
    const std::string path = dir / "keyed.bmp";
    write(path, bitmap(w, h, 8, rgb, false), 3600);
    // White, magenta, none, white again: each draw shows every pixel but
    // those of its own transparent colour, whatever was drawn before.
    const int keys[4][3] = {{255, 255, 255}, {255, 0, 255}, {-1, -1, -1}, {255, 255, 255}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k[0] + k[1]);
        clear_region(0, 0, 20, 20, 0x0A0B0C);
        pxDrawPartialTransparentDIB(path.c_str(), 1, 1, -1, -1, 3, 2, 15, 15, 0xC9, -1, k[0], k[1],
                                    k[2]);
        const uint32_t key = k[0] < 0 ? 0x1000000u : uint32_t(k[0] << 16 | k[1] << 8 | k[2]);
        for (int y = 0; y < h - 1; ++y)
            for (int x = 0; x < w - 1; ++x) {
                const uint32_t c = rgb[size_t((y + 1) * w + x + 1)];
                EXPECT_EQ(at(3 + x, 2 + y), c == key ? 0x0A0B0Cu : c) << x << "," << y;
            }
        EXPECT_EQ(at(3 + w - 1, 2), 0x0A0B0Cu); // the part ends with the picture
    }
}

} // namespace px_bmp_cache
