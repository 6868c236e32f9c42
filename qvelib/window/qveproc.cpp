// Child processes: argument vectors built per mode and flag, the table of
// registered children with their stop pipes, waits that keep the frame
// answering its messages, and shell scripts in the built-in shell.
#include "qveproc.h"

#include "frameint.h"
#include "screen_int.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qveshell.h"

#include <plat/clock.h>
#include <plat/env.h>
#include <plat/events.h>
#include <plat/path.h>
#include <plat/process.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// One child. Whoever touches `proc` takes `m`, and never for long: a wait
// looks in short slices or sleeps on the child's end descriptor outside it.
// The block is shared: a wait that ends early leaves it to a thread that
// waits on in slices.
struct CHILD {
    std::mutex m;
    PLAT_PROC proc;
    std::atomic<bool> done{false};
    // The exit code a forced end gives the child (the system reports the
    // signal, 128 + 15 or 128 + 9; callers expect the code they asked for).
    int forced_code = -1;
    bool forced = false;
};

// Ends the child by force, remembering the code it is to report. Under c->m.
void force_end(CHILD* c, int code, int grace_ms) {
    if (c->proc.ended) return;
    c->forced = true;
    c->forced_code = code;
    plat_proc_terminate(&c->proc, grace_ms);
}

// The code the child reports: what a forced end asked for when the child
// died of that, else its own. Under c->m, for an ended child.
int reported_code(const CHILD* c) {
    if (c->forced && (c->proc.exit_code == 128 + 9 || c->proc.exit_code == 128 + 15))
        return c->forced_code;
    return c->proc.exit_code;
}

constexpr int SLOTS = 20;
// Never destroyed: the library's last work at process end still reads it.
std::shared_ptr<CHILD>* const g_slot = new std::shared_ptr<CHILD>[SLOTS];
bool g_table_used = false;
int g_stop_wait_ms = 10000;
// A waiting call is pumping messages: nested calls wait without pumping.
bool g_wait_in_progress = false;

// Wakes the frame's loop from the waiting threads; the window is cleared
// when the pumped wait ends so that no thread wakes a window that is gone.
std::mutex g_wake_mutex;
PLAT_WINDOW* g_wake_win = nullptr;

void wake_frame() {
    std::lock_guard<std::mutex> lk(g_wake_mutex);
    if (g_wake_win) plat_events_wake(g_wake_win);
}

void free_slot(int i) {
    if (!g_slot[i]) return;
    std::shared_ptr<CHILD> c = std::move(g_slot[i]);
    std::lock_guard<std::mutex> lk(c->m);
    // A child still running is forgotten (reaped in the background); one
    // that ended has had its stop pipe closed already.
    if (!c->proc.ended && c->proc.pid > 0) plat_proc_release(&c->proc);
}

int register_child(const std::shared_ptr<CHILD>& c) {
    g_table_used = true;
    for (int i = 1; i < SLOTS; ++i)
        if (!g_slot[i]) {
            g_slot[i] = c;
            return i;
        }
    return 0;
}

// 1 ended (code), 5 running, 4 unreadable.
int look_at(CHILD* c, int* code) {
    std::lock_guard<std::mutex> lk(c->m);
    int r = plat_proc_poll(&c->proc, code);
    if (r == 1) {
        if (code) *code = reported_code(c);
        return 1;
    }
    if (r == 0) return 5;
    return 4;
}

// The name with its extension replaced; a dot in a folder name is no
// extension.
std::string cut_extension(const char* name, const char* ext) {
    std::string s(name);
    size_t dot = s.rfind('.');
    size_t sep = s.find_last_of("/\\");
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) s.resize(dot);
    return s + ext;
}

// A batch file (it need not be executable: /bin/sh reads it): a name with a
// folder as a path, otherwise in the EXEC folders, then on PATH; never the
// current folder. Case is ignored.
bool find_batch(const std::string& name, std::string& found) {
    if (name.find_first_of("/\\") != std::string::npos)
        return plat_path_find_nocase(plat_native(name), found);
    auto try_in = [&](const std::string& folder) {
        if (folder.empty() || folder[0] != '/') return false;
        return plat_path_find_nocase(folder + "/" + name, found);
    };
    std::string exec = plat_env_str("EXEC");
    size_t a = 0;
    while (a <= exec.size()) {
        size_t b = exec.find(';', a);
        if (b == std::string::npos) b = exec.size();
        std::string part = exec.substr(a, b - a);
        if (!part.empty() && try_in(plat_native(part))) return true;
        a = b + 1;
    }
    std::string path = plat_env_str("PATH");
    char sep = path.find(';') != std::string::npos ? ';' : ':';
    a = 0;
    while (a <= path.size()) {
        size_t b = path.find(sep, a);
        if (b == std::string::npos) b = path.size();
        std::string part = path.substr(a, b - a);
        if (!part.empty() && try_in(sep == ';' ? plat_native(part) : part)) return true;
        a = b + 1;
    }
    return false;
}

// What arrived during a pumped wait is dispatched and the input state
// cleared. A frame made only to be passed to a child (no back buffer yet)
// must not be brought up the whole way by that: its messages are only
// pumped.
void flush_after_wait() {
    if (Frame_State >= 3) FlushQVEMessageQueue();
    else Pump_PX_Messages();
}

// Waits for the child without pumping, in slices, never holding the child
// for the whole wait: a stop of this process ends its children from another
// thread, and that must get at the child meanwhile. Result as wait_child;
// an unreadable end is reported in a box when `tell` is set.
int wait_plain(CHILD* c, bool tell) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lk(c->m);
            int code = 0;
            int r = plat_proc_wait_ms(&c->proc, 50, &code);
            if (r == 1) return reported_code(c);
            if (r < 0) {
                if (tell) QVELastErrorMessageBox("GetExitCodeProcess");
                return QVE_SPAWN_NO_CODE;
            }
        }
        plat_sleep_ms(1); // room for the other thread to take the child
    }
}

// A thread waits for the child in slices (so that a stop gets at it between
// them), marks it done and wakes the frame. False when no thread could be
// made.
bool wait_on_thread(const std::shared_ptr<CHILD>& c) {
    try {
        std::thread([c] {
            for (;;) {
                int code = 0;
                int r;
                {
                    std::lock_guard<std::mutex> lk(c->m);
                    r = plat_proc_wait_ms(&c->proc, 50, &code);
                }
                if (r != 0) break;
                // Let a stop request through between the slices.
                std::this_thread::yield();
            }
            c->done = true;
            wake_frame();
        }).detach();
    } catch (...) {
        return false;
    }
    return true;
}

// Whether the child has ended (or cannot be waited for any more); reaps it.
bool child_over(CHILD* c) {
    std::lock_guard<std::mutex> lk(c->m);
    int code = 0;
    return plat_proc_poll(&c->proc, &code) != 0;
}

// Waits for the child, pumping the frame's messages when that is possible.
// Result: exit code, -2 no usable code, -5 the loop was asked to end.
int wait_child(const std::shared_ptr<CHILD>& c) {
    PLAT_WINDOW* win = PXScreen.win;
    if (!win || g_wait_in_progress) return wait_plain(c.get(), true);
    g_wait_in_progress = true;
    ++Waiting_For_Child;
    plat_events_busy(true);
    Update_Mouse_Cursor();
    {
        std::lock_guard<std::mutex> lk(g_wake_mutex);
        g_wake_win = win;
    }
    // The frame's wait sleeps on the child's end beside its messages; where
    // the kernel has no process descriptor a thread waits and wakes it.
    int end_fd;
    {
        std::lock_guard<std::mutex> lk(c->m);
        end_fd = plat_proc_end_fd(&c->proc);
    }
    const bool on_thread = end_fd < 0;
    if (on_thread && !wait_on_thread(c)) {
        {
            std::lock_guard<std::mutex> lk(g_wake_mutex);
            g_wake_win = nullptr;
        }
        g_wait_in_progress = false;
        --Waiting_For_Child;
        plat_events_busy(false);
        Update_Mouse_Cursor();
        return -2;
    }
    auto over = [&] { return on_thread ? c->done.load() : child_over(c.get()); };
    bool quit = false, ended = false;
    for (;;) {
        if (over()) {
            ended = true;
            break;
        }
        if (PXScreen.win != win) break; // the frame went away meanwhile
        // The watch wakes one wait: a message handler's own loop may have
        // used it up, so it is set again before every wait.
        if (!on_thread) plat_events_watch(win, end_fd);
        if (Wait_PX_Message(-1) < 0) {
            quit = !over();
            ended = !quit;
            break;
        }
    }
    if (!on_thread) {
        if (PXScreen.win == win) plat_events_watch(win, -1);
        close(end_fd);
    }
    {
        std::lock_guard<std::mutex> lk(g_wake_mutex);
        g_wake_win = nullptr;
    }
    if (quit) {
        // The child runs on; a thread reaps it when it ends (and closes its
        // stop pipe then), or, without one, the background reaper does.
        if (!on_thread && !wait_on_thread(c)) {
            std::lock_guard<std::mutex> lk(c->m);
            plat_proc_release(&c->proc);
        }
    } else if (!ended) { // the frame went: wait the plain way
        if (on_thread)
            while (!c->done) plat_sleep_ms(5);
        else
            wait_plain(c.get(), false);
    }
    flush_after_wait();
    g_wait_in_progress = false;
    --Waiting_For_Child;
    plat_events_busy(false);
    Update_Mouse_Cursor();
    if (quit) return QVE_SPAWN_QUIT;
    std::lock_guard<std::mutex> lk(c->m);
    return c->proc.ended ? reported_code(c.get()) : QVE_SPAWN_NO_CODE;
}

// ---- built-in shell -----------------------------------------------------

struct SHELL_BLOCK {
    std::vector<std::string> args;
    std::vector<char*> argv;
    std::atomic<int> status{255};
    std::atomic<bool> done{false};
    std::atomic<bool> exited{false}; // the script ran `exit`
};

thread_local SHELL_BLOCK* t_shell_block = nullptr;

void shell_thread_exit(int status) {
    // `exit` in a script on the shell thread: the frame's thread ends the
    // program; this thread waits for that. On any other thread (a script
    // run directly later) the shell ends the program itself.
    SHELL_BLOCK* b = t_shell_block;
    if (!b) return;
    b->status = status & 0xFF;
    b->exited = true;
    b->done = true;
    wake_frame();
    std::mutex m;
    std::unique_lock<std::mutex> lk(m);
    std::condition_variable cv;
    for (;;) cv.wait(lk);
}

int run_shell(std::vector<std::string> args) {
    PLAT_WINDOW* win = PXScreen.win;
    auto b = std::make_shared<SHELL_BLOCK>();
    b->args = std::move(args);
    for (auto& s : b->args) b->argv.push_back(s.data());
    b->argv.push_back(nullptr);
    int argc = int(b->args.size());
    if (!win || g_wait_in_progress) return Run_Builtin_Shell(argc, b->argv.data());

    g_wait_in_progress = true;
    plat_events_busy(true);
    {
        std::lock_guard<std::mutex> lk(g_wake_mutex);
        g_wake_win = win;
    }
    std::thread th;
    try {
        th = std::thread([b, argc] {
            t_shell_block = b.get();
            Shell_Set_Exit_Handler(shell_thread_exit);
            b->status = Run_Builtin_Shell(argc, b->argv.data());
            b->done = true;
            wake_frame();
        });
    } catch (...) {
        g_wait_in_progress = false;
        plat_events_busy(false);
        return -1;
    }
    th.detach();
    bool ended_early = false;
    while (!b->done) {
        if (PXScreen.win != win || Wait_PX_Message(-1) < 0) {
            ended_early = !b->done;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lk(g_wake_mutex);
        g_wake_win = nullptr;
    }
    flush_after_wait();
    g_wait_in_progress = false;
    plat_events_busy(false);
    if (b->exited) Frame_End_Process(b->status);
    return ended_early ? 255 : int(b->status);
}

// The argument vector of a child for the flags; false when there is none.
bool build_argv(uint32_t flags, char* const* in, std::vector<std::string>& out) {
    std::vector<std::string> args;
    if (in)
        for (int i = 0; in[i]; ++i) args.emplace_back(in[i]);
    out.clear();
    if (args.empty()) return false;
    if (flags & QVE_SPAWN_BATCH) {
        // The batch files this system writes are POSIX shell scripts.
        out.push_back("/bin/sh");
        std::string bat = cut_extension(args[0].c_str(), ".BAT");
        std::string found;
        if (!find_batch(bat, found)) return false;
        out.push_back(found);
        out.insert(out.end(), args.begin() + 1, args.end());
        return true;
    }
    if (flags & QVE_SPAWN_SHELL_PROGRAM) {
        std::string sh;
        if (!plat_find_program("trovsh", sh)) return false;
        out.push_back(sh);
        out.push_back(cut_extension(args[0].c_str(), ".SH"));
        out.insert(out.end(), args.begin() + 1, args.end());
        return true;
    }
    if (flags & QVE_SPAWN_JOINED) {
        std::string line;
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) line += ' ';
            line += args[i];
        }
        out = plat_cmdline_split(line);
        return !out.empty() && !out[0].empty();
    }
    out = std::move(args);
    return true;
}

} // namespace

// The vector a call would start (for the tests of the rules above).
bool QVE_Spawn_Argv(uint32_t flags, char* const* argv, std::vector<std::string>& out) {
    return build_argv(flags, argv, out);
}

int QVESpawnv(uint32_t flags, const char* /*path*/, char* const* argv) {
    if (flags & QVE_SPAWN_BUILTIN_SHELL) {
        std::vector<std::string> args;
        if (argv && argv[0]) {
            args.push_back(cut_extension(argv[0], ".SH"));
            for (int i = 1; argv[i] && args.size() < 20; ++i) args.emplace_back(argv[i]);
        }
        return run_shell(std::move(args));
    }
    std::vector<std::string> args;
    if (!build_argv(flags, argv, args)) return QVE_SPAWN_FAILED;

    // Variables for the child only: set for the start, then what was there
    // before is put back. TROVHWND passes the caller's frame (embedded
    // frames); TROVSHOW the show state of the child's first window.
    struct EnvScope {
        const char* name;
        bool active = false, had = false;
        std::string old;
        explicit EnvScope(const char* n) : name(n) {}
        void set(const char* value) {
            if (!active) had = plat_env_get(name, old);
            active = true;
            plat_env_set(name, value);
        }
        ~EnvScope() {
            if (active) plat_env_set(name, had ? old.c_str() : nullptr);
        }
    } hwnd("TROVHWND"), show("TROVSHOW");
    // A frame made only to be passed goes again once the child is started
    // (or has ended, when waiting).
    struct TempFrame {
        bool made = false;
        ~TempFrame() {
            if (made) Take_Down_Frame_Window();
        }
    } temp_frame;
    if ((flags & QVE_SPAWN_PASS_FRAME) && !plat_env_has("TROVHWND")) {
        if (!PXScreen.win) {
            int r = Create_Temporary_Frame();
            if (r != 0) return r;
            temp_frame.made = true;
        }
        hwnd.set(std::to_string(plat_window_frame_id(PXScreen.win)).c_str());
    }
    if (flags & QVE_SPAWN_MIN_NOACTIVE) show.set("7");
    else if (flags & QVE_SPAWN_MINIMIZED) show.set("2");
    else show.set(nullptr);
    const int mode = int(flags & QVE_SPAWN_MODE_MASK);
    PLAT_SPAWN_OPTS opts;
    opts.new_group = true;
    std::string log;
    if (flags & QVE_SPAWN_NEW_CONSOLE) {
        log = plat_path_from_native(plat_console_log_file(args[0]));
        opts.output_file = log.c_str();
    }
    if (mode == QVE_SPAWN_FORGET) {
        opts.stop_pipe = false;
        opts.detached = true;
        PLAT_PROC p;
        return plat_spawn(args, &opts, &p) == 0 ? 0 : QVE_SPAWN_FAILED;
    }
    auto c = std::make_shared<CHILD>();
    if (plat_spawn(args, &opts, &c->proc) != 0) return QVE_SPAWN_FAILED;
    int slot = register_child(c);
    if (mode == QVE_SPAWN_REGISTER) {
        if (!slot) plat_proc_release(&c->proc); // runs on, unregistered
        return slot;
    }
    int r = wait_child(c);
    // After an early end (QVE_SPAWN_QUIT) the wait thread keeps the child
    // and reaps it; the slot is given up either way.
    if (slot && g_slot[slot] == c) g_slot[slot].reset();
    return r;
}

int QVESystem(uint32_t flags, const char* command) {
    char* argv[2] = {const_cast<char*>(command ? command : ""), nullptr};
    return QVESpawnv(flags | QVE_SPAWN_JOINED, nullptr, argv);
}

int QVEScript(uint32_t flags, const char* path, char* const* argv) {
    return QVESpawnv((flags & ~uint32_t(QVE_SPAWN_SHELL_PROGRAM)) | QVE_SPAWN_BUILTIN_SHELL, path, argv);
}

int CheckQVEProcess(int slot, int32_t* exit_code) {
    if (slot < 0 || slot >= SLOTS) return 2;
    g_table_used = true;
    if (!g_slot[slot]) return 3;
    int code = 0;
    int r = look_at(g_slot[slot].get(), &code);
    if (r == 5) return 5;
    if (r == 1 && exit_code) *exit_code = code;
    free_slot(slot);
    return r;
}

int KillQVEProcess(int slot, int exit_code) {
    if (slot < 0 || slot >= SLOTS) return 2;
    g_table_used = true;
    if (!g_slot[slot]) return 3;
    CHILD* c = g_slot[slot].get();
    int code;
    int r = look_at(c, &code);
    if (r == 5) {
        std::lock_guard<std::mutex> lk(c->m);
        force_end(c, exit_code, 0);
    }
    free_slot(slot);
    return r;
}

namespace {

// The frames of a child process, most recent first.
std::vector<uint64_t> child_frames(pid_t pid) {
    std::vector<uint64_t> out;
    if (pid <= 0) return out;
    for (const PLAT_FRAME_INFO& f : plat_frames_find(nullptr, nullptr))
        if (f.pid == pid) out.push_back(f.id);
    return out;
}

// Asks every given child to stop, then waits for all of them together until
// one deadline; those still running then are ended by force.
void stop_children(std::vector<std::shared_ptr<CHILD>>& kids) {
    for (auto& c : kids) {
        std::lock_guard<std::mutex> lk(c->m);
        if (plat_proc_stop(&c->proc) == 0) continue;
        // Without a stop pipe (or when the child closed it): its frames are
        // asked to end their loops; a child without frame is ended at once.
        int asked = 0;
        for (uint64_t id : child_frames(c->proc.pid))
            if (plat_frame_send(id, PLAT_EV_QUIT) == 0) ++asked;
        if (!asked) force_end(c.get(), 255, 500);
    }
    const uint64_t deadline = plat_clock_ms() + uint64_t(g_stop_wait_ms < 0 ? 0 : g_stop_wait_ms);
    for (auto& c : kids) {
        for (;;) {
            uint64_t now = plat_clock_ms();
            int left = now >= deadline ? 0 : int(std::min<uint64_t>(deadline - now, 50));
            int code, r;
            {
                std::lock_guard<std::mutex> lk(c->m);
                r = plat_proc_wait_ms(&c->proc, left, &code);
            }
            if (r != 0 || now >= deadline) break;
        }
    }
    for (auto& c : kids) {
        std::lock_guard<std::mutex> lk(c->m);
        if (!c->proc.ended) force_end(c.get(), 255, 500);
    }
}

} // namespace

int TerminateQVEProcess(int slot, int32_t* exit_code) {
    if (slot < 0 || slot >= SLOTS) return 2;
    g_table_used = true;
    if (!g_slot[slot]) return 3;
    std::shared_ptr<CHILD> c = g_slot[slot];
    int code = 0;
    int r = look_at(c.get(), &code);
    if (r == 5) {
        std::vector<std::shared_ptr<CHILD>> one{c};
        stop_children(one);
        r = look_at(c.get(), &code);
    }
    if (r == 1 && exit_code) *exit_code = code;
    free_slot(slot);
    return r;
}

void Terminate_All_Worker() {
    std::vector<std::shared_ptr<CHILD>> kids;
    int code;
    for (int i = 0; i < SLOTS; ++i) {
        if (!g_slot[i]) continue;
        if (look_at(g_slot[i].get(), &code) == 5) kids.push_back(g_slot[i]);
        else free_slot(i);
    }
    if (!kids.empty()) stop_children(kids);
    for (int i = 0; i < SLOTS; ++i) free_slot(i);
}

int Worker_Started() { return g_table_used ? 1 : 0; }

int TerminateAllQVEProcesses() {
    if (!g_table_used) return 0;
    Terminate_All_Worker();
    return 1;
}

intptr_t GetQVEProcessWindow(int slot) {
    if (slot < 0 || slot >= SLOTS || !g_slot[slot]) return 0;
    return g_slot[slot]->proc.pid;
}

int ShowQVEProcessWindow(int slot, int mode) {
    if (slot < 0 || slot >= SLOTS) return 2;
    g_table_used = true;
    if (!g_slot[slot]) return 3;
    std::vector<uint64_t> frames = child_frames(g_slot[slot]->proc.pid);
    if (frames.empty()) return 10000;
    SetQVEForegroundWindow(frames[0]);
    ShowQVEWindow(frames[0], mode);
    return 0;
}

int QVESetChildStopWait(int ms) {
    int prev = g_stop_wait_ms;
    if (ms >= 0) g_stop_wait_ms = ms;
    return prev;
}
