// What the X11 runs of details share: its tools run headless in the
// project folder, and details started there as the desktop starts it.
#pragma once
#include "demo_run_util.h"
#include "x11_demo_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace details_x11_test {

const char* const DETAILS_TITLE = "sse Halle";

class DetailsX11Run : public DemoRunTest {
protected:
    // A tool headless in the project folder, with the test's environment
    // and `extra`; its output, with a last line "exit N" when it did not
    // end with 0.
    std::string tool_output(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& extra) {
        std::vector<std::string> e = env;
        for (const std::string& v : extra)
            e.push_back(v);
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out = dir + "/tool-out.txt", project = dir + "/PROJEKT";
        std::filesystem::remove(out);
        PLAT_SPAWN_OPTS o;
        o.env = &e;
        o.cwd = project.c_str();
        o.output_file = out.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return "exit -100";
        int code = -1;
        if (plat_proc_wait_ms(&p, 30000, &code) != 1) plat_proc_terminate(&p, 200);
        return slurp(out) + (code == 0 ? "" : "\nexit " + std::to_string(code));
    }
    // details on the component DETL under the server, in the project
    // folder, with the variables of `common` (in place of the server's
    // own) and TROVOBJ naming the current-object file; its output into
    // details.txt.
    void start_details(X11Demo& x11, X11Program& run, const std::vector<std::string>& common,
                       const std::string& curob) {
        xenv_ = x11.xenv;
        for (const std::string& v : common) {
            const std::string name = v.substr(0, v.find('=') + 1);
            std::erase_if(xenv_, [&name](const std::string& w) { return w.rfind(name, 0) == 0; });
        }
        std::erase_if(xenv_, [](const std::string& w) { return w.rfind("TROVOBJ=", 0) == 0; });
        xenv_.insert(xenv_.end(), common.begin(), common.end());
        xenv_.push_back("TROVOBJ=" + curob);
        out_file_ = dir + "/details.txt";
        const std::string project = dir + "/PROJEKT";
        x11_start_program(x11, run, {std::string(TROV_BIN_DIR) + "/details", "DETL"}, out_file_, DETAILS_TITLE,
                          &xenv_, project.c_str());
    }

    std::vector<std::string> xenv_;
    std::string out_file_;
};

} // namespace details_x11_test
