// A private X server for tests: Xvfb on a display number of its own, no
// TCP, no reset when the last client leaves (a test that closes its display
// and opens it again would otherwise find the server mid-reset), stopped at
// the end. Each test process gets its own, so tests run in
// parallel. Tests include it from any folder; it needs only the platform's
// process and environment modules.
#pragma once
#include "plat/clock.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/process.h"

#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

struct XvfbServer {
    PLAT_PROC proc;
    std::string display; // ":N"
    std::string why;     // why there is none

    bool start(const char* screen = "800x600x24") {
        std::string xvfb;
        if (!plat_find_program("Xvfb", xvfb)) {
            why = "Xvfb nicht installiert (Paket xvfb)";
            return false;
        }
        // A display number of our own (from the pid) rather than the lowest
        // free one: a server just ended elsewhere may still remove the socket
        // of the lowest number while a new server takes it.
        for (int attempt = 0; attempt < 8; ++attempt) {
            int n = 100 + int((unsigned(getpid()) * 31u + unsigned(attempt) * 7919u) % 20000u);
            int fds[2];
            if (pipe(fds) != 0) return false;
            PLAT_SPAWN_OPTS o;
            o.stdout_fd = fds[1];
            o.stop_pipe = false;
            int devnull = ::open("/dev/null", O_WRONLY);
            o.stderr_fd = devnull;
            std::vector<std::string> argv = {xvfb, ":" + std::to_string(n), "-displayfd", "1",
                                             "-nolisten", "tcp", "-noreset", "-screen", "0",
                                             screen, "-nocursor"};
            int rc = plat_spawn(argv, &o, &proc);
            close(fds[1]);
            if (devnull >= 0) close(devnull);
            if (rc != 0) {
                close(fds[0]);
                why = "Xvfb startet nicht";
                return false;
            }
            // Xvfb writes its display number once it accepts connections.
            std::string num;
            pollfd p{fds[0], POLLIN, 0};
            while (poll(&p, 1, 20000) == 1) {
                char c;
                if (read(fds[0], &c, 1) != 1 || c == '\n') break;
                num += c;
            }
            close(fds[0]);
            if (!num.empty()) {
                display = ":" + num;
                return true;
            }
            plat_proc_terminate(&proc, 200); // number taken: try another
        }
        why = "Xvfb meldet keine Anzeige";
        return false;
    }
    // For tests that drive programs on the display: the tools must be
    // installed, the server must start and the display layer must have its
    // X11 backend built in. Empty when all is there, else why not (the test
    // then skips).
    std::string start_for_programs(const char* screen,
                                   std::initializer_list<const char*> tools = {"xdotool", "import"}) {
        for (const char* p : tools) {
            std::string path;
            if (!plat_find_program(p, path)) return std::string(p) + " nicht installiert";
        }
        if (!start(screen)) return why;
        // Ask the display layer as a program would.
        std::string old, old_td;
        bool had = plat_env_get("DISPLAY", old), had_td = plat_env_get("TROVDISPLAY", old_td);
        plat_env_set("DISPLAY", display.c_str());
        plat_env_set("TROVDISPLAY", nullptr);
        int backend = plat_display_backend();
        plat_env_set("DISPLAY", had ? old.c_str() : nullptr);
        plat_env_set("TROVDISPLAY", had_td ? old_td.c_str() : nullptr);
        return backend == PLAT_BACKEND_X11 ? std::string() : "X11-Anzeige nicht eingebaut";
    }
    // Waits until the file holds `text` (at most ms); the file's contents.
    static std::string wait_for_text(const std::string& file, const std::string& text,
                                     int ms = 10000) {
        const uint64_t t0 = plat_clock_ms();
        std::string s;
        do {
            std::ifstream in(file, std::ios::binary);
            s.assign(std::istreambuf_iterator<char>(in), {});
            if (s.find(text) != std::string::npos) break;
            plat_sleep_ms(20);
        } while (plat_clock_ms() - t0 < uint64_t(ms));
        return s;
    }
    // Runs a program against this display; its exit code.
    int run(std::vector<std::string> argv, std::string* out = nullptr) {
        int fds[2] = {-1, -1};
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        if (out && pipe(fds) == 0) o.stdout_fd = fds[1];
        PLAT_PROC p;
        int rc = plat_spawn(argv, &o, &p);
        if (fds[1] >= 0) close(fds[1]);
        if (out && fds[0] >= 0) {
            char buf[512];
            ssize_t n;
            while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, size_t(n));
            close(fds[0]);
        }
        return rc == 0 ? plat_proc_wait(&p) : -1;
    }
    ~XvfbServer() {
        if (proc.pid > 0 && !proc.ended) plat_proc_terminate(&proc, 500);
    }
};

