// Demo programs under a private Xvfb, typed at with xdotool: the server, the
// programs' environment (the test's without the headless settings), the X
// tools run against the server, and the values of xdotool's shell lines.
#pragma once
#include "../../platform/tests/xvfb_server.h"
#include "demo_run_util.h"

#include "plat/process.h"

#include <gtest/gtest.h>

#include <cstdio>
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

// One step of a demo run: the line of the headless script and what xdotool
// does for it ("WIN" stands for the frame's id), then the time the program
// gets to settle.
struct XStep {
    std::string script;
    std::vector<std::string> xdotool;
    int settle_ms;
};
// xdotool's move to (x, y) in the frame, then what follows.
inline std::vector<std::string> x_at(const char* x, const char* y, std::vector<std::string> then) {
    std::vector<std::string> a = {"mousemove", "--window", "WIN", x, y};
    a.insert(a.end(), then.begin(), then.end());
    return a;
}
// The headless script of the steps, the first after first_wait ms.
inline std::string x_steps_script(const std::vector<XStep>& steps, int first_wait = 1500) {
    std::string script;
    int wait = first_wait;
    for (const XStep& st : steps) {
        script += "+" + std::to_string(wait) + " " + st.script + "\n";
        wait = st.settle_ms;
    }
    return script;
}

// A demo started with "--halten" under the server, the steps done with
// xdotool once it says "Bereit": what it printed up to "Ende", the frame's
// size, its back buffer at the end (TROVSCREENSHOT) and the screen under its
// frame (import); the program is ended with a space and its code kept.
struct X11StepsRun {
    std::string out;
    int code = -1;
    int width = -1, height = -1;
    std::string back_buffer_png, screen_png;
};
inline X11StepsRun x11_run_steps(X11Demo& x11, const std::string& program,
                                 std::vector<std::string> args, const std::string& title_pattern,
                                 const std::vector<XStep>& steps) {
    X11StepsRun r;
    const std::string out_file = x11.dir + "/x11.txt";
    r.back_buffer_png = x11.dir + "/x11.png";
    r.screen_png = x11.dir + "/root.png";
    std::vector<std::string> e = x11.xenv;
    e.push_back("TROVSCREENSHOT=" + r.back_buffer_png);
    PLAT_SPAWN_OPTS o;
    o.env = &e;
    o.output_file = out_file.c_str();
    o.stop_pipe = false;
    PLAT_PROC demo;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--halten");
    if (plat_spawn(argv, &o, &demo) != 0) {
        ADD_FAILURE() << program << " startet nicht";
        return r;
    }
    struct Ender {
        PLAT_PROC* p;
        ~Ender() {
            if (p->pid > 0 && !p->ended) plat_proc_terminate(p, 200);
        }
    } ender{&demo};
    if (XvfbServer::wait_for_text(out_file, "Bereit\n", 10000).find("Bereit") == std::string::npos) {
        ADD_FAILURE() << "no \"Bereit\" from " << program;
        return r;
    }
    const X11Demo::Frame f = x11.frame(title_pattern);
    if (f.id.empty() || f.x < 0) {
        ADD_FAILURE() << "no frame " << title_pattern;
        return r;
    }
    r.width = f.width, r.height = f.height;
    plat_sleep_ms(1000);
    for (const XStep& st : steps) {
        std::vector<std::string> x = {"xdotool"};
        for (const std::string& a : st.xdotool) x.push_back(a == "WIN" ? f.id : a);
        if (x11.tool(x) != 0) {
            ADD_FAILURE() << "xdotool failed at " << st.script;
            return r;
        }
        plat_sleep_ms(unsigned(st.settle_ms));
    }
    r.out = XvfbServer::wait_for_text(out_file, "Ende\n", 10000);
    plat_sleep_ms(300);
    char crop[64];
    std::snprintf(crop, sizeof crop, "%dx%d+%d+%d", f.width, f.height, f.x, f.y);
    if (x11.tool({"import", "-display", x11.x.display, "-window", "root", "-crop", crop, "+repage",
                  r.screen_png}) != 0)
        ADD_FAILURE() << "import failed";
    if (x11.tool({"xdotool", "key", "space"}) != 0) ADD_FAILURE() << "xdotool key space failed";
    if (plat_proc_wait_ms(&demo, 10000, &r.code) != 1) ADD_FAILURE() << program << " did not end";
    return r;
}
