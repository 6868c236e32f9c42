// The pocket calculator: its engine on key sequences (display text and
// value), calc_demo end to end on the headless display with goldens of both
// last-row layouts, and the link in the desk's shared block.
#include "calc_int.h"
#include "demo_run_util.h"
#include "golden_png.h"
#include "x11_demo_util.h"

#include "qvecalc.h"
#include "qvesheet.h"

#include "plat/clock.h"
#include "plat/png.h"
#include "plat/shm.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const std::string k_calc_demo = std::string(TROV_BIN_DIR) + "/calc_demo";
const std::string k_calc_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/calc/";

TEST(CalculatorEngine, KeySequencesShowAndLeaveTheirValues) {
    const struct {
        const char* keys;
        const char* display;
        double value;
    } cases[] = {
        {"2+3*4=", "           14.", 14},
        {"2*3+", "            6.", 6},
        {"5=3+4=", "            7.", 7},
        {"1/0=", "  F e h l e r ", 0},
        {"1/0=\x03", "             0", 0},
        {"123456789012345", " 1.2345679E+14", 123456789012345.0},
        {"2*6=", "           12.", 12},
        {"12=", "            12", 12},
        {"0.50", "          0.50", 0.5},
        {"2+E", "             2", 2},
        {"2+E3=", "            5.", 5},
        {"2E3", " 2.0000000E+03", 2000},
        {"1E40", "  F e h l e r ", 0},
        {"2W", "1.414213562373", std::sqrt(2.0)},
        {"2VW", "  F e h l e r ", 0},
        {"4KV", "         -0.25", -0.25},
        {"3Q", "            9.", 9},
        {"7*2-4/2=", "           12.", 12},
        {"0K", "  F e h l e r ", 0},
    };
    for (auto& c : cases) {
        CALC_MEM = 0;
        double v = -1;
        EXPECT_EQ(Calculator_Run_Keys(c.keys, &v), c.display) << c.keys;
        EXPECT_DOUBLE_EQ(v, c.value) << c.keys;
    }
}

TEST(CalculatorEngine, DegreesAndArcs) {
    CALC_MEM = 0;
    double v = 0;
    // G toggles the process-wide degree flag: each sequence ends as it began.
    Calculator_Run_Keys("G30SG", &v);
    EXPECT_NEAR(v, 0.5, 1e-15);
    EXPECT_EQ(Calculator_Run_Keys("GA2SG", &v), "  F e h l e r ");
    Calculator_Run_Keys("GA1TG", &v);
    EXPECT_NEAR(v, 45, 1e-12);
    Calculator_Run_Keys("P/2=C", &v);
    EXPECT_NEAR(v, 0, 1e-15);
    // The memories keep their values from call to call.
    CALC_MEM = 0;
    Calculator_Run_Keys("7.5", &v);
    CALC_MEM = 0;
    EXPECT_EQ(Calculator_Run_Keys("", &v), "            0.");
}

// ---- calc_demo on the headless display ----------------------------------------------------

// The default place (300, 50): ENDE, CLR, the arrows and END of the last row,
// the display.
const char* const k_ende = "click left 400 302";
const char* const k_take = "click left 360 302";
const char* const k_give = "click left 400 302";
const char* const k_end = "click left 440 302";
const char* const k_display = "click left 420 66";

class CalcDemo : public DemoRunTest {
  protected:
    std::string calc(const std::vector<std::string>& args, const std::vector<std::string>& lines) {
        std::string s;
        bool first = true;
        for (const std::string& l : lines)
            s += (first ? "+800 " : "+250 ") + l + "\n", first = false;
        std::ofstream(dir + "/in.txt") << s;
        std::vector<std::string> argv = {k_calc_demo};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        e.push_back("TROVSTORAGETAG=calc-" + std::to_string(getpid()));
        int code = 0;
        std::string out = run_argv(argv, e, &code);
        EXPECT_EQ(code, 0) << out;
        return out;
    }
    static std::string line(const std::string& out, const std::string& name) {
        size_t at = out.find(name + " = ");
        return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
    }
};

TEST_F(CalcDemo, KeysAndButtonsLeaveTheirValue) {
    std::string out = calc({}, {"text 2+3*4=", "screenshot " + dir + "/plain.png", k_ende});
    EXPECT_EQ(line(out, "CALC_MEM"), "CALC_MEM = 14");
    EXPECT_TRUE(png_equals_new_golden(dir + "/plain.png", k_calc_golden + "plain.png"));
    // Typed into the display.
    out = calc({}, {k_display, "key Home", "text -2.5", "key Return", k_ende});
    EXPECT_EQ(line(out, "CALC_MEM"), "CALC_MEM = -2.5");
}

TEST_F(CalcDemo, TheFieldsValueComesInAndGoesBack) {
    std::string out = calc({"--extern", "2.5"},
                           {k_take, "screenshot " + dir + "/extern.png", "text *2=", k_give});
    EXPECT_EQ(line(out, "GET_FLOAT_EXTERN_MODE"), "GET_FLOAT_EXTERN_MODE = 1");
    EXPECT_EQ(line(out, "FLOAT_EXTERN_VALUE"), "FLOAT_EXTERN_VALUE = 5");
    EXPECT_TRUE(png_equals_new_golden(dir + "/extern.png", k_calc_golden + "extern.png"));
    out = calc({"--extern", "2.5"}, {"text 9", k_end});
    EXPECT_EQ(line(out, "GET_FLOAT_EXTERN_MODE"), "GET_FLOAT_EXTERN_MODE = 0");
    EXPECT_EQ(line(out, "FLOAT_EXTERN_VALUE"), "FLOAT_EXTERN_VALUE = 2.5");
}

TEST_F(CalcDemo, WithTheDesksBlockAndNoProgramTheSheetServes) {
    // CALCULATOR.EXE is not installed: the start fails and the sheet opens.
    std::string out = calc({"--desk"}, {"text 6*7=", k_ende});
    EXPECT_EQ(line(out, "CALC_MEM"), "CALC_MEM = 42");
}

TEST_F(CalcDemo, AfterADragTheNextCallOpensThere) {
    // Held at the left edge of the sheet (300, 50), moved by (-100, +100):
    // the sheet goes to (200, 150), and so do its ENDE button and its
    // place in the second call.
    const std::string shot = dir + "/second.png";
    std::string out = calc({"--again"}, {"press left 305 100", "move 315 110", "move 205 200",
                                         "release left 205 200", "click left 300 402",
                                         "screenshot " + shot, "click left 300 402"});
    size_t first = out.find("Calculator = 0\n");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("Calculator = 0\n", first + 1), std::string::npos) << out;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read(shot.c_str(), px, &w, &h), 0);
    ASSERT_EQ(w, 640);
    auto at = [&](int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; };
    // The face (colour 1) just inside the new top-left corner; the old
    // place shows the demo's background again.
    const uint32_t face = at(200 + 5, 150 + 40), background = at(5, 5);
    EXPECT_NE(face, background);
    EXPECT_EQ(at(300 + 5, 50 + 40), background);
    EXPECT_EQ(at(200 + 5, 150 + 264), face);
}

// While it runs the mouse stays on the sheet; afterwards it may go
// anywhere again, also after the display was typed into or the sheet
// dragged (each sets the range anew).
TEST_F(CalcDemo, TheMouseIsFreeAgainAfterwards) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        {"keys only", {"text 6*7=", k_ende}},
        {"display typed", {k_display, "key Home", "text 8", "key Return", k_ende}},
        {"dragged",
         {"press left 305 100", "move 315 110", "move 205 200", "release left 205 200",
          "click left 300 402"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = c.lines;
        lines.push_back("click left 5 5");
        std::string out = calc({"--click"}, lines);
        EXPECT_EQ(line(out, "Klick"), "Klick = 5 5") << c.name << "\n" << out;
        EXPECT_EQ(out.find("Stack"), std::string::npos) << c.name << "\n" << out;
    }
}

// ---- the link ------------------------------------------------------------------------------

class CalcLink : public ::testing::Test {
  protected:
    std::string tag_was;
    bool had = false;
    PLAT_SHM block;
    void SetUp() override {
        had = plat_env_get("TROVSTORAGETAG", tag_was);
        plat_env_set("TROVSTORAGETAG", ("link-" + std::to_string(getpid())).c_str());
        Unmap_Global_Data_Storage();
    }
    void TearDown() override {
        Unmap_Global_Data_Storage();
        if (block.addr) plat_shm_close(&block);
        plat_env_set("TROVSTORAGETAG", had ? tag_was.c_str() : nullptr);
    }
    int32_t word(int at) {
        int32_t v;
        std::memcpy(&v, static_cast<char*>(block.addr) + at, 4);
        return v;
    }
    void set(int at, int32_t v) { std::memcpy(static_cast<char*>(block.addr) + at, &v, 4); }
    double value() {
        double v;
        std::memcpy(&v, static_cast<char*>(block.addr) + CALC_LINK_VALUE, 8);
        return v;
    }
    void set_value(double v) { std::memcpy(static_cast<char*>(block.addr) + CALC_LINK_VALUE, &v, 8); }
};

TEST_F(CalcLink, WithoutTheBlockEverythingAnswersZero) {
    EXPECT_EQ(Activate_Calculators_Communication_Mode(), 0);
    EXPECT_EQ(Inquire_Calculators_Message(), 0);
    double v = 7;
    Get_Value_from_Calculator(&v);
    Send_Value_to_Calculator(3);
    DeActivate_Calculators_Communication_Mode();
    EXPECT_EQ(v, 7);
}

TEST_F(CalcLink, TheFieldAndTheCalculatorExchangeValues) {
    ASSERT_EQ(plat_shm_create(Global_Data_Storage_Name(), GLOBAL_DATA_STORAGE_SIZE, &block), 0);
    // No calculator window registered: nothing links.
    EXPECT_EQ(Activate_Calculators_Communication_Mode(), 0);
    Send_Value_to_Calculator(3);
    EXPECT_EQ(word(CALC_LINK_MESSAGE), 0);
    set(CALC_LINK_WINDOW, 0x1234);
    // Before activation a send changes nothing.
    Send_Value_to_Calculator(3);
    EXPECT_EQ(word(CALC_LINK_MESSAGE), 0);
    EXPECT_EQ(Activate_Calculators_Communication_Mode(), 1);
    EXPECT_EQ(word(CALC_LINK_ACTIVE), 1);
    // The calculator asks; the field answers with 3 and its value.
    set(CALC_LINK_MESSAGE, 1);
    EXPECT_EQ(Inquire_Calculators_Message(), 1);
    double v = 11;
    Get_Value_from_Calculator(&v);
    EXPECT_EQ(v, 11);
    Send_Value_to_Calculator(17.25);
    EXPECT_EQ(word(CALC_LINK_MESSAGE), 3);
    EXPECT_EQ(value(), 17.25);
    // The calculator sends 42.5 with message 2; taking it clears the message.
    set_value(42.5);
    set(CALC_LINK_MESSAGE, 2);
    EXPECT_EQ(Inquire_Calculators_Message(), 2);
    Get_Value_from_Calculator(&v);
    EXPECT_EQ(v, 42.5);
    EXPECT_EQ(word(CALC_LINK_MESSAGE), 0);
    DeActivate_Calculators_Communication_Mode();
    EXPECT_EQ(word(CALC_LINK_ACTIVE), 0);
    EXPECT_EQ(word(CALC_LINK_OWNER), 0);
    EXPECT_EQ(word(CALC_LINK_WINDOW), 0x1234);
}

TEST_F(CalcLink, ShuttingTheSheetsDownLetsTheCalculatorGo) {
    ASSERT_EQ(plat_shm_create(Global_Data_Storage_Name(), GLOBAL_DATA_STORAGE_SIZE, &block), 0);
    set(CALC_LINK_WINDOW, 0x1234);
    ASSERT_EQ(Activate_Calculators_Communication_Mode(), 1);
    set(CALC_LINK_OWNER, 77);
    Exit_Prop_Sheets();
    EXPECT_EQ(word(CALC_LINK_ACTIVE), 0);
    EXPECT_EQ(word(CALC_LINK_OWNER), 0);
}

// ---- the link between two processes ----------------------------------------------------------

// The desk's block made by the test, as the desktop makes it; calc_standin
// plays the calculator program, this process the number field.
class CalcLinkProcesses : public DemoRunTest {
  protected:
    std::string tag, tag_was;
    bool had = false;
    PLAT_SHM block;
    BackgroundRun standin;
    void SetUp() override {
        DemoRunTest::SetUp();
        tag = "standin-" + std::to_string(getpid());
        had = plat_env_get("TROVSTORAGETAG", tag_was);
        plat_env_set("TROVSTORAGETAG", tag.c_str());
        env.push_back("TROVSTORAGETAG=" + tag);
        Unmap_Global_Data_Storage();
        ASSERT_EQ(plat_shm_create(Global_Data_Storage_Name(), GLOBAL_DATA_STORAGE_SIZE, &block), 0);
    }
    void TearDown() override {
        standin.stop();
        Unmap_Global_Data_Storage();
        if (block.addr) plat_shm_close(&block);
        plat_env_set("TROVSTORAGETAG", had ? tag_was.c_str() : nullptr);
        DemoRunTest::TearDown();
    }
    void start_standin() {
        ASSERT_TRUE(standin.start({std::string(TROV_TESTBIN_DIR) + "/calc_standin"}, env,
                                  dir + "/standin.txt"));
        ASSERT_NE(XvfbServer::wait_for_text(standin.output, "Bereit\n").find("Bereit"),
                  std::string::npos);
    }
    // Waits (at most 10 s) for the message word to become m.
    static bool message_becomes(int m) {
        const uint64_t t0 = plat_clock_ms();
        while (Inquire_Calculators_Message() != m)
            if (plat_clock_ms() - t0 > 10000) return false;
            else plat_sleep_ms(5);
        return true;
    }
};

TEST_F(CalcLinkProcesses, ValuesGoBothWaysAndTheCalculatorIsRaisedInsteadOfTheSheet) {
    start_standin();
    ASSERT_EQ(Activate_Calculators_Communication_Mode(), 1);
    // The calculator sends 42.5; the field takes it.
    ASSERT_TRUE(message_becomes(2));
    double v = 0;
    Get_Value_from_Calculator(&v);
    EXPECT_EQ(v, 42.5);
    // It asks for the field's value; the field answers with 3 and the value.
    ASSERT_TRUE(message_becomes(1));
    Send_Value_to_Calculator(17.25);
    EXPECT_NE(XvfbServer::wait_for_text(standin.output, "Wert = 17.25\n").find("Wert = 17.25\n"),
              std::string::npos);
    DeActivate_Calculators_Communication_Mode();
    // Registered, the calculator program is raised and no sheet opens: the
    // demo ends without any input.
    int code = -1;
    std::string out = run_argv({k_calc_demo}, env, &code, 10000);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Calculator = 0\nCALC_MEM = 0\n"), std::string::npos) << out;
    EXPECT_NE(XvfbServer::wait_for_text(standin.output, "Nach vorn\n").find("Nach vorn\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(plat_proc_wait_ms(&standin.proc, 10000, &code), 1);
    EXPECT_EQ(code, 0) << slurp(standin.output);
    // It took its registration back: nothing links any more.
    EXPECT_EQ(Activate_Calculators_Communication_Mode(), 0);
}

TEST_F(CalcLinkProcesses, AWordNamingNoOtherProgramsFrameOpensTheSheet) {
    // 1: the lower half of the demo's own headless frame id; 0x1234: no
    // frame at all. Either way the program is started, which fails, and the
    // sheet serves.
    for (int32_t window : {1, 0x1234}) {
        SCOPED_TRACE(window);
        std::memcpy(static_cast<char*>(block.addr) + CALC_LINK_WINDOW, &window, 4);
        std::ofstream(dir + "/in.txt") << "+800 text 6*7=\n+250 click left 400 302\n";
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        int code = -1;
        std::string out = run_argv({k_calc_demo}, e, &code, 15000);
        EXPECT_EQ(code, 0) << out;
        EXPECT_NE(out.find("CALC_MEM = 42\n"), std::string::npos) << out;
    }
}

// ---- under Xvfb ------------------------------------------------------------------------------

class CalcDemoX11 : public DemoRunTest {
  protected:
    X11Demo x11;
    void SetUp() override {
        DemoRunTest::SetUp();
        const std::string why_not = x11.start(env, dir, {"xdotool"});
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    }
};

TEST_F(CalcDemoX11, TypedWithXdotoolItComputes) {
    const std::string out_file = dir + "/x11.txt";
    BackgroundRun demo;
    ASSERT_TRUE(demo.start({k_calc_demo}, x11.xenv, out_file));
    ASSERT_NE(XvfbServer::wait_for_text(out_file, "Bereit\n").find("Bereit"), std::string::npos);
    const char* const title = "^QVE - Taschenrechner$";
    X11Demo::Frame f = x11.frame(title);
    ASSERT_FALSE(f.id.empty());
    ASSERT_TRUE(x11.settle(demo.proc.pid));
    // The keys go to the frame once it has the focus (no window manager
    // gives it).
    std::string focus;
    ASSERT_TRUE(wait_until([&] {
        return x11.act(f, title, {"windowfocus", "--sync", "WIN"}) == 0 &&
               x11.tool({"xdotool", "getwindowfocus"}, &focus) == 0 &&
               focus.substr(0, focus.find('\n')) == f.id;
    })) << focus;
    ASSERT_TRUE(x11.settle(demo.proc.pid));
    ASSERT_EQ(x11.tool({"xdotool", "type", "--delay", "80", "2+3*4="}), 0);
    ASSERT_TRUE(x11.settle(demo.proc.pid));
    // ENDE.
    int code = -1;
    ASSERT_TRUE(x11.end_with_click(&demo.proc, f, title, "400", "302", &code));
    EXPECT_EQ(code, 0);
    std::string out = slurp(out_file);
    EXPECT_NE(out.find("CALC_MEM = 14\n"), std::string::npos) << out;
}

} // namespace
