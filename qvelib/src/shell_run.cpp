// The statement loop of the shell and the running of external commands: a
// program is started with an argument vector and waited for; a script is
// run by a child shell.
#include "shellint.h"

#include <plat/env.h>
#include <plat/process.h>
#include <plat/text.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

namespace {
bool is_terminator(int kind)
{
    switch (kind) {
    case T_BREAK: case T_CASE: case T_CONTINUE: case T_DEFAULT: case T_ELSE:
    case T_ENDIF: case T_END: case T_ENDSW: case T_THEN:
        return true;
    default:
        return false;
    }
}

bool is_builtin(int kind)
{
    switch (kind) {
    case T_ALIAS: case T_CD: case T_ECHO: case T_PWD: case T_READ: case T_SET: case T_SETVAR:
    case T_SHIFT: case T_TYPE: case T_UNALIAS: case T_UNSET: case T_UNSETVAR: case T_VER:
    case T_STARTCLK: case T_CLOCK: case T_RESETCLK:
        return true;
    default:
        return false;
    }
}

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

std::vector<std::string> to_native_args(const std::string& cmdline)
{
    std::vector<std::string> argv = plat_cmdline_split(cmdline);
    for (std::string& a : argv) a = plat_cp850_to_utf8(a);
    return argv;
}

// Starts the vector and waits; the exit code, or -errno when it could not
// be started.
int spawn_wait(std::vector<std::string>& argv)
{
    std::fflush(stdout);
    std::fflush(stderr);
    PLAT_SPAWN_OPTS opts;
    opts.stop_pipe = false;
    PLAT_PROC proc;
    int r = plat_spawn(argv, &opts, &proc);
    if (r < 0) return r;
    return plat_proc_wait(&proc);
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

int run_child_shell(const std::string& prog, std::string args)
{
    if (prog.size() + args.size() > 1020) args.resize(prog.size() < 1020 ? 1020 - prog.size() : 0);
    const char* shell = Shell_State.shell_program ? Shell_State.shell_program : "/trovsh.exe";
    std::string shell_native;
    if (!resolve_program(shell, shell_native)) shell_native = Shell_Native(shell);
    std::vector<std::string> argv = to_native_args(prog + (args.empty() ? "" : " " + args));
    argv.insert(argv.begin(), shell_native);
    int r = spawn_wait(argv);
    if (r < 0) {
        Shell_Message("Can't spawn subshell (%s)\n", shell);
        Shell_Message("Can't execute command <%s %s>: %s\n", prog.c_str(), args.c_str(), std::strerror(-r));
        return r;
    }
    if (r == 255) Shell_Discard_Line();
    return r;
}
} // namespace

int Shell_Run_Command(char* line, int exec)
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (Shell_Lookup("nocmd", false)) {
        plat_env_unset("CMDLINE");
    } else {
        std::string whole = line;
        if (whole.size() > 10000) whole.resize(10000);
        plat_env_set("CMDLINE", whole.c_str());
    }
    std::string cmd = line;
    if (cmd.size() > 1023) cmd.resize(1023);
    size_t blank = cmd.find(' ');
    std::string prog = cmd.substr(0, blank);
    std::string args = blank == std::string::npos ? std::string() : cmd.substr(blank + 1);
    for (char& c : prog)
        if (c == '/') c = '\\';

    std::string ext = extension_of(prog);
    bool script = !ext.empty() && Shell_State.script_ext && strcasecmp(ext.c_str(), Shell_State.script_ext) == 0;
    if (!script && !ext.empty() && strcasecmp(ext.c_str(), "exe") != 0 && strcasecmp(ext.c_str(), "com") != 0) {
        Shell_Message("<%s> isn't executable\n", prog.c_str());
        return Shell_State.status;
    }
    if (exec) {
        // Replacing the shell by a program is not part of this shell yet.
        Shell_Message("EXEC: statement not available\n");
        return 1;
    }
    if (script) return run_child_shell(prog, args);

    std::string native;
    if (!resolve_program(prog, native)) {
        // No such program: perhaps a script named without its extension,
        // which a child shell finds (or reports).
        return run_child_shell(prog, args);
    }
    std::vector<std::string> argv = to_native_args(prog + (args.empty() ? "" : " " + args));
    if (argv.empty()) return Shell_State.status;
    // A bare name is found again by the platform the same way; the child
    // then sees its name as typed.
    if (prog.find_first_of("/\\:") != std::string::npos) argv[0] = native;
    int r = spawn_wait(argv);
    if (r < 0) {
        Shell_Message("Can't execute command <%s %s>: %s\n", prog.c_str(), args.c_str(), std::strerror(-r));
        return -1;
    }
    return r;
}

int Shell_Run_Statement(int skip)
{
    char* arg = nullptr;
    int kind = Shell_Next_Token(&arg, skip);
    if (kind == T_ERROR) return -1;
    if (is_terminator(kind)) {
        Shell_Unget_Token();
        return 0;
    }
    if (!skip) {
        if (is_builtin(kind)) {
            Shell_Builtin(kind, arg);
        } else if (kind == T_CMD) {
            Shell_State.status = Shell_Run_Command(arg, 0);
        } else if (kind == T_EXIT) {
            if (*arg) Shell_State.status = std::atoi(arg);
            Shell_Exit();
        } else if (kind != T_REM) {
            // Block statements, history, expressions, source, goto, exec and
            // del come with the rest of the interpreter.
            Shell_Message("%s: statement not available\n", Shell_Token_Name(kind));
            Shell_State.status = 1;
        }
    }
    Shell_Set_Status(Shell_State.status);
    return 1;
}

void Shell_Run_Input()
{
    for (;;) {
        int r = Shell_Run_Statement(0);
        if (r < 0 || Shell_Input.end_flag) break;
        if (r == 0) {
            // A terminator without its statement: read and dropped.
            char* arg;
            Shell_Next_Token(&arg, 0);
            Shell_Set_Status(Shell_State.status);
        }
    }
    Shell_Input.end_flag = 0;
}
