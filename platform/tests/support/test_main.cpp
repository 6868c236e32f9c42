// The main of every test program: each run gets folders of its own for
// HOME, the XDG folders, TMPDIR and TEMP, so that no test reads or changes
// the settings, caches, desktop entries or runtime folder of the user who
// runs it, and tests running side by side do not meet. The folder is
// removed when the program ends, also after failures.
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_root;
pid_t g_owner = 0;

// Only the test program itself removes the folder: a child it forked and
// that ends with exit() runs the same exit handlers.
void remove_root() {
    if (g_root.empty() || getpid() != g_owner) return;
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    g_root.clear();
}

bool make_private_folders() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base == '/' ? base : "/tmp") + "/trovtest-XXXXXX";
    if (!mkdtemp(tmpl.data())) return false;
    g_root = tmpl;
    g_owner = getpid();
    struct Var {
        const char* name;
        const char* sub;
    };
    const Var vars[] = {
        {"HOME", "home"},           {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"}, {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"}, {"XDG_RUNTIME_DIR", "run"},
        {"TMPDIR", "tmp"},          {"TEMP", "tmp"},
    };
    for (const Var& v : vars) {
        std::string dir = g_root + "/" + v.sub;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return false;
        chmod(dir.c_str(), 0700);
        setenv(v.name, dir.c_str(), 1);
    }
    return true;
}

} // namespace

const char* trov_test_private_root() { return g_root.c_str(); }

int main(int argc, char** argv) {
    if (!make_private_folders()) {
        std::perror("trovtest: private folders");
        return 2;
    }
    std::atexit(remove_root);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
