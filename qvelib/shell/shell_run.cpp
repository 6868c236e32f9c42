// Running external commands, redirections and pipes. A program is started
// with an argument vector and waited for; a script is run by a child shell.
// Redirections act on the descriptors 0, 1 and 2 for one statement, so that
// built-in commands and started programs write to the same place; "CON" is
// what these descriptors were when the shell started. Pipes run one
// statement after the other through two files in a folder private to this
// shell.
#include "shellint.h"

#include "qveenv.h"

#include <plat/env.h>
#include <plat/process.h>
#include <plat/text.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// ---------------------------------------------------------------- state

int con_fd[3] = {-1, -1, -1};   // the shell's standard descriptors at its start

struct REDIRECTION {
    char mark;        // '<' or '>'
    bool doubled;     // ">>"
    bool join;        // "&": the error stream too
    std::string file;
};

struct SHELL_REDIRECT {
    bool input;            // descriptor 0 is attached to a file
    bool output;           // descriptor 1 is attached to a file
    bool error_joined;     // descriptor 2 follows descriptor 1
    bool append;
    std::string output_path;
    std::vector<REDIRECTION> pending;   // parsed, not yet applied
    // Pipes: a folder of our own, made on first use.
    std::string pipe_parent;   // where the folder goes (PIPE's directory)
    std::string pipe_dir;      // the folder, empty until made
    std::string pipe_out, pipe_in;
    bool pipe_pending;
    bool pipe_used;
    bool delete_pipes;
    bool cleanup_registered;
};
SHELL_REDIRECT R;

void flush_all()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

void restore_fd(int fd)
{
    if (con_fd[fd] >= 0)
        ::dup2(con_fd[fd], fd);
    else
        ::close(fd);
}

// Attaches an opened descriptor to 0 or 1; false when that fails.
bool attach(int opened, int target)
{
    if (opened < 0) return false;
    if (opened == target) return true;
    int r = ::dup2(opened, target);
    ::close(opened);
    return r >= 0;
}

std::string temp_folder()
{
    const char* t = QVEGetEnv("TEMP");
    if (t) return Shell_Native(t);
    std::string sys = plat_env_str("TMPDIR");
    return sys.empty() ? std::string("/tmp") : plat_cp850_to_utf8(sys);
}

void remove_pipe_folder()
{
    if (R.pipe_dir.empty()) return;
    ::unlink(R.pipe_out.c_str());
    ::unlink(R.pipe_in.c_str());
    ::rmdir(R.pipe_dir.c_str());
    R.pipe_dir.clear();
    R.pipe_used = false;
}

// The pipe files live in a folder that only this shell may enter, so two
// shells never share them and nobody can plant a link in their place.
bool make_pipe_folder()
{
    if (!R.pipe_dir.empty()) return true;
    std::string parent = R.pipe_parent.empty() ? temp_folder() : R.pipe_parent;
    std::string tmpl = parent + "/trovsh-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!::mkdtemp(buf.data())) return false;
    R.pipe_dir = buf.data();
    R.pipe_out = R.pipe_dir + "/&&&pipe1.tmp";
    R.pipe_in = R.pipe_dir + "/&&&pipe0.tmp";
    if (!R.cleanup_registered) {
        R.cleanup_registered = true;
        std::atexit(remove_pipe_folder);
    }
    return true;
}

// ---------------------------------------------------------------- commands

// The extension of a program name as the script search sees it.
std::string extension_of(const std::string& name)
{
    size_t from = 0;
    while (from < name.size() && (name[from] == '.' || name[from] == '/' || name[from] == '\\')) ++from;
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < from || name.find_first_of("/\\", dot) != std::string::npos)
        return std::string();
    return name.substr(dot + 1);
}

// The argument text split the way a program started on the system would
// split its command line; no shell ever sees it.
std::vector<std::string> split_args(const std::string& args)
{
    std::vector<std::string> v = plat_cmdline_split_args(args);
    for (std::string& a : v) a = plat_cp850_to_utf8(a);
    return v;
}

// The one place where the shell starts a program: the window library's
// process start in its waiting form, joined arguments (flag 0x800000),
// here on the platform's process module. The child inherits the
// descriptors 0, 1 and 2 as the statement's redirections left them.
// Returns the exit code, or -errno when the program could not be started.
int spawn_wait(const std::vector<std::string>& argv)
{
    flush_all();
    PLAT_SPAWN_OPTS opts;
    opts.stop_pipe = false;
    PLAT_PROC proc;
    int r = plat_spawn(argv, &opts, &proc);
    if (r < 0) return r;
    return plat_proc_wait(&proc);
}

// Replaces the shell by the program; returns only when that failed
// (-errno).
int exec_program(const std::string& path, const std::vector<std::string>& argv)
{
    flush_all();
    remove_pipe_folder();
    return plat_exec(path, argv);
}

// The program to start: a name with a directory is taken as a path (on the
// current drive when it begins with a separator), a bare name is searched
// the system's way. False when there is no such program.
bool resolve_program(const std::string& name, std::string& native)
{
    if (name.find_first_of("/\\:") != std::string::npos) {
        std::string n = Shell_Native(name.c_str());
        std::error_code ec;
        if (std::filesystem::is_regular_file(n, ec)) {
            native = n;
            return true;
        }
        if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".exe") == 0) {
            n.resize(n.size() - 4);
            if (std::filesystem::is_regular_file(n, ec)) {
                native = n;
                return true;
            }
        }
        return false;
    }
    return plat_find_program(name, native);
}

int run_child_shell(const std::string& prog, const std::string& args)
{
    const char* shell = Shell_State.shell_program ? Shell_State.shell_program : "/trovsh.exe";
    std::string shell_native;
    if (!resolve_program(shell, shell_native)) shell_native = Shell_Native(shell);
    std::vector<std::string> argv{shell_native, plat_cp850_to_utf8(prog)};
    for (std::string& a : split_args(args)) argv.push_back(std::move(a));
    int r = spawn_wait(argv);
    if (r < 0) {
        Shell_Message("Can't spawn subshell (%s)\n", shell);
        Shell_Message("Can't execute command <%s %s>: %s\n", prog.c_str(), args.c_str(), std::strerror(-r));
        return -1;
    }
    if (r == 255) Shell_Discard_Line();
    return r;
}
} // namespace

// ---------------------------------------------------------------- console

void Shell_Save_Console()
{
    for (int fd = 0; fd < 3; ++fd) {
        if (con_fd[fd] >= 0) ::close(con_fd[fd]);
        con_fd[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    }
    R.input = R.output = R.error_joined = false;
    R.pending.clear();
    R.pipe_pending = false;
}

int Shell_Console_Input()
{
    return con_fd[0] >= 0 ? con_fd[0] : 0;
}

// ---------------------------------------------------------------- redirections

int Shell_Redirect(char* statement, int skip)
{
    R.pending.clear();
    char* mark = Shell_Scan(statement, "<>", nullptr, true);
    if (!mark) return 0;
    char* cut = mark;
    while (cut > statement && cut[-1] == ' ') --cut;
    std::string rest = mark;
    *cut = 0;
    std::vector<char> buf(rest.begin(), rest.end());
    buf.push_back(0);
    char* p = buf.data();
    while (p && *p) {
        REDIRECTION r;
        r.mark = *p++;
        r.doubled = *p == '<' || *p == '>';
        if (r.doubled) ++p;
        r.join = r.doubled && *p == '&';
        if (!r.doubled && *p == '&') r.join = true;   // ">&" joins as well
        if (*p == '&') ++p;
        while (*p == ' ') ++p;
        const char* name = p;
        while (*p && *p != ' ' && *p != '<' && *p != '>') ++p;
        r.file.assign(name, size_t(p - name));
        if (!skip) R.pending.push_back(r);
        p = Shell_Scan(p, "<>", nullptr, true);
    }
    return -1;
}

void Shell_Drop_Redirections()
{
    R.pending.clear();
}

void Shell_Apply_Redirections()
{
    std::vector<REDIRECTION> list;
    list.swap(R.pending);
    for (const REDIRECTION& r : list) {
        std::string native = Shell_Native(r.file.c_str());
        if (r.mark == '<') {
            int fd = r.file.empty() ? -1 : ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
            if (!attach(fd, 0)) {
                restore_fd(0);
                R.input = false;
                Shell_Message("Can't open standard input file %s\n", r.file.c_str());
                continue;
            }
            R.input = true;
        } else {
            flush_all();
            int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (r.doubled ? O_APPEND : O_TRUNC);
            int fd = r.file.empty() ? -1 : ::open(native.c_str(), flags, 0666);
            if (!attach(fd, 1)) {
                restore_fd(1);
                R.output = false;
                Shell_Message("Can't open standard output file %s\n", r.file.c_str());
                continue;
            }
            R.output = true;
            R.append = r.doubled;
            R.output_path = native;
            if (r.join) {
                ::dup2(1, 2);
                R.error_joined = true;
            }
        }
    }
}

void Shell_Reset_Redirections()
{
    R.pending.clear();
    if (R.input) restore_fd(0);
    if (R.output || R.error_joined) flush_all();
    if (R.output) restore_fd(1);
    if (R.error_joined) restore_fd(2);
    R.input = R.output = R.error_joined = false;
    if (R.pipe_pending) {
        R.pipe_pending = false;
        std::swap(R.pipe_out, R.pipe_in);
        int fd = ::open(R.pipe_in.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (!attach(fd, 0)) {
            restore_fd(0);
            Shell_Message("can't open pipe input file %s\n", plat_utf8_to_cp850(R.pipe_in).c_str());
        } else {
            R.input = true;
        }
    }
}

int Shell_Open_Pipe_Output()
{
    flush_all();
    int fd = -1;
    if (make_pipe_folder()) {
        ::unlink(R.pipe_out.c_str());
        fd = ::open(R.pipe_out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (!attach(fd, 1)) {
        restore_fd(1);
        std::string shown = R.pipe_out.empty() ? R.pipe_parent + "/&&&pipe1.tmp" : R.pipe_out;
        Shell_Message("Can't open pipe output file %s\n", plat_utf8_to_cp850(shown).c_str());
        return 0;
    }
    R.pipe_pending = true;
    R.pipe_used = true;
    R.output = true;
    R.output_path = R.pipe_out;
    return 1;
}

void Shell_Setup_Pipes()
{
    R.delete_pipes = false;
    R.pipe_parent.clear();
    const char* v = QVEGetEnv("PIPE");
    if (!v) return;
    std::string value = v;
    size_t i = 0;
    if (value.compare(0, 2, "-d") == 0) {
        R.delete_pipes = true;
        i = 2;
    }
    while (i < value.size() && value[i] == ' ') ++i;
    std::string dir = value.substr(i);
    while (!dir.empty() && dir.back() == ' ') dir.pop_back();
    if (!dir.empty()) R.pipe_parent = Shell_Native(dir.c_str());
    // A folder made under another setting stays where it is until the end.
}

void Shell_Remove_Pipe_Files()
{
    if (!R.delete_pipes || !R.pipe_used || R.pipe_dir.empty()) return;
    ::unlink(R.pipe_out.c_str());
    ::unlink(R.pipe_in.c_str());
    R.pipe_used = false;
}

void Shell_End_Pipes()
{
    R.pipe_pending = false;
    remove_pipe_folder();
}

void Shell_Cancel_Pipe()
{
    R.pipe_pending = false;
}

// ---------------------------------------------------------------- Shell_Run_Command

int Shell_Run_Command(char* line, int exec)
{
    flush_all();
    if (Shell_Lookup("nocmd", false)) {
        plat_env_unset("CMDLINE");
    } else {
        std::string whole = line;
        if (whole.size() > 10000) whole.resize(10000);
        plat_env_set("CMDLINE", whole.c_str());
    }
    // The whole command goes to the program: an argument vector has no
    // length limit of its own.
    std::string cmd = line;
    size_t blank = cmd.find(' ');
    std::string prog = cmd.substr(0, blank);
    std::string args = blank == std::string::npos ? std::string() : cmd.substr(blank + 1);
    for (char& c : prog)
        if (c == '/') c = '\\';

    std::string ext = extension_of(prog);
    bool script = !ext.empty() && Shell_State.script_ext && strcasecmp(ext.c_str(), Shell_State.script_ext) == 0;
    if (script && exec) {
        Shell_Message("May not exec to a batch file, only programs\n");
        return Shell_State.status;
    }
    if (!script && !ext.empty() && strcasecmp(ext.c_str(), "exe") != 0 && strcasecmp(ext.c_str(), "com") != 0) {
        Shell_Message("<%s> isn't executable\n", prog.c_str());
        return Shell_State.status;
    }
    if (script) return run_child_shell(prog, args);

    std::string native;
    bool found = resolve_program(prog, native);
    std::vector<std::string> argv{plat_cp850_to_utf8(prog)};
    for (std::string& a : split_args(args)) argv.push_back(std::move(a));
    if (exec) {
        int r = found ? exec_program(native, argv) : -ENOENT;
        std::fflush(stdout);
        Shell_Message("sh: Can't chain to %s %s: %s", prog.c_str(), args.c_str(), std::strerror(-r));
        return -1;
    }
    if (!found) {
        // No such program: perhaps a script named without its extension,
        // which a child shell finds (or reports).
        return run_child_shell(prog, args);
    }
    // A name with a directory is started by its path; a bare name is found
    // again by the platform the same way, and the child sees it as typed.
    if (prog.find_first_of("/\\:") != std::string::npos) argv[0] = native;
    int r = spawn_wait(argv);
    if (r < 0) {
        Shell_Message("Can't execute command <%s %s>: %s\n", prog.c_str(), args.c_str(), std::strerror(-r));
        return -1;
    }
    return r;
}
