// The payload kinds: the generation rule in its four versions, the global
// factors of the verification group, the verification data with and
// without extension, their round trips and the probe's view of them.
#include "nwpayload.h"
#include "stream_util.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The result is checked with EXPECT, so after a failed write the test goes on and compares
// whatever text the stream holds.
std::string write_rule(const TROV_LGRP* rule)
{
    WriteStream out;
    EXPECT_EQ(Write_TROV_LGRP_FCT_0(out, rule, &TROV_LGRP_FCT_0), 1);
    return out.text();
}

// A text the reader refuses gives null. Otherwise the caller owns the rule and has to release it
// with DESTROY_TROV_LGRP_FCT_0.
TROV_LGRP* read_rule(const std::string& text)
{
    ReadStream in(text);
    return static_cast<TROV_LGRP*>(TROV_LGRP_FCT_0_lies(in, nullptr, nullptr));
}

// Every factor-row count non-zero: load-case rows, then action rows, then
// imperfection rows, in both directions.
const std::string kRule = "4 0 1 1 2 3 1 0 1 1 -1\n"
                          "1 2 3 4\n"
                          "1 2 0 1 1\n"
                          "11 1 1.3500 1.5000 1.3500 1.0000\n"
                          "21 1 1.5000 0.7000 1.5000 0.0000\n"
                          "22 0 1.0000 1.0000 1.0000 1.0000\n"
                          "31 1 1.0000 1.0000 1.1000 0.9000\n";

TEST(GenerationRule, VersionsReadAndTheCurrentOneRoundTrips)
{
    TROV_LGRP* rule = read_rule(kRule);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(write_rule(rule), kRule);
    EXPECT_EQ(rule->n_load_case_rows, 1);
    EXPECT_EQ(rule->n_action_rows, 2);
    EXPECT_EQ(rule->n_imperfection_rows, 1);
    EXPECT_EQ(rule->rows[0].number, 11);
    EXPECT_EQ(rule->rows[1].number, 21);
    // All rows share one array, so the imperfection part starts at index 1 + 2 = 3, behind the
    // load-case and action rows.
    EXPECT_EQ(rule->rows[3].number, 31);
    EXPECT_EQ(rule->automatic, 0);
    EXPECT_EQ(rule->imperfection_signs, -1);
    EXPECT_EQ(rule->flags, 0);
    DESTROY_TROV_LGRP_FCT_0(rule);

    struct Case {
        std::string text;
        bool reads;
        int imperfection_rows, automatic, signs;
    };
    // Version 1 has no count line and leaves automatic at 1, version 2 has one of four numbers,
    // version 3 adds the imperfection rows as a fifth, and version 4 adds the signs at the end of
    // the first line. Version 5, a missing second entry and 2000000000 announced entries with none
    // following are refused, while an imperfection count of -2 reads as 0.
    std::vector<Case> cases = {
        {"1 0 0 -1 -1 -1 0 0 0 1\n", true, 0, 1, 0},
        {"2 0 0 -1 -1 -1 0 0 0 1\n0 0 0 1\n", true, 0, 0, 0},
        {"3 0 0 -1 -1 -1 0 0 0 1\n0 0 1 1 1\n7 1 1.0 1.0 1.0 1.0\n", true, 1, 1, 0},
        {"4 0 0 -1 -1 -1 0 0 0 1 1\n0 0 1 1 0\n", true, 0, 1, 1},
        {"5 0 0 -1 -1 -1 0 0 0 1 1\n0 0 1 1 0\n", false, 0, 0, 0},
        {"4 0 2 -1 -1 -1 0 0 0 1 1\n1 2 3 4\n", false, 0, 0, 0},
        {"4 0 0 -1 -1 -1 0 0 0 1 1\n-3 -4 1 1 -2\n", true, 0, 1, 1},
        {"4 0 2000000000 -1 -1 -1 0 0 0 1 1\n", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TROV_LGRP* r = read_rule(c.text);
        EXPECT_EQ(r != nullptr, c.reads) << c.text;
        // A refused text gives null, so there is nothing to check or release.
        if (!r) continue;
        EXPECT_EQ(r->n_imperfection_rows, c.imperfection_rows) << c.text;
        EXPECT_EQ(r->automatic, c.automatic) << c.text;
        EXPECT_EQ(r->imperfection_signs, c.signs) << c.text;
        // Written in the current version, read again the same.
        std::string once = write_rule(r);
        EXPECT_EQ(once.rfind("4 ", 0), 0u);
        TROV_LGRP* again = read_rule(once);
        ASSERT_NE(again, nullptr);
        // Comparing the two texts also covers the written fields that the table has no column for.
        EXPECT_EQ(write_rule(again), once);
        DESTROY_TROV_LGRP_FCT_0(again);
        DESTROY_TROV_LGRP_FCT_0(r);
    }
}

TEST(GenerationRule, MadeResizedAndCounted)
{
    TROV_LGRP* rule = CREATE_TROV_LGRP_FCT_0(1, 2, 1, 1);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->version, 4);
    EXPECT_EQ(rule->mode, -1);
    EXPECT_EQ(rule->all_variable_together, 1);
    EXPECT_EQ(rule->automatic, 1);
    // The rule was made with two load-case rows, one action row and one imperfection row, so they
    // are numbered 10 and 11, 12, and 13. Resizing to one, two and -5 keeps 10, moves 12 up to
    // index 1, adds an action row with number 0 and drops 11 and 13, because a negative count is
    // taken as 0.
    for (int i = 0; i < 4; ++i) rule->rows[i].number = 10 + i;
    // Each part keeps its leading rows.
    ASSERT_EQ(RESIZE_TROV_LGRP_FCT_0(rule, 3, 1, 2, -5), 1);
    EXPECT_EQ(rule->n_entries, 3);
    EXPECT_EQ(rule->n_imperfection_rows, 0);
    EXPECT_EQ(rule->rows[0].number, 10);
    EXPECT_EQ(rule->rows[1].number, 12);
    EXPECT_EQ(rule->rows[2].number, 0);
    // Count and get generate first: a group outside any export file's
    // verifications cannot, and answers nothing.
    LastkollektivGruppe g{};
    g.table = &TROV_LGRP_FCT_0;
    g.payload = rule;
    EXPECT_EQ(Count_LastkollektivGruppe_Lastkollektive(&g), 0);
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(&g, 0), nullptr);
    // Bit 0 marks the list as generated. A failed attempt has to leave it clear, or later calls
    // would answer from a list that was never built.
    EXPECT_EQ(rule->flags & 1, 0);
    // Once generated they answer from the generated list.
    rule->generated = CREATE_CALC_LGRP_FCT_0(0);
    // With the bit set, count and get no longer try to generate, so the group still needs no
    // owner.
    rule->flags |= 1;
    // The test releases neither this collective nor the list itself; destroying the rule at the
    // end is its only release call.
    Lastkollektiv* lc = Create_Lastkollektiv(2, 1, 1, "L");
    Append_to_PtrArray(&rule->generated->collectives, lc);
    EXPECT_EQ(Count_LastkollektivGruppe_Lastkollektive(&g), 1);
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(&g, 0), lc);
    EXPECT_EQ(TROV_LGRP_FCT_0.type_query(), 0x10000001u);
    // A payload of another id: no text, nothing counted.
    rule->id = 0;
    WriteStream out;
    EXPECT_EQ(Write_TROV_LGRP_FCT_0(out, rule, &TROV_LGRP_FCT_0), 0);
    EXPECT_EQ(Count_LastkollektivGruppe_Lastkollektive(&g), 0);
    // The writer and the count refused the payload with id 0, so it gets a valid id again before
    // destroy receives it.
    rule->id = 100;
    TROV_LGRP_FCT_0_destroy(rule, &TROV_LGRP_FCT_0);
}

// A null record is allowed and writes the default factors.
std::string write_group(const TROV_NACHWEIS_GRUPPE_RECORD* r)
{
    WriteStream out;
    EXPECT_EQ(Write_TROV_NACHWEIS_GRUPPE(out, r), 1);
    return out.text();
}

TEST(GroupFactors, VersionsDefaultsAndOrder)
{
    std::string defaults = write_group(nullptr);
    EXPECT_EQ(defaults, " 2 0 4 1 1.500 1.150 1.300 1.000 1.500 1.150 1.500 1.15 0 1 1 1 1.300 1.300 1.000 0.600 "
                        "0.600 0.700 0.800 0.900 1.100\n 1 300.000 150.000 200.000 100.000 200.000 100.000\n");
    // Version 1: the "Para" values only; para 7 and 8 stand fifth and sixth.
    ReadStream v1(" 1 3 5 2 1.1 1.2 1.3 1.4 1.7 1.8 1.5 1.6 9 9 9");
    auto* r = static_cast<TROV_NACHWEIS_GRUPPE_RECORD*>(TROV_NACHWEIS_GRUPPE_lies(v1, nullptr, nullptr));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->snow, 3);
    EXPECT_EQ(r->para_int[0], 5);
    EXPECT_EQ(r->para[4], 1.5);
    // The text gives its factors in the order 1.1 1.2 1.3 1.4 1.7 1.8 1.5 1.6, so the fifth number
    // lands in para[6] and the seventh in para[4]. Reading them straight through would swap the
    // two pairs.
    EXPECT_EQ(r->para[6], 1.7);
    EXPECT_EQ(r->para[7], 1.8);
    // Version 1 carries no holz or more values. The three 9s at the end of the text must not be
    // taken for them, and both parts come from the defaults.
    EXPECT_EQ(std::memcmp(r->holz, TROV_NACHWEIS_GRUPPE_DEFAULT.holz, sizeof r->holz), 0);
    EXPECT_EQ(r->more_int, 1);
    EXPECT_EQ(r->more[0], 300.0);
    std::string written = write_group(r);
    TROV_NACHWEIS_GRUPPE_destroy(r, &TROV_NACHWEIS_GRUPPE);
    ReadStream v2(written);
    r = static_cast<TROV_NACHWEIS_GRUPPE_RECORD*>(TROV_NACHWEIS_GRUPPE_lies(v2, nullptr, nullptr));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(write_group(r), written);
    TROV_NACHWEIS_GRUPPE_destroy(r, &TROV_NACHWEIS_GRUPPE);
    // The first text has a version above 2, and the last is empty. The second is version 2 and
    // ends after its eight factors and two further numbers, which fails: only version 1 fills the
    // rest from the defaults.
    for (const char* bad : {" 3 0 4 1 1 1 1 1 1 1 1 1", " 2 0 4 1 1 1 1 1 1 1 1 1 0 1", ""}) {
        ReadStream in(bad);
        EXPECT_EQ(TROV_NACHWEIS_GRUPPE_lies(in, nullptr, nullptr), nullptr) << bad;
    }
}

std::string write_data(const Nachweis_Data* d)
{
    WriteStream out;
    EXPECT_EQ(Write_Nachweis_Data(out, d), 1);
    return out.text();
}

TEST(VerificationData, WithAndWithoutExtensionAndPayload)
{
    EXPECT_EQ(write_data(nullptr), "0\n0\n0 0\n0 0\n");
    Nachweis_Data* d = Create_Nachweis_Data(3, 10, 10, nullptr);
    ASSERT_NE(d, nullptr);
    // The extra ints begin directly behind the ten kept ones, so storing an eleventh value of the
    // text would overwrite them.
    EXPECT_EQ(d->extra, d->ints + 10);
    // Surplus values are read and dropped; rows keep 12 and 2 ints.
    std::string text = "12 1 2 3 4 5 6 7 8 9 10 11 12\n2 0.5 -1.25\n1 13\n4 0 1 1 1 1 1 1 1 1 1 1 99\n2 3\n5 1 77\n6 0 78\n";
    ReadStream in(text);
    EXPECT_EQ(Read_Nachweis_Data(in, d), 1);
    EXPECT_EQ(d->ints[9], 10);
    EXPECT_EQ(d->doubles[1], -1.25);
    EXPECT_EQ(Get_Settings_Row(d->extension, 0)[0], 4);
    EXPECT_EQ(Get_Settings_Row(d->extension, 0)[11], 1);
    EXPECT_EQ(Get_Settings_Row(d->extension, 1)[0], -1); // the default row
    EXPECT_EQ(Get_Element_Rows(d->extension, 0)[0][0], 5);
    EXPECT_EQ(Get_Element_Rows(d->extension, 0)[1][1], 0);
    // Rewriting normalises the sizes: twelve ints become ten, two doubles are filled up with zeros
    // to ten, and the rows shrink from 13 to 12 and from 3 to 2 ints.
    std::string current = "10 1 2 3 4 5 6 7 8 9 10\n10 0.5 -1.25 0 0 0 0 0 0 0 0\n1 12\n4 0 1 1 1 1 1 1 1 1 1 1\n2 2\n5 1\n6 0\n";
    EXPECT_EQ(write_data(d), current);
    ReadStream again(current);
    EXPECT_EQ(Read_Nachweis_Data(again, d), 1);
    EXPECT_EQ(write_data(d), current);
    // A text that ends early keeps what was read.
    ReadStream cut("2 7 8\n1");
    // The text announces one double and ends before it. The read reports failure, but the ints 7
    // and 8 were already stored in the record.
    EXPECT_EQ(Read_Nachweis_Data(cut, d), 0);
    EXPECT_EQ(d->ints[0], 7);
    // Without extension.
    Destroy_Trov_Nachweis_Data(d->extension);
    // The pointer has to be cleared, because both the writer and Destroy_Nachweis_Data still use
    // the record afterwards.
    d->extension = nullptr;
    // The last eight characters are the two lines for settings and element rows. Without an
    // extension even the row widths are written as 0.
    EXPECT_EQ(write_data(d).substr(write_data(d).size() - 8), "0 0\n0 0\n");
    Destroy_Nachweis_Data(d);

    // Rows grow and shrink with their defaults; element rows out of range.
    Trov_Nachweis_Data* ext = Create_Trov_Nachweis_Data();
    ASSERT_EQ(Resize_Trov_Nachweis_Data(ext, 3), 1);
    ASSERT_EQ(Resize_Trov_Nachweis_Data_LkSup(ext, 1), 1);
    EXPECT_EQ(ext->settings[2][0], -1);
    EXPECT_EQ(ext->settings[2][10], 0);
    EXPECT_EQ(ext->elements[0][1], 1);
    EXPECT_EQ(Get_Element_Rows(ext, 0), nullptr); // a new row points nowhere
    // The second int of a settings row is the index of its first element row. With one element
    // row, 0 is valid and 5 is out of range.
    ext->settings[0][1] = 0;
    ext->settings[1][1] = 5;
    EXPECT_EQ(Get_Element_Rows(ext, 0), ext->elements);
    EXPECT_EQ(Get_Element_Rows(ext, 1), nullptr);
    // Row 7 of three has no settings. Get_Settings_Row answers with a default row in such a case,
    // but here the result is null.
    EXPECT_EQ(Get_Element_Rows(ext, 7), nullptr);
    Destroy_Trov_Nachweis_Data(ext);
}

} // namespace
