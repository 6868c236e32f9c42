// The shell's input: script files, the standard input, the console and the
// command-line string; the line reader, the prompt, the line preparation
// and the statement reader that hands out one token at a time.
#include "shellint.h"

#include "qveenv.h"

#include <plat/text.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

// Turns a source of input into a stream of tokens. Shell_Open_Input picks a reader, which fills
// the one shared line buffer; read_prepared_line expands that line in place, and Shell_Next_Token
// cuts it at '|' into statements and each statement into a keyword and its argument. line_cursor
// marks the unread rest of the line and stmt_cursor the rest of the current statement, where null
// means the input has ended. Tokens point into the buffer, so they last only until the next line
// is read. Shell_Push_Input and Shell_Pop_Input nest one source inside another.
SHELL_INPUT Shell_Input = {SHELL_IN_FILE, nullptr, {nullptr, -1}, 1, nullptr, nullptr, nullptr, 0, 0};

namespace {
// Holds the source but not the text of the current line: push and pop both start from an empty
// line, so whatever was left unread on it is gone.
struct SAVED_INPUT {
    int kind;
    SHELL_READER reader;
    SHELL_STREAM stream;
    int at_end;
};
SAVED_INPUT input_stack[SHELL_INPUT_DEPTH];
int input_depth = 0;

// Only one token can be handed back; last_kind and last_arg keep it for the next Shell_Next_Token
// call.
bool unget_flag = false;
int last_kind = T_ERROR;
char* last_arg = nullptr;
bool string_used = false;   // the argument string is read once per process
// A writable empty string, since callers receive arguments as char* and a literal must not be
// modified.
char empty_text[1] = "";

// Reads a FILE if there is one, else the bare descriptor. The descriptor is read a byte at a time
// so that nothing past the line is buffered here and lost to a program that shares it. A read
// error counts as the end of input.
int stream_getc(SHELL_STREAM* s)
{
    if (s->file) return std::getc(s->file);
    if (s->fd < 0) return EOF;
    // Unsigned, so that byte 255 is not mistaken for EOF.
    unsigned char c;
    for (;;) {
        ssize_t n = ::read(s->fd, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        return EOF;
    }
}

void ensure_line()
{
    if (!Shell_Input.line) {
        Shell_Input.line = static_cast<char*>(std::calloc(SHELL_LINE_SIZE, 1));
        if (!Shell_Input.line) {
            Shell_Message("Not enough memory for the input line\n");
            std::abort();
        }
    }
}

void empty_line()
{
    // Both cursors end up on a closing zero, which makes the next Shell_Next_Token call read a new
    // line, even after stmt_cursor was null.
    ensure_line();
    Shell_Input.line[0] = 0;
    Shell_Input.line_cursor = Shell_Input.line;
    Shell_Input.stmt_cursor = Shell_Input.line;
}

void tabs_to_blanks(char* p)
{
    for (; *p; ++p)
        if (*p == '\t') *p = ' ';
}

void close_stream()
{
    // A bare descriptor is only forgotten, not closed, because it belongs to the shell's console
    // input.
    if (Shell_Input.stream.file) std::fclose(Shell_Input.stream.file);
    Shell_Input.stream = {nullptr, -1};
}

char* file_reader()
{
    // Once the end was met, or the open failed, no more reads are tried: the stream is already
    // gone.
    if (Shell_Input.at_end) return nullptr;
    char* end = Shell_Read_Line(Shell_Input.line, SHELL_LINE_SIZE, &Shell_Input.stream);
    if (!end) {
        close_stream();
        Shell_Input.at_end = 1;
        return nullptr;
    }
    // Later steps test for blanks only.
    tabs_to_blanks(Shell_Input.line);
    return Shell_Input.line;
}

// Typed text at a terminal is UTF-8; inside it is CP850.
void from_terminal(char* line, int fd)
{
    if (!Shell_Is_Terminal(fd)) return;
    std::string cp = plat_utf8_to_cp850(line);
    // Fits in place because CP850 takes one byte for a character and UTF-8 at least one.
    std::memcpy(line, cp.c_str(), cp.size() + 1);
}

char* console_reader()
{
    std::fflush(stdout);
    std::fflush(stderr);
    // A terminal's end of input (Ctrl-D) is not final: the next read waits
    // for new input, so the reader stays usable.
    char* end = Shell_Read_Line(Shell_Input.line, SHELL_LINE_SIZE, &Shell_Input.stream);
    if (!end) return nullptr;
    from_terminal(Shell_Input.line, Shell_Input.stream.fd);
    return Shell_Input.line;
}

char* string_reader()
{
    if (string_used) return nullptr;
    string_used = true;
    Shell_Join_Args(Shell_State.argc, Shell_State.argv, Shell_Input.line, SHELL_LINE_SIZE);
    return Shell_Input.line;
}

// Words may have at most 8 characters, because Shell_Next_Token cuts the command word there;
// "continue" and "default:" just fit.
const struct KEYWORD {
    const char* word;
    int kind;
} keywords[] = {
    // Sorted by word (ASCII, lower case): binary search.
    {"@", T_AT},           {"alias", T_ALIAS},     {"break", T_BREAK},       {"breaksw", T_BREAK},
    {"case", T_CASE},      {"cd", T_CD},           {"clock", T_CLOCK},       {"continue", T_CONTINUE},
    {"default", T_DEFAULT}, {"default:", T_DEFAULT}, {"del", T_DEL},        {"echo", T_ECHO},
    {"else", T_ELSE},      {"end", T_END},         {"endif", T_ENDIF},       {"endsw", T_ENDSW},
    {"eval", T_EVAL},      {"exec", T_EXEC},       {"exit", T_EXIT},         {"foreach", T_FOREACH},
    {"goto", T_GOTO},      {"history", T_HISTORY}, {"if", T_IF},             {"logout", T_LOGOUT},
    {"pwd", T_PWD},        {"read", T_READ},       {"rem", T_REM},           {"resetclk", T_RESETCLK},
    {"set", T_SET},        {"setvar", T_SETVAR},   {"shift", T_SHIFT},       {"source", T_SOURCE},
    {"startclk", T_STARTCLK}, {"switch", T_SWITCH}, {"then", T_THEN},        {"type", T_TYPE},
    {"unalias", T_UNALIAS}, {"unset", T_UNSET},    {"unsetvar", T_UNSETVAR}, {"ver", T_VER},
    {"while", T_WHILE},
};

// Indexed by token kind, so the order must follow the T_ constants, and a new kind needs its name
// at the same position.
const char* token_names[] = {
    "ERROR", "ALIAS", "AT", "BREAK", "CASE", "CD", "CMD", "CONTINUE", "DEFAULT", "DEL",
    "ELSE", "ENDIF", "END", "ENDSW", "EVAL", "EXIT", "FOREACH", "GOTO", "HISTORY", "IF",
    "LOGOUT", "PWD", "REM", "SET", "SETVAR", "SHIFT", "SOURCE", "SWITCH", "THEN", "UNALIAS",
    "UNSET", "UNSETVAR", "WHILE", "ECHO", "VER", "EXEC", "READ", "TYPE", "STARTCLK", "CLOCK",
    "RESETCLK",
};

// Keywords fold ASCII letters only: CP850 letters stay as they are.
int ascii_icompare(const char* a, const char* b)
{
    // The sign of the result steers the binary search in Shell_Keyword. Bytes are compared
    // unsigned, so CP850 letters sort after ASCII.
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb || !ca) return ca - cb;
    }
}

// Cuts the line at the first '#' outside quotes. "$#" and "%#" name the
// argument count and are no comment.
void cut_comment(char* line)
{
    char* from = line;
    for (;;) {
        char* hash = Shell_Scan(from, "#", nullptr, false);
        if (!hash) return;
        if (hash > line && (hash[-1] == '$' || hash[-1] == '%')) {
            // Goes on behind this '#', as a real comment may still follow.
            from = hash + 1;
            continue;
        }
        *hash = 0;
        return;
    }
}

void echo_line(const char* line)
{
    size_t n = std::strlen(line);
    std::string out;
    if (n <= 1024) {
        out.assign(line, n);
    } else {
        out.assign(line, 1024);
        out += "\x07\x10\x10";
        out.append(line + 1024);
        out += "\x11\x11";
    }
    out += '\n';
    Shell_Write(stderr, out.data(), out.size());
    std::fflush(stderr);
}

// Reads and prepares the next line that holds anything to run; false at
// the end of input.
bool read_prepared_line()
{
    char* line = Shell_Input.line;
    for (;;) {
        // By now the statements of the previous line have run, so their pipe files are no longer
        // needed.
        Shell_Remove_Pipe_Files();
        Shell_Prompt();
        if (!Shell_Input.reader || !Shell_Input.reader()) return false;
        char* p = line;
        while (*p == ' ' || *p == '|') ++p;
        // The ranges overlap, so memmove is needed; the closing zero moves along.
        if (p != line) std::memmove(line, p, std::strlen(p) + 1);
        if (line[0] == ':') continue;   // a label line
        cut_comment(line);
        size_t n = std::strlen(line);
        while (n && line[n - 1] == ' ') line[--n] = 0;
        if (!n) continue;

        // Bytes not taken by text, the closing zero's byte included. Each step below may change
        // the length and returns the new room for the next one.
        int room = SHELL_LINE_SIZE - int(n);
        room = Shell_History_Subst(line, room);
        // Recorded after the history marks are replaced but before aliases and variables, so "!!"
        // is stored as the line it recalled, and a replayed loop body is expanded afresh with
        // current values.
        if (Shell_History.recording) Shell_Add_History(line);
        if (!*line) continue;
        room = Shell_Expand_Aliases(line, room);
        if (!*line) continue;
        // The condition of a while line keeps its variable references; replacing them here would
        // hand out fixed values.
        bool loop_head = std::strncmp(line, "while", 5) == 0 && (line[5] == '(' || line[5] == ' ');
        if (!loop_head) room = Shell_Subst_Vars(line, room);
        bool noglob = Shell_Lookup("noglob", false) != nullptr;
        if (room == 0 && *line && !noglob && Shell_Subst_Failure()) {
            // A reference without a name leaves no room for the rest of the
            // line: it runs nothing, and the user is told why.
            Shell_Message("%s, line dropped\n", Shell_Subst_Failure());
            *line = 0;
        }
        // Comes after variable substitution, so wildcards held in a variable's value are expanded
        // as well.
        if (!noglob && *line) Shell_Expand_Wildcards(line, room);
        if (!*line) continue;
        if (Shell_Lookup("echo", false)) echo_line(line);
        return true;
    }
}
} // namespace

const char* Shell_Token_Name(int kind)
{
    if (kind < 0 || kind >= int(sizeof token_names / sizeof token_names[0])) return "?";
    return token_names[kind];
}

int Shell_Keyword(const char* word)
{
    // Looking up "if" compares with "goto", "shift", "read" and then "if". A word not in the table
    // is an ordinary command.
    int lo = 0, hi = int(sizeof keywords / sizeof keywords[0]) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = ascii_icompare(word, keywords[mid].word);
        if (c == 0) return keywords[mid].kind;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return T_CMD;
}

// Returns a pointer to the closing zero, not to the start of the line, or null at the end of
// input. A last line without a line end is still delivered, and the null comes on the next call.
char* Shell_Read_Line(char* buffer, int size, SHELL_STREAM* stream)
{
    int n = 0;
    for (;;) {
        int c = stream_getc(stream);
        if (c == EOF) {
            if (n == 0) return nullptr;
            break;
        }
        // Characters already read on this line are dropped with it.
        if (c == 26) return nullptr;   // Ctrl-Z ends the input at once
        if (c == '\n') {
            // The carriage return goes first, so that a backslash before "\r\n" also joins the
            // lines.
            if (n > 0 && buffer[n - 1] == '\r') --n;
            if (n > 0 && buffer[n - 1] == '\\') {
                --n;   // a backslash before the line end joins the next line
                continue;
            }
            break;
        }
        if (n >= size - 1) break;   // the character that does not fit is dropped
        buffer[n++] = char(c);
    }
    buffer[n] = 0;
    return buffer + n;
}

// Switches to a new source after closing the current one; to return to the current one later, call
// Shell_Push_Input first. A file that can't be opened is reported here, and to the token reader it
// looks like an empty file.
void Shell_Open_Input(int kind, const char* path)
{
    ensure_line();
    empty_line();
    unget_flag = false;
    close_stream();
    Shell_Input.kind = kind;
    Shell_Input.at_end = 0;
    Shell_Input.stream = {nullptr, -1};
    switch (kind) {
    case SHELL_IN_FILE:
        Shell_Input.reader = file_reader;
        if (path && strcasecmp(path, "CON") == 0) {
            Shell_Input.stream.fd = Shell_Console_Input();   // the shell's standard input, read as a file
        } else {
            std::string native = Shell_Native(path ? path : "");
            Shell_Input.stream.file = std::fopen(native.c_str(), "rbe");
            if (!Shell_Input.stream.file) {
                // Saved before the message is printed, since printing may change errno.
                int err = errno;
                Shell_Message("Can't open batch file (%s)\n", path ? path : "");
                std::fprintf(stderr, "%s\n", std::strerror(err));
                Shell_Input.at_end = 1;
            }
        }
        break;
    case SHELL_IN_STDIN:
        Shell_Input.reader = file_reader;
        Shell_Input.stream.fd = Shell_Console_Input();
        break;
    case SHELL_IN_CONSOLE:
        Shell_Input.reader = console_reader;
        Shell_Input.stream.fd = Shell_Console_Input();
        break;
    case SHELL_IN_STRING:
        Shell_Input.reader = string_reader;
        break;
    default:
        // Any other kind takes its lines from the history list, starting at replay_index.
        Shell_Input.reader = Shell_Replay_Reader;
        break;
    }
}

void Shell_Prompt()
{
    // Mode 2 prints no prompt and mode 1 the short "> ". Input other than the console is prompted
    // only while the shell variable "echo" is set.
    if (Shell_State.prompt_mode == 2) return;
    if (Shell_Input.kind != SHELL_IN_CONSOLE && !Shell_Lookup("echo", false)) return;
    if (Shell_State.prompt_mode == 1) {
        Shell_Puts(stdout, "> ");
    } else {
        const char* prompt = QVEGetEnv("PROMPT");
        if (prompt) {
            char text[80];
            std::snprintf(text, sizeof text, "%s", prompt);
            // Substitution works in place, so it gets a local copy and the room left in it: a
            // prompt of 10 characters leaves 70.
            Shell_Subst_Vars(text, int(sizeof text - std::strlen(text)));
            Shell_Puts(stdout, text);
        } else {
            // The second number is the one the next recorded line will get.
            Shell_Printf(stdout, "[%d:%d] ", Shell_State.level, Shell_History.next_number);
        }
    }
    std::fflush(stdout);
}

// Returns the kind of the next token and sets *argument to its text. "if (1) cd /tmp | pwd" gives
// T_IF with "1", then T_CD with "/tmp", then T_PWD with an empty argument. With skip set, the text
// is consumed in the same way, but no pipe is opened and no redirection is kept.
int Shell_Next_Token(char** argument, int skip)
{
    if (unget_flag) {
        unget_flag = false;
        *argument = last_arg;
        return last_kind;
    }
    if (!Shell_Input.stmt_cursor) {
        *argument = empty_text;
        return T_ERROR;
    }
    ensure_line();
    char*& stmt = Shell_Input.stmt_cursor;
    while (*stmt == ' ') ++stmt;
    while (!*stmt) {
        // Ends the redirections of the finished statement and turns its pipe output into the input
        // of the next one. This has to come before Shell_Open_Pipe_Output below, whose new output
        // it would otherwise undo, and before a prompt is printed.
        Shell_Reset_Redirections();
        while (!*Shell_Input.line_cursor) {
            Shell_Input.line[0] = 0;
            Shell_Input.line_cursor = Shell_Input.line;
            if (!read_prepared_line()) {
                Shell_Input.line[0] = 0;
                Shell_Input.line_cursor = Shell_Input.line;
                // Later calls return T_ERROR at once, until the line is emptied or another input
                // is opened.
                Shell_Input.stmt_cursor = nullptr;
                *argument = empty_text;
                last_kind = T_ERROR;
                last_arg = empty_text;
                return T_ERROR;
            }
        }
        char* start = Shell_Input.line_cursor;
        while (*start == ' ') ++start;
        char* bar = Shell_Scan(start, "|", nullptr, false);
        if (bar) {
            // Blanks before the bar are cut too, so they don't end up in the last argument.
            char* cut = bar;
            while (cut > start && cut[-1] == ' ') --cut;
            *bar = 0;
            *cut = 0;
            Shell_Input.line_cursor = bar + 1;
            if (!skip) Shell_Open_Pipe_Output();
        } else {
            Shell_Input.line_cursor = start + std::strlen(start);
        }
        // The redirection pass: escape characters and single quotes go.
        Shell_Redirect(start, skip);
        stmt = start;
        while (*stmt == ' ') ++stmt;
    }

    // The command word: up to a blank, '(' or the end, at most 8 characters.
    char word[9];
    int w = 0;
    char* p = stmt;
    while (*p && *p != ' ' && *p != '(' && w < 8) word[w++] = *p++;
    word[w] = 0;
    int kind = Shell_Keyword(word);
    char* arg;
    if (kind == T_CMD) {
        arg = stmt;
        // An ordinary command takes the whole rest of the statement, its own name included.
        stmt += std::strlen(stmt);
    } else {
        while (*p == ' ') ++p;
        if (kind == T_IF || kind == T_SWITCH || kind == T_WHILE) {
            char* open = std::strchr(p, '(');
            if (!open) {
                Shell_Message("missing '(' in <%s>\n", p);
                arg = empty_text;
                stmt = p + std::strlen(p);
            } else {
                // Counts nested brackets: in "if ((a)) cd" depth goes 1, 2, 1, 0, so the argument
                // is "(a)" and " cd" is left for the next call.
                int depth = 0;
                char* close = nullptr;
                for (char* q = open; *q; ++q) {
                    if (*q == '(') ++depth;
                    if (*q == ')' && --depth == 0) {
                        close = q;
                        break;
                    }
                }
                if (!close) {
                    Shell_Message("missing ')' in <%s>\n", p);
                    // The keyword is still returned, with an empty condition, and the rest of the
                    // statement is given up.
                    arg = empty_text;
                    stmt = p + std::strlen(p);
                } else {
                    *close = 0;
                    arg = open + 1;
                    stmt = close + 1;
                }
            }
        } else {
            arg = p;
            stmt = p + std::strlen(p);
        }
    }
    *argument = arg;
    last_kind = kind;
    last_arg = arg;
    return kind;
}

void Shell_Unget_Token()
{
    // Call it only after a token was read; a second call in a row has no further effect.
    unget_flag = true;
}

void Shell_Discard_Line()
{
    empty_line();
    unget_flag = false;
    // Must come before the reset, which would otherwise attach the pending pipe file as input.
    Shell_Cancel_Pipe();
    Shell_Reset_Redirections();
}

void Shell_Empty_Line()
{
    // Unlike Shell_Discard_Line, this keeps a token handed back, a pending pipe and the
    // redirections.
    empty_line();
}

int Shell_Push_Input()
{
    // With the stack full nothing has changed, so the caller must not pop after a 0.
    if (input_depth >= SHELL_INPUT_DEPTH) return 0;
    input_stack[input_depth++] = {Shell_Input.kind, Shell_Input.reader, Shell_Input.stream, Shell_Input.at_end};
    // The stack owns the saved stream now; left here, the next Shell_Open_Input would close it.
    Shell_Input.stream = {nullptr, -1};
    empty_line();
    return 1;
}

void Shell_Pop_Input()
{
    if (input_depth <= 0) return;
    // Closes the inner source before the outer stream is put back in its place.
    close_stream();
    const SAVED_INPUT& s = input_stack[--input_depth];
    Shell_Input.kind = s.kind;
    Shell_Input.reader = s.reader;
    Shell_Input.stream = s.stream;
    Shell_Input.at_end = s.at_end;
    empty_line();
    unget_flag = false;
}

bool Shell_Read_Stdin_Line(std::string& line)
{
    std::fflush(stdout);
    // Reads descriptor 0 itself, so a '<' redirection or a pipe applies here, while the console
    // reader uses the descriptor saved at the start.
    SHELL_STREAM in = {nullptr, 0};
    line.clear();
    bool any = false;
    for (;;) {
        int c = stream_getc(&in);
        if (c == EOF) break;
        // Set for a bare line end too, so an empty line returns true and only an immediate end of
        // input returns false.
        any = true;
        if (c == '\n') break;
        line += char(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Shell_Is_Terminal(0)) line = plat_utf8_to_cp850(line);
    return any;
}
