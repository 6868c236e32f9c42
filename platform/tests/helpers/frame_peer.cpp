// Another program with a frame, for the tests of the frame registry:
//   frame_peer CLASS TITLE [MS]
// makes a frame of that class and title (on the backend the environment
// chooses), prints "ready <id>", then reports the requests it gets:
// "syscommand N", "raise", "minimize", "restore" and goes on; "close" ends
// it with exit code 1, "quit" with 3; nothing for MS milliseconds (default
// 20000) with 9. Exit code 2 when no frame can be made.
#include "plat/display.h"
#include "plat/events.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    int ms = argc > 3 ? std::atoi(argv[3]) : 20000;
    PLAT_WINDOW_OPTS o;
    o.width = 120;
    o.height = 80;
    o.x = 30;
    o.y = 40;
    o.title = argv[2];
    PLAT_FRAME_OPTS f;
    f.wclass = argv[1];
    PLAT_WINDOW* w = plat_frame_create(&o, &f);
    if (!w) return 2;
    std::printf("ready %llu\n", (unsigned long long)plat_window_frame_id(w));
    std::fflush(stdout);
    for (;;) {
        PLAT_EVENT ev;
        int r = plat_events_next(w, &ev, ms);
        if (r <= 0) {
            plat_window_destroy(w);
            return 9;
        }
        switch (ev.type) {
        case PLAT_EV_CLOSE:
            std::printf("close\n");
            std::fflush(stdout);
            plat_window_destroy(w);
            return 1;
        case PLAT_EV_QUIT:
            std::printf("quit\n");
            std::fflush(stdout);
            plat_window_destroy(w);
            return 3;
        case PLAT_EV_SYSCOMMAND: std::printf("syscommand %d\n", ev.command); break;
        case PLAT_EV_RAISE: std::printf("raise\n"); break;
        case PLAT_EV_MINIMIZE: std::printf("minimize\n"); break;
        case PLAT_EV_RESTORE: std::printf("restore\n"); break;
        default: continue;
        }
        std::fflush(stdout);
    }
}
