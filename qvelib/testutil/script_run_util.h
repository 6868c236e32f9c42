// A program run on the headless display with an event script, as the
// program tests do it: the script written into the run's folder, the
// program started there with the environment given, its stdout and stderr
// in a log beside it; and the script lines most tests are made of.
#pragma once
#include "plat/process.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The exit code of `program args` run in `folder` with the script (-1: it
// did not start, -2: it had to be stopped after limit_ms); its output in
// *out.
inline int Run_With_Event_Script(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& script, const std::string& folder,
                                 std::vector<std::string> env, std::string* out = nullptr,
                                 int limit_ms = 60000) {
    const std::string input = folder + "/in.txt";
    std::ofstream(input) << script;
    env.push_back("TROVINPUT=" + input);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    PLAT_SPAWN_OPTS o;
    o.env = &env;
    o.cwd = folder.c_str();
    const std::string log = folder + "/run.log";
    std::filesystem::remove(log); // the output file is appended to
    o.output_file = log.c_str();
    o.stop_pipe = false;
    PLAT_PROC proc;
    if (plat_spawn(argv, &o, &proc) != 0) return -1;
    int code = -1;
    if (plat_proc_wait_ms(&proc, limit_ms, &code) != 1) {
        plat_proc_terminate(&proc, 200);
        code = -2;
    }
    if (out) {
        std::ifstream in(log, std::ios::binary);
        *out = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return code;
}

// A left click at "x y" after the mouse came there.
inline std::string Script_Click(const std::string& where) {
    return "~300 move " + where + "\n+200 click left " + where + "\n";
}

// A screenshot into path, the mouse parked at "x y" first (off every
// button, whose comment boxes would show).
inline std::string Script_Shot(const std::string& path, const std::string& park) {
    return "~400 move " + park + "\n~400 screenshot " + path + "\n";
}
