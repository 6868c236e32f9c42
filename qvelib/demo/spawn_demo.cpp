// spawn_demo: a frame that starts, watches and stops child processes.
//
//   spawn_demo
//       keys (also from an event script):
//         1  starts "spawn_demo kind frame 700 7" registered and asks the table
//            every 50 ms until it has ended: "Pruefen 5" (running), then
//            "Pruefen 1 Code 7"
//         2  starts "spawn_demo kind frame 30000 7" registered and stops it:
//            "Beendet 1 Code 255 nach N ms" (its frame placement is saved)
//         3  paints the yellow waiting mark, then waits for
//            "spawn_demo kind sleep 3000 9" while the frame keeps answering:
//            "Gewartet Code 9 nach N ms"; the frame's timer ticks only every
//            10 s, so N shows that the end was noticed at once
//         q  ends the demo (exit code 0)
//       Each line is printed and drawn into the frame's status list. The
//       children are this program again, found in EXEC, then on PATH.
//   spawn_demo kind frame MS N   the child: brings its frame ("QVE - Spawn
//                                child", 320 x 200, placement under
//                                "SpawnChildWindowSize") up, keeps answering
//                                messages for MS, ends with N
//   spawn_demo kind sleep MS N   the child: sleeps MS, ends with N
#include "qveframe.h"
#include "qvefont.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"

#include <plat/clock.h>
#include <plat/text.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const k_strings[15] = {
    nullptr,
    "0",                // 1 kind: standard frame
    "QVE - Spawn-Demo", // 2 title
    "560",              // 3 client width
    "360",              // 4 client height
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "0x5",              // 13 close box on, the screen follows the window
    "SpawnDemoWindowSize",
};

// The waiting mark's place (the tests look for its colour there).
const int MARK_X0 = 400, MARK_Y0 = 20, MARK_X1 = 540, MARK_Y1 = 60;
const PX_COLOR MARK_COLOUR = 0x2000D7FF; // gold (0x20BBGGRR)
const PX_COLOR BACKGROUND = 0x20E8E8F0;

const char* const k_child_strings[15] = {
    nullptr, "0", "QVE - Spawn child", "320", "200", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "SpawnChildWindowSize",
};

// The children are this program in its child role, found in EXEC, then on
// PATH (an installation holds no separate helper program).
std::string g_child = "spawn_demo";
std::vector<std::string> g_lines;

void draw_status() {
    int xo, yo, w, h, sp;
    pxQFnt(&xo, &yo, &w, &h, &sp);
    pxFgc(BACKGROUND);
    pxRect(10, 80, 550, 350);
    pxFgc(0x20000000);
    size_t first = g_lines.size() > 12 ? g_lines.size() - 12 : 0;
    int y = 90;
    for (size_t i = first; i < g_lines.size(); ++i, y += h + 4)
        pxText(20, y, g_lines[i].c_str(), int(g_lines[i].size()));
}

void say(const char* fmt, ...) {
    char buf[200];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    plat_message(stdout, "%s\n", buf);
    std::fflush(stdout);
    g_lines.emplace_back(buf);
    draw_status();
}

void picture() {
    pxBgc(BACKGROUND);
    pxCls();
    pxFgc(0x20000000);
    const char* hint = CP850("1: prüfen  2: beenden  3: warten  q: Ende");
    pxText(20, 30, hint, int(std::strlen(hint)));
    pxFlsh();
}

int spawn(uint32_t mode, std::vector<std::string> args) {
    args.insert(args.begin(), "kind");
    args.insert(args.begin(), g_child);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return QVESpawnv(mode, nullptr, argv.data());
}

void check_until_ended() {
    int slot = spawn(QVE_SPAWN_REGISTER, {"frame", "700", "7"});
    say("Kind gestartet: Slot %d", slot);
    if (slot <= 0) return;
    int last = -1;
    for (;;) {
        int32_t code = 0;
        int r = CheckQVEProcess(slot, &code);
        if (r == 5 && last != 5) say(CP850("Prüfen %d"), r);
        if (r != 5) {
            if (r == 1) say(CP850("Prüfen 1 Code %d"), int(code));
            else say(CP850("Prüfen %d"), r);
            return;
        }
        last = r;
        DispatchPXMessage();
        QVESleep(50);
    }
}

void stop_running_child() {
    int slot = spawn(QVE_SPAWN_REGISTER, {"frame", "30000", "7"});
    if (slot <= 0) {
        say("Kind nicht gestartet (%d)", slot);
        return;
    }
    // Give it the time to bring its frame up, answering our own messages.
    for (int i = 0; i < 10; ++i) {
        DispatchPXMessage();
        QVESleep(50);
    }
    int32_t code = 0;
    uint64_t t0 = plat_clock_ms();
    int r = TerminateQVEProcess(slot, &code);
    say("Beendet %d Code %d nach %d ms", r, int(code), int(plat_clock_ms() - t0));
}

void wait_for_child() {
    pxFgc(MARK_COLOUR);
    pxRect(MARK_X0, MARK_Y0, MARK_X1, MARK_Y1);
    pxFgc(0x20000000);
    const char* w = "Warte ...";
    pxText(MARK_X0 + 10, MARK_Y0 + 12, w, int(std::strlen(w)));
    // Not transferred here: only a frame that keeps answering while it
    // waits shows the mark.
    uint64_t t0 = plat_clock_ms();
    int code = spawn(QVE_SPAWN_WAIT, {"sleep", "3000", "9"});
    int took = int(plat_clock_ms() - t0);
    pxFgc(BACKGROUND);
    pxRect(MARK_X0, MARK_Y0, MARK_X1, MARK_Y1);
    say("Gewartet Code %d nach %d ms", code, took);
}

// The child role: "kind frame MS N" or "kind sleep MS N".
int child_main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "spawn_demo kind frame|sleep MS N\n");
        return 2;
    }
    const unsigned ms = unsigned(std::atoi(argv[3]));
    const int code = std::atoi(argv[4]);
    if (!std::strcmp(argv[2], "sleep")) {
        plat_sleep_ms(ms);
        return code;
    }
    if (std::strcmp(argv[2], "frame")) return 2;
    QVESetClientStrings(k_child_strings, 15);
    const uint64_t until = plat_clock_ms() + ms;
    do {
        DispatchPXMessage();
        plat_sleep_ms(10);
    } while (plat_clock_ms() < until);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "kind")) return child_main(argc, argv);
    QVESetClientStrings(k_strings, 15);
    DispatchPXMessage(); // the frame up before the drawing state is set
    picture();
    QVESetTimer(10000);
    say("Bereit");
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (;;) {
        unsigned r = GetQVEMessage(QVE_KEY_REMOVE | QVE_EXTENDED_KEYS, &rec);
        if (r & QVE_LOOP_ENDED) break;
        if (!(r & QVE_KEY_FOUND)) continue;
        if (rec.key == '1') check_until_ended();
        else if (rec.key == '2') stop_running_child();
        else if (rec.key == '3') wait_for_child();
        else if (rec.key == 'q' || rec.key == 'Q') break;
        pxFlsh();
    }
    return 0;
}
