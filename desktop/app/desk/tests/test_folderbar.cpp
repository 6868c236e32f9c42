// The folder bar's sheet "Zuletzt geöffnete Projektordner": its look, the
// vanished folders dropped before it shows, the first entry (the open
// folder) changing nothing, another entry becoming the current folder.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "desknav.h"
#include "deskstate.h"
#include "deskview.h"
#include "folderbar.h"

namespace {

namespace fs = std::filesystem;

class RecentSheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(desk_.ok());
        Free_Recent_Folders();
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        // Visited in this order: the project, its sub-folder, a folder that
        // is then deleted, the second project; the last is the open one.
        visit("P1", cp850("Büro \x1A Neubau Lagerhalle"), 1);
        visit("P1/A", cp850("Büro \x1A Neubau Lagerhalle \x1A Anbau"), 2);
        visit("WEG", cp850("Büro \x1A gelöscht"), 1);
        visit("P2", cp850("Büro \x1A Brücke über die Enz"), 1);
        fs::remove_all(desk_ / "WEG");
    }
    void TearDown() override {
        Free_Recent_Folders();
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        DeskSheetTest::TearDown();
    }
    void visit(const std::string& dir, const std::string& shown, int depth) {
        fs::create_directories(desk_ / dir);
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", (desk_ / dir).c_str());
        std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "%s", shown.c_str());
        DESKV.depth = depth;
        Draw_Folder_Bar(-1);
    }
    TempDir desk_{"recent"};
};

TEST_F(RecentSheet, ChooseAFolder) {
    const std::string title = cp850("Zuletzt geöffnete Projektordner");
    // The first entry is the open folder: nothing changes.
    answer_with({{title, 0, "Return"}});
    EXPECT_EQ(Recent_Folders_Sheet(), 0);
    EXPECT_EQ(PS_Level, -1);
    EXPECT_EQ(std::string(DESKV.folder_path), desk_ / "P2");
    EXPECT_EQ(Count_Recent_Folders(), 3) << "the deleted folder is dropped";
    EXPECT_TRUE(looks(title, "desklayout/recent.png"));

    // One down: the sub-folder, visited before the deleted one.
    answer_with({});
    SheetInput().then(true).key("Down").key("Return");
    EXPECT_EQ(Recent_Folders_Sheet(), 1);
    EXPECT_EQ(std::string(DESKV.folder_path), desk_ / "P1/A");
    EXPECT_EQ(std::string(DESKV.display_path), cp850("Büro \x1A Neubau Lagerhalle \x1A Anbau"));
    EXPECT_EQ(DESKV.depth, 2);
}

} // namespace
