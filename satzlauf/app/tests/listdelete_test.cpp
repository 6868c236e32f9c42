// The question before the chosen print lists are deleted, answered with
// input posted in the test's process: its look, OK deleting the chosen
// lists with content (their names on standard output), cancel keeping them,
// and the place the user left it.
#include "sheet_events_util.h"

#include "druckhof/listsel.h"

#include "qvegraf.h"
#include "qvemouse.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// What the sheet looked like at its first wait, and where the pointer was.
struct Seen {
    bool taken = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int pointer_x = 0, pointer_y = 0;
    PS_MEMBER cancel{}, ok{};
    std::vector<uint32_t> pixels;
};
Seen g_seen;

// At the first wait of each question: the first one's look and pointer
// are kept; then the pointer goes off cancel, where it would open the
// button's comment box, which waits for the mouse and takes no posted
// input.
void look_at_sheet() {
    const PROP_SHEET* s = PS_Current();
    if (!s || !s->activated || g_sheet_polls != 1) return;
    if (!g_seen.taken) {
        g_seen.taken = true;
        g_seen.x1 = s->x1, g_seen.y1 = s->y1, g_seen.x2 = s->x2, g_seen.y2 = s->y2;
        g_seen.pointer_x = M_XPOS, g_seen.pointer_y = M_YPOS;
        for (int i = 0; i < s->capacity; ++i) {
            // Cancel: the left button (the title bar answers 1 too).
            if (s->members[i].return_code == 1 && s->members[i].x2 < (s->x1 + s->x2) / 2)
                g_seen.cancel = s->members[i];
            if (s->members[i].return_code == 2) g_seen.ok = s->members[i];
        }
        g_seen.pixels = SheetTest::grab(s->x1, s->y1, s->x2, s->y2);
    }
    msStCu(s->x1 + 150, s->y1 + 120);
}

class DeleteQuestion : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        sheet_input_stages().clear();
        g_seen = Seen{};
        g_sheet_probe = look_at_sheet;
        // A user who answers sheets with Esc and Return.
        PS_Short_Keys[0] = PS_Short_Keys[1] = 1;
        // The print manager's pictures, from the installation's copies.
        had_data = plat_env_get("DATA", old_data);
        fs::create_directories(dir + "/DATA");
        fs::create_directory_symlink(std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/kvl", dir + "/DATA/KVL");
        plat_env_set("DATA", (dir + "/DATA").c_str());
        fs::create_directories(dir + "/work/unter/einem/langen/Ordnerpfad");
        old_cwd = fs::current_path();
        fs::current_path(dir + "/work");
        Clear_Print_List_Table();
        // The main sheet the question opens over (short keys act on sheets
        // above it).
        Define_Prop_Sheet(20, 20, 980, 680, 1, 0, "Druckhof", 1, 0);
        Activate_Prop_Sheet();
    }
    void TearDown() override {
        Clear_Print_List_Table();
        fs::current_path(old_cwd);
        plat_env_set("DATA", had_data ? old_data.c_str() : nullptr);
        QVECloseAllDIBs();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        g_sheet_probe = nullptr;
        sheet_input_stages().clear();
        PS_Short_Keys[0] = PS_Short_Keys[1] = 0;
        SheetTest::TearDown();
    }

    // The job's lists: every named one that exists is written with content;
    // a missing one stays missing. All present ones are chosen but
    // `unchosen`.
    void lists(const std::vector<std::string>& present, const std::vector<std::string>& missing,
               const std::string& unchosen = "") {
        std::vector<const char*> names;
        for (const std::string& p : present) {
            std::ofstream(p) << "#SHOWTEXT\n Zeile\n#END_OF_TEXT\n";
            names.push_back(p.c_str());
        }
        for (const std::string& m : missing) names.push_back(m.c_str());
        Clear_Print_List_Table();
        Take_Job_List_Names(int(names.size()), names.data(), 0, nullptr);
        for (int i = 0; i < KVL_LIST_TABLE.count; ++i)
            if (unchosen == KVL_LIST_TABLE.entries[i].file) KVL_LIST_TABLE.entries[i].chosen = 0;
    }

    bool exists(const std::string& name) { return fs::exists(dir + "/work/" + name); }

    std::string old_data;
    fs::path old_cwd;
    bool had_data = false;
};

// The sheet: the picture, the paths (three and a count when there are more
// than four, a long path cut at its front), the question, cancel and OK,
// the pointer on cancel.
TEST_F(DeleteQuestion, LooksAndPointsAtCancel) {
    lists({"ABCDKVL1", "ABCDKVL2", "unter/einem/langen/Ordnerpfad/ABCDKVL3", "ABCDKVL4", "ABCDKVL5", "ABCDKVL6"},
          {"ABCDKVL7"}, "ABCDKVL4");
    SheetInput().then(true).key("Escape");
    std::string out;
    out = out_of([&] { EXPECT_EQ(Delete_Selected_Print_Lists(), 0); });
    ASSERT_TRUE(g_seen.taken);
    const int w = g_seen.x2 - g_seen.x1 + 1, h = g_seen.y2 - g_seen.y1 + 1;
    // 304 by 207 with its title bar, in the middle of the screen.
    EXPECT_EQ(w, 304);
    EXPECT_EQ(g_seen.x1 + w / 2, NPIXEL_X / 2);
    EXPECT_NEAR((g_seen.y1 - 10 + g_seen.y2) / 2, NPIXEL_Y / 2, 1);
    EXPECT_GE(g_seen.pointer_x, g_seen.cancel.x1);
    EXPECT_LE(g_seen.pointer_x, g_seen.cancel.x2);
    EXPECT_GE(g_seen.pointer_y, g_seen.cancel.y1);
    EXPECT_LE(g_seen.pointer_y, g_seen.cancel.y2);
    EXPECT_LT(g_seen.cancel.x2, g_seen.ok.x1);
    const std::string shot = dir + "/nachfrage.png";
    ASSERT_EQ(plat_png_write(shot.c_str(), g_seen.pixels.data(), w, h, w), 0);
    EXPECT_TRUE(png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/loeschen_nachfrage.png"));
    EXPECT_EQ(out, "");
    for (const char* f : {"ABCDKVL1", "ABCDKVL2", "ABCDKVL4", "ABCDKVL5", "ABCDKVL6"}) EXPECT_TRUE(exists(f)) << f;
}

// OK deletes the chosen lists with content and names them; cancel and Esc
// keep everything.
TEST_F(DeleteQuestion, OkDeletesTheChosenListsCancelKeepsThem) {
    enum { KEY, CLICK_OK, CLICK_CANCEL };
    struct Case {
        const char* what;
        int how;
        const char* key;
        int want;
    } cases[] = {
        {"Return", KEY, "Return", 1},
        {"OK clicked", CLICK_OK, nullptr, 1},
        {"Escape", KEY, "Escape", 0},
        {"cancel clicked", CLICK_CANCEL, nullptr, 0},
    };
    // Where the buttons stand (the sheet opens in the same place each time).
    lists({"ABCDKVL1"}, {});
    SheetInput().then(true).key("Escape");
    out_of([] { Delete_Selected_Print_Lists(); });
    ASSERT_TRUE(g_seen.taken);
    const PS_MEMBER ok = g_seen.ok, cancel = g_seen.cancel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lists({"ABCDKVL1", "ABCDKVL2", "ABCDKVL3"}, {"ABCDKVL4"}, "ABCDKVL2");
        SheetInput in;
        if (c.how == KEY) in.then(true).key(c.key);
        else if (c.how == CLICK_OK) in.then(true).click((ok.x1 + ok.x2) / 2, (ok.y1 + ok.y2) / 2);
        else in.then(true).click((cancel.x1 + cancel.x2) / 2, (cancel.y1 + cancel.y2) / 2);
        int result = -1;
        std::string out = out_of([&] { result = Delete_Selected_Print_Lists(); });
        EXPECT_EQ(result, c.want);
        EXPECT_EQ(PS_Level, 0);
        EXPECT_TRUE(exists("ABCDKVL2"));
        const PRINT_LIST_ENTRY* e = KVL_LIST_TABLE.entries;
        if (c.want) {
            EXPECT_EQ(out, "ABCDKVL1\nABCDKVL3\n");
            EXPECT_FALSE(exists("ABCDKVL1"));
            EXPECT_FALSE(exists("ABCDKVL3"));
            // The table shows them missing, the unchosen one as before.
            for (int i : {0, 2}) {
                EXPECT_EQ(e[i].presence, -1);
                EXPECT_EQ(e[i].size, 0);
                EXPECT_EQ(e[i].chosen, 0);
                EXPECT_STREQ(e[i].size_text, "");
                EXPECT_STREQ(e[i].date_text, "");
            }
            EXPECT_EQ(e[1].presence, 1);
            EXPECT_EQ(First_Print_List(), nullptr);
        } else {
            EXPECT_EQ(out, "");
            EXPECT_TRUE(exists("ABCDKVL1"));
            EXPECT_TRUE(exists("ABCDKVL3"));
            EXPECT_STREQ(First_Print_List(), "ABCDKVL1");
            EXPECT_STREQ(Next_Print_List(), "ABCDKVL3");
        }
    }
}

// Moved by the user, the question opens where it was left.
TEST_F(DeleteQuestion, OpensWhereTheUserLeftIt) {
    lists({"ABCDKVL1"}, {});
    // The user's move, as the sheet system makes it at the first wait.
    g_sheet_probe = [] {
        look_at_sheet();
        static bool moved = false;
        if (!moved && g_seen.taken) {
            moved = true;
            Set_NewPosition_of_PS(40, -20);
        }
    };
    SheetInput().then(true).key("Escape");
    out_of([] { Delete_Selected_Print_Lists(); });
    ASSERT_TRUE(g_seen.taken);
    const int x1 = g_seen.x1, y1 = g_seen.y1;
    g_seen = Seen{};
    g_sheet_probe = look_at_sheet;
    SheetInput().then(true).key("Escape");
    out_of([] { Delete_Selected_Print_Lists(); });
    ASSERT_TRUE(g_seen.taken);
    EXPECT_EQ(g_seen.x1, x1 + 40);
    EXPECT_EQ(g_seen.y1, y1 - 20);
    EXPECT_TRUE(exists("ABCDKVL1"));
}

} // namespace
