// The command line of the forces selection: what starts, what ends at
// once, and the options taken from argument 3.
#include "kraftwahl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    int ok;
    KW_COMMAND_LINE line;
    std::string why;
};

Parsed parse(std::vector<std::string> args) {
    std::vector<const char*> argv = {"Kraftwahl"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    Parsed p;
    p.ok =
        Parse_Kraftwahl_Command_Line(static_cast<int>(argv.size()), argv.data(), &p.line, &p.why);
    return p;
}

TEST(KraftwahlCommandLine, UnusableLinesEndWithoutResult) {
    // Four arguments, a word where a number belongs, a count that is no number.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"B.QXP", "3", "63", "0"},
                                               {"B.QXP", "viele", "63", "0", "255"},
                                               {"B.QXP", "3", "63", "x", "255"},
                                               {"B.QXP", "3", "63", "0", "255", "zwei", "a"}}) {
        Parsed p = parse(args);
        EXPECT_EQ(p.ok, 0) << args.size() << " " << args[1];
        EXPECT_TRUE(p.why.empty());
    }
}

TEST(KraftwahlCommandLine, MaskOptionsAndKinds) {
    struct Case {
        std::vector<std::string> args;
        int maximum, mask, kind, material, no_load_cases, no_summaries, dedup, interactive;
    };
    const Case cases[] = {
        {{"B.QXP", "3", "63", "1", "6"}, 3, 63, 1, 6, 0, 0, 0, 0},
        // Hexadecimal reads as its leading 0: mask 0.
        {{"B.QXP", "-1", "0x103F", "0", "255"}, -1, 0, 0, 255, 0, 0, 0, 0},
        // 0x103F: mask 63, load-case results not selectable.
        {{"B.QXP", "1", "4159", "2", "255"}, 1, 63, 2, 255, 1, 0, 0, 0},
        // Every option bit; only the low byte stays as mask.
        {{"B.QXP", "0", "61445", "0", "2"}, 0, 5, 0, 2, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        ASSERT_EQ(p.ok, 1) << c.args[2];
        EXPECT_STREQ(p.line.export_path, "B.QXP");
        EXPECT_EQ(p.line.maximum, c.maximum) << c.args[2];
        EXPECT_EQ(p.line.mask, c.mask) << c.args[2];
        EXPECT_EQ(p.line.object_kind, c.kind) << c.args[2];
        EXPECT_EQ(p.line.material_mask, c.material) << c.args[2];
        EXPECT_EQ(p.line.no_load_cases, c.no_load_cases) << c.args[2];
        EXPECT_EQ(p.line.no_summaries, c.no_summaries) << c.args[2];
        EXPECT_EQ(p.line.remove_duplicates, c.dedup) << c.args[2];
        EXPECT_EQ(p.line.interactive, c.interactive) << c.args[2];
        EXPECT_EQ(p.line.named_count, 0);
        Free_Kraftwahl_Command_Line(&p.line);
    }
}

TEST(KraftwahlCommandLine, NamedCuts) {
    // Count 3 with two names: the third is "leer"; mask and kind are forced,
    // options and material mask stay.
    Parsed p = parse({"B.QXP", "2", "8193", "2", "4", "3", "links", "rechts"});
    ASSERT_EQ(p.ok, 1);
    EXPECT_EQ(p.line.named_count, 3);
    EXPECT_STREQ(p.line.names[0], "links");
    EXPECT_STREQ(p.line.names[1], "rechts");
    EXPECT_STREQ(p.line.names[2], "leer");
    EXPECT_EQ(p.line.mask, 63);
    EXPECT_EQ(p.line.object_kind, 0);
    EXPECT_EQ(p.line.material_mask, 4);
    EXPECT_EQ(p.line.remove_duplicates, 1);
    Free_Kraftwahl_Command_Line(&p.line);

    // Count 0 is the normal mode, whatever follows.
    Parsed zero = parse({"B.QXP", "2", "1", "1", "4", "0", "links"});
    ASSERT_EQ(zero.ok, 1);
    EXPECT_EQ(zero.line.named_count, 0);
    EXPECT_EQ(zero.line.mask, 1);
    EXPECT_EQ(zero.line.object_kind, 1);

    // Ten names fit; eleven would overrun the table and are refused with a word.
    std::vector<std::string> ten = {"B.QXP", "2", "0", "0", "4", "10"};
    for (int i = 0; i < 10; ++i)
        ten.push_back("n" + std::to_string(i));
    Parsed fits = parse(ten);
    ASSERT_EQ(fits.ok, 1);
    EXPECT_STREQ(fits.line.names[9], "n9");
    Free_Kraftwahl_Command_Line(&fits.line);
    ten[5] = "11";
    Parsed over = parse(ten);
    EXPECT_EQ(over.ok, 0);
    EXPECT_NE(over.why.find("11 benannte Schnitte"), std::string::npos) << over.why;
}

} // namespace
