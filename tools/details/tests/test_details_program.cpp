// details as a user works it, headless (TROVINPUT, TROVSCREENSHOT): the
// desk view at the top level and inside a group, a type's panel with its
// description and positions, the all-positions list sorted by name, the
// buttons of the position work that this version does not have, closing
// the frame, and the start without verification types.
#include "golden_png.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include "test_env_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace test_details_program {

namespace fs = std::filesystem;

class DetailsRun : public ::testing::Test {
  protected:
    TempDir t{"details-run"};
    std::string exec = t / "exec", temp = t / "temp", work = t / "work";
    // The program's sheets go through the layout check; a case asks it.
    const Layout_Report layout{t / "layout.tsv"};
    void SetUp() override {
        for (const std::string& d : {temp, work})
            fs::create_directories(d);
        // The demo's verification programs with their drawn icons.
        fs::copy(TROV_DEMO_EXEC_DIR, exec, fs::copy_options::recursive);
        fs::copy(TROV_GEN_EXEC_DIR, exec, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    std::vector<std::string> env() const {
        return {"EXEC=" + exec, "TEMP=" + temp, "DATA=" + std::string(TROV_DATA_DIR), "HOME=" + t.path(),
                "TROVREGISTRY=" + (t / "reg"), "TROVDISPLAY=headless", "TROVCLOCK=1780000000",
                "PATH=/usr/bin:/bin"};
    }
    int spawn(const std::vector<std::string>& argv, std::vector<std::string> e, std::string* out) {
        const std::string log = t / "out.txt";
        PLAT_SPAWN_OPTS o;
        o.env = &e;
        o.stop_pipe = false;
        o.output_file = log.c_str();
        o.cwd = work.c_str();
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -100;
        int code = -1;
        if (plat_proc_wait_ms(&p, 60000, &code) != 1) plat_proc_terminate(&p);
        *out = trov_read_file(log);
        return code;
    }
    // Three positions of two programs, one with a name too long for its column.
    void add_positions() {
        std::string out;
        const std::string tool = std::string(TROV_BIN_DIR) + "/detailsinfo";
        ASSERT_EQ(spawn({tool, "add", "ABCD", "1", "Stirnplatte", "20", "1"}, env(), &out), 0) << out;
        ASSERT_EQ(spawn({tool, "add", "ABCD", "2", "Fusspunkt WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "20", "3"}, env(), &out),
                  0)
            << out;
        ASSERT_EQ(spawn({tool, "add", "ABCD", "3", "Zapfen", "30", "2"}, env(), &out), 0) << out;
        ASSERT_EQ(spawn({tool, "add", "ABCD", "4", "Fussplatte Halle", "20", "3"}, env(), &out), 0) << out;
    }
    int run(const std::string& script, std::string* out, const std::vector<std::string>& extra = {}) {
        trov_write_file(t / "in.txt", script);
        std::vector<std::string> e = env();
        e.push_back("TROVINPUT=" + (t / "in.txt"));
        layout.into(e);
        for (const std::string& x : extra) {
            const std::string name = x.substr(0, x.find('=') + 1);
            e.erase(std::remove_if(e.begin(), e.end(), [&](const std::string& v) { return v.rfind(name, 0) == 0; }),
                    e.end());
            e.push_back(x);
        }
        return spawn({std::string(TROV_BIN_DIR) + "/details", "ABCD"}, e, out);
    }
    std::string shot(const char* name) const { return t / name; }
    static std::string golden(const char* name) { return std::string(TROV_DETAILS_FIXTURES) + "/" + name; }
    std::string history() { return trov_read_file(work + "/ABCD.HIS"); }
    static int count_of(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

// Screen points (1024 x 768): the icons of a level at (62, 132) and
// (202, 132); "zurück" (334, 20), "drucken" (892, 20), "Ende" (1004, 20);
// the view choice (420, 23) with "alle Positionen" at (405, 70).
std::string click(int x, int y) {
    return "+400 move " + std::to_string(x - 1) + " " + std::to_string(y - 1) + "\n+200 move " + std::to_string(x) +
           " " + std::to_string(y) + "\n+200 click left " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
const std::string kEnd = click(1004, 20);

TEST(DetailsProgram, WithoutArgumentPrintsUsage) {
    TempDir t{"details-usage"};
    std::vector<std::string> e = {"HOME=" + t.path(), "TROVDISPLAY=headless", "PATH=/usr/bin:/bin"};
    const std::string log = t / "out.txt";
    PLAT_SPAWN_OPTS o;
    o.env = &e;
    o.stop_pipe = false;
    o.output_file = log.c_str();
    PLAT_PROC p;
    ASSERT_EQ(plat_spawn({std::string(TROV_BIN_DIR) + "/details"}, &o, &p), 0);
    int code = -1;
    ASSERT_EQ(plat_proc_wait_ms(&p, 20000, &code), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(trov_read_file(log), "usage: details Bauteilkennung\n");
}

// Top level, the group "Stahlbau" and its group "Stirnplatten" (the path
// joined by the arrow), back twice to the top, then the panel of the type
// "Fußplatte" with its two positions, one selected, one name cut.
TEST_F(DetailsRun, DeskViewLevelsAndTypePanel) {
    add_positions();
    std::string out;
    const std::string top = shot("top.png"), group = shot("group.png"), back = shot("back.png"),
                      panel = shot("panel.png");
    ASSERT_EQ(run("+800 screenshot " + top + "\n" + click(202, 132) + click(62, 132) + "+600 screenshot " + group +
                      "\n" + click(334, 20) + click(334, 20) + "+600 move 600 600\n+300 screenshot " + back + "\n" +
                      click(202, 132) + click(202, 132) + click(400, 123) + "+600 screenshot " + panel + "\n" + kEnd,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(top, golden("desk_top.png")));
    EXPECT_TRUE(png_equals_new_golden(group, golden("desk_group.png")));
    EXPECT_TRUE(png_equals_new_golden(back, golden("desk_top.png")));
    EXPECT_TRUE(png_equals_new_golden(panel, golden("desk_panel.png")));
    EXPECT_EQ(layout.findings("details", ""), "");
    EXPECT_EQ(count_of(history(), "Bearbeitung begonnen."), 1);
    EXPECT_EQ(count_of(history(), "Bearbeitung beendet. Bilanz: 4 Positionen"), 1);
    EXPECT_FALSE(fs::exists(work + "/ABCD#OLD"));
}

// "alle Positionen", then two clicks on "Bezeichnung": descending by name.
TEST_F(DetailsRun, AllPositionsSortedByNameTwice) {
    add_positions();
    std::string out;
    const std::string all = shot("all.png");
    ASSERT_EQ(run(click(420, 23) + click(405, 70) + click(301, 63) + click(300, 64) + "+600 screenshot " + all + "\n" +
                      kEnd,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(all, golden("all_by_name_desc.png")));
    // The rows scroll below the header row, whose texts nothing covers.
    EXPECT_EQ(layout.findings("details", ""), "");
    // The view chosen is kept for the next start.
    int symbol = 0, key = 0, direction = 0, view = 0;
    ASSERT_EQ(std::sscanf(trov_read_file(work + "/ABCDprop.def").c_str(), "%d%d%d%d", &symbol, &key, &direction, &view),
              4);
    EXPECT_EQ(view, 3);
}

// The new-position dialog of "Fußplatte" (its labels readable on its
// face): a blank number is refused, then number 7 makes the position,
// which becomes the selected one, its whole row in the chosen colours.
TEST_F(DetailsRun, NewPositionDialogRefusesBlankNumber) {
    add_positions();
    std::string out;
    const std::string sheet = shot("sheet.png"), blank = shot("blank.png"), created = shot("created.png");
    std::string erase = "+200 key End\n";
    for (int i = 0; i < 6; ++i)
        erase += "+100 key BackSpace\n";
    // Return ends the field's edit, then OK.
    const std::string ok = "+200 key Return\n" + click(718, 450);
    ASSERT_EQ(run(click(202, 132) + click(202, 132) + click(24, 20) + "+800 screenshot " + sheet + "\n" +
                      click(490, 378) + erase + ok +
                      "+800 screenshot " + blank + "\n+300 key Return\n" + click(490, 378) + "+200 text 7\n" + ok +
                      "+800 move 600 600\n+300 screenshot " + created + "\n" + kEnd,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(sheet, golden("new_position_sheet.png")));
    EXPECT_TRUE(png_equals_new_golden(blank, golden("new_blank_number.png")));
    EXPECT_TRUE(png_equals_new_golden(created, golden("new_created.png")));
    std::string list;
    ASSERT_EQ(spawn({std::string(TROV_BIN_DIR) + "/detailsinfo", "list", "ABCD"}, env(), &list), 0) << list;
    EXPECT_NE(list.find("serial 5 pair (20,3) number \"7    \" name \"Fu\xE1platte "), std::string::npos) << list;
    EXPECT_NE(list.find("5 Positionen"), std::string::npos) << list;
}

// In the all-positions list a right click shows no menu without a
// selection, the four entries with one; then a smaller frame rebuilds the
// sheet with the right-hand buttons moved and the name cut shorter.
TEST_F(DetailsRun, ContextMenuAndResize) {
    add_positions();
    std::string out;
    const std::string before = shot("before.png"), none = shot("none.png"), menu = shot("menu.png"),
                      small = shot("small.png");
    ASSERT_EQ(run(click(420, 23) + click(405, 70) + "+600 move 300 300\n+300 screenshot " + before +
                      "\n+300 press right 300 300\n+600 screenshot " + none + "\n+200 release right 300 300\n" +
                      click(300, 107) + "+400 press right 300 107\n+600 screenshot " + menu +
                      "\n+200 key Escape\n+300 release right 300 107\n+500 resize 800 600\n+800 move 500 500\n"
                      "+300 screenshot " + small + "\n" + click(780, 20),
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(none, before));
    EXPECT_TRUE(png_equals_new_golden(menu, golden("context_menu.png")));
    EXPECT_TRUE(png_equals_new_golden(small, golden("resized.png")));
    EXPECT_EQ(count_of(history(), "Bearbeitung beendet. Bilanz: 4 Positionen"), 1);
    // The menu's entries lie over the list, not in it; the smaller frame's
    // list reads as the larger one's.
    EXPECT_EQ(layout.findings("details", ""), "");
}

// "Baumansicht": the group "Stahlbau" opened and selected lists the
// positions of all its types; the opened group and the view are kept.
TEST_F(DetailsRun, TreeViewWithAGroupSelected) {
    add_positions();
    std::string out;
    const std::string tree = shot("tree.png");
    ASSERT_EQ(run(click(420, 23) + click(405, 57) + click(33, 96) + click(110, 96) + "+800 move 600 600\n" +
                      "+300 screenshot " + tree + "\n" + kEnd,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(tree, golden("tree_group.png")));
    EXPECT_EQ(layout.findings("details", ""), "");
    const std::string settings = trov_read_file(work + "/ABCDprop.def");
    int symbol = 0, key = 0, direction = 0, view = 0;
    ASSERT_EQ(std::sscanf(settings.c_str(), "%d%d%d%d", &symbol, &key, &direction, &view), 4);
    EXPECT_EQ(view, 2);
    // The group "Stahlbau" (program group 20, no type) is stored opened.
    EXPECT_NE(settings.find("\n20 0 2\n"), std::string::npos) << settings;
}

// "Einstellungen": symbol 4 and the print order backwards confirmed; at the
// end the symbol is the component's picture. Break keeps everything.
TEST_F(DetailsRun, SettingsSheet) {
    // DATA with the symbol pictures of the demo installation.
    const std::string data = t / "data";
    fs::create_directories(data);
    for (const auto& e : fs::directory_iterator(TROV_DATA_DIR))
        fs::create_symlink(e.path(), data + "/" + e.path().filename().string());
    const std::string demo_data = fs::path(TROV_DEMO_EXEC_DIR).parent_path().string() + "/DATA";
    for (const char* m : {"DETAILS.MSK", "DETAILS2.MSK", "DETAILS3.MSK", "DETAILS4.MSK"})
        fs::copy_file(demo_data + "/" + m, data + "/" + m);
    std::string out;
    const std::string symbols = shot("symbols.png"), order = shot("order.png");
    // Break after choosing symbol 2: nothing changes.
    ASSERT_EQ(run(click(856, 20) + click(410, 360) + click(380, 516) + kEnd, &out, {"DATA=" + data}), 0) << out;
    EXPECT_FALSE(fs::exists(work + "/ABCD.MSK"));
    int symbol = 0, key = 0, direction = 0, view = 0;
    ASSERT_EQ(std::sscanf(trov_read_file(work + "/ABCDprop.def").c_str(), "%d%d%d%d", &symbol, &key, &direction, &view),
              4);
    EXPECT_EQ(symbol, 1);
    EXPECT_EQ(direction, 1);
    ASSERT_EQ(run(click(856, 20) + click(487, 438) + "+600 screenshot " + symbols + "\n" + click(510, 289) +
                      click(508, 448) + "+600 screenshot " + order + "\n" + click(643, 516) + kEnd,
                  &out, {"DATA=" + data}),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(symbols, golden("settings_symbol.png")));
    EXPECT_TRUE(png_equals_new_golden(order, golden("settings_order.png")));
    // The radio buttons' texts stand beside their circles, as their labels.
    EXPECT_EQ(layout.findings("details", "Einstellungen"), "");
    ASSERT_EQ(std::sscanf(trov_read_file(work + "/ABCDprop.def").c_str(), "%d%d%d%d", &symbol, &key, &direction, &view),
              4);
    EXPECT_EQ(symbol, 4);
    EXPECT_EQ(direction, 2);
    EXPECT_EQ(trov_read_file(work + "/ABCD.MSK"), trov_read_file(data + "/DETAILS4.MSK"));
}

// Printing without the print program (the demo has none): the joined list
// is written and the failed start is reported; the plans likewise; the
// program goes on.
TEST_F(DetailsRun, PrintWithoutPrintProgramKeepsTheList) {
    add_positions();
    std::string out;
    const std::string msg = shot("msg.png");
    ASSERT_EQ(run(click(892, 20) + "+800 screenshot " + msg + "\n+300 key Return\n" + click(928, 20) +
                      "+500 key Return\n" + kEnd,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(msg, golden("print_failed.png")));
    const std::string list = trov_read_file(work + "/ABCD.KVL");
    EXPECT_NE(list.find("\xCE@1. Pos. 1: Stirnplatte"), std::string::npos) << list;
    EXPECT_NE(list.find("\xCE@4. Pos. 4: Fussplatte Halle"), std::string::npos) << list;
    EXPECT_EQ(count_of(history(), "Bearbeitung beendet."), 1);
}

// Ctrl+R over programs that end with 1, end with 0 and cannot be started:
// a row each, one position counted; only the first is stored again.
TEST_F(DetailsRun, AutomaticUpdateSheet) {
    trov_write_file(exec + "/VSTAHL/detstirn", "#!/bin/sh\nprintf 'NEU\\n' > \"$1_$(printf %02d \"$3\").INP\"\nexit 1\n");
    trov_write_file(exec + "/VSTAHLX/detneu", "#!/bin/sh\nprintf 'NEU\\n' > \"$1_$(printf %02d \"$3\").INP\"\nexit 0\n");
    std::string icons = trov_read_file(exec + "/VSTAHL/ICONS.DEF");
    const std::string knagge = "geschwei\xE1t\xAF +";
    ASSERT_NE(icons.find(knagge), std::string::npos);
    icons.replace(icons.find(knagge), knagge.size(), "geschwei\xE1t\xAF (R) +");
    trov_write_file(exec + "/VSTAHL/ICONS.DEF", icons);
    std::string out;
    const std::string tool = std::string(TROV_BIN_DIR) + "/detailsinfo";
    ASSERT_EQ(spawn({tool, "add", "ABCD", "1", "Stirnplatte", "20", "1"}, env(), &out), 0) << out;
    ASSERT_EQ(spawn({tool, "add", "ABCD", "2", "Lasche", "20", "6"}, env(), &out), 0) << out;
    ASSERT_EQ(spawn({tool, "add", "ABCD", "3", "Knagge", "20", "4"}, env(), &out), 0) << out;
    ASSERT_EQ(spawn({tool, "add", "ABCD", "4", "Fuss", "20", "3"}, env(), &out), 0) << out;
    // The desk's object file, which the children's copies come from.
    const std::string desk_object = temp + "/#CUR0001.OBJ";
    trov_write_file(desk_object, "Ablage\nABCD Stirnplatten\nBauteile\ndetails\n7\n1\n7.2\nABCD\n");
    const std::string sheet = shot("update.png");
    // "~": the times count from when the program, done with the children
    // it waited for, takes input again.
    // The sheet's close box at (722, 47).
    ASSERT_EQ(run("+800 key ctrl+r\n~800 screenshot " + sheet + "\n~300 move 721 46\n+200 move 722 47\n" +
                      "+200 click left 722 47\n~400 move 1003 19\n+200 move 1004 20\n+200 click left 1004 20\n",
                  &out,
                  {"TROVOBJ=" + desk_object}),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(sheet, golden("update_sheet.png")));
    const std::string partlib = std::string(TROV_BIN_DIR) + "/partlib";
    struct {
        const char* part;
        bool stored;
    } const parts[] = {{"0", true}, {"1", false}, {"2", false}};
    for (const auto& p : parts) {
        trov_write_file(t / "out.txt", ""); // the log gathers the runs' output
        ASSERT_EQ(spawn({partlib, work + "/ABCD#LIB", "cat", p.part, "INP"}, env(), &out), 0) << out;
        EXPECT_EQ(out.find("NEU") != std::string::npos, p.stored) << p.part << ": " << out;
    }
}

// Closing the frame runs the end sequence once, also when asked twice.
TEST_F(DetailsRun, CloseRunsTheEndOnce) {
    add_positions();
    std::string out;
    ASSERT_EQ(run("+800 close\n+1 close\n+1 close\n", &out), 0) << out;
    EXPECT_EQ(count_of(history(), "Bearbeitung beendet. Bilanz: 4 Positionen"), 1);
    EXPECT_FALSE(fs::exists(work + "/ABCD#OLD"));
    EXPECT_TRUE(fs::exists(work + "/ABCD#LIB"));
}

// Without EXEC: the console line, "Sorry ..." and an end that leaves the
// library as it was.
TEST_F(DetailsRun, MissingExecSaysSorry) {
    add_positions();
    const std::string before = trov_read_file(work + "/ABCD#LIB");
    std::string out;
    const std::string sorry = shot("sorry.png");
    trov_write_file(t / "in.txt", "+800 screenshot " + sorry + "\n+300 key Return\n");
    std::vector<std::string> e;
    for (const std::string& v : env())
        if (v.rfind("EXEC=", 0) != 0) e.push_back(v);
    e.push_back("TROVINPUT=" + (t / "in.txt"));
    ASSERT_EQ(spawn({std::string(TROV_BIN_DIR) + "/details", "ABCD"}, e, &out), 0) << out;
    EXPECT_NE(out.find("unknown EXEC (Environment)"), std::string::npos) << out;
    EXPECT_TRUE(png_equals_new_golden(sorry, golden("sorry.png")));
    EXPECT_EQ(trov_read_file(work + "/ABCD#LIB"), before);
    EXPECT_FALSE(fs::exists(work + "/ABCD#OLD"));
}

// A program that qualifies but offers no type.
TEST_F(DetailsRun, NoTypeDefined) {
    fs::remove_all(exec);
    fs::create_directories(exec + "/LEER");
    trov_write_file(exec + "/LEER/APP0089.DEF", "#GROUP\n1 \xAE" "Detailnachweise\xAF 20\n");
    trov_write_file(exec + "/LEER/ICONS.DEF", "");
    std::string out;
    const std::string none = shot("none.png");
    ASSERT_EQ(run("+800 screenshot " + none + "\n+300 key Return\n", &out), 0) << out;
    EXPECT_TRUE(png_equals_new_golden(none, golden("no_types.png")));
}

} // namespace test_details_program
