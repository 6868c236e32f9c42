// Part libraries: parts and headers, the archive/extract round trip, the
// work-file prefix rule, and entries that must never leave their folder.
#include "qvedos.h"
#include "qvepartlib.h"
#include "qvevlen.h"
#include "test_vlenio_util.h"

#include <gtest/gtest.h>

#include <plat/text.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace test_partlib {

using namespace k2test;
namespace fs = std::filesystem;

namespace {

// Answers whole seconds, without the nanoseconds, and -1 when stat fails. Two missing files would
// both give -1 and so compare as equal, which is why a check of the folder's names has to stand
// beside any comparison of times.
int64_t mtime_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_mtime) : -1;
}

// Has the shape of fwrite, so it can serve as the write function of an extraction. `user` must
// point to a std::string. Returning the full count reports that everything was taken; a smaller
// number would read as a short write.
size_t collect(const void* piece, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(piece), size * count);
    return count;
}

// Sorted by bytes, because a directory iterator promises no order and the tests compare whole
// lists. Subfolders would be listed as well.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(PartLib, PartsHeadersAndTable) {
    TempDir d;
    std::string lib = d / "parts.lib";
    int l = QVELibOpen(lib.c_str(), (d.path() + "/").c_str());
    ASSERT_GE(l, 0);
    EXPECT_EQ(1, QVELibExist(lib.c_str()));
    EXPECT_EQ(0, QVELibMaxPartID(l));
    std::string h100 = pattern(100, 1);
    EXPECT_EQ(0, QVELibNewPart(l, h100.data(), 100));
    EXPECT_EQ(0, QVELibNoOfPartFiles(l, 0));
    std::string buf(200, '\0');
    // The buffer is larger than the header, and asking for 200 bytes of a 100-byte header still
    // succeeds. Only the first 100 bytes are then compared.
    EXPECT_EQ(0, QVELibGetPartHeader(l, 0, buf.data(), 200));
    EXPECT_EQ(h100, buf.substr(0, 100));
    std::string h150 = pattern(150, 2);
    EXPECT_EQ(0, QVELibSetPartHeader(l, 0, h150.data(), 150));
    ASSERT_EQ(0, QVELibGetPartHeader(l, 0, buf.data(), 200));
    // The part was made with 100 header bytes and is now given 150. Only the first 100 are
    // compared, so the test leaves open what becomes of the other 50.
    EXPECT_EQ(h150.substr(0, 100), buf.substr(0, 100));
    EXPECT_EQ(1, QVELibNewPart(l, "x", 1));
    EXPECT_EQ(0, QVELibDeletePart(l, 0));
    // The result is one past the highest id: 0 for the empty library, 2 with ids 0 and 1. Deleting
    // part 0 leaves a gap and does not lower it, so a loop up to this number must expect ids
    // without a part.
    EXPECT_EQ(2, QVELibMaxPartID(l));
    EXPECT_EQ(0, QVELibNewPart(l, "y", 1)) << "a deleted part's id comes back first";
    EXPECT_EQ(2, QVELibMaxPartID(l));
    EXPECT_EQ(-1, QVELibExtractPartFile(l, 0, "any"));
    EXPECT_EQ(-1, QVELibNoOfPartFiles(l + 1, 0));
    EXPECT_EQ(-1, QVELibNoOfPartFiles(-1, 0));

    std::vector<int> open;
    // Starts at 1 because `l` already holds one place. The loop takes the remaining QVE_MAX_LIBS -
    // 1, and the open after it must fail.
    for (int i = 1; i < QVE_MAX_LIBS; ++i) open.push_back(QVELibOpen((d / ("l" + std::to_string(i))).c_str(), ""));
    for (int n : open) EXPECT_GE(n, 0);
    EXPECT_EQ(-1, QVELibOpen((d / "eleven").c_str(), ""));
    for (int n : open) QVELibClose(n);
    EXPECT_EQ(0, QVELibClose(l));
    EXPECT_EQ(-1, QVELibClose(l));
}

TEST(PartLib, ArchiveExtractRoundTrip) {
    TempDir d;
    std::string src = d / "src", dst = d / "dst";
    fs::create_directories(src);
    fs::create_directories(dst);
    std::string umlaut = plat_cp850_to_utf8(CP850("Größe.txt"));
    // The sizes take in an empty file and one of 70000 bytes, more than a 16-bit length can
    // express. The size is also the seed of the contents, so each file can be rebuilt from its
    // size alone.
    struct File {
        std::string name;
        size_t size;
    } files[] = {{"EMPTY.DAT", 0}, {"TEN.KVL", 10}, {"MID.BIN", 2500}, {"LARGE.BIN", 70000}, {umlaut, 33}};
    for (const File& f : files) trov_write_file(src + "/" + f.name, pattern(f.size, unsigned(f.size)));
    ::chmod((src + "/TEN.KVL").c_str(), 0444);
    // Old times: a restored time is told apart from "now".
    for (const File& f : files) {
        // ts[0] is the access time, ts[1] the modification time. The remainders by 97 are 0, 10,
        // 75, 63 and 33, all more than 2 apart, so a time restored to the wrong file fails the
        // two-second check further down.
        struct timespec ts[2] = {{1500000000, 0}, {1500000000 + int64_t(f.size % 97), 0}};
        ::utimensat(AT_FDCWD, (src + "/" + f.name).c_str(), ts, 0);
    }
    std::string lib = d / "parts.lib";
    int l = QVELibOpen(lib.c_str(), (src + "/").c_str());
    ASSERT_GE(l, 0);
    int part = QVELibNewPart(l, "HEAD", 4);
    ASSERT_EQ(0, QVELibArchivePart(l, part));
    EXPECT_EQ(5, QVELibNoOfPartFiles(l, part));
    std::string kvl;
    // "kvl" picks TEN.KVL by its extension, whatever the case. The expected text is the same
    // pattern(10, 10) that was written to that file.
    ASSERT_EQ(0, QVELibExtractPartFileFct(l, part, collect, &kvl, "kvl"));
    EXPECT_EQ(pattern(10, 10), kvl);
    QVELibClose(l);

    // Another folder that already holds files: they go first.
    trov_write_file(dst + "/OLD.TXT", "old");
    // The prefix belongs to the open library, not to the part. Closing and reopening with another
    // one is what sends the same part to a different folder.
    l = QVELibOpen(lib.c_str(), (dst + "/").c_str());
    ASSERT_EQ(0, QVELibExtractPart(l, part));
    std::vector<std::string> want;
    for (const File& f : files) want.push_back(f.name);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, names_in(dst));
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(trov_read_file(src + "/" + f.name), trov_read_file(dst + "/" + f.name));
        // The slack allows for the two-second steps of DOS times.
        EXPECT_LE(std::llabs(mtime_of(src + "/" + f.name) - mtime_of(dst + "/" + f.name)), 2);
    }
    QVE_FILE_ATTRIBUTES a = 0;
    ASSERT_EQ(1, QVEGetFileAttributes((dst + "/TEN.KVL").c_str(), &a));
    EXPECT_TRUE(a & QVE_FILE_ATTRIBUTE_READONLY);
    // Extracting again replaces the read-only file too.
    ASSERT_EQ(0, QVELibExtractPart(l, part));
    EXPECT_EQ(want, names_in(dst));

    // Archived again without one file: the count drops and the record shrinks.
    int before = 0, after = 0;
    QVELibClose(l);
    int h = vioOpen(lib.c_str(), 0, 0);
    // The part id is also the record number in the variable-length file, so the record can be
    // measured beneath the library's own calls.
    before = vioRecLen(h, part);
    vioClose(h);
    l = QVELibOpen(lib.c_str(), (src + "/").c_str());
    fs::remove(src + "/LARGE.BIN");
    ASSERT_EQ(0, QVELibArchivePart(l, part));
    EXPECT_EQ(4, QVELibNoOfPartFiles(l, part));
    QVELibClose(l);
    h = vioOpen(lib.c_str(), 0, 0);
    after = vioRecLen(h, part);
    vioClose(h);
    // A file costs a 23-byte entry plus its bytes as they are: without LARGE.BIN the record must
    // be exactly 70023 bytes shorter.
    EXPECT_EQ(before - 23 - 70000, after);
}

TEST(PartLib, WorkFilePrefixAndLongNames) {
    TempDir d;
    std::string w = d / "work";
    fs::create_directories(w);
    trov_write_file(w + "/K7-A.DAT", "a");
    trov_write_file(w + "/K7-B.KVL", "bb");
    trov_write_file(w + "/OTHER.DAT", "other");
    std::string lib = d / "p.lib";
    // The prefix is a plain start of the path, here without a closing slash. K7-A.DAT is archived
    // as A.DAT, which is how it can come out again as K8-A.DAT.
    int l = QVELibOpen(lib.c_str(), (w + "/K7-").c_str());
    int part = QVELibNewPart(l, nullptr, 0);
    ASSERT_EQ(0, QVELibArchivePart(l, part));
    EXPECT_EQ(2, QVELibNoOfPartFiles(l, part));
    QVELibClose(l);
    // Extracted under another key: only that key's files change.
    trov_write_file(w + "/K8-OLD.DAT", "old");
    l = QVELibOpen(lib.c_str(), (w + "/K8-").c_str());
    ASSERT_EQ(0, QVELibExtractPart(l, part));
    EXPECT_EQ((std::vector<std::string>{"K7-A.DAT", "K7-B.KVL", "K8-A.DAT", "K8-B.KVL", "OTHER.DAT"}), names_in(w));
    EXPECT_EQ("bb", trov_read_file(w + "/K8-B.KVL"));
    QVELibClose(l);

    // A name over 12 characters: refused, the part unchanged, the file named.
    trov_write_file(w + "/K8-LONGNAME.TEXT", "x");
    l = QVELibOpen(lib.c_str(), (w + "/K8-").c_str());
    // Without the prefix the name is LONGNAME.TEXT, 13 characters and so one too many. Three files
    // match K8- by now, so the count of 2 below shows that the old contents stayed.
    EXPECT_EQ(-1, QVELibArchivePart(l, part));
    EXPECT_STREQ("K8-LONGNAME.TEXT", QVELibRefusedFile());
    EXPECT_EQ(2, QVELibNoOfPartFiles(l, part));
    QVELibClose(l);
    // An empty prefix never deletes the current folder's files.
    l = QVELibOpen(lib.c_str(), "");
    EXPECT_EQ(-1, QVELibExtractPart(l, part));
    EXPECT_EQ(-1, QVELibDeleteTmpFiles(l));
    QVELibClose(l);
}

TEST(PartLib, DamagedEntriesRefusedBeforeAnythingIsDeleted) {
    TempDir d;
    std::string w = d / "work";
    fs::create_directories(w);
    trov_write_file(d / "victim", "keep me");
    trov_write_file(w + "/KEEP.DAT", "keep");
    std::string lib = d / "p.lib";
    struct Case {
        const char* name;
        std::string entry_name;
        // The length the entry claims. Three bytes of data follow it in the record, so 3 is true
        // and 1000 runs past the end.
        uint32_t size;
    } cases[] = {
        {"parent", std::string("..\\victim", 9), 3},
        {"slash", "a/b", 3},
        {"dot dot", "..", 3},
        {"colon", "C:X", 3},
        {"control", std::string("a\x01", 2), 3},
        {"no NUL", std::string(13, 'N'), 3},
        {"size past record", "OK.DAT", 1000},
        {"empty", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(lib);
        ASSERT_EQ(0, vioCreat(lib.c_str(), 256, 8));
        int h = vioOpen(lib.c_str(), 2, 0);
        // One entry by hand: the size in bytes 0 to 3, the name in bytes 10 to 22, everything else
        // zero.
        std::string e(23, '\0');
        put32(e, 0, int32_t(c.size));
        // As many bytes are replaced as are put in, so the entry stays 23 long. A shorter name is
        // ended by the zeros behind it; 13 letters fill the field and leave no NUL.
        e.replace(10, std::min<size_t>(13, c.entry_name.size()), c.entry_name.substr(0, 13));
        std::string rec = e + "abc";
        ASSERT_EQ(int(rec.size()), vioWrite(h, 0, rec.data(), int(rec.size())));
        std::string key(8, '\0');
        put32(key, 4, 1);
        ASSERT_EQ(0, vioSetKey(h, 0, key.data(), 8));
        vioClose(h);
        int l = QVELibOpen(lib.c_str(), (w + "/").c_str());
        EXPECT_EQ(-1, QVELibExtractPart(l, 0));
        QVELibClose(l);
        // KEEP.DAT matches the prefix, so an extraction that got as far as clearing the folder
        // would have removed it. That it is still there shows the entry was checked first.
        EXPECT_EQ("keep", trov_read_file(w + "/KEEP.DAT"));
        EXPECT_EQ("keep me", trov_read_file(d / "victim"));
        EXPECT_EQ((std::vector<std::string>{"KEEP.DAT"}), names_in(w));
    }
}

} // namespace test_partlib
