// Druckhof as a program: device queries answered from a job file, the job
// removed at once, refused answer paths, missing variables, and an
// interactive job without a display.
#include "test_env_util.h"
#include "app_test_util.h"
#include "golden_png.h"

#include "plat/process.h"

#include <sstream>

namespace {

// The programs under test run as separate processes, so the tests see them only through files,
// exit code and output. A test puts a job file into TEMP, calls run, then looks at the answer, the
// job and the device list. SetUp builds the environment these processes get.
class ProgramTest : public AppTest {
protected:
    // Entries of the form NAME=value, handed to the child in place of the test's own environment.
    // make_demo exchanges the list, so later calls of run work in the demo installation.
    std::vector<std::string> env;
    void SetUp() override {
        AppTest::SetUp();
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            // Names that are set again below, and those Trov_Own_Variable claims, are left out
            // here. Otherwise a setting of the machine running the tests could reach the child, or
            // one name could stand in the list twice.
            if (Trov_Own_Variable(name) || name == "DISPLAY" || name == "EXEC" || name == "TEMP" ||
                name == "DATA" || name == "DRAM" || name == "PATH")
                continue;
            env.push_back(e);
        }
        std::string path;
        plat_env_get("PATH", path);
        for (const std::string& v :
             {"PATH=" + path, "TROVPRINTERS=" + dir / "drucker.txt", "EXEC=" + dir / "EXEC", "DATA=" + dir / "DATA",
              "DRAM=" + dir / "DRAM", "TEMP=" + dir / "TEMP", "TROVREGISTRY=" + dir / "reg",
              // No display exists: a window opened would end the program.
              std::string("DISPLAY=:97"), std::string("TROVDISPLAY=x11")})
            env.push_back(v);
        // Each test starts from a fresh copy of the fixture, because some tests damage the list
        // and others compare it byte for byte after the run.
        write_file(list_path(), read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/devices_v4.kvl"));
    }
    std::string job() { return dir / "TEMP/#PRINT.JOB"; }
    std::string answer() { return dir / "TEMP/#PRN0001.IFO"; }
    // The fourth line names the file the answer goes to, the fifth holds the query as one decimal
    // number. A query of 1 | 4 << 16 is therefore written as 262145.
    std::string query_job(int query, const std::string& path) {
        return "0 1 2 3 4 5 6 7 8 9 10 11\n0\n-3 0 2\n" + path + "\n" + std::to_string(query) + "\n";
    }
    // Runs Druckhof with the job file as its argument (none: no argument);
    // its exit code and output.
    int run(const std::vector<std::string>& args, std::string* out, const std::vector<std::string>& drop = {},
            const char* program = "Druckhof") {
        std::vector<std::string> argv = {std::string(TROV_BIN_DIR) + "/" + program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> e;
        for (const std::string& v : env) {
            bool keep = true;
            // The equals sign is part of the comparison and the match must lie at position 0, so
            // dropping DATA removes "DATA=..." but not a longer name that merely begins with DATA.
            for (const std::string& d : drop)
                if (v.rfind(d + "=", 0) == 0) keep = false;
            if (keep) e.push_back(v);
        }
        return run_program(argv, e, dir / "work", dir / "out.txt", out);
    }
    // Returns the demo's root directory and replaces env. Call it before the first run that shall
    // see the demo's variables.
    std::string make_demo();
};

TEST_F(ProgramTest, DeviceQueriesAreAnsweredWithoutAWindow) {
    // An answer consists of three blocks, each led by its count: integers, floating point numbers,
    // texts. Here 6 announces six values. In the answer to query 2, 13 integers come first and two
    // texts last; the short answer "2 0 5 0 0" has two integers and two empty blocks.
    const std::string floats = "6\n297.000000\n210.000000\n10.000000\n20.000000\n10.000000\n10.000000\n";
    // The shift binds tighter than the or, so 1 | 4 << 16 has 1 in the lower half and 4 in the
    // upper. That gives the Plotter, while lower half 4 with the same upper half gives RTF-Datei.
    // Upper half 5 still ends with exit code 0, but its answer starts with 3 instead of 0 and
    // carries no device data.
    struct Case {
        int query;
        std::string want;
    } cases[] = {
        {0, "2\n0\n5\n0\n0\n"},
        {2, "13\n0\n5\n0\n0\n1\n1\n0\n600\n600\n300\n300\n1\n0\n" + floats + "2\nDrucker\nBuero\n"},
        {3, "13\n0\n5\n1\n1\n1\n1\n0\n300\n300\n300\n300\n2\n13\n" + floats + "2\nViewer\n\n"},
        {1 | 4 << 16,
         "13\n0\n5\n4\n0\n0\n1\n4\n1200\n1440\n300\n360\n5\n0\n6\n594.000000\n420.000000\n10.000000\n20.000000\n"
         "10.000000\n10.000000\n2\nPlotter\nPlotter\n"},
        {4 | 4 << 16,
         "13\n0\n5\n3\n3\n0\n1\n0\n300\n300\n300\n300\n4\n10\n" + floats + "2\nRTF-Datei\n\n"},
        {1 | 5 << 16, "2\n3\n5\n0\n0\n"},
    };
    for (const Case& c : cases) {
        // Without this an answer left by the case before could pass for the new one.
        std::filesystem::remove(answer());
        write_file(job(), query_job(c.query, answer()));
        std::string out;
        EXPECT_EQ(run({job()}, &out), 0) << out;
        // std::hex shows a failing query by its halves: 262145 appears as 40001.
        EXPECT_EQ(read_file(answer()), c.want) << std::hex << c.query;
        EXPECT_FALSE(std::filesystem::exists(job())) << c.query;
    }
    // Without an argument the job is TEMP's #PRINT.JOB.
    std::filesystem::remove(answer());
    write_file(job(), query_job(0, answer()));
    std::string out;
    EXPECT_EQ(run({}, &out), 0) << out;
    EXPECT_EQ(read_file(answer()), "2\n0\n5\n0\n0\n");
    // Queries only read: after all the runs above the list still equals the fixture.
    EXPECT_EQ(read_file(list_path()), read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/devices_v4.kvl"));
}

TEST_F(ProgramTest, NoAnswerFromAFaultyListOrToAnotherPath) {
    std::string list = read_file(list_path());
    // The name with its two enclosing bytes is 8 bytes long and is replaced by the 6 bare letters,
    // which makes the list unreadable at this device. The fixture must contain the sequence, since
    // replace throws when find returns npos.
    list.replace(list.find("\xAEViewer\xAF"), 8, "Viewer");
    write_file(list_path(), list);
    write_file(job(), query_job(0, answer()));
    std::string out;
    // A faulty list is no failure of the program: it ends with 0, consumes the job and leaves out
    // the answer. The damaged list must stay as it is, not be repaired or overwritten.
    EXPECT_EQ(run({job()}, &out), 0) << out;
    EXPECT_FALSE(std::filesystem::exists(answer()));
    EXPECT_FALSE(std::filesystem::exists(job()));
    EXPECT_EQ(read_file(list_path()), list);

    // The intact list comes back first, so that the refusal below can only be due to the answer
    // path.
    write_file(list_path(), read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/devices_v4.kvl"));
    // The path names an existing file in DRAM. Had the answer been written there, the comparison
    // with the fixture at the end would show it.
    const std::string elsewhere = dir / "DRAM/DEVICES.KVL";
    write_file(job(), query_job(0, elsewhere));
    // Unlike the faulty list, a refused path gives a nonzero status and a message.
    EXPECT_NE(run({job()}, &out), 0);
    EXPECT_NE(out.find("keine Antwort"), std::string::npos) << out;
    EXPECT_EQ(read_file(elsewhere), read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/devices_v4.kvl"));
}

TEST_F(ProgramTest, MissingVariablesEndWithAStatusAndKeepTheJob) {
    // One variable is missing per pass while the other three stay set, so the message must name
    // exactly that one. The job path is passed as an argument and thus stays known even when TEMP
    // is dropped.
    for (const char* v : {"EXEC", "DATA", "DRAM", "TEMP"}) {
        write_file(job(), query_job(0, answer()));
        std::string out;
        EXPECT_NE(run({job()}, &out, {v}), 0) << v;
        EXPECT_NE(out.find(std::string("Umgebungsvariable ") + v + " ist nicht gesetzt"), std::string::npos) << out;
        // The check of the variables has to come before the job is consumed; the job is still
        // there for another attempt.
        EXPECT_TRUE(std::filesystem::exists(job())) << v;
        EXPECT_FALSE(std::filesystem::exists(answer())) << v;
    }
}

TEST_F(ProgramTest, AnInteractiveJobNeedsItsWindow) {
    const std::string before = read_file(list_path());
    const std::string lists = "WINSPOOL 0 0 0 0 0\nspool\n1\nL.KVL\n";
    // Without a job, or with one of no flags, the main sheet opens; with no
    // display it cannot, and the program ends with a status, its list
    // untouched and the job gone.
    for (const std::string& j : {std::string(), "0 1 2 3 4 5 6 7 8 9 10 11\n0\n0 0 0\nP\n\xAEW\xAF\nP\nABCD\nQ\n" + lists + "0\n"}) {
        // The first pass runs with no job at all, so a leftover file must not stand in for it.
        std::filesystem::remove(job());
        if (!j.empty()) write_file(job(), j);
        std::string out;
        EXPECT_NE(run({}, &out), 0) << out;
        // A nonzero status alone would also accept a run that stopped with this text, so its
        // absence is checked separately.
        EXPECT_EQ(out.find("noch nicht vorhanden"), std::string::npos) << out;
        EXPECT_FALSE(std::filesystem::exists(job()));
        EXPECT_EQ(read_file(list_path()), before);
    }
    // A job that never opens the main sheet just ends.
    write_file(job(), "0 1 2 3 4 5 6 7 8 9 10 11\n0\n0 0 0\nP\n\xAEW\xAF\nP\nABCD\nQ\n" + lists + "32768\n");
    std::string out;
    EXPECT_EQ(run({}, &out), 0) << out;
    // This job differs from the one above only in its last line, 32768 (0x8000) instead of 0. That
    // is enough for a silent end with status 0.
    EXPECT_EQ(out, "");
}

TEST_F(ProgramTest, ViewAndCheckJobsStartTheViewerOnItsFiles) {
    const std::string lists = "WINSPOOL 0 0 0 0 0\nspool\n1\nL.KVL\n";
    // The entry is changed in place through the reference. The empty DATA directory of the fixture
    // would not do here, as these jobs have their list laid out.
    for (std::string& e : env) // the installation's fonts
        if (e.rfind("DATA=", 0) == 0) e = "DATA=" + std::string(TROV_DATA_OUT) + "/DATA";
    // The job names L.KVL without a directory; it is found because run starts the child in
    // dir/work. Its bookmark "Lastfall" must come back in the control file as "22:Lastfall".
    write_file(dir / "work/L.KVL", "#BOOKMARK\n1\n Lastfall\n#SHOWTEXT\n Text\n#END_OF_TEXT\n");
    // Shell scripts take the place of both viewers. They append their own name and then the
    // content of the control file, whose path is the first argument plus ".CTR", to a log. The log
    // thus tells which program was started and keeps a file that is gone afterwards.
    for (const char* program : {"Blattschau", "Blattprobe"})
        write_exec(dir / (std::string("EXEC/") + program), std::string("#!/bin/sh\necho ") + program + " >> " + dir / "log\n" +
                                               "cat \"$1.CTR\" >> " + dir / "log\n");
    struct Case {
        std::string job;
        const char* program;
    } cases[] = {
        // A view job on the standard viewer, a check job on a printer.
        {"0 1 2 3 4 5 6 7 8 9 10 11\n-1 0 2\nP\n\xAEW\xAF\nP\nABCD\nQ\n" + lists + "0\n", "Blattschau"},
        {"0 1 2 3 4 5 6 7 8 9 10 11\n5\n-2 0 2\nP\n\xAEW\xAF\nP\nABCD\nQ\n" + lists + "0\n", "Blattprobe"},
    };
    const std::string before = read_file(list_path());
    for (const Case& c : cases) {
        // The scripts append, so the log of the first case would otherwise stand before that of
        // the second and spoil the check of its beginning.
        std::filesystem::remove(dir / "log");
        write_file(job(), c.job);
        std::string out;
        EXPECT_EQ(run({}, &out), 0) << out;
        const std::string log = read_file(dir / "log");
        // rfind with position 0 tests for a prefix: the log must open with the expected program's
        // name, followed directly by the control file's first line.
        EXPECT_EQ(log.rfind(std::string(c.program) + "\n 0: ", 0), 0u) << log;
        EXPECT_NE(log.find("\n 5:\n22:Lastfall\n 3: 1 0\n 4: End of Dokument\n"), std::string::npos) << log;
        EXPECT_FALSE(std::filesystem::exists(job()));
        // The control file may be removed only after the viewer has read it; the log checked above
        // would lack its lines otherwise.
        EXPECT_FALSE(std::filesystem::exists(dir / "TEMP/#KVL0000.CTR"));
        EXPECT_EQ(read_file(list_path()), before);
    }
}

TEST_F(ProgramTest, DeviceListToolListsAndWritesVersion4) {
    const std::string fixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";
    const std::string v3 = dir / "v3.kvl", out_file = dir / "v4.kvl";
    write_file(v3, read_file(fixtures + "devices_v3.kvl"));
    std::string out;
    EXPECT_EQ(run({v3, "--write", out_file}, &out, {}, "kvldevices"), 0) << out;
    EXPECT_EQ(read_file(out_file), read_file(fixtures + "devices_v3_as_v4.kvl"));
    // Writing version 4 goes to the separate output file; the version 3 source stays byte for byte
    // the same.
    EXPECT_EQ(read_file(v3), read_file(fixtures + "devices_v3.kvl"));
    // The tool prints umlauts as single bytes of the DOS code page, 0x84 for ä and 0x94 for ö, so
    // the expected lines spell them as escapes.
    for (const char* line : {"Version 3, Merker 0x0, 3 Ger\x84te\n", "Standarddrucker 1, Standardviewer 2",
                             "Ger\x84t 2 \"Viewer\": Viewer, Symbol 13, Standard,",
                             "  Drucker \"Buero\", Treiber \"trovdruck\", Anschluss \"FILE:\", blockweise\n",
                             "Papier 9 (A4), L\x84nge 2970, Breite 2100, Kopien 1, Qualit\x84t 600, Farbe 2, Duplex 1, "
                             "y-Aufl\x94sung 600, Formular \"\", 156 Bytes\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // A damaged list: listed with what was read, status 1, file unchanged.
    std::string damaged = read_file(fixtures + "devices_v4.kvl");
    damaged.replace(damaged.find("\xAEViewer\xAF"), 8, "Viewer");
    write_file(v3, damaged);
    // Three outcomes are told apart by status: 0 for a clean list, 1 for one read with errors, 2
    // for a file that does not exist. Even with errors the five devices are still counted.
    EXPECT_EQ(run({v3}, &out, {}, "kvldevices"), 1) << out;
    EXPECT_NE(out.find("5 Ger\x84te, mit Lesefehlern"), std::string::npos) << out;
    EXPECT_EQ(read_file(v3), damaged);
    EXPECT_EQ(run({dir / "fehlt.kvl"}, &out, {}, "kvldevices"), 2);
}

// A program without frame asks its questions through the library in an
// installation the demo generator made; no display exists, so success also
// shows that no window was opened.
// A demo installation laid out by the demo generator; the test's
// variables become the demo's.
std::string ProgramTest::make_demo() {
    const std::string demo = dir / "demo";
    std::string out;
    int made = run_program({"/bin/bash", TROV_MAKE_DEMO, demo, TROV_BIN_DIR, TROV_DATA_OUT}, env, dir / "work",
                           dir / "demo.txt", &out);
    if (made != 0) {
        ADD_FAILURE() << out;
        return demo;
    }
    // The demo's own variables in place of the test's.
    std::vector<std::string> demo_env;
    // The old entries go before the demo's exports are appended, so that EXEC, DATA, DRAM or TEMP
    // of the fixture cannot stand beside the demo's own values.
    for (const std::string& e : env) {
        std::string name = e.substr(0, e.find('='));
        if (!Trov_Own_Variable(name) && name != "EXEC" && name != "DATA" && name != "DRAM" && name != "TEMP")
            demo_env.push_back(e);
    }
    for (const std::string& e : demo_env_exports(demo)) demo_env.push_back(e);
    env = demo_env;
    return demo;
}

TEST_F(ProgramTest, DeviceQueriesEndToEndInTheDemoInstallation) {
    const std::string demo = make_demo();
    ASSERT_FALSE(HasFatalFailure());
    std::string out;
    const std::string temp = demo + "/TROV/USER.1/TMP";
    // kvlprint prints arrays of fixed length: 16 integers, 8 doubles and 2 texts. An answer with
    // 13 integers is filled up with these three zeros, its six doubles with two more, and request
    // 0 leaves all but the first integers at zero.
    const std::string zeros = " 0 0 0";
    const std::string floats = "doubles 297.00 210.00 10.00 20.00 10.00 10.00 0.00 0.00\n";
    struct Case {
        int request;
        std::string want;
    } cases[] = {
        {0, "ints 0 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0\ndoubles 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00\ntexts \"\" \"\"\n"},
        {1, "ints 0 7 0 0 1 1 0 600 600 300 300 1 0" + zeros + "\n" + floats + "texts \"Drucker\" \"Buerodrucker A4\"\n"},
        {2, "ints 0 7 0 0 1 1 0 600 600 300 300 1 0" + zeros + "\n" + floats + "texts \"Drucker\" \"Buerodrucker A4\"\n"},
        {3, "ints 0 7 1 1 1 1 0 300 300 300 300 2 13" + zeros + "\n" + floats + "texts \"Viewer\" \"\"\n"},
        {4 | 4 << 16, "ints 0 7 3 3 0 1 0 300 300 300 300 4 10" + zeros + "\n" + floats + "texts \"RTF-Datei\" \"\"\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run({"-q", std::to_string(c.request)}, &out, {}, "kvlprint"), 0) << out;
        EXPECT_EQ(out, c.want) << c.request;
        // Job and answer are only means of transport between the library and Druckhof; after each
        // request neither may remain in the demo's TEMP.
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(temp)) {
            std::string name = e.path().filename();
            if (name.rfind("#PRN", 0) == 0 || name == "#PRINT.JOB") left.push_back(name);
        }
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty vector.
        EXPECT_TRUE(left.empty()) << c.request << ": " << left.front();
    }
}

} // namespace

namespace {

// Pages of a PDF as pdftoppm rasters them (1 bit at 180 dpi): their files.
std::vector<std::string> raster_pdf(const std::string& pdf, const std::string& prefix) {
    std::string out;
    std::vector<std::string> pages;
    // The tool gets an environment of PATH alone, independent of env. If it fails, the list
    // returned is empty and the caller notices by the number of pages.
    if (run_program({"/usr/bin/pdftoppm", "-r", "180", "-mono", "-png", pdf, prefix}, {"PATH=/usr/bin:/bin"},
                    "/", prefix + ".log", &out) != 0)
        return pages;
    // Pages are collected in ascending order up to the first number without a file.
    for (int n = 1; n < 100; ++n) {
        std::string name = prefix + "-" + std::to_string(n) + ".png";
        if (!std::filesystem::exists(name)) break;
        pages.push_back(name);
    }
    return pages;
}

TEST_F(ProgramTest, AHandedOffListIsPrintedToPdfInTheDemoInstallation) {
    if (!std::filesystem::exists("/usr/bin/pdftoppm")) GTEST_SKIP() << "pdftoppm fehlt";
    const std::string demo = make_demo();
    ASSERT_FALSE(HasFatalFailure());
    const std::string desk = demo + "/TROV/USER.1", pdfs = desk + "/PDF", root = desk + "/ROOT";
    // The standard printer at 180 dpi, and a queue device; the printer's
    // header kind "leer".
    write_file(demo + "/TROV/DRUCKER.DEF", "Buerodrucker A4 | 180 | 210 | 297 | 4 | | standard=ja | ablage=" + pdfs +
                                               "\nFarbplotter A3 | 300 | 297 | 420 | 5 | plotter\n");
    std::string devices = read_file(desk + "/RAM/DEVICES.KVL");
    size_t at = devices.find("\n  1 0 0 1 0 0 0 0 0 20.0");
    ASSERT_NE(at, std::string::npos);
    // The match begins at the line break and two blanks follow, so the digit 1 sits at offset 3.
    // The ASSERT before it keeps npos from being used as an index.
    devices[at + 3] = '4';
    write_file(desk + "/RAM/DEVICES.KVL", devices);
    // The literal is split after \xCE because B is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    std::string text = "#SETMARGINS\n256 2.0 1.5\n#SHOWTEXT\n \xCE" "B\xCE_Statische Berechnung\xCEr\n \n";
    for (int i = 1; i <= 120; ++i)
        text += " Zeile " + std::to_string(i) + ": Eigengewicht g = " + std::to_string(i) + ",5 kN/m\xFD\n";
    text += "#END_OF_TEXT\n";
    write_file(root + "/ABCDKVL1", text);
    std::string out;
    // The demo's own kvlprint is used here, not the one in TROV_BIN_DIR. The list name is relative
    // and needs root as working directory. The flag 0x1000 is the 4096 that ends the handwritten
    // job further down.
    std::vector<std::string> kvlprint = {desk + "/../WIN/EXEC/kvlprint", "-f", "0x1000", "Nachweise", "ABCDKVL1"};
    auto hand_off = [&]() {
        return run_program(kvlprint, env, root, dir / "handoff.txt", &out);
    };
    ASSERT_EQ(hand_off(), 0) << out;
    EXPECT_FALSE(std::filesystem::exists(desk + "/TMP/#PRINT.JOB"));
    ASSERT_TRUE(std::filesystem::exists(pdfs + "/Satzlauf.pdf")) << out;
    std::vector<std::string> pages = raster_pdf(pdfs + "/Satzlauf.pdf", dir / "seite");
    // The exact count matters: with an empty list the loop over the reference images would compare
    // nothing and still pass.
    ASSERT_EQ(pages.size(), 2u) << out;
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(png_equals_new_golden(pages[i], std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/druck180-" +
                                                         std::to_string(i + 1) + ".png"));
    // The same job on the queue: lp gets the device's queue and the PDF.
    write_file(dir / "bin/lp", "#!/bin/sh\necho \"$@\" > '" + dir / "lp.txt" + "'\n");
    chmod((dir / "bin/lp").c_str(), 0700);
    // Only this copy puts the directory with the substitute lp in front; env stays unchanged for
    // the last run. substr(5) cuts off "PATH=".
    std::vector<std::string> queue_env = env;
    for (std::string& v : queue_env)
        if (v.rfind("PATH=", 0) == 0) v = "PATH=" + dir / "bin" + ":" + v.substr(5);
    write_file(demo + "/TROV/DRUCKER.DEF", "Buerodrucker A4 | 180 | 210 | 297 | 4 | druckerei | standard=ja\n");
    ASSERT_EQ(run_program(kvlprint, queue_env, root, dir / "handoff.txt", &out), 0) << out;
    EXPECT_EQ(read_file(dir / "lp.txt").rfind("-d druckerei ", 0), 0u) << read_file(dir / "lp.txt");
    // A printer that is gone: no PDF, a German reason, a status.
    write_file(demo + "/TROV/DRUCKER.DEF", "Anderer | 180 | 210 | 297 | 4 | | standard=ja\n");
    // The PDF of the first run still lies here. The directory is emptied and created anew, so that
    // is_empty below speaks for the last run alone.
    std::filesystem::remove_all(pdfs);
    std::filesystem::create_directory(pdfs);
    write_file(dir / "job.txt", "0 1 2 3 4 5 6 7 8 9 10 11\n0\n0 0 0\nP\n\xAE" "W\xAF\nP\nABCD\nQ\n"
                                "WINSPOOL 0 0 0 0 0\nspool\n1\nABCDKVL1\n4096\n");
    // Druckhof is started directly with the job as its argument, so that its own status and
    // message can be checked without kvlprint in between.
    std::vector<std::string> argv = {desk + "/../WIN/EXEC/Druckhof", dir / "job.txt"};
    EXPECT_NE(run_program(argv, env, root, dir / "druckhof.txt", &out), 0);
    // This message is expected in UTF-8, two bytes per umlaut, and the literal is split because
    // the f after the escape is a hexadecimal digit.
    EXPECT_NE(out.find("l\xC3\xA4sst sich nicht \xC3\xB6" "ffnen"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::is_empty(pdfs));
}

} // namespace
