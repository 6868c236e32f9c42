// The sheet "Fenstergröße": its look, and what confirm and cancel leave in
// #LAYOUT and in the open folder's layout size.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "deskdispatch.h"
#include "desklayout.h"
#include "deskview.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class WindowSize : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(folder_.ok());
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        Compute_Desk_Geometry();
    }
    void TearDown() override {
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }
    TempDir folder_{"winsize"};
};

// The numbers come from #LAYOUT (or the layout size); confirm writes them
// with the unit, clamped to the unit's range, and the layout takes them,
// at least as large as the desk area; cancel changes nothing.
TEST_F(WindowSize, ConfirmAndCancel) {
    const int desk_w = DESKV.right - DESKV.left, desk_h = DESKV.bottom - DESKV.top;
    struct Case {
        const char* layout; // null: no #LAYOUT
        int answer;         // 8 confirm, 7 cancel
        const char* written;
        int width, height;  // layout size after
        const char* golden;
    } cases[] = {
        {"20 10 1\n", 8, " 20 10 1\n", 1280, 640, "desklayout/winsize.png"},
        {"600 7 1\n", 8, " 500 7 1\n", 32000, 7 * 64, nullptr},
        {"40000 900 0\n", 8, " 32000 900 0\n", 32000, 900, nullptr},
        {nullptr, 8, " 1500 900 0\n", 1500, 900, nullptr},
        {"20 10 1\n", 7, "20 10 1\n", 1500, 900, nullptr},
    };
    for (const Case& c : cases) {
        fs::remove(folder_ / "#LAYOUT");
        if (c.layout) write_file(folder_ / "#LAYOUT", c.layout);
        DESKV.layout_width = 1500;
        DESKV.layout_height = 900;
        answer_with({{cp850("Fenstergröße"), c.answer, ""}});
        Window_Size_Sheet();
        EXPECT_TRUE(g_answers.empty());
        EXPECT_EQ(PS_Level, -1);
        EXPECT_EQ(read_file(folder_ / "#LAYOUT"), c.written) << (c.layout ? c.layout : "(none)");
        EXPECT_EQ(DESKV.layout_width, std::max(c.width, desk_w)) << (c.layout ? c.layout : "(none)");
        EXPECT_EQ(DESKV.layout_height, std::max(c.height, desk_h)) << (c.layout ? c.layout : "(none)");
        if (c.golden) {
            EXPECT_TRUE(looks(cp850("Fenstergröße"), c.golden));
        }
    }
}

// The menu "Sonstiges" leads here through the menu key "_WINSIZE".
TEST_F(WindowSize, MenuKey) {
    Install_Desk_Dispatch();
    answer_with({{cp850("Fenstergröße"), 7, ""}});
    EXPECT_EQ(Dispatch_Desk_Key("_WINSIZE"), 1);
    EXPECT_EQ(titles(), std::vector<std::string>{cp850("Fenstergröße")});
    EXPECT_FALSE(fs::exists(folder_ / "#LAYOUT"));
}

} // namespace
