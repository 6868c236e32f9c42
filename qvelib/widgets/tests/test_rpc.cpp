// RPC pictures: the byte cases of the run format, the line order, short
// files, the colour table and the look-up along the data path.
#include "qverpc.h"

#include "px_test_util.h"
#include "qvedatapath.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes small RPC pictures byte by byte into a temporary folder, draws them with Draw_RPC_File,
// and compares the return value and the screen's pixels with hand-worked results. Setup points
// DATA at that folder and resets the data path and colour table, so each test starts from the same
// look-up and colours. Teardown puts DATA back and removes the folder.
class RpcTest : public PxTest {
  protected:
    std::string dir, old_data;
    // Tells a DATA that was not set from one that was set but empty, which old_data alone cannot.
    bool had_data = false;
    void SetUp() override {
        PxTest::SetUp();
        char tmpl[] = "/tmp/trov-rpc-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        had_data = plat_env_get("DATA", old_data);
        plat_env_set("DATA", dir.c_str());
        Set_QVE_Data_Path("");
        Init_RPC_Color();
    }
    void TearDown() override {
        plat_env_set("DATA", had_data ? old_data.c_str() : nullptr);
        std::filesystem::remove_all(dir);
        PxTest::TearDown();
    }
    // The stream closes on return, so the bytes are on disk before a test draws them. A subfolder
    // in the name must already exist.
    void file(const char* name, const std::vector<int>& bytes) {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        for (int b : bytes)
            out.put(char(b));
    }
    static uint32_t index(int n) { return Get_PX_Pixel_Value(n); }
};

TEST_F(RpcTest, RunBytes) {
    const uint32_t bg = 0x123456;
    struct Case {
        const char* what;
        std::vector<int> bytes;
        int lines;
        Points drawn; // pixels of palette index 0 (code 2)
    };
    auto span = [](int x0, int x1, int y) {
        Points p;
        for (int x = x0; x <= x1; ++x)
            p.insert({x, y});
        return p;
    };
    // Two bytes give the line count, low byte first. In a run byte the top three bits are the code
    // and the low five the length: 0x45 is code 2, length 5. Length 0 takes the next two bytes
    // instead, so 0x2C 0x01 is 300, and 0x00 ends the line. With n lines drawn at y, line i (from
    // 0) lands on y + n - i, so a single line at 10 is on row 11. After the zero-length run, 0x42
    // still ends at 11, so that run does not move the position.
    const Case cases[] = {
        {"empty line", {1, 0, 0x00, 0x45, 0x00}, 1, {}},
        {"0x45: code 2, five pixels", {1, 0, 0x45, 0x00}, 1, span(10, 14, 11)},
        {"0x41: one pixel", {1, 0, 0x41, 0x00}, 1, span(10, 10, 11)},
        {"0x20 0x2C 0x01: code 1 moves 300",
         {1, 0, 0x20, 0x2C, 0x01, 0x42, 0x00},
         1,
         span(310, 311, 11)},
        {"long run of code 2", {1, 0, 0x40, 40, 0, 0x00}, 1, span(10, 49, 11)},
        {"long run of length 0: one pixel", {1, 0, 0x40, 0, 0, 0x42, 0x00}, 1, span(10, 11, 11)},
        {"three lines: the first lowest",
         {3, 0, 0x43, 0x00, 0x22, 0x41, 0x00, 0x21, 0x42, 0x00},
         3,
         [&] {
             Points p = span(10, 12, 13);
             p.insert({12, 12});
             Points q = span(11, 12, 11);
             p.insert(q.begin(), q.end());
             return p;
         }()},
        {"ends inside line 2 of 5",
         {5, 0, 0x42, 0x00, 0x43},
         5,
         [&] {
             Points p = span(10, 11, 15);
             Points q = span(10, 12, 14);
             p.insert(q.begin(), q.end());
             return p;
         }()},
        {"ends inside a long length", {2, 0, 0x41, 0x40, 7}, 2, span(10, 10, 12)},
    };
    for (const Case& c : cases) {
        clear(bg);
        file("T.RPC", c.bytes);
        EXPECT_EQ(Draw_RPC_File("T.RPC", 10, 10), c.lines) << c.what;
        EXPECT_EQ(points(index(0), 0, 0, 400, 30), c.drawn) << c.what;
        // Nothing else changed: code 1 is transparent by default.
        int others = 0;
        // Same area as the points() call above, so a pixel is either expected, background or
        // counted here.
        for (int y = 0; y <= 30; ++y)
            for (int x = 0; x <= 400; ++x)
                others += at(x, y) != bg && at(x, y) != index(0);
        EXPECT_EQ(others, 0) << c.what;
    }
}

TEST_F(RpcTest, ColourTableAndLookUp) {
    int colors[7];
    Get_RPC_Color(colors);
    EXPECT_EQ(std::vector<int>(colors, colors + 7), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5}));
    // Codes 1..7, one pixel each, in a row.
    file("ALLE.RPC", {1, 0, 0x21, 0x41, 0x61, 0x81, 0xA1, 0xC1, 0xE1, 0x00});
    clear(0x123456);
    ASSERT_EQ(Draw_RPC_File("ALLE.RPC", 0, 0), 1);
    EXPECT_EQ(at(0, 1), 0x123456u);
    // By default code c has palette index c - 2, and its pixel stands at x = c - 1.
    for (int code = 2; code <= 7; ++code)
        EXPECT_EQ(at(code - 1, 1), index(code - 2)) << code;
    Set_RPC_Color(7, -1, 6, 5, 4, 3, 2);
    Get_RPC_Color(colors);
    EXPECT_EQ(std::vector<int>(colors, colors + 7), (std::vector<int>{7, -1, 6, 5, 4, 3, 2}));
    clear(0x123456);
    int fg = 0;
    // 9 is in neither colour table, so a drawing colour left behind would show.
    pxFgc(9);
    ASSERT_EQ(Draw_RPC_File("ALLE.RPC", 0, 0), 1);
    pxQFgc(&fg);
    EXPECT_EQ(fg, 9); // the caller's colour stays
    EXPECT_EQ(at(0, 1), index(7));
    EXPECT_EQ(at(1, 1), 0x123456u);
    // The new table gives code 3 index 6 and code 7 index 2, hence 9 - code.
    for (int code = 3; code <= 7; ++code)
        EXPECT_EQ(at(code - 1, 1), index(9 - code)) << code;
    Init_RPC_Color();
    Get_RPC_Color(colors);
    EXPECT_EQ(colors[0], -1);
    EXPECT_EQ(colors[6], 5);

    // Along the data path first, then DATA; unknown names draw nothing.
    std::filesystem::create_directory(dir + "/eigen");
    // The two files differ only in line count, so the return value tells which one was found.
    file("eigen/P.RPC", {2, 0, 0x00, 0x00});
    file("P.RPC", {1, 0, 0x00});
    EXPECT_EQ(Draw_RPC_File("P.RPC", 0, 0), 1);
    Set_QVE_Data_Path((dir + "/eigen").c_str());
    EXPECT_EQ(Draw_RPC_File("P.RPC", 0, 0), 2);
    Set_QVE_Data_Path("");
    clear(0x123456);
    EXPECT_EQ(Draw_RPC_File("FEHLT.RPC", 0, 0), 0);
    EXPECT_EQ(Draw_RPC_File("", 0, 0), 0);
    // One byte is too short for the line count, so the result is 0.
    file("KURZ.RPC", {1});
    EXPECT_EQ(Draw_RPC_File("KURZ.RPC", 0, 0), 0);
    // The bounds are inclusive, hence 201 each way.
    EXPECT_TRUE(points(0x123456, 0, 0, 200, 200).size() == 201u * 201u);
}

TEST_F(RpcTest, FollowsTheViewport) {
    // 0x4A is ten pixels, x 10 to 19; the viewport's right edge at 14 leaves five.
    file("L.RPC", {1, 0, 0x4A, 0x00}); // ten pixels
    clear(0x123456);
    pxView(0, 0, 14, 100);
    ASSERT_EQ(Draw_RPC_File("L.RPC", 10, 0), 1);
    pxView(0, 0, PXScreen.width - 1, PXScreen.height - 1);
    EXPECT_EQ(points(index(0), 0, 0, 40, 5), (Points{{10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}}));
}

} // namespace
