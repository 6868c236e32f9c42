// The viewer launcher: the "#CWD" section of the application definition,
// the real program's name, the viewer's environment, its exit code, and a
// stop passed on to the viewer.
#include "chain_fixture.h"
#include "viewer_launch.h"

// The fixture's names for this file only: the test files of a program
// are compiled together.
namespace qtstarter_tests {
using namespace chaintest;

namespace {

struct CwdRow {
    const char* what;
    const char* text;
    const char* folder; // below EXEC; null: none
};

TEST(ViewerFolder, CwdSectionTable) {
    TempDir t;
    fs::create_directories(t / "EXEC/Probe");
    const CwdRow rows[] = {
        {"plain entry", "#NAME\n\xaeProbe\xaf\n#CWD\nRaumschau=QTVIEW\n", "QTVIEW"},
        {"name in other case", "#CWD\nraumSCHAU=QT\\VIEW\n", "QT\\VIEW"},
        {"a longer name does not match", "#CWD\nRaumschauer=X\nRaumschau=Y\n", "Y"},
        {"only a longer name", "#CWD\nRaumschauer=X\n", nullptr},
        {"a line starting with a blank ends the section",
         "#CWD\nAndere=A\n Raumschau=X\nRaumschau=Y\n", nullptr},
        {"an empty line ends the section", "#CWD\nAndere=A\n\nRaumschau=Y\n", nullptr},
        {"an empty entry as the last line ends the search", "#CWD\nRaumschau=\n", nullptr},
        {"an empty entry at the very end", "#CWD\nAndere=A\nRaumschau=", nullptr},
        {"the first entry counts", "#CWD\nRaumschau=A\nRaumschau=B\n", "A"},
        {"line ends of either kind", "#CWD\r\nRaumschau=QTVIEW\r\n", "QTVIEW"},
        {"the key is the line's first four characters", "#CWDX\nRaumschau=Z\n", "Z"},
        {"no section", "#NAME\nRaumschau=QTVIEW\n", nullptr},
        {"the section after other chapters", "#SERVICE\n{ 0 }\n#CWD\nRaumschau=Q\n", "Q"},
    };
    for (const CwdRow& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row overwrites the same file. Application number 7 leads to app0007.def, so the
        // number is padded to four digits.
        write(t / "EXEC/Probe/app0007.def", r.text);
        std::string folder;
        bool found = Find_Program_Folder((t / "EXEC").c_str(), "Probe", 7, "Raumschau", folder);
        EXPECT_EQ(found, r.folder != nullptr);
        if (r.folder) {
            // The entry's value is appended to the EXEC path as it stands: QT\VIEW keeps its
            // backslash and its case.
            EXPECT_EQ(folder, t / "EXEC/" + r.folder);
        }
    }
    // the definition file and the program folder in any spelling
    fs::remove(t / "EXEC/Probe/app0007.def");
    // The file is in capitals and the lookup asks for PROBE while the folder is Probe, so both
    // path parts have to match without regard to case.
    write(t / "EXEC/Probe/APP0042.DEF", "#CWD\nRaumschau=QTVIEW\n");
    std::string folder;
    EXPECT_TRUE(Find_Program_Folder((t / "EXEC").c_str(), "PROBE", 42, "Raumschau", folder));
    // No definition file exists for application 43. That and a null folder or program name give
    // false.
    EXPECT_FALSE(Find_Program_Folder((t / "EXEC").c_str(), "Probe", 43, "Raumschau", folder));
    EXPECT_FALSE(Find_Program_Folder(nullptr, "Probe", 42, "Raumschau", folder));
    EXPECT_FALSE(Find_Program_Folder((t / "EXEC").c_str(), nullptr, 42, "Raumschau", folder));
}

TEST(ViewerFolder, SeekKeyLineFromTheStartOrOnward) {
    TempDir t;
    write(t / "f.def", "#A\nx\n#B\ny\n#A2\n");
    FILE* f = std::fopen((t / "f.def").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(Seek_Key_Line(f, "#B", true));
    // A key matches as the beginning of a line. The search goes on behind #B, so the first line #A
    // is not seen again.
    EXPECT_TRUE(Seek_Key_Line(f, "#A", false)); // "#A2" after it
    EXPECT_FALSE(Seek_Key_Line(f, "#B", false));
    // Starting over must work even after the previous search ran to the end of the file.
    EXPECT_TRUE(Seek_Key_Line(f, "#B", true));
    EXPECT_FALSE(Seek_Key_Line(f, "#C", true));
    std::fclose(f);
}

// The underscores enclose the base name and the extension stays behind them. Only a dot in the
// last path element counts: the one in the folder v1.2 splits nothing.
TEST(ViewerFolder, RealProgramBesideTheLauncher) {
    EXPECT_EQ(Real_Program_Path("/opt/EXEC/Raumschau"), "/opt/EXEC/_Raumschau_");
    EXPECT_EQ(Real_Program_Path("/opt/EXEC/Raumschau.bin"), "/opt/EXEC/_Raumschau_.bin");
    EXPECT_EQ(Real_Program_Path("/opt/v1.2/Raumschau"), "/opt/v1.2/_Raumschau_");
    EXPECT_EQ(Launcher_Base_Name("/opt/EXEC/Raumschau.exe"), "Raumschau");
}

class Launcher : public Installation {
  protected:
    std::string proj;
    void SetUp() override {
        // Must come first: it sets t's paths, exec and top, and creates the folders used below.
        Installation::SetUp();
        proj = t / "proj";
        fs::create_directories(proj);
        fs::create_directories(exec + "/Probe");
        fs::create_directories(exec + "/QTVIEW/Textures");
        // The object file written below names Probe in its fourth line and 7 in its fifth, which
        // leads to this definition.
        write(exec + "/Probe/app0007.def", "#CWD\nAndere=X\nRaumschau=QTVIEW\n");
        fs::create_symlink(k_bin + "/qtstarter", exec + "/Raumschau");
        fs::copy_file(k_standin, exec + "/_Raumschau_");
        // the current object: a component of the program Probe, application 7
        write(top + "/TEMP/#CUR0001.OBJ", "Filer\nBasis\n\nProbe\n7\n1\nV1\nABCD\n");
    }
    // Drops an earlier TROVOBJ first, so repeated calls leave at most one. Call it after assigning
    // extra, since an assignment would discard the entry.
    void object(bool with) {
        extra.erase(
            std::remove_if(extra.begin(), extra.end(),
                           [](const std::string& e) { return e.rfind("TROVOBJ=", 0) == 0; }),
            extra.end());
        if (with) extra.push_back("TROVOBJ=" + top + "/TEMP/#CUR0001.OBJ");
    }
    std::string viewer_log() {
        wait_until([&] { return slurp(standin_log).find("\nend ") != std::string::npos; }, 5000);
        return slurp(standin_log);
    }
};

TEST_F(Launcher, TheViewerGetsItsFolderArgumentsAndItsCodeComesBack) {
    extra = {"EXEC=" + exec, "STANDIN_CODE=7", "_QVE_CWD_=/frueher",
             "LD_LIBRARY_PATH=/usr/lib/alt"};
    object(true);
    EXPECT_EQ(run({exec + "/Raumschau", "job.jsjb", "zwei Worte", "-x"}, proj), 7) << slurp(out);
    std::string log = viewer_log();
    EXPECT_EQ(lines_with(log, "start "), std::vector<std::string>{"_Raumschau_"});
    EXPECT_EQ(lines_with(log, "arg "),
              (std::vector<std::string>{"1 job.jsjb", "2 zwei Worte", "3 -x"}));
    // The viewer stays in the caller's folder; the folder from the #CWD section only shows up in
    // the variables below.
    EXPECT_EQ(lines_with(log, "cwd "), std::vector<std::string>{proj});
    EXPECT_EQ(env_of(log, "QT_PLUGIN_PATH"), exec + "/QTVIEW");
    EXPECT_EQ(env_of(log, "CSF_MDTVTexturesDirectory"), exec + "/QTVIEW/Textures");
    // The viewer's folder goes in front of the old value, joined by a colon, so its libraries are
    // found first.
    EXPECT_EQ(env_of(log, "LD_LIBRARY_PATH"), exec + "/QTVIEW:/usr/lib/alt");
    // The run was given /frueher here, so the launcher has to remove the variable, not merely
    // leave it unset.
    EXPECT_EQ(env_of(log, "_QVE_CWD_"), "<fehlt>");
}

TEST_F(Launcher, WithoutObjectExecOrEntryNothingIsSet) {
    struct Row {
        const char* what;
        bool object, exec;
        const char* def; // null: as set up
    } rows[] = {{"no current object", false, true, nullptr},
                {"no EXEC", true, false, nullptr},
                {"no entry for the launcher", true, true, "#CWD\nAndere=QTVIEW\n"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove(standin_log);
        if (r.def) write(exec + "/Probe/app0007.def", r.def);
        extra = {"_QVE_CWD_=/frueher"};
        if (r.exec) extra.push_back("EXEC=" + exec);
        object(r.object);
        EXPECT_EQ(run({exec + "/Raumschau", "a"}, proj), 0) << slurp(out);
        std::string log = viewer_log();
        EXPECT_EQ(lines_with(log, "arg "), std::vector<std::string>{"1 a"});
        EXPECT_EQ(lines_with(log, "cwd "), std::vector<std::string>{proj});
        // run_env() strips these from our own environment, so a value found here could only come
        // from extra or the launcher.
        for (const char* v :
             {"QT_PLUGIN_PATH", "CSF_MDTVTexturesDirectory", "_QVE_CWD_", "LD_LIBRARY_PATH"})
            EXPECT_EQ(env_of(log, v), "<fehlt>") << v;
    }
}

TEST_F(Launcher, TheExtensionStaysAndNoRealProgramGives255) {
    fs::create_symlink(k_bin + "/qtstarter", exec + "/Raumschau.bin");
    fs::copy_file(k_standin, exec + "/_Raumschau_.bin");
    EXPECT_EQ(run({exec + "/Raumschau.bin"}, proj), 0);
    EXPECT_EQ(lines_with(viewer_log(), "start "), std::vector<std::string>{"_Raumschau_.bin"});
    fs::create_symlink(k_bin + "/qtstarter", exec + "/Solo");
    // There is no _Solo_ beside the link, so nothing can be started.
    EXPECT_EQ(run({exec + "/Solo"}, proj), 255);
}

TEST_F(Launcher, AStopReachesTheViewer) {
    extra = {"EXEC=" + exec, "STANDIN_WAIT_MS=60000"};
    object(true);
    std::vector<std::string> env = run_env();
    PLAT_SPAWN_OPTS o;
    o.env = &env;
    o.cwd = proj.c_str();
    o.output_file = out.c_str();
    // run() switches the stop pipe off, which is why this test spawns the launcher itself.
    PLAT_PROC p; // with its stop pipe
    ASSERT_EQ(plat_spawn({exec + "/Raumschau", "job.jsjb"}, &o, &p), 0);
    ASSERT_TRUE(
        wait_until([&] { return slurp(standin_log).find("\nready\n") != std::string::npos; }));
    ASSERT_EQ(plat_proc_stop(&p), 0);
    int code = -1;
    bool ended = plat_proc_wait_ms(&p, 10000, &code) == 1;
    if (!ended) plat_proc_terminate(&p, 200);
    EXPECT_TRUE(ended);
    // The library's stop code, or the viewer's own after its orderly end,
    // whichever ends the launcher first.
    EXPECT_TRUE(code == 255 || code == 15) << code;
    std::string log = slurp(standin_log);
    EXPECT_NE(log.find("\nready\nstop\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nend "), std::string::npos) << log;
}

} // namespace

} // namespace qtstarter_tests
