// Start-up and end of every process that loads the window library: the
// child side of the stop protocol. A parent that started us through the
// process functions holds the write end of our stop pipe; one byte there
// asks us to end, in order (children ended, frame placement saved) and with
// exit code 255. The parent's end going away is no request. The session's
// request to end (SIGTERM) takes the same way; console interrupts are
// ignored.
#include "frameint.h"
#include "screen_int.h"

#include <plat/clock.h>
#include <plat/dialog.h>
#include <plat/env.h>
#include <plat/events.h>
#include <plat/process.h>
#include <plat/shmevent.h>
#include <plat/signals.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::atomic<bool> g_stop_requested{false};
std::atomic<bool> g_ending{false};
int g_stop_fd = -1;

// How long the frame's thread gets to end the program itself before the
// stop thread does it (TROVSTOPGRACE, ms; default 2 s).
int stop_grace_ms() {
    std::string v = plat_env_str("TROVSTOPGRACE");
    if (v.empty()) return 2000;
    char* end = nullptr;
    long ms = std::strtol(v.c_str(), &end, 10);
    if (end == v.c_str() || ms < 0 || ms > 600000) return 2000;
    return int(ms);
}

[[noreturn]] void end_in_order() {
    g_ending = true;
    Frame_End_Process(255);
}

// A stop was asked (stop pipe or SIGTERM), on a thread of its own: the
// frame's thread is woken to end the program in order; without a frame
// there is no loop to wake and this thread ends it.
void request_end() {
    if (g_stop_requested.exchange(true)) return;
    PLAT_WINDOW* win = PXScreen.win;
    if (!win) end_in_order();
    plat_events_wake(win);
    plat_sleep_ms(unsigned(stop_grace_ms()));
    // The frame's thread did not get to it (busy in a long computation):
    // end here, children first, then the streams flushed.
    if (!g_ending.exchange(true)) {
        if (Terminate_All_Worker && (!Worker_Started || Worker_Started())) Terminate_All_Worker();
        // Skipping the exit handlers must not leave our shared blocks behind.
        plat_shm_remove_owned();
        std::fflush(nullptr);
        std::_Exit(255);
    }
    for (;;) plat_sleep_ms(1000);
}

void stop_thread(int fd) {
    if (plat_stop_fd_wait(fd, -1) != 1) return; // the parent ended: no stop
    request_end();
}

__attribute__((constructor)) void Library_Start() {
    ++Loader_Depth;
    plat_signals_lifetime(request_end);
    g_stop_fd = plat_stop_fd_take();
    if (g_stop_fd >= 0) {
        try {
            std::thread(stop_thread, g_stop_fd).detach();
        } catch (...) {
            // The program runs on; it just cannot be stopped in order.
            char text[120];
            long pid = long(plat_process_id());
            std::snprintf(text, sizeof text, "Process %ld=0x%lx: Thread kann nicht gestartet werden.", pid,
                          (unsigned long)pid);
            plat_message_box(nullptr, "CreateThread(NULL, 0, QVEProcessEventWait, ...)", text, PLAT_MB_OK,
                             PLAT_MB_ICON_INFO);
        }
    }
    --Loader_Depth;
}

// The library unloaded: what process end has not done yet is done here,
// without touching the display.
__attribute__((destructor)) void Library_End() {
    ++Loader_Depth;
    Library_Last_Detach();
    --Loader_Depth;
}

} // namespace

int Loader_Depth = 0;

void Library_Last_Detach() {
    if (!Frame_Shutdown_Guard && Frame_State != 0) Shutdown_Window_Layer();
    else if (Worker_Started && Worker_Started()) Terminate_All_Worker();
}

// Called by the frame's loop when another thread woke it: ends the program
// in order when a stop was asked.
void Check_Stop_Request() {
    if (g_stop_requested && !g_ending) end_in_order();
}
