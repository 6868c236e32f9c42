// The interpreter's mask, macro and key tables.
#include "cltn_test_util.h"
#include "cltn/namedlib.h"

#include <gtest/gtest.h>

namespace {

// Kept in a function-local static because the capture-less callback installed in SetUp has no
// other way to reach it. It outlives each test, so SetUp has to clear it.
std::vector<void*>& freed()
{
    static std::vector<void*> f;
    return f;
}

// Swaps in a free hook that only records the pointer, since the tests enter addresses of local
// ints that must not really be freed.
class NamedTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cltn_Startup();
        freed().clear();
        old_ = Lib_Set_Free_Macro([](void* m) { freed().push_back(m); });
    }
    void TearDown() override
    {
        Lib_Set_Free_Macro(old_);
        // The entries point at locals of a finished test body, so leaving them in these shared
        // tables would hand dangling pointers to the next test.
        Lib_Mask_Map()->RemoveAll();
        Lib_Macro_Map()->RemoveAll();
        Lib_Key_Map()->RemoveAll();
    }
    FreeMacroFn old_ = nullptr;
};

TEST_F(NamedTables, MaskFirstDefinitionWins)
{
    int m1, m2;
    EXPECT_EQ(Lib_Mask_Add("RAHMEN", &m1), 1);
    EXPECT_EQ(Lib_Mask_Add("RAHMEN", &m2), 0);
    EXPECT_EQ(Lib_Mask_Find("RAHMEN"), &m1);
    EXPECT_EQ(Lib_Mask_Add("Rahmen", &m2), 1); // case-sensitive names
    EXPECT_EQ(Lib_Mask_Find("Rahmen"), &m2);
    EXPECT_EQ(Lib_Mask_Find("rahmen"), nullptr);
    EXPECT_EQ(Lib_Mask_Add(nullptr, &m1), 0);
    EXPECT_EQ(Lib_Mask_Add("X", nullptr), 0);
    EXPECT_EQ(Lib_Mask_Find("X"), nullptr);
    EXPECT_TRUE(freed().empty());
}

TEST_F(NamedTables, MacroIsReplacedAndTheOldRecordFreed)
{
    int m1, m2, m3;
    EXPECT_EQ(Lib_Macro_Add("PFEIL", &m1), 1);
    EXPECT_EQ(Lib_Macro_Add("PFEIL", &m2), 1);
    EXPECT_EQ(Lib_Macro_Find("PFEIL"), &m2);
    EXPECT_EQ(freed(), std::vector<void*>{&m1});
    EXPECT_EQ(Lib_Macro_Add("Pfeil", &m3), 1);
    // "Pfeil" is a different name from "PFEIL", so m3 displaces nothing and the list still holds
    // just m1.
    EXPECT_EQ(freed().size(), 1u);
    // The same record entered again under its own name is not freed.
    EXPECT_EQ(Lib_Macro_Add("PFEIL", &m2), 1);
    EXPECT_EQ(freed().size(), 1u);
    EXPECT_EQ(Lib_Macro_Find("PFEIL"), &m2);
    EXPECT_EQ(Lib_Macro_Add("PFEIL", nullptr), 0);
    EXPECT_EQ(Lib_Macro_Find("PFEIL"), &m2);
    // The tables never free records of their own accord.
    Lib_Macro_Map()->RemoveAll();
    EXPECT_EQ(freed().size(), 1u);
}

TEST_F(NamedTables, KeyTableAndForEach)
{
    int calls = 0;
    // An empty table answers 1 without calling the function; the callback's increment would show
    // up in calls otherwise.
    EXPECT_EQ(Lib_Key_For_Each([](const char*, void*, void* d) -> int { return ++*static_cast<int*>(d); }, &calls), 1);
    EXPECT_EQ(calls, 0);
    int a, b, c;
    EXPECT_EQ(Lib_Key_Add("b", &b), 1);
    EXPECT_EQ(Lib_Key_Add("a", &a), 1);
    // Keys follow the mask rule, not the macro rule: the second "b" is refused with 0 and the
    // first pointer stays.
    EXPECT_EQ(Lib_Key_Add("b", &c), 0);
    EXPECT_EQ(Lib_Key_Find("b"), &b);
    std::string seen;
    EXPECT_EQ(Lib_Key_For_Each(
                  [](const char* n, void*, void* d) -> int {
                      *static_cast<std::string*>(d) += n;
                      return 1;
                  },
                  &seen),
              1);
    // "b" was entered before "a", so this result shows a walk in name order, not in order of
    // entry.
    EXPECT_EQ(seen, "ab");
    // With two entries present, a callback that returns 0 makes the whole walk answer 0.
    EXPECT_EQ(Lib_Key_For_Each([](const char*, void*, void*) -> int { return 0; }, nullptr), 0);
}

} // namespace
