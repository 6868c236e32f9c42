// The translation table: reading translation files (delimiters, comments,
// program sections, damaged files), the longest key at a word start, keys
// through number templates, the key listing, the translated copy of a
// print list and the interpreter's translation through the start-up hooks.
#include "app_test_util.h"

#include "druckhof/languages.h"
#include "druckhof/printrun.h"
#include "druckhof/translate.h"

#include "curob_int.h"
#include "kvl/furniture.h"
#include "kvl/graphic.h"
#include "kvl/interp.h"

#include "plat/png.h"

namespace {

// The delimiters are single bytes above ASCII, kept as strings so that they can be joined with +
// to keys and texts.
const std::string O = "\xAE", C = "\xAF";
// One pair as a translation file holds it: p("Last", "load") gives the line «Last» «load».
std::string p(const std::string& key, const std::string& text) { return O + key + C + " " + O + text + C + "\n"; }

// The table, mode and hooks are shared by the whole process, so SetUp drops what an earlier test
// loaded and TearDown clears what this one set.
class TranslateTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        curob_reset();
        Free_Language_Table();
        End_Translation();
        // The file's !PROG sections are chosen by this name: pairs under "!PROG TRAEGER" are
        // taken, those under "!PROG STATIK" skipped.
        Set_Translation_Program("TRAEGER");
        KVL_UNATTENDED_RUN = 1;
    }
    void TearDown() override {
        End_Program_Translation();
        Free_Language_Table();
        KVL_TRANSLATION_MODE = 0;
        // The hooks are global pointers; left set, they would reach into whichever test runs next.
        KVL_START_TRANSLATION = nullptr;
        KVL_END_TRANSLATION = nullptr;
        KVL_TRANSLATE_LIST = nullptr;
        KVL_LANGUAGE_NAME = nullptr;
        KVL_UNATTENDED_RUN = 0;
        // Set by the list tests; it goes before curob_reset, so the reset happens when the path no
        // longer stands.
        plat_env_unset("TROVOBJ");
        curob_reset();
        AppTest::TearDown();
    }
    // A translation file: pairs after the delimiters «», unless the text
    // declares its own.
    std::string file(const std::string& name, const std::string& text) {
        // Only a text that begins with « gets the «» line in front. One that begins with a comment
        // is written as it stands, and one that already brings its own «» line must be written
        // without this helper, or it would have two.
        write_file(dir / name, text.rfind(O, 0) == 0 ? O + C + "\n" + text : text);
        return dir / name;
    }
    // Loads the files (desk file kind 1, then installed kind 2).
    void load(const std::vector<std::string>& paths) {
        // The pointers lead into the strings of paths, which outlive the call.
        std::vector<const char*> v;
        for (const std::string& s : paths) v.push_back(s.c_str());
        // Kinds go by position, so at most three paths may be passed. The kind comes back in the
        // match records and in the key listing.
        const int kinds[3] = {1, 2, 2};
        Load_Translations(v.data(), kinds, int(v.size()), 0);
    }
    // Translates without match records. The call must return 1 even when no key fits and the text
    // comes back unchanged.
    static std::string tr(const std::string& text) {
        char buf[500];
        EXPECT_EQ(Translate_Text(text.c_str(), buf, sizeof buf, nullptr, nullptr, 0, nullptr), 1);
        return buf;
    }
    // A return of 0 becomes a marker text, so a refused translation can't be mistaken for a
    // result.
    static std::string numbered(const std::string& text) {
        char buf[500];
        return Translate_Numbered_Text(text.c_str(), buf, sizeof buf) ? std::string(buf) : "(unverändert)";
    }
    std::string fixture(const std::string& name) {
        return std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/translate/" + name;
    }
};

TEST_F(TranslateTest, KeysOfTranslationFiles) {
    // One row: the files' contents, the text to translate, and whether it goes through the number
    // templates (numbered) or the plain key search (tr).
    struct Case {
        const char* what;
        std::vector<std::string> files; // loaded in this order
        const char* text;
        bool through_template;
        const char* result;
    } cases[] = {
        {"longest key first", {p("Last", "load") + p("Lastfall", "load case")}, "Lastfall", false, "load case"},
        {"the shorter key where the longer does not fit", {p("Last", "load") + p("Lastfall", "load case")},
         "Last und Lastfal", false, "load und loadfal"},
        {"a number through its template", {p("Lastfall", "load case") + p("Lastfall ###", "load case no. ###")},
         "Lastfall 3", true, "load case no. 3"},
        {"numbers back in their order",
         {p("Feld ### von ###", "span ### of ###")}, "Feld 2 von 14", true, "span 2 of 14"},
        {"a key is not found inside a word", {p("fall", "case")}, "Lastfall fall", false, "Lastfall case"},
        {"keys after other characters", {p("fall", "case")}, "(fall)3fall", false, "(case)3case"},
        {"the first file wins", {p("Last", "desk load"), p("Last", "installed load") + p("Feld", "span")},
         "Last Feld", false, "desk load span"},
        {"an inline control sequence is passed over", {p("Fett", "bold")}, "\xCE" "Fett Fett", false,
         "\xCE" "Fett bold"},
        {"comments and quotes as delimiters",
         {"# eine Kommentarzeile \xAE\n  # noch eine\n\"\"\n\"Last\" # dazwischen\n \"load\"\n"}, "Last", false,
         "load"},
        {"a file of comments and one delimiter is empty", {"# Kommentar\n#\n\xAE\n"}, "Last", false, "Last"},
        {"sections of other programs are skipped",
         {p("Last", "load") + "!PROG STATIK\n" + p("Feld", "field") + "!PROG TRAEGER\n" + p("Stab", "bar") +
          "!PROG traeger\n" + p("Knoten", "node")},
         "Last Feld Stab Knoten", false, "load Feld bar Knoten"},
        {"a damaged file gives the pairs before the fault",
         {p("Last", "load") + p("Feld", "span") + O + "Stab" + C + " oops " + O + "bar" + C},
         "Last Feld Stab", false, "load span Stab"},
        {"a '!' that is no section ends the file", {p("Last", "load") + "!PRG X\n" + p("Feld", "span")},
         "Last Feld", false, "load Feld"},
        {"a file ending inside a string", {p("Last", "load") + O + "Feld" + C + " " + O + "sp"}, "Last Feld",
         false, "load Feld"},
        {"a missing file adds nothing", {"", p("Last", "load")}, "Last", false, "load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> paths;
        // An entry without content stands for a missing file: its path is passed on, but no file
        // is written there.
        for (size_t i = 0; i < c.files.size(); ++i)
            paths.push_back(c.files[i].empty() ? dir / "fehlt.trn"
                                               : file("f" + std::to_string(i) + ".trn", c.files[i]));
        // The cases reuse the names f0.trn and f1.trn, and a list of paths already loaded is not
        // read again. Without this call a case would be tested against the pairs of the one
        // before.
        End_Translation();
        load(paths);
        // A key must begin at a word start but need not end at a word end: in "Last und Lastfal"
        // the key "Lastfall" does not fit, "Last" does, and the rest stays, giving "loadfal". A
        // bracket or a digit before the key also counts as a word start, a letter does not.
        EXPECT_EQ(c.through_template ? numbered(c.text) : tr(c.text), c.result);
    }
    // The empty file: loaded, nothing to translate, so not active with
    // one program (or none).
    End_Translation();
    load({file("leer.trn", "# nur Kommentar\n\xAE")});
    EXPECT_EQ(Translation_Key_Count(), 0);
    EXPECT_EQ(Translation_Is_Loaded(), 1);
    EXPECT_EQ(Translation_Is_Active(), 0);
}

TEST_F(TranslateTest, SameFilesAreNotReadAgain) {
    const std::string a = file("a.trn", p("Last", "load")), b = file("b.trn", p("Feld", "span"));
    load({a, b});
    EXPECT_EQ(tr("Last Feld"), "load span");
    EXPECT_EQ(Translation_Is_Active(), 1);
    // The file changes on disk under the same path, so "load" or "weight" in the results below
    // tells whether it was read again.
    file("a.trn", p("Last", "weight"));
    load({a, b});
    EXPECT_EQ(tr("Last Feld"), "load span"); // kept
    load({b, a});                          // other order: read
    EXPECT_EQ(tr("Last Feld"), "weight span");
    // A different list replaces the table instead of adding to it: "Last" came from a.trn and is
    // no longer translated.
    load({b});
    EXPECT_EQ(tr("Last Feld"), "Last span");
    End_Translation();
    EXPECT_EQ(Translation_Is_Loaded(), 0);
    EXPECT_EQ(Translation_Is_Active(), 0);
    EXPECT_EQ(tr("Last Feld"), "Last Feld");
}

TEST_F(TranslateTest, MatchRecordsAndCutResults) {
    // "Last" stands in both files; the first one's "load" must win over "x".
    load({file("a.trn", p("Last", "load")), file("b.trn", p("Feld", "span") + p("Last", "x"))});
    KVL_TRANSLATION_MATCH m[2];
    int kinds[2], n = 0;
    char buf[500];
    // The replacements lie at 0 to 4, 5 to 9 and 10 to 14, ends exclusive. Each translation is as
    // long as its key, so source and target positions agree. Room for two records limits only the
    // records: the text is still translated to its end.
    ASSERT_EQ(Translate_Text("Feld Last Feld", buf, sizeof buf, m, kinds, 2, &n), 1);
    EXPECT_STREQ(buf, "span load span");
    ASSERT_EQ(n, 2); // the third replacement does not fit the records
    EXPECT_EQ(m[0].src_start, 0);
    EXPECT_EQ(m[0].src_end, 4);
    EXPECT_EQ(m[0].dst_end, 4);
    EXPECT_EQ(kinds[0], 2);
    EXPECT_EQ(m[1].src_start, 5);
    EXPECT_EQ(m[1].dst_start, 5);
    EXPECT_EQ(kinds[1], 1); // the desk file's key
    char small[8];
    // Eight bytes hold seven characters and the closing zero. Plain translation cuts the result to
    // "span lo" and still returns 1, unlike the template call further down.
    ASSERT_EQ(Translate_Text("Feld Last Feld", small, sizeof small, nullptr, nullptr, 0, nullptr), 1);
    EXPECT_STREQ(small, "span lo");
    EXPECT_EQ(Translate_Text(nullptr, buf, sizeof buf, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(Translate_Text("x", nullptr, 5, nullptr, nullptr, 0, nullptr), 0);
    // A translation that does not fit through the template: the caller keeps
    // the text.
    End_Translation();
    load({file("c.trn", p("Feld ###", std::string(120, 'x') + " ### " + std::string(120, 'y')))});
    ASSERT_EQ(Translate_Numbered_Text("Feld 1", buf, sizeof buf), 1);
    // The number takes the place of ###, so the length is 120 + 3 (" 1 ") + 120 = 243.
    EXPECT_EQ(std::strlen(buf), 243u);
    EXPECT_EQ(Translate_Numbered_Text("Feld 1", small, sizeof small), 0);
    // Keys are cut to 254 characters.
    End_Translation();
    load({file("d.trn", p(std::string(300, 'K'), "k"))});
    // The result pins the cut exactly: a key kept longer would not fit into 254 characters and the
    // text would stay as it is, while a shorter one would leave some K after the "k".
    EXPECT_EQ(tr(std::string(254, 'K')), "k");
}

TEST_F(TranslateTest, KeyListing) {
    load({file("a.trn", p("Lastfall ###", "load case ###") + p("Last", "load") + p("Feld", "span")),
          file("b.trn", p("Auflager", "support") + p("Last", "other"))});
    FILE* f = std::tmpfile();
    ASSERT_EQ(Write_Translation_Keys(f), 1);
    // Writing and reading share one stream, so it must be set back to its start in between.
    std::rewind(f);
    std::string got(4096, 0);
    got.resize(std::fread(got.data(), 1, got.size(), f));
    std::fclose(f);
    // Five pairs give four keys, since the second "Last" is dropped. Keys are grouped by first
    // letter and sorted within the group, whatever their order in the file; the number in brackets
    // is the kind of the file that won. "Lastfall ###" counts with its blank and its marks: 8 + 1
    // + 3 = 12.
    EXPECT_EQ(got, "#SHOWTABLE\n0 0 0\n0 0 -1 -1\n 4 Schluessel gefunden:\n\n"
                   " A: 1 Schluessel (8...8 Zeichen)\n"
                   "   " + O + "Auflager" + C + " [2] ---> " + O + "support" + C + "\n"
                   " F: 1 Schluessel (4...4 Zeichen)\n"
                   "   " + O + "Feld" + C + " [1] ---> " + O + "span" + C + "\n"
                   " L: 2 Schluessel (4...12 Zeichen)\n"
                   "   " + O + "Last" + C + " [1] ---> " + O + "load" + C + "\n"
                   "   " + O + "Lastfall ###" + C + " [1] ---> " + O + "load case ###" + C + "\n"
                   "#END_OF_TEXT\n");
    int count, shortest, longest;
    Translation_Key_Stats('L', &count, &shortest, &longest);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(shortest, 4);
    EXPECT_EQ(longest, 12);
    // Over the whole table; "Auflager" with 8 characters lies between, so the range equals that of
    // the letter L.
    Translation_Length_Range(&shortest, &longest);
    EXPECT_EQ(shortest, 4);
    EXPECT_EQ(longest, 12);
    // A key read twice with the report flag is named.
    End_Translation();
    // Here the key is repeated within one file, and the expected message begins with the program
    // name given in SetUp.
    Read_Conversion_File(file("c.trn", p("Last", "a") + p("Last", "b")).c_str(), 1, 1);
    EXPECT_NE(console_text().find("TRAEGER: Schluessel "), std::string::npos) << console_text();
}

// ---- Print lists -----------------------------------------------------------------------

class TranslateListTest : public TranslateTest {
protected:
    // Adds an installation to the empty table: an object file for the program TRAEGER, installed
    // translations for two programs, a desk file with a word of its own, and the list to
    // translate.
    void SetUp() override {
        TranslateTest::SetUp();
        for (const char* p : {"TRAEGER/LANG", "STATIK/LANG"}) std::filesystem::create_directories(dir / ("EXEC/" + std::string(p)));
        write_file(dir / "TEMP/#CUR0001.OBJ", "Filer\nBasic\nSuffix\nTRAEGER\n1\n7\n1.0\nABCD\n");
        // The path is set before curob_reset, so that nothing read from an earlier object file
        // outlasts the change.
        plat_env_set("TROVOBJ", (dir / "TEMP/#CUR0001.OBJ").c_str());
        curob_reset();
        std::filesystem::copy_file(fixture("TRAEGER#englisch.trn"), dir / "EXEC/TRAEGER/LANG/TRAEGER#englisch.trn");
        std::filesystem::copy_file(fixture("STATIK#englisch.trn"), dir / "EXEC/STATIK/LANG/STATIK#englisch.trn");
        // The desk's own words win over the installed ones.
        write_file(dir / "DRAM/TRAEGER#englisch.trn", "\xAE\xAF\n" + p("Auflager", "bearing"));
        // The tests open the list by its bare name, so it has to lie in the work directory.
        std::filesystem::copy_file(fixture("ABCDKVL1"), dir / "work/ABCDKVL1");
    }
};

TEST_F(TranslateListTest, TranslatedCopyOfAList) {
    KVL_TRANSLATION_MODE = 1; // englisch, the only language
    Start_Program_Translation(nullptr, 1);
    // Without an active translation the comparisons below would say nothing, so the test stops
    // here.
    ASSERT_EQ(Translation_Is_Active(), 1);
    EXPECT_EQ(KVL_TRANSLATION_ACTIVE, 1);
    ASSERT_EQ(Translate_KVL_File("ABCDKVL1", (dir / "work/copy.tmp").c_str()), 1);
    // The copy must leave the mode and the active flag as it found them.
    EXPECT_EQ(KVL_TRANSLATION_MODE, 1);
    EXPECT_EQ(KVL_TRANSLATION_ACTIVE, 1);
    const std::string got = read_file(dir / "work/copy.tmp");
    if (got != read_file(fixture("ABCDKVL1.englisch"))) {
        // The differing copy is kept in the build directory, where it can be compared with the
        // fixture after the test's own directory is gone.
        write_file(std::string(TROV_TEST_BINARY_DIR) + "/ABCDKVL1.englisch.actual", got);
        ADD_FAILURE() << "the translated copy differs:\n" << got;
    }
    // The output cannot be made: said, nothing written.
    EXPECT_EQ(Translate_KVL_File("ABCDKVL1", (dir / "fehlt/copy.tmp").c_str()), 0);
    EXPECT_NE(console_text().find("Konvertierungsdatei"), std::string::npos);
    EXPECT_NE(console_text().find("kann nicht erzeugt werden !!!"), std::string::npos);
    // A list that cannot be walked: the copy goes.
    EXPECT_EQ(Translate_KVL_File("fehlt.KVL", (dir / "work/copy2.tmp").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "work/copy2.tmp"));
    // Not loaded: nothing is copied.
    End_Program_Translation();
    EXPECT_EQ(KVL_TRANSLATION_ACTIVE, 0);
    EXPECT_EQ(Translate_KVL_File("ABCDKVL1", (dir / "work/copy3.tmp").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "work/copy3.tmp"));
}

TEST_F(TranslateListTest, TheInterpreterReadsTranslatedCopies) {
    Install_Translation_Hooks();
    KVL_TRANSLATION_MODE = 1;
    Start_Translation(nullptr);
    ASSERT_EQ(KVL_TRANSLATION_ACTIVE, 1);
    // Opened under the German list's name, but the stream must deliver translated text: that shows
    // the hooks put a copy in its place.
    FILE* f = Open_KVL_File("ABCDKVL1", "rb");
    ASSERT_NE(f, nullptr);
    char line[200];
    std::string text;
    while (std::fgets(line, sizeof line, f)) text += line;
    EXPECT_NE(text.find("load case 3"), std::string::npos) << text;
    // Must be closed through the interpreter, since the loop below expects the temporary copy to
    // be removed by it.
    Close_KVL_File();
    // The copy went with the file.
    for (const auto& e : std::filesystem::directory_iterator(dir / "work"))
        EXPECT_EQ(e.path().filename(), "ABCDKVL1") << e.path();
    End_Translation_If_Active();
    EXPECT_EQ(KVL_TRANSLATION_ACTIVE, 0);
    // The page header's labels follow the language's name.
    KVL_DEVICE device{};
    Init_Device_Settings(&device.settings);
    // Header_Labels takes no argument and finds its language through this global pointer.
    KVL_RUN_DEVICE = &device;
    device.settings.language_index = 1;
    EXPECT_EQ(Header_Labels(), KVL_HF_LABELS_EN);
    device.settings.language_index = 0;
    EXPECT_EQ(Header_Labels(), KVL_HF_LABELS_DE);
    // An index that is neither of the two above falls back to the German labels.
    device.settings.language_index = 5;
    EXPECT_EQ(Header_Labels(), KVL_HF_LABELS_DE);
    // The device lives on this function's stack; the global pointer must not outlast it.
    KVL_RUN_DEVICE = nullptr;
}

// kvlrender prints a list in the language asked for: the pages equal those
// of the translated copy printed as it stands; an unknown language prints
// German and says so.
TEST_F(TranslateListTest, KvlrenderPrintsInTheLanguage) {
    const std::string program = std::string(TROV_BIN_DIR) + "/kvlrender";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "kvlrender is not built";
    // The expected English copy serves as a list of its own, printed without a language option.
    std::filesystem::copy_file(fixture("ABCDKVL1.englisch"), dir / "work/ENGLISCH");
    // The program runs as its own process with just these variables, so none of the globals set in
    // this test reach it; the language comes from the command line.
    std::vector<std::string> env = {"DRAM=" + dir / "DRAM", "TEMP=" + dir / "TEMP", "EXEC=" + dir / "EXEC",
                                    "DATA=" + std::string(TROV_DATA_OUT) + "/DATA",
                                    "TROVOBJ=" + dir / "TEMP/#CUR0001.OBJ", "TROVREGISTRY=" + dir / "reg",
                                    "PATH=/usr/bin:/bin"};
    std::string out;
    auto render = [&](const std::string& list, const std::string& page, const std::vector<std::string>& more) {
        std::vector<std::string> argv = {program, list, "--out", page + "-%d.png"};
        argv.insert(argv.end(), more.begin(), more.end());
        return run_program(argv, env, dir / "work", dir / "render.txt", &out);
    };
    // A picture that can't be read fails the test here. That matters because two unreadable ones
    // would both come back empty and compare as equal.
    auto pixels = [&](const std::string& png) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_EQ(plat_png_read((dir / ("work/" + png)).c_str(), px, &w, &h), 0) << png;
        return px;
    };
    ASSERT_EQ(render("ABCDKVL1", "en", {"--sprache", "englisch"}), 0) << out;
    ASSERT_EQ(render("ENGLISCH", "copy", {}), 0) << out;
    ASSERT_EQ(render("ABCDKVL1", "de", {}), 0) << out;
    EXPECT_TRUE(pixels("en-1.png") == pixels("copy-1.png"));
    // Guards the comparison above: if nothing were translated, the English and German pages would
    // be alike.
    EXPECT_FALSE(pixels("en-1.png") == pixels("de-1.png"));
    // An unknown language is no failure: the exit code stays 0, and the page must match the German
    // one.
    ASSERT_EQ(render("ABCDKVL1", "xx", {"--sprache", "klingonisch"}), 0) << out;
    EXPECT_NE(out.find("Die Sprache \"klingonisch\" existiert nicht."), std::string::npos) << out;
    EXPECT_TRUE(pixels("xx-1.png") == pixels("de-1.png"));
    // No translated copy is left.
    for (const auto& e : std::filesystem::directory_iterator(dir / "work"))
        EXPECT_EQ(e.path().filename().string().find("TMP"), std::string::npos) << e.path();
}

} // namespace
