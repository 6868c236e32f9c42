// cltn-probe as a program: golden outputs, the registry listing, reference
// forms read from files and the READ error for an unreadable file.
#include "cltn_test_util.h"

#include <plat/process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives each test its own temporary folder, in which the probe's input files and its captured
// output lie.
class Probe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/cltn_probe_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so a file that a new test creates must be added to
        // this list. Removing a name that does not exist merely fails and does no harm.
        for (const char* f : {"/out", "/err", "/in.txt", "/extern.txt", "/leer.txt"})
            std::remove((dir_ + f).c_str());
        rmdir(dir_.c_str());
    }
    // Runs the probe; answers its exit code, stdout and stderr in out/err.
    int run(std::vector<std::string> args, std::string& out, std::string& err)
    {
        args.insert(args.begin(), std::string(TROV_BIN_DIR) + "/cltn-probe");
        // Output goes to files, so the child cannot block on a full pipe while the test waits for
        // it. O_TRUNC matters because one test runs the probe several times in the same folder.
        int o = open((dir_ + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open((dir_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        PLAT_SPAWN_OPTS opts;
        opts.stdout_fd = o;
        opts.stderr_fd = e;
        opts.stop_pipe = false;
        PLAT_PROC proc;
        int rc = plat_spawn(args, &opts, &proc);
        // The child has its own descriptors; the parent's are closed before the result is looked
        // at, so a failed start does not leak them.
        close(o);
        close(e);
        // A failed start is moved far below the range of exit codes, and out and err keep their
        // former contents.
        if (rc != 0)
            return -1000 + rc;
        int code = plat_proc_wait(&proc);
        // Read only after the wait, when the child has finished writing.
        out = Slurp(dir_ + "/out");
        err = Slurp(dir_ + "/err");
        return code;
    }
    std::string golden(const char* name) { return Slurp(std::string(TROV_TEST_SOURCE_DIR) + "/golden/" + name); }
    std::string dir_;
};

TEST_F(Probe, OutputsMatchTheGoldenFiles)
{
    {
        // The block closes the stream, and so writes the data out, before the probe opens the
        // file. The lines mix CRLF and LF and include repeated keys, keys differing in case, an
        // empty line, a line without an equals sign, non-ASCII bytes and an empty key.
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
        {{"graph"}, "graph.txt"},
        {{"graph", "--object"}, "graph_object.txt"},
        {{"parr", "addfirst 1; addlast 2; insert 1 9; remove 0; addlast 3; addlast 4; addlast 5; move 1 4; "
                  "seek 2; addfirst 6; insert 2 7; remove 1; swap 0 5; sort; seek -1; removelast; clear"},
         "parr.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        std::string out, err;
        EXPECT_EQ(run(c.args, out, err), 0);
        EXPECT_EQ(err, "");
        std::string want = golden(c.golden);
        // An empty expected text would also match a probe that printed nothing.
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(out, want);
    }
}

TEST_F(Probe, ClassesListsTheRegistry)
{
    // Addresses differ from run to run; names, numbers, which classes carry
    // a prototype and the listing order do not.
    std::string out, err;
    ASSERT_EQ(run({"classes"}, out, err), 0);
    // The first pattern masks the address at the start of a line, the second the one after the
    // last tab. A class whose last column holds no address keeps it unchanged, so the listing
    // still shows which classes have a prototype.
    out = std::regex_replace(out, std::regex("^0x[0-9a-f]+", std::regex::multiline), "ADDR");
    out = std::regex_replace(out, std::regex("\t0x[0-9a-f]+$", std::regex::multiline), "\tPROTO");
    EXPECT_EQ(out, golden("classes.txt"));
}

TEST_F(Probe, ReferenceFormsReadInALoadContext)
{
    {
        // The wanted key line comes after other lines and carries more text behind the key, so the
        // lookup has to skip the former and ignore the latter.
        std::ofstream ext(dir_ + "/extern.txt", std::ios::binary);
        ext << "Kopf\n#ANDERS\n*NULL*\n#TABELLE zweite Zeile\nHashBase\n2 10\n4\n5\n";
        std::ofstream empty(dir_ + "/leer.txt", std::ios::binary);
        // Here an empty line stands before the key line, and the case using this file expects the
        // lookup to fail.
        empty << "Kopf\n\n#TABELLE\nHashBase\n0 10\n";
    }
    const std::string ext = dir_ + "/extern.txt", empty = dir_ + "/leer.txt";
    struct Case {
        std::string input;
        std::string want;
    };
    // In the expected text the letter marks object identity: A on three lines is one object met
    // three times, B a second object. The output closes with "end" or, after an error, with
    // "(stream failed)" on the last line read.
    const Case cases[] = {
        // Null references leave the next token; an undefined id is null.
        {"#0 &0 #7 *3 HashBase\n1 10\n9\n", "1: null\n2: null\n3: null\n4: HashBase A, 1 elements\nend\n"},
        // A definition and two back references give one object.
        {"&4 HashBase\n0 10\n#4\n#4\n",
         "1: HashBase A, 0 elements\n2: HashBase A, 0 elements\n3: HashBase A, 0 elements\nend\n"},
        // A second definition of an id: the object still, the stream failed.
        {"&1 HashBase\n0 10\n&1 HashBase\n0 10\n#1\n",
         "1: HashBase A, 0 elements\n2: HashBase B, 0 elements (stream failed)\n"},
        // A number without a mark.
        {"12 #1\n", "1: null (stream failed)\n"},
        {"-1\n", "1: null (stream failed)\n"},
        {"#-1\n", "1: null (stream failed)\n"},
        {"!3\n", "1: null (stream failed)\n"},
        // External definitions: found after their key line, then known by id.
        {":6:" + ext + ":TABELLE: #6\n", "1: HashBase A, 2 elements\n2: HashBase A, 2 elements\nend\n"},
        {":6:" + ext + ":FEHLT:\n", "1: null (stream failed)\n"},
        {":6:" + dir_ + "/nichtda.txt:TABELLE:\n", "1: null (stream failed)\n"},
        {":6:" + empty + ":TABELLE:\n", "1: null (stream failed)\n"},
        {":6:" + ext + "::\n", "1: null (stream failed)\n"},
        {":6:" + dir_ + ":TABELLE:\n", "1: null (stream failed)\n"},
        {":6:/dev/zero:TABELLE:\n", "1: null (stream failed)\n"},
        {":6:" + ext + ":TABELLE\n", "1: null (stream failed)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        {
            std::ofstream in(dir_ + "/in.txt", std::ios::binary | std::ios::trunc);
            in << c.input;
        }
        std::string out, err;
        // The exit code is 0 even for broken input; a failed stream shows only in the printed
        // text.
        EXPECT_EQ(run({"refs", dir_ + "/in.txt"}, out, err), 0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(out, c.want);
    }
}

TEST_F(Probe, UnreadableFileIsAReadErrorWithNothingWritten)
{
    std::string out, err;
    std::string missing = dir_ + "/fehlt.txt";
    // An unreadable file is told apart from a broken stream by exit code 3 and a message on stderr
    // that names the path as it was given.
    EXPECT_EQ(run({"strmap", missing}, out, err), 3);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "TOOLERR: [READ] Fehler beim Lesen von Datei " + missing + ".\n");
    // A folder opens but cannot be read.
    EXPECT_EQ(run({"strmap", dir_, "--macro"}, out, err), 3);
    // Stdout stays empty here too, so the read error is noticed before any result is printed.
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "TOOLERR: [READ] Fehler beim Lesen von Datei " + dir_ + ".\n");
}

} // namespace
