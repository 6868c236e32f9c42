// Conformance scripts of the shell: each tests/shell/NAME.sh runs as
// `trovsh NAME.sh args` in a fresh folder that is the root of drive C:,
// and its standard output, error output and exit code must equal the golden
// files NAME.out, NAME.err and NAME.rc byte for byte (clock readings, times,
// dates and the temporary and build folders masked).
//
// Beside a script: NAME.args (arguments, one line, blank-separated),
// NAME.in (standard input; /dev/null without), NAME.env (extra environment
// lines NAME=value, "@TMP@" standing for the folder), NAME.d/ (files copied
// into the folder first). TROV_UPDATE_GOLDEN=1 writes the golden files
// instead of comparing (for review before they are kept).
#include "shell_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Points into the source tree, not at a copy, so an update run changes the golden files in place.
const fs::path script_dir = fs::path(TROV_TEST_SOURCE_DIR) / "shell";

std::vector<std::string> script_names()
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception while the tests are being registered.
    for (const auto& e : fs::directory_iterator(script_dir, ec))
        if (e.path().extension() == ".sh") names.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of the tests the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as empty text. A script without a NAME.err therefore passes
// when it writes no errors, while a missing NAME.rc fails, since even code 0 is compared as "0"
// and a newline.
std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to)
{
    // An empty search text would be found at every position, and the loop would not end.
    if (from.empty()) return s;
    // The search goes on behind the inserted text, so a replacement that contains the search text
    // is not replaced again.
    for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size()))
        s.replace(i, from.size(), to);
    return s;
}

std::string mask(std::string s, const std::string& tmp)
{
    // The drive form goes first: after the plain replacement it could no longer be found and
    // "Z:@BIN@" would remain.
    s = replace_all(s, "Z:" + bin_dir, "@BIN@");
    s = replace_all(s, bin_dir, "@BIN@");
    s = replace_all(s, tmp, "@TMP@");
    // "= 0.015 sec" becomes "= #.### sec", and 12:34:56 becomes "hh:mm:ss". The patterns go by
    // shape alone, so fixed text of the same shape in a script's output is masked too and its
    // digits are not compared.
    s = std::regex_replace(s, std::regex("= [0-9]+\\.[0-9]{3} sec"), "= #.### sec");
    s = std::regex_replace(s, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"), "hh:mm:ss");
    s = std::regex_replace(s, std::regex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}"), "dd.mm.yyyy");
    return s;
}

struct RunResult {
    std::string out, err;
    int rc = -1;
};

// Forks and runs the shell with tmp as its current folder, collects both outputs in files and
// masks them after the child has ended. The files lie in outdir, apart from tmp, so a script that
// lists its folder does not find them.
RunResult run_script(const std::string& name, const std::string& tmp, const std::string& outdir)
{
    std::vector<std::string> args{"trovsh", name + ".sh"};
    if (fs::exists(script_dir / (name + ".args"))) {
        std::istringstream in(read_file(script_dir / (name + ".args")));
        // Splits at white space with no quoting: "a b" in quotes would arrive as two arguments,
        // each with its quote mark.
        std::string a;
        while (in >> a) args.push_back(a);
    }
    // The environment is built from nothing, so the settings of whoever runs the tests cannot
    // change the results.
    std::vector<std::string> env{
        "PATH=/usr/bin:/bin",
        "HOME=C:\\",
        "TROVDRIVES=C:=" + tmp + ";Z:=/",
        "EXEC=Z:" + bin_dir,
        "TROVDISPLAY=headless",
    };
    if (fs::exists(script_dir / (name + ".env"))) {
        std::istringstream in(read_file(script_dir / (name + ".env")));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            line = replace_all(line, "@TMP@", tmp);
            std::string key = line.substr(0, line.find('=') + 1);
            // The default goes before the new line is added, so the shell sees one entry for that
            // name.
            env.erase(std::remove_if(env.begin(), env.end(),
                                     [&](const std::string& e) { return e.rfind(key, 0) == 0; }),
                      env.end());
            env.push_back(line);
        }
    }
    std::string in_file = fs::exists(script_dir / (name + ".in")) ? (script_dir / (name + ".in")).string()
                                                                   : std::string("/dev/null");
    std::string out_file = outdir + "/out", err_file = outdir + "/err";
    std::string program = bin_dir + "/trovsh";

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The vectors hold pointers into args and env, which must not change before execve; both
        // lists have to end in a null pointer.
        std::vector<char*> av, ev;
        for (auto& a : args) av.push_back(a.data());
        av.push_back(nullptr);
        for (auto& e : env) ev.push_back(e.data());
        ev.push_back(nullptr);
        int i = open(in_file.c_str(), O_RDONLY);
        int o = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Codes 120 and 121 tell the parent that the child failed before the shell ran, so no
        // script may use them as its own exit code.
        if (i < 0 || o < 0 || e < 0 || chdir(tmp.c_str()) != 0) _exit(120);
        dup2(i, 0);
        dup2(o, 1);
        dup2(e, 2);
        execve(program.c_str(), av.data(), ev.data());
        _exit(121);
    }
    RunResult r;
    int st = 0;
    // Waits without a time limit: a script has to end by itself.
    waitpid(pid, &st, 0);
    // Death by a signal is folded into the code as shells do it: signal 11 gives 139.
    r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = mask(read_file(out_file), tmp);
    r.err = mask(read_file(err_file), tmp);
    return r;
}

class ShellConformance : public ::testing::TestWithParam<std::string> {};

TEST_P(ShellConformance, MatchesGolden)
{
    const std::string name = GetParam();
    // mkdtemp writes the final name over the X's, so both names must be writable arrays.
    char tmpl[] = "/tmp/trovsh-confXXXXXX";
    char outl[] = "/tmp/trovsh-outXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    ASSERT_NE(mkdtemp(outl), nullptr);
    const std::string tmp = tmpl;
    if (fs::exists(script_dir / (name + ".d")))
        fs::copy(script_dir / (name + ".d"), tmp, fs::copy_options::recursive);
    // copy_file does not overwrite: a NAME.sh inside NAME.d would make it throw.
    fs::copy_file(script_dir / (name + ".sh"), fs::path(tmp) / (name + ".sh"));

    RunResult r = run_script(name, tmp, outl);
    // Cleared before the assertions, which leave the test at the first failure; everything needed
    // is already in r.
    fs::remove_all(tmpl);
    fs::remove_all(outl);
    ASSERT_NE(r.rc, 120) << "could not prepare the child";
    ASSERT_NE(r.rc, 121) << "could not start " << bin_dir << "/trovsh";

    // Comes after the checks for 120 and 121, so a shell that could not be started does not end up
    // in the golden files.
    if (const char* u = std::getenv("TROV_UPDATE_GOLDEN"); u && *u == '1') {
        write_file(script_dir / (name + ".out"), r.out);
        write_file(script_dir / (name + ".err"), r.err);
        write_file(script_dir / (name + ".rc"), std::to_string(r.rc) + "\n");
        GTEST_SKIP() << "golden files written";
    }
    EXPECT_EQ(r.out, read_file(script_dir / (name + ".out"))) << "standard output of " << name;
    EXPECT_EQ(r.err, read_file(script_dir / (name + ".err"))) << "error output of " << name;
    EXPECT_EQ(std::to_string(r.rc) + "\n", read_file(script_dir / (name + ".rc"))) << "exit code of " << name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ShellConformance, ::testing::ValuesIn(script_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores, so "a-b"
                             // becomes "a_b". Two scripts that differ only in such characters
                             // would get the same name.
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });
} // namespace
