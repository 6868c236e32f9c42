// The tests' patch server as a fixture: started on a folder with a mode,
// its port read from the file it writes, ended with the test.
#pragma once
#include "nachzug.h"
#include "plat/clock.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include <cstdlib>
#include <string>
#include <vector>

class NachzugTestServer {
public:
    NachzugTestServer(const std::string& root, const std::string& mode, int split = 0, int bound_s = 30,
                      const std::string& log = "")
        : portfile_(root + "/../port-" + mode + std::to_string(split)) {
        std::vector<std::string> argv{std::string(TROV_TESTBIN_DIR) + "/nachzug_testserver", root, portfile_,
                                      "--mode", mode, "--split", std::to_string(split), "--bound",
                                      std::to_string(bound_s)};
        if (!log.empty()) {
            argv.push_back("--log");
            argv.push_back(log);
        }
        PLAT_SPAWN_OPTS o;
        o.stop_pipe = false;
        if (plat_spawn(argv, &o, &proc_) != 0) return;
        uint64_t end = plat_clock_ms() + 10000;
        while (plat_clock_ms() < end) {
            std::string text = trov_read_file(portfile_);
            if (!text.empty() && text.back() == '\n') {
                port_ = atoi(text.c_str());
                break;
            }
            int code;
            if (plat_proc_wait_ms(&proc_, 20, &code) == 1) break;
        }
    }
    ~NachzugTestServer() {
        if (proc_.pid > 0) plat_proc_terminate(&proc_, 200);
        unlink(portfile_.c_str());
    }
    int port() const { return port_; }
    NACHZUG_SERVER server(int receive_ms = 5000) const {
        NACHZUG_SERVER s;
        s.url = "http://127.0.0.1:" + std::to_string(port_);
        s.ident = "Testbuero 4711";
        s.connect_ms = 2000;
        s.receive_ms = receive_ms;
        return s;
    }

private:
    std::string portfile_;
    PLAT_PROC proc_;
    int port_ = 0;
};
