// The ports COMn and LPTn on devices, FIFOs, files or a pipe into lp.
#include "plat/port.h"

#include "plat/env.h"
#include "plat/process.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// Opens a port named like COM1 or LPT2 and passes bytes to it through a descriptor opened with
// O_NONBLOCK. plat_port_open() looks up the target, then starts lp behind a pipe or opens a path,
// and hands the caller a PLAT_PORT that lives until plat_port_close(). A write may take part of
// the data or none, so callers alternate plat_port_write() with plat_port_wait(). Terminals get
// the line settings found at opening back when the port closes, or at normal exit if it is still
// open, through a list shared under g_mutex. Failures are negative errno values.
struct PLAT_PORT {
    int fd = -1;
    bool serial_saved = false; // `saved` holds the line settings found at opening
    termios saved{};
    PLAT_PROC lp;              // the lp child of an "lp:" port
    bool has_lp = false;
    bool logging = false;
    // One entry for each write() that succeeded while logging was on: the bytes it took.
    std::vector<size_t> log;
};

namespace {

// Guards g_serial and g_atexit, not the fields of a port.
std::mutex g_mutex;
std::vector<PLAT_PORT*> g_serial; // open ports whose settings go back at the end
bool g_atexit = false;

std::string upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "COM" or "LPT" and the number 1..99, else false.
bool parse_name(const char* name, std::string& kind, int& n) {
    if (!name) return false;
    std::string s = upper(name);
    // Three letters and one or two digits: "COM100" is refused here, while "COM0" and "COM00" get
    // as far as the last test and fail there.
    if (s.size() < 4 || s.size() > 5) return false;
    kind = s.substr(0, 3);
    if (kind != "COM" && kind != "LPT") return false;
    n = 0;
    for (size_t i = 3; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        n = n * 10 + (s[i] - '0');
    }
    return n >= 1;
}

// Runs from atexit for ports that were never closed. TCSANOW puts the settings back without
// waiting for pending output, so a stalled device cannot hold up the exit.
void restore_all() {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (PLAT_PORT* p : g_serial)
        if (p->fd >= 0) tcsetattr(p->fd, TCSANOW, &p->saved);
}

int open_lp(const std::string& queue, PLAT_PORT* p) {
    if (queue.empty()) return -EINVAL;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -errno;
    PLAT_SPAWN_OPTS o;
    o.stdin_fd = fds[0];
    o.stop_pipe = false;
    int r = plat_spawn({"lp", "-d", queue, "-o", "raw"}, &o, &p->lp);
    // lp must be left as the only reader and this process as the only writer. O_CLOEXEC keeps the
    // write end out of the child; if lp held a copy, it would never see the end of its input.
    close(fds[0]);
    if (r != 0) {
        close(fds[1]);
        return r;
    }
    // Only now and only on our end: lp's end keeps blocking reads.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    p->fd = fds[1];
    p->has_lp = true;
    return 0;
}

int open_path(const std::string& path, PLAT_PORT* p) {
    struct stat st;
    // With O_NONBLOCK, opening a FIFO that has no reader fails with ENXIO instead of hanging;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISCHR(st.st_mode)) flags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        else if (S_ISREG(st.st_mode)) flags |= O_APPEND;
        else if (!S_ISFIFO(st.st_mode)) return -EINVAL;
    } else {
        // Only a file may be made, and never among the devices.
        if (errno != ENOENT || path.rfind("/dev/", 0) == 0) return -ENOENT;
        // O_EXCL: a file that appears after the stat() above is not opened, and the call gives
        // -EEXIST.
        flags |= O_APPEND | O_CREAT | O_EXCL;
    }
    int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) return -errno;
    p->fd = fd;
    if (isatty(fd) && tcgetattr(fd, &p->saved) == 0) {
        p->serial_saved = true;
        std::lock_guard<std::mutex> lock(g_mutex);
        g_serial.push_back(p);
        if (!g_atexit) {
            std::atexit(restore_all);
            g_atexit = true;
        }
    }
    return 0;
}

speed_t speed_of(int baud) {
    static const struct {
        int baud;
        speed_t s;
    } k[] = {{50, B50},     {75, B75},     {110, B110},     {134, B134},   {150, B150},
             {200, B200},   {300, B300},   {600, B600},     {1200, B1200}, {1800, B1800},
             {2400, B2400}, {4800, B4800}, {9600, B9600},   {19200, B19200},
             {38400, B38400}, {57600, B57600}, {115200, B115200}};
    for (auto& e : k)
        if (e.baud == baud) return e.s;
    return B0;
}

int baud_of(speed_t s) {
    static const int k[] = {50, 75, 110, 134, 150, 200, 300, 600, 1200, 1800, 2400, 4800, 9600,
                            19200, 38400, 57600, 115200};
    for (int b : k)
        if (speed_of(b) == s) return b;
    return 0;
}

} // namespace

// With TROVPORTS "COM2=/tmp/a;lpt1=lp:laser", "LPT1" gives "lp:laser" and "COM3", not listed,
// gives /dev/ttyS2. The first matching entry wins. Blanks around the key are dropped, the target
// is kept as written, and an empty one makes plat_port_open() return -EINVAL.
std::string plat_port_target(const char* name) {
    std::string kind;
    int n = 0;
    if (!parse_name(name, kind, n)) return "";
    std::string want = kind + std::to_string(n);
    std::string table = plat_env_str("TROVPORTS");
    size_t at = 0;
    while (at <= table.size()) {
        size_t end = table.find(';', at);
        if (end == std::string::npos) end = table.size();
        std::string entry = table.substr(at, end - at);
        size_t eq = entry.find('=');
        if (eq != std::string::npos) {
            std::string key = entry.substr(0, eq);
            key.erase(0, key.find_first_not_of(" \t"));
            key.erase(key.find_last_not_of(" \t") + 1);
            std::string k2;
            int n2 = 0;
            if (parse_name(key.c_str(), k2, n2) && k2 == kind && n2 == n)
                return entry.substr(eq + 1);
        }
        at = end + 1;
    }
    return kind == "COM" ? "/dev/ttyS" + std::to_string(n - 1) : "/dev/lp" + std::to_string(n - 1);
}

int plat_port_open(const char* name, PLAT_PORT** port) {
    *port = nullptr;
    std::string target = plat_port_target(name);
    if (target.empty()) return -EINVAL;
    PLAT_PORT* p = new PLAT_PORT;
    int r = target.rfind("lp:", 0) == 0 ? open_lp(target.substr(3), p) : open_path(target, p);
    if (r != 0) {
        delete p;
        return r;
    }
    *port = p;
    return 0;
}

// 0 for data that was not empty means the port is full at the moment: wait and offer the same
// bytes again. A short count leaves the rest to the caller.
long plat_port_write(PLAT_PORT* port, const void* data, size_t length) {
    if (!port || port->fd < 0) return -EBADF;
    if (length == 0) return 0;
    ssize_t n = write(port->fd, data, length);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -errno;
    if (port->logging) port->log.push_back(size_t(n));
    return long(n);
}

int plat_port_wait(PLAT_PORT* port, int timeout_ms) {
    if (!port || port->fd < 0) return -EBADF;
    pollfd pfd{port->fd, POLLOUT, 0};
    // poll() takes a negative timeout as "for ever", hence the floor at 0.
    int r = poll(&pfd, 1, std::max(timeout_ms, 0));
    if (r < 0) return errno == EINTR ? 0 : -errno;
    if (r == 0) return 0;
    // Tested before success is reported, because poll() can set POLLOUT together with an error, as
    // when the reader of a pipe has gone.
    if (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) return -EIO;
    return 1;
}

int plat_port_close(PLAT_PORT* port) {
    if (!port) return -EBADF;
    int r = 0;
    {
        // Off the list first, so that restore_all() cannot reach a port that is about to be
        // deleted.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_serial.erase(std::remove(g_serial.begin(), g_serial.end(), port), g_serial.end());
    }
    if (port->fd >= 0) {
        if (port->serial_saved) tcsetattr(port->fd, TCSANOW, &port->saved);
        if (close(port->fd) != 0) r = -errno;
    }
    // Only after the close above: lp reads until its input ends, and waiting earlier would never
    // return.
    if (port->has_lp) {
        int code = plat_proc_wait(&port->lp);
        plat_proc_release(&port->lp);
        if (r == 0 && code != 0) r = -EIO;
    }
    delete port;
    return r;
}

int plat_port_serial_get(PLAT_PORT* port, PLAT_SERIAL* line) {
    if (!port || port->fd < 0) return -EBADF;
    termios t;
    if (!isatty(port->fd) || tcgetattr(port->fd, &t) != 0) return -ENOTTY;
    switch (t.c_cflag & CSIZE) {
    case CS5: line->data_bits = 5; break;
    case CS6: line->data_bits = 6; break;
    case CS7: line->data_bits = 7; break;
    default: line->data_bits = 8; break;
    }
    line->stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
    if (!(t.c_cflag & PARENB)) line->parity = 'N';
    else if (t.c_cflag & CMSPAR) line->parity = (t.c_cflag & PARODD) ? 'M' : 'S';
    else line->parity = (t.c_cflag & PARODD) ? 'O' : 'E';
    line->baud = baud_of(cfgetospeed(&t));
    return 0;
}

// Fields that are 0 keep the line's present value. All changes go into the local copy and reach
// the device in one call, so -EINVAL leaves the line as it was.
int plat_port_serial_set(PLAT_PORT* port, const PLAT_SERIAL* line) {
    if (!port || port->fd < 0) return -EBADF;
    termios t;
    if (!isatty(port->fd) || tcgetattr(port->fd, &t) != 0) return -ENOTTY;
    if (line->data_bits) {
        static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        if (line->data_bits < 5 || line->data_bits > 8) return -EINVAL;
        t.c_cflag = (t.c_cflag & ~CSIZE) | sizes[line->data_bits - 5];
    }
    if (line->stop_bits == 1) t.c_cflag &= ~CSTOPB;
    else if (line->stop_bits == 2) t.c_cflag |= CSTOPB;
    else if (line->stop_bits) return -EINVAL;
    switch (line->parity) {
    case 0: break;
    case 'N': t.c_cflag &= ~(PARENB | PARODD | CMSPAR); break;
    case 'O': t.c_cflag = (t.c_cflag & ~CMSPAR) | PARENB | PARODD; break;
    case 'E': t.c_cflag = (t.c_cflag & ~(CMSPAR | PARODD)) | PARENB; break;
    case 'S': t.c_cflag = (t.c_cflag & ~PARODD) | PARENB | CMSPAR; break;
    case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    default: return -EINVAL;
    }
    if (line->baud) {
        speed_t s = speed_of(line->baud);
        if (s == B0) return -EINVAL;
        cfsetispeed(&t, s);
        cfsetospeed(&t, s);
    }
    if (tcsetattr(port->fd, TCSANOW, &t) != 0) return -errno;
    return 0;
}

void plat_port_log_writes(PLAT_PORT* port, bool on) {
    if (!port) return;
    port->logging = on;
    port->log.clear();
}

std::vector<size_t> plat_port_write_log(PLAT_PORT* port) {
    return port ? port->log : std::vector<size_t>{};
}
