// Demo programs under a private Xvfb, typed at with xdotool: the server, the
// programs' environment (the test's without the headless settings), the X
// tools run against the server, and the values of xdotool's shell lines.
#pragma once
#include "../../platform/tests/xvfb_server.h"
#include "demo_run_util.h"
#include "x11_rest_util.h"

#include "plat/process.h"

#include <gtest/gtest.h>

#include <csignal>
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
    // Runs a tool against the display (ended after k_x11_patience_ms); its
    // exit code (-1 when it had to be ended), its output in *out.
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
        if (plat_proc_wait_ms(&p, k_x11_patience_ms, &code) != 1) {
            plat_proc_terminate(&p, 200);
            return -1;
        }
        if (out) *out = slurp(f);
        return code;
    }
    // The program and the server have done what they were given: both at
    // rest together (see wait_until_all_idle).
    bool settle(int pid, int limit_ms = k_x11_patience_ms) {
        return wait_until_all_idle({pid, x.proc.pid}, 150, limit_ms);
    }
    // As settle, with the programs the program has started (a converter it
    // waits for takes no input meanwhile): all at rest, and no new one
    // started while they were watched.
    bool settle_tree(int pid, int limit_ms = k_x11_patience_ms) {
        const uint64_t t0 = plat_clock_ms();
        for (;;) {
            std::vector<int> pids = proc_tree(pid);
            pids.push_back(x.proc.pid);
            const int left = limit_ms - int(plat_clock_ms() - t0);
            if (left <= 0 || !wait_until_all_idle(pids, 150, left)) return false;
            std::vector<int> again = proc_tree(pid);
            again.push_back(x.proc.pid);
            if (again == pids) return true;
        }
    }
    // What the program drew has reached its window (see wait_until_drawn).
    bool drawn(int pid) { return wait_until_drawn(pid, x.proc.pid); }
    // The frame window named by the pattern once it is viewable (xdotool
    // search, waiting for it at most k_x11_patience_ms): its id (empty when
    // not found) and place on the root. A program says it is ready when it
    // has asked for its window; the server may map it a good while later.
    struct Frame {
        std::string id;
        int x = -1, y = -1, width = -1, height = -1;
    };
    Frame frame(const std::string& name_pattern) {
        Frame f;
        std::string found, geometry;
        if (tool({"xdotool", "search", "--sync", "--onlyvisible", "--name", name_pattern},
                 &found) != 0)
            return f;
        std::string id = found.substr(0, found.find('\n'));
        if (tool({"xdotool", "getwindowgeometry", "--shell", id}, &geometry) != 0) return f;
        f.id = id;
        f.x = xdotool_shell_value(geometry, "X"), f.y = xdotool_shell_value(geometry, "Y");
        f.width = xdotool_shell_value(geometry, "WIDTH");
        f.height = xdotool_shell_value(geometry, "HEIGHT");
        return f;
    }
    // xdotool with the arguments, "WIN" standing for the frame's id; its
    // exit code. When the window is gone (BadWindow: the program has made a
    // new one under the same name) the frame is looked up again and the
    // action repeated with the new one, at most twice. xdotool stops at the
    // first command that fails, so nothing after the bad window was done.
    int act(Frame& f, const std::string& name_pattern, const std::vector<std::string>& args,
            std::string* out = nullptr) {
        std::string said;
        int code = -1;
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::vector<std::string> argv = {"xdotool"};
            for (const std::string& a : args)
                argv.push_back(a == "WIN" ? f.id : a);
            code = tool(argv, &said);
            if (code == 0 || said.find("BadWindow") == std::string::npos) break;
            Frame again = frame(name_pattern);
            if (again.id.empty() || again.id == f.id) break;
            f = again;
        }
        if (out) *out = said;
        return code;
    }
    // The screen under the frame into the file (import); true when written.
    bool grab(const Frame& f, const std::string& file) {
        char crop[64];
        std::snprintf(crop, sizeof crop, "%dx%d+%d+%d", f.width, f.height, f.x, f.y);
        return tool({"import", "-display", x.display, "-window", "root", "-crop", crop, "+repage",
                     file}) == 0;
    }
    // After input that ends the program: true when it has ended (its code
    // in *code), false when it came to rest still running, so the input was
    // not taken as one that ends it. The pauses of its end are not taken
    // for rest: at rest means for more than a second.
    bool ended_after_input(PLAT_PROC* p, int* code) {
        wait_until_all_idle({p->pid, x.proc.pid}, 1200, k_x11_patience_ms);
        return plat_proc_wait_ms(p, 100, code) == 1;
    }
    // Sends the key (through the keyboard: to the window under the pointer)
    // until the program has ended, at most three times, each time once it
    // is at rest; true when it ended, its code in *code.
    bool end_with_key(PLAT_PROC* p, const std::string& key, int* code) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!settle(p->pid)) break;
            if (tool({"xdotool", "key", key}) != 0) break;
            if (ended_after_input(p, code)) return true;
        }
        return plat_proc_wait_ms(p, k_x11_patience_ms, code) == 1;
    }
    // Clicks at (px, py) in the frame until the program has ended, as
    // end_with_key (a click that ended it may find the window gone).
    bool end_with_click(PLAT_PROC* p, Frame& f, const std::string& name_pattern,
                        const std::string& px, const std::string& py, int* code) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!settle(p->pid)) break;
            // The pointer rests on the place before the click, as a hand does.
            int clicked = act(f, name_pattern, {"mousemove", "--window", "WIN", px, py});
            if (clicked == 0 && settle(p->pid)) clicked = act(f, name_pattern, {"click", "1"});
            if (ended_after_input(p, code)) return true;
            if (clicked != 0) break;
        }
        return plat_proc_wait_ms(p, k_x11_patience_ms, code) == 1;
    }
};

// One step of a demo run: the line of the headless script, what xdotool
// does for it ("WIN" stands for the frame's id), and the time the headless
// script gives the program before the next step. Under X11 the next step
// comes once the program and the server are at rest, except after a short
// press: its release (the next step) follows settle_ms later in the same
// xdotool run, as a user lets go before the program repeats a held button.
struct XStep {
    std::string script;
    std::vector<std::string> xdotool;
    int settle_ms;
    bool short_press = false;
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

// Does the steps with xdotool on the frame of the running program (pid),
// each once the one before has been taken; false (with a failure added)
// when a step fails or the program does not come to rest.
inline bool x11_do_steps(X11Demo& x11, int pid, X11Demo::Frame& f, const std::string& title_pattern,
                         const std::vector<XStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const XStep& st = steps[i];
        std::vector<std::string> args = st.xdotool;
        if (st.short_press && i + 1 < steps.size()) {
            char pause[32];
            std::snprintf(pause, sizeof pause, "%.3f", st.settle_ms / 1000.0);
            args.insert(args.end(), {"sleep", pause});
            args.insert(args.end(), steps[i + 1].xdotool.begin(), steps[i + 1].xdotool.end());
            ++i;
        }
        std::string said;
        if (x11.act(f, title_pattern, args, &said) != 0) {
            ADD_FAILURE() << "xdotool failed at " << st.script << ": " << said;
            return false;
        }
        if (!x11.settle(pid)) {
            ADD_FAILURE() << "the program does not come to rest after " << st.script;
            return false;
        }
    }
    return true;
}

// A program started under the server, with its frame. Should the test
// end while it still runs, it is ended (let go on first, in case the test
// had stopped it).
struct X11Program : PLAT_PROC {
    X11Demo::Frame f;
    X11Program() = default;
    X11Program(const X11Program&) = delete;
    X11Program& operator=(const X11Program&) = delete;
    ~X11Program() {
        if (pid > 0 && !ended) {
            kill(pid, SIGCONT);
            plat_proc_terminate(this, 200);
        }
    }
};

// argv started under the server (with env, or the server's xenv; in cwd
// when given), its output into out_file; once its frame named by
// title_pattern is there, the program and the server at rest and its
// drawing on the screen. Fatal failures when not: call it in
// ASSERT_NO_FATAL_FAILURE.
inline void x11_start_program(X11Demo& x11, X11Program& run, const std::vector<std::string>& argv,
                              const std::string& out_file, const std::string& title_pattern,
                              const std::vector<std::string>* env = nullptr, const char* cwd = nullptr) {
    PLAT_SPAWN_OPTS o;
    o.env = env ? env : &x11.xenv;
    o.cwd = cwd;
    o.output_file = out_file.c_str();
    o.stop_pipe = false;
    ASSERT_EQ(plat_spawn(argv, &o, &run), 0);
    run.f = x11.frame(title_pattern);
    ASSERT_FALSE(run.f.id.empty()) << slurp(out_file);
    ASSERT_TRUE(x11.settle(run.pid));
    ASSERT_TRUE(x11.drawn(run.pid));
}

// A demo started with "--halten" under the server, the steps done with
// xdotool once it says "Bereit" and its frame is viewable: what it printed
// up to "Ende", the frame's size, its back buffer at the end
// (TROVSCREENSHOT) and the screen under its frame (import); the program is
// ended with a space and its code kept.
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
    X11Program demo;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--halten");
    if (plat_spawn(argv, &o, &demo) != 0) {
        ADD_FAILURE() << program << " startet nicht";
        return r;
    }
    if (XvfbServer::wait_for_text(out_file, "Bereit\n", k_x11_patience_ms).find("Bereit") ==
        std::string::npos) {
        ADD_FAILURE() << "no \"Bereit\" from " << program;
        return r;
    }
    X11Demo::Frame f = x11.frame(title_pattern);
    if (f.id.empty() || f.x < 0) {
        ADD_FAILURE() << "no frame " << title_pattern;
        return r;
    }
    r.width = f.width, r.height = f.height;
    // Mapped and its first exposures answered before the first input.
    if (!x11.settle(demo.pid)) ADD_FAILURE() << program << " does not come to rest";
    if (!x11_do_steps(x11, demo.pid, f, title_pattern, steps)) return r;
    r.out = XvfbServer::wait_for_text(out_file, "Ende\n", k_x11_patience_ms);
    if (!x11.drawn(demo.pid)) ADD_FAILURE() << program << " does not come to rest after Ende";
    if (!x11.grab(f, r.screen_png)) ADD_FAILURE() << "import failed";
    if (!x11.end_with_key(&demo, "space", &r.code)) ADD_FAILURE() << program << " did not end";
    return r;
}
