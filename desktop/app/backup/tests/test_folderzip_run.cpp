// The desktop program headless on the demo installation with an event
// script, as a user exports a project folder: "Büro" occupied, the sample
// project "Neubau Lagerhalle" chosen, the sixth button of the tool bar
// shows "Projektordner zippen" (the picture), "ZIP-DATEI ERZEUGEN" leads to
// the file dialog (answered by TROVANSWER), and the zip holds the folder's
// description and tree; then "Ende" and " ja ".
#include "desk_run_util.h"
#include "desk_test_util.h"

#include "golden_png.h"
#include "script_run_util.h"

#include "plat/archive.h"

#include <algorithm>

namespace folderzip_run_test {

namespace fs = std::filesystem;

TEST(FolderZipRun, ChooserThenFileDialogPacksTheFolder) {
    TempDir dir("folderziprun");
    ASSERT_TRUE(dir.ok());
    DemoInstallation inst = Lay_Out_Desk_Run(dir.path());
    ASSERT_TRUE(inst.failure.empty()) << inst.failure;
    const std::string zip = dir / "lagerhalle.zip";
    inst.env.push_back("TROVANSWER=" + zip);
    // "Neubau Lagerhalle" stands at (180, 40) of the desk, whose area
    // begins at (2, 73); the sixth tool button at (192, 1) of the bar. The
    // sheet stands at (160, 40) below its title's room, its picture at
    // (7, 30) in it, the zip area at (11, 9)-(141, 40) of the picture.
    const std::string chooser = dir / "chooser.png";
    const std::string script = Script_Click("528 290") + "~2500 move 600 500\n" + Script_Click("205 150") +
                               Script_Click("212 22") + Script_Shot(chooser, "600 500") +
                               Script_Click("227 90") + "~1500 move 600 500\n" + Script_Click("516 22") +
                               Script_Click("565 425");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(),
                                           inst.env, &out, 120000);
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(
        png_equals_new_golden(chooser, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/folderzip/chooser_run.png"));
    // The zip: the description and the whole tree of the folder.
    const std::string root = inst.demo + "/TROV/USER.1/ROOT";
    std::vector<std::string> want{"AAAA.QVE", "AAAA/"};
    for (auto it = fs::recursive_directory_iterator(root + "/AAAA"); it != fs::recursive_directory_iterator(); ++it)
        want.push_back("AAAA/" + fs::relative(it->path(), root + "/AAAA").string() + (it->is_directory() ? "/" : ""));
    std::sort(want.begin(), want.end());
    std::vector<PLAT_ARCHIVE_ENTRY> entries;
    ASSERT_EQ(plat_archive_list(zip, entries), PLAT_ARCHIVE_OK) << out;
    std::vector<std::string> got;
    for (const PLAT_ARCHIVE_ENTRY& e : entries) got.push_back(e.path + (e.folder ? "/" : ""));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    EXPECT_FALSE(fs::exists(inst.demo + "/TROV/USER.1/LOCKFILE"));
}

} // namespace folderzip_run_test
