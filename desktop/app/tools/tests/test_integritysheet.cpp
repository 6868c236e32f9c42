// The integrity test's protocol sheet on the headless screen: the damaged
// fixture desk's protocol as reviewed (scrolled to its summary, OK active
// at the end), and the desk start-up that runs the test for a read-only
// ROOT index once, so that the folder reader does not run it again.
#include "sheet_answer_util.h"

#include "desk_test_util.h"

#include "desklist.h"
#include "start/desklock.h"
#include "start/deskstart.h"
#include "deskstate.h"
#include "integrity.h"
#include "integritysheet.h"
#include "start/messenger.h"

#include "plat/fsattr.h"
#include "qveviewarea.h"

#include <sys/stat.h>

#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;

const std::string FIXTURE_DESK = std::string(TROV_TEST_SOURCE_DIR) + "/../../../tests/fixtures/integrity/desk/USER.1";

class IntegritySheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(c_.ok() && home_.ok());
        // The desk start-up sets the desk's variables: kept for the tests after.
        for (const char* v : VARIABLES) {
            const char* value = QVEGetEnv(v);
            saved_[v] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        QVESetEnv("TROVDRIVES", ("C:=" + c_.path()).c_str(), 1);
        QVESetEnv("NAME", cp850("Büro          ").c_str(), 1);
        QVESetEnv("TROVUSERHOME", home_.path().c_str(), 1);
        QVESetEnv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        QVESetEnv("TROVNET", nullptr, 1);
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        saved_count_ = Program_Class_Count;
        // Entry 0 of a registry an earlier case loaded owns its lists: kept
        // aside and put back, so that they are neither lost nor freed twice.
        saved_entry_ = Program_Class_Table[0];
        Program_Class_Count = 1;
        Program_Class_Table[0] = PROGRAM_CLASS{};
        Program_Class_Table[0].class_no = 104;
        Integrity_Hooks = INTEGRITY_HOOKS{};
        Forget_Integrity_Runs();
        desk_messages().clear();
        Desk_Message_Sink = [](const char* const* lines, int n) {
            for (int i = 0; i < n; ++i)
                desk_messages().emplace_back(lines[i]);
        };
    }
    void TearDown() override {
        Stop_Chat_Receiver();
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        Release_Desk_Management_Lock();
        Desk_Start_Operations = DESK_START_OPERATIONS{};
        Integrity_Hooks = INTEGRITY_HOOKS{};
        Forget_Integrity_Runs();
        Desk_Message_Sink = nullptr;
        Program_Class_Count = saved_count_;
        Program_Class_Table[0] = saved_entry_;
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        for (const auto& [name, value] : saved_)
            QVESetEnv(name.c_str(), value ? value->c_str() : nullptr, 1);
        DeskSheetTest::TearDown();
    }
    static constexpr const char* VARIABLES[] = {"TROVDRIVES", "NAME", "TROVUSERHOME", "XDG_CONFIG_HOME", "TROVTOP",
                                                "TROVNET", "HOME", "ROOT", "TEMP", "DRAM", "WORK", "NODE",
                                                "HARD", "DRAW", "TMPNR"};
    TempDir c_{"integrityc"}, home_{"integrityhome"};
    std::map<std::string, std::optional<std::string>> saved_;
    int saved_count_ = 0;
    PROGRAM_CLASS saved_entry_{};
};

const std::string TITLE = CP850("Integritätstest");

// The protocol's beginning: taken once the sheet waits for OK, with the
// view scrolled to its top for the picture and back to its end after.
std::vector<uint32_t> g_top;
void look_at_top_then_answer() {
    const PROP_SHEET* s = PS_Current();
    const int view = Integrity_Protocol_View();
    if (s && s->activated && view >= 0 && g_top.empty() && g_sheet_polls >= 1) {
        Set_View_Area_Scroll_Position(view, 0.0, 0.0);
        Layout_Scrollable_View_Area(view);
        pxFlsh();
        g_top = SheetTest::grab(s->x1, s->y1 - 10, s->x2, s->y2);
        Set_View_Area_Scroll_Position(view, 0.0, 1.0);
        Layout_Scrollable_View_Area(view);
        pxFlsh();
    }
    answer_sheets();
}

// The damaged desk's run: the sheet keeps its place in the middle of the
// screen, the protocol stands scrolled to its summary, and OK (the only
// way out) is active once the test is done. Its beginning shows the
// headings, separators, progress marks and the cleared attributes.
TEST_F(IntegritySheet, ProtocolOfTheDamagedDeskLooksAsReviewed) {
    fs::copy(FIXTURE_DESK, c_ / "USER.1", fs::copy_options::recursive);
    for (const char* f : {"ROOT/#DESKTOP", "ROOT/ABCD.MSK"})
        ASSERT_EQ(0, chmod((c_ / "USER.1/" + std::string(f)).c_str(), 0444));
    std::snprintf(DESK.home, sizeof DESK.home, "C:\\USER.1");
    DESK.sheet_open = 1;
    Install_Integrity_Sheet();
    answer_with({{TITLE, 1, ""}});
    g_top.clear();
    g_sheet_probe = look_at_top_then_answer;

    Integrity_Test();

    ASSERT_EQ(titles(), std::vector<std::string>{TITLE});
    const SeenSheet& s = g_seen_sheets[0];
    EXPECT_EQ(s.x2 - s.x1 + 1, 450);
    EXPECT_EQ(s.y2 - s.y1 + 11, 350);
    EXPECT_TRUE(looks(TITLE, "integrity/protocol.png"));
    ASSERT_FALSE(g_top.empty());
    const std::string top = dir + "/protocol_top.png";
    ASSERT_EQ(0, plat_png_write(top.c_str(), g_top.data(), s.x2 - s.x1 + 1, s.y2 - s.y1 + 11, s.x2 - s.x1 + 1));
    EXPECT_TRUE(png_equals_new_golden(top, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/integrity/protocol_top.png"));
    EXPECT_EQ(Integrity_Protocol_View(), -1);
    EXPECT_EQ(Integrity_Counts.taken_back, 3);
}

// Desk start-up with a read-only ROOT index (the only desk, taken without
// the selection sheet): the test runs, the index is repaired and writable
// (no open folder is written over it first: none has been read yet), and
// an index made read-only again is not tested a second time in the run.
TEST_F(IntegritySheet, ReadOnlyRootIndexAtStartUpRunsTheTestOnce) {
    const std::string top = c_ / "TROV";
    fs::create_directories(top);
    fs::copy(FIXTURE_DESK, top + "/USER.1", fs::copy_options::recursive);
    write_file(top + "/LOCATION.DEF", cp850("Büro=C:\\TROV\\USER.1\n"));
    QVESetEnv("TROVTOP", top.c_str(), 1);
    const std::string index = top + "/USER.1/ROOT/#DESKTOP";
    ASSERT_EQ(0, chmod(index.c_str(), 0444));
    Desk_Start_Operations = DESK_START_OPERATIONS{};
    Install_Integrity_Operations();
    Integrity_Hooks.space_ok = [](const char*) { return 1; };
    answer_with({{TITLE, 1, ""}});
    DESK.startup_mode = 1;

    Select_Desk();

    EXPECT_EQ(titles(), std::vector<std::string>{TITLE});
    unsigned attrib = 0;
    ASSERT_EQ(0, plat_fs_get_attrib(index.c_str(), &attrib));
    EXPECT_FALSE(attrib & PLAT_ATTR_READONLY);
    EXPECT_EQ(read_file(index), read_file(std::string(TROV_TEST_SOURCE_DIR) +
                                          "/../../../tests/fixtures/integrity/expected/USER.1/ROOT/#DESKTOP"));

    // Read-only again: neither the folder reader nor the next start-up
    // of the same desk tests it once more in this run.
    ASSERT_EQ(0, chmod(index.c_str(), 0444));
    answer_with({{TITLE, 1, ""}});
    EXPECT_EQ(0, Check_Index_Read_Only("#DESKTOP"));
    Desk_Start_Operations.integrity_test("C:\\TROV\\USER.1");
    EXPECT_TRUE(g_seen_sheets.empty());
    Release_Desk_Lock(0);
}

} // namespace
