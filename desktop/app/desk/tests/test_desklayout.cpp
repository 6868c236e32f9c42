// The desk's layout and navigation on desk folders of the tests' own:
// opening a project folder, a folder that cannot be entered, the folder
// bar's path cut, the recently opened list, "zurück" and the return
// button, the restart state (#GOTO, #CURS) and the names #GOTO accepts,
// the tool bar's texts and activity, and the window-size clamps.
#include "desk_test_util.h"
#include "golden_png.h"
#include "sheet_events_util.h"
#include "sheet_test_util.h"

#include "deskdispatch.h"
#include "deskdraw.h"
#include "deskindex.h"
#include "desklayout.h"
#include "desknav.h"
#include "deskstate.h"
#include "deskview.h"
#include "folderbar.h"
#include "start/startchecks.h"

#include "plat/png.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvelayoutcheck.h"
#include "qveviewarea.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;


// One #DESKTOP line of a project folder.
std::string folder_line(const std::string& name, const std::string& shown, int x = 100, int y = 60) {
    return "2 3 0000 0000 0000 " + std::to_string(x) + " " + std::to_string(y) + " 1 " + name + " «" + shown + "»\n";
}

std::string cwd() {
    char b[4096];
    return getcwd(b, sizeof b) ? b : "";
}

class DeskNavigation : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(desk_.ok());
        root_ = desk_ / "ROOT";
        fs::create_directories(root_);
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", desk_.path().c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s", root_.c_str());
        std::snprintf(DESK.name, sizeof DESK.name, "%s", cp850("Büro").c_str());
        Free_Recent_Folders();
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        Compute_Desk_Geometry();
        Reset_Folder_Path();
        Active_Desk_Object = nullptr;
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        ASSERT_EQ(chdir(root_.c_str()), 0);
    }
    void TearDown() override {
        clear_desk_view();
        Free_Recent_Folders();
        Desk_Message_Sink = nullptr;
        DESK = DESK_STATE{};
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        SheetTest::TearDown();
    }
    // A project tree: ROOT lists ABCD "Projekt Müller" and ABCX (whose
    // folder is missing); ABCD lists ABCE "Ebene 2"; ABCE lists ABCF.
    void project_tree() {
        write_file(root_ + "/#DESKTOP", cp850(folder_line("ABCD", "Projekt Müller") + folder_line("ABCX", "weg", 200)));
        write_file(root_ + "/ABCD/#DESKTOP", cp850(folder_line("ABCE", "Ebene 2")));
        write_file(root_ + "/ABCD/ABCE/#DESKTOP", cp850(folder_line("ABCF", "Ebene 3")));
        fs::create_directories(root_ + "/ABCD/ABCE/ABCF");
    }
    DESKTOP_OBJECT* listed(const char* name) {
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->name, name) == 0) return o;
        return nullptr;
    }
    // Opens the listed folder `name` of the open folder.
    int open(const char* name) {
        Active_Desk_Object = listed(name);
        EXPECT_NE(Active_Desk_Object, nullptr) << name;
        return Open_Desk_Folder();
    }
    std::string root_display() const { return cp850("Büro"); }
    TempDir desk_{"desklayout"};
    std::string root_;
};

// The desk's dispatch: 17 and the key "OPEN" on a folder open it, 24 and
// "_CLOSE" inside a folder lead one level up; 17 on a component and 23
// with an object active are not the desk's own (later parts take them).
TEST_F(DeskNavigation, Dispatch) {
    project_tree();
    write_file(root_ + "/ABCD/#DESKTOP", cp850(folder_line("ABCE", "Ebene 2") +
                                               "1 101 0000 0000 0000 300 60 5 ABCG «Träger»\n"));
    Install_Desk_Dispatch();
    Read_Desktop_Index();
    Active_Desk_Object = listed("ABCD");
    EXPECT_EQ(Dispatch_Desk_Code(17), 1);
    EXPECT_EQ(DESKV.depth, 1);
    Active_Desk_Object = listed("ABCG");
    ASSERT_NE(Active_Desk_Object, nullptr);
    EXPECT_EQ(Dispatch_Desk_Code(17), 0);
    EXPECT_EQ(Dispatch_Desk_Code(23), 0);
    EXPECT_EQ(DESKV.depth, 1);
    Active_Desk_Object = listed("ABCE");
    EXPECT_EQ(Dispatch_Desk_Key("OPEN"), 1);
    EXPECT_EQ(DESKV.depth, 2);
    EXPECT_EQ(cwd(), root_ + "/ABCD/ABCE");
    EXPECT_EQ(Dispatch_Desk_Code(24), 1);
    EXPECT_EQ(DESKV.depth, 1);
    EXPECT_EQ(Dispatch_Desk_Key("_CLOSE"), 1);
    EXPECT_EQ(DESKV.depth, 0);
    EXPECT_EQ(cwd(), root_);
    EXPECT_EQ(Dispatch_Desk_Code(99), 0);
}

// Opening a folder enters it, reads its index, and extends both paths; a
// listed folder whose directory is missing is reported and the desk stays
// (its index read again).
TEST_F(DeskNavigation, OpenFolder) {
    project_tree();
    Read_Desktop_Index();
    ASSERT_EQ(open("ABCD"), 1);
    EXPECT_EQ(cwd(), root_ + "/ABCD");
    EXPECT_EQ(DESKV.depth, 1);
    EXPECT_EQ(std::string(DESKV.folder_path), root_ + "\\ABCD");
    EXPECT_EQ(std::string(DESKV.display_path), root_display() + " \x1A " + cp850("Projekt Müller"));
    EXPECT_NE(listed("ABCE"), nullptr);
    EXPECT_EQ(Active_Desk_Object, nullptr);
    // The folder left has its index on disk.
    EXPECT_TRUE(fs::exists(root_ + "/#DESKTOP"));

    Close_Folder_Or_Desktop();
    EXPECT_EQ(DESKV.depth, 0);
    EXPECT_EQ(cwd(), root_);
    EXPECT_EQ(std::string(DESKV.display_path), root_display());
    ASSERT_EQ(open("ABCX"), 0);
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], std::string("Datenfehler| |Das Projekt kann|") + cp850("nicht geöffnet werden!") + "| ");
    EXPECT_EQ(cwd(), root_);
    EXPECT_EQ(DESKV.depth, 0);
    EXPECT_EQ(std::string(DESKV.folder_path), root_);
    EXPECT_EQ(std::string(DESKV.display_path), root_display());
    EXPECT_NE(listed("ABCD"), nullptr);

    // A damaged index naming a folder ".." leads nowhere.
    Close_Desktop_Index();
    write_file(root_ + "/#DESKTOP", cp850(folder_line("..", "hinaus")));
    Read_Desktop_Index();
    desk_said().clear();
    ASSERT_EQ(open(".."), 0);
    EXPECT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(cwd(), root_);
    EXPECT_EQ(std::string(DESKV.folder_path), root_);
}

// A click on a name of the folder bar's path cuts both paths behind it.
TEST_F(DeskNavigation, FolderBarPathCut) {
    const std::string deep = root_ + "\\ABCD\\ABCE\\ABCF";
    const std::string shown = root_display() + " \x1A A \x1A B \x1A C";
    struct Case {
        int index;
        int changed;
        int depth;
        size_t cut; // characters off the folder path
        std::string display;
    } cases[] = {
        {0, 1, 0, 15, root_display()},
        {1, 1, 1, 10, root_display() + " \x1A A"},
        {2, 1, 2, 5, root_display() + " \x1A A \x1A B"},
        {3, 0, 3, 0, shown}, // the open folder's own name is no button
    };
    for (const Case& c : cases) {
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", deep.c_str());
        std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "%s", shown.c_str());
        DESKV.depth = 3;
        Set_Folder_Bar_Action(FOLDER_BAR_NAME + c.index);
        EXPECT_EQ(Draw_Folder_Bar(-1), c.changed) << c.index;
        EXPECT_EQ(DESKV.depth, c.depth) << c.index;
        EXPECT_EQ(std::strlen(DESKV.folder_path), deep.size() - c.cut) << c.index;
        EXPECT_EQ(std::string(DESKV.display_path), c.display) << c.index;
    }
}

// Each drawing of the bar puts the open folder in front of the recently
// opened list: a folder once, at most 20, vanished ones dropped.
TEST_F(DeskNavigation, RecentlyOpened) {
    std::vector<std::string> dirs;
    auto visit = [&](size_t i) {
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", dirs[i].c_str());
        std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "Ordner %zu", i);
        DESKV.depth = 1;
        Draw_Folder_Bar(-1);
    };
    for (int i = 0; i < 21; ++i) {
        dirs.push_back(root_ + "/F" + std::to_string(i));
        fs::create_directories(dirs.back());
    }
    auto listed_dirs = [] {
        std::vector<std::string> out;
        for (RECENT_FOLDER* e = Recent_Folders; e; e = e->next) out.push_back(e->directory);
        return out;
    };
    for (size_t i = 0; i < 20; ++i) visit(i);
    visit(5);
    EXPECT_EQ(Count_Recent_Folders(), 20);
    const std::vector<std::string> again = listed_dirs();
    EXPECT_EQ(again.front(), dirs[5]);
    EXPECT_EQ(std::count(again.begin(), again.end(), dirs[5]), 1);
    visit(20);
    const std::vector<std::string> now = listed_dirs();
    EXPECT_EQ(now.size(), 20u);
    EXPECT_EQ(std::count(now.begin(), now.end(), dirs[0]), 0) << "the oldest is dropped";
    EXPECT_EQ(std::count(now.begin(), now.end(), dirs[1]), 1);

    fs::remove_all(dirs[7]);
    Drop_Vanished_Recent_Folders();
    EXPECT_EQ(Count_Recent_Folders(), 19);
    const std::vector<std::string> after = listed_dirs();
    EXPECT_EQ(std::count(after.begin(), after.end(), dirs[7]), 0);
}

// "zurück" goes to the folder opened before and shows the return button,
// which goes back to the folder just left; a back target that vanished is
// not gone to.
TEST_F(DeskNavigation, BackAndReturn) {
    const std::string a = root_ + "/AAAA", b = root_ + "/AAAB";
    fs::create_directories(a);
    fs::create_directories(b);
    auto at = [&](const std::string& dir, const char* shown) {
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", dir.c_str());
        std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "%s", shown);
        DESKV.depth = 1;
        Draw_Folder_Bar(-1);
    };
    at(a, "A");
    at(b, "B");
    EXPECT_FALSE(Folder_Bar_Return_Shown());
    Set_Folder_Bar_Action(FOLDER_BAR_BACK);
    ASSERT_EQ(Draw_Folder_Bar(-1), 1);
    EXPECT_EQ(std::string(DESKV.folder_path), a);
    EXPECT_EQ(std::string(DESKV.display_path), "A");
    Draw_Folder_Bar(-1); // drawn in the folder gone back to
    EXPECT_TRUE(Folder_Bar_Return_Shown());
    Set_Folder_Bar_Action(FOLDER_BAR_RETURN);
    ASSERT_EQ(Draw_Folder_Bar(-1), 1);
    EXPECT_EQ(std::string(DESKV.folder_path), b);
    Draw_Folder_Bar(-1);
    EXPECT_FALSE(Folder_Bar_Return_Shown());

    fs::remove_all(a);
    Set_Folder_Bar_Action(FOLDER_BAR_BACK);
    EXPECT_EQ(Draw_Folder_Bar(-1), 0);
    EXPECT_EQ(std::string(DESKV.folder_path), b);
}

// Ending for an action batch at depth 2 leaves #GOTO in ROOT and in the
// first level and #CURS in the open folder; the next start follows them to
// the same folder and scroll offsets and consumes the three files.
TEST_F(DeskNavigation, SaveAndRestoreState) {
    project_tree();
    write_file(desk_ / "MAXOID.NUM", "41\n");
    write_file(desk_ / "ACTION.BAT", "echo\n");
    Read_Desktop_Index();
    ASSERT_EQ(open("ABCD"), 1);
    ASSERT_EQ(open("ABCE"), 1);
    const std::string shown = DESKV.display_path;
    DESKV.scroll_x = 128;
    DESKV.scroll_y = 64;
    Save_Desk_State();
    EXPECT_EQ(cwd(), root_ + "/ABCD/ABCE");
    EXPECT_EQ(read_file(root_ + "/#GOTO"), "ABCD\n");
    EXPECT_EQ(read_file(root_ + "/ABCD/#GOTO"), "ABCE\n");
    const std::string curs = read_file(root_ + "/ABCD/ABCE/#CURS");
    EXPECT_NE(curs.find("\n128 64\n"), std::string::npos) << curs;
    EXPECT_TRUE(fs::exists(root_ + "/ABCD/ABCE/#DESKTOP"));

    // The next start: from ROOT, at depth 0.
    DESKV = DESK_VIEW{};
    DESKV.scroll_area = -1;
    Compute_Desk_Geometry();
    Reset_Folder_Path();
    DESK.max_oid = 0;
    ASSERT_EQ(chdir(root_.c_str()), 0);
    Restore_Desk_State();
    EXPECT_EQ(DESK.max_oid, 41);
    EXPECT_FALSE(fs::exists(desk_ / "ACTION.BAT"));
    EXPECT_EQ(DESKV.depth, 2);
    EXPECT_EQ(std::string(DESKV.folder_path), root_ + "\\ABCD\\ABCE");
    EXPECT_EQ(std::string(DESKV.display_path), shown);
    EXPECT_EQ(cwd(), root_ + "/ABCD/ABCE");
    for (const char* gone : {"/#GOTO", "/ABCD/#GOTO", "/ABCD/ABCE/#CURS"})
        EXPECT_FALSE(fs::exists(root_ + gone)) << gone;
    // A layout that scrolls that far: the offsets come back with the index.
    write_file(root_ + "/ABCD/ABCE/#LAYOUT", "40 40 1\n");
    Read_Desktop_Index();
    EXPECT_EQ(DESKV.scroll_x, 128);
    EXPECT_EQ(DESKV.scroll_y, 64);
}

// With the drawer open the folder's index was written when the drawer was
// opened and the drawer's entries are no folder: only the #GOTO chain.
TEST_F(DeskNavigation, SaveStateFromTheDrawer) {
    fs::create_directories(root_ + "/ABCD/ABCE");
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", (root_ + "\\ABCD\\ABCE").c_str());
    DESKV.depth = 2;
    DESKV.drawer_open = 1;
    ASSERT_EQ(Enter_Current_Folder(), 0);
    Save_Desk_State();
    EXPECT_EQ(read_file(root_ + "/#GOTO"), "ABCD\n");
    EXPECT_EQ(read_file(root_ + "/ABCD/#GOTO"), "ABCE\n");
    EXPECT_FALSE(fs::exists(root_ + "/ABCD/ABCE/#CURS"));
    EXPECT_FALSE(fs::exists(root_ + "/ABCD/ABCE/#DESKTOP"));
    EXPECT_EQ(cwd(), root_ + "/ABCD/ABCE");
    DESKV.drawer_open = 0;
}

// #GOTO leads one level down only with a four-letter name of capitals; any
// other content is dropped with the file, and the desk stays at ROOT.
TEST_F(DeskNavigation, GotoNames) {
    fs::create_directories(root_ + "/ABCD");
    fs::create_directories(desk_ / "ETC");
    write_file(root_ + "/#DESKTOP", cp850(folder_line("ABCD", "Projekt")));
    struct Case {
        const char* content;
        int depth;
    } cases[] = {
        {"ABCD\n", 1}, {"../ETC\n", 0}, {"..\\ETC\n", 0}, {"abcd\n", 0}, {"ABCDE\n", 0},
        {"AB\n", 0},   {"", 0},         {"ABCZ\n", 0}, // listed nowhere, no folder
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chdir(root_.c_str()), 0);
        Reset_Folder_Path();
        write_file(root_ + "/#GOTO", c.content);
        Restore_Desk_State();
        EXPECT_EQ(DESKV.depth, c.depth) << c.content;
        EXPECT_FALSE(fs::exists(root_ + "/#GOTO")) << c.content;
        EXPECT_EQ(cwd(), c.depth ? root_ + "/ABCD" : root_) << c.content;
        if (c.depth) {
            EXPECT_EQ(std::string(DESKV.display_path), root_display() + " \x1A Projekt");
        }
    }
}

// The window-size sheet's clamps: at most 32000 pixels or 500 symbols, at
// least the objects' extent (x + width + 10, and the label's last row, in
// symbols rounded up).
TEST_F(DeskNavigation, WindowSizeClamps) {
    write_file(root_ + "/#DESKTOP", cp850(folder_line("ABCD", "P", 300, 100)));
    write_file(root_ + "/#LAYOUT", "2000 2000 0\n");
    Read_Desktop_Index();
    ASSERT_NE(DESKV.head, nullptr);
    // 300 + 44 + 10 wide: 354; 181 high: the label "P" under the symbol,
    // its baseline at 100 + 64 + 12, its cell (of the screen font 0 these
    // tests have) 3 rows below that and a row of overhang, one past it:
    // 6 x 3 symbols.
    struct Case {
        int unit;
        double w, h;
        double want_w, want_h;
    } cases[] = {
        {1, 600, 600, 500, 500}, {1, 2, 1, 6, 3},       {1, 10, 10, 10, 10},
        {0, 40000, 800, 32000, 800}, {0, 100, 100, 354, 181}, {0, 354, 181, 354, 181},
    };
    for (const Case& c : cases) {
        double w = c.w, h = c.h;
        Clamp_Window_Size(c.unit, &w, &h);
        EXPECT_EQ(w, c.want_w) << c.unit << " " << c.w;
        EXPECT_EQ(h, c.want_h) << c.unit << " " << c.h;
    }
}

// The geometry follows the frame and the storage panel's width (kept
// below the frame width - 222); after a resize the layout is read again
// and widened for every object and its label.
TEST_F(DeskNavigation, Geometry) {
    const int W = NPIXEL_X, H = NPIXEL_Y;
    struct Case {
        int panel;
        int right, panel_left, panel_open;
    } cases[] = {
        {0, W - 120, W - 88, 0},
        {200, W - 320, W - 288, 1},
        {W, 103, 135, 1}, // kept at W - 223
    };
    for (const Case& c : cases) {
        Set_Storage_Panel_Width(c.panel);
        Compute_Desk_Geometry();
        EXPECT_EQ(DESKV.left, 2);
        EXPECT_EQ(DESKV.top, 73);
        EXPECT_EQ(DESKV.right, c.right) << c.panel;
        EXPECT_EQ(DESKV.bottom, H - 23);
        EXPECT_EQ(DESKV.panel_left, c.panel_left) << c.panel;
        EXPECT_EQ(DESKV.panel_right, W - 88);
        EXPECT_EQ(DESKV.panel_open, c.panel_open) << c.panel;
        EXPECT_EQ(DESKV.tool_column_x, W - 75);
    }
    Set_Storage_Panel_Width(0);
    write_file(root_ + "/#DESKTOP", cp850(folder_line("ABCD", "P", 1000, 700)));
    write_file(root_ + "/#LAYOUT", "3 2 1\n");
    Read_Desktop_Index();
    Desk_Resized(W, H);
    EXPECT_EQ(Desk_Rebuild_Flag, 1);
    DESKV.layout_width = DESKV.layout_height = 0;
    Compute_Desk_Geometry();
    EXPECT_EQ(DESKV.layout_width, 1000 + 44 + 10);
    EXPECT_EQ(DESKV.layout_height, 700 + 64 + 17); // the label's last row, as above
    EXPECT_EQ(DESKV.resized, 0);
    Desk_Rebuild_Flag = 0;
}

// The tool icons of COOKIES.DEF: one object per line in the file's order
// (kind, position, key as name and symbol, the text between the marks,
// sub -1), the clock recorded; a key naming another folder is passed
// over; reading stops at a line without its four fields; the current
// folder is entered again and the folder's list stays empty.
TEST_F(DeskNavigation, ToolIcons) {
    const std::string data = desk_ / "DATA";
    std::snprintf(DESK.data, sizeof DESK.data, "%s", data.c_str());
    write_file(data + "/QUESTION.MSK", "0\n");
    write_file(data + "/#CLOCK.MSK", "0\n");
    write_file(data + "/COOKIES.DEF", cp850("0 4 80 #CLOCK «Uhr»\n"
                                            "3 4 150 #CHAT «Nachrichten»\n"
                                            "0 4 220 ../ROOT/X «fremd»\n"
                                            "4 4 290 #HILFE «Hilfe und ein sehr langer Text über alles»\n"
                                            "0 4 kaputt «weg»\n"
                                            "0 4 360 #DANACH «nie»\n"));
    DESKTOP_OBJECT* before = DESKV.tools;
    ASSERT_EQ(before, nullptr);
    Read_Cookies();
    EXPECT_EQ(cwd(), root_);
    EXPECT_EQ(DESKV.head, nullptr);
    struct Want {
        const char* name;
        int kind, y;
        const char* shown;
    } want[] = {{"#CLOCK", 0, 80, "Uhr"}, {"#CHAT", 3, 150, "Nachrichten"},
                {"#HILFE", 4, 290, "Hilfe und ein sehr langer Text ü"}};
    DESKTOP_OBJECT* t = DESKV.tools;
    for (const Want& w : want) {
        ASSERT_NE(t, nullptr) << w.name;
        EXPECT_STREQ(t->name, w.name);
        EXPECT_EQ(t->kind, w.kind) << w.name;
        EXPECT_EQ(t->x, 4) << w.name;
        EXPECT_EQ(t->y, w.y) << w.name;
        EXPECT_EQ(t->sub, -1) << w.name;
        EXPECT_EQ(std::string(t->display_name), cp850(w.shown)) << w.name;
        t = t->next;
    }
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(Desk_Clock.present, 1);
    EXPECT_EQ(Desk_Clock.y, 80);
    EXPECT_STREQ(Desk_Clock.symbol, "#CLOCK");
    while (DESKTOP_OBJECT* o = DESKV.tools) {
        DESKV.tools = o->next;
        Free_Desk_Object(o);
    }
}

// The tool bar's text and activity per button for the kinds of the active
// object, the pseudo-components, the drawer and multiple choice.
TEST_F(DeskNavigation, ToolBarTexts) {
    DESKTOP_OBJECT o{};
    std::strcpy(o.name, "ABCD");
    struct Case {
        const char* what;
        int kind, sub; // kind -1: no active object
        int drawer, choice, depth;
        int code;
        const char* text; // UTF-8
        int active;
    } cases[] = {
        {"none", -1, 0, 0, 0, 0, 11, "Schreibtisch\nwechseln", 1},
        {"none", -1, 0, 0, 0, 0, 14, "Bauteil\nkopieren", 0},
        {"none", -1, 0, 0, 0, 0, 15, "Bauteilkopie\neinfügen", 0},
        {"none", -1, 0, 0, 0, 0, 16, "Bauteilsicherung\nladen", 1},
        {"none", -1, 0, 0, 0, 0, 17, "Projektordner\nöffnen", 0},
        {"none", -1, 0, 0, 0, 0, 23, "sonstiges", 1},
        {"none, top", -1, 0, 0, 0, 0, 24, "Ende", 1},
        {"none, in a folder", -1, 0, 0, 0, 2, 24, "Projektordner\nschließen", 1},
        {"tool icon", 3, -1, 0, 0, 0, 17, "Projektordner\nöffnen", 0},
        {"component", 1, 101, 0, 0, 0, 14, "Bauteil\nkopieren", 1},
        {"component", 1, 101, 0, 0, 0, 16, "Datenzustand\nbearbeiten", 1},
        {"component", 1, 101, 0, 0, 0, 17, "Bauteil\nbearbeiten", 1},
        {"component", 1, 101, 0, 0, 0, 20, "Bauteil\nlöschen", 1},
        {"folder", 2, 3, 0, 0, 0, 17, "Projektordner\nöffnen", 1},
        {"folder", 2, 3, 0, 0, 0, 18, "drucken", 0},
        {"folder", 2, 3, 0, 0, 0, 23, "Projekteigenschaften", 1},
        {"external", 6, 0, 0, 0, 0, 16, "Datenzustand\nbearbeiten", 0},
        {"external", 6, 0, 0, 0, 0, 17, "externes Bauteil\nöffnen", 1},
        {"external", 6, 0, 0, 0, 0, 21, "Auftragsliste ...", 0},
        {"print list", 7, 0, 0, 0, 0, 16, "Datenkategorien\nsichern", 0},
        {"print list", 7, 0, 0, 0, 0, 17, "bearbeiten", 0},
        {"print list", 7, 0, 0, 0, 0, 18, "drucken", 1},
        {"print list", 7, 0, 0, 0, 0, 20, "Druckliste\nentfernen", 1},
        {"print list", 7, 0, 0, 0, 0, 23, "Bezeichnung ändern", 1},
        {"folder link", 1, 1, 0, 0, 0, 17, "Verzeichnis\nöffnen", 1},
        {"folder link", 1, 1, 0, 0, 0, 20, "Linksymbol\nentfernen", 1},
        {"folder link", 1, 1, 0, 0, 0, 23, "Name und Verweis\nbearbeiten", 1},
        {"notes", 1, 2, 0, 0, 0, 17, "Notizen bearbeiten", 1},
        {"notes", 1, 2, 0, 0, 0, 14, "Bauteil\nkopieren", 0},
        {"Auftakt", 1, 902, 0, 0, 0, 20, "Auftakt\nentfernen", 1},
        {"Auftakt", 1, 902, 0, 0, 0, 23, "Bezeichnung ändern", 1},
        {"drawer", -1, 0, 1, 0, 0, 16, "Schubladeninhalt ...", 1},
        {"drawer", -1, 0, 1, 0, 0, 17, "Werkzeug starten", 0},
        {"drawer, a tool", 3, -1, 1, 0, 0, 17, "Werkzeug starten", 1},
        {"drawer", -1, 0, 1, 0, 0, 11, "Schreibtisch\nwechseln", 0},
        {"drawer", -1, 0, 1, 0, 2, 24, "Schublade schließen", 1},
        {"choice", -1, 0, 0, 1, 0, 16, "Datenkategorien\nsichern", 1},
        {"choice", -1, 0, 0, 1, 0, 20, "löschen", 1},
        {"choice", -1, 0, 0, 1, 0, 23, "abwählen\nauswählen", 1},
        {"choice", -1, 0, 0, 1, 0, 24, "Ende\nMehrfachauswahl", 1},
        {"choice", 1, 101, 0, 1, 0, 17, "Werkzeug starten", 0},
    };
    for (const Case& c : cases) {
        o.kind = int16_t(c.kind);
        o.sub = int16_t(c.sub);
        Active_Desk_Object = c.kind < 0 ? nullptr : &o;
        DESKV.drawer_open = c.drawer;
        DESKV.multiple_choice = c.choice;
        DESKV.depth = c.depth;
        const TOOL_BUTTON_STATE s = Tool_Button_State(c.code);
        EXPECT_EQ(std::string(s.text), cp850(c.text)) << c.what << " " << c.code;
        EXPECT_EQ(s.active, c.active) << c.what << " " << c.code;
    }
    Active_Desk_Object = nullptr;
    DESKV.drawer_open = DESKV.multiple_choice = 0;
    // Button 15 follows the marked copy.
    Desk_Layout_Hooks.copy_marked = [] { return 1; };
    EXPECT_EQ(Tool_Button_State(15).active, 1);
    Desk_Layout_Hooks = DESK_LAYOUT_HOOKS{};
}

// The tool bar with a component active inside a project folder.
TEST_F(DeskNavigation, ToolBarLook) {
    plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
    DESKTOP_OBJECT o{};
    o.kind = 1;
    o.sub = 101;
    Active_Desk_Object = &o;
    DESKV.depth = 1;
    const int x1 = 0, y1 = 0, x2 = 2 + 38 * 14 + 2, y2 = 40;
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(x1, y1, 900, 300, 0, 0, "", 8, -2);
    const int view = Create_Scrollable_View_Area(2, 3, x2 - 2, 39, 0, 0);
    Set_View_Area_Frame(view, 0);
    EXPECT_EQ(Draw_Tool_Bar(view), 0);
    Activate_Prop_Sheet();
    pxFlsh();
    const std::vector<uint32_t> pixels = grab(x1, y1, x2, y2);
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    const std::string shot = dir + "/toolbar.png";
    ASSERT_EQ(plat_png_write(shot.c_str(), pixels.data(), w, h, w), 0);
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/desklayout/toolbar.png"));
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    Active_Desk_Object = nullptr;
}

// The outline follows the mouse inside the desk area less 6 pixels and
// the outline's size: with the button held until it is released, else
// until a press (the release then awaited); the screen is as before.
TEST_F(DeskNavigation, DragOutline) {
    Set_Storage_Panel_Width(200);
    Compute_Desk_Geometry();
    const std::vector<uint32_t> before = grab(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    struct Case {
        const char* what;
        int width;
        std::vector<std::pair<int, int>> moves; // after the start
        bool held;
        int x, y;
    } cases[] = {
        {"held", 64, {{150, 150}, {230, 300}}, true, 230, 300},
        {"held to the corner", 64, {{5000, 5000}}, true, DESKV.right - 64 - 6, DESKV.bottom - 64 - 6},
        {"held to the top left", 64, {{0, 0}}, true, DESKV.left + 6, DESKV.top + 6},
        {"over the panel", -64, {{5000, 300}}, true, DESKV.panel_right - 64 - 6, 300},
        {"pressed", 44, {{240, 260}}, false, 240, 260},
    };
    for (const Case& c : cases) {
        // The gesture's start has been seen when the outline begins.
        SheetInput in;
        in.then();
        if (c.held) in.press(200, 200);
        else in.move(200, 200);
        const uint64_t t0 = plat_clock_ms();
        while ((M_LEFT != (c.held ? 1 : 0) || M_XPOS != 200) && plat_clock_ms() - t0 < 10000) {
            QVE_MESSAGE r;
            InitQVEMessage(&r);
            r.x = M_XPOS, r.y = M_YPOS, r.left = M_LEFT, r.timeout = 50;
            GetQVEMessage(QVE_TIMEOUT | QVE_MOVE | QVE_LEFT_CHANGE, &r);
        }
        ASSERT_EQ(M_XPOS, 200) << c.what;
        in.then();
        for (auto [x, y] : c.moves) in.move(x, y);
        const auto [lx, ly] = c.moves.back();
        if (c.held) {
            in.release(lx, ly);
        } else {
            in.press(lx, ly).move(lx + 30, ly + 30).release(lx + 30, ly + 30);
        }
        int x = -1, y = -1;
        Drag_Object_Outline(c.width, 64, &x, &y);
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
        EXPECT_EQ(M_LEFT, 0) << c.what;
        EXPECT_TRUE(grab(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1) == before) << c.what;
    }
    Set_Storage_Panel_Width(0);
}

// The scrollable area takes the layout size; an offset that no longer fits
// goes back to 0 and its slider is greyed.
TEST_F(DeskNavigation, Scrolling) {
    Compute_Desk_Geometry();
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, "", 8, -2);
    const int area = Add_Scrollable_Area_to_PS(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom, 1, 0, 100, 100,
                                               Desk_Scrolled, 0, 0);
    const int v = Add_VSlider_to_Scrollable_Area(area, 5, 50, 1, 2);
    const int h = Add_HSlider_to_Scrollable_Area(area, 5, 50, 1, 3);
    DESKV.scroll_area = area;
    Set_Desk_Sliders(v, h);
    Activate_Prop_Sheet();
    DESKV.sheet_active = 1;
    const int dw = DESKV.right - DESKV.left, dh = DESKV.bottom - DESKV.top;
    struct Case {
        int width, height, sx, sy;
        int want_x, want_y, v_active, h_active;
    } cases[] = {
        {2000, 1500, 100, 50, 100, 50, 1, 1},
        {2000, dh, 100, 50, 100, 0, 0, 1},
        {dw, dh, 100, 50, 0, 0, 0, 0},
        {dw + 30, 1500, 100, 50, 30, 50, 1, 1}, // as far as the layout reaches
    };
    for (const Case& c : cases) {
        DESKV.layout_width = c.width;
        DESKV.layout_height = c.height;
        DESKV.scroll_x = c.sx;
        DESKV.scroll_y = c.sy;
        Refresh_Desk_Scrolling();
        EXPECT_EQ(DESKV.scroll_x, c.want_x) << c.width << "x" << c.height;
        EXPECT_EQ(DESKV.scroll_y, c.want_y) << c.width << "x" << c.height;
        int ax = -1, ay = -1;
        Inquire_Scrollable_Area_PS(area, &ax, &ay);
        EXPECT_EQ(ax, c.want_x);
        EXPECT_EQ(ay, c.want_y);
        EXPECT_EQ(PS_Current()->members[v].activity, c.v_active) << c.width << "x" << c.height;
        EXPECT_EQ(PS_Current()->members[h].activity, c.h_active) << c.width << "x" << c.height;
    }
    // A scroll of the area is the desk's new offset.
    Desk_Scrolled(0, 64, 128, 0, 0, 0, 0, 0);
    EXPECT_EQ(DESKV.scroll_x, 64);
    EXPECT_EQ(DESKV.scroll_y, 128);
    Set_Desk_Sliders(0, 0);
    DESKV.scroll_area = -1;
    Undefine_Prop_Sheet();
}

// A label wider than its symbol's margin near the layout's right edge:
// read, the layout reaches past the label's end (in the font the label is
// drawn in); the desk's objects are drawn into the scrollable area's own
// box; the layout check finds the label cut by nothing the user cannot
// scroll to, and scrolled to the end the desk shows all of it.
TEST_F(DeskNavigation, WideLabelAtTheRightEdgeIsScrolledToWhole) {
    plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
    Desk_Index_Hooks.object_reach = Desk_Object_Reach;
    Compute_Desk_Geometry();
    const int dw = DESKV.right - DESKV.left;
    // The symbol 100 pixels before the desk's width: its margin (x + 64 +
    // 20) stays inside, its label does not.
    write_file(root_ + "/#LAYOUT", std::to_string(dw) + " 600 0\n");
    write_file(root_ + "/#DESKTOP",
               cp850("1 0 0000 0000 0000 " + std::to_string(dw - 100) + " 40 1 ABCD «Druckliste Träger Halle Nord»\n"));
    write_file(root_ + "/ABCD.MSK", mask_text({{4, "ffff"}}));
    Read_Desktop_Index();
    DESKTOP_OBJECT* o = listed("ABCD");
    ASSERT_NE(o, nullptr);
    const DESK_BOX label = Desk_Label_Layout_Box(o, nullptr);
    ASSERT_GE(label.x1, dw) << "the label must reach past the desk's width";
    EXPECT_EQ(DESKV.layout_width, label.x1 + 1);

    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, "", 8, -2);
    const int area = Add_Scrollable_Area_to_PS(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom, 1, 0,
                                               DESKV.layout_width, DESKV.layout_height, Desk_Scrolled, 0, 0);
    const int v = Add_VSlider_to_Scrollable_Area(area, 5, 50, 1, 2);
    const int h = Add_HSlider_to_Scrollable_Area(area, 5, 50, 1, 3);
    DESKV.scroll_area = area;
    Set_Desk_Sliders(v, h);
    {
        PS_Layout_Expected check;
        Activate_Prop_Sheet();
        DESKV.sheet_active = 1;
        Refresh_Desk_Scrolling();
        Redraw_Desk_Area();
        EXPECT_EQ(PS_Current()->members[h].activity, 1) << "the desk cannot be scrolled to the label";
        Set_Scrollable_Area_PS(area, DESKV.layout_width, 0);
        int sx = 0, sy = 0;
        Inquire_Scrollable_Area_PS(area, &sx, &sy);
        EXPECT_GT(sx, 0);
        Desk_Scrolled(0, sx, sy, 0, 0, 0, 0, 0);
        int x0, y0, x1, y1;
        Desk_Object_Box(o, &x0, &y0, &x1, &y1);
        // The box holds a pixel of overhang on either side of the glyphs.
        EXPECT_LE(x1 - 1, DESKV.right);
        std::string found;
        for (const std::string& f : check.found()) found += f + "\n";
        EXPECT_EQ(found, "");
    }
    Desk_Index_Hooks.object_reach = nullptr;
    Set_Desk_Sliders(0, 0);
    DESKV.scroll_area = -1;
    DESKV.sheet_active = 0;
    Undefine_Prop_Sheet();
}

// The folder bar two levels down, after "zurück": the search button, the
// list of recent folders (two entries), the return button, the two upper
// names as buttons and the open folder's name in bold.
TEST_F(DeskNavigation, FolderBarLook) {
    plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
    fs::create_directories(root_ + "/ABCD/ABCE");
    auto at = [&](const std::string& dir, const std::string& shown, int depth) {
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", dir.c_str());
        std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "%s", shown.c_str());
        DESKV.depth = depth;
        Draw_Folder_Bar(-1);
    };
    const std::string project = root_display() + " \x1A " + cp850("Neubau Lagerhalle");
    at(root_ + "\\ABCD\\ABCE", project + " \x1A Anbau", 2);
    at(root_ + "\\ABCD", project, 1);
    Set_Folder_Bar_Action(FOLDER_BAR_BACK);
    ASSERT_EQ(Draw_Folder_Bar(-1), 1);
    const int x2 = 500, y2 = 70;
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, 900, 300, 0, 0, "", 8, -2);
    const int view = Create_Scrollable_View_Area(2, 45, x2 - 2, 67, 0, 0);
    Set_View_Area_Frame(view, 0);
    EXPECT_EQ(Draw_Folder_Bar(view), 0);
    Activate_Prop_Sheet();
    pxFlsh();
    const std::vector<uint32_t> pixels = grab(0, 42, x2, y2);
    const int w = x2 + 1, h = y2 - 42 + 1;
    const std::string shot = dir + "/folderbar.png";
    ASSERT_EQ(plat_png_write(shot.c_str(), pixels.data(), w, h, w), 0);
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/desklayout/folderbar.png"));
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
}

} // namespace
