// Frames of all programs of this user. On X11 the window system itself is
// the registry (display_x11.cpp). Headless frames register in a private
// runtime folder of the user ($XDG_RUNTIME_DIR/trov, else /tmp/trov-<uid>,
// mode 0700, owned by the user, never a link): per frame an info file and a
// listening socket. Requests go through the socket; both sides check that
// the peer runs as the same user (SO_PEERCRED), and entries of processes
// that ended (or whose pid now belongs to another process) are removed by
// whoever finds them.
#include "display_backend.h"
#include "plat/env.h"
#include "plat/runtime.h"
#include "plat/text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace {

// Registers headless frames in the user's runtime folder and carries small requests between them.
// Registering binds a listening socket and then writes the info file; finding reads the info
// files, drops entries of ended processes and sorts the rest; sending checks entry, process,
// socket and peer before it writes one Request. The receiving program picks requests up in
// plat_frames_accept. File names derive from the frame id, so id, info file and socket can be
// checked against one another. With the X11 backend, finding and sending go to the display code
// instead.
constexpr uint32_t k_magic = 0x51565254; // "TRVQ"

// Sent as raw memory between processes on one machine. Three 32-bit fields leave no padding, so it
// is 12 bytes; changing the layout breaks programs built with the old one, and k_magic is what
// tells them apart.
struct Request {
    uint32_t magic;
    int32_t type;
    int32_t command;
};

// Shared by the frames of this process. It is atomic so that two threads registering at once still
// get different serials.
std::atomic<uint32_t> g_serial{0};

// The runtime folder; "" when it is not private (said once).
std::string runtime_dir() {
    std::string why;
    std::string dir = plat_runtime_dir(&why);
    static bool reported = false;
    if (dir.empty() && !reported) {
        reported = true;
        plat_message(stderr, "%s: Fenster werden nicht angemeldet\n", why.c_str());
    }
    return dir;
}

// Start time of a process (clock ticks after boot, field 22 of its stat
// line): with the pid it names the process, even after the pid is reused.
unsigned long long proc_start(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    // The second field is the program name in parentheses and may itself hold blanks or
    // parentheses, so fields are counted from the last closing one.
    size_t paren = line.rfind(')');
    if (paren == std::string::npos) return 0;
    std::istringstream rest(line.substr(paren + 1));
    std::string field;
    unsigned long long start = 0;
    // The first word after the name is field 3, hence the start value. A line that ends early
    // leaves start at 0.
    for (int i = 3; i <= 22 && rest >> field; ++i)
        if (i == 22) start = std::strtoull(field.c_str(), nullptr, 10);
    return start;
}

// The process is alive and runs as the calling user.
enum class Owner { Ours, Foreign, Gone };
// A start of 0 means the entry did not record one, and then the pid alone decides. Gone permits
// the callers to delete the entry; Foreign only makes them ignore it.
Owner process_owner(int pid, unsigned long long start) {
    if (pid <= 0) return Owner::Gone;
    struct stat st;
    if (stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return Owner::Gone;
    // An entry that recorded start 5000 for pid 812 is dead if pid 812 now reports 91000.
    if (start != 0 && proc_start(pid) != start) return Owner::Gone; // pid reused
    return st.st_uid == getuid() ? Owner::Ours : Owner::Foreign;
}

struct Entry {
    PLAT_FRAME_INFO info;
    unsigned long long start = 0;
    long long created = 0;
    std::string base; // path without ".info"/".sock"
};

// Builds the common path of an entry's two files. For pid 4660 (hex 1234) and serial 1 the id is
// 123400000001 in hex and the name is /f123400000001.
std::string base_of(const std::string& dir, uint64_t id) {
    char name[64];
    std::snprintf(name, sizeof name, "/f%llx", (unsigned long long)id);
    return dir + name;
}

// Reads an info file; false when it is not ours or not readable.
bool read_entry(const std::string& path, Entry& e) {
    // O_NOFOLLOW makes the open fail on a symbolic link, and the tests below run on the
    // descriptor, so what is tested is the very file that gets read.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() || st.st_size > 4096) {
        close(fd);
        return false;
    }
    std::string text(size_t(st.st_size), '\0');
    ssize_t n = read(fd, text.data(), text.size());
    close(fd);
    // A partial read is refused as a whole, since a cut line could still parse as a shorter but
    // wrong value.
    if (n != ssize_t(text.size())) return false;
    std::istringstream in(text);
    std::string line;
    int have = 0;
    while (std::getline(in, line)) {
        // Splits at the first equals sign, so a title may contain more of them.
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string k = line.substr(0, eq), v = line.substr(eq + 1);
        if (k == "id") { e.info.id = std::strtoull(v.c_str(), nullptr, 16); have |= 1; }
        else if (k == "pid") { e.info.pid = std::atoi(v.c_str()); have |= 2; }
        else if (k == "start") e.start = std::strtoull(v.c_str(), nullptr, 10);
        else if (k == "class") { e.info.wclass = v; have |= 4; }
        else if (k == "title") e.info.title = v;
        else if (k == "created") e.created = std::atoll(v.c_str());
    }
    // Bits 1, 2 and 4 stand for id, pid and class; 7 means that all three were present. Start,
    // title and creation time may be missing and keep their defaults.
    return have == 7;
}

bool write_info(PLAT_WINDOW* win) {
    if (win->reg_info.empty()) return false;
    // Written under a temporary name and renamed over the old file, so a reader sees either the
    // old or the new text in full. The name ends in ".tmp", which list_entries skips.
    std::string tmp = win->reg_info + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Titles never hold line breaks in the file.
    std::string title = win->title;
    // The file holds one key per line; a line break inside the title would let the rest of it be
    // read as another key.
    std::replace(title.begin(), title.end(), '\n', ' ');
    std::replace(title.begin(), title.end(), '\r', ' ');
    char head[160];
    std::snprintf(head, sizeof head, "id=%llx\npid=%d\nstart=%llu\ncreated=%lld\nclass=",
                  (unsigned long long)win->frame_id, int(getpid()), proc_start(getpid()),
                  win->reg_created);
    std::string text = std::string(head) + win->wclass + "\ntitle=" + title + "\n";
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    // close stands on the left of && so that it runs even when the write has failed.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), win->reg_info.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

void remove_entry(const std::string& base) {
    unlink((base + ".info").c_str());
    unlink((base + ".sock").c_str());
}

bool sock_addr(const std::string& path, sockaddr_un& a) {
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    // The terminating zero must fit as well. On Linux sun_path has 108 bytes, so a path of up to
    // 107 is accepted.
    if (path.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peer_is_us(int fd, int expect_pid) { return plat_socket_peer_is_user(fd, expect_pid); }

// Entries of the folder that belong to living processes of ours; stale ones
// are removed on the way.
std::vector<Entry> list_entries(const std::string& dir) {
    std::vector<Entry> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* de = readdir(d)) {
        std::string name = de->d_name;
        // Six is the length of "f" plus ".info", which also keeps the compare offset from going
        // below zero.
        if (name.size() < 6 || name[0] != 'f' || name.compare(name.size() - 5, 5, ".info") != 0) continue;
        Entry e;
        std::string path = dir + "/" + name;
        e.base = path.substr(0, path.size() - 5);
        if (!read_entry(path, e)) continue;
        // A file f5.info that claims id 7 is ignored. Removal and sending work from the name
        // derived from the id, so the two must agree.
        if (base_of(dir, e.info.id) != e.base) continue; // a file under another name
        Owner o = process_owner(e.info.pid, e.start);
        if (o == Owner::Gone) {
            remove_entry(e.base);
            continue;
        }
        if (o == Owner::Foreign) continue;
        out.push_back(std::move(e));
    }
    closedir(d);
    return out;
}

} // namespace

// List of the requests one frame may send another. Both plat_frame_send and plat_frames_accept
// consult it, so a new kind must be added here to get through.
bool plat_frames_request_ok(int type) {
    switch (type) {
    case PLAT_EV_CLOSE:
    case PLAT_EV_QUIT:
    case PLAT_EV_RAISE:
    case PLAT_EV_SYSCOMMAND:
    case PLAT_EV_MINIMIZE:
    case PLAT_EV_RESTORE: return true;
    default: return false;
    }
}

// Makes the frame findable by others. Failure is not reported: the window keeps its id, reg_fd
// stays unset by this function, and the other functions do nothing for it while reg_fd is
// negative.
void plat_frames_register(PLAT_WINDOW* win) {
    uint32_t serial = ++g_serial;
    // The pid in the upper half keeps ids of different live processes apart, the serial those
    // within one process. The id is set before anything can fail.
    win->frame_id = uint64_t(uint32_t(getpid())) << 32 | serial;
    std::string dir = runtime_dir();
    if (dir.empty()) return;
    std::string base = base_of(dir, win->frame_id);
    sockaddr_un addr;
    if (!sock_addr(base + ".sock", addr)) return;
    // Non-blocking, so that the accept loop ends when no connection is waiting instead of holding
    // up the program.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // bind fails if the name exists, and a crashed process that had the same pid may have left its
    // socket behind.
    unlink(addr.sun_path);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return;
    }
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    win->reg_created = (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
    win->reg_fd = fd;
    win->reg_sock = base + ".sock";
    win->reg_info = base + ".info";
    // The info file comes last: whoever finds the entry finds a socket that already listens. If it
    // cannot be written, the socket is taken down again.
    if (!write_info(win)) plat_frames_unregister(win);
}

// May be called repeatedly, since the descriptor is set to -1 and the names are cleared. The info
// file goes before the socket, so the entry stops being found first.
void plat_frames_unregister(PLAT_WINDOW* win) {
    if (!win) return;
    if (win->reg_fd >= 0) close(win->reg_fd);
    win->reg_fd = -1;
    if (!win->reg_info.empty()) unlink(win->reg_info.c_str());
    if (!win->reg_sock.empty()) unlink(win->reg_sock.c_str());
    win->reg_info.clear();
    win->reg_sock.clear();
}

void plat_frames_update(PLAT_WINDOW* win) {
    if (win && win->reg_fd >= 0) write_info(win);
}

// Handles the waiting connections and returns how many requests were delivered. Connections that
// fail a check are closed and not counted.
int plat_frames_accept(PLAT_WINDOW* win) {
    if (!win || win->reg_fd < 0) return 0;
    int n = 0;
    for (;;) {
        int c = accept4(win->reg_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) break;
        Request rq{};
        bool ok = peer_is_us(c, 0);
        if (ok) {
            // The sender writes right after connecting; wait a moment for it.
            pollfd p{c, POLLIN, 0};
            // Waits at most 500 milliseconds for a sender that connected but has not written yet,
            // so a silent one costs that time and is then dropped.
            ok = poll(&p, 1, 500) == 1 && recv(c, &rq, sizeof rq, MSG_WAITALL) == ssize_t(sizeof rq) &&
                 rq.magic == k_magic && plat_frames_request_ok(rq.type);
        }
        // No reply is sent, so the sender's success means that the request was handed to the
        // socket, not that it was carried out.
        close(c);
        if (!ok) continue;
        PLAT_EVENT ev;
        ev.type = rq.type;
        ev.command = rq.command;
        // Show state and stacking change before the event is delivered, so a handler already sees
        // the window in its new state.
        if (rq.type == PLAT_EV_MINIMIZE) plat_window_show(win, PLAT_SHOW_MINIMIZED);
        else if (rq.type == PLAT_EV_RESTORE) plat_window_show(win, PLAT_SHOW_NORMAL);
        else if (rq.type == PLAT_EV_RAISE) plat_window_raise(win);
        plat_events_deliver(win, ev);
        ++n;
    }
    return n;
}

// classes is a list ended by a null pointer; a null list accepts every class, and a null or empty
// prefix every title. The comparison is case-sensitive.
std::vector<PLAT_FRAME_INFO> plat_frames_find(const char* const* classes, const char* prefix) {
#ifdef TROV_HAVE_X11
    if (plat_display_backend() == PLAT_BACKEND_X11) return plat_x11_frames_find(classes, prefix);
#endif
    std::vector<PLAT_FRAME_INFO> out;
    std::string dir = runtime_dir();
    if (dir.empty()) return out;
    std::vector<Entry> entries = list_entries(dir);
    size_t plen = prefix ? std::strlen(prefix) : 0;
    std::vector<Entry> hits;
    for (Entry& e : entries) {
        if (classes) {
            bool match = false;
            for (const char* const* c = classes; *c; ++c) match |= e.info.wclass == *c;
            if (!match) continue;
        }
        if (plen && e.info.title.compare(0, plen, prefix) != 0) continue;
        hits.push_back(std::move(e));
    }
    // Most recent first.
    std::sort(hits.begin(), hits.end(), [](const Entry& a, const Entry& b) {
        if (a.created != b.created) return a.created > b.created;
        // Equal creation times fall back to the id, which gives the sort a definite order.
        return a.info.id > b.info.id;
    });
    for (Entry& e : hits) out.push_back(std::move(e.info));
    return out;
}

// Returns 0 once the request is written and -1 otherwise. The type is checked before the backend
// is chosen, so the list of permitted requests holds for X11 too.
int plat_frame_send(uint64_t id, int type, int command) {
    if (!plat_frames_request_ok(type)) return -1;
#ifdef TROV_HAVE_X11
    if (plat_display_backend() == PLAT_BACKEND_X11) return plat_x11_frame_send(id, type, command);
#endif
    std::string dir = runtime_dir();
    if (dir.empty() || id == 0) return -1;
    std::string base = base_of(dir, id);
    Entry e;
    if (!read_entry(base + ".info", e) || e.info.id != id) return -1;
    Owner o = process_owner(e.info.pid, e.start);
    if (o == Owner::Gone) remove_entry(base);
    if (o != Owner::Ours) return -1;
    sockaddr_un addr;
    struct stat st;
    // lstat does not follow links, so a link placed under the socket's name is refused here.
    if (!sock_addr(base + ".sock", addr) || lstat(addr.sun_path, &st) != 0 || !S_ISSOCK(st.st_mode) ||
        st.st_uid != getuid())
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    Request rq{k_magic, type, command};
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              peer_is_us(fd, e.info.pid) &&
              send(fd, &rq, sizeof rq, MSG_NOSIGNAL) == ssize_t(sizeof rq);
    close(fd);
    return ok ? 0 : -1;
}
