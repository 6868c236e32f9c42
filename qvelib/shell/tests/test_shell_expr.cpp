// The shell's expressions, pattern matching, name ordering and history
// list, in the test process itself.
#include <gtest/gtest.h>

#include "shellint.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// One expression with the value and the exact text it must give. A faulty expression has a value
// as well: what had been worked out up to the fault.
struct ExprCase {
    const char* text;
    int value;
    const char* shown;   // what the evaluator writes on the standard output
};

class ShellExpr : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The escape and modifier characters are settings of the whole process. The case "path,r +
        // 1" relies on the comma: the root name of c:\dir\7.ext is 7, and 7 + 1 is 8.
        Shell_Set_Esc("\xA7");
        Shell_Set_Modchar(",");
        Shell_Set_Var("x", "abc");
        Shell_Set_Var("num", "12");
        Shell_Set_Var("neg", "-5");
        Shell_Set_Var("empty", "");
        Shell_Set_Var("path", "c:\\dir\\7.ext");
    }
    void TearDown() override
    {
        // Shell variables outlive a test in this process; left set, a name such as "x" would
        // change what later expressions mean.
        for (const char* v : {"x", "num", "neg", "empty", "path"}) Shell_Unset_Var(v);
    }
};

TEST_F(ShellExpr, EvaluatesTheGrammar)
{
    // Chains group to the right: 8/2*2 is 8/(2*2) = 2, and 12/2/3 is 12/(2/3) = 12/0, which
    // reports the error and yields the left operand 12. In the messages the underscores stand for
    // the text read so far, so "5/0" has three before the caret. 2147483648 wraps to the lowest
    // 32-bit value, and dividing that by -1 must give it back.
    const ExprCase cases[] = {
        {"", 0, ""},
        {"2+3*4", 14, ""},
        {"8/2*2", 2, ""},            // the right operand is the rest of the chain
        {"2*3-1", 5, ""},
        {"-3+5", 2, ""},
        {"!0", 1, ""},
        {"!7", 0, ""},
        {"-!0", 1, ""},              // '!' takes the place of the sign
        {"7/2", 3, ""},
        {"-7/2", -3, ""},            // toward zero
        {"-7%3", -1, ""},
        {"\"3 < 4\"", 1, ""},
        {"3 <= 3 && 4 > 5", 0, ""},
        {"0 || 2 >= 2", 1, ""},
        {"1 == 1 != 0", 1, ""},
        {"(1+2)*3", 9, ""},
        {"x", 1, ""},
        {"num+1", 13, ""},
        {"n", 1, ""},                // the drive letter: text, so 1
        {"$num * 2", 24, ""},
        {"%neg + 1", -4, ""},
        {"empty", 0, ""},
        {"unset_name_here", 0, ""},
        {"path,r + 1", 8, ""},       // the root name 7, the modifier passed over
        {"2147483647 + 1", -2147483647 - 1, ""},   // 32-bit values wrap
        {"2147483648 / -1", -2147483647 - 1, ""},   // no trap on the one quotient that does not fit
        {"5/0", 5, "5/0\n___^ Divide by 0\n"},
        {"5%0", 5, "5%0\n___^ Divide by 0\n"},
        {"12/2/3", 12, "12/2/3\n______^ Divide by 0\n"},
        {"1 2", 1, "1 2\n__^ Illegal symbol in expression\n<2>\n"},
        {"(1+2", 3, "(1+2\n____^ Mis-matched parenthesis\n"},
        {"1 = 2", 1, ""},            // a single '=' ends the expression quietly
        {"strcmp abc", 0, "strcmp abc\n______^ missing ( in expression\n"},
        {"strcmp(abc", 0, "strcmp(abc\n_______^ missing , in expression\n"},
        {"strcmp(a,b", 0, "strcmp(a,b\n_________^ missing ) in expression\n"},
    };
    for (const ExprCase& c : cases) {
        // Each case has a capture of its own, closed before the checks, so that messages of one
        // case do not count for the next.
        testing::internal::CaptureStdout();
        int v = Shell_Eval_Expr(c.text);
        std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(shown, c.shown) << c.text;
    }
}

TEST_F(ShellExpr, FunctionsAndFileTests)
{
    char tmpl[] = "/tmp/trovsh-exprXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string file = dir + "/f.txt";
    // An empty file is enough, since the tests ask only whether it exists and what kind it is.
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Holds the path in a variable to show that function arguments are expanded before they are
    // examined.
    Shell_Set_Var("fv", file.c_str());
    // Either text may be a pattern, and blanks do not count: "a b" equals "ab". Two unset
    // variables compare equal. Only the values are checked in this loop.
    const ExprCase cases[] = {
        {"strcmp(abc, a*)", 0, ""},
        {"strcmp(abc, abd)", -1, ""},
        {"strcmp(a b, ab)", 0, ""},
        {"strcmp($x, abc)", 0, ""},
        {"strcmp($nosuch, $nosuch)", 0, ""},
        {"strcmp(abc,abc) == 0 && 1", 1, ""},
    };
    for (const ExprCase& c : cases) EXPECT_EQ(Shell_Eval_Expr(c.text), c.value) << c.text;
    // The expected values are text so that they fit beside the expressions in one array; the last
    // case adds two results, 1 + 1 = 2.
    std::string tests[][2] = {
        {"exists(" + file + ")", "1"},
        {"exists (" + dir + "/none)", "0"},
        {"isfile(" + file + ")", "1"},
        {"isfile(" + dir + ")", "0"},
        {"isfile(.)", "0"},
        {"exists($fv) + isfile($fv)", "2"},
    };
    for (const auto& t : tests) EXPECT_EQ(std::to_string(Shell_Eval_Expr(t[0].c_str())), t[1]) << t[0];
    EXPECT_TRUE(Shell_Is_Directory(dir.c_str()));
    EXPECT_FALSE(Shell_Is_Directory(file.c_str()));
    EXPECT_TRUE(Shell_Is_Directory("Q:"));   // cannot be examined, but a bare drive
    EXPECT_FALSE(Shell_Is_Directory((dir + "/none").c_str()));
    // TearDown does not know this name, so it is unset here.
    Shell_Unset_Var("fv");
    std::remove(file.c_str());
    // rmdir removes only an empty folder, so the file has to go first.
    rmdir(tmpl);
}

TEST(ShellMatch, PatternsInEitherText)
{
    // The result is 0 for a match, otherwise the difference of the first characters that do not
    // fit: "abd" against "abc" gives 1, and "abc" against "ab" gives 'c' because the end counts as
    // 0. Wildcards work on both sides, '?' may also stand for nothing at the end, and case
    // matters.
    struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"abc", "abc", 0},   {"abc", "a*", 0},    {"a*", "abc", 0},    {"abc", "abd", -1},
        {"abd", "abc", 1},   {"a b", "ab", 0},    {"a?", "a", 0},      {"a?c", "abc", 0},
        {"*c", "abc", 0},    {"*b", "abc", -'c'},                  {"a**c", "abbc", 0},
        {"x*y*z", "xayaz", 0}, {"*", "", 0},      {"", "", 0},         {"ABC", "abc", 'A' - 'a'},
        {"abc", "ab", 'c'},  {"*.txt", "a.txt", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Shell_Match(c.a, c.b), c.result) << c.a << " / " << c.b;
}

TEST(ShellNames, NumericAwareOrderAndSort)
{
    // Runs of digits compare as numbers, so name2 comes before name10 and leading zeros do not
    // count: x007 equals x7. Other characters go by their code, which puts "B" before "a". The
    // last pair has 20 and 21 digits, too many for a 64-bit integer.
    struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"name2", "name10", -1}, {"file10.c", "file9.c", 1}, {"a", "b", -1},  {"abc", "abc", 0},
        {"x007", "x7", 0},       {"x7a", "x007b", -1},       {"ab", "abc", -1}, {"B", "a", -1},
        {"99999999999999999999", "100000000000000000000", -1},
    };
    for (const auto& c : cases) {
        int r = Shell_Compare_Names(c.a, c.b);
        // Reduces the result to -1, 0 or 1, as only its sign is promised: for r = -32 this is 0 -
        // 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }

    std::vector<const char*> names = {"n10", "n2", "n1", "m", "n20", "n3", "a9", "a10", "n2", "z", "b"};
    std::vector<const char*> want = names;
    // The standard sort with the same comparison supplies the expected order. "n2" stands twice in
    // the list; since texts are compared, it does not matter which of the two comes first.
    std::stable_sort(want.begin(), want.end(), [](const char* a, const char* b) { return Shell_Compare_Names(a, b) < 0; });
    // As with qsort, the comparison gets pointers to the elements; these are pointers themselves,
    // hence the double indirection.
    Shell_Sort(names.data(), int(names.size()), sizeof(const char*), [](const void* a, const void* b) {
        return Shell_Compare_Names(*static_cast<const char* const*>(a), *static_cast<const char* const*>(b));
    });
    for (size_t i = 0; i < names.size(); ++i) EXPECT_STREQ(names[i], want[i]) << i;

    // Large enough for several gaps.
    std::vector<int> v(500);
    // 503 is prime and there are only 500 indexes, so the values are all different: 0, 374, 245
    // and so on. They stay below 503, so the subtraction in the comparison cannot overflow.
    for (size_t i = 0; i < v.size(); ++i) v[i] = int((i * 7919) % 503);
    Shell_Sort(v.data(), int(v.size()), sizeof(int), [](const void* a, const void* b) {
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    });
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

TEST(ShellHistoryList, RingNumbersAndRecall)
{
    // Setting the length also sets the variable "history", and numbering starts at 1.
    Shell_Make_History(3);
    EXPECT_STREQ(Shell_Lookup("history", false), "3");
    EXPECT_EQ(Shell_History.next_number, 1);
    for (const char* l : {"echo a", "ls b", "echo c", "type d"}) Shell_Add_History(l);
    Shell_Add_History("");   // empty lines are not recorded
    EXPECT_EQ(Shell_History.next_number, 5);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Shell_Get_History("", 1), nullptr);   // fell out of the ring
    EXPECT_STREQ(Shell_Get_History("", 2), "ls b");
    EXPECT_STREQ(Shell_Get_History("", -1), "type d");
    EXPECT_STREQ(Shell_Get_History("ec x", 0), "echo c");
    EXPECT_EQ(Shell_Get_History("zz|", 0), nullptr);
    EXPECT_EQ(Shell_Get_History("", -4), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "TROVShell: !1 not in history list\nTROVShell: !zz not in history list\n"
              "TROVShell: !-4 not in history list\n");

    testing::internal::CaptureStdout();
    Shell_List_History(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  2: ls b\n  3: echo c\n  4: type d\n");

    // The same length keeps the lines; another drops them.
    Shell_Make_History(3);
    EXPECT_EQ(Shell_History.next_number, 5);
    Shell_Make_History(4);
    EXPECT_EQ(Shell_History.next_number, 1);
    // Leaves a roomy list behind, because the history is shared by the whole process.
    Shell_Make_History(100);
}
} // namespace
