// The kvltable program: a terminated block of a print list written back as
// a block, which reads again; its refusals.
#include "demo_run_util.h"

#include <fstream>
#include <string>

namespace {

const std::string k_tool = std::string(TROV_BIN_DIR) + "/kvltable";
const std::string k_tool_fixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

class KvlTableTool : public DemoRunTest {};

TEST_F(KvlTableTool, TerminatedBlockWrittenBack) {
    int code = 0;
    std::string out = run_argv({k_tool, k_tool_fixtures + "terminated.KVL"}, env, &code);
    ASSERT_EQ(code, 0) << out;
    // Counted header group, measured width (escapes count nothing), rows
    // shifted by one with a first separator for the row-number column.
    EXPECT_EQ(out, "\n#SHOWTABLE\n0 2 0\n Kopf eins\n Kopf zwei\n1 0 3 11 2\n0.50\n7.50\n"
                   "  Name  Wert\n  Stahl  235\n  Holz    24\n  \316bBeton\316n   30\n");
    // What it wrote is a block again.
    std::ofstream(dir + "/again.KVL") << out;
    std::string again = run_argv({k_tool, dir + "/again.KVL"}, env, &code);
    ASSERT_EQ(code, 0) << again;
    EXPECT_NE(again.find("1 0 3 12 3\n0.50\n1.50\n8.50\n   Name  Wert\n"), std::string::npos) << again;
}

TEST_F(KvlTableTool, Refusals) {
    int code = 0;
    std::string out = run_argv({k_tool}, env, &code);
    EXPECT_EQ(code, 2) << out;
    out = run_argv({k_tool, dir + "/fehlt.KVL"}, env, &code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("nicht lesbar"), std::string::npos) << out;
    std::ofstream(dir + "/kurz.KVL") << "#SHOWTABLE\n0 0 0\n0 0 4 3\n a\n b\n";
    out = run_argv({k_tool, dir + "/kurz.KVL"}, env, &code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("keine lesbare Tabelle"), std::string::npos) << out;
}

} // namespace
