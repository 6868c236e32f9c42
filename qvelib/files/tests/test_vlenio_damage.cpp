// Record files that are damaged or were left in work: refused at open
// (code 4) or at the first damaged chain (code 9), never a hang or a crash;
// repair brings back what is sound and names what it dropped.
#include "qvevlen.h"
#include "test_vlenio_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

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
    std::string base = read_file(make_file(d));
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
        write_file(f, bytes);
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
