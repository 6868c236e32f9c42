// Key files: the two halves on disk, keys and their order, records inside,
// strings, plain-file copies, special key files, renames, crash and repair.
#include "qveenv.h"
#include "qvekey.h"
#include "qvevlen.h"
#include "test_vlenio_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace test_keyfile {

using namespace k2test;

namespace {

// A key file open for the length of one test. A k below 0 means there is nothing to close, so a
// test that closes the file itself must set k to -1 or the destructor closes it again. The
// destructor's body runs before d is destroyed, so the close comes while the folder object still
// lives.
struct KeyFile {
    TempDir d;
    std::string name;
    int k = -1;
    // name is built from d, so d has to stay declared before it. A failed open is not reported
    // here: k is then negative and the test has to look at it.
    explicit KeyFile(const char* n = "KF") : name(d / n) { k = QVEKeyFileOpen(name.c_str()); }
    ~KeyFile() {
        if (k >= 0) QVEKeyFileClose(k);
    }
};

} // namespace

TEST(KeyFileFiles, NewPairSizesAndTheLoneDataFile) {
    KeyFile f;
    ASSERT_GE(f.k, 0);
    EXPECT_EQ(116, file_size(f.name + ".KEY"));
    EXPECT_EQ(48, file_size(f.name + ".DAT"));
    EXPECT_EQ(1, QVEKeyFileExist(f.name.c_str()));
    // Opening again gives the same number; each open needs its close.
    EXPECT_EQ(f.k, QVEKeyFileOpen(f.name.c_str()));
    // Two opens are outstanding, so this close leaves the file usable, which the new key below
    // proves. The second close is the last one, hence the -1 for the destructor.
    EXPECT_EQ(0, QVEKeyFileClose(f.k));
    QVE_KEY_DATA kd;
    ASSERT_EQ(0, QVEKeyFileNew(f.k, 5, "still open", &kd));
    EXPECT_EQ(0, QVEKeyFileClose(f.k));
    f.k = -1;

    // A lone .DAT with records is kept aside; an empty one is deleted.
    std::string lone = f.d / "LONE";
    // A .DAT without its .KEY; the five bytes written make it longer than the 48 bytes of an empty
    // one, and that is how the kept copy is recognised below.
    ASSERT_EQ(0, vioCreat((lone + ".DAT").c_str(), 256, 4));
    int h = vioOpen((lone + ".DAT").c_str(), 2, 0);
    ASSERT_EQ(5, vioWrite(h, 0, "hello", 5));
    vioClose(h);
    std::string out = stdout_of([&] {
        int k = QVEKeyFileOpen(lone.c_str());
        EXPECT_GE(k, 0);
        EXPECT_EQ(0, QVEKeyFileNoOfKeys(k));
        QVEKeyFileClose(k);
    });
    EXPECT_EQ(std::string(file_size(lone + ".DAT.lost") > 48 ? "ok" : "missing"), "ok") << out;
    EXPECT_EQ(48, file_size(lone + ".DAT"));
    QVEKeyFileRemove(lone.c_str());
    ASSERT_EQ(0, vioCreat((lone + ".DAT").c_str(), 256, 4));
    int k = QVEKeyFileOpen(lone.c_str());
    EXPECT_GE(k, 0);
    QVEKeyFileClose(k);
    EXPECT_FALSE(std::filesystem::exists(lone + ".DAT.lost1"));

    // Ten at once, not eleven.
    std::vector<int> open;
    // The limit counts key files open at the same time, so it matters that f and LONE are fully
    // closed by now: one left open would make the tenth open fail.
    for (int i = 0; i < 10; ++i) {
        open.push_back(QVEKeyFileOpen((f.d / ("M" + std::to_string(i))).c_str()));
        ASSERT_GE(open.back(), 0);
    }
    EXPECT_EQ(-1, QVEKeyFileOpen((f.d / "M10").c_str()));
    for (int n : open) QVEKeyFileClose(n);
}

TEST(KeyFileKeys, OrderNamesCountsAndRenames) {
    KeyFile f;
    ASSERT_GE(f.k, 0);
    QVE_KEY_DATA kd;
    struct Key {
        int32_t type;
        const char* name;
    } keys[] = {{1, "b"}, {1, "a"}, {256, "x"}, {2, "a"}, {1, "c"}, {0x01000000, "big"}};
    // "b" goes in first and so gets record 0, which the SearchNext check further down depends on.
    // Keep it first when adding keys.
    for (const Key& key : keys) ASSERT_EQ(0, QVEKeyFileNew(f.k, key.type, key.name, &kd));
    EXPECT_EQ(-1, QVEKeyFileNew(f.k, 1, "a", &kd)) << "existing key";
    EXPECT_EQ(6, QVEKeyFileNoOfKeys(f.k));
    // Bytewise order of the little-endian type: 256 before 1, then 2.
    std::vector<std::pair<int, std::string>> seen;
    // Begin already delivers the first key, so it is noted before Next is asked; kd carries the
    // position from one call to the next.
    ASSERT_EQ(0, QVEKeyFileBegin(f.k, &kd));
    do seen.emplace_back(kd.type, kd.name);
    while (QVEKeyFileNext(&kd) == 0);
    // In memory order the types are 00 00 00 01 for 0x01000000, 00 01 00 00 for 256, 01 00 00 00
    // for 1 and 02 00 00 00 for 2. Within a type the names decide.
    std::vector<std::pair<int, std::string>> want = {
        {0x01000000, "big"}, {256, "x"}, {1, "a"}, {1, "b"}, {1, "c"}, {2, "a"}};
    EXPECT_EQ(want, seen);
    EXPECT_EQ(3, QVEKeyFileNoOfTypeKeys(f.k, 1));
    EXPECT_EQ(0, QVEKeyFileNoOfTypeKeys(f.k, 3));
    // A number that is not open gives -1, unlike the 0 for a type without keys.
    EXPECT_EQ(-1, QVEKeyFileNoOfTypeKeys(f.k + 1, 3));
    EXPECT_EQ(0, QVEKeyFileFirst(f.k, 1, &kd));
    EXPECT_STREQ("a", kd.name);
    EXPECT_EQ(-1, QVEKeyFileFirst(f.k, 3, &kd));

    // SearchNext of a key whose record is number 0 finds that key itself.
    ASSERT_EQ(0, QVEKeyFileSearch(f.k, 1, "b", &kd));
    EXPECT_EQ(0, kd.rec);
    ASSERT_EQ(0, QVEKeyFileSearchNext(f.k, 1, "b", &kd));
    EXPECT_STREQ("b", kd.name);
    // "bb" is no key: it sorts between "b" and "c", so the next one is "c".
    ASSERT_EQ(0, QVEKeyFileSearchNext(f.k, 1, "bb", &kd));
    EXPECT_STREQ("c", kd.name);

    // Names are cut to 31 characters.
    std::string n40(40, 'n'), n31(31, 'n');
    ASSERT_EQ(0, QVEKeyFileNew(f.k, 9, n40.c_str(), &kd));
    EXPECT_EQ(0, QVEKeyFileSearch(f.k, 9, (n31 + "zzz").c_str(), &kd));
    EXPECT_EQ(n31, QVEKeyDataKey(&kd));

    // Rename: equal names (also after the cut) refused and the key kept.
    EXPECT_EQ(-1, QVEKeyFileRename(f.k, 1, "a", "a"));
    // Both names are cut to the same 31 characters, so this counts as a rename to itself.
    EXPECT_EQ(-1, QVEKeyFileRename(f.k, 9, n40.c_str(), (n31 + "x").c_str()));
    EXPECT_EQ(0, QVEKeyFileSearch(f.k, 9, n31.c_str(), &kd));
    EXPECT_EQ(-1, QVEKeyFileRename(f.k, 1, "a", "b")) << "target exists";
    ASSERT_EQ(0, QVEKeyFileSearch(f.k, 1, "a", &kd));
    // A rename changes the key only: the record number must be the same under the new name.
    int32_t rec = kd.rec;
    ASSERT_EQ(0, QVEKeyFileRename(f.k, 1, "a", "z"));
    EXPECT_EQ(-1, QVEKeyFileSearch(f.k, 1, "a", &kd));
    ASSERT_EQ(0, QVEKeyFileSearch(f.k, 1, "z", &kd));
    EXPECT_EQ(rec, kd.rec);
    EXPECT_EQ(0, QVEKeyFileDelete(f.k, 1, "z"));
    EXPECT_EQ(-1, QVEKeyFileDelete(f.k, 1, "z"));
    EXPECT_EQ(-1, QVEKeyFileSearch(99, 1, "z", &kd));
    EXPECT_EQ(-1, QVEKeyFileSearch(f.k, 1, nullptr, &kd));
}

TEST(KeyFileRecords, ReadWriteSeekInfoAndStrings) {
    KeyFile f;
    QVE_KEY_DATA kd;
    ASSERT_EQ(0, QVEKeyFileNew(f.k, 3, "rec", &kd));
    ASSERT_EQ(10, QVEKeyFileWrite(&kd, "0123456789", 10));
    EXPECT_EQ(10, QVEKeyFileSize(&kd));
    // The rows build on each other, as each seek starts where the last good one ended: 10, then 11
    // is past the end and refused, 10 - 3 = 7, 4, refused, 4 + 2 = 6, and an unknown whence
    // refused. The read below therefore starts at 6.
    struct Seek {
        int32_t offset;
        int whence, result;
    } seeks[] = {{0, 2, 10}, {1, 2, -1}, {-3, 1, 7}, {4, 0, 4}, {-5, 0, -1}, {2, 1, 6}, {0, 3, -1}};
    for (const Seek& s : seeks) EXPECT_EQ(s.result, QVEKeyFileSeek(&kd, s.offset, s.whence)) << s.offset << " " << s.whence;
    char buf[16] = {};
    EXPECT_EQ(4, QVEKeyFileRead(&kd, buf, 16));
    EXPECT_STREQ("6789", buf);
    // The short read has reached the end of the record; reading on from there is an error, not a
    // count of 0.
    stdout_of([&] { EXPECT_LT(QVEKeyFileRead(&kd, buf, 1), 0); });
    ASSERT_EQ(4, QVEKeyFileSeek(&kd, 4, 0));
    // Truncate cuts at the current position, so the seek to 4 decides the new size.
    EXPECT_EQ(0, QVEKeyFileTruncate(&kd));
    EXPECT_EQ(4, QVEKeyFileSize(&kd));

    // Info word: 6 bytes store 4; 2 read back 2.
    EXPECT_EQ(4, QVEKeyFileSetInfo(&kd, "ABCDEF", 6));
    // The nines show which bytes GetInfo touches: asked for 2 it leaves the third alone, asked for
    // 8 it returns 4 and clears the rest.
    char info[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(2, QVEKeyFileGetInfo(&kd, info, 2));
    EXPECT_EQ(0, std::memcmp(info, "AB\x09", 3));
    EXPECT_EQ(4, QVEKeyFileGetInfo(&kd, info, 8));
    EXPECT_EQ(0, std::memcmp(info, "ABCD\0\0\0\0", 8));
    EXPECT_EQ(0, QVEKeyFileGetInfo(&kd, info, 0));
    EXPECT_EQ(-1, QVEKeyFileSetInfo(&kd, "x", -1));
    // A shorter info replaces the whole word: the old "BCD" must not show behind the "Z".
    EXPECT_EQ(1, QVEKeyFileSetInfo(&kd, "Z", 1));
    EXPECT_EQ(4, QVEKeyFileGetInfo(&kd, info, 4));
    EXPECT_EQ(0, std::memcmp(info, "Z\0\0\0", 4));
    EXPECT_EQ(-1, QVEKeyFileTruncate(nullptr));
    EXPECT_EQ(-1, QVEKeyDataType(nullptr));

    // Strings: the record holds the text and its NUL.
    ASSERT_EQ(0, QVESetString(f.k, "s", "abc"));
    EXPECT_EQ(3, QVEStringLength(f.k, "s"));
    ASSERT_EQ(0, QVESetString(f.k, "s", "a"));
    EXPECT_EQ(1, QVEStringLength(f.k, "s"));
    // Strings are keys of type 1. After "abc" the record has shrunk to "a" and its NUL, 2 bytes,
    // while the length leaves the NUL out.
    ASSERT_EQ(0, QVEKeyFileSearch(f.k, 1, "s", &kd));
    EXPECT_EQ(2, QVEKeyFileSize(&kd));
    ASSERT_EQ(0, QVESetString(f.k, "s", "abcdef"));
    char small[3];
    ASSERT_EQ(0, QVEGetString(f.k, "s", small, 3));
    EXPECT_STREQ("ab", small);
    EXPECT_EQ(-1, QVEStringLength(f.k, "missing"));
    EXPECT_EQ(-1, QVEGetString(f.k, "missing", small, 3));
}

TEST(KeyFileRecords, PlainFilesRoundTripAndShrink) {
    KeyFile f;
    std::string big = f.d / "big.pdf", out = f.d / "out.pdf", empty = f.d / "empty";
    std::string data = pattern(2500000, 9);
    trov_write_file(big, data);
    trov_write_file(empty, "");
    ASSERT_EQ(0, QVEKeyFileArchive(f.k, 7, "handbuch", big.c_str()));
    ASSERT_EQ(0, QVEKeyFileExtract(f.k, 7, "handbuch", out.c_str()));
    EXPECT_EQ(data, trov_read_file(out));
    // out already holds the first extract, so appending doubles it.
    ASSERT_EQ(0, QVEKeyFileAppend(f.k, 7, "handbuch", out.c_str()));
    EXPECT_EQ(data + data, trov_read_file(out));
    // Archiving under an existing key replaces the record; an empty file leaves the key with a
    // record of size 0.
    ASSERT_EQ(0, QVEKeyFileArchive(f.k, 7, "handbuch", empty.c_str()));
    QVE_KEY_DATA kd;
    ASSERT_EQ(0, QVEKeyFileSearch(f.k, 7, "handbuch", &kd));
    EXPECT_EQ(0, QVEKeyFileSize(&kd));
    EXPECT_EQ(-1, QVEKeyFileExtract(f.k, 7, "none", out.c_str()));
    EXPECT_EQ(-1, QVEKeyFileArchive(f.k, 7, "x", (f.d / "nofile").c_str()));
}

TEST(KeyFileFiles, SpecialFilesAndRenameLib) {
    TempDir d;
    QVESetEnv("DATA", nullptr, 1);
    EXPECT_EQ(-1, QVEGlobalKeyFile());
    QVESetEnv("DATA", d.path().c_str(), 1);
    int g = QVEGlobalKeyFile();
    ASSERT_GE(g, 0);
    EXPECT_EQ(g, QVEGlobalKeyFile());
    EXPECT_TRUE(std::filesystem::exists(d / "QVE_DATA.KEY"));
    // Closed while DATA still names the folder and the folder exists.
    CloseQVESpecialKeyFiles();
    QVESetEnv("DATA", nullptr, 1);

    std::string a = d / "A", b = d / "B", c = d / "C";
    int k = QVEKeyFileOpen(a.c_str());
    ASSERT_EQ(0, QVESetString(k, "x", "1"));
    QVEKeyFileClose(k);
    QVEKeyFileClose(QVEKeyFileOpen(c.c_str()));
    // Targets that exist are refused and nothing moves.
    stdout_of([&] { EXPECT_EQ(-1, QVEKeyFileRenameLib(a.c_str(), c.c_str())); });
    EXPECT_TRUE(QVEKeyFileExist(a.c_str()));
    // One half in the way is enough to refuse the rename, even with no B.KEY.
    trov_write_file(b + ".DAT", "in the way");
    stdout_of([&] { EXPECT_EQ(-1, QVEKeyFileRenameLib(a.c_str(), b.c_str())); });
    EXPECT_TRUE(QVEKeyFileExist(a.c_str()));
    std::filesystem::remove(b + ".DAT");
    // A failing second rename undoes the first.
    std::filesystem::rename(a + ".DAT", a + ".SAVE");
    stdout_of([&] { EXPECT_EQ(-1, QVEKeyFileRenameLib(a.c_str(), b.c_str())); });
    EXPECT_TRUE(std::filesystem::exists(a + ".KEY"));
    EXPECT_FALSE(std::filesystem::exists(b + ".KEY"));
    std::filesystem::rename(a + ".SAVE", a + ".DAT");
    ASSERT_EQ(0, QVEKeyFileRenameLib(a.c_str(), b.c_str()));
    k = QVEKeyFileOpen(b.c_str());
    EXPECT_EQ(1, QVEStringLength(k, "x"));
    QVEKeyFileClose(k);
    EXPECT_EQ(0, QVEKeyFileRemove(b.c_str()));
    EXPECT_FALSE(QVEKeyFileExist(b.c_str()));
}

TEST(KeyFileCrash, KilledInWorkRefusedThenRepaired) {
    TempDir d;
    std::string name = d / "CRASH";
    // The child must never return into the test runner, so it ends by signal. SIGKILL runs no exit
    // handlers or destructors: nothing gets the chance to close the key file, and the folder stays
    // for the parent.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int k = QVEKeyFileOpen(name.c_str());
        QVE_KEY_DATA kd;
        for (int i = 0; i < 40; ++i) {
            std::string n = "key" + std::to_string(i);
            QVEKeyFileNew(k, 2, n.c_str(), &kd);
            QVEKeyFileWrite(&kd, n.data(), int(n.size()));
        }
        // Everything up to here, keys 0 to 39, must survive; how much of the later 360 reaches the
        // disk is left open.
        QVEKeyFileFlush(k);
        for (int i = 40; i < 400; ++i) {
            std::string n = "key" + std::to_string(i);
            QVEKeyFileNew(k, 2, n.c_str(), &kd);
            QVEKeyFileWrite(&kd, n.data(), int(n.size()));
        }
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    stdout_of([&] { EXPECT_EQ(-1, QVEKeyFileOpen(name.c_str())); });
    EXPECT_EQ(1, QVEKeyFileCheck(name.c_str(), nullptr));

    char* mem = nullptr;
    size_t len = 0;
    // mem and len are only valid after a flush or fclose, so the report is closed before the text
    // is taken; the buffer is then ours to free.
    FILE* report = open_memstream(&mem, &len);
    int rc = -2;
    stdout_of([&] { rc = QVEKeyFileRepair(name.c_str(), report); });
    fclose(report);
    std::string text(mem, len);
    free(mem);
    ASSERT_EQ(0, rc) << text;
    EXPECT_NE(std::string::npos, text.find("verworfen")) << text;
    EXPECT_TRUE(std::filesystem::exists(name + ".KEY.bak"));
    EXPECT_TRUE(std::filesystem::exists(name + ".DAT.bak"));
    EXPECT_EQ(0, QVEKeyFileCheck(name.c_str(), nullptr));

    int k = QVEKeyFileOpen(name.c_str());
    ASSERT_GE(k, 0);
    // Whatever the keys kept, each names its own record with its own bytes;
    // the flushed ones are all there.
    QVE_KEY_DATA kd;
    int keys = 0;
    // Each record was written with its key's name, without a NUL, so the name gives both the
    // expected length and the expected bytes. A key pointing at another's record shows up here.
    for (int r = QVEKeyFileBegin(k, &kd); r == 0; r = QVEKeyFileNext(&kd)) {
        std::string want = kd.name;
        std::string back(want.size(), '\0');
        ASSERT_EQ(int(want.size()), QVEKeyFileRead(&kd, back.data(), int(back.size()))) << want;
        EXPECT_EQ(want, back);
        ++keys;
    }
    EXPECT_GE(keys, 40) << text;
    QVEKeyFileClose(k);
}

TEST(KeyFileFiles, ExitWithoutCloseLeavesCleanFiles) {
    TempDir d;
    std::string name = d / "EXIT";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int k = QVEKeyFileOpen(name.c_str());
        for (int i = 0; i < 300; ++i) QVESetString(k, ("s" + std::to_string(i)).c_str(), "text");
        // exit runs the exit handlers but not the destructors of locals, so the pair can only be
        // finished by such a handler, and d's folder is not removed under the parent. _exit would
        // skip the handlers too.
        std::exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    int k = QVEKeyFileOpen(name.c_str());
    ASSERT_GE(k, 0);
    EXPECT_EQ(300, QVEKeyFileNoOfKeys(k));
    EXPECT_EQ(4, QVEStringLength(k, "s299"));
    QVEKeyFileClose(k);
}

} // namespace test_keyfile
