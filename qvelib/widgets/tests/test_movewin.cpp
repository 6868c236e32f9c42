// Movable windows: ids, raising in the stacking order against the pictures
// composed by hand, the swap file's end on removal, cutting out and the two
// repairs, folding and opening, the frames against reviewed pictures, and a
// swap file that cannot be written.
#include "qvemovewin.h"
#include "movewin_int.h"

#include "golden_png.h"
#include "px_test_util.h"

#include "qvefont.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvescreen.h"
#include "qvesheet.h"

#include "plat/png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The trailing slash matters, because shot() appends the bare file name.
const std::string kMovewinFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/movewin/";

// Within one row or one column of the 400 by 300 test area no two pixels share a colour: the x
// multiplier is odd, so its multiples stay distinct in the low 24 bits, and 299 * 40503 = 12110397
// still fits in 24 bits. A background restored even one pixel off therefore shows up in a
// comparison.
uint32_t movewin_pattern(int x, int y) { return (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) & 0xFFFFFF; }

// Both corners belong to the window: x from 20 to 179 is 160 pixels wide.
struct Win {
    int x1, y1, x2, y2;
    uint32_t inside;
};

// Gives each test its own folder for the swap file, a patterned background and pixel helpers. The
// window manager itself is not started here, so that a test can check calls made before
// Init_Move_Wins.
class MoveWin : public PxTest {
protected:
    std::string dir;
    // NPIXEL_X and NPIXEL_Y are globals that outlive a test, so their values are kept here for
    // TearDown to put back.
    int old_x = 0, old_y = 0;
    void SetUp() override {
        PxTest::SetUp();
        // Has to be a writable array, since mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/trov-movewin-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(Init_Screen_Rectangle((dir + "/#00500001").c_str()), 0);
        ASSERT_EQ(pxSetFontDirectory((std::string(TROV_DATA_DIR) + "/SCREEN").c_str()), 0);
        Init_RFont();
        old_x = NPIXEL_X, old_y = NPIXEL_Y;
        NPIXEL_X = PXScreen.width, NPIXEL_Y = PXScreen.height;
        // Style and animation are global settings that other tests here switch on, so each test
        // starts by resetting both.
        Set_Move_Win_Style(0);
        Set_Move_Win_Animation(0);
        background();
    }
    void TearDown() override {
        // Also runs after tests that have ended the manager themselves; the second call then just
        // answers 0. The windows go first, before the screen rectangle whose file name they were
        // set up with.
        Exit_Move_Wins();
        Exit_Screen_Rectangle();
        pxSetFontDirectory("");
        NPIXEL_X = old_x, NPIXEL_Y = old_y;
        std::filesystem::remove_all(dir);
        PxTest::TearDown();
    }
    // Covers the same 400 by 300 pixels that screen() reads, so windows compared through screen()
    // have to lie inside that area.
    static void background() {
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) set(x, y, movewin_pattern(x, y));
    }
    // Reads row by row with both ends included, so pixel (x, y) lands at (y - y0) * (x1 - x0 + 1)
    // + (x - x0). put() and the hand-computed indexes below rely on this order.
    static std::vector<uint32_t> grab(int x0, int y0, int x1, int y1) {
        std::vector<uint32_t> v;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) v.push_back(at(x, y));
        return v;
    }
    static std::vector<uint32_t> screen() { return grab(0, 0, 399, 299); }
    // A window placed and drawn with its inside filled, as a program's
    // content would be.
    static int open_window(const Win& w, const char* label = "Fenster") {
        int id = Define_Move_Win(label, nullptr, nullptr);
        Set_Move_Win_Start_Position(id, w.x1, w.y1, w.x2, w.y2);
        // Drawn after the place is set and before activation. Tests expect the untouched
        // background back on removal, so filling any earlier would put this colour into it. The 7
        // pixels left free on each side are room for the frame.
        clear_region(w.x1 + 7, w.y1 + 7, w.x2 - 7, w.y2 - 7, w.inside);
        Activate_Move_Win(id);
        return id;
    }
    // Draws the rectangle's saved look over the picture.
    static void put(std::vector<uint32_t>& pic, const Win& w, const std::vector<uint32_t>& look) {
        // The look is consumed in grab() order, so it must come from a rectangle of the same size
        // as w. The picture is taken to be 400 pixels wide, as screen() returns it.
        size_t k = 0;
        for (int y = w.y1; y <= w.y2; ++y)
            for (int x = w.x1; x <= w.x2; ++x) pic[size_t(y) * 400 + x] = look[k++];
    }
    // Compares as many pixels as a holds, so b must be at least as long. A count keeps a failure
    // message short where comparing the vectors would print their contents.
    static size_t differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    }
    // The asserts end this helper and not the calling test, which carries on with the failure
    // recorded.
    void shot(const std::string& name, int x0, int y0, int x1, int y1) {
        std::vector<uint32_t> v = grab(x0, y0, x1, y1);
        std::string f = dir + "/" + name;
        ASSERT_EQ(plat_png_write(f.c_str(), v.data(), x1 - x0 + 1, y1 - y0 + 1, x1 - x0 + 1), 0);
        EXPECT_TRUE(png_equals_new_golden(f, kMovewinFixtures + name));
    }
};

// Each pair overlaps, and all three share x 150 to 179, y 70 to 139, so a wrong stacking order
// changes pixels there.
const Win k_a = {20, 20, 179, 139, 0x3050A0}, k_b = {90, 70, 259, 189, 0x40A050},
          k_c = {150, 40, 319, 159, 0xA05040};

TEST_F(MoveWin, IdsAndAnUninitialisedManager) {
    // Before Init_Move_Wins nothing can be defined, and 0 is the answer for no window; the first
    // real id is 1.
    EXPECT_EQ(Define_Move_Win("x", nullptr, nullptr), 0);
    EXPECT_EQ(Show_Move_Win(4), 4);
    EXPECT_EQ(Exit_Move_Wins(), 0);
    EXPECT_EQ(Move_Win_Is_Visible(1), 0);
    EXPECT_EQ(Inquire_Move_Win_Position(1, nullptr, nullptr), -1);
    Init_Move_Wins();
    // Taken before the definitions, so the later comparison also proves that defining a window
    // draws nothing.
    std::vector<uint32_t> before = screen();
    EXPECT_EQ(Define_Move_Win("eins", nullptr, nullptr), 1);
    EXPECT_EQ(Define_Move_Win("zwei", nullptr, nullptr), 2);
    EXPECT_EQ(Define_Move_Win("drei", nullptr, nullptr), 3);
    // Unknown ids answer the id and change nothing.
    EXPECT_EQ(Hide_Move_Win(9), 9);
    EXPECT_EQ(Activate_Move_Win(9), 9);
    EXPECT_EQ(Undefined_Move_Win(9), 9);
    EXPECT_EQ(Move_Win_Is_Icon(9), -1);
    EXPECT_EQ(screen(), before);
    // Ids are not reused.
    Undefined_Move_Win(3);
    EXPECT_EQ(Define_Move_Win("vier", nullptr, nullptr), 4);
    // The left button is up: no window takes anything.
    EXPECT_EQ(Check_Move_Wins(), 0);
    // Answers 1 for a running manager, against 0 before it was started.
    EXPECT_EQ(Exit_Move_Wins(), 1);
    EXPECT_EQ(Define_Move_Win("x", nullptr, nullptr), 0);
    EXPECT_EQ(Check_Move_Wins(), 0);
}

TEST_F(MoveWin, RaisingKeepsEveryWindowWhole) {
    Init_Move_Wins();
    std::vector<uint32_t> picture = screen();
    std::vector<uint32_t> look[3];
    int ids[3];
    const Win* wins[3] = {&k_a, &k_b, &k_c};
    for (int i = 0; i < 3; ++i) {
        ids[i] = open_window(*wins[i]);
        // Grabbed while this window is still the topmost, so the look is complete, including parts
        // that later windows cover.
        look[i] = grab(wins[i]->x1, wins[i]->y1, wins[i]->x2, wins[i]->y2);
    }
    std::vector<uint32_t> first = screen();
    // The bottom window on top, the other two beneath it as they were.
    Show_Move_Win(ids[0]);
    std::vector<uint32_t> want = picture;
    // Painted from bottom to top: raising window 0 turns the order 0, 1, 2 into 1, 2, 0.
    for (int i : {1, 2, 0}) put(want, *wins[i], look[i]);
    EXPECT_EQ(differ(screen(), want), 0u);
    shot("raised.png", 0, 0, 339, 199);
    // Raising the others back gives the first screen exactly.
    Show_Move_Win(ids[1]);
    // The order goes from 1, 2, 0 to 2, 0, 1 and then to 0, 1, 2, which is the order of opening.
    Show_Move_Win(ids[2]);
    EXPECT_EQ(differ(screen(), first), 0u);
    // Hiding the middle one shows what lies beneath it.
    Hide_Move_Win(ids[1]);
    want = picture;
    for (int i : {0, 2}) put(want, *wins[i], look[i]);
    EXPECT_EQ(differ(screen(), want), 0u);
    EXPECT_EQ(Move_Win_Is_Visible(ids[1]), 0);
    Show_Move_Win(ids[1]);
    // A window shown again comes back on top and not at its old level, so it is painted over the
    // picture of the other two.
    put(want, *wins[1], look[1]);
    EXPECT_EQ(differ(screen(), want), 0u);
    EXPECT_EQ(Exit_Move_Wins(), 1);
    EXPECT_EQ(differ(screen(), picture), 0u) << "nothing of the windows is left";
}

TEST_F(MoveWin, RemovingTheLastWindowGivesItsAreasBack) {
    Init_Move_Wins();
    int a = open_window(k_a);
    int end_a = Inquire_Move_Win_Swap_End();
    int b = open_window(k_b);
    int end_b = Inquire_Move_Win_Swap_End();
    int c = open_window(k_c);
    // Window a is 160 by 120 pixels and takes two areas of that size at 4 bytes a pixel, 153600
    // bytes in all.
    EXPECT_EQ(end_a, 2 * 160 * 120 * 4);
    EXPECT_GT(Inquire_Move_Win_Swap_End(), end_b);
    Undefined_Move_Win(c);
    EXPECT_EQ(Inquire_Move_Win_Swap_End(), end_b);
    Undefined_Move_Win(a);
    EXPECT_EQ(Inquire_Move_Win_Swap_End(), end_b) << "areas in the middle stay taken";
    Undefined_Move_Win(b);
    // The end falls back to where b's areas began, 153600, and not to 0, although a was removed
    // before b.
    EXPECT_EQ(Inquire_Move_Win_Swap_End(), end_a);
}

TEST_F(MoveWin, CutOutAndRepairedOverTheNewDrawing) {
    Init_Move_Wins();
    std::vector<uint32_t> picture = screen();
    int a = open_window(k_a);
    std::vector<uint32_t> look = grab(k_a.x1, k_a.y1, k_a.x2, k_a.y2);
    // Overlaps the window only in x 150 to 179, y 100 to 139. Even such a partial cut makes the
    // whole window count as not visible.
    Hide_Move_Wins_by_Rectangle(150, 100, 249, 169);
    EXPECT_EQ(Move_Win_Is_Visible(a), 0);
    // Only the cut part shows the background again.
    EXPECT_EQ(at(160, 110), picture[110 * 400 + 160]);
    // Looks hold the window's own rows: 30 rows of 160 plus column 80 gives index 4880 for screen
    // point (100, 50).
    EXPECT_EQ(at(100, 50), look[(50 - 20) * 160 + 80]);
    // The program draws into the rectangle, then the window comes back
    // over the new drawing.
    clear_region(150, 100, 249, 169, 0x777777);
    Repair_Destroyed_Move_Wins();
    EXPECT_EQ(Move_Win_Is_Visible(a), 1);
    std::vector<uint32_t> want = picture;
    for (int y = 100; y <= 169; ++y)
        for (int x = 150; x <= 249; ++x) want[size_t(y) * 400 + x] = 0x777777;
    put(want, k_a, look);
    EXPECT_EQ(differ(screen(), want), 0u);
    // Hidden now, the window leaves the new drawing behind.
    Hide_Move_Win(a);
    put(want, k_a, grab(k_a.x1, k_a.y1, k_a.x2, k_a.y2));
    // The repair has to take the new drawing as the window's background; with the background from
    // the first opening the old pattern would return here.
    EXPECT_EQ(at(160, 110), 0x777777u);
    EXPECT_EQ(at(30, 30), picture[30 * 400 + 30]);
}

TEST_F(MoveWin, HiddenWindowsComeBackInsideANarrowedBase) {
    Init_Move_Wins();
    Win w = {40, 30, 139, 99, 0x203040};
    int a = open_window(w);
    std::vector<uint32_t> look = grab(w.x1, w.y1, w.x2, w.y2);
    Hide_All_Move_Wins();
    EXPECT_EQ(Move_Win_Is_Visible(a), 0);
    EXPECT_EQ(at(50, 40), movewin_pattern(50, 40));
    struct {
        // The window is 100 pixels wide. A base starting at 100 pushes its left edge to 100. With
        // a base ending at 120 the left edge goes to 20 and the right edge to 119, one pixel short
        // of the base's edge.
        int bx1, bx2, want_x1;
    } cases[] = {{100, 399, 100}, {0, 120, 120 - 1 - 99}};
    for (auto c : cases) {
        // The new base is set while the window is hidden, and the repair then fits the window into
        // it. The first pass finds the window hidden already.
        Hide_All_Move_Wins();
        Set_Move_Win_Screen_Base(c.bx1, 0, c.bx2, 299);
        Repair_Destroyed_Move_Wins();
        int x = 0, y = 0;
        EXPECT_EQ(Inquire_Move_Win_Position(a, &x, &y), 1);
        EXPECT_EQ(x, c.want_x1);
        EXPECT_EQ(y, 30);
        EXPECT_EQ(grab(x, 30, x + 99, 99), look) << "the same picture, width kept";
    }
}

TEST_F(MoveWin, FoldedIntoAPanelAndOpenedAtTheOldPlace) {
    Init_Move_Wins();
    int a = open_window(k_a, "Lasten");
    std::vector<uint32_t> look = grab(k_a.x1, k_a.y1, k_a.x2, k_a.y2);
    MOVE_WIN* w = Find_Move_Win(a);
    ASSERT_NE(w, nullptr);
    // Folding places the panel's upper left corner at the mouse, so the position is set by hand.
    M_XPOS = 250, M_YPOS = 200;
    Toggle_Move_Win_Form(w);
    int x = 0, y = 0;
    // A folded window answers 5 and still reports the place of its open form, while x1 and y1 in
    // its record hold the panel's place.
    EXPECT_EQ(Inquire_Move_Win_Position(a, &x, &y), 5);
    EXPECT_EQ(x, k_a.x1);
    EXPECT_EQ(y, k_a.y1);
    EXPECT_EQ(Move_Win_Is_Icon(a), 1);
    EXPECT_EQ(w->x1, 250);
    EXPECT_EQ(w->y1, 200);
    EXPECT_EQ(at(30, 30), movewin_pattern(30, 30)) << "the open form is gone";
    shot("panel0.png", 240, 190, 399, 239);
    // A panel at the edge stays inside the base.
    Toggle_Move_Win_Form(w);
    EXPECT_EQ(Move_Win_Is_Icon(a), 0);
    EXPECT_EQ(grab(k_a.x1, k_a.y1, k_a.x2, k_a.y2), look);
    EXPECT_EQ(at(260, 210), movewin_pattern(260, 210));
    Set_Move_Win_Screen_Base(0, 0, 299, 229);
    Undefined_Move_Win(a);
    int b = open_window(k_b, "Lasten");
    // Only 10 by 5 pixels of the base remain right of and below the mouse, so the panel has to be
    // shifted inwards to fit.
    M_XPOS = 290, M_YPOS = 225;
    Toggle_Move_Win_Form(Find_Move_Win(b));
    // Looked up again because w still pointed to the record of the removed window a.
    w = Find_Move_Win(b);
    EXPECT_LE(w->x2, 299);
    EXPECT_LE(w->y2, 229);
}

// The open function takes no arguments, so the window id and the number of calls reach it through
// globals.
int g_opened_id = 0, g_opened = 0;
// Draws the open form as open_window() does, but for an id that already exists. The colour grows
// with the call count, 0x100000 and then 0x200000, so a pixel tells which call drew the form now
// on screen.
void first_open() {
    ++g_opened;
    Set_Move_Win_Start_Position(g_opened_id, k_a.x1, k_a.y1, k_a.x2, k_a.y2);
    PxTest::clear_region(k_a.x1 + 7, k_a.y1 + 7, k_a.x2 - 7, k_a.y2 - 7, 0x100000u * g_opened);
    Activate_Move_Win(g_opened_id);
}

TEST_F(MoveWin, PanelFirstOpenAndTheRedrawFlag) {
    Init_Move_Wins();
    g_opened = 0;
    g_opened_id = Define_Move_Win("Lasten", nullptr, nullptr);
    Set_Move_Win_Panel_Control(g_opened_id, 300, 250, first_open, nullptr);
    MOVE_WIN* w = Find_Move_Win(g_opened_id);
    EXPECT_EQ(Inquire_Move_Win_Position(g_opened_id, nullptr, nullptr), 5);
    // The window starts out as a panel, so its record's x2 and y2 are the panel's corner here.
    std::vector<uint32_t> panel = grab(300, 250, w->x2, w->y2);
    // The first opening asks the program to draw the open form.
    Toggle_Move_Win_Form(w);
    EXPECT_EQ(g_opened, 1);
    EXPECT_EQ(w->panel_mode, 2);
    EXPECT_EQ(Move_Win_Is_Icon(g_opened_id), 0);
    EXPECT_EQ(at(100, 100), 0x100000u);
    EXPECT_EQ(at(310, 260), movewin_pattern(310, 260)) << "the panel is gone";
    // Folding and opening again take the saved pictures.
    Toggle_Move_Win_Form(w);
    EXPECT_EQ(grab(300, 250, w->x2, w->y2), panel);
    EXPECT_EQ(at(100, 100), movewin_pattern(100, 100));
    Toggle_Move_Win_Form(w);
    // Still one call: the open form came from its saved picture and not from first_open.
    EXPECT_EQ(g_opened, 1);
    EXPECT_EQ(at(100, 100), 0x100000u);
    // Marked for redrawing while folded, the next opening asks again.
    Toggle_Move_Win_Form(w);
    Set_Redraw_Move_Win_Flag(g_opened_id);
    EXPECT_EQ(w->panel_mode, 1);
    // The negative size marks the open form's saved picture as gone, so the next toggle has to
    // call first_open again.
    EXPECT_LT(w->other_areas.size, 0);
    Toggle_Move_Win_Form(w);
    EXPECT_EQ(g_opened, 2);
    EXPECT_EQ(at(100, 100), 0x200000u);
    // Hidden for good, it leaves the background behind.
    EXPECT_EQ(Hide_Really_All_Move_Wins(), 1);
    EXPECT_EQ(at(100, 100), movewin_pattern(100, 100));
    EXPECT_EQ(w->state, 3);
}

TEST_F(MoveWin, AttachedSheetGoesToTheStoreAndLeavesTheMenuBar) {
    Init_Prop_Sheets();
    Init_Mouse_Move_Restriction(0, 0, PXScreen.width - 1, PXScreen.height - 1);
    Init_Move_Wins();
    // Returns the previous setting, which the end of the test puts back because it is global.
    int before = QVEMenuActivity(1);
    int id = Define_Move_Win("Blatt", nullptr, nullptr);
    Set_Move_Win_Start_Position(id, k_a.x1, k_a.y1, k_a.x2, k_a.y2);
    Set_Move_Win_to_Prop_Sheet(id, 4, nullptr);
    // The new sheet is on the stack at index 0, which is where the button added next goes.
    // Activation then moves it to the store and the stack falls to -1.
    EXPECT_EQ(Inquire_Prop_Sheet_Stack(), 0);
    Add_Single_Button_to_PS(k_a.x1 + 20, k_a.y1 + 30, 1, 1, "Rechnen", nullptr);
    Activate_Move_Win(id);
    EXPECT_EQ(Inquire_Prop_Sheet_Stack(), -1) << "the sheet lies in the store";
    EXPECT_EQ(QVEGetMenuActivity(), 1);
    MOVE_WIN* w = Find_Move_Win(id);
    EXPECT_GE(w->sheet_slot, 0);
    int slot = w->sheet_slot;
    // Taken out and activated again, it goes back into its slot.
    EXPECT_EQ(Pop_Move_Win_Prop_Sheet(id), 1);
    EXPECT_EQ(Inquire_Prop_Sheet_Stack(), 0);
    Activate_Move_Win(id);
    EXPECT_EQ(Inquire_Prop_Sheet_Stack(), -1);
    EXPECT_EQ(w->sheet_slot, slot);
    EXPECT_EQ(Move_Win_Is_Visible(id), 1);
    // Windows end before the sheets, as an attached sheet still lies in the store for its window.
    Exit_Move_Wins();
    Exit_Prop_Sheets();
    QVEMenuActivity(before);
}

TEST_F(MoveWin, AnimationLeavesNoOutline) {
    Init_Move_Wins();
    Set_Move_Win_Animation(1);
    int a = open_window(k_a);
    std::vector<uint32_t> before = screen();
    MOVE_WIN* w = Find_Move_Win(a);
    // A rectangle well away from the window, so outlines cross untouched background and any pixel
    // left behind shows in the comparison.
    w->ox1 = 300, w->oy1 = 250, w->ox2 = 360, w->oy2 = 280;
    // Drops the transfers made while opening, so the count below belongs to the animation alone.
    clear_transfers();
    Animate_Move_Win(w);
    EXPECT_EQ(differ(screen(), before), 0u);
    // Each of the seven outlines is shown once, and its erasing after it.
    EXPECT_GE(transfers().size(), 8u);
}

TEST_F(MoveWin, FramesOfBothStyles) {
    Init_Move_Wins();
    for (int style : {0, 1}) {
        Set_Move_Win_Style(style);
        // Style 1 is set 190 pixels further right, at x 200 to 369, so both styles fit side by
        // side into one picture.
        Win w = {10 + 190 * style, 20, 179 + 190 * style, 119, 0x505050};
        int id = Define_Move_Win("Panel", nullptr, nullptr);
        Set_Move_Win_Header_String(id, "Kopfzeile");
        Set_Move_Win_Start_Position(id, w.x1, w.y1, w.x2, w.y2);
        clear_region(w.x1 + 7, w.y1 + 7, w.x2 - 7, w.y2 - 7, w.inside);
        Activate_Move_Win(id);
        MOVE_WIN* r = Find_Move_Win(id);
        // Style 1 grows beyond the given rectangle, 9 pixels up and 7 down: rows 20 to 119 become
        // 11 to 126. Style 0 keeps the rectangle as given.
        EXPECT_EQ(r->y1, style ? w.y1 - 9 : w.y1);
        EXPECT_EQ(r->y2, style ? w.y2 + 7 : w.y2);
        static const unsigned char bits[] = {0xF0, 0x90, 0x90, 0xF0};
        static const unsigned char mask[] = {0x00, 0x60, 0x60, 0x00};
        MOVE_WIN_PICTURE p = {4, 4, 1, bits}, m = {4, 4, 1, mask};
        int q = Define_Move_Win("", &p, &m);
        Set_Move_Win_Panel_Control(q, 10 + 190 * style, 150, nullptr, nullptr);
        int l = Define_Move_Win("Ablage", nullptr, nullptr);
        Set_Move_Win_Panel_Control(l, 40 + 190 * style, 150, nullptr, nullptr);
        EXPECT_EQ(Inquire_Move_Win_Position(l, nullptr, nullptr), 5);
    }
    shot("frames.png", 0, 0, 379, 189);
}

TEST_F(MoveWin, ASwapFileThatFailsDrawsNothing) {
    // The window file opens on first use: its folder is gone by then.
    Exit_Screen_Rectangle();
    std::filesystem::create_directory(dir + "/gone");
    // Succeeds because the folder still exists at this point; removing it afterwards moves the
    // failure to the first window that needs the file.
    ASSERT_EQ(Init_Screen_Rectangle((dir + "/gone/#00500001").c_str()), 0);
    std::filesystem::remove_all(dir + "/gone");
    Init_Move_Wins();
    int a = open_window(k_a);
    std::vector<uint32_t> shown = screen();
    // No area was obtained, so the end stays at 0, and the hiding, showing and repairing below
    // have no saved pictures to draw from.
    EXPECT_EQ(Inquire_Move_Win_Swap_End(), 0);
    Hide_Move_Win(a);
    Show_Move_Win(a);
    Hide_Move_Wins_by_Rectangle(0, 0, 399, 299);
    Repair_Destroyed_Move_Wins();
    EXPECT_EQ(differ(screen(), shown), 0u) << "nothing drawn from areas of size 0";
    EXPECT_EQ(Exit_Move_Wins(), 1);
}

} // namespace
