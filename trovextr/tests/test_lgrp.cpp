// The load-group text of the plain load-collective group kind: round trips,
// flag words, imperfection targets, and the messages of broken texts.
#include "nachweis.h"
#include "qvenumber.h"
#include "actions_text.h"
#include "stream_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads load-group texts into a plain group, writes them out again and compares both the text and
// the records. The fixture holds one action group, parsed from kActions, and one group whose
// payload each read replaces, so a test can read several texts in turn. Further tests look at
// flags, targets, IDs and parameter blocks, match the message on stderr for each broken text, and
// check that the plain kind leaves a payload with a foreign id alone except for its block.
struct Fixture {
    EinwirkungsGruppe* actions;
    LastkollektivGruppe group{};
    Fixture() {
        ReadStream in(kActions);
        actions = Lies_EinwirkungsGruppe(in);
        // The values show up in the expectations: messages name group 6, and the collectives' IDs
        // count from 600.
        group.name.number = 6;
        group.name.ID = 600;
        group.table = &CALC_LGRP_FCT_0;
    }
    ~Fixture() {
        // The payload goes before the actions because its elements point into their records.
        DESTROY_CALC_LGRP_FCT_0(static_cast<CALC_LGRP*>(group.payload));
        Destroy_EinwirkungsGruppe(actions);
    }
    bool read(const std::string& text) {
        // The old payload is freed first, and a failed read stores null, so no stale pointer
        // reaches the destructor.
        DESTROY_CALC_LGRP_FCT_0(static_cast<CALC_LGRP*>(group.payload));
        ReadStream in(text);
        group.payload = Read_CALC_LGRP(in, &group, actions);
        return group.payload != nullptr;
    }
    std::string write() {
        WriteStream out;
        EXPECT_EQ(Write_LastkollektivGruppe(out, &group), 1);
        return out.text();
    }
};

// A collective's line holds number, flag word, element count and name; an element's line holds
// target number, coefficient and factor. Flag bit 0 makes the targets actions instead of load
// cases, and a negative number means an imperfection.
const std::string kText = "3 /\n"
                          "1 0 2 'Volllast' /\n"
                          "1 1.000000 1.350000 /\n"
                          "-3 0.500000 1.000000 /\n"
                          "2 1 1 'Einwirkungen' /\n"
                          "2 0.700000 1.500000 /\n"
                          "3 768 0 'Leer' /\n";

TEST(LoadGroupText, RoundTripsByteForByte)
{
    Fixture f;
    ASSERT_TRUE(f.read(kText));
    std::string once = f.write();
    EXPECT_EQ(once, kText);
    // Reading the written text again shows that the output is valid input and stays the same on a
    // second pass.
    ASSERT_TRUE(f.read(once));
    EXPECT_EQ(f.write(), kText);
}

TEST(LoadGroupText, FlagWordsTargetsAndNames)
{
    Fixture f;
    ASSERT_TRUE(f.read(kText));
    ASSERT_EQ(Count_LastkollektivGruppe_Lastkollektive(&f.group), 3);
    Lastkollektiv* full = Get_LastkollektivGruppe_Lastkollektiv(&f.group, 0);
    EXPECT_EQ(full->name.type, 2u);
    // The first collective takes the group's own ID and the next one 601.
    EXPECT_EQ(full->name.ID, 600);
    EXPECT_EQ(full->group, &f.group);
    LastkollektivElement* imp = Get_Lastkollektiv_Element(full, 1);
    // The -3 of the text is found as the partial action numbered 50003 in kActions.
    EXPECT_EQ(static_cast<TeilEinwirkung*>(imp->target)->name.number, 50003);
    // The first value is the combination coefficient, the second the factor.
    EXPECT_EQ(imp->coefficient, 0.5);
    EXPECT_EQ(imp->factor, 1.0);
    Lastkollektiv* actions = Get_LastkollektivGruppe_Lastkollektiv(&f.group, 1);
    EXPECT_EQ(actions->name.type, 1u);
    EXPECT_EQ(actions->name.ID, 601);
    EXPECT_EQ(Get_Lastkollektiv_Element(actions, 0)->target, Find_Einwirkung_by_Number(f.actions, 2));
    // 768 is 256 + 512: bit 0 is clear, which gives type 2, and the two higher bits come back as
    // 0x100000 and 0x200000.
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(&f.group, 2)->name.type, 2u | 0x100000u | 0x200000u);

    // "0 /" is an empty group; names lose trailing blanks and keep 99
    // characters; an option word with bit 0 brings a parameter block and a
    // further line.
    ASSERT_TRUE(f.read("0 /\n"));
    EXPECT_EQ(Count_LastkollektivGruppe_Lastkollektive(&f.group), 0);
    EXPECT_EQ(f.write(), "0 /\n");
    std::string long_name(300, 'n');
    // The 1 after the second name is the option word. The block follows with its counts, the
    // integers 4 and 5, the value 2.5 and the further line, and only then comes the collective's
    // single element.
    ASSERT_TRUE(f.read("2 /\n5 0 0 'Name   ' /\n6 0 1 '" + long_name + "' 1 /\n2 1 0\n 4 5\n 2.5\nweitere Zeile\n1 1.0 1.0 /\n"));
    EXPECT_STREQ(Get_LastkollektivGruppe_Lastkollektiv(&f.group, 0)->name.name, "Name");
    Lastkollektiv* with_block = Get_LastkollektivGruppe_Lastkollektiv(&f.group, 1);
    EXPECT_EQ(std::string(with_block->name.name), long_name.substr(0, 99));
    EXPECT_EQ(with_block->option, 1);
    EXPECT_EQ(with_block->param.ints[1], 5);
    // The count is 10 although the text supplies only two integers.
    EXPECT_EQ(with_block->param.n_int, 10);
    EXPECT_EQ(Count_Lastkollektiv_Elemente(with_block), 1);

    // IDs count on from the group's and wrap at the end of the 32-bit range.
    f.group.name.ID = 2147483647;
    ASSERT_TRUE(f.read("2 /\n1 0 0 'A' /\n2 0 0 'B' /\n"));
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(&f.group, 0)->name.ID, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int constant.
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(&f.group, 1)->name.ID, -2147483647 - 1);

    // A group without a table writes an empty text.
    LastkollektivGruppe bare{};
    WriteStream out;
    EXPECT_EQ(Write_LastkollektivGruppe(out, &bare), 1);
    EXPECT_EQ(out.text(), "0 /\n");
}

TEST(LoadGroupText, BrokenTextsGiveTheirMessage)
{
    struct Case {
        std::string text;
        const char* message;
    };
    // A failure in a collective's own line names its position, such as "2. Lastkollektiv" when two
    // are announced and one follows. A failure in an element line names the collective's number,
    // here 4. For a missing target, flag bit 0 and the sign decide between Einwirkung, Lastfall
    // and Imperfektion. The last case has no positive counterpart in 32 bits, yet must appear
    // unchanged in the message.
    std::vector<Case> cases = {
        {"x /\n", "Lesefehler: Lastkollektivgruppe 6: 1. Lastkollektiv."},
        {"2 /\n1 0 0 'A' /\n", "Lesefehler: Lastkollektivgruppe 6: 2. Lastkollektiv."},
        {"1 /\n1 0 0 A /\n", "Lesefehler: Lastkollektivgruppe 6: 1. Lastkollektiv."},
        {"1 /\n1 0 0 'ohne Ende /\n", "Lesefehler: Lastkollektivgruppe 6: 1. Lastkollektiv."},
        {"1 /\n4 0 1 'A' /\nx /\n", "Lesefehler: Lastkollektivgruppe 6: Lastkollektiv 4."},
        {"1 /\n4 0 2 'A' /\n1 1.0 1.0 /\n", "Lesefehler: Lastkollektivgruppe 6: Lastkollektiv 4."},
        {"1 /\n4 1 1 'A' /\n9 1.0 1.0 /\n",
         "Fehler: Lastkollektivgruppe 6: Lastkollektiv 4: Einwirkung 9 existiert nicht."},
        {"1 /\n4 0 1 'A' /\n9 1.0 1.0 /\n", "Fehler: Nachweis 6: Lastkollektiv 4: Lastfall 9 existiert nicht."},
        {"1 /\n4 0 1 'A' /\n-9 1.0 1.0 /\n", "Fehler: Nachweis 6: Lastkollektiv 4: Imperfektion -9 existiert nicht."},
        {"1 /\n4 0 1 'A' /\n-2147483648 1.0 1.0 /\n",
         "Fehler: Nachweis 6: Lastkollektiv 4: Imperfektion -2147483648 existiert nicht."},
    };
    int old_mode = SetPrintMessageMode(1);
    for (const Case& c : cases) {
        // A new fixture for each case, so the null payload checked below cannot come from an
        // earlier text.
        Fixture f;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(f.read(c.text)) << c.text;
        std::string err = testing::internal::GetCapturedStderr();
        // The newline is part of the search, so a message with further text behind it would not
        // match.
        EXPECT_NE(err.find(std::string(c.message) + "\n"), std::string::npos) << c.text << err;
        EXPECT_EQ(f.group.payload, nullptr);
    }
    // A parameter block that does not read fails without a message.
    Fixture f;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.read("1 /\n4 0 0 'A' 1 /\nx\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    SetPrintMessageMode(old_mode);
}

TEST(LoadGroupText, ForeignPayloadFreesOnlyItsBlock)
{
    // A payload of another family handed to the plain kind's destroy: only
    // the block goes (the sanitizer build would report a bad free).
    auto* foreign = static_cast<CALC_LGRP*>(Alloc_With_Source("test", __LINE__, __func__, sizeof(CALC_LGRP)));
    foreign->id = 100;
    // A null pointer beside a 5: a destroy that walked this array instead of freeing just the
    // block would go wrong here.
    foreign->collectives = PtrArray{nullptr, 5, 0};
    CALC_LGRP_FCT_0_destroy(foreign, &CALC_LGRP_FCT_0);
    // Count and get answer nothing for it.
    CALC_LGRP* other = CREATE_CALC_LGRP_FCT_0(0);
    // Turns a regular plain payload into one whose id no longer matches its table, which count and
    // get must treat as empty.
    other->id = 100;
    LastkollektivGruppe g{};
    g.table = &CALC_LGRP_FCT_0;
    g.payload = other;
    EXPECT_EQ(Count_LastkollektivGruppe_Lastkollektive(&g), 0);
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(&g, 0), nullptr);
    // The id returns to 0 before the payload is freed as a plain one.
    other->id = 0;
    DESTROY_CALC_LGRP_FCT_0(other);
    EXPECT_EQ(CALC_LGRP_FCT_0.type_query(), 0u);
}

} // namespace
