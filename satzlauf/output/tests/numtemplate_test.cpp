// Number templates of translation keys.
#include "kvloutput/textrun.h"
#include "text_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {


// Checks how numbers in a text are replaced by ### to form a template, and how such a placeholder
// is found again in a translation. Find_Numbers fills arrays of start and end positions, and
// Make_Number_Template uses them with the count it returned; tmpl runs both in that order.
// Write_Number_Template takes the text alone and writes the result to a stream.
std::string tmpl(const std::string& text) {
    int s[100], e[100];
    int n = Find_Numbers(text.c_str(), s, e, 100);
    char buf[500];
    EXPECT_EQ(Make_Number_Template(text.c_str(), s, e, n, buf, sizeof buf), n);
    return buf;
}

TEST(NumberTemplates, Templates) {
    // Blanks before a number shrink to one, and a sign or exponent belongs to the number. Digits
    // directly after a letter, as in M12, stay.
    struct Case {
        std::string text, want;
    } cases[] = {
        {"Moment     12.50 kNm", "Moment ### kNm"},
        {"Position M12 Stahl", "Position M12 Stahl"},
        {"Feld 3, 4 und -5", "Feld ###, ### und ###"},
        {"l=6,50m", "l=###,###m"}, // a decimal comma parts two numbers
        {"1.5E+03 Pa", "### Pa"},
        {E("10~/3~) mm"), E("###~/3~) mm")},
        {E("x~\\2~) = 7"), E("x~\\2~) = ###")},
        {E("~N5 Lasten"), E("~N### Lasten")},
        {"a/4 (2)", "a/### (###)"},
        {"ohne Zahl", "ohne Zahl"},
        {"12  13", "### ###"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(tmpl(c.text), c.want) << c.text;
}

// A null text counts as having no words, whereas an equals sign counts as one.
TEST(NumberTemplates, TextsWithoutWords) {
    EXPECT_EQ(Text_Has_No_Words(""), 1);
    EXPECT_EQ(Text_Has_No_Words(nullptr), 1);
    EXPECT_EQ(Text_Has_No_Words("  12,5 (3) - 4/5 : 1;2 *+."), 1);
    EXPECT_EQ(Text_Has_No_Words(E("~N12 ~{P7\"S. %d\"}").c_str()), 1);
    EXPECT_EQ(Text_Has_No_Words("12 kN"), 0);
    EXPECT_EQ(Text_Has_No_Words("a"), 0);
    EXPECT_EQ(Text_Has_No_Words("12 = 3"), 0);
}

TEST(NumberTemplates, TooSmallBufferAndMissingArguments) {
    const char* text = "Wert 123456 und 7";
    int s[4], e[4];
    int n = Find_Numbers(text, s, e, 4);
    ASSERT_EQ(n, 2);
    char small[10];
    EXPECT_EQ(Make_Number_Template(text, s, e, n, small, sizeof small), -1);
    // Nine characters and the terminating zero fill the buffer. What fitted stays readable
    // although the result is -1.
    EXPECT_STREQ(small, "Wert ### ");
    EXPECT_EQ(Make_Number_Template(nullptr, s, e, n, small, sizeof small), -1);
    EXPECT_EQ(Make_Number_Template(text, s, e, n, nullptr, 10), -1);
    EXPECT_EQ(Find_Numbers(text, s, e, 1), 1);
}

TEST(NumberTemplates, WritingToAStream) {
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Write_Number_Template(f, "Feld 12 von 14"), 1);
    EXPECT_EQ(Write_Number_Template(f, nullptr), 0);
    EXPECT_EQ(Write_Number_Template(nullptr, "x"), 0);
    // The memory stream guarantees data and size only after a flush or close, so the text is read
    // afterwards.
    std::fclose(f);
    EXPECT_EQ(std::string(data, size), "Feld ### von ###");
    std::free(data);
    // A template beyond 500 bytes is written as far as it was made.
    std::string longtext(600, 'a');
    f = open_memstream(&data, &size);
    Write_Number_Template(f, longtext.c_str());
    std::fclose(f);
    // 499 characters and the terminating zero make 500.
    EXPECT_EQ(size, 499u);
    std::free(data);
}

TEST(NumberTemplates, Placeholders) {
    const char* source = "Wert   12.5 m";
    int start = 4, end = 11, length = -1;
    // A tilde beside ### belongs to the placeholder and takes one blank off the number's range on
    // that side. Here it starts at index 6, is 4 long and moves start from 4 to 5.
    EXPECT_EQ(Find_Number_Placeholder("value ~### m", &length, source, &start, &end), 6);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(start, 5); // one leading blank fewer
    EXPECT_EQ(end, 11);
    start = 4, end = 13;
    EXPECT_EQ(Find_Number_Placeholder("v:###~~", &length, "Wert   12.5  m", &start, &end), 2);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(end, 11); // two trailing blanks fewer
    EXPECT_EQ(Find_Number_Placeholder("kein Platzhalter", &length, source, &start, &end), -1);
    EXPECT_EQ(length, 0);
}

} // namespace
