// LOADNODES and SHOWNET: the node table and the net drawn from it.
#include "graphic_test_util.h"

namespace {

// Pixel size: SHOWNET's inner margins are 50, so world (x, y) lies at
// raster (x + 50, 150 - y) in a 200 x 200 raster.
const char* NET_BLOCK = "0 0 0\n0 0 0\n-2\n0 100 0 100\n";
int NX(int x) { return x + 50; }
int NY(int y) { return 150 - y; }

class Nets : public Graphic {
protected:
    void load(const std::string& text) {
        Close_All_KVL_Files();
        open("#LOADNODES\n" + text);
        const KVL_KEYWORD* k = Find_Next_Keyword();
        ASSERT_NE(k, nullptr);
        k->handler();
    }
    KVL_RASTER* net(const std::string& records) {
        Close_All_KVL_Files();
        KVL_PAGE_BLOCK* before = KVL_PLACED_TAIL;
        open("#SHOWNET\n" + std::string(NET_BLOCK) + records);
        const KVL_KEYWORD* k = Find_Next_Keyword();
        EXPECT_NE(k, nullptr);
        if (k) k->handler();
        return KVL_PLACED_TAIL != before ? KVL_PLACED_TAIL->placed.raster : nullptr;
    }
};

TEST_F(Nets, NodeTableTakesThePairsThatAreThere) {
    struct Case {
        std::string text;
        int count;
        float x_last, y_last;
    } cases[] = {
        {"3\n0 0 10 20\n", 2, 10, 20},
        {"2 1.5 2.5\n3.5 4.5\n", 2, 3.5f, 4.5f},
        {"-1\n1 2\n", 0, 0, 0},
        {"0\n", 0, 0, 0},
        {"2000000000\n7 8\n", 1, 7, 8}, // a count alone allocates nothing
    };
    for (const Case& c : cases) {
        load("4\n9 9 9 9 9 9 9 9\n");
        load(c.text);
        EXPECT_EQ(Node_Count(), c.count) << c.text;
        if (c.count) {
            EXPECT_EQ(Node_X(c.count - 1), c.x_last);
            EXPECT_EQ(Node_Y(c.count - 1), c.y_last);
        }
    }
}

TEST_F(Nets, ElementsOfOneTwoAndMoreNodes) {
    load("4\n10 10 90 10 10 90 50 50\n");
    struct Case {
        std::string records;
        std::vector<std::pair<int, int>> inked, blank; // world points
    } cases[] = {
        {"1 3\n", {{50 + 6, 50}, {50, 50 + 6}}, {{50, 50}, {10, 10}}}, // a marker with a cleared inside
        {"3 0 1 2\n", {{50, 10}, {10, 50}, {50, 50}}, {{30, 30}, {90, 90}}},
        {"2 0 1\n", {{50, 10}, {50, 12}, {50, 8}}, {{50, 14}, {50, 6}}}, // five pixels wide
        {"0 3\n1 3\n", {}, {{50 + 6, 50}}},                           // 0 ends the records
        {"3 0 1 9\n1 3\n", {{50 + 6, 50}}, {{50, 10}}},               // node 9 is not there
        {"2 0 -1\n1 3\n", {{50 + 6, 50}}, {{50, 10}}},
    };
    for (const Case& c : cases) {
        KVL_RASTER* r = net(c.records);
        ASSERT_NE(r, nullptr) << c.records;
        EXPECT_EQ(r->width, 200);
        for (auto [x, y] : c.inked) EXPECT_TRUE(ink(r, NX(x), NY(y))) << c.records << " at " << x << "," << y;
        for (auto [x, y] : c.blank) EXPECT_FALSE(ink(r, NX(x), NY(y))) << c.records << " at " << x << "," << y;
        Reset_Page_State();
    }
    // Before any nodes: the block, and nothing in it.
    load("0\n");
    KVL_RASTER* r = net("1 0\n3 0 1 2\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ink_count(r), 0);
}

} // namespace
