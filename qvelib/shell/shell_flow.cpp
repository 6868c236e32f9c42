// The interpreter proper: runs or passes over statements, and the block
// statements if, switch, while and foreach, break, continue, goto, source,
// exit and logout. Loops keep no bodies of their own: the body's lines are
// recorded in the history list while they are read, and every pass replays
// them from there (through the whole line preparation, so variables are
// substituted afresh).
#include "shellint.h"

#include "qveenv.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

volatile sig_atomic_t Shell_Continue_Flag = 0;
int Shell_Sourcing = 0;

namespace {
int loop_depth = 0;   // loops running now (sourced files included)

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
    case T_ALIAS: case T_AT: case T_CD: case T_DEL: case T_ECHO: case T_EVAL: case T_HISTORY:
    case T_PWD: case T_READ: case T_SET: case T_SETVAR: case T_SHIFT: case T_TYPE: case T_UNALIAS:
    case T_UNSET: case T_UNSETVAR: case T_VER: case T_STARTCLK: case T_CLOCK: case T_RESETCLK:
        return true;
    default:
        return false;
    }
}

// "KIND: argument" as the bad-token messages show a statement.
std::string token_text(int kind, const char* arg)
{
    char pad[32];
    std::snprintf(pad, sizeof pad, "%-16s", "");
    std::string a = arg ? arg : "";
    if (a.size() < 16) a += std::string(pad, 16 - a.size());
    std::string t = std::string(Shell_Token_Name(kind)) + ": " + a;
    if (t.size() >= 45) {
        t.resize(45);
        t += "...";
    }
    return t + "\n";
}

void bad_token(const char* where, int kind, const char* arg)
{
    Shell_Message("bad token in %s: %s", where, token_text(kind, arg).c_str());
}

int begin_block_prompt()
{
    int saved = Shell_State.prompt_mode;
    if (saved != 2) Shell_State.prompt_mode = 1;
    return saved;
}

// Passes over a loop's body up to its terminator, which is read too.
void pass_body()
{
    Shell_Run_Block(1);
    char* arg;
    Shell_Next_Token(&arg, 1);
}

// One pass of a loop; false when the loop is to end.
bool loop_pass(int first)
{
    Shell_History.replay_index = first;
    Shell_Continue_Flag = 0;
    Shell_Run_Block(0);
    if (Shell_Input.end_flag) return false;
    char* arg;
    int kind = Shell_Next_Token(&arg, 0);
    if (kind != T_END) {
        bad_token("WHILE or FOREACH", kind, arg);
        Shell_Unget_Token();
        return false;
    }
    return true;
}

void run_loop(int kind, const char* text, int skip)
{
    if (Shell_Sourcing) {
        Shell_Message("Iterative statements not allowed in sourced files\n");
        pass_body();
        return;
    }
    if (skip) {
        pass_body();
        return;
    }
    char* copy = Shell_Strdup(text);
    if (!copy) {
        Shell_Message(kind == T_WHILE ? "Insufficient memory to process WHILE\n"
                                      : "Insufficient memory to process FOR\n");
        pass_body();
        return;
    }
    int saved_prompt = begin_block_prompt();
    int outer_index = Shell_History.replay_index;
    int first;
    if (outer_index == -1) {
        first = Shell_History.next_number;
        pass_body();   // the body is recorded as it is read
    } else {
        first = outer_index;
    }
    if (!Shell_Push_Input()) {
        Shell_Message("WHILE, FOR, or SOURCE: nesting level too deep\n");
        // A replayed body was not read ahead: it must not run as plain
        // statements of the enclosing loop.
        if (outer_index != -1) pass_body();
        Shell_State.prompt_mode = saved_prompt;
        std::free(copy);
        return;
    }
    Shell_State.prompt_mode = 2;
    Shell_History.recording = 0;
    Shell_Input.kind = SHELL_IN_HISTORY;
    Shell_Input.reader = Shell_Replay_Reader;
    Shell_Input.at_end = 0;
    struct sigaction sa, old;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = Shell_Interrupt;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &old);
    Shell_Input.break_flag = 0;
    ++loop_depth;

    int passes = 0;
    if (kind == T_WHILE) {
        while (Shell_Eval_Expr(copy) != 0 && !Shell_Input.break_flag) {
            ++passes;
            if (!loop_pass(first)) break;
        }
    } else {
        const char* p = copy;
        while (*p == ' ') ++p;
        std::string name;
        p = Shell_Name_End(p, &name);
        std::string list;
        const char* open = std::strchr(p, '(');
        if (!open) {
            Shell_Message("missing '(' in <%s>\n", copy);
        } else {
            int depth = 0;
            const char* close = nullptr;
            for (const char* q = open; *q; ++q) {
                if (*q == '(') ++depth;
                if (*q == ')' && --depth == 0) {
                    close = q;
                    break;
                }
            }
            if (!close)
                Shell_Message("missing ')' in <%s>\n", copy);
            else
                list.assign(open + 1, size_t(close - open - 1));
        }
        size_t i = 0;
        while (i < list.size()) {
            while (i < list.size() && list[i] == ' ') ++i;
            if (i >= list.size()) break;
            size_t e = list.find(' ', i);
            if (e == std::string::npos) e = list.size();
            Shell_Set_Var(name.c_str(), list.substr(i, e - i).c_str());
            i = e;
            if (Shell_Input.break_flag) break;
            ++passes;
            if (!loop_pass(first)) break;
        }
    }

    --loop_depth;
    sigaction(SIGINT, &old, nullptr);
    Shell_Input.break_flag = 0;
    // A continue in the last pass belongs to this loop: left set, it would
    // pass over the rest of the enclosing loop's body.
    Shell_Continue_Flag = 0;
    Shell_Pop_Input();
    if (outer_index == -1) {
        Shell_History.replay_index = -1;
        Shell_History.recording = 1;
    } else if (passes == 0 && !Shell_Input.end_flag) {
        // A loop that made no pass leaves the replay at its first body
        // line: step over the body so the enclosing body goes on after it.
        Shell_History.replay_index = first;
        pass_body();
    }
    Shell_State.prompt_mode = saved_prompt;
    std::free(copy);
}

// Passes over the statements of a case that did not match: up to the next
// case (left for the scan), or a break, continue or endsw (read). True when
// the switch is over.
bool pass_case()
{
    for (;;) {
        int r = Shell_Run_Statement(1);
        if (r < 0) return true;
        if (r > 0) continue;
        char* arg;
        int kind = Shell_Next_Token(&arg, 1);
        switch (kind) {
        case T_CASE: Shell_Unget_Token(); return false;
        case T_BREAK: case T_CONTINUE: return false;
        case T_ENDSW: return true;
        case T_DEFAULT: continue;
        default: Shell_Unget_Token(); return false;
        }
    }
}
} // namespace

void Shell_Interrupt(int)
{
    // Only flags: the loop and the input end at their next statement.
    Shell_Input.break_flag = 1;
    Shell_Input.end_flag = 1;
}

void Shell_If(const char* condition, int skip)
{
    int value = Shell_Eval_Expr(condition);
    int saved_prompt = begin_block_prompt();
    char* arg;
    int kind = Shell_Next_Token(&arg, skip);
    if (kind == T_THEN) {
        Shell_Drop_Redirections();
        Shell_Run_Block(skip || value == 0);
        kind = Shell_Next_Token(&arg, skip);
        if (kind == T_ELSE) {
            Shell_Run_Block(skip || value != 0);
            Shell_Next_Token(&arg, skip);
        }
        // The token read last ends the if, whatever it is.
    } else if (kind == T_BREAK || kind == T_CONTINUE) {
        // "if (x) break": the break belongs to the if. Left to the enclosing
        // block it would leave the loop whatever the condition said.
        Shell_Drop_Redirections();
        if (!skip && value != 0) {
            if (kind == T_BREAK)
                Shell_Input.break_flag = 1;
            else
                Shell_Continue_Flag = 1;
        }
    } else {
        Shell_Unget_Token();
        Shell_Run_Statement(skip || value == 0);
    }
    Shell_State.prompt_mode = saved_prompt;
}

void Shell_Switch(const char* text, int skip)
{
    char* copy = Shell_Strdup(text);
    if (!copy) {
        Shell_Message("Insufficient memory to process SWITCH\n");
        return;
    }
    int saved_prompt = begin_block_prompt();
    char* arg;
    bool run = false;
    for (;;) {
        int kind = Shell_Next_Token(&arg, skip);
        if (kind == T_ERROR || kind == T_ENDSW) break;
        if (kind == T_CASE) {
            std::string label = arg;
            size_t colon = label.find(':');
            if (colon != std::string::npos) label.resize(colon);
            if (!skip && Shell_Match(label.c_str(), copy) == 0) {
                run = true;
                break;
            }
            if (pass_case()) break;
            continue;
        }
        if (kind == T_DEFAULT) {
            run = true;
            break;
        }
        bad_token("switch", kind, arg);
    }
    if (run) {
        int passing = skip;
        for (;;) {
            Shell_Run_Block(passing);
            if (Shell_Input.break_flag || Shell_Continue_Flag) passing = 1;
            int kind = Shell_Next_Token(&arg, passing);
            if (kind == T_ERROR || kind == T_ENDSW) break;
            if (kind == T_CASE || kind == T_DEFAULT) continue;   // fall through
            bad_token("switch", kind, arg);
        }
    }
    // A breaksw ends only the switch; a continue goes on to the loop.
    Shell_Input.break_flag = 0;
    Shell_State.prompt_mode = saved_prompt;
    std::free(copy);
}

void Shell_While(const char* condition, int skip)
{
    run_loop(T_WHILE, condition, skip);
}

void Shell_Foreach(const char* text, int skip)
{
    run_loop(T_FOREACH, text, skip);
}

void Shell_Source(const char* file)
{
    std::string name = file ? file : "";
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!Shell_Push_Input()) {
        Shell_Message("WHILE, FOR, or SOURCE: nesting level too deep\n");
        return;
    }
    // A source inside a loop or inside another sourced file gives back the
    // settings it found, so the enclosing replay is not recorded anew.
    int saved_sourcing = Shell_Sourcing;
    int saved_recording = Shell_History.recording;
    Shell_Sourcing = 1;
    Shell_History.recording = 0;
    Shell_Open_Input(SHELL_IN_FILE, name.c_str());
    Shell_Run_Input();
    Shell_Input.end_flag = 0;
    Shell_Pop_Input();
    Shell_History.recording = saved_recording;
    Shell_Sourcing = saved_sourcing;
}

void Shell_Goto(const char* label)
{
    if (Shell_Input.kind != SHELL_IN_FILE || !Shell_Input.stream.file || !Shell_Input.reader) return;
    while (*label == ' ') ++label;
    std::string want = label;
    while (!want.empty() && want.back() == ' ') want.pop_back();
    if (want.empty()) return;
    if (want.size() > 99) want.resize(99);
    std::rewind(Shell_Input.stream.file);
    Shell_Input.at_end = 0;
    for (;;) {
        char* line = Shell_Input.reader();
        if (!line) break;   // no such label: the input ends
        const char* p = line;
        while (*p == ' ') ++p;
        if (*p != ':') continue;
        ++p;
        while (*p == ' ') ++p;
        std::string have = p;
        while (!have.empty() && have.back() == ' ') have.pop_back();
        if (have.size() > 99) have.resize(99);
        if (have.size() != want.size()) continue;
        bool same = true;
        for (size_t i = 0; i < have.size() && same; ++i) {
            char a = have[i], b = want[i];
            if (a >= 'A' && a <= 'Z') a += 32;
            if (b >= 'A' && b <= 'Z') b += 32;
            same = a == b;
        }
        if (same) break;
    }
    Shell_Empty_Line();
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
    if (skip) {
        Shell_Drop_Redirections();
        switch (kind) {
        case T_IF: Shell_If(arg, 1); break;
        case T_SWITCH: Shell_Switch(arg, 1); break;
        case T_WHILE: Shell_While(arg, 1); break;
        case T_FOREACH: Shell_Foreach(arg, 1); break;
        default: break;
        }
    } else if (kind == T_IF) {
        // Redirections of the if's line belong to the statement after the
        // condition, and are applied only when it runs.
        Shell_If(arg, 0);
    } else if (kind == T_SWITCH || kind == T_WHILE || kind == T_FOREACH || kind == T_REM) {
        Shell_Drop_Redirections();
        if (kind == T_SWITCH) Shell_Switch(arg, 0);
        if (kind == T_WHILE) Shell_While(arg, 0);
        if (kind == T_FOREACH) Shell_Foreach(arg, 0);
    } else {
        Shell_Apply_Redirections();
        if (is_builtin(kind)) {
            Shell_Builtin(kind, arg);
        } else if (kind == T_CMD) {
            Shell_State.status = Shell_Run_Command(arg, 0);
        } else if (kind == T_EXEC) {
            Shell_State.status = Shell_Run_Command(arg, 1);
        } else if (kind == T_SOURCE) {
            Shell_Source(arg);
        } else if (kind == T_GOTO) {
            Shell_Goto(arg);
        } else if (kind == T_EXIT || kind == T_LOGOUT) {
            if (kind == T_LOGOUT) {
                std::string sys = Shell_System_Abs("/logout.bat");
                std::string native = Shell_Native("/logout.bat");
                if (QVEPathExist(sys.c_str()) && ::access(native.c_str(), R_OK) == 0) Shell_Source("/logout.bat");
            }
            if (*arg) Shell_State.status = Shell_Atoi(arg);
            Shell_Exit();
        }
    }
    Shell_Set_Status(Shell_State.status);
    return 1;
}

void Shell_Run_Block(int skip)
{
    for (;;) {
        int r = Shell_Run_Statement(skip);
        if (r < 0) return;
        if (r == 0) {
            char* arg;
            int kind = Shell_Next_Token(&arg, skip);
            if (kind == T_BREAK || kind == T_CONTINUE) {
                if (!skip) {
                    if (kind == T_BREAK)
                        Shell_Input.break_flag = 1;
                    else
                        Shell_Continue_Flag = 1;
                }
                skip = 1;
                Shell_Set_Status(Shell_State.status);
                continue;
            }
            Shell_Unget_Token();
            return;
        }
        if (Shell_Input.break_flag || Shell_Continue_Flag) skip = 1;
    }
}

int Shell_Run_Input()
{
    int interrupted = 0;
    for (;;) {
        int r = Shell_Run_Statement(0);
        if (r < 0) break;
        if (Shell_Input.end_flag) {
            interrupted = 1;
            break;
        }
        if (r == 0) {
            // A terminator without its statement: read and dropped.
            char* arg;
            Shell_Next_Token(&arg, 0);
            Shell_Set_Status(Shell_State.status);
        }
        if (loop_depth == 0) {
            // Outside every loop a break or continue has nothing to leave.
            Shell_Input.break_flag = 0;
            Shell_Continue_Flag = 0;
        }
    }
    Shell_Input.end_flag = 0;
    return interrupted;
}
