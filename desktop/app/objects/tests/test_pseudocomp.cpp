// Pseudo-components and print-list links on a folder of the test's own:
// the menus' texts, the title sheet's trim, the link's folder ("C:\"
// without a .PTH), opening the folder through a stand-in opener first on
// PATH (the folder as one argument; nothing for a missing folder), the
// notes through a stand-in Blattwerk, a print list through a stand-in
// print manager, and the folder choice of the file-dialog helper.
#include "desk_test_util.h"
#include "sheet_answer_util.h"
#include "sheet_test_util.h"

#include "deskview.h"
#include "pseudocomp.h"

#include "plat/clock.h"
#include "plat/env.h"
#include "plat/path.h"
#include "qveenv.h"
#include "qvemenu.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pseudocomp_test {

namespace fs = std::filesystem;

// Waits (bounded) until the file exists and is not empty.
bool appeared(const std::string& file) {
    const uint64_t until = plat_clock_ms() + 10000;
    while (plat_clock_ms() < until) {
        std::error_code ec;
        if (fs::exists(file) && fs::file_size(file, ec) > 0) {
            usleep(50000); // the writer's last line
            return true;
        }
        usleep(10000);
    }
    return false;
}

// A stand-in program: writes its arguments, one a line, into `log`.
void stand_in(const std::string& path, const std::string& log) {
    write_file(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + log + ".tmp\"\nmv \"" + log +
                         ".tmp\" \"" + log + "\"\n");
    chmod(path.c_str(), 0755);
}

class PseudoComp : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dir_.ok());
        folder_ = dir_ / "ROOT";
        fs::create_directories(folder_);
        fs::create_directories(dir_ / "EXEC");
        fs::create_directories(dir_ / "TEMP");
        fs::create_directories(dir_ / "bin");
        ASSERT_EQ(0, chdir(folder_.c_str()));
        QVESetEnv("EXEC", (dir_ / "EXEC").c_str(), 1);
        QVESetEnv("TEMP", (dir_ / "TEMP").c_str(), 1);
        QVESetEnv("HOME", dir_.path().c_str(), 1);
        plat_env_get("PATH", old_path_);
        plat_env_set("PATH", ((dir_ / "bin") + ":" + old_path_).c_str());
        DESKV = DESK_VIEW{};
        DESKV.left = 2, DESKV.top = 73, DESKV.right = 860, DESKV.bottom = 700;
        std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "Desk \x1a Halle West ");
        o_ = DESKTOP_OBJECT{};
        std::snprintf(o_.name, sizeof o_.name, "ABCD");
        std::snprintf(o_.display_name, sizeof o_.display_name, "Ordner");
        o_.kind = 1, o_.sub = 1, o_.width = o_.height = 64;
        Active_Desk_Object = &o_;
        Pseudo_Hooks = PSEUDO_HOOKS{};
    }
    void TearDown() override {
        Active_Desk_Object = nullptr;
        plat_env_set("PATH", old_path_.c_str());
        QVESetEnv("EXEC", nullptr, 1);
        QVESetEnv("TEMP", nullptr, 1);
        DESKV = DESK_VIEW{};
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }
    TempDir dir_{"pseudocomp"};
    std::string folder_, old_path_;
    DESKTOP_OBJECT o_;
};

TEST_F(PseudoComp, Menus) {
    auto texts = [](int which) {
        std::vector<std::string> t;
        QVE_MENUE* m = Pseudo_Menu(which);
        for (int i = 0; i < m->n; ++i) t.push_back(m->items[i].text);
        return t;
    };
    EXPECT_EQ(texts(3), (std::vector<std::string>{"Bezeichnung", "Notizen bearbeiten", "Notizen l\x94schen"}));
    EXPECT_EQ(texts(2), (std::vector<std::string>{"Bezeichnung", "bearbeiten", "l\x94schen"}));
    EXPECT_EQ(texts(4), (std::vector<std::string>{"Name + Verweis", "Ordner \x94\x66\x66nen", "Link l\x94schen"}));
    EXPECT_EQ(texts(0).size(), 4u);
    EXPECT_EQ(Pseudo_Menu(0)->reserved[0], 16);
    EXPECT_EQ(Pseudo_Menu(2)->reserved[0], 14);
    for (int c : {0, 1, 2}) EXPECT_EQ(Is_Pseudo_Class(c), 1);
    for (int c : {-1, 3, 902}) EXPECT_EQ(Is_Pseudo_Class(c), 0);
    EXPECT_STREQ(Pseudo_Symbol_File(&o_), "#LINK.MSK");
    o_.sub = 902;
    EXPECT_EQ(Pseudo_Symbol_File(&o_), nullptr);
}

TEST_F(PseudoComp, TitleAndLink) {
    Apply_Object_Title("   Halle Nord   ");
    EXPECT_STREQ(o_.display_name, "Halle Nord");
    EXPECT_NE(read_file(folder_ + "/ABCD.QVE").find("\xae" "Halle Nord\xaf"), std::string::npos);
    char path[261];
    Read_Link_Folder(&o_, path, sizeof path);
    EXPECT_STREQ(path, "C:\\");
    Apply_Link_Folder(" Pl\x84ne ", "  /srv/plaene/halle   ");
    EXPECT_EQ(read_file(folder_ + "/ABCD.PTH"), "/srv/plaene/halle");
    Read_Link_Folder(&o_, path, sizeof path);
    EXPECT_STREQ(path, "/srv/plaene/halle");
    // The sheets run and close (cancelled: nothing written).
    answer_with({{"Name und Verweis", 2, ""}});
    Edit_Pseudo_Component();
    EXPECT_EQ(Active_Desk_Object, nullptr);
    EXPECT_EQ(read_file(folder_ + "/ABCD.PTH"), "/srv/plaene/halle");
    o_.sub = 2;
    Active_Desk_Object = &o_;
    answer_with({{"Bezeichnung", 1, ""}});
    Edit_Pseudo_Component();
    EXPECT_STREQ(o_.display_name, "Pl\x84ne");
}

TEST_F(PseudoComp, OpenFolderAndNotes) {
    const std::string log = dir_ / "opened.log";
    stand_in(dir_ / "bin/xdg-open", log);
    // A missing folder: nothing opened, the result still 1.
    write_file(folder_ + "/ABCD.PTH", (dir_ / "GIBTS NICHT"));
    EXPECT_EQ(Open_Pseudo_Component(), 1);
    fs::remove(folder_ + "/ABCD.PTH");
    EXPECT_EQ(Open_Pseudo_Component(), 1);
    // An existing folder with a blank and a semicolon: one argument.
    const std::string target = dir_ / "Pl ne; rm -rf x";
    fs::create_directories(target);
    write_file(folder_ + "/ABCD.PTH", target);
    EXPECT_EQ(Open_Pseudo_Component(), 1);
    ASSERT_TRUE(appeared(log));
    EXPECT_EQ(read_file(log), target + "\n");
    // Notes: Blattwerk with the program path, the notes file and the name.
    const std::string notes_log = dir_ / "notes.log";
    stand_in(dir_ / "EXEC/Blattwerk.EXE", notes_log);
    o_.sub = 2;
    std::snprintf(o_.display_name, sizeof o_.display_name, "Meine Notizen");
    EXPECT_EQ(Open_Pseudo_Component(), 1);
    ASSERT_TRUE(appeared(notes_log));
    EXPECT_EQ(read_file(notes_log), "ABCD.TXB\nMeine Notizen\n");
}

// A print list without prog.def: the folder's object text first, four
// empty texts, in the job the stand-in print manager receives.
TEST_F(PseudoComp, PrintList) {
    const std::string job_copy = dir_ / "job.txt";
    // Like the print manager, it takes the job file away.
    write_file(dir_ / "EXEC/Druckhof", "#!/bin/sh\nmv \"$1\" \"" + job_copy + "\"\n");
    chmod((dir_ / "EXEC/Druckhof").c_str(), 0755);
    write_file(folder_ + "/ABCD.kvl", "#KVL\n");
    o_.kind = 7, o_.sub = 0;
    std::snprintf(o_.display_name, sizeof o_.display_name, "Liste");
    Show_Print_List();
    ASSERT_TRUE(fs::exists(job_copy));
    const std::string job = read_file(job_copy);
    EXPECT_NE(job.find("Halle West"), std::string::npos) << job;
    EXPECT_NE(job.find("ABCD.kvl"), std::string::npos) << job;
    // With prog.def its first line is the first text.
    write_file(folder_ + "/ABCDprog.def", "Projekt 7\nZeile 2\n");
    fs::remove(job_copy);
    Show_Print_List();
    ASSERT_TRUE(fs::exists(job_copy));
    const std::string job2 = read_file(job_copy);
    EXPECT_NE(job2.find("Projekt 7"), std::string::npos) << job2;
    EXPECT_EQ(job2.find("Halle West"), std::string::npos) << job2;
}

// The folder choice answered by the helper on the headless display.
#ifdef TROV_BIN_DIR
TEST_F(PseudoComp, BrowseFolder) {
    plat_env_set("PATH", (std::string(TROV_BIN_DIR) + ":" + old_path_).c_str());
    char path[261] = "";
    plat_env_set("TROVANSWER", folder_.c_str());
    EXPECT_EQ(Browse_Folder("Verzeichnis", path, sizeof path), 1);
    EXPECT_EQ(plat_native(path), folder_);
    // A file or a missing folder is no folder: cancelled.
    write_file(dir_ / "DATEI.TXT", "x");
    plat_env_set("TROVANSWER", (dir_ / "DATEI.TXT").c_str());
    EXPECT_EQ(Browse_Folder("Verzeichnis", path, sizeof path), 0);
    plat_env_set("TROVANSWER", "Abbrechen");
    EXPECT_EQ(Browse_Folder("Verzeichnis", path, sizeof path), 0);
    plat_env_unset("TROVANSWER");
}
#endif

} // namespace pseudocomp_test
