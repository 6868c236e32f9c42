// The desktop end to end under a private Xvfb, driven with xdotool, on the
// demo installation (the desks "Büro", USER.1, and "Statik", USER.2) with
// the workstation "ws1" in a network; the selection sheet, "Büro" occupied,
// the sample project's folder opened by a double click, its sub-folder,
// "zurück" through the folder bar and a scroll, the change to "Statik"
// through the tool bar, "Ende" and "ja". On the way, in the sample project,
// a project folder "Halle" made by button 12 (its outline dropped on the
// desk, yellow chosen in its sheet), renamed and dragged to another place,
// and at the desk's top the print-list link removed: the picture, the
// folder's index and the new folder's description, the top folder's files
// and MAXOID.NUM. What the run leaves: its node in NODES.DAT, LastDesktop,
// the folders opened in NAVIGATE.REM; no lock, no temp mark.
#include "demo_env_util.h"
#include "desk_test_util.h"

#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/clock.h"
#include "plat/env.h"
#include "plat/registry.h"
#include "plat/shm.h"
#include "qvereg.h"
#include "qvesheet.h"

#include <algorithm>
#include <signal.h>

namespace {

namespace fs = std::filesystem;

// Waits until the file exists, or (gone) until it does not (for as long as
// a window test waits for anything).
bool file_state(const std::string& file, bool exists) {
    const uint64_t t0 = plat_clock_ms();
    while (fs::exists(file) != exists)
        if (plat_clock_ms() - t0 > uint64_t(k_x11_patience_ms)) return false;
        else plat_sleep_ms(50);
    return true;
}

// The middle of a project folder's symbol (44 x 64) on the screen, from
// its line in the folder's #DESKTOP (layout x and y from the desk area's
// corner at 2, 73); (0, 0) when the folder is not listed.
std::pair<int, int> folder_centre(const std::string& folder, const std::string& name) {
    const std::string index = read_file(folder + "/#DESKTOP");
    size_t from = 0;
    while (from < index.size()) {
        size_t end = index.find('\n', from);
        if (end == std::string::npos) end = index.size();
        const std::string line = index.substr(from, end - from);
        from = end + 1;
        int kind, sub, x, y;
        unsigned a, b, c;
        long id;
        char n[13];
        if (std::sscanf(line.c_str(), "%d %d %x %x %x %d %d %ld %12s", &kind, &sub, &a, &b, &c, &x, &y, &id, n) == 9 &&
            kind == 2 && name == n)
            return {2 + x + 22, 73 + y + 32};
    }
    return {0, 0};
}

// An object's line in a folder's #DESKTOP (or in its description .QVE):
// the first line holding the text (kind -1 and an empty name when there
// is none).
struct DeskLine {
    int kind = -1, sub = 0, x = 0, y = 0;
    std::string name;
};
DeskLine desk_line(const std::string& folder, const std::string& text, const char* file = "#DESKTOP") {
    const std::string index = read_file(folder + "/" + file);
    const size_t at = index.find(text);
    DeskLine d;
    if (at == std::string::npos) return d;
    const size_t start = index.rfind('\n', at) == std::string::npos ? 0 : index.rfind('\n', at) + 1;
    unsigned a, b, c;
    long id;
    char n[13];
    if (std::sscanf(index.c_str() + start, "%d %d %x %x %x %d %d %ld %12s", &d.kind, &d.sub, &a, &b, &c, &d.x, &d.y,
                    &id, n) == 9)
        d.name = n;
    else
        d.kind = -1;
    return d;
}

// A file the run left compared with its golden in fixtures/ (written first
// when missing and TROVWRITEGOLDEN is set).
::testing::AssertionResult file_equals_golden(const std::string& file, const std::string& golden_name) {
    const std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + golden_name;
    if (!fs::exists(golden) && std::getenv("TROVWRITEGOLDEN")) {
        fs::copy_file(file, golden);
        return ::testing::AssertionFailure() << "golden written: " << golden;
    }
    const std::string got = read_file(file), want = read_file(golden);
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file << ":\n" << got << "\ngolden " << golden << ":\n" << want;
}

class DesktopX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        // The demo installation as scripts/run lays it out: the desks
        // "Büro" (USER.1) and "Statik" (USER.2) on drive D:.
        const std::string demo = dir_ / "demo";
        PLAT_SPAWN_OPTS mo;
        const std::string made = dir_ / "make_demo.txt";
        mo.output_file = made.c_str();
        mo.stop_pipe = false;
        PLAT_PROC maker;
        ASSERT_EQ(plat_spawn({"/bin/bash", TROV_MAKE_DEMO, demo, std::string(TROV_DATA_OUT) + "/../bin", TROV_DATA_OUT},
                             &mo, &maker),
                  0);
        ASSERT_EQ(plat_proc_wait(&maker), 0) << read_file(made);
        std::vector<std::pair<std::string, std::string>> vars;
        for (const std::string& e : demo_env_exports(demo)) {
            vars.push_back({e.substr(0, e.find('=')), e.substr(e.find('=') + 1)});
            if (vars.back().first == "TROVTOP") top_ = vars.back().second;
        }
        ASSERT_FALSE(top_.empty()) << read_file(demo + "/trov.env");
        write_file(desk(1) + "/TMP/ALT.TMP", "x");

        for (const std::string& e : plat_env_native()) {
            const std::string name = e.substr(0, e.find('='));
            if (name.rfind("TROV", 0) == 0 || name == "DISPLAY" || name == "EXEC" || name == "DATA" ||
                name == "TEMP" || name == "XDG_CONFIG_HOME" || name == "DRAW" || name == "TMPNR" || name == "NAME" ||
                name == "HOME" || name == "DRAM" || name == "ROOT" || name == "WORK" || name == "ZEDAZUR")
                continue;
            env_.push_back(e);
        }
        // The installation's variables; the desk's own ones are what the
        // desktop sets. The workstation is "ws1" in the network.
        for (const auto& [name, value] : vars) {
            if (name == "NAME" || name == "DRAM" || name == "TEMP" || name == "ROOT" || name == "WORK" ||
                name == "PATH" || name == "TROVNET")
                continue;
            if (name == "TROVREGISTRY") reg_ = value;
            env_.push_back(name + "=" + value);
        }
        env_.push_back("TROVNET=ws1");
        env_.push_back("TROVUSERHOME=" + (dir_ / "home"));
        env_.push_back("XDG_CONFIG_HOME=" + (dir_ / "home/.config"));
        had_reg_ = plat_env_get("TROVREGISTRY", old_reg_);
        plat_env_set("TROVREGISTRY", reg_.c_str());
        // The patch question has been answered on this workstation.
        ASSERT_EQ(QVESetUserString("NachzugAutoMode", "-1"), 1);
        const std::string why_not = x11_.start(env_, dir_.path());
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
    void TearDown() override { plat_env_set("TROVREGISTRY", had_reg_ ? old_reg_.c_str() : nullptr); }
    std::string desk(int n) const { return top_ + "/USER." + std::to_string(n); }

    TempDir dir_{"deskx11"};
    std::string top_, reg_, old_reg_;
    bool had_reg_ = false;
    std::vector<std::string> env_;
    X11Demo x11_;
    const char* const title_ = "^QVE - Kalmwerk - trov GmbH$";
};

TEST_F(DesktopX11Test, SelectChangeAndEnd) {
    const std::string out_file = dir_ / "qvedesk.txt";
    PLAT_SPAWN_OPTS o;
    o.env = &x11_.xenv;
    o.output_file = out_file.c_str();
    o.stop_pipe = false;
    PLAT_PROC run;
    ASSERT_EQ(plat_spawn({std::string(TROV_DATA_OUT) + "/../bin/qvedesk"}, &o, &run), 0);
    struct Ender {
        PLAT_PROC* p;
        ~Ender() {
            if (p->pid > 0 && !p->ended) plat_proc_terminate(p, 200);
        }
    } ender{&run};
    const char* const title = "^QVE - Kalmwerk - trov GmbH$";
    X11Demo::Frame f = x11_.frame(title);
    ASSERT_FALSE(f.id.empty()) << read_file(out_file);
    // The desk-management lock is held while the sheet is up.
    ASSERT_TRUE(file_state(top_ + "/LOCATION.BAT", true)) << read_file(out_file);
    // The frame found first can still have the size it was mapped with:
    // the start screen's size is waited for before the picture.
    EXPECT_TRUE(wait_until([&] {
        x11_.settle(run.pid);
        X11Demo::Frame now = x11_.frame(title);
        if (!now.id.empty()) f = now;
        return f.width == 850 && f.height == 638;
    }, k_x11_patience_ms)) << f.width << " x " << f.height;
    ASSERT_TRUE(x11_.settle(run.pid));
    ASSERT_TRUE(x11_.drawn(run.pid));
    ASSERT_TRUE(x11_.grab(f, dir_ / "choice.png"));
    EXPECT_TRUE(png_equals_new_golden(dir_ / "choice.png",
                                      std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskstart/choice_x11.png"));

    // The pointer is moved first and the click follows once the desktop is
    // at rest, as a user's hand comes to a button before pressing it.
    auto press = [&](int x, int y, std::vector<std::string> then) {
        std::string said;
        EXPECT_EQ(x11_.act(f, title, {"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y)}, &said), 0)
            << said;
        ASSERT_TRUE(x11_.settle(run.pid));
        EXPECT_EQ(x11_.act(f, title, then, &said), 0) << said;
    };
    auto click = [&](int x, int y) { press(x, y, {"click", "1"}); };
    // The sheet lies in the middle of the 850 x 638 start screen; its
    // occupy button at (528, 290). "Büro" is selected (no LastDesktop yet).
    click(528, 290);
    ASSERT_TRUE(file_state(desk(1) + "/LOCKFILE", true)) << read_file(out_file);
    ASSERT_TRUE(file_state(top_ + "/LOCATION.BAT", false));
    EXPECT_FALSE(fs::exists(desk(1) + "/TMP/ALT.TMP"));
    ASSERT_TRUE(x11_.settle(run.pid));
    // The start screen closed: the frame has its own size again (the
    // start's last steps and the cloud take a while after the desk is
    // occupied).
    for (const uint64_t t0 = plat_clock_ms(); plat_clock_ms() - t0 < uint64_t(k_x11_patience_ms);) {
        ASSERT_TRUE(x11_.settle(run.pid));
        f = x11_.frame(title);
        ASSERT_FALSE(f.id.empty());
        if (f.width != 850 || f.height != 638) break;
    }
    ASSERT_NE(f.width, 850);

    // The sample project: "Neubau Lagerhalle" (AAAA) opened by a double
    // click, then its sub-folder "Anbau" (AAAD); "zurück" in the folder bar
    // leads back to the project, whose layout is larger than the desk area:
    // one step of the vertical slider's lower arrow scrolls it.
    const std::string root = desk(1) + "/ROOT";
    auto [px, py] = folder_centre(root, "AAAA");
    ASSERT_GT(px, 0) << read_file(root + "/#DESKTOP");
    press(px, py, {"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(x11_.settle(run.pid));
    auto [ax, ay] = folder_centre(root + "/AAAA", "AAAD");
    ASSERT_GT(ax, 0) << read_file(root + "/AAAA/#DESKTOP");
    press(ax, ay, {"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(x11_.settle(run.pid));
    click(58, 56);
    ASSERT_TRUE(x11_.settle(run.pid));
    click(916, 740);
    ASSERT_TRUE(x11_.settle(run.pid));
    // The pointer rests on an empty place of the desk for the picture.
    press(700, 600, {"mousemove_relative", "1", "1"});
    ASSERT_TRUE(x11_.settle(run.pid));
    ASSERT_TRUE(x11_.drawn(run.pid));
    ASSERT_TRUE(x11_.grab(f, dir_ / "project.png"));
    EXPECT_TRUE(png_equals_new_golden(dir_ / "project.png",
                                      std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskstart/project_x11.png"));

    // "Projektordner anlegen" (button 12): the outline follows the pointer
    // across the desk and is dropped by a click at (300, 300); the name
    // typed into the sheet "Projekteigenschaften" (its name field is being
    // edited, the text marked), yellow taken from the colour list, the
    // sheet confirmed with its button.
    const std::string oid_before = read_file(desk(1) + "/MAXOID.NUM");
    const std::string sample = root + "/AAAA";
    click(60, 22);
    ASSERT_TRUE(x11_.settle(run.pid));
    for (auto [mx, my] : {std::pair{150, 160}, std::pair{220, 240}})
        press(mx, my, {"mousemove_relative", "1", "1"});
    click(300, 300);
    ASSERT_TRUE(x11_.settle(run.pid));
    {
        std::string said;
        EXPECT_EQ(x11_.act(f, title, {"type", "--delay", "40", "Halle"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(run.pid));
        EXPECT_EQ(x11_.act(f, title, {"key", "Return"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(run.pid));
    }
    // The colour list (the folder's white shown) opens below itself at
    // the chosen entry, the last; three steps up lead to yellow, the
    // second, which a click takes.
    click(410, 410);
    ASSERT_TRUE(x11_.settle(run.pid));
    for (int step = 0; step < 3; ++step) {
        click(453, 452);
        ASSERT_TRUE(x11_.settle(run.pid));
    }
    click(405, 480);
    ASSERT_TRUE(x11_.settle(run.pid));
    click(637, 494);
    ASSERT_TRUE(x11_.settle(run.pid));
    std::string halle;
    int halle_y = 0;
    {
        const DeskLine line = desk_line(sample, "\xAEHalle\xAF");
        ASSERT_FALSE(line.name.empty()) << read_file(sample + "/#DESKTOP");
        // A yellow folder with its directory, an empty index and a
        // description, where it was dropped (no sideways scroll).
        EXPECT_EQ(line.kind, 2);
        EXPECT_EQ(line.sub, 4);
        EXPECT_EQ(line.x, 300 - 2);
        halle = line.name, halle_y = line.y;
        EXPECT_TRUE(fs::is_directory(sample + "/" + halle));
        EXPECT_EQ(read_file(sample + "/" + halle + "/#DESKTOP"), "");
        EXPECT_NE(read_file(sample + "/" + halle + ".QVE").find("\xAEHalle\xAF"), std::string::npos);
        EXPECT_EQ(std::stol(read_file(desk(1) + "/MAXOID.NUM")), std::stol(oid_before) + 1);
    }

    // Renamed: the folder chosen by a click, "Projekteigenschaften"
    // (button 23), the new name typed over the marked one and confirmed.
    click(322, 332);
    ASSERT_TRUE(x11_.settle(run.pid));
    click(476, 22);
    ASSERT_TRUE(x11_.settle(run.pid));
    {
        std::string said;
        EXPECT_EQ(x11_.act(f, title, {"type", "--delay", "40", "Halle Nord"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(run.pid));
        EXPECT_EQ(x11_.act(f, title, {"key", "Return"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(run.pid));
    }
    click(637, 494);
    ASSERT_TRUE(x11_.settle(run.pid));
    // Moved: pressed on its symbol and dragged; the outline's corner
    // follows the pointer and is dropped where the button comes up.
    {
        std::string said;
        EXPECT_EQ(x11_.act(f, title, {"mousemove", "--window", "WIN", "322", "332", "mousedown", "1"}, &said), 0)
            << said;
        ASSERT_TRUE(x11_.settle(run.pid));
        for (auto [mx, my] : {std::pair{340, 345}, std::pair{400, 330}, std::pair{450, 320}}) {
            EXPECT_EQ(x11_.act(f, title, {"mousemove", "--window", "WIN", std::to_string(mx), std::to_string(my)},
                               &said),
                      0)
                << said;
            ASSERT_TRUE(x11_.settle(run.pid));
        }
        EXPECT_EQ(x11_.act(f, title, {"mouseup", "1"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(run.pid));
    }
    {
        // Its description follows at once; the folder's index when the
        // folder is left.
        const DeskLine line = desk_line(sample, "\xAEHalle Nord\xAF", (halle + ".QVE").c_str());
        ASSERT_EQ(line.name, halle) << read_file(sample + "/" + halle + ".QVE");
        EXPECT_EQ(line.sub, 4);
        EXPECT_EQ(line.x, 450 - 2);
        EXPECT_EQ(line.y, halle_y + 20);
    }
    // The component "Pfette" (AAAA, stored as "Pfette|Pos. 2") renamed in
    // its sheet "Name und Bezeichnung", opened by a double click on its
    // label: the field shows "Pfette", the position part stays with the
    // new name, and the history gains the line of the change.
    const std::string history_before = read_file(sample + "/AAAA.HIS");
    press(74, 134, {"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(x11_.settle(run.pid));
    {
        std::string said;
        // The name shown (6 characters) deleted in front of the cursor,
        // the new one typed.
        EXPECT_EQ(x11_.act(f, title, {"key", "--repeat", "6", "--delay", "40", "Delete"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(run.pid));
        EXPECT_EQ(x11_.act(f, title, {"type", "--delay", "40", "Pfette Nord"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(run.pid));
    }
    // "bestätigen" in the sheet's bottom right corner, clicked once while
    // the field is still being edited: the click ends the edit and confirms.
    click(613, 490);
    ASSERT_TRUE(x11_.settle(run.pid));
    for (const uint64_t t0 = plat_clock_ms(); read_file(sample + "/AAAA.HIS") == history_before;) {
        ASSERT_LT(plat_clock_ms() - t0, uint64_t(k_x11_patience_ms)) << "the click on the button was lost";
        plat_sleep_ms(50);
    }
    {
        const std::string history = read_file(sample + "/AAAA.HIS");
        ASSERT_GT(history.size(), history_before.size()) << history;
        EXPECT_EQ(history.substr(0, history_before.size()), history_before);
        const std::string added = history.substr(history_before.size());
        const std::string change = " - Name 'Pfette|Pos. 2' in 'Pfette Nord|Pos. 2' ge\x84ndert\n";
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
        EXPECT_TRUE(added.size() > change.size() && added.substr(added.size() - change.size()) == change) << added;
        // The title lines keep their places.
        EXPECT_EQ(read_file(sample + "/AAAA.TIT"), "Pfette Pos. 2\nDurchlauftr\x84ger IPE 200\n\n\n");
        EXPECT_NE(read_file(sample + "/AAAA.QVE").find("\xAEPfette Nord|Pos. 2\xAF"), std::string::npos);
    }
    // The pointer rests on an empty place of the desk for the picture.
    press(700, 600, {"mousemove_relative", "1", "1"});
    ASSERT_TRUE(x11_.settle(run.pid));
    ASSERT_TRUE(x11_.drawn(run.pid));
    ASSERT_TRUE(x11_.grab(f, dir_ / "halle.png"));
    EXPECT_TRUE(png_equals_new_golden(dir_ / "halle.png",
                                      std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskstart/halle_x11.png"));

    // Up to the desk's top by its name in the folder bar; the print-list
    // link "Druckliste Träger" (AAAD) chosen and removed (button 20), the
    // question answered with its default "Ja".
    click(94, 56);
    ASSERT_TRUE(x11_.settle(run.pid));
    {
        const DeskLine line = desk_line(sample, "\xAEHalle Nord\xAF");
        EXPECT_EQ(line.name, halle) << read_file(sample + "/#DESKTOP");
        EXPECT_EQ(line.sub, 4);
        EXPECT_EQ(line.x, 450 - 2);
        EXPECT_EQ(line.y, halle_y + 20);
        EXPECT_TRUE(file_equals_golden(sample + "/#DESKTOP", "deskstart/sample_desktop.txt"));
        EXPECT_TRUE(file_equals_golden(sample + "/" + halle + ".QVE", "deskstart/halle.qve"));
        // A project folder keeps no history.
        EXPECT_FALSE(fs::exists(sample + "/" + halle + ".HIS"));
    }
    {
        const DeskLine link = desk_line(root, "AAAD ");
        ASSERT_EQ(link.kind, 7) << read_file(root + "/#DESKTOP");
        click(2 + link.x + 22, 73 + link.y + 20);
        ASSERT_TRUE(x11_.settle(run.pid));
        click(362, 22);
        ASSERT_TRUE(x11_.settle(run.pid));
        std::string said;
        EXPECT_EQ(x11_.act(f, title, {"key", "Return"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(run.pid));
    }
    EXPECT_TRUE(desk_line(root, "AAAD ").name.empty()) << read_file(root + "/#DESKTOP");
    {
        // What the desk's top folder holds now.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string listing;
        for (const std::string& n : names) listing += n + "\n";
        write_file(dir_ / "root.lst", listing);
        EXPECT_TRUE(file_equals_golden(dir_ / "root.lst", "deskstart/root_after.lst"));
    }

    // "Schreibtisch wechseln": the sheet again, where it stood on the
    // start screen; the list opened, "Statik" taken and occupied.
    click(22, 22);
    ASSERT_TRUE(file_state(top_ + "/LOCATION.BAT", true));
    ASSERT_TRUE(x11_.settle(run.pid));
    click(384, 268);
    ASSERT_TRUE(x11_.settle(run.pid));
    click(253, 299);
    ASSERT_TRUE(x11_.settle(run.pid));
    click(528, 290);
    ASSERT_TRUE(file_state(desk(2) + "/LOCKFILE", true)) << read_file(out_file);
    ASSERT_TRUE(file_state(top_ + "/LOCATION.BAT", false));
    EXPECT_FALSE(fs::exists(desk(1) + "/LOCKFILE"));
    ASSERT_TRUE(x11_.settle(run.pid));
    // The desk left keeps the folders opened on it, newest last.
    const std::string navigation = read_file(desk(1) + "/RAM/NAVIGATE.REM");
    const size_t project = navigation.find("ROOT\\AAAA\xAF"), annex = navigation.find("ROOT\\AAAA\\AAAD\xAF");
    EXPECT_NE(project, std::string::npos) << navigation;
    EXPECT_NE(annex, std::string::npos) << navigation;
    EXPECT_LT(annex, project) << navigation;

    // "Ende", then "ja" in the question.
    click(516, 22);
    ASSERT_TRUE(x11_.settle(run.pid));
    int code = -1;
    ASSERT_TRUE(x11_.end_with_click(&run, f, title, "565", "425", &code)) << read_file(out_file);
    EXPECT_EQ(code, 0) << read_file(out_file);

    // The workstation's node once in NODES.DAT (the installation may list
    // others before it).
    const std::string nodes = "\n" + read_file(top_ + "/NODES.DAT");
    const size_t node = nodes.find(" ws1\n");
    EXPECT_NE(node, std::string::npos) << nodes;
    EXPECT_EQ(nodes.find(" ws1\n", node + 1), std::string::npos) << nodes;
    EXPECT_FALSE(fs::exists(desk(1) + "/LOCKFILE"));
    EXPECT_FALSE(fs::exists(desk(2) + "/LOCKFILE"));
    EXPECT_FALSE(fs::exists(top_ + "/LOCATION.BAT"));
    EXPECT_TRUE(fs::is_empty(top_ + "/TEMP")) << fs::directory_iterator(top_ + "/TEMP")->path();
    char last[300] = "";
    EXPECT_EQ(QVEGetUserString("LastDesktop", last, sizeof last), 1);
    EXPECT_STREQ(last, "D:\\USER.2");
}

// The desk's shared block lives with the desktop: while it runs, another
// program (numstore) stores a number in it; its end saves that number in
// the desk's NUMSTORE and removes the block, after which numstore finds
// none. A desktop that is killed cannot remove its block: the block counts
// as absent for numstore, which removes it. The block is the test's own
// (its tag goes with every program started).
TEST_F(DesktopX11Test, SharedBlockEndsWithTheDesktop) {
    char obj[256];
    plat_shm_object_name(Global_Data_Storage_Name(), obj, sizeof obj);
    ASSERT_NE(std::string(obj).find("Windows_Global_Data_Storage-"), std::string::npos) << obj;
    const std::string block = std::string("/dev/shm") + obj;
    auto numstore = [&](const std::vector<std::string>& args, std::string* said) {
        const std::string out = dir_ / "numstore.txt";
        fs::remove(out);
        PLAT_SPAWN_OPTS o;
        o.env = &x11_.xenv;
        o.output_file = out.c_str();
        o.stop_pipe = false;
        std::vector<std::string> argv = {std::string(TROV_DATA_OUT) + "/../bin/numstore"};
        argv.insert(argv.end(), args.begin(), args.end());
        PLAT_PROC p;
        int code = -1;
        if (plat_spawn(argv, &o, &p) != 0) return -1;
        if (plat_proc_wait_ms(&p, k_x11_patience_ms, &code) != 1) plat_proc_terminate(&p, 200);
        *said = read_file(out);
        return code;
    };
    auto start = [&](PLAT_PROC* run, const std::string& out_file, X11Demo::Frame* f) {
        PLAT_SPAWN_OPTS o;
        o.env = &x11_.xenv;
        o.output_file = out_file.c_str();
        o.stop_pipe = false;
        ASSERT_EQ(plat_spawn({std::string(TROV_DATA_OUT) + "/../bin/qvedesk"}, &o, run), 0);
        *f = x11_.frame(title_);
        ASSERT_FALSE(f->id.empty()) << read_file(out_file);
        // "Büro" occupied on the start screen.
        ASSERT_TRUE(x11_.settle(run->pid));
        std::string said;
        EXPECT_EQ(x11_.act(*f, title_, {"mousemove", "--window", "WIN", "528", "290"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(run->pid));
        EXPECT_EQ(x11_.act(*f, title_, {"click", "1"}, &said), 0) << said;
        ASSERT_TRUE(file_state(desk(1) + "/LOCKFILE", true)) << read_file(out_file);
        ASSERT_TRUE(file_state(block, true)) << read_file(out_file);
    };
    struct Ender {
        PLAT_PROC* p;
        ~Ender() {
            if (p->pid > 0 && !p->ended) plat_proc_terminate(p, 200);
        }
    };
    std::string said;
    EXPECT_EQ(numstore({"put", "2.5"}, &said), 1);
    EXPECT_NE(said.find("numstore: keine Zahlenablage"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(block));

    // A run ended by "Ende" and "ja".
    {
        const std::string out_file = dir_ / "qvedesk.txt";
        PLAT_PROC run;
        Ender ender{&run};
        X11Demo::Frame f;
        start(&run, out_file, &f);
        if (HasFatalFailure()) return;
        EXPECT_EQ(numstore({"put", "2.5"}, &said), 0) << said;
        EXPECT_EQ(numstore({"list"}, &said), 0) << said;
        EXPECT_EQ(said.substr(0, said.find('\n') + 1), "       2.50000\n");
        for (const uint64_t t0 = plat_clock_ms(); plat_clock_ms() - t0 < uint64_t(k_x11_patience_ms);) {
            ASSERT_TRUE(x11_.settle(run.pid));
            f = x11_.frame(title_);
            ASSERT_FALSE(f.id.empty());
            if (f.width != 850 || f.height != 638) break;
        }
        EXPECT_EQ(x11_.act(f, title_, {"mousemove", "--window", "WIN", "516", "22"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(run.pid));
        EXPECT_EQ(x11_.act(f, title_, {"click", "1"}, &said), 0) << said;
        int code = -1;
        ASSERT_TRUE(x11_.end_with_click(&run, f, title_, "565", "425", &code)) << read_file(out_file);
        EXPECT_EQ(code, 0) << read_file(out_file);
    }
    EXPECT_FALSE(fs::exists(block)) << "the ended desktop's block stays";
    EXPECT_EQ(read_file(desk(1) + "/RAM/NUMSTORE").substr(0, 15), "       2.50000\n");
    EXPECT_EQ(numstore({"put", "3.5"}, &said), 1);
    EXPECT_NE(said.find("numstore: keine Zahlenablage"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(block));

    // A run killed.
    {
        const std::string out_file = dir_ / "killed.txt";
        PLAT_PROC run;
        Ender ender{&run};
        X11Demo::Frame f;
        start(&run, out_file, &f);
        if (HasFatalFailure()) return;
        ASSERT_EQ(kill(run.pid, SIGKILL), 0);
        EXPECT_EQ(plat_proc_wait(&run), 128 + SIGKILL);
    }
    EXPECT_TRUE(fs::exists(block));
    EXPECT_EQ(numstore({"put", "4.5"}, &said), 1);
    EXPECT_NE(said.find("numstore: keine Zahlenablage"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(block)) << "the killed desktop's block stays";
}

// The drawer opened by its icon in the tool row (a double click), as the
// demo desk holds it; its X: item "Notizen" (a double click) leaves the
// text editor's start in ACTION.BAT for the start script and ends the
// desktop with exit code 0.
TEST_F(DesktopX11Test, DrawerAndActionItem) {
    const std::string out_file = dir_ / "qvedesk.txt";
    const char* const title = "^QVE - Kalmwerk - trov GmbH$";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(
        x11_start_program(x11_, run, {std::string(TROV_DATA_OUT) + "/../bin/qvedesk"}, out_file, title));
    X11Demo::Frame& f = run.f;
    auto press = [&](int x, int y, std::vector<std::string> then) {
        std::string said;
        EXPECT_EQ(x11_.act(f, title,
                           {"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y)},
                           &said),
                  0)
            << said;
        ASSERT_TRUE(x11_.settle(run.pid));
        EXPECT_EQ(x11_.act(f, title, then, &said), 0) << said;
    };
    const std::vector<std::string> twice = {"click", "--repeat", "2", "--delay", "80", "1"};
    // "Büro" occupied (on the start screen).
    press(528, 290, {"click", "1"});
    ASSERT_TRUE(file_state(desk(1) + "/LOCKFILE", true)) << read_file(out_file);
    for (const uint64_t t0 = plat_clock_ms(); plat_clock_ms() - t0 < uint64_t(k_x11_patience_ms);) {
        ASSERT_TRUE(x11_.settle(run.pid));
        f = x11_.frame(title);
        ASSERT_FALSE(f.id.empty());
        if (f.width != 850 || f.height != 638) break;
    }
    ASSERT_NE(f.width, 850);
    // The drawer icon: the second of the tool row (x 1024 - 75, y 157).
    press(1024 - 75 + 32, 157 + 32, twice);
    ASSERT_TRUE(x11_.settle(run.pid));
    ASSERT_TRUE(x11_.drawn(run.pid));
    ASSERT_TRUE(x11_.grab(f, dir_ / "drawer.png"));
    EXPECT_TRUE(
        png_equals_new_golden(dir_ / "drawer.png", std::string(TROV_TEST_SOURCE_DIR) +
                                                       "/fixtures/deskstart/drawer_x11.png"));
    // "Hardware" at (170, 40) of the drawer's surface, then the printer of
    // its sheet: the print manager's main sheet, left by "Ende mit
    // Speichern" (reached over its toolbar); then "Ende" of the hardware
    // sheet.
    press(2 + 170 + 32, 73 + 40 + 32, twice);
    ASSERT_TRUE(x11_.settle(run.pid));
    press(434, 261, {"click", "1"});
    const char* const druckhof = "^QVE - Druckhof";
    X11Demo::Frame d = x11_.frame(druckhof);
    ASSERT_FALSE(d.id.empty()) << read_file(out_file);
    std::string pid_text;
    ASSERT_EQ(x11_.tool({"xdotool", "getwindowpid", d.id}, &pid_text), 0);
    const int druckhof_pid = std::atoi(pid_text.c_str());
    ASSERT_GT(druckhof_pid, 0);
    ASSERT_TRUE(x11_.drawn(druckhof_pid));
    x11_.act(d, druckhof,
             {"mousemove", "--window", "WIN", "666", "8", "sleep", "0.3", "mousemove", "--window",
              "WIN", "666", "33", "sleep", "0.3", "click", "1"});
    EXPECT_TRUE(wait_until([&] { return kill(druckhof_pid, 0) != 0; }, k_x11_patience_ms)) << "Druckhof still runs";
    ASSERT_TRUE(x11_.settle(run.pid));
    press(527, 333, {"click", "1"});
    ASSERT_TRUE(x11_.settle(run.pid));
    // "Notizen" at (40, 260) of the drawer's surface.
    press(2 + 40 + 32, 73 + 260 + 32, twice);
    int code = -1;
    ASSERT_EQ(plat_proc_wait_ms(&run, k_x11_patience_ms, &code), 1) << read_file(out_file);
    EXPECT_EQ(code, 0) << read_file(out_file);
    // The installation's EXEC as the desktop saw it stands as <EXEC>.
    std::string exec;
    for (const std::string& e : env_)
        if (e.rfind("EXEC=", 0) == 0) exec = e.substr(5);
    std::string action = read_file(desk(1) + "/ACTION.BAT");
    if (!exec.empty())
        for (size_t at; (at = action.find(exec)) != std::string::npos;)
            action.replace(at, exec.size(), "<EXEC>");
    const std::string shown = dir_ / "ACTION.BAT";
    write_file(shown, action);
    EXPECT_TRUE(file_equals_golden(shown, "deskstart/ACTION.BAT"));
    // The drawer was written before the end.
    EXPECT_NE(read_file(desk(1) + "/RAM/DRAWER.DEF").find("NOTIZEN"), std::string::npos);
}

} // namespace
