// The sheet "Ordnerstruktur" on a desk of its own: the tree of a
// three-level desk (its look, choosing the deepest folder), the root alone
// on an empty desk, a closed toggle hiding the descendants, a component's
// description making no node; the desk colour's shades and the colour sets.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "deskconf.h"
#include "deskview.h"
#include "foldertree.h"

#include "qveenv.h"
#include "qveviewarea.h"

#include <deque>
#include <optional>

namespace foldertree_test {

namespace fs = std::filesystem;

// A description line as the folder index writes it.
std::string description(int kind, int sub, long id, const char* name, const std::string& shown) {
    char line[160];
    std::snprintf(line, sizeof line, "%d %d 0000 0000 0000 50 50 %ld %s \xAE%s\xAF\n", kind, sub, id, name,
                  shown.c_str());
    return line;
}

// Clicks at points of the sheet's view area (its canvas), each posted once
// the sheet waits and its view area can be found.
std::deque<std::pair<int, int>> g_canvas_clicks;
bool canvas_click_ready() {
    if (g_canvas_clicks.empty()) return true;
    const PROP_SHEET* s = PS_Current();
    if (!s || !s->activated || std::string(s->title) != "Ordnerstruktur") return false;
    int view = -1;
    for (int i = VIEW_AREA_SLOTS - 1; i >= 0 && view < 0; --i) {
        const SCROLLABLE_VIEW_AREA& a = Scrollable_View_Areas[i];
        if (a.member != VIEW_AREA_FREE && a.member != VIEW_AREA_RESERVED) view = i;
    }
    if (view < 0) return false;
    int ox = 0, oy = 0;
    Get_View_Area_Origin(view, &ox, &oy);
    const auto [cx, cy] = g_canvas_clicks.front();
    g_canvas_clicks.pop_front();
    for (int type : {PLAT_EV_MOTION, PLAT_EV_BUTTON_DOWN, PLAT_EV_BUTTON_UP}) {
        PLAT_EVENT ev;
        ev.type = type;
        ev.button = PLAT_BUTTON_LEFT;
        ev.x = ox + cx - Scrollable_View_Areas[view].scroll_x;
        ev.y = oy + cy - Scrollable_View_Areas[view].scroll_y;
        sheet_input_stages().front().events.push_back(ev);
    }
    return true;
}
void click_canvas(int x, int y) {
    g_canvas_clicks.emplace_back(x, y);
    SheetInput().then(true, canvas_click_ready);
}

class FolderTree : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(home_.ok());
        g_canvas_clicks.clear();
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        saved_desk_colour_ = Desk_Colours[4];
        Desk_Colours[4] = Nearest_RGB_Color(0, 128, 128);
        Reset_Colour_Sets();
        for (const char* v : {"HOME", "NAME"}) {
            const char* old = QVEGetEnv(v);
            saved_env_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        QVESetEnv("HOME", home_.path().c_str(), 1);
        QVESetEnv("NAME", cp850("Büro Süd  ").c_str(), 1);
        fs::create_directories(root());
    }
    void TearDown() override {
        for (auto& [name, value] : saved_env_) QVESetEnv(name.c_str(), value ? value->c_str() : nullptr, 1);
        Desk_Colours[4] = saved_desk_colour_;
        Reset_Colour_Sets();
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        DeskSheetTest::TearDown();
    }
    std::string root() const { return home_ / "ROOT"; }
    // A project folder below `parent` (a path below ROOT, "" for ROOT).
    void folder(const std::string& parent, const char* name, const std::string& shown, int sub = 0, long id = 1) {
        const std::string dir = parent.empty() ? root() : root() + "/" + parent;
        write_file(dir + "/" + name + ".QVE", description(2, sub, id, name, cp850(shown)));
        fs::create_directories(dir + "/" + name);
    }
    void three_levels() {
        folder("", "AAAA", "Neubau Lagerhalle", 5, 11);
        folder("AAAA", "AAAB", "Anbau", 3, 12);
        folder("AAAA/AAAB", "AAAC", "Keller", 8, 13);
        folder("", "AAAD", "Brücke über die Enz", 4, 14);
        // A component beside the deepest folder: no node.
        write_file(root() + "/AAAA/AAAB/ABCD.QVE", description(1, 901, 15, "ABCD", "Decke"));
        // A description cut short: skipped.
        write_file(root() + "/AAAA/AAAE.QVE", "2 0 0000 0000\n");
    }
    // A click on the name of the row `row` (0: the root) at `depth`.
    static void click_name(int row, int depth) {
        const int y = row == 0 ? 24 : 24 + 24 + (row - 1) * 19;
        click_canvas(depth * 15 + 42, y - 4);
    }
    TempDir home_{"foldertree"};
    PX_COLOR saved_desk_colour_ = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

TEST_F(FolderTree, ThreeLevelsChosenDeepest) {
    three_levels();
    const std::string title = "Ordnerstruktur";
    answer_with({});
    click_name(3, 3);
    ASSERT_EQ(Choose_Folder_From_Tree(), 1);
    EXPECT_TRUE(looks(title, "foldertree/three_levels.png"));
    EXPECT_EQ(DESKV.depth, 3);
    EXPECT_EQ(std::string(DESKV.display_path),
              cp850("Büro Süd \x1A Neubau Lagerhalle \x1A Anbau \x1A Keller"));
    EXPECT_EQ(std::string(DESKV.folder_path), home_.path() + "\\ROOT\\AAAA\\AAAB\\AAAC");
    // Five nodes: the root, three levels and the sibling; the sheet as
    // high as they need.
    ASSERT_EQ(g_seen_sheets.size(), 1u);
    EXPECT_EQ(g_seen_sheets[0].y2, 64 + 5 * 19 + 70);
    EXPECT_EQ(Folder_Tree.root, nullptr) << "the tree is freed";
}

TEST_F(FolderTree, EmptyDeskShowsTheRootAlone) {
    // Only a component at the top: no folder.
    write_file(root() + "/ABCD.QVE", description(1, 901, 3, "ABCD", "Decke"));
    answer_with({});
    click_name(0, 0);
    ASSERT_EQ(Choose_Folder_From_Tree(), 1);
    ASSERT_EQ(g_seen_sheets.size(), 1u);
    // 89 pixels high, 150 wide (from (5, 65)).
    EXPECT_EQ(g_seen_sheets[0].y2, 64 + 89);
    EXPECT_EQ(g_seen_sheets[0].x2, 4 + 150);
    EXPECT_EQ(DESKV.depth, 0);
    EXPECT_EQ(std::string(DESKV.display_path), cp850("Büro Süd"));
    EXPECT_EQ(std::string(DESKV.folder_path), home_.path() + "\\ROOT");
}

TEST_F(FolderTree, ClosedToggleHidesTheDescendants) {
    three_levels();
    answer_with({});
    // The toggle of "Neubau Lagerhalle" (row 1, depth 1) at (x0 + 20, y):
    // its box lies left of that point.
    click_canvas(15 + 20 - 13, 48 - 4);
    // The sibling now stands in the row the child stood in.
    click_name(2, 1);
    ASSERT_EQ(Choose_Folder_From_Tree(), 1);
    EXPECT_EQ(DESKV.depth, 1);
    EXPECT_EQ(std::string(DESKV.display_path), cp850("Büro Süd \x1A Brücke über die Enz"));
    EXPECT_EQ(std::string(DESKV.folder_path), home_.path() + "\\ROOT\\AAAD");
    ASSERT_EQ(g_seen_sheets.size(), 1u) << "the sheet keeps its size";
}

TEST_F(FolderTree, CancelledOrWithoutDeskChoosesNothing) {
    three_levels();
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "unverändert");
    answer_with({{"Ordnerstruktur", 2, ""}});
    EXPECT_EQ(Choose_Folder_From_Tree(), 0);
    EXPECT_EQ(std::string(DESKV.folder_path), "unverändert");
    EXPECT_EQ(Folder_Tree.root, nullptr);

    QVESetEnv("NAME", nullptr, 1);
    answer_with({});
    EXPECT_EQ(Choose_Folder_From_Tree(), 0);
    EXPECT_TRUE(g_seen_sheets.empty()) << "no sheet without the desk's name";
}

// The scan alone: which descriptions make nodes, their depth, path and
// sub-kind.
TEST_F(FolderTree, ScanBuildsNodesOfFoldersOnly) {
    three_levels();
    TREE_NODE root{};
    root.path = home_.path() + "\\ROOT";
    root.expanded = 1;
    Folder_Tree = FOLDER_TREE_STATE{};
    Scan_Folder_Tree(&root);
    EXPECT_EQ(Folder_Tree.node_count, 4);
    ASSERT_NE(root.first_child, nullptr);
    const TREE_NODE* a = root.first_child;
    EXPECT_STREQ(a->display_name, "Neubau Lagerhalle");
    EXPECT_EQ(a->sub, 5);
    EXPECT_EQ(a->id, 11);
    ASSERT_NE(a->next, nullptr);
    EXPECT_EQ(a->next->display_name, cp850("Brücke über die Enz"));
    EXPECT_EQ(a->next->previous, a);
    ASSERT_NE(a->first_child, nullptr);
    EXPECT_EQ(a->first_child->next, nullptr) << "the short description is no node";
    const TREE_NODE* c = a->first_child->first_child;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->depth, 3);
    EXPECT_EQ(c->parent, a->first_child);
    EXPECT_EQ(c->path, home_.path() + "\\ROOT\\AAAA\\AAAB\\AAAC");
    EXPECT_EQ(c->first_child, nullptr) << "the component makes no node";
    Free_Folder_Tree(root.first_child);
    Folder_Tree = FOLDER_TREE_STATE{};
}

TEST_F(FolderTree, DeskColourShades) {
    struct Case {
        int r, g, b, v;
        int er, eg, eb;
    } cases[] = {
        {0, 0, 0, 200, 200, 200, 200},  // black desk: grey of the value
        {0, 128, 128, 200, 0, 244, 244}, // scaled to the brightness of (v, v, v)
        {100, 50, 0, 200, 255, 154, 0},  // a part over 255 is limited
    };
    for (const Case& c : cases) {
        Desk_Colours[4] = Nearest_RGB_Color(c.r, c.g, c.b);
        int r = -1, g = -1, b = -1;
        pxQCR(Desk_Colours[4], &r, &g, &b);
        ASSERT_EQ(r * 1000000 + g * 1000 + b, c.r * 1000000 + c.g * 1000 + c.b) << "an exact colour";
        EXPECT_EQ(Get_PX_Pixel_Value(Desk_Colour_Shade(c.v)), Get_PX_Pixel_Value(Nearest_RGB_Color(c.er, c.eg, c.eb)))
            << c.r << "," << c.g << "," << c.b;
    }
}

TEST_F(FolderTree, ColourSetsFilledOnce) {
    Init_Blue_Colour_Set();
    Init_Grey_Colour_Set();
    EXPECT_EQ(Get_PX_Pixel_Value(Blue_Colour_Set[0]), Get_PX_Pixel_Value(Nearest_RGB_Color(0, 48, 174)));
    EXPECT_EQ(Get_PX_Pixel_Value(Blue_Colour_Set[3]), Get_PX_Pixel_Value(Nearest_RGB_Color(94, 138, 255)));
    EXPECT_EQ(Get_PX_Pixel_Value(Grey_Colour_Set[1]), Get_PX_Pixel_Value(Nearest_RGB_Color(185, 185, 185)));
    // A second call keeps what the first looked up.
    Blue_Colour_Set[0] = 12345;
    Init_Blue_Colour_Set();
    EXPECT_EQ(Blue_Colour_Set[0], 12345);
    Init_Red_Colour_Set();
    Init_Yellow_Colour_Set();
    Init_Green_Colour_Set();
    EXPECT_EQ(Get_PX_Pixel_Value(Red_Colour_Set[4]), Get_PX_Pixel_Value(Nearest_RGB_Color(255, 62, 62)));
    EXPECT_EQ(Get_PX_Pixel_Value(Yellow_Colour_Set[2]), Get_PX_Pixel_Value(Nearest_RGB_Color(255, 255, 185)));
    EXPECT_EQ(Get_PX_Pixel_Value(Green_Colour_Set[0]), Get_PX_Pixel_Value(Nearest_RGB_Color(11, 147, 0)));
}

} // namespace foldertree_test
