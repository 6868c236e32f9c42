// The desktop program headless on the demo installation with an event
// script, as a user deletes the desk in use: "Büro" occupied, the desk
// change (first tool button) shows "Schreibtischauswahl" with "Büro"
// chosen, "Schreibtisch löschen" and "löschen" in "Vorsicht Löschaktion"
// remove it; the desk area around the sheet is emptied, and "abbrechen"
// then ends the desktop in its orderly way without writing into the
// removed desk.
#include "desk_run_util.h"
#include "desk_test_util.h"

#include "golden_png.h"
#include "script_run_util.h"

namespace deskregister_run_test {

namespace fs = std::filesystem;

TEST(DeskRegisterRun, DeletedDeskInUseEmptiesTheDeskAndCancelEnds) {
    TempDir dir("deskregrun");
    ASSERT_TRUE(dir.ok());
    DemoInstallation inst = Lay_Out_Desk_Run(dir.path());
    ASSERT_TRUE(inst.failure.empty()) << inst.failure;
    const std::string top = inst.demo + "/TROV";
    ASSERT_TRUE(fs::is_directory(top + "/USER.1/ROOT"));
    // The selection sheet stands at (208, 197); its buttons "Schreibtisch
    // löschen" at (609, 291) and "abbrechen" at (607, 422). "löschen" of
    // the question at (425, 466).
    const std::string emptied = dir / "emptied.png";
    const std::string script = Script_Click("528 290") + "~2500 move 600 500\n" + Script_Click("22 22") +
                               Script_Click("609 291") + Script_Click("425 466") + "~1500 move 900 700\n" +
                               Script_Shot(emptied, "900 700") + Script_Click("607 422");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(),
                                           inst.env, &out, 120000);
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(
        png_equals_new_golden(emptied, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskregister/emptied_run.png"));
    EXPECT_FALSE(fs::exists(top + "/USER.1"));
    EXPECT_EQ(read_file(top + "/LOCATION.DEF"), "Statik=D:\\USER.2\n");
    EXPECT_EQ(out.find("kann nicht"), std::string::npos) << out;
    EXPECT_TRUE(fs::is_directory(top + "/USER.2/ROOT"));
}

} // namespace deskregister_run_test
