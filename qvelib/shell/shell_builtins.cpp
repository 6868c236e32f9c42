// The shell's built-in commands: variables and aliases, the environment,
// the current directory, echo, type, read, shift, the version and the stop
// watches.
#include "shellint.h"

#include "qveenv.h"

#include <plat/clock.h>
#include <plat/env.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// Stop watches: milliseconds since the start of the process.
const uint64_t process_start_ms = plat_clock_ms();
// Number of running stop watches, and also the index of the innermost one's start in clock_start.
// It goes on counting past the stored depths, so that each clock still takes back one startclk.
int clock_depth = 0;
uint64_t clock_start[11];   // depths 1..9 are stored; 0 is the process start

// Times are relative to process_start_ms, so the zero-initialised clock_start[0] stands for the
// process start without ever being written.
uint64_t process_ms()
{
    return plat_clock_ms() - process_start_ms;
}

// Each end is checked on its own, so an unpaired quote is removed too. cmd_set relies on this for
// text such as A="b c", where only the closing quote stands at an end.
void strip_quotes(std::string& s)
{
    if (!s.empty() && s.front() == '"') s.erase(0, 1);
    if (!s.empty() && s.back() == '"') s.pop_back();
}

void cmd_set(char* arg)
{
    if (!*arg) {
        for (const std::string& entry : plat_env_list()) {
            // Windows keeps per-drive directories in entries whose name begins with '='; they are
            // left out of the listing.
            if (!entry.empty() && entry[0] == '=') continue;
            Shell_Puts(stdout, entry.c_str());
            Shell_Puts(stdout, "\n");
        }
        return;
    }
    Shell_Set_Status(0);
    std::string text = arg;
    strip_quotes(text);
    size_t i = 0;
    std::string name;
    // The name ends at the first blank or '=', and the whole run of both after it is skipped:
    // "path = x" gives PATH and "x". Only ASCII letters are raised to upper case.
    while (i < text.size() && text[i] != ' ' && text[i] != '=') {
        char c = text[i++];
        name += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    while (i < text.size() && (text[i] == '=' || text[i] == ' ')) ++i;
    std::string value = text.substr(i);
    // For A="b c" strip_quotes has already taken the closing quote, so the value arrives here as
    // "b c with only its opening quote, and b c is stored.
    if (!value.empty() && value.front() == '"') {
        value.erase(0, 1);
        if (!value.empty() && value.back() == '"') value.pop_back();
    }
    // An empty value is handed on as a null pointer, not as an empty string.
    int r = plat_env_set(name, value.empty() ? nullptr : value.c_str());
    if (r != 0) {
        Shell_Set_Status(1);
        Shell_Message("<set %s> failed: putenv\n", (name + "=" + value).c_str());
    }
}

void cmd_unset(char* arg)
{
    std::string name = arg;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty() || !plat_env_has(name)) return;
    QVESetEnv(name.c_str(), nullptr, 1);
    // The result is judged by looking the name up again; the return value of QVESetEnv is not
    // used.
    if (plat_env_has(name)) {
        Shell_Set_Status(1);
        Shell_Message("<unset %s> failed\n", name.c_str());
    }
}

void cmd_cd(char* arg)
{
    std::string dir = arg;
    // The fallback to HOME, or to "/" without it, is chosen before the quotes are stripped, so a
    // quoted empty argument does not lead there.
    if (dir.empty()) {
        const char* home = QVEGetEnv("HOME");
        dir = home ? home : "/";
    }
    strip_quotes(dir);
    if (!Shell_Change_Dir(dir.c_str())) {
        Shell_Message("<cd>: Can't find <%s>\n", dir.c_str());
        Shell_Set_Status(1);
    }
}

void cmd_pwd()
{
    std::string cwd = Shell_Current_Dir();
    if (cwd.empty() || cwd.size() > 260) {
        Shell_Message("<pwd>: path too long to print.\n");
        return;
    }
    for (char& c : cwd)
        if (c == '\\') c = '/';
    cwd += '\n';
    Shell_Puts(stdout, cwd.c_str());
}

void cmd_echo(char* arg)
{
    const char* p = arg;
    while (*p == ' ') ++p;
    bool newline = true;
    FILE* out = stdout;
    if (*p == '-') {
        const char* q = p + 1;
        bool option_word = true;
        for (; *q && *q != ' '; ++q) {
            if (*q == 'n')
                newline = false;
            else if (*q == 'e')
                out = stderr;
            else if (*q != '-') {
                option_word = false;
                break;
            }
        }
        // A lone "-" or a word like "-ne" is skipped with the blanks behind it. With "-x" p stays
        // on the dash and the word is printed as text.
        if (option_word) {
            p = q;
            while (*p == ' ') ++p;
        }
    }
    std::string text = p;
    // The closing quote goes only if the text also began with one: say "hi" keeps both of its
    // quotes.
    if (!text.empty() && text.front() == '"') {
        text.erase(0, 1);
        if (!text.empty() && text.back() == '"') text.pop_back();
    }
    if (newline) text += '\n';
    Shell_Write(out, text.data(), text.size());
    std::fflush(out);
}

// Words of `type`: a word in double quotes runs to the next double quote
// (an empty pair is passed over), any other word ends at a blank.
std::vector<std::string> file_words(const char* p)
{
    std::vector<std::string> words;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        std::string w;
        if (*p == '"') {
            const char* close = std::strchr(p + 1, '"');
            // Without a closing quote the word runs to the end of the text, and p then stays on
            // the terminating null so that the loop ends.
            if (!close) close = p + std::strlen(p);
            w.assign(p + 1, size_t(close - p - 1));
            p = *close ? close + 1 : close;
        } else {
            while (*p && *p != ' ') w += *p++;
        }
        if (!w.empty()) words.push_back(w);
    }
    return words;
}

void cmd_type(char* arg)
{
    const char* p = arg;
    while (*p == ' ') ++p;
    FILE* out = stdout;
    if (*p == '-') {
        const char* q = p + 1;
        bool to_err = false, option_word = true;
        for (; *q && *q != ' '; ++q) {
            if (*q == 'e')
                to_err = true;
            else if (*q != '-') {
                option_word = false;
                break;
            }
        }
        if (option_word) {
            // The stream is switched only once the whole word has proved to be an option;
            // otherwise p still points at the dash and the word is read as a file name.
            if (to_err) out = stderr;
            p = q;
        }
    }
    for (const std::string& name : file_words(p)) {
        std::string sys = Shell_System_Abs(name.c_str());
        // A missing file is passed over silently and leaves the status alone; one that exists but
        // cannot be opened is reported below, and the remaining names are still typed.
        if (!QVEPathExist(sys.c_str())) continue;
        std::string native = Shell_Native(name.c_str());
        std::error_code ec;
        // On POSIX systems fopen can open a directory for reading and only the read fails, so
        // directories are sorted out first. The error_code overload keeps is_directory from
        // throwing.
        FILE* f = std::filesystem::is_directory(native, ec) ? nullptr : std::fopen(native.c_str(), "rb");
        if (!f) {
            Shell_Message("<type>: Can't type <%s>\n", name.c_str());
            Shell_Set_Status(1);
            continue;
        }
        char piece[99];
        size_t n;
        while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) Shell_Write(out, piece, n);
        std::fclose(f);
    }
    std::fflush(out);
}

void cmd_del(char* arg)
{
    for (const std::string& name : file_words(arg)) {
        std::string sys = Shell_System_Abs(name.c_str());
        if (!QVEPathExist(sys.c_str())) continue;   // nothing to delete
        // A failed removal counts as an error only if the path is still there afterwards.
        if (!Shell_Remove_File(name.c_str()) && QVEPathExist(sys.c_str())) {
            Shell_Message("<del>: Can't remove <%s>\n", name.c_str());
            Shell_Set_Status(1);
        }
    }
}

// "@ name = expression": the value is stored through the assignment
// parser, like setvar.
void cmd_at(char* arg)
{
    const char* p = arg;
    while (*p == ' ') ++p;
    if (!*p) {
        Shell_List_Vars();
        return;
    }
    const char* name = p;
    while (*p && *p != ' ' && *p != '=') ++p;
    std::string n(name, size_t(p - name));
    while (*p == ' ' || *p == '=') ++p;
    // An empty expression evaluates to 0, so "@ x" alone stores 0 in x.
    int value = Shell_Eval_Expr(p);
    char text[64];
    // "@ x = 3+4" becomes "x=7". The name is cut to 32 characters; with '=', at most 11 characters
    // of number and the null that is 45 bytes, which fits in text.
    std::snprintf(text, sizeof text, "%.32s=%d", n.c_str(), value);
    Shell_Assign(text, 1, 0);
}

void cmd_eval(char* arg)
{
    int value = Shell_Eval_Expr(arg);
    Shell_Printf(stdout, "%d\n", value);
    // The value itself becomes the status: "eval 2+3" prints 5 and leaves status 5.
    Shell_Set_Status(value);
}

void cmd_read(char* arg)
{
    std::string line;
    Shell_Read_Stdin_Line(line);
    // The rest of an overlong line is dropped with it, so that it cannot be
    // taken as the next input line.
    if (line.size() > 79) line.resize(79);
    Shell_Set_Var(arg, line.c_str());
}

void cmd_shift(char* arg)
{
    int count = *arg ? Shell_Atoi(arg) : 1;
    if (count < 0) count = 0;
    // The count is held within 0..argc, so argv + count stays inside the list: shift 5 with three
    // arguments drops all three.
    if (count > Shell_State.argc) count = Shell_State.argc;
    Shell_Set_Args(Shell_State.argc - count, Shell_State.argv + count);
    // argc is read again after Shell_Set_Args, so the shell variable follows the new list.
    Shell_Set_Var("argc", std::to_string(Shell_State.argc).c_str());
}

void cmd_startclk()
{
    // The start is stored under the depth about to be entered: the first startclk fills
    // clock_start[1] and prints STARTCLOCK[1].
    if (clock_depth <= 8) clock_start[clock_depth + 1] = process_ms();
    ++clock_depth;
    Shell_Printf(stdout, "STARTCLOCK[%d]\n", clock_depth);
}

void cmd_clock()
{
    // Deeper levels have no element in clock_start, so they are only counted down, without output.
    if (clock_depth > 10) {
        --clock_depth;
        return;
    }
    uint64_t now = process_ms();
    uint64_t start = clock_start[clock_depth];
    double seconds = double(now - start) / 1000.0;
    Shell_Printf(stdout, "CLOCK[%d] = %.3f sec\n", clock_depth, seconds);
    // Depth 0 is never left downwards: a clock without a startclk prints the time since the
    // process start, as often as it is called.
    if (clock_depth > 0) --clock_depth;
}
} // namespace

// arg must not be null, since the handlers read its first character. The status is not reset here:
// cmd_set clears it first and cmd_eval stores its value, while unset, cd, type and del write only
// a 1, on failure.
void Shell_Builtin(int kind, char* arg)
{
    switch (kind) {
    case T_ALIAS:
        if (!*arg)
            Shell_List_Aliases();
        else
            Shell_Assign(arg, 1, 1);
        break;
    case T_UNALIAS:
        if (*arg) Shell_Assign(arg, 0, 1);
        break;
    case T_SETVAR: Shell_Assign(arg, 1, 0); break;
    case T_UNSETVAR: Shell_Assign(arg, 0, 0); break;
    case T_SET: cmd_set(arg); break;
    case T_UNSET: cmd_unset(arg); break;
    case T_CD: cmd_cd(arg); break;
    case T_PWD: cmd_pwd(); break;
    case T_ECHO: cmd_echo(arg); break;
    case T_TYPE: cmd_type(arg); break;
    case T_READ: cmd_read(arg); break;
    case T_SHIFT: cmd_shift(arg); break;
    case T_DEL: cmd_del(arg); break;
    case T_AT: cmd_at(arg); break;
    case T_EVAL: cmd_eval(arg); break;
    case T_HISTORY: Shell_List_History(stdout); break;
    case T_VER: Shell_Printf(stdout, "TROVShell: Ver. %s\n", SHELL_VERSION); break;
    case T_STARTCLK: cmd_startclk(); break;
    case T_CLOCK: cmd_clock(); break;
    // Only the depth is reset; old starts stay in clock_start until the next startclk at that
    // depth overwrites them.
    case T_RESETCLK: clock_depth = 0; break;
    default: break;
    }
    // Flushes stdout for the commands that do not do so themselves; echo and type also flush their
    // own stream, which may be stderr.
    std::fflush(stdout);
}
