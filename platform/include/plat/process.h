// Child processes, always with an argument vector: no shell ever sees a
// command line. Where the system hands one command line, it is split by the
// Windows rules first. Each child can get the read end of a stop pipe
// (descriptor number in TROVSTOPFD): one byte written asks it to end.
#pragma once
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct PLAT_SPAWN_OPTS {
    const char* cwd = nullptr;                  // working directory (system path), null: ours
    const std::vector<std::string>* env = nullptr; // "NAME=value" (UTF-8); null: ours
    int stdin_fd = -1, stdout_fd = -1, stderr_fd = -1; // -1: inherit
    const char* output_file = nullptr;          // stdout+stderr to this file (appended), overrides fds
    bool stop_pipe = true;                      // give the child a stop pipe
    bool new_group = false;                     // own process group (detached consoles)
    bool detached = false;                      // nobody waits: reaped by a double fork, no handle
};

struct PLAT_PROC {
    pid_t pid = -1;
    int stop_fd = -1;     // write end of the stop pipe, -1 without
    bool ended = false;
    int exit_code = -1;   // valid when ended
    bool detached = false; // started detached: not our child, cannot be waited for
    bool own_group = false; // leads its own process group (terminate ends the group)
};

// Starts argv[0] (a path, or a name found with plat_find_program) with the
// given arguments, passed unchanged; the child sees argv[0] as given. 0 on
// success; -errno on failure (the program could not be found or started:
// -ENOENT, -EACCES, ...). The child starts with default signal dispositions
// and an empty signal mask. TROVSTOPFD is removed from the environment it
// gets, and set anew when it gets a stop pipe. Our TROVSTORAGETAG (the
// shared block of our desk) is added to an environment given in opts that
// does not name it. A detached child gets its pid
// in proc->pid only for information (it may be reused once the child ends).
int plat_spawn(const std::vector<std::string>& argv, const PLAT_SPAWN_OPTS* opts, PLAT_PROC* proc);
// Replaces this process by the program (a path) with the arguments, passed
// unchanged; it starts, like a spawned child, with default signal
// dispositions and an empty signal mask. Returns only when that failed:
// -errno, with this process's dispositions and mask as they were.
int plat_exec(const std::string& path, const std::vector<std::string>& argv);
// Waits for the end; returns the exit code (0..255; 128+signal for a child
// killed by a signal), or -1 when there is nothing to wait for. Once the end
// is seen (by any of the waits, poll or terminate) the stop pipe is closed
// and further calls return the recorded code.
int plat_proc_wait(PLAT_PROC* proc);
// Waits at most timeout_ms (negative: no limit): 1 ended (code in *code),
// 0 still running, -1 error. Sleeps in the kernel (pidfd), no busy loop.
int plat_proc_wait_ms(PLAT_PROC* proc, int timeout_ms, int* code);
// 1 ended (code in *code), 0 running, -1 error/no such child.
int plat_proc_poll(PLAT_PROC* proc, int* code);
// A new descriptor (close-on-exec; the caller closes it) that becomes
// readable when the running child ends, for a wait that sleeps in poll()
// beside other descriptors; plat_proc_poll then reaps the child. -1 when
// there is no such child or the kernel has no process descriptors (before
// Linux 5.3): wait with plat_proc_wait_ms then.
int plat_proc_end_fd(const PLAT_PROC* proc);
// Asks the child to end: one byte into its stop pipe. 0, or -1 without pipe
// or when the child no longer reads it (never SIGPIPE for the caller).
int plat_proc_stop(PLAT_PROC* proc);
// Ends the child by force (SIGTERM, after grace_ms SIGKILL) and reaps it;
// returns its exit code (128+15, 128+9, or its own code when it ended
// first), -1 when there is no such child.
int plat_proc_terminate(PLAT_PROC* proc, int grace_ms = 500);
// Forgets the child without killing it; it is reaped in the background so
// that no zombie remains. Closes the stop pipe's write end unless keep_stop.
// Afterwards proc->pid is -1 (with keep_stop, plat_proc_stop still works).
void plat_proc_release(PLAT_PROC* proc, bool keep_stop = false);

// Where the output of a program started "in a new console" goes (there is
// no console window to open): appended to <top>/TEMP/<program>.log,
// <program> the last element of the program's path and <top> the
// installation's top folder (system path; null: TROVTOP). Without one the
// folder is TEMP, then TMPDIR, then /tmp. A Linux path.
std::string plat_console_log_file(std::string_view program, const char* top = nullptr);

// Exit code of a wait status: the 8-bit code, or 128 + signal.
int plat_exit_code(int wait_status);
// A close function's result 0x8000|n ends the program with n.
inline int plat_close_result_code(int r) { return r & 0xFF; }

// Windows rules (CommandLineToArgv): blanks and tabs separate, "..." groups,
// 2n backslashes + quote -> n backslashes and a quote toggle, 2n+1 -> n
// backslashes and a literal quote, "" inside quotes is a literal quote (and
// ends the quoted part; three quotes in a row give one literal quote).
// Backslashes not before a quote are literal. The first word is the program
// and follows simpler rules: either everything up to the next quote when it
// starts with one, or everything up to the next blank or tab (so a leading
// blank gives an empty program name).
std::vector<std::string> plat_cmdline_split(std::string_view cmdline);
// The inverse: quotes each argument so that plat_cmdline_split gives it back.
// A program name cannot carry a quote under these rules; quotes are dropped
// from argv[0] when they would change the split (file names have none).
std::string plat_cmdline_join(const std::vector<std::string>& argv);
// The same rules for an argument string without a program name in front
// (every word follows the general rules).
std::vector<std::string> plat_cmdline_split_args(std::string_view args);
std::string plat_cmdline_join_args(const std::vector<std::string>& args);
// Quotes for /bin/sh (single quotes), for the .BAT scripts we write.
std::string plat_sh_quote(std::string_view arg);

// Finds a program: a name with a directory part is taken as a path (mapped,
// case ignored); otherwise looked up in EXEC, then in each PATH folder; a
// trailing ".exe" is dropped and case ignored. True and the Linux path.
// EXEC may hold one folder or a ';' list; PATH is a ':' list (or a ';' list
// of system paths). Empty and relative PATH entries are skipped: a program
// is never picked up from whatever the current folder happens to be.
bool plat_find_program(std::string_view name, std::string& path);

// Child side of the stop protocol: takes the descriptor named by TROVSTOPFD
// (it must be the read end of a pipe), marks it close-on-exec, removes the
// variable. Returns the descriptor or -1 when there is none (or it is not a
// pipe). Called once per process.
int plat_stop_fd_take();
// Child side: waits at most timeout_ms (negative: no limit) on the stop
// descriptor. 1: a stop was asked (one byte consumed); 0: time-out; -1: the
// parent closed its end or went away, so no stop can come any more (this is
// not a stop: the caller stops waiting on the descriptor), or an error.
int plat_stop_fd_wait(int fd, int timeout_ms);
