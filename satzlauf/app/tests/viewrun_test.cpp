// The viewer run in the process: the lists of the table set into the
// viewer's control and data files, the viewer or checker started on them
// (a stand-in that keeps copies of what it got), and the files gone after.
#include "app_test_util.h"

#include "druckhof/busybox.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"
#include "druckhof/viewrun.h"

#include "kvloutput/driver.h"
#include "kvloutput/viewer.h"

#include "viewer_test_util.h"

#include <sstream>

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class ViewRunTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        std::snprintf(KVL_EXEC_PATH, sizeof KVL_EXEC_PATH, "%s", (dir / "EXEC").c_str());
        std::filesystem::create_directory(dir / "got");
        // The stand-ins log their arguments and keep copies of the files.
        for (const char* program : {"Blattschau", "Blattprobe"})
            write_exec(dir / (std::string("EXEC/") + program),
                       std::string("#!/bin/sh\necho \"") + program + " $# $1\" >> " + dir / "got/log\n" +
                           "cp \"$1.CTR\" " + dir / "got/ctr\ncp \"$1.DAT\" " + dir / "got/dat\n");
        KVL_UNATTENDED_RUN = 1;
        Suppress_Busy_Box();
        Clear_Print_List_Table();
        viewer = add("Viewer", KVL_KIND_VIEWER, 1);
        viewer->width = 210, viewer->height = 297;
        viewer->settings.header_kind = KVL_HEADER_EMPTY;
        KVL_CURRENT_DEVICE = viewer;
    }
    void TearDown() override {
        Clear_Print_List_Table();
        KVL_EXEC_PATH[0] = 0;
        AppTest::TearDown();
    }
    void take_lists(const std::vector<std::string>& lists) {
        std::vector<const char*> names;
        for (const std::string& l : lists) names.push_back(l.c_str());
        Take_Job_List_Names(int(names.size()), names.data(), 0, nullptr);
    }
    std::vector<std::string> temp_files() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir / "TEMP")) out.push_back(e.path().filename());
        return out;
    }
    KVL_DEVICE* viewer = nullptr;
};

TEST_F(ViewRunTest, ListsBecomeTheViewersFiles) {
    std::string text = "#BOOKMARK\n16\n Kapitel\n#CONTENTS\n Stahltr\x84" "ger\n#SHOWTEXT\n";
    for (int i = 0; i < 12; ++i) text += " Zeile " + std::to_string(i) + "\n";
    text += "#END_OF_TEXT\n#NEWPAGE\n#BOOKMARK\n1\n Seite zwei\n#SHOWTEXT\n Noch eine Zeile\n#END_OF_TEXT\n"
            "#BOOKMARK\n17\n";
    write_file("L1.KVL", text);
    take_lists({"L1.KVL"});
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 1);
    EXPECT_EQ(KVL_VIEWER_FILE_MODE, 0);
    EXPECT_EQ(KVL_CURRENT_DRIVER, nullptr);

    // The viewer got its program path and the files' common name.
    const std::string base = dir / "TEMP/#KVL0000";
    EXPECT_EQ(read_file(dir / "got/log"), "Blattschau 1 " + base + "\n") << console_text();
    EXPECT_EQ(Viewer_Run_Base_Name(), base);
    EXPECT_TRUE(temp_files().empty()); // both files removed

    std::vector<std::string> lines = lines_of(read_file(dir / "got/ctr"));
    ASSERT_GE(lines.size(), 4u);
    std::istringstream geometry(lines[0]);
    std::string code;
    int w = 0, h = 0, l = -1, t = -1, r = -1, b = -1, d1 = -1, d2 = -1;
    geometry >> code >> w >> h >> l >> t >> r >> b >> d1 >> d2;
    EXPECT_EQ(code, "0:");
    EXPECT_GT(w, 2000);
    EXPECT_GT(h, 3000);
    EXPECT_EQ(d1, 0);
    EXPECT_EQ(d2, 0);
    // The data of each page starts where its index line says.
    std::vector<ViewerPage> pages;
    const std::string data = read_file(dir / "got/dat");
    ASSERT_TRUE(Decode_Viewer_Data(data, &pages));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].offset, 0);
    EXPECT_GE(Viewer_Ink_Rows(pages[0]), 12 * 10);
    EXPECT_GT(Viewer_Ink_Rows(pages[1]), 5);
    EXPECT_LT(Viewer_Ink_Rows(pages[1]), Viewer_Ink_Rows(pages[0]));
    // Lines wait for the content they come with; a page's index line is
    // written when the page goes out, after the lines of its content.
    const std::vector<std::string> want = {" 5:",
                                           "20:Kapitel",
                                           " 1:Stahltr\x84" "ger",
                                           " 3: 1 0",
                                           "22:Seite zwei",
                                           " 3: 2 " + std::to_string(pages[1].offset),
                                           "21:",
                                           " 4: End of Dokument"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), want);
    for (const ViewerRow& row : pages[0].rows) EXPECT_LE(row.bytes.size(), size_t(w + 7) / 8);
}

TEST_F(ViewRunTest, CheckerRunAndARunWithoutLists) {
    take_lists({});
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(1), 1);
    EXPECT_EQ(KVL_CHECKER_RUN, 0);
    EXPECT_EQ(read_file(dir / "got/log"), "Blattprobe 1 " + dir / "TEMP/#KVL0000" + "\n");
    std::vector<std::string> lines = lines_of(read_file(dir / "got/ctr"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 4), " 0: ");
    EXPECT_EQ(lines[1], " 4: End of Dokument");
    EXPECT_EQ(read_file(dir / "got/dat"), "");
}

TEST_F(ViewRunTest, PagesOutsideTheRangeAreNotIndexed) {
    std::string text;
    for (int p = 1; p <= 3; ++p) text += "#SHOWTEXT\n Seite " + std::to_string(p) + "\n#END_OF_TEXT\n#NEWPAGE\n";
    write_file("L.KVL", text);
    take_lists({"L.KVL"});
    viewer->settings.print_range = 2;
    std::snprintf(viewer->settings.page_ranges, sizeof viewer->settings.page_ranges, "2");
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 1);
    std::vector<std::string> lines = lines_of(read_file(dir / "got/ctr"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], " 5:");
    EXPECT_EQ(lines[2], " 3: 2 0");
    std::vector<ViewerPage> pages;
    ASSERT_TRUE(Decode_Viewer_Data(read_file(dir / "got/dat"), &pages));
    EXPECT_EQ(pages.size(), 1u);
}

TEST_F(ViewRunTest, FailuresAreToldAndStartNothing) {
    write_file("L.KVL", "#SHOWTEXT\n Text\n#END_OF_TEXT\n");
    take_lists({"L.KVL"});
    // The files cannot be made: TEMP is gone.
    std::filesystem::remove_all(dir / "TEMP");
    EXPECT_EQ(Make_Viewer_Files(0), 0);
    EXPECT_NE(console_text().find("Die für den Viewer erforderlichen Dateien können nicht erzeugt werden!"),
              std::string::npos)
        << console_text();
    EXPECT_FALSE(std::filesystem::exists(dir / "got/log"));
    // The viewer program is missing: said so, the files still go.
    std::filesystem::create_directory(dir / "TEMP");
    std::filesystem::remove(dir / "EXEC/Blattschau");
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 0);
    EXPECT_NE(console_text().find("Blattschau lässt sich nicht starten"), std::string::npos) << console_text();
    EXPECT_TRUE(temp_files().empty());
    // A number already taken is passed over.
    write_exec(dir / "EXEC/Blattschau", "#!/bin/sh\necho \"$1\" > " + dir / "got/log\n");
    write_file(dir / "TEMP/#KVL0000.CTR", "alt");
    ASSERT_TRUE(Select_Viewer_Driver());
    EXPECT_EQ(Make_Viewer_Files(0), 1);
    EXPECT_EQ(read_file(dir / "got/log"), dir / "TEMP/#KVL0001" + "\n");
    EXPECT_EQ(read_file(dir / "TEMP/#KVL0000.CTR"), "alt");
}

} // namespace
