// Helpers of the annex editor's tests: a private installation (DATA with
// the built NAD folder, DRAM, TEMP) and runs of annex-probe on it.
#pragma once
#include "nad.h"
#include "script_run_util.h"
#include "tool_run_util.h"
#include "trov_test_dir.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace annex_test {

class Install : public ::testing::Test {
  protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        ASSERT_TRUE(dir.ok());
        data = dir / "DATA";
        dram = dir / "DRAM";
        temp = dir / "TEMP";
        fs::create_directories(data + "/NAD");
        fs::create_directories(dram + "/NADS");
        fs::create_directories(temp);
        for (const auto& e : fs::directory_iterator(TROV_BUILT_NAD_DIR))
            fs::copy_file(e.path(), data + "/NAD/" + e.path().filename().string());
        for (const std::string& e : plat_env_native()) {
            const std::string name = e.substr(0, e.find('='));
            if (name == "DATA" || name == "DRAM" || name == "TEMP" || name == "NAME" ||
                name == "DISPLAY")
                continue;
            env.push_back(e);
        }
        env.push_back("DATA=" + data);
        env.push_back("DRAM=" + dram);
        env.push_back("TEMP=" + temp);
        env.push_back("TROVDISPLAY=headless");
        env.push_back("TROVREGISTRY=" + (dir / "reg"));
    }
    // A user document with standard values as DRAM\NADS\<number>.NAD.
    void user_nad(int number, const char* name, int code = 5) {
        NAD_DOCUMENT d{};
        Set_Standard_Document(&d, name);
        d.national_code = code;
        ASSERT_EQ(Write_NAD_File((dram + "/NADS/" + std::to_string(number) + ".NAD").c_str(), &d),
                  1);
    }
    ToolRun probe(const std::string& script) {
        ToolRunInput in;
        in.stdin_text = &script;
        in.env = &env;
        return run_tool(dir, "annex-probe", {}, in);
    }
    TempDir dir{"annex"};
    std::string data, dram, temp;
    std::vector<std::string> env;
};

// The list lines of annex-probe: marker, kind, code and name in « ».
inline std::string row(bool current, char kind, int code, const std::string& name) {
    char head[16];
    std::snprintf(head, sizeof head, "%c %c %2d ", current ? '*' : ' ', kind, code);
    return head + std::string("\xae") + name + "\xaf\n";
}

// The editor Annexpult run as a program on the installation: EXEC, the
// screen fonts in DATA, runs with an event script in the test's folder (so
// that typed file names may be relative and pictures do not show the
// folder).
class Program : public Install {
  protected:
    void SetUp() override {
        Install::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        std::filesystem::create_directories(dir / "EXEC");
        std::filesystem::create_directories(data + "/SCREEN");
        for (const auto& e : std::filesystem::directory_iterator(TROV_SCREEN_FONT_DIR))
            std::filesystem::copy_file(e.path(), data + "/SCREEN/" + e.path().filename().string());
        env.push_back("EXEC=" + (dir / "EXEC"));
    }
    // Its exit code; its output in *out.
    int run(const std::vector<std::string>& args, const std::string& script, std::string* out = nullptr,
            const std::vector<std::string>* environment = nullptr) {
        return Run_With_Event_Script(std::string(TROV_BIN_DIR) + "/Annexpult", args, script, dir.path(),
                                     environment ? *environment : env, out);
    }
    static std::string click(const std::string& where) { return Script_Click(where); }
    std::string shot(const std::string& name) { return Script_Shot(dir / name, "700 20"); }
};

} // namespace annex_test
