// External components on disk: names, the lock file, the lock's renames
// and the work areas.
#include "extarch.h"

#include "trov_test_dir.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace test_extarch {

namespace fs = std::filesystem;

// Sets (or removes) an environment variable for one scope.
class ExtEnv {
  public:
    ExtEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old) old_ = old;
        plat_env_set(name, value);
    }
    ~ExtEnv() { plat_env_set(name_, had_ ? old_.c_str() : nullptr); }

  private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(ExtArchive, NamesAndExtensions) {
    EXPECT_EQ(External_Archive_Base("/a/b.c/Träger.XQVE"), "/a/b.c/Träger");
    EXPECT_EQ(External_Archive_Base("C:\\x.y\\noext"), "C:\\x.y\\noext");
    EXPECT_EQ(External_Archive_Name("/a/T", EXT_ARCHIVE_IN_USE), "/a/T.~QVE");
    EXPECT_EQ(External_Archive_Name("/a/T", EXT_ARCHIVE_LOCK), "/a/T.busy");
    EXPECT_EQ(External_Archive_Name("/a/T", EXT_ARCHIVE_BUILDING), "/a/T.-QVE");
    EXPECT_EQ(External_Archive_Has_Extension("/a/T.xqve", EXT_ARCHIVE_AT_REST), 1);
    EXPECT_EQ(External_Archive_Has_Extension("/a/T.~QVE", EXT_ARCHIVE_AT_REST), 0);
    EXPECT_EQ(External_Archive_Has_Extension("QVE", EXT_ARCHIVE_AT_REST), 0);
}

TEST(ExtArchive, LockFileHoldsTheSetPairsOnly) {
    TempDir t;
    const std::string base = t / "T";
    {
        ExtEnv n("NAME", "  Schreibtisch 1 "), node("TROVNET", nullptr);
        ASSERT_EQ(Write_External_Lock_File(base), 1);
        EXPECT_EQ(trov_read_file(base + ".busy"), "DESK:\n\xAESchreibtisch 1\xAF\n");
    }
    {
        ExtEnv n("NAME", "Platz 2"), node("TROVNET", "/net/knoten3 ");
        ASSERT_EQ(Write_External_Lock_File(base), 1);
        std::string desk, where;
        ASSERT_EQ(Read_External_Lock_File(base, desk, where), 1);
        EXPECT_EQ(desk, "Platz 2");
        EXPECT_EQ(where, "/net/knoten3");
    }
    // A lock file without pairs names nobody; a missing one cannot be read.
    trov_write_file(base + ".busy", "");
    std::string desk, where;
    EXPECT_EQ(Read_External_Lock_File(base, desk, where), 1);
    EXPECT_EQ(desk, "unbekannt");
    EXPECT_EQ(where, "unbekannt");
    EXPECT_EQ(Read_External_Lock_File(t / "U", desk, where), 0);
}

TEST(ExtArchive, LockRenamesNeverReplace) {
    TempDir t;
    const std::string base = t / "T";
    trov_write_file(base + ".XQVE", "neu");
    trov_write_file(base + ".~QVE", "in Arbeit");
    // A stale in-use archive is never overwritten by taking the lock.
    EXPECT_EQ(Take_External_Lock(base), -EEXIST);
    EXPECT_EQ(trov_read_file(base + ".~QVE"), "in Arbeit");
    fs::remove(base + ".~QVE");
    ASSERT_EQ(Take_External_Lock(base), 0);
    EXPECT_FALSE(fs::exists(base + ".XQVE"));
    trov_write_file(base + ".busy", "DESK:\n\xAEx\xAF\n");
    ASSERT_EQ(Give_Back_External_Lock(base), 0);
    EXPECT_EQ(trov_read_file(base + ".XQVE"), "neu");
    EXPECT_FALSE(fs::exists(base + ".busy"));
    EXPECT_FALSE(fs::exists(base + ".~QVE"));
    // Nothing to give back.
    EXPECT_NE(Give_Back_External_Lock(base), 0);
    EXPECT_EQ(trov_read_file(base + ".XQVE"), "neu");
}

TEST(ExtArchive, CommitKeepsTheOldArchiveUntilTheNewOneStands) {
    TempDir t;
    const std::string base = t / "T";
    // Update: the new archive takes the in-use name, the lock stays.
    trov_write_file(base + ".~QVE", "alt");
    trov_write_file(base + ".busy", "x");
    trov_write_file(base + ".-QVE", "zwischen");
    ASSERT_EQ(Commit_External_Archive(base, 0), 0);
    EXPECT_EQ(trov_read_file(base + ".~QVE"), "zwischen");
    EXPECT_TRUE(fs::exists(base + ".busy"));
    EXPECT_FALSE(fs::exists(base + ".-QVE"));
    // Closing while something stands at the rest name: nothing is lost.
    trov_write_file(base + ".-QVE", "final");
    trov_write_file(base + ".XQVE", "fremd");
    EXPECT_EQ(Commit_External_Archive(base, 1), -EEXIST);
    EXPECT_EQ(trov_read_file(base + ".~QVE"), "zwischen");
    EXPECT_EQ(trov_read_file(base + ".-QVE"), "final");
    EXPECT_EQ(trov_read_file(base + ".XQVE"), "fremd");
    fs::remove(base + ".XQVE");
    ASSERT_EQ(Commit_External_Archive(base, 1), 0);
    EXPECT_EQ(trov_read_file(base + ".XQVE"), "final");
    for (const char* e : {".~QVE", ".-QVE", ".busy"})
        EXPECT_FALSE(fs::exists(base + e)) << e;
}

TEST(ExtArchive, MoveLockFreesTheOldArchive) {
    TempDir t;
    trov_write_file(t / "A.~QVE", "a");
    trov_write_file(t / "A.busy", "DESK:\n\xAEich\xAF\n");
    ASSERT_EQ(Move_External_Lock(t / "A", t / "B"), 0);
    EXPECT_EQ(trov_read_file(t / "A.XQVE"), "a");
    EXPECT_FALSE(fs::exists(t / "A.busy"));
    EXPECT_EQ(trov_read_file(t / "B.busy"), "DESK:\n\xAEich\xAF\n");
}

TEST(ExtArchive, WorkAreasTakeTheFirstFreeNameAndGoWithoutFollowingLinks) {
    TempDir t;
    const std::string home = t / "home";
    fs::create_directories(home);
    std::string first = Make_External_Work_Area(home.c_str());
    EXPECT_EQ(first, home + "\\XQVE\\AAAA");
    EXPECT_TRUE(fs::is_directory(home + "/XQVE/AAAA"));
    // A file of the next name is taken too; the last letter runs fastest.
    trov_write_file(home + "/XQVE/AAAB", "");
    EXPECT_EQ(Free_External_Work_Name(home + "\\XQVE"), home + "\\XQVE\\AAAC");
    EXPECT_EQ(Make_External_Work_Area(home.c_str()), home + "\\XQVE\\AAAC");
    // Removal: a link inside is removed, its target stays.
    fs::create_directories(t / "keep");
    trov_write_file(t / "keep/wichtig", "bleibt");
    trov_write_file(home + "/XQVE/AAAA/AAAA.QVE", "q");
    fs::create_directory_symlink(t / "keep", home + "/XQVE/AAAA/AAAA.LNK");
    ASSERT_EQ(Remove_External_Work_Area(first), 1);
    EXPECT_FALSE(fs::exists(home + "/XQVE/AAAA"));
    EXPECT_EQ(trov_read_file(t / "keep/wichtig"), "bleibt");
    // A work area that is itself a link is only unlinked.
    fs::create_directory_symlink(t / "keep", home + "/XQVE/AAAD");
    ASSERT_EQ(Remove_External_Work_Area(home + "\\XQVE\\AAAD"), 1);
    EXPECT_TRUE(fs::exists(t / "keep/wichtig"));
    // Without HOME, or with a root that is a file, there is none.
    EXPECT_EQ(Make_External_Work_Area(nullptr), "");
    const std::string other = t / "other";
    fs::create_directories(other);
    trov_write_file(other + "/XQVE", "");
    EXPECT_EQ(Make_External_Work_Area(other.c_str()), "");
}

} // namespace test_extarch
