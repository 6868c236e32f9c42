// Which variables of the machine's own environment a test keeps from the
// programs it starts.
#pragma once
#include <string>

// The system's own variables (TROV...) would point a started program at the
// machine's registry, display or scripted input; the layout check's report
// file is the one that goes along, so that the sheets of every program a
// test starts are checked when the check runs.
inline bool Trov_Own_Variable(const std::string& name) {
    return name.rfind("TROV", 0) == 0 && name != "TROVLAYOUTCHECK";
}

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

// The layout check for the programs a test starts, into a report of the
// test's own: the test asks what was found on its sheets. When the whole run
// is being checked (TROVLAYOUTCHECK set), the findings go on to that report
// as well when the test ends.
struct Layout_Report {
    std::string file;
    explicit Layout_Report(std::string f) : file(std::move(f)) { std::remove(file.c_str()); }
    ~Layout_Report() {
        const char* whole = std::getenv("TROVLAYOUTCHECK");
        if (!whole || !*whole) return;
        std::ifstream in(file);
        std::ofstream out(whole, std::ios::app);
        out << in.rdbuf();
    }
    // The environment with this report as the check's.
    void into(std::vector<std::string>& env) const {
        std::vector<std::string> kept;
        for (const std::string& e : env)
            if (e.rfind("TROVLAYOUTCHECK=", 0) != 0) kept.push_back(e);
        kept.push_back("TROVLAYOUTCHECK=" + file);
        env.swap(kept);
    }
    // The findings of the program whose sheet title begins with `sheet`,
    // a line each ("" for none).
    std::string findings(const std::string& program, const std::string& sheet) const {
        std::ifstream in(file);
        std::string out;
        for (std::string line; std::getline(in, line);) {
            const size_t tab = line.find('\t');
            if (tab == std::string::npos || line.substr(0, tab) != program) continue;
            if (line.compare(tab + 1, sheet.size(), sheet) != 0) continue;
            out += line + "\n";
        }
        return out;
    }
};
