// Shared set-up of the tree-view tests that draw: the window layer on the
// headless display (1024 x 768) with the installation's screen fonts, a
// private registry and temporary folder, the sheet system, the client's
// stream hooks; pixels read back from the back buffer, mouse input posted
// to the frame, and small trees built in code.
#pragma once
#include "treeview_int.h"

#include "golden_png.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "treeview_stdio.h"

#include "plat/env.h"
#include "plat/events.h"
#include "plat/png.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// Back-buffer pixel value of a direct RGB colour.
constexpr PX_COLOR tv_rgb(int r, int g, int b) {
    return 0x20000000 | b << 16 | g << 8 | r;
}
constexpr uint32_t tv_px(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

class TreeViewScreen : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        static const char* const strings[15] = {nullptr, "0", "QVE - Baumtest", "1024", "768"};
        QVESetClientStrings(strings, 5);
    }
    void SetUp() override {
        char tmpl[] = "/tmp/trov-treeview-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        had_reg = plat_env_get("TROVREGISTRY", old_reg);
        plat_env_set("TROVREGISTRY", (dir + "/reg").c_str());
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        tv_register_stdio();
        ASSERT_EQ(pxGmd(8), 0);
        ASSERT_EQ(pxSetFontDirectory((std::string(TROV_DATA_DIR) + "/SCREEN").c_str()), 0);
        pxBuff(1);
        pxSFA(0);
        pxSBop(0);
        pxView(0, 0, 1023, 767);
        Init_RFont();
        Init_Mouse_Move_Restriction(0, 0, 1023, 767);
        FlushQVEMessageQueue();
        Init_Prop_Sheets();
        Set_Prop_Sheet_Screen_Base(0, 0, 1023, 767);
        pxFgc(tv_rgb(7, 7, 7));
        pxRect(0, 0, 1023, 767);
        // Colours that tell the parts apart.
        TREEVIEW_COLOURS c{{tv_rgb(255, 255, 255), -10000, tv_rgb(120, 200, 120),
                            tv_rgb(170, 200, 250), tv_rgb(0, 0, 0), tv_rgb(200, 200, 190), -10000,
                            tv_rgb(229, 175, 113)}};
        setTreeViewColours(&c);
    }
    void TearDown() override {
        EXPECT_TRUE(feed().empty()) << "mouse input left over";
        feed().clear();
        Activate_Call_Allways_Function(0);
        Define_Call_Allways_Function(nullptr);
        while (Inquire_Prop_Sheet_Stack() >= 0)
            Undefine_Prop_Sheet();
        for (TREEVIEW* v : views)
            deleteTreeView(v);
        views.clear();
        QVESetStdioFctPtr(nullptr);
        pxSetFontDirectory("");
        plat_env_set("TROVREGISTRY", had_reg ? old_reg.c_str() : nullptr);
        std::filesystem::remove_all(dir);
    }

    // A view read from tree-file text, deleted after the test.
    TREEVIEW* read_view(const std::string& text) {
        MemStream s(text);
        TREEVIEW* v = readTreeViewFromFILE(s.f);
        if (v) views.push_back(v);
        return v;
    }
    TREEVIEW* new_view() {
        TREEVIEW* v = newTreeView();
        views.push_back(v);
        return v;
    }
    static TREEVIEW_ITEM* owned(const char* text, int flags, int id = 0, int value = 0) {
        auto* it = static_cast<TREEVIEW_ITEM*>(std::malloc(sizeof(TREEVIEW_ITEM)));
        *it = TREEVIEW_ITEM{strdup(text), flags | TV_OWNED, id, value};
        return it;
    }

    static uint32_t at(int x, int y) {
        uint32_t v = 0;
        pxSvRc(x, y, x, y, &v);
        return v & 0xFFFFFF;
    }
    static std::vector<uint32_t> grab(int x0, int y0, int x1, int y1) {
        std::vector<uint32_t> v(size_t(x1 - x0 + 1) * size_t(y1 - y0 + 1));
        pxSvRc(x0, y0, x1, y1, v.data());
        for (uint32_t& p : v)
            p &= 0xFFFFFF;
        return v;
    }
    static int count(int x0, int y0, int x1, int y1, uint32_t value) {
        int n = 0;
        for (uint32_t p : grab(x0, y0, x1, y1))
            n += p == value;
        return n;
    }
    bool write_png(const std::string& path, int x0, int y0, int x1, int y1) {
        std::vector<uint32_t> v = grab(x0, y0, x1, y1);
        return plat_png_write(path.c_str(), v.data(), x1 - x0 + 1, y1 - y0 + 1, x1 - x0 + 1) == 0;
    }
    // The region against a reviewed golden PNG of the fixtures.
    ::testing::AssertionResult golden(const std::string& name, int x0, int y0, int x1, int y1) {
        std::string got = dir + "/" + name;
        if (!write_png(got, x0, y0, x1, y1)) return ::testing::AssertionFailure() << "no PNG";
        return png_equals_new_golden(got, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name);
    }

    // Mouse input for the next waits of the library, fed from the polls
    // as a hand would give it: each press or release once the button has
    // been seen in the state before for a few polls (a press held while the
    // sheet and the view look at it); between them the mouse stays put at
    // the target, which wakes the waits.
    struct FeedEvent {
        int type, x, y;
    };
    static std::vector<FeedEvent>& feed() {
        static std::vector<FeedEvent> events;
        return events;
    }
    static void feed_poll() {
        static int seen = 0;
        auto& f = feed();
        if (f.empty()) return;
        FeedEvent n = f.front();
        bool wants_down = n.type != PLAT_EV_BUTTON_UP;
        // The second press of a double click must come within the display's
        // double-click time, which a loaded machine spends on a few polls.
        int polls = n.type == PLAT_EV_DOUBLE_CLICK ? 1 : 3;
        if ((wants_down ? !M_LEFT : M_LEFT) && ++seen >= polls) {
            seen = 0;
            f.erase(f.begin());
            post_mouse(n.type, n.x, n.y);
            return;
        }
        post_mouse(PLAT_EV_MOTION, n.x, n.y);
    }
    static void post_mouse(int type, int x, int y) {
        PLAT_EVENT ev;
        ev.type = type;
        ev.button = type == PLAT_EV_MOTION ? 0 : PLAT_BUTTON_LEFT;
        ev.x = x;
        ev.y = y;
        plat_events_post(QVEFrameHandle(), &ev);
    }
    static void queue(int type, int x, int y) {
        feed().push_back({type, x, y});
        Define_Call_Allways_Function(feed_poll);
        Activate_Call_Allways_Function(1);
    }
    static void click(int x, int y) {
        queue(PLAT_EV_BUTTON_DOWN, x, y);
        queue(PLAT_EV_BUTTON_UP, x, y);
    }
    static void double_click(int x, int y) {
        click(x, y);
        queue(PLAT_EV_DOUBLE_CLICK, x, y);
        queue(PLAT_EV_BUTTON_UP, x, y);
    }

    std::string dir, old_reg;
    bool had_reg = false;
    std::vector<TREEVIEW*> views;
};
