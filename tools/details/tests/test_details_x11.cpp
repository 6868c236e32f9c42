// details once under a private Xvfb, started as the desktop starts it: in
// the project folder, with TROVOBJ naming the current-object file and the
// component key as its argument. With xdotool a user switches to the tree
// view, opens the group "Stahlbau" there, picks the type "Fußplatte", makes
// a position, switches to the list of all positions and ends the program;
// then the library, the settings (the view last chosen) and the history are
// checked.
#include "demo_run_util.h"
#include "golden_png.h"
#include "trov_test_dir.h"
#include "x11_demo_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_details_x11 {

namespace fs = std::filesystem;

class DetailsX11 : public DemoRunTest {
protected:
    // detailsinfo headless on the project folder; its output, with a last
    // line "exit N" when it did not end with 0.
    std::string details_info(const std::vector<std::string>& args, const std::vector<std::string>& extra) {
        std::vector<std::string> e = env;
        for (const std::string& v : extra)
            e.push_back(v);
        std::vector<std::string> argv = {std::string(TROV_BIN_DIR) + "/detailsinfo"};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out = dir + "/info.txt", project = dir + "/PROJEKT";
        fs::remove(out);
        PLAT_SPAWN_OPTS o;
        o.env = &e;
        o.cwd = project.c_str();
        o.output_file = out.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return "exit -100";
        int code = -1;
        if (plat_proc_wait_ms(&p, 30000, &code) != 1) plat_proc_terminate(&p, 200);
        return slurp(out) + (code == 0 ? "" : "\nexit " + std::to_string(code));
    }
};

TEST_F(DetailsX11, TreeViewTypeNewPositionAllPositionsEnd) {
    X11Demo x11;
    const std::string why_not = x11.start(env, dir);
    if (!why_not.empty()) GTEST_SKIP() << why_not;

    const std::string exec = dir + "/EXEC", project = dir + "/PROJEKT", temp = dir + "/temp";
    fs::copy(TROV_DEMO_EXEC_DIR, exec, fs::copy_options::recursive);
    fs::copy(TROV_GEN_EXEC_DIR, exec, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(project);
    const std::vector<std::string> common = {"EXEC=" + exec, "DATA=" + std::string(TROV_DATA_DIR), "HOME=" + dir,
                                             "TROVCLOCK=1780000000"};
    // Two positions from before.
    for (const std::vector<std::string>& a :
         {std::vector<std::string>{"add", "DETL", "1", "Stirnplatte Achse A", "20", "1"},
          std::vector<std::string>{"add", "DETL", "2", "Fussplatte Achse B", "20", "3"}}) {
        const std::string said = details_info(a, common);
        ASSERT_EQ(said.find("exit"), std::string::npos) << said;
    }
    // The current-object file as the desktop writes it for the component.
    const std::string curob = temp + "/#CUR0000.OBJ";
    trov_write_file(curob, "Projekt\nAnschl\x81sse Halle\nDetailnachweise\nVSTAHL\n89\n7\n1.0\nDETL\n");

    std::vector<std::string> xenv = x11.xenv;
    for (const char* name : {"HOME=", "DATA=", "EXEC=", "TROVOBJ=", "TROVCLOCK="})
        std::erase_if(xenv, [name](const std::string& v) { return v.rfind(name, 0) == 0; });
    for (const std::string& v : common)
        xenv.push_back(v);
    xenv.push_back("TROVOBJ=" + curob);
    const std::string out_file = dir + "/details.txt";
    PLAT_SPAWN_OPTS o;
    o.env = &xenv;
    o.cwd = project.c_str();
    o.output_file = out_file.c_str();
    o.stop_pipe = false;
    PLAT_PROC run;
    ASSERT_EQ(plat_spawn({std::string(TROV_BIN_DIR) + "/details", "DETL"}, &o, &run), 0);
    struct Ender {
        PLAT_PROC* p;
        ~Ender() {
            if (p->pid > 0 && !p->ended) plat_proc_terminate(p, 200);
        }
    } ender{&run};

    const char* const title = "sse Halle";
    X11Demo::Frame f = x11.frame(title);
    ASSERT_FALSE(f.id.empty()) << slurp(out_file);
    ASSERT_TRUE(x11.settle(run.pid));
    auto step = [&](const std::vector<std::string>& args) {
        std::string said;
        std::vector<std::string> a = args;
        EXPECT_EQ(x11.act(f, title, a, &said), 0) << said;
        ASSERT_TRUE(x11.settle(run.pid));
    };
    auto click = [&](int x, int y) {
        step({"mousemove", "--window", "WIN", std::to_string(x - 1), std::to_string(y - 1)});
        step({"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y), "click", "1"});
    };
    click(420, 23);  // the view choice
    click(405, 57);  // "Baumansicht"
    click(33, 101);  // the group "Stahlbau" opened in the tree
    click(92, 135);  // its type "Fußplatte"
    click(24, 20);   // "Position erzeugen"
    click(490, 378); // the number field, emptied and filled
    step({"key", "End"});
    for (int i = 0; i < 6; ++i)
        step({"key", "BackSpace"});
    step({"type", "12"});
    step({"key", "Return"});
    click(718, 450); // OK
    click(420, 23);  // the view choice
    click(405, 70);  // "alle Positionen"
    step({"mousemove", "--window", "WIN", "600", "600"});
    ASSERT_TRUE(x11.drawn(run.pid));
    ASSERT_TRUE(x11.grab(f, dir + "/x11.png"));
    EXPECT_TRUE(png_equals_new_golden(dir + "/x11.png", std::string(TROV_DETAILS_FIXTURES) + "/x11_all_positions.png"));

    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&run, f, title, "1004", "20", &code)) << slurp(out_file);
    EXPECT_EQ(code, 0);
    const std::string list = details_info({"list", "DETL"}, common);
    EXPECT_NE(list.find("serial 3 pair (20,3) number \"12   \" name \"Fu\xE1platte"), std::string::npos) << list;
    EXPECT_NE(list.find("3 Positionen"), std::string::npos) << list;
    int symbol = 0, key = 0, direction = 0, view = 0;
    EXPECT_EQ(std::sscanf(slurp(project + "/DETLprop.def").c_str(), "%d%d%d%d", &symbol, &key, &direction, &view), 4);
    EXPECT_EQ(view, 3);
    const std::string history = slurp(project + "/DETL.HIS");
    EXPECT_NE(history.find("Bearbeitung begonnen."), std::string::npos) << history;
    EXPECT_NE(history.find("Bearbeitung beendet. Bilanz: 3 Positionen"), std::string::npos) << history;
    EXPECT_FALSE(fs::exists(project + "/DETL#OLD"));
    EXPECT_FALSE(fs::exists(project + "/DETL#TMP"));
}

} // namespace test_details_x11
