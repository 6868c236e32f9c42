// The package service: the line codec, file names, export into a folder,
// plain and encoded imports, refusals of what is no NAD package, and mail.
#include "annex_test_util.h"

#include "annex.h"
#include "qveuucode.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace test_package {

// A line starts with its byte count plus 32, then each three bytes become four 6-bit values, again
// plus 32. "abc" has count 3, '#', and the values 24, 22, 9 and 35, which are '8', '6', ')' and
// 'C'.
TEST(PackageCodec, LinesEncodeAndDecode) {
    char line[64];
    EXPECT_STREQ(Uuencode_Line(reinterpret_cast<const unsigned char*>("abc"), line, 3), "#86)C");
    unsigned char bytes45[45];
    for (int i = 0; i < 45; ++i)
        bytes45[i] = static_cast<unsigned char>(i * 7);
    Uuencode_Line(bytes45, line, 45);
    // 45 + 32 is 77, the letter 'M'. The 45 bytes are 15 groups of four characters, 61 characters
    // with the count.
    EXPECT_EQ(line[0], 'M');
    EXPECT_EQ(std::strlen(line), 61u);
    unsigned char back[64];
    ASSERT_EQ(Uudecode_Line(line, back), 45);
    EXPECT_EQ(std::memcmp(back, bytes45, 45), 0);
    // A zero value is the grave accent, never a blank.
    const unsigned char zeros[2] = {0, 0};
    // Two bytes are 16 bits and fill three characters; no fourth is added as padding. The quote is
    // the count, 2 + 32.
    EXPECT_STREQ(Uuencode_Line(zeros, line, 2), "\"```");
    // Each line must be refused with -1. 'N' announces 46 bytes, "#86)" has three of the four
    // characters that three bytes need, and the control byte lies below the blank, the lowest
    // character of the code.
    struct Bad {
        const char* what;
        const char* line;
    } bad[] = {{"length above 45", "N86)C"},
               {"too short for its count", "#86)"},
               {"empty", ""},
               {"control byte", "#8\x01)C"}};
    for (const Bad& b : bad)
        EXPECT_EQ(Uudecode_Line(b.line, back), -1) << b.what;
    // A line end of either kind after the data does not count as data.
    EXPECT_EQ(Uudecode_Line("#86)C\r\n", back), 3);
    EXPECT_EQ(std::memcmp(back, "abc", 3), 0);
}

// Mode 1 gives a field of fixed width, 99 characters filled up with blanks; mode 2 gives the bare
// name. Blank, colon and slash each become an underscore, so the 13 characters of the name plus
// ".ppd" make 17.
TEST(PackageCodec, FileNames) {
    const std::string one = Make_Package_File_Name("Mein NAD: a/b", 1);
    EXPECT_EQ(one.size(), 99u);
    EXPECT_EQ(one.substr(0, 17), "Mein_NAD__a_b.ppd");
    EXPECT_EQ(one.find_first_not_of(' ', 17), std::string::npos);
    // The padded field goes back in: its trailing blanks are dropped, not turned into underscores,
    // and the extension is not added twice.
    EXPECT_STREQ(Make_Package_File_Name(one.c_str(), 2), "Mein_NAD__a_b.ppd");
    // Umlauts stay in the system's code page (the platform writes UTF-8).
    EXPECT_STREQ(Make_Package_File_Name("M\x81ller.ppd", 2), "M\x81ller.ppd");
    // The name is cut, never the extension: 94 letters, ".ppd" in positions 94 to 97 and one blank
    // make up the 99.
    const std::string cut = Make_Package_File_Name(std::string(120, 'x').c_str(), 1);
    EXPECT_EQ(cut.substr(90, 9), "xxxx.ppd ");
}

// An installation with one user document, which is entry 3 of the list after the two shipped ones.
// The folders for documents and desktop point into the test directory, so an export never reaches
// those of the user running the tests.
class Package : public annex_test::Install {
  protected:
    void SetUp() override {
        annex_test::Install::SetUp();
        docs = dir / "home/Dokumente";
        env.push_back("XDG_DOCUMENTS_DIR=" + docs);
        env.push_back("XDG_DESKTOP_DIR=" + (dir / "home/Schreibtisch"));
        env.push_back("NAME=Tisch 3");
        // The installation's package-service settings (user hive).
        std::filesystem::create_directories(dir / "reg");
        // Kennung and Organisation come back in the package head as #ID and ORG, and NAME from the
        // environment as DSK. The umlaut is UTF-8 here and a single code page byte in the package.
        trov_write_file(dir / "reg/user.ini",
                        "[SOFTWARE\\trov-GmbH\\Paketdienst]\n\"Kennung\"=\"QVE-4711\"\n"
                        "\"Organisation\"=\"Ingenieurb\xc3\xbcro Nord\"\n"
                        "\"Adresse\"=\"paketdienst@example.org\"\n");
        // The code 7 lets the import test see that the document came back with its values and not
        // just its name.
        user_nad(1, "M\x81ller Nord", 7);
    }
    std::string docs;
};

TEST_F(Package, ExportIntoAFolderDecodesToTheGoldenPackage) {
    ToolRun r = probe("load\nselect 3\nexport " + (dir / "out") + "/M\xc3\xbcller Nord.ppd\n");
    // The folder does not exist: said so, nothing written.
    EXPECT_EQ(r.out, "export fehlgeschlagen\n");
    EXPECT_NE(r.err.find("Das Verzeichnis | " + (dir / "out") + " | existiert nicht!"),
              std::string::npos)
        << r.err;
    std::filesystem::create_directories(dir / "out");
    // An old file of that name is replaced.
    trov_write_file(dir / "out/M\xc3\xbcller_Nord.ppd", "alt");
    r = probe("load\nselect 3\nexport " + (dir / "out") + "/M\xc3\xbcller Nord.ppd\n");
    EXPECT_EQ(r.out, "export ok\n") << r.err;
    const std::string ppd = dir / "out/M\xc3\xbcller_Nord.ppd";
    const std::string text = trov_read_file(ppd);
    // rfind with position 0 tests the start of the text alone. The package opens with an empty
    // line before "begin".
    ASSERT_EQ(text.rfind("\nbegin 666 QVE-Postpack\n", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("\n`\nend\n"), std::string::npos);
    // Debian's uudecode gives the plain package.
    std::string cmd = "cd '" + dir.path() + "' && uudecode -o plain.pck '" + ppd + "'";
    // A foreign decoder is used on purpose, since a mistake shared by this program's encoder and
    // decoder would cancel out. The uudecode command must be installed.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string plain = trov_read_file(dir / "plain.pck");
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(plain, m,
                          std::regex("DAT=(Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|"
                                     "Samstag) \\d\\d\\.\\d\\d\\.\\d{4} \\(\\d\\d:\\d\\d\\)\n")))
        << plain.substr(0, 200);
    // The time of the export changes with each run, so it is replaced by a fixed mark before the
    // comparison. The pattern has already checked its form: German weekday, date and time.
    plain.replace(size_t(m.position(0)), size_t(m.length(0)), "DAT=<Zeit>\n");
    const std::string head =
        "QVE-PostPack V1\nSRV=Annexpultor\nDAT=<Zeit>\n#ID=QVE-4711\nORG=Ingenieurb\x81ro "
        "Nord\nDSK=Tisch 3\n"
        "CLS=Annexpultor\nTYP=EC-Anwendungsdokument\nCLN=M\x81ller Nord\nCVR=Version 1\n"
        "END#\n\nNAD/Version 1\n";
    EXPECT_EQ(plain.substr(0, head.size()), head);
    const std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/mueller_nord.pck";
    // The golden file is written when the variable is set and the file is missing. An existing one
    // is not overwritten, so it has to be deleted before it can be renewed.
    if (std::getenv("TROVWRITEGOLDEN") && !std::filesystem::exists(golden))
        trov_write_file(golden, plain);
    EXPECT_EQ(plain, trov_read_file(golden));
    // Into "Eigene Dateien": the documents folder, made when missing.
    r = probe("load\nselect 3\nexport-to 2 M\xc3\xbcller Nord.ppd\n");
    EXPECT_EQ(r.out, "export ok\n") << r.err;
    EXPECT_EQ(trov_read_file(docs + "/M\xc3\xbcller_Nord.ppd").substr(0, 24),
              "\nbegin 666 QVE-Postpack\n");
}

// Names that are no plain file name of the folder are refused; a symbolic
// link of the package's name is replaced, never followed.
TEST_F(Package, ExportNamesStayInTheirFolder) {
    // The refused names must leave nothing in the folder, not even a work file. For the link, both
    // ends are checked: the target keeps its text, and the name now belongs to a regular file that
    // starts like a package.
    std::filesystem::create_directories(dir / "out");
    for (const char* bad : {"-x.ppd", ".", ".."}) {
        SCOPED_TRACE(bad);
        ToolRun r = probe("load\nselect 3\nexport " + (dir / "out/") + bad + "\n");
        EXPECT_EQ(r.out, "export fehlgeschlagen\n");
        // The match stops before the umlaut, so it does not depend on how that is encoded.
        EXPECT_NE(r.err.find("ist nicht zul"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
    trov_write_file(dir / "fremd.txt", "bleibt");
    std::filesystem::create_symlink(dir / "fremd.txt", dir / "out/p.ppd");
    ToolRun r = probe("load\nselect 3\nexport " + (dir / "out/p.ppd") + "\n");
    EXPECT_EQ(r.out, "export ok\n") << r.err;
    EXPECT_EQ(trov_read_file(dir / "fremd.txt"), "bleibt");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "out/p.ppd"));
    EXPECT_EQ(trov_read_file(dir / "out/p.ppd").substr(0, 24), "\nbegin 666 QVE-Postpack\n");
}

TEST_F(Package, ImportsPlainAndEncodedAndASecondGetsACounter) {
    std::filesystem::create_directories(dir / "out");
    ToolRun r = probe("load\nselect 3\nexport " + (dir / "out/p.ppd") + "\n");
    ASSERT_EQ(r.out, "export ok\n") << r.err;
    ASSERT_EQ(
        std::system(
            ("uudecode -o '" + (dir / "plain.pck") + "' '" + (dir / "out/p.ppd") + "'").c_str()),
        0);
    // Without its file the document is gone from the next load, so the first import finds its name
    // free. The second brings the same name, gets the counter and ends up current.
    std::filesystem::remove(dram + "/NADS/1.NAD");
    r = probe("load\nimport " + (dir / "out/p.ppd") + "\nimport " + (dir / "plain.pck") +
              "\nlist\nsave\n");
    EXPECT_EQ(r.out, "import ok\nimport ok\n" +
                         annex_test::row(false, 'S', 19, "EC-Standardparameter") +
                         annex_test::row(false, 'S', 18, "Deutschland") +
                         annex_test::row(false, 'U', 7, "M\x81ller Nord") +
                         annex_test::row(true, 'U', 7, "M\x81ller Nord(2)") + "save ok\n")
        << r.err;
    EXPECT_TRUE(std::filesystem::exists(dram + "/NADS/2.NAD"));
}

// Three cases damage a real export, each in one place, and two are plain texts. The answer must be
// the same for all, and the list must stay as loaded, with Deutschland still current.
TEST_F(Package, WhatIsNoNadPackageIsRefused) {
    std::filesystem::create_directories(dir / "out");
    ToolRun r = probe("load\nselect 3\nexport " + (dir / "out/p.ppd") + "\n");
    ASSERT_EQ(r.out, "export ok\n") << r.err;
    const std::string good = trov_read_file(dir / "out/p.ppd");
    std::string long_length = good, short_line = good, no_end = good;
    // 23 is the length of the begin line with its line end, so `first` is the count character of
    // the first data line.
    const size_t first = good.find("begin 666 QVE-Postpack\n") + 23;
    long_length[first] = 'N';                        // 46 bytes announced
    // The count still announces the full 45 bytes while 30 of the 60 data characters are gone.
    short_line.erase(first + 20, 30);                // a line cut short
    no_end = good.substr(0, good.find("\n`\n") + 1); // no closing line
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"length character above 45", long_length},
        {"short line", short_line},
        {"no closing line", no_end},
        {"another service", "QVE-PostPack V1\nSRV=DETAILS\nCLS=details\nEND#\n\n"},
        {"no package", "Hallo\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trov_write_file(dir / "in.ppd", c.text);
        // Removes what an earlier import may have left under this name, so that no case can be
        // judged by the package of the one before.
        std::filesystem::remove(temp + "/NADPACK.PCK");
        ToolRun t = probe("load\nimport " + (dir / "in.ppd") + "\nlist\n");
        EXPECT_EQ(t.out, "import kein NAD-Paket\n" +
                             annex_test::row(false, 'S', 19, "EC-Standardparameter") +
                             annex_test::row(true, 'S', 18, "Deutschland") +
                             annex_test::row(false, 'U', 7, "M\x81ller Nord"))
            << t.err;
    }
}

} // namespace test_package
