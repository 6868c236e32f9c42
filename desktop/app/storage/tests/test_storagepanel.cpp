// The storage panel on a desk sheet built as the desktop builds its main
// sheet (desk area, its scrollable area, the press area), driven by
// pointer events: the edge dragged 79 and 80 pixels, the three tabs' looks
// with the USB stick usable and not, the list icon of a two-layer symbol,
// the waste-bin menu, the USB path typed into its field or chosen with the
// path button, a press that stays within 10 pixels, and the reminder of the
// storage area.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "deskconf.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "desk/deskoperations.h"
#include "start/deskstart.h"
#include "deskstate.h"
#include "tools/drawer.h"
#include "deskview.h"
#include "storage.h"
#include "storagepanel.h"

#include "qvegraf.h"
#include "qvekey.h"
#include "plat/env.h"
#include "plat/path.h"
#include "qvelayoutcheck.h"
#include "qvemenu.h"
#include "qveviewarea.h"

#include <unistd.h>

// The platform's event script read anew (one script per run of the loop).
void plat_script_reset();

namespace storagepanel_test {

namespace fs = std::filesystem;

constexpr int W = 1024, TOP = 73, RIGHT_EDGE = 1024 - 88;
// A point on the closed panel's edge rail.
constexpr int RAIL_X = RIGHT_EDGE - 4, RAIL_Y = 300;

std::string description(int kind, int sub, long id, const char* name, const std::string& shown) {
    char line[160];
    std::snprintf(line, sizeof line, "%d %d 0000 0000 0000 40 25 %ld %s \xAE%s\xAF\n", kind, sub, id, name,
                  shown.c_str());
    return line;
}

// The menus the panel showed: their entries joined by "|".
std::vector<std::string> g_menus;
int record_menu(QVE_MENUE* menu) {
    std::string m;
    for (int i = 0; i < menu->n; ++i) m += std::string(i ? "|" : "") + menu->items[i].text;
    g_menus.push_back(m);
    return 0;
}

int desk_draw(int, int, int, int x1, int y1, int x2, int y2, intptr_t) {
    pxFgc(Desk_Colours[4]);
    pxRect(x1, y1, x2, y2);
    return 0;
}

class StoragePanel : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(home_.ok());
        saved_desk_ = DESK;
        saved_settings_ = Storage_Settings;
        saved_hooks_ = Storage_Hooks;
        saved_tab_ = Storage_Current_Tab;
        saved_colour_ = Desk_Colours[4];
        saved_x_ = NPIXEL_X, saved_y_ = NPIXEL_Y;
        NPIXEL_X = PXScreen.width, NPIXEL_Y = PXScreen.height;
        for (int i = 0; i < OP_COUNT; ++i) saved_ops_[i] = Desk_Operations[i].run;
        saved_start_ = Desk_Start_Operations;
        saved_drawer_ = Drawer_Hooks;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        saved_cwd_ = cwd;
        // Relative USB paths below the desk's folder keep the field short.
        ASSERT_EQ(chdir(home_.path().c_str()), 0);

        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", home_.path().c_str());
        std::snprintf(DESK.root, sizeof DESK.root, "%s\\ROOT", home_.path().c_str());
        std::snprintf(DESK.dram, sizeof DESK.dram, "%s\\DRAM", home_.path().c_str());
        fs::create_directories(home_ / "ROOT/#CLIP");
        fs::create_directories(home_ / "ROOT/#DELE");
        fs::create_directories(home_ / "DRAM");
        Desk_Colours[4] = Nearest_RGB_Color(0, 128, 128);
        Desk_Message_Sink = record_desk_message;
        desk_said().clear();
        g_menus.clear();
        Storage_Panel_Menu = record_menu;
        Storage_Current_Tab = 1;
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        Set_Storage_Panel_Width(0);
        Install_Storage_Panel_Operations();
    }
    void TearDown() override {
        if (built_) {
            // The panel closed again: its width is the process's.
            Reset_Storage_Panel();
            Free_Storage_Panel_Areas();
            Undefine_Prop_Sheet();
        }
        for (int tab = 1; tab <= 3; ++tab) Free_Storage_List(tab);
        Active_Desk_Object = nullptr;
        Init_Mouse_Move_Restriction(0, 0, W - 1, 767);
        Set_Storage_Panel_Width(0);
        clear_desk_view();
        Storage_Panel_Menu = Menue_Manager;
        Desk_Message_Sink = nullptr;
        for (int i = 0; i < OP_COUNT; ++i) Desk_Operations[i].run = saved_ops_[i];
        Desk_Start_Operations = saved_start_;
        Drawer_Hooks = saved_drawer_;
        Desk_Colours[4] = saved_colour_;
        NPIXEL_X = saved_x_, NPIXEL_Y = saved_y_;
        Storage_Current_Tab = saved_tab_;
        Storage_Hooks = saved_hooks_;
        Storage_Settings = saved_settings_;
        DESK = saved_desk_;
        EXPECT_EQ(chdir(saved_cwd_.c_str()), 0);
        DeskSheetTest::TearDown();
    }

    // An object stored in a folder: its description and a symbol of two
    // layers (the first whole, the second the left half of every word).
    void store(const std::string& folder, const char* name, int kind, int sub, const std::string& shown) {
        write_file(folder + "/" + name + ".QVE", description(kind, sub, 7, name, cp850(shown)));
        write_file(folder + "/" + name + ".MSK", mask_text({{3, "FFFF"}, {5, "00FF"}}));
    }
    void use_usb_path(const std::string& path) {
        std::snprintf(Storage_Settings.usb_path, sizeof Storage_Settings.usb_path, "%-*s", STORAGE_USB_PATH_WIDTH,
                      path.c_str());
    }
    // The settings and lists as the desk start loads them, the panel's
    // desk sheet built and shown.
    void build() {
        ASSERT_EQ(Load_Storage_Settings(), 1);
        if (!usb_path_.empty()) {
            use_usb_path(usb_path_);
            Save_Storage_Settings();
        }
        Reload_Storage_Lists();
        Compute_Desk_Geometry();
        Set_NoFrameFlag_to_Next_PropSheet();
        pxFgc(Desk_Colours[4]);
        pxRect(0, 0, W - 1, 767);
        Define_Prop_Sheet(0, 0, W - 1, 767, 0, 0, "", 30, -2);
        Add_Escape_Area_to_PS(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom, 1, 1);
        DESKV.scroll_area = Add_Scrollable_Area_to_PS(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom, 1, 0, 600,
                                                      500, desk_draw, 0, 0);
        Set_KeyboardBreakEvent_to_PS(32);
        Call_Desk_Operation(OP_DEFINE_STORAGE_PANEL_AREAS);
        Activate_Prop_Sheet();
        Call_Desk_Operation(OP_DRAW_STORAGE_PANEL_EDGE);
        DESKV.sheet_active = 1;
        pxFlsh();
        built_ = true;
    }
    // The desktop's loop for the panel's codes until a key ends it.
    static void run_desk() {
        for (;;) {
            const int code = Edit_Prop_Sheet();
            if (code < 0) return;
            if (code == 32) {
                // Only the script's closing Escape ends the loop.
                bool escape = false;
                while (hitkey() >= 0) escape = getkey() == 27 || escape;
                if (escape) return;
                continue;
            }
            Desk_Operation_Code = code;
            if (code == 5) Call_Desk_Operation(OP_HANDLE_STORAGE_PANEL_PRESS);
            if (code == 50 || code == 51) Call_Desk_Operation(OP_HANDLE_STORAGE_PANEL_EVENT);
        }
    }
    // Plays an event script on the headless frame while the desk's loop
    // runs; the pointer leaves the panel and Escape ends the loop.
    void play(const std::string& lines) {
        const std::string file = dir + "/in.txt";
        write_file(file, lines + "~100 move 300 300\n~100 key Escape\n");
        // Nothing left over from before (keys of an edit) may end it early.
        FlushQVEMessageQueue();
        while (hitkey() >= 0) getkey();
        plat_env_set("TROVINPUT", file.c_str());
        plat_script_reset();
        run_desk();
        plat_env_unset("TROVINPUT");
        plat_script_reset();
    }
    static std::string at_xy(int x, int y) { return " " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
    // A left-button drag from one point to another.
    static std::string drag(int x0, int y0, int x1, int y1) {
        return "~50 move" + at_xy(x0, y0) + "~50 press left" + at_xy(x0, y0) + "~50 move" + at_xy(x1, y1) +
               "~50 release left" + at_xy(x1, y1);
    }
    // The edge dragged from the rail to x.
    void drag_edge_to(int x) { play(drag(RAIL_X, RAIL_Y, x, RAIL_Y)); }
    void open_panel() { drag_edge_to(RIGHT_EDGE - 120); }
    // A point of a view area's canvas on the screen.
    static std::string in_view(int view, int x, int y) {
        int ox = 0, oy = 0;
        Get_View_Area_Origin(view, &ox, &oy);
        return at_xy(ox + x, oy + y);
    }
    void click_in_view(int view, int x, int y) { play("~50 move" + in_view(view, x, y) + "~50 click left\n"); }
    // The panel's picture compared with its golden.
    ::testing::AssertionResult panel_looks(const std::string& golden) {
        const std::string shot = dir + "/" + fs::path(golden).filename().string();
        if (!write_region_png(shot, W - 352, TOP - 4, W - 96, 767 - 23)) return ::testing::AssertionFailure() << shot;
        return png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + golden);
    }

    TempDir home_{"storagepanel"};
    std::string usb_path_;
    bool built_ = false;
    DESK_STATE saved_desk_{};
    STORAGE_SETTINGS saved_settings_{};
    STORAGE_HOOKS saved_hooks_{};
    int saved_tab_ = 1;
    PX_COLOR saved_colour_ = 0;
    int saved_x_ = 0, saved_y_ = 0;
    void (*saved_ops_[OP_COUNT])() = {};
    DESK_START_OPERATIONS saved_start_{};
    DRAWER_HOOKS saved_drawer_{};
    std::string saved_cwd_;
};

TEST_F(StoragePanel, EdgeDraggedOpensFromEightyPixels) {
    build();
    // Closed: the desk's scrollable area reaches to 32 pixels left of the
    // desk's right edge, the panel's view areas are inactive.
    EXPECT_EQ(DESKV.right, RIGHT_EDGE - 32);
    EXPECT_EQ(Scrollable_View_Areas[Storage_Tab_View()].active, 0);
    EXPECT_EQ(Scrollable_View_Areas[Storage_List_View()].active, 0);

    drag_edge_to(RIGHT_EDGE - 79);
    EXPECT_EQ(Storage_Panel_Width(), 0);
    EXPECT_EQ(DESKV.right, RIGHT_EDGE - 32);

    drag_edge_to(RIGHT_EDGE - 80);
    EXPECT_EQ(Storage_Panel_Width(), 255);
    EXPECT_EQ(DESKV.panel_left, W - 343);
    EXPECT_EQ(DESKV.right, W - 343 - 32);
    EXPECT_NE(Scrollable_View_Areas[Storage_Tab_View()].active, 0);
    EXPECT_NE(Scrollable_View_Areas[Storage_List_View()].active, 0);

    // Dragged back to 79 pixels from the right edge: closed again.
    play(drag(W - 343 - 4, RAIL_Y, RIGHT_EDGE - 79, RAIL_Y));
    EXPECT_EQ(Storage_Panel_Width(), 0);
    EXPECT_EQ(DESKV.right, RIGHT_EDGE - 32);
}

// Opened on the waste bin (its list's slider, the cleared bands, the
// rail's foot at the narrow desk) and closed with the tab bar's close
// button: the desk's right part and the rows below it look as before the
// panel was opened.
TEST_F(StoragePanel, ClosedPanelLeavesNothingOnTheDesk) {
    store(home_ / "ROOT/#DELE", "AAAB", 11, 901, "Alte Stütze");
    build();
    const int x0 = W - 400, y0 = TOP - 2, x1 = W - 1, y1 = 767;
    const std::vector<uint32_t> before = grab(x0, y0, x1, y1);
    open_panel();
    ASSERT_EQ(Storage_Panel_Width(), 255);
    click_in_view(Storage_Tab_View(), 110, 17);
    ASSERT_EQ(Get_Storage_Tab(), 2);
    click_in_view(Storage_Tab_View(), 203, 17);
    ASSERT_EQ(Storage_Panel_Width(), 0);
    const std::vector<uint32_t> after = grab(x0, y0, x1, y1);
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i] && differ++ == 0) first = i;
    const int w = x1 - x0 + 1;
    EXPECT_EQ(differ, 0u) << "first at " << x0 + int(first) % w << "," << y0 + int(first) / w;
}

// Opened, the panel narrows the desk so that the label of an object near
// its right edge ("Druckliste Träger" at 600, 40, in a layout as wide as
// the closed panel's desk, where no slider was needed) crosses the desk's
// new edge: the desk is drawn in its new shape with the slider that
// reaches the label (not greyed until the panel is drawn), and the layout
// check finds it cut by nothing the user cannot scroll to.
TEST_F(StoragePanel, OpenedOverALabelTheDeskScrollsToIt) {
    ASSERT_EQ(Load_Storage_Settings(), 1);
    Reload_Storage_Lists();
    Compute_Desk_Geometry();
    const std::string root = home_ / "ROOT";
    write_file(root + "/#DESKTOP", cp850("1 0 0000 0000 0000 600 40 1 ABCD «Druckliste Träger»\n"));
    write_file(root + "/ABCD.MSK", mask_text({{3, "FFFF"}}));
    write_file(root + "/#LAYOUT", "800 600 0\n");
    ASSERT_EQ(chdir(root.c_str()), 0);
    Read_Desktop_Index();
    ASSERT_NE(DESKV.head, nullptr);
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, W - 1, 767, 0, 0, "", 30, -2);
    Add_Escape_Area_to_PS(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom, 1, 1);
    DESKV.scroll_area = Add_Scrollable_Area_to_PS(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom, 1, 0,
                                                  DESKV.layout_width, DESKV.layout_height, Desk_Scrolled, 0, 0);
    Set_Desk_Sliders(Add_VSlider_to_Scrollable_Area(DESKV.scroll_area, 5, 50, 1, 2),
                     Add_HSlider_to_Scrollable_Area(DESKV.scroll_area, 5, 50, 1, 3));
    Set_KeyboardBreakEvent_to_PS(32);
    Call_Desk_Operation(OP_DEFINE_STORAGE_PANEL_AREAS);
    {
        PS_Layout_Expected check;
        Activate_Prop_Sheet();
        Call_Desk_Operation(OP_DRAW_STORAGE_PANEL_EDGE);
        DESKV.sheet_active = 1;
        Refresh_Desk_Scrolling();
        Redraw_Desk_Area();
        built_ = true;
        open_panel();
        ASSERT_EQ(Storage_Panel_Width(), 255);
        int x0, y0, x1, y1;
        Desk_Object_Box(DESKV.head, &x0, &y0, &x1, &y1);
        ASSERT_GT(x1, DESKV.right) << "the label must stand beyond the narrowed desk";
        std::string found;
        for (const std::string& f : check.found()) found += f + "\n";
        EXPECT_EQ(found, "");
    }
    Set_Desk_Sliders(0, 0);
}

// The drawer hides the panel and brings it back as it was.
TEST_F(StoragePanel, DrawerClosesAndReopensWithFormerWidth) {
    build();
    open_panel();
    ASSERT_EQ(Storage_Panel_Width(), 255);
    Drawer_Hooks.close_storage_panel();
    EXPECT_EQ(Storage_Panel_Width(), 0);
    EXPECT_EQ(DESKV.right, RIGHT_EDGE - 32);
    // A rebuild of the desk while it is hidden closes it once more.
    Drawer_Hooks.close_storage_panel();
    Drawer_Hooks.open_storage_panel();
    EXPECT_EQ(Storage_Panel_Width(), 255);
    EXPECT_EQ(DESKV.right, W - 343 - 32);

    Reset_Storage_Panel();
    Drawer_Hooks.close_storage_panel();
    Drawer_Hooks.open_storage_panel();
    EXPECT_EQ(Storage_Panel_Width(), 0) << "a closed panel stays closed";
}

TEST_F(StoragePanel, TabsLookAndListIcon) {
    store(home_ / "ROOT/#CLIP", "AAAA", 11, 901, "Decke über EG");
    store(home_ / "ROOT/#DELE", "AAAB", 11, 901, "Alte Stütze");
    fs::create_directories(home_ / "S1/-QVE-Bauteildaten");
    store(home_ / "S1/-QVE-Bauteildaten", "AAAC", 12, 3, "Projekt Nord");
    usb_path_ = "S1\\";
    build();
    open_panel();
    ASSERT_EQ(Storage_Panel_Width(), 255);
    EXPECT_TRUE(panel_looks("storagepanel/tab_storage.png"));

    // The list icon of the two-layer symbol: 4 x 4 blocks of the symbol, the
    // second layer over the left half of every 16 pixels.
    int ox = 0, oy = 0;
    Get_View_Area_Origin(Storage_List_View(), &ox, &oy);
    int r, g, b;
    pxQCR(3, &r, &g, &b);
    const uint32_t first = Get_PX_Pixel_Value(Nearest_RGB_Color(r, g, b));
    pxQCR(5, &r, &g, &b);
    const uint32_t second = Get_PX_Pixel_Value(Nearest_RGB_Color(r, g, b));
    ASSERT_NE(first, second);
    for (int row : {0, 7, 15})
        for (int col = 0; col < 16; ++col)
            EXPECT_EQ(at(ox + 15 + col, oy + 13 + row), (col % 4) < 2 ? second : first) << row << "," << col;

    // The waste bin: click on its tab in the tab bar.
    click_in_view(Storage_Tab_View(), 110, 20);
    EXPECT_EQ(Get_Storage_Tab(), 2);
    EXPECT_TRUE(panel_looks("storagepanel/tab_waste.png"));

    // The USB stick in its folder below the desk.
    click_in_view(Storage_Tab_View(), 160, 20);
    EXPECT_EQ(Get_Storage_Tab(), 3);
    EXPECT_EQ(Storage_List_Count(3), 1);
    EXPECT_TRUE(panel_looks("storagepanel/tab_usb_ready.png"));

    // A path that is not there: no access, an empty list.
    use_usb_path("FEHLT\\");
    Draw_Storage_List(Storage_List_View(), 0);
    EXPECT_EQ(Storage_List_Count(3), 0);
    EXPECT_TRUE(panel_looks("storagepanel/tab_usb_none.png"));

    // Back to the storage area, then the close button.
    click_in_view(Storage_Tab_View(), 20, 20);
    EXPECT_EQ(Get_Storage_Tab(), 1);
    click_in_view(Storage_Tab_View(), 203, 17);
    EXPECT_EQ(Storage_Panel_Width(), 0);
    EXPECT_EQ(Get_Storage_Tab(), 1) << "the tab stays for the next opening";
}

TEST_F(StoragePanel, WasteBinMenuOffersEmptyingOnlyWithObjects) {
    store(home_ / "ROOT/#DELE", "AAAB", 11, 901, "Alte Stütze");
    build();
    Set_Storage_Tab(2);
    open_panel();
    int w = 0, h = 0;
    Get_View_Area_Size(Storage_List_View(), &w, &h);
    const int options_x = w - 45 + 20, options_y = 5 + 14;
    click_in_view(Storage_List_View(), options_x, options_y);
    ASSERT_EQ(g_menus.size(), 1u);
    EXPECT_EQ(g_menus[0], cp850("Aufbewahrungszeitraum festlegen|Mülleimer jetzt leeren"));

    Free_Storage_List(2);
    Draw_Storage_List(Storage_List_View(), 0);
    click_in_view(Storage_List_View(), options_x, options_y);
    ASSERT_EQ(g_menus.size(), 2u);
    EXPECT_EQ(g_menus[1], cp850("Aufbewahrungszeitraum festlegen"));

    // The USB tab has its own menu behind the same button.
    Set_Storage_Tab(3);
    Draw_Storage_Tabs(Storage_Tab_View());
    Draw_Storage_List(Storage_List_View(), 0);
    click_in_view(Storage_List_View(), options_x, options_y);
    ASSERT_EQ(g_menus.size(), 3u);
    EXPECT_EQ(g_menus[2], cp850("USB-Bauteilliste aktualisieren|Bauteildaten auf USB-Stick löschen"));
}

TEST_F(StoragePanel, UsbPathTypedWritesSettingsOnce) {
    fs::create_directories(home_ / "S1/-QVE-Bauteildaten");
    fs::create_directories(home_ / "S2/-QVE-Bauteildaten");
    store(home_ / "S2/-QVE-Bauteildaten", "AAAA", 11, 901, "Decke vom Stick");
    usb_path_ = "S1\\";
    build();
    Set_Storage_Tab(3);
    open_panel();
    EXPECT_EQ(Storage_List_Count(3), 0);
    const std::string settings = home_ / "DRAM/Clipboard.def";
    ASSERT_TRUE(fs::remove(settings));
    // Drawn again with the same path: nothing written.
    Draw_Storage_List(Storage_List_View(), 0);
    EXPECT_FALSE(fs::exists(settings));

    // Into the field, the path typed over the marked one.
    play("~50 move" + in_view(Storage_List_View(), 70, 18) + "~50 click left\n~200 key Home\n~50 key Delete Delete Delete\n~50 text S2\\\n~100 key Return\n");
    EXPECT_EQ(read_file(settings).substr(0, 5), "\xAES2\\\xAF");
    EXPECT_EQ(Storage_List_Count(3), 1) << "the list of the new path";

    // Once: another drawing leaves the file alone.
    ASSERT_TRUE(fs::remove(settings));
    Draw_Storage_List(Storage_List_View(), 0);
    EXPECT_FALSE(fs::exists(settings));
}

#ifdef TROV_BIN_DIR
// The path button opens the folder dialog: a chosen folder (with a
// backslash) becomes the USB path, is written to Clipboard.def and its list
// shown; cancelled, path, file and list stay.
TEST_F(StoragePanel, PathButtonChoosesTheUsbFolder) {
    fs::create_directories(home_ / "S1/-QVE-Bauteildaten");
    fs::create_directories(home_ / "S2/-QVE-Bauteildaten");
    store(home_ / "S2/-QVE-Bauteildaten", "AAAA", 11, 901, "Decke vom Stick");
    usb_path_ = "S1\\";
    build();
    Set_Storage_Tab(3);
    open_panel();
    ASSERT_EQ(Storage_List_Count(3), 0);
    std::string old_path, old_answer;
    const bool had_path = plat_env_get("PATH", old_path);
    const bool had_answer = plat_env_get("TROVANSWER", old_answer);
    plat_env_set("PATH", (std::string(TROV_BIN_DIR) + ":" + old_path).c_str());
    const std::string settings = home_ / "DRAM/Clipboard.def";
    const std::string before = read_file(settings);
    auto usb_path = [] {
        std::string p = Storage_Settings.usb_path;
        p.erase(p.find_last_not_of(' ') + 1);
        return p;
    };
    // The button's middle (36 x 32 pixels at 10, 3).
    plat_env_set("TROVANSWER", "Abbrechen");
    click_in_view(Storage_List_View(), 28, 19);
    EXPECT_EQ(usb_path(), "S1\\");
    EXPECT_EQ(read_file(settings), before);
    EXPECT_EQ(Storage_List_Count(3), 0);

    plat_env_set("TROVANSWER", (home_ / "S2").c_str());
    click_in_view(Storage_List_View(), 28, 19);
    const std::string chosen = usb_path();
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen.back(), '\\');
    EXPECT_EQ(chosen.find("\\\\"), std::string::npos) << chosen;
    EXPECT_EQ(plat_native(chosen.substr(0, chosen.size() - 1)), std::string(home_ / "S2"));
    EXPECT_EQ(read_file(settings).substr(0, chosen.size() + 2), "\xAE" + chosen + "\xAF");
    EXPECT_EQ(Storage_List_Count(3), 1) << "the list of the chosen folder";

    if (had_answer) plat_env_set("TROVANSWER", old_answer.c_str());
    else plat_env_unset("TROVANSWER");
    if (had_path) plat_env_set("PATH", old_path.c_str());
    else plat_env_unset("PATH");
}
#endif

TEST_F(StoragePanel, PressWithinTenPixelsStartsNoDrag) {
    store(home_ / "ROOT/#CLIP", "AAAA", 11, 901, "Decke über EG");
    build();
    open_panel();
    ASSERT_EQ(Storage_List_Count(1), 1);
    DESKTOP_OBJECT* o = Storage_Object_Lists[1].head;
    // On the label: from x W - 342 + 40, the baseline at top + 39 + 25.
    const int px = W - 342 + 40 + 6, py = TOP + 39 + 25 - 5;
    struct Move {
        int dx, dy;
        bool drags;
    } moves[] = {{10, 0, false}, {0, 10, false}, {-10, 10, false}, {0, 11, true}};
    for (const Move& m : moves) {
        SCOPED_TRACE(std::to_string(m.dx) + "," + std::to_string(m.dy));
        Active_Desk_Object = nullptr;
        play(drag(px, py, px + m.dx, py + m.dy));
        // Still in the panel in any case (released over the panel).
        EXPECT_EQ(Storage_List_Count(1), 1);
        EXPECT_EQ(Storage_Object_Lists[1].head, o);
        EXPECT_EQ(DESKV.head, nullptr);
        EXPECT_EQ(std::string(o->name), "AAAA");
        EXPECT_TRUE(fs::exists(home_ / "ROOT/#CLIP/AAAA.QVE"));
        // A drag let go over the panel forgets the object; a press keeps it.
        EXPECT_EQ(Active_Desk_Object, m.drags ? nullptr : o);
    }
    Active_Desk_Object = nullptr;
}

// An object dragged out of the list onto the desk comes back into the open
// folder (moved: its files leave the storage area).
TEST_F(StoragePanel, DraggedOntoTheDeskTakenBack) {
    const std::string clip = home_ / "ROOT/#CLIP";
    store(clip, "AAAA", 11, 901, "Decke über EG");
    write_file(clip + "/AAAA.DAT", "Daten");
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", DESK.root);
    ASSERT_EQ(chdir((home_ / "ROOT").c_str()), 0);
    Storage_Hooks.ask_transfer_mode = [] { return 1; };
    build();
    open_panel();
    ASSERT_EQ(Storage_List_Count(1), 1);
    const int px = W - 342 + 40 + 6, py = TOP + 39 + 25 - 5;
    play(drag(px, py, 300, 300));
    EXPECT_EQ(Storage_List_Count(1), 0);
    ASSERT_NE(DESKV.head, nullptr);
    EXPECT_EQ(DESKV.head->kind, 1);
    EXPECT_STREQ(DESKV.head->name, "AAAA");
    EXPECT_EQ(read_file(home_ / "ROOT/AAAA.DAT"), "Daten");
    EXPECT_FALSE(fs::exists(clip + "/AAAA.DAT"));
    EXPECT_NE(read_file(home_ / "ROOT/#DESKTOP").find(" AAAA "), std::string::npos);
}

TEST_F(StoragePanel, ReminderOnlyForTheStorageArea) {
    struct Case {
        const char* folder;
        bool reminds;
    } cases[] = {{"ROOT/#CLIP", true}, {"ROOT/#DELE", false}, {"S1/-QVE-Bauteildaten", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        for (const char* f : {"ROOT/#CLIP", "ROOT/#DELE", "S1/-QVE-Bauteildaten"}) {
            fs::remove_all(home_ / f);
            fs::create_directories(home_ / f);
        }
        store(home_ / c.folder, "AAAA", 11, 901, "Decke");
        Reload_Storage_Lists();
        use_usb_path("S1\\");
        Refresh_USB_List();
        ASSERT_EQ(Storage_List_Count(1) + Storage_List_Count(2) + Storage_List_Count(3), 1);
        desk_said().clear();
        Call_Desk_Operation(OP_REMIND_STORAGE_NOT_EMPTY);
        if (c.reminds)
            EXPECT_EQ(desk_said(), std::vector<std::string>{"       ZUR ERINNERUNG:   |    Es befinden sich noch|"
                                                            "    Objekte in der Ablage!"});
        else
            EXPECT_TRUE(desk_said().empty());
        for (int tab = 1; tab <= 3; ++tab) Free_Storage_List(tab);
    }
}

} // namespace storagepanel_test
