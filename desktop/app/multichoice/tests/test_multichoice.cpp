// Multiple choice on the desk, driven by pointer events on the headless
// frame: a click toggles an object, a rubber band toggles every object
// wholly inside it and none for movements of up to 7 pixels, objects that
// are never chosen show the picture box while the button is held, an
// object in work is drawn busy, the tools refuse; choose all / none and the
// menus' active entries, the sheet of the mode's start, the end of the mode
// with every chosen flag cleared, the hover info by the animation bit, the
// red frames after a redraw, and the table of the registry's categories.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "deskconf.h"
#include "deskmenus.h"
#include "objects/deskdelete.h"
#include "desk/deskdispatch.h"
#include "desk/deskdraw.h"
#include "deskmsg.h"
#include "desk/deskoperations.h"
#include "desk/deskpointer.h"
#include "deskview.h"
#include "multichoice.h"
#include "progreg.h"

#include "qvegraf.h"
#include "qvemenu.h"
#include "qvemouse.h"

#include "plat/clock.h"

#include <algorithm>
#include <cstring>

// The pixel layer's colour-number map, set back after the desk's palette.
extern int PX_Color_Map[281];

namespace multichoice_test {

namespace fs = std::filesystem;

constexpr int LEFT = 2, TOP = 73;

PLAT_EVENT mc_mouse(int type, int x, int y) {
    PLAT_EVENT ev;
    ev.type = type;
    ev.button = PLAT_BUTTON_LEFT;
    ev.x = x;
    ev.y = y;
    return ev;
}

void mc_stage(const std::vector<PLAT_EVENT>& events, bool (*ready)() = nullptr) {
    sheet_input_stages().push_back(SheetInputStage{false, ready, false, events, false, 0});
    // (The desk's palette switches the input feed off.)
    Define_Call_Allways_Function(sheet_input_feed);
    Activate_Call_Allways_Function(1);
}

std::vector<std::string> g_infos;
// What a probe saw on the screen while the button was held.
std::vector<uint32_t> g_held_pixels;
int g_probe_x0 = 0, g_probe_y0 = 0, g_probe_x1 = 0, g_probe_y1 = 0;
const char* g_busy_name = "";

class MultipleChoice : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(folder_.ok());
        fs::copy_file(std::string(TROV_TEST_SOURCE_DIR) + "/../../desk/tests/fixtures/deskdraw/folder/BALK.MSK",
                      folder_ / "BALK.MSK");
        ASSERT_EQ(0, chdir(folder_.path().c_str()));
        for (const char* v : {"INFO.SAVE", "INFO.LOCK", "INFO.RESULT", "INFO.MEM", "MENUE.SPACE"})
            QVESetEnv(v, nullptr, 1);
        QVESetEnv("SCREENSAVE.FUNC", "0", 1);
        std::copy(PX_Color_Map, PX_Color_Map + 23, saved_map_);
        saved_ci_ = {BLACK_CI, BUTTON_CI, MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI};
        Setup_Desk_Palette();
        Define_Call_Allways_Function(sheet_input_feed);
        Activate_Call_Allways_Function(1);
        saved_switches_ = Desk_Mark_Switches;
        Desk_Mark_Switches = DESK_MARK_SWITCHES{0, 0, 0, 0};
        DESKV = DESK_VIEW{};
        DESKV.left = LEFT, DESKV.top = TOP, DESKV.right = 860, DESKV.bottom = 600;
        DESKV.panel_left = DESKV.panel_right = 860;
        DESKV.scroll_area = -1;
        DESKV.multiple_choice = 1;
        Active_Desk_Object = nullptr;
        saved_draw_hooks_ = Desk_Draw_Hooks;
        Desk_Draw_Hooks = DESK_DRAW_HOOKS{};
        Desk_Draw_Hooks.draw_choice_frames = Redraw_Chosen_Objects;
        saved_pointer_hooks_ = Desk_Pointer_Hooks;
        Desk_Pointer_Hooks = DESK_POINTER_HOOKS{};
        Desk_Pointer_Hooks.animation_flags = [] { return 0; };
        Desk_Pointer_Hooks.show_object_info = [](DESKTOP_OBJECT* o) { g_infos.push_back(o->name); };
        saved_object_hooks_ = Desk_Object_Hooks;
        saved_in_process_ = Check_Object_In_Process;
        Check_Object_In_Process = nullptr;
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        g_infos.clear();
        g_held_pixels.clear();
        Empty_Choice_List();
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = 0;
    }
    void TearDown() override {
        Empty_Choice_List();
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = 0;
        DOUBLE_CLICK = 0;
        clear_desk_view();
        Reset_Overall_Category_Table();
        Desk_Message_Sink = nullptr;
        Check_Object_In_Process = saved_in_process_;
        Desk_Object_Hooks = saved_object_hooks_;
        Desk_Pointer_Hooks = saved_pointer_hooks_;
        Desk_Draw_Hooks = saved_draw_hooks_;
        Desk_Mark_Switches = saved_switches_;
        QVESetEnv("SCREENSAVE.FUNC", nullptr, 1);
        Activate_Screen_Care_Function(0);
        Config_Mouse_Event(0.3, 0);
        std::copy(saved_map_, saved_map_ + 23, PX_Color_Map);
        BLACK_CI = saved_ci_[0], BUTTON_CI = saved_ci_[1], MENUE_CI = saved_ci_[2];
        MENUE_SHAD_CI = saved_ci_[3], MENUE_SUN_CI = saved_ci_[4], MENUE_LIN_CI = saved_ci_[5];
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }

    DESKTOP_OBJECT* add(const char* name, int kind, int sub, int x, int y,
                        const char* shown = nullptr) {
        DESKTOP_OBJECT* o = New_Desk_Object(kind == 2 ? "!" : "BALK");
        EXPECT_NE(o, nullptr);
        std::snprintf(o->name, sizeof o->name, "%s", name);
        std::snprintf(o->display_name, sizeof o->display_name, "%s",
                      cp850(shown ? shown : name).c_str());
        o->kind = int16_t(kind), o->sub = int16_t(sub), o->x = int16_t(x), o->y = int16_t(y);
        return o;
    }
    static int sx(const DESKTOP_OBJECT* o, int dx) { return o->x + LEFT + dx; }
    static int sy(const DESKTOP_OBJECT* o, int dy) { return o->y + TOP + dy; }

    // A press at (x, y) taken, then the further events given and the
    // handler run (staged behind `ready` when there is one).
    void press_and_handle(int x, int y, const std::vector<PLAT_EVENT>& then,
                          bool (*ready)() = nullptr) {
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        M_LEFT = 0;
        mc_stage({mc_mouse(PLAT_EV_BUTTON_DOWN, x, y)});
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        m.timeout = 20000;
        GetQVEMessage(QVE_LEFT_DOWN | QVE_TIMEOUT, &m);
        ASSERT_TRUE(M_LEFT);
        if (ready) {
            mc_stage(then, ready);
        } else {
            // Posted at once: the rubber band reads the mouse without
            // polling the staged input.
            for (const PLAT_EVENT& e : then)
                post_mouse(e.type, e.x, e.y);
        }
        Handle_Choice_Mode_Mouse();
        EXPECT_FALSE(M_LEFT);
        sheet_input_stages().clear();
    }
    void click(int x, int y, bool (*ready)() = nullptr) {
        press_and_handle(x, y, {mc_mouse(PLAT_EV_BUTTON_UP, x, y)}, ready);
    }
    void band(int x0, int y0, int x1, int y1) {
        press_and_handle(x0, y0,
                         {mc_mouse(PLAT_EV_MOTION, x1, y1), mc_mouse(PLAT_EV_BUTTON_UP, x1, y1)});
    }
    static std::string chosen() {
        std::string s;
        for (CHOICE_NODE* n = Choice_List.head; n; n = n->next)
            s += std::string(s.empty() ? "" : " ") + n->object->name;
        return s;
    }
    static std::string order() {
        std::string s;
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            s += std::string(s.empty() ? "" : " ") + o->name;
        return s;
    }

    TempDir folder_{"multichoice"};
    DESK_MARK_SWITCHES saved_switches_{};
    DESK_DRAW_HOOKS saved_draw_hooks_{};
    DESK_POINTER_HOOKS saved_pointer_hooks_{};
    DESK_OBJECT_HOOKS saved_object_hooks_{};
    int (*saved_in_process_)(const char*, int) = nullptr;
    int saved_map_[23] = {};
    std::vector<int> saved_ci_;
};

// Whether the screen rectangle holds the stop ring's red (the picture box).
bool shows_refusal_box(const std::vector<uint32_t>& pixels) {
    return std::any_of(pixels.begin(), pixels.end(),
                       [](uint32_t p) { return (p & 0xFFFFFF) == 0xD21818; });
}

// The probe's rectangle before the press; the look while held is kept
// once it differs (or after two seconds, then as it is).
std::vector<uint32_t> g_probe_before;
uint64_t g_probe_until = 0;
void probe(int x0, int y0, int x1, int y1) {
    g_probe_x0 = x0, g_probe_y0 = y0, g_probe_x1 = x1, g_probe_y1 = y1;
    g_probe_before = ScreenPixels::grab(x0, y0, x1, y1);
    g_held_pixels.clear();
    g_probe_until = 0;
}
bool keep_held_box() {
    if (!M_LEFT) return false;
    if (!g_probe_until) g_probe_until = plat_clock_ms() + 2000;
    g_held_pixels = ScreenPixels::grab(g_probe_x0, g_probe_y0, g_probe_x1, g_probe_y1);
    return g_held_pixels != g_probe_before || plat_clock_ms() >= g_probe_until;
}

// A click chooses an object (framed, the active object, moved to the end
// of the list so that it is drawn on top); a second click unchooses it.
// Never chosen: the notes, a PDF link, a class-902 component: the picture
// box while the button is held, nothing changed.
TEST_F(MultipleChoice, ClickTogglesAndTheExcludedShowThePictureBox) {
    DESKTOP_OBJECT* beam = add("AAAA", 1, 101, 20, 20);
    DESKTOP_OBJECT* folder = add("AAAB", 2, 3, 120, 20);
    DESKTOP_OBJECT* link = add("AAAC", 6, 0, 220, 20);
    DESKTOP_OBJECT* notes = add("AAAD", 1, 2, 320, 20);
    DESKTOP_OBJECT* pdf = add("AAAE", 7, 1, 420, 20);
    DESKTOP_OBJECT* opener = add("AAAF", 1, 902, 520, 20);

    click(sx(beam, 30), sy(beam, 30));
    EXPECT_EQ(chosen(), "AAAA");
    EXPECT_EQ(Active_Desk_Object, beam);
    EXPECT_EQ(order(), "AAAB AAAC AAAD AAAE AAAF AAAA");
    EXPECT_EQ(Choice_Entries_Active, 1);
    click(sx(folder, 20), sy(folder, 30));
    click(sx(link, 30), sy(link, 30));
    EXPECT_EQ(chosen(), "AAAA AAAB AAAC");
    EXPECT_EQ(Choice_List.count, 3);

    // The second click: out again, no object active.
    click(sx(beam, 30), sy(beam, 30));
    EXPECT_EQ(chosen(), "AAAB AAAC");
    EXPECT_EQ(Active_Desk_Object, nullptr);
    EXPECT_FALSE(Object_Is_Chosen(beam));

    for (DESKTOP_OBJECT* o : {notes, pdf, opener}) {
        SCOPED_TRACE(o->name);
        probe(sx(o, 0), sy(o, 0), sx(o, 63), sy(o, 63));
        const std::string before = order();
        click(sx(o, 30), sy(o, 30), keep_held_box);
        EXPECT_TRUE(shows_refusal_box(g_held_pixels));
        EXPECT_FALSE(shows_refusal_box(grab(g_probe_x0, g_probe_y0, g_probe_x1, g_probe_y1)));
        EXPECT_EQ(chosen(), "AAAB AAAC");
        EXPECT_EQ(order(), before);
        EXPECT_EQ(Active_Desk_Object, nullptr);
    }
}

// A rubber band toggles every object wholly inside (chosen ones out, the
// others in) and keeps those only partly inside; movements of up to 7
// pixels in x and in y start no band, so nothing changes.
TEST_F(MultipleChoice, RubberBandTogglesObjectsWhollyInside) {
    DESKTOP_OBJECT* a = add("AAAA", 1, 101, 100, 100);
    DESKTOP_OBJECT* b = add("AAAB", 1, 101, 200, 100);
    DESKTOP_OBJECT* c = add("AAAC", 2, 3, 300, 100);
    add("AAAD", 1, 2, 100, 250); // the notes, inside the second band
    ASSERT_EQ(Add_Object_To_Choice(b), 1);
    ASSERT_EQ(Add_Object_To_Choice(c), 1);

    // From above left of a to the middle of c: a and b inside, c partly.
    band(sx(a, -10), sy(a, -10), sx(c, 20), sy(c, 70));
    EXPECT_EQ(chosen(), "AAAC AAAA");
    EXPECT_EQ(order(), "AAAA AAAB AAAC AAAD");
    EXPECT_EQ(Choice_Entries_Active, 1);

    // Dragged up and to the left: the same rectangle, the same toggles.
    band(sx(c, 20), sy(c, 70), sx(a, -10), sy(a, -10));
    EXPECT_EQ(chosen(), "AAAC AAAB");

    // Over the notes and a: a in, the notes never, and no picture box.
    band(sx(a, -5), sy(a, -5), sx(a, 70), sy(a, 230));
    EXPECT_EQ(chosen(), "AAAC AAAB AAAA");

    const struct { int dx, dy; } small[] = {{7, 0}, {0, 7}, {-7, -7}, {7, 7}};
    for (const auto& m : small) {
        SCOPED_TRACE(std::to_string(m.dx) + "," + std::to_string(m.dy));
        press_and_handle(500, 400,
                         {mc_mouse(PLAT_EV_MOTION, 500 + m.dx, 400 + m.dy),
                          mc_mouse(PLAT_EV_BUTTON_UP, 500 + m.dx, 400 + m.dy)});
        EXPECT_EQ(chosen(), "AAAC AAAB AAAA");
    }
    // Eight pixels start the band; it follows the mouse to the end.
    press_and_handle(sx(b, -4), sy(b, -4),
                     {mc_mouse(PLAT_EV_MOTION, sx(b, 4), sy(b, -4)),
                      mc_mouse(PLAT_EV_MOTION, sx(b, 70), sy(b, 70)),
                      mc_mouse(PLAT_EV_BUTTON_UP, sx(b, 70), sy(b, 70))});
    EXPECT_EQ(chosen(), "AAAC AAAA");
}

int busy_component(const char* path, int) {
    const std::string p = path;
    return p.size() >= 4 && p.substr(p.size() - 4) == g_busy_name ? 1 : 0;
}

// A component a started program works on is drawn busy while the button
// is held and never chosen, not by a click, a band or "alle Objekte
// auswählen"; the tools of the tool column refuse with their message.
TEST_F(MultipleChoice, ObjectsInWorkAndToolsAreRefused) {
    DESKTOP_OBJECT* busy = add("AAAA", 1, 101, 100, 100);
    DESKTOP_OBJECT* free = add("AAAB", 1, 101, 200, 100);
    g_busy_name = "AAAA";
    Check_Object_In_Process = busy_component;
    Refresh_Desk();

    probe(sx(busy, -2), sy(busy, -2), sx(busy, 65), sy(busy, 65));
    click(sx(busy, 30), sy(busy, 30), keep_held_box);
    EXPECT_EQ(chosen(), "");
    ASSERT_FALSE(g_held_pixels.empty());
    EXPECT_NE(g_held_pixels, g_probe_before);
    // Afterwards as before.
    EXPECT_EQ(grab(g_probe_x0, g_probe_y0, g_probe_x1, g_probe_y1), g_probe_before);
    // The busy frame's black corner, one pixel out of the symbol.
    EXPECT_EQ(g_held_pixels[0] & 0xFFFFFF, 0u);

    band(sx(busy, -10), sy(busy, -10), sx(free, 70), sy(free, 70));
    EXPECT_EQ(chosen(), "AAAB");
    Select_All_Objects();
    EXPECT_EQ(chosen(), "AAAB");

    // The tool column: the message while the button is held.
    DESKTOP_OBJECT* tool = New_Desk_Object("<empty>");
    ASSERT_NE(tool, nullptr);
    // New_Desk_Object appended it to the folder: the tool row instead.
    Remove_Object_From_List(tool);
    tool->next = nullptr;
    std::snprintf(tool->name, sizeof tool->name, "TOOL");
    tool->kind = 3, tool->x = 950, tool->y = 100, tool->width = tool->height = 37;
    DESKV.tools = tool;
    // (The message stands at the press, moved into the sheets' screen.)
    probe(0, 0, 1023, 767);
    click(960, 110, keep_held_box);
    ASSERT_FALSE(g_held_pixels.empty());
    EXPECT_NE(g_held_pixels, g_probe_before);
    EXPECT_EQ(grab(g_probe_x0, g_probe_y0, g_probe_x1, g_probe_y1), g_probe_before);
    EXPECT_EQ(chosen(), "AAAB");
    DESKV.tools = nullptr;
    Free_Desk_Object(tool);
}

// "alle Objekte auswählen" over objects that are all excluded leaves the
// choice empty and the entries that need a choice grey; with choosable
// objects it takes them in list order and makes the entries active;
// "Objekte abwählen" empties the choice and greys them again.
TEST_F(MultipleChoice, ChooseAllAndNone) {
    add("AAAA", 1, 2, 20, 20);
    add("AAAB", 7, 1, 120, 20);
    add("AAAC", 1, 902, 220, 20);
    add("AAAD", 1, 1, 320, 20);
    Select_All_Objects();
    EXPECT_EQ(Choice_List.count, 0);
    EXPECT_EQ(Choice_Entries_Active, 0);
    EXPECT_EQ(Active_Desk_Object, nullptr);

    add("AAAE", 6, 0, 20, 120);
    add("AAAF", 2, 4, 120, 120);
    add("AAAG", 1, 101, 220, 120);
    Select_All_Objects();
    EXPECT_EQ(chosen(), "AAAE AAAF AAAG");
    EXPECT_EQ(Choice_Entries_Active, 1);
    EXPECT_EQ(Active_Desk_Object, nullptr);
    // Run twice: still each object once.
    Select_All_Objects();
    EXPECT_EQ(Choice_List.count, 3);

    Deselect_All_Objects();
    EXPECT_EQ(Choice_List.count, 0);
    EXPECT_EQ(Choice_List.head, nullptr);
    EXPECT_EQ(Choice_List.tail, nullptr);
    EXPECT_EQ(Choice_Entries_Active, 0);
}

// The start: the sheet "Mehrfachauswahl eingeschaltet" (reviewed picture),
// the category table built; the end: every chosen flag cleared, the mode
// off, "Mehrfachauswahl beendet", the entries grey.
TEST_F(MultipleChoice, StartSheetAndTheEndClearsEveryChosenFlag) {
    DESKV.multiple_choice = 0;
    DESKTOP_OBJECT* a = add("AAAA", 1, 101, 20, 20);
    DESKTOP_OBJECT* b = add("AAAB", 2, 3, 120, 20);
    DESKTOP_OBJECT* c = add("AAAC", 6, 0, 220, 20);
    Install_Multiple_Choice_Operations();
    answer_with({{"Mehrfachauswahl eingeschaltet", 1, ""}});
    EXPECT_EQ(Run_Desk_Operation(OP_START_MULTIPLE_CHOICE), 1);
    EXPECT_EQ(DESKV.multiple_choice, 1);
    EXPECT_EQ(Overall_Category_Table.built, 1);
    ASSERT_EQ(g_seen_sheets.size(), 1u);
    EXPECT_TRUE(looks("Mehrfachauswahl eingeschaltet", "multichoice/start.png"));
    // 292 x 216 with its title bar.
    EXPECT_EQ(g_seen_sheets[0].x2 - g_seen_sheets[0].x1 + 1, 292);
    EXPECT_EQ(g_seen_sheets[0].y2 - g_seen_sheets[0].y1 + 11, 216);

    Run_Desk_Operation(OP_MC_ACTIVATE);
    EXPECT_EQ(Choice_List.count, 3);
    Active_Desk_Object = a;
    EXPECT_EQ(Run_Desk_Operation(OP_FINISH_MULTIPLE_CHOICE), 1);
    EXPECT_EQ(DESKV.multiple_choice, 0);
    EXPECT_EQ(Choice_List.count, 0);
    for (DESKTOP_OBJECT* o : {a, b, c})
        EXPECT_FALSE(Object_Is_Chosen(o)) << o->name;
    EXPECT_EQ(Active_Desk_Object, nullptr);
    EXPECT_EQ(Choice_Entries_Active, 0);
    EXPECT_EQ(desk_said(), std::vector<std::string>{"Mehrfachauswahl beendet"});
    // A deletion enters its object only while the mode is on.
    ASSERT_NE(Desk_Object_Hooks.add_object_to_choice, nullptr);
    Desk_Object_Hooks.add_object_to_choice(b);
    EXPECT_EQ(Choice_List.count, 0);
    DESKV.multiple_choice = 1;
    Desk_Object_Hooks.add_object_to_choice(b);
    Desk_Object_Hooks.add_object_to_choice(b);
    EXPECT_EQ(chosen(), "AAAB");
    for (int op : {OP_START_MULTIPLE_CHOICE, OP_FINISH_MULTIPLE_CHOICE, OP_HANDLE_CHOICE_MODE_MOUSE,
                   OP_REDRAW_CHOSEN_OBJECTS, OP_MC_DEACTIVATE, OP_MC_ACTIVATE})
        Desk_Operations[op].run = nullptr;
    Desk_Draw_Hooks.draw_choice_frames = Redraw_Chosen_Objects;
}

std::vector<std::string> g_menu_rows;
void record_menu(QVE_MENUE* m) {
    g_menu_rows.clear();
    for (int i = 0; i < m->n; ++i)
        g_menu_rows.push_back(std::string(m->items[i].text) +
                              (m->items[i].active ? "" : " (grau)"));
}

// The tool bar's codes and the menu keys through the desk's dispatch: 22
// starts the mode, 23 and 20 and the context menu offer the entries that
// need a choice grey until something is chosen (by click too), the keys
// choose all and none, 24 ends the mode.
TEST_F(MultipleChoice, CodesKeysAndMenusThroughTheDispatch) {
    DESKV.multiple_choice = 0;
    DESKTOP_OBJECT* beam = add("AAAA", 1, 101, 20, 20);
    add("AAAB", 2, 3, 120, 20);
    Install_Multiple_Choice_Operations();
    Install_Desk_Dispatch();
    Install_Desk_Operation_Rows();
    Desk_Operations_Menu_Shown = record_menu;
    answer_with({{"Mehrfachauswahl eingeschaltet", 1, ""}});
    EXPECT_EQ(Dispatch_Desk_Code(22), 1);
    EXPECT_EQ(DESKV.multiple_choice, 1);
    const std::string none = cp850("Objekte abwählen"), remove = cp850("Objekte löschen"),
                      remcat = cp850("Datenkategorien löschen"),
                      all = cp850("alle Objekte auswählen");
    EXPECT_EQ(Dispatch_Desk_Code(23), 1);
    EXPECT_EQ(g_menu_rows, (std::vector<std::string>{none + " (grau)", all}));
    EXPECT_EQ(Dispatch_Desk_Code(20), 1);
    EXPECT_EQ(g_menu_rows, (std::vector<std::string>{remove + " (grau)", remcat + " (grau)"}));

    click(sx(beam, 30), sy(beam, 30));
    EXPECT_EQ(Dispatch_Desk_Code(20), 1);
    EXPECT_EQ(g_menu_rows, (std::vector<std::string>{remove, remcat}));
    Show_Multiple_Choice_Menu();
    EXPECT_EQ(g_menu_rows, (std::vector<std::string>{remove, "Datenkategorien sichern", remcat,
                                                     none, all, "Ende Mehrfachauswahl"}));

    EXPECT_EQ(Dispatch_Desk_Key("MC_DEACTV"), 1);
    EXPECT_EQ(Choice_List.count, 0);
    Show_Multiple_Choice_Menu();
    EXPECT_EQ(g_menu_rows[0], remove + " (grau)");
    EXPECT_EQ(g_menu_rows[3], none + " (grau)");
    EXPECT_EQ(Dispatch_Desk_Key("MC_ACTIVATE"), 1);
    EXPECT_EQ(chosen(), "AAAB AAAA");

    EXPECT_EQ(Dispatch_Desk_Code(24), 1);
    EXPECT_EQ(DESKV.multiple_choice, 0);
    EXPECT_EQ(Choice_List.count, 0);
    EXPECT_EQ(desk_said(), std::vector<std::string>{"Mehrfachauswahl beendet"});

    Desk_Operations_Menu_Shown = nullptr;
    for (int op : {OP_START_MULTIPLE_CHOICE, OP_FINISH_MULTIPLE_CHOICE, OP_HANDLE_CHOICE_MODE_MOUSE,
                   OP_REDRAW_CHOSEN_OBJECTS, OP_MC_DEACTIVATE, OP_MC_ACTIVATE})
        Desk_Operations[op].run = nullptr;
    Install_Desk_Dispatch();
}

// Chosen objects framed in red after every redraw of the desk (reviewed
// picture); a redraw leaves no object active.
TEST_F(MultipleChoice, ChosenObjectsFramedInRedAfterARedraw) {
    DESKTOP_OBJECT* a = add("AAAA", 1, 101, 20, 20, "Träger");
    add("AAAB", 1, 101, 120, 20, "Stütze");
    DESKTOP_OBJECT* c = add("AAAC", 2, 3, 220, 20, "Ordner");
    DESKTOP_OBJECT* d = add("AAAD", 6, 0, 320, 20, "Extern");
    for (DESKTOP_OBJECT* o : {a, c, d})
        Add_Object_To_Choice(o);
    Refresh_Desk();
    EXPECT_EQ(Active_Desk_Object, nullptr);
    const std::string shot = dir + "/chosen.png";
    ASSERT_TRUE(write_region_png(shot, LEFT, TOP, LEFT + 420, TOP + 110));
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) +
                                                "/fixtures/multichoice/chosen.png"));
    // The red of the frames around the chosen, none around the other.
    auto red_at = [](int x, int y) {
        return (ScreenPixels::grab(x, y, x, y)[0] & 0xFFFFFF) == 0xFF0000;
    };
    EXPECT_TRUE(red_at(sx(a, -1), sy(a, 10)));
    EXPECT_FALSE(red_at(LEFT + 120 - 1, TOP + 30));
}

// Hovering over a component: with the animation bit 4 clear the handler
// returns at once without an info box; with it set the box comes after
// half a second of rest, and a movement of more than 5 pixels ends the
// wait without one.
TEST_F(MultipleChoice, HoverInfoOnlyWithTheAnimationBit) {
    DESKTOP_OBJECT* beam = add("AAAA", 1, 101, 100, 100);
    add("AAAB", 2, 3, 300, 100);

    auto rest_at = [](int x, int y) {
        sheet_input_stages().clear();
        FlushQVEMessageQueue();
        M_LEFT = 0;
        mc_stage({mc_mouse(PLAT_EV_MOTION, x, y)});
        // (A pointer already there makes no movement event.)
        for (int i = 0; i < 400 && (M_XPOS != x || M_YPOS != y); ++i) {
            QVE_MESSAGE m;
            InitQVEMessage(&m);
            m.timeout = 50;
            GetQVEMessage(QVE_MOVE | QVE_TIMEOUT, &m);
        }
        ASSERT_EQ(M_XPOS, x);
        ASSERT_EQ(M_YPOS, y);
    };
    rest_at(sx(beam, 30), sy(beam, 30));
    uint64_t start = plat_clock_ms();
    Handle_Choice_Mode_Mouse();
    EXPECT_TRUE(g_infos.empty());
    EXPECT_LT(plat_clock_ms() - start, 400u);

    Desk_Pointer_Hooks.animation_flags = [] { return int(DESK_ANIMATION_INFO_ON_HOVER); };
    rest_at(sx(beam, 30), sy(beam, 30));
    start = plat_clock_ms();
    Handle_Choice_Mode_Mouse();
    EXPECT_EQ(g_infos, std::vector<std::string>{"AAAA"});
    EXPECT_GE(plat_clock_ms() - start, 480u);
    EXPECT_EQ(Choice_List.count, 0);

    // Six pixels away within the half second: no box.
    g_infos.clear();
    rest_at(sx(beam, 30), sy(beam, 30));
    mc_stage({mc_mouse(PLAT_EV_MOTION, sx(beam, 36), sy(beam, 30))});
    Handle_Choice_Mode_Mouse();
    EXPECT_TRUE(g_infos.empty());
    // A folder shows none.
    rest_at(sx(DESKV.tail, 20), sy(DESKV.tail, 20));
    Handle_Choice_Mode_Mouse();
    EXPECT_TRUE(g_infos.empty());
    // A left press during the wait chooses the component.
    rest_at(sx(beam, 30), sy(beam, 30));
    mc_stage({mc_mouse(PLAT_EV_BUTTON_DOWN, sx(beam, 30), sy(beam, 30)),
              mc_mouse(PLAT_EV_BUTTON_UP, sx(beam, 30), sy(beam, 30))});
    Handle_Choice_Mode_Mouse();
    EXPECT_TRUE(g_infos.empty());
    EXPECT_EQ(chosen(), "AAAA");
}

// The table of all categories: the registry's classes from the second
// entry on, each short name once, the first 16 met; built once a run.
TEST(MultipleChoiceTable, FirstSixteenShortNamesInRegistryOrder) {
    std::vector<PROGRAM_CLASS> saved(Program_Class_Table, Program_Class_Table + 4);
    const int saved_count = Program_Class_Count;
    std::vector<DATA_CATEGORY> c0(2), c1(9), c2(12);
    auto fill = [](std::vector<DATA_CATEGORY>& v, const char* prefix, int from) {
        for (size_t k = 0; k < v.size(); ++k) {
            v[k] = DATA_CATEGORY{};
            std::snprintf(v[k].short_name, sizeof v[k].short_name, "%s%d", prefix,
                          int(from + k) % 100);
            std::snprintf(v[k].long_name, sizeof v[k].long_name, "Kategorie %s%d", prefix,
                          int(from + k));
        }
    };
    fill(c0, "N", 0); // class 0: left out
    fill(c1, "K", 0); // K0..K8
    fill(c2, "K", 5); // K5..K16: K5..K8 known, K9..K15 new (16 rows), K16 the 17th
    std::snprintf(c1[0].short_name, 4, "DEF");
    std::snprintf(c1[0].long_name, 34, "Eingabedaten");
    PROGRAM_CLASS* t = Program_Class_Table;
    for (int i = 0; i < 4; ++i)
        t[i] = PROGRAM_CLASS{};
    t[0].categories = c0.data(), t[0].category_count = 2;
    t[1].categories = c1.data(), t[1].category_count = 9;
    t[2].categories = nullptr, t[2].category_count = 0;
    t[3].categories = c2.data(), t[3].category_count = 12;
    Program_Class_Count = 4;
    Reset_Overall_Category_Table();
    Build_Overall_Category_Table();
    const OVERALL_CATEGORY_TABLE& o = Overall_Category_Table;
    EXPECT_EQ(o.built, 1);
    ASSERT_EQ(o.count, 16);
    std::vector<std::string> names;
    for (int r = 0; r < o.count; ++r)
        names.push_back(o.rows[r].short_name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"DEF", "K1", "K2", "K3", "K4", "K5", "K6", "K7", "K8", "K9",
                                        "K10", "K11", "K12", "K13", "K14", "K15"}));
    EXPECT_STREQ(o.rows[0].long_name, "Eingabedaten");
    EXPECT_STREQ(o.rows[15].long_name, "Kategorie K15");
    for (int r = 0; r < o.count; ++r) {
        EXPECT_EQ(o.rows[r].files, 0);
        EXPECT_EQ(o.rows[r].bytes, 0.0);
        EXPECT_EQ(o.rows[r].selected, 0);
    }
    // Built once: a changed registry is not read again.
    t[1].category_count = 1;
    Build_Overall_Category_Table();
    EXPECT_EQ(Overall_Category_Table.count, 16);
    Reset_Overall_Category_Table();
    std::copy(saved.begin(), saved.end(), Program_Class_Table);
    Program_Class_Count = saved_count;
}

} // namespace multichoice_test
