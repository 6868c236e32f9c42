// The data path and the search of data files along it.
#include "qvedatapath.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Gives each test a fresh tree: "a" is empty, "b" holds pic.bmp, and "data", which DATA points to,
// holds pic.bmp and only.bmp. A hit in "b" can thus be told from one in "data".
class DataPath : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/pxdata-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* d : {"/a", "/b", "/data"}) ASSERT_EQ(mkdir((dir + d).c_str(), 0700), 0);
        std::ofstream(dir + "/b/pic.bmp") << "x";
        std::ofstream(dir + "/data/pic.bmp") << "x";
        std::ofstream(dir + "/data/only.bmp") << "x";
        plat_env_get("DATA", saved_data);
        had_data = plat_env_has("DATA");
        plat_env_set("DATA", (dir + "/data").c_str());
        // The list is kept for the whole process, so it is emptied before and after each test.
        Set_QVE_Data_Path("");
    }
    void TearDown() override {
        plat_env_set("DATA", had_data ? saved_data.c_str() : nullptr);
        Set_QVE_Data_Path("");
        for (const char* f : {"/b/pic.bmp", "/data/pic.bmp", "/data/only.bmp"})
            unlink((dir + f).c_str());
        // rmdir takes only empty folders, hence the files go first and the top folder, the empty
        // suffix, last.
        for (const char* d : {"/a", "/b", "/data", ""}) rmdir((dir + d).c_str());
    }
    std::string dir, saved_data;
    bool had_data = false;
};

TEST_F(DataPath, FindsAlongTheListThenInData) {
    struct Case {
        std::string list, name;
        int size;
        int result;
        std::string out;
    };
    const Case cases[] = {
        // First folder without, second with a trailing separator: one
        // backslash joins them.
        {dir + "/a;" + dir + "/b\\", "pic.bmp", 260, 0, dir + "/b\\pic.bmp"},
        {dir + "/a;" + dir + "/b", "pic.bmp", 260, 0, dir + "/b\\pic.bmp"},
        {dir + "/a", "only.bmp", 260, 0, dir + "/data\\only.bmp"},
        {dir + "/a", "none.bmp", 260, -1, ""},
        // Found in a listed folder but too long: -1, DATA not tried.
        {dir + "/b", "pic.bmp", 10, -1, ""},
        // An absolute existing name comes back unchanged.
        {dir + "/a", dir + "/data/pic.bmp", 260, 0, dir + "/data/pic.bmp"},
    };
    for (const Case& c : cases) {
        Set_QVE_Data_Path(c.list.c_str());
        // The preset text shows that a failed search empties the buffer instead of leaving it
        // alone.
        char out[260] = "junk";
        EXPECT_EQ(QVE_Data_File_Name(c.name.c_str(), out, c.size), c.result) << c.list << " " << c.name;
        EXPECT_EQ(std::string(out), c.out) << c.list << " " << c.name;
    }
    // A list starting with ';' tries the bare name first.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The bare name is resolved against the working directory, so the test moves to where pic.bmp
    // lies and goes back right after the check.
    ASSERT_EQ(chdir((dir + "/b").c_str()), 0);
    Set_QVE_Data_Path((";" + dir + "/a").c_str());
    char out[260];
    EXPECT_EQ(QVE_Data_File_Name("pic.bmp", out, 260), 0);
    EXPECT_EQ(std::string(out), "pic.bmp");
    ASSERT_EQ(chdir(cwd), 0);
    // Without DATA.
    plat_env_unset("DATA");
    Set_QVE_Data_Path("");
    EXPECT_EQ(QVE_Data_File_Name("only.bmp", out, 260), -1);
    EXPECT_EQ(QVE_Data_File_Name(nullptr, out, 260), -1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(QVE_Data_File_Name("x", nullptr, 260), -1);
}

TEST_F(DataPath, ListIsKeptUpTo200Characters) {
    std::string longlist(250, 'x');
    const char* kept = Set_QVE_Data_Path(longlist.c_str());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept), std::string(200, 'x'));
    // Null returns null but does not clear the list: the next read still gets the 200 characters.
    EXPECT_EQ(Set_QVE_Data_Path(nullptr), nullptr);
    char buf[201];
    EXPECT_EQ(Get_QVE_Data_Path(buf, 201), 0);
    EXPECT_EQ(std::string(buf), std::string(200, 'x'));
    // 200 characters need 201 bytes with the terminator; one byte less is an error, not a
    // shortened copy.
    EXPECT_EQ(Get_QVE_Data_Path(buf, 200), -1);
    EXPECT_EQ(Get_QVE_Data_Path(nullptr, 300), -1);
}

} // namespace
