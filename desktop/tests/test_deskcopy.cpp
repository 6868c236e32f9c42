// Copying component files (target names, the CAD folder, kept time stamps,
// a write cut off by a file size limit) and removing directory trees
// (links not followed, roots refused, read-only files).
#include "desk_test_util.h"

#include "catwalk.h"
#include "deskcopy.h"
#include "deskdata.h"
#include "deskstate.h"
#include "dirtree.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

namespace deskcopy_test {

namespace fs = std::filesystem;

class ComponentCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        src_ = dir_ / "SRC";
        dst_ = dir_ / "DST";
        fs::create_directories(src_);
        fs::create_directories(dst_);
        fs::create_directories(dir_ / "HOME/CAD");
        QVESetEnv("HOME", (dir_ / "HOME").c_str(), 1);
        Copy_Error_Flag = 0;
        Copy_Progress = COPY_PROGRESS{0, 0, 0, -1};
        DESK = DESK_STATE{};
    }
    void TearDown() override {
        Copy_Error_Flag = 0;
        Copy_Target_Prefix[0] = 0;
        DESK = DESK_STATE{};
    }
    TempDir dir_{"deskcopy"};
    std::string src_, dst_;
};

TEST_F(ComponentCopy, TargetNames) {
    write_file(src_ + "/AAAB.DAT", "daten");
    write_file(src_ + "/AAAB_X.ERG", "ergebnis");
    std::snprintf(Copy_Target_Prefix, sizeof Copy_Target_Prefix, "%s\\AAAD", dst_.c_str());
    EXPECT_EQ(Copy_Component_File((src_ + "\\AAAB.DAT").c_str(), 0), 1);
    EXPECT_EQ(Copy_Component_File((src_ + "/AAAB_X.ERG").c_str(), 0), 1);
    EXPECT_EQ(read_file(dst_ + "/AAAD.DAT"), "daten");
    EXPECT_EQ(read_file(dst_ + "/AAAD_X.ERG"), "ergebnis");
    // With the CAD flag the id counter names the file in HOME\CAD.
    DESK.max_oid = 57;
    EXPECT_EQ(Copy_Component_File((src_ + "\\AAAB.DAT").c_str(), 1), 1);
    EXPECT_EQ(read_file(dir_ / "HOME/CAD/57.DAT"), "daten");
    // A missing source copies nothing and is no write failure.
    EXPECT_EQ(Copy_Component_File((src_ + "\\AAAB.XXX").c_str(), 0), 0);
    EXPECT_EQ(Copy_Error_Flag, 0);
}

// An older source keeps its date and time in the copy; the progress
// counter counts every byte.
TEST_F(ComponentCopy, TimeAndProgress) {
    std::string big(3 * 1024 * 1024 + 17, 'x');
    for (size_t i = 0; i < big.size(); i += 4099) big[i] = char('a' + i % 26);
    write_file(src_ + "/AAAB.DAT", big);
    struct tm t{};
    t.tm_year = 2019 - 1900, t.tm_mon = 4, t.tm_mday = 3, t.tm_hour = 10, t.tm_min = 20, t.tm_sec = 30;
    t.tm_isdst = -1;
    const time_t old = mktime(&t);
    struct timespec ts[2] = {{old, 0}, {old, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (src_ + "/AAAB.DAT").c_str(), ts, 0), 0);
    std::snprintf(Copy_Target_Prefix, sizeof Copy_Target_Prefix, "%s\\AAAD", dst_.c_str());
    Copy_Progress = COPY_PROGRESS{1, 0, int64_t(big.size()), -1};
    EXPECT_EQ(Copy_Component_File((src_ + "\\AAAB.DAT").c_str(), 0), 1);
    EXPECT_EQ(read_file(dst_ + "/AAAD.DAT"), big);
    EXPECT_EQ(Copy_Progress.done, int64_t(big.size()));
    struct stat st;
    ASSERT_EQ(stat((dst_ + "/AAAD.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, old);
}

// A write cut off by the file size limit removes the target and sets the
// error flag; the guarded copy then skips the following files. Run in a
// child process, whose limit ends with it.
TEST_F(ComponentCopy, WriteCutOff) {
    write_file(src_ + "/AAAB.DAT", std::string(200000, 'd'));
    write_file(src_ + "/AAAB.ERG", "klein");
    std::snprintf(Copy_Target_Prefix, sizeof Copy_Target_Prefix, "%s\\AAAD", dst_.c_str());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct rlimit lim{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &lim);
        int r = Copy_Component_File_Guarded((src_ + "\\AAAB.DAT").c_str(), 0);
        int flag = Copy_Error_Flag;
        int r2 = Copy_Component_File_Guarded((src_ + "\\AAAB.ERG").c_str(), 0);
        _exit(r == 0 && flag == 1 && r2 == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(dst_ + "/AAAD.DAT"));
    EXPECT_FALSE(fs::exists(dst_ + "/AAAD.ERG"));
    EXPECT_EQ(read_file(src_ + "/AAAB.DAT").size(), 200000u);
}

// The walk's copy action is the guarded copy once connected.
TEST_F(ComponentCopy, WalkAction) {
    Catwalk_Actions.copy = nullptr;
    Connect_Copy_Action();
    ASSERT_NE(Catwalk_Actions.copy, nullptr);
    write_file(src_ + "/AAAB.DAT", "w");
    std::snprintf(Copy_Target_Prefix, sizeof Copy_Target_Prefix, "%s\\AAAD", dst_.c_str());
    Copy_Error_Flag = 1;
    Catwalk_Actions.copy((src_ + "\\AAAB.DAT").c_str());
    EXPECT_FALSE(fs::exists(dst_ + "/AAAD.DAT"));
    Copy_Error_Flag = 0;
    Catwalk_Actions.copy((src_ + "\\AAAB.DAT").c_str());
    EXPECT_EQ(read_file(dst_ + "/AAAD.DAT"), "w");
    Catwalk_Actions.copy = nullptr;
}

TEST_F(ComponentCopy, MarkHoldsTheComponent) {
    DESKTOP_OBJECT o{};
    std::strcpy(o.name, "ABCD");
    std::strcpy(o.display_name, "Träger");
    o.id = 17;
    o.compressed_mask = 4;
    EXPECT_EQ(Copy_Is_Marked(), 0);
    Set_Copy_Mark(&o, "C:\\P\\USER.1", 3);
    EXPECT_EQ(Copy_Is_Marked(), 1);
    EXPECT_STREQ(Copy_Mark.path, "C:\\P\\USER.1\\ABCD");
    EXPECT_EQ(Copy_Mark.categories, 3);
    EXPECT_EQ(Copy_Mark.id, 17);
    EXPECT_EQ(Copy_Mark.compressed_mask, 4);
    Clear_Copy_Mark();
    EXPECT_EQ(Copy_Is_Marked(), 0);
}

int remove_tree(const std::string& path, size_t room = 4096) {
    std::string buffer = path;
    buffer.resize(room, '\0');
    return Remove_Directory_Tree(buffer.data(), int(path.size()));
}

TEST_F(ComponentCopy, RemoveTree) {
    const std::string tree = dir_ / "TREE";
    write_file(tree + "/A.DAT", "a");
    write_file(tree + "/SUB/DEEP/B.DAT", "b");
    write_file(tree + "/SUB/RO.DAT", "r");
    chmod((tree + "/SUB/RO.DAT").c_str(), 0444);
    // Links to things outside: removed as links, their targets stay.
    write_file(dir_ / "OUTSIDE/KEEP.DAT", "k");
    ASSERT_EQ(symlink((dir_ / "OUTSIDE").c_str(), (tree + "/SUB/LINKDIR").c_str()), 0);
    ASSERT_EQ(symlink((dir_ / "OUTSIDE/KEEP.DAT").c_str(), (tree + "/LINK.DAT").c_str()), 0);
    EXPECT_EQ(remove_tree(tree + "\\"), 1);
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(read_file(dir_ / "OUTSIDE/KEEP.DAT"), "k");
    // A link given as the tree itself is not followed.
    ASSERT_EQ(symlink((dir_ / "OUTSIDE").c_str(), (dir_ / "LINKED").c_str()), 0);
    EXPECT_EQ(remove_tree(dir_ / "LINKED/"), 0);
    EXPECT_TRUE(fs::exists(dir_ / "OUTSIDE/KEEP.DAT"));
    // Refused: empty, roots, a missing folder.
    for (const char* bad : {"", "\\", "/", "C:\\", "C:"}) EXPECT_EQ(remove_tree(bad), 0) << bad;
    EXPECT_EQ(remove_tree(dir_ / "MISSING\\"), 0);
    // The buffer comes back as it was given.
    std::string buffer = dir_ / "OUTSIDE\\";
    const std::string given = buffer;
    buffer.resize(4096, '\0');
    EXPECT_EQ(Remove_Directory_Tree(buffer.data(), int(given.size())), 1);
    EXPECT_EQ(std::string(buffer.c_str()), given);
    EXPECT_FALSE(fs::exists(dir_ / "OUTSIDE"));
}

// A directory that still holds a file that cannot be deleted stays.
TEST_F(ComponentCopy, RemoveTreeKeepsWhatItCannotDelete) {
    if (geteuid() == 0) GTEST_SKIP() << "root deletes anything";
    const std::string tree = dir_ / "TREE";
    write_file(tree + "/LOCKED/X.DAT", "x");
    write_file(tree + "/FREE.DAT", "f");
    chmod((tree + "/LOCKED").c_str(), 0500);
    EXPECT_EQ(remove_tree(tree + "\\"), 0);
    EXPECT_TRUE(fs::exists(tree + "/LOCKED/X.DAT"));
    EXPECT_FALSE(fs::exists(tree + "/FREE.DAT"));
    chmod((tree + "/LOCKED").c_str(), 0700);
}

} // namespace deskcopy_test
