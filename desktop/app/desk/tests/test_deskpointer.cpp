// The mouse on the desk, driven by scripted pointer events on the headless
// frame: the click tolerance (7 pixels a click, 8 a drag), which of two
// overlapping objects is hit and that a clicked one moves on top, the
// actions by kind for a click and a double click, the label's double
// click, the tool row, and the info box of a component the pointer rests
// on (not after a 6-pixel move, not for folders and tools). What the
// handler does is read from the hooks it calls.
#include "sheet_events_util.h"
#include "sheet_test_util.h"

#include "deskdraw.h"
#include "desklayout.h"
#include "deskpointer.h"
#include "deskview.h"
#include "progreg.h"

#include "qvemenu.h"

#include "plat/clock.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_pointer_calls;
void call(const std::string& what, const DESKTOP_OBJECT* o = nullptr) {
    g_pointer_calls.push_back(o ? what + " " + o->name : what);
}

DESK_POINTER_HOOKS recording_hooks() {
    DESK_POINTER_HOOKS h{};
    h.draw_object = [](DESKTOP_OBJECT* o) {
        call(o == Active_Desk_Object ? "draw selected" : "draw", o);
        return 1;
    };
    h.open_folder = [] {
        call("open_folder", Active_Desk_Object);
        return 1;
    };
    h.show_object_info = [](DESKTOP_OBJECT* o) {
        call("show_object_info", o);
        // Something else happens: the hover ends.
        SheetInput().key("Escape");
    };
    h.move_object = [](DESKTOP_OBJECT* o, int x, int y) {
        call("move_object " + std::to_string(x) + "," + std::to_string(y), o);
    };
    h.open_external_component = [](DESKTOP_OBJECT* o) { call("open_external_component", o); };
    h.open_document_link = [](DESKTOP_OBJECT* o) { call("open_document_link", o); };
    h.run_cookie = [](DESKTOP_OBJECT* o) { call("run_cookie", o); };
    h.set_class_data_path = [](DESKTOP_OBJECT* o) { call("set_class_data_path", o); };
    h.clear_data_path = [] { call("clear_data_path"); };
    h.run_menu_entry = [](MENU_EXEC_ENTRY* e, int direct) {
        EXPECT_EQ(MENUE_EXEC_DATA, e);
        call(std::string("run_menu_entry ") + e->program + " " + std::to_string(direct));
    };
    h.show_component_menu = [](DESKTOP_OBJECT* o) { call("show_component_menu", o); };
    h.pseudo_name_sheet = [](DESKTOP_OBJECT* o) { call("pseudo_name_sheet", o); };
    h.component_name_sheet = [](int mode) { call("component_name_sheet " + std::to_string(mode), Active_Desk_Object); };
    h.project_properties_sheet = [] { call("project_properties_sheet", Active_Desk_Object); };
    h.edit_link_object = [](int mode) { call("edit_link_object " + std::to_string(mode), Active_Desk_Object); };
    return h;
}

// The desk area from (2, 73); objects in layout coordinates, 64 x 64.
constexpr int LEFT = 2, TOP = 73;

struct Desk {
    std::vector<DESKTOP_OBJECT*> all;
    DESKTOP_OBJECT* add(const char* name, int kind, int sub, int x, int y) {
        auto* o = new DESKTOP_OBJECT{};
        std::snprintf(o->name, sizeof o->name, "%s", name);
        o->kind = int16_t(kind);
        o->sub = int16_t(sub);
        o->x = int16_t(x);
        o->y = int16_t(y);
        o->width = o->height = 64;
        all.push_back(o);
        (DESKV.tail ? DESKV.tail->next : DESKV.head) = o;
        DESKV.tail = o;
        return o;
    }
    DESKTOP_OBJECT* tool(const char* name, int kind, int x, int y) {
        auto* o = new DESKTOP_OBJECT{};
        std::snprintf(o->name, sizeof o->name, "%s", name);
        o->kind = int16_t(kind);
        o->x = int16_t(x);
        o->y = int16_t(y);
        o->width = o->height = 37;
        all.push_back(o);
        o->next = DESKV.tools;
        DESKV.tools = o;
        return o;
    }
    ~Desk() {
        for (DESKTOP_OBJECT* o : all)
            delete o;
        DESKV.head = DESKV.tail = DESKV.tools = nullptr;
    }
};

std::string order() {
    std::string s;
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
        s += std::string(s.empty() ? "" : " ") + o->name;
    return s;
}

PLAT_EVENT mouse_event(int type, int x, int y) {
    PLAT_EVENT ev;
    ev.type = type;
    ev.button = PLAT_BUTTON_LEFT;
    ev.x = x;
    ev.y = y;
    return ev;
}
// Events handed over one by one, each once the one before has been taken;
// `ready` holds the stage back until it is true.
void stage(const std::vector<PLAT_EVENT>& events, bool (*ready)() = nullptr) {
    sheet_input_stages().push_back(SheetInputStage{false, ready, false, events, false, 0});
    Define_Call_Allways_Function(sheet_input_feed);
    Activate_Call_Allways_Function(1);
}

// Where a staged movement goes (the release waits until it has been taken).
int g_moved_x = -1, g_moved_y = -1;

class DeskPointer : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        DOUBLE_CLICK = 0;
        sheet_input_stages().clear();
        g_pointer_calls.clear();
        saved_view_ = DESKV;
        DESKV.head = DESKV.tail = DESKV.tools = nullptr;
        DESKV.left = LEFT, DESKV.top = TOP, DESKV.right = 900, DESKV.bottom = 700;
        DESKV.scroll_x = DESKV.scroll_y = 0;
        DESKV.resized = 0;
        Active_Desk_Object = nullptr;
        saved_hooks_ = Desk_Pointer_Hooks;
        Desk_Pointer_Hooks = recording_hooks();
    }
    void TearDown() override {
        Desk_Pointer_Hooks = saved_hooks_;
        Active_Desk_Object = nullptr;
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        clearkeybuffer();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        DOUBLE_CLICK = 0;
        DESKV = saved_view_;
        SheetTest::TearDown();
    }
    // The screen point (dx, dy) inside an object's symbol.
    static int sx(const DESKTOP_OBJECT* o, int dx) { return o->x + LEFT + dx; }
    static int sy(const DESKTOP_OBJECT* o, int dy) { return o->y + TOP + dy; }
    // A press at (x, y) taken in (a double click's second press when
    // `twice`), then the further events staged and the handler run.
    // `after` is staged behind `then` and given only once `after_ready`
    // holds (null: at once).
    void press_and_handle(int x, int y, bool twice, const std::vector<PLAT_EVENT>& then,
                          const std::vector<PLAT_EVENT>& after = {}, bool (*after_ready)() = nullptr) {
        // A release the handler left to the main loop is not waited for.
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        M_LEFT = 0;
        stage({mouse_event(twice ? PLAT_EV_DOUBLE_CLICK : PLAT_EV_BUTTON_DOWN, x, y)});
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        m.timeout = 20000;
        GetQVEMessage(QVE_LEFT_DOWN | QVE_TIMEOUT, &m);
        ASSERT_TRUE(M_LEFT);
        ASSERT_EQ(DOUBLE_CLICK != 0, twice);
        stage(then);
        if (!after.empty()) stage(after, after_ready);
        Desk_Pointer_Event();
        EXPECT_EQ(DOUBLE_CLICK, 0);
    }
    void click(int x, int y, bool twice = false) {
        press_and_handle(x, y, twice, {mouse_event(PLAT_EV_BUTTON_UP, x, y)});
    }
    DESK_VIEW saved_view_{};
    DESK_POINTER_HOOKS saved_hooks_{};
};

// A movement of up to 7 pixels from the press point, in either
// direction, is a click; 8 pixels drag the object from the press point.
TEST_F(DeskPointer, SevenPixelsAreAClickEightADrag) {
    struct Case {
        int dx, dy;
        bool drag;
    };
    const Case cases[] = {{7, 0, false}, {-7, 7, false}, {0, -7, false}, {8, 0, true},
                          {0, 8, true},  {-8, 0, true},  {3, -8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        Desk desk;
        DESKTOP_OBJECT* link = desk.add("ABCD", 6, 0, 200, 100);
        g_pointer_calls.clear();
        const int x = sx(link, 30), y = sy(link, 30);
        // The release only after the handler has taken the movement: given
        // in one burst, the window library may read both before the
        // handler looks at the held button.
        g_moved_x = x + c.dx, g_moved_y = y + c.dy;
        press_and_handle(x, y, false, {mouse_event(PLAT_EV_MOTION, x + c.dx, y + c.dy)},
                         {mouse_event(PLAT_EV_BUTTON_UP, x + c.dx, y + c.dy)},
                         [] { return M_XPOS == g_moved_x && M_YPOS == g_moved_y; });
        std::vector<std::string> want = {"draw selected ABCD"};
        if (c.drag)
            want.push_back("move_object " + std::to_string(x) + "," + std::to_string(y) + " ABCD");
        else
            want.push_back("draw selected ABCD"); // a link stays selected, drawn again
        EXPECT_EQ(g_pointer_calls, want);
        EXPECT_EQ(Active_Desk_Object, link);
        // A drag's release is the move's own.
        FlushQVEMessageQueue();
        M_LEFT = 0;
        sheet_input_stages().clear();
        Active_Desk_Object = nullptr;
    }
}

// Of two overlapping objects the later in the list is hit; a clicked
// object moves to the end of the list and is hit in the overlap from then
// on. The object active before is deselected and drawn first.
TEST_F(DeskPointer, LaterObjectWinsAndAClickedOneMovesOnTop) {
    Desk desk;
    DESKTOP_OBJECT* a = desk.add("AAAA", 6, 0, 100, 100);
    DESKTOP_OBJECT* b = desk.add("AAAB", 6, 0, 140, 100);
    desk.add("AAAC", 6, 0, 400, 100);
    const int ox = sx(a, 50), oy = sy(a, 20); // inside both
    EXPECT_EQ(Desk_Object_At(ox, oy), b);

    click(sx(a, 5), sy(a, 5));
    EXPECT_EQ(Active_Desk_Object, a);
    EXPECT_EQ(order(), "AAAB AAAC AAAA");
    EXPECT_EQ(DESKV.tail, a);

    g_pointer_calls.clear();
    click(ox, oy);
    EXPECT_EQ(Active_Desk_Object, a);
    EXPECT_EQ(g_pointer_calls, (std::vector<std::string>{"draw AAAA", "draw selected AAAA", "draw selected AAAA"}));

    // The edges belong to the symbol; one pixel beyond does not.
    const DESKTOP_OBJECT* c = DESKV.head->next;
    EXPECT_EQ(Desk_Object_At(sx(c, 0), sy(c, 0)), c);
    EXPECT_EQ(Desk_Object_At(sx(c, 64), sy(c, 64)), c);
    EXPECT_EQ(Desk_Object_At(sx(c, 65), sy(c, 10)), nullptr);
    // Scrolled: the screen position follows the offsets.
    DESKV.scroll_x = 100;
    EXPECT_EQ(Desk_Object_At(sx(c, 10) - 100, sy(c, 10)), c);
}

// The release's action by kind, for a click and for a double click.
TEST_F(DeskPointer, ActionsByKindAndDoubleClick) {
    MENU_EXEC_ENTRY work{};
    std::snprintf(work.program, sizeof work.program, "trcalc");
    PROGRAM_CLASS with_entry{}, without_entry{};
    with_entry.class_no = 101;
    with_entry.default_service = &work;
    without_entry.class_no = 102;
    struct Case {
        const char* what;
        int kind, sub;
        PROGRAM_CLASS* cls;
        bool twice;
        bool pseudo_acts, in_process;
        std::vector<std::string> after; // calls after the press's "draw selected ABCD"
        bool stays_active;
    };
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "C:\\DESK\\ROOT\\AAAA");
    const Case cases[] = {
        {"folder click", 2, 3, nullptr, false, false, false, {}, true},
        {"folder double click", 2, 3, nullptr, true, false, false, {"open_folder ABCD"}, true},
        {"external link click", 6, 0, nullptr, false, false, false, {"draw selected ABCD"}, true},
        {"external link double click", 6, 0, nullptr, true, false, false, {"open_external_component ABCD"}, true},
        {"document link click", 7, 1, nullptr, false, false, false, {"draw selected ABCD"}, true},
        {"document link double click", 7, 1, nullptr, true, false, false, {"open_document_link ABCD"}, true},
        {"tool click", 4, 0, nullptr, false, false, false, {"draw selected ABCD"}, true},
        {"tool double click", 4, 0, nullptr, true, false, false, {"run_cookie ABCD"}, true},
        {"drawer tool double click", 5, 0, nullptr, true, false, false, {"run_cookie ABCD"}, true},
        {"kind 0 double click", 0, 0, nullptr, true, false, false, {}, true},
        {"kind 3 double click", 3, 0, nullptr, true, false, false, {}, true},
        {"component click", 1, 101, &with_entry, false, false, false, {}, true},
        {"component double click runs its single work entry", 1, 101, &with_entry, true, false, false,
         {"set_class_data_path ABCD", "run_menu_entry trcalc 1", "clear_data_path"}, true},
        {"component double click shows the menu", 1, 102, &without_entry, true, false, false,
         {"show_component_menu ABCD", "clear_data_path"}, true},
        {"unbound component double click", 1, 77, nullptr, true, false, false, {}, true},
        {"pseudo-component's own action", 1, 2, nullptr, true, true, false, {"pseudo_component_action ABCD"}, true},
        {"pseudo-component without its own action", 1, 2, &with_entry, true, false, false,
         {"pseudo_component_action ABCD", "set_class_data_path ABCD", "run_menu_entry trcalc 1", "clear_data_path"},
         true},
        {"component in process, click", 1, 101, &with_entry, false, false, true,
         {"object_in_process ABCD", "draw ABCD"}, false},
        {"component in process, double click", 1, 101, &with_entry, true, false, true,
         {"object_in_process ABCD", "draw ABCD"}, false},
    };
    static bool s_pseudo_acts, s_in_process;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk desk;
        DESKTOP_OBJECT* o = desk.add("ABCD", c.kind, c.sub, 300, 200);
        o->class_entry = c.cls;
        s_pseudo_acts = c.pseudo_acts;
        s_in_process = c.in_process;
        Desk_Pointer_Hooks.pseudo_component_action = [](DESKTOP_OBJECT* x) {
            call("pseudo_component_action", x);
            return s_pseudo_acts ? 1 : 0;
        };
        Check_Object_In_Process = [](const char* path, int sheet) {
            EXPECT_EQ(sheet, 1);
            EXPECT_STREQ(path, "C:\\DESK\\ROOT\\AAAA\\ABCD");
            if (s_in_process) g_pointer_calls.push_back("object_in_process ABCD");
            return s_in_process ? 1 : 0;
        };
        g_pointer_calls.clear();
        Active_Desk_Object = nullptr;
        click(sx(o, 32), sy(o, 32), c.twice);
        std::vector<std::string> want = {"draw selected ABCD"};
        want.insert(want.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(g_pointer_calls, want);
        EXPECT_EQ(Active_Desk_Object == o, c.stays_active);
    }
    Check_Object_In_Process = nullptr;
}

// A double click below a symbol opens the object's name sheet by kind;
// afterwards nothing is selected. The label area lies from more than 2
// to 13 pixels below the symbol.
TEST_F(DeskPointer, LabelDoubleClickOpensTheNameSheet) {
    struct Case {
        int kind, sub;
        std::string call;
    };
    const Case cases[] = {
        {1, 101, "component_name_sheet 0 ABCD"},
        {1, 1, "pseudo_name_sheet ABCD"},
        {1, 2, "pseudo_name_sheet ABCD"},
        {2, 5, "project_properties_sheet ABCD"},
        {6, 0, "edit_link_object 0 ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Desk desk;
        DESKTOP_OBJECT* o = desk.add("ABCD", c.kind, c.sub, 300, 200);
        g_pointer_calls.clear();
        click(sx(o, 20), sy(o, 64 + 13), true);
        EXPECT_EQ(g_pointer_calls, (std::vector<std::string>{c.call, "draw ABCD"}));
        EXPECT_EQ(Active_Desk_Object, nullptr);
    }
    Desk desk;
    DESKTOP_OBJECT* o = desk.add("ABCD", 1, 101, 300, 200);
    EXPECT_EQ(Desk_Label_At(sx(o, 20), sy(o, 64 + 2)), nullptr);
    EXPECT_EQ(Desk_Label_At(sx(o, 20), sy(o, 64 + 3)), o);
    EXPECT_EQ(Desk_Label_At(sx(o, 20), sy(o, 64 + 14)), nullptr);
    // A single click there is no label click.
    g_pointer_calls.clear();
    click(sx(o, 20), sy(o, 64 + 8));
    EXPECT_EQ(g_pointer_calls, std::vector<std::string>{});
}

// The tool row: a tool of a kind other than 0 is hit and becomes active;
// a double click runs it. A press on empty desk keeps the object that was
// active.
TEST_F(DeskPointer, ToolRowSelectsAndRunsTools) {
    Desk desk;
    DESKTOP_OBJECT* comp = desk.add("ABCD", 1, 101, 100, 100);
    DESKTOP_OBJECT* tool = desk.tool("#CALC", 4, 950, 100);
    desk.tool("#CLOCK", 0, 950, 150);
    click(960, 110);
    EXPECT_EQ(Active_Desk_Object, tool);
    EXPECT_EQ(g_pointer_calls, std::vector<std::string>{"draw selected #CALC"});

    g_pointer_calls.clear();
    click(960, 110, true);
    EXPECT_EQ(g_pointer_calls, (std::vector<std::string>{"draw #CALC", "draw selected #CALC", "run_cookie #CALC"}));

    // A tool of kind 0 is no target: the tool active before stays so.
    g_pointer_calls.clear();
    click(960, 160);
    EXPECT_EQ(Active_Desk_Object, tool);

    click(sx(comp, 10), sy(comp, 10));
    EXPECT_EQ(Active_Desk_Object, comp);
    g_pointer_calls.clear();
    click(600, 600);
    EXPECT_EQ(Active_Desk_Object, comp);
    EXPECT_EQ(g_pointer_calls, (std::vector<std::string>{"draw ABCD", "draw selected ABCD"}));
}

// A double click on a tool that deselects itself when run (the drawer
// icon): the press is taken with its release, so that the main sheet, which
// hands a press still held to the handler again, does not choose the tool
// once more. The same for a single click: one drawing, one choice.
TEST_F(DeskPointer, ToolPressTakenWithItsRelease) {
    Desk desk;
    DESKTOP_OBJECT* drawer = desk.tool("#DRAWER1", 4, 950, 100);
    Desk_Pointer_Hooks.run_cookie = [](DESKTOP_OBJECT* o) {
        call("run_cookie", o);
        Active_Desk_Object = nullptr;
    };
    // What the main sheet does with one pointer event: a press still held
    // once the handler returns is handed to it again.
    auto sheet_event = [this](int x, int y, bool twice) {
        press_and_handle(x, y, twice, {mouse_event(PLAT_EV_BUTTON_UP, x, y)});
        if (M_LEFT) Desk_Pointer_Event();
    };
    sheet_event(960, 110, false);
    EXPECT_EQ(Active_Desk_Object, drawer);
    EXPECT_FALSE(M_LEFT);
    EXPECT_EQ(g_pointer_calls, std::vector<std::string>{"draw selected #DRAWER1"});
    g_pointer_calls.clear();
    sheet_event(960, 110, true);
    EXPECT_EQ(Active_Desk_Object, nullptr);
    EXPECT_EQ(g_pointer_calls,
              (std::vector<std::string>{"draw #DRAWER1", "draw selected #DRAWER1", "run_cookie #DRAWER1"}));
}

// A right press makes the object under the pointer the active one (drawn
// selected, moved on top), so that the context menu that follows is its
// own; a tool of the row likewise. On the empty desk, on a tool of kind 0
// or outside the desk area the active object stays as it was.
TEST_F(DeskPointer, RightPressSelectsTheObjectUnderThePointer) {
    Desk desk;
    DESKTOP_OBJECT* comp = desk.add("ABCD", 1, 101, 100, 100);
    DESKTOP_OBJECT* folder = desk.add("EFGH", 2, 3, 300, 100);
    DESKTOP_OBJECT* tool = desk.tool("#CALC", 4, 950, 100);
    desk.tool("#CLOCK", 0, 950, 150);
    Desk_Right_Press(sx(comp, 10), sy(comp, 10));
    EXPECT_EQ(Active_Desk_Object, comp);
    EXPECT_EQ(order(), "EFGH ABCD");
    EXPECT_EQ(g_pointer_calls, std::vector<std::string>{"draw selected ABCD"});

    // Another object: the first one drawn unselected.
    g_pointer_calls.clear();
    Desk_Right_Press(sx(folder, 20), sy(folder, 20));
    EXPECT_EQ(Active_Desk_Object, folder);
    EXPECT_EQ(g_pointer_calls, (std::vector<std::string>{"draw ABCD", "draw selected EFGH"}));

    // The active one again, the empty desk, a clock, above the desk area
    // (where an object scrolled half out of it is not hit): nothing changes.
    g_pointer_calls.clear();
    for (auto [x, y, scroll] : {std::tuple{sx(folder, 20), sy(folder, 20), 0}, std::tuple{600, 600, 0},
                                std::tuple{960, 160, 0}, std::tuple{sx(comp, 10), TOP - 20, 140}}) {
        DESKV.scroll_y = scroll;
        if (scroll) ASSERT_EQ(Desk_Object_At(x, y), comp);
        Desk_Right_Press(x, y);
        EXPECT_EQ(Active_Desk_Object, folder) << x << "," << y;
    }
    EXPECT_EQ(g_pointer_calls, std::vector<std::string>{});
    DESKV.scroll_y = 0;

    Desk_Right_Press(960, 110);
    EXPECT_EQ(Active_Desk_Object, tool);
}

// Resting on a component for half a second shows its info box; a move of
// more than 5 pixels starts the wait anew, and folders, tools and empty
// desk show nothing. Without the setting nothing waits at all.
uint64_t g_leave_at = 0;
bool leave_time() {
    return plat_clock_ms() >= g_leave_at;
}

TEST_F(DeskPointer, HoverShowsTheInfoBoxOfComponentsOnly) {
    Desk desk;
    DESKTOP_OBJECT* comp = desk.add("ABCD", 1, 101, 100, 100);
    DESKTOP_OBJECT* folder = desk.add("AAAA", 2, 3, 300, 100);
    DESKTOP_OBJECT* tool = desk.add("AAAB", 4, 0, 500, 100);

    // Rest on the component; the started programs are polled meanwhile.
    static int polls;
    polls = 0;
    Desk_Pointer_Hooks.poll_processes = [] { ++polls; };
    const uint64_t start = plat_clock_ms();
    stage({mouse_event(PLAT_EV_MOTION, sx(comp, 30), sy(comp, 30))});
    Desk_Pointer_Event();
    EXPECT_EQ(g_pointer_calls, std::vector<std::string>{"show_object_info ABCD"});
    EXPECT_GE(plat_clock_ms() - start, uint64_t(DESK_HOVER_DELAY_MS));
    EXPECT_GT(polls, 0);
    clearkeybuffer();

    // A move of 5 pixels keeps the wait; the box comes half a second after
    // the first rest all the same.
    g_pointer_calls.clear();
    stage({mouse_event(PLAT_EV_MOTION, sx(comp, 10), sy(comp, 10)),
           mouse_event(PLAT_EV_MOTION, sx(comp, 15), sy(comp, 15))});
    Desk_Pointer_Event();
    EXPECT_EQ(g_pointer_calls, std::vector<std::string>{"show_object_info ABCD"});
    clearkeybuffer();

    // A move of 6 pixels within the half second (off the symbol's edge),
    // a folder, a tool, empty desk: no box by the time a rest would have
    // shown it; the pointer then leaves with a key.
    struct Case {
        const char* what;
        int x, y;
        int dx;
    };
    const Case cases[] = {
        {"six pixels", sx(comp, 60), sy(comp, 10), 6},
        {"folder", sx(folder, 20), sy(folder, 20), 0},
        {"tool", sx(tool, 20), sy(tool, 20), 0},
        {"empty desk", 800, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_pointer_calls.clear();
        g_leave_at = plat_clock_ms() + DESK_HOVER_DELAY_MS + 200;
        std::vector<PLAT_EVENT> moves = {mouse_event(PLAT_EV_MOTION, c.x, c.y)};
        if (c.dx) moves.push_back(mouse_event(PLAT_EV_MOTION, c.x + c.dx, c.y));
        stage(moves);
        SheetInput().then(false, leave_time).key("Escape");
        Desk_Pointer_Event();
        EXPECT_GE(plat_clock_ms(), g_leave_at);
        EXPECT_EQ(g_pointer_calls, std::vector<std::string>{});
        clearkeybuffer();
        sheet_input_stages().clear();
    }

    // Leaving the desk area ends the wait at once.
    g_pointer_calls.clear();
    g_leave_at = plat_clock_ms() + 5000;
    stage({mouse_event(PLAT_EV_MOTION, 300, 20)});
    SheetInput().then(false, leave_time).key("Escape");
    Desk_Pointer_Event();
    EXPECT_LT(plat_clock_ms(), g_leave_at);
    EXPECT_EQ(g_pointer_calls, std::vector<std::string>{});
    sheet_input_stages().clear();
    clearkeybuffer();

    // The setting off: the handler returns at once.
    Desk_Pointer_Hooks.animation_flags = [] { return ~DESK_ANIMATION_INFO_ON_HOVER; };
    g_pointer_calls.clear();
    stage({mouse_event(PLAT_EV_MOTION, sx(comp, 30), sy(comp, 30))});
    Desk_Pointer_Event();
    EXPECT_EQ(g_pointer_calls, std::vector<std::string>{});
}

// A pointer the program put over a component (a sheet or a menu puts it
// back on closing where it was when it opened) shows no info box: the user
// did not rest it there. Once the user moves it, a rest shows the box.
TEST_F(DeskPointer, NoInfoBoxWhereTheProgramPutThePointer) {
    Desk desk;
    DESKTOP_OBJECT* comp = desk.add("ABCD", 1, 101, 100, 100);
    msStCu(sx(comp, 30), sy(comp, 30));
    ASSERT_EQ(Mouse_Rests_Where_Placed(), 1);
    // The window system reports the placing as a move to that point.
    g_leave_at = plat_clock_ms() + DESK_HOVER_DELAY_MS + 300;
    stage({mouse_event(PLAT_EV_MOTION, sx(comp, 30), sy(comp, 30))});
    SheetInput().then(false, leave_time).key("Escape");
    Desk_Pointer_Event();
    EXPECT_GE(plat_clock_ms(), g_leave_at);
    EXPECT_EQ(g_pointer_calls, std::vector<std::string>{});
    EXPECT_EQ(Mouse_Rests_Where_Placed(), 1);
    clearkeybuffer();
    sheet_input_stages().clear();

    // Moved by the user (two pixels): the rest shows the box.
    stage({mouse_event(PLAT_EV_MOTION, sx(comp, 32), sy(comp, 30))});
    Desk_Pointer_Event();
    EXPECT_EQ(g_pointer_calls, std::vector<std::string>{"show_object_info ABCD"});
    EXPECT_EQ(Mouse_Rests_Where_Placed(), 0);
    clearkeybuffer();
}

// The desk's own entries are the drawing and the folder opening.
TEST(DeskPointerInstall, FillsDrawingAndFolderOpening) {
    const DESK_POINTER_HOOKS saved = Desk_Pointer_Hooks;
    Desk_Pointer_Hooks = DESK_POINTER_HOOKS{};
    Install_Desk_Pointer_Operations();
    EXPECT_EQ(Desk_Pointer_Hooks.draw_object, &Draw_Desk_Object);
    EXPECT_EQ(Desk_Pointer_Hooks.open_folder, &Open_Desk_Folder);
    EXPECT_EQ(Desk_Pointer_Hooks.show_object_info, nullptr);
    Desk_Pointer_Hooks = saved;
}

} // namespace
