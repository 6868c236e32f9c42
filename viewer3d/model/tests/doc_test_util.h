// Helpers of the document tests: fixtures and running a program with its
// output captured in a temporary folder.
#pragma once

#include "plat/process.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string fixture(const char *name)
{
    return trov_read_file(std::string(TROV_TEST_SOURCE_DIR) + "/golden/" + name);
}

struct ProgramRun
{
    int code = -1;
    std::string out;
    std::string err;
};

// Runs argv with stdin from a file (or /dev/null), stdout and stderr into
// files of dir.
inline ProgramRun runProgram(const std::vector<std::string> &argv, const TempDir &dir,
                             const std::string &stdinFile = std::string())
{
    static int serial = 0;
    const std::string outFile = dir / ("stdout" + std::to_string(serial));
    const std::string errFile = dir / ("stderr" + std::to_string(serial++));
    ProgramRun run;
    const int in = open(stdinFile.empty() ? "/dev/null" : stdinFile.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    PLAT_SPAWN_OPTS options;
    options.stdin_fd = in;
    options.stdout_fd = out;
    options.stderr_fd = err;
    PLAT_PROC proc;
    const int rc = plat_spawn(argv, &options, &proc);
    close(in);
    close(out);
    close(err);
    if (rc == 0)
        run.code = plat_proc_wait(&proc);
    run.out = trov_read_file(outFile);
    run.err = trov_read_file(errFile);
    return run;
}
