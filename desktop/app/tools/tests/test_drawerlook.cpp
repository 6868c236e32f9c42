// The demo installation's drawer on the headless screen: the desk's copy
// of the prototype opened (its look against the reviewed golden) and
// closed again (DRAWER.DEF as the reviewed golden: the desk's own
// #KVLHEAD dropped, the prototype's added at its end).
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "deskconf.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "deskstate.h"
#include "deskview.h"
#include "drawer.h"
#include "progreg.h"

#include "plat/png.h"
#include "qveenv.h"
#include "qvemouse.h"

#include <unistd.h>

// The pixel layer's colour-number map, set back after the desk's palette.
extern int PX_Color_Map[281];

namespace drawerlook_test {

namespace fs = std::filesystem;

// The demo's DRAWER.DEF is found from the folder above TROV_DEMO_EXEC: a value of /x/EXEC gives
// /x/USER/RAM/DRAWER.DEF. A trailing separator in the value would make parent_path() drop only
// that separator, and the path would miss.
const std::string DEMO_DRAWER =
    (fs::path(TROV_DEMO_EXEC).parent_path() / "USER/RAM/DRAWER.DEF").string();
const std::string GOLDEN = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/drawer";

// Builds a small installation in a temporary directory and saves the global screen, colour and
// class state it changes, so that TearDown can hand it back to the tests that follow.
class DrawerLook : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_TRUE(inst_.ok());
        root_ = inst_ / "USER.1/ROOT";
        dram_ = inst_ / "USER.1/RAM";
        for (const std::string& d :
             {root_, dram_, std::string(inst_ / "EXEC"), std::string(inst_ / "ZEDAZUR/USER/RAM")})
            fs::create_directories(d);
        // Desk and prototype start from the same file, so a difference in the written drawer comes
        // from the merge and not from different entries.
        fs::copy_file(DEMO_DRAWER, dram_ + "/DRAWER.DEF");
        fs::copy_file(DEMO_DRAWER, inst_ / "ZEDAZUR/USER/RAM/DRAWER.DEF");
        write_file(root_ + "/#DESKTOP", "");
        QVESetEnv("DRAM", dram_.c_str(), 1);
        QVESetEnv("ZEDAZUR", (inst_ / "ZEDAZUR").c_str(), 1);
        QVESetEnv("EXEC", (inst_ / "EXEC").c_str(), 1);
        QVESetEnv("NAME", cp850("Büro").c_str(), 1);
        QVESetEnv("ANIMATION", "0", 1);
        QVESetEnv("SCREENSAVE.FUNC", "0", 1);
        old_x_ = NPIXEL_X, old_y_ = NPIXEL_Y;
        NPIXEL_X = PXScreen.width, NPIXEL_Y = PXScreen.height;
        // Only the first 23 entries of the colour map are kept, and TearDown copies the same 23
        // back. This has to happen before Setup_Desk_Palette(), or the desk's own numbers would be
        // saved.
        std::copy(PX_Color_Map, PX_Color_Map + 23, saved_map_);
        // TearDown restores these by position, so the order here and the indices there must change
        // together.
        saved_ci_ = {BLACK_CI, BUTTON_CI, MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI};
        for (int i = 0; i < 5; ++i)
            saved_colours_[i] = Desk_Colours[i];
        // The desk's palette turns the always-called function off (see the
        // configuration sheets' tests).
        Setup_Desk_Palette();
        // Must follow the palette setup, which would otherwise switch the function off again.
        Activate_Call_Allways_Function(1);
        // Slot k - 1 gets -k: PS_COLORS[0] becomes -1 and PS_COLORS[14] becomes -15.
        for (int k = 1; k <= 15; ++k)
            PS_COLORS[k - 1] = -k;
        // With no classes counted and the tool list freed, no program tool is merged in and the
        // entries come from the two files alone. The class table itself is untouched, so restoring
        // the count is enough.
        saved_count_ = Program_Class_Count;
        Program_Class_Count = 0;
        Free_Program_Tools();
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", (inst_ / "USER.1").c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s", root_.c_str());
        std::snprintf(DESK.name, sizeof DESK.name, "%s", cp850("Büro").c_str());
        clear_desk_view();
        Compute_Desk_Geometry();
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", root_.c_str());
        std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "ROOT");
        // The root is both the view's folder and the current directory before its index is read.
        ASSERT_EQ(chdir(root_.c_str()), 0);
        Read_Desktop_Index();
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
    }
    void TearDown() override {
        clear_desk_view();
        Free_Program_Tools();
        Program_Class_Count = saved_count_;
        DESK = DESK_STATE{};
        Desk_Message_Sink = nullptr;
        Drawer_Hooks = DRAWER_HOOKS{};
        for (int i = 0; i < 5; ++i)
            Desk_Colours[i] = saved_colours_[i];
        Activate_Screen_Care_Function(0);
        Config_Mouse_Event(0.3, 0);
        for (const char* v : {"DRAM", "ZEDAZUR", "EXEC", "NAME", "ANIMATION", "SCREENSAVE.FUNC"})
            QVESetEnv(v, nullptr, 1);
        std::copy(saved_map_, saved_map_ + 23, PX_Color_Map);
        BLACK_CI = saved_ci_[0], BUTTON_CI = saved_ci_[1], MENUE_CI = saved_ci_[2];
        MENUE_SHAD_CI = saved_ci_[3], MENUE_SUN_CI = saved_ci_[4], MENUE_LIN_CI = saved_ci_[5];
        NPIXEL_X = old_x_, NPIXEL_Y = old_y_;
        // Leaves the temporary directory, so that the next test doesn't start inside it.
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }
    TempDir inst_{"drawerlook"};
    std::string root_, dram_;
    int old_x_ = 0, old_y_ = 0, saved_count_ = 0;
    int saved_map_[23];
    std::vector<int> saved_ci_;
    PX_COLOR saved_colours_[5];
};

TEST_F(DrawerLook, DemoDrawerOpenedAndClosed) {
    Open_Drawer();
    ASSERT_EQ(DESKV.drawer_open, 1);
    pxFlsh();
    const int x1 = DESKV.left, y1 = DESKV.top, x2 = DESKV.right, y2 = DESKV.bottom;
    // An empty or reversed area would give no usable picture size, so the test stops here.
    ASSERT_LT(x1, x2);
    ASSERT_LT(y1, y2);
    const std::vector<uint32_t> pixels = grab(x1, y1, x2, y2);
    // Both corners belong to the area, hence the + 1: columns 10 to 19 make a width of 10.
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    const std::string shot = dir + "/drawer_open.png";
    ASSERT_EQ(plat_png_write(shot.c_str(), pixels.data(), w, h, w), 0);
    EXPECT_TRUE(png_equals_new_golden(shot, GOLDEN + "/drawer_open.png"));
    Close_Drawer();
    EXPECT_EQ(DESKV.drawer_open, 0);
    // Closing is what writes the file, so it can be compared only now. Nothing was moved while the
    // drawer was open.
    EXPECT_EQ(read_file(dram_ + "/DRAWER.DEF"), read_file(GOLDEN + "/DRAWER.DEF"));
    EXPECT_TRUE(desk_said().empty());
}

} // namespace drawerlook_test
