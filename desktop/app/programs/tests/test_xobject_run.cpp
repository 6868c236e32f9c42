// The desktop program headless on the demo installation with an event
// script, as a user turns a component into an external one: "Büro"
// occupied, the component "Dachträger" chosen, the eleventh tool button's
// menu row "in externes Bauteil umwandeln", the file dialog (answered by
// TROVANSWER) and "umwandeln" on the sheet; the desk then shows the link,
// the archive holds the component's files as AAAA... with AAAA.info, and
// the folder keeps only the link's files of the component.
#include "desk_run_util.h"
#include "desk_test_util.h"

#include "golden_png.h"
#include "script_run_util.h"

#include "plat/archive.h"

#include <algorithm>

namespace xobject_run_test {

namespace fs = std::filesystem;

TEST(XObjectRun, MenuRowFileDialogAndSheetTurnAComponentIntoALink) {
    TempDir dir("xobjectrun");
    ASSERT_TRUE(dir.ok());
    DemoInstallation inst = Lay_Out_Desk_Run(dir.path());
    ASSERT_TRUE(inst.failure.empty()) << inst.failure;
    const std::string archive = dir / "Dachtraeger.XQVE";
    inst.env.push_back("TROVANSWER=" + archive);
    // "Dachträger" stands at (40, 40) of the desk, whose area begins at
    // (2, 73); the eleventh tool button at (478, 22); its menu's last row
    // at (600, 105); the sheet's "umwandeln" at (587, 455).
    const std::string sheet = dir / "sheet.png", desk = dir / "desk.png";
    const std::string script = Script_Click("528 290") + "~2500 move 600 500\n" + Script_Click("74 145") +
                               Script_Click("478 22") + "~800 move 600 105\n" + Script_Click("600 105") +
                               "~1500 move 600 600\n" + Script_Shot(sheet, "600 600") + Script_Click("587 455") +
                               "~3000 move 600 600\n" + Script_Shot(desk, "600 600") + Script_Click("516 22") +
                               Script_Click("565 425");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(),
                                           inst.env, &out, 120000);
    EXPECT_EQ(code, 0) << out;
    const std::string fixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/xobject/";
    EXPECT_TRUE(png_equals_new_golden(sheet, fixtures + "convert_sheet.png"));
    EXPECT_TRUE(png_equals_new_golden(desk, fixtures + "desk_with_link.png"));
    std::vector<PLAT_ARCHIVE_ENTRY> entries;
    ASSERT_EQ(plat_archive_list(archive, entries), PLAT_ARCHIVE_OK) << out;
    std::vector<std::string> got;
    for (const PLAT_ARCHIVE_ENTRY& e : entries) got.push_back(e.path);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"AAAA.DEF", "AAAA.ERG", "AAAA.HIS", "AAAA.MSK", "AAAA.QVE", "AAAA.TIT",
                                             "AAAA.info", "AAAAKVL1"}));
    const std::string root = inst.demo + "/TROV/USER.1/ROOT";
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(root)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("ABCD", 0) == 0) left.push_back(n);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ABCD.PTH", "ABCD.QVE", "ABCD.TIT", "ABCD.msk"})); // its print list too
    EXPECT_EQ(trov_read_file(root + "/ABCD.PTH"), "\xAE" + archive + "\xAF\n");
    EXPECT_EQ(trov_read_file(root + "/ABCD.QVE").substr(0, 2), "6 ");
    EXPECT_FALSE(fs::exists(inst.demo + "/TROV/USER.1/LOCKFILE"));
}

} // namespace xobject_run_test
