// The messenger between desks: the receiver on desk B starts the outside
// program Messenger (a stand-in that records its arguments) once per sender
// with (sender, B); the receiver thread's start and stop; the desk list with
// its states; the two sheets.
#include "messenger.h"

#include "sheet_answer_util.h"

#include "child_run.h"
#include "desk_test_util.h"
#include "file_bytes_util.h"
#include "trov_test_dir.h"

#include "deskmsg.h"
#include "qveenv.h"
#include "qvetext.h"

#include "plat/clock.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string cp(const std::string& utf8) { return plat_utf8_to_cp850(utf8); }

void put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// An environment variable for the length of a test.
class EnvKeep {
  public:
    explicit EnvKeep(const char* name) : name_(name) { had_ = plat_env_get(name, old_); }
    ~EnvKeep() { plat_env_set(name_, had_ ? old_.c_str() : nullptr); }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// A file by its system path (code page 850), as the desktop names it.
void put_sys(const std::string& syspath, const std::string& bytes) {
    put(plat_native(syspath), bytes);
}
std::string bytes_sys(const std::string& syspath) {
    return file_bytes(plat_native(syspath));
}

// The desks of an installation below a temporary folder, an EXEC whose
// Messenger is the stand-in, and a TEMP where the stand-in records each
// start as a line "peer<TAB>own<TAB>"; the desk lists of DESK kept and
// restored.
struct Desks {
    Desks() {
        exec = dir / "EXEC";
        temp = dir / "TEMP";
        fs::create_directories(exec);
        fs::create_directories(temp);
        fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/messenger_standin", exec + "/Messenger");
        plat_env_set("EXEC", exec.c_str());
        plat_env_set("TEMP", temp.c_str());
        plat_env_set("PATH", (dir / "bin").c_str()); // nothing else named Messenger
        saved = DESK;
        DESK.list = DESK.other = nullptr;
    }
    ~Desks() {
        Stop_Chat_Receiver();
        Free_Desk_Peers();
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        DESK = saved;
    }
    std::string desk(const std::string& name) {
        const std::string home = dir / name;
        fs::create_directories(home);
        return home;
    }
    // The starts recorded so far, sorted (stand-ins started in one pass
    // finish in any order).
    std::vector<std::string> starts() {
        std::istringstream in(file_bytes(temp + "/messenger.txt"));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Waits (at most 20 s) until n starts are recorded.
    std::vector<std::string> wait_starts(size_t n) {
        const uint64_t end = plat_clock_ms() + 20000;
        while (starts().size() < n && plat_clock_ms() < end) plat_sleep_ms(10);
        return starts();
    }
    // A desk in every state, in both registers; the own desk "Haus B"
    // (USER.2) is in use too.
    void four_desks(int source) {
        Free_Desk_List(DESK.list);
        Free_Desk_List(DESK.other);
        const std::string ready = desk("USER.1"), quiet = desk("USER.3"), free_ = desk("USER.4"),
                          own = desk("USER.2");
        for (const std::string& d : {ready, quiet, own}) put(d + "/LOCKFILE", "ws\n");
        put(quiet + "/CHAT/#QUIET", "xxx\n");
        DESK_ENTRY* global = chain({entry("statik", ready), entry("Haus B", own), entry("Zeichnen", quiet),
                                    entry("Archiv", dir / "fehlt/USER.5")});
        DESK_ENTRY* local = chain({entry("Frei", free_), entry("Zeichnen", dir / "anders"), entry("Haus b", own)});
        DESK.list_source = source;
        DESK.list = source == DESK_LIST_GLOBAL ? global : local;
        DESK.other = source == DESK_LIST_GLOBAL ? local : global;
        plat_env_set("NAME", "Haus B        ");
        plat_env_set("HOME", own.c_str());
    }
    static DESK_ENTRY* entry(const char* name, const std::string& path) {
        DESK_ENTRY* e = static_cast<DESK_ENTRY*>(std::calloc(1, sizeof(DESK_ENTRY)));
        std::snprintf(e->name, sizeof e->name, "%-14s", name);
        std::snprintf(e->path, sizeof e->path, "%s", path.c_str());
        return e;
    }
    static DESK_ENTRY* chain(std::vector<DESK_ENTRY*> v) {
        for (size_t i = 0; i + 1 < v.size(); ++i) v[i]->next = v[i + 1], v[i + 1]->previous = v[i];
        return v.empty() ? nullptr : v[0];
    }
    EnvKeep keep_exec{"EXEC"}, keep_temp{"TEMP"}, keep_path{"PATH"}, keep_home{"HOME"}, keep_name{"NAME"};
    TempDir dir{"messenger"};
    std::string exec, temp;
    DESK_STATE saved{};
};

class MessengerTest : public ::testing::Test, public Desks {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
};

// Two senders, one of them with an umlaut in its file name: one pass starts
// Messenger once for each with (sender in code page 850, own desk), marks
// both windows and leaves the messages; the next pass starts nothing until a
// window marker has gone.
TEST_F(MessengerTest, ReceiverStartsMessengerOncePerSender) {
    const std::string b = desk("USER.2");
    put(b + "/CHAT/Statik.MESSAGE", "TXB1\n\xAEx\xAF\n");
    ASSERT_EQ(std::string(Make_Chat_File_Name(cp("Büro").c_str())), "B\xFCro");
    put_sys(b + "\\CHAT\\B\xFCro.MESSAGE", "TXB1\n\xAEy\xAF\n");
    ChildResult first = run_in_child(dir / "out.txt", [&] {
        const int n = Chat_Receiver_Pass(b.c_str(), "Haus B");
        std::fflush(stdout);
        _exit(n);
    });
    EXPECT_EQ(first.code, 2);
    EXPECT_NE(first.out.find("Creating MessageWin for Statik\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("Creating MessageWin for " + cp("Büro") + "\n"), std::string::npos) << first.out;
    const std::vector<std::string> want = {cp("Büro") + "\tHaus B\t", "Statik\tHaus B\t"};
    EXPECT_EQ(wait_starts(2), want);
    EXPECT_EQ(file_bytes(b + "/CHAT/Statik.WINDOW"), "xxx\n");
    EXPECT_EQ(bytes_sys(b + "\\CHAT\\B\xFCro.WINDOW"), "xxx\n");
    EXPECT_TRUE(fs::exists(b + "/CHAT/Statik.MESSAGE"));

    EXPECT_EQ(Chat_Receiver_Pass(b.c_str(), "Haus B"), 0);
    fs::remove(b + "/CHAT/Statik.WINDOW");
    EXPECT_EQ(Chat_Receiver_Pass(b.c_str(), "Haus B"), 1);
    const std::vector<std::string> again = wait_starts(3);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(std::count(again.begin(), again.end(), "Statik\tHaus B\t"), 2);
}

// Six senders at once: a pass starts a few, the next pass the rest.
TEST_F(MessengerTest, FewStartsPerPass) {
    const std::string b = desk("USER.2");
    for (const char* s : {"A1", "A2", "A3", "A4", "A5", "A6"}) put(b + "/CHAT/" + s + ".MESSAGE", "TXB0\n");
    EXPECT_EQ(Chat_Receiver_Pass(b.c_str(), "B"), CHAT_STARTS_PER_PASS);
    EXPECT_EQ(Chat_Receiver_Pass(b.c_str(), "B"), 6 - CHAT_STARTS_PER_PASS);
    EXPECT_EQ(Chat_Receiver_Pass(b.c_str(), "B"), 0);
    EXPECT_EQ(wait_starts(6).size(), 6u);
}

// Names that are no desk names start nothing and leave no marker; a name
// with a blank or a shell character goes over as one argument.
TEST_F(MessengerTest, FoundNamesAreChecked) {
    const std::string b = desk("USER.2");
    for (const std::string f : {"-rf.MESSAGE", "B\x81ro.MESSAGE" /* a code page 850 umlaut */,
                                "ABCDEFGHIJKLMNOP.MESSAGE", "Sta\ttik.MESSAGE", ".MESSAGE"})
        put_sys(b + "\\CHAT\\" + f, "TXB0\n");
    fs::create_directories(b + "/CHAT/Ordner.MESSAGE");
    EXPECT_EQ(Chat_Receiver_Pass(b.c_str(), "B"), 0);
    for (const auto& e : fs::directory_iterator(b + "/CHAT"))
        EXPECT_EQ(e.path().string().find(".WINDOW"), std::string::npos) << e.path();
    put(b + "/CHAT/Haus 2;x.MESSAGE", "TXB0\n");
    EXPECT_EQ(Chat_Receiver_Pass(b.c_str(), "B"), 1);
    EXPECT_EQ(wait_starts(1), std::vector<std::string>{"Haus 2;x\tB\t"});
}

// Messenger missing: the marker stays, so the sender is not offered again.
TEST_F(MessengerTest, MessengerThatCannotStart) {
    fs::remove(exec + "/Messenger");
    const std::string b = desk("USER.2");
    put(b + "/CHAT/Statik.MESSAGE", "TXB0\n");
    EXPECT_EQ(Chat_Receiver_Pass(b.c_str(), "B"), 0);
    EXPECT_TRUE(fs::exists(b + "/CHAT/Statik.WINDOW"));
    EXPECT_EQ(Open_Messenger_Window(b.c_str(), "B", "Statik"), 0);
    EXPECT_EQ(Open_Messenger_Window(b.c_str(), "B", "Tragwerk"), -2);
    EXPECT_EQ(Open_Messenger_Window((dir / "fehlt/USER.9").c_str(), "B", "Tragwerk"), -1);
}

// The receiver thread on desk B: started once, it finds a message within its
// passes; a stop request ends it and it can be started again; without HOME
// it ends by itself.
TEST_F(MessengerTest, ReceiverThreadStartsAndStops) {
    const std::string b = desk("USER.2");
    plat_env_set("HOME", b.c_str());
    plat_env_set("NAME", "B             ");
    put(b + "/CHAT/A.MESSAGE", "TXB0\n");
    ASSERT_EQ(Chat_Receiver_State(), CHAT_RECEIVER_STOPPED);
    const intptr_t first = Start_Chat_Receiver();
    EXPECT_GT(first, 0);
    EXPECT_EQ(Start_Chat_Receiver(), CHAT_RECEIVER_RUNNING);
    EXPECT_EQ(wait_starts(1), std::vector<std::string>{"A\tB\t"});
    Stop_Chat_Receiver();
    EXPECT_EQ(Chat_Receiver_State(), CHAT_RECEIVER_STOPPED);
    Stop_Chat_Receiver(); // nothing running: returns at once

    // A message that comes while the receiver is stopped waits for it.
    put(b + "/CHAT/C.MESSAGE", "TXB0\n");
    const intptr_t second = Start_Chat_Receiver();
    EXPECT_GT(second, first);
    EXPECT_EQ(wait_starts(2), (std::vector<std::string>{"A\tB\t", "C\tB\t"}));
    Stop_Chat_Receiver();
    EXPECT_EQ(Chat_Receiver_State(), CHAT_RECEIVER_STOPPED);

    plat_env_set("HOME", nullptr);
    EXPECT_GT(Start_Chat_Receiver(), 0);
    const uint64_t end = plat_clock_ms() + 20000;
    while (Chat_Receiver_State() != CHAT_RECEIVER_STOPPED && plat_clock_ms() < end) plat_sleep_ms(5);
    EXPECT_EQ(Chat_Receiver_State(), CHAT_RECEIVER_STOPPED);
    Stop_Chat_Receiver();
}

// ---- Desk list ----------------------------------------------------------------------

using DeskListTest = MessengerTest;

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST_F(DeskListTest, OtherDesksWithTheirStates) {
    for (int source : {DESK_LIST_GLOBAL, DESK_LIST_LOCAL}) {
        four_desks(source);
        ASSERT_EQ(Build_Desk_List(), Desk_Peers);
        struct Want {
            const char* name;
            std::string home;
            int state;
        } want[] = {
            {"Archiv", upper(dir / "fehlt/USER.5"), DESK_PEER_NO_ACCESS},
            {"Frei", upper(dir / "USER.4"), DESK_PEER_FREE},
            {"Haus b", upper(dir / "USER.2"), DESK_PEER_READY}, // another spelling is another desk
            {"statik", upper(dir / "USER.1"), DESK_PEER_READY},
            {"Zeichnen", upper(dir / "USER.3"), DESK_PEER_QUIET}, // the global register's path wins
        };
        const DESK_PEER* p = Desk_Peers;
        const DESK_PEER* previous = nullptr;
        for (const Want& w : want) {
            ASSERT_NE(p, nullptr) << w.name;
            EXPECT_STREQ(p->name, w.name);
            EXPECT_EQ(std::string(p->home), w.home) << w.name;
            EXPECT_EQ(p->state, w.state) << w.name;
            EXPECT_EQ(p->previous, previous);
            previous = p;
            p = p->next;
        }
        EXPECT_EQ(p, nullptr);
    }
    // No lists: no desks.
    Free_Desk_List(DESK.list);
    Free_Desk_List(DESK.other);
    DESK.list = DESK.other = nullptr;
    EXPECT_EQ(Build_Desk_List(), nullptr);
}

// ---- Sheets ---------------------------------------------------------------------------

const char* const MESSENGER_TITLE = "Nachrichten / Verbindungsaufbau";

class MessengerSheetTest : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_TRUE(desks.dir.ok());
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        fs::create_directories(dir + "/messenger"); // the shots beside their goldens' names
        old_x = NPIXEL_X, old_y = NPIXEL_Y;
        NPIXEL_X = PXScreen.width, NPIXEL_Y = PXScreen.height;
        // The desk's sheet underneath, as in the desktop: the short keys
        // (Escape) act on the sheets above it.
        Define_Prop_Sheet(20, 20, 980, 680, 1, 0, "Schreibtisch", 1, 0);
        Activate_Prop_Sheet();
    }
    void TearDown() override {
        Desk_Message_Sink = nullptr;
        NPIXEL_X = old_x, NPIXEL_Y = old_y;
        DeskSheetTest::TearDown();
    }
    int old_x = 0, old_y = 0;
    Desks desks;
    Desks& files = desks;
    std::string own() { return desks.dir / "USER.2"; }
    // The sheet stands first 100 pixels left of the centre: its view area's
    // canvas point (x, y) on the screen.
    static int ax(int x) { return 1024 / 2 - 100 - 142 + 6 + x; }
    static int ay(int y) { return 768 / 2 - 199 + 37 + y; }
    // The button of the n-th desk block (from 0).
    static int bx() { return ax(214 + 15); }
    static int by(int n) { return ay(94 + 34 * n + 3 + 14); }
};

// The sheet with a desk in every state and the own desk marked as not to be
// disturbed; cancel changes nothing.
TEST_F(MessengerSheetTest, LooksAndCancels) {
    desks.four_desks(DESK_LIST_GLOBAL);
    put(own() + "/CHAT/#QUIET", "xxx\n");
    SheetInput().then(true).key("Escape");
    EXPECT_EQ(Messenger_Sheet(), 3);
    ASSERT_EQ(g_seen_sheets.size(), 1u);
    EXPECT_EQ(g_seen_sheets[0].x1, ax(0) - 6);
    // The 399 pixels of the sheet's height hold its title bar (10).
    EXPECT_EQ(g_seen_sheets[0].y1 - 10, ay(0) - 37);
    EXPECT_EQ(g_seen_sheets[0].x2 - g_seen_sheets[0].x1 + 1, 284);
    EXPECT_EQ(g_seen_sheets[0].y2 - g_seen_sheets[0].y1 + 11, 399);
    EXPECT_TRUE(looks(MESSENGER_TITLE, "messenger/messenger_sheet.png"));
    EXPECT_TRUE(fs::exists(own() + "/CHAT/#QUIET"));
    EXPECT_TRUE(desk_said().empty());
    EXPECT_EQ(PS_Level, 0);
}

// Choosing "Ich bin bereit" and storing it removes #QUIET; storing "nicht
// gestört" again makes it.
TEST_F(MessengerSheetTest, StoringTheOwnState) {
    desks.four_desks(DESK_LIST_GLOBAL);
    put(own() + "/CHAT/#QUIET", "xxx\n");
    SheetInput().then(true).click(ax(22), ay(34)).then(true).click(ax(214 + 15), ay(8 + 14)).then(true).key("Escape");
    EXPECT_EQ(Messenger_Sheet(), 3);
    EXPECT_FALSE(fs::exists(own() + "/CHAT/#QUIET"));
    SheetInput().then(true).click(ax(22), ay(52)).then(true).click(ax(214 + 15), ay(8 + 14)).then(true).key("Escape");
    EXPECT_EQ(Messenger_Sheet(), 3);
    EXPECT_EQ(file_bytes(own() + "/CHAT/#QUIET"), "xxx\n");
}

// A desk in use: its button opens a dialog window once; the second time the
// window is open already. A desk that is not disturbed can still be called.
TEST_F(MessengerSheetTest, DialogWithADeskInUse) {
    desks.four_desks(DESK_LIST_GLOBAL);
    // Blocks: Archiv, Frei, Haus b, statik, Zeichnen.
    SheetInput().then(true).click(bx(), by(3)).then(true).click(bx(), by(3)).then(true).click(bx(), by(4)).then(true).key(
        "Escape");
    EXPECT_EQ(Messenger_Sheet(), 3);
    EXPECT_EQ(files.wait_starts(2), (std::vector<std::string>{"Zeichnen\tHaus B\t", "statik\tHaus B\t"}));
    EXPECT_EQ(file_bytes(own() + "/CHAT/statik.WINDOW"), "xxx\n");
    EXPECT_EQ(file_bytes(own() + "/CHAT/Zeichnen.WINDOW"), "xxx\n");
    EXPECT_EQ(desk_said(), std::vector<std::string>{"Das Fenster ist bereits aktiv"});
    // A desk without access has no button.
    EXPECT_FALSE(fs::exists(own() + "/CHAT/Archiv.WINDOW"));
}

// A desk nobody sits at: the message sheet; the text typed is left in the
// desk's CHAT folder under the own name.
TEST_F(MessengerSheetTest, WrittenMessageForAFreeDesk) {
    desks.four_desks(DESK_LIST_GLOBAL);
    const int mx = 1024 / 2 - 100 - 225 + 6, my = 768 / 2 - 122 + 30; // the message sheet's area
    SheetInput()
        .then(true)
        .click(bx(), by(1))
        .then(true)
        .click(mx + 100, my + 100)
        .text("Bitte R\xFC" "ckruf")
        .key("Return")
        .text("Danke")
        .then(true)
        .click(mx + 375 + 15, my + 80 + 14)
        .then(true)
        .key("Escape");
    EXPECT_EQ(Messenger_Sheet(), 3);
    EXPECT_EQ(titles(), (std::vector<std::string>{MESSENGER_TITLE, "Nachricht an Frei", MESSENGER_TITLE}));
    EXPECT_TRUE(looks("Nachricht an Frei", "messenger/message_sheet.png"));
    std::string text;
    ASSERT_EQ(Read_Chat_Message((desks.dir / "USER.4/CHAT/Haus B.MESSAGE").c_str(), text), 1);
    EXPECT_EQ(text, cp("Bitte Rückruf") + "\nDanke");
    EXPECT_EQ(desk_said(), std::vector<std::string>{"Die Nachricht wurde versendet"});
}

// Cancel sends nothing; a desk folder that went away is reported.
TEST_F(MessengerSheetTest, MessageCancelledOrNotWritten) {
    desks.four_desks(DESK_LIST_GLOBAL);
    DESK_PEER gone{};
    std::snprintf(gone.name, sizeof gone.name, "Weg");
    std::snprintf(gone.home, sizeof gone.home, "%s", (desks.dir / "USER.4").c_str());
    SheetInput().then(true).key("Escape");
    EXPECT_EQ(Send_Chat_Message(&gone), 0);
    EXPECT_FALSE(fs::exists(desks.dir / "USER.4/CHAT"));
    // The desk's folder is a file now: nothing can be written below it.
    fs::remove_all(desks.dir / "USER.4");
    put(desks.dir / "USER.4", "kein Ordner");
    const int mx = 1024 / 2 - 100 - 225 + 6, my = 768 / 2 - 122 + 30;
    SheetInput().then(true).click(mx + 375 + 15, my + 80 + 14);
    EXPECT_EQ(Send_Chat_Message(&gone), 0);
    EXPECT_EQ(desk_said(), std::vector<std::string>{
                          "Es ist ein Fehler aufgetreten.|Die Nachricht konnte nicht versendet werden."});
}

// Long home directories are shortened in the middle, keeping their last
// part; a last part too wide itself keeps as much of its end as fits.
TEST_F(MessengerSheetTest, LongPathsShortened) {
    const int font = 2; // the sheet's text font
    struct Case {
        std::string path;
        std::string head_of; // "" not shortened; else the start the result begins with
        std::string tail;    // the end the result keeps
    } cases[] = {
        {"C:\\TROV\\USER.1", "", ""},
        {"\\\\SERVER\\FREIGABE\\BUERO\\STATIK\\PROJEKTE\\USER.17", "\\\\S", " ... \\USER.17"},
        {"C:\\EINSEHRLANGERORDNERNAMEOHNETRENNERUNDNOCHLAENGER", "... ", "NOCHLAENGER"},
    };
    for (const Case& c : cases) {
        const std::string s = Shorten_Desk_Path(c.path.c_str(), 135, font);
        EXPECT_LE(Text_Width_in_Font(s.c_str(), font), 135) << s;
        if (c.head_of.empty()) {
            EXPECT_EQ(s, c.path);
            continue;
        }
        EXPECT_EQ(s.rfind(c.head_of, 0), 0u) << s;
        ASSERT_GE(s.size(), c.tail.size()) << s;
        EXPECT_EQ(s.substr(s.size() - c.tail.size()), c.tail) << s;
        EXPECT_GT(Text_Width_in_Font((s + "WW").c_str(), font), 135) << s; // no more room was left
    }
}

} // namespace
