// Record files that are damaged or were left in work: refused at open
// (code 4) or at the first damaged chain (code 9), never a hang or a crash;
// repair brings back what is sound and names what it dropped.
#include "qvevlen.h"
#include "test_vlenio_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_vlenio_damage {

using namespace k2test;

namespace {

// A clean file of 4 records (block unit 40): 0 and 2 of several blocks,
// 1 freed, 3 small.
std::string make_file(const TempDir& d) {
    std::string f = d / "base.dat";
    EXPECT_EQ(0, vioCreat(f.c_str(), 32, 4));
    int h = vioOpen(f.c_str(), 2, 0);
    for (int part = 0; part < 3; ++part) {
        vioApp(h, 0, pattern(50, 1).data(), 50);
        vioApp(h, 1, pattern(20, 2).data(), 20);
        vioApp(h, 2, pattern(70, 3).data(), 70);
    }
    vioWrite(h, 3, "tail", 4);
    vioFree(h, 1);
    EXPECT_EQ(0, vioClose(h));
    return f;
}

} // namespace

TEST(VlenDamage, RefusedAtOpenOrReadWithoutHang) {
    TempDir d;
    std::string base = trov_read_file(make_file(d));
    int32_t dirPos = get32(base, 36);
    int32_t first0 = get32(base, dirPos); // record 0's first block
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        int open_code; // -1: opens, then reading record 0 fails with read_code
        int read_code;
    } cases[] = {
        {"signature", [](std::string& b) { b[1] = 'X'; }, 4, 0},
        {"in work", [](std::string& b) { b[7] = '*'; }, 4, 0},
        {"block unit 8", [](std::string& b) { put32(b, 20, 8); }, 4, 0},
        {"entry size", [](std::string& b) { put32(b, 32, 12); }, 4, 0},
        {"directory outside", [&](std::string& b) { put32(b, 36, int32_t(b.size()) + 400); }, 4, 0},
        {"directory off unit", [&](std::string& b) { put32(b, 36, dirPos + 4); }, 4, 0},
        {"too many records", [](std::string& b) { put32(b, 8, 100000); }, 4, 0},
        {"free head outside", [](std::string& b) { put32(b, 16, 1 << 30); }, 4, 0},
        {"cyclic chain", [&](std::string& b) { put32(b, size_t(first0), first0); }, -1, 9},
        {"chain outside", [&](std::string& b) { put32(b, size_t(first0), 1 << 28); }, -1, 9},
        {"block length huge", [&](std::string& b) { put32(b, size_t(first0) + 4, 1 << 29); }, -1, 9},
        {"entry first outside", [&](std::string& b) { put32(b, size_t(dirPos), 1 << 29); }, -1, 9},
        {"entry state", [&](std::string& b) { b[size_t(dirPos) + 8] = 'Q'; }, -1, 9},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = base;
        c.damage(bytes);
        std::string f = d / ("d" + std::to_string(n++) + ".dat");
        trov_write_file(f, bytes);
        int h = -1;
        stdout_of([&] { h = vioOpen(f.c_str(), 2, 0); });
        if (c.open_code >= 0) {
            EXPECT_EQ(-1, h);
            EXPECT_EQ(c.open_code, vioGetErr());
            continue;
        }
        ASSERT_GE(h, 0);
        std::vector<char> buf(4096);
        int got = 0;
        std::string out = stdout_of([&] { got = vioRead(h, 0, buf.data()); });
        EXPECT_EQ(-1, got);
        EXPECT_EQ(c.read_code, vioGetErr());
        EXPECT_NE(std::string::npos, out.find("Lesefehler.")) << out;
        // The other records stay usable.
        EXPECT_EQ(4, vioRead(h, 3, buf.data()));
        vioClose(h);
        VIO_CHECK_RESULT r;
        EXPECT_EQ(1, vioCheckFile(f.c_str(), nullptr, &r));
        EXPECT_GE(r.bad_records, 1);
    }
}

// A child killed while the file is in work: the next open fails; repair
// keeps everything that reached the disk and reports what it dropped.
TEST(VlenCrash, KilledInWorkThenRepaired) {
    TempDir d;
    std::string f = d / "crash.dat";
    ASSERT_EQ(0, vioCreat(f.c_str(), 256, 4));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int h = vioOpen(f.c_str(), 2, 0);
        for (int r = 0; r < 50; ++r) vioWrite(h, r, pattern(100 + r, unsigned(r)).data(), 100 + r);
        vioFlush(h);
        // Past the first directory: it moves while the file is in work.
        for (int r = 50; r < 300; ++r) {
            vioWrite(h, r, pattern(100 + r, unsigned(r)).data(), 100 + r);
            vioSetKey(h, r, &r, 4);
        }
        vioFree(h, 7);
        vioWrite(h, 300, "last", 4); // its entry stays in memory only
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string out = stdout_of([&] { EXPECT_EQ(-1, vioOpen(f.c_str(), 2, 0)); });
    EXPECT_EQ("vlenio: vioOpen: File-System fehlerhaft ???\n", out);
    EXPECT_EQ(4, vioGetErr());

    VIO_CHECK_RESULT cr;
    EXPECT_EQ(0, vioCheckFile(f.c_str(), nullptr, &cr));
    EXPECT_EQ(1, cr.in_work);
    int32_t dropped[8];
    int32_t ndropped = -1;
    ASSERT_EQ(0, vioRepairFile(f.c_str(), nullptr, dropped, 8, &ndropped));
    EXPECT_TRUE(std::filesystem::exists(f + ".bak"));
    int h = vioOpen(f.c_str(), 0, 0);
    ASSERT_GE(h, 0);
    EXPECT_GE(vioNumRec(h), 300);
    int kept = 0;
    for (int r = 0; r < 300; ++r) {
        if (r == 7) continue; // freed or kept, whichever reached the disk
        std::string want = pattern(100 + size_t(r), unsigned(r));
        std::string back(want.size(), '\0');
        int len = 0;
        stdout_of([&] { len = vioRead(h, r, back.data()); });
        if (len < 0) {
            bool listed = false;
            for (int i = 0; i < std::min(ndropped, 8); ++i) listed |= dropped[i] == r;
            EXPECT_TRUE(listed || ndropped > 8) << "record " << r << " lost without a report";
            continue;
        }
        ASSERT_EQ(want, back) << "record " << r;
        ++kept;
    }
    EXPECT_EQ(299, kept + ndropped);
    EXPECT_GE(kept, 290);
    vioClose(h);
    EXPECT_EQ(0, vioCheckFile(f.c_str(), nullptr, &cr));
}

namespace {

// Small records written by a child; `kill_it`: killed with every entry
// written back but nothing flushed, else closed.
void write_small_records(const std::string& f, int n, bool kill_it) {
    ASSERT_EQ(0, vioCreat(f.c_str(), 256, 4));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int h = vioOpen(f.c_str(), 2, 0);
        for (int r = 0; r < n; ++r) {
            vioWrite(h, r, pattern(100, unsigned(r)).data(), 100);
            vioSetKey(h, r, &r, 4);
        }
        if (!kill_it) std::_Exit(vioClose(h) == 0 ? 0 : 1);
        vioRecLen(h, 0); // the last entry goes to the directory
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (kill_it)
        ASSERT_TRUE(WIFSIGNALED(status));
    else
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

// Small records go through room taken ahead at the file's end. A program
// killed then leaves that room behind, zeros past its last record: the file
// stays refused (also for reading), the check finds no fault in it, and the
// repair gives exactly the file that the same records give when written
// and closed without the kill.
TEST(VlenCrash, KilledWithRoomAheadLosesNothingAndRepairsAsIfClosed) {
    TempDir d;
    std::string killed = d / "killed.dat", closed = d / "closed.dat";
    const int n = 3000;
    write_small_records(killed, n, true);
    write_small_records(closed, n, false);
    EXPECT_GT(file_size(killed), file_size(closed)) << "room ahead left behind";

    std::string out = stdout_of([&] { EXPECT_EQ(-1, vioOpen(killed.c_str(), 0, 0)); });
    EXPECT_EQ("vlenio: vioOpen: File-System fehlerhaft ???\n", out);
    VIO_CHECK_RESULT cr;
    EXPECT_EQ(0, vioCheckFile(killed.c_str(), nullptr, &cr));
    EXPECT_EQ(0, cr.problems);
    EXPECT_EQ(0, cr.bad_records);
    EXPECT_EQ(n, cr.in_use);
    EXPECT_EQ(1, cr.in_work);

    int32_t ndropped = -1;
    ASSERT_EQ(0, vioRepairFile(killed.c_str(), nullptr, nullptr, 0, &ndropped));
    EXPECT_EQ(0, ndropped);
    ASSERT_EQ(0, vioRepairFile(closed.c_str(), nullptr, nullptr, 0, &ndropped));
    EXPECT_TRUE(trov_read_file(killed) == trov_read_file(closed)) << "repaired files differ";

    int h = vioOpen(killed.c_str(), 0, 0);
    ASSERT_GE(h, 0);
    ASSERT_EQ(n, vioNumRec(h));
    for (int r = 0; r < n; ++r) {
        std::string back(100, '\0');
        int32_t key = -1;
        ASSERT_EQ(100, vioRead(h, r, back.data())) << r;
        ASSERT_EQ(pattern(100, unsigned(r)), back) << r;
        ASSERT_EQ(0, vioInqKey(h, r, &key, 4));
        ASSERT_EQ(r, key);
    }
    EXPECT_EQ(0, vioClose(h));
}

// A disk that fills up: room ahead that cannot be had leaves the records
// to ordinary writes, which go on until the disk is full and then fail
// with "Schreibfehler." (here the file size limit of the child stands for
// the full disk). Every record written before is there after the close,
// and the file holds no room beyond its last byte.
TEST(VlenCrash, FullDiskFailsAtTheWriteNotBefore) {
    TempDir d;
    std::string f = d / "full.dat";
    ASSERT_EQ(0, vioCreat(f.c_str(), 256, 4));
    const rlim_t limit = 3 << 20;
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        int h = vioOpen(f.c_str(), 2, 0);
        int32_t result[3] = {0, 0, -1};
        while (vioWrite(h, result[0], pattern(100, unsigned(result[0])).data(), 100) == 100) ++result[0];
        result[1] = vioGetErr();
        result[2] = vioClose(h);
        (void)!write(fds[1], result, sizeof result);
        std::_Exit(0);
    }
    close(fds[1]);
    int32_t result[3] = {};
    ASSERT_EQ(ssize_t(sizeof result), read(fds[0], result, sizeof result));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    int32_t written = result[0];
    EXPECT_EQ(VIO_ERR_WRITE, result[1]);
    EXPECT_EQ(0, result[2]);
    // Each record takes one block of 264 bytes; the directory takes 13
    // bytes a record, and its moves leave free blocks that records fill.
    EXPECT_GT(int64_t(written) * (264 + 13), int64_t(limit) * 9 / 10);
    EXPECT_LE(file_size(f), int64_t(limit));

    int h = vioOpen(f.c_str(), 0, 0);
    ASSERT_GE(h, 0);
    EXPECT_GE(vioNumRec(h), written);
    for (int r = 0; r < written; ++r) {
        std::string back(100, '\0');
        ASSERT_EQ(100, vioRead(h, r, back.data())) << r;
        ASSERT_EQ(pattern(100, unsigned(r)), back) << r;
    }
    EXPECT_EQ(0, vioClose(h));
}

// Room ahead that reached the disk while the in-work mark did not (a crash
// of the machine, not of the program): a clean file followed by zeros. It
// opens for reading and for writing, the check finds nothing, and new
// records go on at the storage end as usual.
TEST(VlenCrash, CleanFileWithZerosPastItsEndOpensAndGrows) {
    TempDir d;
    std::string f = d / "tail.dat";
    write_small_records(f, 500, false);
    std::string before = trov_read_file(f);
    trov_write_file(f, before + std::string(3 << 20, '\0'));

    VIO_CHECK_RESULT cr;
    EXPECT_EQ(0, vioCheckFile(f.c_str(), nullptr, &cr));
    EXPECT_EQ(0, cr.problems);
    EXPECT_EQ(500, cr.in_use);
    for (int mode : {0, 2}) {
        int h = vioOpen(f.c_str(), mode, 0);
        ASSERT_GE(h, 0) << mode;
        for (int r = 0; r < 500; r += 7) {
            std::string back(100, '\0');
            ASSERT_EQ(100, vioRead(h, r, back.data())) << r;
            ASSERT_EQ(pattern(100, unsigned(r)), back) << r;
        }
        if (mode == 2) {
            for (int r = 500; r < 1500; ++r)
                ASSERT_EQ(100, vioWrite(h, r, pattern(100, unsigned(r)).data(), 100)) << r;
        }
        EXPECT_EQ(0, vioClose(h));
    }
    EXPECT_EQ(0, vioCheckFile(f.c_str(), nullptr, &cr));
    EXPECT_EQ(0, cr.problems);
    EXPECT_EQ(1500, cr.in_use);
    int h = vioOpen(f.c_str(), 0, 0);
    ASSERT_GE(h, 0);
    for (int r = 0; r < 1500; ++r) {
        std::string back(100, '\0');
        ASSERT_EQ(100, vioRead(h, r, back.data())) << r;
        ASSERT_EQ(pattern(100, unsigned(r)), back) << r;
    }
    EXPECT_EQ(0, vioClose(h));
}

} // namespace test_vlenio_damage
