// The material sheets built into a view area: bindings into the section,
// activity by the document's user flag, groups gated by display positions,
// and the probe's item lists against reviewed texts.
#include "annex_test_util.h"

#include "annex.h"
#include "annex_sheets.h"
#include "qveviewarea.h"
#include "annex_sheet_test_util.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace test_sheets {

// Builds the masonry, aluminium, steel and concrete sheets into one reserved view area and looks
// at the items that result, either through their pointers or as the text of Sheet_Items_Text. The
// items point straight into the sections of doc, so a build shows the document and an edit writes
// it. Each call of an Edit function replaces what the area held, so changed rules, switches or
// heading flags take effect only at the next build, and item pointers are fetched again after it.
class Sheets : public ::testing::Test {
  protected:
    void SetUp() override {
        Reset_Applications();
        Set_Standard_Document(&doc, "Deutschland");
        area = Reserve_Scrollable_View_Area();
        ASSERT_GE(area, 0);
    }
    // The application table, the view areas and the open flags of the headings outlive the fixture
    // object, which googletest makes anew for each test. What a test changes there has to be put
    // back, or the next one starts from a different sheet.
    void TearDown() override {
        Clear_View_Area(area);
        Scrollable_View_Areas[area].member = VIEW_AREA_FREE;
        // The rule pointers may refer to rule_text, a member of this fixture; left in the global
        // table they would dangle once the test object is gone.
        for (char*& r : Application_Table[0].rules) r = nullptr;
        Application_Count = 0;
        Reset_Applications();
    }
    // A program that lists the rule string for the chapter.
    void rules(int chapter, const char* text) {
        // The table keeps only a pointer, so the text is copied into the fixture's buffer, which
        // lives until TearDown. A second call overwrites the buffer and the entry, so only the
        // last chapter set has a rule string.
        std::snprintf(rule_text, sizeof rule_text, "%s", text);
        APPLICATION_ENTRY& e = Application_Table[0];
        e = APPLICATION_ENTRY{};
        e.rules[chapter] = rule_text;
        e.per_rule = 1;
        e.number = 58;
        Application_Count = 1;
        // Index, number and count must agree with entry 0 filled above, and the filter must be on,
        // for the sheets to follow this program's positions.
        Current_Application_Index = 0;
        Current_Application_Number = 58;
        Application_Filter_On = 1;
    }
    NAD_DOCUMENT doc{};
    int area = -1;
    char rule_text[64] = {};
};

TEST_F(Sheets, FieldsBindIntoTheSectionAndFollowTheUserFlag) {
    struct Case {
        int chapter;
        std::vector<std::string> fields;
    } cases[] = {
        {6, {"ec6.gamma_M[0]", "ec6.gamma_M[1]", "ec6.gamma_M[2]", "ec6.gamma_M[3]"}},
        {9,
         {"ec9.gamma_M1", "ec9.gamma_M2", "ec9.constant_C", "ec9.gamma_Mp", "ec9.gamma_Mw",
          "ec9.gamma_Ms_ser", "ec9.gamma_Ms_ult", "ec9.gamma_Ma", "ec9.gamma_Mp_ser"}},
    };
    // The sections are the same for both values of editable; only the state word in the dump may
    // differ, never the list of fields or its order.
    for (const Case& c : cases)
        for (int editable : {0, 1}) {
            SCOPED_TRACE("EC" + std::to_string(c.chapter) + " editable " +
                         std::to_string(editable));
            if (c.chapter == 6)
                Edit_EC6_Sheet(area, &doc.ec6, editable);
            else
                Edit_EC9_Sheet(area, &doc.ec9, editable);
            const std::string dump = Sheet_Items_Text(area, &doc);
            std::vector<std::string> bound;
            size_t at = 0;
            // Walks the dump line by line over the number fields. The blank before the state word
            // matters: " aktiv " is not found within " inaktiv ", while "aktiv " would be.
            while ((at = dump.find("Zahl ", at)) != std::string::npos) {
                const size_t end = dump.find('\n', at);
                const std::string line = dump.substr(at, end - at);
                EXPECT_NE(line.find(editable ? " aktiv " : " inaktiv "), std::string::npos)
                    << line;
                // The field name is the last word of the line, so a line ending in " aktiv
                // ec6.gamma_M[0]" yields "ec6.gamma_M[0]". Names are collected in sheet order and
                // compared as a whole, which also catches an additional or doubled field.
                bound.push_back(line.substr(line.rfind(' ') + 1));
                at = end;
            }
            EXPECT_EQ(bound, c.fields);
        }
}

TEST_F(Sheets, AnEditedFieldChangesTheDocumentAtOnce) {
    Edit_EC6_Sheet(area, &doc.ec6, 1);
    auto fields = Area_Items_Of_Type(area, VA_NUMBER);
    // Must be fatal, because the next step indexes the fourth field.
    ASSERT_EQ(fields.size(), 4u);
    *fields[3]->number = 1.75;
    EXPECT_EQ(doc.ec6.gamma_M[3], 1.75);
    // The rebuild shows the new value in the same field.
    Edit_EC6_Sheet(area, &doc.ec6, 1);
    // The list is fetched anew, since the items of the first build were replaced by the second.
    EXPECT_EQ(*Area_Items_Of_Type(area, VA_NUMBER)[3]->number, 1.75);
}

TEST_F(Sheets, DisplayPositionsGateTheGroups) {
    // Masonry with "00": only the heading bar and its check item.
    rules(6, "00");
    Edit_EC6_Sheet(area, &doc.ec6, 1);
    // The literal is split after \xae because a hex escape takes in every hex digit that follows,
    // and the E of "EN" is one. The comparison covers the whole dump, so any further item would
    // fail it.
    EXPECT_EQ(Sheet_Items_Text(area, &doc),
              "Rechteck 4 7 382 26\nHaken 26 20 \xae" "EN 1996-1-1 (Eurocode 6)\xaf aktiv\n");
    // Masonry with position 1 clear: persistent and serviceability only.
    rules(6, "10");
    Edit_EC6_Sheet(area, &doc.ec6, 1);
    EXPECT_EQ(Area_Items_Of_Type(area, VA_NUMBER).size(), 2u);
    // Aluminium with position 0 clear keeps 6.2 and drops the factors and
    // the connections (they need positions 0 and 2).
    rules(9, "011");
    Edit_EC9_Sheet(area, &doc.ec9, 1);
    auto fields = Area_Items_Of_Type(area, VA_NUMBER);
    ASSERT_EQ(fields.size(), 1u);
    // The pointer is compared, not the value, to prove which member the one remaining field edits.
    EXPECT_EQ(fields[0]->number, &doc.ec9.constant_C);
    EXPECT_NE(Sheet_Items_Text(area, &doc).find("Konstante C, Gleichnung 6.15"), std::string::npos);
    // Position 1 clear: no γM2 row.
    rules(9, "101");
    Edit_EC9_Sheet(area, &doc.ec9, 1);
    EXPECT_EQ(Sheet_Items_Text(area, &doc).find("ec9.gamma_M2"), std::string::npos);
    // The connections stay, as positions 0 and 2 are both set in "101"; only the row tied to
    // position 1 goes.
    EXPECT_NE(Sheet_Items_Text(area, &doc).find("ec9.gamma_Mp_ser"), std::string::npos);
}

TEST_F(Sheets, ClosingTheMasonryHeadingRemovesItsRowsAtTheNextBuild) {
    Edit_EC6_Sheet(area, &doc.ec6, 1);
    auto checks = Area_Items_Of_Type(area, VA_CHECK);
    ASSERT_EQ(checks.size(), 1u);
    *checks[0]->target = 0;
    Edit_EC6_Sheet(area, &doc.ec6, 1);
    EXPECT_TRUE(Area_Items_Of_Type(area, VA_NUMBER).empty());
    *Area_Items_Of_Type(area, VA_CHECK)[0]->target = 1;
    // The open flag lies outside the items and survives a rebuild. Opening the heading again
    // proves that the rows return, and also leaves the flag as the other masonry tests expect it.
    Edit_EC6_Sheet(area, &doc.ec6, 1);
    EXPECT_EQ(Area_Items_Of_Type(area, VA_NUMBER).size(), 4u);
}

TEST_F(Sheets, SteelRowsFollowPositionsAndSwitches) {
    struct Case {
        const char* rules;
        bool has_m2, has_note, has_persistent_label, has_accidental, has_connections;
    } cases[] = {
        {"1111111111", true, true, false, true, true},
        // Position 2 clear: the rows are headed as the persistent situation,
        // no note on bolts, and the connections part is gone.
        {"1101111111", true, false, true, true, false},
        // Position 1 clear: no γM2 (nor its note), also not accidental.
        {"1011111111", false, false, false, true, true},
        {"1110011111", true, true, false, false, false},
    };
    // The last case clears positions 3 and 4 together: the accidental factors and the connections
    // both go, while γM2 and its note stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        rules(3, c.rules);
        Edit_EC3_Sheet(area, &doc.ec3, 1);
        const std::string dump = Sheet_Items_Text(area, &doc);
        EXPECT_EQ(dump.find("ec3.part1.gamma_M2") != std::string::npos, c.has_m2);
        EXPECT_EQ(dump.find("Beanspruchbarkeit von Schraube,") != std::string::npos, c.has_note);
        // The letters b and e are written as \x62 and \x65 because directly after \x81 they would
        // be read as further digits of that escape.
        EXPECT_EQ(dump.find("st\x84ndige und vor\x81\x62\x65r-") != std::string::npos,
                  c.has_persistent_label);
        EXPECT_EQ(dump.find("ec3.part1.gamma_M0_acc") != std::string::npos, c.has_accidental);
        EXPECT_EQ(dump.find("ec3.part8.gamma_M3_ser") != std::string::npos, c.has_connections);
    }
    // The k_c field exists only while k_c is given; f only while f is given.
    rules(3, "1111111111");
    for (int table : {0, 1})
        for (int given : {0, 1}) {
            doc.ec3.part1.kc_from_table = table;
            doc.ec3.part1.f_given = given;
            Edit_EC3_Sheet(area, &doc.ec3, 1);
            const std::string dump = Sheet_Items_Text(area, &doc);
            // A given f also hides k_c. Table 0 and given 0 show k_c alone, table 1 and given 0
            // show neither field, and given 1 shows f alone whatever the table switch says.
            EXPECT_EQ(dump.find("ec3.part1.k_c") != std::string::npos, !given && !table)
                << table << given;
            EXPECT_EQ(dump.find("ec3.part1.f_factor") != std::string::npos, given != 0);
        }
}

TEST_F(Sheets, OpenedSteelPartsBindTheirFields) {
    Edit_EC3_Sheet(area, &doc.ec3, 1);
    std::vector<int*> opened;
    for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_CHECK))
        if (it->text && std::string(it->text).rfind("EN 1993", 0) == 0 && !*it->target) {
            *it->target = 1;
            // The flag's address is kept rather than the item, because the item is replaced by the
            // next build while the flag is still needed to close the part at the end.
            opened.push_back(it->target);
        }
    EXPECT_EQ(opened.size(), 4u); // 1-2, 1-5, 1-9 and 6 start closed
    Edit_EC3_Sheet(area, &doc.ec3, 1);
    const std::string dump = Sheet_Items_Text(area, &doc);
    for (const char* name :
         {"ec3.part1.gamma_M_fi", "ec3.part8.shear_lag_note", "ec3.part8.eta",
          "ec3.part8.gamma_Mf[0]", "ec3.part8.gamma_Mf[1]", "ec3.part8.gamma_Mf[2]",
          "ec3.part8.gamma_Mf[3]", "ec3.part8.gamma_M_ser"})
        EXPECT_NE(dump.find(std::string(" ") + name + "\n"), std::string::npos) << name;
    // Low and high consequence side by side: with damage tolerance first.
    EXPECT_LT(dump.find("gamma_Mf[2]"), dump.find("gamma_Mf[1]"));
    for (int* flag : opened) *flag = 0; // the next test starts as the program does
}

// Lines of the item list that name the field.
int count_bound(const std::string& dump, const std::string& field) {
    int n = 0;
    // The blank in front and the line end behind make the whole name match, so "ec2.as_min_beam"
    // does not count the lines of "ec2.as_min_beam_switch". Stepping on by one keeps the same hit
    // from being found again.
    for (size_t at = 0; (at = dump.find(" " + field + "\n", at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST_F(Sheets, ConcreteSituationsAndPostTensioningNeedPosition1) {
    for (const char* r : {"111111111111111111111111111111111", "101111111111111111111111111111111"}) {
        SCOPED_TRACE(r);
        rules(2, r);
        Edit_EC2_Sheet(area, &doc.ec2, 1);
        const std::string dump = Sheet_Items_Text(area, &doc);
        // The two strings differ only at position 1. With it clear, the first situation's
        // gamma_c[0] and the pretensioned factor must still be there once.
        const bool all = r[1] == '1';
        EXPECT_EQ(count_bound(dump, "ec2.gamma_c[0]"), 1);
        for (const char* later : {"ec2.gamma_c[1]", "ec2.gamma_c[2]", "ec2.gamma_s[3]",
                                  "ec2.gamma_c_bridge[3]", "ec2.r_sup_post"})
            EXPECT_EQ(count_bound(dump, later), all ? 1 : 0) << later;
        EXPECT_EQ(dump.find("Erdbeben") != std::string::npos, all);
        EXPECT_EQ(count_bound(dump, "ec2.r_sup_pretensioned"), 1);
    }
}

TEST_F(Sheets, ConstantOrFunctionRowsShowTheirSwitch) {
    rules(2, "111111111111111111111111111111111");
    for (int sw : {1, 2}) {
        SCOPED_TRACE(sw);
        // Set here so that the rows do not depend on what the standard document brings along.
        doc.ec2.na_switch = 0;
        doc.ec2.as_min_beam_switch = sw;
        Edit_EC2_Sheet(area, &doc.ec2, 1);
        const std::string dump = Sheet_Items_Text(area, &doc);
        const size_t field = dump.find(" ec2.as_min_beam\n");
        // Must be fatal: substr throws when its start is npos. The 200 characters taken from there
        // keep the search near this field, so that a note further down the sheet does not count.
        ASSERT_NE(field, std::string::npos);
        // The field, then the symbol and the note of the form.
        const std::string after = dump.substr(field, 200);
        EXPECT_NE(after.find(sw == 1 ? "(Funktion wird ignoriert)" : "= Funktion von x"),
                  std::string::npos)
            << after;
        // Two radio buttons edit the one switch, so its name stands on two lines whichever of them
        // is chosen.
        EXPECT_EQ(count_bound(dump, "ec2.as_min_beam_switch"), 2);
    }
    // Torsion shows the shear switch but never lets it change.
    int torsion_buttons = 0, shear_buttons = 0;
    // Both groups are bound to the same int and differ only in their enable flag. The sheet was
    // built as editable, so an inactive button here is locked by the sheet itself and not by the
    // document.
    for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_CHOICE))
        if (it->target == &doc.ec2.nu_switch) (*it->enable ? shear_buttons : torsion_buttons)++;
    EXPECT_EQ(shear_buttons, 2);
    EXPECT_EQ(torsion_buttons, 2);
}

TEST_F(Sheets, GermanAnnexFixesKAndKmAtEveryBuild) {
    rules(2, "111111111111111111111111111111111");
    // Open the fire part (closed at program start).
    Edit_EC2_Sheet(area, &doc.ec2, 1);
    // Points to the heading's flag, not to its item, and so can still be used after the rebuilds
    // below.
    int* fire_open = nullptr;
    for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_CHECK))
        if (std::string(it->text).find("Brandfall") != std::string::npos) fire_open = it->target;
    ASSERT_NE(fire_open, nullptr);
    *fire_open = 1;
    struct Case {
        int na;
        double want;
        bool active;
    } cases[] = {{0, 0.85, true}, {1, 1.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.na);
        doc.ec2.na_switch = c.na;
        // Both values start from 0.85 in each round. With na_switch 0 the build leaves them alone;
        // with 1 it writes 1.0 into the document itself, not just into the display.
        doc.ec2.k_fire_section = doc.ec2.k_m = 0.85;
        Edit_EC2_Sheet(area, &doc.ec2, 1);
        EXPECT_EQ(doc.ec2.k_fire_section, c.want);
        EXPECT_EQ(doc.ec2.k_m, c.want);
        for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_NUMBER)) {
            if (it->number == &doc.ec2.k_m || it->number == &doc.ec2.k_fire_section) {
                // The sheet is built as editable in both rounds, so the lock comes from the annex
                // switch alone.
                EXPECT_EQ(*it->enable != 0, c.active);
            }
        }
        // The locked field is still listed, and just once.
        EXPECT_EQ(count_bound(Sheet_Items_Text(area, &doc), "ec2.k_m"), 1);
    }
    *fire_open = 0;
}

class SheetProbe : public annex_test::Install {
  protected:
    // Compares with the reviewed text, written once when missing and
    // TROVWRITEGOLDEN is set.
    void expect_golden(const std::string& text, const std::string& name) {
        const std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name;
        // An existing text is never overwritten; to take over a changed list, delete the file and
        // run with the variable set. That run compares the text with itself, so the new file has
        // to be read by a person.
        if (std::getenv("TROVWRITEGOLDEN") && !std::filesystem::exists(golden))
            trov_write_file(golden, text);
        EXPECT_EQ(text, trov_read_file(golden)) << name;
    }
};

TEST_F(SheetProbe, ItemListsOfShippedAndUserDocuments) {
    for (const char* chapter : {"EC2", "EC3", "EC6", "EC9"}) {
        SCOPED_TRACE(chapter);
        ToolRun shipped = probe(std::string("load Deutschland\nsheet ") + chapter + "\n");
        EXPECT_EQ(shipped.err, "");
        expect_golden(shipped.out, std::string("sheet_") + chapter + "_deutschland.txt");
        // Only the heading check items stay active in a shipped document.
        EXPECT_EQ(shipped.out.find(" aktiv ec"), std::string::npos);
        // The copy step turns the loaded shipped document into a user document, which makes its
        // fields active.
        ToolRun user = probe(std::string("load Deutschland\ncopy\nsheet ") + chapter + "\n");
        EXPECT_EQ(user.err, "");
        expect_golden(user.out, std::string("sheet_") + chapter + "_user.txt");
        // Only the torsion switches (they show the shear ones) stay
        // inactive in a user document.
        for (size_t at = 0; (at = user.out.find(" inaktiv ", at)) != std::string::npos; ++at) {
            // Cuts from the state word to the line end, so the comparison below covers the full
            // field name and a longer name with the same beginning does not pass.
            const std::string rest = user.out.substr(at, user.out.find('\n', at) - at);
            EXPECT_TRUE(rest == " inaktiv ec2.nu_switch" || rest == " inaktiv ec2.nu_l_switch")
                << rest;
        }
    }
}

TEST_F(SheetProbe, FlagsOfTheBuiltInTables) {
    // The chapter may be given as "EC5" or as a bare "5"; the answer names it "EC5" either way.
    // The unsupported EC4 comes last and adds nothing to the output, only a message on the error
    // stream that names it.
    ToolRun r = probe("flags EC2 114 --all-rules\nflags EC6 94\nflags 5 220\nflags EC3 7\n"
                      "flags EC4 1\n");
    EXPECT_EQ(r.out, "EC2 114 111111111111111111111111111111011\nEC6 94 11\nEC5 220 111111100\n"
                     "EC3 7 0000000000\n");
    EXPECT_NE(r.err.find("EC4"), std::string::npos);
}

} // namespace test_sheets
