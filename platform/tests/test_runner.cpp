// The tests' own main in its forking mode (TROV_TEST_FORK=1, as CI's
// sanitizer pass runs every test program): verdicts, a case that fails, and
// a passed case whose program hangs on the way out, once or always.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The cases the runner is tried on. Outside that trial (no TROV_RUNNER_TRIAL)
// they pass and end at once, as any case does.
void hang_on_the_way_out() {
    std::atexit([] {
        for (;;) pause();
    });
}

TEST(RunnerTrial, HangsOnTheWayOutOnce)
{
    const char* mark = std::getenv("TROV_RUNNER_TRIAL");
    if (!mark) return;
    const std::string once = std::string(mark) + "/hung-once";
    if (!std::filesystem::exists(once)) {
        std::fclose(std::fopen(once.c_str(), "w"));
        hang_on_the_way_out();
    }
}

TEST(RunnerTrial, HangsOnTheWayOutAlways)
{
    if (std::getenv("TROV_RUNNER_TRIAL")) hang_on_the_way_out();
}

TEST(RunnerTrial, FailsWhenTried)
{
    EXPECT_EQ(std::getenv("TROV_RUNNER_TRIAL"), nullptr);
}

// A case that changes its program for the cases after it, and one that
// fails after it: in a batch the second fails, alone it passes.
TEST(RunnerTrial, LeavesAMark)
{
    if (std::getenv("TROV_RUNNER_TRIAL")) setenv("TROV_RUNNER_MARK", "1", 1);
}

TEST(RunnerTrial, FailsAfterTheMark)
{
    if (std::getenv("TROV_RUNNER_TRIAL")) {
        EXPECT_EQ(std::getenv("TROV_RUNNER_MARK"), nullptr);
    }
}

// One case at a time and eight to a child: the verdicts are those of each
// case alone.
TEST(TestRunner, ForkedCasesGiveVerdictsAndAHangOnTheWayOutRunsOnceMore)
{
    for (const char* batch : {"1", "8"}) {
        SCOPED_TRACE(std::string("TROV_TEST_FORK_BATCH=") + batch);
        const std::string dir = std::string(std::getenv("TMPDIR")) + "/runner" + batch;
        std::filesystem::create_directories(dir);
        const std::string cmd =
            "TROV_TEST_FORK=1 TROV_TEST_FORK_BATCH=" + std::string(batch) +
            " TROV_TEST_FORK_EXIT_TIMEOUT=1 TROV_TEST_FORK_TIMEOUT=30 TROV_RUNNER_TRIAL='" + dir +
            "' /proc/" + std::to_string(getpid()) +
            "/exe --gtest_filter=RunnerTrial.HangsOnTheWayOutOnce:RunnerTrial.HangsOnTheWayOutAlways:"
            "RunnerTrial.FailsWhenTried:RunnerTrial.LeavesAMark:RunnerTrial.FailsAfterTheMark 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int status = pclose(p);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 1) << out;
        for (const char* line : {"[ TROVCASE ] RunnerTrial.HangsOnTheWayOutOnce passed",
                                 "[ TROVCASE ] RunnerTrial.HangsOnTheWayOutAlways failed",
                                 "trovtest:   Thread", // what it hung in
                                 "[ TROVCASE ] RunnerTrial.FailsWhenTried failed",
                                 "[ TROVCASE ] RunnerTrial.LeavesAMark passed",
                                 "[ TROVCASE ] RunnerTrial.FailsAfterTheMark passed",
                                 "[ TROVCASE ] 5 Fälle, 2 fehlgeschlagen"})
            EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        if (std::string(batch) == "1") {
            EXPECT_NE(out.find("RunnerTrial.HangsOnTheWayOutOnce bestanden, endete aber nicht binnen 1 s; "
                               "noch einmal"),
                      std::string::npos)
                << out;
        } else {
            EXPECT_NE(out.find("RunnerTrial.FailsAfterTheMark scheiterte nach anderen Fällen im selben "
                               "Programm, allein bestand er"),
                      std::string::npos)
                << out;
        }
    }
}

} // namespace
