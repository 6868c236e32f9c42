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

// The keep days stay between 1 and 999: a field edited to 0 shows 1, and
// the step buttons stop at either end; what is confirmed is written.
TEST_F(KeepDaysSheet, ValueHeldBetweenOneAnd999) {
    const std::string title = cp850("Mülleimer");
    // The step buttons' middles (from the sheet's top left), up then down.
    answer_with({{title, 3, ""}});
    Edit_Waste_Bin_Keep_Days();
    ASSERT_EQ(g_seen_sheets.size(), 1u);
    const SeenSheet seen = g_seen_sheets[0];
    std::vector<std::pair<int, int>> steps;
    for (const PS_MEMBER& m : seen.members)
        if (m.type == PS_STEP_BUTTON) steps.push_back({(m.x1 + m.x2) / 2 - seen.x1, (m.y1 + m.y2) / 2 - seen.y1});
    ASSERT_EQ(steps.size(), 2u);
    if (steps[0].second > steps[1].second) std::swap(steps[0], steps[1]);
    const SheetAnswer up{title, 1, "", steps[0].first, steps[0].second};
    const SheetAnswer down{title, 1, "", steps[1].first, steps[1].second};

    struct Case {
        const char* what;
        int before;
        std::vector<SheetAnswer> edit;
        int after;
    } cases[] = {
        // " 10" with its 1 taken out: 0, shown and kept as 1.
        {"edited to 0", 10,
         {{title, 1, ""}, {title, 0, "End"}, {title, 0, "Left"}, {title, 0, "BackSpace"}, {title, 0, "Return"}}, 1},
        {"999 stepped up", 999, {up}, 999},
        {"998 stepped up", 998, {up}, 999},
        {"1 stepped down", 1, {down}, 1},
        {"2 stepped down", 2, {down}, 1},
    };
    // The number field's pixels in a kept look of the sheet.
    auto field_pixels = [](const SeenSheet& s) {
        std::vector<uint32_t> out;
        const int w = s.x2 - s.x1 + 1;
        for (const PS_MEMBER& m : s.members)
            if (m.type == PS_FLOAT_FIELD)
                for (int y = m.y1; y <= m.y2; ++y)
                    for (int x = m.x1; x <= m.x2; ++x)
                        out.push_back(s.pixels[size_t(y - (s.y1 - 10)) * size_t(w) + size_t(x - s.x1)] & 0xFFFFFF);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The field as a sheet opened with the expected value shows it.
        Storage_Settings.keep_days = c.after;
        answer_with({{title, 3, ""}});
        Edit_Waste_Bin_Keep_Days();
        ASSERT_EQ(g_seen_sheets.size(), 1u);
        const SeenSheet expected = g_seen_sheets[0];
        // Edited, looked at, confirmed.
        Storage_Settings.keep_days = c.before;
        std::vector<SheetAnswer> answers = c.edit;
        answers.push_back({title, 0, "look"});
        answers.push_back({title, 2, ""});
        answer_with(answers);
        Edit_Waste_Bin_Keep_Days();
        ASSERT_EQ(g_seen_sheets.size(), 2u);
        g_seen_sheets[1].members = g_seen_sheets[0].members;
        const std::vector<uint32_t> shown = field_pixels(g_seen_sheets[1]);
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(shown == field_pixels(expected)) << "the field does not show " << c.after;
        EXPECT_EQ(Storage_Settings.keep_days, c.after);
        EXPECT_EQ(read_file(file()), "\xAE" "F:\\\xAF\n " + std::to_string(c.after) + " 1 3 3 0\n");
    }
}

} // namespace storage_sheet_test
