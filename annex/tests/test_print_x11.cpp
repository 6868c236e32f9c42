// The print of Annexpult under Xvfb on a copy of the demo installation, as
// a user works it: "Deutschland", the toolbar's print button, the chapter
// sheet confirmed with "ok"; the print manager's main sheet prints on the
// demo's standard printer into a PDF with the pages the renderer gives for
// the same list.
#include "demo_env_util.h"
#include "golden_png.h"
#include "tool_run_util.h"
#include "x11_demo_util.h"

#include "plat/clock.h"
#include "trov_test_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_print_x11 {

const char* const TITLE = "^Eurocode und die nationalen Anwendungsdokumente$";
const char* const PRINT_MANAGER = "^QVE - Druckhof";
// The print manager may take long to come to rest while every core works.
const int REST_MS = 90000;

class AnnexPrintX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        // The desk is the programs' home, as the desktop starts them: the
        // print manager's spool and PDF folders lie there.
        const DemoInstallation d = make_demo_installation(dir.path(), TROV_MAKE_DEMO, TROV_BIN_DIR, TROV_DATA_OUT,
                                                          dir / "demo/TROV/USER.1", {"TZ"});
        ASSERT_TRUE(d.failure.empty()) << d.failure;
        demo = d.demo;
        env = d.env;
        temp = d.value("TEMP");
        dram = d.value("DRAM");
        data = d.value("DATA");
        ASSERT_FALSE(temp.empty());
        env.push_back("TZ=UTC");
        env.push_back("TROVUSERHOME=" + (dir / "home"));
        const std::string why_not = x11.start(env, dir.path());
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
    TempDir dir{"annexprintx11"};
    std::vector<std::string> env;
    std::string demo, temp, dram, data;
    X11Demo x11;
};

// The PDF files in the folder and below it.
std::vector<std::string> pdfs_under(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->path().extension() == ".pdf") found.push_back(it->path());
    }
    return found;
}

TEST_F(AnnexPrintX11, DeutschlandPrintedOnTheStandardPrinter) {
    const std::string out_file = dir / "annexpult.txt";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(
        x11_start_program(x11, run, {std::string(TROV_BIN_DIR) + "/Annexpult", "Deutschland"}, out_file, TITLE));
    X11Demo::Frame& f = run.f;
    const std::vector<std::string> pdfs_before = pdfs_under(demo + "/TROV");

    // The print button; the chapter sheet in the middle of the frame.
    ASSERT_TRUE(x11_do_steps(x11, run.pid, f, TITLE,
                             {{"", x_at("312", "29", {}), 300},
                              {"", {"click", "1"}, 300},
                              {"", x_at("700", "20", {}), 300}}));
    ASSERT_TRUE(x11.drawn(run.pid));
    ASSERT_TRUE(x11.grab(f, dir / "sheet.png"));
    EXPECT_TRUE(png_equals_new_golden(dir / "sheet.png", std::string(TROV_TEST_SOURCE_DIR) +
                                                             "/fixtures/annex_x11_print_sheet.png"));
    const std::string ok_x = std::to_string(f.width / 2 + 140), ok_y = std::to_string(f.height / 2 + 125);
    std::string said;
    ASSERT_EQ(x11.act(f, TITLE, x_at(ok_x.c_str(), ok_y.c_str(), {}), &said), 0) << said;
    ASSERT_TRUE(x11.settle(run.pid));
    ASSERT_EQ(x11.act(f, TITLE, {"click", "1"}, &said), 0) << said;

    // The print manager's main sheet: the printer "Drucker", then the
    // output button, reached over the toolbar from above.
    X11Demo::Frame p = x11.frame(PRINT_MANAGER);
    ASSERT_FALSE(p.id.empty()) << trov_read_file(out_file);
    std::string pid_text;
    ASSERT_EQ(x11.tool({"xdotool", "getwindowpid", p.id}, &pid_text), 0);
    const int pid = std::atoi(pid_text.c_str());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(x11.drawn(pid));
    const std::vector<std::vector<std::string>> steps = {
        {"mousemove", "--window", "WIN", "57", "114"},
        {"click", "1"},
        {"mousemove", "--window", "WIN", "188", "8", "sleep", "0.3", "mousemove", "--window", "WIN", "188", "33",
         "sleep", "0.3", "click", "1", "sleep", "0.3", "mousemove", "--window", "WIN", "400", "200"},
    };
    for (const auto& step : steps) {
        ASSERT_EQ(x11.act(p, PRINT_MANAGER, step, &said), 0) << said;
        ASSERT_TRUE(x11.settle(pid, REST_MS)) << step[0];
    }
    std::string pdf;
    const uint64_t t0 = plat_clock_ms();
    while (pdf.empty() && plat_clock_ms() - t0 < 60000) {
        for (const std::string& f2 : pdfs_under(demo + "/TROV"))
            if (std::find(pdfs_before.begin(), pdfs_before.end(), f2) == pdfs_before.end()) pdf = f2;
        if (pdf.empty()) plat_sleep_ms(100);
    }
    ASSERT_FALSE(pdf.empty()) << trov_read_file(out_file);
    ASSERT_TRUE(x11.settle(pid, REST_MS));
    // "Ende mit Speichern"; then the editor takes over again and is left.
    x11.act(p, PRINT_MANAGER,
            {"mousemove", "--window", "WIN", "666", "8", "sleep", "0.3", "mousemove", "--window", "WIN", "666", "33",
             "sleep", "0.3", "click", "1"});
    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&run, f, TITLE, "491", "30", &code)) << trov_read_file(out_file);
    EXPECT_EQ(code, 0);

    // As many pages as the renderer gives for the same list on A4 (tables
    // set, as the printer sets them).
    const std::string list = dir / "NADS.KVL";
    std::ofstream(list, std::ios::binary) << "#SETLAYOUT\n16\n" << trov_read_file(temp + "/NADS.KVL");
    ToolRunInput in;
    in.env = &env;
    const ToolRun r = run_tool(dir, "kvlrender",
                               {list, "--out", dir / "seite-%03d.png"},
                               in);
    ASSERT_EQ(r.code, 0) << r.err;
    int pages = 0;
    while (std::filesystem::exists(dir / ("seite-" + std::string(pages + 1 < 10 ? "00" : "0") +
                                          std::to_string(pages + 1) + ".png")))
        ++pages;
    PLAT_SPAWN_OPTS io;
    const std::string info_file = dir / "pdfinfo.txt";
    io.output_file = info_file.c_str();
    io.stop_pipe = false;
    PLAT_PROC info;
    ASSERT_EQ(plat_spawn({"pdfinfo", pdf}, &io, &info), 0);
    EXPECT_EQ(plat_proc_wait(&info), 0);
    const std::string text = trov_read_file(info_file);
    const size_t at = text.find("Pages:");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_GT(pages, 0);
    EXPECT_EQ(std::atoi(text.c_str() + at + 6), pages) << text;
}

} // namespace test_print_x11
