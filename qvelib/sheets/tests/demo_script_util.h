// The demo tests that type at a demo with an event script and read what it
// printed once it was ready.
#pragma once
#include "demo_run_util.h"

#include <fstream>
#include <string>
#include <vector>

// An event script: the first line 800 ms after the start, every other one
// `gap` ms after the line before unless it brings its own "+N"; `last`
// ends it.
inline std::string timed_script(const std::vector<std::string>& lines, int gap,
                                const std::string& last) {
    std::string s;
    bool first = true;
    for (const std::string& l : lines) {
        s += (l[0] == '+' ? "" : first ? "+800 " : "+" + std::to_string(gap) + " ") + l + "\n";
        first = false;
    }
    return s + "+" + std::to_string(gap) + " " + last + "\n";
}

// What the demo printed after its line "Bereit".
inline std::string after_ready(const std::string& out) {
    size_t at = out.find("Bereit\n");
    return at == std::string::npos ? "<nicht bereit>\n" + out : out.substr(at + 7);
}

class ScriptedDemoTest : public DemoRunTest {
  protected:
    // Runs the program with the arguments and the script; as run.
    std::string run_script(const std::string& program, const std::string& script,
                           const std::vector<std::string>& args, int* code) {
        std::ofstream(dir + "/in.txt") << script;
        std::vector<std::string> e = env;
        e.push_back("TROVINPUT=" + dir + "/in.txt");
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_argv(argv, e, code);
    }
};
