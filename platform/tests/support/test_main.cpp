// The main of every test program: each run gets folders of its own for
// HOME, the XDG folders, TMPDIR and TEMP, so that no test reads or changes
// the settings, caches, desktop entries or runtime folder of the user who
// runs it, and tests running side by side do not meet. The folder is
// removed when the program ends, also after failures.
//
// TROV_TEST_FORK=1 runs each case named in --gtest_filter (full names,
// separated by ':', no patterns) in a child forked before any case ran: the
// same fresh program as one process a case, without its start for each
// (a third of a second in the sanitizer build), and folders of its own.
// After each case a line "[ TROVCASE ] <name> passed|failed <ms>"; exit code
// 0 when every case passed. A case still running after TROV_TEST_FORK_TIMEOUT
// seconds (300) is killed and fails.
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string g_root;
pid_t g_owner = 0;

// Only the test program itself removes the folder: a child it forked and
// that ends with exit() runs the same exit handlers.
void remove_root() {
    if (g_root.empty() || getpid() != g_owner) return;
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    g_root.clear();
}

// Where the private folders go: TMPDIR as the program found it (a forked
// case's folders lie beside the program's, not inside them).
std::string g_base;

bool make_private_folders() {
    if (g_base.empty()) {
        const char* base = std::getenv("TMPDIR");
        g_base = base && *base == '/' ? base : "/tmp";
    }
    std::string tmpl = g_base + "/trovtest-XXXXXX";
    if (!mkdtemp(tmpl.data())) return false;
    g_root = tmpl;
    g_owner = getpid();
    struct Var {
        const char* name;
        const char* sub;
    };
    const Var vars[] = {
        {"HOME", "home"},           {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"}, {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"}, {"XDG_RUNTIME_DIR", "run"},
        {"TMPDIR", "tmp"},          {"TEMP", "tmp"},
    };
    for (const Var& v : vars) {
        std::string dir = g_root + "/" + v.sub;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return false;
        chmod(dir.c_str(), 0700);
        setenv(v.name, dir.c_str(), 1);
    }
    return true;
}

} // namespace

const char* trov_test_private_root() { return g_root.c_str(); }

namespace {

// Waits for the child at most timeout_ms; its wait status, or -1 after
// killing it at the limit.
int wait_child(pid_t pid, int timeout_ms) {
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        int r;
        while ((r = poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
        }
        close(fd);
        if (r == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

int run_forked() {
    std::vector<std::string> names;
    const std::string filter = GTEST_FLAG_GET(filter);
    for (size_t at = 0; at <= filter.size();) {
        size_t end = filter.find(':', at);
        if (end == std::string::npos) end = filter.size();
        if (end > at) names.push_back(filter.substr(at, end - at));
        at = end + 1;
    }
    const char* limit = std::getenv("TROV_TEST_FORK_TIMEOUT");
    const int timeout_ms = (limit && std::atoi(limit) > 0 ? std::atoi(limit) : 300) * 1000;
    std::vector<std::string> failed;
    for (const std::string& name : names) {
        std::fflush(stdout);
        std::fflush(stderr);
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("trovtest: fork");
            return 2;
        }
        if (pid == 0) {
            if (!make_private_folders()) {
                std::perror("trovtest: private folders");
                std::_Exit(2);
            }
            GTEST_FLAG_SET(filter, name);
            const int rc = RUN_ALL_TESTS();
            // A name that chose no case (or several) is no verdict on it.
            if (testing::UnitTest::GetInstance()->test_to_run_count() != 1) {
                std::printf("trovtest: \"%s\" wählt %d Fälle statt einem\n", name.c_str(),
                            testing::UnitTest::GetInstance()->test_to_run_count());
                std::exit(3);
            }
            std::exit(rc);
        }
        const int status = wait_child(pid, timeout_ms);
        const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - t0)
                                 .count());
        const bool ok = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (status < 0) std::printf("trovtest: %s nach %d s abgebrochen\n", name.c_str(), timeout_ms / 1000);
        else if (WIFSIGNALED(status)) std::printf("trovtest: %s endete durch Signal %d\n", name.c_str(), WTERMSIG(status));
        std::printf("[ TROVCASE ] %s %s %ld\n", name.c_str(), ok ? "passed" : "failed", ms);
        if (!ok) failed.push_back(name);
    }
    std::printf("[ TROVCASE ] %zu Fälle, %zu fehlgeschlagen\n", names.size(), failed.size());
    for (const std::string& name : failed) std::printf("[ TROVCASE ] fehlgeschlagen: %s\n", name.c_str());
    std::fflush(stdout);
    return failed.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (!make_private_folders()) {
        std::perror("trovtest: private folders");
        return 2;
    }
    std::atexit(remove_root);
    testing::InitGoogleTest(&argc, argv);
    // Not for what the cases start (a death test that runs this program again).
    const char* fork_mode = std::getenv("TROV_TEST_FORK");
    const bool forked = fork_mode && std::string(fork_mode) == "1";
    unsetenv("TROV_TEST_FORK");
    if (forked) return run_forked();
    return RUN_ALL_TESTS();
}
