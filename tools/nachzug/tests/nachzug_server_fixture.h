// The tests' patch server as a fixture: started on a folder with a mode,
// its port read from the file it writes in the test's own folder, ended
// with the test.
#pragma once
#include "nachzug.h"
#include "plat/clock.h"
#include "plat/net.h"
#include "plat/process.h"
#include "trov_test_dir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The server's patch list in its folder www, entries between the header and
// the end line; with a seed the site is signed (the list and the patches
// it names that lie there), as nachzugsign signs it.
inline void Write_Test_Patch_List(const std::string& www, const std::string& entries, const std::string& seed = "") {
    std::filesystem::create_directories(www + "/main/download/patches");
    trov_write_file(www + "/main/download/nachzug.lst", "NACHZUG-VERSION: 1\n" + entries + "NACHZUG-READY\n");
    std::vector<std::string> report;
    if (!seed.empty()) Sign_Patch_Site(www, seed, report);
}

// A signed program patch `name` in the server's folder www, put together in
// `work`: HOME `home`, the new build `to`, the patch's identification
// `prog` ("R7-TRAEGER:5/2004"), the files (paths below TROV-WIN) with their
// contents; packed by 7za and the site signed with `seed` (the list, which
// must name the patch, and the patch beside it). Empty, or what failed.
inline std::string Make_Signed_Test_Patch(const std::string& www, const std::string& work,
                                          const std::string& name, const std::string& home,
                                          const std::string& prog, const std::string& to,
                                          const std::vector<std::pair<std::string, std::string>>& files,
                                          const std::string& seed) {
    std::filesystem::create_directories(work + "/TROV-WIN");
    std::filesystem::create_directories(www + "/main/download/patches");
    trov_write_file(work + "/options.def", "HOME=" + home + "\nVNEW=" + to + "\n");
    Write_Prog_Id(work + "/PROG.ID", {prog});
    for (const auto& [path, content] : files) {
        std::filesystem::create_directories(std::filesystem::path(work + "/TROV-WIN/" + path).parent_path());
        trov_write_file(work + "/TROV-WIN/" + path, content);
    }
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    o.cwd = work.c_str();
    o.output_file = "/dev/null";
    PLAT_PROC p;
    const std::string archive = www + "/main/download/patches/" + name;
    if (plat_spawn({"7za", "a", archive, "options.def", "PROG.ID", "TROV-WIN"}, &o, &p) != 0 ||
        plat_proc_wait(&p) != 0)
        return "7za packt " + name + " nicht";
    std::vector<std::string> report;
    Sign_Patch_Site(www, seed, report);
    for (const std::string& l : report)
        if (l == "signiert: patches/" + name) return "";
    return name + " nicht signiert";
}

class NachzugTestServer {
public:
    NachzugTestServer(const std::string& root, const std::string& mode, int split = 0, int bound_s = 30,
                      const std::string& log = "")
        // The port file lies in the test's own folder: the served folder
        // may be the build's demo site, which tests run at the same time
        // share.
        : portfile_(std::string(trov_test_private_root()) + "/port-" + mode + std::to_string(split)) {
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
