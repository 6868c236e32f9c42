// The fixture of the desktop's end-to-end runs: a make_demo installation
// in a private folder, the system started as scripts/run starts it under a
// private Xvfb, and the pointer and keys of a person (each step once the
// desktop has taken the one before). Each run file adds its own TEST_Fs.
#pragma once

#include "demo_env_util.h"
#include "desk_test_util.h"

#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/clock.h"
#include "plat/env.h"
#include "plat/png.h"
#include "qvereg.h"

#include <cstdio>
#include <csignal>
#include <list>
#include <map>

#include <dirent.h>
#include <unistd.h>

namespace deskchain_x11_test {

namespace fs = std::filesystem;

const char* const TITLE = "^QVE - Kalmwerk - trov GmbH$";

// Waits (at most the patience of the window tests: a busy machine may
// take long, a lost click never comes) until the condition holds.
template <class Condition>
inline bool chain_until(Condition holds) {
    const uint64_t t0 = plat_clock_ms();
    while (!holds())
        if (plat_clock_ms() - t0 > uint64_t(k_x11_patience_ms)) return false;
        else plat_sleep_ms(50);
    return true;
}

// Waits until the file exists.
inline bool chain_file_appears(const std::string& file) {
    return chain_until([&] { return fs::exists(file); });
}

// Waits until the text is in the file.
inline bool chain_text_appears(const std::string& file, const std::string& text) {
    return chain_until([&] { return read_file(file).find(text) != std::string::npos; });
}

// The middle of a project folder's symbol from its line in #DESKTOP (the
// desk area's corner at 2, 73); (0, 0) when it is not listed.
inline std::pair<int, int> chain_folder_centre(const std::string& folder, const std::string& display) {
    const std::string index = read_file(folder + "/#DESKTOP");
    const size_t at = index.find(display);
    if (at == std::string::npos) return {0, 0};
    const size_t start = index.rfind('\n', at) == std::string::npos ? 0 : index.rfind('\n', at) + 1;
    int kind, sub, x, y;
    unsigned a, b, c;
    long id;
    if (std::sscanf(index.c_str() + start, "%d %d %x %x %x %d %d %ld", &kind, &sub, &a, &b, &c, &x, &y, &id) != 8)
        return {0, 0};
    return {2 + x + 22, 73 + y + 32};
}

// The middle of a component's symbol (64 x 64) from its line in #DESKTOP;
// (0, 0) when it is not listed. A folder without #LAYOUT is read with its
// positions scaled by 1.25.
inline std::pair<int, int> chain_component_centre(const std::string& folder, const std::string& name) {
    const std::string index = read_file(folder + "/#DESKTOP");
    const size_t at = index.find(" " + name + " ");
    if (at == std::string::npos) return {0, 0};
    const size_t start = index.rfind('\n', at) == std::string::npos ? 0 : index.rfind('\n', at) + 1;
    int kind, sub, x, y;
    unsigned a, b, c;
    if (std::sscanf(index.c_str() + start, "%d %d %x %x %x %d %d", &kind, &sub, &a, &b, &c, &x, &y) != 7) return {0, 0};
    const double scale = fs::exists(folder + "/#LAYOUT") ? 1.0 : 1.25;
    return {2 + int(x * scale) + 32, 73 + int(y * scale) + 32};
}
// The component `key` listed in the folder's index as one of the class
// `sub`, dropped at (x, y) of the frame, named `display` (code page 850);
// its own .QVE holds the same line.
inline void chain_expect_component_line(const std::string& folder, const std::string& key, int sub, int x, int y,
                                        const std::string& display) {
    const std::string line = desk_index_line(folder, key);
    int kind = 0, line_sub = 0, line_x = 0, line_y = 0;
    ASSERT_TRUE(desk_index_fields(line, &kind, &line_sub, &line_x, &line_y)) << read_file(folder + "/#DESKTOP");
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(line_sub, sub);
    EXPECT_EQ(line_x, x - 2);
    EXPECT_EQ(line_y, y - 73);
    EXPECT_NE(line.find("\xAE" + display + "\xAF"), std::string::npos) << line;
    EXPECT_EQ(read_file(folder + "/" + key + ".QVE"), line + "\n");
}


// The processes of this machine whose process group is `group`, or whose
// environment or command line names `mark` (a run's installation folder:
// trovsh leads a group of its own, and so do the programs it starts); never
// this test's own process.
inline std::vector<pid_t> chain_run_processes(pid_t group, const std::string& mark) {
    // A process may end while its files are read ("No such process"): what
    // was read counts, and nothing throws.
    const auto read_file = [](const std::string& path) {
        std::string bytes;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
            std::fclose(f);
        }
        return bytes;
    };
    std::vector<pid_t> found;
    DIR* d = opendir("/proc");
    if (!d) return found;
    while (const dirent* e = readdir(d)) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0 || pid == getpid()) continue;
        const std::string base = "/proc/" + std::string(e->d_name);
        bool ours = false;
        // The group is the fifth field of stat, after the name in brackets.
        const std::string stat = read_file(base + "/stat");
        const size_t close = stat.rfind(')');
        int pgrp = 0;
        char state = 0;
        int ppid = 0;
        if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &ppid, &pgrp) == 3)
            ours = group > 0 && pgrp == group && state != 'Z';
        if (!ours && !mark.empty() && state != 'Z')
            ours = read_file(base + "/environ").find(mark) != std::string::npos ||
                   read_file(base + "/cmdline").find(mark) != std::string::npos;
        if (ours) found.push_back(pid);
    }
    closedir(d);
    return found;
}

class DeskChainX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        demo_ = dir_ / "demo";
        ASSERT_EQ(run_make_demo(TROV_MAKE_DEMO, demo_, std::string(TROV_DATA_OUT) + "/../bin", TROV_DATA_OUT,
                                dir_ / "make_demo.txt"),
                  "");
        top_ = demo_ + "/TROV";
        // The patch question has been answered on this workstation.
        std::string reg;
        for (const std::string& e : demo_env_exports(demo_))
            if (e.rfind("TROVREGISTRY=", 0) == 0) reg = e.substr(13);
        ASSERT_FALSE(reg.empty());
        had_reg_ = plat_env_get("TROVREGISTRY", old_reg_);
        plat_env_set("TROVREGISTRY", reg.c_str());
        ASSERT_EQ(QVESetUserString("NachzugAutoMode", "-1"), 1);
        // The script sets the installation's variables itself.
        for (const std::string& e : plat_env_native()) {
            const std::string name = e.substr(0, e.find('='));
            if (name.rfind("TROV", 0) == 0 || name == "DISPLAY" || name == "EXEC" || name == "DATA" ||
                name == "TEMP" || name == "DRAW" || name == "TMPNR" || name == "NAME" || name == "DRAM" ||
                name == "ROOT" || name == "WORK" || name == "RESTART" || name == "ZEDAZUR")
                continue;
            env_.push_back(e);
        }
        add_test_class();
        const std::string why_not = x11_.start(env_, dir_.path());
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
    void TearDown() override {
        end_runs();
        plat_env_set("TROVREGISTRY", had_reg_ ? old_reg_.c_str() : nullptr);
    }

    // The system started as scripts/run starts it, its output into
    // out_file. The script leads a process group of its own: trovsh, the
    // desktop and what they start are in it, so that the test's end can
    // end all of them, not only the script.
    // The handle stays the fixture's until the test has ended.
    PLAT_PROC& start_system(const std::string& out_file) {
        PLAT_SPAWN_OPTS o;
        o.env = &x11_.xenv;
        o.output_file = out_file.c_str();
        o.stop_pipe = false;
        o.new_group = true;
        PLAT_PROC& run = runs_.emplace_back();
        EXPECT_EQ(plat_spawn({"/bin/bash", TROV_RUN_SYSTEM, demo_}, &o, &run), 0);
        if (run.pid > 0) groups_.push_back(run.pid);
        return run;
    }
    // Every process of the runs ended: the script (when it still runs),
    // then whatever of its group or of the installation is left. None may
    // survive the test.
    void end_runs() {
        for (PLAT_PROC& run : runs_)
            if (run.pid > 0 && !run.ended) plat_proc_terminate(&run, 200);
        const std::string mark = demo_ + "/TROV";
        std::vector<pid_t> left;
        for (const pid_t group : groups_) {
            const uint64_t t0 = plat_clock_ms();
            for (;;) {
                left = chain_run_processes(group, mark);
                if (left.empty() || plat_clock_ms() - t0 > 10000) break;
                for (const pid_t p : left) kill(p, plat_clock_ms() - t0 < 300 ? SIGTERM : SIGKILL);
                plat_sleep_ms(50);
            }
            EXPECT_TRUE(left.empty()) << left.size() << " processes of the run survive it";
        }
        groups_.clear();
    }
    // The system started into run.txt of the test's folder, "Büro"
    // occupied; end_system() ends it as a user does: "Ende" once more for
    // each of `depth` open project folders or an open drawer, then "Ende"
    // and " ja ", and it ends with 0.
    void start_system() {
        out_file_ = dir_ / "run.txt";
        run_ = &start_system(out_file_);
        ASSERT_GT(run_->pid, 0);
        ASSERT_TRUE(find_desktop()) << read_file(out_file_) << read_file(top_ + "/TEMP/trovsh.log");
        occupy();
    }
    void end_system(int depth = 0) {
        for (int i = 0; i <= depth; ++i) click(516, 22);
        click(565, 425);
        int code = -1;
        ASSERT_EQ(plat_proc_wait_ms(run_, 60000, &code), 1) << read_file(out_file_);
        EXPECT_EQ(code, 0) << read_file(out_file_);
    }
    PLAT_PROC* run_ = nullptr;
    std::string out_file_;

    // A program class of the tests (990, its program the stand-in that
    // leaves a history line) and a component of it on the desk "Büro",
    // with the messages of an earlier run.
    void add_test_class() {
        const std::string exec = top_ + "/WIN/EXEC";
        write_file(exec + "/PRUEFUNG/APP0990.DEF",
                   cp850("#NAME\n«Prüfklasse»\n#GROUP\n9 «Prüfung» 90\n«Klasse der Prüfläufe»\n#OSTEST\n1f\n"
                         "#SERVICE\n«Prüfbauteil»\n«STUETZE.MSK»\n«*»\n«Prüfling»\n1\nDEF «Eingabedaten» { *.DEF }\n"
                         "{ 2\n  C X «Rechnen» «PR_CALC» «pruefrun» «0» -\n"
                         "  I X «Fehlermeldungen» «PR_ERR» «_SHOW_ERROR_FILE» «0» -\n}\n"
                         "#DEFAULTSERVICE\nC «pruefrun» «0»\n"));
        fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/component_standin", exec + "/pruefrun");
        const std::string root = top_ + "/USER.1/ROOT";
        std::string index = read_file(root + "/#DESKTOP");
        index += cp850("1 990 0000 0000 0002 460 180 77 PRFA «Prüfling»\n");
        write_file(root + "/#DESKTOP", index);
        write_file(root + "/PRFA.ERF", cp850("#RD\n Meldungen des Prüflaufs\n  1  Auflager A: Pressung überschritten\n"
                                             "  2  Warnung: Durchbiegung l/280\n"));
        standin_log_ = dir_ / "pruefrun.txt";
        env_.push_back("STANDIN_LOG=" + standin_log_);
        env_.push_back("STANDIN_RTI=HIST " + cp850("Prüflauf beendet"));
    }

    // The desktop's frame and process, looked up again after a restart.
    bool find_desktop() {
        f_ = x11_.frame(TITLE);
        if (f_.id.empty()) return false;
        std::string pid_text;
        if (x11_.tool({"xdotool", "getwindowpid", f_.id}, &pid_text) != 0) return false;
        pid_ = std::atoi(pid_text.c_str());
        return pid_ > 0;
    }
    // The pointer brought to (x, y), then once at rest what follows.
    void press(int x, int y, const std::vector<std::string>& then) {
        std::string said;
        EXPECT_EQ(x11_.act(f_, TITLE, {"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y)}, &said),
                  0)
            << said;
        ASSERT_TRUE(x11_.settle(pid_));
        EXPECT_EQ(x11_.act(f_, TITLE, then, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
    }
    void click(int x, int y) { press(x, y, {"click", "1"}); }
    // "Büro" occupied in the choice on the start screen (its occupy
    // button, clicked once).
    void occupy() {
        ASSERT_TRUE(x11_.settle(pid_));
        click(528, 290);
        ASSERT_TRUE(chain_file_appears(top_ + "/USER.1/LOCKFILE")) << "the occupy button did not take the click";
        // The start screen closed: the frame has its own size again (the
        // start's last steps and the cloud take a while after the desk is
        // occupied).
        const uint64_t t0 = plat_clock_ms();
        do {
            ASSERT_TRUE(x11_.settle(pid_));
            ASSERT_TRUE(find_desktop());
        } while (f_.width == 850 && f_.height == 638 && plat_clock_ms() - t0 < 60000);
        ASSERT_NE(f_.width, 850);
        ASSERT_TRUE(x11_.settle(pid_));
    }
    // The frame as the picture's golden shows it (no failure when not).
    bool chain_picture_equal(const std::string& name) {
        press(700, 600, {"mousemove_relative", "1", "1"});
        if (!x11_.drawn(pid_) || !x11_.grab(f_, dir_ / name)) return false;
        const std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskchain/" + name;
        return fs::exists(golden) && png_equals_golden(dir_ / name, golden);
    }
    void picture(const std::string& name) {
        press(700, 600, {"mousemove_relative", "1", "1"});
        ASSERT_TRUE(x11_.drawn(pid_));
        ASSERT_TRUE(x11_.grab(f_, dir_ / name));
        EXPECT_TRUE(png_equals_new_golden(dir_ / name,
                                          std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskchain/" + name));
    }

    // The screen's pixel at (x, y) of the frame (0xRRGGBB as the picture
    // holds it); -1 when it cannot be grabbed.
    long long chain_pixel(int x, int y) {
        const std::vector<uint32_t> px = chain_pixels(x, y, x, y);
        return px.empty() ? -1 : px[0];
    }
    // The screen's pixels (0xRRGGBB) of the rectangle (x0, y0)-(x1, y1),
    // row by row, the pointer left where it is; empty when the frame
    // cannot be grabbed.
    std::vector<uint32_t> chain_pixels(int x0, int y0, int x1, int y1) {
        const std::string shot = dir_ / "pixels.png";
        std::vector<uint32_t> px, out;
        int w = 0, h = 0;
        if (!x11_.drawn(pid_) || !x11_.grab(f_, shot) || plat_png_read(shot.c_str(), px, &w, &h) != 0) return out;
        for (int y = y0; y <= y1 && y < h; ++y)
            for (int x = x0; x <= x1 && x < w; ++x) out.push_back(px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF);
        return out;
    }
    // The golden picture `name` of these runs.
    static std::string golden(const std::string& name) {
        return std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskchain/" + name;
    }
    // The screen grabbed (once the desktop has drawn, unless not at_rest),
    // its part (x0, y0)-(x1, y1) in the file `name` of the test's folder;
    // false when it could not be grabbed.
    bool grab_part(const std::string& name, int x0, int y0, int x1, int y1, bool at_rest = true) {
        const std::string whole = dir_ / ("whole_" + name);
        if ((at_rest && !x11_.drawn(pid_)) || !x11_.grab(f_, whole)) return false;
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (plat_png_read(whole.c_str(), px, &w, &h) != 0 || x1 >= w || y1 >= h) return false;
        std::vector<uint32_t> cut;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cut.push_back(px[size_t(y) * size_t(w) + size_t(x)]);
        const std::string file = dir_ / name;
        return plat_png_write(file.c_str(), cut.data(), x1 - x0 + 1, y1 - y0 + 1, x1 - x0 + 1) == 0;
    }
    // The part (x0, y0)-(x1, y1) of the screen as its golden `name` shows
    // it, the pointer left where it is (a menu shown at a press stays).
    void part_picture(const std::string& name, int x0, int y0, int x1, int y1) {
        ASSERT_TRUE(grab_part(name, x0, y0, x1, y1));
        EXPECT_TRUE(png_equals_new_golden(dir_ / name, golden(name)));
    }
    // "Sicherungen laden" open: the medium "Sicherungspfade" and its "ok",
    // the newest backup (first in the list) of the sheet "Bauteilauswahl
    // Sicherungen", "ausgewähltes Bauteil laden" with its categories
    // confirmed; the component exists: "Restaurieren / Überschreiben",
    // confirmed.
    void load_first_backup_over_the_component() {
        click(264, 66);
        click(620, 328);
        click(261, 317);
        click(667, 242);
        click(463, 336);
        click(243, 317);
        click(697, 508);
    }
    // After a drawer batch the start script has started the desktop again
    // (a process other than `first`) with the drawer open at once: "Büro"
    // occupied again, (700, 600) in the drawer's colour.
    void back_with_the_drawer_open(int first, long long drawer_colour) {
        const std::string log = top_ + "/TEMP/trovsh.log";
        ASSERT_TRUE(chain_text_appears(log, "QVE-Start: Neustart RESTART=1 DRAW=ON")) << read_file(log);
        ASSERT_TRUE(find_desktop()) << read_file(out_file_) << read_file(log);
        EXPECT_NE(pid_, first);
        occupy();
        EXPECT_EQ(chain_pixel(700, 600), drawer_colour) << "the drawer is not open";
    }
    // A double click at (x, y), the pointer at rest there first.
    void double_click(int x, int y) { press(x, y, {"click", "--repeat", "2", "--delay", "80", "1"}); }
    // Keys (or other steps) to the desktop, the pointer where it is.
    void keys(const std::vector<std::string>& then) {
        std::string said;
        EXPECT_EQ(x11_.act(f_, TITLE, then, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
    }
    void key(const std::string& name) { keys({"key", name}); }
    // The window of another program, named by the pattern: its frame and
    // process (0 when it did not come up).
    int other_program(const std::string& pattern, X11Demo::Frame& w) {
        w = x11_.frame(pattern);
        if (w.id.empty()) return 0;
        std::string pid_text;
        if (x11_.tool({"xdotool", "getwindowpid", w.id}, &pid_text) != 0) return 0;
        return std::atoi(pid_text.c_str());
    }
    // Waits (at most limit_ms) until the process has ended.
    static bool chain_process_ended(int pid, uint64_t limit_ms = 60000) {
        const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
        const uint64_t t0 = plat_clock_ms();
        while (fs::exists(stat) && read_file(stat).find(") Z ") == std::string::npos)
            if (plat_clock_ms() - t0 > limit_ms) return false;
            else plat_sleep_ms(100);
        return true;
    }
    // A drag with the left button as a hand does it: pressed at the first
    // point, moved through the others, let go at the last; each step once
    // the desktop has taken the one before.
    void chain_drag(const std::vector<std::pair<int, int>>& points) {
        std::string said;
        EXPECT_EQ(x11_.act(f_, TITLE,
                           {"mousemove", "--window", "WIN", std::to_string(points[0].first),
                            std::to_string(points[0].second)},
                           &said),
                  0)
            << said;
        ASSERT_TRUE(x11_.settle(pid_));
        EXPECT_EQ(x11_.act(f_, TITLE, {"mousedown", "1"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
        for (size_t i = 1; i < points.size(); ++i) {
            EXPECT_EQ(x11_.act(f_, TITLE,
                               {"mousemove", "--window", "WIN", std::to_string(points[i].first),
                                std::to_string(points[i].second)},
                               &said),
                      0)
                << said;
            ASSERT_TRUE(x11_.settle(pid_));
        }
        EXPECT_EQ(x11_.act(f_, TITLE, {"mouseup", "1"}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
    }
    // The drawer opened with a double click on "Schublade", waited for
    // until it stands open: it flies in from the symbol in steps, and
    // between its steps the desktop is at rest, so rest alone does not say
    // that it is there. The point (x, y) is free desk before and drawer
    // after.
    void open_drawer(int x = 700, int y = 600) {
        const long long desk = chain_pixel(x, y);
        ASSERT_GE(desk, 0);
        double_click(981, 190);
        const uint64_t t0 = plat_clock_ms();
        while (chain_pixel(x, y) == desk) {
            ASSERT_LT(plat_clock_ms() - t0, uint64_t(k_x11_patience_ms)) << "the drawer did not open";
            plat_sleep_ms(100);
        }
        ASSERT_TRUE(x11_.settle(pid_));
    }
    // The picture with the pointer at rest at (x, y).
    void picture_at(const std::string& name, int x, int y) {
        press(x, y, {"mousemove_relative", "1", "1"});
        ASSERT_TRUE(x11_.drawn(pid_));
        ASSERT_TRUE(x11_.grab(f_, dir_ / name));
        EXPECT_TRUE(png_equals_new_golden(dir_ / name,
                                          std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/deskchain/" + name));
    }

    TempDir dir_{"deskchain"};
    std::string demo_, top_, old_reg_, standin_log_;
    bool had_reg_ = false;
    std::vector<std::string> env_;
    X11Demo x11_;
    X11Demo::Frame f_;
    int pid_ = 0;
    std::list<PLAT_PROC> runs_;
    std::vector<pid_t> groups_;
};

} // namespace deskchain_x11_test

namespace deskchain_x11_test {

// The file dialog a desktop operation opens (its own program, the title
// begins with "Dateiname"): the pointer on it, the path typed over what its
// name field holds, Return.
inline void chain_choose_in_file_dialog(X11Demo& x11, int desk_pid, const std::string& path) {
    X11Demo::Frame d = x11.frame("^Dateiname");
    ASSERT_FALSE(d.id.empty()) << "no file dialog";
    std::string said;
    EXPECT_EQ(x11.act(d, "^Dateiname",
                      {"mousemove", "--window", "WIN", std::to_string(d.width / 2), std::to_string(d.height / 2)}, &said),
              0)
        << said;
    ASSERT_TRUE(x11.settle_tree(desk_pid));
    EXPECT_EQ(x11.act(d, "^Dateiname", {"key", "ctrl+a"}, &said), 0) << said;
    EXPECT_EQ(x11.act(d, "^Dateiname", {"type", "--delay", "20", path}, &said), 0) << said;
    ASSERT_TRUE(x11.settle_tree(desk_pid));
    EXPECT_EQ(x11.act(d, "^Dateiname", {"key", "Return"}, &said), 0) << said;
    ASSERT_TRUE(x11.settle_tree(desk_pid));
}

} // namespace deskchain_x11_test
