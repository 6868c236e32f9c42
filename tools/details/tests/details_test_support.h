// What the tests of details share: an installation of verification
// programs in a temporary folder, environment variables that are put back,
// the project folder as current directory, and runs of detailsinfo.
#pragma once
#include "details.h"
#include "trov_test_dir.h"
#include "trov_test_paths.h"

#include "qveenv.h"

#include <plat/env.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace details_test {

// Sets an environment variable for the life of the object.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name_(name) {
        had_ = plat_env_get(name, old_);
        plat_env_set(name, value);
    }
    ~EnvGuard() { plat_env_set(name_.c_str(), had_ ? old_.c_str() : nullptr); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// The current directory for the life of the object.
class CwdGuard {
public:
    explicit CwdGuard(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~CwdGuard() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }

private:
    std::filesystem::path old_;
};

// Writes a file, making its folders; the text is taken byte for byte (the
// tests write code page 850 with escapes: \xAE \xAF guillemets, \xB3 the
// title split).
inline void put_file(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    trov_write_file(path, text);
}

// A qualifying application definition of a program group.
inline std::string app_def(int group, const char* name = nullptr, int overlay = 0) {
    std::string s;
    if (name) s += std::string("#NAME\n\xAE") + name + "\xAF\n";
    s += "#GROUP\n1 \xAE" "Detailnachweise\xAF " + std::to_string(group) + "\n";
    if (overlay) s += "#OVERLAY " + std::to_string(overlay) + "\n";
    return s;
}

// A type description with an existing program.
inline void put_type(const std::string& dir, int n, const char* program = "calc") {
    put_file(dir + "/data/" + std::to_string(n) + ".def",
             std::string("#TEXT\nZeile eins\nZeile zwei\n#END\n#EXECUTE\n") + program + "\n\n");
    put_file(dir + "/" + program, "#!/bin/sh\n");
}

struct ToolRun {
    int status = -1;
    std::string out;
};

// Runs bin/<program> with the arguments in `dir`; standard output and
// standard error together.
inline ToolRun run_details_tool(const std::string& dir, const char* program, const std::vector<std::string>& args) {
    std::string cmd = "cd '" + dir + "' && '" + std::string(TROV_BIN_DIR) + "/" + program + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " 2>&1";
    ToolRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

} // namespace details_test
