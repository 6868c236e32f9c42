// Start-up of the shell: the built-in entry that runs one script inside a
// program, the start of the program trovsh, the search for scripts and for
// the shell program, the argument vector handed down in CMDLINE, and the
// way the shell ends.
#include "shellint.h"

#include "qveenv.h"

#include <plat/env.h>
#include <plat/process.h>
#include <plat/text.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Starts a shell run from one of two entries: one executes a named script inside the calling
// program and returns its status, the other reads options and start files and then takes commands
// from a script, a string, the console or standard input. Both fill Shell_State, open an input and
// hand control to Shell_Run_Input, then close the pipes and go back to the directory kept in
// EXITDIR. The level must be set before the shell's path is exported, and the arguments before the
// script search, which looks for argv[0]. That search answers in one static buffer, so its callers
// copy the path.
SHELL_STATE Shell_State = {0, 0, nullptr, -1, 0, 0, nullptr, nullptr, '-'};

namespace {
SHELL_EXIT_HANDLER exit_handler = nullptr;
// Room for the 260 characters that full_path lets through plus the closing zero. The next
// successful search overwrites it.
char found_path[261];

const char* const usage_lines[] = {
    "sh              shell entered in interactive mode",
    "sh %ci           enter interactive mode",
    "sh %cc <string>  commands are read from string. If several strings",
    "                are present they are concatanated together before",
    "                execution. The 'c' may be upper or lower case.",
    "sh file args... commands are taken from <file>. Args are expanded",
    "                to correspond with $0 $1 etc inside the file.",
    "                for DOS compatability %0 %1 etc are also recognized",
    "sh %cv           Print input lines to the shell as they are read.",
    "sh %cx           Print lines as they are executed",
};

void set_script_ext()
{
    // On the first call the old pointer is null, which free accepts. Shell_State owns its own copy
    // because the text from the environment lookup lasts only until the next lookup.
    std::free(Shell_State.script_ext);
    const char* ext = QVEGetEnv("SH_BAT");
    Shell_State.script_ext = Shell_Strdup(ext ? ext : "sh");
}

void set_switch_char()
{
    const char* sw = QVEGetEnv("SWITCHAR");
    // Just the first character counts. An empty SWITCHAR gives 0, which no argument can begin
    // with, so no option is then recognised by this character.
    Shell_State.switch_char = sw ? sw[0] : '-';
}

void set_exitdir_to_cwd()
{
    std::string cwd = Shell_Current_Dir();
    // If the current directory can't be read, the text is empty and EXITDIR keeps the value it
    // had.
    if (!cwd.empty()) plat_env_set("EXITDIR", cwd.c_str());
}

void change_to_exitdir()
{
    const char* dir = QVEGetEnv("EXITDIR");
    if (!dir) return;
    std::string copy = dir;
    Shell_Change_Dir(copy.c_str());
}

void set_shell_program(const char* path)
{
    std::free(Shell_State.shell_program);
    Shell_State.shell_program = Shell_Strdup(path);
}

void locate_shell_program()
{
    const char* p = Find_Shell_Script("trovsh", "exe");
    if (p) {
        set_shell_program(p);
        return;
    }
    Shell_Message("Can't find sh.exe on search path, assuming that\n");
    Shell_Message("it's in the root directory of the current drive\x07\n");
    // Even without a hit the path gets a value, so export_shell_program has a text to hand on. It
    // has no drive letter and so refers to the current drive.
    set_shell_program("/trovsh.exe");
}

void export_shell_program()
{
    // Nested shells leave TROVSHELL as they inherited it, so it goes on naming the outermost
    // shell. This reads the level, which must therefore be set first.
    if (Shell_State.level == 0) plat_env_set("TROVSHELL", Shell_State.shell_program);
}

bool ext_equal(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// A full path in the drive form ("C:/dir/job.sh").
std::string full_path(const std::string& native)
{
    std::filesystem::path p(native);
    std::error_code ec;
    if (p.is_relative()) p = std::filesystem::current_path(ec) / p;
    // Dots are resolved on the text alone: "/a/./b/../job.sh" becomes "/a/job.sh" without
    // following links on the disk.
    std::string abs = p.lexically_normal().string();
    while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
    std::string form = Shell_Drive_Form(abs);
    if (form.size() > 260) form.resize(260);
    return form;
}

bool is_executable_file(const std::string& native)
{
    std::error_code ec;
    auto st = std::filesystem::status(native, ec);
    if (ec || !std::filesystem::is_regular_file(st)) return false;
    using std::filesystem::perms;
    // One execute bit is enough, be it the owner's, the group's or the others'.
    return (st.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

// The candidate as it exists: itself, or for the extension "exe" a Linux
// program of the same name without the extension.
bool existing(const std::string& candidate, bool exe, std::string& native)
{
    std::string sys = Shell_System_Abs(candidate.c_str());
    if (QVEPathExist(sys.c_str())) {
        native = Shell_Native(candidate.c_str());
        return true;
    }
    // "trovsh.exe" loses its last four characters and is tried as "trovsh". The size test keeps a
    // bare ".exe" from turning into an empty name. This second form needs an execute bit, while
    // the exact name above need only exist.
    if (exe && candidate.size() > 4) {
        std::string bare = candidate.substr(0, candidate.size() - 4);
        std::string n = Shell_Native(bare.c_str());
        if (is_executable_file(n)) {
            native = n;
            return true;
        }
    }
    return false;
}

// Start files run unasked in every shell; whoever may write them could run
// code in everybody's shells, so only safe ones are run.
bool trusted_start_file(const char* name, std::string& native)
{
    native = Shell_Native(name);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) return false;
    bool owner_ok = st.st_uid == ::geteuid() || st.st_uid == 0;
    // Mode 0644 has neither bit and passes; 0664 carries the group's write bit, so the file is
    // refused even if its owner fits.
    bool writable_by_others = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!owner_ok || writable_by_others) {
        Shell_Message("%s not run: it must belong to you or root and be writable by its owner only\n", name);
        return false;
    }
    return true;
}

void run_start_file(const char* name)
{
    std::string sys = Shell_System_Abs(name);
    // A missing start file is normal and is passed over without a message.
    if (!QVEPathExist(sys.c_str())) return;
    std::string native;
    if (!trusted_start_file(name, native)) return;
    // The file is opened and run to its end here, before the entry opens the input the user asked
    // for.
    Shell_Open_Input(SHELL_IN_FILE, name);
    Shell_Run_Input();
}

void ignore_interrupts()
{
    // A handler that does nothing rather than SIG_IGN: programs started by
    // the shell get the default disposition back and can be interrupted.
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = [](int) {};
    // With SA_RESTART a read that is waiting when the signal arrives is resumed by the system
    // instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGQUIT, &sa, nullptr);
}

void usage()
{
    for (const char* line : usage_lines) {
        std::string text;
        for (const char* p = line; *p; ++p) {
            // Only the pair %c is replaced, so with '-' as switch character "sh %ci" prints as "sh
            // -i", while %0 and %1 in the text stay as they are.
            if (p[0] == '%' && p[1] == 'c') {
                text += Shell_State.switch_char;
                ++p;
            } else {
                text += *p;
            }
        }
        // The text goes in as an argument and not as the format, since it may still hold percent
        // signs.
        Shell_Message("%s\n", text.c_str());
    }
}

// Unlike Shell_Exit, this neither calls the exit handler nor returns to EXITDIR. It serves command
// lines that leave nothing to run.
[[noreturn]] void end_process(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}
} // namespace

// ---------------------------------------------------------------- small routines

char* Shell_Strdup(const char* text)
{
    // Null in gives null out, and so does a failed allocation. The caller owns the copy and
    // releases it with free.
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Joins the words with single blanks and cuts the result to fit. With size 4 the words "a" and
// "bc" give "a b" and the result 3, the last byte being kept for the closing zero.
int Shell_Join_Args(int count, char** vector, char* buffer, int size)
{
    if (size <= 0) return 0;
    int n = 0;
    buffer[0] = 0;
    for (int i = 0; i < count && vector && vector[i]; ++i) {
        if (i > 0 && n < size - 1) buffer[n++] = ' ';
        for (const char* p = vector[i]; *p && n < size - 1; ++p) buffer[n++] = *p;
    }
    buffer[n] = 0;
    return n;
}

// Cuts the text in place and returns one piece per call, moving the cursor behind the separator.
// "a;b" gives "a", then "b", then null; "a;" gives "a", then an empty piece, then null. Quotes
// stay in the piece, and separators inside them don't split.
char* Shell_Split_Next(char** cursor, char separator, char escape)
{
    char* start = *cursor;
    if (!start) return nullptr;
    char quote = 0;
    for (char* p = start; *p; ++p) {
        // The character after an escape is stepped over, so it neither splits nor opens a quote.
        // The escape itself stays in the piece.
        if (escape && *p == escape && p[1]) {
            ++p;
            continue;
        }
        if (quote) {
            if (*p == quote) quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == separator) {
            *p = 0;
            *cursor = p + 1;
            return start;
        }
    }
    *cursor = nullptr;
    return start;
}

void Shell_Set_Args(int argc, char** argv)
{
    std::vector<char*> copies;
    // The new words are copied before the old ones are freed, so argv may point into the present
    // Shell_State.argv.
    for (int i = 0; i < argc && argv && argv[i]; ++i) copies.push_back(Shell_Strdup(argv[i]));
    for (int i = 0; i < Shell_State.argc && Shell_State.argv; ++i) std::free(Shell_State.argv[i]);
    std::free(Shell_State.argv);
    // The extra zeroed slot is the null pointer that ends the vector.
    Shell_State.argv = static_cast<char**>(std::calloc(copies.size() + 1, sizeof(char*)));
    for (size_t i = 0; i < copies.size(); ++i) Shell_State.argv[i] = copies[i];
    Shell_State.argc = int(copies.size());
}

void Shell_Set_Status(int status)
{
    Shell_State.status = status;
    // Number and variable are kept in step here, so a script that reads $status sees the value
    // just stored.
    Shell_Set_Var("status", std::to_string(status).c_str());
}

void Shell_Set_Exit_Handler(SHELL_EXIT_HANDLER handler)
{
    exit_handler = handler;
}

void Shell_Exit()
{
    change_to_exitdir();
    // An exit code has eight bits: 256 ends as 0 and -1 as 255.
    int code = Shell_State.status & 0xFF;
    std::fflush(stdout);
    std::fflush(stderr);
    // A handler that returns doesn't keep the process alive; std::exit follows.
    if (exit_handler) exit_handler(code);
    std::exit(code);
}

// ---------------------------------------------------------------- search

char* Find_Shell_Script(const char* name, const char* extension)
{
    if (!name || !*name || !extension) return nullptr;
    std::string n = name;
    // Leading dots and separators are no sign of an extension: in "../job" this index moves to 3,
    // past the last dot at 1, so the name counts as having none.
    size_t from = 0;
    while (from < n.size() && (n[from] == '.' || n[from] == '/' || n[from] == '\\')) ++from;
    // The last dot starts an extension only if no separator follows it. "job.sh" has one; in
    // "dir.d/job" the dot belongs to the directory, and the extension is added.
    size_t dot = n.rfind('.');
    bool has_ext = dot != std::string::npos && dot >= from &&
                   n.find_first_of("/\\", dot) == std::string::npos;
    std::string candidate;
    if (has_ext) {
        // A wrong extension ends the search at once: "job.bat" is refused when "sh" is wanted,
        // without a look at the disk. Case doesn't matter.
        if (!ext_equal(n.substr(dot + 1), extension)) {
            Shell_Message("batch file names must end in %s\n", extension);
            return nullptr;
        }
        candidate = n;
    } else {
        candidate = n + "." + extension;
    }
    bool exe = strcasecmp(extension, "exe") == 0;
    bool bare = n.find_first_of("/\\:") == std::string::npos;
    std::string native;

    // A bare name is the installation's first: a script of the same name
    // that arrives in a project folder does not shadow it.
    // QVEGetEnv hands out one shared buffer: copy before the next call.
    const char* exec_value = QVEGetEnv("EXEC");
    std::string exec = exec_value ? exec_value : "";
    if (bare && !exec.empty() && QVEGetEnv("PATH")) {
        std::string file = n + (has_ext ? "" : std::string(".") + extension);
        std::vector<std::string> dirs{exec};
        std::string list = exec.substr(0, 128);
        size_t start = 0;
        while (start <= list.size()) {
            size_t semi = list.find(';', start);
            std::string dir = list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
            if (!dir.empty()) dirs.push_back(dir);
            if (semi == std::string::npos) break;
            start = semi + 1;
        }
        for (const std::string& dir : dirs) {
            if (existing(dir + "\\" + file, exe, native)) {
                std::snprintf(found_path, sizeof found_path, "%s", full_path(native).c_str());
                return found_path;
            }
        }
    }
    // Names with a path or drive come straight here, as do bare names that the directories above
    // didn't yield.
    if (existing(candidate, exe, native)) {
        std::snprintf(found_path, sizeof found_path, "%s", full_path(native).c_str());
        return found_path;
    }
    return nullptr;
}

// ---------------------------------------------------------------- CMDLINE

namespace {
// The next word of a command line: up to a blank, or a quoted word without
// its quotes; a delimiter after '\' does not end it.
bool next_word(const char*& p, std::string& word)
{
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    word.clear();
    // A pair of quotes with nothing between them still counts as a word, so an empty argument
    // survives. A backslash that protects a delimiter stays in the word.
    if (*p == '"' || *p == '\'') {
        char q = *p++;
        while (*p && !(*p == q && p[-1] != '\\')) word += *p++;
        if (*p) ++p;
    } else {
        while (*p && !((*p == ' ' || *p == '\t') && (word.empty() || word.back() != '\\'))) word += *p++;
    }
    return true;
}

// Takes the name up to its first dot, so "/bin/sh.exe" and "sh" both give "sh" and can be
// compared.
std::string base_stem(const std::string& path)
{
    size_t sep = path.find_last_of("/\\");
    std::string base = sep == std::string::npos ? path : path.substr(sep + 1);
    size_t dot = base.find('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// These two lists outlive the call because the caller's argv points into them; the next successful
// load replaces them.
std::vector<std::string> cmdline_words;
std::vector<char*> cmdline_vector;
} // namespace

int Shell_Load_Cmdline_Args(int* argc, char*** argv)
{
    const char* value = QVEGetEnv("CMDLINE");
    if (!value || !argv || !*argv || !(*argv)[0]) return 0;
    std::string line = value;
    const char* p = line.c_str();
    std::string first;
    if (!next_word(p, first)) return 0;
    if (base_stem(first) != base_stem((*argv)[0])) return 0;   // meant for another program
    cmdline_words.assign(1, first);
    std::string word;
    while (next_word(p, word)) {
        // The program name counts toward the limit. What was read so far is still used.
        if (cmdline_words.size() == SHELL_MAX_ARGS) {
            std::fputs("Command line truncated\n", stderr);
            break;
        }
        cmdline_words.push_back(word);
    }
    cmdline_vector.clear();
    // Pointers are taken once the word list is complete, since a growing vector may move its
    // strings and leave earlier pointers dangling.
    for (std::string& w : cmdline_words) cmdline_vector.push_back(w.data());
    cmdline_vector.push_back(nullptr);
    *argc = int(cmdline_words.size());
    *argv = cmdline_vector.data();
    return 1;
}

// ---------------------------------------------------------------- entries

int Run_Builtin_Shell(int argc, char** argv)
{
    if (argc <= 0 || !argv) return 0;
    Shell_Save_Console();
    Shell_Set_Args(argc, argv);
    Shell_State.prompt_mode = 2;
    Shell_State.level = 0;
    Shell_State.status = 0;
    Shell_State.keep_reading = 0;
    set_script_ext();
    // Remembers where the calling program stood, so that change_to_exitdir can put it back there
    // after the script.
    set_exitdir_to_cwd();
    locate_shell_program();
    export_shell_program();
    Shell_Set_Var("argc", std::to_string(argc).c_str());

    const char* script = Find_Shell_Script(Shell_State.argv[0], Shell_State.script_ext);
    if (!script) {
        Shell_Message("can't find %s.%s\n", Shell_State.argv[0], Shell_State.script_ext);
        // Nothing has been opened yet at this point, neither input nor pipes, so there is nothing
        // to close.
        return 255;
    }
    // Copied because a later search during the run would overwrite the static buffer.
    std::string path = script;
    Shell_Open_Input(SHELL_IN_FILE, path.c_str());
    Shell_Reset_Redirections();
    // This replaces the initial backslash as escape character, which leaves the backslash usable
    // as a path separator.
    Shell_Set_Esc("\xA7");
    Shell_Set_Modchar(",");
    set_switch_char();
    Shell_Setup_Pipes();
    Shell_Make_History(0);
    Shell_Run_Input();
    Shell_Reset_Redirections();
    Shell_End_Pipes();
    change_to_exitdir();
    std::fflush(stdout);
    return Shell_State.status;
}

int Run_Interactive_Shell(int argc, char** argv)
{
    if (argc < 1 || !argv) return 1;
    Shell_Save_Console();
    Shell_State.status = 0;
    Shell_State.prompt_mode = 0;
    Shell_State.keep_reading = 0;
    // Login is decided on the arguments as passed in, before CMDLINE and SWITCHAR are read, so it
    // depends on a literal '-'.
    if (argc >= 2 && argv[1][0] == '-' && (argv[1][1] == 'l' || argv[1][1] == 'L')) {
        std::fputs("Assuming login shell\n", stderr);
        Shell_State.keep_reading = 1;
    }
    bool login = Shell_State.keep_reading != 0;
    set_script_ext();
    if (QVEGetEnv("EXITDIR")) set_exitdir_to_cwd();

    // The program itself: argv[0] when it names a file, else the program
    // found the way the system finds programs, else the shell search.
    std::string self = plat_cp850_to_utf8(argv[0]);
    std::string self_native;
    std::error_code ec;
    if (self.find('/') != std::string::npos && std::filesystem::is_regular_file(self, ec))
        self_native = self;
    else if (self.find('/') == std::string::npos)
        plat_find_program(self, self_native);
    if (!self_native.empty())
        set_shell_program(full_path(self_native).c_str());
    else
        locate_shell_program();

    if (login) {
        Shell_State.level = 0;
    } else {
        const char* lev = QVEGetEnv("SHLEV");
        // A missing SHLEV counts as -1, so the first shell gets level 0; an inherited 2 gives 3.
        // At INT_MAX the level stays put, as adding one would overflow.
        int level = lev ? Shell_Atoi(lev) : -1;
        Shell_State.level = level < INT_MAX ? level + 1 : level;
    }
    plat_env_set("SHLEV", std::to_string(Shell_State.level).c_str());
    export_shell_program();

    // May swap argc and argv for the words of CMDLINE; otherwise they keep the values passed in.
    // The next line copies them, so later code works on strings of its own.
    Shell_Load_Cmdline_Args(&argc, &argv);
    std::vector<std::string> args(argv, argv + argc);

    Shell_Set_Esc("\xA7");
    Shell_Set_Modchar(",");
    run_start_file("/shrc.bat");
    // Must come after the level is settled: nested shells skip this file, though they do run the
    // one before it.
    if (Shell_State.level == 0) run_start_file("/login.bat");
    set_switch_char();
    Shell_Setup_Pipes();
    Shell_Make_History(0);

    Shell_Open_Input(SHELL_IN_FILE, "CON");
    int kind = SHELL_IN_FILE;
    bool chosen = false;
    size_t first = 1;   // the first script argument
    size_t n = args.size() - 1;
    auto plain = [&]() {
        kind = Shell_Is_Terminal(0) ? SHELL_IN_CONSOLE : SHELL_IN_STDIN;
        chosen = true;
        first = args.size();
    };
    const std::string a1 = n ? args[1] : std::string();
    char sw = Shell_State.switch_char;
    // "/c" and "/i" work whatever the switch character is. "/c" needs a further argument here,
    // since alone it is handled below as a plain start.
    bool slash_opt = a1.size() >= 2 && a1[0] == '/' &&
                     ((n > 1 && std::strchr("cCiI", a1[1])) || (n == 1 && std::strchr("iI", a1[1])));
    if (n == 0 || (n == 1 && (a1 == "/c" || a1 == "/C"))) {
        plain();
    } else if ((!a1.empty() && a1[0] == sw) || slash_opt) {
        // Letters can be combined, and among those that choose an input the last one wins. 'v' and
        // 'x' just set variables, so "-x job" still runs job as a script.
        for (size_t i = 1; i < a1.size(); ++i) {
            char c = a1[i];
            if (c == 'c' || c == 'C') {
                kind = SHELL_IN_STRING;
                chosen = true;
            } else if (std::strchr("ilrIR", c)) {
                kind = SHELL_IN_CONSOLE;
                chosen = true;
            } else if (c == 'v') {
                Shell_Set_Var("verbose", "1");
            } else if (c == 'x') {
                Shell_Set_Var("echo", "1");
            } else if (c == ' ' || c == '\t') {
                kind = SHELL_IN_FILE;
                chosen = true;
                break;
            } else {
                Shell_Message("illegal argument <%c>: Usage is\n\n", c);
                usage();
                Shell_Message("\nCreating interactive shell\n");
                kind = SHELL_IN_CONSOLE;
                chosen = true;
            }
        }
        // For "-x job a b" the option is dropped and the script sees job, a and b as $0, $1 and
        // $2.
        first = 2;
        if (n == 1 && kind != SHELL_IN_CONSOLE) {
            Shell_Message("Not enough arguments use -i for interactive input.\n");
            end_process(1);
        }
    }
    std::vector<char*> rest;
    for (size_t i = first; i < args.size(); ++i) rest.push_back(args[i].data());
    // The pointers lead into args, which is enough because Shell_Set_Args makes copies.
    Shell_Set_Args(int(rest.size()), rest.data());

    if (!chosen) {
        const char* script = Shell_State.argc ? Find_Shell_Script(Shell_State.argv[0], Shell_State.script_ext)
                                              : nullptr;
        if (!script) {
            const char* name = Shell_State.argc ? Shell_State.argv[0] : "";
            Shell_Message("can't find %s.exe or %s.%s\n", name, name, Shell_State.script_ext);
            end_process(255);
        }
        std::string path = script;
        Shell_Open_Input(SHELL_IN_FILE, path.c_str());
    } else if (kind != SHELL_IN_FILE) {
        Shell_Open_Input(kind, nullptr);
    }

    // The outermost console shell survives an end of input, while a nested one started without the
    // login option ends there and returns to its parent.
    if (Shell_State.level == 0 && kind == SHELL_IN_CONSOLE) {
        Shell_State.keep_reading = 1;
        ignore_interrupts();
        Shell_Printf(stdout, "(ver %s)\n\n", SHELL_VERSION);
    }
    for (;;) {
        int interrupted = Shell_Run_Input();
        Shell_Reset_Redirections();
        if (!Shell_State.keep_reading) break;
        // An interrupted loop ends only what it ran: the prompt comes back.
        if (interrupted) continue;
        // Only a terminal brings new input after its end (Ctrl-D); any
        // other input is over for good, also for a login shell.
        if (Shell_Input.kind != SHELL_IN_CONSOLE || !Shell_Is_Terminal(Shell_Console_Input())) break;
        Shell_Puts(stdout, "\n");
        Shell_Open_Input(SHELL_IN_CONSOLE, nullptr);
    }
    Shell_End_Pipes();
    change_to_exitdir();
    std::fflush(stdout);
    return Shell_State.status;
}
