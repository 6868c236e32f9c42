// Menus: numbering and text pools of the built menus, the pop-up chosen
// with keys (the background given back), the bar's pending commands and
// activity, and the opening of documents.
#include "frame_test_util.h"
#include "frameint.h"
#include "menuint.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Records which item functions ran, with what the library handed over.
std::vector<std::string> g_ran;
int g_inside = -1;
void note_run() {
    g_ran.push_back(std::string(MENUE_EXEC_TEXT ? MENUE_EXEC_TEXT : "(null)") + "|" +
                    (MENUE_EXEC_DATA ? static_cast<const char*>(MENUE_EXEC_DATA) : "-"));
    g_inside = IsInsideQVEExecMenu();
}

char* txt(const char* s) { return const_cast<char*>(s); }

// A menu of `texts`; "!" in front makes an item inactive.
struct TestMenu {
    std::vector<std::string> texts;
    std::vector<QVE_MENUE_ITEM> items;
    QVE_MENUE menu{};
    explicit TestMenu(std::vector<std::string> t) : texts(std::move(t)) {
        for (auto& s : texts) {
            bool active = s.empty() || s[0] != '!';
            if (!active) s.erase(0, 1);
            items.push_back({s.data(), active, nullptr, 0, s.data(), note_run});
        }
        menu.n = (int)items.size();
        menu.items = items.data();
    }
};

const int K_DOWN = 256 + 80, K_UP = 256 + 72, K_RIGHT = 256 + 77, K_LEFT = 256 + 75;

void key(int word, int vk) { Put_Key(word, vk, 0, 1); }
void keys(std::initializer_list<int> words) {
    for (int w : words) {
        int vk = w == 13 ? 0x0D : w == 27 ? 0x1B : w == K_DOWN ? 0x28 : w == K_UP ? 0x26 : w == K_RIGHT ? 0x27 : 0x25;
        key(w, vk);
    }
}

class MenuTest : public FrameInputTest {
public:
    void SetUp() override {
        FrameInputTest::SetUp();
        g_ran.clear();
        g_inside = -1;
        pxGmd(8);
        QVESetMenu(nullptr);
        QVEMenuActivity(1);
        QVEResetMenu();
        Init_Mouse_Position(40, 30);
    }
    void TearDown() override {
        QVESetMenu(nullptr);
        clearkeybuffer();
    }
    std::vector<uint32_t> screen() {
        return std::vector<uint32_t>(PXScreen.bits, PXScreen.bits + PXScreen.stride / 4 * PXScreen.height);
    }
    void command(int id) {
        PX_MSG m;
        m.type = PXM_COMMAND;
        m.command = id;
        PXWindowProc(QVEFrameHandle(), &m);
    }
};

// ---- building --------------------------------------------------------------

TEST(MenuBuild, SubMenuItemsAreNumberedBeforeTheirHolder) {
    QVE_MENUE_ITEM inner[2] = {{txt("i1"), 1, nullptr, 0, nullptr, nullptr},
                               {txt("i2"), 0, nullptr, 0, nullptr, nullptr}};
    QVE_MENUE sub{2, {}, inner};
    QVE_MENUE_ITEM outer[3] = {{txt("a"), 1, nullptr, 0, nullptr, nullptr},
                               {txt("s"), 1, &sub, 0, nullptr, nullptr},
                               {nullptr, 1, nullptr, 0, nullptr, nullptr}};
    QVE_MENUE top{3, {}, outer};
    char buf[100];
    QVE_MENUE_ITEM* table[10] = {};
    MENU_POOL pool{buf, 100, 0};
    MENU_IDS ids{5000, 5010, 5000, table};
    MENU_TREE tree;
    EXPECT_EQ(Build_Menu(&top, tree, ids, pool, 1), 5);
    ASSERT_EQ(tree.menus.size(), 2u);
    const auto& t = tree.menus[0];
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].id, 5000);
    EXPECT_EQ(t[1].id, 5003); // after i1 (5001) and i2 (5002)
    EXPECT_EQ(t[1].sub, 1);
    EXPECT_EQ(t[2].id, 5004);
    EXPECT_STREQ(t[2].label, ""); // NULL text shows empty
    EXPECT_EQ(tree.menus[1][0].id, 5001);
    EXPECT_FALSE(tree.menus[1][0].grey);
    EXPECT_TRUE(tree.menus[1][1].grey);
    EXPECT_EQ(table[2], &inner[1]);
    EXPECT_EQ(table[3], &outer[1]);

    // With another activity than 1 every item is grey.
    MENU_IDS ids2{6001, 7001, 6001, table};
    MENU_POOL pool2{buf, 100, 0};
    Build_Menu(&top, tree, ids2, pool2, -1);
    for (const auto& m : tree.menus)
        for (const auto& e : m) EXPECT_TRUE(e.grey);
}

TEST(MenuBuild, PoolOverflowShowsQuestionMarksAndIdsStopAtTheLimit) {
    std::string long_text(300, 'x'); // cut to 267 characters
    std::vector<std::string> texts = {long_text, "kurz", std::string(1800, 'y'), "z"};
    std::vector<QVE_MENUE_ITEM> items;
    for (auto& s : texts) items.push_back({s.data(), 1, nullptr, 0, nullptr, nullptr});
    QVE_MENUE m{(int)items.size(), {}, items.data()};
    char buf[2000];
    QVE_MENUE_ITEM* table[1000] = {};
    MENU_POOL pool{buf, 2000, 0};
    MENU_IDS ids{5000, 6000, 5000, table};
    MENU_TREE tree;
    Build_Menu(&m, tree, ids, pool, 1);
    const auto& t = tree.menus[0];
    EXPECT_EQ(strlen(t[0].label), 267u);
    EXPECT_STREQ(t[1].label, "kurz");
    // 1800 characters are cut to 267 and still fit; the pool then holds
    // 268 + 5 + 268 bytes, so nothing is lost yet.
    EXPECT_EQ(strlen(t[2].label), 267u);
    EXPECT_STREQ(t[3].label, "z");

    // Eight texts of 267 characters fill 2144 bytes: the eighth no longer fits.
    std::vector<QVE_MENUE_ITEM> many(8, {long_text.data(), 1, nullptr, 0, nullptr, nullptr});
    QVE_MENUE mm{8, {}, many.data()};
    MENU_POOL pool2{buf, 2000, 0};
    MENU_IDS ids2{5000, 6000, 5000, table};
    Build_Menu(&mm, tree, ids2, pool2, 1);
    EXPECT_EQ(strlen(tree.menus[0][6].label), 267u);
    EXPECT_STREQ(tree.menus[0][7].label, "????");

    // 1200 items: only 1000 get ids.
    std::vector<QVE_MENUE_ITEM> lots(1200, {txt("a"), 1, nullptr, 0, nullptr, nullptr});
    QVE_MENUE ml{1200, {}, lots.data()};
    MENU_POOL pool3{buf, 2000, 0};
    MENU_IDS ids3{5000, 6000, 5000, table};
    EXPECT_EQ(Build_Menu(&ml, tree, ids3, pool3, 1), 1000);
    EXPECT_EQ(tree.menus[0].size(), 1000u);
}

TEST(MenuBuild, AMenuHoldingItselfEnds) {
    QVE_MENUE self{};
    QVE_MENUE_ITEM it[1] = {{txt("loop"), 1, &self, 0, nullptr, nullptr}};
    self.n = 1;
    self.items = it;
    char buf[2000];
    QVE_MENUE_ITEM* table[1000] = {};
    MENU_POOL pool{buf, 2000, 0};
    MENU_IDS ids{5000, 6000, 5000, table};
    MENU_TREE tree;
    EXPECT_GT(Build_Menu(&self, tree, ids, pool, 1), 0);
    EXPECT_LE(tree.menus.size(), 20u);
}

// ---- pop-up ------------------------------------------------------------------

TEST_F(MenuTest, PopupChosenWithKeysRunsTheItemAndGivesTheBackgroundBack) {
    TestMenu m({"Öffnen", "!Grau", "Speichern", "Ende"});
    pxFgc(0x20000000 | 0x00336699);
    pxRect(0, 0, 300, 200);
    pxFlsh();
    std::vector<uint32_t> before = screen();

    struct Case {
        const char* what;
        std::vector<int> input;
        std::vector<std::string> ran;
    } cases[] = {
        {"first with Down, Enter", {K_DOWN, 13}, {"Öffnen|Öffnen"}},
        {"Down skips the grey item", {K_DOWN, K_DOWN, 13}, {"Speichern|Speichern"}},
        {"Up wraps to the last", {K_UP, 13}, {"Ende|Ende"}},
        {"Escape chooses nothing", {K_DOWN, 27}, {}},
        {"Enter without a hot item does nothing", {13, 27}, {}},
    };
    for (const auto& c : cases) {
        g_ran.clear();
        clearkeybuffer();
        for (int w : c.input) keys({w});
        EXPECT_EQ(Menue_Manager(&m.menu), 0) << c.what;
        EXPECT_EQ(g_ran, c.ran) << c.what;
        EXPECT_EQ(Popup_Command, -1) << c.what;
        EXPECT_TRUE(screen() == before) << c.what << ": background not given back";
    }
    EXPECT_EQ(Menue_Manager(nullptr), 1);
}

// The clicks the menu took (here a press and release in the mouse queue
// while it was open, the item chosen with keys) are not left for the
// chosen item: its first read of the mouse sees no press.
TEST_F(MenuTest, TheMenusClickIsNotLeftForTheChosenItem) {
    TestMenu m({"Einfügen"});
    static int waiting, left;
    waiting = left = -1;
    m.items[0].fct = [] {
        waiting = Mouse_Events_Waiting();
        Get_Mouse_Event();
        left = M_LEFT;
    };
    Mouse_Queue_Put(1, 60, 40, 0, 0);
    Mouse_Queue_Put(0, 60, 40, 0, 0);
    keys({K_DOWN, 13});
    EXPECT_EQ(Menue_Manager(&m.menu), 0);
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(left, 0);
}

TEST_F(MenuTest, PopupSubMenuByKeysAndTheMenuIsDrawnWhileOpen) {
    TestMenu inner({"Eins", "Zwei"});
    TestMenu outer({"Oben", "Mehr"});
    outer.items[1].sub = &inner.menu;
    outer.items[1].fct = nullptr;
    keys({K_DOWN, K_DOWN, K_RIGHT, K_DOWN, 13});
    EXPECT_EQ(Menue_Manager(&outer.menu), 0);
    EXPECT_EQ(g_ran, std::vector<std::string>{"Zwei|Zwei"});

    // Left goes back to the top level; Enter then chooses there.
    g_ran.clear();
    keys({K_DOWN, K_DOWN, K_RIGHT, K_LEFT, K_UP, 13});
    EXPECT_EQ(Menue_Manager(&outer.menu), 0);
    EXPECT_EQ(g_ran, std::vector<std::string>{"Oben|Oben"});
}

TEST_F(MenuTest, TrackedPopupPostsTheChosenCommand) {
    TestMenu m({"Öffnen", "Ende"});
    MENU_TREE tree;
    char buf[2000];
    QVE_MENUE_ITEM* table[1000] = {};
    MENU_POOL pool{buf, 2000, 0};
    MENU_IDS ids{5000, 6000, 5000, table};
    Build_Menu(&m.menu, tree, ids, pool, 1);
    pxFgc(0x20000000 | 0x00000000);
    pxRect(0, 0, PXScreen.width - 1, PXScreen.height - 1);
    std::vector<uint32_t> before = screen();
    // The chosen id comes back and reaches the window procedure as a
    // command; what was under the menu is there again.
    keys({K_DOWN, 13});
    Popup_Command = 0;
    EXPECT_EQ(Track_Popup_Menu(tree, 10, 10), 5000);
    DispatchPXMessage(); // the posted command reaches the window procedure
    EXPECT_EQ(Popup_Command, 5000);
    Popup_Command = -1;
    EXPECT_TRUE(screen() == before);
}

// ---- bar -------------------------------------------------------------------

TEST_F(MenuTest, BarCommandsWaitUntilTheProgramRunsThem) {
    TestMenu m({"Neu", "!Drucken", "Ende"});
    EXPECT_EQ(QVESetMenu(&m.menu), nullptr);
    EXPECT_EQ(QVEGetMenu(), &m.menu);
    EXPECT_EQ(Main_Menu_Entries, 3);
    EXPECT_EQ(QVECheckMenu(), 0);
    EXPECT_EQ(QVEExecMenu(), 0);

    command(6001);
    command(6003); // a second choice overwrites the first
    EXPECT_EQ(MAIN_MENU_COMMAND, 6003);
    EXPECT_EQ(QVECheckMenu(), 1);
    EXPECT_EQ(QVEExecMenu(), 1);
    EXPECT_EQ(g_ran, std::vector<std::string>{"Ende|Ende"});
    EXPECT_EQ(g_inside, 1);
    EXPECT_EQ(IsInsideQVEExecMenu(), 0);
    EXPECT_EQ(MAIN_MENU_COMMAND, -1);

    // An inactive item through a stale command: cleared, counted, not run.
    command(6002);
    EXPECT_EQ(QVEExecMenu(), 1);
    EXPECT_EQ(g_ran.size(), 1u);
    EXPECT_EQ(MAIN_MENU_COMMAND, -1);

    // Ids beyond the bar are not bar commands.
    command(6004);
    EXPECT_EQ(MAIN_MENU_COMMAND, -1);

    command(6001);
    EXPECT_EQ(QVEResetMenu(), 6001);
    EXPECT_EQ(QVEExecMenu(), 0);

    TestMenu other({"X"});
    command(6001);
    EXPECT_EQ(QVESetMenu(&other.menu), &m.menu);
    EXPECT_EQ(MAIN_MENU_COMMAND, -1);
    EXPECT_EQ(QVESetMenu(nullptr), &other.menu);
    EXPECT_EQ(Main_Menu_Entries, 0);
    command(6001);
    EXPECT_EQ(MAIN_MENU_COMMAND, -1);
}

// The bar's strip above the client: the window grows by it, it shows the
// labels (grey while the bar is grey), comes back on expose, and the
// client's picture and mouse positions keep their coordinates.
TEST_F(MenuTest, BarStripLiesAboveTheClient) {
    PLAT_WINDOW* win = QVEFrameHandle();
    int w0 = 0, h0 = 0;
    plat_window_client_size(win, &w0, &h0);
    EXPECT_EQ(Frame_Menu_Height(), 0);
    pxFgc(0x20000000 | 0x0000FF); // red
    pxRect(0, 0, 9, 9);
    pxFlsh();

    TestMenu m({"Datei", "Hilfe"});
    QVESetMenu(&m.menu);
    const int bar = Frame_Menu_Height();
    ASSERT_GT(bar, 0);
    int w1 = 0, h1 = 0;
    plat_window_client_size(win, &w1, &h1);
    EXPECT_EQ(w1, w0);
    EXPECT_EQ(h1, h0 + bar);
    EXPECT_EQ(FrameGeo.client_h, h0);

    PLAT_SURFACE* img = plat_window_image(win);
    ASSERT_NE(img, nullptr);
    ASSERT_GE(img->height, h1);
    auto at = [&](int x, int y) { return img->pixels[(size_t)y * img->stride + x] & 0xFFFFFF; };
    // Pixels of one colour in the strip's text rows (the bottom line apart).
    auto count = [&](uint32_t c) {
        int n = 0;
        for (int y = 0; y < bar - 1; ++y)
            for (int x = 0; x < 200; ++x) n += at(x, y) == c;
        return n;
    };
    const uint32_t face = 0xECEAE6, black = 0, grey = 0xA0A0A0;
    EXPECT_EQ(at(1, 1), face);
    EXPECT_GT(count(black), 20); // the labels
    EXPECT_EQ(at(5, bar + 5), 0xFF0000u); // the client's picture below the strip
    EXPECT_EQ(PXScreen.bits[(size_t)5 * PXScreen.stride + 5] & 0xFFFFFF, 0xFF0000u); // back buffer untouched

    // Client mouse positions do not count the strip.
    PLAT_EVENT mv = plat_event(PLAT_EV_MOTION);
    mv.x = 50;
    mv.y = bar + 30;
    feed(mv);
    EXPECT_EQ(Mouse_State.x, 50);
    EXPECT_EQ(Mouse_State.y, 30);

    // Exposed, the strip is painted again.
    for (int y = 0; y < bar; ++y)
        for (int x = 0; x < img->width; ++x) img->pixels[(size_t)y * img->stride + x] = 0x123456;
    PLAT_EVENT ex = plat_event(PLAT_EV_EXPOSE);
    ex.x = ex.y = 0;
    ex.width = w1;
    ex.height = h1;
    feed(ex);
    EXPECT_EQ(at(1, 1), face);
    EXPECT_GT(count(black), 20);
    EXPECT_EQ(at(5, bar + 5), 0xFF0000u);

    // A grey bar shows grey labels.
    QVEMenuActivity(-1);
    EXPECT_EQ(count(black), 0);
    EXPECT_GT(count(grey), 20);
    QVEMenuActivity(1);

    // Without the bar the window gives the strip back.
    QVESetMenu(nullptr);
    EXPECT_EQ(Frame_Menu_Height(), 0);
    int w2 = 0, h2 = 0;
    plat_window_client_size(win, &w2, &h2);
    EXPECT_EQ(h2, h0);
    EXPECT_EQ(at(5, 5), 0xFF0000u);
}

TEST_F(MenuTest, BarActivity) {
    TestMenu m({"Neu", "Ende"});
    QVESetMenu(&m.menu);
    command(6001);
    EXPECT_EQ(QVEMenuActivity(-1), 1);
    EXPECT_EQ(MAIN_MENU_COMMAND, -1);
    EXPECT_EQ(QVEGetMenuActivity(), -1);
    // Grey: a command that still arrives runs nothing.
    command(6001);
    EXPECT_EQ(QVEExecMenu(), 1);
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(QVEMenuActivity(-1), -1);

    EXPECT_EQ(QVEMenuActivity(0), -1);
    EXPECT_EQ(QVEGetMenuActivity(), 0);
    EXPECT_EQ(QVEGetMenu(), &m.menu); // remembered while removed
    command(6001);
    EXPECT_EQ(MAIN_MENU_COMMAND, -1);
    EXPECT_EQ(QVEMenuActivity(7), 0);
    EXPECT_EQ(QVEGetMenuActivity(), 0);

    EXPECT_EQ(QVEMenuActivity(1), 0);
    command(6002);
    EXPECT_EQ(QVEExecMenu(), 1);
    EXPECT_EQ(g_ran, std::vector<std::string>{"Ende|Ende"});
}

TEST(MenuSettings, StoredValuesComeBack) {
    EXPECT_EQ(Set_Menue_Colours(1, 2, 3, 4, 5, 6), 6);
    EXPECT_EQ(Set_Menue_Shadow(1, 2, 3, 9), 9);
    EXPECT_EQ(Set_Menue_Spaces(1, 2, 3, 4, 8), 8);
    EXPECT_EQ(Set_Menue_Font(3), 3);
    EXPECT_EQ(ReSet_Menue_Call_Allways_Flag(1), 1);
}

TEST(StandardApplication, OpensWithAHandlerAndRefusesWhatWouldRunCode) {
    char tmpl[] = "/tmp/trov-stdapp-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string script = dir + "/run.txt";
    std::ofstream(script) << "#!/bin/sh\necho hi\n";
    std::string entry = dir + "/a.desktop";
    std::ofstream(entry) << "[Desktop Entry]\n";
    std::string bin = dir + "/prog";
    std::ofstream(bin) << "data";
    chmod(bin.c_str(), 0755);
    EXPECT_EQ(QVEExecuteStandardApplication(nullptr), 0);
    EXPECT_EQ(QVEExecuteStandardApplication(script.c_str()), 0);
    EXPECT_EQ(QVEExecuteStandardApplication(entry.c_str()), 0);
    EXPECT_EQ(QVEExecuteStandardApplication(bin.c_str()), 0);
    EXPECT_EQ(QVEExecuteStandardApplication((dir + "/missing.txt").c_str()), 0);

    // With a handler for text files (fake xdg-utils on PATH) a document
    // opens; without one it does not.
    std::string bindir = dir + "/bin";
    mkdir(bindir.c_str(), 0755);
    std::ofstream(bindir + "/xdg-mime") << "#!/bin/sh\n[ \"$2\" = filetype ] && { case \"$3\" in *.txt) echo text/plain;; "
                                           "*) echo application/x-other;; esac; exit 0; }\n"
                                           "[ \"$3\" = text/plain ] && echo editor.desktop\nexit 0\n";
    std::ofstream(bindir + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> " + dir + "/opened\n";
    chmod((bindir + "/xdg-mime").c_str(), 0755);
    chmod((bindir + "/xdg-open").c_str(), 0755);
    std::string doc = dir + "/Bericht 1.txt";
    std::ofstream(doc) << "Text";
    std::string other = dir + "/plan.dat";
    std::ofstream(other) << "Daten";
    {
        ScopedEnv path("PATH", (bindir + ":/usr/bin:/bin").c_str());
        EXPECT_EQ(QVEExecuteStandardApplication(doc.c_str()), 1);
        EXPECT_EQ(QVEExecuteStandardApplication(other.c_str()), 0);
    }
    std::ifstream opened(dir + "/opened");
    std::string line;
    std::getline(opened, line);
    EXPECT_EQ(line, doc);
    std::filesystem::remove_all(dir);
}

} // namespace
