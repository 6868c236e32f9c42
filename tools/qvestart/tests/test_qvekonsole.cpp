// The console stage: TROVMEM from the user key or the machine, TROVNET
// between registry and environment, PATH, the start script through the
// shell, and the removal of the start program's copy.
#include "chain_fixture.h"
#include "startchain.h"

#include <plat/sysinfo.h>

// The fixture's names for this file only: the test files of a program
// are compiled together.
namespace qvekonsole_tests {
using namespace chaintest;

namespace {

class Konsole : public Installation {
  protected:
    int konsole(const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv = {exec + "/_qvestrt"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run(argv);
    }
    std::string auto_figure() {
        uint64_t total = 0;
        EXPECT_TRUE(plat_memory_total(&total));
        return std::to_string(Start_Auto_Memory((long long)(total / 1048576)));
    }
};

TEST(MemoryFigure, TableOfMegabytes) {
    const long long m[] = {0, 3, 4, 7, 8, 15, 16, 37, 38, 199, 200, 499, 500, 999, 1000, 64000};
    const int want[] = {4, 4, 2, 5, 4, 11, 10, 31, 32, 32, 64, 64, 128, 128, 256, 256};
    for (size_t i = 0; i < std::size(m); ++i)
        EXPECT_EQ(Start_Auto_Memory(m[i]), want[i]) << m[i] << " MB";
}

TEST(MemoryFigure, TotalMemoryIsKnownAndAboveWhatIsFree) {
    uint64_t total = 0, avail = 0, swap = 0;
    ASSERT_TRUE(plat_memory_total(&total));
    ASSERT_TRUE(plat_memory_status(&avail, &swap));
    EXPECT_GT(total, 0u);
    EXPECT_GE(total, avail);
}

TEST(MemoryFigure, LeadingNumbers) {
    struct Case {
        const char* text;
        bool ok;
        long long v;
    } cases[] = {{"512", true, 512}, {"  64MB", true, 64}, {"1 ", true, 1},
                 {" 1", true, 1},    {"-1", true, -1},     {"abc", false, 0},
                 {"", false, 0},     {"+7", true, 7},      {"- 1", false, 0}};
    for (const Case& c : cases) {
        long long v = 0;
        EXPECT_EQ(Start_Leading_Number(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.text;
        }
    }
}

TEST_F(Konsole, TrovmemFromTheUserKeyOrTheMachine) {
    struct Row {
        const char* stored; // null: missing
        bool expandable;    // stored as an expandable string
        const char* env;    // null: the automatic figure
        const char* after;  // the user key afterwards
    } rows[] = {
        {"0", true, nullptr, "0"}, // exactly 0: nothing is written (the type stays)
        {"512", false, "512", "512"},   {"  64MB", false, "64", "  64MB"},
        {"-1", false, nullptr, "0"},    {"abc", false, nullptr, "0"},
        {nullptr, false, nullptr, "0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored ? r.stored : "<fehlt>");
        fs::remove(top + "/done.txt");
        fs::remove(top + "/env.txt");
        if (r.stored)
            ASSERT_EQ(plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "TROVMEM",
                                   r.expandable ? PLAT_REG_EXPAND_SZ : PLAT_REG_SZ, r.stored, true),
                      0);
        else
            set_user("TROVMEM", nullptr);
        ASSERT_EQ(konsole(), 0) << slurp(out);
        std::string env = script_env();
        ASSERT_FALSE(env.empty()) << slurp(out);
        EXPECT_EQ(env_of(env, "TROVMEM", ""), r.env ? std::string(r.env) : auto_figure());
        EXPECT_EQ(user_value("TROVMEM"), r.after);
        if (r.expandable) {
            PLAT_REG_TYPE type = PLAT_REG_NONE;
            std::string v;
            plat_reg_get_string(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "TROVMEM", &type, v);
            EXPECT_EQ(type, PLAT_REG_EXPAND_SZ);
        }
    }
}

TEST_F(Konsole, TrovnetBetweenRegistryAndEnvironment) {
    const std::string inst = "SOFTWARE\\trov-GmbH\\INST";
    // only in the environment: written to the installation key
    extra = {"TROVNET=/srv/netz"};
    ASSERT_EQ(konsole(), 0) << slurp(out);
    EXPECT_EQ(env_of(script_env(), "TROVNET", ""), "/srv/netz");
    EXPECT_EQ(user_value("TROVNET", inst.c_str()), "/srv/netz");
    // both: the registry's wins
    fs::remove(top + "/done.txt");
    set_install("TROVNET", "/srv/registry");
    extra = {"TROVNET=/srv/umgebung"};
    ASSERT_EQ(konsole(), 0);
    EXPECT_EQ(env_of(script_env(), "TROVNET", ""), "/srv/registry");
    // neither: none is set
    fs::remove(top + "/done.txt");
    plat_reg_delete_value(PLAT_HIVE_USER, inst.c_str(), "TROVNET");
    extra = {};
    ASSERT_EQ(konsole(), 0);
    EXPECT_EQ(env_of(script_env(), "TROVNET", ""), "<fehlt>");
}

TEST_F(Konsole, MissingTopStillWritesTrovnetAndEndsWithTheSettingsMessage) {
    plat_reg_delete_value(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH\\INST", "TROVTOP");
    extra = {"TROVNET=/srv/netz"};
    std::string copy = top + "/TEMP/QVEX0004";
    write(copy, "copy");
    EXPECT_EQ(konsole({copy}), 2);
    std::string msg = slurp(out);
    EXPECT_NE(msg.find("TROVTOP=*** nicht definiert ***"), std::string::npos) << msg;
    EXPECT_NE(msg.find("TROVWIN=" + win), std::string::npos) << msg;
    EXPECT_NE(msg.find("Führen Sie die Netzwerkregistrierung"), std::string::npos) << msg;
    EXPECT_EQ(user_value("TROVNET", "SOFTWARE\\trov-GmbH\\INST"), "/srv/netz");
    EXPECT_EQ(user_value("TROVMEM"), "0");
    // the copy goes on every path
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(top + "/env.txt"));
}

TEST_F(Konsole, PathKeepsTheWholeOldPathBehindTheProgramFolder) {
    // far beyond what a fixed buffer would hold: nothing is dropped
    std::string old = "/usr/bin:/bin";
    while (old.size() < 3000)
        old += ":/opt/lange/pfadangabe/bin";
    extra = {"PATH=" + old};
    ASSERT_EQ(konsole(), 0) << slurp(out);
    EXPECT_EQ(env_of(script_env(), "PATH", ""), exec + ":" + old);
}

TEST_F(Konsole, TheArgumentsFileIsRemovedAndAMissingOneIsHarmless) {
    std::string copy = top + "/TEMP/QVEX0000";
    write(copy, "copy");
    ASSERT_EQ(konsole({copy}), 0) << slurp(out);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(script_env().empty());
    fs::remove(top + "/done.txt");
    EXPECT_EQ(konsole({top + "/TEMP/QVEX0009"}), 0);
    EXPECT_FALSE(script_env().empty());
    fs::remove(top + "/done.txt");
    EXPECT_EQ(konsole(), 0);
    EXPECT_FALSE(script_env().empty());
    // the shell ran from EXEC with the script there; its output is the
    // console log in TEMP
    EXPECT_TRUE(fs::exists(top + "/TEMP/trovsh.log"));
}

} // namespace

} // namespace qvekonsole_tests
