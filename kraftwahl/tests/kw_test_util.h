// Shared by the forces-selection tests: the samples, a program state over
// a private TEMP, and kraftwahl-probe run with commands on its input.
#pragma once
#include "kraftwahl.h"
#include "tool_run_util.h"
#include "trov_test_dir.h"

#include <plat/process.h>
#include <plat/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

inline const std::string kSamples = std::string(TROV_DEMO_DATA_DIR) + "/BEISPIELE/";
inline const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

// The program state of one test, its TEMP a folder of its own; everything
// goes when the test ends.
class KwState {
  public:
    explicit KwState(std::vector<std::string> args) : temp_("kw") {
        std::vector<const char*> argv = {"Kraftwahl"};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        KW_COMMAND_LINE line;
        std::string why;
        parsed_ = Parse_Kraftwahl_Command_Line(static_cast<int>(argv.size()), argv.data(), &line,
                                               &why) == 1;
        Init_Kraftwahl_State(parsed_ ? &line : nullptr, temp_.path().c_str());
    }
    ~KwState() { Free_Kraftwahl_State(); }
    bool parsed() const { return parsed_; }
    const TempDir& temp() const { return temp_; }
    std::string result_path() const { return temp_ / "Kraftwahl.res"; }

  private:
    TempDir temp_;
    bool parsed_ = false;
};

// Rows of the tree in list order.
inline std::vector<FORCE_ROW*> kw_rows() {
    std::vector<FORCE_ROW*> rows;
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next)
        for (SELECT_GROUP* group = cut->groups; group; group = group->next)
            for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
                for (FORCE_ROW* row = sub->rows; row; row = row->next)
                    rows.push_back(row);
    return rows;
}

// The row named so in the tree (the first), or null.
inline FORCE_ROW* kw_row(const char* cut_name_part, const char* row_name) {
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next) {
        if (!std::strstr(cut->name, cut_name_part)) continue;
        for (SELECT_GROUP* group = cut->groups; group; group = group->next)
            for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
                for (FORCE_ROW* row = sub->rows; row; row = row->next)
                    if (std::strcmp(row->name, row_name) == 0) return row;
    }
    return nullptr;
}

// kraftwahl-probe with TEMP in the test's folder, the build's screen fonts
// and `input` on its standard input.
inline ToolRun run_probe(const TempDir& t, const std::vector<std::string>& args,
                         const std::string& input, bool with_temp = true) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TEMP=", 5) != 0 && std::strncmp(*e, "DATA=", 5) != 0)
            env.push_back(*e);
    if (with_temp) env.push_back("TEMP=" + t.path());
    env.push_back(std::string("DATA=") + TROV_DATA_DIR);
    return run_tool(t, "kraftwahl-probe", args, {&input, &env});
}
