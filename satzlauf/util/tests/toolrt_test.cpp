// File prefix, temporary files, the stop after exhausted memory and the
// readers under their print-manager names.
#include "satzutil/lines.h"
#include "satzutil/toolrt.h"

#include "plat/env.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The prefix is state that outlives a test, so it goes back to null after each one. Otherwise the
// next test would build its names below a leftover folder.
struct Prefix : ::testing::Test {
    void TearDown() override { Set_File_Prefix(nullptr); }
};

TEST_F(Prefix, FolderOfThePrefix) {
    // The folder is the text before the last backslash: "C:\A\B\x_" gives "C:\A\B". A drive
    // without a backslash stays as "C:" or "D:", and a bare name falls back to the current
    // directory.
    struct Case {
        const char* prefix;
        std::string folder;
    } cases[] = {
        {"C:\\A\\B\\x_", "C:\\A\\B"},
        {"C:", "C:"},
        {"D:name", "D:"},
        {"x", fs::current_path().string()},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Set_File_Prefix(c.prefix), c.prefix);
        EXPECT_EQ(Get_Prefix_Folder(), c.folder) << c.prefix;
    }
    // The setter hands back the stored text, not its argument: of 300 characters 260 remain.
    EXPECT_STREQ(Set_File_Prefix(std::string(300, 'a').c_str()), std::string(260, 'a').c_str());
}

TEST_F(Prefix, NamesUnderThePrefix) {
    Set_File_Prefix("C:\\A\\");
    char buffer[10];
    // The prefix takes 5 bytes and "file" 4, so with the terminator all 10 are used. Null reports
    // the cut, yet the buffer still holds a terminated string.
    EXPECT_EQ(Prefixed_Name_Into(buffer, "file.txt", sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "C:\\A\\file");
    char big[40];
    // Without a name the prefix alone is the result, and success returns the caller's own buffer.
    EXPECT_EQ(Prefixed_Name_Into(big, nullptr, sizeof big), big);
    EXPECT_STREQ(big, "C:\\A\\");
    EXPECT_STREQ(Prefixed_Name("x.txt"), "C:\\A\\x.txt");
    // 5 + 256 = 261 characters, one more than the longest prefix; here the result is null instead
    // of a shortened name.
    EXPECT_EQ(Prefixed_Name(std::string(256, 'n').c_str()), nullptr);
}

TEST_F(Prefix, FilesUnderThePrefix) {
    TempDir dir("prefix");
    Set_File_Prefix((dir.path() + "/p_").c_str());
    FILE* f = Open_Prefixed("eins.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("Inhalt", f);
    // Closing flushes the text to disk before the copy reads it.
    std::fclose(f);
    EXPECT_EQ(Prefixed_Exists("eins.txt"), 1);
    EXPECT_EQ(Copy_Prefixed("eins.txt", "zwei.txt", 1), 1);
    EXPECT_EQ(Copy_Prefixed("eins.txt", "zwei.txt", 1), 0); // exists
    EXPECT_EQ(Rename_Prefixed("zwei.txt", "drei.txt"), 1);
    EXPECT_EQ(Prefixed_Exists("zwei.txt"), 0);
    // The result counts the deleted files: "eins.txt" and "drei.txt", since the rename took
    // "zwei.txt" away.
    EXPECT_EQ(Remove_Prefixed_Matching("*.txt"), 2);
    EXPECT_EQ(Prefixed_Exists("eins.txt"), 0);
    EXPECT_EQ(Prefixed_Exists("drei.txt"), 0);
    // Removing a file that is already gone counts as success.
    EXPECT_EQ(Remove_Prefixed("eins.txt"), 1);
    // An overlong pattern gives -1, which can't be mistaken for a count.
    EXPECT_EQ(Remove_Prefixed_Matching(std::string(300, 'm').c_str()), -1);
}

TEST(TempFiles, NamesInAPrivateFolderCreatedExclusively) {
    char a[TOOL_PREFIX_MAX], b[TOOL_PREFIX_MAX];
    ASSERT_EQ(Make_Temp_File_Name(a), a);
    ASSERT_EQ(Make_Temp_File_Name(b), b);
    EXPECT_STRNE(a, b);
    // The file exists already: nobody else can take the name.
    EXPECT_TRUE(fs::is_regular_file(a));
    struct stat st;
    ASSERT_EQ(stat(Tool_Temp_Folder(), &st), 0);
    // Only the owner may enter the folder, so other users can't get at the names in it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(fs::path(a).parent_path(), fs::path(Tool_Temp_Folder()));
    // The folder lies below TEMP.
    std::string temp = plat_env_str("TEMP");
    EXPECT_EQ(std::string(Tool_Temp_Folder()).rfind(temp, 0), 0u) << Tool_Temp_Folder();
    EXPECT_EQ(Make_Temp_File_Name(nullptr), nullptr);
    // Asking for a name leaves a real file behind, which the caller has to delete.
    unlink(a);
    unlink(b);
}

TEST(TempFiles, FiveSlots) {
    FILE* files[5];
    for (FILE*& f : files) {
        f = Open_Temp_File("w+");
        ASSERT_NE(f, nullptr);
    }
    EXPECT_EQ(Open_Temp_File("w+"), nullptr);
    EXPECT_EQ(Close_Temp_File(stdout), 0);
    // Closing frees the slot and deletes the file.
    std::fputs("x", files[2]);
    // The folder may hold files from elsewhere in the same process, so the difference counts, not
    // the total.
    int before = 0;
    for (auto& e : fs::directory_iterator(Tool_Temp_Folder())) before += e.is_regular_file();
    EXPECT_EQ(Close_Temp_File(files[2]), 1);
    int after = 0;
    for (auto& e : fs::directory_iterator(Tool_Temp_Folder())) after += e.is_regular_file();
    EXPECT_EQ(after, before - 1);
    // The new file goes back into the array so that the last loop closes five open files.
    files[2] = Open_Temp_File("w+");
    EXPECT_NE(files[2], nullptr);
    for (FILE* f : files) EXPECT_EQ(Close_Temp_File(f), 1);
}

TEST(RunTime, OutOfMemoryStopsWithTheStartFailureCode) {
    // In this style the child process starts the test program afresh instead of continuing from a
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(Out_Of_Memory_Stop(), ::testing::ExitedWithCode(2), "");
}

TEST(Readers, PrintManagerNames) {
    TempDir dir("lines");
    std::string path = dir / "t.txt";
    // The literals are split because a hex escape swallows the hex digits after it: "\xaeab" would
    // be one escape. The reads below run through this one file in order, so moving one shifts
    // those after it.
    std::ofstream(path, std::ios::binary) << "#PRT abc\n#PRTX12\n  \xae" "Name\xaf" "\x10"
                                          << "abcdefgh\x11\n0x10 7 x 9\n\xae" "ab";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int n = -1;
    EXPECT_EQ(Find_Section_Line("#PRT", f, &n), 1);
    EXPECT_EQ(n, -1); // "#PRT abc" carries no number
    EXPECT_EQ(Find_Section_Line("#PRTX", f, &n), 1);
    EXPECT_EQ(n, 12);
    char name[100];
    EXPECT_EQ(Read_Marked_String(f, name), 4);
    EXPECT_STREQ(name, "Name");
    char field[5];
    // Five bytes hold four characters and the terminator, so "abcdefgh" is cut to "abcd"; the
    // result is the stored length.
    EXPECT_EQ(Read_Delimited_Field(f, field, sizeof field, 0x10, 0x11), 4);
    EXPECT_STREQ(field, "abcd");
    int v[3];
    EXPECT_EQ(Read_Ints_Line(f, v, 3), 1); // the rest of the field's line
    // The result 1 stands for a line read, not for a count of numbers. "0x10" is read as
    // hexadecimal 16, and the 9 doesn't move up into the place of "x".
    EXPECT_EQ(Read_Ints_Line(f, v, 3), 1);
    EXPECT_EQ(v[0], 16);
    EXPECT_EQ(v[1], 7);
    EXPECT_EQ(v[2], 0);
    // The closing byte is missing here; the end of the file ends the text as well.
    EXPECT_EQ(Read_Marked_String(f, name), 2);
    EXPECT_STREQ(name, "ab");
    std::fclose(f);
    EXPECT_STREQ(Pad_To_Width("ab", 5), "ab   ");
    EXPECT_STREQ(Pad_To_Width("abcdef", 3), "abc");
    EXPECT_STREQ(Trim_Blanks("  a b  "), "a b");
    char target[6];
    // The blanks are trimmed first, then the text is padded towards width 7, but six bytes leave
    // room for only five characters.
    EXPECT_EQ(Copy_Field(" ab ", target, sizeof target, 7), 5);
    EXPECT_STREQ(target, "ab   ");
}

} // namespace
