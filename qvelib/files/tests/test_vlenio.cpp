// Record files: layout on disk, block reuse, the directory and its moves,
// messages, a model test against std::map, compacting copy and dumps.
#include "qvevlen.h"
#include "test_vlenio_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>
#include <random>
#include <regex>
#include <string>

namespace test_vlenio {

using namespace k2test;

namespace {

// Block chain of record r as {offset, capacity} pairs, read from the dump.
std::vector<std::pair<long, long>> chain_of(int h, int r) {
    // Stays empty for a record without blocks, since the pattern below then finds no match in the
    // dump.
    std::vector<std::pair<long, long>> out;
    std::string text = stdout_of([&] {
        // The dump goes through stdio, so it has to be flushed inside the lambda, while stdout_of
        // still captures; otherwise text left in the buffer would be missed.
        vioDumpRec(stdout, h, r);
        fflush(stdout);
    });
    // Matches only a "Position" line directly followed by its "Laenge" line, both indented by
    // eight dots, so each match is one block. The raw string keeps the backslashes of the pattern
    // readable, and the minus sign is allowed for offsets such as -1.
    std::regex re(R"(\.\.\.\.\.\.\.\.Position\.+(-?\d+)\n\.\.\.\.\.\.\.\.Laenge\.+(-?\d+))");
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        out.emplace_back(std::stol((*it)[1]), std::stol((*it)[2]));
    return out;
}

// A new record file laid out and opened as the key files do it (minimal
// block 256, record key 4 bytes); its handle, or -1.
int create_key_file_data(const std::string& f) {
    // Both calls report failure as a negative or nonzero result, so callers need only check that
    // the handle is at least 0. Mode 2 opens for reading and writing, mode 0 for reading only.
    if (vioCreat(f.c_str(), 256, 4) != 0) return -1;
    return vioOpen(f.c_str(), 2, 1000);
}

// The file header as the tests see it: nine 32-bit fields from byte 8 to byte 43, in the order of
// the file, and the state byte at offset 7. header_of fills it by position, so the order of the
// members must stay the order in its initializer.
struct Header {
    int32_t nRec, hint, freeHead, unit, end, keyLen, entry, dirPos, dirSize;
    char state;
};

// Reads the file itself and not the handle's memory. Fields changed through an open handle
// therefore show only once they are written, which is why the tests call vioFlush, vioSync or
// vioClose first. A file too short to hold the state byte gives '?'.
Header header_of(const std::string& path) {
    std::string b = trov_read_file(path);
    return {get32(b, 8), get32(b, 12), get32(b, 16), get32(b, 20), get32(b, 24),
            get32(b, 28), get32(b, 32), get32(b, 36), get32(b, 40), b.size() > 7 ? b[7] : '?'};
}

} // namespace

// Checks the file twice: after vioCreat, when it is a bare 48-byte header without a directory, and
// after the first vioReserve, which lays the directory at the start of the storage area.
TEST(VlenLayout, NewFilesAndTheFirstDirectory) {
    TempDir d;
    // The unit is the minimal block plus 8 header bytes, rounded up to 8: 256 gives 264, 3 gives
    // 16. An entry takes 9 bytes plus the key. The directory sizes equal 128 entries rounded up to
    // whole units: 128 x 13 = 1664 becomes 7 x 264 = 1848, 128 x 17 = 2176 becomes 9 x 264 = 2376,
    // and 128 x 9 = 1152 is already 72 x 16.
    struct Case {
        int minBlock, keyLen;
        int unit, entry, dirSize, storageEnd;
    } cases[] = {
        {256, 4, 264, 13, 1848, 264 + 1848}, // key files: 142 entries
        {256, 8, 264, 17, 2376, 264 + 2376}, // part libraries: 139 entries
        {3, 0, 16, 9, 1152, 48 + 1152},      // minimal block sizes below 8
        {-5, -2, 16, 9, 1152, 48 + 1152},    // a negative key length counts as 0
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        std::string f = d / ("f" + std::to_string(n++) + ".dat");
        ASSERT_EQ(0, vioCreat(f.c_str(), c.minBlock, c.keyLen));
        std::string raw = trov_read_file(f);
        ASSERT_EQ(48u, raw.size());
        // The explicit length 8 is needed because the signature holds a zero byte, at which a
        // plain C string would end. The last of the eight is the state byte, '!' for a clean file.
        EXPECT_EQ(0, raw.compare(0, 8, std::string("vlen\x03\x1a\x00!", 8)));
        EXPECT_EQ('!', raw[44]);
        Header h = header_of(f);
        EXPECT_EQ(0, h.nRec);
        EXPECT_EQ(-1, h.hint);
        EXPECT_EQ(-1, h.freeHead);
        EXPECT_EQ(c.unit, h.unit);
        EXPECT_EQ(c.entry, h.entry);
        // There is no directory yet; -1 stands for no position here, as it does for the empty free
        // list above.
        EXPECT_EQ(-1, h.dirPos);
        // Storage starts at the first multiple of the unit that lies behind the 48 header bytes:
        // 264 for unit 264, 48 for unit 16.
        EXPECT_EQ((48 + c.unit - 1) / c.unit * c.unit, h.end);

        int fd = vioOpen(f.c_str(), 2, 1000);
        ASSERT_GE(fd, 0);
        // The first record forces the directory into being. The flush after it is needed before
        // the header can be read back from disk.
        EXPECT_EQ(0, vioReserve(fd));
        ASSERT_EQ(0, vioFlush(fd));
        h = header_of(f);
        EXPECT_EQ(1, h.nRec);
        // The directory takes the place where the storage end stood before, and the end moves on
        // by its size.
        EXPECT_EQ(h.dirPos, (48 + c.unit - 1) / c.unit * c.unit);
        EXPECT_EQ(c.dirSize, h.dirSize);
        EXPECT_EQ(c.storageEnd, h.end);
        EXPECT_EQ(0, vioClose(fd));
    }
}

// The first directory has 1848 bytes, and 142 entries of 13 bytes use 1846 of them. One more entry
// does not fit, so the directory is laid out anew at the storage end and its old region goes to
// the free list.
TEST(VlenLayout, DirectoryMovesAtThe143rdRecordAndLeavesAFreeBlock) {
    TempDir d;
    std::string f = d / "k.dat";
    int h = create_key_file_data(f);
    ASSERT_GE(h, 0);
    for (int i = 0; i < 142; ++i) ASSERT_EQ(i, vioReserve(h));
    ASSERT_EQ(0, vioFlush(h));
    EXPECT_EQ(264, header_of(f).dirPos) << "142 entries still fit";
    ASSERT_EQ(142, vioReserve(h));
    ASSERT_EQ(0, vioFlush(h));
    Header hd = header_of(f);
    // 2112 is the old storage end, 264 + 1848.
    EXPECT_EQ(2112, hd.dirPos);
    // 143 x 13 = 1859, which rounds up to 8 x 264 = 2112; this is added to the old size, giving
    // 3960.
    EXPECT_EQ(1848 + 2112, hd.dirSize); // grows by roundup(143 x 13, 264)
    EXPECT_EQ(264, hd.freeHead);
    std::string raw = trov_read_file(f);
    // A free block starts with the offset of the next free one, -1 at the end of the list,
    // followed by its room without the 8 header bytes: 1848 - 8 = 1840.
    EXPECT_EQ(-1, get32(raw, 264));
    EXPECT_EQ(1840, get32(raw, 268));
    // The next record of 1000 bytes takes the old directory's region.
    ASSERT_EQ(143, vioReserve(h));
    std::string data = pattern(1000, 1);
    ASSERT_EQ(1000, vioWrPrt(h, 143, 0, data.data(), 1000));
    auto chain = chain_of(h, 143);
    ASSERT_EQ(1u, chain.size());
    EXPECT_EQ(264, chain[0].first);
    EXPECT_EQ(0, vioClose(h));
}

// Follows the blocks of a few records through growth, freeing, reuse and truncation. The steps
// build on each other: records 0 to 7 are reserved first, and later results depend on which of
// them are in use at that moment.
TEST(VlenBlocks, GrowthSlackReuseAndFreeRecords) {
    TempDir d;
    std::string f = d / "b.dat";
    int h = create_key_file_data(f);
    ASSERT_GE(h, 0);
    // With records 0 to 7 all in use, a later vioAvl can only find 8 once no freed record is left.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(i, vioReserve(h));

    // 600 bytes at the end of the storage area: one block of 792 bytes; 10
    // more bytes go into its slack.
    std::string a = pattern(600, 2);
    ASSERT_EQ(600, vioWrite(h, 0, a.data(), 600));
    auto c0 = chain_of(h, 0);
    ASSERT_EQ(1u, c0.size());
    // 600 + 8 bytes need three units of 264, or 792; without the block header 784 are left for
    // data.
    EXPECT_EQ(784, c0[0].second);
    ASSERT_EQ(10, vioApp(h, 0, "0123456789", 10));
    // 610 bytes still fit into the 784, so the append must neither add a block nor move the one
    // there is.
    EXPECT_EQ(c0, chain_of(h, 0));
    EXPECT_EQ(610, vioRecLen(h, 0));

    // Two records of several blocks, interleaved so that chains are split.
    std::string b = pattern(900, 3), c = pattern(700, 4);
    // 300 + 8 bytes take two units, with room for 520. When the second piece brings record 1 to
    // 600 bytes, it needs another block, while record 2 has taken blocks in between.
    for (int part = 0; part < 3; ++part) {
        ASSERT_EQ(300, vioWrPrt(h, 1, part * 300, b.data() + part * 300, 300));
        ASSERT_EQ(1, vioApp(h, 2, "x", 1));
    }
    ASSERT_EQ(700, vioWrite(h, 2, c.data(), 700));
    auto c1 = chain_of(h, 1);
    EXPECT_GT(c1.size(), 1u);
    // Freed and rewritten with the same size: the same blocks in the same order.
    ASSERT_EQ(900, vioFree(h, 1));
    ASSERT_EQ(900, vioWrite(h, 1, b.data(), 900));
    EXPECT_EQ(c1, chain_of(h, 1));
    std::string back(900, '\0');
    ASSERT_EQ(900, vioRead(h, 1, back.data()));
    EXPECT_EQ(b, back);

    // Free records: the lowest comes first; reserve takes it.
    ASSERT_GE(vioFree(h, 5), 0);
    ASSERT_GE(vioFree(h, 3), 0);
    // vioAvl only names the record that vioReserve would take and leaves it free, hence the same
    // number twice. Without a freed record it names the next new one, 8.
    EXPECT_EQ(3, vioAvl(h));
    EXPECT_EQ(3, vioReserve(h));
    EXPECT_EQ(5, vioAvl(h));
    EXPECT_EQ(5, vioReserve(h));
    EXPECT_EQ(8, vioAvl(h));
    // vioWrite and vioSetKey bring a freed record back into use.
    ASSERT_GE(vioFree(h, 6), 0);
    ASSERT_EQ(0, vioSetKey(h, 6, "ab", 2));
    // Setting the key alone makes the record usable again, empty. The two-byte key is filled up
    // with zeros to the key length 4.
    EXPECT_EQ(0, vioRecLen(h, 6));
    char key[4];
    ASSERT_EQ(0, vioInqKey(h, 6, key, 4));
    EXPECT_EQ(0, std::memcmp(key, "ab\0\0", 4));
    EXPECT_EQ(-1, vioSetKey(h, 6, "abcde", 5)) << "longer than the key length";

    // Truncation gives bytes back and keeps the rest.
    EXPECT_EQ(0, vioTrunc(h, 0, 610));
    EXPECT_EQ(410, vioTrunc(h, 0, 200));
    std::string head(200, '\0');
    ASSERT_EQ(200, vioRead(h, 0, head.data()));
    EXPECT_EQ(a.substr(0, 200), head);
    ASSERT_EQ(0, vioClose(h));
    // The structure must also hold up on disk after all the splitting and reuse, so the closed
    // file gets a full check.
    VIO_CHECK_RESULT r;
    EXPECT_EQ(0, vioCheckFile(f.c_str(), nullptr, &r));
}

// Small records that take freed blocks one after the other: each block's
// header and data are new, every byte around them (the rest of the freed
// block, the split-off free block's room) keeps what the file held, before
// and after a flush, and the records read back at once.
TEST(VlenBlocks, SmallRecordsInFreedBlocksLeaveTheBytesAroundThem) {
    TempDir d;
    std::string f = d / "r.dat";
    int h = create_key_file_data(f);
    ASSERT_GE(h, 0);
    std::string big = pattern(20000, 9);
    // 20008 bytes with the header take 76 units, 20064 bytes in one block. The 40 small records
    // below use 40 of these units, so none has to go elsewhere.
    ASSERT_EQ(20000, vioWrite(h, 0, big.data(), 20000));
    auto c0 = chain_of(h, 0);
    ASSERT_EQ(1u, c0.size());
    ASSERT_EQ(0, vioFlush(h));
    // Taken after the flush and before the free, so it holds record 0's data as the file has it.
    // The later comparisons rest on this copy.
    std::string before = trov_read_file(f);
    ASSERT_EQ(20000, vioFree(h, 0));
    std::vector<std::pair<long, long>> blocks;
    for (int r = 1; r <= 40; ++r) {
        // Lengths run from 91 to 130, so with 8 header bytes each record fits one unit. Length and
        // seed differ for each record, which would show up mixed blocks.
        std::string small = pattern(90 + size_t(r), unsigned(100 + r));
        ASSERT_EQ(int(small.size()), vioWrite(h, r, small.data(), int(small.size())));
        auto c = chain_of(h, r);
        ASSERT_EQ(1u, c.size());
        blocks.push_back(c[0]);
        std::string back(small.size(), '\0');
        // Read before any flush, so the data just written must be visible through the handle
        // whether or not it has reached the file.
        ASSERT_EQ(int(small.size()), vioRead(h, r, back.data()));
        ASSERT_EQ(small, back) << r;
    }
    ASSERT_EQ(0, vioFlush(h));
    std::string after = trov_read_file(f);
    // Each record sits in a block carved from the freed one, in order.
    long start = c0[0].first;
    for (int r = 1; r <= 40; ++r) {
        long off = blocks[size_t(r - 1)].first;
        // The freed block is used from its front, one unit of 264 per record: record 1 at the old
        // start, record 2 at 264 behind it, record 40 at 39 x 264.
        EXPECT_EQ(start + (r - 1) * 264L, off) << r;
        size_t len = 90 + size_t(r);
        // The last block of a chain has -1 as its next offset. The length field behind it holds
        // the bytes in use, such as 91 for record 1, although the block spans 264.
        EXPECT_EQ(-1, get32(after, size_t(off)));
        EXPECT_EQ(int32_t(len), get32(after, size_t(off) + 4));
        EXPECT_EQ(pattern(len, unsigned(100 + r)), after.substr(size_t(off) + 8, len)) << r;
        // Behind the data up to the next block's header: the freed record's bytes.
        size_t from = size_t(off) + 8 + len, to = size_t(off) + 264;
        EXPECT_EQ(before.substr(from, to - from), after.substr(from, to - from)) << r;
    }
    // Behind the last split-off header, the rest of the old block.
    size_t tail = size_t(start + 40 * 264L) + 8, end = size_t(start + 8 + 20000);
    EXPECT_EQ(before.substr(tail, end - tail), after.substr(tail, end - tail));
    ASSERT_EQ(0, vioClose(h));
    VIO_CHECK_RESULT cr;
    EXPECT_EQ(0, vioCheckFile(f.c_str(), nullptr, &cr));
}

// Runs calls with known results and compares the return value, the printed line and the error
// code. The cases share one file and run in table order, so a case may rely on what an earlier one
// wrote.
TEST(VlenMessages, FailuresReportCodeAndGermanText) {
    TempDir d;
    std::string f = d / "m.dat";
    int h = create_key_file_data(f);
    ASSERT_GE(h, 0);
    std::string rec = "abcdef";
    ASSERT_EQ(6, vioWrite(h, 0, rec.data(), 6));
    // The second record gets number 1. Freed right after, it serves the cases on freed records,
    // while the record count stays 2.
    ASSERT_EQ(0, vioReserve(h) - 1);
    ASSERT_GE(vioFree(h, 1), 0);
    char buf[16];
    // A code of -1 means that the call must leave the error code as it was; this holds for
    // successes and for the failures that print nothing. Record 0 starts with 6 bytes: reading 10
    // from position 4 gives 2, and "write at end" extends it to 8, which "trunc same" then needs.
    // With two records, number 2 may be created, but 3 is out of range.
    struct Case {
        const char* name;
        std::function<int()> call;
        int result, code;
        const char* line; // expected output, empty for silence
    } cases[] = {
        {"existing", [&] { return vioCreat(f.c_str(), 256, 4); }, -1, 5,
         "vlenio: vioCreat: File-System existiert bereits.\n"},
        {"handle", [&] { return vioNumRec(h + 7); }, -1, 1, "vlenio: vioNumRec: Falscher File-Deskriptor.\n"},
        {"read at end", [&] { return vioRdPrt(h, 0, 6, buf, 1); }, -1, 9, "vlenio: vioRdPrt: Lesefehler.\n"},
        {"read nothing", [&] { return vioRdPrt(h, 0, 99, buf, 0); }, 0, -1, ""},
        {"read past", [&] { return vioRdPrt(h, 0, 4, buf, 10); }, 2, -1, ""},
        {"write at end", [&] { return vioWrPrt(h, 0, 6, "gh", 2); }, 2, -1, ""},
        {"write past", [&] { return vioWrPrt(h, 0, 9, "gh", 2); }, -1, 10, "vlenio: vioWrPrt: Schreibfehler.\n"},
        {"trunc longer", [&] { return vioTrunc(h, 0, 100); }, -1, 11,
         "vlenio: vioTrunc: Fehler beim Positionieren.\n"},
        {"trunc same", [&] { return vioTrunc(h, 0, 8); }, 0, -1, ""},
        {"record nRec+1", [&] { return vioWrite(h, 3, "x", 1); }, -1, 2, "vlenio: vioWrite: Falsche Record-Nummer.\n"},
        {"free freed", [&] { return vioFree(h, 1); }, -1, 12, "vlenio: vioFree: Record ist geloescht.\n"},
        {"len freed", [&] { return vioRecLen(h, 1); }, -1, 12, "vlenio: vioRecLen: Record ist geloescht.\n"},
        {"negative count", [&] { return vioWrite(h, 0, "x", -1); }, -1, 11,
         "vlenio: vioWrite: Fehler beim Positionieren.\n"},
        {"mode 3", [&] { return vioOpen(f.c_str(), 3, 0); }, -1, -1, ""},
        {"key too long", [&] { return vioInqKey(h, 0, buf, 5); }, -1, -1, ""},
        {"missing unlink", [&] { return vioUnlink((d / "none").c_str()); }, -1, -1, ""},
        {"rename onto", [&] { return vioRename((d / "none").c_str(), f.c_str()); }, -1, 3,
         "vlenio: vioRename: Falscher File-Name.\n"},
        {"open missing", [&] { return vioOpen((d / "none").c_str(), 2, 0); }, -1, 7,
         "vlenio: vioOpen: File-System kann nicht eroeffnet werden.\n"},
        {"new record", [&] { return vioApp(h, 2, "z", 1); }, 1, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Error codes outlast successful calls, so the code before the call is the one to expect
        // when the case sets none.
        int before = vioGetErr();
        int result = 0;
        std::string out = stdout_of([&] { result = c.call(); });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.line, out);
        EXPECT_EQ(c.code < 0 ? before : c.code, vioGetErr());
    }
    // The "new record" case added record 2; the refused writes added nothing.
    EXPECT_EQ(3, vioNumRec(h));
    std::string text(8, '\0');
    ASSERT_EQ(8, vioRead(h, 0, text.data()));
    EXPECT_EQ("abcdefgh", text);
    // vioPrErr names the operation called last.
    char* mem = nullptr;
    size_t len = 0;
    FILE* s = open_memstream(&mem, &len);
    // This call succeeds, so it changes the operation name but not the error code. The text
    // printed still belongs to the last failure, code 7 from "open missing".
    vioNumRec(h);
    vioPrErr(s);
    // The stream must be closed before mem is read, since open_memstream brings pointer and length
    // up to date only on a flush or close. The buffer then belongs to the test, which frees it.
    fclose(s);
    EXPECT_STREQ("\"vioNumRec\": File-System kann nicht eroeffnet werden.\n", mem);
    free(mem);
    ASSERT_EQ(0, vioClose(h));
}

// Follows the state byte on disk: '*' while the file is in work, '!' when it is clean. Only a
// clean file can be opened again, so the byte decides whether a program's end left a usable file.
TEST(VlenState, SyncLeavesInWorkFlushMarksCleanAndExitFlushes) {
    TempDir d;
    std::string f = d / "s.dat";
    int h = create_key_file_data(f);
    ASSERT_GE(h, 0);
    ASSERT_EQ(3, vioWrite(h, 0, "abc", 3));
    // No flush has happened yet, so the mark must have reached the file by itself; a program
    // killed now would leave a file that shows it was in work.
    EXPECT_EQ('*', header_of(f).state) << "marked before the first change";
    ASSERT_EQ(0, vioSync(h));
    EXPECT_EQ('*', header_of(f).state);
    // vioSync does write the record count to the file, yet the mark stays, because the handle goes
    // on working.
    EXPECT_EQ(1, header_of(f).nRec);
    // The first handle is still open and the file is marked in work, so even an open for reading
    // is refused.
    std::string out = stdout_of([&] { EXPECT_EQ(-1, vioOpen(f.c_str(), 0, 0)); });
    EXPECT_EQ("vlenio: vioOpen: File-System fehlerhaft ???\n", out);
    ASSERT_EQ(0, vioFlush(h));
    EXPECT_EQ('!', header_of(f).state);
    ASSERT_EQ(0, vioClose(h));

    // A read-only handle reads, moves between records and closes without writing.
    h = vioOpen(f.c_str(), 0, 0);
    ASSERT_GE(h, 0);
    char b[3];
    EXPECT_EQ(3, vioRead(h, 0, b));
    EXPECT_EQ(-1, vioWrite(h, 0, "x", 1));
    EXPECT_EQ(0, vioClose(h));

    // A program that ends with exit and open files leaves them clean.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int c = vioOpen(f.c_str(), 2, 0);
        vioWrite(c, 1, "later", 5);
        // std::exit runs the registered exit handlers, and the child calls neither vioFlush nor
        // vioClose. Ending it with _Exit would skip them and test nothing.
        std::exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ('!', header_of(f).state);
    h = vioOpen(f.c_str(), 0, 0);
    ASSERT_GE(h, 0);
    // Record 1 was new, so both its data and the raised record count must have been written at
    // exit.
    EXPECT_EQ(5, vioRecLen(h, 1));
    vioClose(h);
}

// The file ends where its last written byte lies whenever it is synced,
// flushed or closed (nothing is taken ahead at its end), and records read
// back across many megabytes.
TEST(VlenState, FileEndsAtItsLastByteAfterSyncFlushAndClose) {
    TempDir d;
    std::string f = d / "t.dat";
    int h = create_key_file_data(f);
    ASSERT_GE(h, 0);
    // The last thing written is the last record's block at the end of the
    // storage area: 8 header bytes and the data.
    auto ends_at_last_block = [&](int32_t len) {
        Header hd = header_of(f);
        int64_t unit = hd.unit, block = hd.end - (len + 8 + unit - 1) / unit * unit;
        EXPECT_EQ(block + 8 + len, file_size(f));
    };
    for (int r = 0; r < 300; ++r) ASSERT_EQ(100, vioWrite(h, r, pattern(100, unsigned(r)).data(), 100));
    ASSERT_EQ(0, vioSync(h));
    ends_at_last_block(100);
    for (int r = 300; r < 500; ++r) ASSERT_EQ(100, vioWrite(h, r, pattern(100, unsigned(r)).data(), 100));
    ASSERT_EQ(0, vioFlush(h));
    ends_at_last_block(100);
    // Records of 15000 bytes past 16 MB, then one more small one.
    for (int r = 500; r < 1700; ++r) ASSERT_EQ(15000, vioWrite(h, r, pattern(15000, unsigned(r)).data(), 15000));
    ASSERT_EQ(7, vioWrite(h, 1700, "letzter", 7));
    // A sample through the handle that wrote the data, before the close; the step of 37 touches
    // both the small and the large records. The full pass follows after reopening.
    for (int r = 0; r < 1700; r += 37) {
        size_t len = r < 500 ? 100 : 15000;
        std::string back(len, '\0');
        ASSERT_EQ(int(len), vioRead(h, r, back.data())) << r;
        ASSERT_EQ(pattern(len, unsigned(r)), back) << r;
    }
    ASSERT_EQ(0, vioClose(h));
    ends_at_last_block(7);
    EXPECT_GT(file_size(f), 16 << 20);

    h = vioOpen(f.c_str(), 0, 0);
    ASSERT_GE(h, 0);
    for (int r = 0; r < 1700; ++r) {
        size_t len = r < 500 ? 100 : 15000;
        std::string back(len, '\0');
        ASSERT_EQ(int(len), vioRead(h, r, back.data())) << r;
        ASSERT_EQ(pattern(len, unsigned(r)), back) << r;
    }
    // Zeroed and one byte longer than the record, so the seven bytes read form a terminated
    // string.
    char last[8] = {};
    EXPECT_EQ(7, vioRead(h, 1700, last));
    EXPECT_STREQ("letzter", last);
    EXPECT_EQ(0, vioClose(h));
}

// Covers how names are treated: trailing blanks, relative paths, overlong names and upper or lower
// case.
TEST(VlenNames, AbsoluteWithoutExistingAndLimits) {
    TempDir d;
    std::string cwd = std::filesystem::current_path().string();
    // The relative names below need the temporary directory as working directory. It is set back
    // afterwards, because the setting holds for the whole process and the directory goes away with
    // the test.
    std::filesystem::current_path(d.path());
    EXPECT_EQ(0, vioCreat("rel.dat  ", 16, 0)) << "trailing blanks are cut";
    // There is no directory "sub", so the system could not follow this path as written. Opening
    // works only if ".." is resolved in the text of the name.
    int h = vioOpen("sub/../rel.dat", 2, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(d / "rel.dat", vioFileName(h));
    vioClose(h);
    std::filesystem::current_path(cwd);
    std::string longname(261, 'x');
    std::string out = stdout_of([&] { EXPECT_EQ(-1, vioCreat(longname.c_str(), 16, 0)); });
    EXPECT_EQ("vlenio: vioCreat: Falscher File-Name.\n", out);
    EXPECT_EQ(0, vioExist((d / "nothing/there.dat").c_str()));
    EXPECT_EQ(1, vioExist((d / "REL.DAT").c_str())) << "found without regard to case";
}

// Random operations against a model: contents, lengths, keys and freed
// records agree after every step, and across flush, close and reopen.
TEST(VlenModel, RandomOperationsAgreeWithAMap) {
    TempDir d;
    std::string f = d / "model.dat";
    // A small minimal block makes records of up to 2999 bytes span many units, so chains are split
    // and reused often.
    ASSERT_EQ(0, vioCreat(f.c_str(), 40, 4));
    std::map<int, std::string> recs; // in use
    std::map<int, std::string> keys;
    int nrec = 0;
    // The fixed seed gives the same sequence in every run, so a failure can be repeated. Adding or
    // removing a call of rng changes all steps after it.
    std::mt19937 rng(7);
    int h = vioOpen(f.c_str(), 2, 0);
    ASSERT_GE(h, 0);
    std::string got;
    // Captured over all phases, because the length queries on freed records below print a report
    // each; the text is checked at the end.
    testing::internal::CaptureStdout();
    for (int phase = 0; phase < 6; ++phase) {
        for (int step = 0; step < 1500; ++step) {
            int op = int(rng() % 10);
            // The range includes nrec itself, the number of the next new record, so writes can
            // extend the file as well as hit used and freed records.
            int r = nrec ? int(rng() % uint32_t(nrec + 1)) : 0;
            bool used = recs.count(r) > 0;
            // One step in four may use up to 2999 bytes, the others stay below 200; a length of 0
            // is possible in both.
            size_t len = rng() % 4 == 0 ? rng() % 3000 : rng() % 200;
            std::string data = pattern(len, rng());
            if (op <= 1) {
                ASSERT_EQ(int(len), vioWrite(h, r, data.data(), int(len)));
                recs[r] = data;
                // Only a new or revived record starts with a zero key; overwriting a used one
                // keeps its key.
                if (!used) keys[r] = std::string(4, '\0');
            } else if (op == 2 && used) {
                // The position may equal the length, which appends, but not exceed it, as such a
                // write is refused.
                size_t pos = rng() % (recs[r].size() + 1);
                ASSERT_EQ(int(len), vioWrPrt(h, r, int(pos), data.data(), int(len)));
                std::string& m = recs[r];
                // The model has to grow first, so that replace overwrites exactly len bytes and
                // keeps what lies behind them.
                if (m.size() < pos + len) m.resize(pos + len);
                m.replace(pos, len, data);
            } else if (op == 3 && used) {
                ASSERT_EQ(int(len), vioApp(h, r, data.data(), int(len)));
                recs[r] += data;
            } else if (op == 4 && used) {
                size_t to = rng() % (recs[r].size() + 1);
                ASSERT_EQ(int(recs[r].size() - to), vioTrunc(h, r, int(to)));
                recs[r].resize(to);
            } else if (op == 5 && used) {
                ASSERT_EQ(int(recs[r].size()), vioFree(h, r));
                recs.erase(r);
                keys.erase(r);
            } else if (op == 6) {
                int got_r = vioReserve(h);
                ASSERT_GE(got_r, 0);
                ASSERT_EQ(0u, recs.count(got_r));
                // Searches the model for the lowest freed number; without one, the next new number
                // nrec is expected. With records 0, 2 and 3 in use this is 1.
                int expect = nrec;
                for (int i = 0; i < nrec; ++i)
                    if (!recs.count(i)) {
                        expect = i;
                        break;
                    }
                ASSERT_EQ(expect, got_r);
                recs[got_r] = "";
                keys[got_r] = std::string(4, '\0');
            } else if (op == 7 && used) {
                std::string k = pattern(4, rng());
                ASSERT_EQ(0, vioSetKey(h, r, k.data(), 4));
                keys[r] = k;
            } else if (op == 8 && used && !recs[r].empty()) {
                size_t pos = rng() % recs[r].size();
                std::string part(len + 1, '\0');
                // Asks for at least one byte, and often for more than is left. The result is then
                // cut to the rest of the record: with 10 bytes, position 7 and a request of 50, it
                // is 3.
                int n = vioRdPrt(h, r, int(pos), part.data(), int(len + 1));
                ASSERT_EQ(int(std::min(len + 1, recs[r].size() - pos)), n);
                ASSERT_EQ(recs[r].substr(pos, size_t(n)), part.substr(0, size_t(n)));
            }
            // The count never goes down: freeing the highest record leaves its number in place as
            // a freed one, so the larger value is kept.
            if (!recs.empty()) nrec = std::max(nrec, recs.rbegin()->first + 1);
            ASSERT_EQ(nrec, vioNumRec(h));
        }
        // Everything agrees, also after the phase's flush, close or reopen.
        if (phase % 3 == 0) {
            ASSERT_EQ(0, vioFlush(h));
        }
        if (phase % 3 == 1) {
            ASSERT_EQ(0, vioSync(h));
        }
        if (phase % 3 == 2) {
            ASSERT_EQ(0, vioClose(h));
            VIO_CHECK_RESULT cr;
            ASSERT_EQ(0, vioCheckFile(f.c_str(), nullptr, &cr));
            EXPECT_EQ(int(recs.size()), cr.in_use);
            // Every number below nrec that the model does not hold must be counted as freed.
            EXPECT_EQ(nrec - int(recs.size()), cr.freed);
            h = vioOpen(f.c_str(), 2, 0);
            ASSERT_GE(h, 0);
        }
        for (int r = 0; r < nrec; ++r) {
            if (!recs.count(r)) {
                // Prints the report about a freed record, the only output the captured text may
                // contain.
                ASSERT_EQ(-1, vioRecLen(h, r));
                continue;
            }
            const std::string& m = recs[r];
            ASSERT_EQ(int(m.size()), vioRecLen(h, r));
            std::string back(m.size(), '\0');
            ASSERT_EQ(int(m.size()), vioRead(h, r, back.data()));
            ASSERT_EQ(m, back) << "record " << r;
            char k[4];
            ASSERT_EQ(0, vioInqKey(h, r, k, 4));
            ASSERT_EQ(keys[r], std::string(k, 4));
        }
    }
    got = testing::internal::GetCapturedStdout();
    ASSERT_EQ(0, vioClose(h));
    // Only the expected reports of freed records were printed.
    std::istringstream lines(got);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ("vlenio: vioRecLen: Record ist geloescht.", line);
}

// Copies a file with scattered records into a new one. Numbers, contents and keys stay the same, a
// freed record stays freed, and each record with data ends up in a single block.
TEST(VlenCopy, CompactsKeepsRecordsAndReportsFreedOnes) {
    TempDir d;
    std::string f = d / "c.dat", g = d / "copy.dat";
    ASSERT_EQ(0, vioCreat(f.c_str(), 256, 4));
    int h = vioOpen(f.c_str(), 2, 0);
    ASSERT_GE(h, 0);
    // The four cases are a record of several blocks, one that fits a single block, one to be freed
    // before the copy, and an empty one.
    std::vector<std::string> data = {pattern(2500, 1), pattern(10, 2), pattern(300, 3), ""};
    // Written in interleaved pieces, so that the source records are scattered.
    for (size_t part = 0; part < 5; ++part)
        for (int r = 0; r < 4; ++r) {
            // A fifth of the record, rounded up: 500, 2, 60 and 0 bytes. The empty record is at
            // its end from the start; it is created by an append of nothing in the first round and
            // skipped afterwards.
            size_t piece = (data[size_t(r)].size() + 4) / 5;
            size_t at = part * piece;
            if (at >= data[size_t(r)].size()) {
                if (part == 0) {
                    ASSERT_EQ(0, vioApp(h, r, nullptr, 0));
                }
                continue;
            }
            size_t n = std::min(piece, data[size_t(r)].size() - at);
            ASSERT_EQ(int(n), vioApp(h, r, data[size_t(r)].data() + at, int(n)));
        }
    for (int r = 0; r < 4; ++r) ASSERT_EQ(0, vioSetKey(h, r, pattern(4, 10 + unsigned(r)).data(), 4));
    // Makes sure that the source really is scattered; otherwise the single blocks in the copy
    // would prove nothing.
    EXPECT_GT(chain_of(h, 0).size(), 1u);
    ASSERT_EQ(300, vioFree(h, 2));

    // The result counts the freed record too, so it is 4 and not 3. The one report printed comes
    // from asking for the length of record 2.
    std::string out = stdout_of([&] { EXPECT_EQ(4, vioCopy(h, g.c_str())); });
    EXPECT_EQ("vlenio: vioRecLen: Record ist geloescht.\n", out);
    int c = vioOpen(g.c_str(), 0, 0);
    ASSERT_GE(c, 0);
    EXPECT_EQ(4, vioNumRec(c));
    // The source's unit of 264 serves as the minimal block of the copy, and the block header is
    // added again: 264 + 8 = 272.
    EXPECT_EQ(272, header_of(g).unit) << "the source's block unit plus 8";
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        if (r == 2) {
            stdout_of([&] { EXPECT_EQ(-1, vioRecLen(c, r)); });
            // Filled with ones beforehand, so the zeros compared below must come from the call.
            // The key set before the free does not appear in the copy.
            char k[4] = {1, 1, 1, 1};
            EXPECT_EQ(0, vioInqKey(c, r, k, 4));
            EXPECT_EQ(0, std::memcmp(k, "\0\0\0\0", 4));
            continue;
        }
        std::string back(data[size_t(r)].size(), '\0');
        EXPECT_EQ(int(back.size()), vioRead(c, r, back.data()));
        EXPECT_EQ(data[size_t(r)], back);
        char k[4];
        ASSERT_EQ(0, vioInqKey(c, r, k, 4));
        EXPECT_EQ(pattern(4, 10 + unsigned(r)), std::string(k, 4));
        // At most one, since the empty record may have no block at all.
        EXPECT_LE(chain_of(c, r).size(), 1u) << "one block per record";
    }
    vioClose(c);

    // An existing target stays untouched: two reports, code 10.
    std::string before = trov_read_file(g);
    out = stdout_of([&] { EXPECT_EQ(-1, vioCopy(h, g.c_str())); });
    EXPECT_EQ("vlenio: vioCreat: File-System existiert bereits.\nvlenio: vioCreat: Schreibfehler.\n", out);
    // The failed creation is reported first, then the failed copy; the code of the second report
    // is the one that remains.
    EXPECT_EQ(10, vioGetErr());
    EXPECT_EQ(before, trov_read_file(g));
    vioClose(h);
}

// Compares a full dump with a stored text. Parts that change from run to run are replaced first,
// so the golden file has to contain the same placeholders.
TEST(VlenDump, SmallFixtureEqualsGoldenText) {
    // The fixture: block unit 40, key length 6; record 0 of 100 bytes in two
    // blocks, record 1 freed, record 2 empty with a key.
    std::string fixture = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/keys2/small.vln";
    std::string golden = trov_read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/keys2/small_dump.txt");
    TempDir d;
    std::string f = d / "small.vln";
    // The test works on a copy, so nothing it does can change the stored fixture.
    trov_write_file(f, trov_read_file(fixture));
    int h = vioOpen(f.c_str(), 0, 0);
    ASSERT_GE(h, 0);
    char* mem = nullptr;
    size_t len = 0;
    FILE* s = open_memstream(&mem, &len);
    EXPECT_EQ(0, vioDump(s, h));
    fclose(s);
    std::string text(mem, len);
    free(mem);
    vioClose(h);
    // Memory addresses differ in every run; only the offset behind the plus sign is kept.
    text = std::regex_replace(text, std::regex("0x[0-9a-f]+\\+"), "ADDR+");
    // The path of the temporary directory is replaced up to the end of its line, together with the
    // dots before it.
    text = std::regex_replace(text, std::regex("Datei-Name\\.+[^\n]*"), "Datei-Name...............FILE");
    EXPECT_EQ(golden, text);
}

// Checks the dump where there is little to show: a file without records or directory, then a
// record that was written and freed.
TEST(VlenDump, EmptyFileAndFreedRecord) {
    TempDir d;
    std::string f = d / "e.dat";
    ASSERT_EQ(0, vioCreat(f.c_str(), 256, 4));
    int h = vioOpen(f.c_str(), 2, 0);
    std::string text = stdout_of([&] {
        vioDump(stdout, h);
        fflush(stdout);
    });
    // The values follow from the bare header: no free block gives -1, the unit 264 without its 8
    // header bytes gives 256, and storage starts at 264.
    EXPECT_EQ("Datei-Name..............." + f +
                  "\nDatei-Status.............ok\nAnzahl der Mapper........0\n"
                  "Freier Speicherblock.....>=-1\nMinimale Blockgroesse....256\n"
                  "Freier Speicherbereich...264\nSchluessellaenge.........4\n",
              text);
    ASSERT_EQ(5, vioWrite(h, 0, "hello", 5));
    ASSERT_EQ(5, vioFree(h, 0));
    text = stdout_of([&] {
        vioDumpRec(stdout, h, 0);
        fflush(stdout);
    });
    text = std::regex_replace(text, std::regex("0x[0-9a-f]+\\+"), "ADDR+");
    // A freed record shows length 0 and no block lines. Its key is dumped as four zero bytes,
    // eight hex digits, then blanks up to the text column, where each zero byte appears as a dot.
    EXPECT_EQ("Satz 0 ----->\n....Satz-Status..........geloescht\n....Satzlaenge...........0\n"
              "....Schluessel...........\nADDR+0000  00000000" + std::string(29, ' ') + "....\n",
              text);
    vioClose(h);
}

} // namespace test_vlenio
