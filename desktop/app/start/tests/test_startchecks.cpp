// The desktop's start-up checks: the temp number and its marks, the clean-up
// at the end, the directory variables, the print logos' move, the spool
// folder, the free disk space, and the exit question with its warning sheet.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "deskmsg.h"
#include "deskstate.h"
#include "startchecks.h"

#include "qvesysinfo.h"

namespace {

namespace fs = std::filesystem;


// Names only, without the path and without going into subfolders; a subfolder's own name is
// included. The set makes comparisons independent of the order the directory is read in. A missing
// folder throws, so a call also demands that the folder exists.
std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

// Both parts are padded to three digits: mark(5, 2) is "#005002" and mark(50) is "#050000", so the
// numbers 5 and 50 never share a four-character beginning.
std::string mark(int n, int slot = 0) {
    char s[16];
    std::snprintf(s, sizeof s, "#%03d%03d", n, slot);
    return s;
}

// Each test runs against its own empty installation folder in TROVTOP, with the desk's global
// state, hooks and message sink set afresh, so the tests do not depend on their order.
class StartChecks : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(top_.ok());
        QVESetEnv("TROVTOP", top_.path().c_str(), 1);
        QVESetEnv("TROVNET", "ws1", 1);
        // Removed so that tmpnr() tells a number set by the call from one left by an earlier test.
        QVESetEnv("TMPNR", nullptr, 1);
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        DESK = DESK_STATE{};
        DESK_TEMP_NUMBER = 0;
        Start_Check_Hooks = START_CHECK_HOOKS{};
    }
    void TearDown() override {
        Desk_Message_Sink = nullptr;
        // TROVDRIVES is set by the disk space test alone, but removed here so that it goes even
        // when that test stops early.
        for (const char* v : {"TROVTOP", "TROVNET", "TMPNR", "TROVDRIVES"}) QVESetEnv(v, nullptr, 1);
        Desk_Disk_Free_Query = Get_Disk_Free;
        Start_Check_Hooks = START_CHECK_HOOKS{};
        DESK = DESK_STATE{};
    }
    // The fixture does not create this folder; a test that writes no file into it leaves that to
    // the code under test.
    std::string temp() { return top_ / "TEMP"; }
    // A missing variable becomes "(none)", since a std::string must not be built from a null
    // pointer.
    std::string tmpnr() {
        const char* v = QVEGetEnv("TMPNR");
        return v ? v : "(none)";
    }
    TempDir top_{"startchecks"};
};

// The marks found in TEMP, the number chosen, the console's warning, and
// the marks after (the own one made, LOCK gone).
TEST_F(StartChecks, TempNumberTable) {
    // 952 marks with the slots 0, 1 and 2 in turn, so a number has to count as taken whatever its
    // slot; the full list holds all 1000 three-digit numbers.
    std::vector<std::string> crowded, full;
    for (int n = 0; n <= 951; ++n) crowded.push_back(mark(n, n % 3));
    for (int n = 0; n <= 999; ++n) full.push_back(mark(n));
    // The console text is UTF-8, unlike the cp850 desk messages. The literal is split after \xBC
    // because the following "be" would otherwise be read as further hex digits.
    const std::string warning = " WARNUNG: das Verzeichnis " + top_.path() + "\\TEMP\n" +
                                "          enth\xC3\xA4lt sehr viele Dateien, die besagen, dass\n" +
                                "          \xC3\xBC" "ber 950 Schreibtische belegt sind.\n";
    struct Case {
        const char* what;
        bool network;
        std::vector<std::string> before;
        // The lowest free number, not the one after the highest: marks of 0, 10 and 11 give 1.
        // Without TROVNET it is 0 even though a mark of 0 exists, and with 0 to 999 taken it is
        // 1000, with no mark made.
        int number;
        std::string own_mark; // "" none made
        bool warned;
    } cases[] = {
        {"no TROVNET", false, {mark(0)}, 0, "", false},
        {"empty TEMP", true, {}, 0, mark(0), false},
        {"marks of 0 and 1", true, {mark(0), mark(1, 4)}, 2, mark(2), false},
        {"10 is not 1", true, {mark(0), mark(10), mark(11, 7) + ".STA"}, 1, mark(1), false},
        {"work paths and state files mark too", true, {mark(0) + "01", mark(1) + "01.STA"}, 2, mark(2), false},
        {"other files do not", true, {"#01.TMP", "#0", "#00A000", "LOCKX", "000000"}, 0, mark(0), false},
        {"0 to 951 taken", true, crowded, 952, mark(952), true},
        {"all taken", true, full, 1000, "", true},
    };
    for (const Case& c : cases) {
        // Clears the previous row's marks. For a row without files TEMP is then missing
        // altogether, and names_in below passes only if the call created it.
        fs::remove_all(temp());
        for (const std::string& f : c.before) write_file(temp() + "/" + f, "");
        QVESetEnv("TROVNET", c.network ? "ws1" : nullptr, 1);
        // A value no row expects, so a number left untouched cannot pass for the expected 0.
        DESK_TEMP_NUMBER = -1;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Claim_Temp_Number(), 1) << c.what;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(DESK_TEMP_NUMBER, c.number) << c.what;
        EXPECT_EQ(tmpnr(), std::to_string(c.number)) << c.what;
        EXPECT_EQ(out, c.warned ? warning : "") << c.what;
        // The whole folder is compared: the earlier files must survive, and a LOCK left behind
        // would show up as an extra name.
        std::set<std::string> want(c.before.begin(), c.before.end());
        if (!c.own_mark.empty()) want.insert(c.own_mark);
        EXPECT_EQ(names_in(temp()), want) << c.what;
    }
}

// Without TROVTOP nothing is done; a TEMP that cannot be made is reported
// and a number chosen all the same.
TEST_F(StartChecks, TempNumberWithoutInstallationOrTemp) {
    // Here the call returns 0 and leaves TMPNR unset; in the other cases it returns 1, even when
    // it had to warn.
    QVESetEnv("TROVTOP", nullptr, 1);
    EXPECT_EQ(Claim_Temp_Number(), 0);
    EXPECT_EQ(tmpnr(), "(none)");
    QVESetEnv("TROVTOP", top_.path().c_str(), 1);
    // A plain file at TEMP's path keeps the folder from being created.
    write_file(temp(), "eine Datei");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Claim_Temp_Number(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " WARNUNG: das Verzeichnis " + top_.path() +
                       "\\TEMP\n          existiert nicht und kann auch nicht erzeugt werden.\n");
    EXPECT_EQ(tmpnr(), "0");
}

// A LOCK another desktop holds is waited for (a bounded wait), then the
// search goes on without it, and the other's LOCK stays.
TEST_F(StartChecks, TempNumberAfterWaitingForAHeldLock) {
    write_file(temp() + "/LOCK", "");
    write_file(temp() + "/" + mark(0), "");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Claim_Temp_Number(), 1);
    // Only a lower bound, on a clock that changes of the system time do not affect. Without the
    // wait the call would return almost at once and fail here.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    EXPECT_EQ(DESK_TEMP_NUMBER, 1);
    EXPECT_EQ(names_in(temp()), (std::set<std::string>{"LOCK", mark(0), mark(1)}));
}

// The end removes the files of the own number only, then the desk's
// scratch folders are emptied.
TEST_F(StartChecks, CleanDeskTempRemovesOnlyTheOwnMarks) {
    const std::vector<std::string> own = {mark(5), mark(5, 1), mark(5) + "00.STA", mark(5, 2) + "01"};
    // Near misses for number 5: "#050000" and "#051000" differ within the three digits, while
    // "#0051" does begin with "#005" but is shorter than a mark. The prefix alone therefore must
    // not decide.
    const std::vector<std::string> others = {mark(50), mark(51), mark(6), "#05.TMP", "#0051", "ANDERE", "LOCK"};
    for (const auto& f : own) write_file(temp() + "/" + f, "");
    for (const auto& f : others) write_file(temp() + "/" + f, "");
    fs::create_directories(temp() + "/" + mark(5, 3)); // a folder stays
    DESK_TEMP_NUMBER = 5;
    std::snprintf(DESK.home, sizeof DESK.home, "%s", (top_ / "USER.1").c_str());
    // Static, so that the lambda can reach it without a capture and still convert to a plain
    // function pointer. It keeps its value between runs, hence the assignment that follows.
    static std::string cleaned;
    cleaned = "(nicht)";
    Start_Check_Hooks.clean_temp_folders = [](const char* path) { cleaned = path; };
    Clean_Desk_Temp();
    std::set<std::string> want(others.begin(), others.end());
    want.insert(mark(5, 3));
    EXPECT_EQ(names_in(temp()), want);
    EXPECT_EQ(cleaned, top_ / "USER.1");
}

// The directory variables into the desktop's copies; a missing one is
// reported and its copy kept.
TEST_F(StartChecks, ReadDeskEnvironment) {
    const std::vector<std::string> vars = {"ROOT", "EXEC", "DATA", "TEMP", "HOME", "DRAM"};
    // The fixture does not restore these variables, so the test does it at its end. An empty entry
    // stands for "was not set" and removes the variable again.
    std::map<std::string, std::string> old;
    for (const auto& v : vars) {
        const char* o = QVEGetEnv(v.c_str());
        old[v] = o ? o : "";
        QVESetEnv(v.c_str(), ("/desk/" + v).c_str(), 1);
    }
    QVESetEnv("DRAM", nullptr, 1);
    // The earlier value that has to survive, as DRAM is missing from the environment.
    std::strcpy(DESK.dram, "/vorher/RAM");
    static int resets = 0;
    resets = 0;
    Start_Check_Hooks.reset_folder_depth = [] { ++resets; };
    testing::internal::CaptureStdout();
    const int flag = Read_Desk_Environment();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("unknown DRAM (Environment\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("unknown ROOT"), std::string::npos) << out;
    EXPECT_STREQ(DESK.root, "/desk/ROOT");
    EXPECT_STREQ(DESK.exec, "/desk/EXEC");
    EXPECT_STREQ(DESK.data, "/desk/DATA");
    EXPECT_STREQ(DESK.temp, "/desk/TEMP");
    EXPECT_STREQ(DESK.home, "/desk/HOME");
    EXPECT_STREQ(DESK.dram, "/vorher/RAM");
    EXPECT_EQ(resets, 1);
    // The OS notice: once, when the system is of kind 8 and DATA holds no
    // OSTEST.
    QVE_OS_INFO os{};
    QVEOSInfo(&os);
    // The expected flag depends on the system the test runs on, so it is worked out from the same
    // system information: 1 with the QVE_OS_KIND_CURRENT bit, else 0.
    const int kind8 = (os.kind & QVE_OS_KIND_CURRENT) ? 1 : 0;
    EXPECT_EQ(flag, kind8);
    EXPECT_NE(out.find(std::string("OS = ")), std::string::npos) << out;
    EXPECT_EQ(desk_said().size(), size_t(kind8));
    if (kind8 && !desk_said().empty()) {
        // rfind with position 0 can match only at the start, so this asks whether the notice
        // begins with the system's name.
        EXPECT_EQ(desk_said()[0].rfind(std::string(os.name) + "| | |", 0), 0u) << desk_said()[0];
    }
    desk_said().clear();
    testing::internal::CaptureStdout();
    // The flag is returned again on the second call, but neither the "OS = " line nor the notice
    // is repeated.
    EXPECT_EQ(Read_Desk_Environment(), kind8);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("OS = "), std::string::npos);
    EXPECT_TRUE(desk_said().empty());
    // DATA has to name a real folder now, since the OSTEST file in it turns the flag to 0 on any
    // system.
    write_file(top_ / "DATA/OSTEST", "");
    QVESetEnv("DATA", (top_ / "DATA").c_str(), 1);
    EXPECT_EQ(Read_Desk_Environment(), 0);
    for (const auto& v : vars) QVESetEnv(v.c_str(), old[v].empty() ? nullptr : old[v].c_str(), 1);
}

// Pictures in DATA and its resolution folders move to LAYOUT, over older
// ones there; a second run finds nothing to move.
TEST_F(StartChecks, MigrateLayoutLogosTwice) {
    const std::string data = top_ / "EXEC_DATA";
    std::strcpy(DESK.data, data.c_str());
    write_file(data + "/PRT_LOG1.BMP", "bmp1");
    write_file(data + "/PRT_LOG2.PIX", "pix2");
    write_file(data + "/PRT_LOG3.TXT", "kein Logo");
    write_file(data + "/F180X180/PRT_LOG1.BMP", "180");
    write_file(data + "/F360X360/PRT_LOG3.BMP", "360-3");
    write_file(data + "/F360X360/PRT_LOG9.PIX", "360-9");
    write_file(top_ / "LAYOUT/PRT_LOG1.BMP", "alt");
    // Five pictures move but the result is 2: only those directly in DATA are counted, not the
    // three from the resolution folders.
    EXPECT_EQ(Migrate_Layout_Logos(), 2);
    EXPECT_EQ(read_file(top_ / "LAYOUT/PRT_LOG1.BMP"), "bmp1");
    EXPECT_EQ(read_file(top_ / "LAYOUT/PRT_LOG2.PIX"), "pix2");
    EXPECT_EQ(read_file(top_ / "LAYOUT/F180X180/PRT_LOG1.BMP"), "180");
    EXPECT_EQ(read_file(top_ / "LAYOUT/F360X360/PRT_LOG3.BMP"), "360-3");
    EXPECT_EQ(read_file(top_ / "LAYOUT/F360X360/PRT_LOG9.PIX"), "360-9");
    // Created although DATA has no F300X300 folder at this point.
    EXPECT_TRUE(fs::is_directory(top_ / "LAYOUT/F300X300"));
    // The emptied resolution folders stay in DATA, and so does the file whose ending is not that
    // of a picture.
    EXPECT_EQ(names_in(data), (std::set<std::string>{"F180X180", "F360X360", "PRT_LOG3.TXT"}));
    EXPECT_TRUE(names_in(data + "/F360X360").empty());
    EXPECT_EQ(Migrate_Layout_Logos(), 0);
    EXPECT_EQ(read_file(top_ / "LAYOUT/PRT_LOG1.BMP"), "bmp1");

    // Pictures left only in a resolution folder stay there.
    write_file(data + "/F300X300/PRT_LOG4.BMP", "300");
    // The resolution folders are handled only when DATA itself holds a picture; here it holds
    // none, so 0 is returned and the file stays.
    EXPECT_EQ(Migrate_Layout_Logos(), 0);
    EXPECT_TRUE(fs::exists(data + "/F300X300/PRT_LOG4.BMP"));
    // No installation: nothing.
    QVESetEnv("TROVTOP", nullptr, 1);
    write_file(data + "/PRT_LOG5.BMP", "5");
    EXPECT_EQ(Migrate_Layout_Logos(), 0);
    EXPECT_TRUE(fs::exists(data + "/PRT_LOG5.BMP"));
    // A LAYOUT that cannot be made ends with the error.
    TempDir other{"startchecks2"};
    // A second installation is needed because the first already has its LAYOUT folder. The result
    // is then an error, not a count, and the picture must still be in DATA.
    QVESetEnv("TROVTOP", other.path().c_str(), 1);
    write_file(other / "LAYOUT", "eine Datei");
    EXPECT_NE(Migrate_Layout_Logos(), 0);
    EXPECT_TRUE(fs::exists(data + "/PRT_LOG5.BMP"));
}

// A missing folder is created and an existing one accepted, both silently with 0; a plain file in
// its place gives the warning and a result other than 0.
TEST_F(StartChecks, SpoolFolder) {
    const std::string home = top_ / "USER.1";
    fs::create_directories(home);
    std::strcpy(DESK.home, home.c_str());
    EXPECT_EQ(Check_Spool_Folder(), 0);
    EXPECT_TRUE(fs::is_directory(home + "/SPOOL"));
    EXPECT_EQ(Check_Spool_Folder(), 0);
    EXPECT_TRUE(desk_said().empty());
    fs::remove(home + "/SPOOL");
    write_file(home + "/SPOOL", "eine Datei");
    EXPECT_NE(Check_Spool_Folder(), 0);
    EXPECT_EQ(desk_said(), std::vector<std::string>{"Warnung:|Das SPOOL-Verzeichnis existiert nicht|und kann nicht "
                                                   "erzeugt werden !?!|Dies kann zu Problemen bei der!|" +
                                                   cp850("Drucklistenerzeugung führen!")});
}

// Free space against the threshold: larger passes, equal does not; the
// messages of the two types; the drive of a path without drive letter.
TEST_F(StartChecks, DiskSpaceAtTheThreshold) {
    // Static, so that the query lambda can use them without a capture. A negative s_free makes the
    // query fail.
    static double s_free;
    static int s_drive;
    Desk_Disk_Free_Query = [](int drive, DISK_SPACE_INFO* info) {
        s_drive = drive;
        if (s_free < 0) return -1;
        // One cluster is 512 bytes, so the free sizes in the table are multiples of 512; others
        // would be rounded down. 1000448 gives 1954 clusters.
        info->free_clusters = uint32_t(s_free / 512);
        info->sectors_per_cluster = 1;
        info->bytes_per_sector = 512;
        return 0;
    };
    // 0xC4 is the horizontal line character in code page 850.
    const std::string rule(50, '\xC4');
    const std::string type2 = "WARNUNG|" + rule + "|@|" + rule + "||" + cp850("Die zur Zeit verfügbare Plattenkapazität") +
                              "|ist zu klein, um ein konfliktfreies Funktionieren|" +
                              cp850("des QVE-Systems gewährleisten zu können.") + "||" +
                              cp850("Löschen Sie nicht mehr benötigte Bauteile") + "|" +
                              cp850("und Projekte sowie Dateien, die außerhalb") +
                              "|des QVE-Datenbereiches auf dem o. a. Laufwerk|existieren!";
    const std::string type1 = "|@||" + cp850("Die zur Zeit verfügbare Plattenkapazität") +
                              "|ist zu klein, um die ausgewählte Funktion|" + cp850("ausführen zu können");
    // Puts the size line in place of the '@'. The text is taken by value, so both templates can be
    // used for several rows.
    auto with = [](std::string text, const std::string& line) { return text.replace(text.find('@'), 1, line); };
    // The test folder lies under both mappings, "/" for C: and its own path for D:. The last row
    // expects D:, the closer match.
    QVESetEnv("TROVDRIVES", ("C:=/;D:=" + top_.path()).c_str(), 1);
    struct Case {
        const char* path;
        double free, bytes;
        // Type 2 gives the long warning, type 1 the short one, and type 3 fails without a message.
        int type;
        int result;
        // Counted from A: as 1, so C: is 3; the lower-case "e:" has to give 5. A failed query
        // counts as 0 bytes free, which is not more than the 0 asked for and so fails too.
        int drive;
        std::string message;
    } cases[] = {
        {"C:\\TROV", 1000448, 1000000, 2, 1, 3, ""},
        {"C:\\TROV", 1000000 - 1000000 % 512 + 512 * 0, 999936, 2, 0, 3,
         with(type2, "999936 Byte freier Speicher auf Laufwerk C:")},
        {"e:\\x", 512, 512, 1, 0, 5, with(type1, "512 Byte freier Speicher auf Laufwerk E:")},
        {"C:\\", 0, 1000000, 3, 0, 3, ""},
        {"C:\\", -1, 0, 1, 0, 3, with(type1, "0 Byte freier Speicher auf Laufwerk C:")},
        {"", 5120, 0, 2, 1, 4, ""}, // filled in below: a path on D: without drive letter
    };
    const std::string on_d = top_ / "USER.1/ROOT";
    fs::create_directories(on_d);
    // Index 5 is the last row, so a row inserted before it means changing this index. The pointer
    // stays valid because on_d outlives the loop.
    cases[5].path = on_d.c_str();
    for (const Case& c : cases) {
        s_free = c.free;
        // No drive has the number 0, so a row in which the query is not called fails instead of
        // passing with the previous row's drive.
        s_drive = 0;
        desk_said().clear();
        EXPECT_EQ(Check_Disk_Space(c.path, c.bytes, c.type), c.result) << c.path << " " << c.free;
        EXPECT_EQ(s_drive, c.drive) << c.path;
        EXPECT_EQ(desk_said(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.path << " " << c.free;
    }
}

// ---- The exit question --------------------------------------------------------------------

class ExitQuestion : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        Start_Check_Hooks = START_CHECK_HOOKS{};
        desk_said().clear();
    }
    void TearDown() override {
        Start_Check_Hooks = START_CHECK_HOOKS{};
        DeskSheetTest::TearDown();
    }
};

// At namespace scope so that the hook's lambda can read it without a capture; each row sets it
// before asking.
int g_in_work = 0;

// No component in work: the question "Ende"; with components the warning
// sheet in its two wordings; the answers.
TEST_F(ExitQuestion, QuestionAndWarningSheet) {
    Start_Check_Hooks.components_in_work = [] { return g_in_work; };
    struct Case {
        int in_work;
        // The title of the expected sheet, then the button's number, or 0 and a key instead.
        SheetAnswer answer;
        // 1 ends the desktop. The buttons are not alike: button 1 ends it in "Ende" but stays in
        // "Warnung", where button 2 ends it. Return accepts the question, Escape declines the
        // warning.
        int result;
        const char* golden; // the sheet's look, compared once
    } cases[] = {
        {0, {"Ende", 1, ""}, 1, "startchecks/exit_question.png"},
        {0, {"Ende", 2, ""}, 0, nullptr},
        {0, {"Ende", 0, "Return"}, 1, nullptr},
        {1, {"Warnung", 1, ""}, 0, "startchecks/exit_warning_1.png"},
        {3, {"Warnung", 2, ""}, 1, "startchecks/exit_warning_3.png"},
        {3, {"Warnung", 0, "Escape"}, 0, nullptr},
    };
    for (const Case& c : cases) {
        g_in_work = c.in_work;
        answer_with({c.answer});
        EXPECT_EQ(Confirm_Desktop_Exit(), c.result) << c.in_work << " " << c.answer.code << c.answer.key;
        EXPECT_EQ(titles(), std::vector<std::string>{c.answer.title});
        // The prepared answer must have been used up, so exactly one sheet asked for it.
        EXPECT_TRUE(g_answers.empty());
        EXPECT_EQ(PS_Level, -1);
        if (c.golden) {
            EXPECT_TRUE(looks(c.answer.title, c.golden)) << c.golden;
        }
        if (c.in_work) {
            ASSERT_FALSE(g_seen_sheets.empty());
            // Both edges belong to the sheet, hence the + 1. The width is the same for one
            // component and for several.
            EXPECT_EQ(g_seen_sheets[0].x2 - g_seen_sheets[0].x1 + 1, 260);
        }
    }
}

// While files are being moved the desktop does not end and asks nothing.
TEST_F(ExitQuestion, NotWhileFilesAreMoved) {
    // Both hooks report something, which shows that moving files take precedence: the result is 0
    // without the warning about components.
    Start_Check_Hooks.files_moving = [] { return 1; };
    Start_Check_Hooks.components_in_work = [] { return 2; };
    EXPECT_EQ(Confirm_Desktop_Exit(), 0);
    EXPECT_TRUE(g_seen_sheets.empty());
}

} // namespace
