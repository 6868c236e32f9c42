// The tool deskdata run as a program on a desk of the tests' own: the
// category actions, a backup, a package written, shown and loaded, and
// the German message with result 1.
#include "deskdata_test_util.h"

namespace deskdata_tool_test {

using namespace deskdata_test;

// Starts the built program deskdata through the shell and judges it by its exit code, its output
// and the files it leaves. DataTool sets up a desk with one component, ABCD, and an empty folder
// AAAA; run() passes that desk with --pult and returns both results in a ToolRun. Within a test
// the commands build on one another, so a changed step alters the index line expected after it.
struct ToolRun {
    int code;
    std::string out;
};

class DataTool : public DataFolder {
  protected:
    void SetUp() override {
        DataFolder::SetUp();
        write_file(root_ + "/#DESKTOP", cp850("1 101 0007 0000 0001 40 60 17 ABCD «Dachträger»\n"));
        write_file(root_ + "/#LAYOUT", "800 600 0\n");
        put("ABCD.DEF", "Eingabe");
        // The same arguments give the same bytes again, so the tests can compare with a fresh call
        // instead of keeping a copy.
        put("ABCD.ERG", random_bytes(5000, 8));
        write_file(f("ABCD.HIS"), "Mo 04.03.2024 (09:12) - Bauteil angelegt\n");
        std::filesystem::create_directories(root_ + "/AAAA");
        write_file(root_ + "/AAAA/#DESKTOP", "");
        // The tool finds its desk by --pult alone.
        QVESetEnv("HOME", nullptr, 1);
        QVESetEnv("ROOT", nullptr, 1);
        QVESetEnv("TEMP", nullptr, 1);
    }
    ToolRun run(const std::string& args) {
        const std::string out = dir_ / "tool.out";
        // The cd makes relative names such as abcd.ppd land in the test's folder. Paths are
        // quoted, but args is not, since the shell has to split it into words; 2>&1 follows the
        // redirection so that error messages reach the same file.
        const std::string cmd = "cd '" + dir_.path() + "' && '" + std::string(TROV_BIN_DIR) +
                                "/deskdata' --pult '" + desk_ + "' " + args + " > '" + out + "' 2>&1";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code: a result of 1 arrives as 256 on
        // Linux. A shell that did not exit normally gives -1, which no test expects.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out)};
    }
    std::string index_line(const std::string& folder) {
        std::string t = read_file(folder + "/#DESKTOP");
        // Without a line end find returns npos and substr gives the whole text, so an empty index
        // yields an empty string.
        return t.substr(0, t.find('\n'));
    }
};

TEST_F(DataTool, CategoryActionsWriteIndexAndHistory) {
    ToolRun r = run("compress . ABCD DEF ERG");
    ASSERT_EQ(0, r.code) << r.out;
    EXPECT_EQ("ABCD DEF: komprimiert (ABCD_DEF.#C#)\nABCD ERG: komprimiert (ABCD_ERG.#C#)\n", r.out);
    // In the fourth field DEF counts 1 and ERG 2, so both compressed give 3. The literal is split
    // after \xAE because the D of the name is a hex digit and would be read as part of the escape.
    EXPECT_EQ("1 101 0007 0003 0001 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF", index_line(root_));
    EXPECT_FALSE(exists(f("ABCD.ERG")));
    // Here the component is named by its display name, which the index holds in code page 850.
    r = run("expand . Dachträger ERG");
    ASSERT_EQ(0, r.code) << r.out;
    EXPECT_TRUE(read_file(f("ABCD.ERG")) == random_bytes(5000, 8));
    EXPECT_EQ("1 101 0007 0001 0001 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF", index_line(root_));
    r = run("delete . ABCD DEF");
    ASSERT_EQ(0, r.code) << r.out;
    // Deleting DEF takes its 1 out of both fields: 7 becomes 6 and 1 becomes 0.
    EXPECT_EQ("1 101 0006 0000 0001 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF", index_line(root_));
    EXPECT_FALSE(exists(f("ABCD_DEF.#C#")));
    const std::string his = read_file(f("ABCD.HIS"));
    EXPECT_NE(std::string::npos, his.find("Sa 09.03.2024 (17:00) - Eingabedaten komprimiert\n"));
    // The category is padded to the 12 characters of "Eingabedaten": ten letters, two blanks and
    // the separating one.
    EXPECT_NE(std::string::npos, his.find("Ergebnisse   dekomprimiert\n"));
    EXPECT_NE(std::string::npos, his.find("Eingabedaten gel\x94scht\n"));
}

TEST_F(DataTool, BackupPackShowAndLoad) {
    ToolRun r = run("backup MEDIUM . ABCD ERG");
    ASSERT_EQ(0, r.code) << r.out;
    // The backup files start with 17, the component's id in the index line.
    EXPECT_TRUE(exists(dir_ / "MEDIUM/17.7"));
    EXPECT_TRUE(exists(dir_ / "MEDIUM/ERG/17.7"));
    // The backup takes ERG's 2 out of the third field, 7 to 5, but the data stays in the folder:
    // the next command still packs it.
    EXPECT_EQ("1 101 0005 0000 0001 40 60 17 ABCD \xAE" "Dachtr\x84ger\xAF", index_line(root_));
    r = run("pack --uu --compress . ABCD DEF ERG abcd.ppd");
    ASSERT_EQ(0, r.code) << r.out;
    EXPECT_EQ(0u, read_file(dir_ / "abcd.ppd").find("\r\nbegin 666 QVE-Postpack\r\n"));
    r = run("show abcd.ppd");
    ASSERT_EQ(0, r.code) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Programm:      TRAEGER\n"));
    EXPECT_NE(std::string::npos, r.out.find("Lieferumfang:\n  Eingabedaten\n  Ergebnisse\nladbar: ja\n"));
    r = run("load abcd.ppd AAAA --at 100 120");
    ASSERT_EQ(0, r.code) << r.out;
    EXPECT_EQ("geladen als AAAA (Id 41, Klasse 101) bei 100 120\n", r.out);
    // Position, id and name are new, while the third field is still 5. The fourth is 3 because
    // --compress packed both categories compressed.
    EXPECT_EQ("1 101 0005 0003 0000 100 120 41 AAAA \xAE" "Dachtr\x84ger\xAF", index_line(root_ + "/AAAA"));
    EXPECT_TRUE(exists(root_ + "/AAAA/AAAA_ERG.#C#"));
    r = run("expand AAAA AAAA ERG");
    ASSERT_EQ(0, r.code) << r.out;
    EXPECT_TRUE(read_file(root_ + "/AAAA/AAAA.ERG") == random_bytes(5000, 8));
}

TEST_F(DataTool, WithoutADeskDecodingUsesAPrivateScratchFolder) {
    ASSERT_EQ(0, run("pack --uu . ABCD DEF abcd.ppd").code);
    // The shared scratch folder holds a link planted under the work file's
    // name.
    const std::string tmp = dir_ / "tmp", outside = dir_ / "aussen";
    std::filesystem::create_directories(tmp);
    write_file(outside, "fremd");
    std::filesystem::create_symlink(outside, tmp + "/POSTPACK.PCK");
    // Unlike run(), this passes no --pult and removes the three variables from the environment,
    // leaving TMPDIR as the only folder named.
    auto bare = [&](const std::string& args) {
        const std::string out = dir_ / "bare.out";
        const std::string cmd = "cd '" + dir_.path() + "' && env -u HOME -u TEMP -u ROOT TMPDIR='" + tmp + "' '" +
                                std::string(TROV_BIN_DIR) + "/deskdata' " + args + " > '" + out + "' 2>&1";
        const int status = std::system(cmd.c_str());
        return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out)};
    };
    ToolRun r = bare("show abcd.ppd");
    ASSERT_EQ(0, r.code) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("ladbar: ja\n")) << r.out;
    // Nothing of the run stays behind.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(tmp)) left.push_back(e.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"POSTPACK.PCK"}, left);
    r = bare("uudecode abcd.ppd");
    ASSERT_EQ(0, r.code) << r.out;
    const std::string prefix = "entpackt nach " + tmp + "/deskdata-";
    ASSERT_EQ(0u, r.out.find(prefix)) << r.out;
    // "entpackt nach " has 14 characters; the 15 taken off the size are these and the final line
    // end.
    const std::string decoded = r.out.substr(14, r.out.size() - 15);
    EXPECT_EQ("/POSTPACK.PCK", decoded.substr(decoded.size() - 13));
    EXPECT_EQ(0u, read_file(decoded).find("QVE-PostPack V1\r\n"));
    struct stat st;
    // "/POSTPACK.PCK" has 13 characters, so cutting them off leaves the scratch folder, which must
    // be open to its owner alone.
    ASSERT_EQ(0, ::stat(decoded.substr(0, decoded.size() - 13).c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    EXPECT_EQ("fremd", read_file(outside));
}

TEST_F(DataTool, ErrorsEndWithTheGermanMessage) {
    // The last text starts behind an umlaut, so the match does not depend on how the output
    // encodes it.
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"compress . XXXX DEF", "Das Bauteil gibt es im Projektordner nicht: XXXX"},
        {"compress . ABCD ZZZ", "Unbekannte Datenkategorie: ZZZ"},
        {"compress NIRGENDS ABCD DEF", "Der Projektordner existiert nicht: NIRGENDS"},
        {"load fehlt.ppd .", "ffnet werden: fehlt.ppd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun r = run(c.args);
        EXPECT_EQ(1, r.code);
        EXPECT_NE(std::string::npos, r.out.find(c.says)) << r.out;
    }
    // An unknown command is told apart from a failed one by its result, 2 instead of 1.
    EXPECT_EQ(2, run("kaputt").code);
}

} // namespace deskdata_tool_test
