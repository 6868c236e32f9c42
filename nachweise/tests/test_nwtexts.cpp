// The action and verification texts: the version table of the readers,
// what a broken text keeps, the writers on the export groups, and the
// round trip of generation rules.
#include "nw_test_util.h"

#include "nachweis.h"
#include "nwpayload.h"
#include "qvetext.h"

#include <gtest/gtest.h>

#include <string>

namespace test_nwtexts {

// An EINWIRK text of a version: two actions, two folders (from 2), two
// load cases, one imperfection with two rows, one alternative-group name
// and (from 7) two comments.
std::string einwirk(int version) {
    std::string s =
        version == 1 ? "\nEINWIRK-2001\n" : "\nEINWIRK-2003 " + std::to_string(version) + "\n";
    s += " 2 12 2 22 1 2";
    if (version >= 2) s += " 2";
    if (version >= 3) s += " 0";
    s += "\n";
    auto action = [&](const char* values1, const char* flag, const char* code, const char* derive,
                      const char* name) {
        s += std::string(" ") + values1;
        if (version >= 4) s += std::string(" ") + flag;
        if (version >= 5) s += std::string(" ") + code;
        if (version >= 6) s += std::string(" ") + derive;
        s += std::string(" 2 " NW_O) + name + NW_C "\n";
    };
    action("11 1 2 7", "1", "1", "1", "Wind");
    action("12 2 1 1", "0", "4", "0", "Eigengewicht");
    s += " -1\n";
    if (version >= 2) {
        s += " 2 9 0 0 2 0 2 " NW_O "Temperatur" NW_C "\n";
        s += " 1 0 0 0 0 1 2 " NW_O "Gruppe" NW_C "\n -1\n";
    }
    s += version >= 2 ? " 21 1 2 3 0 1 " NW_O "LF 1" NW_C "\n"
                      : " 21 1 2 3 0 " NW_O "LF 1" NW_C "\n";
    s += version >= 2 ? " 22 2 1 1 1 2 " NW_O "LF 2" NW_C "\n"
                      : " 22 2 1 1 1 " NW_O "LF 2" NW_C "\n";
    s += " -1\n";
    s += " 2 7 2 2 1 1 0.1 2.5 " NW_O "Schief" NW_C "\n 5 0.5\n 6 0.25\n -1\n";
    s += " 0 " NW_O "Alt A" NW_C "\n -1\n";
    if (version >= 7)
        s += " 1 0 TXB5\n" NW_O "Notiz" NW_C "\n 3 1 TXB3\n" NW_O "LF2" NW_C "\n -1\n";
    return s;
}

struct EINWIRK_CASE {
    int version;
    int flag, code1, code2, derive1, folders;
    bool comments;
};

TEST(NwTexts, EinwirkVersionsTakeOnlyTheirValues) {
    // Missing values: flag 0, code 0 for the first action and 2 after,
    // derive flag 0. With the derive flag the code comes from type and
    // subtype (2/7 without "Snow": 3).
    const EINWIRK_CASE cases[] = {
        {1, 0, 0, 2, 0, 0, false}, {2, 0, 0, 2, 0, 2, false}, {3, 0, 0, 2, 0, 2, false},
        {4, 1, 0, 2, 0, 2, false}, {5, 1, 1, 4, 0, 2, false}, {6, 1, 3, 4, 1, 2, false},
        {7, 1, 3, 4, 1, 2, true},
    };
    TempDir t("nwtexts");
    for (const EINWIRK_CASE& c : cases) {
        SCOPED_TRACE("Version " + std::to_string(c.version));
        Nw_Fresh(t);
        FILE* f = Nw_Stream(einwirk(c.version));
        EXPECT_EQ(Read_Einwirk_2003(f), 1);
        std::fclose(f);
        ASSERT_EQ(Model.n_actions, 2);
        const EINWIRKUNG_RECORD* a1 = Model.actions_first;
        const EINWIRKUNG_RECORD* a2 = a1->next;
        EXPECT_EQ(a1->ID, 11);
        EXPECT_EQ(a1->subtype, 7);
        EXPECT_EQ(a1->flag, c.flag);
        EXPECT_EQ(a1->code, c.code1);
        EXPECT_EQ(a2->code, c.code2);
        EXPECT_EQ(a1->derive, c.derive1);
        EXPECT_EQ(Model.action_ids, 12);
        EXPECT_EQ(Model.case_ids, 22);
        EXPECT_EQ(Model.imperfection_ids, 2);
        ASSERT_EQ(Model.n_folders, c.folders);
        ASSERT_EQ(Model.n_cases, 2);
        const LASTFALL_RECORD* l1 = Model.cases_first;
        EXPECT_EQ(l1->action, a1);
        EXPECT_EQ(l1->next->action, a2);
        if (c.folders) {
            // The link and the load case's folder name folders by position.
            EXPECT_EQ(Model.folders_first->link, Model.folders_last);
            EXPECT_EQ(l1->folder, Model.folders_first);
            EXPECT_EQ(l1->next->folder, Model.folders_last);
            EXPECT_EQ(Model.folders_first->action, a1);
        } else {
            EXPECT_EQ(l1->folder, nullptr);
        }
        ASSERT_EQ(Model.n_imperfections, 1);
        EXPECT_EQ(Model.imperfections_first->number, 7);
        EXPECT_EQ(Model.imperfections_first->n_rows, 2);
        EXPECT_DOUBLE_EQ(Model.imperfections_first->rows[1].x, 0.25);
        EXPECT_STREQ(Model.alt_names[0], "Alt A");
        if (c.comments) {
            EXPECT_STREQ(a1->comment, "Notiz");
            EXPECT_STREQ(l1->next->comment, "LF2");
        } else {
            EXPECT_EQ(a1->comment, nullptr);
        }
    }
}

TEST(NwTexts, YoungerEinwirkWarnsAndReadsAsSeven) {
    TempDir t("nwtexts");
    Nw_Fresh(t);
    std::string text = einwirk(7);
    text.replace(text.find("2003 7"), 6, "2003 8");
    FILE* f = Nw_Stream(text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Read_Einwirk_2003(f), 1);
    std::string err = testing::internal::GetCapturedStderr();
    std::fclose(f);
    EXPECT_NE(err.find("Warnung"), std::string::npos) << err;
    EXPECT_NE(err.find("Die das System beschreibende Datei wurde mit"), std::string::npos) << err;
    EXPECT_NE(err.find("Der Versuch, die Struktur von Einwirkungen und"), std::string::npos) << err;
    EXPECT_EQ(Model.n_actions, 2);
    EXPECT_STREQ(Model.actions_first->comment, "Notiz");
}

TEST(NwTexts, BrokenEinwirkKeepsWhatWasRead) {
    TempDir t("nwtexts");
    struct BROKEN {
        const char* what;
        std::string from, to;
        int actions, folders, cases, imperfections;
    } cases[] = {
        // No end mark after the actions: nothing after them.
        {"missing -1", " -1\n 2 9", " 2 9", 2, 0, 0, 0},
        // A load case that does not convert: the first stays.
        {"broken load case", " 22 2 1 1 1 2", " 22 x", 2, 2, 1, 0},
        // An imperfection row that does not convert cuts the rows.
        {"broken row", " 6 0.25", " x", 2, 2, 2, 1},
    };
    for (const BROKEN& c : cases) {
        SCOPED_TRACE(c.what);
        Nw_Fresh(t);
        std::string text = einwirk(7);
        text.replace(text.find(c.from), c.from.size(), c.to);
        FILE* f = Nw_Stream(text);
        Read_Einwirk_2003(f);
        std::fclose(f);
        EXPECT_EQ(Model.n_actions, c.actions);
        EXPECT_EQ(Model.n_folders, c.folders);
        EXPECT_EQ(Model.n_cases, c.cases);
        EXPECT_EQ(Model.n_imperfections, c.imperfections);
        if (c.imperfections) {
            EXPECT_EQ(Model.imperfections_first->n_rows, 1);
        }
    }
}

TEST(NwTexts, FolderValueIsAPositionAndNamesAreCut) {
    TempDir t("nwtexts");
    Nw_Fresh(t);
    std::string s = "\nEINWIRK-2003 7\n 1 1 2 2 0 0 3 0\n 1 1 2 1 0 0 0 2 " NW_O
                    "Einwirkung mit einem sehr langen Namen" NW_C "\n -1\n";
    s += " 0 0 0 0 0 0 2 " NW_O "Erster" NW_C "\n 0 0 0 0 0 0 2 " NW_O "Zweiter" NW_C
         "\n 0 0 0 0 0 0 2 " NW_O "Dritter" NW_C "\n -1\n";
    // Folder 3, and a folder and an action past their lists.
    s += " 1 1 1 1 0 3 " NW_O "LF" NW_C "\n 2 2 1 1 5 9 " NW_O "LF" NW_C "\n -1\n -1\n -1\n -1\n";
    FILE* f = Nw_Stream(s);
    Read_Einwirk_2003(f);
    std::fclose(f);
    ASSERT_EQ(Model.n_cases, 2);
    EXPECT_EQ(std::string(Model.actions_first->name), "Einwirkung mit einem seh");
    EXPECT_EQ(Nw_Name(Model.cases_first->folder->name), "Dritter");
    EXPECT_EQ(Model.cases_last->folder, nullptr);
    EXPECT_EQ(Model.cases_last->action, nullptr);
}

// A NACHWEISE text of a version: verification 1 of kind 7 with one
// extremisation, one load collective and (from 2) one rule, and
// verification 2 of kind 12 (no definition).
std::string nachweise(int version) {
    std::string s = version == 1 ? "\nNACHWEISE-2001 2\n"
                                 : "\nNACHWEISE-2003 2\n" + std::to_string(version) + "\n";
    s += version == 1 ? " 1 7 1 1 1 0 0 0 " NW_O "Erster" NW_C "\n"
                      : " 1 7 1 1 1 1 2 0 0 " NW_O "Erster" NW_C "\n";
    s += " 2 5 6 0 1 9\n";
    s += "3\n11\n22\n33\n";
    s += " 4 1 2 -1 -1 0 0 -1 -1 -1 -1 0 0 " NW_O "max" NW_C "\n 1 4.0 3.0 2.0 1.0\n";
    s += " 5 2 1 -1 0 0 -1 -1 -1 -1 0 0 " NW_O "LK" NW_C "\n 1 0 0.7 1.5\n -7 1 1.0 1.1\n";
    if (version >= 2) {
        s += "6 0 2 1 0 0 1 0 1 1";
        if (version >= 4) s += " 1";
        s += " " NW_O "Regel" NW_C "\n1 1 1 0\n2 1 3 0\n";
        if (version >= 3)
            s += "1 1 0 1 1\n1 1 1.1 1.2 1.3 1.4\n2 1 2.1 2.2 2.3 2.4\n3 1 3.1 3.2 3.3 3.4\n";
    }
    if (version >= 5) s += "TXB4\n" NW_O "Kurz" NW_C "\n";
    s += version == 1 ? " 2 12 1 0 0 0 0 0 " NW_O "Zweiter" NW_C "\n"
                      : " 2 12 1 0 0 0 0 0 0 " NW_O "Zweiter" NW_C "\n";
    s += " 0 0 0\n0\n";
    if (version >= 5) s += "TXB0\n";
    s += "Snow: 1\nPara: 3 2 1.1 1.2 1.3 1.4 1.5 1.6\nrest: 7 8\n";
    return s;
}

TEST(NwTexts, NachweiseVersionsTakeOnlyTheirValues) {
    TempDir t("nwtexts");
    for (int version = 1; version <= 6; ++version) {
        SCOPED_TRACE("Version " + std::to_string(version));
        Nw_Fresh(t);
        FILE* f = Nw_Stream(nachweise(version));
        testing::internal::CaptureStderr();
        EXPECT_EQ(Read_Nachweise_2003(f), 1);
        std::string err = testing::internal::GetCapturedStderr();
        std::fclose(f);
        EXPECT_EQ(err.find("Nachweise einzulesen, kann hierbei fehlschlagen!") != std::string::npos,
                  version == 6)
            << err;
        // The verification without definition is gone, silently.
        ASSERT_EQ(Model.n_verifications, 1);
        const NACHWEIS_RECORD* v = Model.first;
        EXPECT_EQ(Nw_Name(v->name), "Erster");
        EXPECT_EQ(v->state, 2);
        ASSERT_NE(v->definition, nullptr);
        // The three lists, the property values over the buttons' defaults.
        ASSERT_NE(v->lists[0], nullptr);
        EXPECT_EQ(v->lists[0][0], 2);
        EXPECT_EQ(v->lists[0][2], 6);
        EXPECT_EQ(v->lists[1], nullptr);
        EXPECT_EQ(v->lists[2][1], 9);
        EXPECT_EQ(v->properties[0], 11);
        EXPECT_EQ(v->properties[2], 33);
        // Negative settings take the definition's defaults.
        ASSERT_EQ(v->n_extr, 1);
        const int want_x[10] = {99, 100, 0, 0, 55, 55, 77, 88, 0, 0};
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(v->extr_first->settings[k], want_x[k]) << k;
        EXPECT_DOUBLE_EQ(v->extr_first->elements[0].values[0], 1.0);
        EXPECT_DOUBLE_EQ(v->extr_first->elements[0].values[3], 4.0);
        ASSERT_EQ(v->n_lkom, 1);
        EXPECT_EQ(v->lkom_first->settings[0], 1);
        EXPECT_EQ(v->lkom_first->settings[1], 100);
        EXPECT_EQ(v->lkom_first->elements[1].number, -7);
        EXPECT_DOUBLE_EQ(v->lkom_first->elements[0].product, 0.7 * 1.5);
        EXPECT_EQ(v->n_rules, version >= 2 ? 1 : 0);
        if (version >= 2) {
            const LKOM_GEN_RULE* r = v->rule_first;
            EXPECT_EQ(r->number, 6);
            EXPECT_EQ(r->n_entries, 2);
            EXPECT_EQ(r->mode, 1);
            EXPECT_EQ(r->all_variable_together, 1);
            EXPECT_EQ(r->imperfection_signs, version >= 4 ? 1 : 0);
            EXPECT_EQ(r->n_load_case_rows + r->n_action_rows + r->n_imperfection_rows,
                      version >= 3 ? 3 : 0);
            if (version >= 3) {
                EXPECT_DOUBLE_EQ(r->load_case_rows[0].lead, 1.1);
                EXPECT_DOUBLE_EQ(r->action_rows[0].lead, 2.1);
                EXPECT_DOUBLE_EQ(r->imperfection_rows[0].favourable, 3.4);
                EXPECT_EQ(r->automatic, 0);
            }
        }
        if (version >= 5)
            EXPECT_STREQ(v->comment, "Kurz");
        else
            EXPECT_EQ(v->comment, nullptr);
        // The global factors: two missing "Para" values default.
        EXPECT_EQ(Model.globals.snow, 1);
        EXPECT_EQ(Model.globals.para_int[0], 3);
        EXPECT_DOUBLE_EQ(Model.globals.para[5], 1.6);
        EXPECT_DOUBLE_EQ(Model.globals.para[6], 1.5);
        EXPECT_DOUBLE_EQ(Model.globals.para[7], 1.15);
        EXPECT_EQ(Model.globals.rest, 7);
        EXPECT_EQ(Model.globals.rest_value, 8);
    }
}

TEST(NwTexts, NachweiseNeedsTheDefinitions) {
    TempDir t("nwtexts");
    Nw_Fresh(t, "");
    FILE* f = Nw_Stream(nachweise(5));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Read_Nachweise_2003(f), 0);
    std::string err = testing::internal::GetCapturedStderr();
    std::fclose(f);
    EXPECT_NE(err.find("Dateieröffungsfehler:"), std::string::npos) << err;
    EXPECT_NE(err.find("nachweis.def"), std::string::npos) << err;
    EXPECT_EQ(Model.n_verifications, 0);
}

TEST(NwTexts, BrokenNachweiseKeepsWhatWasRead) {
    TempDir t("nwtexts");
    Nw_Fresh(t);
    std::string text = nachweise(5);
    // The load collective's second element does not convert.
    text.replace(text.find(" -7 1 1.0 1.1"), 13, " x");
    FILE* f = Nw_Stream(text);
    Read_Nachweise_2003(f);
    std::fclose(f);
    ASSERT_EQ(Model.n_verifications, 1);
    EXPECT_EQ(Model.first->n_extr, 1);
    ASSERT_EQ(Model.first->n_lkom, 1);
    EXPECT_EQ(Model.first->lkom_first->n_elements, 1);
    EXPECT_EQ(Model.first->n_rules, 0);
    // Reading stopped: the global factors keep their defaults.
    EXPECT_EQ(Model.globals.snow, 0);
}

TEST(NwTexts, CountsInTheTextAllocateOnlyAsValuesArrive) {
    TempDir t("nwtexts");
    // A list, a row count and a rule's entries announcing far more than
    // the text holds: what is there is kept, nothing more.
    Nw_Fresh(t);
    std::string text = nachweise(5);
    text.replace(text.find(" 2 5 6 0 1 9\n"), 13, " 2000000000 5 6 x\n");
    FILE* f = Nw_Stream(text);
    Read_Nachweise_2003(f);
    std::fclose(f);
    ASSERT_EQ(Model.n_verifications, 1);
    EXPECT_EQ(Model.first->lists[0], nullptr);
    EXPECT_EQ(Model.first->n_extr, 0);
    Nw_Fresh(t);
    text = nachweise(5);
    text.replace(text.find("6 0 2 1 0 0"), 11, "6 0 2000000000 1 0 0");
    f = Nw_Stream(text);
    Read_Nachweise_2003(f);
    std::fclose(f);
    ASSERT_EQ(Model.n_verifications, 1);
    ASSERT_EQ(Model.first->n_rules, 1);
    // The two entries, then the counts line and the first row's numbers
    // read as entries until a value does not convert.
    EXPECT_EQ(Model.first->rule_first->n_entries, 4);
    Nw_Fresh(t);
    text = einwirk(7);
    text.replace(text.find(" 2 7 2 2 1 1"), 12, " 2 7 2 2000000000 1 1");
    f = Nw_Stream(text);
    Read_Einwirk_2003(f);
    std::fclose(f);
    ASSERT_EQ(Model.n_imperfections, 1);
    // The two rows, and the end mark with the next index as a third.
    EXPECT_EQ(Model.imperfections_first->n_rows, 3);
    // Version 0 reads nothing.
    Nw_Fresh(t);
    f = Nw_Stream("\nNACHWEISE-2003 2\n0\n 1 7 1 0 0 0 0 0 0 " NW_O "X" NW_C "\n");
    EXPECT_EQ(Read_Nachweise_2003(f), 1);
    std::fclose(f);
    EXPECT_EQ(Model.n_verifications, 0);
}

// The export groups of a file, read with the library's look-ups.
bool read_fixture(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    if (!Seek_Marker_Line(f, "#QXP_EINWNCHW", 0)) std::rewind(f);
    int ok = Read_Export_Groups(f);
    std::fclose(f);
    return ok == 1;
}

TEST(NwTexts, WritersNeedGroupsAndReportStreamErrors) {
    TempDir t("nwtexts");
    Nw_Fresh(t);
    FILE* f = std::tmpfile();
    EXPECT_EQ(Write_Einwirk_2003(f), 0);
    EXPECT_EQ(Write_Nachweise_2003(f), 0);
    std::fclose(f);
    ASSERT_TRUE(read_fixture(std::string(TROV_EXTR_FIXTURES) + "/beispiel-arten.qxp"));
    FILE* ro = std::fopen((t / "nachweis.def").c_str(), "r");
    EXPECT_EQ(Write_Einwirk_2003(ro), 0);
    std::fclose(ro);
    Free_Export_Groups();
    EXPECT_EQ(Export_Actions(), nullptr);
    f = std::tmpfile();
    EXPECT_EQ(Write_Einwirk_2003(f), 0);
    std::fclose(f);
}

TEST(NwTexts, RulesRoundTripWithAllThreeRowKinds) {
    TempDir t("nwtexts");
    Nw_Fresh(t);
    ASSERT_TRUE(read_fixture(std::string(TROV_EXTR_FIXTURES) + "/beispiel-arten.qxp"));
    FILE* f = std::tmpfile();
    ASSERT_EQ(Write_Einwirk_2003(f), 1);
    ASSERT_EQ(Write_Nachweise_2003(f), 1);
    std::rewind(f);
    ASSERT_EQ(Read_Einwirk_2003(f), 1);
    ASSERT_EQ(Read_Nachweise_2003(f), 1);
    std::fclose(f);
    // "Gebrauch" is of kind 0, which the definitions do not know.
    ASSERT_EQ(Model.n_verifications, 1);
    const LKOM_GEN_RULE* r = Model.first->rule_first;
    ASSERT_NE(r, nullptr);
    // The rule values by name: mode 1, limit state 2, combination 3, no
    // imperfection 0, several 1, leading 0, together 1, signs 1.
    EXPECT_EQ(r->mode, 1);
    EXPECT_EQ(r->limit_state, 2);
    EXPECT_EQ(r->combination, 3);
    EXPECT_EQ(r->allow_no_imperfection, 0);
    EXPECT_EQ(r->allow_several_imperfections, 1);
    EXPECT_EQ(r->leading_must_be_unfavourable, 0);
    EXPECT_EQ(r->all_variable_together, 1);
    EXPECT_EQ(r->imperfection_signs, 1);
    ASSERT_EQ(r->n_load_case_rows, 1);
    ASSERT_EQ(r->n_action_rows, 2);
    ASSERT_EQ(r->n_imperfection_rows, 1);
    // The payload stores the load-case row first.
    EXPECT_DOUBLE_EQ(r->load_case_rows[0].lead, 1.35);
    EXPECT_DOUBLE_EQ(r->action_rows[0].lead, 1.5);
    EXPECT_EQ(r->action_rows[1].number, 2);
    EXPECT_DOUBLE_EQ(r->imperfection_rows[0].unfavourable, 1.1);
    // Property values follow the buttons: button 1 gets int 1, button 2
    // int 2, the text button 0.
    EXPECT_EQ(Model.first->properties[0], 5);
    EXPECT_EQ(Model.first->properties[1], 6);
    EXPECT_EQ(Model.first->properties[2], 0);
    // The imperfection 50003 is -3 in the elements; the global factors came
    // from the group's payload.
    EXPECT_EQ(Model.first->extr_first->elements[1].number, -3);
    EXPECT_EQ(Model.globals.snow, 1);
    EXPECT_DOUBLE_EQ(Model.globals.para[6], 1.4);
    Free_Export_Groups();
}

TEST(NwTexts, ImperfectionNumbers) {
    TeilEinwirkung imp{};
    imp.name.number = 50007;
    imp.name.ID = 50002;
    TeilEinwirkung load_case{};
    load_case.name.number = 7;
    load_case.name.ID = 2;
    EXPECT_EQ(Next_Imperfection_ID(4), 50004);
    EXPECT_EQ(Imperfection_Number(&imp), 7);
    EXPECT_EQ(Imperfection_ID(&imp), 2);
    EXPECT_EQ(Is_Imperfection(&imp), 1);
    EXPECT_EQ(Imperfection_Number(&load_case), -1);
    EXPECT_EQ(Imperfection_ID(&load_case), -1);
    EXPECT_EQ(Is_Imperfection(&load_case), 0);
    EXPECT_EQ(Is_Imperfection(nullptr), 0);
}

} // namespace test_nwtexts
