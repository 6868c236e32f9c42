// cltn-probe as a program: golden outputs, the registry listing and the READ
// error for an unreadable file.
#include <plat/process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Probe : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/cltn_probe_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        for (const char* f : {"/out", "/err", "/in.txt"})
            std::remove((dir_ + f).c_str());
        rmdir(dir_.c_str());
    }
    // Runs the probe; answers its exit code, stdout and stderr in out/err.
    int run(std::vector<std::string> args, std::string& out, std::string& err)
    {
        args.insert(args.begin(), std::string(TROV_BIN_DIR) + "/cltn-probe");
        int o = open((dir_ + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open((dir_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        PLAT_SPAWN_OPTS opts;
        opts.stdout_fd = o;
        opts.stderr_fd = e;
        opts.stop_pipe = false;
        PLAT_PROC proc;
        int rc = plat_spawn(args, &opts, &proc);
        close(o);
        close(e);
        if (rc != 0)
            return -1000 + rc;
        int code = plat_proc_wait(&proc);
        out = slurp(dir_ + "/out");
        err = slurp(dir_ + "/err");
        return code;
    }
    std::string golden(const char* name) { return slurp(std::string(TROV_TEST_SOURCE_DIR) + "/golden/" + name); }
    std::string dir_;
};

TEST_F(Probe, OutputsMatchTheGoldenFiles)
{
    {
        std::ofstream in(dir_ + "/in.txt", std::ios::binary);
        in << "zeta=26\r\nalpha=1\nBeta=2\nalpha=again\n\nohne Gleichheitszeichen\n"
              "\x84pfel=\xc3\xa4\n=leer\nbeta=2b\nzeta=last\n";
    }
    struct Case {
        std::vector<std::string> args;
        const char* golden;
    };
    const Case cases[] = {
        {{"strmap", dir_ + "/in.txt"}, "strmap.txt"},
        {{"strmap", dir_ + "/in.txt", "--macro"}, "strmap_macro.txt"},
        {{"hash", "100"}, "hash_100.txt"},
        {{"hash", "0"}, "hash_0.txt"},
        {{"stream"}, "stream.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        std::string out, err;
        EXPECT_EQ(run(c.args, out, err), 0);
        EXPECT_EQ(err, "");
        std::string want = golden(c.golden);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(out, want);
    }
}

TEST_F(Probe, ClassesListsTheRegistry)
{
    std::string out, err;
    ASSERT_EQ(run({"classes"}, out, err), 0);
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "dumpClassDescList: size=7");
    std::vector<std::string> numbers;
    while (std::getline(lines, line)) {
        size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        ASSERT_NE(t2, std::string::npos);
        numbers.push_back(line.substr(t1 + 1, t2 - t1 - 1));
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "10", "11", "13", "14", "17", "18"}));
}

TEST_F(Probe, UnreadableFileIsAReadErrorWithNothingWritten)
{
    std::string out, err;
    std::string missing = dir_ + "/fehlt.txt";
    EXPECT_EQ(run({"strmap", missing}, out, err), 3);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "TOOLERR: [READ] Fehler beim Lesen von Datei " + missing + ".\n");
    // A folder opens but cannot be read.
    EXPECT_EQ(run({"strmap", dir_, "--macro"}, out, err), 3);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "TOOLERR: [READ] Fehler beim Lesen von Datei " + dir_ + ".\n");
}

} // namespace
