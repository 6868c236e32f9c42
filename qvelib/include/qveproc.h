// Child processes of a program: started with an argument vector (never a
// shell command line), forgotten, registered in the table of 20 slots, or
// waited for while the frame keeps answering its messages. Shell scripts can
// also run inside this process in the built-in shell (qveshell.h).
#pragma once
#include <cstdint>

// Flags of QVESpawnv: the low 16 bits are the mode.
enum : uint32_t {
    QVE_SPAWN_FORGET = 1,           // start and forget (result 0)
    QVE_SPAWN_REGISTER = 2,         // start and register (result: slot 1..19, 0 table full)
    QVE_SPAWN_WAIT = 0,             // any other mode: wait for the end (result: exit code)
    QVE_SPAWN_MODE_MASK = 0xFFFF,
    QVE_SPAWN_NEW_CONSOLE = 0x10000, // output appended to plat_console_log_file (plat/process.h)
    QVE_SPAWN_MINIMIZED = 0x20000,
    QVE_SPAWN_MIN_NOACTIVE = 0x40000,
    QVE_SPAWN_BATCH = 0x80000,      // /bin/sh <first argument cut at its last '.'>.BAT args
    QVE_SPAWN_PASS_FRAME = 0x100000, // TROVHWND = the caller's frame (when it has one) for the start
    QVE_SPAWN_BUILTIN_SHELL = 0x200000, // run <first argument>.SH in this process
    QVE_SPAWN_SHELL_PROGRAM = 0x400000, // <EXEC>/trovsh <first argument>.SH args
    QVE_SPAWN_JOINED = 0x800000,    // arguments joined with blanks, split by the Windows rules
};

// Results besides exit codes and slot numbers.
enum {
    QVE_SPAWN_FAILED = -1,   // not found / could not be started, nothing registered
    QVE_SPAWN_NO_CODE = -2,  // waiting mode: no usable exit code
    QVE_SPAWN_QUIT = -5,     // waiting mode: the message loop was asked to end first; the child runs on
};

// Starts the program named by argv[0] (argv null-terminated); `path` is not
// used. See the flags above for the results.
int QVESpawnv(uint32_t flags, const char* path, char* const* argv);
// One command line, split by the Windows rules (no shell sees it).
int QVESystem(uint32_t flags, const char* command);
// Always the built-in shell.
int QVEScript(uint32_t flags, const char* path, char* const* argv);

// Slot results: 1 ended, 2 slot outside 0..19, 3 slot free, 4 exit code
// unreadable, 5 still running.
int CheckQVEProcess(int slot, int32_t* exit_code);
// Ends a running child at once (it reports 128 + 9: a forced end cannot
// carry a chosen code on this system); 5 when it was running, 1 when it had
// ended already; the slot is freed.
int KillQVEProcess(int slot, int exit_code);
// Asks the child to end (its stop pipe), waits, and ends it by force when it
// does not; the slot is freed in cases 1, 4 and 5.
int TerminateQVEProcess(int slot, int32_t* exit_code);
// Ends every registered child: all are asked at once, then one shared
// deadline. 0 when the table was never used, else 1.
int TerminateAllQVEProcesses();
// Brings the child's most recent frame to the front and shows it with the
// mode (1..11 as ShowQVEWindow); 0, 2, 3 as above, 10000 without frame.
int ShowQVEProcessWindow(int slot, int mode);
// The child's process id kept in the slot (0 for a free or invalid slot).
intptr_t GetQVEProcessWindow(int slot);

// How long (ms) TerminateQVEProcess and TerminateAllQVEProcesses wait for
// children asked to stop before they end them by force (default 10000).
// Returns the previous value; a negative value only asks.
int QVESetChildStopWait(int ms);
