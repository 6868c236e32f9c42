// Robustness of trovsh against whatever a user may type: a few hundred
// short scripts of random csh-like tokens (keywords, operators, quotes,
// history marks, variable references, numbers at the int limits) must
// each end the shell normally, neither by a signal nor by hanging. The
// output is not looked at.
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
const std::string bin_dir = TROV_BIN_DIR;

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

    // Runs trovsh on the script with nothing on PATH, the drive table inside
    // the folder and no input. Returns the wait status, or -1 when the
    // shell had to be killed after 10 s.
    int run(const std::string& script)
    {
        {
            std::ofstream(dir + "/script.sh", std::ios::binary) << script;
        }
        std::string program = bin_dir + "/trovsh";
        std::vector<std::string> env{"PATH=",
                                     "HOME=C:\\",
                                     "TROVDRIVES=C:=" + dir,
                                     "TMP=" + dir,
                                     "TEMP=" + dir,
                                     "TROVREGISTRY=" + dir + "/registry",
                                     "XDG_CONFIG_HOME=" + dir,
                                     "XDG_DATA_HOME=" + dir,
                                     "XDG_CACHE_HOME=" + dir,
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
            int out = open((dir + "/.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(120);
            dup2(in, 0);
            dup2(out, 1);
            dup2(out, 2);
            execve(program.c_str(), av.data(), ev.data());
            _exit(121);
        }
        int st = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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
};

const char* const tokens[] = {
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
    const size_t count = sizeof(tokens) / sizeof(tokens[0]);
    std::uniform_int_distribution<size_t> pick(0, count - 1);
    std::uniform_int_distribution<int> lines(1, 8), words(1, 7);
    std::string script;
    for (int l = lines(rng); l > 0; --l) {
        for (int w = words(rng); w > 0; --w) {
            script += tokens[pick(rng)];
            script += ' ';
        }
        script += '\n';
    }
    return script;
}

TEST_F(RandomScripts, NoneCrashesOrHangs)
{
    std::mt19937 rng(20261213u);
    for (int i = 0; i < 300; ++i) {
        std::string script = random_script(rng);
        int st = run(script);
        ASSERT_NE(st, -1) << "hangs on:\n" << script;
        ASSERT_FALSE(WIFSIGNALED(st)) << "signal " << WTERMSIG(st) << " on:\n" << script;
        // The sanitizers end a faulty run with their own exit code.
        ASSERT_TRUE(WIFEXITED(st));
        ASSERT_NE(WEXITSTATUS(st), 120) << "test setup failed";
        ASSERT_NE(WEXITSTATUS(st), 121) << "trovsh not started";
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
