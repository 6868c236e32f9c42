// chain_standin: stands in for a program the start chain starts (the patch
// installer, the viewer). Appends to the file STANDIN_LOG what it was given:
//   start <name>            its name (last element of argv[0])
//   arg <n> <text>          each argument
//   cwd <folder>            the current folder
//   dir <folder>            the folder its program file lies in
//   file <name>             each file below that folder (sorted)
//   env <NAME>=<value>      the environment (sorted)
//   ready                   then, with STANDIN_WAIT_MS, it waits that long
//   stop                    SIGTERM came: it ends with 15
//   end <code>              it ends with STANDIN_CODE (default 0)
// STANDIN_LEAVE=<name>:<file>: the stand-in of that name creates the file
// before it ends (a lock left behind).
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

int g_log = -1;

void put(const std::string& line) {
    std::string l = line + "\n";
    if (g_log >= 0) {
        ssize_t n = write(g_log, l.data(), l.size());
        (void)n;
    }
}

void on_term(int) {
    static const char msg[] = "stop\n";
    if (g_log >= 0) {
        ssize_t n = write(g_log, msg, sizeof msg - 1);
        (void)n;
    }
    _exit(15);
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const char* log = std::getenv("STANDIN_LOG");
    if (log) g_log = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_term;
    sigaction(SIGTERM, &sa, nullptr);

    std::string name = argv[0] ? argv[0] : "";
    put("start " +
        name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1));
    for (int i = 1; i < argc; ++i)
        put("arg " + std::to_string(i) + " " + argv[i]);
    std::error_code ec;
    put("cwd " + fs::current_path(ec).string());
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = self.parent_path();
    put("dir " + dir.string());
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            lines.push_back("file " + fs::relative(it->path(), dir, ec).string());
    std::sort(lines.begin(), lines.end());
    for (const std::string& l : lines)
        put(l);
    lines.clear();
    for (char** e = environ; *e; ++e)
        lines.push_back(std::string("env ") + *e);
    std::sort(lines.begin(), lines.end());
    for (const std::string& l : lines)
        put(l);
    put("ready");
    if (const char* w = std::getenv("STANDIN_WAIT_MS")) {
        long ms = std::atol(w);
        for (long t = 0; t < ms; t += 10)
            usleep(10000);
    }
    if (const char* leave = std::getenv("STANDIN_LEAVE")) {
        // "<name>:<file>": only the stand-in of that name leaves it
        std::string l = leave, base = name.substr(name.find_last_of('/') + 1);
        if (l.compare(0, base.size() + 1, base + ":") == 0) {
            FILE* f = std::fopen(l.substr(base.size() + 1).c_str(), "w");
            if (f) std::fclose(f);
        }
    }
    int code = std::getenv("STANDIN_CODE") ? std::atoi(std::getenv("STANDIN_CODE")) : 0;
    put("end " + std::to_string(code));
    return code;
}
