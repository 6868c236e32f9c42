// The language table of the current object's programs: translation files
// found in the desk and in the programs' LANG folders, the global indexes,
// the choice list's colours, the program records and their selection,
// the device list's language names, and LANGUAGE.TXT with the translation
// tool.
#include "test_env_util.h"
#include "app_test_util.h"

#include "druckhof/languages.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"
#include "druckhof/translate.h"

#include "curob_int.h"
#include "golden_png.h"
#include "plat/text.h"
#include "qvepx.h"

#include <strings.h>

namespace {

// The marks that enclose a text in these files. As strings of their own, joined with +, they keep
// a following letter such as the e of "englisch" from being read as part of the hexadecimal
// escape.
const std::string OPEN = "\xAE", CLOSE = "\xAF";

// The language table, the translation in use and the current object are global. They are cleared
// before and after each test, and the helpers below build up an object with its translation files
// in the test's own folders.
class LanguagesTest : public AppTest {
protected:
    // The base class comes first, then the global state is emptied, so that a table or translation
    // loaded by an earlier test in the same process cannot answer for this one.
    void SetUp() override {
        AppTest::SetUp();
        curob_reset();
        Free_Language_Table();
        End_Translation();
        KVL_UNATTENDED_RUN = 1;
    }
    void TearDown() override {
        Free_Language_Table();
        End_Translation();
        KVL_UNATTENDED_RUN = 0;
        plat_env_unset("TROVOBJ");
        curob_reset();
        AppTest::TearDown();
    }
    // The current object: a component of `program` (its folder below EXEC,
    // with a definition naming it `name` when given).
    void object(const std::string& program, const char* name = nullptr, int application = 1) {
        // The LANG folder is made in any case, even if the test installs no translation, so that
        // installed() can write into it.
        std::filesystem::create_directories(dir / ("EXEC/" + program + "/LANG"));
        if (name) {
            char def[32];
            // Application 1 becomes /APP0001.DEF; the number has to be the one written into the
            // object file below, or the definition would not belong to the object.
            std::snprintf(def, sizeof def, "/APP%04d.DEF", application);
            write_file(dir / ("EXEC/" + program) + def, "#PRT\nA\n#NAME\n" + OPEN + name + CLOSE + "\n");
        }
        // The fourth and fifth lines are the program folder and the application number. ABCD in
        // the eighth is the identification, which also names the file of the program levels,
        // ABCD.mpl.
        write_file(dir / "TEMP/#CUR0001.OBJ",
                   "Filer\nBasic\nSuffix\n" + program + "\n" + std::to_string(application) + "\n7\n1.0\nABCD\n");
        plat_env_set("TROVOBJ", (dir / "TEMP/#CUR0001.OBJ").c_str());
        // Drops what is known of an earlier object, so that the next query reads the file just
        // written.
        curob_reset();
    }
    // Puts a translation file into the program's LANG folder. Where a test cares only about the
    // file name, the content is an empty pair of marks.
    void installed(const std::string& program, const std::string& file, const std::string& text = "") {
        write_file(dir / ("EXEC/" + program + "/LANG/" + file), text.empty() ? OPEN + CLOSE + "\n" : text);
    }
    // The same for the desk, the DRAM folder. Unlike the LANG folders it is shared by the
    // programs, so only the part of the name before # tells whose file it is.
    void desk(const std::string& file, const std::string& text = "") {
        write_file(dir / ("DRAM/" + file), text.empty() ? OPEN + CLOSE + "\n" : text);
    }
    // The choice entries hold palette indexes, not RGB values, so the expected colours go through
    // the same conversion before they are compared.
    static PX_COLOR rgb(int r, int g, int b) { return Nearest_Color_Index(r, g, b); }
};

// One expected line of the choice list. available is what Is_Language_Available returns: 1 for
// deutsch and for an installed translation, -1 for one that lies only in the desk.
struct Choice {
    const char* name;
    PX_COLOR colour;
    int available;
};

// The colour tells where a language was found: teal in both places, green in the desk only, blue
// in the LANG folder only. Black is deutsch, which needs no file.
TEST_F(LanguagesTest, LanguagesFoundForTheObjectsProgram) {
    const PX_COLOR black = rgb(0, 0, 0), teal = rgb(0, 150, 150), green = rgb(0, 150, 0), blue = rgb(0, 0, 150);
    struct Case {
        const char* what;
        std::vector<std::string> desk_files, installed_files;
        std::vector<Choice> choices;
    } cases[] = {
        {"no translation files", {}, {}, {{"deutsch", black, 1}}},
        {"one letter after # names no language", {}, {"TRAEGER#x.trn", "TRAEGER#en.trn"},
         {{"deutsch", black, 1}, {"en", blue, 1}}},
        {"desk and installed file", {"TRAEGER#englisch.trn"}, {"TRAEGER#Englisch.trn"},
         {{"deutsch", black, 1}, {"englisch", teal, 1}}},
        {"desk file only", {"TRAEGER#franz.trn"}, {}, {{"deutsch", black, 1}, {"franz", green, -1}}},
        {"another program's file is not ours", {"STATIK#franz.trn"}, {"TRAEGER#ital.trn"},
         {{"deutsch", black, 1}, {"ital", blue, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both places are emptied so that no file of the case before is found. The desk has to be
        // made again at once because desk() only writes into it; object() makes the program's
        // folder itself.
        std::filesystem::remove_all(dir / "EXEC/TRAEGER");
        std::filesystem::remove_all(dir / "DRAM");
        std::filesystem::create_directory(dir / "DRAM");
        object("TRAEGER");
        for (const std::string& f : c.desk_files) desk(f);
        for (const std::string& f : c.installed_files) installed("TRAEGER", f);
        Read_Language_Table();
        // Starts at 99 so that the expected 0 must have been set by the call.
        int count = 0, index = 99;
        const SELECTOR_ENTRY* e = Get_Language_Choices(&count, &index);
        EXPECT_EQ(index, 0);
        ASSERT_EQ(count, int(c.choices.size()));
        for (int i = 0; i < count; ++i) {
            // The desk file says "englisch", the installed one "Englisch". They are one language
            // and give one entry, and either spelling is accepted here.
            EXPECT_EQ(strcasecmp(e[i].text, c.choices[size_t(i)].name), 0) << e[i].text;
            EXPECT_EQ(e[i].colour, c.choices[size_t(i)].colour) << i;
            EXPECT_EQ(Is_Language_Available(i), c.choices[size_t(i)].available) << i;
        }
        // Index 0 is deutsch: available, but without a name of its own. Index count is the first
        // one past the table, where the name is null and the availability 0.
        EXPECT_EQ(Get_Language_Name(0), nullptr);
        EXPECT_EQ(Is_Language_Available(0), 1);
        EXPECT_EQ(Is_Language_Available(count), 0);
        EXPECT_EQ(Get_Language_Name(count), nullptr);
        EXPECT_EQ(Get_Program_Record_Count(), 1);
    }
}

TEST_F(LanguagesTest, DeskFileFirstInstalledFileSecond) {
    // With a definition, the translation files are looked up under its name, "Traeger", while the
    // LANG folder stays below the program's folder, TRAEGER.
    object("TRAEGER", "Traeger");
    desk("Traeger#englisch.trn");
    installed("TRAEGER", "Traeger#englisch.trn");
    desk("Traeger#franz.trn");
    // No Read_Language_Table comes before this: the selection fills an empty table itself. A null
    // folder chooses the first record, the object's own program.
    Select_Program_Languages(nullptr);
    EXPECT_STREQ(Translation_Program(), "Traeger");
    // The index of each language is its place in the global table.
    const int en = 1, fr = 2;
    ASSERT_STREQ(Get_Language_Name(en), "englisch");
    ASSERT_STREQ(Get_Language_Name(fr), "franz");
    // For a language the entry's value is the desk file and its text the installed file. Both
    // paths are joined with backslashes behind the folder from the environment.
    EXPECT_EQ(std::string(Get_Language_Entry_Value(en)), dir / "DRAM" + "\\Traeger#englisch.trn");
    EXPECT_EQ(std::string(Get_Language_Entry_Text(en)), dir / "EXEC" + "\\TRAEGER\\LANG\\Traeger#englisch.trn");
    // A desk file alone is no installed translation.
    EXPECT_NE(Get_Language_Entry_Value(fr), nullptr);
    EXPECT_EQ(Get_Language_Entry_Text(fr), nullptr);
    EXPECT_EQ(Get_Language_Entry_Text(0), nullptr);
    EXPECT_EQ(Get_Language_Entry_Value(3), nullptr);
    // Twenty characters and the terminating zero: "franz" is filled up with 15 blanks. An index
    // outside the table, such as 3 here, gives 0.
    char name[21];
    EXPECT_EQ(Get_Language_Name_Padded(fr, name, 20), 1);
    EXPECT_STREQ(name, "franz               ");
    EXPECT_EQ(Get_Language_Name_Padded(3, name, 20), 0);
}

TEST_F(LanguagesTest, OneIndexPerLanguageOverProgramLevels) {
    // The object stands for two programs in turn; both know "englisch",
    // only the second "franz".
    for (const char* p : {"HAUPT", "Statik", "Bemessung"}) std::filesystem::create_directories(dir / ("EXEC/" + std::string(p) + "/LANG"));
    object("HAUPT");
    // Each line has the application number, the program folder and a title. The two levels take
    // the place of HAUPT, which gets no record of its own, so the count below is 2 and not 3.
    write_file(dir / "work/ABCD.mpl", "MULTIPROGLEVEL 1.0\n 42 " + OPEN + "Statik" + CLOSE + " " + OPEN + "eins" + CLOSE +
                                          "\n 44 " + OPEN + "Bemessung" + CLOSE + " " + OPEN + "zwei" + CLOSE + "\n");
    installed("Statik", "Statik#englisch.trn");
    installed("Bemessung", "Bemessung#franz.trn");
    installed("Bemessung", "Bemessung#englisch.trn");
    Read_Language_Table();
    ASSERT_EQ(Get_Program_Record_Count(), 2);
    EXPECT_STREQ(Get_Program_Record(0)->program_name, "Statik");
    EXPECT_STREQ(Get_Program_Record(1)->program_name, "Bemessung");
    int count = 0, index = 0;
    const SELECTOR_ENTRY* e = Get_Language_Choices(&count, &index);
    ASSERT_EQ(count, 3);
    // Indexes are given in the order in which the programs bring their languages: Statik's
    // englisch is 1, and franz, known only to Bemessung, comes after it as 2. Englisch from the
    // second program gets no second entry.
    EXPECT_STREQ(e[1].text, "englisch");
    EXPECT_STREQ(e[2].text, "franz");
    EXPECT_EQ(CurOb_MultiProg_Title(), nullptr); // back at the object itself
    // Each record keeps the language at its global index.
    Select_Program_Languages(nullptr);
    EXPECT_STREQ(Translation_Program(), "Statik");
    EXPECT_NE(Get_Language_Entry_Text(1), nullptr);
    // Statik has no franz, yet the place at index 2 exists and is empty. So an index means the
    // same language whichever program is selected.
    EXPECT_EQ(Get_Language_Entry_Text(2), nullptr);
    // The folder is compared without regard to case: "bemessung" selects the record of Bemessung.
    Select_Program_Languages("bemessung");
    EXPECT_STREQ(Translation_Program(), "Bemessung");
    EXPECT_NE(std::string(Get_Language_Entry_Text(2)).find("Bemessung#franz.trn"), std::string::npos);
    EXPECT_NE(std::string(Get_Language_Entry_Text(1)).find("Bemessung#englisch.trn"), std::string::npos);
}

// Index and name are both input and output. The name decides, trimmed and compared without case,
// and the index is corrected to fit it. An unknown name sets both to deutsch and returns 0, with a
// message only if one was asked for.
TEST_F(LanguagesTest, FindLanguageByName) {
    object("TRAEGER");
    installed("TRAEGER", "TRAEGER#englisch.trn");
    installed("TRAEGER", "TRAEGER#franz.trn");
    struct Case {
        const char* what;
        int index;
        const char* name;
        int message;
        int result, index_after;
        const char* name_after;
        bool told;
    } cases[] = {
        {"known, blanks around, other case", 0, "  Franz   ", 0, 1, 2, "franz     ", false},
        {"the index already names it", 2, "franz", 0, 1, 2, "franz     ", false},
        {"index of another language", 1, "franz", 0, 1, 2, "franz     ", false},
        {"unknown, quietly", 1, "spanisch", 0, 0, 0, "deutsch   ", false},
        {"unknown, told", 2, "spanisch", 1, 0, 0, "deutsch   ", true},
        {"deutsch", 5, "deutsch", 1, 1, 0, "deutsch   ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The console text grows over the cases, so its length is kept here and only what comes
        // after it is compared.
        const std::size_t before = console_text().size();
        int index = c.index;
        char name[104];
        // A buffer that can be written to, since the name comes back filled with blanks to the
        // width 10: "franz" returns with five blanks behind it.
        std::snprintf(name, sizeof name, "%s", c.name);
        EXPECT_EQ(Find_Language(&index, name, 10, c.message), c.result);
        EXPECT_EQ(index, c.index_after);
        EXPECT_STREQ(name, c.name_after);
        const std::string said = console_text().substr(before);
        if (c.told)
            EXPECT_NE(said.find("Die Sprache \"spanisch\" existiert nicht. Es wird der Standard \"deutsch\" verwendet."),
                      std::string::npos)
                << said;
        else
            EXPECT_EQ(said, "");
    }
}

TEST_F(LanguagesTest, ProgramFoldersNamedByLists) {
    object("TRAEGER", "Traeger");
    std::filesystem::create_directories(dir / "EXEC/STATIK/LANG");
    // The name in the definition differs from the folder on purpose: the record has STATIK as
    // program_name but "Statik 2000" as program_string, and its translation file is named after
    // the latter.
    write_file(dir / "EXEC/STATIK/APP0005.DEF", "#PRT\n#NAME\n" + OPEN + "Statik 2000" + CLOSE + "\n");
    installed("STATIK", "Statik 2000#englisch.trn");
    std::filesystem::create_directories(dir / "EXEC/OHNE");
    // This folder really exists, so "../outside" has to be refused because of its path and not
    // because there is nothing there. STATIK/LANG exists as well and is refused in both spellings.
    std::filesystem::create_directories(dir / "outside");
    struct Case {
        const char* folder;
        const char* program_string; // null: no record
    } cases[] = {
        {"STATIK", "Statik 2000"},
        {"OHNE", "OHNE"}, // no definition: the folder's name
        {"FEHLT", nullptr},
        {"../outside", nullptr},
        {"..", nullptr},
        {"STATIK/LANG", nullptr},
        {"STATIK\\LANG", nullptr},
        {"C:STATIK", nullptr},
        {"", nullptr},
    };
    Read_Language_Table();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const int before = Get_Program_Record_Count();
        const PROGRAM_LANGUAGES* r = Add_Program_By_Folder(c.folder);
        if (!c.program_string) {
            EXPECT_EQ(r, nullptr);
            // A refused folder must leave no half-made record behind; the count is the same as
            // before the call.
            EXPECT_EQ(Get_Program_Record_Count(), before);
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->program_string, c.program_string);
        EXPECT_STREQ(r->program_name, c.folder);
        EXPECT_EQ(Get_Program_Record_Count(), before + 1);
    }
    // The statics program brought its language into the global table.
    EXPECT_STREQ(Get_Language_Name(1), "englisch");

    // Selection: a list's program switch, a folder met the first time, a
    // folder that cannot be taken (the first record again).
    Free_Language_Table();
    // After the table was freed this reads it again, with only the object's own program. The
    // folders added in the loop above are unknown once more, so the counts below start from 1.
    Select_Program_Languages(nullptr);
    EXPECT_STREQ(Translation_Program(), "Traeger");
    // Not in the table yet: the folder is taken in now, as the second record, and selected. It is
    // given in lower case but still found on disk as STATIK.
    Select_Program_Languages("statik");
    EXPECT_STREQ(Translation_Program(), "Statik 2000");
    EXPECT_EQ(Get_Program_Record_Count(), 2);
    EXPECT_NE(Get_Language_Entry_Text(1), nullptr);
    Select_Program_Languages("TRAEGER");
    EXPECT_STREQ(Translation_Program(), "Traeger");
    // Englisch remains in the global table through the statics program, but Traeger has no file
    // for it, so its own entry at index 1 is empty.
    EXPECT_EQ(Get_Language_Entry_Text(1), nullptr);
    Select_Program_Languages("../outside");
    EXPECT_STREQ(Translation_Program(), "Traeger");
    EXPECT_EQ(Get_Program_Record_Count(), 2);
    // Without EXEC no foreign program is taken.
    plat_env_unset("EXEC");
    // STATIK is still selected because its record is in memory. OHNE has none since the table was
    // freed and cannot be looked up now, so the first record is used.
    Select_Program_Languages("STATIK");
    EXPECT_STREQ(Translation_Program(), "Statik 2000"); // the known record
    Select_Program_Languages("OHNE");
    EXPECT_STREQ(Translation_Program(), "Traeger");
    EXPECT_EQ(Get_Program_Record_Count(), 2);
    plat_env_set("EXEC", (dir / "EXEC").c_str());
}

TEST_F(LanguagesTest, DeviceListLanguageFollowsTheTable) {
    object("TRAEGER");
    installed("TRAEGER", "TRAEGER#englisch.trn");
    KVL_DEVICE* known = add("Englisch", KVL_KIND_VIEWER, 1);
    KVL_DEVICE* unknown = add("Spanisch", KVL_KIND_VIEWER);
    // Stored with stale indexes: the names count when read.
    known->settings.language_index = 7;
    unknown->settings.language_index = 1;
    // The names are stored filled with blanks to 100 characters, here in capitals for one of them,
    // so that reading has to trim and to ignore case.
    std::snprintf(known->settings.language_name, 104, "%-100s", "ENGLISCH");
    std::snprintf(unknown->settings.language_name, 104, "%-100s", "spanisch");
    FILE* f = std::tmpfile();
    ASSERT_EQ(Write_Device_List_To(f), 1);
    std::rewind(f);
    // Written: the stale index 7 names no language, its name stays; index 1
    // is "englisch".
    std::string written(4096, 0);
    // Cuts the buffer to the bytes that were read, otherwise the search would run over the zeros
    // behind them.
    written.resize(std::fread(written.data(), 1, written.size(), f));
    EXPECT_NE(written.find("  \xAE" "ENGLISCH\xAF\n"), std::string::npos);
    // The search is case sensitive: the device's own name "Spanisch" may stand in the file, only
    // the language name "spanisch" must not.
    EXPECT_EQ(written.find("spanisch"), std::string::npos);
    std::rewind(f);
    const std::size_t before = console_text().size();
    Read_Device_List_From(f, nullptr);
    std::fclose(f);
    int seen = 0;
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next) {
        const std::string name = Trim_Blanks(d->settings.language_name);
        if (std::string(Device_Name(d)) == "Englisch") {
            EXPECT_EQ(d->settings.language_index, 1);
            EXPECT_EQ(name, "englisch");
            ++seen;
        }
    }
    // Makes sure that the device was found at all; if the list came back empty, the checks inside
    // the loop would never have run.
    EXPECT_EQ(seen, 1);
    // Both devices name English now (index 1 was written as "englisch");
    // nothing was said.
    EXPECT_EQ(console_text().substr(before), "");
    // An unknown name (under an index the table does not know) prints
    // German.
    KVL_DEVICE_SETTINGS s;
    Init_Device_Settings(&s);
    // The table does not know index 9, so the record is written with its name. That name is
    // unknown on reading too, and both fields go to deutsch with index 0.
    s.language_index = 9;
    std::snprintf(s.language_name, sizeof s.language_name, "%-100s", "klingonisch");
    f = std::tmpfile();
    ASSERT_EQ(Write_Device_Record(&s, f), 1);
    std::rewind(f);
    KVL_DEVICE_SETTINGS r;
    ASSERT_EQ(Read_Device_Record(&r, f), 1);
    std::fclose(f);
    EXPECT_EQ(r.language_index, 0);
    EXPECT_EQ(std::string(Trim_Blanks(r.language_name)), "deutsch");
}

// ---- LANGUAGE.TXT and the translation tool ---------------------------------------------

class LanguageExportTest : public LanguagesTest {
protected:
    // The lists and the expected LANGUAGE.TXT are kept in the source tree; the tests work on
    // copies in the work folder.
    std::string fixture(const std::string& name) {
        return std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/languages/" + name;
    }
    void lists() {
        for (const char* l : {"ABCDKVL1", "ABCDKVL2", "ABCD_TXT"})
            std::filesystem::copy_file(fixture(l), dir / ("work/" + std::string(l)),
                                       std::filesystem::copy_options::overwrite_existing);
        // The statics program the second list switches to.
        std::filesystem::create_directories(dir / "EXEC/STATIK");
    }
};

TEST_F(LanguageExportTest, TextsOfTwoListsForTheTool) {
    object("TRAEGER", "Traeger");
    lists();
    const char* names[] = {"ABCDKVL1", "ABCDKVL2", "ABCD_TXT"};
    const std::string out = dir / "TEMP/LANGUAGE.TXT";
    // The last argument is the index of the program record whose texts are wanted: 0 is the
    // object's own program, 1 further down the statics program.
    ASSERT_EQ(Write_Translation_Texts(out.c_str(), names, 3, 0), 1);
    const std::string got = read_file(out);
    if (got != read_file(fixture("LANGUAGE.TXT"))) {
        // Keeps the text that was written in the build folder, where it outlasts the test's
        // temporary folder and can be compared with the expected file.
        write_file(std::string(TROV_TEST_BINARY_DIR) + "/LANGUAGE.TXT.actual", got);
        ADD_FAILURE() << "LANGUAGE.TXT differs:\n" << got;
    }
    // Chosen the statics program instead: what the list says under it, not
    // what it says after switching back.
    Free_Language_Table();
    Select_Program_Languages(nullptr);
    // Added right after the object's own program, so this record has index 1, the number passed to
    // the next call.
    ASSERT_NE(Add_Program_By_Folder("STATIK"), nullptr);
    ASSERT_EQ(Write_Translation_Texts(out.c_str(), names, 3, 1), 1);
    const std::string statik = read_file(out);
    EXPECT_NE(statik.find("Bemessung der Stuetze"), std::string::npos) << statik;
    EXPECT_EQ(statik.find("Zurueck beim Traeger"), std::string::npos) << statik;
    // The first output must not hold the statics text either: each text goes only to the program
    // that the list had switched to when it printed it.
    EXPECT_EQ(got.find("Bemessung der Stuetze"), std::string::npos) << got;
}

TEST_F(LanguageExportTest, TheToolGetsTheProgramAndItsFileIsFoundNext) {
    object("TRAEGER", "Traeger");
    lists();
    const char* names[] = {"ABCDKVL1"};
    // Export_Translation_Texts has no parameters; the lists it goes through are those taken from
    // the job here.
    Take_Job_List_Names(1, names, 0, nullptr);
    // The stand-in tool: its arguments, and a translation file in the desk.
    write_exec(dir / "EXEC/Language",
               "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$DRAM/args.txt\"\n"
               "cp \"$TEMP/LANGUAGE.TXT\" \"$DRAM/seen.txt\"\n"
               "printf '\\256\\257\\n\\256Lastfall\\257 \\256load case\\257\\n' > \"$DRAM/$1#englisch.trn\"\n");
    Read_Language_Table();
    int count = 0, index = 0;
    Get_Language_Choices(&count, &index);
    // Before the tool has run only deutsch is there. The count of 2 further down therefore comes
    // from the file that the tool writes.
    EXPECT_EQ(count, 1);
    Export_Translation_Texts();
    // The script writes the number of its arguments and then each on a line: the name from the
    // definition, the folder, and the full path of the folder.
    EXPECT_EQ(read_file(dir / "DRAM/args.txt"),
              "3\nTraeger\nTRAEGER\n" + dir / "EXEC" + "\\TRAEGER\n");
    // The script copied LANGUAGE.TXT while it ran, so this shows that the texts were complete
    // before the tool was started, not merely afterwards.
    EXPECT_NE(read_file(dir / "DRAM/seen.txt").find("#LINE\nLastfall ###\n"), std::string::npos);
    EXPECT_EQ(console_text(), "");
    // The table is read again: the tool's language is there.
    const SELECTOR_ENTRY* e = Get_Language_Choices(&count, &index);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(e[1].text, "englisch");
    // Green, because the tool put its file into the desk and nothing is installed in the LANG
    // folder.
    EXPECT_EQ(e[1].colour, rgb(0, 150, 0));

    // Without the tool: the file stays, one message says so.
    std::filesystem::remove(dir / "EXEC/Language");
    // The file of the first export has to go, or its presence after the second call would prove
    // nothing.
    std::filesystem::remove(dir / "TEMP/LANGUAGE.TXT");
    Export_Translation_Texts();
    EXPECT_TRUE(std::filesystem::exists(dir / "TEMP/LANGUAGE.TXT"));
    const std::string said = console_text();
    EXPECT_NE(said.find("Das Übersetzungsprogramm \"Language\" kann nicht gestartet werden."), std::string::npos)
        << said;
    // The first line end is also the last character. The console was empty before this call, so
    // the text is exactly one line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said; // one line
}

// ---- The program choice ---------------------------------------------------------------

class ProgramSheetTest : public LanguagesTest {
protected:
    // The sheets program with the event script, the programs of the folders
    // given besides the object's own.
    int run(const std::vector<std::string>& folders, const std::string& script, std::string* out) {
        std::vector<std::string> env;
        // The test's own settings, the display and the folders are left out of the environment, so
        // that only the values added below reach the program. The rest is passed on.
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            if (Trov_Own_Variable(name) || name == "DISPLAY" || name == "TEMP" || name == "DRAM" ||
                name == "DATA" || name == "EXEC")
                continue;
            env.push_back(e);
        }
        write_file(dir / "in.txt", script);
        // A test may call run several times in the same folder, and making the link a second time
        // would fail.
        if (!std::filesystem::exists(dir / "DATA/KVL"))
            std::filesystem::create_directory_symlink(std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/kvl",
                                                      dir / "DATA/KVL");
        // The size of the screen must stay 640x480: the click positions in the scripts are fixed
        // and hold only for a sheet centred on it.
        for (const std::string& v :
             {std::string("TROVDISPLAY=headless"), std::string("TROVMONITORS=640x480+0+0"),
              "TROVSCREENSHOT=" + dir / "shot.png", "DATA=" + dir / "DATA", "EXEC=" + dir / "EXEC",
              "TROVINPUT=" + dir / "in.txt", "TROVREGISTRY=" + dir / "reg", "DRAM=" + dir / "DRAM",
              "TEMP=" + dir / "TEMP", "TROVOBJ=" + dir / "TEMP/#CUR0001.OBJ"})
            env.push_back(v);
        std::vector<std::string> argv = {std::string(TROV_TESTBIN_DIR) + "/druckhof_sheets", "programmname"};
        argv.insert(argv.end(), folders.begin(), folders.end());
        return run_program(argv, env, dir / "work", dir / "out.txt", out);
    }
};

// The sheet stands in the middle of 640 x 480: its corner at (155, 115).
TEST_F(ProgramSheetTest, ThreeProgramsOneChosen) {
    // Of the three programs only STATIK has a definition. It appears as "Statik 2000", the
    // object's own program under its folder name.
    object("TRAEGER");
    std::filesystem::create_directories(dir / "EXEC/STATIK");
    std::filesystem::create_directories(dir / "EXEC/BEMESS");
    write_file(dir / "EXEC/STATIK/APP0003.DEF", "#NAME\n" + OPEN + "Statik 2000" + CLOSE + "\n");
    // Positions are on the screen, not in the sheet. With the corner at (155, 115) the click at
    // (455, 342) is 300 to the right and 227 down, on OK; (185, 342) is 30 and 227, on cancel.
    const std::string away = "+800 move 300 200\n", open_list = "+250 click left 457 265\n",
                      second = "+250 click left 220 300\n", ok = "+250 click left 455 342\n",
                      cancel = "+250 click left 185 342\n";
    std::string out;
    EXPECT_EQ(run({"STATIK", "BEMESS"}, away + "+250 screenshot " + dir / "programmname.png\n" + cancel, &out), 0)
        << out;
    // Three programs are the object's own and the two folders. Cancelling returns -1, so it cannot
    // be confused with the first program, which has index 0.
    EXPECT_NE(out.find("Programme 3, Wahl -1\n"), std::string::npos) << out;
    EXPECT_TRUE(png_equals_new_golden(dir / "programmname.png", std::string(TROV_TEST_SOURCE_DIR) +
                                                                      "/fixtures/languages/programmname.png"));
    EXPECT_EQ(run({"STATIK", "BEMESS"}, away + open_list + second + ok, &out), 0) << out;
    EXPECT_NE(out.find("Programme 3, Wahl 1 Statik 2000\n"), std::string::npos) << out;
    // OK without opening the list takes the entry that is preselected, the object's own program at
    // index 0.
    EXPECT_EQ(run({"STATIK", "BEMESS"}, away + ok, &out), 0) << out;
    EXPECT_NE(out.find("Programme 3, Wahl 0 TRAEGER\n"), std::string::npos) << out;
    // One program: chosen without a sheet.
    EXPECT_EQ(run({}, "", &out), 0) << out;
    EXPECT_NE(out.find("Programme 1, Wahl 0 TRAEGER\n"), std::string::npos) << out;
}

} // namespace
