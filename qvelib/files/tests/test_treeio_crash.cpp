// Index files after a program's end: killed with changes pending (the file
// is refused until repaired), killed right after a flush (nothing lost),
// ended by exit without closing (clean).
#include "qvetreeio.h"
#include "test_treeio_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <set>
#include <string>

namespace test_treeio_crash {

using namespace keystest;

namespace {

// tiotool's script interpreter as a child we talk to through pipes.
struct Child {
    PLAT_PROC proc;
    // -1 stands for "not open". The destructor closes only ends that are 0 or above, so a start
    // that failed early leaves nothing to close here.
    int to = -1, from = -1;
    // All output read so far. Nothing is cut from it after a match, so wait_for also finds a line
    // that came before the call.
    std::string seen;

    bool start(const std::string& dir, const std::string& file) {
        int in[2], out[2];
        // O_CLOEXEC keeps the parent's ends out of the spawned program. If the child inherited the
        // write end of its own input, closing `to` here would not give it an end of file.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
        PLAT_SPAWN_OPTS opts;
        opts.cwd = dir.c_str();
        opts.stdin_fd = in[0];
        opts.stdout_fd = out[1];
        opts.stop_pipe = false;
        int rc = plat_spawn({tool("tiotool"), file, "run"}, &opts, &proc);
        ::close(in[0]);
        ::close(out[1]);
        // With the child's two ends closed in this process, a read from `from` returns 0 once the
        // child is gone, and wait_for can give up at once.
        to = in[1];
        from = out[0];
        return rc == 0;
    }
    // One write must take the whole text. Nothing reads the child's answers meanwhile, so a script
    // has to be short enough for them to fit into the output pipe; otherwise both sides would wait
    // for each other.
    void send(const std::string& text) { ASSERT_EQ(ssize_t(text.size()), ::write(to, text.data(), text.size())); }
    // Reads the child's answers until `line` has come (10 s at most).
    bool wait_for(const std::string& line) {
        // 100 rounds of 100 ms each make the 10 s. A round in which data came is given back below,
        // so a child that keeps answering is not cut off.
        for (int rounds = 0; rounds < 100; ++rounds) {
            // The newline is part of the search, so a line that has arrived only in part does not
            // match. The start is not tied down: a longer line ending in the same text matches
            // too.
            if (seen.find(line + "\n") != std::string::npos) return true;
            pollfd p{from, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            --rounds; // only waiting counts against the time
            char buf[4096];
            ssize_t n = ::read(from, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // 0 means that the child has closed its output: the line can no longer come, so
            // waiting out the time would be useless.
            if (n <= 0) return false;
            seen.append(buf, static_cast<size_t>(n));
        }
        return false;
    }
    // SIGKILL cannot be caught, so no exit handler of the child runs and changes held only in its
    // memory are lost. The wait then collects the process.
    int kill_hard() {
        ::kill(proc.pid, SIGKILL);
        return plat_proc_wait(&proc);
    }
    int finish() {
        ::close(to);
        to = -1;
        return plat_proc_wait(&proc);
    }
    ~Child() {
        if (to >= 0) ::close(to);
        if (from >= 0) ::close(from);
        // A failed ASSERT leaves the test early; this keeps the child from outliving it. A process
        // already waited for is left alone, since its pid may belong to another by then.
        if (!proc.ended && proc.pid > 0) kill_hard();
    }
};

// The value of a key is its i. 7919 and 100000 have no common factor, so keys repeat only after
// 100000 steps: i = 1 gives k07919, i = 13 gives 102947 and so k02947.
std::string inserts(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) {
        char line[64];
        // Scattered keys, so that many nodes change and leave the cache.
        std::snprintf(line, sizeof line, "insert k%05d %d\n", (i * 7919) % 100000, i);
        s += line;
    }
    return s;
}

// Expects keys of the form k and five digits in quotes. From the opening quote it takes the six
// characters after it, then moves on by 7, to the closing quote. The set drops order and
// duplicates, so comparing sets says nothing about the order of the scan.
std::set<std::string> scanned_keys(const std::string& scan_output) {
    std::set<std::string> keys;
    size_t pos = 0;
    while ((pos = scan_output.find("\"k", pos)) != std::string::npos) {
        keys.insert(scan_output.substr(pos + 1, 6));
        pos += 7;
    }
    return keys;
}

// Must use the same formula as inserts(), or the comparisons with a scan fail.
std::set<std::string> inserted_keys(int from, int to) {
    std::set<std::string> keys;
    for (int i = from; i < to; ++i) {
        char k[16];
        std::snprintf(k, sizeof k, "k%05d", (i * 7919) % 100000);
        keys.insert(k);
    }
    return keys;
}

} // namespace

TEST(TreeIoCrash, KilledWithChangesPendingIsRefusedUntilRepaired) {
    TempDir d;
    ASSERT_EQ(0, run({tool("tiotool"), "t.idx", "create", "8", "--type", "7"}, d.path()).code);
    {
        Child c;
        ASSERT_TRUE(c.start(d.path(), "t.idx"));
        // The flush puts a sound state of 300 keys on disk. The 300 inserts after it are never
        // flushed, and "ready" tells that the child has worked through them.
        c.send(inserts(0, 300) + "flush\n" + inserts(300, 600) + "echo ready\n");
        ASSERT_TRUE(c.wait_for("ready")) << c.seen;
        // Nodes have left the cache since the flush: the mark is on disk.
        ASSERT_EQ(1, le16(trov_read_file(d / "t.idx"), 104));
        // Death by a signal is reported as 128 plus its number, here 128 + 9 = 137.
        EXPECT_EQ(128 + SIGKILL, c.kill_hard());
    }
    RunResult r = run({tool("tiotool"), "t.idx", "scan"}, d.path());
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("treeio: \"tioOpen\": File-System fehlerhaft ???\n", r.out);

    r = run({tool("tiotool"), "t.idx", "repair"}, d.path());
    ASSERT_EQ(0, r.code) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Schlüssel")) << r.out;
    // The header still has the count of the last flush, 300, although 600 keys were inserted.
    EXPECT_NE(std::string::npos, r.out.find("(Kopf: 300 Schlüssel")) << r.out;
    EXPECT_EQ(1, le16(trov_read_file(d / "t.idx.bak"), 104)); // the original, as it was

    // Kept because r is used again below, while the count in the repair's report is compared at
    // the end.
    std::string report = r.out;
    r = run({tool("tiotool"), "t.idx", "check"}, d.path());
    EXPECT_EQ(0, r.code) << r.out;
    r = run({tool("tiotool"), "t.idx", "scan"}, d.path());
    ASSERT_EQ(0, r.code) << r.out;
    std::set<std::string> kept = scanned_keys(r.out);
    std::set<std::string> all = inserted_keys(0, 600);
    // Without a journal, a node written back after the flush can hide keys
    // that had been flushed; what the repair keeps are keys that were
    // inserted, as many as it reported.
    EXPECT_GT(kept.size(), 100u);
    for (const std::string& k : kept) EXPECT_TRUE(all.count(k)) << k;
    // The scan counts lines, the set counts different keys. Equal numbers show that the repaired
    // tree holds no key twice.
    EXPECT_NE(std::string::npos, r.out.find(std::to_string(kept.size()) + " Schlüssel\n")) << r.out;
    EXPECT_NE(std::string::npos, report.find(": " + std::to_string(kept.size()) + " Schlüssel")) << report;
}

TEST(TreeIoCrash, KilledRightAfterAFlushLosesNothing) {
    TempDir d;
    ASSERT_EQ(0, run({tool("tiotool"), "t.idx", "create", "8", "--type", "7"}, d.path()).code);
    {
        Child c;
        ASSERT_TRUE(c.start(d.path(), "t.idx"));
        c.send(inserts(0, 500) + "flush\n");
        // The answer to "flush" is the signal that the flush is done; a kill before it could hit a
        // file still in change.
        ASSERT_TRUE(c.wait_for("flush")) << c.seen;
        c.kill_hard();
    }
    RunResult r = run({tool("tiotool"), "t.idx", "check"}, d.path());
    EXPECT_EQ(0, r.code) << r.out;
    r = run({tool("tiotool"), "t.idx", "scan"}, d.path());
    ASSERT_EQ(0, r.code) << r.out;
    // Unlike after a kill with changes pending, the sets must be equal: all 500 keys, with no
    // repair in between.
    EXPECT_EQ(inserted_keys(0, 500), scanned_keys(r.out));
}

TEST(TreeIoCrash, ExitWithoutClosingLeavesACleanFile) {
    TempDir d;
    ASSERT_EQ(0, run({tool("tiotool"), "t.idx", "create", "8", "--type", "7"}, d.path()).code);
    // The delete comes last and no flush follows, so a change is pending when "exit 0" ends the
    // script.
    RunResult r = run({tool("tiotool"), "t.idx", "run"}, d.path(), inserts(0, 400) + "delete k00000\nexit 0\n");
    ASSERT_EQ(0, r.code) << r.out;
    EXPECT_EQ(0, le16(trov_read_file(d / "t.idx"), 104));
    r = run({tool("tiotool"), "t.idx", "check"}, d.path());
    EXPECT_EQ(0, r.code) << r.out;
    r = run({tool("tiotool"), "t.idx", "scan"}, d.path());
    std::set<std::string> expect = inserted_keys(0, 400);
    // i = 0 gives k00000, the key the script deleted.
    expect.erase("k00000");
    EXPECT_EQ(expect, scanned_keys(r.out));
}

TEST(TreeIoCrash, ScriptCursorCommands) {
    TempDir d;
    ASSERT_EQ(0, run({tool("tiotool"), "t.idx", "create", "4"}, d.path()).code);
    // putcur goes back to the place getcur noted, so the next key after it is c, although last had
    // moved to d. "from bb" finds no such key and stops at the next greater one, c; three steps
    // back then give b, a and the end.
    RunResult r = run({tool("tiotool"), "t.idx", "run"}, d.path(),
                      "insert b 2\ninsert a 1\ninsert c 3\ninsert d 4\n"
                      "first\nnext\ngetcur\nlast\nputcur\nnext\nfrom bb\nprev\nprev\nprev\n"
                      "search zz\ndelete c\ncount\nflush\n");
    // The miss sets the exit code but does not stop the script: delete, count and flush still
    // answer.
    EXPECT_EQ(1, r.code); // "search zz" missed
    EXPECT_EQ("insert \"b\" = 2\ninsert \"a\" = 1\ninsert \"c\" = 3\ninsert \"d\" = 4\n"
              "first \"a\" = 1\nnext \"b\" = 2\ngetcur \"b\", Tiefe 1\nlast \"d\" = 4\nputcur \"b\"\n"
              "next \"c\" = 3\nfrom \"c\" = 3\nprev \"b\" = 2\nprev \"a\" = 1\nprev: Ende\n"
              "search \"zz\": nicht gefunden\ndelete \"c\" = 3\ncount = 3\nflush\n",
              r.out);
    // Five keys are asked for and three are left, since c was deleted by the script: the list
    // stops with "Ende".
    r = run({tool("tiotool"), "t.idx", "from", "a", "5"}, d.path());
    EXPECT_EQ("\"a\" = 1\n\"b\" = 2\n\"d\" = 4\nEnde\n", r.out);
    r = run({tool("tiotool"), "t.idx", "scan", "--reverse"}, d.path());
    EXPECT_EQ("\"d\" = 4\n\"b\" = 2\n\"a\" = 1\n3 Schlüssel\n", r.out);
    // Seven characters do not fit the key length of 4 given at creation.
    r = run({tool("tiotool"), "t.idx", "insert", "toolong", "1"}, d.path());
    EXPECT_EQ(3, r.code);
    r = run({tool("tiotool"), "missing.idx", "scan"}, d.path());
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("treeio: \"tioOpen\": File-System kann nicht eroeffnet werden.\n", r.out);
}

} // namespace test_treeio_crash
