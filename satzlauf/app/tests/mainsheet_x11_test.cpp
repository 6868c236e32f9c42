// The main sheet end to end under a private Xvfb in a demo installation:
// a list handed off by kvlprint opens the sheet, xdotool picks the printer,
// renames it on the tab "Gerät", prints it to a PDF and ends with saving.
#include "test_env_util.h"
#include "app_test_util.h"

#include "golden_png.h"
#include "x11_demo_util.h"

#include "plat/clock.h"

#include <utime.h>

namespace {

// How long the sheet may take to come to rest: while a full test run
// keeps every core busy the print manager and its server can stay busy
// for many seconds after an output.
const int k_rest_ms = 90000;

class MainSheetX11Test : public AppTest {
protected:
    std::vector<std::string> env;
    X11Demo x11;
    std::string demo;

    void SetUp() override {
        AppTest::SetUp();
        std::vector<std::string> base;
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            if (Trov_Own_Variable(name) || name == "DISPLAY" || name == "EXEC" || name == "TEMP" ||
                name == "DATA" || name == "DRAM" || name == "TZ")
                continue;
            base.push_back(e);
        }
        // The table's dates in one time zone.
        base.push_back("TZ=UTC");
        demo = dir / "demo";
        std::string out;
        ASSERT_EQ(run_program({"/bin/bash", TROV_MAKE_DEMO, demo, TROV_BIN_DIR, TROV_DATA_OUT}, base, dir / "work",
                              dir / "demo.txt", &out),
                  0)
            << out;
        env = base;
        for (const std::string& e : demo_env_exports(demo)) env.push_back(e);
        const std::string why_not = x11.start(env, dir.path());
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
};

// Waits (at most 60 s) until the file exists.
bool appears(const std::string& file) {
    const uint64_t t0 = plat_clock_ms();
    while (!std::filesystem::exists(file))
        if (plat_clock_ms() - t0 > 60000) return false;
        else plat_sleep_ms(50);
    return true;
}

TEST_F(MainSheetX11Test, HandedOffListIsPrintedAndTheRenamedPrinterSaved) {
    const std::string desk = demo + "/TROV/USER.1", root = desk + "/ROOT", pdf = desk + "/PDF/Satzlauf.pdf";
    write_file(root + "/ABCDKVL1", read_file(demo + "/TROV/WIN/DATA/KVL/demo.KVL"));
    const time_t made = 1765792800; // 15.12.2025 10:00
    utimbuf t{made, made};
    ASSERT_EQ(utime((root + "/ABCDKVL1").c_str(), &t), 0);
    std::filesystem::remove(pdf);

    const std::string out_file = dir / "kvlprint.txt";
    const char* const title = "^QVE - Druckhof";
    X11Program run;
    ASSERT_NO_FATAL_FAILURE(x11_start_program(x11, run, {demo + "/TROV/WIN/EXEC/kvlprint", "Demo", "ABCDKVL1"},
                                              out_file, title, nullptr, root.c_str()));
    X11Demo::Frame& f = run.f;
    EXPECT_EQ(f.width, 735);
    EXPECT_EQ(f.height, 620);
    // Druckhof is kvlprint's child: it is the one to wait for.
    std::string pid_text;
    ASSERT_EQ(x11.tool({"xdotool", "getwindowpid", f.id}, &pid_text), 0);
    const int pid = std::atoi(pid_text.c_str());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(x11.drawn(pid));
    // Each move comes to rest before its click: the sheet hands the
    // pointer from region to region.
    auto at = [](int x, int y) {
        return std::vector<std::string>{"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y)};
    };
    const std::vector<std::vector<std::string>> steps = {
        at(57, 114), {"click", "1"},                // the printer "Drucker"
        at(190, 296), {"click", "1"},               // the tab "Gerät"
        at(290, 391), {"click", "1"},               // "Bezeichnung"
        {"type", "--delay", "40", "Buero neu"},
        at(700, 600), {"click", "1"},               // the field is left
        // Button 3 (output), the pointer led onto the toolbar from above,
        // at a hand's pace, and away again: over the toolbar the sheet
        // follows the pointer on a 1-ms timer and is never quite at rest.
        {"mousemove", "--window", "WIN", "188", "8", "sleep", "0.3", "mousemove", "--window", "WIN", "188", "33",
         "sleep", "0.3", "click", "1", "sleep", "0.3", "mousemove", "--window", "WIN", "400", "200"},
    };
    for (const auto& step : steps) {
        std::string said;
        ASSERT_EQ(x11.act(f, title, step, &said), 0) << said;
        ASSERT_TRUE(x11.settle(pid, k_rest_ms)) << step[0];
    }
    ASSERT_TRUE(appears(pdf)) << read_file(out_file);
    // Away from the buttons: no tool tip in the picture. The pointer moves
    // again once the print is done: a move that came while the sheet was
    // busy printing is not taken, and the sheet would go on following a
    // pointer it still believes over the toolbar (never at rest).
    ASSERT_EQ(x11.act(f, title, at(420, 220)), 0);
    ASSERT_EQ(x11.act(f, title, at(400, 200)), 0);
    ASSERT_TRUE(x11.settle(pid, k_rest_ms));
    ASSERT_TRUE(x11.drawn(pid));
    ASSERT_TRUE(x11.grab(f, dir / "sheet.png"));
    EXPECT_TRUE(png_equals_new_golden(dir / "sheet.png", std::string(TROV_TEST_SOURCE_DIR) +
                                                             "/golden/mainsheet_x11_printer.png"));
    // "Ende mit Speichern", reached over the toolbar as above.
    x11.act(f, title,
            {"mousemove", "--window", "WIN", "666", "8", "sleep", "0.3", "mousemove", "--window", "WIN", "666", "33",
             "sleep", "0.3", "click", "1"});
    int code = -1;
    ASSERT_EQ(plat_proc_wait_ms(&run, 30000, &code), 1) << read_file(out_file);
    EXPECT_EQ(code, 0) << read_file(out_file);
    const std::string list = read_file(desk + "/RAM/DEVICES.KVL");
    EXPECT_EQ(list.find("#DEVICE\n  \xAE" "Buero neu\xAF  1 0 0 1"), list.find("#DEVICE")) << list.substr(0, 200);
    EXPECT_FALSE(std::filesystem::exists(desk + "/TMP/#PRINT.JOB"));
}

// The device record of the list that bears the name, from its "#DEVICE"
// line to the next one.
std::string device_record(const std::string& list, const std::string& name) {
    const size_t at = list.find("\xAE" + name + "\xAF");
    if (at == std::string::npos) return "";
    const size_t from = list.rfind("#DEVICE", at), to = list.find("#DEVICE", at);
    return list.substr(from, to == std::string::npos ? to : to - from);
}

// "Ende mit Speichern" as a person uses it, the pointer led onto the button
// and at rest there before the one click: saving without a change gives the
// device list back as it was (a language this run cannot resolve, the
// project's name kept out of it), and a name typed into a field and ended
// with Return is saved by the one click that follows.
TEST_F(MainSheetX11Test, OneClickOnEndWithSavingAfterReturnSavesWhatWasTyped) {
    const std::string desk = demo + "/TROV/USER.1", root = desk + "/ROOT", devices = desk + "/RAM/DEVICES.KVL";
    write_file(root + "/ABCDKVL1", read_file(demo + "/TROV/WIN/DATA/KVL/demo.KVL"));
    const std::string before = read_file(devices);
    ASSERT_NE(device_record(before, "Drucker englisch").find("\n  \xAE" "englisch\xAF\n"), std::string::npos);
    const char* const title = "^QVE - Druckhof";
    auto at = [](int x, int y) {
        return std::vector<std::string>{"mousemove", "--window", "WIN", std::to_string(x), std::to_string(y)};
    };
    // Onto the toolbar from above at a hand's pace, at rest on the button,
    // and one click (over the toolbar the sheet follows the pointer on a
    // 1-ms timer: it is not waited on to come to rest there).
    const std::vector<std::string> onto_end = {"mousemove", "--window", "WIN", "666", "8",     "sleep", "0.3",
                                               "mousemove", "--window", "WIN", "666", "33",    "sleep", "0.6",
                                               "click",     "1"};
    // One run of the sheet through kvlprint: the steps, each once the
    // program is at rest, then the way onto "Ende mit Speichern" and one
    // click; the program must end on it.
    auto run_sheet = [&](const std::vector<std::string>& more_env,
                         const std::vector<std::vector<std::string>>& steps) {
        std::vector<std::string> e = x11.xenv;
        e.insert(e.end(), more_env.begin(), more_env.end());
        const std::string out_file = dir / "kvlprint.txt";
        X11Program run;
        ASSERT_NO_FATAL_FAILURE(x11_start_program(x11, run, {demo + "/TROV/WIN/EXEC/kvlprint", "Demo", "ABCDKVL1"},
                                                  out_file, title, &e, root.c_str()));
        X11Demo::Frame& f = run.f;
        std::string pid_text;
        ASSERT_EQ(x11.tool({"xdotool", "getwindowpid", f.id}, &pid_text), 0);
        const int pid = std::atoi(pid_text.c_str());
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(x11.drawn(pid));
        for (const auto& step : steps) {
            std::string said;
            ASSERT_EQ(x11.act(f, title, step, &said), 0) << said;
            ASSERT_TRUE(x11.settle(pid, k_rest_ms)) << step[0];
        }
        ASSERT_TRUE(x11.drawn(pid));
        std::string said;
        ASSERT_EQ(x11.act(f, title, onto_end, &said), 0) << said;
        int code = -1;
        ASSERT_EQ(plat_proc_wait_ms(&run, 30000, &code), 1) << "the one click did not end the sheet";
        EXPECT_EQ(code, 0) << read_file(out_file);
    };

    // Without a current project (no translation of English here) and
    // without a change.
    run_sheet({}, {});
    const std::string unchanged = read_file(devices);
    for (const char* name : {"Drucker englisch", "Drucker Layout", "Viewer"})
        EXPECT_EQ(device_record(unchanged, name), device_record(before, name)) << name;

    // With the project current: a new name typed, ended with Return, then
    // the one click.
    run_sheet({"TROVOBJ=" + desk + "/RAM/ABCD.OBJ"},
              {at(57, 114), {"click", "1"},   // the printer "Drucker"
               at(190, 296), {"click", "1"},  // the tab "Gerät"
               at(290, 391), {"click", "1"},  // "Bezeichnung"
               {"type", "--delay", "40", "Buero neu"},
               {"key", "Return"}});
    const std::string saved = read_file(devices);
    EXPECT_EQ(saved.find("#DEVICE\n  \xAE" "Buero neu\xAF  1 0 0 1"), saved.find("#DEVICE")) << saved.substr(0, 200);
    EXPECT_EQ(saved.find("Neubau Lagerhalle"), std::string::npos);
    EXPECT_EQ(device_record(saved, "Drucker englisch"), device_record(before, "Drucker englisch"));
}

} // namespace
