// The demo installation prints its sample list in English: the demo
// component ABCD of TRAEGER (its current-object file, its list ABCDKVL1,
// TRAEGER's definition with the print sections), TRAEGER's installed
// English translation table and desk 1's device "Drucker englisch", end to
// end through the hand-off and the print manager; and what the demo
// generator lays out for it, also when it runs over an older installation.
#include "test_env_util.h"
#include "app_test_util.h"
#include "golden_png.h"

#include "plat/process.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace {

const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/translate_demo/";

class TranslateDemoTest : public AppTest {
protected:
    std::string demo, desk, root;
    std::vector<std::string> env;

    void SetUp() override {
        AppTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        demo = dir / "demo";
        desk = demo + "/TROV/USER.1";
        root = desk + "/ROOT";
        std::vector<std::string> base;
        // The demo generator gives the registry; its trov.env the rest.
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            if (Trov_Own_Variable(name) || name == "DISPLAY" || name == "EXEC" || name == "TEMP" ||
                name == "DATA" || name == "DRAM")
                continue;
            base.push_back(e);
        }
        // No display exists: a window opened would end the program.
        base.push_back("DISPLAY=:97");
        base.push_back("TROVDISPLAY=x11");
        env = base;
        ASSERT_TRUE(lay_out());
        // The demo's own variables, and its component as the desktop hands
        // it to a program.
        for (const std::string& e : demo_env_exports(demo)) env.push_back(e);
        env.push_back("TROVOBJ=" + desk + "/RAM/ABCD.OBJ");
    }

    // The demo generator over the test's folder; true when it succeeded.
    bool lay_out() {
        std::string out;
        int made = run_program({"/bin/bash", TROV_MAKE_DEMO, demo, TROV_BIN_DIR, TROV_DATA_OUT}, env, dir / "work",
                               dir / "demo.txt", &out);
        EXPECT_EQ(made, 0) << out;
        return made == 0;
    }
    // A program of the demo's EXEC, run in the project folder.
    int run(const std::vector<std::string>& args, std::string* out, const std::vector<std::string>& more = {}) {
        std::vector<std::string> argv = {desk + "/../WIN/EXEC/" + args[0]};
        argv.insert(argv.end(), args.begin() + 1, args.end());
        std::vector<std::string> e = env;
        e.insert(e.end(), more.begin(), more.end());
        return run_program(argv, e, root, dir / "run.txt", out);
    }
    static std::set<std::string> names_in(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename());
        return names;
    }
    // The number of the device of that name in `kvlprint -l`, -1 when the
    // list does not hold it.
    int device_number(const std::string& name, std::string* listing) {
        if (run({"kvlprint", "-l"}, listing) != 0) return -1;
        const std::string key = ": \"" + name + "\" ";
        size_t at = listing->find(key);
        if (at == std::string::npos) return -1;
        size_t number = listing->find(" number ", at);
        return number == std::string::npos ? -1 : std::atoi(listing->c_str() + number + 8);
    }
};

TEST_F(TranslateDemoTest, TheEnglishPrinterPrintsTheDemoListTranslatedAndLeavesNoCopy) {
    // The demo printer at 180 dpi keeps the pages small.
    write_file(demo + "/TROV/DRUCKER.DEF", "Buerodrucker A4 | 180 | 210 | 297 | 4 | | standard=ja | ablage=" + desk +
                                               "/PDF\n");
    // Today's date would change the header every day: the device prints
    // none.
    const std::string devices = desk + "/RAM/DEVICES.KVL";
    std::string list_file = read_file(devices);
    const size_t device = list_file.find("\xAE" "Drucker englisch\xAF");
    const size_t dates = list_file.find("\n  1 1 1 0 0 1 1 1 1 999999 ", device);
    ASSERT_NE(dates, std::string::npos);
    list_file[dates + 3] = '0';
    write_file(devices, list_file);
    std::string out;
    const int id = device_number("Drucker englisch", &out);
    ASSERT_GT(id, 0) << out;
    EXPECT_NE(out.find("\"Drucker englisch\" \"Buerodrucker A4\""), std::string::npos) << out;

    const std::string list = read_file(root + "/ABCDKVL1");
    ASSERT_EQ(list, read_file(demo + "/TROV/WIN/DATA/KVL/demo.KVL"));
    const std::set<std::string> root_before = names_in(root), temp_before = names_in(desk + "/TMP");
    const std::string pages = dir / "seite-%d.png";
    ASSERT_EQ(run({"kvlprint", "-f", "0x1000", "-i", std::to_string(id), "Demo", "ABCDKVL1"}, &out,
                  {"TROVPRINTPNG=" + pages}),
              0)
        << out;

    // Every page in English with the English header labels.
    int n = 0;
    while (std::filesystem::exists(dir / ("seite-" + std::to_string(n + 1) + ".png"))) ++n;
    EXPECT_EQ(n, 4) << out;
    for (int i = 1; i <= n; ++i) {
        const std::string page = "seite-" + std::to_string(i) + ".png";
        EXPECT_TRUE(png_equals_new_golden(dir / page, kFixtures + page)) << page;
    }
    // The translated copies went with the run (they lie beside the list),
    // the job is gone, the list is as it was, the PDF lies in the printer's
    // folder.
    EXPECT_EQ(names_in(root), root_before);
    EXPECT_EQ(names_in(desk + "/TMP"), temp_before);
    EXPECT_EQ(read_file(root + "/ABCDKVL1"), list);
    EXPECT_FALSE(names_in(desk + "/PDF").empty());
}

TEST_F(TranslateDemoTest, TheDemoComponentAndItsTablesReachTheCopiesAndTheTextExport) {
    std::string out;
    // The current object: TRAEGER's component ABCD, its program string from
    // the definition's "#NAME".
    ASSERT_EQ(run({"curobinfo"}, &out), 0) << out;
    for (const std::string line : {"\"Dachtr\x84ger Pos. 1\"", "\"ABCD\"", "\"Tr\x84ger\"", "\"TRAEGER\""})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_NE(out.find("/WIN/EXEC\\TRAEGER\""), std::string::npos) << out;
    // The translation tables under the names the program string gives.
    EXPECT_TRUE(std::filesystem::exists(demo + "/TROV/WIN/EXEC/TRAEGER/LANG/Tr\xC3\xA4ger#englisch.trn"));
    EXPECT_TRUE(std::filesystem::exists(desk + "/RAM/Tr\xC3\xA4ger#franzoesisch.trn"));
    // The copies the print manager reads: English from the installed table
    // (its pairs for all programs and those of TRAEGER's section, not those
    // of another program's), French from the desk's own.
    ASSERT_EQ(run({"kvlconvert", "kopie", "ABCDKVL1", dir / "en.kvl", "--sprache", "englisch"}, &out), 0) << out;
    const std::string en = read_file(dir / "en.kvl");
    for (const std::string line :
         {"\n \xCE" "B3 Column\xCEr, indented by 1 cm\n",
          "\n Row  1: Dead load g = 0.55 kN/m\xFD   Snow s = 0.75 kN/m\xFD   Wind w = 0.31 kN/m\xFD\n",
          "\n Contents: Roof beam on page \xCE{P2}, Column on \xCE{P3\"page %d\"}\n"})
        EXPECT_NE(en.find(line), std::string::npos) << line;
    ASSERT_EQ(run({"kvlconvert", "kopie", "ABCDKVL1", dir / "fr.kvl", "--sprache", "franzoesisch"}, &out), 0) << out;
    const std::string fr = read_file(dir / "fr.kvl");
    for (const std::string line : {"\n \xCE" "B1 Hypoth\x8Ases de charge\xCEr\n",
                                   "\n Ligne  1: Poids propre g = 0.55 kN/m\xFD   Neige s = 0.75 kN/m\xFD   Vent w = "
                                   "0.31 kN/m\xFD\n"})
        EXPECT_NE(fr.find(line), std::string::npos) << line;
    // The key listing takes the file by the name the shell gives (UTF-8)
    // and the sections of the current object's program only.
    ASSERT_EQ(run({"kvlconvert", "schluessel", demo + "/TROV/WIN/EXEC/TRAEGER/LANG/Tr\xC3\xA4ger#englisch.trn"}, &out),
              0)
        << out;
    EXPECT_NE(out.find("\xAEStatische Berechnung\xAF [0] ---> \xAEStructural Analysis\xAF"), std::string::npos) << out;
    EXPECT_NE(out.find("\xAELastfall ###\xAF [0] ---> \xAELoad case ###\xAF"), std::string::npos) << out;
    EXPECT_EQ(out.find("Post"), std::string::npos) << out;
    // The text export starts in the desk's folder, not in the root folder.
    ASSERT_EQ(run({"qvereg", "get", "SOFTWARE\\trov-GmbH", "KVLTextExportFile"}, &out), 0) << out;
    EXPECT_EQ(out, desk + "/Drucklisten.txt\n");
    ASSERT_EQ(run({"kvlconvert", "textdatei", desk + "/Drucklisten.txt", "ABCDKVL1", "--sprache", "englisch"}, &out),
              0)
        << out;
    const std::string text = read_file(desk + "/Drucklisten.txt");
    for (const std::string line :
         {"\n Row  1: Dead load g = 0.55 kN/m\xB2   Snow s = 0.75 kN/m\xB2   Wind w = 0.31 kN/m\xB2\n",
          "\n 4 Summary\n All checks are satisfied. End of calculation.\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(TranslateDemoTest, ASecondLayoutKeepsTheDeskAndAddsTheEnglishPrinterToAnOlderList) {
    const std::string devices = desk + "/RAM/DEVICES.KVL";
    const std::string full = read_file(devices);
    const size_t english = full.find("\n\n#DEVICE\n  \xAE" "Drucker englisch\xAF");
    ASSERT_NE(english, std::string::npos);
    ASSERT_EQ(full.find("#DEVICE", english + 3), std::string::npos) << "the English printer comes last";
    std::string out;
    // A second run changes nothing of the desk.
    ASSERT_TRUE(lay_out());
    EXPECT_EQ(read_file(devices), full);

    // A list from before: the printer is added once, with the next number;
    // the user's choices stay.
    write_file(devices, full.substr(0, english));
    write_file(desk + "/RAM/ABCD.OBJ", "Eigenes\n");
    ASSERT_EQ(run({"qvereg", "set", "SOFTWARE\\trov-GmbH", "KVLTextExportFile", dir / "eigene.txt"}, &out), 0)
        << out;
    ASSERT_TRUE(lay_out());
    EXPECT_EQ(read_file(devices), full);
    ASSERT_TRUE(lay_out());
    EXPECT_EQ(read_file(devices), full);
    EXPECT_EQ(read_file(desk + "/RAM/ABCD.OBJ"), "Eigenes\n");
    ASSERT_EQ(run({"qvereg", "get", "SOFTWARE\\trov-GmbH", "KVLTextExportFile"}, &out), 0) << out;
    EXPECT_EQ(out, dir / "eigene.txt\n");

    // A user's device with a higher number: the English printer comes after it.
    std::string mine = full.substr(0, english);
    const size_t viewer = mine.find("\xAEViewer\xAF  2 ");
    ASSERT_NE(viewer, std::string::npos);
    mine.replace(viewer, 12, "\xAEViewer\xAF  7 ");
    write_file(devices, mine);
    ASSERT_TRUE(lay_out());
    const std::string added = read_file(devices);
    EXPECT_EQ(added.substr(0, mine.size()), mine);
    EXPECT_EQ(added.find("\n\n#DEVICE\n  \xAE" "Drucker englisch\xAF  8 0 0 0 0 1 297 210\n"), mine.size());
    int id = device_number("Drucker englisch", &out);
    EXPECT_EQ(id, 8) << out;
}

} // namespace
