// Drawing the desk on the headless screen: one project folder with every
// kind of symbol and mark drawn into one reviewed picture, the size on a
// component computed once, the state-mark switch, the palette and display
// settings, the list mode and the marks' variants.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "deskconf.h"
#include "objects/deskcreate.h"
#include "objects/deskdelete.h"
#include "deskdraw.h"
#include "start/deskstart.h"
#include "deskview.h"
#include "progreg.h"
#include "start/startchecks.h"

#include "qvegraf.h"
#include "qvemouse.h"

#include <cmath>

// The pixel layer's colour-number map, set back after the desk's palette.
extern int PX_Color_Map[281];

namespace {

namespace fs = std::filesystem;

const std::string FIXTURES = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskdraw";

// A 64 x 128 picture symbol: the normal half above (light blue with a dark
// cross), the selected half below (yellow with a red frame); the corners in
// the transparent grey.
std::string picture_symbol() {
    const int w = 64, h = 128, row = w * 3;
    std::string b;
    auto u16 = [&b](unsigned v) { b += char(v & 255), b += char(v >> 8 & 255); };
    auto u32 = [&u16](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    b += "BM";
    u32(54 + row * h), u32(0), u32(54), u32(40), u32(w), u32(h), u16(1), u16(24), u32(0),
        u32(row * h);
    u32(2835), u32(2835), u32(0), u32(0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const int ly = y % 64;
            int r, g, bl;
            const bool corner = (x < 6 && ly < 6) || (x > 57 && ly > 57);
            if (corner)
                r = g = bl = 192;
            else if (y < 64) {
                const bool cross = std::abs(x - ly) < 3 || std::abs(x + ly - 63) < 3;
                r = cross ? 20 : 170, g = cross ? 40 : 210, bl = cross ? 120 : 250;
            } else {
                const bool frame = x < 4 || x > 59 || ly < 4 || ly > 59;
                r = frame ? 220 : 250, g = frame ? 20 : 230, bl = frame ? 20 : 90;
            }
            b += char(bl), b += char(g), b += char(r);
        }
    return b;
}

class DeskDraw : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_TRUE(folder_.ok());
        fs::copy(FIXTURES + "/folder", folder_.path(), fs::copy_options::recursive);
        write_file(folder_ / "BILD.MSK", picture_symbol());
        // 1,234,567 bytes in two files of the component AAAS.
        write_file(folder_ / "AAAS.E01", std::string(1000000, 'x'));
        write_file(folder_ / "AAAS.E02", std::string(234567, 'y'));
        ASSERT_EQ(0, chdir(folder_.path().c_str()));
        for (const char* v : {"INFO.SAVE", "INFO.LOCK", "INFO.RESULT", "INFO.MEM",
                              "SCREENSAVE.FUNC", "MENUE.SPACE", "MOUSE.DCDT", "MOUSE.CKEY"})
            QVESetEnv(v, nullptr, 1);
        QVESetEnv("SCREENSAVE.FUNC", "0", 1);
        std::copy(PX_Color_Map, PX_Color_Map + 23, saved_map_);
        saved_ci_ = {BLACK_CI, BUTTON_CI, MENUE_CI, MENUE_SHAD_CI, MENUE_SUN_CI, MENUE_LIN_CI};
        Setup_Desk_Palette();
        // The desk's screen is the test's screen.
        saved_npixel_x_ = NPIXEL_X, saved_npixel_y_ = NPIXEL_Y;
        NPIXEL_X = PXScreen.width, NPIXEL_Y = PXScreen.height;
        saved_switches_ = Desk_Mark_Switches;
        DESKV = DESK_VIEW{};
        DESKV.left = 2, DESKV.top = 73, DESKV.right = 860, DESKV.bottom = 420;
        DESKV.panel_left = DESKV.panel_right = 860;
        Active_Desk_Object = nullptr;
        Desk_Show_Title_Line = 0;
        Desk_Draw_Hooks = DESK_DRAW_HOOKS{};
    }
    void TearDown() override {
        while (DESKV.head) {
            DESKTOP_OBJECT* next = DESKV.head->next;
            Free_Desk_Object(DESKV.head);
            DESKV.head = next;
        }
        Free_Mask_Layers(DESKV.folder_symbol);
        DESKV = DESK_VIEW{};
        Active_Desk_Object = nullptr;
        Desk_Show_Title_Line = 0;
        Desk_Mark_Switches = saved_switches_;
        NPIXEL_X = saved_npixel_x_, NPIXEL_Y = saved_npixel_y_;
        QVESetEnv("SCREENSAVE.FUNC", nullptr, 1);
        QVESetEnv("EXEC", nullptr, 1);
        Desk_Start_Operations.redraw_desk_area = nullptr;
        Start_Check_Hooks.draw_state_mark = nullptr;
        Activate_Screen_Care_Function(0);
        Config_Mouse_Event(0.3, 0);
        std::copy(saved_map_, saved_map_ + 23, PX_Color_Map);
        BLACK_CI = saved_ci_[0], BUTTON_CI = saved_ci_[1], MENUE_CI = saved_ci_[2];
        MENUE_SHAD_CI = saved_ci_[3], MENUE_SUN_CI = saved_ci_[4], MENUE_LIN_CI = saved_ci_[5];
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        DeskSheetTest::TearDown();
    }

    struct Wanted {
        const char* symbol;
        const char* name;
        int kind, sub, x, y;
        uint16_t data, compressed, state;
        const char* display; // UTF-8
    };
    DESKTOP_OBJECT* make(const Wanted& s) {
        DESKTOP_OBJECT* o = New_Desk_Object(s.symbol);
        EXPECT_NE(o, nullptr);
        std::snprintf(o->name, sizeof o->name, "%s", s.name);
        std::snprintf(o->display_name, sizeof o->display_name, "%s", cp850(s.display).c_str());
        o->kind = int16_t(s.kind), o->sub = int16_t(s.sub), o->x = int16_t(s.x),
        o->y = int16_t(s.y);
        o->changed_mask = s.data, o->compressed_mask = s.compressed, o->state = s.state;
        return o;
    }
    DESKTOP_OBJECT* find(const char* name) {
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next)
            if (std::strcmp(o->name, name) == 0) return o;
        return nullptr;
    }
    // The desk area as a picture in the test's folder.
    std::string shot(const char* file) {
        const int x0 = DESKV.left - 2, y0 = DESKV.top - 2, x1 = DESKV.right + 1,
                  y1 = DESKV.bottom + 1;
        const std::vector<uint32_t> pixels = grab(x0, y0, x1, y1);
        const std::string path = dir + "/" + file;
        EXPECT_EQ(
            0, plat_png_write(path.c_str(), pixels.data(), x1 - x0 + 1, y1 - y0 + 1, x1 - x0 + 1));
        return path;
    }
    std::vector<uint32_t> area(const DESKTOP_OBJECT* o) {
        const int px = DESKV.left + o->x, py = DESKV.top + o->y;
        return grab(px - 2, py - 2, px + o->width + 1, py + o->height + 1);
    }

    TempDir folder_{"deskdraw"};
    DESK_MARK_SWITCHES saved_switches_{};
    int saved_npixel_x_ = 0, saved_npixel_y_ = 0;
    PROGRAM_CLASS detail_class_{};
    PROGRAM_CLASS overlay_class_{};
    SYMBOL_LAYER overlay_{};
    int saved_map_[23] = {};
    std::vector<int> saved_ci_;
};

// The whole folder in one picture: the six state marks, the data and lock
// marks, the five folder colours (6 drawn white), a missing symbol shown
// with QUESTION.MSK, a picture symbol active (its lower half) and not, the
// label cut at '|', the title line under it, the size of a component, a
// detail-verification component, an external link at work, an object
// without a symbol and a class's overlay layer.
TEST_F(DeskDraw, FolderLooksAsReviewed) {
    detail_class_.class_no = 104;
    detail_class_.group = -1;
    Desk_Mark_Switches = DESK_MARK_SWITCHES{1, 1, 1, 0};
    Desk_Show_Title_Line = 1;
    const Wanted wanted[] = {
        {"BALK", "AAAA", 1, 101, 20, 20, 0, 0, 1, "Zustand 1"},
        {"BALK", "AAAB", 1, 101, 125, 20, 0, 0, 2, "Zustand 2"},
        {"BALK", "AAAC", 1, 101, 230, 20, 0, 0, 3, "Zustand 3"},
        {"BALK", "AAAD", 1, 101, 335, 20, 0, 0, 4, "Zustand 4"},
        {"BALK", "AAAE", 1, 102, 440, 20, 0, 0, 5, "Zustand 5"},
        {"BALK", "AAAF", 1, 102, 545, 20, 0, 0, 6, "Zustand 6"},
        {"BALK", "AAAG", 1, 103, 650, 20, 0x0005, 0, 0, "Daten"},
        {"BALK", "AAAH", 1, 103, 755, 20, 0, 0x0002, 0, "gepackt"},
        {"!", "ROTE", 2, 3, 20, 135, 0, 0, 0, "rot"},
        {"!", "GELB", 2, 4, 125, 135, 0, 0, 0, "gelb"},
        {"!", "BLAU", 2, 5, 230, 135, 0, 0, 0, "blau"},
        {"!", "GRUE", 2, 8, 335, 135, 0, 0, 0, "grün"},
        {"!", "SECH", 2, 6, 440, 135, 0, 0, 0, "Farbe 6"},
        {"FEHLT", "AAAQ", 1, 101, 545, 135, 0, 0, 0, "ohne Symbol"},
        {"<empty>", "AAAR", 1, 101, 650, 135, 0, 0, 0, "leer"},
        {"XOBJ", "XOBJ", 6, 101, 755, 135, 0, 0, 5, "extern"},
        {"BILD", "BILD", 1, 110, 20, 250, 0, 0, 0, "aktiv"},
        {"BILD", "BILD", 1, 110, 125, 250, 0, 0, 0, "nicht aktiv"},
        {"BALK", "AAAT", 1, 101, 230, 250, 0, 0, 0, "Träger|Pos. 3"},
        {"BALK", "AAAS", 1, 101, 335, 250, 0, 0, 0, "Größe"},
        {"BALK", "AAAU", 1, 104, 440, 250, 0, 0, 0, "Nachweis"},
    };
    for (const Wanted& s : wanted)
        make(s);
    DESKTOP_OBJECT* external = find("XOBJ");
    external->picture = 1;
    // The class of AAAT lays a red corner over its components.
    overlay_.colour = 3;
    // Rows 2 to 11, pixels 56 to 61: the high byte of each row's last word.
    for (int row = 2; row < 12; ++row)
        overlay_.words[row * 4 + 3] = 0xFC00;
    overlay_class_.class_no = 101;
    overlay_class_.layers = &overlay_;
    find("AAAT")->class_entry = &overlay_class_;
    DESKTOP_OBJECT* detail = find("AAAU");
    detail->class_entry = &detail_class_;
    detail->layer_count = 6;
    Active_Desk_Object = DESKV.head;
    while (Active_Desk_Object && std::strcmp(Active_Desk_Object->name, "BILD") != 0)
        Active_Desk_Object = Active_Desk_Object->next;
    ASSERT_NE(Active_Desk_Object, nullptr);
    ASSERT_EQ(Active_Desk_Object->picture, 1);

    Redraw_Desk_Area();
    // The size of AAAS alone, written on its symbol.
    Desk_Mark_Switches.mem = 1;
    Draw_Desk_Object(find("AAAS"));
    EXPECT_TRUE(png_equals_new_golden(shot("desk.png"), FIXTURES + "/desk.png"));
}

// An object dragged away or deleted leaves every neighbour whole, as a
// redraw of the whole desk shows it: a folder beside it whose label is
// wider than its symbol and runs under the moved component's label, an
// object above-left whose long label reaches down into the moved symbol's
// square, and one lower right whose symbol the moved component's own wide
// label and its state mark cross.
TEST_F(DeskDraw, MovedOrDeletedObjectLeavesNeighboursWhole) {
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "moved");
        while (DESKV.head) {
            DESKTOP_OBJECT* next = DESKV.head->next;
            Free_Desk_Object(DESKV.head);
            DESKV.head = next;
        }
        DESKV.tail = nullptr;
        Desk_Mark_Switches = DESK_MARK_SWITCHES{1, 1, 1, 0};
        DESKV.layout_width = 2000;
        DESKV.layout_height = 2000;
        make({"!", "AAAA", 2, 4, 180, 100, 0, 0, 0, "Neubau Lagerhalle Nord"});
        make({"BALK", "AAAB", 1, 101, 0, 20, 0, 0, 0, "Besprechung der Hallenplanung"});
        make({"BALK", "AAAC", 1, 101, 200, 172, 0, 0, 0, "Stütze"});
        DESKTOP_OBJECT* gone = make({"BALK", "AAAD", 1, 101, 100, 100, 0, 0, 1, "Dachträger Position 12 Halle"});
        Redraw_Desk_Area();
        Active_Desk_Object = gone;
        if (deleted) {
            // Asked and answered yes; without a waste bin it leaves the list.
            Desk_Object_Hooks = DESK_OBJECT_HOOKS{};
            Desk_Object_Hooks.question = [](const char* const*, int, int, int, int, int, int) { return 1; };
            Delete_Desk_Object();
            Desk_Object_Hooks = DESK_OBJECT_HOOKS{};
            ASSERT_EQ(find("AAAD"), nullptr);
        } else {
            static int drop_x, drop_y;
            drop_x = DESKV.left + 500, drop_y = DESKV.top + 260;
            Desk_Create_Hooks = DESK_CREATE_HOOKS{};
            Desk_Create_Hooks.place = [](DESKTOP_OBJECT*, int* x, int* y) {
                *x = drop_x, *y = drop_y;
                return 1;
            };
            Move_Desk_Object();
            Desk_Create_Hooks = DESK_CREATE_HOOKS{};
            ASSERT_EQ(gone->x, 500);
            ASSERT_EQ(gone->y, 260);
        }
        const std::vector<uint32_t> after = grab(DESKV.left, DESKV.top, DESKV.right - 1, DESKV.bottom - 1);
        Redraw_Desk_Area();
        const std::vector<uint32_t> whole = grab(DESKV.left, DESKV.top, DESKV.right - 1, DESKV.bottom - 1);
        const int w = DESKV.right - DESKV.left;
        int differ = 0, fx = -1, fy = -1;
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != whole[i] && differ++ == 0) fx = DESKV.left + int(i) % w, fy = DESKV.top + int(i) / w;
        EXPECT_EQ(differ, 0) << "first at " << fx << "," << fy;
        Active_Desk_Object = nullptr;
    }
}

// The size is the sum of the component's files, taken once: a second
// drawing searches no folder and shows the same, also after the files are
// gone; a new object searches again.
TEST_F(DeskDraw, SizeIsComputedOnce) {
    Desk_Mark_Switches = DESK_MARK_SWITCHES{0, 0, 0, 1};
    DESKTOP_OBJECT* o = make({"BALK", "AAAS", 1, 101, 20, 20, 0, 0, 0, "Größe"});
    const long scans = Desk_Size_Scans;
    Draw_Desk_Object(o);
    EXPECT_EQ(Desk_Size_Scans, scans + 1);
    EXPECT_NEAR(o->size, 1.234567, 1e-9);
    const std::vector<uint32_t> first = area(o);

    fs::remove(folder_ / "AAAS.E01");
    fs::remove(folder_ / "AAAS.E02");
    Draw_Desk_Object(o);
    EXPECT_EQ(Desk_Size_Scans, scans + 1);
    EXPECT_EQ(area(o), first);

    DESKTOP_OBJECT* again = make({"BALK", "AAAS", 1, 101, 120, 20, 0, 0, 0, "Größe"});
    Draw_Desk_Object(again);
    EXPECT_EQ(Desk_Size_Scans, scans + 2);
    EXPECT_EQ(again->size, 0.0);
    // Without a class number no size is shown nor searched.
    DESKTOP_OBJECT* unbound = make({"BALK", "AAAS", 1, 0, 220, 20, 0, 0, 0, "Größe"});
    Draw_Desk_Object(unbound);
    EXPECT_EQ(Desk_Size_Scans, scans + 2);
}

// Each mark switch off draws that mark on no object, the state mark
// whatever the state; a pseudo-component (a folder link, notes) gets no
// mark even with every switch on.
TEST_F(DeskDraw, MarksNotDrawn) {
    struct Case {
        const char* what;
        int sub;
        uint16_t data, compressed, state;
        DESK_MARK_SWITCHES switches;
    };
    const Case cases[] = {
        {"state 3, INFO.RESULT 0", 101, 0, 0, 3, {1, 1, 0, 0}},
        {"state 5, INFO.RESULT 0", 101, 0, 0, 5, {1, 1, 0, 0}},
        {"state 4, INFO.RESULT 0", 101, 0, 0, 4, {1, 1, 0, 0}},
        {"data, INFO.SAVE 0", 101, 1, 0, 0, {0, 1, 1, 0}},
        {"compressed, INFO.LOCK 0", 101, 0, 1, 0, {1, 0, 1, 0}},
        {"folder link", 1, 1, 1, 3, {1, 1, 1, 1}},
        {"notes", 2, 1, 1, 6, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DESKTOP_OBJECT* plain = make({"BALK", "AAAA", 1, c.sub, 20, 20, 0, 0, 0, "x"});
        DESKTOP_OBJECT* marked =
            make({"BALK", "AAAA", 1, c.sub, 20, 20, c.data, c.compressed, c.state, "x"});
        Desk_Mark_Switches = DESK_MARK_SWITCHES{1, 1, 1, 0};
        Redraw_Desk_Area();
        Draw_Desk_Object(plain);
        const std::vector<uint32_t> without = area(plain);
        if (c.sub > 2) {
            Draw_Desk_Object(marked);
            EXPECT_NE(area(marked), without) << "the mark is drawn while switched on";
        }
        Desk_Mark_Switches = c.switches;
        Draw_Desk_Object(marked);
        EXPECT_EQ(area(marked), without);
    }
}

// Which picture an object is drawn from and which half: by kind, the
// class's folder for program tools and the Auftakt tool, the current
// folder for print-list links, the detail-verification binder by the
// symbol's layers; only an active object drawn from its own or its
// class's <name>.MSK shows the lower half.
TEST_F(DeskDraw, PictureByKind) {
    const std::string exec = folder_ / "EXEC";
    write_file(exec + "/WERKZEUG/DATA/TOOL.MSK", picture_symbol());
    write_file(exec + "/WERKZEUG/DATA/Auftakt.msk", picture_symbol());
    write_file(folder_ / "LIST.msk", picture_symbol());
    QVESetEnv("EXEC", exec.c_str(), 1);
    PROGRAM_CLASS tool_class{};
    tool_class.class_no = 902;
    std::strcpy(tool_class.folder, "WERKZEUG");
    PROGRAM_CLASS detail_class{};
    detail_class.class_no = 104;
    detail_class.group = 1;

    struct Case {
        const char* what;
        const char* name;
        int kind, sub;
        bool active;
        PROGRAM_CLASS* entry;
        int layers, second_colour; // 0: the symbol's own
        std::string file;          // what it must look like
        int sy;
    };
    const std::string data = std::string(TROV_DATA_OUT) + "/DATA/";
    const Case cases[] = {
        {"own symbol, active", "BILD", 1, 110, true, nullptr, 0, 0, folder_ / "BILD.MSK", 64},
        {"own symbol", "BILD", 1, 110, false, nullptr, 0, 0, folder_ / "BILD.MSK", 0},
        {"program tool, active", "TOOL", 5, 902, true, &tool_class, 0, 0,
         exec + "/WERKZEUG/DATA/TOOL.MSK", 64},
        {"Auftakt tool, active", "BILD", 1, 902, true, &tool_class, 0, 0,
         exec + "/WERKZEUG/DATA/Auftakt.msk", 0},
        {"print-list link, active", "LIST", 7, 0, true, nullptr, 0, 0, folder_ / "LIST.msk", 0},
        {"external link", "BILD", 6, 0, false, nullptr, 0, 0, data + "XObject.msk", 0},
        {"external link, active", "BILD", 6, 0, true, nullptr, 0, 0, data + "XObject.msk", 0},
        {"folder of colour 0", "BILD", 2, 0, false, nullptr, 0, 0, data + "WhiteFolder.bmp", 0},
        {"folder of colour 8, active", "BILD", 2, 8, true, nullptr, 0, 0, data + "GreenFolder.bmp",
         0},
        {"6 layers", "BALK", 1, 104, false, &detail_class, 6, 0, data + "DetailFolderBeton.bmp", 0},
        {"5 layers, active", "BALK", 1, 104, true, &detail_class, 5, 0,
         data + "DetailFolderStahl.bmp", 0},
        {"9 layers, second of colour 2", "BALK", 1, 104, false, &detail_class, 9, 2,
         data + "DetailFolderHolz.bmp", 0},
        {"9 layers", "BALK", 1, 104, false, &detail_class, 9, 0, data + "DetailFolderNorm.bmp", 0},
        {"2 layers", "BALK", 1, 104, false, &detail_class, 0, 0, data + "DetailFolderNorm.bmp", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DESKTOP_OBJECT* o = make({"BALK", c.name, c.kind, c.sub, 20, 20, 0, 0, 0, ""});
        o->picture = c.entry == &detail_class ? 0 : 1;
        o->class_entry = c.entry;
        if (c.layers) o->layer_count = int16_t(c.layers);
        if (c.second_colour) o->layers->next->colour = c.second_colour;
        Active_Desk_Object = c.active ? o : nullptr;
        const int x0 = DESKV.left + 20, y0 = DESKV.top + 20;
        const uint32_t bg = Get_PX_Pixel_Value(c.active ? 1 : Desk_Colours[4]);
        clear(bg);
        ASSERT_EQ(0, pxDrawPartialTransparentDIB(c.file.c_str(), 0, c.sy, o->width, 64, x0, y0,
                                                 x0 + o->width - 1, y0 + 63, 0x49, 0x80000000, 192,
                                                 192, 192));
        const std::vector<uint32_t> want = grab(x0, y0, x0 + o->width - 1, y0 + 63);
        clear(px(1, 2, 3));
        Draw_Desk_Object(o);
        EXPECT_EQ(grab(x0, y0, x0 + o->width - 1, y0 + 63), want);
        Active_Desk_Object = nullptr;
    }
}

// The redraws: the whole area (its right and bottom edge included, where
// objects are drawn too), the tool icons only with Redraw_Desk_Area, the folder bar unless suppressed, the choice frames only by
// Refresh_Desk during multiple choice; later objects lie on earlier ones.
int g_bar_draws = 0, g_frame_draws = 0;
TEST_F(DeskDraw, Redraws) {
    Desk_Draw_Hooks.redraw_folder_bar = [] { ++g_bar_draws; };
    Desk_Draw_Hooks.draw_choice_frames = [] { ++g_frame_draws; };
    DESKTOP_OBJECT* tool = make({"BALK", "AAAA", 0, -1, 900, 100, 0, 0, 0, ""});
    DESKV.head = DESKV.tail = nullptr; // the tool into the tool list
    DESKV.tools = tool;
    // The picture BILD lies over the beam of AAAB: light blue where the
    // beam would be blue.
    make({"BALK", "AAAB", 1, 101, 20, 20, 0, 0, 0, ""});
    make({"BILD", "BILD", 1, 110, 40, 20, 0, 0, 0, ""});
    const int right_edge = DESKV.right, bottom_edge = DESKV.bottom;
    const uint32_t desk = Get_PX_Pixel_Value(Desk_Colours[4]);

    struct Case {
        const char* what;
        void (*redraw)();
        int multiple_choice, suppress;
        int bars, frames;
        bool tools, edges;
    };
    const Case cases[] = {
        {"Redraw_Desk_Area", Redraw_Desk_Area, 0, 0, 1, 0, true, true},
        {"Redraw_Desk_Area, bar suppressed", Redraw_Desk_Area, 1, 1, 0, 0, true, true},
        {"Refresh_Desk", Refresh_Desk, 0, 0, 1, 0, false, true},
        {"Refresh_Desk, multiple choice", Refresh_Desk, 1, 0, 1, 1, false, true},
        {"Refresh_Desk, bar suppressed", Refresh_Desk, 0, 1, 0, 0, false, true},
        {"Redraw_Desk_Objects", Redraw_Desk_Objects, 1, 0, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DESKV.multiple_choice = c.multiple_choice;
        DESKV.suppress_folder_bar = c.suppress;
        g_bar_draws = g_frame_draws = 0;
        clear(px(1, 2, 3));
        c.redraw();
        EXPECT_EQ(g_bar_draws, c.bars);
        EXPECT_EQ(g_frame_draws, c.frames);
        EXPECT_EQ(!all(900, 100, 963, 163, px(1, 2, 3)), c.tools);
        EXPECT_EQ(at(right_edge, 300) == desk && at(300, bottom_edge) == desk, c.edges);
        EXPECT_EQ(at(DESKV.left + 45, DESKV.top + 50), 0xAAD2FAu);
    }
    DESKV.tools = nullptr;
    Free_Desk_Object(tool);
}

// The marks: each drawn inside its 32 x 32 square at its offset, each
// unlike the others; state 4 is state 2 with its other last layer; the
// start checks' hook draws the state marks, state 4 as the desk does.
TEST_F(DeskDraw, Marks) {
    const struct {
        int mark, dx, dy;
    } marks[] = {{DESK_MARK_STATE1, 39, 35}, {DESK_MARK_STATE2, 32, 33}, {DESK_MARK_STATE3, 32, 32},
                 {DESK_MARK_STATE4, 32, 33}, {DESK_MARK_STATE5, 32, 32}, {DESK_MARK_STATE6, 32, 32},
                 {DESK_MARK_DATA, 0, 0},     {DESK_MARK_LOCK, -1, 36}};
    const uint32_t none = px(1, 2, 3);
    auto drawn = [&](auto draw) {
        clear(none);
        draw();
        return grab(200, 200, 350, 350);
    };
    std::vector<std::vector<uint32_t>> seen;
    for (const auto& m : marks) {
        SCOPED_TRACE(m.mark);
        const int variant = m.mark == DESK_MARK_STATE4 ? 1 : 0;
        const std::vector<uint32_t> pixels =
            drawn([&] { Draw_Object_Mark(m.mark, 250, 250, variant); });
        EXPECT_FALSE(all(250 + m.dx, 250 + m.dy, 281 + m.dx, 281 + m.dy, none));
        // Nothing outside the square.
        const int in_square = count(250 + m.dx, 250 + m.dy, 281 + m.dx, 281 + m.dy, none);
        EXPECT_EQ(count(200, 200, 350, 350, none), 151 * 151 - (32 * 32 - in_square));
        for (const auto& other : seen)
            EXPECT_NE(pixels, other);
        seen.push_back(pixels);
    }
    EXPECT_EQ(drawn([] { Draw_Object_Mark(DESK_MARK_STATE2, 250, 250, 1); }), seen[3]);
    EXPECT_NE(drawn([] { Draw_Object_Mark(DESK_MARK_STATE4, 250, 250, 0); }), seen[3]);

    Install_Desk_Draw_Operations();
    EXPECT_EQ(Desk_Start_Operations.redraw_desk_area, &Redraw_Desk_Area);
    ASSERT_NE(Start_Check_Hooks.draw_state_mark, nullptr);
    for (int state = 1; state <= 6; ++state)
        EXPECT_EQ(drawn([&] { Start_Check_Hooks.draw_state_mark(state, 250, 250); }),
                  seen[size_t(state - 1)])
            << state;
}

// The palette and the display settings of the environment: defaults for
// missing or unreadable values.
TEST_F(DeskDraw, PaletteAndDisplaySettings) {
    const struct {
        int number, r, g, b;
    } colours[] = {{0, 0, 0, 0},     {1, 255, 255, 255},  {3, 255, 0, 0},      {7, 208, 208, 208},
                   {14, 46, 36, 24}, {15, 255, 255, 255}, {21, 229, 175, 113}, {22, 120, 0, 0}};
    // Each number shows the screen palette's colour nearest to its own.
    for (const auto& c : colours)
        EXPECT_EQ(Get_PX_Pixel_Value(c.number),
                  Get_PX_Pixel_Value(Nearest_Color_Index(c.r, c.g, c.b)))
            << "colour " << c.number;
    EXPECT_EQ(MENUE_LIN_CI, 14);
    EXPECT_EQ(BUTTON_CI, 10);

    struct Case {
        const char* save;
        const char* mem;
        const char* delay;
        int want_save, want_lock, want_result, want_mem, want_delay;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 0, 1, 1, 0, 120},
        {"1", "2", "30", 1, 1, 1, 2, 30},
        {"ja", "", "x", 0, 1, 1, 0, 120},
    };
    for (const Case& c : cases) {
        QVESetEnv("INFO.SAVE", c.save, 1);
        QVESetEnv("INFO.MEM", c.mem, 1);
        QVESetEnv("SCREENSAVE.DELAY", c.delay, 1);
        Read_Desk_Display_Settings();
        EXPECT_EQ(Desk_Mark_Switches.save, c.want_save);
        EXPECT_EQ(Desk_Mark_Switches.lock, c.want_lock);
        EXPECT_EQ(Desk_Mark_Switches.result, c.want_result);
        EXPECT_EQ(Desk_Mark_Switches.mem, c.want_mem);
        EXPECT_EQ(Desk_Display_Settings.screensave_delay, c.want_delay);
    }
    for (const char* v : {"INFO.SAVE", "INFO.MEM", "SCREENSAVE.DELAY"})
        QVESetEnv(v, nullptr, 1);
}

// List mode: the object centred in the rectangle, its position kept, no
// label and no mark; mode 1 leaves the background alone and frames only an
// active picture, mode 2 paints the background and frames an active mask
// symbol. A null object gives 0.
TEST_F(DeskDraw, CentredInListMode) {
    PROGRAM_CLASS detail_class{};
    detail_class.group = 1;
    const uint32_t untouched = px(1, 2, 3), black = Get_PX_Pixel_Value(0),
                   white = Get_PX_Pixel_Value(1), component = Get_PX_Pixel_Value(Desk_Colours[3]);
    struct Case {
        const char* what;
        const char* symbol;
        bool detail, active;
        int mode;
        uint32_t inner; // the pixel left of the symbol, where the inner frame runs
    };
    const Case cases[] = {
        {"mask, mode 2", "BALK", false, false, 2, component},
        {"mask, mode 2, active", "BALK", false, true, 2, black},
        {"mask, mode 1, active", "BALK", false, true, 1, untouched},
        {"picture, mode 1, active", "BILD", false, true, 1, black},
        {"picture, mode 2, active", "BILD", false, true, 2, white},
        {"detail binder, mode 1, active", "BALK", true, true, 1, black},
    };
    Desk_Mark_Switches = DESK_MARK_SWITCHES{1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A picture is drawn from <name>.MSK; AAAS has files to size.
        const char* name = std::strcmp(c.symbol, "BILD") == 0 ? "BILD" : "AAAS";
        DESKTOP_OBJECT* o = make({c.symbol, name, 1, 101, 300, 200, 1, 1, 3, "Etikett"});
        if (c.detail) o->class_entry = &detail_class;
        Active_Desk_Object = c.active ? o : nullptr;
        clear(untouched);
        EXPECT_EQ(1, Draw_Object_Centred(o, 100, 100, 199, 199, c.mode));
        EXPECT_EQ(o->x, 300);
        EXPECT_EQ(o->y, 200);
        // The symbol from (118, 118), nothing below it, nothing elsewhere.
        EXPECT_EQ(at(117, 150), c.inner);
        EXPECT_FALSE(all(118, 118, 181, 181, untouched));
        EXPECT_TRUE(all(100, 184, 199, 199, untouched));
        EXPECT_TRUE(all(0, 0, 99, 767, untouched));
        EXPECT_TRUE(all(200, 0, 1023, 767, untouched));
        EXPECT_EQ(o->size, 0.0) << "no size in a list";
    }
    Active_Desk_Object = nullptr;
    EXPECT_EQ(0, Draw_Object_Centred(nullptr, 0, 0, 10, 10, 1));
}

// Deactivating the active object draws it again as if it had never been
// active, frame and all, for each kind of symbol; with none active nothing
// is drawn.
TEST_F(DeskDraw, DeactivateCookie) {
    const Wanted wanted[] = {
        {"BALK", "AAAA", 1, 101, 20, 20, 0, 0, 0, "Maske"},
        {"BILD", "BILD", 1, 110, 120, 20, 0, 0, 0, "Bild"},
        {"!", "ORDN", 2, 5, 220, 20, 0, 0, 0, "Ordner"},
    };
    for (const Wanted& s : wanted) {
        SCOPED_TRACE(s.symbol);
        DESKTOP_OBJECT* o = make(s);
        Redraw_Desk_Area();
        const std::vector<uint32_t> plain = area(o);
        Active_Desk_Object = o;
        Draw_Desk_Object(o);
        EXPECT_NE(area(o), plain);
        Deactivate_Cookie();
        EXPECT_EQ(Active_Desk_Object, nullptr);
        EXPECT_EQ(area(o), plain);
    }
    clear(px(1, 2, 3));
    Deactivate_Cookie();
    EXPECT_TRUE(all(0, 0, 1023, 767, px(1, 2, 3)));
}

// Scrolled objects are clipped to the desk area, the box of its
// scrollable area (its right and bottom edge included, so that what the
// area scrolls to is what shows); tool icons (kind 0) are drawn where they
// stand, outside it.
TEST_F(DeskDraw, ClippedToTheDeskArea) {
    DESKTOP_OBJECT* o = make({"BALK", "AAAA", 1, 101, 20, 20, 0, 0, 0, "x"});
    clear(px(1, 2, 3));
    DESKV.scroll_y = 60; // the symbol starts 40 pixels above the area's top
    Draw_Desk_Object(o);
    EXPECT_TRUE(all(0, 0, 1023, DESKV.top - 1, px(1, 2, 3)));
    EXPECT_FALSE(all(DESKV.left, DESKV.top, 200, DESKV.top + 30, px(1, 2, 3)));

    // Across the right and the bottom edge: drawn up to the area's last
    // column and row, nothing beyond.
    DESKV.scroll_y = 0;
    o->x = int16_t(DESKV.right - DESKV.left - 30);
    o->y = int16_t(DESKV.bottom - DESKV.top - 30);
    clear(px(1, 2, 3));
    Draw_Desk_Object(o);
    EXPECT_FALSE(all(DESKV.right, DESKV.bottom - 30, DESKV.right, DESKV.bottom, px(1, 2, 3)));
    EXPECT_FALSE(all(DESKV.right - 30, DESKV.bottom, DESKV.right, DESKV.bottom, px(1, 2, 3)));
    EXPECT_TRUE(all(DESKV.right + 1, 0, 1023, 767, px(1, 2, 3)));
    EXPECT_TRUE(all(0, DESKV.bottom + 1, 1023, 767, px(1, 2, 3)));

    // Tool icons and kind-3 entries stand and are labelled at their screen
    // position, whatever the desk area and its scrolling.
    DESKV.scroll_x = 100;
    for (int kind : {0, 3}) {
        SCOPED_TRACE(kind);
        o->kind = int16_t(kind);
        o->x = 900, o->y = 10;
        clear(px(1, 2, 3));
        Draw_Desk_Object(o);
        EXPECT_FALSE(all(900, 10, 963, 73, px(1, 2, 3)));
        EXPECT_GT(count(900, 76, 963, 90, Get_PX_Pixel_Value(0)), 0) << "label under the icon";
        EXPECT_TRUE(all(0, 91, 1023, 767, px(1, 2, 3)));
    }
}

// A tool's label wider than the tool panel at the screen's right edge is
// kept on the screen whole: as many label pixels as in the middle of the
// screen.
TEST_F(DeskDraw, ToolLabelAtTheScreensEdgeIsWhole) {
    DESKTOP_OBJECT* o = make({"BALK", "CHAT", 3, 0, 400, 10, 0, 0, 0, "Nachrichten"});
    const uint32_t ink = Get_PX_Pixel_Value(0);
    clear(px(1, 2, 3));
    Draw_Desk_Object(o);
    const int whole = count(0, 76, 1023, 90, ink);
    ASSERT_GT(whole, 0);
    o->x = int16_t(NPIXEL_X - 64);
    clear(px(1, 2, 3));
    Draw_Desk_Object(o);
    EXPECT_EQ(count(0, 76, 1023, 90, ink), whole);
}

// A tool's label, short or wider than its symbol, at the screen's left edge,
// in the middle and at the right edge: every pixel drawn lies in the box
// that a redraw clears (symbol and label), the label shows as many pixels
// as in the middle, and where it fits it stays centred under the symbol.
TEST_F(DeskDraw, ToolLabelLiesInItsObjectBoxAtEitherEdge) {
    const uint32_t bg = px(1, 2, 3), ink = Get_PX_Pixel_Value(0);
    for (const char* label : {"Nachrichten", "Ein"}) {
        DESKTOP_OBJECT* o = make({"BALK", "CHAT", 3, 0, 400, 10, 0, 0, 0, label});
        clear(bg);
        Draw_Desk_Object(o);
        const int whole = count(0, 76, NPIXEL_X - 1, 90, ink);
        ASSERT_GT(whole, 0) << label;
        for (const int x : {0, 400, NPIXEL_X - 64}) {
            SCOPED_TRACE(std::string(label) + " at x " + std::to_string(x));
            o->x = int16_t(x);
            clear(bg);
            Draw_Desk_Object(o);
            int bx0, by0, bx1, by1;
            Desk_Object_Box(o, &bx0, &by0, &bx1, &by1);
            int outside = 0, left = NPIXEL_X, right = -1;
            for (int py = 0; py < NPIXEL_Y; ++py)
                for (int px_ = 0; px_ < NPIXEL_X; ++px_) {
                    if (at(px_, py) == bg) continue;
                    outside += px_ < bx0 || px_ > bx1 || py < by0 || py > by1;
                    if (py >= 76 && py <= 90 && at(px_, py) == ink)
                        left = std::min(left, px_), right = std::max(right, px_);
                }
            EXPECT_EQ(outside, 0) << "box " << bx0 << "," << by0 << " " << bx1 << "," << by1;
            EXPECT_EQ(count(0, 76, NPIXEL_X - 1, 90, ink), whole);
            if (x == 400) EXPECT_LE(std::abs(left + right - 2 * (x + 32)), 2) << left << ".." << right;
        }
    }
}

// The installation's pictures as the desk shows them: the tool bar's and
// folder bar's strip, and below it the folders, the detail-verification
// binders and both halves of the external component's picture.
TEST_F(DeskDraw, InstalledPicturesAsReviewed) {
    clear(px(255, 0, 255));
    EXPECT_EQ(0, pxDrawDIB("QVEButs.bmp", 0, 0, 594, 36, 0x49, 0x80000000));
    int x = 0;
    for (const char* name :
         {"RedFolder.bmp", "YellowFolder.bmp", "BlueFolder.bmp", "GreenFolder.bmp",
          "WhiteFolder.bmp", "DetailFolderBeton.bmp", "DetailFolderStahl.bmp",
          "DetailFolderHolz.bmp", "DetailFolderNorm.bmp", "XObject.msk"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(0, pxDrawDIB(name, x, 40, x + 63, 40 + 127, 0x49, 0x80000000));
        x += 66;
    }
    const std::vector<uint32_t> pixels = grab(0, 0, 659, 167);
    const std::string path = dir + "/pictures.png";
    ASSERT_EQ(0, plat_png_write(path.c_str(), pixels.data(), 660, 168, 660));
    EXPECT_TRUE(png_equals_new_golden(path, FIXTURES + "/pictures.png"));
}

} // namespace
