// A temporary installation for the start chain's tests: TROVTOP with TEMP,
// TROVWIN with EXEC and DATA, a registry of its own (TROVREGISTRY), the
// chain's programs linked into EXEC and the stand-in (chain_standin) as the
// patch installer. Everything goes when the test ends, passed or failed.
#pragma once
#include "trov_test_dir.h"

#include <plat/clock.h>
#include <plat/env.h>
#include <plat/process.h>
#include <plat/registry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace chaintest {

namespace fs = std::filesystem;

inline const std::string k_bin = TROV_BIN_DIR;
inline const std::string k_standin = std::string(TROV_TESTBIN_DIR) + "/chain_standin";

inline std::string slurp(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write(const std::string& f, const std::string& text) {
    std::ofstream(f, std::ios::binary) << text;
}

// Polls until the condition holds or ms have passed; its last answer.
template <class F> bool wait_until(F cond, int ms = 10000) {
    const uint64_t t0 = plat_clock_ms();
    for (;;) {
        if (cond()) return true;
        if (plat_clock_ms() - t0 > uint64_t(ms)) return false;
        plat_sleep_ms(20);
    }
}

// The lines of a stand-in's log that begin with the prefix, the prefix cut.
inline std::vector<std::string> lines_with(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    size_t a = 0;
    while (a < text.size()) {
        size_t b = text.find('\n', a);
        if (b == std::string::npos) b = text.size();
        std::string l = text.substr(a, b - a);
        if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l.substr(prefix.size()));
        a = b + 1;
    }
    return out;
}

// The value of NAME in "env NAME=value" lines (or "NAME=value" lines of a
// dump); "<fehlt>" when missing.
inline std::string env_of(const std::string& text, const std::string& name,
                          const std::string& prefix = "env ") {
    for (const std::string& l : lines_with(text, prefix + name + "="))
        return l;
    return "<fehlt>";
}

class Installation : public ::testing::Test {
  protected:
    TempDir t{"trov-chain"};
    std::string top, win, exec, data, reg, logs, standin_log, out;
    std::string old_registry;
    bool had_registry = false;
    std::vector<std::string> extra; // variables for the next run

    void SetUp() override {
        ASSERT_TRUE(t.ok());
        top = t / "TOP";
        win = t / "WIN";
        exec = win + "/EXEC";
        data = win + "/DATA";
        reg = t / "reg";
        logs = t / "logs";
        standin_log = logs + "/standin.log";
        out = logs + "/out.txt";
        for (const std::string& d : {top + "/TEMP", exec, data + "/SCREEN", reg, logs})
            fs::create_directories(d);
        had_registry = plat_env_get("TROVREGISTRY", old_registry);
        plat_env_set("TROVREGISTRY", reg.c_str());
        ASSERT_EQ(plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH\\INST"), 0);
        set_install("TROVTOP", top);
        set_install("TROVWIN", win);
        for (const char* p : {"qvestart", "trovsh"})
            fs::create_symlink(k_bin + "/" + p, exec + "/" + p);
        fs::create_symlink(k_bin + "/qvekonsole", exec + "/_qvestrt");
        // The patch installer's files; the fonts in another spelling.
        fs::copy_file(k_standin, exec + "/Nachzug");
        for (const char* f : {"libtrovwin.so", "libtrovgrft.so"})
            write(exec + "/" + f, f);
        write(exec + "/7za", "#!/bin/sh\n");
        fs::permissions(exec + "/7za", fs::perms::owner_all);
        write(data + "/PatchInstSym.bmp", "BM");
        write(data + "/PatchInstBG.bmp", "BM");
        for (int i = 0; i < 7; ++i)
            write(data + "/SCREEN/FONT" + std::to_string(i) + ".BFF", "font");
        // The start script: its environment, then the end.
        write(exec + "/qvestart.sh", "set > $TROVTOP/env.txt\necho fertig > $TROVTOP/done.txt\n");
    }
    void TearDown() override {
        // Whatever of the chain still runs is given a moment to end.
        wait_until([&] { return !fs::exists(top + "/env.txt") || fs::exists(top + "/done.txt"); },
                   5000);
        plat_env_set("TROVREGISTRY", had_registry ? old_registry.c_str() : nullptr);
    }

    void set_install(const char* name, const std::string& value) {
        ASSERT_EQ(plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH\\INST", name, PLAT_REG_SZ,
                               value.c_str(), true),
                  0);
    }
    void set_user(const char* name, const char* value) {
        if (value)
            ASSERT_EQ(
                plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", name, PLAT_REG_SZ, value, true),
                0);
        else
            plat_reg_delete_value(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", name);
    }
    std::string user_value(const char* name, const char* key = "SOFTWARE\\trov-GmbH") {
        std::string v;
        PLAT_REG_TYPE type;
        if (plat_reg_get_string(PLAT_HIVE_USER, key, name, &type, v) != 0) return "<fehlt>";
        return v;
    }

    // The environment of a run: ours without the installation's variables,
    // headless, with the sandbox registry and the stand-in's log.
    std::vector<std::string> run_env() {
        std::vector<std::string> env;
        for (const std::string& e : plat_env_native()) {
            std::string name = e.substr(0, e.find('='));
            static const char* const drop[] = {"TROVTOP",
                                               "TROVWIN",
                                               "TROVNET",
                                               "TROVMEM",
                                               "EXEC",
                                               "DATA",
                                               "TROVINPUT",
                                               "DISPLAY",
                                               "TROVDISPLAY",
                                               "TROVANSWER",
                                               "LD_LIBRARY_PATH",
                                               "_QVE_CWD_",
                                               "QT_PLUGIN_PATH",
                                               "CSF_MDTVTexturesDirectory",
                                               "TROVOBJ"};
            bool keep = true;
            for (const char* d : drop)
                keep = keep && name != d;
            if (keep && name.compare(0, 8, "STANDIN_") != 0) env.push_back(e);
        }
        env.push_back("TROVDISPLAY=headless");
        env.push_back("TROVREGISTRY=" + reg);
        env.push_back("STANDIN_LOG=" + standin_log);
        for (const std::string& e : extra) {
            std::string name = e.substr(0, e.find('=') + 1);
            std::erase_if(
                env, [&](const std::string& x) { return x.compare(0, name.size(), name) == 0; });
            env.push_back(e);
        }
        return env;
    }

    // Runs a program (argv[0] a path) in the folder, output (both streams)
    // to `out`; its exit code, -1 when it did not end within 15 s.
    int run(const std::vector<std::string>& argv, const std::string& cwd = "") {
        std::vector<std::string> env = run_env();
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.stop_pipe = false;
        o.output_file = out.c_str();
        if (!cwd.empty()) o.cwd = cwd.c_str();
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -2;
        int code = -1;
        if (plat_proc_wait_ms(&p, 15000, &code) != 1) {
            plat_proc_terminate(&p, 200);
            return -1;
        }
        return code;
    }
    int qvestart() { return run({exec + "/qvestart"}); }

    // The start script's view once the chain has reached it: its
    // environment dump ("" when it never came).
    std::string script_env() {
        if (!wait_until([&] { return fs::exists(top + "/done.txt"); })) return "";
        return slurp(top + "/env.txt");
    }
    std::vector<std::string> temp_entries() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(top + "/TEMP"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace chaintest
