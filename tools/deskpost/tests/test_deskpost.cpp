// The desk mailbox from the requesting side: deskpost against a desk that
// installed and polls the mailbox as the desktop does (maildesk), on a desk
// of the test's own with its own shared block. The desk's sheet is checked
// as it is drawn (the sheets' layout check): what the mailbox puts on the
// desk lies beside the objects there, symbol and label.
#include "test_env_util.h"
#include "trov_test_dir.h"

#include "base/globalstore.h"
#include "qvesheet.h"

#include "plat/clock.h"
#include "plat/env.h"
#include "plat/process.h"
#include "plat/text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace deskpost_test {

namespace fs = std::filesystem;

std::string cp(const std::string& utf8) { return plat_utf8_to_cp850(utf8); }
std::string line(const std::string& fields, const std::string& display) {
    return fields + " \xAE" + cp(display) + "\xAF\n";
}
std::string mask(int colour, const char* word) {
    std::string t = std::to_string(colour) + "\n";
    for (int r = 0; r < 64; ++r)
        t += std::string(word) + " " + word + " " + word + " " + word + "\n";
    return t;
}

struct PostResult {
    int code = -1;
    std::string out;
    uint64_t ms = 0;
};

// The desk: HOME with the id counter, ROOT with the component ABCD and the
// project folder AAAC (with a component of its own), the test's own block.
class DeskPost : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        home_ = dir_ / "USER.1";
        root_ = home_ + "/ROOT";
        sub_ = root_ + "/AAAC";
        fs::create_directories(sub_);
        put(home_ + "/MAXOID.NUM", "41\n");
        put(root_ + "/#LAYOUT", "800 600 0\n");
        abcd_ = line("1 104 0003 0001 0000 100 200 17 ABCD", "Träger Pos 1");
        folder_line_ = line("2 5 0000 0000 0000 300 40 18 AAAC", "Mappe");
        put(root_ + "/ABCD.QVE", abcd_);
        put(root_ + "/AAAC.QVE", folder_line_);
        put(root_ + "/#DESKTOP", abcd_ + folder_line_);
        put(root_ + "/ABCD.MSK", mask(4, "00ff"));
        put(root_ + "/ABCD.HIS", "Mo 01.02.2010 (10:00) - angelegt\n");
        put(root_ + "/ABCDdaten.inp", std::string(20000, 'x'));
        put(root_ + "/ABCDfoto.tmp", "weg damit");
        put(sub_ + "/#LAYOUT", "800 600 0\n");
        sub_index_ = line("1 104 0000 0000 0000 40 50 19 AAAA", "Stütze");
        put(sub_ + "/AAAA.QVE", sub_index_);
        put(sub_ + "/AAAA.MSK", mask(2, "0f0f"));
        put(sub_ + "/#DESKTOP", sub_index_);
        put(dir_ / "symbol.msk", mask(6, "ffff"));
        fs::create_directories(dir_ / "reg");
        fs::create_directories(dir_ / "TEMP");

        for (const std::string& e : plat_env_native()) {
            const std::string name = e.substr(0, e.find('='));
            if (name == "HOME" || name == "ROOT" || name == "TROVSTORAGETAG" || name == "TROVDISPLAY" ||
                name == "TROVREGISTRY" || name == "TEMP" || name == "TROVINPUT" || name == "DISPLAY" ||
                name == "TROVCLOCK" || name == "TZ" || name == "DATA")
                continue;
            env_.push_back(e);
        }
        // The installation's data: the screen fonts the labels are drawn in.
        env_.push_back(std::string("DATA=") + TROV_DATA_OUT + "/DATA");
        env_.push_back("HOME=" + home_);
        env_.push_back("ROOT=" + root_);
        env_.push_back("TEMP=" + (dir_ / "TEMP"));
        tag_ = "deskpost-" + std::to_string(getpid());
        env_.push_back("TROVSTORAGETAG=" + tag_);
        env_.push_back("TROVDISPLAY=headless");
        // Monday, 14 March 2011, 10:20:30 for the history lines.
        env_.push_back("TROVCLOCK=1300098030");
        env_.push_back("TZ=UTC");
        env_.push_back("TROVREGISTRY=" + (dir_ / "reg"));
        layout_.into(env_);
    }
    void TearDown() override { stop_desk(); }

    static void put(const std::string& path, const std::string& bytes) { ASSERT_TRUE(trov_write_file(path, bytes)) << path; }
    static std::string get(const std::string& path) { return trov_read_file(path); }

    // The desk with the folder open, waiting in the mode given.
    void start_desk(const std::string& open_folder, const std::string& mode) {
        PLAT_SPAWN_OPTS o;
        o.env = &env_;
        o.cwd = dir_.path().c_str();
        desk_log_ = dir_ / ("desk-" + mode + ".log");
        o.output_file = desk_log_.c_str();
        o.stop_pipe = false;
        ASSERT_EQ(0, plat_spawn({TROV_MAILDESK, open_folder, mode}, &o, &desk_));
        desk_running_ = true;
        const uint64_t t0 = plat_clock_ms();
        while (get(desk_log_).find("bereit\n") == std::string::npos && plat_clock_ms() - t0 < 20000) {
            int code = 0;
            ASSERT_EQ(0, plat_proc_poll(&desk_, &code)) << "the desk ended: " << get(desk_log_);
            plat_sleep_ms(20);
        }
        ASSERT_NE(std::string::npos, get(desk_log_).find("bereit\n")) << get(desk_log_);
    }
    // Ends the desk; what it printed of its open folder's objects.
    std::string stop_desk() {
        if (!desk_running_) return "";
        desk_running_ = false;
        plat_proc_terminate(&desk_, 5000);
        plat_proc_release(&desk_);
        return get(desk_log_);
    }
    PostResult post(const std::vector<std::string>& args) {
        PostResult r;
        std::vector<std::string> argv = {TROV_DESKPOST};
        argv.insert(argv.end(), args.begin(), args.end());
        PLAT_SPAWN_OPTS o;
        o.env = &env_;
        o.cwd = dir_.path().c_str();
        const std::string log = dir_ / ("post" + std::to_string(++posts_) + ".log");
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        const uint64_t t0 = plat_clock_ms();
        if (plat_spawn(argv, &o, &p) != 0) return r;
        r.code = plat_proc_wait(&p);
        r.ms = plat_clock_ms() - t0;
        r.out = get(log);
        return r;
    }
    // What the layout check found on the desk's sheet, a line each.
    std::string desk_findings() const { return layout_.findings("maildesk", "Schreibtisch"); }
    // Every file of a folder with its bytes.
    static std::map<std::string, std::string> files_of(const std::string& folder) {
        std::map<std::string, std::string> m;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) m[e.path().filename().string()] = get(e.path().string());
        return m;
    }

    TempDir dir_{"deskpost"};
    Layout_Report layout_{dir_ / "layout.tsv"};
    std::string tag_, home_, root_, sub_, abcd_, folder_line_, sub_index_, desk_log_;
    std::vector<std::string> env_;
    PLAT_PROC desk_;
    bool desk_running_ = false;
    int posts_ = 0;
};

// Command 3 in the open folder: a link (-6) from "????" at (30, 10), where
// nothing stands; a component (17) 30 right and 10 down of its reference
// ABCD would lie on ABCD's symbol and label, and goes to the grid's free
// place nearest to there (231, 179: the places nearer to (130, 210) touch
// ABCD); a document whose reference has no description would lie on the
// link at (30, 10) and goes to (6, 94), under it. Descriptions, symbol,
// history, index, the desk's own list; each request handled within a
// second while nobody touches the desk; the desk shows no text over
// another.
TEST_F(DeskPost, CreateObjects) {
    start_desk(root_, "desk");
    plat_sleep_ms(300); // nobody touches the desk

    const PostResult link = post({"create", root_ + "\\????", "-6", "  Verweis extern  ", dir_ / "symbol.msk", "vom Postfach angelegt"});
    EXPECT_EQ(2, link.code) << link.out;
    EXPECT_LT(link.ms, 1000u);
    EXPECT_EQ("Ergebnis: 2\nParameter: -6\nPfad 1: AAAA\n", link.out);
    const std::string aaaa = line("6 0 0000 0000 0000 30 10 42 AAAA", "Verweis extern");
    EXPECT_EQ(aaaa, get(root_ + "/AAAA.QVE"));
    EXPECT_EQ(mask(6, "ffff"), get(root_ + "/AAAA.MSK"));
    EXPECT_EQ("Mo 14.03.2011 (10:20) - vom Postfach angelegt\n", get(root_ + "/AAAA.HIS"));
    EXPECT_EQ(abcd_ + folder_line_ + aaaa, get(root_ + "/#DESKTOP"));

    const PostResult comp = post({"create", root_ + "\\ABCD", "17", "Stütze", dir_ / "symbol.msk"});
    EXPECT_EQ(2, comp.code) << comp.out;
    EXPECT_LT(comp.ms, 1000u);
    EXPECT_EQ("Ergebnis: 2\nParameter: 17\nPfad 1: AAAB\n", comp.out);
    const std::string aaab = line("1 17 0000 0000 0000 231 179 43 AAAB", "Stütze");
    EXPECT_EQ(aaab, get(root_ + "/AAAB.QVE"));
    EXPECT_FALSE(fs::exists(root_ + "/AAAB.HIS"));
    EXPECT_EQ(abcd_ + folder_line_ + aaaa + aaab, get(root_ + "/#DESKTOP"));
    EXPECT_EQ("43\n", get(home_ + "/MAXOID.NUM"));

    // A reference without a description places the object as "????".
    const PostResult lost = post({"create", root_ + "\\QQQQ", "-7", "Dokument", dir_ / "symbol.msk"});
    EXPECT_EQ(2, lost.code) << lost.out;
    EXPECT_EQ(line("7 0 0000 0000 0000 6 94 44 AAAD", "Dokument"), get(root_ + "/AAAD.QVE"));

    const std::string desk = stop_desk();
    EXPECT_NE(std::string::npos, desk.find("objekt AAAA 6 0 30 10 42 Verweis extern\n")) << desk;
    EXPECT_NE(std::string::npos, desk.find("objekt AAAB 1 17 231 179 43 " + cp("Stütze") + "\n")) << desk;
    EXPECT_NE(std::string::npos, desk.find("objekt AAAD 7 0 6 94 44 Dokument\n")) << desk;
    EXPECT_EQ("", desk_findings());
}

// Command 1 on ABCD with AAAA free: the copy keeps ABCD's place, id and
// name with state 0000; ABCD gets the new id and name and moves off its
// copy: 20 right and 10 down would put it on the copy's symbol, so it goes
// to the grid's free place nearest to there (231, 179); the files are
// copied, the pattern's deleted from the copy; the index ends with both;
// the running program of ABCD carries the new name; the desk shows no text
// over another.
TEST_F(DeskPost, TakeOverComponent) {
    put(root_ + "/ABCD.QVE", line("1 104 0003 0001 0005 100 200 17 ABCD", "Träger Pos 1"));
    start_desk(root_, "process");
    const PostResult r = post({"take", root_ + "\\ABCD", "  Extern Pos 1 ", "*.tmp"});
    EXPECT_EQ(2, r.code) << r.out;
    EXPECT_EQ("Ergebnis: 2\nParameter: 42\nPfad 1: " + root_ + "\\ABCD\n", r.out);
    const std::string copy = line("1 104 0003 0001 0000 100 200 17 AAAA", "Träger Pos 1");
    const std::string moved = line("1 104 0003 0001 0005 231 179 42 ABCD", "Extern Pos 1");
    EXPECT_EQ(copy, get(root_ + "/AAAA.QVE"));
    EXPECT_EQ(moved, get(root_ + "/ABCD.QVE"));
    EXPECT_EQ(folder_line_ + copy + moved, get(root_ + "/#DESKTOP"));
    EXPECT_EQ(get(root_ + "/ABCDdaten.inp"), get(root_ + "/AAAAdaten.inp"));
    EXPECT_EQ(get(root_ + "/ABCD.MSK"), get(root_ + "/AAAA.MSK"));
    EXPECT_EQ(get(root_ + "/ABCD.HIS"), get(root_ + "/AAAA.HIS"));
    EXPECT_FALSE(fs::exists(root_ + "/AAAAfoto.tmp"));
    EXPECT_TRUE(fs::exists(root_ + "/ABCDfoto.tmp"));
    EXPECT_EQ("42\n", get(home_ + "/MAXOID.NUM"));
    const std::string desk = stop_desk();
    EXPECT_NE(std::string::npos, desk.find("objekt ABCD 1 104 231 179 42 Extern Pos 1\n")) << desk;
    EXPECT_NE(std::string::npos, desk.find("objekt AAAA 1 104 100 200 17 " + cp("Träger Pos 1") + "\n")) << desk;
    // ABCD moved behind its copy on the desk as in the index.
    EXPECT_LT(desk.find("objekt AAAA"), desk.find("objekt ABCD")) << desk;
    EXPECT_NE(std::string::npos, desk.find("programm " + root_ + "/ABCD Extern Pos 1\n")) << desk;
    EXPECT_EQ("", desk_findings());
}

// A copy that cannot be completed: the copies made so far are removed, no
// description, index or counter changes, and the answer is 4.
TEST_F(DeskPost, FailedTakeOverCopyLeavesNothing) {
    fs::create_directories(root_ + "/AAAAdaten.inp"); // the copy of ABCDdaten.inp cannot be made
    start_desk(root_, "desk");
    const auto before = files_of(root_);
    const PostResult r = post({"take", root_ + "\\ABCD", "Extern"});
    EXPECT_EQ(4, r.code) << r.out;
    EXPECT_EQ(before, files_of(root_));
    const std::string desk = stop_desk();
    EXPECT_NE(std::string::npos, desk.find("objekt ABCD 1 104 100 200 17 " + cp("Träger Pos 1") + "\n")) << desk;
    EXPECT_EQ(std::string::npos, desk.find("objekt AAAA")) << desk;
}

// Requests that would reach outside the desk, or name things the desktop
// must not act on, are refused (4) and change nothing.
TEST_F(DeskPost, RefusedRequestsChangeNothing) {
    fs::create_directories(dir_ / "fremd");
    put(dir_ / "fremd/ABCD.QVE", abcd_);
    fs::create_symlink(dir_ / "fremd", root_ + "/LINK");
    start_desk(root_, "desk");
    const auto before = files_of(root_);
    const auto before_sub = files_of(sub_);
    const std::vector<std::vector<std::string>> refused = {
        {"take", dir_ / "fremd\\ABCD", "X"},                 // outside ROOT
        {"take", root_ + "/LINK\\ABCD", "X"},                // outside through a link
        {"take", root_ + "/../fremd\\ABCD", "X"},            // and by ".."
        {"take", root_ + "\\abcd", "X"},                     // no name of capitals
        {"take", root_ + "\\ABCD", "X", "/../*"},            // a pattern with a separator
        {"take", root_ + "\\ABCD", "X", "..*"},              // or ".."
        {"take", root_ + "\\ZZZZ", "X"},                     // no description
        {"take", root_ + "\\AAAC", "X"},                     // a project folder, no component
        {"take", root_ + "\\AAA", "X"},                      // too short
        {"create", root_ + "\\????", "1", "X", dir_.path()}, // the symbol file no regular file
        {"create", root_ + "\\????", "1", "X", dir_ / "fehlt.msk"},
        {"create", dir_ / "fremd\\????", "1", "X", dir_ / "symbol.msk"},
        {"symbol", root_ + "/LINK\\ABCD"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args[1] + (args.size() > 3 ? " " + args[3] : std::string()));
        const PostResult r = post(args);
        EXPECT_EQ(4, r.code) << r.out;
    }
    EXPECT_EQ(before, files_of(root_));
    EXPECT_EQ(before_sub, files_of(sub_));
    EXPECT_EQ(abcd_, get(dir_ / "fremd/ABCD.QVE"));
    // A text longer than its field never reaches the desk.
    EXPECT_EQ(7, post({"symbol", root_ + "\\" + std::string(300, 'A')}).code);
}

// A folder without a free name (the desk counts every name as taken):
// creating and taking over answer 3 in the open folder and in another one;
// no file is written, path 1 still names the request, the desk's objects
// and its id counter stay.
TEST_F(DeskPost, NoFreeNameChangesNothing) {
    start_desk(root_, "voll");
    const auto before = files_of(root_);
    const auto before_sub = files_of(sub_);
    const auto before_home = files_of(home_);
    const std::vector<std::vector<std::string>> requests = {
        {"create", root_ + "\\????", "-6", "Verweis", dir_ / "symbol.msk"},
        {"create", sub_ + "\\AAAA", "17", "Stuetze", dir_ / "symbol.msk"},
        {"take", root_ + "\\ABCD", "Neu"},
        {"take", sub_ + "\\AAAA", "Neu", "*.tmp"},
    };
    for (const auto& args : requests) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const PostResult r = post(args);
        EXPECT_EQ(3, r.code) << r.out;
        EXPECT_EQ(0u, r.out.find("Ergebnis: 3\n")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("Pfad 1: " + args[1] + "\n")) << r.out;
    }
    EXPECT_EQ(before, files_of(root_));
    EXPECT_EQ(before_sub, files_of(sub_));
    EXPECT_EQ(before_home, files_of(home_));
    const std::string desk = stop_desk();
    size_t objects = 0;
    for (size_t at = desk.find("objekt "); at != std::string::npos; at = desk.find("objekt ", at + 1)) ++objects;
    EXPECT_EQ(2u, objects) << desk;
}

// Command 2 for a folder that is not open: done, nothing touched; for the
// open folder the symbol is read again.
TEST_F(DeskPost, RefreshSymbol) {
    start_desk(root_, "desk");
    const auto before_sub = files_of(sub_);
    const PostResult other = post({"symbol", sub_ + "\\AAAA"});
    EXPECT_EQ(2, other.code) << other.out;
    EXPECT_EQ(before_sub, files_of(sub_));
    put(root_ + "/ABCD.MSK", mask(4, "00ff") + mask(5, "ff00") + mask(6, "0ff0"));
    const PostResult open = post({"symbol", root_ + "\\ABCD"});
    EXPECT_EQ(2, open.code) << open.out;
    EXPECT_EQ("Ergebnis: 2\nParameter: 0\nPfad 1: " + root_ + "\\ABCD\n", open.out);

    // The request withdrawn, the desk clears the mailbox.
    std::string old_tag;
    const bool had_tag = plat_env_get("TROVSTORAGETAG", old_tag);
    plat_env_set("TROVSTORAGETAG", tag_.c_str());
    Unmap_Global_Data_Storage();
    unsigned char* b = Map_Global_Data_Storage();
    ASSERT_NE(nullptr, b);
    auto cleared = [&] {
        int32_t answer = 0;
        std::memcpy(&answer, b + GDS_MAILBOX_ANSWER, 4);
        return b[GDS_MAILBOX_PATH1] == 0 && answer == 0;
    };
    const uint64_t t0 = plat_clock_ms();
    while (!cleared() && plat_clock_ms() - t0 < 5000)
        plat_sleep_ms(10);
    EXPECT_TRUE(cleared());
    Unmap_Global_Data_Storage();
    plat_env_set("TROVSTORAGETAG", had_tag ? old_tag.c_str() : nullptr);

    const std::string desk = stop_desk();
    EXPECT_NE(std::string::npos, desk.find("symbol ABCD 3 0\n")) << desk;
}

// A message standing on a sheet above the desk's sheet, or multiple choice
// on: the open folder's requests answer 4 and change nothing; the same
// request for another folder is carried out meanwhile, placed by that
// folder's index: 30 right and 10 down of AAAA would touch AAAA, and
// (156, 94) is the nearest free place of the grid.
TEST_F(DeskPost, BusyDeskRefusesOnlyItsOpenFolder) {
    for (const char* mode : {"message", "choice"}) {
        SCOPED_TRACE(mode);
        put(home_ + "/MAXOID.NUM", "41\n");
        start_desk(root_, mode);
        const auto before = files_of(root_);
        const PostResult busy = post({"create", root_ + "\\????", "17", "Neu", dir_ / "symbol.msk"});
        EXPECT_EQ(4, busy.code) << busy.out;
        EXPECT_EQ(before, files_of(root_));
        const PostResult busy_take = post({"take", root_ + "\\ABCD", "Extern"});
        EXPECT_EQ(4, busy_take.code) << busy_take.out;
        EXPECT_EQ(before, files_of(root_));

        const PostResult other = post({"create", sub_ + "\\AAAA", "17", "Neu", dir_ / "symbol.msk"});
        EXPECT_EQ(2, other.code) << other.out;
        EXPECT_EQ("Ergebnis: 2\nParameter: 17\nPfad 1: AAAB\n", other.out);
        EXPECT_EQ(line("1 17 0000 0000 0000 156 94 42 AAAB", "Neu"), get(sub_ + "/AAAB.QVE"));
        EXPECT_EQ(sub_index_ + line("1 17 0000 0000 0000 156 94 42 AAAB", "Neu"), get(sub_ + "/#DESKTOP"));
        stop_desk();
        fs::remove(sub_ + "/AAAB.QVE");
        fs::remove(sub_ + "/AAAB.MSK");
        put(sub_ + "/#DESKTOP", sub_index_);
    }
}

// While the desk-choice sheet is up every folder's request is refused.
TEST_F(DeskPost, DeskChoiceSheetRefusesEveryFolder) {
    start_desk(root_, "register");
    const auto before = files_of(root_);
    const auto before_sub = files_of(sub_);
    EXPECT_EQ(4, post({"create", sub_ + "\\????", "17", "Neu", dir_ / "symbol.msk"}).code);
    EXPECT_EQ(4, post({"take", root_ + "\\ABCD", "Extern"}).code);
    EXPECT_EQ(4, post({"symbol", sub_ + "\\AAAA"}).code);
    EXPECT_EQ(before, files_of(root_));
    EXPECT_EQ(before_sub, files_of(sub_));
}

// One sheet above the desk's own is no busy desk: the request for the open
// folder is carried out (the new object beside ABCD, not on it), the desk
// shown anew under the sheet put aside for the moment, and the sheet stands
// again afterwards.
TEST_F(DeskPost, SheetAboveTheDeskIsNoBusyDesk) {
    start_desk(root_, "sheet");
    const PostResult r = post({"create", root_ + "\\ABCD", "104", "Neu", dir_ / "symbol.msk"});
    EXPECT_EQ(2, r.code) << r.out;
    EXPECT_EQ(line("1 104 0000 0000 0000 231 179 42 AAAA", "Neu"), get(root_ + "/AAAA.QVE"));
    const PostResult s = post({"symbol", root_ + "\\ABCD"});
    EXPECT_EQ(2, s.code) << s.out;
    const std::string desk = stop_desk();
    EXPECT_NE(std::string::npos, desk.find("objekt AAAA 1 104 231 179 42 Neu\n")) << desk;
    EXPECT_NE(std::string::npos, desk.find("ebene 1\n")) << desk;
    EXPECT_EQ("", desk_findings());
}

// Without a desk deskpost says so; wrong calls are named.
TEST_F(DeskPost, WithoutDeskAndWrongCalls) {
    const PostResult none = post({"symbol", root_ + "\\ABCD"});
    EXPECT_EQ(5, none.code) << none.out;
    EXPECT_NE(std::string::npos, none.out.find("kein laufender Desktop")) << none.out;
    EXPECT_EQ(7, post({"create", root_ + "\\????", "x1", "N", dir_ / "symbol.msk"}).code);
    EXPECT_EQ(7, post({"take", root_ + "\\ABCD"}).code);
    EXPECT_EQ(7, post({"senden"}).code);
}

} // namespace deskpost_test
