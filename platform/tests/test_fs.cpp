// File guarantees: renames that never replace, deletes that never remove a
// folder, complete positioned transfers, copies that never replace.
#include "plat/fs.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {


} // namespace

// The refused cases run first and share one folder: a refusal changes nothing, so each case finds
// the tree as it was set up. The renames that succeed come last because they move a and dir away.
TEST(PlatFs, RenameNeverReplaces) {
    TempDir d("plat-fs");
    trov_write_file(d / "a", "alpha");
    trov_write_file(d / "b", "beta");
    fs::create_directory(d / "dir");

    // The three EEXIST cases have a target that exists, be it a file or a folder; a plain rename()
    // would replace b with a without complaint.
    struct Case {
        std::string from, to;
        int expect;
    } cases[] = {
        {"a", "b", -EEXIST},      // existing file stays
        {"a", "dir", -EEXIST},    // existing folder stays
        {"missing", "c", -ENOENT},
        {"dir", "b", -EEXIST},    // folder onto a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_EQ(c.expect, plat_fs_rename_noreplace((d / c.from).c_str(), (d / c.to).c_str()));
    }
    // The error codes alone would not show that b survived, so both contents are compared.
    EXPECT_EQ("alpha", trov_read_file(d / "a"));
    EXPECT_EQ("beta", trov_read_file(d / "b"));

    ASSERT_EQ(0, plat_fs_rename_noreplace((d / "a").c_str(), (d / "c").c_str()));
    EXPECT_FALSE(plat_fs_exists((d / "a").c_str()));
    EXPECT_EQ("alpha", trov_read_file(d / "c"));
    ASSERT_EQ(0, plat_fs_rename_noreplace((d / "dir").c_str(), (d / "dir2").c_str()));
    EXPECT_TRUE(plat_fs_is_dir((d / "dir2").c_str()));
}

TEST(PlatFs, DeleteNeverRemovesAFolder) {
    TempDir d("plat-fs");
    fs::create_directory(d / "empty");
    trov_write_file(d / "f", "x");
    // The folder is empty, so rmdir() could have removed it; the call must still refuse and answer
    // EISDIR.
    EXPECT_EQ(-EISDIR, plat_fs_delete_file((d / "empty").c_str()));
    EXPECT_TRUE(plat_fs_is_dir((d / "empty").c_str()));
    EXPECT_EQ(-ENOENT, plat_fs_delete_file((d / "nothing").c_str()));
    EXPECT_EQ(0, plat_fs_delete_file((d / "f").c_str()));
    EXPECT_FALSE(plat_fs_exists((d / "f").c_str()));
    // A link to a folder is a file of its own: the link goes, the folder stays.
    fs::create_directory_symlink(d / "empty", d / "link");
    EXPECT_EQ(0, plat_fs_delete_file((d / "link").c_str()));
    EXPECT_TRUE(plat_fs_is_dir((d / "empty").c_str()));
}

TEST(PlatFs, OpenModes) {
    TempDir d("plat-fs");
    trov_write_file(d / "f", "0123456789");
    fs::create_directory(d / "dir");
    int fd = plat_fs_open((d / "f").c_str(), PLAT_FS_READ);
    ASSERT_GE(fd, 0);
    char c = 'z';
    EXPECT_LT(plat_fs_pwrite(fd, &c, 1, 0), 0); // read-only descriptor
    EXPECT_EQ(0, plat_fs_close(fd));
    EXPECT_EQ(-EEXIST, plat_fs_open((d / "f").c_str(), PLAT_FS_CREATE_NEW));
    // Read-write access does not create: a missing file gives ENOENT.
    EXPECT_EQ(-ENOENT, plat_fs_open((d / "none").c_str(), PLAT_FS_READWRITE));
    // open() itself lets a folder be opened for reading, so this error needs a check of its own.
    EXPECT_EQ(-EISDIR, plat_fs_open((d / "dir").c_str(), PLAT_FS_READ));
    // The file exists and can be read, so EINVAL can only answer the mode 7.
    EXPECT_EQ(-EINVAL, plat_fs_open((d / "f").c_str(), 7));
}

TEST(PlatFs, PositionedTransfersAreCompleteAndLeaveThePosition) {
    TempDir d("plat-fs");
    int fd = plat_fs_open((d / "f").c_str(), PLAT_FS_CREATE_NEW);
    ASSERT_GE(fd, 0);
    std::string big(200000, 'q');
    // The letters repeat after 26 bytes, so a chunk that lands at a shifted place shows up unless
    // the shift is a multiple of 26.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    // Written beyond the end: the gap reads as zeros.
    ASSERT_EQ(static_cast<ssize_t>(big.size()), plat_fs_pwrite(fd, big.data(), big.size(), 100));
    EXPECT_EQ(int64_t(100 + big.size()), plat_fs_size(fd));
    // Had the transfer moved the position, this would give 200100 instead of 0.
    EXPECT_EQ(0, plat_fs_seek(fd, 0, SEEK_CUR));
    // The buffer is 400 bytes longer than the file, 200500 against 200100, so the read must stop
    // at the end and return the short count. The 0x7f filling tells zeros read from the gap apart
    // from bytes that were not filled in.
    std::string back(big.size() + 500, '\x7f');
    ASSERT_EQ(static_cast<ssize_t>(big.size() + 100), plat_fs_pread(fd, back.data(), back.size(), 0));
    EXPECT_EQ(std::string(100, '\0'), back.substr(0, 100));
    EXPECT_EQ(big, back.substr(100, big.size()));
    EXPECT_EQ(0, plat_fs_pread(fd, back.data(), 10, 1 << 20)); // past the end
    EXPECT_EQ(-EINVAL, plat_fs_pread(fd, back.data(), 10, -1));
    EXPECT_EQ(0, plat_fs_sync(fd));
    EXPECT_EQ(0, plat_fs_close(fd));
    EXPECT_EQ(-EBADF, plat_fs_pread(fd, back.data(), 10, 0));
}

TEST(PlatFs, FlushStreamCommitsAndCopyNeverReplaces) {
    TempDir d("plat-fs");
    FILE* f = std::fopen((d / "s").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fputs("stream text", f);
    // stdio may still hold this short text in its own buffer; the flush makes it readable through
    // a second open.
    EXPECT_EQ(0, plat_fs_flush_stream(f));
    EXPECT_EQ("stream text", trov_read_file(d / "s")); // visible before the close
    std::fclose(f);

    EXPECT_EQ(0, plat_fs_copy_file((d / "s").c_str(), (d / "t").c_str()));
    EXPECT_EQ("stream text", trov_read_file(d / "t"));
    trov_write_file(d / "u", "keep");
    EXPECT_EQ(-EEXIST, plat_fs_copy_file((d / "s").c_str(), (d / "u").c_str()));
    EXPECT_EQ("keep", trov_read_file(d / "u"));
    // A copy that finds no source must not leave an empty target behind.
    EXPECT_EQ(-ENOENT, plat_fs_copy_file((d / "none").c_str(), (d / "v").c_str()));
    EXPECT_FALSE(plat_fs_exists((d / "v").c_str()));
}
