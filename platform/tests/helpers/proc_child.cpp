// Child program for the process tests. The first argument picks what it does:
//   args A B ...     writes each further argument followed by a NUL byte
//   exit N           ends with code N
//   signal N         raises signal N (ends it unless it inherited an ignore)
//   stopwait MS      takes the stop pipe and waits on it: 255 when a stop
//                    arrives, 0 after MS, 4 when the parent closed its end,
//                    3 when there is no stop pipe
//   stopinfo         reports what it got of the stop protocol
//   env NAME         prints the variable's value, or "(none)"
//   envcount         prints the number of variables
//   cwd              prints the working directory
//   sleep MS         sleeps, ends with 0
//   ignoreterm MS    ignores SIGTERM, prints "ready", sleeps
//   echoin           copies standard input to standard output
//   both OUT ERR     writes OUT to stdout and ERR to stderr
#include "plat/clock.h"
#include "plat/env.h"
#include "plat/process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static void print_fifos() {
    DIR* d = opendir("/proc/self/fd");
    if (!d) return;
    int self = dirfd(d);
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        int fd = std::atoi(e->d_name);
        if (fd == self) continue;
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) continue;
        int fl = fcntl(fd, F_GETFL);
        std::printf("fifo %d %llu %s\n", fd, (unsigned long long)st.st_ino,
                    (fl & O_ACCMODE) == O_RDONLY ? "r" : "w");
    }
    closedir(d);
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string mode = argv[1];
    int n = argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "args") {
        for (int i = 2; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, stdout);
        return 0;
    }
    if (mode == "exit") return n;
    if (mode == "signal") {
        // No reset here: the disposition must be the default already.
        std::raise(n);
        return 99;
    }
    if (mode == "stopwait") {
        int fd = plat_stop_fd_take();
        if (fd < 0) return 3;
        int r = plat_stop_fd_wait(fd, n);
        return r == 1 ? 255 : r == 0 ? 0 : 4;
    }
    if (mode == "stopinfo") {
        std::printf("var %s\n", plat_env_str("TROVSTOPFD", "(none)").c_str());
        print_fifos();
        int fd = plat_stop_fd_take();
        std::printf("take %d\n", fd);
        std::printf("after %s\n", plat_env_str("TROVSTOPFD", "(none)").c_str());
        if (fd >= 0) std::printf("cloexec %d\n", (fcntl(fd, F_GETFD) & FD_CLOEXEC) ? 1 : 0);
        return 0;
    }
    if (mode == "env") {
        std::printf("%s\n", argc > 2 ? plat_env_str(argv[2], "(none)").c_str() : "");
        return 0;
    }
    if (mode == "envcount") {
        std::printf("%zu\n", plat_env_native().size());
        return 0;
    }
    if (mode == "cwd") {
        char buf[4096];
        if (!getcwd(buf, sizeof buf)) return 5;
        std::printf("%s\n", buf);
        return 0;
    }
    if (mode == "sleep") {
        plat_sleep_ms(unsigned(n));
        return 0;
    }
    if (mode == "ignoreterm") {
        std::signal(SIGTERM, SIG_IGN);
        std::printf("ready\n");
        std::fflush(stdout);
        plat_sleep_ms(unsigned(n));
        return 0;
    }
    if (mode == "echoin") {
        char buf[4096];
        size_t k;
        while ((k = std::fread(buf, 1, sizeof buf, stdin)) > 0) std::fwrite(buf, 1, k, stdout);
        return 0;
    }
    if (mode == "both" && argc > 3) {
        std::fputs(argv[2], stdout);
        std::fflush(stdout);
        std::fputs(argv[3], stderr);
        return 0;
    }
    return 2;
}
