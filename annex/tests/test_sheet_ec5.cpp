// The timber sheet: fields, radio buttons and checks bound into the
// section and inactive for shipped documents, the crack factor check and
// the section it writes, groups gated by display positions and closed by
// their headings, fields lying on their pictures; the probe's item lists
// and the program's tab against reviewed goldens; an edit in a user copy
// saved with action 12.
#include "annex_test_util.h"
#include "annex_sheet_test_util.h"

#include "annex.h"
#include "annex_sheets.h"
#include "golden_png.h"
#include "qveviewarea.h"
#include "script_run_util.h"
#include "sheet_ec5.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace test_sheet_ec5 {

const std::string FIXTURES = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

class TimberSheet : public ::testing::Test {
  protected:
    void SetUp() override {
        Reset_Applications();
        Set_Standard_Document(&doc, "Deutschland");
        area = Reserve_Scrollable_View_Area();
        ASSERT_GE(area, 0);
    }
    void TearDown() override {
        for (char*& r : Application_Table[0].rules)
            r = nullptr;
        Application_Count = 0;
        Reset_Applications();
        // Every group open again, as at program start, and no section
        // remembered for the crack check.
        Edit_EC5_Sheet(area, &doc.ec5, 0);
        for (VIEW_AREA_ITEM* it : items(VA_CHECK))
            if (it->text && *it->text) *it->target = 1;
        Edit_EC5_Sheet(area, nullptr, 0);
        Clear_View_Area(area);
        Scrollable_View_Areas[area].member = VIEW_AREA_FREE;
    }
    // A program that lists the timber rule string.
    void rules(const char* text) {
        std::snprintf(rule_text, sizeof rule_text, "%s", text);
        APPLICATION_ENTRY& e = Application_Table[0];
        e = APPLICATION_ENTRY{};
        e.rules[5] = rule_text;
        e.per_rule = 1;
        e.number = 242;
        Application_Count = 1;
        Current_Application_Index = 0;
        Current_Application_Number = 242;
        Application_Filter_On = 1;
    }
    std::vector<VIEW_AREA_ITEM*> items(int type = 0) const { return Area_Items_Of_Type(area, type); }
    // The address an item edits: a number field's double or a button's int.
    static const void* bound(const VIEW_AREA_ITEM* it) {
        if (it->type == VA_NUMBER) return it->number;
        if (it->type == VA_CHECK || it->type == VA_CHOICE) return it->target;
        return nullptr;
    }
    // The heading texts in their order.
    std::vector<std::string> headings() const {
        std::vector<std::string> v;
        for (VIEW_AREA_ITEM* it : items(VA_CHECK))
            if (it->text && *it->text) v.push_back(it->text);
        return v;
    }
    // The crack factor check of the German annex's rows (the only item
    // with a change callback).
    VIEW_AREA_ITEM* crack_check() const {
        VIEW_AREA_ITEM* found = nullptr;
        for (VIEW_AREA_ITEM* it : items(VA_CHECK))
            if (it->change) {
                EXPECT_EQ(found, nullptr);
                found = it;
            }
        return found;
    }
    // What the view area engine does on a click on a check item.
    static void click_check(VIEW_AREA_ITEM* it) {
        *it->target = !*it->target;
        if (it->change) it->change(*it->target);
    }
    NAD_DOCUMENT doc{};
    int area = -1;
    char rule_text[64] = {};
};

const std::vector<std::string> ALL_HEADINGS = {
    "Materialsicherheitsbeiwerte",
    "Modifikationsbeiwerte",
    "Verformungsbeiwerte",
    "Verformungsgrenzwerte",
    "Tragf\x84higkeit: Rissfaktor",
    "Tragf\x84higkeit: Nachweis der Torsionsspannungen",
    "Gebrauchstauglichkeit: 3. Teilnachweis",
    "Biegedrillknicken: Berechnung der bezogenen Kippschlankheit",
    "EN 1995-1-1 (Eurocode 5, Grundnorm)",
};

TEST_F(TimberSheet, EveryItemEditsTheSectionAndFollowsTheUserFlag) {
    const char* base = reinterpret_cast<const char*>(&doc.ec5);
    for (int na : {0, 1})
        for (int editable : {0, 1}) {
            SCOPED_TRACE("NA " + std::to_string(na) + " editable " + std::to_string(editable));
            doc.ec5.na_switch = na;
            doc.ec5.crack_factor_switch = 1;
            Edit_EC5_Sheet(area, &doc.ec5, editable);
            std::map<const void*, int> count;
            for (VIEW_AREA_ITEM* it : items()) {
                const void* address = bound(it);
                if (!address) continue;
                const bool heading = it->type == VA_CHECK && it->text && *it->text;
                EXPECT_EQ(*it->enable != 0, heading || editable == 1) << (it->text ? it->text : "");
                if (heading) continue;
                ++count[address];
                // Inside the section, except the crack check's own state.
                const char* p = static_cast<const char*>(address);
                if (it->change) continue;
                EXPECT_TRUE(p >= base && p < base + sizeof(EC5_PARAMS)) << it->type;
            }
            const EC5_PARAMS& s = doc.ec5;
            // Shown over a picture and again in the clause rows.
            for (const void* twice :
                 {(const void*)&s.gamma_M_solid, (const void*)&s.gamma_M_glulam,
                  (const void*)&s.gamma_M_accidental, (const void*)&s.na_table_na1})
                EXPECT_EQ(count[twice], 2);
            // k_cr: the picture's fields, and the clause rows' without NA-DE.
            EXPECT_EQ(count[&s.k_cr_solid], na ? 1 : 2);
            EXPECT_EQ(count[&s.k_cr_other], na ? 1 : 2);
            EXPECT_EQ(count[&s.crack_factor_switch], 2);
            EXPECT_EQ(count[&s.sls3_switch], 2);
            for (int d = 0; d < 5; ++d)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(count[&s.kmod[d][c]], 1);
            for (int w = 0; w < 3; ++w)
                for (int c = 0; c < 2; ++c)
                    EXPECT_EQ(count[&s.w_limit[w][c]], 1);
            for (const double* v : {&s.kdef[0], &s.kdef[1], &s.kdef[2], &s.gamma_M_fire,
                                    &s.k_shape_factor, &s.k_shape_max, &s.nci_633_factor,
                                    &s.gamma_M_clt, &s.gamma_M_lvl, &s.gamma_M_plates})
                EXPECT_EQ(count[v], 1);
            // The German annex's rows; the two choices the record keeps in
            // one field show it twice.
            const int extra = na ? 1 : 0;
            for (const void* v :
                 {(const void*)&s.gamma_M_steel, (const void*)&s.gamma_M_gypsum,
                  (const void*)&s.na_table_na4, (const void*)&s.na_table_na15,
                  (const void*)&s.na_na11, (const void*)&s.na_threaded_rods,
                  (const void*)&s.na_reduction_9242, (const void*)&s.na_increase_9242,
                  (const void*)&s.na_tension_61, (const void*)&s.na_bolt_hole_86})
                EXPECT_EQ(count[v], extra);
            EXPECT_EQ(count[&s.na_ltb_and_fasteners], 2 * extra);
            // Never shown: switch, version and the spare values.
            for (const void* v :
                 {(const void*)&s.na_switch, (const void*)&s.version, (const void*)&s.spare_int_1,
                  (const void*)&s.spare_int_2, (const void*)&s.spare_int_3})
                EXPECT_EQ(count.count(v), 0u);
        }
}

TEST_F(TimberSheet, CrackFactorCheckShowsAndSetsTheSwitch) {
    doc.ec5.na_switch = 1;
    // k_cr over the crack factor picture is editable only while the
    // section takes it from there.
    auto crack_fields_active = [&] {
        std::vector<bool> v;
        for (VIEW_AREA_ITEM* it : items(VA_NUMBER))
            if (it->number == &doc.ec5.k_cr_solid || it->number == &doc.ec5.k_cr_other)
                v.push_back(*it->enable != 0);
        return v;
    };
    doc.ec5.crack_factor_switch = 2;
    Edit_EC5_Sheet(area, &doc.ec5, 1);
    VIEW_AREA_ITEM* check = crack_check();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(*check->target, 1);
    EXPECT_EQ(*check->enable, 1);
    EXPECT_EQ(crack_fields_active(), (std::vector<bool>{false, false}));
    click_check(check);
    EXPECT_EQ(doc.ec5.crack_factor_switch, 1);
    Edit_EC5_Sheet(area, &doc.ec5, 1);
    check = crack_check();
    EXPECT_EQ(*check->target, 0);
    EXPECT_EQ(crack_fields_active(), (std::vector<bool>{true, true}));
    click_check(check);
    EXPECT_EQ(doc.ec5.crack_factor_switch, 2);
    // A shipped document: the check cannot be used.
    Edit_EC5_Sheet(area, &doc.ec5, 0);
    EXPECT_EQ(*crack_check()->enable, 0);
    EXPECT_EQ(crack_fields_active(), (std::vector<bool>{false, false}));
    // Without the German annex's rows there is no such check.
    doc.ec5.na_switch = 0;
    Edit_EC5_Sheet(area, &doc.ec5, 1);
    EXPECT_EQ(crack_check(), nullptr);
}

TEST_F(TimberSheet, CrackCheckWritesTheSectionOfTheLastBuild) {
    // The main screen builds the sheet anew for every document it shows;
    // the check then writes the new one, never the one shown before (which
    // may be freed by then).
    auto first = std::make_unique<NAD_DOCUMENT>();
    auto second = std::make_unique<NAD_DOCUMENT>();
    Set_Standard_Document(first.get(), "Eins");
    Set_Standard_Document(second.get(), "Zwei");
    first->ec5.na_switch = second->ec5.na_switch = 1;
    first->ec5.crack_factor_switch = second->ec5.crack_factor_switch = 1;
    Edit_EC5_Sheet(area, &first->ec5, 1);
    Edit_EC5_Sheet(area, &second->ec5, 1);
    first.reset();
    click_check(crack_check());
    EXPECT_EQ(second->ec5.crack_factor_switch, 2);
}

TEST_F(TimberSheet, DisplayPositionsGateTheGroups) {
    const std::string title = "Parameter f\x81r alle trov-Stabwerksprogramme";
    struct Case {
        const char* rule;
        std::vector<int> shown; // indices of ALL_HEADINGS
        bool title;
    } cases[] = {
        {"111111111", {0, 1, 2, 3, 4, 5, 6, 7, 8}, true},
        // The programs of the clause table only.
        {"000000010", {8}, false},
        // Position 0: the title and the slenderness factor.
        {"100000000", {7}, true},
        {"011111101", {0, 1, 2, 3, 4, 5, 6}, false},
        {"000001001", {4, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        rules(c.rule);
        Edit_EC5_Sheet(area, &doc.ec5, 1);
        std::vector<std::string> want;
        for (int i : c.shown)
            want.push_back(ALL_HEADINGS[size_t(i)]);
        EXPECT_EQ(headings(), want);
        bool has_title = false;
        for (VIEW_AREA_ITEM* it : items(VA_TEXT))
            has_title |= it->text && it->text == title;
        EXPECT_EQ(has_title, c.title);
        // The first heading stands under the title, or in its place.
        ASSERT_FALSE(items(VA_CHECK).empty());
        EXPECT_EQ(items(VA_CHECK)[0]->y1, c.title ? 50 : 20);
    }
}

TEST_F(TimberSheet, ClosedGroupsLeaveOnlyTheirBarsThirtyPixelsApart) {
    Edit_EC5_Sheet(area, &doc.ec5, 1);
    std::vector<int*> open;
    for (VIEW_AREA_ITEM* it : items(VA_CHECK))
        if (it->text && *it->text) open.push_back(it->target);
    ASSERT_EQ(open.size(), 9u);
    // The first group closed: its pictures and fields are gone, the second
    // bar moves up under the first.
    *open[0] = 0;
    Edit_EC5_Sheet(area, &doc.ec5, 1);
    auto bars = items(VA_CHECK);
    EXPECT_EQ(bars[1]->y1 - bars[0]->y1, 30);
    for (VIEW_AREA_ITEM* it : items(VA_NUMBER))
        EXPECT_NE(it->number, &doc.ec5.gamma_M_fire);
    // All closed: nine bars, nothing else to edit.
    for (int* f : open)
        *f = 0;
    Edit_EC5_Sheet(area, &doc.ec5, 1);
    EXPECT_TRUE(items(VA_NUMBER).empty());
    EXPECT_TRUE(items(VA_CHOICE).empty());
    EXPECT_TRUE(items(VA_USER).empty());
    bars = items(VA_CHECK);
    ASSERT_EQ(bars.size(), 9u);
    for (size_t i = 1; i < bars.size(); ++i)
        EXPECT_EQ(bars[i]->y1 - bars[i - 1]->y1, 30);
}

TEST_F(TimberSheet, FieldsAndButtonsLieOnTheirPictures) {
    // Each picture is a user item of its picture's height; the fields and
    // buttons added after it up to the next picture or heading lie inside
    // it (the frame the editor draws around a field included).
    Edit_EC5_Sheet(area, &doc.ec5, 1);
    const VIEW_AREA_ITEM* picture = nullptr;
    std::set<int> seen;
    int on_pictures = 0;
    for (VIEW_AREA_ITEM* it : items()) {
        if (it->type == VA_USER) {
            picture = it;
            const int n = *static_cast<const int*>(it->user);
            ASSERT_TRUE(n >= 1 && n <= 9) << n;
            seen.insert(n);
            EXPECT_EQ(it->x1, 16);
            EXPECT_EQ(it->x2, 410);
            const int heights[10] = {0, 130, 95, 60, 105, 123, 157, 129, 112, 109};
            EXPECT_EQ(it->y2 - it->y1, heights[n]);
            continue;
        }
        if (it->type == VA_RECT || (it->type == VA_CHECK && it->text && *it->text) ||
            it->type == VA_TEXT)
            picture = nullptr;
        if (!picture || !bound(it)) continue;
        ++on_pictures;
        const int widths[10] = {0, 368, 368, 368, 368, 368, 376, 376, 376, 376};
        const int right = picture->x1 + widths[*static_cast<const int*>(picture->user)];
        if (it->type == VA_NUMBER) {
            EXPECT_GE(it->x1 - 6, picture->x1);
            EXPECT_LE(it->x1 + 42, right);
            EXPECT_GE(it->y1 - 13, picture->y1);
            EXPECT_LE(it->y1 + 5, picture->y2);
        } else {
            EXPECT_GE(it->x1 - 20, picture->x1);
            EXPECT_GE(it->y1 - 10, picture->y1);
            EXPECT_LE(it->y1 + 2, picture->y2);
        }
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // 3 + 1 γM, 15 k_mod and the NA.1 check, 3 k_def, 6 limits, 2 + 2 for
    // the crack factor, 2 k_shape, 2 for the third check.
    EXPECT_EQ(on_pictures, 4 + 16 + 3 + 6 + 4 + 2 + 2);
}

TEST_F(TimberSheet, RowFunctionShadesFromTenAboveAndSkipsNullTexts) {
    Clear_View_Area(area);
    EXPECT_EQ(Add_EC5_Row(area, 100, 1, "8.3.2", nullptr, "", SHEET_FONT_NORMAL), 102);
    EXPECT_EQ(Add_EC5_Row(area, 200, 0, nullptr, "k", nullptr, SHEET_FONT_SMALL), 200);
    auto all = items();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->type, VA_RECT);
    EXPECT_EQ(all[0]->y1, 90);
    EXPECT_EQ(all[0]->y2, 102);
    EXPECT_EQ(all[1]->x1, SHEET_X_EXPLANATION - 6);
    EXPECT_EQ(all[2]->type, VA_TEXT);
    EXPECT_EQ(std::string(all[2]->text), "8.3.2");
    EXPECT_EQ(all[3]->x1, SHEET_X_PARAMETER);
    EXPECT_EQ(all[3]->y1, 200);
}

// ---- The probe and the program -----------------------------------------------------------

class TimberProbe : public annex_test::Install {
  protected:
    void expect_golden(const std::string& text, const std::string& name) {
        const std::string golden = FIXTURES + name;
        if (std::getenv("TROVWRITEGOLDEN") && !std::filesystem::exists(golden))
            trov_write_file(golden, text);
        EXPECT_EQ(text, trov_read_file(golden)) << name;
    }
};

TEST_F(TimberProbe, ItemListsOfShippedAndUserDocuments) {
    ToolRun shipped = probe("load Deutschland\nsheet EC5\n");
    EXPECT_EQ(shipped.err, "");
    expect_golden(shipped.out, "sheet_EC5_deutschland.txt");
    EXPECT_EQ(shipped.out.find(" aktiv ec"), std::string::npos);
    // A copy: everything active but k_cr over the picture while the
    // German annex's rule for it is chosen.
    ToolRun user = probe("load Deutschland\ncopy\nsheet EC5\n");
    EXPECT_EQ(user.err, "");
    expect_golden(user.out, "sheet_EC5_user.txt");
    EXPECT_EQ(user.out.find(" inaktiv ec5.g"), std::string::npos);
    EXPECT_EQ(user.out.find(" inaktiv ec5.na"), std::string::npos);
}

class TimberEditor : public annex_test::Program {
  protected:
    // Wheel notches towards the user over the content area.
    static std::string scroll_down(int notches) {
        std::string s = "~300 move 600 400\n";
        for (int i = 0; i < notches; ++i)
            s += "+100 wheel -120 600 400\n";
        return s;
    }
    ToolRun dump(const std::string& file) {
        ToolRunInput in;
        in.env = &env;
        return run_tool(dir, "nadtool", {"dump", file}, in);
    }
};

// Screen places on 1024 x 768: the tab EC5 (fifth), toolbar buttons,
// the second row of the list, γM of solid timber over its picture.
const char* const TAB_EC5 = "433 76";
const char* const SAVE = "265 29";
const char* const DELETE = "357 29";
const char* const LEAVE = "491 30";
const char* const LIST_ROW_2 = "108 126";
const char* const GAMMA_SOLID = "575 216";

TEST_F(TimberEditor, TimberTabOfDeutschland) {
    std::string out;
    EXPECT_EQ(run({"Deutschland"},
                  Script_Click(TAB_EC5) + shot("annex_ec5.png") + scroll_down(40) +
                      shot("annex_ec5_end.png") + Script_Click(LEAVE),
                  &out),
              0)
        << out;
    EXPECT_TRUE(png_equals_new_golden(dir / "annex_ec5.png", FIXTURES + "annex_ec5.png"));
    EXPECT_TRUE(png_equals_new_golden(dir / "annex_ec5_end.png", FIXTURES + "annex_ec5_end.png"));
}

TEST_F(TimberEditor, AnEditedFactorOfAUserCopyIsSavedAndTheShippedOneRefuses) {
    user_nad(1, "Eins", 3);
    std::string out;
    // Typed into the shipped document first (nothing happens), then into
    // the user copy; Return moves on, the click on "save" ends the edit and
    // a second one saves.
    const std::string script = Script_Click(TAB_EC5) + Script_Click(GAMMA_SOLID) +
                               "+200 text 9.99\n+200 key Return\n" + Script_Click(LIST_ROW_2) +
                               Script_Click(LIST_ROW_2) + Script_Click(GAMMA_SOLID) +
                               "+200 text 1.35\n+200 key Return\n" + Script_Click(SAVE) +
                               Script_Click(SAVE) + "+200 key Return\n" + Script_Click(LEAVE);
    EXPECT_EQ(run({"Deutschland"}, script, &out), 0) << out;
    ToolRun saved = dump(dram + "/NADS/1.NAD");
    EXPECT_NE(saved.out.find("EC5.gamma_M_solid = 1.35\n"), std::string::npos) << saved.out;
    ToolRun shipped = dump(data + "/NAD/Deutschland.NAD");
    EXPECT_NE(shipped.out.find("EC5.gamma_M_solid = 1.3\n"), std::string::npos) << shipped.out;
}

TEST_F(TimberEditor, DeletingTheDocumentShownLeavesNoItemBoundToIt) {
    user_nad(1, "Eins", 3);
    user_nad(2, "Zwei", 4);
    std::string out;
    // The copy's timber sheet, the copy deleted (answered with Return),
    // then clicks where its items were: the sheet shows the next document.
    const std::string script =
        Script_Click(LIST_ROW_2) + Script_Click(TAB_EC5) + Script_Click(DELETE) +
        "~400 key Return\n" + Script_Click(GAMMA_SOLID) + "+200 text 7\n+200 key Return\n" +
        Script_Click("296 712") + Script_Click("296 712") + Script_Click(SAVE) +
        Script_Click(SAVE) + "+200 key Return\n" + Script_Click(LEAVE);
    EXPECT_EQ(run({}, script, &out), 0) << out;
    ToolRun saved = dump(dram + "/NADS/1.NAD");
    EXPECT_NE(saved.out.find("name = Zwei"), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find("EC5.gamma_M_solid = 7\n"), std::string::npos) << saved.out;
    EXPECT_FALSE(std::filesystem::exists(dram + "/NADS/2.NAD"));
}

} // namespace test_sheet_ec5
