// The desktop's signals: the table of the sheet's texts, a fault that ends
// a child with its "TYP:" line, and Ctrl+C in the frame's loop: the sheet
// "SIGNAL EMPFANGEN" (its look), Enter goes on, Escape ends, and a second
// Ctrl+C while the sheet stands brings it once more.
#include "child_run.h"
#include "trov_test_dir.h"
#include "sheet_answer_util.h"

#include "desksignal.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace desksignal_test {

TEST(DeskSignalTexts, TableOfKinds) {
    const struct {
        int signal, sub;
        const char* text;
    } cases[] = {
        {DESK_SIGNAL_ABRT, 0, "TYP: ABNORMAL TERM."},     {DESK_SIGNAL_ABRT, 77, "TYP: ABNORMAL TERM."},
        {DESK_SIGNAL_BREAK, 0, "TYP: CONTROL BREAK"},     {DESK_SIGNAL_INT, 5, "TYP: CONTROL C"},
        {DESK_SIGNAL_FPE, 129, "TYP: INVALID FLOAT-OP"},  {DESK_SIGNAL_FPE, 130, "TYP: DENORMAL FLOAT-OP"},
        {DESK_SIGNAL_FPE, 131, "TYP: ZERODIVIDE"},        {DESK_SIGNAL_FPE, 132, "TYP: OVERFLOW FLOAT-OP"},
        {DESK_SIGNAL_FPE, 133, "TYP: UNDERFLOW FLOAT-OP"}, {DESK_SIGNAL_FPE, 134, "TYP: INEXACT FLOAT-OP"},
        {DESK_SIGNAL_FPE, 135, "TYP: UNEMULATED FLOAT-OP"}, {DESK_SIGNAL_FPE, 136, "TYP: SQRTNEG FLOAT-OP"},
        {DESK_SIGNAL_FPE, 137, "TYP:"},                    {DESK_SIGNAL_FPE, 138, "TYP: STACKOVERFLOW"},
        {DESK_SIGNAL_FPE, 139, "TYP: STACKUNDERFLOW"},     {DESK_SIGNAL_FPE, 140, "TYP: EXPLICITGEN FLOAT-OP"},
        {DESK_SIGNAL_FPE, 141, "TYP:"},                    {DESK_SIGNAL_FPE, 0, "TYP:"},
        {15, 0, "TYP:"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Signal_Type_Text(c.signal, c.sub), c.text) << c.signal << "/" << c.sub;
    EXPECT_EQ(Float_Fault_Sub_Code(FPE_INTDIV), 131);
    EXPECT_EQ(Float_Fault_Sub_Code(FPE_FLTDIV), 131);
    EXPECT_EQ(Float_Fault_Sub_Code(FPE_FLTOVF), 132);
    EXPECT_EQ(Float_Fault_Sub_Code(FPE_FLTUND), 133);
    EXPECT_EQ(Float_Fault_Sub_Code(FPE_FLTRES), 134);
    EXPECT_EQ(Float_Fault_Sub_Code(FPE_FLTINV), 129);
    EXPECT_EQ(Float_Fault_Sub_Code(0), 0);
}

// A child with the handling installed that runs `fault`: its output, and
// the signal that ended it (0 when it ended otherwise).
struct FaultEnd {
    std::string out;
    int signal = 0;
};
FaultEnd run_fault(void (*fault)()) {
    TempDir dir("desksignal");
    const std::string out = dir / "out.txt";
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(out.c_str(), "w", stdout)) _exit(99);
        Install_Signal_Handling([] { _exit(5); });
        fault();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    FaultEnd r;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::ifstream in(out, std::ios::binary);
    r.out.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

volatile int g_zero = 0;

TEST(DeskSignalFaults, ZeroDivideAndAbortEndTheChildWithTheirLine) {
    const FaultEnd divided = run_fault([] {
        volatile int x = 7 / g_zero;
        (void)x;
    });
    EXPECT_EQ(divided.out, "TYP: ZERODIVIDE\n");
    EXPECT_EQ(divided.signal, SIGFPE);
    const FaultEnd aborted = run_fault([] { std::abort(); });
    EXPECT_EQ(aborted.out, "TYP: ABNORMAL TERM.\n");
    EXPECT_EQ(aborted.signal, SIGABRT);
}

int g_ends = 0;
int g_sheets_seen = 0;
bool g_raise_again = false;

// The answers' probe, and once the first sheet waits a second Ctrl+C.
void probe_and_raise() {
    answer_sheets();
    if (g_raise_again && g_seen_sheets.size() == 1) {
        g_raise_again = false;
        raise(SIGINT);
    }
}

class DeskSignalSheet : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        g_ends = 0;
        Install_Signal_Handling([] { ++g_ends; });
    }
    void TearDown() override {
        Remove_Signal_Handling();
        DeskSheetTest::TearDown();
    }
    // The frame's loop polls the mouse until the pending word is gone and
    // the sheets are answered.
    void poll_loop() {
        for (int i = 0; i < 200 && (Signal_Record.pending || !g_answers.empty()); ++i) {
            QVE_MESSAGE m;
            InitQVEMessage(&m);
            m.timeout = 20;
            GetQVEMessage(QVE_TIMEOUT, &m);
            Get_Mouse_Event();
        }
    }
};

TEST_F(DeskSignalSheet, ControlCShowsTheSheetEnterGoesOnEscapeEnds) {
    answer_with({{"", 0, "Return"}});
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(Signal_Record.pending, 1);
    EXPECT_EQ(Signal_Record.signal, DESK_SIGNAL_INT);
    poll_loop();
    // The sheet has no title bar: its title is not kept.
    ASSERT_EQ(titles(), std::vector<std::string>{""});
    EXPECT_TRUE(looks("", "desksignal/control_c.png"));
    EXPECT_EQ(g_ends, 0);
    EXPECT_EQ(Signal_Record.pending, 0);

    // Ctrl+\ is the console's break; Escape ends the work.
    answer_with({{"", 0, "Escape"}});
    ASSERT_EQ(raise(SIGQUIT), 0);
    EXPECT_EQ(Signal_Record.signal, DESK_SIGNAL_BREAK);
    poll_loop();
    EXPECT_EQ(titles().size(), 1u);
    EXPECT_EQ(g_ends, 1);
}

TEST_F(DeskSignalSheet, SecondControlCWhileTheSheetStandsShowsItAgain) {
    g_sheet_probe = probe_and_raise;
    g_raise_again = true;
    answer_with({{"", 0, "Return"}, {"", 0, "Escape"}});
    ASSERT_EQ(raise(SIGINT), 0);
    poll_loop();
    EXPECT_EQ(titles(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(g_ends, 1);
    EXPECT_EQ(Signal_Record.pending, 0);
}

} // namespace desksignal_test
