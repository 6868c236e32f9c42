// The user's private runtime folder and the check of a local socket's peer.
#include "plat/runtime.h"

#include "plat/env.h"
#include "plat/text.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

std::string plat_runtime_dir(std::string* why) {
    std::string dir;
    std::string xdg;
    if (plat_env_get("XDG_RUNTIME_DIR", xdg) && !xdg.empty() && xdg[0] == '/') {
        struct stat st;
        if (stat(xdg.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) dir = xdg + "/trov";
    }
    if (dir.empty()) dir = "/tmp/trov-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = "Laufzeitordner " + dir + " kann nicht angelegt werden: " + std::strerror(errno);
        return "";
    }
    // lstat: a link placed there by someone else must not lead us elsewhere.
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0) {
        if (why) *why = "Laufzeitordner " + dir + CP850(" gehört nicht allein diesem Benutzer");
        return "";
    }
    return dir;
}

bool plat_socket_peer_is_user(int fd, int expect_pid) {
    ucred cred;
    socklen_t len = sizeof cred;
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    if (cred.uid != getuid()) return false;
    return expect_pid <= 0 || cred.pid == expect_pid;
}
