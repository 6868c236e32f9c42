// Annexpult under Xvfb on a copy of the demo installation, as a user works
// it: started with "Deutschland", the document copied (its name sheet
// cancelled), the copy renamed by a double click and a typed name, a new
// alpha_cc typed on the tab EC2, saved and closed with action 10. The desk's files then hold the copy.
#include "demo_x11_test.h"
#include "tool_run_util.h"
#include "golden_png.h"
#include "x11_demo_util.h"

#include "trov_test_dir.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace test_annexpult_x11 {

const char* const TITLE = "^Eurocode und die nationalen Anwendungsdokumente$";

// In the copy's open name sheet (in the middle of the frame f): the name
// "Nordsee" typed into its field, Return, then its tick; on the tab EC2 a
// new alpha_cc 0.9 typed and Return (the next field is edited).
std::vector<XStep> name_nordsee_and_alpha_cc(const X11Demo::Frame& f) {
    const int x0 = f.width / 2 - 125, y0 = f.height / 2 - 85, x1 = x0 + 249, y1 = y0 + 169;
    auto at = [](int v) { return std::to_string(v); };
    return {
        {"", x_at(at(x0 + 43).c_str(), at(y0 + 109).c_str(), {}), 300},
        {"", {"click", "1"}, 500},
        {"", {"type", "--delay", "60", "Nordsee"}, 500},
        {"", {"key", "Return"}, 400},
        {"", x_at(at(x1 - 24).c_str(), at(y1 - 18).c_str(), {}), 300},
        {"", {"click", "1"}, 600},
        {"", x_at("343", "76", {}), 300},
        {"", {"click", "1"}, 600},
        {"", x_at("392", "396", {}), 300},
        {"", {"click", "1"}, 500},
        {"", {"type", "--delay", "60", "0.9"}, 500},
        {"", {"key", "Return"}, 400},
    };
}

class AnnexX11 : public DemoX11Test {
  protected:
    AnnexX11() : DemoX11Test("annexx11") {}
    void SetUp() override {
        DemoX11Test::SetUp();
        if (HasFatalFailure()) return;
        dram = demo.value("DRAM");
        ASSERT_FALSE(dram.empty());
    }
    std::string dram;
};

TEST_F(AnnexX11, CopyRenameAndSaveOnTheDemoDesk) {
    const std::string out_file = dir / "annexpult.txt";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(
        x11_start_program(x11, run, {std::string(TROV_BIN_DIR) + "/Annexpult", "Deutschland"}, out_file, TITLE));
    X11Demo::Frame& f = run.f;
    ASSERT_TRUE(x11.grab(f, dir / "main.png"));
    EXPECT_TRUE(png_equals_new_golden(dir / "main.png", std::string(TROV_TEST_SOURCE_DIR) +
                                                            "/fixtures/annex_x11_main.png"));

    // The name sheet sits in the middle of the frame.
    const int x0 = f.width / 2 - 125, y1 = f.height / 2 - 85 + 169;
    std::vector<XStep> steps = {
        // Copy: the copy's name sheet comes up at once; cancelled.
        {"", x_at("78", "28", {}), 300},
        {"", {"click", "1"}, 600},
        {"", x_at(std::to_string(x0 + 22).c_str(), std::to_string(y1 - 18).c_str(), {}), 300},
        {"", {"click", "1"}, 600},
        // The copy (third row) renamed by a double click.
        {"", x_at("108", "126", {}), 300},
        {"", {"click", "--repeat", "2", "--delay", "80", "1"}, 800},
    };
    // Its name, and a new alpha_cc on the tab EC2, whose edit moved on to
    // the next field, left by a second click on the tab.
    const std::vector<XStep> naming = name_nordsee_and_alpha_cc(f);
    steps.insert(steps.end(), naming.begin(), naming.end());
    steps.insert(steps.end(), {{"", x_at("343", "76", {}), 300},
                               {"", {"click", "1"}, 600},
                               {"", x_at("528", "29", {}), 300}});
    ASSERT_TRUE(x11_do_steps(x11, run.pid, f, TITLE, steps));
    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&run, f, TITLE, "528", "29", &code)) << trov_read_file(out_file);
    EXPECT_EQ(code, 0);

    // The desk's files: the copy as user document 1, its tables by name.
    ToolRunInput in;
    in.env = &env;
    ToolRun dump = run_tool(dir, "nadtool", {"dump", dram + "/NADS/1.NAD"}, in);
    EXPECT_EQ(dump.code, 0) << dump.err;
    // The copy of "Deutschland" takes the flag code 0.
    EXPECT_EQ(dump.out.rfind("name = Nordsee\nnational_code = 0\n", 0), 0u)
        << dump.out.substr(0, 300);
    EXPECT_NE(dump.out.find("EC2.alpha_cc = 0.9\n"), std::string::npos);
    EXPECT_NE(trov_read_file(dram + "/BRAX-NADs.def").find("#NAD\nNordsee\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dram + "/NADS/2.NAD"));
}

// A name typed and ended with Return, then one click on a button, as a
// person does it (the pointer led onto the button and at rest there): the
// name sheet's tick takes the name, and after a value typed on the tab EC2
// and Return, one click on "aktuellen Datenzustand sichern" saves. Nothing
// is clicked twice.
TEST_F(AnnexX11, OneClickAfterReturnIsTheButtonsClick) {
    const std::string out_file = dir / "annexpult.txt";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(
        x11_start_program(x11, run, {std::string(TROV_BIN_DIR) + "/Annexpult", "Deutschland"}, out_file, TITLE));
    X11Demo::Frame& f = run.f;
    // Copy: the copy's name sheet comes up at once; named, and a new
    // alpha_cc on the tab EC2.
    std::vector<XStep> naming = {{"", x_at("78", "28", {}), 300}, {"", {"click", "1"}, 600}};
    const std::vector<XStep> named = name_nordsee_and_alpha_cc(f);
    naming.insert(naming.end(), named.begin(), named.end());
    // Onto "aktuellen Datenzustand sichern", at rest, one click.
    naming.insert(naming.end(), {{"", x_at("257", "30", {}), 300}, {"", {"click", "1"}, 600}});
    ASSERT_TRUE(x11_do_steps(x11, run.pid, f, TITLE, naming));
    // Saved by that click, with the editor still open.
    EXPECT_FALSE(run.ended);
    ToolRunInput in;
    in.env = &env;
    ToolRun dump = run_tool(dir, "nadtool", {"dump", dram + "/NADS/1.NAD"}, in);
    EXPECT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(dump.out.rfind("name = Nordsee\n", 0), 0u) << dump.out.substr(0, 300);
    EXPECT_NE(dump.out.find("EC2.alpha_cc = 0.9\n"), std::string::npos);
}

// The pointer rests on a check box of the tab EC1, but the program believes
// it on the toolbar: after the notice of "ausgewähltes Dokument löschen"
// (opened from the toolbar) was closed with Return, the program put its
// pointer back onto the delete button, and the window system did not
// follow (the frame had not the focus). One click where the pointer rests,
// on a busy machine (the program reads the press when the release has come
// too): the check box is ticked and the rules of "Höhensprung" are shown.
TEST_F(AnnexX11, AClickWhereThePointerRestsIsTakenThoughTheProgramBelievesItElsewhere) {
    const std::string out_file = dir / "annexpult.txt";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(
        x11_start_program(x11, run, {std::string(TROV_BIN_DIR) + "/Annexpult", "Deutschland"}, out_file, TITLE));
    X11Demo::Frame& f = run.f;
    // The tab EC1; then the focus goes to the screen's root window.
    ASSERT_TRUE(x11_do_steps(x11, run.pid, f, TITLE, {{"", x_at("297", "72", {}), 300}, {"", {"click", "1"}, 600}}));
    std::string root;
    ASSERT_EQ(x11.tool({"xdotool", "search", "--maxdepth", "0", "--name", ""}, &root), 0);
    root = root.substr(0, root.find('\n'));
    ASSERT_EQ(x11.tool({"xdotool", "windowfocus", "--sync", root}), 0) << root;
    const std::vector<XStep> notice = {
        // "ausgewähltes Dokument löschen": the preset document is kept, a
        // notice says so.
        {"", x_at("358", "30", {}), 300},
        {"", {"click", "1"}, 600},
        // The pointer led onto the check box "Höhensprung", the notice
        // closed with Return.
        {"", x_at("300", "454", {}), 300},
        {"", {"key", "Return"}, 600},
    };
    ASSERT_TRUE(x11_do_steps(x11, run.pid, f, TITLE, notice));
    ASSERT_TRUE(x11.settle(run.pid));
    ASSERT_EQ(kill(run.pid, SIGSTOP), 0);
    const int clicked = x11.tool({"xdotool", "click", "1"});
    kill(run.pid, SIGCONT);
    ASSERT_EQ(clicked, 0);
    ASSERT_TRUE(x11.settle(run.pid));
    ASSERT_TRUE(x11.drawn(run.pid));
    EXPECT_FALSE(run.ended);
    X11Demo::Frame row = f;
    row.x = f.x + 240, row.y = f.y + 443, row.width = 440, row.height = 80;
    ASSERT_TRUE(x11.grab(row, dir / "ticked.png"));
    EXPECT_TRUE(png_equals_new_golden(dir / "ticked.png", std::string(TROV_TEST_SOURCE_DIR) +
                                                              "/fixtures/annex_x11_ticked.png"));
}

// With "AutoMouseMoveMode" 0 the programs leave the pointer where it is:
// the frame opens under the pointer resting on "Kopie des ausgewählten
// Dokumentes", and one click there, without a move, copies; the name
// sheet's tick takes the copy's name and a click on "aktuellen
// Datenzustand sichern" saves it.
TEST_F(AnnexX11, AFrameOpenedUnderTheRestingPointerTakesItsClick) {
    ToolRunInput in;
    in.env = &env;
    ToolRun set = run_tool(dir, "qvereg", {"set", "SOFTWARE\\trov-GmbH", "AutoMouseMoveMode", "0"}, in);
    ASSERT_EQ(set.code, 0) << set.err;
    ASSERT_EQ(x11.tool({"xdotool", "mousemove", "--sync", "78", "28"}), 0);
    const std::string out_file = dir / "annexpult.txt";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(
        x11_start_program(x11, run, {std::string(TROV_BIN_DIR) + "/Annexpult", "Deutschland"}, out_file, TITLE));
    X11Demo::Frame& f = run.f;
    std::string where;
    ASSERT_EQ(x11.tool({"xdotool", "getmouselocation", "--shell"}, &where), 0);
    ASSERT_EQ(xdotool_shell_value(where, "X"), 78) << where;
    ASSERT_EQ(xdotool_shell_value(where, "Y"), 28) << where;
    // The copy's name sheet in the middle of the frame: its tick.
    const int tick_x = f.width / 2 - 125 + 249 - 24, tick_y = f.height / 2 - 85 + 169 - 18;
    const std::vector<XStep> steps = {
        {"", {"click", "1"}, 600},
        {"", x_at(std::to_string(tick_x).c_str(), std::to_string(tick_y).c_str(), {}), 300},
        {"", {"click", "1"}, 600},
        {"", x_at("257", "30", {}), 300},
        {"", {"click", "1"}, 600},
    };
    ASSERT_TRUE(x11_do_steps(x11, run.pid, f, TITLE, steps));
    EXPECT_FALSE(run.ended);
    ToolRun dump = run_tool(dir, "nadtool", {"dump", dram + "/NADS/1.NAD"}, in);
    EXPECT_EQ(dump.code, 0) << dump.err << trov_read_file(out_file);
    EXPECT_EQ(dump.out.rfind("name = Kopie von Deutschland\n", 0), 0u) << dump.out.substr(0, 300);
}

} // namespace test_annexpult_x11
