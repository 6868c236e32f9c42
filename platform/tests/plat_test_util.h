// Helpers several platform test files share.
#pragma once
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/shm.h"

// A new folder <TMPDIR>/<prefix>-XXXXXX (the test program's private
// folder), left to the test to remove (empty when it cannot be made).
inline std::string make_temp_dir(const char* prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base == '/' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// Writes text as the whole file and gives it the permissions mode.
inline void write_file_mode(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

// A shared memory name no other test of this run uses: <prefix>-<what>-<pid>-<n>.
inline std::string unique_shm_name(const char* prefix, const char* what) {
    static std::atomic<int> n{0};
    return std::string(prefix) + "-" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(n++);
}

// The system's object name of the shared memory called name.
inline std::string shm_object_of(const std::string& name) {
    char obj[256];
    plat_shm_object_name(name.c_str(), obj, sizeof obj);
    return obj;
}
