// Helpers of the document tests: fixtures, a private temporary folder, and
// running a program with its output captured.
#pragma once

#include "plat/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string fixture(const char *name)
{
    return readFile(std::string(TROV_TEST_SOURCE_DIR) + "/golden/" + name);
}

// A folder of its own per test (tests run in parallel), removed at the end.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "raumschau-doc-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempDir()
    {
        if (!m_path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_path, ec);
        }
    }
    std::string file(const std::string &name) const { return m_path + "/" + name; }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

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
    const std::string outFile = dir.file("stdout" + std::to_string(serial));
    const std::string errFile = dir.file("stderr" + std::to_string(serial++));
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
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    return run;
}
