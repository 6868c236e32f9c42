// The waste bin's keep-days sheet run in the test's own process: its look,
// an edited value confirmed and written to Clipboard.def, and cancel.
#include "desk_test_util.h"
#include "sheet_answer_util.h"

#include "deskstate.h"
#include "storage.h"

namespace storage_sheet_test {

class KeepDaysSheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dir_.ok());
        DESK = DESK_STATE{};
        std::snprintf(DESK.dram, sizeof DESK.dram, "%s", dir_.path().c_str());
        Storage_Hooks = STORAGE_HOOKS{};
        Storage_Settings = STORAGE_SETTINGS{"F:\\", 14, TRANSFER_ASK, TRANSFER_ASK};
        // The sheets in the desktop's own colours (the special colours);
        // the sheet tests' tear-down sets them back.
        for (int k = 1; k <= 15; ++k) PS_COLORS[k - 1] = -k;
    }
    void TearDown() override {
        Storage_Settings = STORAGE_SETTINGS{"F:\\", 14, TRANSFER_ASK, TRANSFER_ASK};
        DESK = DESK_STATE{};
        DeskSheetTest::TearDown();
    }
    std::string file() const { return dir_ / "Clipboard.def"; }
    TempDir dir_{"keepdays"};
};

TEST_F(KeepDaysSheet, EditAndCancel) {
    const std::string title = cp850("Mülleimer");
    // Cancel: nothing changes, nothing is written.
    answer_with({{title, 3, ""}});
    Edit_Waste_Bin_Keep_Days();
    EXPECT_EQ(titles(), std::vector<std::string>{title});
    EXPECT_TRUE(looks(title, "storage/keepdays.png"));
    EXPECT_EQ(Storage_Settings.keep_days, 14);
    EXPECT_FALSE(std::filesystem::exists(file()));
    // A value edited (20 less its last digit) and confirmed.
    Storage_Settings.keep_days = 20;
    answer_with({{title, 1, ""}, {title, 0, "End"}, {title, 0, "BackSpace"}, {title, 0, "Return"}, {title, 2, ""}});
    Edit_Waste_Bin_Keep_Days();
    EXPECT_EQ(Storage_Settings.keep_days, 2);
    EXPECT_EQ(read_file(file()), "\xAE" "F:\\\xAF\n 2 1 3 3 0\n");
    // A field emptied keeps the value it had.
    Storage_Settings.keep_days = 20;
    answer_with({{title, 1, ""}, {title, 0, "End"}, {title, 0, "BackSpace"}, {title, 0, "BackSpace"},
                 {title, 0, "Return"}, {title, 2, ""}});
    Edit_Waste_Bin_Keep_Days();
    EXPECT_EQ(Storage_Settings.keep_days, 20);
}

} // namespace storage_sheet_test
