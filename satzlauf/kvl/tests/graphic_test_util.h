// The graphic blocks' test bench: a block header in pixel size, a fixture
// that runs #SHOWGRAFIC or bare records into a block raster, and ink
// counts of the raster.
#pragma once
#include "kvl_test_util.h"

#include "kvl/graphic.h"
#include "kvlraster/state.h"

#include <string>

// The block header of a picture in pixel size: world unit = raster pixel,
// raster 112 x 112 with the inner margins of 6; Map(x, y) = (x + 6, 106 - y).
inline const char* PIXEL_BLOCK = "0 0 0\n0 0 0\n-2\n0 100 0 100\n";

inline std::string txt(const std::string& s) { return "\xAE" + s + "\xAF"; }

class Graphic : public ConsoleInterpreter {
protected:
    void SetUp() override {
        ConsoleInterpreter::SetUp();
        KVL_COLOR_OUTPUT = 0;
    }
    void TearDown() override {
        KVL_COLOR_OUTPUT = 1;
        KVL_VIEWER_CTRL_TEXT = nullptr;
        KVL_VIEWER_RUN = 0;
        ConsoleInterpreter::TearDown();
    }
    // Runs one #SHOWGRAFIC and returns the picture raster placed last (or
    // null when none was placed).
    KVL_RASTER* show(const std::string& header, const std::string& records) {
        Close_All_KVL_Files();
        KVL_PAGE_BLOCK* before = KVL_PLACED_TAIL;
        open("#SHOWGRAFIC\n" + header + records);
        const KVL_KEYWORD* k = Find_Next_Keyword();
        EXPECT_NE(k, nullptr);
        if (k) k->handler();
        for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS, *found = nullptr; b; b = b->next) {
            if (b->kind != 0x300000 && b->placed.raster && b->placed.raster->width > 0)
                found = b;
            if (!b->next) return found && found != before ? found->placed.raster : nullptr;
        }
        return nullptr;
    }
    // Runs the one keyword the text starts with; answers the first block it
    // placed and, in *second, the block placed after that (or null).
    KVL_RASTER* placed_by(const std::string& text, KVL_RASTER** second = nullptr) {
        Close_All_KVL_Files();
        KVL_PAGE_BLOCK* before = KVL_PLACED_TAIL;
        open(text);
        const KVL_KEYWORD* k = Find_Next_Keyword();
        EXPECT_NE(k, nullptr);
        if (k) k->handler();
        KVL_PAGE_BLOCK* first = before ? before->next : KVL_PLACED_BLOCKS;
        if (second) *second = first && first->next ? first->next->placed.raster : nullptr;
        return first ? first->placed.raster : nullptr;
    }
    // Runs records into a fresh pixel block without the block end, so that
    // the state they leave can be read.
    KVL_RASTER* records(const std::string& text) {
        KVL_RASTER* r = show(PIXEL_BLOCK, "0\n");
        EXPECT_NE(r, nullptr);
        Close_All_KVL_Files();
        open(text);
        int saved;
        Begin_Graphic_Block(r, &saved);
        Run_Graphic_Records(KVL_CURRENT_FILE, r);
        return r;
    }
};

inline bool ink(const KVL_RASTER* r, int x, int y) {
    if (x < 0 || y < 0 || x >= r->width || y >= r->height) return false;
    if (r->depth == 1) return (r->origin[(long long)y * r->stride + x / 8] & (0x80 >> (x % 8))) != 0;
    const unsigned char* p = r->origin + (long long)y * r->stride + (long long)x * (r->depth / 8);
    return !(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF);
}

inline int ink_count(const KVL_RASTER* r) {
    int n = 0;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) n += ink(r, x, y);
    return n;
}

// Pixel world to raster of PIXEL_BLOCK.
inline int X(int x) { return x + 6; }
inline int Y(int y) { return 106 - y; }

