// The sheet "Vorlagenverwaltung" run with scripted answers: its look (the
// template picture, the fields with the component's name and an empty
// description), OK storing the template under the component's name,
// "abbrechen" storing nothing, and the component menu's row reaching it.
#include "desk_test_util.h"
#include "sheet_answer_util.h"
#include "sheet_test_util.h"

#include "desk/deskdispatch.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "deskstate.h"
#include "deskview.h"
#include "templates.h"

#include "qveenv.h"

#include <unistd.h>

namespace templates_sheet_test {

namespace fs = std::filesystem;

// Gives each test its own desk home with ROOT, RAM and TMP folders and one component, so whatever
// the sheet stores can be checked under desk_.
class TemplateSheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(desk_.ok());
        home_ = desk_ / "USER.3";
        fs::create_directories(home_ + "/ROOT");
        fs::create_directories(home_ + "/RAM");
        fs::create_directories(home_ + "/TMP");
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", home_.c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s", (home_ + "/ROOT").c_str());
        QVESetEnv("DRAM", (home_ + "/RAM").c_str(), 1);
        QVESetEnv("TEMP", (home_ + "/TMP").c_str(), 1);
        clear_desk_view();
        Compute_Desk_Geometry();
        Reset_Folder_Path();
        // Working directory and folder_path both name ROOT before the index is read.
        ASSERT_EQ(chdir((home_ + "/ROOT").c_str()), 0);
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s/ROOT", home_.c_str());
        // One entry only: class 7, which returns in the path built by index(), and the name ABCD,
        // which ties it to the symbol file ABCD.msk.
        write_file(home_ + "/ROOT/#DESKTOP", cp850("1 7 0003 0002 0004 10 10 17 ABCD «Träger»\n"));
        write_file(home_ + "/ROOT/ABCD.msk", "1\n0 0 0 0\n");
        Read_Desktop_Index();
        Active_Desk_Object = DESKV.head;
        ASSERT_NE(Active_Desk_Object, nullptr);
    }
    void TearDown() override {
        // The pointer was taken from DESKV.head, so it is dropped before the view is cleared.
        Active_Desk_Object = nullptr;
        clear_desk_view();
        DESK = DESK_STATE{};
        QVESetEnv("DRAM", nullptr, 1);
        QVESetEnv("TEMP", nullptr, 1);
        // The working directory still lies inside desk_, whose destructor runs only after
        // TearDown, so the test leaves it first.
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }
    std::string index() const { return home_ + "/RAM/Templates/7/index.7"; }
    TempDir desk_{"templatesheet"};
    std::string home_;
};

// The store starts empty, so the template gets number 1. The number after TXB is the description's
// length: the single byte \x01 gives TXB1.
TEST_F(TemplateSheet, OkStoresTheTemplateUnderTheComponentsName) {
    answer_with({{"Vorlagenverwaltung", 2, ""}});
    Save_As_Template();
    EXPECT_EQ(titles(), std::vector<std::string>{"Vorlagenverwaltung"});
    EXPECT_TRUE(looks("Vorlagenverwaltung", "templates/sheet.png"));
    // The name without its padding, the description one line end.
    EXPECT_EQ(cp850("\n1.ppd\n«Träger»\nTXB1\n«\x01»\n"), read_file(index()));
    EXPECT_TRUE(fs::exists(home_ + "/RAM/Templates/7/1.ppd"));
    // Byte for byte the ABCD.msk that SetUp wrote.
    EXPECT_EQ("1\n0 0 0 0\n", read_file(home_ + "/RAM/Templates/7/1.msk"));
    EXPECT_EQ(PS_Level, -1);
}

TEST_F(TemplateSheet, CancelStoresNothing) {
    answer_with({{"Vorlagenverwaltung", 3, ""}});
    Save_As_Template();
    EXPECT_EQ(titles(), std::vector<std::string>{"Vorlagenverwaltung"});
    // Even the Templates folder is absent, so opening the sheet must not create it; only storing
    // may.
    EXPECT_FALSE(fs::exists(home_ + "/RAM/Templates"));
    // Another kind of object gets no sheet.
    Active_Desk_Object->kind = DESK_KIND_FOLDER;
    // No answer is scripted because no sheet may open; the title recorded by the cancelled run
    // must not linger in titles().
    answer_with({});
    Save_As_Template();
    EXPECT_TRUE(titles().empty());
    Active_Desk_Object->kind = DESK_KIND_COMPONENT;
    EXPECT_EQ(PS_Level, -1);
}

} // namespace templates_sheet_test
