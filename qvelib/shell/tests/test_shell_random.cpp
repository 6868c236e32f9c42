// Robustness of trovsh against whatever a user may type: a few hundred
// short scripts of random csh-like tokens (keywords, operators, quotes,
// history marks, variable references, numbers at the int limits) must
// each end the shell normally, neither by a signal nor by hanging. The
// output is not looked at.
#include "shell_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RandomScripts : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        char t[] = "/tmp/trovsh-randXXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = t;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts trovsh on the script in folder `where` (made here) with nothing
    // on PATH, the drive table inside the folder and no input.
    pid_t start(const std::string& where, const std::string& script)
    {
        fs::create_directories(where);
        {
            std::ofstream(where + "/script.sh", std::ios::binary) << script;
        }
        std::string program = bin_dir + "/trovsh";
        std::vector<std::string> env{"PATH=",
                                     "HOME=C:\\",
                                     "TROVDRIVES=C:=" + where,
                                     "TMP=" + where,
                                     "TEMP=" + where,
                                     "TROVREGISTRY=" + where + "/registry",
                                     "XDG_CONFIG_HOME=" + where,
                                     "XDG_DATA_HOME=" + where,
                                     "XDG_CACHE_HOME=" + where,
                                     "TROVDISPLAY=headless"};
        // In the sanitizer build a fault must end the shell by a signal,
        // which the caller tells from an ordinary exit status; leaks at an
        // `exit` are not what this test is about.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
            const char* have = std::getenv(name);
            std::string value = std::string(name) + "=" + (have ? std::string(have) + ":" : std::string());
            value += "abort_on_error=1:halt_on_error=1:detect_leaks=0";
            env.push_back(value);
        }
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> av{const_cast<char*>("trovsh"), const_cast<char*>("script.sh"), nullptr};
            std::vector<char*> ev;
            for (auto& e : env) ev.push_back(e.data());
            ev.push_back(nullptr);
            int in = open("/dev/null", O_RDONLY);
            int out = open((where + "/.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || chdir(where.c_str()) != 0) _exit(120);
            dup2(in, 0);
            dup2(out, 1);
            dup2(out, 2);
            execve(program.c_str(), av.data(), ev.data());
            _exit(121);
        }
        return pid;
    }

    // The wait status of a started shell, or -1 when it had to be killed
    // after 10 s.
    static int finish(pid_t pid, std::chrono::steady_clock::time_point until)
    {
        int st = 0;
        while (waitpid(pid, &st, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &st, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return st;
    }

    int run(const std::string& script)
    {
        return finish(start(dir, script), std::chrono::steady_clock::now() + std::chrono::seconds(10));
    }
};

const char* const token_pool[] = {
    // statements and built-ins
    "echo", "set", "setvar", "unset", "alias", "unalias", "if", "then", "else", "endif", "while", "end",
    "foreach", "switch", "case", "default:", "breaksw", "endsw", "break", "continue", "goto", "shift", "exit",
    "history", "source", "eval", "read", "@", "cd", "type", "verbose", "label:", ":label",
    // operators and punctuation
    "(", ")", "{", "}", "==", "!=", "=~", "<", ">", ">>", "<=", ">=", "&&", "||", "|", ";", "+", "-", "*",
    "/", "%", "=", "!", "-e", "-d", "-f", "exists(", "strcmp(", "isfile(", "`", "`type x`",
    // quotes, history marks and references
    "\"", "'", "\"a b\"", "'$x'", "!!", "!-1", "!e", "!0", "!-0", "^", "^^", "!2147483647", "!2147483648",
    "!-2147483648", "!-2147483649", "!99999999999999999999", "!>h.txt", "!<h.txt", "$x", "$1", "$99", "%1",
    "@1", "@9", "$argc", "$status", "$!", "$?x", "${x}", "$x,1", "$", "%", "x=", "x=1", "x=-1",
    "history=3", "esc=\\", "modchar=,",
    // numbers at the limits
    "0", "1", "-1", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296",
    "99999999999999999999999", "*", "?", "[a-z]", "x", "y", "a.b", "C:\\x", "/", "\\"};

std::string random_script(std::mt19937& rng)
{
    const size_t count = sizeof(token_pool) / sizeof(token_pool[0]);
    std::uniform_int_distribution<size_t> pick(0, count - 1);
    std::uniform_int_distribution<int> lines(1, 8), words(1, 7);
    std::string script;
    for (int l = lines(rng); l > 0; --l) {
        for (int w = words(rng); w > 0; --w) {
            script += token_pool[pick(rng)];
            script += ' ';
        }
        script += '\n';
    }
    return script;
}

TEST_F(RandomScripts, NoneCrashesOrHangs)
{
    std::mt19937 rng(20261213u);
    std::vector<std::string> scripts;
    for (int i = 0; i < 300; ++i)
        scripts.push_back(random_script(rng));
    // Four shells at a time, each in a folder of its own: under the
    // sanitizers one shell's start-up alone takes a good part of a second.
    struct Slot {
        pid_t pid = 0;
        size_t index = 0;
        std::chrono::steady_clock::time_point until;
    };
    Slot slots[4];
    // A failed case leaves the others' shells to be killed.
    struct KillLeft {
        Slot* slots;
        ~KillLeft()
        {
            for (int k = 0; k < 4; ++k)
                if (slots[k].pid > 0) {
                    kill(slots[k].pid, SIGKILL);
                    waitpid(slots[k].pid, nullptr, 0);
                }
        }
    } kill_left{slots};
    size_t next = 0, busy = 0;
    while (next < scripts.size() || busy > 0) {
        for (size_t k = 0; k < 4; ++k) {
            Slot& slot = slots[k];
            if (slot.pid == 0 && next < scripts.size()) {
                slot.index = next++;
                std::string where = dir + "/" + std::to_string(k);
                fs::remove_all(where);
                slot.pid = start(where, scripts[slot.index]);
                ASSERT_GT(slot.pid, 0);
                slot.until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                ++busy;
                continue;
            }
            if (slot.pid == 0) continue;
            int st = 0;
            pid_t done = waitpid(slot.pid, &st, WNOHANG);
            if (done == 0 && std::chrono::steady_clock::now() <= slot.until) continue;
            if (done == 0) st = finish(slot.pid, slot.until);
            slot.pid = 0;
            --busy;
            const std::string& script = scripts[slot.index];
            ASSERT_NE(st, -1) << "hangs on:\n" << script;
            ASSERT_FALSE(WIFSIGNALED(st)) << "signal " << WTERMSIG(st) << " on:\n" << script;
            // The sanitizers end a faulty run with their own exit code.
            ASSERT_TRUE(WIFEXITED(st));
            ASSERT_NE(WEXITSTATUS(st), 120) << "test setup failed";
            ASSERT_NE(WEXITSTATUS(st), 121) << "trovsh not started";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The lines that once crashed the shell: history numbers at the int limit.
TEST_F(RandomScripts, HistoryNumbersAtTheLimit)
{
    for (const char* line : {"echo !2147483648", "echo !-2147483648", "echo !-2147483647", "echo !2147483647",
                             "echo !99999999999999999999"}) {
        int st = run(std::string("echo one\n") + line + "\necho still here\n");
        ASSERT_TRUE(WIFEXITED(st)) << line;
        std::ifstream in(dir + "/.out");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(all.find("not in history list"), std::string::npos) << line << "\n" << all;
        EXPECT_NE(all.find("still here"), std::string::npos) << line << "\n" << all;
    }
}
} // namespace
