// Opening documents with their registered program through xdg-utils.
#include "plat/shellexec.h"
#include "plat/process.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool ends_with_nocase(const std::string& s, const char* tail) {
    size_t n = strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (tolower((unsigned char)s[s.size() - n + i]) != tolower((unsigned char)tail[i])) return false;
    return true;
}

// Runs a program with argv and gives back its first line of output (at most
// a few kilobytes are read); "" on any failure or a non-zero exit.
std::string first_line_of(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    PLAT_SPAWN_OPTS opts;
    opts.stdout_fd = fds[1];
    opts.stdin_fd = devnull;
    opts.stderr_fd = devnull;
    opts.stop_pipe = false;
    PLAT_PROC proc;
    int rc = plat_spawn(argv, &opts, &proc);
    close(fds[1]);
    if (devnull >= 0) close(devnull);
    std::string out;
    if (rc == 0) {
        char buf[1024];
        // A silent program costs at most a few seconds, never a hang.
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) break;
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            if (out.size() < 8192) out.append(buf, (size_t)n);
        }
    }
    close(fds[0]);
    if (rc != 0) return {};
    int code = 0;
    if (plat_proc_wait_ms(&proc, 5000, &code) != 1) {
        plat_proc_terminate(&proc, 200);
        return {};
    }
    if (code != 0) return {};
    size_t nl = out.find('\n');
    if (nl != std::string::npos) out.resize(nl);
    while (!out.empty() && isspace((unsigned char)out.back())) out.pop_back();
    return out;
}

bool mime_is_code(const std::string& mime) {
    static const char* const kinds[] = {
        "application/x-executable", "application/x-sharedlib", "application/x-pie-executable",
        "application/x-shellscript", "application/x-desktop", "application/x-msdownload",
        "application/x-ms-dos-executable", "application/x-msdos-program", "application/x-perl",
        "text/x-python", "text/x-python3", "application/x-python-code", "application/x-csh",
        "text/x-shellscript", "application/vnd.microsoft.portable-executable",
        "application/x-dosexec", "application/x-bat", "application/x-ms-shortcut",
    };
    for (const char* k : kinds)
        if (mime == k) return true;
    return false;
}

} // namespace

bool plat_shell_refused(const char* native_path) {
    if (!native_path || !*native_path) return true;
    std::string p(native_path);
    if (ends_with_nocase(p, ".desktop")) return true;
    struct stat st;
    if (stat(native_path, &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return false;
    if (!S_ISREG(st.st_mode)) return true;
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    int fd = open(native_path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) fd = open(native_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false; // unreadable: the opening program will say so
    unsigned char head[4] = {0, 0, 0, 0};
    ssize_t n = read(fd, head, sizeof head);
    close(fd);
    if (n >= 2 && head[0] == '#' && head[1] == '!') return true;
    if (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return true;
    if (n >= 2 && head[0] == 'M' && head[1] == 'Z') return true;
    return false;
}

std::string plat_shell_mime_type(const char* native_path) {
    if (!native_path) return {};
    return first_line_of({"xdg-mime", "query", "filetype", native_path});
}

std::string plat_shell_default_handler(const std::string& mime) {
    if (mime.empty()) return {};
    return first_line_of({"xdg-mime", "query", "default", mime});
}

PLAT_SHELL_OPEN_RESULT plat_shell_open(const char* native_path) {
    if (!native_path || !*native_path) return PLAT_SHELL_MISSING;
    struct stat st;
    if (stat(native_path, &st) != 0) return PLAT_SHELL_MISSING;
    if (plat_shell_refused(native_path)) return PLAT_SHELL_REFUSED;
    std::string mime = plat_shell_mime_type(native_path);
    if (mime_is_code(mime)) return PLAT_SHELL_REFUSED;
    if (plat_shell_default_handler(mime).empty()) return PLAT_SHELL_NO_HANDLER;
    // "--" would be taken as a file name by xdg-open; a path starting with
    // '-' is made explicit instead.
    std::string arg = native_path;
    if (arg[0] == '-') arg = "./" + arg;
    PLAT_SPAWN_OPTS opts;
    opts.stop_pipe = false;
    int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    opts.stdin_fd = devnull;
    PLAT_PROC proc;
    int rc = plat_spawn({"xdg-open", arg}, &opts, &proc);
    if (devnull >= 0) close(devnull);
    if (rc != 0) return PLAT_SHELL_FAILED;
    int code = 0;
    int w = plat_proc_wait_ms(&proc, 3000, &code);
    if (w == 0) {
        // Some desktops keep xdg-open until the document's program ends.
        plat_proc_release(&proc);
        return PLAT_SHELL_OPENED;
    }
    return (w == 1 && code == 0) ? PLAT_SHELL_OPENED : PLAT_SHELL_FAILED;
}
