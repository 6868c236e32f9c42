// The OS warning: which programs it lists for a system kind (a missing
// #OSTEST is 6, 0xFFFF never, the built-in entries never), the sheet for
// "#OSTEST 1" on this system, its tick box stored in OSMismatchMessage,
// and no sheet once it is stored or when nothing is to be listed.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "oswarning.h"
#include "progreg.h"

#include "qveenv.h"
#include "qvereg.h"
#include "qvesysinfo.h"

namespace oswarning_test {

std::string os_def(const std::string& ostest, const std::string& name) {
    return ostest + "#SERVICE\n«" + name + "»\n«X.MSK»\n«*»\n«Neu»\n1\nDAT «Daten» { *.DAT }\n-\n";
}

class OsWarning : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(dir_.ok());
        const char* exec = QVEGetEnv("EXEC");
        saved_exec_ = exec ? std::optional<std::string>(exec) : std::nullopt;
        QVESetEnv("EXEC", (dir_ / "EXEC").c_str(), 1);
        Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
        Program_Registry_Hooks.help_file = [](const char*) {};
        QVE_OS_INFO os{};
        QVEOSInfo(&os);
        kind_ = os.kind;
        title_ = os.name ? os.name : "";
    }
    void TearDown() override {
        QVESetEnv("EXEC", saved_exec_ ? saved_exec_->c_str() : nullptr, 1);
        Program_Registry_Hooks = PROGRAM_REGISTRY_HOOKS{};
        DeskSheetTest::TearDown();
    }
    void def(const std::string& folder, const std::string& file, const std::string& text) {
        write_file(dir_ / ("EXEC/" + folder + "/" + file), cp850(text));
    }
    static std::vector<int> listed(int kind) {
        int out[PROGRAM_CLASS_MAX];
        const int n = OS_Incompatible_Entries(kind, out, PROGRAM_CLASS_MAX);
        std::vector<int> classes;
        for (int i = 0; i < n; ++i) classes.push_back(Program_Class_Table[out[i]].class_no);
        return classes;
    }
    TempDir dir_{"oswarning"};
    std::optional<std::string> saved_exec_;
    int kind_ = 0;
    std::string title_;
};

// The masks against a kind: 6 without #OSTEST, 0xFFFF listed never, the
// built-in entries 0 and 1 never (entry 0 has mask 6).
TEST_F(OsWarning, TheMasksDecideWhichProgramsAreListed) {
    def("A", "APP0101.DEF", os_def("#OSTEST\n1\n", "Nur alt"));
    def("B", "APP0102.DEF", os_def("", "Ohne Angabe"));
    def("C", "APP0103.DEF", os_def("#OSTEST\nffff\n", "Alle"));
    def("D", "APP0104.DEF", os_def("#OSTEST\n0c\n", "Neu"));
    Load_Program_Registry();
    EXPECT_EQ(6, Find_Program_Class(102)->os_mask);
    struct Case {
        int kind;
        std::vector<int> classes;
    } cases[] = {
        {QVE_OS_KIND_CURRENT, {101, 102}},
        {QVE_OS_KIND_9X, {101, 104}},
        {QVE_OS_KIND_OLD, {102, 104}},
        {QVE_OS_KIND_UNKNOWN, {101, 102, 104}}, // 0xFFFF stands for every system
    };
    for (const Case& c : cases) EXPECT_EQ(listed(c.kind), c.classes) << c.kind;
}

// "#OSTEST 1" on this system: the sheet titled with its name lists the
// program; the tick stores "0" and the next start shows nothing, even with
// a further incompatible program.
TEST_F(OsWarning, TheSheetListsTheProgramUntilTheBoxIsTicked) {
    ASSERT_EQ(kind_ & 1, 0) << "the running system must not be of kind 1";
    def("A", "APP0101.DEF", os_def("#NAME\n«Altprogramm»\n#OSTEST\n1\n", "Altklasse"));
    def("B", "APP0102.DEF", os_def("#OSTEST\nffff\n", "Alle"));
    Load_Program_Registry();
    // The tick box below the one row (view area at 6, 30 of the sheet), then
    // the sheet closed.
    answer_with({{title_, 10, "", 6 + 24, 21 + 124}, {title_, 0, "Escape"}});
    Check_OS_Compatibility();
    EXPECT_EQ(titles(), (std::vector<std::string>{title_}));
    ASSERT_FALSE(g_seen_sheets.empty());
    // Below the title bar (the title is this machine's system name).
    const SeenSheet& s = g_seen_sheets.front();
    const int w = s.x2 - s.x1 + 1, h = s.y2 - s.y1 + 11, top = 29;
    const std::string shot = dir + "/sheet.png";
    ASSERT_EQ(0, plat_png_write(shot.c_str(), s.pixels.data() + top * w, w, h - top, w));
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/oswarning/sheet.png"));
    char stored[20] = "";
    EXPECT_EQ(1, QVEGetUserString("OSMismatchMessage", stored, sizeof stored));
    EXPECT_STREQ("0", stored);

    def("C", "APP0103.DEF", os_def("#OSTEST\n1\n", "Noch eine"));
    Load_Program_Registry();
    answer_with({});
    Check_OS_Compatibility();
    EXPECT_TRUE(g_seen_sheets.empty());
}

// Closed without the tick: nothing stored, the sheet comes again; nothing
// incompatible: no sheet.
TEST_F(OsWarning, WithoutTheTickItComesAgainAndWithoutProgramsNever) {
    def("A", "APP0101.DEF", os_def("#OSTEST\n1\n", "Altklasse"));
    Load_Program_Registry();
    answer_with({{title_, 0, "Escape"}});
    Check_OS_Compatibility();
    EXPECT_EQ(titles().size(), 1u);
    char stored[20] = "";
    EXPECT_EQ(0, QVEGetUserString("OSMismatchMessage", stored, sizeof stored));

    def("A", "APP0101.DEF", os_def("#OSTEST\nffff\n", "Altklasse"));
    Load_Program_Registry();
    answer_with({});
    Check_OS_Compatibility();
    EXPECT_TRUE(g_seen_sheets.empty());
}

} // namespace oswarning_test
