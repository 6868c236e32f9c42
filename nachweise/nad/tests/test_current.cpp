// The applications' chapter declarations, the display filter, the NAD list
// and the current document as the rules get it, in private installations
// (DATA, DRAM, EXEC); the current object names application 101.
#include "nad_test_util.h"

#include "qvefont.h"
#include "qvepx.h"
#include "qvetext.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace test_current {

const std::string BUILT_NAD = TROV_BUILT_NAD_DIR;

// Prints the whole document into memory and keeps the lines that begin with `prefix`, so "EC2."
// gives one section as text that two documents can be compared by.
std::string fields_of(const NAD_DOCUMENT* d, const std::string& prefix) {
    char* text = nullptr;
    size_t size = 0;
    FILE* m = open_memstream(&text, &size);
    Print_NAD_Fields(m, d);
    // Must come before `text` and `size` are used: open_memstream brings them up to date only on a
    // flush or close. The buffer then belongs to this function, hence the free below.
    std::fclose(m);
    std::string all(text, size), out;
    std::free(text);
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        std::string line = all.substr(at, end - at);
        // The sections' national-annex switches follow the document's
        // table-source flag when it is loaded, not the file's bytes.
        if (line.compare(0, prefix.size(), prefix) == 0 && line.find("na_switch") == std::string::npos)
            out += line + "\n";
        // A last line without a line end sets `at` to the size, which ends the loop; adding 1 to
        // npos would wrap to 0 and start over.
        at = end == std::string::npos ? all.size() : end + 1;
    }
    return out;
}

// The delimited text of the definition files.
std::string quoted(const std::string& text) { return "\xAE" + text + "\xAF"; }

// Adds EXEC to the private installation and resets the application table and the current document
// around each test, since both are globals that outlive a fixture.
class Installation : public NadInstall {
  protected:
    static void SetUpTestSuite() {
        // The current object, read once per process: application 101.
        static TempDir objdir{"nad-curob"};
        // The fifth line, 101, is the application number the tests expect in
        // Current_Application_Number.
        put_file(objdir / "#CURRENT.OBJ", "Ablage\nBauteil\nA\nALPHA\n101\n1\n1.0\nAL01\n");
        QVESetEnv("TROVOBJ", (objdir / "#CURRENT.OBJ").c_str(), 1);
    }
    void SetUp() override {
        NadInstall::SetUp();
        exec = dir / "EXEC";
        std::filesystem::create_directories(exec);
        QVESetEnv("EXEC", exec.c_str(), 1);
        // Needed because a successful scan is done only once per process; without the reset a test
        // would see the applications of the one before.
        Reset_Applications();
        Reset_Current_NAD();
    }
    void TearDown() override {
        Reset_Applications();
        Reset_Current_NAD();
        QVESetEnv("EXEC", nullptr, 1);
        NadInstall::TearDown();
    }
    void app(const std::string& folder, const std::string& file, const std::string& text) {
        put_file(exec + "/" + folder + "/" + file, text);
    }
    void shipped() {
        for (const char* f : {"Standard.NAD", "Deutschland.NAD", "BRAX-Tabs.def", "BRAX-Tabs.val"})
            std::filesystem::copy_file(BUILT_NAD + "/" + f, data + "/NAD/" + f);
    }
    // The folder DRAM/NADS must exist before the call, because Save_User_NAD does not create it.
    // The ASSERT ends only this helper, not the calling test.
    void user_nad(int number, const char* name, int code) {
        Doc d = standard_doc(name);
        d->national_code = code;
        ASSERT_EQ(Save_User_NAD(number, d.get()), 1);
    }
    // Searches by number, so the tests do not depend on the order in which the folders are
    // scanned.
    const APPLICATION_ENTRY* row(int number) {
        for (int i = 0; i < Application_Count; ++i)
            if (Application_Table[i].number == number) return &Application_Table[i];
        return nullptr;
    }
    std::string exec;
};

using Applications = Installation;

// Eight definition files are written and three give a row. Dropped are a mask of 0 (104), a file
// without #NADS (105), two names without a number (APPX, APPABCD) and a rule list of two instead
// of ten strings (106).
TEST_F(Applications, DefinitionFilesGiveTheirRows) {
    app("ALPHA", "APP0101.DEF", "#NAME\n" + quoted("Alpha") + "\n#NADS 3\n");
    app("BETA", "APP0102.DEF",
        "#NADS -1\n1 0 0 1101 0\n0 0 0 0 0\n#SERVICE\n" + quoted("Dienst") + "\n#GROUP\n2 " +
            quoted("Gruppe") + " 4\n" + quoted("Beschreibung") + "\n");
    app("GAMMA", "APP0104.DEF", "#NADS 0\n");
    app("GAMMA", "APP0105.DEF", "#NAME\n" + quoted("Ohne") + "\n");
    app("DELTA", "APPX.DEF", "#NADS 3\n");
    app("DELTA", "APPABCD.DEF", "#NADS 3\n");
    app("EPSILON", "APP0106.DEF", "#NADS -1\n1 0\n");
    // Far longer than a usual rule string, to show that the reader does not cut or split it.
    std::string long_token(600, '1');
    app("ZETA", "APP0107.DEF", "#NADS\n-1\n" + long_token + " 0 0 0 0 0 0 0 0 11\n");
    Scan_Applications();
    ASSERT_EQ(Application_Count, 3);

    // With #NADS -1 the mask comes from the ten rule strings, where a "0" leaves its bit clear and
    // its pointer null. For 102, strings 0 and 3 are set: 1 + 8 = 9. For 107, strings 0 and 9: 1 +
    // 512 = 513. The names are those of the folders, and for 102 the #GROUP text wins over the
    // #SERVICE text.
    struct Case {
        int number;
        const char* name;
        const char* service;
        int mask, per_rule;
        const char* rules[10];
    } cases[] = {
        {101, "ALPHA", "Bauteil", 3, 0, {}},
        {102, "BETA", "Gruppe", 9, 1, {"1", nullptr, nullptr, "1101"}},
        {107, "ZETA", "Bauteil", 513, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const APPLICATION_ENTRY* e = row(c.number);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, c.name);
        EXPECT_STREQ(e->service, c.service);
        EXPECT_EQ(e->chapter_mask, c.mask);
        EXPECT_EQ(e->per_rule, c.per_rule);
        // Row 107 is checked apart because its long string is built at run time and has no place
        // in the case table.
        if (c.number == 107) {
            // A token of any length is kept whole.
            EXPECT_EQ(std::string(e->rules[0]), long_token);
            EXPECT_STREQ(e->rules[9], "11");
            continue;
        }
        for (int k = 0; k < 10; ++k)
            EXPECT_STREQ(e->rules[k], c.rules[k]) << "EC" << k;
    }
    // The current object's application 101 is listed: the filter is on.
    EXPECT_EQ(Current_Application_Number, 101);
    // The mask in force is now the one of row 101, which is 3, for EC0 and EC1.
    EXPECT_EQ(Application_Filter_On, 1);
    EXPECT_EQ(Chapter_Mask, 3);
    EXPECT_EQ(All_Rules_Flag, 0);
    EXPECT_EQ(Application_Table[Current_Application_Index].number, 101);
}

// Only 102 is listed while the current object names 101, so the filter stays off and the full mask
// holds: 623 = 1 + 2 + 4 + 8 + 32 + 64 + 512, the bits of EC0, 1, 2, 3, 5, 6 and 9.
TEST_F(Applications, AnUnlistedCurrentObjectShowsEverything) {
    app("BETA", "APP0102.DEF", "#NADS 9\n");
    Scan_Applications();
    EXPECT_EQ(Application_Count, 1);
    EXPECT_EQ(Find_Current_Application(), 0);
    EXPECT_EQ(Chapter_Mask, 623);
    EXPECT_EQ(All_Rules_Flag, 1);
    EXPECT_EQ(Application_Filter_On, 0);
}

// A scan without EXEC finds nothing and does not count as done, so the next call tries again. Once
// a scan has succeeded, later calls change nothing until Reset_Applications.
TEST_F(Applications, WithoutExecTheScanIsTriedAgain) {
    app("ALPHA", "APP0101.DEF", "#NADS 3\n");
    QVESetEnv("EXEC", nullptr, 1);
    Scan_Applications();
    EXPECT_EQ(Application_Count, 0);
    EXPECT_EQ(Current_Application_Number, -1);
    EXPECT_EQ(Chapter_Mask, 623);
    QVESetEnv("EXEC", exec.c_str(), 1);
    Scan_Applications();
    EXPECT_EQ(Application_Count, 1);
    EXPECT_EQ(Current_Application_Number, 101);
    // Done once: a new folder is not seen in the same run.
    app("BETA", "APP0102.DEF", "#NADS 9\n");
    Scan_Applications();
    EXPECT_EQ(Application_Count, 1);
}

TEST_F(Applications, RulesShownByTheFilter) {
    app("ALPHA", "APP0101.DEF", "#NADS 3\n");
    app("BETA", "APP0102.DEF", "#NADS -1\n1 0 0 1101 0 0 0 0 0 0\n");
    Scan_Applications();
    // Is_Rule_Shown works with table indexes; they are taken from the rows found, as the order of
    // the table is not assumed.
    const int alpha = int(row(101) - Application_Table), beta = int(row(102) - Application_Table);
    // Rules are counted from 0 within the chapter's string. For chapter 3 of 102, "1101", position
    // 2 is '0' and hidden, position 3 is the last '1' and shown, and position 4 lies past the end
    // and is hidden. Chapters outside 0 to 9, or without a string, are shown.
    struct Case {
        const char* what;
        int filter, index, chapter, position, shown;
    } cases[] = {
        {"chapter 10", 1, beta, 10, 0, 1},
        {"chapter -1", 1, beta, -1, 0, 1},
        {"filter off", 0, beta, 3, 2, 1},
        {"no rule string for the chapter", 1, beta, 1, 7, 1},
        {"a '1'", 1, beta, 3, 0, 1},
        {"a '0'", 1, beta, 3, 2, 0},
        {"the last character", 1, beta, 3, 3, 1},
        {"beyond the end", 1, beta, 3, 4, 0},
        {"far beyond the end", 1, beta, 0, 5, 0},
        {"a mask only", 1, alpha, 3, 2, 1},
    };
    for (const Case& c : cases) {
        // Filter and index are set by hand to reach each branch; TearDown resets them.
        Application_Filter_On = c.filter;
        Current_Application_Index = c.index;
        EXPECT_EQ(Is_Rule_Shown(c.chapter, c.position), c.shown) << c.what;
    }
    // The flag is 1 when the filter is off or the application has rule strings, and 0 for an
    // application with a mask only, such as 101.
    Application_Filter_On = 0;
    EXPECT_EQ(Get_Rule_Filter_Flag(), 1);
    Application_Filter_On = 1;
    Current_Application_Index = beta;
    EXPECT_EQ(Get_Rule_Filter_Flag(), 1);
    Current_Application_Index = alpha;
    EXPECT_EQ(Get_Rule_Filter_Flag(), 0);
}

using CurrentNad = Installation;

// User files 1, 2 and 4 exist. The count stops at the missing 3, so "Vier" is not listed and two
// shipped plus two user documents make 4. The shipped rows appear although their files were not
// copied here.
TEST_F(CurrentNad, TheListEndsAtTheFirstMissingUserFile) {
    std::filesystem::create_directories(dram + "/NADS");
    user_nad(1, "Norden", 10);
    user_nad(2, "\x99sterreich", 0);
    user_nad(4, "Vier", 3);
    Build_NAD_List();
    ASSERT_EQ(NAD_List.count, 4);
    const char* names[] = {"EC-Standardparameter", "Deutschland", "Norden", "\x99sterreich"};
    // The shipped documents both have number 0 and are told apart by name; user documents carry
    // their file number, which Load_NAD needs.
    const int codes[] = {19, 18, 10, 0}, numbers[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(NAD_List.name[i], names[i]);
        EXPECT_EQ(NAD_List.code[i], codes[i]);
        EXPECT_EQ(NAD_List.number[i], numbers[i]);
    }
    EXPECT_STREQ(Current_NAD_Name, "Deutschland");
    // A rebuild without DRAM keeps the two shipped documents only.
    QVESetEnv("DRAM", nullptr, 1);
    Build_NAD_List();
    EXPECT_EQ(NAD_List.count, 2);
}

// The old name "lokale Definitionen" and a null pointer both lead to Germany, but only null gives
// the result 1. Selecting sets the current name and loads the document, so both are compared.
TEST_F(CurrentNad, NamesThatMeanGermanyAndUserDocuments) {
    shipped();
    std::filesystem::create_directories(dram + "/NADS");
    user_nad(1, "Norden", 10);
    struct Case {
        const char* name;
        int result;
        const char* current;
        const char* document;
    } cases[] = {
        {"lokale Definitionen", 0, "Deutschland", "Deutschland"},
        {nullptr, 1, "Deutschland", "Deutschland"},
        {"Norden", 0, "Norden", "Norden"},
        {"EC-Standardparameter", 0, "EC-Standardparameter", "EC-Standardparameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "NULL");
        EXPECT_EQ(Select_NAD(c.name), c.result);
        EXPECT_STREQ(Current_NAD_Name, c.current);
        EXPECT_STREQ(Current_NAD.name, c.document);
    }
    // The loop ended with "EC-Standardparameter", a shipped document, hence code 19 and no user
    // flag.
    EXPECT_EQ(Current_NAD.national_code, 19);
    EXPECT_EQ(Current_NAD.user_flag, 0);
    // Norden is loaded by its number 1, and Load_NAD sets the user flag for numbers above 0.
    Select_NAD("Norden");
    EXPECT_EQ(Current_NAD.national_code, 10);
    EXPECT_EQ(Current_NAD.user_flag, 1);
}

// No document is selected beforehand: the first accessor has to scan the applications and load
// Germany by itself.
TEST_F(CurrentNad, FirstAccessorGivesGermanyAsItsFileHasIt) {
    shipped();
    app("ALPHA", "APP0101.DEF", "#NADS 3\n");
    EC2_PARAMS* ec2 = Get_Current_EC2_Params();
    ASSERT_EQ(ec2, &Current_NAD.ec2);
    // The accessors scanned the applications first.
    EXPECT_EQ(Application_Count, 1);
    EXPECT_STREQ(Get_Current_NAD_Name(), "Deutschland");
    // The comparison document starts from the standard values and is filled by Read_NAD alone,
    // without the steps Load_NAD adds. That is why fields_of leaves out the switches.
    Doc file = standard_doc();
    FILE* f = std::fopen((data + "/NAD/Deutschland.NAD").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Read_NAD(f, file.get()), 1);
    std::fclose(f);
    for (const char* section : {"EC0.", "EC2.", "EC3.", "EC5.", "EC6.", "EC9."})
        EXPECT_EQ(fields_of(&Current_NAD, section), fields_of(file.get(), section)) << section;
    EXPECT_EQ(Current_NAD.ec3.na_switch, Current_NAD.table_source);
    // The same document behind every accessor; its tables loaded.
    EXPECT_EQ(Get_Current_EC0_Params(), &Current_NAD.ec0);
    EXPECT_EQ(Get_Current_EC9_Params(), &Current_NAD.ec9);
    EC1_TABLES* t = Get_Current_EC1_Tables();
    // Has to stop the test on null, since the next line reads through the pointer.
    ASSERT_NE(t->table[0], nullptr);
    EXPECT_EQ(t->table[0]->loaded, 1);
    EXPECT_EQ(t->source, 2);
}

// The text fails at the header in Read_NAD. The accessor still returns a usable pointer, to a
// standard document named "EC-Standard" and not "EC-Standardparameter".
TEST_F(CurrentNad, AnUnreadableGermanyLeavesTheStandardDocument) {
    shipped();
    put_file(data + "/NAD/Deutschland.NAD", "kein NAD\n");
    EC0_PARAMS* ec0 = Get_Current_EC0_Params();
    ASSERT_NE(ec0, nullptr);
    EXPECT_STREQ(Current_NAD.name, "EC-Standard");
    EXPECT_EQ(Current_NAD.national_code, 19);
    Doc standard = standard_doc("EC-Standard");
    EXPECT_EQ(fields_of(&Current_NAD, "EC2."), fields_of(standard.get(), "EC2."));
    // A missing file: the same.
    Reset_Current_NAD();
    std::filesystem::remove(data + "/NAD/Deutschland.NAD");
    EXPECT_NE(Get_Current_EC5_Params(), nullptr);
    EXPECT_STREQ(Current_NAD.name, "EC-Standard");
}

// A small shell script takes the editor's place: it records the number of arguments and the first
// one, then exits with 7, which Start_Annex_Editor has to pass on.
TEST_F(CurrentNad, TheEditorGetsTheNameAsOneArgumentAndItsCodeComesBack) {
    std::filesystem::create_directories(dram + "/NADS");
    // A name a shell would split and expand stays one argument.
    const char* name = "Nord $(x) 'y' ;z";
    user_nad(1, name, 10);
    std::string editor = exec + "/Annexpult", record = dir / "editor.txt";
    put_file(editor, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record + "'\nexit 7\n");
    // A file written through a stream has no execute permission, and the start would fail without
    // it.
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    Select_NAD(name);
    // Ensures that the name really was selected; otherwise the editor would be given another
    // document's name.
    ASSERT_STREQ(Current_NAD_Name, name);
    EXPECT_EQ(Start_Annex_Editor(), 7);
    std::ifstream in(record);
    std::string count, argument;
    std::getline(in, count);
    std::getline(in, argument);
    // Passed through a shell without quoting, the name would break at its spaces and the count
    // would not be 1.
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, name);
    // Without the editor: the start fails.
    std::filesystem::remove(editor);
    // A failed start is negative, so it cannot be mistaken for an exit code such as the 7 above.
    EXPECT_LT(Start_Annex_Editor(), 0);
}

TEST(ShortenText, LongNamesEndInDotsWithinTheWidth) {
    ASSERT_EQ(pxGmd(8), 0);
    // The installation's screen fonts (a font that failed to load once
    // stays the built-in one for the process).
    ASSERT_EQ(pxSetFontDirectory(TROV_SCREEN_FONT_DIR), 0);
    Init_RFont();
    auto width = [](const std::string& text) { return Text_Width_in_Font(text.c_str(), 4096); };
    // The literals are split after \x81 because a hex escape takes in all hex digits that follow,
    // and the "d" would become part of it.
    struct Case {
        const char* text;
        int limit;
        char* (*shorten)(const char*);
    } cases[] = {
        {"Nordrhein-Westfalen-S\x81" "d und noch viel mehr Text", 180, Shorten_Text_To_Fit},
        {"Nordrhein-Westfalen-S\x81" "d und noch viel mehr Text", 150, Shorten_Text_To_Fit_150},
        {"Nordrhein-Westfalen-S\x81" "d", 180, Shorten_Text_To_Fit},
        {"Kurz", 180, Shorten_Text_To_Fit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The result is copied into a string at once, so the later checks do not depend on how
        // long the returned pointer stays valid.
        std::string text = c.text, got = c.shorten(c.text);
        EXPECT_LE(width(got), c.limit);
        // A text that fits must come back unchanged, without dots.
        if (width(text) <= c.limit) {
            EXPECT_EQ(got, text);
            continue;
        }
        ASSERT_GE(got.size(), 3u);
        ASSERT_EQ(got.substr(got.size() - 3), "...");
        std::string kept = got.substr(0, got.size() - 3);
        // What stands before the dots must be an unaltered beginning of the text. The next check
        // makes it the longest possible one, so cutting too early fails as well as cutting too
        // late.
        EXPECT_EQ(text.compare(0, kept.size(), kept), 0);
        // One more character would not fit.
        EXPECT_GT(width(text.substr(0, kept.size() + 1) + "..."), c.limit);
    }
    // The long example is cut indeed.
    EXPECT_GT(width("Nordrhein-Westfalen-S\x81" "d und noch viel mehr Text"), 180);
}

} // namespace test_current
