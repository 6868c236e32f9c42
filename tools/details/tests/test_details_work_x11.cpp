// details once under a private Xvfb with the demo's verification programs
// and the sample program Detailprobe: a user makes a position of the type
// "Fußplatte", works on it (Detailprobe's sheet, a value typed with
// xdotool, "bestätigen"), and exports it as a package file into "Eigene
// Dateien". Afterwards the position's part holds the new input file and
// print list, and the package in the documents folder carries them.
#include "details_x11_util.h"
#include "golden_png.h"
#include "trov_test_dir.h"
#include "x11_demo_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_details_work_x11 {

namespace fs = std::filesystem;

class DetailsWorkX11 : public details_x11_test::DetailsX11Run {};

TEST_F(DetailsWorkX11, CreateWorkOnAndExportAPosition) {
    X11Demo x11;
    const std::string why_not = x11.start(env, dir);
    if (!why_not.empty()) GTEST_SKIP() << why_not;

    const std::string exec = dir + "/EXEC", project = dir + "/PROJEKT", temp = dir + "/temp",
                      documents = dir + "/Dokumente";
    fs::copy(TROV_DEMO_EXEC_DIR, exec, fs::copy_options::recursive);
    fs::copy(TROV_GEN_EXEC_DIR, exec, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The sample verification program beside the installation's programs.
    fs::copy_file(std::string(TROV_BIN_DIR) + "/Detailprobe", exec + "/Detailprobe");
    fs::create_directories(project);
    const std::vector<std::string> common = {"EXEC=" + exec, "DATA=" + std::string(TROV_DATA_DIR), "HOME=" + dir,
                                             "TROVCLOCK=1780000000", "XDG_DOCUMENTS_DIR=" + documents};
    const std::string curob = temp + "/#CUR0000.OBJ";
    trov_write_file(curob, "Projekt\nAnschl\x81sse Halle\nDetailnachweise\nVSTAHL\n89\n7\n1.0\nDETL\n");

    X11Program run;
    ASSERT_NO_FATAL_FAILURE(start_details(x11, run, common, curob));
    const char* const title = details_x11_test::DETAILS_TITLE;
    const std::string& out_file = out_file_;
    X11Demo::Frame& f = run.f;
    auto step_in = [&](X11Demo::Frame& frame, const char* name, const std::vector<std::string>& args) {
        std::string said;
        std::vector<std::string> a = args;
        EXPECT_EQ(x11.act(frame, name, a, &said), 0) << said;
        ASSERT_TRUE(x11.settle(run.pid));
    };
    auto click_in = [&](X11Demo::Frame& frame, const char* name, int x, int y) {
        step_in(frame, name, {"mousemove", "--window", "WIN", std::to_string(x - 1), std::to_string(y - 1)});
        step_in(frame, name,
                {"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y), "click", "1"});
    };
    auto step = [&](const std::vector<std::string>& args) { step_in(f, title, args); };
    auto click = [&](int x, int y) { click_in(f, title, x, y); };

    // The type "Fußplatte" in the tree view, a new position of it.
    click(420, 23);  // the view choice
    click(405, 57);  // "Baumansicht"
    click(33, 96);   // the group "Stahlbau" opened
    click(92, 128);  // its type "Fußplatte"
    click(24, 20);   // "Position erzeugen"
    click(490, 378); // the number field, emptied and filled
    step({"key", "End"});
    for (int i = 0; i < 6; ++i)
        step({"key", "BackSpace"});
    step({"type", "12"});
    step({"key", "Return"});
    click(718, 450); // OK: the new position is the selected one
    click(215, 20);  // "ausgewählte Position bearbeiten"

    // Detailprobe's sheet in the middle of its own frame: the first value
    // (NRd) becomes 900, then "bestätigen".
    const char* const probe_title = "Detailprobe";
    X11Demo::Frame probe = x11.frame(probe_title);
    ASSERT_FALSE(probe.id.empty()) << slurp(out_file);
    ASSERT_TRUE(x11.settle(run.pid));
    const int cx = probe.width / 2, cy = probe.height / 2;
    click_in(probe, probe_title, cx + 20, cy - 42);
    step_in(probe, probe_title, {"key", "End"});
    for (int i = 0; i < 10; ++i)
        step_in(probe, probe_title, {"key", "BackSpace"});
    step_in(probe, probe_title, {"type", "900"});
    step_in(probe, probe_title, {"key", "Return"});
    click_in(probe, probe_title, cx - 100, cy + 77);
    // The program has ended when its frame is gone; details' poller then
    // stores the position.
    std::string still;
    for (int i = 0; i < 100 && x11.tool({"xdotool", "search", "--onlyvisible", "--name", probe_title}, &still) == 0; ++i)
        ASSERT_TRUE(x11.settle(run.pid));
    step({"mousemove", "--window", "WIN", "600", "400"});
    step({"mousemove", "--window", "WIN", "610", "410"});

    // The position again selected, the export sheet: "nur Paketdatei
    // erzeugen" into "Eigene Dateien".
    click(400, 90);
    click(287, 20);  // "Position in Paketdatei exportieren"
    click(378, 326); // "nur Paketdatei erzeugen"
    click(378, 430); // "Eigene Dateien"
    step({"mousemove", "--window", "WIN", "600", "700"});
    ASSERT_TRUE(x11.drawn(run.pid));
    ASSERT_TRUE(x11.grab(f, dir + "/x11.png"));
    EXPECT_TRUE(png_equals_new_golden(dir + "/x11.png", std::string(TROV_DETAILS_FIXTURES) + "/x11_work_export.png"));
    click(640, 498); // OK

    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&run, f, title, "1004", "20", &code)) << slurp(out_file);
    EXPECT_EQ(code, 0);

    // The part holds the input file with the new value and the print list.
    const std::string partlib = std::string(TROV_BIN_DIR) + "/partlib";
    const std::string inp = tool_output(partlib, {"DETL#LIB", "cat", "0", "INP"}, common);
    EXPECT_NE(inp.find("900"), std::string::npos) << inp;
    EXPECT_EQ(inp.find("850"), std::string::npos) << inp;
    const std::string kvl = tool_output(partlib, {"DETL#LIB", "cat", "0", "KVL"}, common);
    EXPECT_NE(kvl.find("#CONTENTS"), std::string::npos) << kvl;
    // The package in the documents folder, named after the position.
    const std::string ppd = documents + "/Fu\xC3\x9F" "platte.ppd";
    ASSERT_TRUE(fs::exists(ppd)) << slurp(out_file);
    const std::string coded = slurp(ppd);
    EXPECT_EQ(coded.rfind("\nbegin 666 QVE-Postpack\n", 0), 0u);
    ASSERT_EQ(std::system(("PATH=/usr/bin:/bin uudecode -o '" + dir + "/plain.pck' '" + ppd + "'").c_str()), 0);
    const std::string plain = slurp(dir + "/plain.pck");
    EXPECT_EQ(plain.rfind("QVE-PostPack V1\r\nSRV=DETAILS\r\n", 0), 0u) << plain;
    EXPECT_NE(plain.find("\r\nNUM=12   \r\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("900"), std::string::npos) << plain;
    EXPECT_NE(plain.find("-.KVL "), std::string::npos) << plain;
    EXPECT_NE(plain.find("***END***"), std::string::npos) << plain;
}

} // namespace test_details_work_x11
