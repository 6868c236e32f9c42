// Runs one of the system's programs from a test with standard output and
// errors caught apart in files of the test's folder (no terminal, so the
// program writes code page 850 where it would write UTF-8 to a terminal).
#pragma once
#include "trov_test_dir.h"

#include "plat/process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string tool_run_slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ToolRun {
    int code;
    std::string out, err;
};

// What a run may add: text on standard input and a whole environment
// (unset: the test's own).
struct ToolRunInput {
    const std::string* stdin_text = nullptr;
    const std::vector<std::string>* env = nullptr;
};

// `program` is a name in TROV_BIN_DIR.
inline ToolRun run_tool(const TempDir& t, const std::string& program, const std::vector<std::string>& args,
                        const ToolRunInput& input = {}) {
    std::vector<std::string> argv = {std::string(TROV_BIN_DIR) + "/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string in_path = t / ".in", out_path = t / ".out", err_path = t / ".err";
    int in = -1;
    if (input.stdin_text) {
        std::ofstream(in_path, std::ios::binary) << *input.stdin_text;
        in = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    PLAT_SPAWN_OPTS opts;
    if (input.env) opts.env = input.env;
    if (in >= 0) opts.stdin_fd = in;
    opts.stdout_fd = out;
    opts.stderr_fd = err;
    opts.stop_pipe = false;
    PLAT_PROC proc;
    EXPECT_EQ(0, plat_spawn(argv, &opts, &proc));
    if (in >= 0) ::close(in);
    ::close(out);
    ::close(err);
    ToolRun r;
    r.code = plat_proc_wait(&proc);
    r.out = tool_run_slurp(out_path);
    r.err = tool_run_slurp(err_path);
    if (in >= 0) ::unlink(in_path.c_str());
    ::unlink(out_path.c_str());
    ::unlink(err_path.c_str());
    return r;
}
