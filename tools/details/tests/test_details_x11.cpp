// details once under a private Xvfb, started as the desktop starts it: in
// the project folder, with TROVOBJ naming the current-object file and the
// component key as its argument. With xdotool a user switches to the tree
// view, opens the group "Stahlbau" there, picks the type "Fußplatte", makes
// a position, switches to the list of all positions and ends the program;
// then the library, the settings (the view last chosen) and the history are
// checked.
#include "details_x11_util.h"
#include "golden_png.h"
#include "trov_test_dir.h"
#include "x11_demo_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_details_x11 {

namespace fs = std::filesystem;

class DetailsX11 : public details_x11_test::DetailsX11Run {};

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
        const std::string said = tool_output(std::string(TROV_BIN_DIR) + "/detailsinfo", a, common);
        ASSERT_EQ(said.find("exit"), std::string::npos) << said;
    }
    // The current-object file as the desktop writes it for the component.
    const std::string curob = temp + "/#CUR0000.OBJ";
    trov_write_file(curob, "Projekt\nAnschl\x81sse Halle\nDetailnachweise\nVSTAHL\n89\n7\n1.0\nDETL\n");

    X11Program run;
    ASSERT_NO_FATAL_FAILURE(start_details(x11, run, common, curob));
    const char* const title = details_x11_test::DETAILS_TITLE;
    const std::string& out_file = out_file_;
    X11Demo::Frame& f = run.f;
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
    click(33, 96);   // the group "Stahlbau" opened in the tree
    click(92, 128);  // its type "Fußplatte"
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
    const std::string list = tool_output(std::string(TROV_BIN_DIR) + "/detailsinfo", {"list", "DETL"}, common);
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
