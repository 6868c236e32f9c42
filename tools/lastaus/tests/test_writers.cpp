// The export writers against golden files: two blocks (kinds 0 and 2, all
// additional texts, a value 1234.5, a folder with an umlaut, markup and
// Greek letters in the texts) and a kind-1 block with N and Mn only, three
// rows of one intermediate text and only "Summierungsangaben". The XML
// files must be well-formed (xmllint) and the print list must print.
#include "lastaus.h"

#include "plat/env.h"
#include "plat/process.h"
#include "qvereg.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_lastaus_writers {

namespace fs = std::filesystem;

// Builds one row from literals. Values beyond the seventh and info texts beyond the fifth are
// dropped; places not given keep the defaults of EXPORT_ROW, so row({}, {"A"}) sets one info text
// and nothing numeric.
EXPORT_ROW row(std::vector<float> values, std::vector<std::string> info, std::string t1 = "", std::string t2 = "") {
    EXPORT_ROW r;
    for (size_t i = 0; i < values.size() && i < 7; ++i) r.values[i] = values[i];
    for (size_t i = 0; i < info.size() && i < 5; ++i) r.info[i] = info[i];
    r.row_text[0] = t1;
    r.row_text[1] = t2;
    return r;
}

// WIZARD is global and outlives a test, so the filler resets it first; otherwise blocks and
// switches of an earlier case would reach the golden files.
void two_blocks() {
    WIZARD = WIZARD_STATE{};
    EXPORT_BLOCK a;
    a.component = "Tr\x84ger 1";
    a.folder = "M\x81ller & S\x94hne";
    a.desk = "B\x81ro";
    a.type = "TRAEGER";
    a.kind = 0;
    // 63 sets the six bits 0 to 5, so each force component is exported.
    a.flags = 63;
    a.rows.push_back(row({1234.5f, -2.25f, 0, 3, 4, 5}, {"Stab 1", "x = 0.00 m", "HEB <300>", "", ""},
                         "LK 1 \xC1=0.7", "\xE5 g + q"));
    // Shares its info texts with the row before, while the next row differs: the writers meet both
    // an unchanged and a changed intermediate text within one block.
    a.rows.push_back(row({1, 2, 3, 4, 5, 6}, {"Stab 1", "x = 0.00 m", "HEB <300>", "", ""}, "LK 2", ""));
    a.rows.push_back(row({-1, -2, -3, -4, -5, -6}, {"Stab 2", "", "", "", ""}, "", "Summe"));
    EXPORT_BLOCK b;
    b.component = "St\x81tze";
    b.folder = "Halle";
    b.desk = "Statik";
    b.type = "STUETZE";
    b.kind = 2;
    // 1 + 2 + 4 + 32 = 39 selects bits 0, 1, 2 and 5, a set with a gap; the row below supplies
    // four values for it.
    b.flags = 1 | 2 | 4 | 32;
    b.rows.push_back(row({10, 20, 30, 40}, {"Knoten 3", "", "", "", "\xD1-Achse"}, "max", ""));
    WIZARD.blocks = {a, b};
    // The reference writes through to WIZARD.additional, turning on each additional text.
    for (int& s : WIZARD.additional) s = 1;
}

// The sparse counterpart of two_blocks: bits 0 and 5 select two components, and the identical info
// texts of the three rows should yield a single intermediate line.
void kind1_n_and_mn() {
    WIZARD = WIZARD_STATE{};
    EXPORT_BLOCK a;
    a.component = "Rahmen";
    a.folder = "Ordner";
    a.desk = "Desk";
    a.type = "RAHMEN";
    a.kind = 1;
    a.flags = 1 | 32;
    for (int i = 0; i < 3; ++i) a.rows.push_back(row({float(i), float(-i)}, {"Riegel", "", "", "", ""}, "t1", ""));
    WIZARD.blocks = {a};
    WIZARD.additional[0] = 1; // Objektbezeichnung
    WIZARD.additional[6] = 1; // Summierungsangaben (the rows have no row text 2)
}

class LastausWriters : public ::testing::Test {
  protected:
    TempDir dir{"lastaus"};
    // A golden is created only when it is missing and TROVWRITEGOLDEN is set, and the comparison
    // then holds trivially. An existing golden is never overwritten, so a wanted change of output
    // means deleting the old file first.
    void check(const std::string& got_file, const std::string& golden) {
        const std::string want = std::string(TROV_LASTAUS_FIXTURES) + "/" + golden;
        if (!fs::exists(want) && std::getenv("TROVWRITEGOLDEN")) fs::copy_file(got_file, want);
        EXPECT_EQ(trov_read_file(got_file), trov_read_file(want)) << golden;
    }
    // Relies on the exit code of xmllint: --noout suppresses the document itself, so the log holds
    // just the parser's messages, which are shown on failure.
    void xml_well_formed(const std::string& file) {
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        o.output_file = (dir / "xmllint.txt").c_str();
        const std::string log = dir / "xmllint.txt";
        o.output_file = log.c_str();
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn({"xmllint", "--noout", file}, &o, &p), 0) << "xmllint (libxml2-utils) fehlt";
        EXPECT_EQ(plat_proc_wait(&p), 0) << trov_read_file(log);
    }
};

// Each filler runs through the three writers from the same WIZARD state. The files are compared
// byte for byte first, then handed to outside programs, which notice a golden that was recorded
// wrong.
TEST_F(LastausWriters, GoldenFilesOfAllThreeOutputs) {
    struct Case {
        const char* name;
        void (*fill)();
    } cases[] = {{"zwei_bloecke", two_blocks}, {"lmn_n_mn", kind1_n_and_mn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fill();
        const std::string kvl = dir / (std::string(c.name) + ".kvl");
        const std::string txt = dir / (std::string(c.name) + ".txt");
        const std::string xml = dir / (std::string(c.name) + ".xml");
        ASSERT_EQ(Write_Export_Print_List(kvl), 1);
        ASSERT_EQ(Write_Export_Text(txt), 1);
        ASSERT_EQ(Write_Export_XML(xml), 1);
        check(kvl, std::string(c.name) + ".kvl");
        check(txt, std::string(c.name) + ".txt");
        check(xml, std::string(c.name) + ".xml");
        xml_well_formed(xml);
        // The print manager's renderer prints the list (tables need a
        // monospaced size option: the device's, here a layout line).
        const std::string pages = dir / (std::string(c.name) + "-%03d.png");
        // The layout line goes into a copy, after the golden comparison, so the list under test
        // stays as the writer made it. Both cases reuse this name, the second replacing the first.
        const std::string printed = dir / "gedruckt.kvl";
        trov_write_file(printed, "#SETLAYOUT\n0x1010\n" + trov_read_file(kvl));
        const std::string log = dir / "kvlrender.txt";
        // Starts from the test's own environment and adds DATA, so that the child keeps its search
        // path and other settings.
        std::vector<std::string> env = plat_env_native();
        env.push_back("DATA=" + std::string(TROV_DATA_DIR));
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        // The options hold a bare pointer, so log has to stay alive and unchanged until the spawn
        // is done.
        o.output_file = log.c_str();
        o.env = &env;
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn({std::string(TROV_BIN_DIR) + "/kvlrender", printed, "--out", pages}, &o, &p), 0);
        EXPECT_EQ(plat_proc_wait(&p), 0) << trov_read_file(log);
        // The page number fills %03d, so -001 is the first page; an exit code of 0 without any
        // page would not pass.
        EXPECT_TRUE(fs::exists(dir / (std::string(c.name) + "-001.png"))) << trov_read_file(log);
    }
}

TEST_F(LastausWriters, NumbersAndTheKind1Table) {
    kind1_n_and_mn();
    // Row 0 is filled with zeros by the loop; a value with four digits before the point shows the
    // column width and the number of decimals.
    WIZARD.blocks[0].rows[0].values[0] = 1234.5f;
    const std::string kvl = dir / "a.kvl", txt = dir / "a.txt", xml = dir / "a.xml";
    ASSERT_EQ(Write_Export_Print_List(kvl), 1);
    ASSERT_EQ(Write_Export_Text(txt), 1);
    ASSERT_EQ(Write_Export_XML(xml), 1);
    // The list and the text file carry three decimals, the XML file six. 1234.5 is exact in a
    // float, so no rounding digits appear in 1234.500000.
    EXPECT_NE(trov_read_file(kvl).find("   1234.500      0.000    \n"), std::string::npos) << trov_read_file(kvl);
    EXPECT_NE(trov_read_file(txt).find("  1234.500 "), std::string::npos);
    const std::string x = trov_read_file(xml);
    EXPECT_NE(x.find(">1234.500000<"), std::string::npos);
    // Two columns plus one; rows: 3 values, 1 intermediate line, 4.
    EXPECT_NE(x.find("ss:ExpandedColumnCount=\"3\" ss:ExpandedRowCount=\"8\""), std::string::npos) << x;
    // The last row carries index 8, the same number as the declared row count; a wrong count would
    // make the table inconsistent.
    EXPECT_NE(x.find("<Row ss:Index=\"8\""), std::string::npos);
}

TEST_F(LastausWriters, AdditionalTextsAndConversions) {
    WIZARD = WIZARD_STATE{};
    // Intermediate lines: only when they change within a block.
    WIZARD.additional[0] = WIZARD.additional[2] = 1;
    // Carries the last intermediate text from call to call, which is how a repeated text is
    // recognised; the order of the calls below therefore matters.
    std::string previous, out;
    // Switches 0 and 2 are on and 1 is off, so "nicht" is left out and the result is " A, C". The
    // next call changes just that hidden text and reports no new line.
    EXPECT_TRUE(Intermediate_Text(row({}, {"A", "nicht", "C"}), 0, previous, out));
    EXPECT_EQ(out, " A, C");
    EXPECT_FALSE(Intermediate_Text(row({}, {"A", "anders", "C"}), 0, previous, out));
    EXPECT_FALSE(Intermediate_Text(row({}, {"", "B", ""}), 0, previous, out)) << "none present";
    EXPECT_TRUE(Intermediate_Text(row({}, {"A2", "", ""}), 0, previous, out));
    EXPECT_EQ(out, " A2");
    // Remarks.
    struct RemarkCase {
        // s6 and s7 count from one: they set additional[5] and additional[6], the switches for row
        // texts 1 and 2.
        int s6, s7;
        const char *t1, *t2;
        bool has;
        const char* want;
    } remarks[] = {
        {0, 0, "a", "b", false, ""},   {1, 0, "a", "b", true, "    a"}, {0, 1, "a", "b", true, "    b"},
        {1, 1, "a", "b", true, "    a, b"}, {0, 1, "a", "", true, "    "}, {1, 1, "", "b", true, "    b"},
    };
    // A switched-on text counts as a remark even when empty, giving four blanks alone. With both
    // on, an empty first text leaves no comma behind: "" and "b" give "    b".
    for (const RemarkCase& c : remarks) {
        WIZARD.additional[5] = c.s6;
        WIZARD.additional[6] = c.s7;
        std::string r;
        EXPECT_EQ(Remark_Text(row({}, {}, c.t1, c.t2), 0, r), c.has) << c.s6 << c.s7;
        if (c.has) {
            EXPECT_EQ(r, c.want) << c.s6 << c.s7;
        }
    }
    // Conversions: the Windows characters and the Greek words for the text
    // file; character references and escaped markup for XML.
    struct ConvCase {
        // One input with its expected form per mode: byte 0x81 becomes 0xFC in the text file and
        // &#252; in XML. List mode has no column because it must return the input unchanged.
        const char* in;
        const char* text;
        const char* xml;
    } conv[] = {
        {"\x81\x84\x8E\x94\x99\x9A\xE1", "\xFC\xE4\xC4\xF6\xD6\xDC\xDF", "&#252;&#228;&#196;&#246;&#214;&#220;&#223;"},
        {"\xD1 \xC1 \xD3 \xE5", "(xsi) (eta) (zeta) Sigma", "&#958; &#951; &#950; &#963;"},
        {"a & b <c>", "a & b <c>", "a &amp; b &lt;c&gt;"},
        {"\x82t\x82", "\xE9t\xE9", "&#233;t&#233;"},
    };
    for (const ConvCase& c : conv) {
        EXPECT_EQ(Convert_Export_Text(c.in, TEXT_MODE_TEXT), c.text) << c.in;
        EXPECT_EQ(Convert_Export_Text(c.in, TEXT_MODE_XML), c.xml) << c.in;
        EXPECT_EQ(Convert_Export_Text(c.in, TEXT_MODE_LIST), c.in);
    }
    // A long name stops before 503 characters of output, never in a reference.
    const std::string names = Names_To_Entities(std::string(100, 'a') + std::string(100, '\x81'));
    // Written out in full the result would have 100 + 100 * 6 = 700 characters. With 67 references
    // it has 502, with 68 already 508, so the cut must fall between two references.
    EXPECT_LE(names.size(), 503u);
    EXPECT_EQ(names.substr(names.size() - 6), "&#252;");
}

// The subfolder "fehlt" is not created here, so opening the file fails in each writer. The blocks
// are filled beforehand so that there is something to export.
TEST_F(LastausWriters, AFileThatCannotBeCreatedIsReported) {
    two_blocks();
    EXPECT_EQ(Write_Export_Text(dir / "fehlt/a.txt"), 0);
    EXPECT_EQ(Write_Export_XML(dir / "fehlt/a.xml"), 0);
    EXPECT_EQ(Write_Export_Print_List(dir / "fehlt/a.kvl"), 0);
    // Finishing with that name: nothing opened, result 0.
    WIZARD.output = OUTPUT_XML;
    // Blanks around the name imitate the blank-padded entry field of the wizard. Act_On treats the
    // result 0 as a reason to stay open.
    WIZARD.file_name = "  " + (dir / "fehlt/a.xml") + "   ";
    EXPECT_EQ(Finish_Export(), 0);
}

} // namespace test_lastaus_writers
