// The editor's own print path in this process, against the print
// manager's stand-in: the job byte for byte, spool names, a leftover job,
// the hardware file, the spool file to a port sink or into the job
// device's queue, and the port's status bytes.
#include "printjob.h"

#include "demo_env_util.h"
#include "px_test_util.h"
#include "trov_test_dir.h"

#include "qvefont.h"
#include "qvegraf.h"
#include "qvejob.h"
#include "qvemouse.h"
#include "qvesheet.h"

#include "plat/env.h"
#include "plat/events.h"
#include "plat/process.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

// The search goes on behind the inserted text, so a replacement that contains the sought text is
// not replaced again. The sought text must not be empty, or the loop would never end.
std::string replace_all(std::string s, const std::string& what, const std::string& with) {
    for (size_t p = 0; (p = s.find(what, p)) != std::string::npos; p += with.size()) s.replace(p, what.size(), with);
    return s;
}

// What the print showed, one message a line ("|" between its lines).
std::vector<std::string> g_told;
// What record_message returns for each message shown, and so the user's answer when the message is
// a question.
int g_answer = 0;
// Two lines "a" and "b" are stored as "a|b", and as "a|b ?" when they are a question.
int record_message(const char* const* lines, int count, int question) {
    std::string m;
    for (int i = 0; i < count; ++i) m += (i ? "|" : "") + std::string(lines[i]);
    g_told.push_back(m + (question ? " ?" : ""));
    return g_answer;
}

// A hardware file as the desk's node file holds it: other sections first,
// then the ports and the devices; "Drucker 1" on port `port`.
std::string hardware_file(int port) {
    // Eight port lines, then eight devices, each with two texts in guillemets, a number and a
    // port. The guillemets are the CP850 bytes AE and AF. The literal is split before "A4" because
    // a hex escape takes in all hex digits that follow it.
    return "[NETZ]\nirgendwas 1 2 3\nPARSERHRD Drucker und Plotter\n"
           "-1 0 0 0 0\n-1 0 0 0 0\n-1 0 0 0 0\n-1 0 0 0 0\n"
           "-1 9600 1 8 1\n-1 9600 1 8 1\n-1 9600 1 8 1\n-1 9600 1 8 1\n"
           "\xAEHausdrucker\xAF \xAE" "A4 hoch\xAF 7 " +
           std::to_string(port) +
           "\n"
           "\xAE\xAF \xAE\xAF 0 3\n\xAE\xAF \xAE\xAF 0 3\n\xAE\xAF \xAE\xAF 0 3\n\xAE\xAF \xAE\xAF 0 3\n"
           "\xAE\xAF \xAE\xAF 0 3\n\xAE\xAF \xAE\xAF 0 3\n\xAE\xAF \xAE\xAF 0 -1\n";
}

class PrintJob : public ::testing::Test {
  protected:
    std::string dir, temp, home, spool, exec, record, sink;
    // For each variable changed: whether it was set before, and its value then.
    std::map<std::string, std::pair<bool, std::string>> saved;

    void set(const std::string& name, const std::string& value) {
        // Only the first change stores the old value. A variable set several times in a test still
        // returns to what it was before the test.
        if (!saved.count(name)) {
            std::string old;
            bool had = plat_env_get(name.c_str(), old);
            saved[name] = {had, old};
        }
        plat_env_set(name.c_str(), value.c_str());
    }
    // Goes through set first only so that the old value is kept for TearDown; then the variable is
    // really removed, not left empty.
    void unset(const std::string& name) {
        set(name, "");
        plat_env_set(name.c_str(), nullptr);
    }
    void SetUp() override {
        char tmpl[] = "/tmp/trov-printjob-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        temp = dir + "/temp";
        home = dir + "/desk";
        spool = home + "/SPOOL";
        exec = dir + "/exec";
        record = dir + "/record";
        sink = dir + "/lpt1";
        fs::create_directories(temp);
        fs::create_directories(spool);
        fs::create_directories(exec);
        fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/druckhof_standin", exec + "/Druckhof");
        set("TROVREGISTRY", dir + "/reg");
        // TROVREGISTRY already points into the test's directory, so the key is made there. Keep
        // this order.
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        set("TEMP", temp);
        set("HOME", home);
        set("EXEC", exec);
        set("HARD", dir + "/1.HWD");
        set("TROVPORTS", "LPT1=" + sink);
        set("STANDIN_RECORD", record);
        unset("STANDIN_SPOOL");
        unset("STANDIN_SPOOL_SIZE");
        unset("STANDIN_FRAME");
        // Tables, message function and port statuses are global and outlive a test in the same
        // process, so each test begins by putting them back.
        Reset_Print_Tables();
        g_told.clear();
        g_answer = 0;
        Set_Print_Message_Function(record_message);
        Set_Print_Port_Statuses(nullptr, 0);
    }
    void TearDown() override {
        Set_Print_Message_Function(nullptr);
        Set_Print_Port_Statuses(nullptr, 0);
        // BusyDeviceGetsTheSpoolFileQueued switches job processing off; it is switched on here
        // even if that test stopped early.
        SetJobOnOff(1);
        // A null value removes a variable that was not set before the test.
        for (auto& [name, v] : saved) plat_env_set(name.c_str(), v.first ? v.second.c_str() : nullptr);
        fs::remove_all(dir);
    }
    std::string list() { return temp + "/ZEILED.KVL"; }
    // The stored job has placeholders where paths differ from run to run: @SPOOL@ for the whole
    // spool file name, @TEMP@ for the directory.
    std::string golden_job(const std::string& spool_name) {
        return replace_all(replace_all(trov_read_file(kFixtures + "print.job"), "@SPOOL@", spool + "/" + spool_name), "@TEMP@",
                           temp);
    }
};

TEST_F(PrintJob, JobFileEqualsGolden) {
    // The unnamed stream is closed at the end of its statement, so both files are on disk before
    // the next name is looked for.
    std::ofstream(spool + "/1.SRC") << "x";
    std::ofstream(spool + "/2.SRC") << "x";
    Next_Spool_Name();
    // The name found is left in the global PRINT_SPOOL_FILE, from where the job written next takes
    // it.
    EXPECT_EQ(std::string(PRINT_SPOOL_FILE), spool + "/3.SRC");
    ASSERT_EQ(Write_Print_Job(0, list().c_str()), 1);
    // Colour line, mode line, the Windows printer of device 1, the spool
    // file and the one list.
    EXPECT_EQ(trov_read_file(temp + "/#PRINT.JOB"), golden_job("3.SRC"));
    EXPECT_TRUE(g_told.empty());

    // A job there already is not written over, nor one through a link.
    EXPECT_EQ(Write_Print_Job(0, list().c_str()), 0);
    ASSERT_EQ(g_told.size(), 1u);
    // Umlauts are CP850 bytes, 84 for ä and 94 for ö. The literal is split after 94 because the
    // "f" behind it would be read as another hex digit.
    EXPECT_EQ(g_told[0], "Sorry:|Kann die tempor\x84re|Drucksteuerdatei|nicht \x94" "ffnen.");
    fs::remove(temp + "/#PRINT.JOB");
    fs::create_symlink(dir + "/elsewhere", temp + "/#PRINT.JOB");
    EXPECT_EQ(Write_Print_Job(0, list().c_str()), 0);
    // The link points to nothing, so a test for existence that follows links would find no job
    // there, and a plain create would have made this file.
    EXPECT_FALSE(fs::exists(dir + "/elsewhere"));
}

TEST_F(PrintJob, SpoolNamesTakeTheSmallestFreeNumber) {
    // Gaps are filled first: with 1 and 3 present the next is 2. Only the exact name counts, so
    // neither "1.JOB" nor "01.SRC" takes the number 1.
    const struct {
        std::vector<const char*> present;
        const char* next;
    } rows[] = {
        {{}, "1.SRC"},
        {{"1.SRC", "2.SRC"}, "3.SRC"},
        {{"2.SRC"}, "1.SRC"},
        {{"1.SRC", "3.SRC"}, "2.SRC"},
        {{"1.JOB", "01.SRC"}, "1.SRC"},
    };
    for (const auto& r : rows) {
        // Emptied for each row, or the files of earlier rows would take numbers too.
        fs::remove_all(spool);
        fs::create_directories(spool);
        for (const char* f : r.present) std::ofstream(spool + "/" + f) << "x";
        Next_Spool_Name();
        EXPECT_EQ(std::string(PRINT_SPOOL_FILE), spool + "/" + r.next) << r.next;
    }
}

TEST_F(PrintJob, HardwareFileGivesThePortsAndDevices) {
    EXPECT_EQ(Read_Hardware_Definition(), 1); // none there: the defaults stay
    EXPECT_EQ(PRINT_DEVICES[0].port, PRINT_PORT_NONE);
    EXPECT_EQ(PRINT_DEVICES[7].port, -1);
    EXPECT_EQ(PRINT_PORTS[0].defined, 0);
    EXPECT_EQ(PRINT_PORTS[PRINT_PORT_NONE].defined, 1);

    std::ofstream(dir + "/1.HWD", std::ios::binary) << hardware_file(0);
    EXPECT_EQ(Read_Hardware_Definition(), 0);
    EXPECT_EQ(PRINT_DEVICES[0].port, 0);
    EXPECT_STREQ(PRINT_DEVICES[0].text1, "Hausdrucker");
    EXPECT_STREQ(PRINT_DEVICES[0].text2, "A4 hoch");
    EXPECT_EQ(PRINT_DEVICES[0].number, 7);
    EXPECT_EQ(PRINT_DEVICES[7].port, -1);
    // Port 4 is the first of the four lines "-1 9600 1 8 1"; settings[0] is the -1 before it.
    EXPECT_EQ(PRINT_PORTS[4].settings[1], 9600);
    for (const PRINT_PORT& p : PRINT_PORTS) EXPECT_EQ(p.defined, 1) << p.name;

    // Texts cut to their fields, a port outside the table prints nowhere,
    // a section cut short leaves the tables as they were.
    Reset_Print_Tables();
    std::string long_text = hardware_file(9);
    long_text = replace_all(long_text, "Hausdrucker", std::string(40, 'h'));
    std::ofstream(dir + "/1.HWD", std::ios::binary) << long_text;
    EXPECT_EQ(Read_Hardware_Definition(), 0);
    EXPECT_EQ(std::string(PRINT_DEVICES[0].text1), std::string(29, 'h'));
    EXPECT_EQ(PRINT_DEVICES[0].port, PRINT_PORT_NONE);
    Reset_Print_Tables();
    std::string cut = hardware_file(0);
    // Only the last of the eight devices is missing, yet nothing of the section may be taken over.
    // The reader has to have it complete before it changes the tables.
    std::ofstream(dir + "/1.HWD", std::ios::binary) << cut.substr(0, cut.find("\xAE\xAF \xAE\xAF 0 -1"));
    // 0 tells that the file could be opened, not that the tables were filled from it.
    EXPECT_EQ(Read_Hardware_Definition(), 0);
    EXPECT_EQ(PRINT_DEVICES[0].port, PRINT_PORT_NONE);
    EXPECT_EQ(PRINT_PORTS[0].defined, 0);
}

TEST_F(PrintJob, GuillemetFields) {
    const struct {
        const char* input;
        // The size counts the terminating zero: with 4, "abcdef" gives "abc", and the rest is read
        // away up to the closing byte.
        int size;
        // An empty field has length 0, a missing one -1. In the missing case the byte that was not
        // an opening guillemet is given back, so the next read still returns 'a'.
        int length;
        const char* text;
        int next; // the byte read after the field
    } rows[] = {
        {" \t\r\n\xAE" "abc\xAF" "X", 30, 3, "abc", 'X'},
        {"\xAE\xAF" "X", 30, 0, "", 'X'},
        {"\xAE" "abcdef\xAF" "X", 4, 3, "abc", 'X'},
        {"abc", 30, -1, "", 'a'},
        {" \n", 30, -1, "", EOF},
    };
    for (const auto& r : rows) {
        // The stream is opened for reading only, so the literal behind the const_cast is not
        // written to. Its length leaves out the terminating zero, so the end comes as EOF.
        FILE* f = fmemopen(const_cast<char*>(r.input), std::strlen(r.input), "rb");
        ASSERT_NE(f, nullptr);
        char buf[64] = "";
        EXPECT_EQ(Read_Guillemet_Field(f, buf, r.size), r.length) << r.input;
        EXPECT_STREQ(buf, r.text) << r.input;
        EXPECT_EQ(std::fgetc(f), r.next) << r.input;
        std::fclose(f);
    }
    // More than 100 characters: the field still ends at its closing byte.
    std::string text = "\xAE" + std::string(150, 'z') + "\xAF" "7";
    FILE* f = fmemopen(text.data(), text.size(), "rb");
    char buf[200];
    // The buffer would hold all 150 characters, but a field gives at most 100 whatever its size.
    // The other 50 are read away, so the '7' comes next.
    EXPECT_EQ(Read_Guillemet_Field(f, buf, sizeof buf), 100);
    EXPECT_EQ(std::fgetc(f), '7');
    std::fclose(f);
}

TEST_F(PrintJob, PrinterStatusMessages) {
    const struct {
        int status;
        const char* message; // null: none, not counted
    } rows[] = {
        {0x11, nullptr},
        {0x01, nullptr},
        {0x90, nullptr},
        {0x98, nullptr}, // AND 0xB9 = 0x98: no table entry
        {0xD0, nullptr},
        {0x08, "Der Drucker ist nicht empfangsbereit!"},
        {0x18, "Der Drucker ist nicht empfangsbereit!"},
        {0x28, "Der Drucker hat kein Papier!"},
        {0x38, "Der Drucker hat kein Papier!"},
        {0x30, "Der Drucker ist nicht korrekt angeschlossen!"},
        {0xB0, "Der Drucker ist nicht korrekt angeschlossen!"},
        {0xB8, "Der Drucker ist nicht korrekt angeschlossen!"},
        {0x48, "Der Drucker ist nicht angeschaltet!"},
        {0xC8, "Der Drucker ist nicht angeschaltet!"},
        {0x4E, "Der Drucker ist nicht angeschaltet!"}, // bits 1 and 2 masked off
        {0x40, nullptr},
    };
    for (const auto& r : rows) {
        g_told.clear();
        // Starts at 2, not 0, to show that a message adds one to the count and that a status
        // without message neither changes nor clears it.
        int errors = 2;
        const char* m = Report_Printer_Status(r.status, &errors);
        if (!r.message) {
            EXPECT_EQ(m, nullptr) << r.status;
            EXPECT_EQ(errors, 2) << r.status;
            EXPECT_TRUE(g_told.empty()) << r.status;
        } else {
            ASSERT_NE(m, nullptr) << r.status;
            EXPECT_STREQ(m, r.message) << r.status;
            EXPECT_EQ(errors, 3) << r.status;
            ASSERT_EQ(g_told.size(), 1u) << r.status;
            // Searched for, not compared, as the message shown may have further lines around this
            // text.
            EXPECT_NE(g_told[0].find(r.message), std::string::npos) << r.status;
        }
    }
}

TEST_F(PrintJob, SixEmptyPaperTraysInARowStopThePrint) {
    std::ofstream(dir + "/1.HWD", std::ios::binary) << hardware_file(0);
    ASSERT_EQ(Read_Hardware_Definition(), 0);
    const struct {
        const char* what;
        // What the port answers, one status for each query; the last one repeats when the list
        // runs out. That is how a single 0x28 yields six messages.
        std::vector<int> statuses;
        int paper_messages;
        bool stopped;
    } rows[] = {
        {"six in a row", {0x28}, 6, true},
        {"a taken block resets the count", {0x28, 0x28, 0x28, 0x28, 0x28, 0x90, 0x28, 0x28, 0x28, 0x28, 0x28, 0x90},
         10, false},
        {"busy is not counted", {0x11, 0x11, 0x11, 0x28, 0x28, 0x28, 0x28, 0x28, 0x90}, 5, false},
        {"blocks of 500 bytes: three of them",
         {0x28, 0x28, 0x28, 0x28, 0x28, 0x90, 0x28, 0x28, 0x28, 0x28, 0x28, 0x90, 0x28, 0x28, 0x28, 0x28, 0x28, 0x90,
          0x28},
         15, false},
    };
    for (const auto& r : rows) {
        g_told.clear();
        Set_Print_Port_Statuses(r.statuses.data(), int(r.statuses.size()));
        Next_Spool_Name();
        // Three blocks: a taken status takes the whole block.
        std::ofstream(PRINT_SPOOL_FILE) << std::string(1200, 'd');
        Print_Spool_File(0);
        int paper = 0;
        for (const std::string& m : g_told) paper += m.find("kein Papier") != std::string::npos;
        EXPECT_EQ(paper, r.paper_messages) << r.what;
        bool stopped = !g_told.empty() && g_told.back() == "Der Druckauftrag|wird abgebrochen.";
        EXPECT_EQ(stopped, r.stopped) << r.what;
        // However it ends, the spool file goes.
        EXPECT_FALSE(fs::exists(PRINT_SPOOL_FILE)) << r.what;
    }
}

// With no file to read, device 0 keeps its default PRINT_PORT_NONE, and each try to print there
// counts as a printer not ready. Six of them end the print, as six empty trays do.
TEST_F(PrintJob, WithoutAHardwareFileTheDeviceHasNoPortAndThePrintStops) {
    set("STANDIN_SPOOL", "1");
    // This message goes to standard output, not through the message function, so it has to be
    // captured.
    testing::internal::CaptureStdout();
    Submit_Print_Job(list().c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Die Hardware-Definitionsdatei\nkann nicht ge\x94" "ffnet werden!\n\n");
    int not_ready = 0;
    for (const std::string& m : g_told) not_ready += m.find("nicht empfangsbereit") != std::string::npos;
    EXPECT_EQ(not_ready, 6);
    EXPECT_EQ(g_told.back(), "Der Druckauftrag|wird abgebrochen.");
    EXPECT_FALSE(fs::exists(spool + "/1.SRC"));
    // The hardware file is read at the first print only.
    g_told.clear();
    testing::internal::CaptureStdout();
    Submit_Print_Job(list().c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(PrintJob, MissingPlacesAndAMissingPrintManagerAreTold) {
    for (const char* name : {"EXEC", "TEMP", "HOME"}) {
        unset(name);
        g_told.clear();
        Submit_Print_Job(list().c_str());
        ASSERT_EQ(g_told.size(), 1u) << name;
        EXPECT_EQ(g_told[0], std::string("Sorry:|Die Umgebungsvariable ") + name +
                                 " ist nicht gesetzt.|Die Druckliste wird nicht \x81" "bergeben.");
        EXPECT_FALSE(fs::exists(record)) << name;
        EXPECT_FALSE(fs::exists(temp + "/#PRINT.JOB")) << name;
        set(name, name == std::string("EXEC") ? exec : name == std::string("TEMP") ? temp : home);
    }
    // No print manager installed: its job does not stay behind to stand for
    // a busy one.
    fs::remove(exec + "/Druckhof");
    g_told.clear();
    Submit_Print_Job(list().c_str());
    ASSERT_FALSE(g_told.empty());
    EXPECT_EQ(g_told.back(), "Sorry:|Der Veriduvavara|kann nicht gestartet werden!");
    EXPECT_FALSE(fs::exists(temp + "/#PRINT.JOB"));
}

TEST_F(PrintJob, IdleDeviceSendsTheSpoolFileToThePort) {
    std::ofstream(dir + "/1.HWD", std::ios::binary) << hardware_file(0);
    // A leftover job of a print manager that no longer runs does not stop
    // the print; a finished queue entry goes, one not yet taken stays.
    std::ofstream(temp + "/#PRINT.JOB") << "alter Auftrag\n";
    // A line of blanks is a finished entry; a line with a path is a job still waiting.
    std::ofstream(spool + "/#LPT1.QUE") << "                    \n" << spool << "/9.JOB\n";
    set("STANDIN_SPOOL", "1");
    set("STANDIN_SPOOL_SIZE", "1234");
    Submit_Print_Job(list().c_str());
    // front() is evaluated only when the expectation fails, and then there is a message to show.
    EXPECT_TRUE(g_told.empty()) << g_told.front();
    // Started without argument, it read the new job from TEMP.
    EXPECT_EQ(trov_read_file(record), "1\n" + exec + "/Druckhof\n");
    EXPECT_EQ(trov_read_file(record + ".job"), golden_job("1.SRC"));
    EXPECT_FALSE(fs::exists(temp + "/#PRINT.JOB"));
    std::string expected;
    // The pattern repeats every 251 bytes, which does not divide the block size of 500, so a lost,
    // doubled or swapped block would show.
    for (int k = 0; k < 1234; ++k) expected += char(k % 251);
    EXPECT_EQ(trov_read_file(sink), expected);
    EXPECT_FALSE(fs::exists(spool + "/1.SRC"));
    EXPECT_EQ(trov_read_file(spool + "/#LPT1.QUE"), spool + "/9.JOB\n");
    EXPECT_EQ(PRINT_PORTS[0].queued[0], 0);

    // Only finished entries: the queue file goes.
    std::ofstream(spool + "/#LPT1.QUE") << "                    \n";
    Submit_Print_Job(list().c_str());
    EXPECT_FALSE(fs::exists(spool + "/#LPT1.QUE"));
    // The port's file is added to, so the second print follows the first.
    EXPECT_EQ(trov_read_file(sink), expected + expected);

    // No spool file from the print manager: nothing more happens.
    unset("STANDIN_SPOOL");
    Submit_Print_Job(list().c_str());
    EXPECT_EQ(trov_read_file(sink), expected + expected);
    EXPECT_TRUE(g_told.empty());
}

TEST_F(PrintJob, BusyDeviceGetsTheSpoolFileQueued) {
    std::ofstream(dir + "/1.HWD", std::ios::binary) << hardware_file(0);
    // The job device of LPT1 at work on another print, processing off.
    std::ofstream(spool + "/5.SRC") << "anderer Druck";
    // The queue file names job files; each job file holds a number and the path of the spool file
    // to print. The 7 is the number hardware_file gives the first device, and the new job below
    // must carry it too.
    std::ofstream(spool + "/5.JOB") << "7\n" << spool << "/5.SRC\n";
    std::ofstream(spool + "/#LPT1.QUE") << spool << "/5.JOB\n";
    // Off before the queue is set, so the job device cannot work on 5.JOB while the test looks at
    // the files.
    SetJobOnOff(0);
    ASSERT_EQ(SetJobQueue("LPT1", (spool + "/#LPT1.QUE").c_str()), 0);
    int16_t state = 0, percent = 0;
    char name[261];
    ASSERT_EQ(GetJobState("LPT1", name, sizeof name, &state, &percent), 0);

    set("STANDIN_SPOOL", "1");
    Submit_Print_Job(list().c_str());
    EXPECT_TRUE(g_told.empty()) << g_told.front();
    EXPECT_EQ(trov_read_file(spool + "/1.JOB"), "7\n" + spool + "/1.SRC\n");
    EXPECT_EQ(trov_read_file(spool + "/#LPT1.QUE"), spool + "/5.JOB\n" + spool + "/1.JOB\n");
    EXPECT_EQ(trov_read_file(spool + "/1.SRC"), "spool\n");
    EXPECT_FALSE(fs::exists(sink)); // nothing printed at once
    EXPECT_EQ(PRINT_PORTS[0].queued[0], 1);
    EXPECT_EQ(PRINT_PORTS[0].queued[1], 1);
    // The test had switched processing off; handing over the print switched it on again, or the
    // new entry would wait.
    EXPECT_EQ(GetJobOnOff(), 1);

    // The job device as it was found.
    SetJobQueue("LPT1", nullptr);
    // The job device's state is not part of the print tables. Left in place, the entry would point
    // into a directory TearDown removes.
    RemoveJob("LPT1", 0);
}

TEST_F(PrintJob, DemoHardwareFilePutsTheFirstPrinterOnLpt1) {
    const std::string demo = dir + "/demo";
    for (int run = 0; run < 2; ++run) { // laid out again: nothing doubled
        PLAT_SPAWN_OPTS o;
        // The options hold only a pointer to this text, so it must outlive the process started
        // with them.
        const std::string log = dir + "/make_demo.txt";
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC maker;
        ASSERT_EQ(plat_spawn({"/bin/bash", TROV_MAKE_DEMO, demo, TROV_BIN_DIR, TROV_DATA_OUT}, &o, &maker), 0);
        ASSERT_EQ(plat_proc_wait(&maker), 0) << trov_read_file(log);
    }
    std::string hard;
    for (const std::string& v : demo_env_exports(demo))
        if (v.rfind("HARD=", 0) == 0) hard = v.substr(5);
    // As the desktop names it: the node's number in NODES.DAT.
    EXPECT_EQ(hard, demo + "/TROV/1.HWD");
    EXPECT_EQ(trov_read_file(demo + "/TROV/NODES.DAT"), "1 " + demo + "/TROV/NET\n");
    std::string text = trov_read_file(hard);
    // First and last place being the same means the second run did not add another section.
    EXPECT_EQ(text.find("PARSERHRD"), text.rfind("PARSERHRD"));
    set("HARD", hard);
    ASSERT_EQ(Read_Hardware_Definition(), 0);
    EXPECT_STREQ(PRINT_DEVICES[0].text1, "Drucker 1");
    EXPECT_EQ(PRINT_DEVICES[0].port, 0);
    for (int d = 1; d < 7; ++d) EXPECT_EQ(PRINT_DEVICES[d].port, PRINT_PORT_NONE) << d;
    EXPECT_EQ(PRINT_DEVICES[7].port, -1);
}

TEST_F(PrintJob, OnlineSheetCancelledAsksFirstAndTheSpoolFileGoes) {
    ASSERT_EQ(pxGmd(8), 0);
    // The screen size is known only once the graphics mode is set, and the calls below build on
    // it.
    NPIXEL_X = PXScreen.width;
    NPIXEL_Y = PXScreen.height;
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 30, NPIXEL_Y - 30);
    PxTest::clear(0x123456);
    // Taken before the print opens its sheet, to compare with at the end.
    std::vector<uint32_t> before(PXScreen.bits, PXScreen.bits + PXScreen.stride * PXScreen.height);
    // A printer that stays busy (never counted) until the user cancels;
    // should the click go astray, six empty trays end the print after all.
    std::vector<int> statuses(60, 0x11);
    statuses.push_back(0x28);
    Set_Print_Port_Statuses(statuses.data(), int(statuses.size()));
    // "abbrechen" at the left of the sheet's button row.
    const int x = NPIXEL_X / 2 - 150 + 13 + 20, y = NPIXEL_Y / 2 - 50 + 99 - 38 + 8;
    // Posted before the print starts, because Print_Spool_File returns only when the print has
    // ended. The events wait until the sheet asks for them.
    for (int type : {PLAT_EV_MOTION, PLAT_EV_BUTTON_DOWN, PLAT_EV_BUTTON_UP}) {
        PLAT_EVENT ev;
        ev.type = type;
        ev.button = PLAT_BUTTON_LEFT;
        ev.x = x;
        ev.y = y;
        plat_events_post(QVEFrameHandle(), &ev);
    }
    // Answers the question whether to cancel with yes; SetUp puts it back to 0 for the next test.
    g_answer = 1;
    Next_Spool_Name();
    std::ofstream(PRINT_SPOOL_FILE) << std::string(1200, 'd');
    Print_Spool_File(0);
    ASSERT_FALSE(g_told.empty());
    EXPECT_EQ(g_told.back(), "Der aktuelle Druckauftrag|soll abgebrochen werden? ?");
    // Shows that the click ended the print, not the empty trays at the end of the status list.
    for (const std::string& m : g_told) EXPECT_EQ(m.find("kein Papier"), std::string::npos) << m;
    EXPECT_FALSE(fs::exists(PRINT_SPOOL_FILE));
    // The sheet is gone and the screen as it was.
    int differ = 0;
    for (int i = 0; i < PXScreen.stride * PXScreen.height; ++i) differ += PXScreen.bits[i] != before[size_t(i)];
    EXPECT_EQ(differ, 0);
}

} // namespace
