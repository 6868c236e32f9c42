// Display flags of the material chapters: the built-in tables by
// application number (with and without "all rules") and the rule-string
// path of a program that lists rule strings.
#include "annex_sheets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace test_display_flags {

// Makes `number` the current application; rules: per-chapter rule strings
// (null: the program lists none, so the built-in tables decide).
class DisplayFlags : public ::testing::Test {
  protected:
    // The tests write the application globals directly, so each one starts from a reset.
    void SetUp() override { Reset_Applications(); }
    // The rule pointers lead into rule_text, a member of this fixture that ends with the test,
    // while the table itself is global. They are cleared first, so neither Reset_Applications nor
    // a later test meets a dangling pointer.
    void TearDown() override {
        for (char*& r : Application_Table[0].rules) r = nullptr;
        Application_Table[0].name = nullptr;
        Application_Table[0].service = nullptr;
        Application_Count = 0;
        Reset_Applications();
    }
    // Registers one application in entry 0 and selects it by setting the globals, with no
    // definition file involved. A rule string goes to the one chapter given; the other chapters
    // keep null.
    void application(int number, int all_rules, const char* rule2 = nullptr, int chapter = 2) {
        APPLICATION_ENTRY& e = Application_Table[0];
        e = APPLICATION_ENTRY{};
        e.number = number;
        e.chapter_mask = ALL_NAD_CHAPTERS;
        if (rule2) {
            // The entry stores a plain char pointer, so the text needs a writable buffer that
            // outlives this call. The buffer takes 63 characters, and the longest string used
            // below has 33.
            std::snprintf(rule_text, sizeof rule_text, "%s", rule2);
            e.rules[chapter] = rule_text;
            e.per_rule = 1;
        }
        Application_Count = 1;
        Current_Application_Index = 0;
        Current_Application_Number = number;
        Application_Filter_On = 1;
        All_Rules_Flag = all_rules;
    }
    char rule_text[64] = {};
};

// Turns a flag array into the set of its nonzero positions, so that a failed comparison prints the
// positions themselves. With a count of 0 the array is not touched.
std::set<int> set_positions(const int* flags, int count) {
    std::set<int> s;
    for (int i = 0; i < count; ++i)
        if (flags[i]) s.insert(i);
    return s;
}

// The complement of `out` within 0 to count - 1: all_but(9, {7}) is 0 to 6 and 8.
std::set<int> all_but(int count, std::set<int> out) {
    std::set<int> s;
    for (int i = 0; i < count; ++i)
        if (!out.count(i)) s.insert(i);
    return s;
}

struct FlagCase {
    int chapter;
    int number;
    int all_rules;
    std::set<int> want;
};

TEST_F(DisplayFlags, BuiltInTablesByApplicationNumber) {
    // What application 7 gets in chapter 2, and part of the other rows built by `with`. The rows
    // of 114 and 115 are written out in full because they lack position 30.
    const std::set<int> base = {0, 2, 30};
    auto with = [&](std::set<int> s) {
        s.insert(base.begin(), base.end());
        return s;
    };
    // What application 7 gets differs by chapter: the base set in 2, nothing in 3, all nine
    // positions in 5. "All rules" fills chapters 2, 3 and 5, but 114 and 115 still miss position
    // 30.
    const FlagCase cases[] = {
        {2, 58, 0, with({3, 4, 6, 10, 14, 18, 21, 24})},
        {2, 56, 0, with({1, 3, 4, 10, 14, 18, 24, 26})},
        {2, 50, 0, with({1, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 24, 25, 26, 27, 28, 29, 31})},
        {2, 54, 0, with({1, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 24, 25, 26, 27, 28, 29, 31})},
        {2, 32, 0, with({1, 3, 4, 6, 7, 10, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 27, 29})},
        {2, 94, 0, with({1, 3, 4, 8, 18, 25, 26})},
        {2, 33, 0, with({1, 3, 4, 10, 11, 12, 14, 17, 18, 24, 25, 27, 28})},
        {2, 84, 0, with({1, 3, 4, 10, 11, 12, 14, 17, 18, 24, 25, 27, 28})},
        {2, 220, 0, with({1, 3, 4, 9, 10, 14, 17, 18, 21, 24, 25})},
        {2, 121, 0, with({1, 3, 4, 10, 14, 17, 18, 21, 24})},
        {2, 242, 0, with({1, 3, 4, 10, 11, 12, 14, 17, 18, 21, 24, 25})},
        {2, 103, 0, with({1, 3, 4, 10, 14, 17, 18, 21, 24, 25, 26})},
        {2, 104, 0, with({1, 3, 4, 10, 11, 12, 14, 17, 18, 21, 24})},
        {2, 105, 0, with({1, 3, 4, 10, 11, 12, 14, 17, 18, 21, 24, 25, 26})},
        {2, 114, 0, {0, 1, 2, 3, 10, 11, 17, 18, 21, 24, 31}},
        {2, 115, 0, {0, 1, 2, 3, 10, 11, 17, 18, 21, 24, 25, 26, 31}},
        {2, 7, 0, base},
        {2, 7, 1, all_but(33, {})},
        {2, 58, 1, all_but(33, {})},
        {2, 114, 1, all_but(33, {30})},
        {2, 115, 1, all_but(33, {30})},
        {3, 150, 0, {0, 1, 2, 3}},
        {3, 151, 0, {0, 1, 4, 5}},
        {3, 152, 0, {0, 1, 2}},
        {3, 153, 0, {0, 1, 2}},
        {3, 154, 0, {0, 1, 2, 6}},
        {3, 242, 0, {0, 4}},
        {3, 34, 0, {0, 4}},
        {3, 7, 0, {}},
        {3, 150, 1, all_but(10, {})},
        {5, 242, 1, all_but(9, {})},
        {5, 242, 0, all_but(9, {7})},
        {5, 220, 0, all_but(9, {7, 8})},
        {5, 73, 0, {7}},
        {5, 74, 0, {7}},
        {5, 75, 0, {7}},
        {5, 76, 0, {7}},
        {5, 76, 1, all_but(9, {})},
        {5, 7, 0, all_but(9, {})},
        {6, 100, 0, {0, 1}},
        {6, 94, 0, {0, 1}},
        {6, 7, 0, {0}},
        // Masonry and aluminium ignore "all rules".
        {6, 7, 1, {0}},
        {9, 7, 0, {0, 1, 2}},
        {9, 7, 1, {0, 1, 2}},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE("EC" + std::to_string(c.chapter) + " application " +
                     std::to_string(c.number) + " all " + std::to_string(c.all_rules));
        application(c.number, c.all_rules);
        int count = 0;
        // A null result must stop the test here, since set_positions would read through it.
        const int* flags = Compute_Display_Flags(c.chapter, &count);
        ASSERT_NE(flags, nullptr);
        EXPECT_EQ(set_positions(flags, count), c.want);
    }
}

// A string is read by position: any character but '0' sets its flag, as the '2' in "1021" and the
// 'x' in "1x" show, and positions past its end stay off. In chapter 2, "1010" sets 0 and 2, and 30
// is added because neither 30 nor 31 is set.
TEST_F(DisplayFlags, RuleStringsDecidePositionByPosition) {
    struct Case {
        int chapter;
        const char* rules;
        std::set<int> want;
    } cases[] = {
        // Neither building nor bridge part: the building part comes back.
        {2, "1010", {0, 2, 30}},
        {2, "00000000000000000000000000000001", {31}},
        {2, "000000000000000000000000000000100", {30}},
        {2, "111111111111111111111111111111111", all_but(33, {})},
        {3, "1021", {0, 2, 3}},
        {5, "0000000", {}},
        {5, "1x", {0, 1}},
        {6, "00", {}},
        {6, "1", {0}},
        {9, "101", {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("EC" + std::to_string(c.chapter) + " " + c.rules);
        // "All rules" is on in each case, yet "00" must still give an empty set: a listed rule
        // string goes before that switch.
        application(58, 1, c.rules, c.chapter);
        int count = 0;
        const int* flags = Compute_Display_Flags(c.chapter, &count);
        EXPECT_EQ(set_positions(flags, count), c.want);
    }
}

TEST_F(DisplayFlags, WithoutFilterEveryPositionIsShown) {
    Reset_Applications();
    Application_Filter_On = 0;
    for (int chapter : {2, 3, 5, 6, 9}) {
        int count = 0;
        const int* flags = Compute_Display_Flags(chapter, &count);
        EXPECT_EQ(set_positions(flags, count), all_but(count, {})) << chapter;
    }
    // Starts at 1 so that the 0 expected below has to come from the call. Chapter 4 has no display
    // flags and answers with null.
    int count = 1;
    EXPECT_EQ(Compute_Display_Flags(4, &count), nullptr);
    EXPECT_EQ(count, 0);
}

} // namespace test_display_flags
