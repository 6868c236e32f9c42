// Removing an installed program: only its FILELIST.DEF targets inside DATA
// and DRAM and its folder go (an <OTHER> line and a "..\" target left
// alone); two entries of one program give one list row and both class
// names in the warning; afterwards the registry, the open drawer and
// apps.lst lack it. Logos: a medium without DESCRIPT asks again.
#include "desk_test_util.h"
#include "sheet_answer_util.h"
#include "sheet_test_util.h"

#include "deskmsg.h"
#include "deskview.h"
#include "drawer.h"
#include "installtool.h"
#include "progreg.h"

#include "qveenv.h"

#include <unistd.h>

namespace installtool_test {

namespace fs = std::filesystem;

std::vector<std::string> g_warning;
int g_answer = 1;

class InstallTool : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dir_.ok());
        exec_ = dir_ / "EXEC", data_ = dir_ / "DATA", dram_ = dir_ / "USER.1/RAM";
        for (const std::string& d : {exec_, data_, dram_, std::string(dir_ / "TEMP")}) fs::create_directories(d);
        write_file(data_ + "/X.MSK", "0\n");
        QVESetEnv("EXEC", exec_.c_str(), 1);
        QVESetEnv("DATA", data_.c_str(), 1);
        QVESetEnv("DRAM", dram_.c_str(), 1);
        QVESetEnv("TEMP", (dir_ / "TEMP").c_str(), 1);
        Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
        Program_Registry_Hooks.help_file = [](const char*) {};
        Install_Drawer_Reading();
        clear_desk_view();
        Install_Tool_Hooks.question = [](const std::vector<std::string>& lines) {
            g_warning = lines;
            return g_answer;
        };
        Install_Tool_Hooks.wait = [](int) {};
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        ASSERT_EQ(chdir(data_.c_str()), 0);
    }
    void TearDown() override {
        clear_desk_view();
        DESKV.drawer_open = 0;
        Free_Program_Tools();
        Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
        Install_Tool_Hooks = INSTALL_TOOL_HOOKS{};
        Desk_Message_Sink = nullptr;
        Program_Class_Count = 0;
        for (const char* v : {"EXEC", "DATA", "DRAM", "TEMP"}) QVESetEnv(v, nullptr, 1);
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }
    void def(const std::string& folder, const std::string& file, const std::string& text) {
        write_file(exec_ + "/" + folder + "/" + file, cp850(text));
    }
    std::vector<int> classes() const {
        std::vector<int> v;
        for (int i = 1; i < Program_Class_Count; ++i)
            if (Program_Class_Table[i].class_no > 2) v.push_back(Program_Class_Table[i].class_no);
        return v;
    }
    TempDir dir_{"installtool"};
    std::string exec_, data_, dram_;
};

TEST_F(InstallTool, RemoveProgram) {
    // STUETZE: two classes and a drawer tool; TRAEGER stays.
    def("STUETZE", "APP0007.DEF", simple_def("", "Stütze", "#DRAWER\n0 10 20 STTOOL «Stütze|C:STUETZE»\n"));
    def("STUETZE", "APP0008.DEF", simple_def("", "Stützenfuß"));
    def("TRAEGER", "APP0009.DEF", simple_def("", "Träger"));
    write_file(exec_ + "/STUETZE/FILELIST.DEF",
               "<DATA>\\STUETZE.TXT\r\n<DRAM>\\STUETZE.CFG\n<OTHER>\\KEEP.TXT\n<DATA>\\..\\OUTSIDE.TXT\n"
               "<DATA>\\FEHLT.TXT\n");
    write_file(data_ + "/STUETZE.TXT", "x");
    write_file(data_ + "/KEEP.TXT", "x");
    write_file(data_ + "/ANDERE.TXT", "x");
    write_file(dram_ + "/STUETZE.CFG", "x");
    write_file(dir_ / "OUTSIDE.TXT", "x");
    Load_Program_Registry();
    ASSERT_EQ(classes(), (std::vector<int>{7, 8, 9}));

    const std::vector<INSTALL_PROGRAM_ROW> rows = Installation_Program_List();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "STUETZE ");
    EXPECT_EQ(rows[0].folder, "STUETZE");

    // The open drawer holds the program's tool.
    DESKV.drawer_open = 1;
    Read_Drawer();
    write_file(dram_ + "/DRAWER.DEF", "");
    Read_Drawer();
    ASSERT_NE(DESKV.head, nullptr);
    EXPECT_STREQ(DESKV.head->name, "STTOOL");

    // "Nein": nothing happens.
    g_answer = 0;
    EXPECT_EQ(Remove_Installed_Program(rows[0]), 0);
    EXPECT_TRUE(fs::exists(exec_ + "/STUETZE"));
    ASSERT_GE(g_warning.size(), 7u);
    EXPECT_EQ(g_warning[0], cp850("Wenn Sie das ausgewählte Programm STUETZE"));
    EXPECT_EQ(g_warning[4], cp850("Stütze"));
    EXPECT_EQ(g_warning[5], cp850("Stützenfuß"));
    EXPECT_EQ(g_warning.back(), "Wollen Sie das wirklich?");

    g_answer = 1;
    EXPECT_EQ(Remove_Installed_Program(rows[0]), 1);
    EXPECT_FALSE(fs::exists(exec_ + "/STUETZE"));
    EXPECT_FALSE(fs::exists(data_ + "/STUETZE.TXT"));
    EXPECT_FALSE(fs::exists(dram_ + "/STUETZE.CFG"));
    EXPECT_TRUE(fs::exists(data_ + "/KEEP.TXT"));
    EXPECT_TRUE(fs::exists(data_ + "/ANDERE.TXT"));
    EXPECT_TRUE(fs::exists(dir_ / "OUTSIDE.TXT"));
    EXPECT_TRUE(fs::exists(exec_ + "/TRAEGER/APP0009.DEF"));
    EXPECT_EQ(classes(), (std::vector<int>{9}));
    EXPECT_EQ(DESKV.head, nullptr);
    EXPECT_EQ(Program_Tool_List, nullptr);
    EXPECT_EQ(read_file(dir_ / "TEMP/apps.lst"), "   9   0");
    // Closing the drawer writes it without the tool.
    Write_Drawer();
    EXPECT_EQ(read_file(dram_ + "/DRAWER.DEF"), "");
}

// What the user sees of a removal: the warning titled "WARNUNG!" (" ja "
// first), then, while the program goes, the sheet "Bitte warten" with its
// name and "wird aus QVE entfernt!", which stands through the pause after
// the work and is gone afterwards. "nein" leaves everything.
std::vector<std::string> g_paused;
int g_pause_ms = 0;
bool g_gone_at_pause = false;
std::string g_pause_shot;
std::string g_exec_folder;

TEST_F(InstallTool, RemovalWarningAndWaitSheet) {
    def("STUETZE", "APP0007.DEF", simple_def("", "Stütze"));
    def("TRAEGER", "APP0009.DEF", simple_def("", "Träger"));
    Load_Program_Registry();
    const std::vector<INSTALL_PROGRAM_ROW> rows = Installation_Program_List();
    ASSERT_EQ(rows.size(), 2u);
    Install_Tool_Hooks.question = nullptr;
    g_exec_folder = exec_ + "/STUETZE";
    g_pause_shot = dir_ / "bitte_warten.png";
    Install_Tool_Hooks.wait = [](int ms) {
        g_pause_ms += ms;
        const PROP_SHEET* s = PS_Current();
        ASSERT_NE(s, nullptr);
        g_paused.push_back(s->title);
        g_gone_at_pause = !fs::exists(g_exec_folder);
        const std::vector<uint32_t> px = SheetTest::grab(s->x1, s->y1 - 10, s->x2, s->y2);
        const int w = s->x2 - s->x1 + 1, h = s->y2 - s->y1 + 11;
        ASSERT_EQ(plat_png_write(g_pause_shot.c_str(), px.data(), w, h, w), 0);
    };

    answer_with({{"WARNUNG!", 2, ""}});
    EXPECT_EQ(Remove_Installed_Program(rows[0]), 0);
    EXPECT_EQ(titles(), std::vector<std::string>{"WARNUNG!"});
    EXPECT_TRUE(fs::exists(g_exec_folder));
    EXPECT_TRUE(g_paused.empty());

    answer_with({{"WARNUNG!", 1, ""}});
    EXPECT_EQ(Remove_Installed_Program(rows[0]), 1);
    EXPECT_TRUE(looks("WARNUNG!", "installtool/warnung.png"));
    EXPECT_EQ(g_paused, std::vector<std::string>{"Bitte warten"});
    EXPECT_EQ(g_pause_ms, 1000);
    EXPECT_TRUE(g_gone_at_pause);
    EXPECT_TRUE(png_equals_new_golden(g_pause_shot,
                                      std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/installtool/bitte_warten.png"));
    EXPECT_EQ(PS_Level, -1);
    EXPECT_FALSE(fs::exists(g_exec_folder));
}

// Folder names that would reach EXEC itself or beyond are refused.
TEST_F(InstallTool, RefusedFolders) {
    write_file(exec_ + "/KEEP", "x");
    for (const char* f : {"", " ", ".", "..", "..\\DATA", "A/B"})
        EXPECT_EQ(Remove_Program_Files(f), 0) << "[" << f << "]";
    EXPECT_TRUE(fs::exists(exec_ + "/KEEP"));
    EXPECT_TRUE(fs::exists(data_ + "/X.MSK"));
    // A missing FILELIST.DEF: the folder goes all the same.
    write_file(exec_ + "/OHNE/APP.EXE", "x");
    EXPECT_EQ(Remove_Program_Files("OHNE"), 1);
    EXPECT_FALSE(fs::exists(exec_ + "/OHNE"));
}

} // namespace installtool_test
