// Demo programs under a private Xvfb, typed at with xdotool: the server, the
// programs' environment (the test's without the headless settings), the X
// tools run against the server, and the values of xdotool's shell lines.
#pragma once
#include "../../platform/tests/xvfb_server.h"
#include "demo_run_util.h"

#include "plat/process.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// The value of NAME in xdotool's "NAME=value" lines, -1 when missing.
inline int xdotool_shell_value(const std::string& lines, const std::string& name) {
    size_t at = ("\n" + lines).find("\n" + name + "=");
    return at == std::string::npos ? -1 : std::atoi(lines.c_str() + at + name.size() + 1);
}

struct X11Demo {
    XvfbServer x;
    std::vector<std::string> xenv;
    std::string dir;

    // Starts the server for programs run with env; empty, or why not.
    std::string start(const std::vector<std::string>& env, const std::string& folder,
                      std::initializer_list<const char*> tools = {"xdotool", "import"}) {
        dir = folder;
        const std::string why_not = x.start_for_programs("1024x768x24", tools);
        if (!why_not.empty()) return why_not;
        for (const std::string& e : env)
            if (e.rfind("TROVDISPLAY=", 0) != 0 && e.rfind("TROVMONITORS=", 0) != 0) xenv.push_back(e);
        xenv.push_back("DISPLAY=" + x.display);
        return "";
    }
    // Runs a tool against the display (at most 20 s); its exit code (-1 when
    // it had to be ended), its output in *out.
    int tool(const std::vector<std::string>& argv, std::string* out = nullptr) {
        const std::string f = dir + "/tool.txt";
        std::filesystem::remove(f); // the output file is appended to
        PLAT_SPAWN_OPTS o;
        o.env = &xenv;
        o.output_file = f.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -1;
        int code = -1;
        if (plat_proc_wait_ms(&p, 20000, &code) != 1) {
            plat_proc_terminate(&p, 200);
            return -1;
        }
        if (out) *out = slurp(f);
        return code;
    }
    // The frame window named by the pattern (xdotool search, waiting for it
    // with sync): its id (empty when not found) and place on the root.
    struct Frame {
        std::string id;
        int x = -1, y = -1, width = -1, height = -1;
    };
    Frame frame(const std::string& name_pattern, bool sync = false) {
        Frame f;
        std::string found, geometry;
        std::vector<std::string> search = {"xdotool", "search"};
        if (sync) search.push_back("--sync");
        search.insert(search.end(), {"--name", name_pattern});
        if (tool(search, &found) != 0) return f;
        std::string id = found.substr(0, found.find('\n'));
        if (tool({"xdotool", "getwindowgeometry", "--shell", id}, &geometry) != 0) return f;
        f.id = id;
        f.x = xdotool_shell_value(geometry, "X"), f.y = xdotool_shell_value(geometry, "Y");
        f.width = xdotool_shell_value(geometry, "WIDTH");
        f.height = xdotool_shell_value(geometry, "HEIGHT");
        return f;
    }
};
