// A stand-in for the companion tools in the launcher tests, started under
// the name of the tool it plays (the test links it into a temporary EXEC):
//   Teilwahl N        a frame "QVE - Bauteilauswahl" for a moment (400 ms,
//                     or TOOLTEST_HOLD_MS); then the
//                     file TOOLTEST_ANSWER (when set) becomes TEMP/Teilwahl.tmp
//   Planschau PLAN [X] a frame "QVE - Planbearbeitung" for a moment
//   Bildraum ID       a frame "QVE - Bildraum" until asked to stop (at most 5 s)
//   Kraftwahl ARGS    a frame "QVE - Schnittgrößenauswahl" for a moment; then
//                     the file TOOLTEST_RESULT (when set) becomes
//                     TEMP/Kraftwahl.res; TOOLTEST_NO_WINDOW=1: only the file, no frame
// Each start appends its name and arguments as one line to TEMP/starts.txt.
#include "plat/clock.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/process.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::string name = argv[0];
    name = name.substr(name.find_last_of("/\\") + 1);
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    const std::string temp = plat_env_str("TEMP", "/tmp");
    {
        std::ofstream log(temp + "/starts.txt", std::ios::app);
        log << name;
        for (int i = 1; i < argc; ++i)
            log << ' ' << argv[i];
        log << '\n';
    }
    const char* title = name == "teilwahl"    ? "QVE - Bauteilauswahl"
                        : name == "planschau" ? "QVE - Planbearbeitung"
                        : name == "kraftwahl" ? "QVE - Schnittgr\x94\xE1" "enauswahl"
                                              : "QVE - Bildraum";
    auto copy_result = [&] {
        std::string result = plat_env_str("TOOLTEST_RESULT");
        if (result.empty()) return;
        std::ifstream in(result, std::ios::binary);
        std::ofstream out(temp + "/Kraftwahl.res", std::ios::binary);
        out << in.rdbuf();
    };
    if (name == "kraftwahl" && plat_env_str("TOOLTEST_NO_WINDOW") == "1") {
        copy_result();
        return 0;
    }
    PLAT_WINDOW_OPTS opts;
    opts.width = 200;
    opts.height = 100;
    opts.title = title;
    PLAT_FRAME_OPTS frame;
    frame.wclass = "QVE-Frame";
    PLAT_WINDOW* win = plat_frame_create(&opts, &frame);
    if (!win) return 3;
    if (name == "bildraum") {
        int stop = plat_stop_fd_take();
        if (stop >= 0)
            plat_stop_fd_wait(stop, 5000);
        else
            plat_sleep_ms(5000);
    } else {
        plat_sleep_ms(unsigned(std::atoi(plat_env_str("TOOLTEST_HOLD_MS", "400").c_str())));
    }
    if (name == "kraftwahl") copy_result();
    if (name == "teilwahl") {
        std::string answer = plat_env_str("TOOLTEST_ANSWER");
        if (!answer.empty()) {
            std::ifstream in(answer, std::ios::binary);
            std::ofstream out(temp + "/Teilwahl.tmp", std::ios::binary);
            out << in.rdbuf();
        }
    }
    plat_window_destroy(win);
    return 0;
}
