// qxpdump on the sample export file of the demo installation: the golden
// text, the options, a broken link and a file that does not read.
#include "stream_util.h"
#include "tool_run_util.h"
#include "trov_test_dir.h"

#include <plat/process.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string kSample = std::string(TROV_DEMO_DATA_DIR) + "/BEISPIELE/TRAEGER.QXP";
const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

ToolRun qxpdump(const TempDir& t, const std::vector<std::string>& args)
{
    return run_tool(t, "qxpdump", args);
}

TEST(Qxpdump, SampleGivesTheGoldenText)
{
    TempDir t("qxpdump");
    ToolRun r = qxpdump(t, {kSample});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, tool_run_slurp(kFixtures + "TRAEGER.QXP.txt"));
    // The objects option stops before the links.
    ToolRun objects = qxpdump(t, {"--objects", kSample});
    EXPECT_EQ(objects.code, 0);
    size_t links = r.out.find("Verkn\x81pfungen:");
    ASSERT_NE(links, std::string::npos);
    EXPECT_EQ(objects.out.substr(objects.out.find("Datei:")), r.out.substr(r.out.find("Datei:"), links - r.out.find("Datei:")));
}

TEST(Qxpdump, PatternsAndUsage)
{
    TempDir t("qxpdump");
    // Only links of points are read: the links of cuts give no message, the
    // one point link is resolved among the load cases.
    ToolRun points = qxpdump(t, {"--pattern", "-1|4", kSample});
    EXPECT_EQ(points.code, 0);
    EXPECT_EQ(points.out.rfind("Datei:", 0), 0u) << points.out;
    EXPECT_NE(points.out.find("Verkn\x81pfungen: 1\n  Punkt 5 bei x = 1.25 m, y = 0.80 m | Einwirkung 1: "
                              "Eigengewicht und Ausbau | Lastfall 1: LF 1 Eigengewicht | Art 3\n"),
              std::string::npos)
        << points.out;
    for (std::string bad : {"1|x", "1|2|3|4|5|6|7|8", "", "1||2"}) {
        ToolRun r = qxpdump(t, {"--pattern", bad, kSample});
        EXPECT_EQ(r.code, 3) << bad;
        EXPECT_NE(r.err.find("Muster"), std::string::npos) << bad;
    }
    EXPECT_EQ(qxpdump(t, {}).code, 3);
}

TEST(Qxpdump, BrokenLinkWarnsWithLineAndBadFileFails)
{
    TempDir t("qxpdump");
    std::string sample = tool_run_slurp(kSample);
    size_t at = sample.find("1|3|50121|2|0|0|1");
    ASSERT_NE(at, std::string::npos);
    std::string broken = sample;
    broken.replace(at, 2, "1 |");
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += sample[i] == '\n';
    std::ofstream(t / "BROKEN.QXP", std::ios::binary) << broken;
    ToolRun r = qxpdump(t, {t / "BROKEN.QXP"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("BROKEN.QXP, Zeile " + std::to_string(line) + ": Verkn\xC3\xBCpfung nicht lesbar"),
              std::string::npos)
        << r.err;
    // The two links before the broken one were read and kept, none after it.
    EXPECT_NE(r.out.find("Verkn\x81pfungen: 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("| Lastfall 2: LF 2 Ausbau |"), std::string::npos);
    EXPECT_EQ(r.out.find("| Einwirkung 1 |"), std::string::npos);

    std::ofstream(t / "NOPARAM.QXP", std::ios::binary) << sample.substr(0, sample.find("#QXP_PARAM"));
    ToolRun bad = qxpdump(t, {t / "NOPARAM.QXP"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("NOPARAM.QXP ist keine lesbare QXP-Datei\n"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");
}

} // namespace
