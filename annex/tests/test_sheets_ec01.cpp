// The EN 1990 factor sheet and the EN 1991 sheet built into a view area:
// every field bound to its value of the section, activity by the user
// flag, the block and topic bars at their places, the display filter, and
// the probe's item lists against reviewed texts.
#include "annex_test_util.h"

#include "annex.h"
#include "annex_sheets.h"
#include "qvepx.h"
#include "qveviewarea.h"
#include "annex_sheet_test_util.h"
#include "sheet_ec01.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test_sheets_ec01 {

// Gives the first check item whose label equals the text exactly, or null. An item without a label
// is passed over, because a std::string can't be built from a null pointer. Titles that share one
// label can't be told apart here: the one built first wins.
VIEW_AREA_ITEM* check_named(int area, const std::string& text) {
    for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_CHECK))
        if (it->text && std::string(it->text) == text) return it;
    return nullptr;
}

// Holds one document and one view area for each case. The document is a member and starts fresh,
// but the area table, the application table and the open flags are global and outlive the fixture,
// so TearDown has to undo whatever a case did to them.
class Ec01Sheets : public ::testing::Test {
  protected:
    // The area index is checked before it is used, since it goes straight into
    // Scrollable_View_Areas and a failed reservation would index outside the table.
    void SetUp() override {
        Reset_Applications();
        Set_Standard_Document(&doc, "Deutschland");
        area = Reserve_Scrollable_View_Area();
        ASSERT_GE(area, 0);
        // The content area's visible size in the editor on 1024 x 768.
        SCROLLABLE_VIEW_AREA& a = Scrollable_View_Areas[area];
        // The expected places depend on this width: the EN 1991 topic bars run from x 5 to 755,
        // five pixels inside each edge of 760.
        a.x1 = 0, a.y1 = 0, a.x2 = 760, a.y2 = 630;
    }
    // Undoes the global changes while the fixture still exists. The flags go back through the
    // saved addresses, and then the pointers into the fixture's own memory are dropped from the
    // tables.
    void TearDown() override {
        // The open flags live for the run: put back what a case changed.
        for (auto& [flag, value] : changed) *flag = value;
        Clear_View_Area(area);
        SCROLLABLE_VIEW_AREA& a = Scrollable_View_Areas[area];
        a.x1 = a.y1 = a.x2 = a.y2 = 0;
        a.member = VIEW_AREA_FREE;
        // rules() leaves a pointer to the member rule_text in this entry. It has to be gone before
        // the fixture is destroyed, or the global table would point into freed memory.
        for (char*& r : Application_Table[0].rules) r = nullptr;
        Application_Count = 0;
        Reset_Applications();
        // The tables are only borrowed by the document. WindSheets deletes them after this
        // function has run, so no slot still points at them by then.
        for (EC1_TABLE*& t : doc.ec1.table) t = nullptr;
    }
    // Sets an open flag through the check item that shows it.
    void set_open(const std::string& label, int value) {
        // The sheet must have been built before, because the flag is reached only through the
        // target of its check item. The new value shows at the next Show call; the items already
        // in the area stay as they were.
        VIEW_AREA_ITEM* it = check_named(area, label);
        ASSERT_NE(it, nullptr) << label;
        // Only the first value seen is kept. A case that sets the same flag to 0 and later to 1
        // still gets back the value from before the test.
        if (!changed.count(it->target)) changed[it->target] = *it->target;
        *it->target = value;
    }
    // Puts a single application in force whose rule string for the given chapter decides what is
    // shown, one digit per position. Index 0 is used for EN 1990 and 1 for EN 1991. The text is
    // copied, cut after 63 characters, and the entry points at the copy, so a later call replaces
    // it in place.
    void rules(int chapter, const char* text) {
        std::snprintf(rule_text, sizeof rule_text, "%s", text);
        APPLICATION_ENTRY& e = Application_Table[0];
        // Clearing the whole entry first keeps a rule string set earlier for another chapter from
        // staying in force.
        e = APPLICATION_ENTRY{};
        e.rules[chapter] = rule_text;
        e.per_rule = 1;
        e.number = 58;
        Application_Count = 1;
        Current_Application_Index = 0;
        Current_Application_Number = 58;
        Application_Filter_On = 1;
    }
    NAD_DOCUMENT doc{};
    int area = -1;
    char rule_text[64] = {};
    // Address of each flag a case changed, with the value it had before the first change.
    std::map<int*, int> changed;
};

// ---- EN 1990 ----------------------------------------------------------------------------

const char* const BUILDING_TITLE = "Faktoren f\x81r den Hochbau";

// Builds the sheet read-only and editable and expects the same fields at the same places both
// times; only the activity differs.
TEST_F(Ec01Sheets, FactorFieldsCoverTheTablesAndFollowTheUserFlag) {
    for (int editable : {0, 1}) {
        SCOPED_TRACE(editable);
        Show_EC0_Factor_Sheet(area, &doc.ec0, editable);
        // Keyed by the address of the bound value, so a second field on the same value makes
        // emplace fail, and a cell can be looked up by its place in the document.
        std::map<const double*, VIEW_AREA_ITEM*> at;
        for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_NUMBER)) {
            EXPECT_TRUE(at.emplace(it->number, it).second) << "bound twice";
            EXPECT_EQ(*it->enable, editable);
            // Compared as byte addresses: the value has to lie inside the EN 1990 section of this
            // very document, not in a copy or another section.
            const auto* p = reinterpret_cast<const char*>(it->number);
            const auto* base = reinterpret_cast<const char*>(&doc.ec0);
            EXPECT_TRUE(p >= base && p < base + sizeof doc.ec0);
        }
        // Buildings 44 + 48, bridges 92 + 39 + 18 + 90 + 3.
        EXPECT_EQ(at.size(), 334u);
        // Places and formats of a few cells from each picture.
        struct Cell {
            // The table rows are 22 pixels apart, but a row of the array isn't always the same row
            // of the picture: building_psi[3] stands 4 rows below 1113, at 1201, and
            // building_psi[11] 13 rows below, at 1399.
            const double* value;
            int x, y;
            const char* format;
        } cells[] = {
            {&doc.ec0.building_factors[0][0][0], 262, 124, "%5.2f"},
            {&doc.ec0.building_factors[2][6][1], 321, 745, "%5.2f"},
            {&doc.ec0.building_psi[3][0], 231, 1113 + 22 * 4, "%4.2f"},
            {&doc.ec0.building_psi[11][3], 381, 1113 + 22 * 13, "%4.2f"},
            {&doc.ec0.bridge_factors[1][12][0], 262, 1570 + 480 + 22 * 12, "%5.2f"},
            {&doc.ec0.bridge_psi[12][2], 331, 1570 + 1663 + 22 * 12, "%4.2f"},
            {&doc.ec0.bridge_psi[19][0], 231, 1570 + 2051 + 22 * 5, "%4.2f"},
            {&doc.ec0.bridge_psi[21 + 9][1], 281, 1570 + 2285 + 22 * 9 + 18, "%4.2f"},
            {&doc.ec0.bridge_psi[52][2], 281, 1570 + 3059, "%4.2f"},
        };
        for (const Cell& c : cells) {
            // The lookup is by address, and the ASSERT after it stops the test before a missing
            // field's end iterator would be read.
            auto found = at.find(c.value);
            ASSERT_NE(found, at.end()) << c.x << " " << c.y;
            EXPECT_EQ(found->second->x1, c.x);
            EXPECT_EQ(found->second->y1, c.y);
            EXPECT_STREQ(found->second->text, c.format);
        }
        // Rows the sheet leaves alone: bridge temperature in the persistent
        // and serviceability tables, the rows 11, 13, 14, "Lasten aus
        // Bauausführung", Q_c of the footbridges, ψ1 of LM 71, SW/0 and
        // the earth pressure row.
        const double* absent[] = {
            &doc.ec0.bridge_factors[0][12][0], &doc.ec0.bridge_factors[3][12][1],
            &doc.ec0.bridge_factors[1][11][0], &doc.ec0.bridge_factors[2][13][0],
            &doc.ec0.bridge_factors[2][14][1], &doc.ec0.bridge_psi[13][0],
            &doc.ec0.bridge_psi[20][2],        &doc.ec0.bridge_psi[21][1],
            &doc.ec0.bridge_psi[22][1],        &doc.ec0.bridge_psi[29][1],
            &doc.ec0.building_factors[0][5][0], &doc.ec0.building_factors[2][5][0],
            &doc.ec0.building_factors[3][6][0]};
        // The last three entries are building factors: row 5 of tables 0 and 2, and row 6 of table
        // 3. The index printed on failure is the position in this list.
        for (size_t i = 0; i < std::size(absent); ++i) EXPECT_EQ(at.count(absent[i]), 0u) << i;
    }
}

// Runs through the ways the building block can be open, closed or filtered out, and checks where
// the bridge title lands and how many fields remain.
TEST_F(Ec01Sheets, BridgeTitleFollowsTheBuildingBlock) {
    struct Case {
        // The first digit governs the buildings and the second the bridges.
        const char* rules; // chapter 0; null: no filter
        int building_open;
        // An open building block pushes the bar to 1555. Closed, it leaves only its title, 30
        // pixels high, so the bar stands at 44; filtered out, it leaves nothing and the bar moves
        // up to 14.
        int bridge_bar_top; // 0: no bridge title
        size_t fields;
    } cases[] = {
        {nullptr, 1, 1555, 334},
        {nullptr, 0, 44, 242},
        {"01", 1, 14, 242},
        {"10", 1, 0, 92},
        {"10", 0, 0, 0},
        {"00", 1, 0, 0},
    };
    Show_EC0_Factor_Sheet(area, &doc.ec0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rules ? c.rules : "-") + " " + std::to_string(c.building_open));
        if (c.rules)
            rules(0, c.rules);
        else
            Reset_Applications();
        Show_EC0_Factor_Sheet(area, &doc.ec0, 1);
        if (check_named(area, "                         ")) {
            // The first title is the building's while it is shown.
            if (!c.rules || c.rules[0] == '1') set_open("                         ", c.building_open);
            Show_EC0_Factor_Sheet(area, &doc.ec0, 1);
        }
        const std::string dump = Sheet_Items_Text(area, &doc);
        // The c is written as \x63 because a plain c after \x81 would be read as one more hex
        // digit of the escape.
        const bool bridge = dump.find("Br\x81\x63kenbau") != std::string::npos;
        EXPECT_EQ(bridge, c.bridge_bar_top != 0) << dump.substr(0, 300);
        if (c.bridge_bar_top) {
            // The bar is 19 pixels high, so a top of 14 gives "Rechteck 10 14 350 33". The closing
            // newline keeps 33 from matching the start of a longer number.
            EXPECT_NE(dump.find("Rechteck 10 " + std::to_string(c.bridge_bar_top) + " 350 " +
                                std::to_string(c.bridge_bar_top + 19) + "\n"),
                      std::string::npos)
                << dump.substr(0, 400);
        }
        EXPECT_EQ(Area_Items_Of_Type(area, VA_NUMBER).size(), c.fields);
        if (c.rules && std::string(c.rules) == "00") {
            EXPECT_EQ(dump, "");
        }
    }
}

// The field holds a pointer into the document, so writing through the item is the same as writing
// the factor itself, with no step that carries it over.
TEST_F(Ec01Sheets, AFactorTypedIntoAFieldIsTheDocumentsValue) {
    doc.user_flag = 1;
    Show_EC0_Factor_Sheet(area, &doc.ec0, 1);
    VIEW_AREA_ITEM* psi = nullptr;
    for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_NUMBER))
        if (it->number == &doc.ec0.bridge_psi[52][1]) psi = it;
    ASSERT_NE(psi, nullptr);
    *psi->number = 0.85;
    // An exact comparison is right here: the same double is stored and read back without
    // arithmetic.
    EXPECT_EQ(doc.ec0.bridge_psi[52][1], 0.85);
    Show_EC0_Factor_Sheet(area, &doc.ec0, 1);
    // The dump shows the format and the name of the bound field, not the 0.85. The place 4607 is
    // one row of 22 above bridge_psi[52][2], which stands at 1570 + 3059 = 4629.
    EXPECT_NE(Sheet_Items_Text(area, &doc).find("Zahl 281 4607 \xae%4.2f\xaf aktiv ec0.bridge_psi[52][1]\n"),
              std::string::npos);
}

// ---- EN 1991 ----------------------------------------------------------------------------

// A wind table of rows x columns in the picture's rectangle (10, y1) with
// its first field 100 / 40 into it.
struct WindTable {
    // Holds raw pointers into the strings and the vector below, so a WindTable must stay where it
    // was built: a copy's t would still point into the original. That is why the fixture keeps
    // pointers to them.
    EC1_TABLE t{};
    std::vector<double> values;
    std::string title, remark, data_set, format = "%+5.2f";
    // The slot counts from 0 and the titles from 1, so slot 3 is "Tabelle 4". Without a data-set
    // name the pointer stays null.
    WindTable(int slot, int rows, int columns, int loaded, bool named) {
        title = "Tabelle " + std::to_string(slot + 1);
        remark = "Bemerkung " + std::to_string(slot + 1);
        data_set = "Werte " + std::to_string(slot + 1);
        // Row by row, and not zero, so the fields are black until a case puts a zero in.
        values.assign(size_t(rows * columns), 0.5);
        t.title = title.data();
        t.remark = remark.data();
        t.data_set_name = named ? data_set.data() : nullptr;
        t.number_format = format.data();
        t.rows = rows;
        t.columns = columns;
        t.loaded = loaded;
        // Each table has its own strip, 400 wide and 90 high. Slot 1 runs from y 110 to 200.
        t.x1 = 10, t.y1 = 100 * slot + 10, t.x2 = 410, t.y2 = t.y1 + 90;
        t.first_dx = 100, t.first_dy = 40, t.column_pitch = 54, t.row_pitch = 20;
        t.values = values.data();
    }
};

// Adds ten wind tables to the document, nine of them loaded. Only slot 1 has a data-set name.
class WindSheets : public Ec01Sheets {
  protected:
    // The base comes first because it fills the document with standard values; the tables and
    // indices set after it are the ones the sheet sees.
    void SetUp() override {
        Ec01Sheets::SetUp();
        for (int k = 0; k < 10; ++k) {
            // Slot 3 holds a definition without values from the value file.
            tables.emplace_back(new WindTable(k, 2, 3, k == 3 ? 0 : 1, k == 1));
            doc.ec1.table[k] = &tables.back()->t;
        }
        doc.ec1.fire_psi_index_variable = 1;
        doc.ec1.fire_psi_index_wind = 2;
    }
    // The base has to run first: it clears the area, whose fields point into the tables' values,
    // and empties the document's slots. Only then can the tables be deleted.
    void TearDown() override {
        Ec01Sheets::TearDown();
        for (WindTable* t : tables) delete t;
    }
    // The tops of the topic bars (rectangles from x 5).
    std::vector<int> bar_tops() {
        // The tops come in the order the items were built, so a comparison checks the order of the
        // topics as well as their places.
        std::vector<int> v;
        for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_RECT))
            if (it->x1 == 5) v.push_back(it->y1);
        return v;
    }
    // Owns the tables; the document only points at them.
    std::vector<WindTable*> tables;
};

TEST_F(WindSheets, ClosedTopicsStackTheirBarsAndSkipUnloadedTables) {
    // Nothing is opened, so each loaded table adds its bar and check item only. The ninth bar
    // stands at 88 + 8 * 25 = 288 and the snow bar 50 below it, at 338.
    Show_EC1_Sheet(area, &doc.ec1, 1);
    // Fire heading at 27, "WINDLASTEN" at 77, the first table bar from 88
    // to 105, then 25 pixels a table; slot 3 has none; "SCHNEELASTEN" 25
    // pixels below the last table bar.
    EXPECT_EQ(bar_tops(),
              (std::vector<int>{38, 88, 113, 138, 163, 188, 213, 238, 263, 288, 338}));
    const std::string dump = Sheet_Items_Text(area, &doc);
    // A result of 0 from rfind with start 0 means the dump begins with this text. The literal is
    // split after \xae because the B of the heading would be read as a hex digit.
    EXPECT_EQ(dump.rfind("Text 15 27 \xae" "BRANDEINWIRKUNGEN\xaf\nRechteck 5 38 755 55\n", 0), 0u)
        << dump;
    EXPECT_NE(dump.find("Text 15 77 \xae" "WINDLASTEN\xaf\nRechteck 5 88 755 105\n"),
              std::string::npos);
    EXPECT_EQ(dump.find("Tabelle 4"), std::string::npos);
    // "Tabelle 10" is followed directly by the snow heading, which stands 11 pixels above its bar,
    // as the other two headings do.
    EXPECT_NE(dump.find("Haken 35 300 \xae" "Tabelle 10\xaf aktiv\nText 15 327 \xae" "SCHNEELASTEN"),
              std::string::npos)
        << dump;
    EXPECT_TRUE(Area_Items_Of_Type(area, VA_NUMBER).empty());
}

TEST_F(WindSheets, AnOpenTableLaysItsFieldsOverItsPicture) {
    Show_EC1_Sheet(area, &doc.ec1, 1);
    // Slot 1 is the one with a data-set name, so the line for the name is drawn too.
    set_open("Tabelle 2", 1); // with a data-set name
    // Negative zero equals 0.0 in a comparison, so this field must be grey like the one with plain
    // zero, although "%+5.2f" prints a sign.
    tables[1]->values[1] = -0.0;
    tables[1]->values[4] = 0.0;
    tables[1]->values[5] = -1.2;
    Show_EC1_Sheet(area, &doc.ec1, 1);
    const std::string dump = Sheet_Items_Text(area, &doc);
    // Bar at 113, check item at 125: remark at 146, name at 163, picture
    // from 178 (35 + 400 wide, 90 high).
    EXPECT_NE(dump.find("Haken 35 125 \xae" "Tabelle 2\xaf aktiv\nText 35 146 \xae" "Bemerkung 2\xaf\n"
                        "Text 35 163 \xae" "Werte 2\xaf\nZeichnung 35 178 435 268\n"),
              std::string::npos)
        << dump;
    auto fields = Area_Items_Of_Type(area, VA_NUMBER);
    ASSERT_EQ(fields.size(), 6u);
    const PX_COLOR grey = Nearest_RGB_Color(200, 200, 200);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            const VIEW_AREA_ITEM* f = fields[size_t(i * 3 + j)];
            EXPECT_EQ(f->number, &tables[1]->values[size_t(i * 3 + j)]);
            // The picture's left edge at 35, plus the first field's offset and the column pitch:
            // 135, 189 and 243.
            EXPECT_EQ(f->x1, 35 + 100 + 54 * j);
            // The two rows stand at 218 and 238, counted from the picture's top at 178.
            EXPECT_EQ(f->y1, 178 + 40 + 20 * i);
            EXPECT_STREQ(f->text, "%+5.2f");
            // True for indices 1 and 4, the two zeros set above.
            const bool zero = *f->number == 0.0;
            EXPECT_EQ(f->colour, zero ? grey : BLACK_CI) << i << j;
        }
    // The next bar follows 30 pixels below the picture.
    EXPECT_NE(dump.find("Rechteck 5 286 755 303\nHaken 35 298 \xae" "Tabelle 3"),
              std::string::npos);
    // Overwriting the zero: the rebuild shows the value in black.
    *fields[1]->number = 0.3;
    EXPECT_EQ(tables[1]->values[1], 0.3);
    // The colour is chosen when the sheet is built, so the new value turns black only after a
    // rebuild. The items are then fetched again, since the old list belongs to the sheet before
    // it.
    Show_EC1_Sheet(area, &doc.ec1, 1);
    EXPECT_EQ(Area_Items_Of_Type(area, VA_NUMBER)[1]->colour, BLACK_CI);
    // A shipped document: the same fields, none of them active.
    Show_EC1_Sheet(area, &doc.ec1, 0);
    for (VIEW_AREA_ITEM* f : Area_Items_Of_Type(area, VA_NUMBER)) EXPECT_EQ(*f->enable, 0);
    // The opener stays active in a read-only document, so its tables can still be unfolded and
    // read.
    EXPECT_EQ(*check_named(area, "Tabelle 2")->enable, 1);
}

// Opens the fire and the snow part and checks that each radio button and check item is tied to the
// right variable, in the order built.
TEST_F(WindSheets, FireAndSnowSwitchesBindToTheSection) {
    Show_EC1_Sheet(area, &doc.ec1, 1);
    set_open("Kombinationsbeiwerte", 1);
    set_open("H\x94hensprung", 1);
    Show_EC1_Sheet(area, &doc.ec1, 1);
    // The buttons of one group share a target, so only the pair of target and value identifies a
    // button.
    std::vector<std::pair<int32_t*, int>> radios;
    for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_CHOICE)) radios.emplace_back(it->target, it->value);
    auto* s = doc.ec1.snow_switch;
    // Four groups: two buttons for each fire index and for switch 4, three for switch 5.
    const std::vector<std::pair<int32_t*, int>> want_radios = {
        {&doc.ec1.fire_psi_index_variable, 1}, {&doc.ec1.fire_psi_index_variable, 2},
        {&doc.ec1.fire_psi_index_wind, 1},     {&doc.ec1.fire_psi_index_wind, 2},
        {&s[4], 1}, {&s[4], 2}, {&s[5], 1}, {&s[5], 2}, {&s[5], 3}};
    EXPECT_EQ(radios, want_radios);
    // The open fire part ends at 50 + 132: the wind heading at 184; the
    // snow heading after nine table bars at y = 207 + 9 * 25 = 432.
    const std::string dump = Sheet_Items_Text(area, &doc);
    EXPECT_NE(dump.find("Text 15 184 \xae" "WINDLASTEN"), std::string::npos);
    // The places count from the snow part's top at 432: heading 2 below it, bar 13, opener 25,
    // picture 50. The picture is 553 wide and 1252 - 482 = 770 high, the size required of
    // Schnee-NADs.bmp further down. The first switch stands at 432 + 261 = 693.
    EXPECT_NE(dump.find("Text 15 434 \xae" "SCHNEELASTEN\xaf\nRechteck 5 445 755 462\n"
                        "Haken 35 457 \xae" "H\x94hensprung\xaf aktiv\n"
                        "Bild 0 482 553 1252 \xae" "NAD\\Schnee-NADs.bmp\xaf\n"
                        "Haken 41 693 "),
              std::string::npos)
        << dump;
    // Openers are check items as well, so the snow switches are picked out by whether their target
    // lies within the ten elements of snow_switch.
    std::vector<int32_t*> checks;
    std::vector<int> check_y;
    for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_CHECK))
        if (it->target >= s && it->target < s + 10) {
            checks.push_back(it->target);
            check_y.push_back(it->y1 - 432);
            EXPECT_EQ(*it->enable, 1);
        }
    // Switches 4 and 5 are missing because they are the radio groups checked above.
    EXPECT_EQ(checks, (std::vector<int32_t*>{&s[0], &s[1], &s[2], &s[3], &s[6], &s[7], &s[8], &s[9]}));
    EXPECT_EQ(check_y, (std::vector<int>{261, 326, 368, 388, 558, 579, 605, 670}));
    // Read-only: every switch and button inactive, the openers still live.
    Show_EC1_Sheet(area, &doc.ec1, 0);
    for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_CHOICE)) EXPECT_EQ(*it->enable, 0);
    for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_CHECK))
        EXPECT_EQ(*it->enable, it->target >= s && it->target < s + 10 ? 0 : 1);
}

TEST_F(WindSheets, DisplayPositionsGateTopicsAndTables) {
    struct Case {
        // Eight positions, counted from 0: the first six govern the wind tables, the last two the
        // fire and snow topics.
        const char* rules;
        bool fire, wind, snow;
        std::vector<std::string> tables;
    } cases[] = {
        // Wind positions all clear: no wind heading even for loaded tables.
        {"00000011", true, false, true, {}},
        {"10000000", false, true, false, {"Tabelle 1"}},
        // Position 2 shows slots 2 and 3 (3 unloaded); 5 shows 7 to 9.
        {"00100100", false, true, false, {"Tabelle 3", "Tabelle 8", "Tabelle 9", "Tabelle 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        rules(1, c.rules);
        Show_EC1_Sheet(area, &doc.ec1, 1);
        const std::string dump = Sheet_Items_Text(area, &doc);
        EXPECT_EQ(dump.find("BRANDEINWIRKUNGEN") != std::string::npos, c.fire);
        EXPECT_EQ(dump.find("WINDLASTEN") != std::string::npos, c.wind);
        EXPECT_EQ(dump.find("SCHNEELASTEN") != std::string::npos, c.snow);
        // The other topics have openers too, so only labels that begin with "Tabelle" are
        // collected.
        std::vector<std::string> shown;
        for (VIEW_AREA_ITEM* it : Area_Items_Of_Type(area, VA_CHECK))
            if (std::string(it->text).rfind("Tabelle", 0) == 0) shown.push_back(it->text);
        EXPECT_EQ(shown, c.tables);
    }
}

// ---- The installation's pictures ------------------------------------------------------------

// Width and height of a built picture (0, 0 when it is missing).
std::pair<int, int> picture_size(const std::string& name) {
    // Reads the size from the bitmap header: width at byte 18, height at byte 22, each four bytes
    // long, which is why 26 bytes are the least it accepts. Anything shorter or without the "BM"
    // mark gives 0, 0 and so fails the comparison with a wanted size.
    const std::string bytes = trov_read_file(std::string(TROV_BUILT_NAD_DIR) + "/" + name);
    if (bytes.size() < 26 || bytes.compare(0, 2, "BM") != 0) return {0, 0};
    auto le32 = [&](size_t at) {
        // Lowest byte first: 553 is stored as 41, 2, 0, 0, and 41 + 2 * 256 = 553. The casts to
        // uint8_t keep bytes from 128 up from turning negative where char is signed.
        return int(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at + 2]) << 16 |
                   uint8_t(bytes[at + 3]) << 24);
    };
    // A bitmap stored from the top row down has a negative height, hence the absolute value.
    return {le32(18), std::abs(le32(22))};
}

TEST(Ec01Pictures, EveryPictureCoversThePlacesTheSheetsGiveIt) {
    // Sizes at least as large as the rectangles the sheets draw them into.
    struct Need {
        const char* name;
        int width, height;
    } needs[] = {
        {"NAD-Kbws.bmp", 519, 1500},          {"Schnee-NADs.bmp", 553, 770},
        {"NAD_bridge_str_b.bmp", 381, 375},   {"NAD_bridge_ausser.bmp", 381, 400},
        {"NAD_bridge_erdbeben.bmp", 381, 400}, {"NAD_bridge_gebrauch.bmp", 381, 375},
        {"NAD_bridge_str_psi.bmp", 381, 400}, {"NAD_bridge_fuss_psi.bmp", 381, 241},
        {"NAD_bridge_bahn_psi.bmp", 381, 864},
    };
    // The comparison is for equality, so a picture larger than its rectangle fails as well.
    for (const Need& n : needs) EXPECT_EQ(picture_size(n.name), std::make_pair(n.width, n.height)) << n.name;
    for (const char* f : {"1", "2a", "2b", "2c", "2d", "3a", "3b", "4", "5", "6", "7a", "7b", "8"})
        EXPECT_EQ(picture_size(std::string("NAD_Func") + f + ".bmp"), std::make_pair(176, 32)) << f;
    // Every wind table's rectangle of the definitions lies inside the table
    // picture, apart from the others, with its fields inside it.
    const auto [w, h] = picture_size("BRAX-Tabs.bmp");
    std::string def = trov_read_file(std::string(TROV_BUILT_NAD_DIR) + "/BRAX-Tabs.def");
    std::vector<std::array<int, 10>> rects;
    // The mark is found only after a line break. Moving on by one after each hit keeps find from
    // returning the same block again.
    for (size_t at = 0; (at = def.find("\n#TAB", at)) != std::string::npos; ++at) {
        // From the start of the "#TAB" line three line breaks are passed, so the numbers are read
        // from the third line after it.
        size_t line = at + 1;
        for (int skip = 0; skip < 3; ++skip) line = def.find('\n', line) + 1;
        std::array<int, 10> r{};
        // In order: left, top, right, bottom, the first field's x and y, the column and row pitch,
        // and the number of columns, then of rows.
        ASSERT_EQ(std::sscanf(def.c_str() + line, "%d%d%d%d%d%d%d%d%d%d", &r[0], &r[1], &r[2], &r[3],
                              &r[4], &r[5], &r[6], &r[7], &r[8], &r[9]),
                  10);
        rects.push_back(r);
    }
    ASSERT_EQ(rects.size(), 10u);
    for (size_t k = 0; k < rects.size(); ++k) {
        const auto& r = rects[k];
        SCOPED_TRACE(k + 1);
        EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] <= w && r[3] <= h && r[0] < r[2] && r[1] < r[3]);
        // The last field (columns r[8], rows r[9]) ends inside the rectangle.
        EXPECT_LE(r[4] + (r[8] - 1) * r[6] + 40, r[2]);
        // The last row begins rows - 1 pitches below the first. Both field places are measured
        // from the picture's corner, not the rectangle's, so they compare directly with its edges.
        EXPECT_LE(r[5] + (r[9] - 1) * r[7] + 5, r[3]);
        EXPECT_GT(r[4], r[0]);
        EXPECT_GT(r[5], r[1]);
        // Two rectangles are apart when one ends before or where the other begins, in either
        // direction; touching edges pass. Comparing with earlier tables only covers each pair
        // once.
        for (size_t j = 0; j < k; ++j)
            EXPECT_TRUE(rects[j][3] <= r[1] || r[3] <= rects[j][1] || rects[j][2] <= r[0] ||
                        r[2] <= rects[j][0])
                << "overlaps table " << j + 1;
    }
}

// ---- The probe's item lists ----------------------------------------------------------------

class Ec01Probe : public annex_test::Install {
  protected:
    // Compares the text with the stored list. With TROVWRITEGOLDEN set, a missing list is written
    // first and then matches itself; one that exists is left alone, so renewing it means deleting
    // it beforehand.
    void expect_golden(const std::string& text, const std::string& name) {
        const std::string golden = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + name;
        if (std::getenv("TROVWRITEGOLDEN") && !std::filesystem::exists(golden))
            trov_write_file(golden, text);
        EXPECT_EQ(text, trov_read_file(golden)) << name;
    }
};

// Runs the probe on the shipped document and on a copy of it, which is a user document and so gets
// its sheet built editable.
TEST_F(Ec01Probe, ItemListsOfShippedAndUserDocuments) {
    for (const char* chapter : {"EC0", "EC1"}) {
        SCOPED_TRACE(chapter);
        ToolRun shipped = probe(std::string("load Deutschland\nsheet ") + chapter + "\n");
        EXPECT_EQ(shipped.err, "");
        expect_golden(shipped.out, std::string("sheet_") + chapter + "_deutschland.txt");
        // Only items bound to a field of the section print its name after the activity. Openers
        // end with "aktiv" and a line break, so they may stay active without matching.
        EXPECT_EQ(shipped.out.find(" aktiv ec"), std::string::npos);
        ToolRun user = probe(std::string("load Deutschland\ncopy\nsheet ") + chapter + "\n");
        EXPECT_EQ(user.err, "");
        expect_golden(user.out, std::string("sheet_") + chapter + "_user.txt");
        // In a user document no item at all may be inactive.
        EXPECT_EQ(user.out.find(" inaktiv"), std::string::npos);
    }
}

} // namespace test_sheets_ec01
