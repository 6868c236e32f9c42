// The picture view's frame on the headless display, in this process: its
// first size and show state, the scene header's "InitialWinSize" and
// "SetWindowTop" reaching the platform's window (the size handed to the
// size function, the keep-above request recorded), and the placement saved
// at the end giving the next start its size.
#include "scene.h"
#include "viewframe.h"

#include "plat/display.h"
#include "plat/env.h"
#include "plat/registry.h"
#include "qveframe.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace test_viewframe {

int g_size_calls = 0, g_size_w = 0, g_size_h = 0;
int record_size(int w, int h) {
    ++g_size_calls;
    g_size_w = w;
    g_size_h = h;
    return 0;
}

struct BildraumFrame : ::testing::Test {
    TempDir dir{"bildraum-frame"};
    std::string old_registry, old_monitors;
    bool had_registry = false, had_monitors = false;
    void SetUp() override {
        had_registry = plat_env_get("TROVREGISTRY", old_registry);
        had_monitors = plat_env_get("TROVMONITORS", old_monitors);
        plat_env_set("TROVREGISTRY", (dir / "reg").c_str());
        plat_env_set("TROVMONITORS", "1024x768+0+0");
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        SCENE_FIRST_READ = 1;
        SCENE_REQUEST = SCENE_REQUESTS{};
        g_size_calls = g_size_w = g_size_h = 0;
    }
    void TearDown() override {
        Shutdown_Window_Layer();
        QVESetClientStrings(nullptr, 0);
        QVESetCreateWindowPos(-100000, -100000, -1, -1, -1);
        QVESetSizeFct(nullptr);
        Free_Scene();
        SCENE_REQUEST = SCENE_REQUESTS{};
        plat_env_set("TROVREGISTRY", had_registry ? old_registry.c_str() : nullptr);
        plat_env_set("TROVMONITORS", had_monitors ? old_monitors.c_str() : nullptr);
    }
    // The program's start: frame settings, the window, the size function.
    void start() {
        QVESetCreateWindowPos(-100000, -100000, -1, -1, -1);
        Set_Picture_View_Frame();
        DispatchPXMessage();
        ASSERT_NE(QVEFrameHandle(), nullptr);
        QVESetSizeFct(record_size);
    }
    void read_header(const std::string& header) {
        const std::string p = dir / "ABCDfoto.inp";
        trov_write_file(p, "Foto 2\n" + header + "StartData\n");
        Read_Scene_Path(p.c_str());
    }
    static std::pair<int, int> client() {
        int w = 0, h = 0;
        plat_window_client_size(QVEFrameHandle(), &w, &h);
        return {w, h};
    }
};

TEST_F(BildraumFrame, HeaderRequestsReachTheWindowAndThePlacementIsKept) {
    start();
    EXPECT_EQ(client(), std::make_pair(550, 430));
    EXPECT_EQ(plat_window_show_state(QVEFrameHandle()), PLAT_SHOW_NORMAL);
    EXPECT_FALSE(plat_window_keep_above(QVEFrameHandle()));

    read_header("SetWindowTop\nInitialWinSize 600 460\n");
    Apply_Scene_Frame_Requests();
    EXPECT_TRUE(plat_window_keep_above(QVEFrameHandle()));
    EXPECT_EQ(client(), std::make_pair(600, 460));
    EXPECT_EQ(g_size_calls, 1);
    EXPECT_EQ(g_size_w, 600);
    EXPECT_EQ(g_size_h, 460);

    // The end saves the placement; the next start opens at its size, and
    // a header without the two keywords changes nothing.
    Shutdown_Window_Layer();
    std::string saved;
    PLAT_REG_TYPE type;
    ASSERT_EQ(plat_reg_get_string(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "BildraumSize", &type, saved), PLAT_REG_OK);
    Free_Scene();
    SCENE_FIRST_READ = 1;
    SCENE_REQUEST = SCENE_REQUESTS{};
    start();
    EXPECT_EQ(client(), std::make_pair(600, 460)) << saved;
    read_header("RotationSpeed 50\n");
    Apply_Scene_Frame_Requests();
    EXPECT_EQ(g_size_calls, 1);
    EXPECT_FALSE(plat_window_keep_above(QVEFrameHandle()));
}

// A saved placement smaller than the smallest frame is raised to it.
TEST_F(BildraumFrame, SavedPlacementBelowTheLimitsIsRaised) {
    ASSERT_EQ(plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "BildraumSize", PLAT_REG_SZ, "10 20 300 200 0x1"),
              PLAT_REG_OK);
    start();
    EXPECT_EQ(client(), std::make_pair(300, 200));
    read_header("");
    Apply_Scene_Frame_Requests();
    EXPECT_EQ(client(), std::make_pair(550, 430));
    EXPECT_EQ(g_size_w, 550);
}

// A description that asks for more than the screen (as Kraftwahl's does,
// 600 x 900 on 1024 x 768) gets a window inside the screen: no taller than
// the screen, moved in from a place near its edge.
TEST_F(BildraumFrame, RequestedSizeStaysInsideTheScreen) {
    ASSERT_EQ(plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "BildraumSize", PLAT_REG_SZ, "583 291 550 430 0x1"),
              PLAT_REG_OK);
    start();
    read_header("InitialWinSize 600 900\n");
    Apply_Scene_Frame_Requests();
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(QVEGetWindowPos(&x, &y, &w, &h), 0);
    EXPECT_EQ(w, 600);
    EXPECT_LE(h, 768);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + w, 1024) << x;
    EXPECT_LE(y + h, 768) << y << " " << h;
    EXPECT_EQ(client().first, 600);
    EXPECT_LE(client().second, 768);
}

} // namespace test_viewframe
