// The batch starter on a list as the desktop writes it: the current-object
// file of six lines, the component program run in the project folder with
// TROVOBJ and TROVDUMP, the file deleted afterwards; texts with shell
// characters stay text; a program that cannot start is reported and the
// list goes on; blanks in the program's folder.
#include "stapelstart.h"

#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace stapelstart_test {

namespace fs = std::filesystem;

std::string slurp_file(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void put_file(const std::string& p, const std::string& text) {
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

TEST(Stapelstart, RunsTheJobsOfAList) {
    TempDir dir("stapelstart");
    ASSERT_TRUE(dir.ok());
    const std::string exec = dir / "Q V E/EXEC", temp = dir / "TEMP 1", folder = dir / "ROOT/ABCD";
    fs::create_directories(temp);
    fs::create_directories(folder);
    // The stand-in component program records what it got (the file named in
    // TROVOBJ read as the window library reads it, backslashes as folders).
    const std::string prog = exec + "/stabwerk";
    put_file(prog, "#!/bin/sh\n{ echo \"args:$#:$1\"; pwd; echo \"obj:$TROVOBJ\"; echo \"dump:$TROVDUMP\"; cat \"$(echo \"$TROVOBJ\" | tr '\\\\' /)\"; } > "
                   "\"" + temp + "/seen.txt\"\nexit 3\n");
    fs::permissions(prog, fs::perms::owner_all);
    const std::string cur = temp + "\\__CURJOB.OBJ";
    const std::string hostile = "Bin\"der & $(touch " + temp + "/pwned) `touch " + temp + "/pwned2` > x";
    const std::string list = dir / "JOBS.SH";
    put_file(list, "REM \nREM \xF0\x19\xF0 Auftragsliste vom So 05.03.2006  9.05 Uhr\nREM \n"
                   "REM Bauteil: Projekte \xAF " + hostile + "\nREM Auftrag: Statik\nREM \n"
                   "echo Halle > " + cur + "\n"
                   "echo " + hostile + " >> " + cur + "\n"
                   "echo - >> " + cur + "\n"
                   "echo STAB >> " + cur + "\n"
                   "echo 101 >> " + cur + "\n"
                   "echo 4711 >> " + cur + "\n"
                   "set TROVOBJ=" + cur + "\n"
                   "set TROVDUMP=" + temp + "\\DUMP\n"
                   "CD " + folder + "\n" +
                   exec + "\\stabwerk ABCD\n" +
                   exec + "\\Pruflauf ABCD\n"
                   "del " + cur + "\n"
                   "echo ende > " + temp + "\\ende.txt\n");
    const std::string log = dir / "log.txt";
    const std::string out = dir / "out.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        // In a child: the list changes the folder and the environment.
        freopen(out.c_str(), "w", stderr);
        _exit(std::system(("'" + std::string(TROV_STAPELSTART) + "' '" + list + "' 2> '" + log + "'").c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(slurp_file(temp + "/seen.txt"),
              "args:1:ABCD\n" + folder + "\nobj:" + cur + "\ndump:" + temp + "\\DUMP\nHalle\n" + hostile +
                  "\n-\nSTAB\n101\n4711\n");
    EXPECT_FALSE(fs::exists(temp + "/__CURJOB.OBJ"));
    EXPECT_FALSE(fs::exists(temp + "/pwned"));
    EXPECT_FALSE(fs::exists(temp + "/pwned2"));
    EXPECT_EQ(slurp_file(log), "Fehler beim Programmaufruf: " + exec + "\\Pruflauf ABCD\n");
    EXPECT_EQ(slurp_file(temp + "/ende.txt"), "ende\n"); // the list went on
}

// Lines in their forms, one at a time: the last " > " or " >> " names the
// target; a bare program name is not looked for along the search path.
TEST(Stapelstart, LineForms) {
    TempDir dir("stapelzeilen");
    ASSERT_TRUE(dir.ok());
    const std::string f = dir / "f.txt";
    FILE* log = std::tmpfile();
    Stapelstart_Line(("echo a > b >> " + f).c_str(), log);
    Stapelstart_Line(("echo c >> d > " + f + "x").c_str(), log);
    Stapelstart_Line(("ECHO e >> " + f).c_str(), log);
    EXPECT_EQ(slurp_file(f), "a > b\ne\n");
    EXPECT_EQ(slurp_file(f + "x"), "c >> d\n");
    Stapelstart_Line("set TROV_STAPEL_PROBE=a=b c", log);
    EXPECT_STREQ(std::getenv("TROV_STAPEL_PROBE"), "a=b c");
    unsetenv("TROV_STAPEL_PROBE");
    Stapelstart_Line(("del " + f).c_str(), log);
    EXPECT_FALSE(fs::exists(f));
    Stapelstart_Line("true ABCD", log);
    Stapelstart_Line("REM true", log);
    std::rewind(log);
    char buf[200] = "";
    ASSERT_NE(std::fgets(buf, sizeof buf, log), nullptr);
    EXPECT_STREQ(buf, "Fehler beim Programmaufruf: true ABCD\n");
    EXPECT_EQ(std::fgets(buf, sizeof buf, log), nullptr);
    std::fclose(log);
    EXPECT_EQ(Stapelstart((dir / "fehlt.sh").c_str(), stdout), 1);
}

} // namespace stapelstart_test
