// The busy check before a program writes its own print job: a job left
// behind, and the sheet "Der Veriduvavara ist beschäftigt" against a print
// manager's stand-in that holds its frame (answered by posted input in this
// process), with the old print manager closed before the new job may be
// written.
#include "demo_run_util.h"
#include "golden_png.h"
#include "px_test_util.h"

#include "qvefont.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvekvlprint.h"
#include "qvemouse.h"
#include "qvesheet.h"

#include "plat/clock.h"
#include "plat/env.h"
#include "plat/events.h"
#include "plat/png.h"
#include "plat/registry.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The sheet stack's top level (-1: no sheet open), kept by the sheets.
extern int PS_Level;

namespace {

namespace fs = std::filesystem;

// The sheet's corner on the 1024 x 768 screen.
constexpr int kX0 = 512 - 198, kY0 = 384 - 148;

// Input posted one event at a time, each once a sheet is open and has
// taken all before it and polled a few times more (a sheet that empties
// the queues when it opens then never loses one).
std::vector<PLAT_EVENT> g_input;
int g_quiet_polls = 0;
// Where the sheet is kept as a picture before the first input (empty: not).
std::string g_snapshot;
void feed_input() {
    if (g_input.empty()) return;
    if (PS_Level < 0) {
        g_quiet_polls = 0;
        return;
    }
    if (plat_events_waiting(QVEFrameHandle()) > 0 || Mouse_Events_Waiting() > 0 || hitkey() >= 0) {
        g_quiet_polls = 0;
        return;
    }
    if (++g_quiet_polls < 3) return;
    g_quiet_polls = 0;
    if (!g_snapshot.empty()) {
        // With its shadow.
        plat_png_write(g_snapshot.c_str(), PXScreen.bits + kY0 * PXScreen.stride + kX0, 396 + 10, 297 + 10,
                       PXScreen.stride);
        g_snapshot.clear();
    }
    plat_events_post(QVEFrameHandle(), &g_input.front());
    g_input.erase(g_input.begin());
}

void click(int x, int y) {
    PLAT_EVENT ev;
    ev.button = PLAT_BUTTON_LEFT;
    ev.x = x;
    ev.y = y;
    ev.type = PLAT_EV_MOTION;
    g_input.push_back(ev);
    ev.type = PLAT_EV_BUTTON_DOWN;
    g_input.push_back(ev);
    ev.type = PLAT_EV_BUTTON_UP;
    g_input.push_back(ev);
}

void key_return() {
    PLAT_EVENT ev;
    ev.type = PLAT_EV_CHAR;
    ev.ch = 13;
    g_input.push_back(ev);
}

// Its switches and OK button.
const int kSwitchY[3] = {kY0 + 115, kY0 + 168, kY0 + 221};
void click_switch(int which) { click(kX0 + 13 + 10, kSwitchY[which] + 10); }
void click_ok() { click(kX0 + 352 + 12, kY0 + 268 + 10); }

class PrintBusy : public PxTest {
  protected:
    std::string dir, temp, job, old_reg, old_temp;
    bool had_reg = false, had_temp = false;
    BackgroundRun manager;
    void SetUp() override {
        char tmpl[] = "/tmp/trov-printbusy-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        temp = dir + "/temp";
        job = temp + "/#PRINT.JOB";
        fs::create_directories(temp);
        had_reg = plat_env_get("TROVREGISTRY", old_reg);
        plat_env_set("TROVREGISTRY", (dir + "/reg").c_str());
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        had_temp = plat_env_get("TEMP", old_temp);
        plat_env_set("TEMP", temp.c_str());
        PxTest::SetUp();
        // The sheet is centred on the screen the graphics mode reports.
        NPIXEL_X = PXScreen.width;
        NPIXEL_Y = PXScreen.height;
        Init_RFont();
        Init_Mouse_Move_Restriction(0, 0, 1023, 767);
        Init_Prop_Sheets();
        Set_Prop_Sheet_Screen_Base(0, 0, 1000, 740);
        g_input.clear();
        Define_Call_Allways_Function(feed_input);
        Activate_Call_Allways_Function(1);
        KVL_Set_Busy_Close_Wait(10000);
    }
    void TearDown() override {
        Activate_Call_Allways_Function(0);
        Define_Call_Allways_Function(nullptr);
        manager.stop();
        PxTest::TearDown();
        plat_env_set("TEMP", had_temp ? old_temp.c_str() : nullptr);
        plat_env_set("TROVREGISTRY", had_reg ? old_reg.c_str() : nullptr);
        fs::remove_all(dir);
    }
    // A print manager at work on the job: its frame is open, and it deletes
    // the job when it ends. mode "1" closes when asked, "stay" never.
    void start_print_manager(const char* mode) {
        std::ofstream(job) << "alter Auftrag\n";
        std::vector<std::string> env = plat_env_native();
        env.push_back(std::string("STANDIN_FRAME=") + mode);
        env.push_back("STANDIN_READY=" + dir + "/ready");
        ASSERT_TRUE(manager.start({std::string(TROV_TESTBIN_DIR) + "/druckhof_standin"}, env, dir + "/manager.txt"));
        uint64_t until = plat_clock_ms() + 20000;
        while (!FindQVEWindow("QVE - Veriduvavara", 18) && plat_clock_ms() < until) plat_sleep_ms(10);
        ASSERT_NE(FindQVEWindow("QVE - Veriduvavara", 18), 0u) << slurp(dir + "/manager.txt");
    }
    bool manager_running() {
        int code = 0;
        return manager.proc.pid > 0 && !manager.proc.ended && plat_proc_poll(&manager.proc, &code) == 0;
    }
    // Whether it still runs: the kernel tells the parent of the end a moment
    // after the process's last thread is gone, so an ended process may be
    // reported that much later (at most half a second here).
    bool manager_still_running() {
        int code = 0;
        return manager.proc.pid > 0 && !manager.proc.ended && plat_proc_wait_ms(&manager.proc, 500, &code) == 0;
    }
};

TEST(PrintBusySwitches, OneChoiceAndItsDecision) {
    const struct {
        const char* what;
        int before[3];
        int which;    // switched (its new state already in place)
        int after[3];
        int decision;
    } rows[] = {
        {"postpone cleared sets the two others", {0, 0, 0}, KVL_BUSY_POSTPONE, {0, 1, 1}, KVL_BUSY_CANCEL},
        {"postpone set clears them", {1, 1, 1}, KVL_BUSY_POSTPONE, {1, 0, 0}, KVL_BUSY_POSTPONE},
        {"show set", {1, 1, 0}, KVL_BUSY_SHOW, {0, 1, 0}, KVL_BUSY_SHOW},
        {"show cleared", {0, 0, 1}, KVL_BUSY_SHOW, {1, 0, 1}, KVL_BUSY_POSTPONE},
        {"cancel set", {1, 0, 1}, KVL_BUSY_CANCEL, {0, 0, 1}, KVL_BUSY_CANCEL},
        {"cancel cleared", {0, 1, 0}, KVL_BUSY_CANCEL, {1, 1, 0}, KVL_BUSY_POSTPONE},
        {"a state other than 0 counts as set", {0, 7, 0}, KVL_BUSY_SHOW, {0, 1, 0}, KVL_BUSY_SHOW},
    };
    for (const auto& r : rows) {
        int s[3] = {r.before[0], r.before[1], r.before[2]};
        KVL_Busy_Switched(s, r.which);
        EXPECT_EQ(s[0], r.after[0]) << r.what;
        EXPECT_EQ(s[1], r.after[1]) << r.what;
        EXPECT_EQ(s[2], r.after[2]) << r.what;
        EXPECT_EQ(KVL_Busy_Decision(s), r.decision) << r.what;
    }
    // Cancel goes before show when both are set; none set postpones.
    const int both[3] = {0, 1, 1}, none[3] = {0, 0, 0};
    EXPECT_EQ(KVL_Busy_Decision(both), KVL_BUSY_CANCEL);
    EXPECT_EQ(KVL_Busy_Decision(none), KVL_BUSY_POSTPONE);
}

TEST_F(PrintBusy, NoJobOrALeftoverJobLetsThePrintGoOn) {
    EXPECT_EQ(Check_Print_Manager_Busy(), 1);
    // A job without a print manager's window is left over: it goes.
    std::ofstream(job) << "alter Auftrag\n";
    EXPECT_EQ(Check_Print_Manager_Busy(), 1);
    EXPECT_FALSE(fs::exists(job));
}

TEST_F(PrintBusy, TheSheetsChoicesWithAPrintManagerAtWork) {
    const struct {
        const char* what;
        std::vector<int> switches; // clicked in this order, then OK
        int result;
        bool job_stays, manager_runs;
    } rows[] = {
        {"OK at once postpones", {}, 0, true, true},
        {"clearing postpone cancels the running print", {KVL_BUSY_POSTPONE}, 1, false, false},
        {"show alone brings the print manager up", {KVL_BUSY_SHOW}, 0, true, true},
        {"postpone cleared, then show cleared: postpone again", {KVL_BUSY_POSTPONE, KVL_BUSY_SHOW}, 0, true, true},
        {"cancel cannot be chosen first", {KVL_BUSY_CANCEL}, 0, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        start_print_manager("1");
        for (int s : r.switches) click_switch(s);
        click_ok();
        EXPECT_EQ(Check_Print_Manager_Busy(), r.result);
        EXPECT_TRUE(g_input.empty());
        EXPECT_EQ(fs::exists(job), r.job_stays);
        // Cancelled: the print manager has ended before the call returned,
        // so a job written now is not deleted by its end.
        EXPECT_EQ(r.manager_runs ? manager_running() : manager_still_running(), r.manager_runs);
        if (r.result == 1) {
            std::ofstream(job) << "neuer Auftrag\n";
            EXPECT_EQ(slurp(job), "neuer Auftrag\n");
        }
        manager.stop();
        fs::remove(job);
    }
}

TEST_F(PrintBusy, TheSheetAsItOpens) {
    start_print_manager("1");
    g_snapshot = dir + "/sheet.png";
    click_ok();
    EXPECT_EQ(Check_Print_Manager_Busy(), 0);
    EXPECT_TRUE(png_equals_new_golden(dir + "/sheet.png", std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/print/busy_sheet.png"));
}

TEST_F(PrintBusy, APrintManagerThatDoesNotEndPostponesWithAMessage) {
    KVL_Set_Busy_Close_Wait(300);
    start_print_manager("stay");
    click_switch(KVL_BUSY_POSTPONE);
    click_ok();
    key_return(); // the message
    EXPECT_EQ(Check_Print_Manager_Busy(), 0);
    EXPECT_TRUE(g_input.empty());
    EXPECT_EQ(slurp(job), "alter Auftrag\n");
    EXPECT_TRUE(manager_running());
}

} // namespace
