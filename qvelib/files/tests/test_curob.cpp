// The current object: the record from its file, levels, writing back, and
// the delimited-string reader, through curobinfo and in this process.
#include "curob_int.h"
#include "qvecurob.h"
#include "test_treeio_util.h"

#include <plat/env.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace test_curob {

using namespace keystest;
namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/keys/";

// An installation: EXEC with two program folders, TEMP with two object
// files, a project folder with the level file.
struct Installation {
    TempDir t;
    Installation() {
        fs::create_directories(t / "EXEC/Statik/DATA");
        fs::create_directories(t / "EXEC/Bemessung");
        fs::create_directories(t / "TEMP");
        fs::create_directories(t / "proj");
        // Lower case on disk: the upper-case names the system forms must find them.
        fs::copy_file(kFixtures + "APP0042.DEF", t / "EXEC/Statik/app0042.def");
        fs::copy_file(kFixtures + "APP0044.DEF", t / "EXEC/Bemessung/APP0044.DEF");
        fs::copy_file(kFixtures + "#CUR0001.OBJ", t / "TEMP/#CUR0001.OBJ");
        // Stored under the name that is looked for when only TEMP is set.
        fs::copy_file(kFixtures + "#CUR0002.OBJ", t / "TEMP/#CURRENT.OBJ");
        fs::copy_file(kFixtures + "ABCD.mpl", t / "proj/ABCD.mpl");
    }
    // curobinfo with only the named variables of ours set.
    std::string run_info(const std::vector<std::string>& vars, const std::vector<std::string>& args = {}) {
        // The three variables are dropped from the inherited environment first, so a value set on
        // the test machine cannot reach the tool; a case sees just what it passes in vars.
        std::vector<std::string> env;
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            if (name != "TROVOBJ" && name != "TEMP" && name != "EXEC") env.push_back(e);
        }
        for (const std::string& v : vars) env.push_back(v);
        std::vector<std::string> argv = {tool("curobinfo")};
        argv.insert(argv.end(), args.begin(), args.end());
        // Input is an empty file and output goes to a file, so the child cannot block on a full
        // pipe while the test waits for it.
        std::string in_path = t / ".in", out_path = t / ".out";
        trov_write_file(in_path, "");
        int in = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        PLAT_SPAWN_OPTS opts;
        // Kept in a named string because opts stores only the pointer, which must stay valid until
        // the spawn. The tool runs in the project folder, where the level file ABCD.mpl lies.
        std::string cwd = t / "proj";
        opts.cwd = cwd.c_str();
        opts.env = &env;
        opts.stdin_fd = in;
        opts.stdout_fd = out;
        opts.stop_pipe = false;
        PLAT_PROC proc;
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning a string does not allow.
        EXPECT_EQ(0, plat_spawn(argv, &opts, &proc));
        ::close(in);
        ::close(out);
        // The output is read only after the tool has ended, so the text is complete.
        int code = plat_proc_wait(&proc);
        std::string text = trov_read_file(out_path);
        // The temporary folder has another name in each run; a fixed mark in its place keeps the
        // text comparable with the golden file.
        for (size_t p; (p = text.find(t.path())) != std::string::npos;) text.replace(p, t.path().size(), "<T>");
        return "exit " + std::to_string(code) + "\n" + text;
    }
};

} // namespace

// The order of the runs matters: the one with --update rewrites #CUR0001.OBJ, so it comes after
// the run that prints the file as copied. The golden text holds all four outputs with their
// headings.
TEST(CurOb, CurobinfoPrintsTheGoldenText) {
    Installation inst;
    std::string exec = "EXEC=" + (inst.t / "EXEC");
    std::string got;
    got += "== TROVOBJ names #CUR0001.OBJ\n";
    got += inst.run_info({"TROVOBJ=" + (inst.t / "TEMP/#CUR0001.OBJ"), exec});
    got += "== TEMP only: #CURRENT.OBJ of five lines\n";
    got += inst.run_info({"TEMP=" + (inst.t / "TEMP"), exec});
    got += "== neither TROVOBJ nor TEMP\n";
    got += inst.run_info({exec});
    got += "== object id 99 written back\n";
    got += inst.run_info({"TROVOBJ=" + (inst.t / "TEMP/#CUR0001.OBJ"), exec}, {"--set-id", "99", "--update"});
    std::string golden = trov_read_file(kFixtures + "curobinfo.golden");
    EXPECT_EQ(golden, got);
    // Eight lines, each with a newline; what was never read is empty.
    EXPECT_EQ("Mein Filer\nBasisname-der-Komponente-mit-40-\n\nStatik\n42\n99\nV2.1\nABCD\n",
              trov_read_file(inst.t / "TEMP/#CUR0001.OBJ"));
    // A new process reads the file again, which shows that the written id 99 can be read back and
    // not only that the bytes match.
    EXPECT_NE(std::string::npos, inst.run_info({"TROVOBJ=" + (inst.t / "TEMP/#CUR0001.OBJ"), exec})
                                     .find("Object_Id: 99\n"));
}

TEST(CurOb, SettersAndWritingBackInThisProcess) {
    Installation inst;
    // Working directory, environment and current object belong to the whole process, so the test
    // puts the directory back and clears the variables at its end.
    std::string keep_cwd = fs::current_path();
    fs::current_path(inst.t / "proj");
    plat_env_set("TROVOBJ", (inst.t / "TEMP/#CURRENT.OBJ").c_str());
    plat_env_set("EXEC", (inst.t / "EXEC").c_str());
    // Drops whatever record an earlier test left, so that the getters below read the file TROVOBJ
    // now names.
    curob_reset();

    // The file has only five lines: the application number is the fifth and still present, the
    // version would be the seventh and is therefore null.
    EXPECT_EQ(7, CurOb_Application_Number());
    EXPECT_EQ(nullptr, CurOb_Versionstring());
    // A basic name set in memory is written back; its presence stays as read.
    EXPECT_STREQ("Neu", Set_CurOb_Basicname("Neu"));
    EXPECT_STREQ("Neu", CurOb_Basicname());
    // A folder that does not exist is refused with 1 and leaves the path unset; an existing one is
    // taken and gives 0.
    EXPECT_EQ(1, Set_CurOb_Privat_Datapath((inst.t / "nowhere").c_str()));
    EXPECT_EQ(nullptr, CurOb_Privat_Datapath());
    EXPECT_EQ(0, Set_CurOb_Privat_Datapath((inst.t / "EXEC/Statik/DATA").c_str()));
    EXPECT_EQ(inst.t / "EXEC/Statik/DATA", std::string(CurOb_Privat_Datapath()));
    EXPECT_EQ(0, CurOb_MultiProg_Level()); // no identification
    Set_CurOb_MultiProg(1);
    EXPECT_EQ(nullptr, CurOb_MultiProg_Title());
    EXPECT_EQ(0, Update_CurOb_File());
    // Five lines were read but eight are written: the absent object id becomes 0, the absent
    // version and identification become empty lines. The private data path is not part of the
    // file.
    EXPECT_EQ("Filer\nNeu\nSuffix\nProgrammMi\n7\n0\n\n\n", trov_read_file(inst.t / "TEMP/#CURRENT.OBJ"));

    // A file that cannot be created is a failure, not a success.
    plat_env_set("TROVOBJ", (inst.t / "no/such/folder/#CUR.OBJ").c_str());
    EXPECT_EQ(-1, Update_CurOb_File());
    plat_env_unset("TROVOBJ");
    plat_env_unset("TEMP");
    // With neither variable set there is no file to write to, which also counts as a failure.
    EXPECT_EQ(-1, Update_CurOb_File());

    curob_reset();
    EXPECT_EQ(nullptr, CurOb_Filername());
    EXPECT_EQ(0, CurOb_Object_Id());
    // EXEC is still set here, so the null root path comes from the missing record and not from a
    // missing variable.
    EXPECT_EQ(nullptr, CurOb_Rootpath());
    plat_env_unset("EXEC");
    fs::current_path(keep_cwd);
}

TEST(CurOb, DelimitedStrings) {
    TempDir d;
    // The bytes AE and AF are the opening and closing guillemets of code page 850. A result of 0
    // or more is the length stored, -1 means no opening mark was found; rest is what the stream
    // still holds. With a maximum of 4, "abcdefgh" gives "abcd" and leaves "efgh", the closing
    // mark and "x" unread. The literals are split after an escape because a following "a" would
    // count as another hex digit.
    struct Case {
        std::string bytes;
        int maximum;
        int result;
        std::string text, rest;
    } cases[] = {
        {" \t\r\n\xAE" "abc\xAF" "x", 10, 3, "abc", "x"},
        {"\xAE\xAF" "x", 10, 0, "", "x"},
        {"\xAE" "abcdefgh\xAF" "x", 4, 4, "abcd", "efgh\xAF" "x"},
        {"  abc", 10, -1, "(unchanged)", "abc"},
        {"\xAE" "open to the end", 32, 15, "open to the end", ""},
        {"", 10, -1, "(unchanged)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string path = d / "s";
        trov_write_file(path, c.bytes);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, f);
        // The preset text shows that a result of -1 leaves the buffer untouched. Its 40 bytes
        // cover the largest maximum, 32, with the terminator.
        char buf[40] = "(unchanged)";
        EXPECT_EQ(c.result, Read_Guillemet_String(f, buf, c.maximum));
        EXPECT_EQ(c.text, std::string(buf));
        std::string rest;
        for (int ch; (ch = std::fgetc(f)) != EOF;) rest += static_cast<char>(ch);
        EXPECT_EQ(c.rest, rest);
        std::fclose(f);
    }
    std::string path = d / "b";
    trov_write_file(path, " \t\n\r\n  z");
    FILE* f = std::fopen(path.c_str(), "rb");
    // The character returned is also consumed, so the second call meets the end of the file.
    EXPECT_EQ('z', Skip_Blank_Chars(f));
    EXPECT_EQ(EOF, Skip_Blank_Chars(f));
    std::fclose(f);
}

TEST(CurOb, LevelsSwitchAndLevelZeroRereadsTheFile) {
    Installation inst;
    std::string keep_cwd = fs::current_path();
    fs::current_path(inst.t / "proj");
    plat_env_set("TROVOBJ", (inst.t / "TEMP/#CUR0001.OBJ").c_str());
    plat_env_set("EXEC", (inst.t / "EXEC").c_str());
    curob_reset();

    Set_CurOb_MultiProg(1); // before the levels are counted: nothing
    EXPECT_STREQ("V2.1", CurOb_Versionstring());
    EXPECT_EQ(3, CurOb_MultiProg_Level());
    Set_CurOb_MultiProg(2);
    // Level 2 brings its own program: the number changes from 42 to 44, and version and title
    // change with it.
    EXPECT_STREQ("unknown", CurOb_Versionstring());
    EXPECT_STREQ("Zweite Ebene", CurOb_MultiProg_Title());
    EXPECT_EQ(44, CurOb_Application_Number());
    // Identity of the component stays.
    EXPECT_EQ(1234, CurOb_Object_Id());
    EXPECT_STREQ("ABCD", CurOb_Identification());

    // Serves as a marker: had one of the next three calls read the object file again, this name
    // would be lost.
    Set_CurOb_Basicname("in memory");
    Set_CurOb_MultiProg(2); // the same level again: nothing
    Set_CurOb_MultiProg(4); // beyond the count: nothing
    Set_CurOb_MultiProg(-1);
    EXPECT_STREQ("in memory", CurOb_Basicname());
    EXPECT_STREQ("Zweite Ebene", CurOb_MultiProg_Title());
    EXPECT_EQ(44, CurOb_Application_Number());

    Set_CurOb_MultiProg(0);
    EXPECT_EQ(nullptr, CurOb_MultiProg_Title());
    EXPECT_STREQ("V2.1", CurOb_Versionstring());
    EXPECT_STREQ("Basisname-der-Komponente-mit-40-", CurOb_Basicname()); // memory changes are gone
    EXPECT_EQ(42, CurOb_Application_Number());

    // A level file with another first line has no levels.
    trov_write_file(inst.t / "proj/ABCD.mpl", "MULTIPROGLEVEL 2.0\n   43 \xAE" "X\xAF\n");
    // The file was replaced after the switch to level 0 and without a reset, so the count of 3
    // seen earlier must not be reused here.
    EXPECT_EQ(0, CurOb_MultiProg_Level());
    Set_CurOb_MultiProg(1);
    EXPECT_EQ(nullptr, CurOb_MultiProg_Title());

    plat_env_unset("TROVOBJ");
    plat_env_unset("EXEC");
    // Leaves no record of the deleted variables behind for tests that run later in this process.
    curob_reset();
    fs::current_path(keep_cwd);
}

} // namespace test_curob
