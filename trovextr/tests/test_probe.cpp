// nachweise-probe as a program: the trees of the fixture and of the demo's
// sample against reviewed goldens, the load-group text through it, the
// red-black tree and the errors.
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

const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";
const std::string kSample = std::string(TROV_DEMO_DATA_DIR) + "/BEISPIELE/TRAEGER.QXP";

// The result holds the exit code and the two output streams separately, so a test can tell program
// output from error text.
ToolRun probe(const TempDir& t, const std::vector<std::string>& args)
{
    return run_tool(t, "nachweise-probe", args);
}

TEST(Probe, TreesEqualTheGoldens)
{
    TempDir t("probe");
    ToolRun r = probe(t, {"tree", kFixtures + "beispiel.qxp"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, tool_run_slurp(kFixtures + "beispiel.tree.txt"));
    ToolRun sample = probe(t, {"tree", kSample});
    EXPECT_EQ(sample.code, 0) << sample.err;
    EXPECT_EQ(sample.out, tool_run_slurp(kFixtures + "TRAEGER.tree.txt"));
    // A file of the groups alone (no marker line) reads from its start.
    std::string all = tool_run_slurp(kFixtures + "beispiel.qxp");
    // The marker with its newline is 14 characters long. The stream is a temporary, so it is
    // flushed and closed at the end of this statement, before the probe opens the file; a named
    // stream would have to be closed first.
    std::ofstream(t / "GRUPPEN.TXT", std::ios::binary) << all.substr(all.find("#QXP_EINWNCHW\n") + 14);
    ToolRun bare = probe(t, {"tree", t / "GRUPPEN.TXT"});
    EXPECT_EQ(bare.out, r.out);
    // With every kind: the payloads of the variant, each as its writer gives
    // it, and the rule group's collectives generated through the fixture's
    // definitions (the rule group stands after a plain group).
    ToolRun kinds = probe(t, {"tree", kFixtures + "beispiel-arten.qxp", "--all-kinds", "--daten", kFixtures + "arten"});
    EXPECT_EQ(kinds.code, 0) << kinds.err;
    EXPECT_EQ(kinds.out, tool_run_slurp(kFixtures + "beispiel-arten.tree.txt"));
}

TEST(Probe, PayloadTextsInTheCurrentVersion)
{
    TempDir t("probe");
    // An old rule comes back in version 4: the first line gains the signs value 0, the count line
    // gains 0 imperfection rows, and the factors get four decimals.
    std::ofstream(t / "RULE.TXT", std::ios::binary) << "2 0 0 -1 -1 -1 0 0 0 1\n1 0 1 1\n5 1 1.0 1.0 1.0 1.0\n";
    ToolRun rule = probe(t, {"payload", "rule", t / "RULE.TXT"});
    EXPECT_EQ(rule.code, 0) << rule.err;
    EXPECT_EQ(rule.out, "4 0 0 -1 -1 -1 0 0 0 1 0\n1 0 1 1 0\n5 1 1.0000 1.0000 1.0000 1.0000\n");
    std::ofstream(t / "DATA.TXT", std::ios::binary) << "0\n0\n0 0\n0 0\n";
    ToolRun data = probe(t, {"payload", "data", t / "DATA.TXT"});
    // The empty text gives ten zeros for the ints and the doubles, and the row lines show the
    // widths 12 and 2 although no row follows.
    EXPECT_EQ(data.out, "10 0 0 0 0 0 0 0 0 0 0\n10 0 0 0 0 0 0 0 0 0 0\n0 12\n0 2\n");
    std::ofstream(t / "GROUP.TXT", std::ios::binary) << " 5";
    ToolRun group = probe(t, {"payload", "group", t / "GROUP.TXT"});
    EXPECT_EQ(group.code, 1);
    EXPECT_NE(group.err.find("Nutzdaten nicht lesbar"), std::string::npos);
}

TEST(Probe, LoadGroupTextRoundTripsAndReportsInGerman)
{
    TempDir t("probe");
    // The third number of a collective's line counts its element lines, two for 'A' and one for
    // 'B'. The factors are given with six decimals because the output has to match byte for byte.
    std::string text = "2 /\n1 0 2 'A' /\n1 1.000000 1.350000 /\n-3 1.000000 1.000000 /\n2 769 1 'B' /\n"
                       "2 0.700000 1.500000 /\n";
    std::ofstream(t / "LGRP.TXT", std::ios::binary) << text;
    ToolRun r = probe(t, {"lgrp", kFixtures + "beispiel.qxp", t / "LGRP.TXT"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, text);
    // The text is well formed but names a load case that the fixture lacks. The message has to say
    // which verification, collective and load case are meant.
    std::ofstream(t / "BAD.TXT", std::ios::binary) << "1 /\n1 0 1 'A' /\n9 1.0 1.0 /\n";
    ToolRun bad = probe(t, {"lgrp", kFixtures + "beispiel.qxp", t / "BAD.TXT"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("Fehler: Nachweis 1: Lastkollektiv 1: Lastfall 9 existiert nicht."), std::string::npos)
        << bad.err;
}

TEST(Probe, RedBlackTreeAndErrors)
{
    TempDir t("probe");
    ToolRun r = probe(t, {"rbtree", "1000", "desc"});
    EXPECT_EQ(r.code, 0);
    // Position 0 makes rfind a test for the beginning of the text. The byte 0x94 is the o umlaut
    // in the DOS code page, while the error texts below are UTF-8.
    EXPECT_EQ(r.out.rfind("n_nodes 1000\nH\x94he ", 0), 0u) << r.out;
    ToolRun dup = probe(t, {"rbtree", "1000", "random", "dup"});
    // Of 1000 insertions with duplicates, 500 become nodes and the other 500 are counted as
    // rejected.
    EXPECT_NE(dup.out.find("n_nodes 500\n"), std::string::npos);
    EXPECT_NE(dup.out.find("abgewiesen 500\n"), std::string::npos);

    ToolRun missing = probe(t, {"tree", t / "fehlt.qxp"});
    EXPECT_EQ(missing.code, 1);
    // The literal is split after \xB6 because a hex escape takes every hex digit that follows, and
    // the ff of the next word would become part of it.
    EXPECT_NE(missing.err.find("fehlt.qxp l\xC3\xA4sst sich nicht \xC3\xB6" "ffnen"), std::string::npos) << missing.err;
    std::ofstream(t / "KAPUTT.QXP", std::ios::binary) << "#QXP_EINWNCHW\n1\nkaputt\n";
    ToolRun broken = probe(t, {"tree", t / "KAPUTT.QXP"});
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.err.find("Einwirkungen und Nachweise nicht lesbar"), std::string::npos) << broken.err;
    // The failure must not leave half a tree on standard output.
    EXPECT_EQ(broken.out, "");
    // Wrong arguments end with code 3, unlike unreadable input, which ends with 1.
    EXPECT_EQ(probe(t, {}).code, 3);
    EXPECT_EQ(probe(t, {"rbtree", "10", "seitlich"}).code, 3);
}

} // namespace
