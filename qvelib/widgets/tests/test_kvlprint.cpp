// The print hand-off as a program uses it (kvlprint, no frame) against the
// print manager's stand-in: the job byte for byte, its variants, the busy
// question, failures, and the device queries.
#include "print_run_util.h"

#include "qvekvlprint.h"

#include "plat/env.h"
#include "plat/text.h"

#include <cstring>

#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kPrintFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/print/";

// A line end at the very end adds no empty line, so the last element is the last written line.
// Empty text gives an empty list, which is why the tests check the size before they index.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

class KvlPrint : public PrintInstallTest {
protected:
    std::string program = std::string(TROV_BIN_DIR) + "/kvlprint";
    void SetUp() override {
        PrintInstallTest::SetUp();
        // The current object and its program's application definition.
        fs::copy_file(kPrintFixtures + "CUR0001.OBJ", temp + "/#CUR0001.OBJ");
        fs::create_directories(exec + "/STATIK");
        fs::copy_file(kPrintFixtures + "APP0042.DEF", exec + "/STATIK/APP0042.DEF");
        set("TROVOBJ", temp + "/#CUR0001.OBJ");
    }
    // Expects exit status 0 even when the printing failed: the result of the print call is the
    // number on the last line of the output, and messages come before it.
    std::string kvlprint(const std::vector<std::string>& args, int* code = nullptr) {
        int c = -1;
        std::string out = run_args(program, args, &c);
        EXPECT_EQ(0, c) << out;
        if (code) *code = c;
        return out;
    }
    // The job without its colour line (checked on its own).
    std::string job_body() {
        std::string j = recorded_job();
        return j.substr(j.find('\n') + 1);
    }
};

TEST_F(KvlPrint, PrintJobEqualsGoldenAndStartsWithTwoArguments) {
    // Numbers 1 and 2 are taken in the spool folder, so the job has to name 3.SRC.
    std::ofstream(spool + "/1.SRC") << "x";
    std::ofstream(spool + "/2.SRC") << "x";
    set("STANDIN_SPOOL", "1");
    EXPECT_EQ("1\n", kvlprint({"Statik", "a.kvl"}));
    // The stored job holds a mark where the home directory of this run belongs.
    std::string golden = replace_all(slurp(kPrintFixtures + "print.job"), "@HOME@", home);
    // Byte for byte, the colour line too: the palette's nearest colours to
    // black, the four greys, white and yellow, then the colour globals (0
    // in a program that sets none).
    EXPECT_EQ(golden, recorded_job());
    // The number of arguments comes first and counts the program's own path, so 2 means the path
    // and one job file.
    EXPECT_EQ("2\n" + exec + "/Druckhof\n" + temp + "/#PRINT.JOB\n", recorded_args());
    EXPECT_FALSE(fs::exists(temp + "/#PRINT.JOB")); // the print manager took it
    EXPECT_TRUE(fs::exists(spool + "/3.SRC"));

    // Without a spool file from the print manager the result is 0.
    unset("STANDIN_SPOOL");
    EXPECT_EQ("0\n", kvlprint({"Statik", "a.kvl"}));
    // 3.SRC is still there from the first run, so the next free number is 4.
    EXPECT_NE(std::string::npos, recorded_job().find("\n" + home + "/SPOOL/4.SRC\n"));
}

// Entry points by options: the lines from the mode line on.
TEST_F(KvlPrint, VariantsOfTheJob) {
    // One call of the program and the job it must produce. The colour line and the id line are not
    // part of tail; the id is checked separately in the loop.
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string job_name; // in TEMP
        std::string tail;     // the job from its third line; @H@ is HOME
    };
    // The lines a job gets from the current object and the application definition. The first one
    // stops inside a word after 78 characters, the same length that the ProjectRecord case gets
    // from a line of 90.
    const std::string project = "Mueller Statik, Projekt 2041 Wohnhaus an der Kreisstrasse mit Tiefgarage und D\n"
                                "Traeger Pos 3\nDachgeschoss\nStatik-Listen fuer den Pruef\nPosition\n"
                                "C:\\TROV\\DATA\\LAYOUT\n10 100\n$PRNTWIN.DEF\n\xAEWindows-Drucker\xAF\nPRN1_WIN.DEF\n";
    // A view has definitions of its own and no project lines.
    const std::string view = "$PRNVIEW.DEF\n\xAEWindows-Viewer\xAF\nPRN1VIEW.DEF\n";
    // Common to the rows: program, device line and source file. The source stays 1.SRC throughout,
    // because without STANDIN_SPOOL no spool file is made that would use up the number.
    const std::string tail = "Durchlauftraeger-B\nWINSPOOL 0 0 0 0 0\n@H@/SPOOL/1.SRC\n";
    // Each job ends with the number of files, their names, the flags and then the second names if
    // there are some. Flag 4 announces second names, so it is written as 0 when none are given. A
    // view drops 0x1000, a check without flags writes 45056 (0xB000), and 0x4010 passes unchanged
    // as 16400.
    const std::vector<Row> rows = {
        {"view", {"-v", "Ansicht", "a.kvl"}, "#PRN0000.JOB", "-1 0 2\n" + view + "Ansicht\n" + tail + "1\na.kvl\n0\n"},
        {"null title: no project, no definition", {"-", "a.kvl"}, "#PRINT.JOB",
         "0 1 2\n\n\n\n???\n\n\n10 100\n$PRNTWIN.DEF\n\xAEWindows-Drucker\xAF\nPRN1_WIN.DEF\n\n" + tail +
             "1\na.kvl\n0\n"},
        {"flags 4 without second name", {"-f", "4", "T", "a.kvl"}, "#PRINT.JOB",
         "0 1 2\n" + project + "T\n" + tail + "1\na.kvl\n0\n"},
        {"flags 4 with second name", {"-f", "4", "-2", "b.kvl", "T", "a.kvl"}, "#PRINT.JOB",
         "0 1 2\n" + project + "T\n" + tail + "1\na.kvl\n4\nb.kvl\n"},
        {"view drops 0x1000", {"-v", "-f", "0x1004", "-2", "b.kvl", "T", "a.kvl"}, "#PRN0000.JOB",
         "-1 0 2\n" + view + "T\n" + tail + "1\na.kvl\n4\nb.kvl\n"},
        {"check", {"-c", "T", "a.kvl"}, "#PRINT.JOB", "-2 1 2\n" + project + "T\n" + tail + "1\na.kvl\n45056\n"},
        {"check with id", {"-c", "-i", "9", "T", "a.kvl"}, "#PRINT.JOB",
         "-2 1 2\n" + project + "T\n" + tail + "1\na.kvl\n45056\n"},
        {"list of three, flags passed", {"-f", "0x4010", "T", "a.kvl", "b.kvl", "c.kvl"}, "#PRINT.JOB",
         "0 1 2\n" + project + "T\n" + tail + "3\na.kvl\nb.kvl\nc.kvl\n16400\n"},
        {"list with second names", {"-f", "4", "-2", "x", "-2", "y", "T", "a.kvl", "b.kvl"}, "#PRINT.JOB",
         "0 1 2\n" + project + "T\n" + tail + "2\na.kvl\nb.kvl\n4\nx\ny\n"},
        {"list check", {"-c", "T", "a.kvl", "b.kvl"}, "#PRINT.JOB",
         "-2 1 2\n" + project + "T\n" + tail + "2\na.kvl\nb.kvl\n45056\n"},
    };
    for (const Row& r : rows) {
        forget_record();
        EXPECT_EQ("0\n", kvlprint(r.args)) << r.name;
        EXPECT_EQ("2\n" + exec + "/Druckhof\n" + temp + "/" + r.job_name + "\n", recorded_args()) << r.name;
        std::vector<std::string> l = lines_of(recorded_job());
        ASSERT_GE(l.size(), 3u) << r.name;
        std::string job = recorded_job();
        // Position behind the second line end. At least three lines were found above, so both line
        // ends exist and neither search fails.
        size_t third = job.find('\n', job.find('\n') + 1) + 1;
        EXPECT_EQ(replace_all(r.tail, "@H@", home), job.substr(third)) << r.name;
        // Only the row that passes -i expects its number here; the others get id 0.
        EXPECT_EQ(r.args[1] == "-i" ? "9" : "0", l[1]) << r.name;
    }
}

TEST_F(KvlPrint, ViewTakesTheNextFreeNumber) {
    // A view gets a numbered name, so an existing file is left alone and the number goes up,
    // whereas the fixed name of a print leads to the question tested below.
    std::ofstream(temp + "/#PRN0000.JOB") << "alt";
    kvlprint({"-v", "T", "a.kvl"});
    EXPECT_EQ("2\n" + exec + "/Druckhof\n" + temp + "/#PRN0001.JOB\n", recorded_args());
    EXPECT_EQ("alt", slurp(temp + "/#PRN0000.JOB"));
}

TEST_F(KvlPrint, BusyPrintManager) {
    // A job file that is still there means that the print manager has not taken it yet.
    std::ofstream(temp + "/#PRINT.JOB") << "alter Auftrag";
    set("TROVANSWER", "Nein");
    std::string out = kvlprint({"T", "a.kvl"});
    EXPECT_NE(std::string::npos, out.find("JOBFILE existiert bereits: \"" + temp + "/#PRINT.JOB\"")) << out;
    EXPECT_NE(std::string::npos, out.find("Der Veriduvavara ist gerade bei der Arbeit !")) << out;
    // The last two characters are the result and its line end, behind the messages. After the
    // answer no, nothing is started and the old job keeps its content.
    EXPECT_EQ("0\n", out.substr(out.size() - 2)) << out;
    EXPECT_FALSE(recorded());
    EXPECT_EQ("alter Auftrag", slurp(temp + "/#PRINT.JOB"));

    set("TROVANSWER", "Ja");
    set("STANDIN_SPOOL", "1");
    // After the answer yes the old job is replaced by the new one, and printing goes on as usual.
    out = kvlprint({"T", "a.kvl"});
    EXPECT_TRUE(recorded());
    EXPECT_NE(std::string::npos, recorded_job().find("\nT\n"));
    EXPECT_FALSE(fs::exists(temp + "/#PRINT.JOB"));
    EXPECT_EQ("1\n", out.substr(out.size() - 2));
}

TEST_F(KvlPrint, FailuresAreToldAndThePrintManagerStillRuns) {
    // No application definition: the box, no job, the print manager runs.
    fs::remove(exec + "/STATIK/APP0042.DEF");
    std::string out = kvlprint({"T", "a.kvl"});
    EXPECT_NE(std::string::npos, out.find("Kann die applikationsspezifischen")) << out;
    EXPECT_NE(std::string::npos, out.find("Informationen nicht ermitteln.")) << out;
    // The print manager gets the path of the job file although none was written, so the recorded
    // job is empty.
    EXPECT_EQ("2\n" + exec + "/Druckhof\n" + temp + "/#PRINT.JOB\n", recorded_args());
    EXPECT_EQ("", recorded_job());

    // A job that cannot be created (TEMP not writable).
    forget_record();
    // The definition is put back so that the next failure comes from the directory alone.
    fs::copy_file(kPrintFixtures + "APP0042.DEF", exec + "/STATIK/APP0042.DEF");
    // Without write permission on the directory no file can be created in it. The permission
    // returns right after the run, before the checks, so that later steps and the cleaning up can
    // work there again.
    fs::permissions(temp, fs::perms::owner_write, fs::perm_options::remove);
    out = kvlprint({"T", "a.kvl"});
    fs::permissions(temp, fs::perms::owner_write, fs::perm_options::add);
    if (getuid() != 0) { // root writes anyway
        EXPECT_NE(std::string::npos, out.find("Drucksteuerdatei")) << out;
        EXPECT_TRUE(recorded());
    }

    // No print manager installed (a new installation).
    fs::remove(exec + "/Druckhof");
    out = kvlprint({"T", "a.kvl"});
    EXPECT_NE(std::string::npos, out.find("Sorry:")) << out;
    EXPECT_NE(std::string::npos, out.find("Setzroutine")) << out;
    EXPECT_NE(std::string::npos, out.find("nicht geladen werden!")) << out;
    // When the print manager cannot be started, the result is 0 as well.
    EXPECT_EQ("0\n", out.substr(out.size() - 2));
}

TEST_F(KvlPrint, MissingDirectoryVariablesAreNamed) {
    for (const char* name : {"EXEC", "TEMP", "HOME"}) {
        // The whole environment is kept and restored, so that in each round exactly one variable
        // is missing.
        std::vector<std::string> saved = env;
        unset(name);
        forget_record();
        std::string out = kvlprint({"T", "a.kvl"});
        EXPECT_NE(std::string::npos, out.find(std::string("Umgebungsvariable ") + name + " ist nicht gesetzt"))
            << name << ": " << out;
        EXPECT_EQ("0\n", out.substr(out.size() - 2)) << name;
        EXPECT_FALSE(recorded()) << name;
        env = saved;
    }
}

TEST_F(KvlPrint, LongFieldsAreCutLongNamesRefused) {
    std::string title(300, 't');
    kvlprint({title, "a.kvl"});
    std::vector<std::string> l = lines_of(recorded_job());
    ASSERT_GT(l.size(), 13u);
    EXPECT_EQ(std::string(258, 't'), l[13]);

    forget_record();
    // With the slash the name has 260 characters, one more than the message allows. A title may be
    // cut, but a cut file name would stand for another file, so the call is refused and nothing is
    // started.
    std::string name = "/" + std::string(259, 'n');
    std::string out = kvlprint({"T", name});
    EXPECT_NE(std::string::npos, out.find("259 Zeichen")) << out;
    EXPECT_FALSE(recorded());
    EXPECT_EQ("0\n", out.substr(out.size() - 2));
}

TEST_F(KvlPrint, JobPathWithABlankIsOneArgument) {
    std::string spaced = dir + "/t e m p";
    fs::create_directories(spaced);
    set("TEMP", spaced);
    kvlprint({"T", "a.kvl"});
    // The count is still 2: the blanks in the path do not split it into several arguments.
    EXPECT_EQ("2\n" + exec + "/Druckhof\n" + spaced + "/#PRINT.JOB\n", recorded_args());
}

// ---- Device queries ----------------------------------------------------------------

TEST_F(KvlPrint, DeviceListsOfEachVersion) {
    // One device file, further arguments, the expected listing and the exit status, which is 1
    // when the file cannot be used.
    struct Row {
        const char* fixture;
        std::vector<std::string> extra;
        const char* golden;
        int code;
    };
    const std::vector<Row> rows = {
        {"DEVICES_V4.KVL", {}, "devices_v4.txt", 0},
        {"DEVICES_V3.KVL", {}, "devices_v3.txt", 0},
        {"DEVICES_V2.KVL", {}, "devices_v3.txt", 0}, // numbered in file order like version 3
        {"DEVICES_V4.KVL", {"-k", "2"}, "devices_cap2.txt", 0},
        {"DEVICES_V5.KVL", {}, "devices_none.txt", 1},
        {"DEVICES_BROKEN.KVL", {}, "devices_broken.txt", 1},
    };
    for (const Row& r : rows) {
        // The copy below fails if its target exists, so the file of the round before has to go
        // first.
        fs::remove(dram + "/DEVICES.KVL");
        fs::copy_file(kPrintFixtures + r.fixture, dram + "/DEVICES.KVL");
        std::vector<std::string> args = {"-l"};
        args.insert(args.end(), r.extra.begin(), r.extra.end());
        int c = -1;
        // Called directly and not through the fixture's helper, which would report the exit status
        // 1 of the last two rows as a failure.
        std::string out = run_args(program, args, &c);
        EXPECT_EQ(r.code, c) << r.fixture;
        EXPECT_EQ(slurp(kPrintFixtures + r.golden), out) << r.fixture;
    }
    // A missing file and a missing DRAM variable give the same listing as a file of an unsupported
    // version.
    fs::remove(dram + "/DEVICES.KVL");
    int c = -1;
    EXPECT_EQ(slurp(kPrintFixtures + "devices_none.txt"), run_args(program, {"-l"}, &c));
    unset("DRAM");
    EXPECT_EQ(slurp(kPrintFixtures + "devices_none.txt"), run_args(program, {"-l"}, &c));
}

// The listing on a terminal: UTF-8 ("Laserdrucker Büro"), otherwise the
// lines a pipe gets in code page 850.
TEST_F(KvlPrint, DeviceListOnATerminalIsUtf8) {
    if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1)";
    fs::remove(dram + "/DEVICES.KVL");
    fs::copy_file(kPrintFixtures + "DEVICES_V4.KVL", dram + "/DEVICES.KVL");
    int c = -1;
    // script(1) gives the program a terminal as its output, which a pipe from the test would not
    // be. The error output is dropped because it would end up in the same stream.
    std::string shown = run_args("/usr/bin/script", {"-qec", "'" + program + "' -l 2>/dev/null", "/dev/null"}, &c);
    EXPECT_EQ(c, 0) << shown;
    // The terminal turns each line end into carriage return and line feed.
    shown = replace_all(shown, "\r\n", "\n");
    const std::string piped = slurp(kPrintFixtures + "devices_v4.txt");
    // Makes sure that the listing holds a character outside ASCII (0x81 is ü in code page 850);
    // without one the comparison below could not tell the two encodings apart.
    ASSERT_NE(piped.find("B\x81ro"), std::string::npos);
    EXPECT_EQ(shown, plat_cp850_to_utf8(piped));
}

TEST_F(KvlPrint, DeviceQueryAnswers) {
    // Only the first row carries its own expected text. The answers that count are in the list
    // after the rows, which must have the same length and order.
    struct Row {
        const char* ifo;
        const char* expected;
    };
    const std::string none = "doubles 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00\ntexts \"\" \"\"\n";
    // The longest text that comes back from the answer with the overlong name: 99 characters.
    const std::string t99 = std::string(99, 'L');
    const std::vector<Row> rows = {
        {"found.ifo", "ints 0 4 0 0 1 0 1 300 600 300 360 8 9 0 0 0\n"
                      "doubles 210.00 297.00 10.00 12.50 15.00 17.50 0.00 0.00\n"
                      "texts \"Laserdrucker\" \"HP LaserJet 4\"\n"},
        {"notfound.ifo", nullptr},
        {"surplus.ifo", nullptr},
        {"longtext.ifo", nullptr},
        {"missingtext.ifo", nullptr},
        {"badnumber.ifo", nullptr},
    };
    // The first of the ints is the status: 0 for a usable answer, 3 for a device not found, 2 for
    // an answer that is incomplete or unreadable. Surplus values and an overlong text still give
    // 0. When a text is missing, the one that was read is kept.
    const std::vector<std::string> expected = {
        rows[0].expected,
        "ints 3 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" + none,
        "ints 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\ndoubles 1.50 2.50 0.00 0.00 0.00 0.00 0.00 0.00\n"
        "texts \"a\" \"\"\n",
        "ints 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" + none.substr(0, none.find("texts")) + "texts \"" + t99 +
            "\" \"kurz\"\n",
        "ints 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" + none.substr(0, none.find("texts")) + "texts \"eins\" \"\"\n",
        "ints 2 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" + none,
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        forget_record();
        set("STANDIN_IFO", kPrintFixtures + rows[i].ifo);
        int c = -1;
        // 0x70004 is 7 * 65536 + 4 = 458756: the id 7 sits in the upper half, and the whole number
        // returns as the last line of the job.
        std::string out = run_args(program, {"-q", "0x70004"}, &c);
        EXPECT_EQ(expected[i], out) << rows[i].ifo;
        // The exit status follows the first int: 0 for status 0, otherwise 1.
        EXPECT_EQ(expected[i].rfind("ints 0 ", 0) == 0 ? 0 : 1, c) << rows[i].ifo;
        // The job: colour line, id 7 from the request's upper half.
        std::vector<std::string> l = lines_of(recorded_job());
        ASSERT_EQ(5u, l.size()) << rows[i].ifo;
        EXPECT_EQ("7", l[1]);
        EXPECT_EQ("-3 0 2", l[2]);
        EXPECT_EQ(temp + "/#PRN0000.IFO", l[3]);
        EXPECT_EQ("458756", l[4]);
        // The answer never stays behind.
        EXPECT_FALSE(fs::exists(temp + "/#PRN0000.IFO")) << rows[i].ifo;
    }
    // Another kind: id 0. No answer at all: status 2.
    unset("STANDIN_IFO");
    int c = -1;
    std::string out = run_args(program, {"-q", "0x70001"}, &c);
    EXPECT_EQ("ints 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" + none, out);
    // The upper half holds 7 here too, but it is taken as an id only for some kinds of request,
    // and kind 1 is not one of them.
    EXPECT_EQ("0", lines_of(recorded_job())[1]);
}

// The queries called in this process, for what the tool cannot show: null
// arrays, buffer sizes, records left out.
class HandOffHere : public PrintInstallTest {
protected:
    // Former values in the order of the changes. The text "\x01" stands for a variable that was
    // not set, so that it can be told from an empty one.
    std::vector<std::pair<std::string, std::string>> saved;
    // Changes the environment of the test process itself and notes the old value first. Tests
    // should set variables through this, since TearDown restores only what is noted here.
    void put(const char* name, const std::string& value) {
        std::string old;
        saved.emplace_back(name, plat_env_get(name, old) ? old : std::string("\x01"));
        plat_env_set(name, value.c_str());
    }
    void SetUp() override {
        PrintInstallTest::SetUp();
        put("EXEC", exec);
        put("TEMP", temp);
        put("DRAM", dram);
        put("STANDIN_RECORD", record);
        put("STANDIN_IFO", kPrintFixtures + "found.ifo");
        put("HOME", home);
        put("TROVOBJ", dir + "/none.obj"); // no current object here
    }
    void TearDown() override {
        // Goes backwards, so that a variable changed twice ends with the value it had before the
        // first change.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            plat_env_set(it->first, it->second == "\x01" ? nullptr : it->second.c_str());
        PrintInstallTest::TearDown();
    }
};

TEST_F(HandOffHere, NullArraysAndBufferSizes) {
    // A caller may leave out all results; the query is carried out and its answer file removed all
    // the same.
    Quick_KVL_Device_Infos(1, nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
    EXPECT_TRUE(recorded()); // the print manager ran all the same
    EXPECT_FALSE(fs::exists(temp + "/#PRN0000.IFO"));

    // Presets that do not occur in the answer, so that each value found below must have been
    // stored by the call.
    int32_t ints[2] = {-9, -9};
    double doubles[1] = {-9};
    char a[8], b[1], c[4];
    std::strcpy(a, "old");
    b[0] = 'X';
    std::strcpy(c, "old");
    char* texts[3] = {a, b, nullptr};
    // Sizes here include the end of the text: 8 leaves room for seven characters, "Laserdr", and 1
    // for the end alone. The third text has a size but a null pointer and is passed over.
    const int sizes[3] = {8, 1, 4};
    Quick_KVL_Device_Infos(1, ints, 2, doubles, 1, texts, sizes, 3);
    EXPECT_EQ(0, ints[0]);
    EXPECT_EQ(4, ints[1]);
    EXPECT_EQ(210.0, doubles[0]);
    EXPECT_STREQ("Laserd", std::string(a).substr(0, 6).c_str());
    EXPECT_EQ(7u, std::strlen(a)); // cut to size - 1
    EXPECT_EQ(0, b[0]);            // size 1: emptied, nothing stored
    EXPECT_STREQ("old", c);        // not handed over
    EXPECT_FALSE(fs::exists(temp + "/#PRN0000.IFO"));
}

TEST_F(HandOffHere, ListRecordsLeftOutAndTextLengths) {
    fs::copy_file(kPrintFixtures + "DEVICES_V4.KVL", dram + "/DEVICES.KVL");
    int32_t i0[6] = {}, i2[6] = {};
    // Record 1 has no ints and record 2 has no texts; each gap is skipped without disturbing the
    // records around it.
    int32_t* ints[3] = {i0, nullptr, i2};
    char n0[4], p0[3], n1[4], p1[3];
    char* t0[2] = {n0, p0};
    char* t1[2] = {n1, p1};
    char** texts[3] = {t0, t1, nullptr};
    // Unlike the sizes of the single query these are lengths without the end, so each buffer must
    // be one byte larger: 3 needs four bytes, 2 needs three.
    const int lengths[2] = {3, 2};
    int32_t status = -1, count = -1;
    Quick_KVL_Device_List_Infos(&status, &count, ints, 6, nullptr, 0, texts, lengths, 2, 3);
    EXPECT_EQ(0, status);
    // The count covers all devices in the file, not just the three records asked for.
    EXPECT_EQ(4, count);
    EXPECT_STREQ("Las", n0); // a length: three characters and the end
    EXPECT_STREQ("HP", p0);
    EXPECT_STREQ("PDF", n1);
    EXPECT_STREQ("PD", p1);
    // The third record expected here is the one behind the gap: its values must not slip into the
    // place of the one left out.
    const int32_t want0[6] = {7, 0, 12, 11, 1, 1}, want2[6] = {9, 1, 32, 31, 3, 0};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(want0[k], i0[k]) << k;
        EXPECT_EQ(want2[k], i2[k]) << k;
    }
    // Nothing wanted: only counted; no out words: nothing written.
    Quick_KVL_Device_List_Infos(&status, &count, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, 10);
    EXPECT_EQ(0, status);
    EXPECT_EQ(4, count);
    // Passes if it returns: with both result pointers null there is nowhere to report to.
    Quick_KVL_Device_List_Infos(nullptr, nullptr, ints, 6, nullptr, 0, nullptr, nullptr, 0, 1);
}

TEST_F(HandOffHere, MessageBoxResults) {
    EXPECT_EQ(0, Quick_KVL_Message_Box(0, "%s", "")); // nothing formatted: no box
    // The answer is given through the variable, so no one has to press a button; OK gives 1.
    put("TROVANSWER", "OK");
    EXPECT_EQ(1, Quick_KVL_Message_Box(0, "Seite %d", 3));
}

// A job name taken by a link is never written through.
TEST_F(KvlPrint, JobNameTakenByALink) {
    // The link points to a file that does not exist. A plain create would follow it and make that
    // file, which the check below would find.
    fs::create_symlink(dir + "/victim", temp + "/#PRINT.JOB");
    std::string out = kvlprint({"T", "a.kvl"});
    EXPECT_FALSE(fs::exists(dir + "/victim"));
    EXPECT_NE(std::string::npos, out.find("Drucksteuerdatei")) << out;
    EXPECT_EQ("", recorded_job()); // the print manager runs without a job
}

// The project record of the list entry points: its lines (cut to what the
// print manager reads), its program and application number.
TEST_F(HandOffHere, ProjectRecord) {
    fs::create_directories(exec + "/STATIK");
    fs::copy_file(kPrintFixtures + "APP0042.DEF", exec + "/STATIK/APP0042.DEF");
    const std::string long_line(90, 'p');
    // Three project lines, the program and the application number. The null line becomes an empty
    // line in the job, and the blanks around 42 do not keep APP0042.DEF from being found.
    KVL_PROJECT_INFO info{long_line.c_str(), nullptr, "Zeile 3", "STATIK", " 42 "};
    const char* names[2] = {"a.kvl", "b.kvl"};
    // Flags 0x14 are 20; without second names the 4 is taken out and 16 remains. The last argument
    // is the id.
    EXPECT_EQ(0, Quick_KVL_Files_Print_ID("T", names, nullptr, 2, &info, 0x14, 5));
    std::vector<std::string> l = lines_of(recorded_job());
    // Seventeen lines up to the source file, then the number of files, two names and the flags: 21
    // in all, the flags at index 20.
    ASSERT_EQ(21u, l.size());
    EXPECT_EQ("5", l[1]);
    EXPECT_EQ("0 1 2", l[2]);
    EXPECT_EQ(std::string(78, 'p'), l[3]);
    EXPECT_EQ("", l[4]);
    EXPECT_EQ("Zeile 3", l[5]);
    EXPECT_EQ("Statik-Listen fuer den Pruef", l[6]);
    EXPECT_EQ("10 100", l[9]);
    EXPECT_EQ("QVE", l[14]); // no current object: the program string
    EXPECT_EQ("2", l[17]);
    EXPECT_EQ("16", l[20]); // 0x14 without second names

    // No application number in the record: no definition, the defaults.
    forget_record();
    KVL_PROJECT_INFO none{"1", "2", "3", "STATIK", "keine"};
    // The same list serves as first and second names. With flag 4 the second name follows the
    // flags, so the flags are the last line but one.
    Quick_KVL_Files_Check_Ex2("T", names, names, 1, &none, 4);
    l = lines_of(recorded_job());
    ASSERT_GT(l.size(), 9u);
    EXPECT_EQ("-2 1 2", l[2]);
    EXPECT_EQ("0", l[1]);
    EXPECT_EQ("???", l[6]);
    EXPECT_EQ("10 100", l[9]);
    EXPECT_EQ("4", l[l.size() - 2]);
    EXPECT_EQ("a.kvl", l.back());

    // View with a record: no project block all the same.
    forget_record();
    // The view drops 0x1000 here as well, which leaves 0 as the last line.
    Quick_KVL_Files_View_Ex2("T", names, nullptr, 2, &info, 0x1000);
    l = lines_of(recorded_job());
    ASSERT_GT(l.size(), 3u);
    EXPECT_EQ("-1 0 2", l[2]);
    EXPECT_EQ("$PRNVIEW.DEF", l[3]);
    EXPECT_EQ("0", l.back());
}

} // namespace
