// details headless with more than fits on the screen: a level of forty
// types and a list of sixty positions scroll by the wheel and the slider
// (keys do not scroll), the selection stays, in the all-positions list and
// in the tree view's list; a group tree deeper than the
// desk view's path; the double-click rules of the type panel and the tree.
#include "details_test_support.h"
#include "golden_png.h"
#include "plat/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace details_test;

namespace test_details_scroll {

namespace fs = std::filesystem;

class DetailsLong : public ::testing::Test {
protected:
    TempDir t{"details-long"};
    std::string exec = t / "exec", temp = t / "temp", work = t / "work";
    void SetUp() override {
        for (const std::string& d : {exec, temp, work})
            fs::create_directories(d);
    }
    // One program "LANG" of group 20: a group with `count` types.
    void long_level(int count) {
        const std::string dir = exec + "/LANG";
        put_file(dir + "/APP0089.DEF", app_def(20, "Lang"));
        std::string icons = "0 \xAE" "ALLE\xAF \xAE" "Alle Typen\xAF {\n";
        for (int n = 1; n <= count; ++n) {
            char entry[80];
            std::snprintf(entry, sizeof entry, "%s%d \xAET%02d\xAF \xAETyp %02d\xB3Nummer %d\xAF\n", n > 1 ? "+ " : "", n,
                          n, n, n);
            icons += entry;
            put_type(dir, n);
        }
        put_file(dir + "/ICONS.DEF", icons + "}\n");
    }
    // One program "TIEF": `depth` nested groups, a type in the innermost.
    void deep_tree(int depth) {
        const std::string dir = exec + "/TIEF";
        put_file(dir + "/APP0089.DEF", app_def(30, "Tief"));
        std::string icons;
        for (int i = 0; i < depth; ++i) {
            char entry[80];
            std::snprintf(entry, sizeof entry, "0 \xAEG%02d\xAF \xAEGruppe %02d\xB3" "der Tiefe\xAF {\n", i, i);
            icons += entry;
        }
        icons += "1 \xAETYP\xAF \xAETyp ganz unten\xAF\n";
        for (int i = 0; i < depth; ++i)
            icons += "}\n";
        put_file(dir + "/ICONS.DEF", icons);
        put_type(dir, 1);
    }
    // The demo's verification programs with their drawn icons.
    void demo_exec() {
        fs::remove_all(exec);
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
        if (plat_proc_wait_ms(&p, 90000, &code) != 1) plat_proc_terminate(&p);
        *out = trov_read_file(log);
        return code;
    }
    void add(const std::string& number, const std::string& name, int group, int type) {
        std::string out;
        ASSERT_EQ(spawn({std::string(TROV_BIN_DIR) + "/detailsinfo", "add", "LONG", number, name, std::to_string(group),
                         std::to_string(type)},
                        env(), &out),
                  0)
            << out;
    }
    int run(const std::string& script, std::string* out) {
        trov_write_file(t / "in.txt", script);
        std::vector<std::string> e = env();
        e.push_back("TROVINPUT=" + (t / "in.txt"));
        return spawn({std::string(TROV_BIN_DIR) + "/details", "LONG"}, e, out);
    }
    std::string list() {
        std::string out;
        EXPECT_EQ(spawn({std::string(TROV_BIN_DIR) + "/detailsinfo", "list", "LONG"}, env(), &out), 0) << out;
        return out;
    }
    std::string shot(const char* name) const { return t / name; }
    static std::string golden(const char* name) { return std::string(TROV_DETAILS_FIXTURES) + "/" + name; }
};

std::string click_at(int x, int y) {
    return "+400 move " + std::to_string(x - 1) + " " + std::to_string(y - 1) + "\n+200 move " + std::to_string(x) +
           " " + std::to_string(y) + "\n+200 click left " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
std::string wheel_at(int notches, int x, int y) {
    std::string s = "+300 move " + std::to_string(x) + " " + std::to_string(y) + "\n";
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i)
        s += "+300 wheel " + std::string(notches < 0 ? "-120 " : "120 ") + std::to_string(x) + " " + std::to_string(y) +
             "\n";
    return s;
}
const std::string kEndButton = click_at(1004, 20);
// The new-position dialog: the number field emptied and filled, then OK.
std::string new_position_number(const std::string& number) {
    std::string s = click_at(490, 378) + "+200 key End\n";
    for (int i = 0; i < 6; ++i)
        s += "+100 key BackSpace\n";
    return s + "+200 text " + number + "\n+200 key Return\n" + click_at(718, 450);
}

// Forty types: the slider shows, the wheel scrolls the icons, a key does
// not; an icon of the last row, reached by scrolling, opens its type.
TEST_F(DetailsLong, LongLevelScrollsByWheel) {
    long_level(40);
    std::string out;
    const std::string top = shot("top.png"), down = shot("down.png"), key = shot("key.png");
    ASSERT_EQ(run(click_at(62, 132) + "+800 move 600 400\n+300 screenshot " + top + "\n" + wheel_at(-3, 600, 400) + "+600 screenshot " +
                      down + "\n+200 key Next\n+200 key Down\n+600 screenshot " + key + "\n" + wheel_at(-12, 600, 400) +
                      click_at(615, 640) + click_at(24, 20) + new_position_number("77") + kEndButton,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(top, golden("long_level_top.png")));
    EXPECT_TRUE(png_equals_new_golden(down, golden("long_level_scrolled.png")));
    EXPECT_TRUE(png_equals_new_golden(key, down));
    // The bottom row's last icon after scrolling to the end is type 40.
    EXPECT_NE(list().find("pair (20,40) number \"77   \""), std::string::npos) << list();
}

// Sixty positions in "alle Positionen": a selected row stays selected while
// the wheel scrolls it away and back; the slider's arrow scrolls by rows;
// a click in the scrolled list selects the row under the mouse.
TEST_F(DetailsLong, LongListScrollsAndKeepsTheSelection) {
    long_level(2);
    for (int i = 1; i <= 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Position %02d", i);
        add(std::to_string(i), name, 20, 1 + i % 2);
    }
    std::string out;
    const std::string selected = shot("selected.png"), down = shot("down.png"), back = shot("back.png"),
                      arrow = shot("arrow.png");
    ASSERT_EQ(run(click_at(420, 23) + click_at(405, 70) + click_at(300, 126) + "+300 move 500 400\n+500 screenshot " +
                      selected + "\n" + wheel_at(-5, 500, 400) + "+600 screenshot " + down + "\n" +
                      wheel_at(5, 500, 400) + "+600 screenshot " + back + "\n" + click_at(1007, 755) +
                      click_at(1007, 755) + click_at(1007, 755) + click_at(300, 300) +
                      "+300 move 500 400\n+600 screenshot " + arrow + "\n" + kEndButton,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(selected, golden("long_list_selected.png")));
    EXPECT_TRUE(png_equals_new_golden(down, golden("long_list_scrolled.png")));
    EXPECT_TRUE(png_equals_new_golden(back, selected));
    EXPECT_TRUE(png_equals_new_golden(arrow, golden("long_list_arrow.png")));
}

// The same sixty positions under the tree view, listed for the selected
// group: its list scrolls as the all-positions list does (wheel away and
// back keeps the selected row, the slider's arrow scrolls by rows, a click
// in the scrolled list selects the row under the mouse).
TEST_F(DetailsLong, TreeListScrollsAndKeepsTheSelection) {
    long_level(2);
    for (int i = 1; i <= 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Position %02d", i);
        add(std::to_string(i), name, 20, 1 + i % 2);
    }
    std::string out;
    const std::string selected = shot("tree_selected.png"), down = shot("tree_down.png"), back = shot("tree_back.png"),
                      arrow = shot("tree_arrow.png");
    ASSERT_EQ(run(click_at(420, 23) + click_at(405, 57) + click_at(110, 84) + click_at(400, 125) +
                      "+300 move 600 400\n+500 screenshot " + selected + "\n" + wheel_at(-5, 600, 400) +
                      "+600 screenshot " + down + "\n" + wheel_at(5, 600, 400) + "+600 screenshot " + back + "\n" +
                      click_at(1007, 755) + click_at(1007, 755) + click_at(1007, 755) + click_at(400, 300) +
                      "+300 move 600 400\n+600 screenshot " + arrow + "\n" + kEndButton,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(selected, golden("tree_list_selected.png")));
    EXPECT_TRUE(png_equals_new_golden(down, golden("tree_list_scrolled.png")));
    EXPECT_TRUE(png_equals_new_golden(back, selected));
    EXPECT_TRUE(png_equals_new_golden(arrow, golden("tree_list_arrow.png")));
}

// Twenty-three nested groups: the path bar shows what fits of the path,
// the 22nd group does not open, and "zurück" leads back to the top through
// every level.
TEST_F(DetailsLong, DeepTreeStopsAt21Levels) {
    deep_tree(23);
    std::string out;
    const std::string top = shot("top.png"), deep = shot("deep.png"), deeper = shot("deeper.png"),
                      back = shot("back.png");
    // Quick clicks: each level is one move and one click.
    auto quick = [](int x, int y) {
        return "+100 move " + std::to_string(x) + " " + std::to_string(y) + "\n+100 click left " + std::to_string(x) +
               " " + std::to_string(y) + "\n";
    };
    std::string open21, back21;
    for (int i = 0; i < 21; ++i)
        open21 += quick(62, 132) + "+100 move 700 500\n", back21 += quick(334, 20);
    ASSERT_EQ(run("+800 move 700 500\n+300 screenshot " + top + "\n" + open21 +
                      "+300 move 700 500\n+500 screenshot " + deep + "\n" + click_at(62, 132) + click_at(62, 132) +
                      "+300 move 700 500\n+500 screenshot " + deeper + "\n" + back21 +
                      "+300 move 700 500\n+500 screenshot " + back + "\n" + kEndButton,
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(deep, golden("deep_path.png")));
    EXPECT_TRUE(png_equals_new_golden(deeper, deep));
    EXPECT_TRUE(png_equals_new_golden(back, top));
}

// The type panel opened by a double click: its second click only completes
// the opening; a double click on the panel then asks for a new position.
TEST_F(DetailsLong, PanelDoubleClickAfterTheOpeningOne) {
    demo_exec();
    std::string out;
    const std::string dbl = "+400 move 61 131\n+200 move 62 132\n+200 dblclick left 62 132\n";
    ASSERT_EQ(run(click_at(62, 132) + dbl + "+500 text 5\n+300 key Return\n+300 key Return\n" +
                      "+400 move 60 399\n+200 move 60 400\n+200 dblclick left 60 400\n+600 move 490 377\n" +
                      new_position_number("9") + kEndButton,
                  &out),
              0)
        << out;
    const std::string positions = list();
    EXPECT_NE(positions.find("number \"9    \""), std::string::npos) << positions;
    EXPECT_EQ(positions.find("number \"5    \""), std::string::npos) << positions;
}

// "Baumansicht": a double click on the type "Fußplatte" asks for a new
// position of that type.
TEST_F(DetailsLong, TreeDoubleClickOnATypeMakesAPosition) {
    demo_exec();
    std::string out;
    ASSERT_EQ(run(click_at(420, 23) + click_at(405, 57) + click_at(33, 96) +
                      "+400 move 84 127\n+200 move 85 128\n+200 dblclick left 85 128\n+600 move 490 377\n" +
                      new_position_number("8") + kEndButton,
                  &out),
              0)
        << out;
    const std::string positions = list();
    EXPECT_NE(positions.find("pair (20,3) number \"8    \""), std::string::npos) << positions;
}

}  // namespace test_details_scroll
