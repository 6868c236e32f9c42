// Runs code in a forked child with its standard output caught
// in a file: the registry loader ends the process on a broken file.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

struct ChildResult {
    int code; // exit code; -1 when the child did not end normally
    std::string out;
};

inline ChildResult run_in_child(const std::string& out_path, const std::function<void()>& body) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(out_path.c_str(), "w", stdout) || !std::freopen("/dev/null", "r", stdin))
            _exit(99);
        body();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out_path, std::ios::binary);
    r.out.assign(std::istreambuf_iterator<char>(in), {});
    std::remove(out_path.c_str());
    return r;
}
