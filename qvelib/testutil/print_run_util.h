// A small installation for the tests of the print hand-off: EXEC holding
// the print manager's stand-in as "Druckhof", TEMP, HOME with its SPOOL
// folder, DRAM; programs run headless with their output caught.
#pragma once
#include "demo_run_util.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class PrintInstallTest : public DemoRunTest {
protected:
    std::string exec, temp, home, spool, dram, record;
    void SetUp() override {
        DemoRunTest::SetUp();
        namespace fs = std::filesystem;
        exec = dir + "/exec";
        temp = dir + "/temp";
        home = dir + "/home";
        spool = home + "/SPOOL";
        dram = home + "/DRAM";
        record = dir + "/record";
        fs::create_directories(exec);
        fs::create_directories(spool);
        fs::create_directories(dram);
        fs::create_symlink(std::string(TROV_TESTBIN_DIR) + "/druckhof_standin", exec + "/Druckhof");
        std::vector<std::string> kept;
        for (const std::string& v : env) {
            std::string name = v.substr(0, v.find('='));
            if (name != "HOME" && name != "DRAM" && name.rfind("STANDIN_", 0) != 0) kept.push_back(v);
        }
        env = kept;
        env.push_back("EXEC=" + exec);
        env.push_back("HOME=" + home);
        env.push_back("DRAM=" + dram);
        env.push_back("STANDIN_RECORD=" + record);
    }
    // Removes a variable from the environment the programs get.
    void unset(const std::string& name) {
        std::vector<std::string> kept;
        for (const std::string& v : env)
            if (v.substr(0, v.find('=')) != name) kept.push_back(v);
        env = kept;
    }
    void set(const std::string& name, const std::string& value) {
        unset(name);
        env.push_back(name + "=" + value);
    }
    // Runs the program with the arguments; stdout and stderr together.
    std::string run_args(const std::string& program, const std::vector<std::string>& args, int* code,
                         int limit_ms = 30000) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_argv(argv, env, code, limit_ms);
    }
    // What the stand-in recorded: its arguments (with the count first) and
    // the job it read.
    std::string recorded_args() { return slurp(record); }
    std::string recorded_job() { return slurp(record + ".job"); }
    bool recorded() { return std::filesystem::exists(record); }
    void forget_record() {
        std::filesystem::remove(record);
        std::filesystem::remove(record + ".job");
    }
    // The text with every occurrence of `what` replaced.
    static std::string replace_all(std::string s, const std::string& what, const std::string& with) {
        for (size_t p = 0; (p = s.find(what, p)) != std::string::npos; p += with.size()) s.replace(p, what.size(), with);
        return s;
    }
};
