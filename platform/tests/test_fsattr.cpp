// Windows file semantics on Linux: DOS patterns, read-only as missing write
// bits, attributes in extended attributes, copies that keep what Windows
// keeps, deletes that respect read-only, local time by the 2t - L rule.
#include "plat/fsattr.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {


} // namespace

// The table pins the DOS rules that differ from shell globbing: *.* also takes names without a
// dot, abc.* takes ABC with nothing after it, and *. takes names without an extension. The ? must
// stand for a character, so A?C.* refuses ac.d.
TEST(PlatFsAttr, DosPatterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "abc", true},          {"*.*", "a.b.c", true},      {"*.*", ".hidden", true},
        {"*", "x.y", true},            {"*.TXT", "readme.txt", true}, {"*.txt", "README.TXTX", false},
        {"A?C.*", "abc.d", true},      {"A?C.*", "ac.d", false},    {"abc.*", "ABC", true},
        {"*.", "noext", true},         {"*.", "with.ext", false},   {"K7-*.*", "k7-a.dat", true},
        {"K7-*.*", "K8-A.DAT", false}, {"\x8e*", "\x84rger", true}, // CP850 Ä matches ä
        {"*a*b", "xaxxb", true},       {"*a*b", "xaxxbc", false},   {"", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, plat_dos_pattern_match(c.pattern, c.name)) << c.pattern << " " << c.name;
}

// f stays read-only from the first change until it is cleared near the end, and the copy g takes
// that state over; the refusals in between depend on it.
TEST(PlatFsAttr, ReadOnlyRemoveAndCopy) {
    TempDir d("plat-fsattr");
    std::string f = d / "f", g = d / "g";
    trov_write_file(f, "abc");
    ::chmod(f.c_str(), 0664);
    ASSERT_EQ(0, plat_fs_change_attrib(f.c_str(), PLAT_ATTR_READONLY, 0));
    struct stat st;
    ::stat(f.c_str(), &st);
    // The mode was set to 0664 whatever the umask is; taking away the write bits leaves 0444.
    EXPECT_EQ(0444, int(st.st_mode & 0777));
    unsigned a = 0;
    ASSERT_EQ(0, plat_fs_get_attrib(f.c_str(), &a));
    EXPECT_EQ(PLAT_ATTR_READONLY, a & PLAT_ATTR_READONLY);
    // Read-only refuses deletion without force, whoever runs the test.
    EXPECT_EQ(-EACCES, plat_fs_remove(f.c_str(), false));
    // The copy keeps permission bits and last-write time; never replaces
    // with fail_if_exists, replaces a writable target otherwise.
    struct timespec ts[2] = {{1400000000, 0}, {1400000000, 500000000}};
    ::utimensat(AT_FDCWD, f.c_str(), ts, 0);
    ASSERT_EQ(0, plat_fs_copy_keep(f.c_str(), g.c_str(), true));
    ::stat(g.c_str(), &st);
    EXPECT_EQ(0444, int(st.st_mode & 0777));
    EXPECT_EQ(1400000000, st.st_mtim.tv_sec);
    // The half second is compared too, so a copy that kept whole seconds alone would fail.
    EXPECT_EQ(500000000, st.st_mtim.tv_nsec);
    EXPECT_EQ(-EEXIST, plat_fs_copy_keep(f.c_str(), g.c_str(), true));
    // Without fail_if_exists the target is still refused, because g took over 0444 and is
    // read-only itself.
    EXPECT_EQ(-EACCES, plat_fs_copy_keep(f.c_str(), g.c_str(), false));
    std::string h = d / "h";
    trov_write_file(h, "old");
    ASSERT_EQ(0, plat_fs_copy_keep(f.c_str(), h.c_str(), false));
    EXPECT_EQ("abc", trov_read_file(h));
    // The three entries are f, g and h; a fourth would be something a copy left behind.
    EXPECT_EQ(3, int(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()))) << "no leftovers";
    // Clearing read-only gives the owner write access back.
    ASSERT_EQ(0, plat_fs_change_attrib(f.c_str(), 0, PLAT_ATTR_READONLY));
    ::stat(f.c_str(), &st);
    // The owner alone gets the write bit back: 0444 becomes 0644, not the 0664 from the start.
    EXPECT_EQ(0644, int(st.st_mode & 0777));
    EXPECT_EQ(0, plat_fs_remove(f.c_str(), false));
    // g is still 0444, so removing it takes force.
    EXPECT_EQ(0, plat_fs_remove(g.c_str(), true));
    fs::create_directory(d / "dir");
    EXPECT_EQ(-EISDIR, plat_fs_remove((d / "dir").c_str(), true));
}

TEST(PlatFsAttr, ExtendedAttributesAndCreationTime) {
    TempDir d("plat-fsattr");
    std::string f = d / "file", dot = d / ".dot";
    trov_write_file(f, "x");
    trov_write_file(dot, "y");
    unsigned a = 0;
    // This check stands before the skip because the hidden bit follows from the name and needs no
    // extended attributes.
    ASSERT_EQ(0, plat_fs_get_attrib(dot.c_str(), &a));
    EXPECT_EQ(PLAT_ATTR_HIDDEN, a & PLAT_ATTR_HIDDEN) << "a leading dot is hidden everywhere";
    if (!plat_fs_has_user_xattr(f.c_str())) GTEST_SKIP() << "file system keeps no user extended attributes";
    ASSERT_EQ(0, plat_fs_change_attrib(f.c_str(), PLAT_ATTR_SYSTEM | PLAT_ATTR_ARCHIVE | PLAT_ATTR_READONLY, 0));
    ASSERT_EQ(0, plat_fs_get_attrib(f.c_str(), &a));
    // Compared whole, not masked, so a bit nobody set would fail as well.
    EXPECT_EQ(PLAT_ATTR_SYSTEM | PLAT_ATTR_ARCHIVE | PLAT_ATTR_READONLY, a);
    // Attributes of a read-only file still change.
    ASSERT_EQ(0, plat_fs_change_attrib(f.c_str(), PLAT_ATTR_HIDDEN, PLAT_ATTR_SYSTEM));
    ASSERT_EQ(0, plat_fs_get_attrib(f.c_str(), &a));
    EXPECT_EQ(PLAT_ATTR_HIDDEN | PLAT_ATTR_ARCHIVE | PLAT_ATTR_READONLY, a);
    // Creation time: birth time (or mtime) until one is set; then that one.
    PLAT_FILE_TIMES t;
    ASSERT_EQ(0, plat_fs_get_times(f.c_str(), &t));
    // Times count in units of 100 ns, so 10000000 lets the creation time lie up to one second
    // after the last write.
    EXPECT_LE(t.creation, t.write + 10000000);
    // The nanoseconds end in 00 because a finer part would be lost in units of 100 ns.
    int64_t c = plat_filetime_from_unix(1300000000, 987654300);
    ASSERT_EQ(0, plat_fs_set_times(f.c_str(), &c, nullptr, nullptr));
    ASSERT_EQ(0, plat_fs_get_times(f.c_str(), &t));
    EXPECT_EQ(c, t.creation);
}

TEST(PlatFsAttr, SearchListsDotsAndMatchesWithoutCase) {
    TempDir d("plat-fsattr");
    trov_write_file(d / "Alpha.TXT", "1");
    trov_write_file(d / "beta", "22");
    fs::create_directory(d / "Sub");
    std::vector<std::string> names;
    PLAT_FIND_ENTRY e;
    PLAT_FIND* f = plat_fs_find_first((d.path() + "\\*.*").c_str(), &e);
    ASSERT_NE(nullptr, f);
    // The first call has already filled e, hence the do-while. Name, a slash for folders and the
    // size become one string: beta with its two bytes gives beta2, Sub gives Sub/0.
    do names.push_back(e.name + (e.attrib & PLAT_ATTR_DIRECTORY ? "/" : "") + std::to_string(e.size));
    while (plat_fs_find_next(f, &e));
    plat_fs_find_close(f);
    // The order counts too: the dots first, then the names by byte value, which puts Sub before
    // beta.
    EXPECT_EQ((std::vector<std::string>{"./0", "../0", "Alpha.TXT1", "Sub/0", "beta2"}), names);
    // No match gives null, as a missing folder does below, and leaves no search to close.
    EXPECT_EQ(nullptr, plat_fs_find_first((d.path() + "/*.none").c_str(), &e));
    EXPECT_EQ(nullptr, plat_fs_find_first((d.path() + "/missing/*.*").c_str(), &e));
    f = plat_fs_find_first((d.path() + "/ALPHA.txt").c_str(), &e);
    ASSERT_NE(nullptr, f);
    // The entry carries the spelling on disk, not the one asked for.
    EXPECT_EQ("Alpha.TXT", e.name);
    plat_fs_find_close(f);
}

TEST(PlatFsAttr, FileTimesAndUnixTimes) {
    // The fraction counts forward even before 1970: -1 with 500000000 is half a second before the
    // epoch and gives 116444735995000000. The nsec values are multiples of 100, so the way there
    // and back loses nothing.
    struct Case {
        int64_t sec;
        long nsec;
    } cases[] = {{0, 0}, {1700000000, 123456700}, {-86400, 0}, {-1, 500000000}};
    for (const Case& c : cases) {
        int64_t t = plat_filetime_from_unix(c.sec, c.nsec);
        int64_t s;
        long ns;
        plat_filetime_to_unix(t, &s, &ns);
        EXPECT_EQ(c.sec, s);
        EXPECT_EQ(c.nsec, ns);
    }
    // The round trip would pass with a wrong distance between the two epochs; this pins the
    // distance itself.
    EXPECT_EQ(116444736000000000LL, plat_filetime_from_unix(0, 0));
}
