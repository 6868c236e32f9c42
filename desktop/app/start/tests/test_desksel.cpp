// The desk selection sheet on the headless screen: its look, Escape, the
// occupy checks (a tool window kept open refuses a desk change), the access
// sheet that finds a desk on another drive and stores the pair in <n>.NET,
// and the desk search sheet from start to storing its choice.
#include "desk_test_util.h"
#include "sheet_events_util.h"

#include "desklist.h"
#include "desknodes.h"
#include "desksearch.h"
#include "desksel.h"
#include "deskstate.h"

#include "qvegraf.h"
#include "qvelayoutcheck.h"
#include "qveviewarea.h"

#include "plat/display.h"
#include "plat/png.h"

#include <deque>
#include <map>

namespace {

namespace fs = std::filesystem;

void make_choice_desk(const std::string& path, const std::string& id = "") {
    for (const char* d : {"ROOT", "TMP", "RAM", "SPOOL"})
        fs::create_directories(path + "/" + d);
    write_file(path + "/RAM/DRAWER.DEF", "");
    write_file(path + "/MAXOID.NUM", "5\n");
    if (!id.empty()) write_file(path + "/USER.id", cp850(id));
}

// What the tests saw of each sheet when it first waited for input.
struct Seen {
    bool taken = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int sheet_open = 0;
    std::vector<uint32_t> pixels;
    std::vector<PS_MEMBER> members;
};
std::map<std::string, Seen> g_seen;

void look() {
    const PROP_SHEET* s = PS_Current();
    if (!s || !s->activated || g_sheet_polls != 1) return;
    Seen& g = g_seen[s->title];
    if (g.taken) return;
    g.taken = true;
    g.x1 = s->x1, g.y1 = s->y1, g.x2 = s->x2, g.y2 = s->y2;
    g.sheet_open = DESK.sheet_open;
    g.members.assign(s->members, s->members + s->capacity);
    g.pixels = SheetTest::grab(s->x1, s->y1 - 10, s->x2, s->y2);
    // Off the buttons, whose comments would wait for the pointer.
    msStCu(s->x1 + 3, s->y2 - 3);
}


// The result view of the search, taken when its stage begins.
std::vector<uint32_t> g_result;
bool take_result() {
    const PROP_SHEET* s = PS_Current();
    if (!s || std::string(s->title) != "Schreibtische suchen") return false;
    g_result = SheetTest::grab(s->x1, s->y1 - 10, s->x2, s->y2);
    return true;
}

// Clicks at places of the sheet on top, posted when their stage begins:
// (dx, dy) from its top-left corner, or from its bottom-right one.
struct PendingClick {
    std::string title;
    int dx, dy;
    bool from_bottom_right;
    bool in_view = false; // (dx, dy) on the canvas of the sheet's view, scrolled into sight
};
// The view area lying in the sheet.
int view_of(const PROP_SHEET* s) {
    for (int i = VIEW_AREA_SLOTS - 1; i >= 0; --i) {
        const SCROLLABLE_VIEW_AREA& a = Scrollable_View_Areas[i];
        if (a.member == VIEW_AREA_FREE || a.member == VIEW_AREA_RESERVED) continue;
        int x = 0, y = 0;
        Get_View_Area_Origin(i, &x, &y);
        if (x >= s->x1 && x <= s->x2 && y >= s->y1 - 10 && y <= s->y2) return i;
    }
    return -1;
}
std::deque<PendingClick> g_clicks;
bool click_pending() {
    if (g_clicks.empty()) return true;
    const PendingClick p = g_clicks.front();
    const PROP_SHEET* s = PS_Current();
    if (!s || !s->activated || p.title != s->title) return false;
    // The sheet's top lies 10 pixels above its recorded y1.
    int x = (p.from_bottom_right ? s->x2 : s->x1) + p.dx, y = (p.from_bottom_right ? s->y2 : s->y1 - 10) + p.dy;
    if (p.in_view) {
        const int view = view_of(s);
        if (view < 0) return false;
        Scroll_View_Area_Into_View(view, p.dx - 19, p.dy - 19, p.dx + 19, p.dy + 20);
        int ox = 0, oy = 0;
        Get_View_Area_Origin(view, &ox, &oy);
        x = ox + p.dx - Scrollable_View_Areas[view].scroll_x;
        y = oy + p.dy - Scrollable_View_Areas[view].scroll_y;
    }
    for (int type : {PLAT_EV_BUTTON_DOWN, PLAT_EV_BUTTON_UP}) {
        PLAT_EVENT ev;
        ev.type = type;
        ev.button = PLAT_BUTTON_LEFT;
        ev.x = x;
        ev.y = y;
        sheet_input_stages().front().events.push_back(ev);
    }
    g_clicks.pop_front();
    return true;
}
// Stages that click where g_clicks says, one click each.
void clicks(SheetInput& in, std::initializer_list<PendingClick> list, bool (*first_ready)() = click_pending) {
    bool first = true;
    for (const PendingClick& c : list) {
        g_clicks.push_back(c);
        in.then(true, first ? first_ready : click_pending);
        first = false;
    }
}
bool choice_on_top() {
    return PS_Current() && std::string(PS_Current()->title) == "Schreibtischauswahl";
}
bool take_result_and_click() {
    return take_result() && click_pending();
}

std::vector<std::string> g_questions;
const char* const CHOICE = "Schreibtischauswahl";
const char* const CHOICE_TITLE = CHOICE;
const char* const ACCESS = "Zugriffsproblem";
const char* const SEARCH = "Schreibtische suchen";
int answer_no(const char* const* lines, int n) {
    g_questions.push_back(n ? lines[0] : "");
    return 0;
}

class DeskSheets : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(c_.ok() && d_.ok() && home_.ok());
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        sheet_input_stages().clear();
        g_seen.clear();
        g_questions.clear();
        g_sheet_probe = look;
        PS_Short_Keys[0] = PS_Short_Keys[1] = 1;
        plat_env_set("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str());
        plat_env_set("TROVDISPLAY", "headless");
        top_ = c_ / "TROV";
        fs::create_directories(top_);
        QVESetEnv("TROVTOP", top_.c_str(), 1);
        QVESetEnv("TROVUSERHOME", home_.path().c_str(), 1);
        QVESetEnv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        QVESetEnv("TROVNET", nullptr, 1);
        QVESetEnv("TROVDRIVES", ("C:=" + c_.path() + ";D:=" + d_.path()).c_str(), 1);
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        Desk_Choice_Question = answer_no;
        old_key_ = Desk_Search_Key;
        Desk_Search_Key = [] { return -1; };
        Desk_Search.max_depth = 3;
        desk_messages().clear();
        Desk_Message_Sink = [](const char* const* lines, int n) {
            for (int i = 0; i < n; ++i)
                desk_messages().emplace_back(lines[i]);
        };
        Define_Prop_Sheet(20, 20, 980, 680, 1, 0, "QVE - Kalmwerk", 1, 0);
        Activate_Prop_Sheet();
    }
    void TearDown() override {
        Desk_Message_Sink = nullptr;
        Desk_Choice_Question = nullptr;
        Desk_Search_Key = old_key_;
        Free_Found_Desks();
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = DESK_STATE{};
        for (const char* v : {"TROVTOP", "TROVUSERHOME", "XDG_CONFIG_HOME", "TROVNET", "TROVDRIVES", "DATA",
                              "TROVDISPLAY"})
            QVESetEnv(v, nullptr, 1);
        QVECloseAllDIBs();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        g_sheet_probe = nullptr;
        sheet_input_stages().clear();
        PS_Short_Keys[0] = PS_Short_Keys[1] = 0;
        SheetTest::TearDown();
    }
    // Three desks in the global register: Archiv and Statik reachable,
    // Büro not.
    void three_desks() {
        make_choice_desk(c_ / "TROV/USER.1", "#NAME\n«Archiv»\n");
        make_choice_desk(c_ / "TROV/USER.3", "#NAME\n«Statik»\n");
        write_file(top_ + "/LOCATION.DEF", cp850("Statik=C:\\TROV\\USER.3\nBüro=C:\\TROV\\USER.2\n"
                                                 "Archiv=C:\\TROV\\USER.1\n"));
        Update_Desk_List_Flags();
        Load_Desk_Lists();
        ASSERT_EQ(DESK.count, 3);
    }
    ::testing::AssertionResult looks(const std::vector<uint32_t>& pixels, const Seen& g, const std::string& name) {
        const int w = g.x2 - g.x1 + 1, h = g.y2 - g.y1 + 11;
        const std::string shot = dir + "/" + name;
        if (pixels.empty() || plat_png_write(shot.c_str(), pixels.data(), w, h, w) != 0)
            return ::testing::AssertionFailure() << "not written: " << shot;
        return png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/desksel/" + name);
    }
    // The centre of a button of the choice view at (x, y); the view lies
    // from (6, 37) in the sheet.
    static PendingClick choice_button(int x, int y) { return {CHOICE_TITLE, 6 + x + 19, 37 + y + 19, false}; }
    TempDir c_{"drivec"}, d_{"drived"}, home_{"deskhome"};
    std::string top_;
    int (*old_key_)() = nullptr;
};


// The sheet as it opens: the global list (the local one not usable),
// names sorted, Büro in red; the flag that keeps the desktop from ending
// is up while it is open. Escape cancels.
TEST_F(DeskSheets, ChoiceSheetLooksAndEscapeCancels) {
    three_desks();
    DESK.selected = 1;
    SheetInput().then(true).key("Escape");
    EXPECT_EQ(Run_Desk_Choice_Sheet(), DESK_ACTION_CANCEL);
    const Seen& g = g_seen[CHOICE];
    ASSERT_TRUE(g.taken);
    EXPECT_EQ(g.x2 - g.x1 + 1, 439);
    EXPECT_EQ(g.y2 - g.y1 + 11, 269);
    EXPECT_EQ(g.sheet_open, 1);
    EXPECT_EQ(DESK.sheet_open, 0);
    EXPECT_TRUE(looks(g.pixels, g, "choice.png"));
    EXPECT_EQ(PS_Level, 0);
}

// The comment box a resting pointer opens below-right of itself: a black
// frame from (pointer x, pointer y + 20) around a white face.
struct Comment {
    int x = 0, y = 0; // the button's corner
    int w = 0, h = 0; // the box's size
    std::vector<uint32_t> pixels;
};
std::vector<Comment> g_comments;
// The button the pointer was last sent to rest on, on the screen.
int g_button_x1 = -1, g_button_y1 = -1, g_button_x2 = -1, g_button_y2 = -1;
bool comment_at(int x, int y) {
    const uint32_t white = px(255, 255, 255), black = px(0, 0, 0);
    if (SheetTest::at(x, y) != black || SheetTest::at(x + 1, y) != black || SheetTest::at(x, y + 1) != black)
        return false;
    for (int dy = 2; dy <= 4; ++dy)
        for (int dx = 2; dx <= 4; ++dx)
            if (SheetTest::at(x + dx, y + dy) != white) return false;
    return true;
}
// Whether the button rested on shows its comment: a box opened where the
// pointer stood on that button when its wait began. That need not be the
// point the rest was sent to: the sheet places the pointer on the first
// button as it opens, and a move within the button keeps the box where it
// is. A box of another button lies elsewhere and does not count.
bool comment_shown() {
    if (M_XPOS < g_button_x1 || M_XPOS > g_button_x2 || M_YPOS < g_button_y1 || M_YPOS > g_button_y2) return false;
    for (int y = g_button_y1; y <= g_button_y2; ++y)
        for (int x = g_button_x1; x <= g_button_x2; ++x) {
            if (!comment_at(x, y + 20)) continue;
            if (g_comments.empty() || g_comments.back().x != g_button_x1 || g_comments.back().y != g_button_y1) {
                // The box alone, along its frame's top and left lines.
                const uint32_t black = px(0, 0, 0);
                int w = 1, h = 1;
                while (SheetTest::at(x + w, y + 20) == black) ++w;
                while (SheetTest::at(x, y + 20 + h) == black) ++h;
                g_comments.push_back({g_button_x1, g_button_y1, w, h, SheetTest::grab(x, y + 20, x + w - 1, y + 19 + h)});
            }
            return true;
        }
    return false;
}

// Every picture button of the view shows its comment while the pointer
// rests on it, and Escape is heard with the pointer resting on a button.
std::deque<std::pair<int, int>> g_rests;
bool rest_pending() {
    const PROP_SHEET* s = PS_Current();
    if (!s || !s->activated || std::string(s->title) != CHOICE || g_rests.empty()) return false;
    PLAT_EVENT ev;
    // The button's hover rectangle: its 38 x 39 picture from its corner,
    // the far edges included.
    g_button_x1 = s->x1 + 6 + g_rests.front().first;
    g_button_y1 = s->y1 - 10 + 37 + g_rests.front().second;
    g_button_x2 = g_button_x1 + 38, g_button_y2 = g_button_y1 + 39;
    ev.type = PLAT_EV_MOTION;
    ev.x = g_button_x1 + 19;
    ev.y = g_button_y1 + 19;
    sheet_input_stages().front().events.push_back(ev);
    g_rests.pop_front();
    return true;
}
TEST_F(DeskSheets, ChoiceButtonsShowTheirComments) {
    three_desks();
    DESK.selected = 2;
    g_comments.clear();
    g_rests = {{297, 50}, {338, 50}, {378, 50}, {338, 114}, {378, 115}, {336, 181}, {377, 181}};
    // Every button usable: the desktop's actions behind them, doing nothing.
    const DESK_CHOICE_HOOKS old = Desk_Choice_Hooks;
    Desk_Choice_Hooks.new_desk = [] { return 0; };
    Desk_Choice_Hooks.rename_desk = [](int) { return 0; };
    Desk_Choice_Hooks.delete_desk = [](int) { return 0; };
    // The comments lie over the screen, not on the sheet: the layout check
    // finds nothing (a comment below the lowest buttons reaches past the
    // sheet's edge).
    PS_Layout_Check_Start(nullptr);
    SheetInput in;
    for (size_t i = 0; i < g_rests.size(); ++i)
        in.then(true, rest_pending).then(true, comment_shown);
    in.key("Escape");
    EXPECT_EQ(Run_Desk_Choice_Sheet(), DESK_ACTION_CANCEL);
    Desk_Choice_Hooks = old;
    std::string findings;
    for (const std::string& f : PS_Layout_Check_Findings()) findings += f + "\n";
    PS_Layout_Check_Stop();
    EXPECT_EQ(findings, "");
    ASSERT_EQ(g_comments.size(), 7u);
    // Each button its own comment.
    for (size_t i = 0; i < g_comments.size(); ++i)
        for (size_t j = i + 1; j < g_comments.size(); ++j)
            EXPECT_NE(g_comments[i].pixels, g_comments[j].pixels) << i << " " << j;
    const std::string shot = dir + "/choice_comment.png";
    const Comment& c = g_comments[0];
    ASSERT_EQ(plat_png_write(shot.c_str(), c.pixels.data(), c.w, c.h, c.w), 0);
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/desksel/choice_comment.png"));
}

// At start-up (no current desk) occupy takes the selected reachable desk;
// the empty list offers no occupy.
TEST_F(DeskSheets, OccupyAtStartUp) {
    three_desks();
    DESK.selected = 2; // Statik
    SheetInput in;
    clicks(in, {choice_button(297, 50)});
    EXPECT_EQ(Run_Desk_Choice_Sheet(), DESK_ACTION_OCCUPY);
    EXPECT_EQ(DESK.selected, 2);
    EXPECT_TRUE(g_questions.empty());
    EXPECT_TRUE(desk_messages().empty());
}

// On a desk change a tool window of the drawer is open: the question, and
// "nein" keeps the sheet and the window; occupy then is not done.
TEST_F(DeskSheets, ToolWindowKeptOpenRefusesTheChange) {
    three_desks();
    std::snprintf(DESK.home, sizeof DESK.home, "C:\\TROV\\USER.1");
    DESK.selected = 2;
    PLAT_WINDOW_OPTS o;
    o.width = o.height = 10;
    o.title = "QVE - Messenger";
    PLAT_FRAME_OPTS fo;
    fo.wclass = "QVE-Frame";
    PLAT_WINDOW* tool = plat_frame_create(&o, &fo);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(Find_Desk_Tool_Window("C:Messenger"), 0u);
    SheetInput in;
    clicks(in, {choice_button(297, 50)});
    in.then(true).key("Escape");
    EXPECT_EQ(Run_Desk_Choice_Sheet(), DESK_ACTION_CANCEL);
    ASSERT_EQ(g_questions.size(), 1u);
    EXPECT_EQ(g_questions[0], "Es sind noch Werkzeuge aus der Schublade");
    EXPECT_NE(Find_Desk_Tool_Window("C:Messenger"), 0u);
    plat_window_destroy(tool);
}

// Occupying Büro, whose folder is gone: the sheet "Zugriffsproblem"; the
// drive search finds the desk on D:, OK takes the drive and stores the
// pair in this workstation's <n>.NET.
TEST_F(DeskSheets, AccessSheetFindsTheDeskOnD) {
    three_desks();
    make_choice_desk(d_ / "TROV/USER.2");
    QVESetEnv("TROVNET", "ws3", 1);
    ASSERT_EQ(Node_Number("ws3"), 1);
    DESK.selected = 1; // Büro
    // The access sheet's search button at (10, 80) of its view, which lies
    // from (4, 30); OK at the bottom right.
    SheetInput in;
    clicks(in, {choice_button(297, 50), {ACCESS, 4 + 10 + 20, 30 + 80 + 20, false}, {ACCESS, -33 + 10, -29 + 10, true}});
    EXPECT_EQ(Run_Desk_Choice_Sheet(), DESK_ACTION_OCCUPY);
    const Seen& g = g_seen[ACCESS];
    ASSERT_TRUE(g.taken);
    EXPECT_EQ(g.x2 - g.x1 + 1, 325);
    EXPECT_EQ(g.y2 - g.y1 + 11, 265);
    EXPECT_TRUE(looks(g.pixels, g, "access.png"));
    EXPECT_STREQ(Desk_List_Entry(1)->path, "D:\\TROV\\USER.2");
    EXPECT_EQ(Desk_List_Entry(1)->accessible, 1);
    EXPECT_EQ(read_file(top_ + "/1.NET"), "C:\\TROV\\USER.2\nD:\\TROV\\USER.2\n");
}

// Outside network mode the access sheet offers no search; cancelling it
// keeps the selection sheet open and changes nothing.
TEST_F(DeskSheets, AccessSheetCancelled) {
    three_desks();
    make_choice_desk(d_ / "TROV/USER.2");
    DESK.selected = 1; // Büro
    SheetInput in;
    clicks(in, {choice_button(297, 50), {ACCESS, 4 + 10 + 20, 30 + 80 + 20, false}, {ACCESS, 19 + 10, -29 + 10, true}});
    // The bottom-left cancel: 19 from the left, 29 above the bottom.
    g_clicks.back().dx = 19 + 10 - 324;
    in.then(true, choice_on_top).key("Escape");
    EXPECT_EQ(Run_Desk_Choice_Sheet(), DESK_ACTION_CANCEL);
    ASSERT_TRUE(g_seen[ACCESS].taken);
    EXPECT_STREQ(Desk_List_Entry(1)->path, "C:\\TROV\\USER.2");
    EXPECT_EQ(Desk_List_Entry(1)->accessible, 0);
    EXPECT_FALSE(fs::exists(top_ + "/0.NET"));
}

// The search from the sheet: its explanation, the result with one new desk
// and the listed ones, stored globally; the list shows the new desk after.
TEST_F(DeskSheets, SearchSheetStoresGlobally) {
    three_desks();
    make_choice_desk(d_ / "USER.7", "#NAME\n«Neu»\n#OWNER\n«Erika»\n«Muster»\n«Statik»\n");
    write_file(d_ / "USER.7/LOCKFILE", "ws9\n");
    Desk_Search.max_depth = 1;
    // In the search sheet's view: start at (120, 210); three desks found
    // make blocks of 120 from 10, then the summary (26), the first text
    // broken into four rows of 16 at the view's width, the button for all
    // at (250, 462), the second text with the TROVTOP path in seven rows and
    // the store buttons at y 640.
    SheetInput in;
    clicks(in, {choice_button(378, 115), {SEARCH, 120 + 19, 210 + 19, false, true}});
    clicks(in, {{SEARCH, 250 + 19, 462 + 19, false, true}, {SEARCH, 100 + 19, 640 + 19, false, true}},
           take_result_and_click);
    in.then(true, choice_on_top).key("Escape");
    g_result.clear();
    EXPECT_EQ(Run_Desk_Choice_Sheet(), DESK_ACTION_CANCEL);
    const Seen& g = g_seen[SEARCH];
    ASSERT_TRUE(g.taken);
    EXPECT_EQ(g.y2 - g.y1 + 11, NPIXEL_Y - 80);
    EXPECT_TRUE(looks(g.pixels, g, "search.png"));
    EXPECT_TRUE(looks(g_result, g, "search_result.png"));
    // Büro's folder is gone from the drive searched: it goes. The desks of
    // one folder come in the file system's order.
    std::string text = read_file(top_ + "/LOCATION.DEF");
    std::vector<std::string> lines;
    for (size_t a = 0, b; (b = text.find('\n', a)) != std::string::npos; a = b + 1)
        lines.push_back(text.substr(a, b - a));
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_EQ(lines[2], "Neu=D:\\USER.7");
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Archiv=C:\\TROV\\USER.1", "Neu=D:\\USER.7",
                                               "Statik=C:\\TROV\\USER.3"}));
    EXPECT_EQ(DESK.count, 3);
    EXPECT_EQ(DESK.list_source, DESK_LIST_GLOBAL);
}

} // namespace
