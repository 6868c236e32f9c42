// Linked into every test program of the window library: the process gets a
// TEMP folder of its own for its life. The frame claims its work-path
// marker there when it makes its window (with no TEMP it would land in the
// current folder), and so do the demo programs a test starts.
#include "plat/env.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct PrivateTemp {
    std::string dir;
    pid_t owner = 0;
    PrivateTemp() {
        char tmpl[] = "/tmp/trov-temp-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        owner = getpid();
        plat_env_set("TEMP", dir.c_str());
    }
    // Runs after the window layer was taken down at process end (that was
    // registered later), so the marker is gone already; what a test left
    // goes with the folder. A forked child leaves it to its parent.
    ~PrivateTemp() {
        if (dir.empty() || getpid() != owner) return;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

PrivateTemp g_private_temp;

} // namespace
