// The environment: names without regard to case, CP850 values over a UTF-8
// environment, serialised access, and the user's real home.
#include "plat/env.h"
#include "plat/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The entries of the real environment whose name is `name` in any case.
std::vector<std::string> native_entries(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& e : plat_env_native()) {
        std::string n = e.substr(0, e.find('='));
        if (plat_cp850_icompare(plat_utf8_to_cp850(n), plat_utf8_to_cp850(name)) == 0)
            out.push_back(e);
    }
    return out;
}

bool listed(const std::vector<std::string>& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

// Saves and restores the variables a test changes, so that the tests stay
// independent when they run in one process.
class Env : public ::testing::Test {
  protected:
    void keep(const char* name) {
        std::string v;
        saved_.push_back({name, plat_env_get(name, v), v});
    }
    void TearDown() override {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            plat_env_set(it->name, it->had ? it->value.c_str() : nullptr);
    }
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

} // namespace

TEST_F(Env, NamesMatchWithoutRegardToCaseAndKeepTheirSpelling) {
    keep("TrovTest_Mixed");
    ASSERT_EQ(plat_env_set("TrovTest_Mixed", "eins"), 0);
    for (const char* spelling :
         {"TrovTest_Mixed", "TROVTEST_MIXED", "trovtest_mixed", "tROVtEST_mIXED"}) {
        std::string v;
        EXPECT_TRUE(plat_env_get(spelling, v)) << spelling;
        EXPECT_EQ(v, "eins") << spelling;
        EXPECT_TRUE(plat_env_has(spelling)) << spelling;
    }
    // Setting through another spelling replaces the variable in place.
    ASSERT_EQ(plat_env_set("TROVTEST_MIXED", "zwei"), 0);
    EXPECT_EQ(native_entries("TrovTest_Mixed"), std::vector<std::string>{"TrovTest_Mixed=zwei"});
    EXPECT_EQ(plat_env_str("trovtest_mixed"), "zwei");
    // Removing through yet another spelling removes it.
    ASSERT_EQ(plat_env_unset("trovtest_MIXED"), 0);
    EXPECT_FALSE(plat_env_has("TrovTest_Mixed"));
    EXPECT_TRUE(native_entries("TrovTest_Mixed").empty());
    EXPECT_EQ(plat_env_str("TrovTest_Mixed", "fehlt"), "fehlt");
    EXPECT_EQ(plat_env_unset("TrovTest_Mixed"), 0); // removing the missing is no error
    // A CP850 name folds its umlauts too.
    keep(CP850("TROVTEST_GRÖSSE"));
    ASSERT_EQ(plat_env_set(CP850("TROVTEST_GRÖSSE"), "3"), 0);
    EXPECT_EQ(plat_env_str(CP850("trovtest_grösse")), "3");
    EXPECT_EQ(native_entries("TROVTEST_GRÖSSE"), std::vector<std::string>{"TROVTEST_GRÖSSE=3"});
}

TEST_F(Env, TwoSpellingsInTheRealEnvironment) {
    // A Linux parent may hand down names that differ only in case.
    keep("trovtest_dup");
    keep("TROVTEST_DUP");
    ASSERT_EQ(::setenv("trovtest_dup", "klein", 1), 0);
    ASSERT_EQ(::setenv("TROVTEST_DUP", "gross", 1), 0);
    EXPECT_EQ(plat_env_str("trovtest_dup"), "klein"); // the exact spelling wins
    EXPECT_EQ(plat_env_str("TROVTEST_DUP"), "gross");
    ASSERT_EQ(plat_env_set("TROVTEST_DUP", "neu"), 0);
    EXPECT_EQ(plat_env_str("TROVTEST_DUP"), "neu");
    EXPECT_EQ(plat_env_str("trovtest_dup"), "klein");
    // Removing leaves no spelling behind.
    ASSERT_EQ(plat_env_unset("TrovTest_Dup"), 0);
    EXPECT_FALSE(plat_env_has("trovtest_dup"));
    EXPECT_FALSE(plat_env_has("TROVTEST_DUP"));
    EXPECT_TRUE(native_entries("TROVTEST_DUP").empty());
}

TEST_F(Env, ValuesAreCp850InsideAndUtf8Outside) {
    keep("TROVTEST_TEXT");
    keep("TROVTEST_RAW");
    ASSERT_EQ(plat_env_set("TROVTEST_TEXT", CP850("Größe ½ Maß")), 0);
    EXPECT_EQ(native_entries("TROVTEST_TEXT"),
              std::vector<std::string>{"TROVTEST_TEXT=Größe ½ Maß"});
    EXPECT_EQ(plat_env_str("TROVTEST_TEXT"), CP850("Größe ½ Maß"));
    EXPECT_TRUE(listed(plat_env_list(), std::string("TROVTEST_TEXT=") + CP850("Größe ½ Maß")));
    EXPECT_TRUE(listed(plat_env_native(), "TROVTEST_TEXT=Größe ½ Maß"));

    // Bytes that are no UTF-8 (a script written in CP850) are taken as they
    // stand; the valid characters around them are still decoded.
    ASSERT_EQ(::setenv("TROVTEST_RAW", "M\x81ller \xE2\x96\x91 \xFF", 1), 0);
    EXPECT_EQ(plat_env_str("TROVTEST_RAW"), "M\x81ller \xB0 \xFF");
    // A character CP850 cannot hold becomes '?'.
    ASSERT_EQ(::setenv("TROVTEST_RAW", "5 \xE2\x82\xAC", 1), 0);
    EXPECT_EQ(plat_env_str("TROVTEST_RAW"), "5 ?");
    // Empty values exist.
    ASSERT_EQ(plat_env_set("TROVTEST_TEXT", ""), 0);
    std::string v = "x";
    EXPECT_TRUE(plat_env_get("TROVTEST_TEXT", v));
    EXPECT_EQ(v, "");
}

TEST_F(Env, BadNamesAreRefused) {
    const std::string bad[] = {"", "A=B", "=C:", std::string("TROV\0X", 6)};
    for (const std::string& name : bad) {
        EXPECT_EQ(plat_env_set(name, "x"), -1) << name;
        EXPECT_EQ(plat_env_unset(name), -1) << name;
        std::string v = "unchanged";
        EXPECT_FALSE(plat_env_get(name, v)) << name;
        EXPECT_EQ(v, "unchanged");
        EXPECT_FALSE(plat_env_has(name));
    }
    EXPECT_FALSE(plat_env_has("TROV"));
    EXPECT_FALSE(plat_env_has("A"));
}

TEST_F(Env, ConcurrentSetAndGetFromTwoThreads) {
    const int kVars = 40, kRounds = 20000;
    auto name = [](char who, int i) {
        return "TROVTEST_T" + std::string(1, who) + std::to_string(i);
    };
    for (char who : {'A', 'B'})
        for (int i = 0; i < kVars; ++i)
            keep(name(who, i).c_str());

    std::atomic<int> wrong{0};
    auto worker = [&](char who) {
        for (int r = 0; r < kRounds; ++r) {
            int i = r % kVars;
            std::string n = name(who, i);
            // Mixed spellings and growing values make setenv move things.
            std::string lower = n;
            for (char& c : lower)
                c = char(tolower(c));
            std::string val = std::string(size_t(r % 97), 'x') + std::to_string(r);
            if (r % 7 == 3) {
                if (plat_env_unset(lower) != 0 || plat_env_has(n)) ++wrong;
                continue;
            }
            if (plat_env_set(r % 2 ? n : lower, val.c_str()) != 0) ++wrong;
            std::string got;
            if (!plat_env_get(n, got) || got != val) ++wrong;
            if (r % 500 == 0 && plat_env_list().empty()) ++wrong;
        }
    };
    std::thread a(worker, 'A');
    std::thread b(worker, 'B');
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    // Each variable was written in one spelling only, whatever the mixture.
    for (char who : {'A', 'B'})
        for (int i = 0; i < kVars; ++i)
            EXPECT_LE(native_entries(name(who, i)).size(), 1u);
}

TEST_F(Env, InitKeepsTheRealHomeAndTheNumericLocale) {
    keep("TROVUSERHOME");
    keep("HOME");
    ASSERT_EQ(plat_env_unset("TROVUSERHOME"), 0);
    ASSERT_EQ(plat_env_set("HOME", "/home/echt"), 0);
    ASSERT_NE(setlocale(LC_NUMERIC, "C.UTF-8"), nullptr);
    plat_env_init();
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
    char buf[16];
    snprintf(buf, sizeof buf, "%.1f", 1.5);
    EXPECT_STREQ(buf, "1.5");
    EXPECT_EQ(plat_env_str("TROVUSERHOME"), "/home/echt");

    // The desktop points HOME at a desk; a later init keeps the real home.
    ASSERT_EQ(plat_env_set("HOME", "/trov/desk/1/HOME"), 0);
    plat_env_init();
    EXPECT_EQ(plat_env_str("TROVUSERHOME"), "/home/echt");
    EXPECT_EQ(plat_user_home(), "/home/echt");

    // A child inherits TROVUSERHOME from its parent and keeps it.
    ASSERT_EQ(plat_env_set("TrovUserHome", "/home/eltern"), 0);
    plat_env_init();
    EXPECT_EQ(native_entries("TROVUSERHOME"),
              std::vector<std::string>{"TROVUSERHOME=/home/eltern"});
}

TEST_F(Env, UserHomeFallsBackToHomeAndThePasswordEntry) {
    keep("TROVUSERHOME");
    keep("HOME");
    ASSERT_EQ(plat_env_unset("TROVUSERHOME"), 0);
    ASSERT_EQ(plat_env_set("HOME", CP850("/home/jürgen")), 0);
    EXPECT_EQ(plat_user_home(), CP850("/home/jürgen"));

    ASSERT_EQ(plat_env_unset("HOME"), 0);
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(plat_user_home(), plat_utf8_to_cp850(pw->pw_dir));
    // Init without HOME takes the password entry as the real home.
    plat_env_init();
    EXPECT_EQ(plat_env_str("TROVUSERHOME"), plat_utf8_to_cp850(pw->pw_dir));
}
