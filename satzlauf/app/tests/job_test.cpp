// Job reading, the colour mode of the calling program and the dispatch of
// a job by its mode, the device list's read result and the flag word.
#include "app_test_util.h"

#include "curob_int.h"
#include "qvecurob.h"
#include "qvekvlprint.h"

#include <algorithm>

namespace {

// First line of the job texts in this file: twelve numbers. The line after it holds the device
// key, or in the old form already the mode line.
const char* const COLOURS = "0 1 2 3 4 5 6 7 8 9 10 11\n";

class JobTest : public AppTest {
protected:
    std::string job() { return dir / "TEMP/#PRINT.JOB"; }
    // The variable and the current object are process-wide and outlive a test, so both are put
    // back before the base class finishes; otherwise the next test would start with this one's
    // object.
    void TearDown() override {
        plat_env_unset("TROVOBJ");
        curob_reset();
        AppTest::TearDown();
    }
};

// The project part of a print job after the mode line.
const std::string PROJECT = "Filer\nBasic\nSuffix\nTitel eins\nTitel zwei\nC:\\PROG\n10 100\n"
                            "$PRNTWIN.DEF\n\xAEWindows-Drucker\xAF\nPRN1_WIN.DEF\nABCD\nPROGSTR\nWINSPOOL 0 0 0 0 0\n";

// Each case is a whole job text with the fields expected from it. The parts after the mode line
// depend on the mode: lists for an output job, only an answer path and a query word for -3, no
// lists for a settings job.
TEST_F(JobTest, JobFilesOfEveryWriter) {
    struct Case {
        const char* what;
        std::string text; // empty: no job file
        // In the line "1 1 4096" the first number is the mode and the third the options. The old
        // form has "-1 0 2" where the key would stand, so key 0 is expected there. The flag word
        // may be hexadecimal or decimal: "0x1004" and "16384" (0x4000) are both read.
        int key, mode, options, flags, query;
        std::vector<std::string> lists, titles;
        const char* identification;
        const char* paper;
        // Sixth number of the paper block: "10 20 30 40 5 6.5" gives 6.5 at index 5. Without
        // option 0x1000 there is no such block and the value stays 0.
        float margin5;
        const char* answer;
    } cases[] = {
        {"new form", std::string(COLOURS) + "7\n0 1 0\n" + PROJECT + "C:\\SPOOL\\1.SRC\n2\nABCD_A.KVL\nABCD_B.KVL\n0\n",
         7, 0, 0, 0, 0, {"ABCD_A.KVL", "ABCD_B.KVL"}, {"", ""}, "ABCD", "", 0, ""},
        {"titles with flag 4", std::string(COLOURS) + "0\n0 1 0\n" + PROJECT + "s\n2\nA.KVL\nB.KVL\n0x1004\nErste\nZweite\n",
         0, 0, 0, 0x1004, 0, {"A.KVL", "B.KVL"}, {"Erste", "Zweite"}, "ABCD", "", 0, ""},
        {"old form without the device key",
         std::string(COLOURS) + "-1 0 2\n$PRNVIEW.DEF\n\xAEWindows-Viewer\xAF\nPRN1VIEW.DEF\nTitel\nQVE\n"
                                "WINSPOOL 0 0 0 0 0\nspool\n1\nL.KVL\n16384\n",
         0, -1, 2, 0x4000, 0, {"L.KVL"}, {""}, "Titel", "", 0, ""},
        {"device query", std::string(COLOURS) + "4\n-3 0 2\nC:\\TEMP\\#PRN0003.IFO\n0x40004\n", 4, -3, 2, 0, 0x40004,
         {}, {}, "", "", 0, "C:\\TEMP\\#PRN0003.IFO"},
        {"paper block with option 0x1000",
         std::string(COLOURS) + "3\n1 1 4096\n" + PROJECT + "\xAE" "A3\xAF 10 20 30 40 5 6.5\nspool\n1\nX.KVL\n8\n", 3, 1,
         4096, 8, 0, {"X.KVL"}, {""}, "ABCD", "A3", 6.5f, ""},
        {"settings job: no lists", std::string(COLOURS) + "0\n2 1 0\n" + PROJECT + "5\n", 0, 2, 0, 5, 0, {}, {}, "ABCD",
         "", 0, ""},
        {"missing file", "", 0, 0, 0, 0, 0, {}, {}, "", "", 0, ""},
        {"mode line unreadable", std::string(COLOURS) + "x\ny z\n", 0, 0, 0, 0, 0, {}, {}, "", "", 0, ""},
    };
    for (const Case& c : cases) {
        // The previous case's file has to go first, because a case with an empty text writes none
        // and would otherwise read the old job again.
        std::filesystem::remove(job());
        if (!c.text.empty()) write_file(job(), c.text);
        // The result is 1 even for a missing file or an unreadable mode line. Such jobs show only
        // in the zero and empty fields, which also proves that nothing of the case before is left
        // in KVL_JOB.
        EXPECT_EQ(Read_Print_Job(job().c_str()), 1) << c.what;
        const KVL_PRINT_JOB& j = KVL_JOB;
        EXPECT_EQ(j.device_key, c.key) << c.what;
        EXPECT_EQ(j.mode, c.mode) << c.what;
        EXPECT_EQ(j.options, c.options) << c.what;
        EXPECT_EQ(j.flags, c.flags) << c.what;
        EXPECT_EQ(j.query, c.query) << c.what;
        EXPECT_STREQ(j.answer_path, c.answer) << c.what;
        EXPECT_STREQ(j.identification, c.identification) << c.what;
        EXPECT_STREQ(j.paper_name, c.paper) << c.what;
        EXPECT_EQ(j.margins[5], c.margin5) << c.what;
        std::vector<std::string> lists, titles;
        // Names and titles run in parallel. Without flag 4 the file has no title lines, so a list
        // that was read has an empty title.
        for (int i = 0; i < j.lists_read; ++i) {
            lists.push_back(j.lists[i]);
            titles.push_back(j.list_titles[i]);
        }
        EXPECT_EQ(lists, c.lists) << c.what;
        EXPECT_EQ(titles, c.titles) << c.what;
        // Only the new form case passes this condition. It checks the project lines one by one,
        // among them the second number of "10 100" and the printer description without its
        // enclosing marks.
        if (c.mode == 0 && c.flags == 0 && !c.lists.empty()) {
            EXPECT_STREQ(j.filer_name, "Filer");
            EXPECT_STREQ(j.title_2, "Titel zwei");
            EXPECT_STREQ(j.program_folder, "C:\\PROG");
            EXPECT_EQ(j.header_numbers[1], 100);
            EXPECT_STREQ(j.printer_description, "Windows-Drucker");
            EXPECT_STREQ(j.program_string, "PROGSTR");
            EXPECT_STREQ(j.spool_path, "C:\\SPOOL\\1.SRC");
        }
    }
}

// Writer and reader have to agree on the file's layout: what the hand-off puts into the job file
// must come back from Read_Print_Job, the last argument 9 as the device key and the second titles
// as list titles.
TEST_F(JobTest, JobWrittenByTheHandOff) {
    plat_env_set("HOME", (dir / "work").c_str());
    const char* names[2] = {"ABCD_A.KVL", "ABCD_B.KVL"};
    const char* seconds[2] = {"Statik", "Bemessung"};
    ASSERT_EQ(Write_KVL_Files_Job("ABCD", names, seconds, 2, nullptr, 0x2004 | 0x10, 0, 9), 1);
    ASSERT_TRUE(std::filesystem::exists(job()));
    Read_Print_Job(job().c_str());
    EXPECT_EQ(KVL_JOB.device_key, 9);
    EXPECT_EQ(KVL_JOB.mode, 0);
    EXPECT_STREQ(KVL_JOB.identification, "ABCD");
    ASSERT_EQ(KVL_JOB.lists_read, 2);
    EXPECT_STREQ(KVL_JOB.lists[1], "ABCD_B.KVL");
    EXPECT_STREQ(KVL_JOB.list_titles[1], "Bemessung");
    // Compares just the bits 4 (titles follow) and 0x10. The 0x2000 that was passed in as well is
    // not part of this check.
    EXPECT_EQ(KVL_JOB.flags & 0x14, 0x14);
    EXPECT_EQ(KVL_PROGRAM_COLOUR_MODE, 2); // flag 0x10
    // The job goes as soon as it is read.
    Set_Job_File(job().c_str());
    // Deleting empties the stored path. The second call therefore finds nothing to delete and
    // hands back its argument, 5, which cannot be mistaken for the 0 of the first call.
    EXPECT_EQ(Delete_Job_File(0), 0);
    EXPECT_FALSE(std::filesystem::exists(job()));
    EXPECT_EQ(Delete_Job_File(5), 5); // the emptied path: nothing more
}

// Without a definition the mode is 1. With one it is 2, unless a #CTYPE 1 follows the #PRT block.
// An #LTYPE line may stand between them, but another line such as #X ends the search, so the
// #CTYPE 1 after it does not count.
TEST_F(JobTest, ColourModeFromTheDefinitions) {
    struct Case {
        const char* what;
        const char* definition; // null: none
        int mode;
    } cases[] = {
        {"no definition", nullptr, 1},
        {"no #PRT", "#KVL 0 0\n", 2},
        {"no #CTYPE", "#PRT\nA\nB\nC\n10 100\n#END\n", 2},
        {"#CTYPE 1", "#PRT\nA\nB\nC\n10 100\n#LTYPE 3\n#CTYPE 1\n", 1},
        {"#CTYPE 2", "#PRT\nA\nB\nC\n10 100\n#CTYPE 2\n", 2},
        {"#CTYPE after another line", "#PRT\nA\nB\nC\n10 100\n#X\n#CTYPE 1\n", 2},
        {"#CTYPE without number", "#PRT\nA\nB\nC\n10 100\n#CTYPE\n", 2},
    };
    std::filesystem::create_directory(dir / "EXEC/Statik");
    for (const Case& c : cases) {
        // The application number 42 is padded to four digits in the file name. The name is in
        // lower case here and in upper case in the next test; both have to be found.
        std::filesystem::remove(dir / "EXEC/Statik/app0042.def");
        if (c.definition) write_file(dir / "EXEC/Statik/app0042.def", c.definition);
        // Starts at 0, which no case expects, so a call that returned the mode but failed to store
        // it would be noticed.
        int mode = 0;
        EXPECT_EQ(Read_App_Def("Statik", 42, &mode), c.mode) << c.what;
        EXPECT_EQ(mode, c.mode) << c.what;
    }
}

TEST_F(JobTest, ColourModeOverProgramLevels) {
    // The object stands for two programs in turn: colour mode 2 only when
    // every level's definition says so.
    for (const char* p : {"Haupt", "Statik", "Bemessung"}) std::filesystem::create_directory(dir / ("EXEC/" + std::string(p)));
    // The fourth line names the program's folder, the fifth its application number. The eighth,
    // ABCD, is the name under which the .mpl file with the program levels is found.
    write_file(dir / "TEMP/#CUR0001.OBJ", "Filer\nBasic\nSuffix\nHaupt\n1\n7\n1.0\nABCD\n");
    plat_env_set("TROVOBJ", (dir / "TEMP/#CUR0001.OBJ").c_str());
    // The literals are split after the mark because a hexadecimal escape takes in all hex digits
    // that follow: the e of "eins" or the B of "Bemessung" would become part of it.
    write_file(dir / "work/ABCD.mpl", "MULTIPROGLEVEL 1.0\n 42 \xAEStatik\xAF \xAE" "eins\xAF\n 44 \xAE"
                                      "Bemessung\xAF \xAEzwei\xAF\n");
    const char* const grey = "#PRT\nA\nB\nC\n10 100\n#CTYPE 2\n";
    struct Case {
        const char* what;
        const char* second; // level 2's definition; null: none
        int flags, mode;
    } cases[] = {
        {"both black and white", grey, 0, 2},
        {"one colour level", "#PRT\nA\nB\nC\n10 100\n#CTYPE 1\n", 0, 1},
        {"one level without definition", nullptr, 0, 1},
        {"flag 8 forces colour", grey, 0x8 | 0x10, 1},
    };
    // The first level stays black and white throughout, so a result of 1 can only come from the
    // second level or from the flags.
    write_file(dir / "EXEC/Statik/APP0042.DEF", grey);
    for (const Case& c : cases) {
        curob_reset();
        std::filesystem::remove(dir / "EXEC/Bemessung/APP0044.DEF");
        if (c.second) write_file(dir / "EXEC/Bemessung/APP0044.DEF", c.second);
        // A settings job (mode 2) has no lists, so the flag word follows the project part
        // directly. The last case writes 24, that is 8 and 0x10 together. 0x10 alone gives mode 2,
        // so the expected 1 shows that 8 wins.
        write_file(job(), std::string(COLOURS) + "0\n2 1 0\n" + PROJECT + std::to_string(c.flags) + "\n");
        Read_Print_Job(job().c_str());
        EXPECT_EQ(KVL_PROGRAM_COLOUR_MODE, c.mode) << c.what;
        EXPECT_EQ(CurOb_MultiProg_Title(), nullptr) << c.what; // back at the object itself
    }
}

TEST_F(JobTest, DispatchByModeListAndFlags) {
    // Devices: 1 printer (standard), 2 viewer (standard), 3 PDF writer, 4 a
    // second viewer.
    add("Drucker", KVL_KIND_PRINTER, 1, "Buero");
    add("Viewer", KVL_KIND_VIEWER, 1);
    add("PDF", KVL_KIND_PDF_WRITER, 0, "Buero");
    add("Viewer 2", KVL_KIND_VIEWER);
    Fix_Standard_Devices();
    // The rows come in the order in which the mode decides first and the flags after it. For mode
    // 0, 0x1000 prints even if the list has errors, and it also wins over 0x8000: 0x9000 gives an
    // output, 0x8000 alone the end. An action of -1 means that there is nothing to output.
    struct Case {
        int mode, list_ok, flags, key;
        int run, action, device; // device id made current (0: none)
    } cases[] = {
        {-3, 1, 0, 0, KVL_RUN_ANSWERED, -1, 0},
        {-3, 0, 0, 0, KVL_RUN_END, -1, 0},
        {-2, 0, 0, 0, KVL_RUN_END, -1, 0},
        {-1, 1, 0, 4, KVL_RUN_OUTPUT, 1, 4},
        {-1, 1, 0, 1, KVL_RUN_OUTPUT, 1, 2},    // a printer's key: the standard viewer
        {-1, 0, 0, 4, KVL_RUN_MAIN_SHEET, -1, 0}, // list with errors: mode 0
        {-2, 1, 0, 3, KVL_RUN_OUTPUT, 2, 1},    // the PDF writer is no printer here
        {0, 1, 0x1000, 0, KVL_RUN_OUTPUT, 0, 1},
        {0, 0, 0x1000, 0, KVL_RUN_OUTPUT, 0, 1},
        {1, 1, 0x4000, 0, KVL_RUN_OUTPUT, 1, 1},
        {0, 1, 0x8000, 0, KVL_RUN_END, -1, 0},
        {0, 1, 0x9000, 0, KVL_RUN_OUTPUT, 0, 1},
        {0, 1, 0, 0, KVL_RUN_MAIN_SHEET, -1, 0},
        {2, 1, 0, 0, KVL_RUN_MAIN_SHEET, -1, 0},
    };
    write_file(dir / "TEMP/#PRN0001.IFO", "");
    for (const Case& c : cases) {
        KVL_JOB = KVL_PRINT_JOB{};
        KVL_JOB.mode = c.mode;
        KVL_JOB.flags = c.flags;
        KVL_JOB.device_key = c.key;
        std::snprintf(KVL_JOB.answer_path, sizeof KVL_JOB.answer_path, "%s", (dir / "TEMP/#PRN0001.IFO").c_str());
        // Cleared for each row, so that a 0 in the device column means the dispatch made no device
        // current, not that an earlier row's device was overlooked.
        KVL_CURRENT_DEVICE = nullptr;
        // 7 is in no row, so the rows with -1 show that the dispatch sets the action even when it
        // has no output.
        int action = 7;
        EXPECT_EQ(Dispatch_Print_Job(c.list_ok, &action), c.run) << c.mode << " " << c.list_ok << " " << c.flags;
        EXPECT_EQ(action, c.action) << c.mode << " " << c.list_ok << " " << c.flags;
        EXPECT_EQ(KVL_CURRENT_DEVICE ? KVL_CURRENT_DEVICE->id : 0, c.device)
            << c.mode << " " << c.list_ok << " " << c.flags;
    }
    // Without a standard viewer a view job falls back to the flag word.
    KVL_CURRENT_DEVICE = KVL_STANDARD_VIEWER;
    Delete_Device();
    KVL_JOB = KVL_PRINT_JOB{};
    KVL_JOB.mode = -1;
    KVL_JOB.flags = 0x1000;
    int action = 0;
    KVL_STANDARD_VIEWER = nullptr;
    // Deleting the standard viewer leaves device 4, a viewer too, which could be used instead.
    // Changing its kind leaves the list without a viewer, and flag 0x1000 then leads to the
    // standard printer with action 0.
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next)
        if (d->kind == KVL_KIND_VIEWER) d->kind = KVL_KIND_TEXT_FILE;
    EXPECT_EQ(Dispatch_Print_Job(1, &action), KVL_RUN_OUTPUT);
    EXPECT_EQ(action, 0);
    EXPECT_EQ(KVL_CURRENT_DEVICE, KVL_STANDARD_PRINTER);
}

TEST_F(JobTest, OutputsWithoutTheirDriverAreNamedNotFaked) {
    // No current device: the action comes back.
    KVL_CURRENT_DEVICE = nullptr;
    EXPECT_EQ(Run_Output_For_Device(2), 2);
    EXPECT_EQ(console_text(), "");
    struct Case {
        const char* name;
        int kind, action;
        const char* line; // null: the kind does nothing for the action
    } cases[] = {
        {"RTF-Datei", KVL_KIND_RTF_FILE, 0, "nur unter dem gespeicherten Namen (KVLRTFExportFile) erzeugt"},
        {"Vorlix", KVL_KIND_VORLIX_FILE, 0, "nur unter dem gespeicherten Namen (KVLVorlixExportFile) erzeugt"},
        {"Textdatei", KVL_KIND_TEXT_FILE, 1, nullptr},
        {"RTF-Datei", KVL_KIND_RTF_FILE, 2, nullptr},
        {"Viewer", KVL_KIND_VIEWER, 0, nullptr},
        {"Viewer", KVL_KIND_VIEWER, 2, nullptr},
    };
    for (const Case& c : cases) {
        Clear_Device_List();
        KVL_CURRENT_DEVICE = add(c.name, c.kind);
        // The console file is shared by the cases. Rewound and cut to length 0, it holds only what
        // this case writes, which the count of one line below depends on.
        std::rewind(console);
        (void)!ftruncate(fileno(console), 0);
        EXPECT_EQ(Run_Output_For_Device(c.action), 0) << c.name << " " << c.action;
        const std::string text = console_text();
        if (!c.line) {
            EXPECT_EQ(text, "") << c.name << " " << c.action;
            continue;
        }
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\"") + c.name + "\""), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    // The text file has its export now; with nobody to ask for a name and
    // no stored one it writes nothing and says why.
    Clear_Device_List();
    KVL_CURRENT_DEVICE = add("Textdatei", KVL_KIND_TEXT_FILE);
    std::rewind(console);
    (void)!ftruncate(fileno(console), 0);
    EXPECT_EQ(Run_Output_For_Device(0), 0);
    const std::string text = console_text();
    EXPECT_NE(text.find("KVLTextExportFile"), std::string::npos) << text;
    EXPECT_EQ(text.find("noch nicht vorhanden"), std::string::npos) << text;
}

} // namespace
