// The chapters' print writers on a current NAD set up in the test: number
// formats and row labels of the wind tables, the snow rules, the filter
// gates of every chapter and the value lines whose form depends on a
// switch.
#include "annex_print.h"
#include "annex_sheets.h"

#include "qvestdio.h"
#include "qvetoolutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace test_print_writers {

// The current NAD is "Deutschland" with standard values, made current
// without files; the filter is off unless a case sets rule strings.
class PrintWriters : public ::testing::Test {
  protected:
    // Both resets come first because Set_Standard_Document fills Current_NAD afterwards. The
    // document is then completed by hand, national code and name included, so no file is read.
    void SetUp() override {
        Reset_Applications();
        Reset_Current_NAD();
        Set_Standard_Document(&Current_NAD, "Deutschland");
        Current_NAD.national_code = 18;
        // strdup gives the name heap memory of its own, which name() later releases with free. A
        // string literal here would break that.
        Current_NAD_Name = strdup("Deutschland");
        Hand_Stdio_To_Window_Library();
    }
    // The table and rule pointers lead into members of this fixture. They are cleared before the
    // two resets, so that neither the resets nor a later test meets an address that dies with the
    // fixture.
    void TearDown() override {
        for (EC1_TABLE*& t : Current_NAD.ec1.table) t = nullptr;
        for (char*& r : Application_Table[0].rules) r = nullptr;
        Application_Count = 0;
        Reset_Applications();
        Reset_Current_NAD();
        QVESetStdioFctPtr(nullptr);
    }
    // Changes the name and leaves values and national code alone. The old string is freed before
    // the copy is made, so `text` must not point into Current_NAD_Name itself.
    void name(const char* text) {
        std::free(Current_NAD_Name);
        Current_NAD_Name = strdup(text);
    }
    // A program with rule strings for the chapters given (others: none).
    // The filter off again.
    void no_filter() {
        // Setting the count to 0 also makes the next rules() call build its entry afresh instead
        // of adding to this one.
        for (char*& r : Application_Table[0].rules) r = nullptr;
        Application_Count = 0;
        Reset_Applications();
    }
    // A rule string is read by position, counted from 0: '1' shows the part, '0' hides it. Calls
    // add up on the same entry: rules(6, ...) followed by rules(9, ...) leaves both chapters with
    // a string, while a second call for one chapter replaces its string.
    void rules(int chapter, const char* text) {
        APPLICATION_ENTRY& e = Application_Table[0];
        // The first call since SetUp or no_filter() starts from an empty entry, so chapters
        // without a call have no rule string. The number 500 has to match
        // Current_Application_Number set below.
        if (Application_Count == 0) {
            e = APPLICATION_ENTRY{};
            e.number = 500;
            e.chapter_mask = ALL_NAD_CHAPTERS;
            e.per_rule = 1;
            Application_Count = 1;
        }
        rule_texts.push_back(text);
        // The entry holds a bare pointer into rule_texts. After rule_texts.clear() it is stale
        // until rules() is called again for the same chapter, so nothing may be printed in
        // between.
        e.rules[chapter] = rule_texts.back().data();
        Current_Application_Index = 0;
        Current_Application_Number = 500;
        Application_Filter_On = 1;
        All_Rules_Flag = 0;
    }
    // A table of `rows` x `columns` with the values given (repeated).
    EC1_TABLE* table(int slot, int rows, int columns, std::vector<double> values) {
        // Storage belongs to the slot: a second call for the same slot overwrites what the earlier
        // pointer shows. The slot must be 0 to 9.
        EC1_TABLE& t = tables[slot];
        t = EC1_TABLE{};
        title_texts[slot] = "Tafel " + std::to_string(slot);
        t.title = title_texts[slot].data();
        t.remark = remark;
        t.data_set_name = data_set;
        t.rows = rows;
        t.columns = columns;
        t.loaded = 1;
        cells[slot].clear();
        // The values repeat in cell order: 3 x 2 with {0.01, 2.0} gives 0.01, 2.0, 0.01, 2.0,
        // 0.01, 2.0. An empty list would make the modulo divide by zero.
        for (int i = 0; i < rows * columns; ++i) cells[slot].push_back(values[i % values.size()]);
        // Taken after the filling, since push_back may move the cells to a new place.
        t.values = cells[slot].data();
        Current_NAD.ec1.table[slot] = &t;
        return &t;
    }
    // Runs a writer on a memory stream and returns its text. It takes a print function or a lambda
    // with one FILE* parameter.
    template <typename F> static std::string printed(F write) {
        char* buffer = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&buffer, &size);
        write(f);
        // open_memstream guarantees buffer and size only after a flush or close, so the string is
        // built after fclose. The buffer is then ours to free.
        std::fclose(f);
        std::string s(buffer, size);
        std::free(buffer);
        return s;
    }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // Counts hits that don't overlap, going on behind the last one. `part` must not be empty, or p
    // would stay where it is and the loop would not end.
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t p = 0; (p = text.find(part, p)) != std::string::npos; p += part.size()) ++n;
        return n;
    }
    // A list, not a vector: its strings stay in place when more are added. A growing vector would
    // move them, and short texts stored inside the string object would leave the rule pointers
    // stale.
    std::list<std::string> rule_texts;
    EC1_TABLE tables[10] = {};
    std::string title_texts[10];
    std::vector<double> cells[10];
    char remark[12] = "Bemerkung";
    char data_set[12] = "Datensatz";
};

// Prints one table's body directly, without going through Print_EC1_Tables. The kind is passed
// apart from the table, and the text comes back whole, with nothing cut off.
std::string body(const EC1_TABLE* t, int kind, int part = 1) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    Print_EC1_Wind_Table_Body(f, t, kind, part);
    std::fclose(f);
    std::string s(buffer, size);
    std::free(buffer);
    // The rows after the header lines.
    return s;
}

TEST(PrintText, LettersBecomeCodePage850AndSymbolBytesStay) {
    // The letters are two-byte UTF-8 in the source and one byte in the result: ü becomes 0x81, ß
    // 0xE1, ° 0xF8. Byte \316 could open a UTF-8 pair too, but a backslash or a letter follows it
    // here, so it has to pass unchanged.
    EXPECT_STREQ("für \316\\c\316r \300 \270\316/2\316r ß°"_kvl, "f\x81r \316\\c\316r \300 \270\316/2\316r \xe1\xf8");
    // The final e is written \x65 because a hex escape takes in every hex digit after it: "\xe1e"
    // would be read as one number. The same spelling returns in later expectations.
    EXPECT_STREQ("\306\316\\w\316r \363 4.0 Größe"_kvl, "\306\316\\w\316r \363 4.0 Gr\x94\xe1\x65");
    EXPECT_STREQ("\340\316\\cc\316r \375] Ä"_kvl, "\340\316\\cc\316r \375] \x8e");
}

// Kinds 0 and 1 differ at zero: kind 0 keeps the sign, even that of -0.0, while kind 1 prints a
// plain 0.00 for both zeros and a sign for other values. Kinds 7 and 8 have three decimals, kind 9
// two and no plus.
TEST_F(PrintWriters, WindNumberFormatsByKind) {
    struct Case {
        int kind;
        double value;
        const char* cell;
    } cases[] = {
        {1, -0.0, "  0.00\n"},  {1, 0.0, "  0.00\n"},   {1, -1.2, "  -1.20\n"}, {1, 0.2, "  +0.20\n"},
        {0, 0.0, "  +0.00\n"},  {0, -0.0, "  -0.00\n"}, {6, 0.0, "  0.00\n"},   {7, 1.5, "    1.500\n"},
        {8, 0.01, "    0.010\n"}, {9, 1.25, "   1.25\n"}, {9, 100.0, "  100.00\n"},
    };
    for (const Case& c : cases) {
        // The kind doubles as the slot. With a single cell, the newline in the expected text pins
        // the number to the end of its row.
        const EC1_TABLE* t = table(c.kind, 1, 1, {c.value});
        const std::string s = body(t, c.kind);
        EXPECT_TRUE(has(s, c.cell)) << "kind " << c.kind << " value " << c.value << "\n" << s;
    }
}

TEST_F(PrintWriters, WindRowLabelsRunOutAfterTheKindsRows) {
    // A wall table of four rows: the fourth starts with its values.
    std::string s = body(table(0, 4, 1, {1.0}), 0);
    // Three labels exist for this kind, so row four has to print its value without reading a
    // fourth label.
    EXPECT_TRUE(has(s, "    \363 5   +1.00\n     1    +1.00\n  \363 0.25  +1.00\n  +1.00\n#END_OF_TEXT\n")) << s;
    // A terrain table of three rows: categories 0, I, II, and the closing
    // line of category IV, not the lines that open rows 3 and 4.
    s = body(table(8, 3, 2, {0.01, 2.0}), 8);
    EXPECT_TRUE(has(s, "\316bII\316r")) << s;
    EXPECT_FALSE(has(s, "\316bIII\316r"));
    EXPECT_FALSE(has(s, "20-facher"));
    EXPECT_TRUE(has(s, "       mit einer mitleren Höhe größer als 15m bebaut sind.\n#END_OF_TEXT\n"_kvl)) << s;
    // Five rows: row 4 begins with the category III lines; "15%" printed once.
    s = body(table(8, 5, 2, {0.01, 2.0}), 8);
    EXPECT_TRUE(has(s, "mindestens 15% der Oberfläche"_kvl)) << s;
    // A table with more columns than its header names prints them all.
    s = body(table(9, 1, 3, {1.0}), 9);
    // Three equal values for one row: the number of columns in the table decides how many are
    // printed, not the header.
    EXPECT_TRUE(has(s, "c\316\\dir\316r    =   1.00   1.00   1.00\n")) << s;
}

// Part 1 takes the first ten columns and part 2 the rest: 18 columns split into 10 and 8. With 10
// columns part 2 has no values left, but its title, column heads and row labels still appear.
TEST_F(PrintWriters, HippedRoofTablePrintsInTwoParts) {
    struct Case {
        int columns;
        int first, second; // values per row in part 1 and 2
    } cases[] = {{18, 10, 8}, {10, 10, 0}};
    for (const Case& c : cases) {
        table(6, 2, c.columns, {-0.5});
        const std::string s = printed(Print_EC1_Tables);
        EXPECT_EQ(count(s, " Tafel 6 (Teil 1)\n Bemerkung\n Datensatz\n"), 1) << s;
        EXPECT_EQ(count(s, " Tafel 6 (Teil 2)\n"), 1);
        // Part 1 is cut from its own marker to the next one, part 2 runs to the end of the print.
        // With two rows, 18 columns must give 20 and 16 hits.
        const std::string part1 = s.substr(s.find("(Teil 1)"), s.find("(Teil 2)") - s.find("(Teil 1)"));
        const std::string part2 = s.substr(s.find("(Teil 2)"));
        EXPECT_EQ(count(part1, "  -0.50"), 2 * c.first) << c.columns;
        EXPECT_EQ(count(part2, "  -0.50"), 2 * c.second) << c.columns;
        // Labels in both parts.
        EXPECT_TRUE(has(part2, "   5\xf8   standard  ")) << part2;
        EXPECT_TRUE(has(part2, " Neigungs-                K             L             M             N\n"));
    }
    // The counter starts again at every call.
    EXPECT_TRUE(has(printed(Print_EC1_Tables), "(Teil 1)"));
}

// Numbers follow the rules actually printed, not the switch index: switches 0, 3 and 9 become (1),
// (2) and (3).
TEST_F(PrintWriters, SnowRulesAreNumberedAsWritten) {
    EC1_TABLES& t = Current_NAD.ec1;
    std::memset(t.snow_switch, 0, sizeof t.snow_switch);
    t.snow_switch[0] = t.snow_switch[3] = t.snow_switch[9] = 1;
    // This choice prints nothing and must not use up a number either, hence the check below that
    // no (4) appears.
    t.snow_switch[5] = 3; // a choice without a rule
    std::string s = printed(Print_EC1_Tables);
    EXPECT_TRUE(has(s, " (1)    bei h < 0.5 ist der Nachweis")) << s;
    EXPECT_TRUE(has(s, " (2)    \306\316\\w\316r wird begrenzt mit 0.8")) << s;
    EXPECT_TRUE(has(s, " (3)    Bei größeren Höhensprüngen"_kvl)) << s;
    EXPECT_TRUE(has(s, "        Bemessungssituation betrachtet werden.\n#END_OF_TEXT\n"));
    EXPECT_FALSE(has(s, " (4)"));
    EXPECT_FALSE(has(s, "Normalfall"));
    // All switches 0: headings, source line and column line only.
    std::memset(t.snow_switch, 0, sizeof t.snow_switch);
    s = printed(Print_EC1_Tables);
    EXPECT_TRUE(has(s, "                                                            Quelle\n#END_OF_TEXT\n")) << s;
}

// Values and national code stay those of SetUp in all four cases, so the name alone decides the
// line. Upper and lower case count: "deutschland" is treated as a user's document.
TEST_F(PrintWriters, SnowSourceLineComparesTheNameExactly) {
    struct Case {
        const char* name;
        const char* line;
    } cases[] = {
        {"Deutschland", " verbindliche Regeln gem\x84\xe1 dem deutschen"},
        {"EC-Standardparameter", " Eurocode-Empfehlungen ohne Bezug"},
        {"deutschland", " benutzerdefiniert, editierbar\n"},
        {"Mein NAD", " benutzerdefiniert, editierbar\n"},
    };
    for (const Case& c : cases) {
        name(c.name);
        EXPECT_TRUE(has(printed(Print_EC1_Tables), c.line)) << c.name;
    }
}

TEST_F(PrintWriters, WindPositionsGateTitleAndTables) {
    table(0, 1, 1, {1.0});
    // The two indices choose the subscript printed after the psi sign: 2 for variable actions in
    // general, 1 for wind.
    Current_NAD.ec1.fire_psi_index_variable = 2;
    Current_NAD.ec1.fire_psi_index_wind = 1;
    // Positions 6 and 7 alone are set. The wind title and the table of slot 0 vanish, although the
    // table is there, while the snow and fire parts remain.
    rules(1, "00000011");
    std::string s = printed(Print_EC1_Tables);
    EXPECT_FALSE(has(s, "Windlastannahmen"));
    EXPECT_FALSE(has(s, "Tafel 0"));
    EXPECT_TRUE(has(s, "Schneelastannahmen"));
    EXPECT_TRUE(has(s, " allgemein f\x81r ver\x84nderliche Einwirkungen       \270\316\\2\316r\n")) << s;
    EXPECT_TRUE(has(s, " speziell f\x81r Windeinwirkungen                  \270\316\\1\316r\n"));
    // Only position 3 shown: the title, no table of slot 0.
    rule_texts.clear();
    // This string ends after position 3, and positions behind the end count as clear: the snow and
    // fire parts, shown by the eight-place string above, are now missing.
    rules(1, "0001");
    s = printed(Print_EC1_Tables);
    EXPECT_TRUE(has(s, "Windlastannahmen"));
    EXPECT_FALSE(has(s, "Tafel 0"));
    EXPECT_FALSE(has(s, "Brandeinwirkungen"));
    EXPECT_FALSE(has(s, "Schneelastannahmen"));
}

// Position 0 brings the building factors, position 1 the bridge factors together with the national
// block.
TEST_F(PrintWriters, EC0PartsFollowTheirPositions) {
    struct Case {
        const char* rule;
        bool building, bridge, national;
    } cases[] = {
        {"11", true, true, true}, {"01", false, true, true}, {"10", true, false, false}, {"00", false, false, false},
    };
    for (const Case& c : cases) {
        rule_texts.clear();
        rules(0, c.rule);
        const std::string s = printed(Print_EC0_Factor_Tables);
        EXPECT_EQ(has(s, "(Hochbau)"), c.building) << c.rule;
        EXPECT_EQ(has(s, "(Br\x81\x63kenbau)"), c.bridge) << c.rule;
        EXPECT_EQ(has(s, " Nationale Anh\x84nge zu den Eurocodes\n"), c.national) << c.rule;
        // With both positions clear the writer must leave out even its opening directives.
        if (!c.building && !c.bridge) {
            EXPECT_EQ(s, "") << c.rule;
        }
        if (!c.building && c.bridge) {
            // rfind with start 0 tests for a beginning: without the building part, the national
            // block comes straight after the directives.
            EXPECT_EQ(s.rfind("#SETFLAGS\n896\n#SETYPOS\n4353 6.000\n#SHOWTABLE\n1 0 0\n Nationale", 0), 0u) << s;
        }
    }
    // Without a filter the national block is left out.
    no_filter();
    EXPECT_FALSE(has(printed(Print_EC0_Factor_Tables), "Nationale Anh"));
}

TEST_F(PrintWriters, EC0RailwayRowsAndFieldWidths) {
    EC0_PARAMS& e = Current_NAD.ec0;
    // The middle value 0.3 must not show up in the LM 71 row: the expected text has the note
    // letter a in its place, between 0.80 and 0.00.
    e.bridge_psi[21][0] = 0.8, e.bridge_psi[21][1] = 0.3, e.bridge_psi[21][2] = 0.0;
    e.bridge_psi[52][0] = 1.0, e.bridge_psi[52][1] = 0.75, e.bridge_psi[52][2] = 0.5;
    // 100.00 is wider than the usual factor. The row expected below still keeps one blank between
    // it and 10.25.
    e.building_factors[0][0][0] = 100.0;
    e.building_factors[0][0][1] = 10.25;
    const std::string s = printed(Print_EC0_Factor_Tables);
    EXPECT_TRUE(has(s, " LM 71                               0.80   a    0.00\n")) << s;
    EXPECT_TRUE(has(s, " Seitensto\xe1                          ")) << s;
    EXPECT_FALSE(has(s, "Seitensto\x84"));
    EXPECT_TRUE(has(s, " Horizontaler Erddruck infolge     ") && has(s, "   a   "));
    EXPECT_TRUE(has(s, "\n \x9a\x62\x65rschreitung der Verkehrslasten \n"));
    EXPECT_TRUE(has(s, " \316Ha \316r 1.00 wenn nur 1 Gleis belastet wird\n    0.75 wenn 2 Gleise gleichzeitg"));
    EXPECT_TRUE(has(s, " st\x84ndige Lasten                   100.00 10.25\n")) << s;
    EXPECT_FALSE(has(s, "\n Bauausf\x81hrung "));
    EXPECT_FALSE(has(s, "au\xe1\x65rgw\x94hnliche"));
    // Persistent 5 rows, accidental 6, earthquake 6, serviceability 5 for
    // buildings; 12 in every bridge situation.
    EXPECT_EQ(count(s, " Vorspannung                      "), 4);
    EXPECT_EQ(count(s, " Erdbeben              "), 1);
    EXPECT_EQ(count(s, "#SHOWTABLE\n0 1 1\n \316HTeilsicherheitsfaktoren"), 8);
}

TEST_F(PrintWriters, SteelSymbolFieldAndGates) {
    Current_NAD.ec3.part8.gamma_M3_ser = 1.1;
    std::string s = printed(Print_EC3_Parameters);
    // The symbol fills the 11 places of its field exactly.
    EXPECT_TRUE(has(s, "              \300\316\\M3,ser\316r = 1.10                Gleitfestigkeit (Kat.B, GZG)")) << s;
    EXPECT_TRUE(has(s, "              \300\316\\M3\316r     = ")) << s;
    // Position 2 clear: the persistent heading; position 1 clear: no gamma_M2
    // and no note on bolts; positions 0 and 3 alone give the 1-8 table.
    rules(3, "1001");
    s = printed(Print_EC3_Parameters);
    EXPECT_TRUE(has(s, " 6.1(1)       ständige/vorüberg. Situation"_kvl)) << s;
    EXPECT_FALSE(has(s, "M2\316r"));
    EXPECT_FALSE(has(s, "Lochleibung"));
    EXPECT_TRUE(has(s, " 2.2(2) "));
    EXPECT_FALSE(has(s, "6.3.2.2"));
}

// f_given decides first; kc_from_table matters when f_given is 0. Then the line either refers to
// table 6.6 or prints k_c with three decimals, 0.940.
TEST_F(PrintWriters, SteelBucklingFactorLines) {
    EC3_1_PARAMS& p = Current_NAD.ec3.part1;
    struct Case {
        int f_given, kc_from_table;
        const char* line;
    } cases[] = {
        {1, 1, " 6.3.2.3(2)   Faktor f = 0.80               Berechnung des Abminderungsfaktors"},
        {1, 0, " 6.3.2.3(2)   Faktor f = 0.80 "},
        {0, 1, " 6.3.2.3(2)   Beiwert k\316\\c\316r aus Tabelle 6.6"},
        {0, 0, " 6.3.2.3(2)   Beiwert k\316\\c\316r = 0.940            Berechnung des Abminderungsfaktor \274"},
    };
    for (const Case& c : cases) {
        p.f_given = c.f_given;
        p.kc_from_table = c.kc_from_table;
        // Both numbers are set in every case, so a wrong branch would have a value to print and be
        // noticed.
        p.f_factor = 0.8;
        p.k_c = 0.94;
        const std::string s = printed(Print_EC3_Parameters);
        EXPECT_TRUE(has(s, c.line)) << c.f_given << c.kc_from_table << "\n" << s;
        EXPECT_EQ(count(s, " 6.3.2.3(2) "), 1);
    }
}

TEST_F(PrintWriters, MasonryAndAluminiumGates) {
    // Clearing the positions removes the value rows, but the norm's title and the column heads
    // stay.
    rules(6, "00");
    std::string s = printed(Print_EC6_Parameters);
    EXPECT_TRUE(has(s, " Kapitel      Wert                          Bedeutung\n#END_OF_TEXT\n")) << s;
    EXPECT_TRUE(has(s, "DIN EN 1996-1-1"));
    // Chapter 6 keeps its string on the same entry. For chapter 9, position 0 is clear, 1 and 2
    // are set, and those behind the end count as clear.
    rules(9, "011");
    s = printed(Print_EC9_Parameters);
    EXPECT_FALSE(has(s, "6.1.3(1)"));
    EXPECT_FALSE(has(s, "8.1.1(2)"));
    EXPECT_TRUE(has(s, " 6.2.1(5)     Beanspruchbark. d. Querschn.\n              C       = ")) << s;
    EXPECT_FALSE(has(s, "Ausgew\x84hlte"));
}

// The reference to the national annex needs both na_switch 1 and rho_switch 2. With either one
// different, the number 0.080 is printed. For columns, a lower limit of 0.002 gets a line of its
// own, while 0.0001 prints none.
TEST_F(PrintWriters, ConcreteSwitchedLines) {
    EC2_PARAMS& c = Current_NAD.ec2;
    struct Case {
        int na, rho_switch;
        double x;
        const char* present;
        const char* absent;
    } cases[] = {
        {1, 2, 0.002, " 9.2.2(5)     \313\316\\w,min\316r s. NA-DE               Mindestbewehrungsgrad", nullptr},
        {1, 1, 0.002, " 9.2.2(5)     \313\316\\w,min\316r = 0.080                Mindest", "s. NA-DE               Mindestbewehrungsgrad"},
        {0, 2, 0.002, " 9.2.2(5)     \313\316\\w,min\316r = 0.080 f\316\\ck\316r", nullptr},
        {0, 2, 0.0001, " N\316\\Ed\316r/f\316\\yd\316r        Mindestbewehrung f\x81r St\x81tzen", "\362 "},
        {0, 2, 0.002, "\n                     \362 0.002 A\316\\c\316r             Mindestbewehrung f\x81r St\x81tzen", nullptr},
    };
    for (const Case& k : cases) {
        c.na_switch = k.na;
        c.rho_w_min_switch = k.rho_switch;
        c.rho_w_min = 0.08;
        c.as_min_column_switch = 2;
        c.as_min_column_lower = k.x;
        // The bridge limit gets the same value as the building one, because the absent text is
        // searched for in the whole print.
        c.as_min_column_bridge_switch = 2;
        c.as_min_column_lower_bridge = k.x;
        c.as_min_beam_switch = 1;
        const std::string s = printed(Print_EC2_Parameters);
        EXPECT_TRUE(has(s, k.present)) << k.na << " " << k.rho_switch << " " << k.x << "\n" << s;
        // A null `absent` means the case has nothing to rule out.
        if (k.absent) {
            EXPECT_FALSE(has(s, k.absent)) << k.absent;
        }
    }
}

TEST_F(PrintWriters, ConcreteBridgeApplicationHidesBuildingRows) {
    // Application 114 without rule strings: bridge partial factors, no
    // alpha_cc, 6.2.2(1), 6.2.3, 6.8.7 and 9.5.2 in EN 1992-1-1, then EN 1992-2.
    APPLICATION_ENTRY& e = Application_Table[0];
    // Filled by hand instead of through rules(), which would enter number 500 and a rule string.
    // Here the application number has to do the hiding, with all rule pointers null.
    e = APPLICATION_ENTRY{};
    e.number = 114;
    e.chapter_mask = ALL_NAD_CHAPTERS;
    Application_Count = 1;
    Current_Application_Index = 0;
    Current_Application_Number = 114;
    Application_Filter_On = 1;
    All_Rules_Flag = 0;
    Current_NAD.ec2.gamma_c_bridge[0] = 1.35;
    const std::string s = printed(Print_EC2_Parameters);
    // The clauses are looked for in the part before EN 1992-2, since the bridge part has related
    // rows of its own, such as 6.2.2(101). Were that title missing, part1 would be the whole text,
    // so its presence is checked below.
    const std::string part1 = s.substr(0, s.find("EN 1992-2"));
    EXPECT_TRUE(has(part1, "\300\316\\c\316r = 1.35")) << s;
    for (const char* hidden : {" 3.1.6(1)P", " 6.2.2(1) ", " 6.2.3(2) ", " 6.8.7(1) ", " 9.5.2(2) "})
        EXPECT_FALSE(has(part1, hidden)) << hidden;
    EXPECT_TRUE(has(s, "EN 1992-2"));
    EXPECT_TRUE(has(s.substr(s.find("EN 1992-2")), " 6.2.2(101) "));
}

// The 0.67 line exists in two forms, told apart by what precedes the k: a blank or directly the
// line break. The 2.0/fv,k line is the alternative, used when position 5 is clear or
// crack_factor_switch is 2.
TEST_F(PrintWriters, TimberCrackTableOnceOrTwice) {
    EC5_PARAMS& t = Current_NAD.ec5;
    const std::string second = " k\316\\cr\316r = 2.0/fv,k";
    const std::string first_blank = " k\316\\cr\316r = 0.67   f\x81r Voll";
    const std::string first = "\nk\316\\cr\316r = 0.67   f\x81r Voll";
    struct Case {
        int na, crack;
        const char* rule;
        int firsts, blank_firsts, seconds;
    } cases[] = {
        {0, 1, "111111111", 1, 1, 0}, // NA clear, positions 5 and 7: twice
        {1, 1, "111111111", 1, 0, 0}, // NA set, position 5: once in its form
        {1, 1, "111110111", 0, 0, 1}, // NA set, position 5 clear: second form
        {1, 2, "111111111", 0, 0, 1},
    };
    for (const Case& c : cases) {
        rule_texts.clear();
        rules(5, c.rule);
        t.na_switch = c.na;
        t.crack_factor_switch = c.crack;
        const std::string s = printed(Print_EC5_Parameters);
        EXPECT_EQ(count(s, first), c.firsts) << c.na << c.crack << c.rule << "\n" << s;
        EXPECT_EQ(count(s, first_blank), c.blank_firsts) << c.rule;
        EXPECT_EQ(count(s, second), c.seconds) << c.rule;
    }
    // No position at all: the directives only.
    rule_texts.clear();
    rules(5, "000000000");
    // Unlike the EC0 writer, this one still sends its opening directives when no position is set.
    EXPECT_EQ(printed(Print_EC5_Parameters), "#SETFLAGS\n896\n#SETMARGINS\n257 0.000 0.000\n#SETYPOS\n4353 6.000\n");
}

// The array is indexed by chapter number. With all ten entries set, seven chapters are written: 4,
// 7 and 8 have no place in the list.
TEST_F(PrintWriters, ListOfChosenChaptersInOrder) {
    int chosen[10] = {};
    EXPECT_EQ(printed([&](FILE* f) { Write_NAD_Print_List(f, chosen); }), "");
    for (int& c : chosen) c = 1;
    const std::string s = printed([&](FILE* f) { Write_NAD_Print_List(f, chosen); });
    std::vector<std::string> heads;
    // Each hit is passed by one character so that the next search moves on. The head is the text
    // between the ten characters of "#CONTENTS\n" and the colon: " EC1: Einwirkungen" yields "
    // EC1".
    for (size_t p = 0; (p = s.find("#CONTENTS\n", p)) != std::string::npos; ++p)
        heads.push_back(s.substr(p + 10, s.find(':', p) - p - 10));
    EXPECT_EQ(heads, (std::vector<std::string>{" EC0", " EC1", " EC2", " EC3", " EC5", " EC6", " EC9"}));
}

TEST_F(PrintWriters, ChaptersOfTheRunFollowTheMask) {
    // Zero makes the next call take the choices from the mask. Later calls keep the user's choices
    // and can merely take some away.
    Print_Chosen_Set_Up = 0;
    int enabled[10];
    Prepare_Print_Chapters(enabled);
    for (int k = 0; k < 10; ++k) {
        // 623 is 512 + 64 + 32 + 8 + 4 + 2 + 1, that is bits 0, 1, 2, 3, 5, 6 and 9, the chapters
        // that can be printed.
        const bool in = (623 >> k) & 1;
        EXPECT_EQ(enabled[k] != 0, in) << k;
        EXPECT_EQ(Print_Chosen_Chapters[k] != 0, in) << k;
    }
    // Switched off stays off in the run; a chapter out of the mask is dropped.
    Print_Chosen_Chapters[1] = 0;
    // Clears bit 3 and leaves 615, so chapter 3 loses its choice in the next call.
    Chapter_Mask = 623 & ~0x8;
    Prepare_Print_Chapters(enabled);
    EXPECT_EQ(Print_Chosen_Chapters[1], 0);
    EXPECT_EQ(Print_Chosen_Chapters[3], 0);
    EXPECT_NE(Print_Chosen_Chapters[0], 0);
    // The full mask is back, yet chapter 3 stays off: a dropped choice is not restored within the
    // run.
    Chapter_Mask = 623;
    Prepare_Print_Chapters(enabled);
    EXPECT_EQ(Print_Chosen_Chapters[1], 0);
    EXPECT_EQ(Print_Chosen_Chapters[3], 0);
    // TearDown does not touch these two globals, so they are put back here for the tests that
    // follow.
    Print_Chosen_Set_Up = 0;
    std::memset(Print_Chosen_Chapters, 0, sizeof Print_Chosen_Chapters);
}

} // namespace test_print_writers
