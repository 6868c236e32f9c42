// File services: attribute words, time conversions (also across a summer
// time change), searches by number and in DOS manner, attributes and times
// of paths, copying and deleting.
#include "qvedos.h"
#include "qvesysinfo.h"
#include "test_vlenio_util.h"

#include <gtest/gtest.h>

#include <plat/env.h>
#include <plat/fsattr.h>

#include <set>
#include <sys/stat.h>

namespace test_qvefile {

using namespace k2test;
namespace fs = std::filesystem;

namespace {

// Splits the tick count into its two 32-bit halves. For example, 1 << 40 gives low 0 and high 256.
QVE_FILE_TIME ft(int64_t t) {
    return {uint32_t(uint64_t(t)), uint32_t(uint64_t(t) >> 32)};
}
// The way back from ft(). The high half is widened before the shift, since shifting a 32-bit value
// by 32 is undefined.
int64_t ticks(const QVE_FILE_TIME& t) {
    return int64_t((uint64_t(t.high) << 32) | t.low);
}

// Gathers the names of a whole DOS search. A set is used because the order of a folder is not
// fixed. A search that fails and one that finds nothing both give the empty set.
std::set<std::string> dos_names(const std::string& pattern, uint16_t mask) {
    std::set<std::string> out;
    DOS_FIND_BUFFER b;
    if (DOSFindFirst(pattern.c_str(), mask, &b) != 0) return out;
    // DOSFindFirst has already put the first hit into the buffer, so the name is taken before the
    // next one is asked for. 0 means found.
    do out.insert(b.name);
    while (DOSFindNext(&b) == 0);
    EXPECT_EQ(0, DOSFindClose(&b));
    return out;
}

// Changes TZ for one scope and puts it back in the destructor, which also runs when an ASSERT
// leaves the test early. The variable belongs to the whole process, so later tests would otherwise
// compute in this zone.
struct ZoneGuard {
    // Must stay declared before `had`: members are initialised in order of declaration, and the
    // initialiser of `had` writes the old value into this string.
    std::string old;
    bool had;
    explicit ZoneGuard(const char* tz) : had(plat_env_get("TZ", old)) { plat_env_set("TZ", tz); }
    ~ZoneGuard() { plat_env_set("TZ", had ? old.c_str() : nullptr); }
};

} // namespace

TEST(QveFileWords, AttributeConversionsAndTimeCompare) {
    // The low bits are shared, but folder and file move to bits 28 and 29. So 0x37 loses its 0x10
    // and becomes 0x10000027, while 0x23, not a folder, gains bit 29 and becomes 0x20000023.
    struct Dos {
        uint16_t dos;
        QVE_FILE_ATTRIBUTES attr;
    } dos[] = {{0x00, 0x20000000}, {0x10, 0x10000000}, {0x23, 0x20000023}, {0x37, 0x10000027}};
    for (const Dos& c : dos) {
        QVE_FILE_ATTRIBUTES a = 0;
        EXPECT_EQ(0, QVEDosAttributesToFileAttributes(&c.dos, &a));
        EXPECT_EQ(c.attr, a) << c.dos;
        // Starts with all bits set, so a conversion that only adds bits or writes nothing would
        // show.
        uint16_t back = 0xFFFF;
        QVEFileAttributesToDosAttributes(&c.attr, &back);
        EXPECT_EQ(c.dos, back);
    }
    // The file bit has no DOS counterpart and gives 0. A folder with the archive bit gives 0x10 |
    // 0x20 = 0x30.
    QVE_FILE_ATTRIBUTES file_only = QVE_FILE_ATTRIBUTE_FILE, dir_archive = 0x10000020;
    uint16_t w = 1;
    QVEFileAttributesToDosAttributes(&file_only, &w);
    EXPECT_EQ(0, w);
    QVEFileAttributesToDosAttributes(&dir_archive, &w);
    EXPECT_EQ(0x30, w);

    // `a` has the larger low half (100 against 0) and `b` the larger high half (256 against 0), so
    // comparing the low halves first would give the wrong order.
    QVE_FILE_TIME a = ft(100), b = ft(int64_t(1) << 40);
    // A null pointer counts as earlier than any time, and two of them as equal.
    EXPECT_EQ(0, QVECompareFileTime(nullptr, nullptr));
    EXPECT_EQ(-1, QVECompareFileTime(nullptr, &a));
    EXPECT_EQ(1, QVECompareFileTime(&a, nullptr));
    EXPECT_EQ(-1, QVECompareFileTime(&a, &b));
    EXPECT_EQ(1, QVECompareFileTime(&b, &a));
    EXPECT_EQ(0, QVECompareFileTime(&b, &b));

    // DOS words and calendar fields of a value as it stands.
    QVE_FILE_TIME t = ft(plat_filetime_from_unix(1700000000, 0)); // 2023-11-14 22:13:20 UTC
    QVE_DOS_DATE_TIME dt;
    ASSERT_EQ(1, QVEFileTimeToDosDateAndTime(&t, &dt));
    EXPECT_EQ(((2023 - 1980) << 9) | (11 << 5) | 14, dt.date);
    // DOS keeps seconds halved, so 20 is stored as 10. As 20 is even nothing is lost, and the way
    // back below can be compared exactly.
    EXPECT_EQ((22 << 11) | (13 << 5) | 10, dt.time);
    QVE_FILE_TIME back;
    ASSERT_EQ(1, QVEDosDateAndTimeToFileTime(&dt, &back));
    EXPECT_EQ(ticks(t), ticks(back));
    // A date in 2023 with month 13, which the four-bit month field can hold but the calendar
    // cannot.
    QVE_DOS_DATE_TIME bad = {uint16_t((43 << 9) | (13 << 5) | 1), 0};
    EXPECT_EQ(0, QVEDosDateAndTimeToFileTime(&bad, &back));
    QVE_FILE_TIME old = ft(plat_filetime_from_unix(0, 0));
    EXPECT_EQ(0, QVEFileTimeToDosDateAndTime(&old, &dt)) << "1970 has no DOS date";
    QVE_SYSTEM_TIME st;
    ASSERT_EQ(1, QVEFileTimeToSystemDateAndTime_UTC(&t, &st));
    EXPECT_EQ(2023, st.year);
    // Days count from Sunday as 0, so 2 is Tuesday.
    EXPECT_EQ(2, st.dayOfWeek);
    EXPECT_EQ(22, st.hour);
}

TEST(QveFileTimes, LocalTimeAcrossSummerTimeChange) {
    ZoneGuard zone("Europe/Berlin");
    // UTC instants around 2024-03-31 01:00 UTC (clocks go 02:00 -> 03:00).
    struct Case {
        int64_t utc;
        int64_t local; // UTC -> local
    } cases[] = {
        {1711843200 /* 00:00Z */, 1711843200 + 3600},
        {1711846799 /* 00:59:59Z */, 1711846799 + 3600},
        {1711846800 /* 01:00Z */, 1711846800 + 7200},
        {1729990800 /* 2024-10-27 01:00Z, back to winter */, 1729990800 + 3600},
        {1729987200 /* 00:00Z, still summer */, 1729987200 + 7200},
    };
    for (const Case& c : cases) {
        int64_t l = 0;
        // The offset must be the one in force at the instant converted, not today's: 1711846799
        // gets 3600 seconds, and one second later it is 7200.
        ASSERT_TRUE(plat_filetime_to_local(plat_filetime_from_unix(c.utc, 0), &l));
        EXPECT_EQ(plat_filetime_from_unix(c.local, 0), l) << c.utc;
    }
    // Local to UTC by 2t - L: ordinary times come back exactly; in the
    // skipped hour the offset at t read as UTC applies.
    struct Back {
        // With L the local time of t read as UTC, 2t - L takes from t the offset valid at t. For
        // 1711846800 that instant is already summer, so 7200 is taken off although the clock in
        // Berlin still showed winter time. For 1711800000 it is 3600.
        int64_t local, utc;
    } back[] = {
        {1711800000, 1711800000 - 3600},                 // winter
        {1711846800 /* 01:00 local, winter */, 1711846800 - 7200}, // read as UTC it is summer already
        {1711850400 + 7200, 1711850400},                 // 04:00 local, summer
        {1711846800 + 3600 /* 02:00 local, skipped */, 1711846800 + 3600 - 7200},
    };
    for (const Back& c : back) {
        QVE_FILE_TIME local = ft(plat_filetime_from_unix(c.local, 0));
        QVE_SYSTEM_TIME st;
        // Takes local time and gives the calendar fields in UTC, whereas the _UTC call below
        // splits its value as it stands. Equal fields therefore mean that the conversion reached
        // the expected instant.
        ASSERT_EQ(1, QVEFileTimeToSystemDateAndTime(&local, &st));
        QVE_FILE_TIME u = ft(plat_filetime_from_unix(c.utc, 0));
        QVE_SYSTEM_TIME want;
        ASSERT_EQ(1, QVEFileTimeToSystemDateAndTime_UTC(&u, &want));
        EXPECT_EQ(want.hour, st.hour) << c.local;
        EXPECT_EQ(want.day, st.day);
    }
    // A file's times: set in local time, read back in local time and UTC.
    TempDir d;
    std::string f = d / "t.txt";
    trov_write_file(f, "x");
    QVE_FILE_TIME w = ft(plat_filetime_from_unix(1711850400 + 7200, 0)), c0, a0, w0;
    // Read before the write time is changed, as these are the values the later checks hold
    // against. A null pointer leaves out a time that is not wanted.
    ASSERT_EQ(1, QVEGetFileTime(f.c_str(), &c0, &a0, nullptr));
    // A null pointer here means that this time stays as it is.
    ASSERT_EQ(1, QVESetFileTime(f.c_str(), nullptr, nullptr, &w));
    QVE_FILE_TIME c1, a1, w1, wu;
    ASSERT_EQ(1, QVEGetFileTime(f.c_str(), &c1, &a1, &w1));
    EXPECT_EQ(ticks(w), ticks(w1));
    EXPECT_EQ(ticks(c0), ticks(c1)) << "creation kept";
    EXPECT_EQ(ticks(a0), ticks(a1)) << "last access kept";
    ASSERT_EQ(1, QVEGetFileTime_UTC(f.c_str(), nullptr, nullptr, &wu));
    EXPECT_EQ(plat_filetime_from_unix(1711850400, 0), ticks(wu));
    struct stat sb;
    ::stat(f.c_str(), &sb);
    EXPECT_EQ(1711850400, sb.st_mtime);
    (void)w0;
}

TEST(QveFileSearch, MasksSlotsAndDosBuffers) {
    TempDir d;
    fs::create_directories(d / "sub");
    fs::create_directories(d / ".hiddendir");
    trov_write_file(d / "a.txt", "1");
    trov_write_file(d / "B.DAT", "22");
    trov_write_file(d / "noext", "333");
    trov_write_file(d / ".hidden", "4444");
    std::string all = d.path() + "/*.*";
    struct Case {
        // Hidden files are not held back: .hidden is found even with mask 0. The folder `sub`
        // needs 0x10, while .hiddendir also appears with 0x02 alone. The entries "." and ".." are
        // in none of the lists.
        uint16_t mask;
        std::set<std::string> names;
    } cases[] = {
        {0x00, {"a.txt", "B.DAT", "noext", ".hidden"}},
        {0x10, {"a.txt", "B.DAT", "noext", ".hidden", "sub", ".hiddendir"}},
        {0x02, {"a.txt", "B.DAT", "noext", ".hidden", ".hiddendir"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.names, dos_names(all, c.mask)) << c.mask;
    // Matching ignores case. In DOS manner "*.*" also takes in names without a dot, and "*." finds
    // only those, so .hidden is not among them.
    EXPECT_EQ((std::set<std::string>{"a.txt"}), dos_names(d.path() + "/A.*", 0));
    EXPECT_EQ((std::set<std::string>{"noext"}), dos_names(d.path() + "/*.", 0));
    EXPECT_EQ((std::set<std::string>{"B.DAT"}), dos_names(d.path() + "/?.dat", 0));

    DOS_FIND_BUFFER b;
    // A stale number put in on purpose: a failed search must reset it to 0, so that a later close
    // cannot hit someone else's search.
    b.searchNo = 77;
    EXPECT_EQ(1, DOSFindFirst((d.path() + "/*.none").c_str(), 0, &b));
    EXPECT_EQ(0, b.searchNo);
    EXPECT_EQ(1, DOSFindClose(&b));
    EXPECT_EQ(1, DOSFindFirst(all.c_str(), 0, nullptr));

    ASSERT_EQ(0, DOSFindFirst((d.path() + "/B.DAT").c_str(), 0, &b));
    EXPECT_EQ(2u, b.size);
    EXPECT_EQ(0x00, b.attrib & 0x10);
    QVE_FILE_TIME w;
    // The DOS buffer carries the number of the search beneath it, so the numbered calls work on it
    // too. This has to come before DOSFindClose, which gives the number up.
    ASSERT_EQ(1, QVEFindFileTime(b.searchNo, nullptr, nullptr, &w));
    QVE_DOS_DATE_TIME dt;
    ASSERT_EQ(1, QVEFileTimeToDosDateAndTime(&w, &dt));
    EXPECT_EQ(dt.date, b.date);
    EXPECT_EQ(dt.time, b.time);
    DOSFindClose(&b);

    // A folder holding only files has no directory to find.
    TempDir flat;
    trov_write_file(flat / "x", "");
    EXPECT_EQ(0, QVEFindFirstDirectory((flat.path() + "/*.*").c_str()));

    // Slots: the table grows by ten; a closed number is reused; names stay
    // valid while the table grows.
    std::vector<int> nos;
    DOS_FIND_BUFFER first;
    ASSERT_EQ(0, DOSFindFirst((d.path() + "/a.txt").c_str(), 0, &first));
    nos.push_back(first.searchNo);
    // Together with `first` this makes eleven searches open at once, one more than a single step
    // of ten.
    for (int i = 0; i < 10; ++i) nos.push_back(QVEFindFirstFile(all.c_str()));
    for (int n : nos) EXPECT_GT(n, 0);
    EXPECT_EQ(std::set<int>(nos.begin(), nos.end()).size(), nos.size());
    EXPECT_STREQ("a.txt", first.name);
    int third = nos[2];
    EXPECT_EQ(1, QVEFindClose(third));
    EXPECT_EQ(0, QVEFindClose(third)) << "already free";
    // Because the same number comes back, `nos` is again a full list of the open searches, and the
    // loop below closes every one.
    EXPECT_EQ(third, QVEFindFirstFile(all.c_str()));
    for (int n : nos) QVEFindClose(n);
    DOS_FIND_BUFFER out;
    // A number that was never handed out gives 0 and an empty name instead of leaving the buffer
    // as it was.
    EXPECT_EQ(0, QVEFindFileDOSBuffer(9999, &out));
    EXPECT_STREQ("", out.name);
    EXPECT_EQ(0, QVEFindNext(9999));
    EXPECT_EQ(0u, QVEFindFileAttrib(0));
}

TEST(QveFilePaths, AttributesCopyAndRemove) {
    TempDir d;
    std::string f = d / "f.txt", g = d / "g.txt", ro = d / "ro.txt";
    trov_write_file(f, "data");
    // Starts as 1 to show that a missing file sets the word to 0.
    QVE_FILE_ATTRIBUTES a = 1;
    EXPECT_EQ(0, QVEGetFileAttributes((d / "missing").c_str(), &a));
    EXPECT_EQ(0u, a);
    ASSERT_EQ(1, QVEGetFileAttributes(d.path().c_str(), &a));
    EXPECT_EQ(QVE_FILE_ATTRIBUTE_DIRECTORY, a & QVE_FILE_ATTRIBUTE_DIRECTORY);
    // Bit 29 and bit 0: only read-only changes.
    ASSERT_EQ(1, QVESetFileAttributes(f.c_str(), QVE_FILE_ATTRIBUTE_FILE | QVE_FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(1, QVEGetFileAttributes(f.c_str(), &a));
    EXPECT_EQ(QVE_FILE_ATTRIBUTE_FILE | QVE_FILE_ATTRIBUTE_READONLY, a);
    struct stat st;
    ::stat(f.c_str(), &st);
    // Read-only takes the write bit from owner, group and others alike. Clearing it is only
    // required to give back the owner's, so the later check looks at 0200 alone.
    EXPECT_EQ(0, int(st.st_mode & 0222));
    ASSERT_EQ(1, QVEClearFileAttributes(f.c_str(), QVE_FILE_ATTRIBUTE_READONLY));
    ::stat(f.c_str(), &st);
    EXPECT_EQ(0200, int(st.st_mode & 0200));
    EXPECT_EQ(0, QVESetFileAttributes((d / "missing").c_str(), 1));

    // A read-only source passes its times on, and its read-only bit.
    trov_write_file(ro, "read only");
    QVE_FILE_TIME old = ft(plat_filetime_from_unix(1500000000, 0));
    ASSERT_EQ(1, QVESetFileTime_UTC(ro.c_str(), &old, &old, &old));
    ASSERT_EQ(1, QVESetFileAttributes(ro.c_str(), QVE_FILE_ATTRIBUTE_READONLY));
    trov_write_file(g, "target");
    // `g` takes over both the times and the read-only bit.
    EXPECT_EQ(1, QVECopyFileAttributesAndTime(ro.c_str(), g.c_str()));
    QVE_FILE_TIME w;
    ASSERT_EQ(1, QVEGetFileTime_UTC(g.c_str(), nullptr, nullptr, &w));
    EXPECT_EQ(ticks(old), ticks(w));
    ASSERT_EQ(1, QVEGetFileAttributes(g.c_str(), &a));
    EXPECT_TRUE(a & QVE_FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(0, QVECopyFileAttributesAndTime((d / "missing").c_str(), g.c_str()));

    // Copy: fail-if-exists, permission bits and last-write time kept.
    std::string c = d / "copy.txt";
    ASSERT_EQ(1, QVECopyFile(ro.c_str(), c.c_str(), 1));
    EXPECT_EQ("read only", trov_read_file(c));
    ASSERT_EQ(1, QVEGetFileTime_UTC(c.c_str(), nullptr, nullptr, &w));
    EXPECT_EQ(ticks(old), ticks(w));
    EXPECT_EQ(0, QVECopyFile(f.c_str(), c.c_str(), 1)) << "exists";
    // `c` inherited the read-only bit when it was copied from `ro`. That bit protects it even when
    // overwriting is allowed, and neither refused copy may have touched its contents.
    EXPECT_EQ(0, QVECopyFile(f.c_str(), c.c_str(), 0)) << "read-only target";
    EXPECT_EQ("read only", trov_read_file(c));
    std::string c2 = d / "copy2.txt";
    trov_write_file(c2, "old contents");
    // The old text is longer than the new one, so a copy that failed to cut the file would leave
    // its tail behind.
    EXPECT_EQ(1, QVECopyFile(f.c_str(), c2.c_str(), 0));
    EXPECT_EQ("data", trov_read_file(c2));

    // Remove: a read-only file only with force; never a folder.
    EXPECT_EQ(0, QVERemoveFile(ro.c_str(), 0));
    EXPECT_TRUE(fs::exists(ro));
    EXPECT_EQ(1, QVERemoveFile(ro.c_str(), 1));
    EXPECT_FALSE(fs::exists(ro));
    fs::create_directories(d / "dir");
    // Force lifts the read-only bar but does not extend to folders.
    EXPECT_EQ(0, QVERemoveFile((d / "dir").c_str(), 1));
    EXPECT_TRUE(fs::is_directory(d / "dir"));
    EXPECT_EQ(0, QVERemoveFile((d / "missing").c_str(), 1));
}

TEST(QveFilePaths, HiddenSystemArchiveInExtendedAttributes) {
    TempDir d;
    std::string f = d / "x.txt";
    trov_write_file(f, "x");
    // These three bits have no place in the Unix mode, so without extended attributes there is
    // nothing to test.
    if (!plat_fs_has_user_xattr(f.c_str())) GTEST_SKIP() << "file system keeps no user extended attributes";
    constexpr QVE_FILE_ATTRIBUTES hsa =
        QVE_FILE_ATTRIBUTE_HIDDEN | QVE_FILE_ATTRIBUTE_SYSTEM | QVE_FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_EQ(1, QVESetFileAttributes(f.c_str(), hsa));
    QVE_FILE_ATTRIBUTES a;
    ASSERT_EQ(1, QVEGetFileAttributes(f.c_str(), &a));
    EXPECT_EQ(QVE_FILE_ATTRIBUTE_FILE | hsa, a);
    DOS_FIND_BUFFER b;
    ASSERT_EQ(0, DOSFindFirst((d.path() + "/*.*").c_str(), 0, &b));
    // 0x02 | 0x04 | 0x20: the file bit is dropped in the DOS word. The search had mask 0, so
    // hidden and system files are found without asking for them.
    EXPECT_EQ(0x26, b.attrib);
    DOSFindClose(&b);
    // Copies keep them; clearing takes away only what is named.
    std::string c = d / "c.txt";
    ASSERT_EQ(1, QVECopyFile(f.c_str(), c.c_str(), 1));
    ASSERT_EQ(1, QVEClearFileAttributes(c.c_str(), QVE_FILE_ATTRIBUTE_SYSTEM));
    ASSERT_EQ(1, QVEGetFileAttributes(c.c_str(), &a));
    EXPECT_EQ(QVE_FILE_ATTRIBUTE_FILE | QVE_FILE_ATTRIBUTE_HIDDEN | QVE_FILE_ATTRIBUTE_ARCHIVE, a);
    // A creation time set is the one read back.
    QVE_FILE_TIME ct = ft(plat_filetime_from_unix(1400000000, 123400)), back;
    ASSERT_EQ(1, QVESetFileTime_UTC(c.c_str(), &ct, nullptr, nullptr));
    ASSERT_EQ(1, QVEGetFileTime_UTC(c.c_str(), &back, nullptr, nullptr));
    EXPECT_EQ(ticks(ct), ticks(back));
}

TEST(QveSysInfo, NamesKindsAndCriticalErrors) {
    // The platform decides between equal versions: 4.0 is Windows NT with platform 2 and unknown
    // with 0. For 10.0 the product text supplies the name, less a leading "Microsoft ". A service
    // pack is added in brackets. An unlisted minor version keeps its kind, as 5.9 still gives 4,
    // and with `available` 0 the rest is ignored.
    struct Case {
        int available, major, minor, platform;
        const char* product;
        const char* sp;
        int32_t kind;
        const char* name;
    } cases[] = {
        {1, 10, 0, 2, "Microsoft Windows 10 Pro", nullptr, 8, "Windows 10 Pro"},
        {1, 10, 0, 2, "Debian GNU/Linux 12 (bookworm)", nullptr, 8, "Debian GNU/Linux 12 (bookworm)"},
        {1, 10, 0, 2, "", nullptr, 0x1000000, "Nachfolger Windows 8"},
        {1, 6, 1, 2, nullptr, "Service Pack 1", 8, "Windows 7 (Service Pack 1)"},
        {1, 6, 7, 2, nullptr, nullptr, 8, "Windows Vista"},
        {1, 5, 1, 2, nullptr, nullptr, 4, "Windows XP"},
        {1, 5, 9, 2, nullptr, nullptr, 4, "????"},
        {1, 4, 10, 1, nullptr, nullptr, 2, "Windows 98"},
        {1, 4, 0, 2, nullptr, nullptr, 4, "Windows NT"},
        {1, 4, 0, 0, nullptr, nullptr, 1, "????"},
        {0, 10, 0, 2, "x", nullptr, 0x10000000, "????"},
    };
    for (const Case& c : cases) {
        char name[228];
        EXPECT_EQ(c.kind, QVEOSInfoFromVersion(c.available, c.major, c.minor, c.platform, c.product, c.sp, name))
            << c.name;
        EXPECT_STREQ(c.name, name);
    }
    QVE_OS_INFO a, b;
    EXPECT_EQ(0, QVEOSInfo(nullptr));
    ASSERT_EQ(1, QVEOSInfo(&a));
    ASSERT_EQ(1, QVEOSInfo(&b));
    EXPECT_EQ(a.name, b.name) << "kept for the process";
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_GT(Available_Extended_Memory(), 0u);
    // The answer depends on the calls before it: the same call gives 0 and then 1. Another clear
    // placed ahead of this line would change the expected 0.
    EXPECT_EQ(0, clearDOSCritErr());
    EXPECT_EQ(1, clearDOSCritErr());
    EXPECT_EQ(nullptr, getDOSCritErr());
    EXPECT_EQ(1, initDOSCritErr());
}

} // namespace test_qvefile
