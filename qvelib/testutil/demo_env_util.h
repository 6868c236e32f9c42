// The variables a demo installation's trov.env exports.
#pragma once
#include "file_bytes_util.h"

#include "plat/env.h"
#include "plat/process.h"

#include <sstream>
#include <string>
#include <vector>

// All but PATH, as "NAME=value" for a program's environment.
inline std::vector<std::string> demo_env_exports(const std::string& demo) {
    std::vector<std::string> out;
    std::istringstream trov_env(file_bytes(demo + "/trov.env"));
    for (std::string line; std::getline(trov_env, line);) {
        if (line.rfind("export ", 0) != 0 || line.find("PATH=") != std::string::npos) continue;
        std::string kv = line.substr(7);
        size_t eq = kv.find('=');
        std::string v = kv.substr(eq + 1);
        if (v.size() >= 2 && v.front() == '\'') v = v.substr(1, v.size() - 2);
        out.push_back(kv.substr(0, eq + 1) + v);
    }
    return out;
}

// The demo installation made in `demo` by the script make_demo from the
// built programs (bin_dir) and data (data_out), the script's output into
// the file `made`: empty, or "make_demo: " and that output when it failed.
inline std::string run_make_demo(const std::string& make_demo, const std::string& demo, const std::string& bin_dir,
                                 const std::string& data_out, const std::string& made) {
    PLAT_SPAWN_OPTS mo;
    mo.output_file = made.c_str();
    mo.stop_pipe = false;
    PLAT_PROC maker;
    if (plat_spawn({"/bin/bash", make_demo, demo, bin_dir, data_out}, &mo, &maker) != 0 || plat_proc_wait(&maker) != 0)
        return "make_demo: " + file_bytes(made);
    return "";
}

// A demo installation made in <dir>/demo for a test's programs, and the
// environment they get: this process's own without the installation's, the
// display's and the user's variables (and without the names in drop), then
// the demo's exports, PATH=/usr/bin:/bin (no mail program or browser of the
// machine) and HOME as given.
struct DemoInstallation {
    std::string demo;
    std::vector<std::string> env;
    std::string failure; // the maker's output when it failed, else empty

    // A demo export's value ("" when it has none).
    std::string value(const std::string& name) const {
        for (const std::string& e : env)
            if (e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=')
                return e.substr(name.size() + 1);
        return "";
    }
};

inline DemoInstallation make_demo_installation(const std::string& dir, const std::string& make_demo,
                                               const std::string& bin_dir, const std::string& data_out,
                                               const std::string& home,
                                               const std::vector<std::string>& drop = {}) {
    DemoInstallation d;
    d.demo = dir + "/demo";
    d.failure = run_make_demo(make_demo, d.demo, bin_dir, data_out, dir + "/make_demo.txt");
    if (!d.failure.empty()) return d;
    static const char* const own[] = {"DISPLAY", "EXEC", "DATA", "TEMP", "DRAM", "NAME", "HOME", "PATH"};
    for (const std::string& e : plat_env_native()) {
        const std::string name = e.substr(0, e.find('='));
        // The layout check's report file goes along to every program.
        bool keep = name.rfind("TROV", 0) != 0 || name == "TROVLAYOUTCHECK";
        for (const char* n : own) keep = keep && name != n;
        for (const std::string& n : drop) keep = keep && name != n;
        if (keep) d.env.push_back(e);
    }
    // HOME is the one given: the demo's (its desk) would stand before it.
    for (const std::string& e : demo_env_exports(d.demo))
        if (e.rfind("HOME=", 0) != 0) d.env.push_back(e);
    d.env.push_back("PATH=/usr/bin:/bin");
    d.env.push_back("HOME=" + home);
    return d;
}
