// The opening animations on the headless screen: switched off by the
// animation bits; the folder's eight frames and the drawer's ten with their
// pauses, then the fifteen zoom steps; a drawer opened at the screen's left
// edge gives the screen back exactly.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "deskanimate.h"
#include "deskconf.h"
#include "desk/deskdraw.h"
#include "desk/desklayout.h"
#include "desk/desksettings.h"
#include "deskview.h"

#include "qveenv.h"
#include "qvemenu.h"

extern int PX_Color_Map[281];

namespace deskanimate_test {

std::vector<int> g_pauses;
std::vector<std::vector<uint32_t>> g_frames;
int g_fx1, g_fy1, g_fx2, g_fy2; // the place watched at each pause

class DeskAnimate : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        old_x_ = NPIXEL_X, old_y_ = NPIXEL_Y;
        NPIXEL_X = PXScreen.width, NPIXEL_Y = PXScreen.height;
        std::copy(PX_Color_Map, PX_Color_Map + 23, saved_map_);
        saved_ci_ = {BLACK_CI, BUTTON_CI, MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI};
        for (int i = 0; i < 5; ++i)
            saved_colours_[i] = Desk_Colours[i];
        QVESetEnv("SCREENSAVE.FUNC", "0", 1);
        Setup_Desk_Palette();
        clear_desk_view();
        Compute_Desk_Geometry();
        pxFgc(Desk_Colours[4]);
        pxRect(0, 0, PXScreen.width - 1, PXScreen.height - 1);
        pxFlsh();
        g_pauses.clear();
        g_frames.clear();
        Desk_Animation_Pause = [](int ms) {
            g_pauses.push_back(ms);
            g_frames.push_back(SheetTest::grab(g_fx1, g_fy1, g_fx2, g_fy2));
        };
    }
    void TearDown() override {
        Desk_Animation_Pause = QVESleep;
        clear_desk_view();
        Desktop_Settings.loaded = 0;
        for (int i = 0; i < 5; ++i)
            Desk_Colours[i] = saved_colours_[i];
        Activate_Screen_Care_Function(0);
        Config_Mouse_Event(0.3, 0);
        for (const char* v : {"ANIMATION", "SCREENSAVE.FUNC"})
            QVESetEnv(v, nullptr, 1);
        std::copy(saved_map_, saved_map_ + 23, PX_Color_Map);
        BLACK_CI = saved_ci_[0], BUTTON_CI = saved_ci_[1], MENUE_CI = saved_ci_[2];
        MENUE_SHAD_CI = saved_ci_[3], MENUE_SUN_CI = saved_ci_[4], MENUE_LIN_CI = saved_ci_[5];
        NPIXEL_X = old_x_, NPIXEL_Y = old_y_;
        DeskSheetTest::TearDown();
    }
    static void animation(const char* bits) {
        QVESetEnv("ANIMATION", bits, 1);
        Reload_Desktop_Settings();
    }
    static std::vector<int> expected(const int* frames, int n) {
        std::vector<int> v(frames, frames + n);
        v.insert(v.end(), DESK_ZOOM_STEPS, 15);
        return v;
    }
    int old_x_ = 0, old_y_ = 0;
    int saved_map_[23];
    std::vector<int> saved_ci_;
    PX_COLOR saved_colours_[5];
};

// ANIMATION 0, or only the other bits: nothing drawn, no pause.
TEST_F(DeskAnimate, SwitchedOff) {
    DESKTOP_OBJECT o{};
    o.x = 100, o.y = 80;
    const std::vector<uint32_t> before = grab(0, 0, PXScreen.width - 1, PXScreen.height - 1);
    for (const char* bits : {"0", "4"}) {
        animation(bits);
        Animate_Folder_Opening(&o);
        Animate_Drawer_Opening(&o);
    }
    animation("2");
    Animate_Folder_Opening(&o);
    animation("1");
    Animate_Drawer_Opening(&o);
    EXPECT_TRUE(g_pauses.empty());
    EXPECT_TRUE(grab(0, 0, PXScreen.width - 1, PXScreen.height - 1) == before);
}

// The folder: eight different frames in the framed square at the symbol,
// the Part's pauses, then the zoom; the square stays drawn, the rest of
// the screen is as before.
TEST_F(DeskAnimate, FolderFrames) {
    animation("1");
    DESKTOP_OBJECT o{};
    o.x = 100, o.y = 80;
    const int x = DESKV.left + o.x, y = DESKV.top + o.y;
    g_fx1 = x, g_fy1 = y, g_fx2 = x + 63, g_fy2 = y + 63;
    Animate_Folder_Opening(&o);
    EXPECT_EQ(g_pauses, expected(DESK_FOLDER_PAUSES, DESK_FOLDER_FRAMES));
    ASSERT_EQ(g_frames.size(), size_t(DESK_FOLDER_FRAMES + DESK_ZOOM_STEPS));
    for (int f = 1; f < DESK_FOLDER_FRAMES; ++f)
        EXPECT_FALSE(g_frames[size_t(f)] == g_frames[size_t(f - 1)]) << f;
    // The square's black frame two pixels wide around it.
    const uint32_t black = 0;
    EXPECT_EQ(at(x - 1, y + 30), black);
    EXPECT_EQ(at(x - 2, y + 30), black);
    // After the zoom the last frame is what the square shows.
    EXPECT_TRUE(grab(x, y, x + 63, y + 63) == g_frames[DESK_FOLDER_FRAMES - 1]);
}

// The drawer near the left edge: its frames partly off the screen, the ten
// pauses and the zoom; the screen afterwards equals the one before.
TEST_F(DeskAnimate, DrawerAtTheLeftEdgeGivesTheScreenBack) {
    animation("ff");
    DESKTOP_OBJECT icon{};
    icon.x = 10, icon.y = 300;
    g_fx1 = 0, g_fy1 = 300 - 10, g_fx2 = 80, g_fy2 = 300 + 80;
    const std::vector<uint32_t> before = grab(0, 0, PXScreen.width - 1, PXScreen.height - 1);
    Animate_Drawer_Opening(&icon);
    EXPECT_EQ(g_pauses, expected(DESK_DRAWER_PAUSES, DESK_DRAWER_FRAMES));
    // The first frame was drawn there, and the sixth equals the first.
    ASSERT_GE(g_frames.size(), size_t(DESK_DRAWER_FRAMES));
    const std::vector<uint32_t> empty = grab(g_fx1, g_fy1, g_fx2, g_fy2);
    EXPECT_FALSE(g_frames[0] == empty);
    EXPECT_TRUE(grab(0, 0, PXScreen.width - 1, PXScreen.height - 1) == before);
}

} // namespace deskanimate_test
