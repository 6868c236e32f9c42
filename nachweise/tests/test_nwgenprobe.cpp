// "nachweise-probe generate" and "blocks" on the demo's timber hall against
// reviewed goldens, their German errors, and Esc ending a long enumeration
// over the frame of the headless display.
#include "demo_run_util.h"
#include "tool_run_util.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_nwgenprobe {

const std::string kGoldens = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";
const std::string kHall = std::string(TROV_DEMO_DATA_DIR) + "/BEISPIELE/HALLE.QXP";
const std::string kData = TROV_BUILT_TRAEGER_DATA;

class NwGenProbe : public DemoRunTest {
  protected:
    void SetUp() override {
        DemoRunTest::SetUp();
        std::filesystem::create_directories(dir + "/DRAM/NADS");
        Nw_Env(env, "DATA", TROV_DATA_DIR);
        Nw_Env(env, "DRAM", dir + "/DRAM");
    }
    static void Nw_Env(std::vector<std::string>& e, const std::string& name, const std::string& value) {
        for (auto it = e.begin(); it != e.end();)
            it = it->rfind(name + "=", 0) == 0 ? e.erase(it) : it + 1;
        e.push_back(name + "=" + value);
    }
    ToolRun probe(const std::vector<std::string>& args) {
        TempDir t("nwgenprobe");
        ToolRunInput input;
        input.env = &env;
        return run_tool(t, "nachweise-probe", args, input);
    }
};

TEST_F(NwGenProbe, GenerateAndBlocksOfTheHallEqualTheGoldens) {
    // As docs/engineering.md shows it.
    ToolRun all = probe({"generate", kHall, "--daten", kData});
    EXPECT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(all.out, tool_run_slurp(kGoldens + "HALLE.generate.txt"));
    // One rule: its part of the whole.
    ToolRun fire = probe({"generate", kHall, "2", "22", "--daten", kData});
    EXPECT_EQ(fire.code, 0) << fire.err;
    size_t from = all.out.find("Nachweis 2 Art 224");
    size_t to = all.out.find("Nachweis 3 Art 121");
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(fire.out, all.out.substr(from, to - from));
    EXPECT_NE(fire.out.find("Vorschrift 22: 6 Lastkollektive behalten, 96 Kombinationen durchlaufen, "
                            "Grenze nicht erreicht\n"),
              std::string::npos);
    ToolRun blocks = probe({"blocks", kHall, "--daten", kData});
    EXPECT_EQ(blocks.code, 0) << blocks.err;
    EXPECT_EQ(blocks.out, tool_run_slurp(kGoldens + "HALLE.blocks.txt"));
}

TEST_F(NwGenProbe, ErrorsInGerman) {
    TempDir t("nwgenprobe");
    ToolRun no_def = probe({"generate", kHall, "--daten", t / ""});
    EXPECT_NE(no_def.code, 0);
    EXPECT_NE(no_def.err.find("Ohne nachweis.def"), std::string::npos) << no_def.err;
    ToolRun no_rule = probe({"generate", kHall, "2", "99", "--daten", kData});
    EXPECT_NE(no_rule.code, 0);
    EXPECT_NE(no_rule.err.find("Eine Vorschrift 99 des Nachweises 2 gibt es nicht"), std::string::npos)
        << no_rule.err;
    ToolRun bad = probe({"generate", kHall, "zwei", "22", "--daten", kData});
    EXPECT_NE(bad.code, 0);
    EXPECT_NE(bad.err.find("ist keine Nachweisnummer"), std::string::npos) << bad.err;
    ToolRun missing = probe({"blocks", t / "FEHLT.QXP", "--daten", kData});
    EXPECT_NE(missing.code, 0);
    EXPECT_NE(missing.err.find("FEHLT.QXP"), std::string::npos) << missing.err;
    ToolRun tree = probe({"tree", kHall, "--all-kinds", "--daten", t / ""});
    EXPECT_NE(tree.code, 0);
    EXPECT_NE(tree.err.find("Ohne nachweis.def"), std::string::npos) << tree.err;
}

// 34 load cases of one action, the last 24 coupled: after the first 1024
// combinations every one of the 2^34 fails the coupling until the very
// end, so neither the end nor the limit comes within the test's time.
std::string escape_file() {
    std::string q = "QVE-Export: Esc\n#QXP_EINWNCHW\n1\n0x2 1 \xaeLast\xaf 101 0\n0 2 1 1 16777216\n0\n34\n";
    for (int i = 1; i <= 34; ++i)
        q += "0x1 " + std::to_string(i) + " \xaeLF " + std::to_string(i) + "\xaf " + std::to_string(110 + i) +
             " 0\n-1\n0 0\n0\n";
    q += "1 100\n0x0 1 \xaeNachweise\xaf 200 0\n 2 0 4 1 1.500 1.150 1.300 1.000 1.500 1.150 1.500 1.15 0 1 1 1 "
         "1.300 1.300 1.000 0.600 0.600 0.700 0.800 0.900 1.100\n 1 300.000 150.000 200.000 100.000 200.000 "
         "100.000\n";
    q += "0x10000001 1 \xaeLange Aufz\x84hlung\xaf 201 0\n12\n0\n0\n0 12\n0 2\n0\n0\n1\n";
    q += "0x1 2 \xaeGenerierung\xaf 202 0\n100\n4 0 24 1 0 0 1 0 0 1 0\n";
    for (int i = 11; i <= 34; ++i)
        q += "2 " + std::to_string(i) + " 3 1\n";
    q += "0 0 1 0 0\n#QXP_OBJECTS\n";
    return q;
}

TEST_F(NwGenProbe, EscEndsTheEnumerationWithWhatItMade) {
    std::ofstream(dir + "/ESC.QXP", std::ios::binary) << escape_file();
    // The model update generates first, then the rule for its text: one
    // Esc for each.
    std::ofstream(dir + "/in.txt") << "+200 key Escape\n+300 key Escape\n";
    std::vector<std::string> e = env;
    e.push_back("TROVINPUT=" + dir + "/in.txt");
    int code = 0;
    auto start = std::chrono::steady_clock::now();
    std::string out = run_argv({std::string(TROV_BIN_DIR) + "/nachweise-probe", "generate", dir + "/ESC.QXP",
                                "--daten", kData, "--fenster"},
                               e, &code);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Grenze nicht erreicht, mit Esc abgebrochen\n"), std::string::npos) << out;
    // What it made before Esc: the ten free load cases in every state but
    // all favourable (which is empty), the coupled ones favourable.
    EXPECT_NE(out.find("Vorschrift 2: 1023 Lastkollektive behalten"), std::string::npos) << out;
    // The whole enumeration would take minutes.
    EXPECT_LT(seconds, 60.0);
}

} // namespace test_nwgenprobe
