// The name sheets on a project folder of the test's own: what a confirm
// writes (display names without trailing blanks, the history line of a
// changed name, .TIT, #LAYOUT, the description), the size limits, the
// identification caption, the problem class change, and the sheets run
// with scripted input.
#include "desk_test_util.h"
#include "sheet_answer_util.h"
#include "sheet_test_util.h"

#include "deskhist.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "deskstate.h"
#include "deskview.h"
#include "namesheets.h"

#include "qvepx.h"

#include <unistd.h>

namespace namesheets_test {

namespace fs = std::filesystem;

int g_offered = -2;   // the class the choice was offered with
int g_class_answer;   // what the choice answers

class NameSheets : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(desk_.ok());
        root_ = desk_ / "USER.3";
        fs::create_directories(root_ + "/ABCF");
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", root_.c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s", root_.c_str());
        clear_desk_view();
        Compute_Desk_Geometry();
        Reset_Folder_Path();
        Active_Desk_Object = nullptr;
        Name_Sheet_Hooks = NAME_SHEET_HOOKS{};
        History_Clock = [] { return int64_t(1583053500); };
        ASSERT_EQ(chdir(root_.c_str()), 0);
        write_file(root_ + "/#DESKTOP", cp850("1 7 0003 0002 0004 10 10 17 ABCD «Träger»\n"
                                              "2 3 0000 0000 0000 200 10 18 ABCF «Halle»\n"));
        Read_Desktop_Index();
    }
    void TearDown() override {
        clear_desk_view();
        Name_Sheet_Hooks = NAME_SHEET_HOOKS{};
        History_Clock = nullptr;
        DESK = DESK_STATE{};
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }
    DESKTOP_OBJECT* listed(const char* name) {
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->name, name) == 0) return o;
        return nullptr;
    }
    TempDir desk_{"namesheets"};
    std::string root_;
};

TEST_F(NameSheets, ComponentNames) {
    DESKTOP_OBJECT* o = listed("ABCD");
    ASSERT_NE(o, nullptr);
    // The same name (with trailing blanks): no history line.
    Active_Desk_Object = o;
    Apply_Component_Names(cp850("Träger    ").c_str(), "Zusatz", "Zeile 2", "", "Zeile 4");
    EXPECT_STREQ(o->display_name, cp850("Träger").c_str());
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.HIS"));
    EXPECT_EQ(read_file(root_ + "/ABCD.TIT"), "Zusatz\nZeile 2\n\nZeile 4\n");
    EXPECT_NE(read_file(root_ + "/ABCD.QVE").find(cp850("ABCD «Träger»")), std::string::npos);
    // A new name: the history line, the description.
    Apply_Component_Names("  Halle Nord  ", "", "", "", "");
    EXPECT_STREQ(o->display_name, "  Halle Nord");
    EXPECT_EQ(read_file(root_ + "/ABCD.HIS"),
              cp850("So 01.03.2020 (09:05) - Name 'Träger' in '  Halle Nord' geändert\n"));
    EXPECT_NE(read_file(root_ + "/ABCD.QVE").find(cp850("«  Halle Nord»")), std::string::npos);
}

TEST_F(NameSheets, CaptionAndLimits) {
    char caption[96];
    Component_Id_Caption(listed("ABCD"), caption, sizeof caption);
    EXPECT_STREQ(caption, "Bauteilkennung:   ABCD   ID=17.3");
    struct { int unit; double w, h, want_w, want_h; } cases[] = {
        {1, 800, 300, 500, 300}, {0, 800, 300, 800, 300}, {0, 40000, 32001, 32000, 32000}, {1, 500, 501, 500, 500}};
    for (auto& c : cases) {
        double w = c.w, h = c.h;
        Clamp_Project_Size(c.unit, &w, &h);
        EXPECT_EQ(w, c.want_w);
        EXPECT_EQ(h, c.want_h);
    }
}

TEST_F(NameSheets, ProjectProperties) {
    DESKTOP_OBJECT* o = listed("ABCF");
    Active_Desk_Object = o;
    Apply_Project_Properties("Halle 2   ", 5, 800.7, 300.2, 1);
    EXPECT_STREQ(o->display_name, "Halle 2");
    EXPECT_EQ(o->sub, 5);
    EXPECT_EQ(read_file(root_ + "/ABCF/#LAYOUT"), " 500 300 1");
    EXPECT_NE(read_file(root_ + "/ABCF.QVE").find("2 5 "), std::string::npos);
    Apply_Project_Properties("Halle 2", 4, 1200.9, 700, 0);
    EXPECT_EQ(read_file(root_ + "/ABCF/#LAYOUT"), " 1200 700 0");
}

TEST_F(NameSheets, ProblemClass) {
    DESKTOP_OBJECT* o = listed("ABCD");
    PROGRAM_CLASS cls{};
    cls.class_no = 7;
    o->class_entry = &cls;
    g_class_answer = 7;
    Name_Sheet_Hooks.choose_problem_class = [](int current) { return g_offered = current, g_class_answer; };
    // The same class changes nothing and writes nothing.
    Active_Desk_Object = o;
    Change_Problem_Class();
    EXPECT_EQ(g_offered, 7);
    EXPECT_EQ(o->sub, 7);
    EXPECT_EQ(o->changed_mask, 3);
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.QVE"));
    EXPECT_EQ(Active_Desk_Object, nullptr);
    // Cancelled: the same.
    g_class_answer = -1;
    Active_Desk_Object = o;
    Change_Problem_Class();
    EXPECT_EQ(o->sub, 7);
    // Another class (nothing compressed): masks and state cleared.
    o->compressed_mask = 0;
    g_class_answer = 12;
    Active_Desk_Object = o;
    Change_Problem_Class();
    EXPECT_EQ(o->sub, 12);
    EXPECT_EQ(o->changed_mask, 0);
    EXPECT_EQ(o->state, 0);
    EXPECT_NE(read_file(root_ + "/ABCD.QVE").find("1 12 0000 0000 0000"), std::string::npos);
    // Without a bound class the choice starts from 0.
    o->class_entry = nullptr;
    Active_Desk_Object = o;
    g_class_answer = -1;
    Change_Problem_Class();
    EXPECT_EQ(g_offered, 0);
}

// The sheets run: the project sheet cancelled with Escape changes nothing;
// the component sheet confirmed unchanged writes
// its title file and no history line.
TEST_F(NameSheets, SheetsRun) {
    DESKTOP_OBJECT* f = listed("ABCF");
    Active_Desk_Object = f;
    answer_with({{"Projekteigenschaften", 13, ""}});
    Project_Properties_Sheet();
    EXPECT_FALSE(fs::exists(root_ + "/ABCF/#LAYOUT"));
    EXPECT_STREQ(f->display_name, "Halle");
    EXPECT_EQ(Active_Desk_Object, nullptr);
    EXPECT_EQ(PS_Level, -1);

    DESKTOP_OBJECT* o = listed("ABCD");
    Active_Desk_Object = o;
    // Lines shorter than the fields: each keeps its place.
    write_file(root_ + "/ABCD.TIT", cp850("Zusatz\n\nTräger\r\n"));
    answer_with({{"Name und Bezeichnung", 2, ""}});
    Component_Name_Sheet(0);
    EXPECT_EQ(PS_Level, -1);
    EXPECT_EQ(Active_Desk_Object, nullptr);
    // Confirmed unchanged: the name stays, no history, the title file
    // written with the fields' texts, a line each.
    EXPECT_STREQ(o->display_name, cp850("Träger").c_str());
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.HIS"));
    EXPECT_EQ(read_file(root_ + "/ABCD.TIT"), cp850("Zusatz\n\nTräger\n\n"));
    // Their looks: the five folder colours (the white one shaded), the
    // identification caption and the description lines.
    EXPECT_TRUE(looks("Name und Bezeichnung", "namesheets/component.png"));
    // A white folder in the desk's colours (black, white, medium grey):
    // its entry shaded, so that it shows on the sheet.
    pxSCR(0, 0, 0, 0);
    pxSCR(1, 255, 255, 255);
    pxSCR(18, 128, 128, 128);
    f->sub = 1;
    Active_Desk_Object = f;
    answer_with({{"Projekteigenschaften", 13, ""}});
    Project_Properties_Sheet();
    EXPECT_TRUE(looks("Projekteigenschaften", "namesheets/project.png"));
    // With the template button: its picture in the top right corner.
    Active_Desk_Object = o;
    answer_with({{"Name und Bezeichnung", 1, ""}});
    Component_Name_Sheet(1);
    EXPECT_TRUE(looks("Name und Bezeichnung", "namesheets/component_template.png"));
}

// The name sheet with its template button, closed: the screen around the
// sheet is as it was before it opened, also the rows just above its title
// bar (where nothing of the sheet may stay behind).
TEST_F(NameSheets, TemplateSheetLeavesNothingBehind) {
    DESKTOP_OBJECT* o = listed("ABCD");
    const std::vector<uint32_t> before = grab(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Active_Desk_Object = o;
    answer_with({{"Name und Bezeichnung", 1, ""}});
    Component_Name_Sheet(1);
    ASSERT_EQ(g_seen_sheets.size(), 1u);
    const SeenSheet& seen = g_seen_sheets[0];
    const std::vector<uint32_t> after = grab(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    int differ = 0, fx = -1, fy = -1;
    for (int y = std::max(0, seen.y1 - 20); y <= std::min(NPIXEL_Y - 1, seen.y2 + 20); ++y)
        for (int x = std::max(0, seen.x1 - 20); x <= std::min(NPIXEL_X - 1, seen.x2 + 20); ++x)
            if (before[size_t(y) * NPIXEL_X + x] != after[size_t(y) * NPIXEL_X + x] && differ++ == 0) fx = x, fy = y;
    EXPECT_EQ(differ, 0) << "first at " << fx << "," << fy << " (sheet from " << seen.x1 << "," << seen.y1 << ")";
}

// Another class for a component with compressed categories asks first to
// decompress them; cancelling the question changes nothing.
TEST_F(NameSheets, ProblemClassAsksToDecompress) {
    DESKTOP_OBJECT* o = listed("ABCD");
    ASSERT_NE(o, nullptr);
    o->compressed_mask = 2;
    g_class_answer = 12;
    Name_Sheet_Hooks.choose_problem_class = [](int) { return g_class_answer; };
    answer_with({{"Hinweis", 2, ""}});
    Active_Desk_Object = o;
    Change_Problem_Class();
    EXPECT_EQ(titles(), std::vector<std::string>{"Hinweis"});
    EXPECT_TRUE(looks("Hinweis", "namesheets/decompress.png"));
    EXPECT_EQ(o->sub, 7);
    EXPECT_EQ(o->compressed_mask, 2);
    EXPECT_EQ(o->changed_mask, 3);
    EXPECT_FALSE(fs::exists(root_ + "/ABCD.QVE"));
    EXPECT_EQ(PS_Level, -1);
}

} // namespace namesheets_test
