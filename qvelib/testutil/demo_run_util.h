// Shared set-up of the tests that run a demo program end to end on the
// headless display: a private folder, TEMP and registry (with the user key,
// as on an installed system), the caller's environment without its TROV* and
// display variables, and a run with an event script.
#pragma once
#include "test_env_util.h"
#include "plat/env.h"
#include "plat/process.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A test name made of a case's description, for the cases of a table
// that run as tests of their own: "IPE 300 by Down and Return" ->
// "Ipe300ByDownAndReturn".
inline std::string Case_Test_Name(const char* description) {
    std::string out;
    bool upper = true;
    for (const char* c = description; *c; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        const bool alnum = (ch >= '0' && ch <= '9') || ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z');
        if (!alnum) {
            // Apostrophes and umlauts stay inside their word.
            if (ch != '\'' && ch < 0x80) upper = true;
            continue;
        }
        out += static_cast<char>(upper && ch >= 'a' ? ch - 0x20 : !upper && ch <= 'Z' && ch >= 'A' ? ch + 0x20 : ch);
        upper = false;
    }
    return out;
}

inline std::string slurp(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program started in the background, its stdout and stderr in a file;
// ended at the latest when this goes out of scope.
struct BackgroundRun {
    PLAT_PROC proc;
    std::string output;
    // True when it started.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& output_file) {
        output = output_file;
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.output_file = output.c_str();
        o.stop_pipe = false;
        return plat_spawn(argv, &o, &proc) == 0;
    }
    void stop() {
        if (proc.pid > 0 && !proc.ended) plat_proc_terminate(&proc, 200);
    }
    ~BackgroundRun() { stop(); }
};

class DemoRunTest : public ::testing::Test {
protected:
    std::string dir;
    std::vector<std::string> env;
    void SetUp() override {
        char tmpl[] = "/tmp/trov-demo-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            if (Trov_Own_Variable(name) || name == "DISPLAY" || name == "EXEC" ||
                name == "TEMP")
                continue;
            env.push_back(e);
        }
        env.push_back("TROVREGISTRY=" + dir + "/reg");
        env.push_back("TROVDISPLAY=headless");
        env.push_back("TROVMONITORS=1024x768+0+0");
        // The demo claims its work-path marker here.
        std::filesystem::create_directory(dir + "/temp");
        env.push_back("TEMP=" + dir + "/temp");
        with_registry([] { plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH"); });
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs f with this test's registry as the process's.
    template <class F> void with_registry(F f) {
        std::string old;
        bool had = plat_env_get("TROVREGISTRY", old);
        plat_env_set("TROVREGISTRY", (dir + "/reg").c_str());
        f();
        plat_env_set("TROVREGISTRY", had ? old.c_str() : nullptr);
    }
    // A value of the user key "SOFTWARE\trov-GmbH" ("" when missing).
    std::string reg_value(const char* name) {
        std::string v;
        with_registry([&] {
            PLAT_REG_TYPE t;
            plat_reg_get_string(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", name, &t, v);
        });
        return v;
    }

    // Runs the program with the event script; its output (stdout and
    // stderr), the exit code in *code (-1 when it had to be ended).
    std::string run(const std::string& program, const std::string& script, int* code,
                    int limit_ms = 30000) {
        std::ofstream(dir + "/in.txt") << script;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        return run_argv({program}, e, code, limit_ms);
    }
    // Runs the argument vector with the environment; as run.
    std::string run_argv(const std::vector<std::string>& argv, const std::vector<std::string>& e, int* code,
                         int limit_ms = 30000) {
        PLAT_SPAWN_OPTS o;
        o.env = &e;
        std::string out = dir + "/out.txt";
        std::filesystem::remove(out); // the output file is appended to
        o.output_file = out.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return "<no start>";
        int c = 0;
        if (plat_proc_wait_ms(&p, limit_ms, &c) != 1) {
            plat_proc_terminate(&p);
            c = -1;
        }
        *code = c;
        return slurp(out);
    }
    // The environment for the X11 display (a private Xvfb) instead of the
    // headless one.
    void use_display(const std::string& display) {
        std::vector<std::string> e;
        for (const std::string& v : env)
            if (v.rfind("TROVDISPLAY=", 0) != 0) e.push_back(v);
        e.push_back("DISPLAY=" + display);
        env = e;
    }
};
