// list_demo end to end on the headless display: event scripts and the line
// of values it prints, a held step button, the number store shared with the
// test through a block of the test's own or one held by numstore host, and
// screenshots against reviewed goldens; and one run under Xvfb.
#include "demo_run_util.h"
#include "x11_demo_util.h"
#include "golden_png.h"

#include "qvesheet.h"

#include "plat/clock.h"
#include "plat/process.h"
#include "plat/shm.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string k_list_demo = std::string(TROV_BIN_DIR) + "/list_demo";
const std::string k_list_golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/listdemo/";

// Places in the 800 x 600 frame.
const char* const k_profile = "click left 300 137";  // the closed list "Profil"
const char* const k_height_up = "338 170";           // the up step button of "Höhe"
const char* const k_material = "click left 280 92";  // tab "Material"
const char* const k_loads = "click left 390 92";     // tab "Lasten"
const char* const k_load = "300 137";                // the field "Last"
const char* const k_list_ok = "click left 160 500";       // "bestätigen"

// Keys after a click wait longer: the click may open a list, which empties
// the key buffer once when it opens, later on a loaded machine.
std::string list_script(const std::vector<std::string>& lines) {
    std::string s;
    bool first = true, after_click = false;
    for (const std::string& l : lines) {
        bool key = l.rfind("key", 0) == 0 || l.rfind("text", 0) == 0;
        s += (l[0] == '+' ? "" : first ? "+800 " : key && after_click ? "+1000 " : "+250 ") + l + "\n";
        first = false;
        after_click = l.find("click") != std::string::npos;
    }
    return s;
}

std::string list_values(const std::string& profile, const char* height, const char* width, int hatch,
                   const char* kind, const char* load, int tab) {
    return "Profil=\"" + profile + "\" H\xC3\xB6he=" + height + " Breite=" + width +
           " Schraffur=" + std::to_string(hatch) + " Lastart=\"" + kind + "\" Last=" + load +
           " Register=" + std::to_string(tab) + "\n";
}

// The last line of the output that holds the values.
std::string value_line(const std::string& out) {
    size_t at = out.rfind("Profil=");
    if (at == std::string::npos) return "<keine Werte>\n" + out;
    size_t end = out.find('\n', at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
}

class ListDemo : public DemoRunTest {
  protected:
    std::string tag;
    void SetUp() override {
        DemoRunTest::SetUp();
        env.push_back(std::string("DATA=") + TROV_DATA_DIR);
        tag = "listdemo-" + std::to_string(getpid());
        env.push_back("TROVSTORAGETAG=" + tag);
    }
    std::string demo(const std::vector<std::string>& lines, int* code) {
        return run(k_list_demo, list_script(lines), code);
    }
};

::testing::AssertionResult list_demo_golden(const std::string& got, const std::string& name) {
    return png_equals_new_golden(got, k_list_golden + name);
}

// 1.5 typed into "Last", Return, "bestätigen".
std::vector<std::string> type_load_1_5() {
    return {k_loads, "click left 300 137", "key F5", "text 1.5", "key Return", k_list_ok};
}

// Right button in "Last", "Zahlenablage", its first entry, Return,
// "bestätigen".
std::vector<std::string> take_first_stored() {
    return {k_loads, std::string("click left ") + k_load, std::string("click right ") + k_load,
            "click left 355 149", "+400 click left 320 186", "+300 key Return", k_list_ok};
}

struct DemoRun {
    const char* name;
    std::vector<std::string> lines;
    std::string want;
};

// The scripted runs; each is a test of its own, so that the test runner
// spreads their scripted seconds over its slots.
std::vector<DemoRun> scripted_runs() {
    const std::string start = list_values("IPE 80", "2.00", "5.00", 0, "Schnee", "0.000", 1);
    return {
        {"IPE 300 by Down and Return", {k_profile, "key Down Down Down Down Down Down Down Down Down Down Down", "key Return", k_list_ok},
         list_values("IPE 300", "2.00", "5.00", 0, "Schnee", "0.000", 1)},
        {"IPE 300 by the scroll button and a click",
         {k_profile, "click left 352 210", "click left 352 210", "click left 352 210",
          "click left 352 210", "click left 352 210", "click left 352 210", "click left 290 222",
          k_list_ok},
         list_values("IPE 300", "2.00", "5.00", 0, "Schnee", "0.000", 1)},
        {"Escape keeps the profile", {k_profile, "key Down", "key Escape", k_list_ok}, start},
        {"the step buttons of the profile pass the separator",
         {"click left 370 141", "click left 370 141", "click left 370 141", "click left 370 141",
          "click left 370 141", k_list_ok},
         list_values("IPE 180", "2.00", "5.00", 0, "Schnee", "0.000", 1)},
        {"the slide knob dragged to the end",
         {"press left 355 256", "move 380 256", "move 520 256", "release left 520 256", k_list_ok},
         list_values("IPE 80", "2.00", "10.00", 0, "Schnee", "0.000", 1)},
        {"letters in a float field bring the old value back",
         {"click left 300 217", "key F5", "text abc", "key Return", k_list_ok}, start},
        {"2.5 typed into the coupled field", {"click left 300 217", "key F5", "text 2.5", "key Return", k_list_ok},
         list_values("IPE 80", "2.00", "2.50", 0, "Schnee", "0.000", 1)},
        {"a hatch chosen by the mouse, keys ignored",
         {k_material, "click left 290 137", "key Down", "+300 click left 270 210", k_list_ok},
         list_values("IPE 80", "2.00", "5.00", 2, "Schnee", "0.000", 2)},
        {"the colour steps go to the variable loads",
         {k_material, "click left 386 192", "click left 386 192", k_list_ok},
         list_values("IPE 80", "2.00", "5.00", 0, "Erdbeben", "0.000", 2)},
        {"the load typed", type_load_1_5(),
         list_values("IPE 80", "2.00", "5.00", 0, "Schnee", "1.500", 3)},
        // The calculator sheet at (300, 50): 6*7=, then its button that hands
        // the result to the field, which is edited again with it.
        {"the calculator of the float menu hands its result to the field",
         {k_loads, std::string("click left ") + k_load, std::string("click right ") + k_load,
          "click left 355 167", "+400 text 6*7=", "click left 400 302", "+300 key Return", k_list_ok},
         list_values("IPE 80", "2.00", "5.00", 0, "Schnee", "42.000", 3)},
    };
}

class ListScriptDemo : public ListDemo, public ::testing::WithParamInterface<size_t> {};

TEST_P(ListScriptDemo, ScriptedRun) {
    const DemoRun r = scripted_runs()[GetParam()];
    int code = -1;
    std::string out = demo(r.lines, &code);
    EXPECT_EQ(value_line(out), r.want) << out;
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, ListScriptDemo, ::testing::Range(size_t(0), scripted_runs().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return Case_Test_Name(scripted_runs()[info.param].name);
                         });

TEST_F(ListDemo, AHeldStepButtonSteps) {
    int code = -1;
    std::string out = demo({std::string("press left ") + k_height_up,
                            std::string("+1000 release left ") + k_height_up, k_list_ok},
                           &code);
    std::string line = value_line(out);
    size_t at = line.find("he=");
    ASSERT_NE(at, std::string::npos) << out;
    double h = std::atof(line.c_str() + at + 3);
    // 2.0 and at least three steps of 0.5; at most one at once, one after
    // 0.4 s and one every 0.05 s of the rest of about a second.
    EXPECT_GE(h, 2.0 + 3 * 0.5) << out;
    EXPECT_LE(h, 2.0 + (1 + (1.1 - 0.4) / 0.05 + 1) * 0.5) << out;
}

class ListDemoStore : public ListDemo {
  protected:
    PLAT_SHM host;
    bool hosted = false;
    void SetUp() override {
        ListDemo::SetUp();
        std::string name = "Windows_Global_Data_Storage-" + tag;
        ASSERT_EQ(plat_shm_create(name.c_str(), GLOBAL_DATA_STORAGE_SIZE, &host), 0);
        hosted = true;
    }
    void TearDown() override {
        if (hosted) plat_shm_close(&host);
        ListDemo::TearDown();
    }
    std::string first_slot() {
        return std::string(static_cast<char*>(host.addr) + NUMBER_STORAGE_SLOTS_AT);
    }
};

TEST_F(ListDemoStore, EnterStoresAndAnotherDemoTakesTheNumberBack) {
    int code = -1;
    demo(type_load_1_5(), &code);
    EXPECT_EQ(first_slot(), "       1.50000");
    // A second demo: right button in "Last", "Zahlenablage", the first entry.
    std::string out = demo(take_first_stored(), &code);
    EXPECT_EQ(value_line(out), list_values("IPE 80", "2.00", "5.00", 0, "Schnee", "1.500", 3));
    // A click on a visual number stores its value.
    demo({k_loads, "click left 380 266", "+2500 " + std::string(k_list_ok)}, &code);
    EXPECT_EQ(first_slot(), "      47.25000");
}

const std::string k_numstore = std::string(TROV_BIN_DIR) + "/numstore";

// `numstore host`: the desk's block made as the desktop will make it, held
// until the host's input ends.
struct NumstoreHost {
    PLAT_PROC proc;
    int feed = -1;
    // Empty once the block is there, else why not.
    std::string start(const std::vector<std::string>& env, const std::string& dir) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
        const std::string out = dir + "/host.txt";
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.stdin_fd = fds[0];
        o.output_file = out.c_str();
        o.stop_pipe = false;
        int r = plat_spawn({k_numstore, "host"}, &o, &proc);
        ::close(fds[0]);
        feed = fds[1];
        if (r != 0) return "numstore host did not start";
        auto ready = [&] { return slurp(out).find("Zahlenablage bereit") != std::string::npos; };
        const uint64_t until = plat_clock_ms() + 20000;
        while (!ready() && plat_clock_ms() < until)
            plat_sleep_ms(20);
        return ready() ? "" : "numstore host: " + slurp(out);
    }
    // Its input ended, the host gives the block up: its exit code.
    int stop() {
        if (feed < 0) return -1;
        ::close(feed);
        feed = -1;
        int code = -1;
        if (plat_proc_wait_ms(&proc, 10000, &code) != 1) plat_proc_terminate(&proc);
        return code;
    }
    ~NumstoreHost() { stop(); }
};

// What the field stores into the host's block, the tool lists, and a second
// demo takes it back from the store.
TEST_F(ListDemo, WithNumstoreHostingTheToolListsWhatTheFieldStored) {
    NumstoreHost host;
    ASSERT_EQ(host.start(env, dir), "");
    int code = -1;
    demo(type_load_1_5(), &code);
    EXPECT_EQ(run_argv({k_numstore, "list"}, env, &code), "       1.50000\n");
    EXPECT_EQ(code, 0);
    std::string out = demo(take_first_stored(), &code);
    EXPECT_EQ(value_line(out), list_values("IPE 80", "2.00", "5.00", 0, "Schnee", "1.500", 3));
    EXPECT_EQ(host.stop(), 0);
}

TEST_F(ListDemo, WithoutAStoreNothingIsStored) {
    int code = -1;
    std::string out = demo(type_load_1_5(), &code);
    EXPECT_NE(out.find("Can't access MapFile"), std::string::npos);
    EXPECT_EQ(value_line(out), list_values("IPE 80", "2.00", "5.00", 0, "Schnee", "1.500", 3));
}

TEST_F(ListDemoStore, PicturesEqualTheGoldens) {
    struct Shot {
        std::vector<std::string> lines;
        const char* golden;
    } shots[] = {
        {{"screenshot " + dir + "/geometrie.png", k_list_ok}, "geometrie.png"},
        {{k_material, "screenshot " + dir + "/material.png", k_list_ok}, "material.png"},
        {{k_loads, "screenshot " + dir + "/lasten.png", k_list_ok}, "lasten.png"},
        {{k_profile, "click left 352 210", "move 290 185", "+300 screenshot " + dir + "/profil.png",
          "key Escape", k_list_ok},
         "profil.png"},
        {{k_material, "click left 290 137", "move 270 185", "+300 screenshot " + dir + "/schraffur.png",
          "click left 270 185", k_list_ok},
         "schraffur.png"},
        {{k_loads, std::string("click left ") + k_load, std::string("click right ") + k_load,
          "+300 screenshot " + dir + "/menue.png", "key Escape", "+300 key Return", k_list_ok},
         "menue.png"},
        {{k_loads, std::string("click left ") + k_load, std::string("click right ") + k_load,
          "click left 355 149", "+400 screenshot " + dir + "/ablage.png", "key Escape",
          "+300 key Return", k_list_ok},
         "ablage.png"},
        // In the middle of the note's last half second: the flashing is over.
        {{k_loads, "click left 380 266", "+1450 screenshot " + dir + "/gespeichert.png",
          "+1000 " + std::string(k_list_ok)},
         "gespeichert.png"},
    };
    // The store holds two numbers for its sheet.
    for (const char* t : {"       2.25000", "       1.50000"}) {
        auto* b = static_cast<unsigned char*>(host.addr);
        std::memmove(b + NUMBER_STORAGE_SLOTS_AT + NUMBER_STORAGE_SLOT, b + NUMBER_STORAGE_SLOTS_AT,
                     NUMBER_STORAGE_SLOT);
        std::memset(b + NUMBER_STORAGE_SLOTS_AT, 0, NUMBER_STORAGE_SLOT);
        std::memcpy(b + NUMBER_STORAGE_SLOTS_AT, t, std::strlen(t));
    }
    int32_t two = 2;
    std::memcpy(static_cast<unsigned char*>(host.addr) + NUMBER_STORAGE_COUNT_AT, &two, 4);
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.golden);
        int code = -1;
        demo(s.lines, &code);
        EXPECT_TRUE(list_demo_golden(dir + "/" + s.golden, s.golden));
    }
}

// ---- under Xvfb --------------------------------------------------------------

// One step: its event-script line, the same for xdotool (WIN stands for the
// frame's window id) and the time to let it act.
// Open "Profil", Down Down Return; a short press on the up button of
// "Höhe"; the slide knob dragged to the end; tab 3; the right button in
// "Last", "Zahlenablage", its first entry; "bestätigen".
const std::vector<XStep>& list_x_steps() {
    static const std::vector<XStep> s = {
        {"click left 300 137", x_at("300", "137", {"click", "1"}), 400},
        {"key Down Down Return", {"key", "--delay", "80", "Down", "Down", "Return"}, 400},
        {"press left 338 170", x_at("338", "170", {"mousedown", "1"}), 150, true},
        {"release left 338 170", {"mouseup", "1"}, 300},
        {"press left 355 256", x_at("355", "256", {"mousedown", "1"}), 150},
        {"move 380 256", x_at("380", "256", {}), 150},
        {"move 520 256", x_at("520", "256", {}), 150},
        {"release left 520 256", {"mouseup", "1"}, 300},
        {"click left 390 92", x_at("390", "92", {"click", "1"}), 400},
        {"click left 300 137", x_at("300", "137", {"click", "1"}), 400},
        {"click right 300 137", {"click", "3"}, 500},
        {"click left 355 149", x_at("355", "149", {"click", "1"}), 600},
        {"click left 320 186", x_at("320", "186", {"click", "1"}), 500},
        {"key Return", {"key", "Return"}, 400},
        {"click left 160 500", x_at("160", "500", {"click", "1"}), 400},
    };
    return s;
}

class ListDemoX11 : public ListDemo {
  protected:
    X11Demo x11;
    NumstoreHost host;
    void SetUp() override {
        ListDemo::SetUp();
        const std::string why_not = x11.start(env, dir);
        if (!why_not.empty()) GTEST_SKIP() << why_not;
        ASSERT_EQ(host.start(env, dir), "");
        // One number in the store for its sheet.
        int code = -1;
        run_argv({k_numstore, "put", "1.5"}, env, &code);
        ASSERT_EQ(code, 0);
    }
    int tool(const std::vector<std::string>& argv, std::string* out = nullptr) {
        return x11.tool(argv, out);
    }
};

TEST_F(ListDemoX11, SameLineAsHeadlessAndTheScreenShowsTheBackBuffer) {
    // Headless with the same steps.
    int code = -1;
    const std::string headless = value_line(run(k_list_demo, x_steps_script(list_x_steps()), &code));
    EXPECT_EQ(headless, list_values("IPE 120", "2.50", "10.00", 0, "Schnee", "1.500", 3));

    X11StepsRun r = x11_run_steps(x11, k_list_demo, {}, "^QVE - Listendemo$", list_x_steps());
    ASSERT_EQ(r.width, 800);
    ASSERT_EQ(r.height, 600);
    EXPECT_EQ(value_line(r.out), headless) << r.out;
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(png_equals_golden(r.screen_png, r.back_buffer_png));
}

} // namespace
