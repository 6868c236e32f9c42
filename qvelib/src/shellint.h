// Internals shared by the modules of the command shell (start-up, input,
// variables, built-in commands, statement loop). One shell runs at a time
// in a process; its state is process-wide.
#pragma once
#include "qveshell.h"

#include <cstddef>
#include <cstdio>
#include <string>

#define SHELL_VERSION "3.10"
#define SHELL_LINE_SIZE 10001   // the line buffer, terminator included
#define SHELL_INPUT_DEPTH 16    // saved input sources
#define SHELL_MAX_ARGS 128      // words taken from CMDLINE
#define SHELL_NEST_LIMIT 32     // substitutions and aliases nested in one line
#define SHELL_ALIAS_MARK 0x80

// ---------------------------------------------------------------- start-up
struct SHELL_STATE {
    int status;
    int argc;             // $0 included; also the shell variable "argc"
    char** argv;          // heap copies, owned by the shell
    int level;            // SHLEV; -1 before the first start
    int prompt_mode;      // 0 normal, 1 continuation, 2 none
    int keep_reading;     // login shell / interactive at level 0
    char* script_ext;     // SH_BAT or "sh"
    char* shell_program;  // full path of trovsh
    char switch_char;     // '-' or the first character of SWITCHAR
};
extern SHELL_STATE Shell_State;

// The history list's counters as the rest of the shell sees them. No lines
// are kept yet (capacity 0): the next number stays 1.
struct SHELL_HISTORY {
    int capacity;
    int next_number;
    int replay_index;
    int recording;
};
extern SHELL_HISTORY Shell_History;

int Shell_Load_Cmdline_Args(int* argc, char*** argv);
char* Shell_Split_Next(char** cursor, char separator, char escape);
int Shell_Join_Args(int count, char** vector, char* buffer, int size);
char* Shell_Strdup(const char* text);
// Replaces the argument vector by copies of the given one.
void Shell_Set_Args(int argc, char** argv);
// Sets the status and the shell variable "status".
void Shell_Set_Status(int status);

// ---------------------------------------------------------------- output
// Text written to a terminal leaves as UTF-8; to files and pipes as CP850.
void Shell_Write(FILE* stream, const char* text, size_t length);
void Shell_Puts(FILE* stream, const char* text);
void Shell_Printf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Shell_Is_Terminal(int fd);

// ---------------------------------------------------------------- paths
// System path (CP850) to the Linux path; a name that begins with one
// separator lies at the root of the current drive.
std::string Shell_Native(const char* syspath);
// The same name made absolute on the current drive ("/x" -> "C:/x"), for
// the library's path functions.
std::string Shell_System_Abs(const char* syspath);
// A Linux path in the drive form "C:/dir" (CP850); the plain path (CP850)
// when no drive holds it.
std::string Shell_Drive_Form(const std::string& native);
// The current directory in the drive form; empty when it cannot be read.
std::string Shell_Current_Dir();
char Shell_Current_Drive();
// Changes the current directory (system path); true on success.
bool Shell_Change_Dir(const char* syspath);

// ---------------------------------------------------------------- input
enum SHELL_INPUT_KIND {
    SHELL_IN_FILE = 0,     // a script file (also "CON" read as a file)
    SHELL_IN_STDIN = 1,    // the standard input, not interactive
    SHELL_IN_CONSOLE = 2,  // the standard input, interactive
    SHELL_IN_STRING = 3,   // the argument vector as one line
    SHELL_IN_HISTORY = 4,  // replay of recorded lines (loops)
};

// A source of characters: a file stream, or a descriptor read one byte at
// a time so that programs started by the shell see the rest of the input.
struct SHELL_STREAM {
    FILE* file;
    int fd;
};

typedef char* (*SHELL_READER)();

struct SHELL_INPUT {
    int kind;
    SHELL_READER reader;
    SHELL_STREAM stream;  // the script file, or the standard input
    int at_end;           // the reader returns null from now on
    char* line;           // SHELL_LINE_SIZE bytes, kept
    char* line_cursor;    // next statement of the current line
    char* stmt_cursor;    // unread rest of the statement; null after the end
    int break_flag;
    int end_flag;
};
extern SHELL_INPUT Shell_Input;

enum SHELL_TOKEN {
    T_ERROR = 0, T_ALIAS, T_AT, T_BREAK, T_CASE, T_CD, T_CMD, T_CONTINUE, T_DEFAULT, T_DEL,
    T_ELSE, T_ENDIF, T_END, T_ENDSW, T_EVAL, T_EXIT, T_FOREACH, T_GOTO, T_HISTORY, T_IF,
    T_LOGOUT, T_PWD, T_REM, T_SET, T_SETVAR, T_SHIFT, T_SOURCE, T_SWITCH, T_THEN, T_UNALIAS,
    T_UNSET, T_UNSETVAR, T_WHILE, T_ECHO, T_VER, T_EXEC, T_READ, T_TYPE, T_STARTCLK, T_CLOCK,
    T_RESETCLK,
};
const char* Shell_Token_Name(int kind);
// Keyword lookup (ASCII case folded); T_CMD when the word is none.
int Shell_Keyword(const char* word);

void Shell_Open_Input(int kind, const char* path);
char* Shell_Read_Line(char* buffer, int size, SHELL_STREAM* stream);
void Shell_Prompt();
int Shell_Next_Token(char** argument, int skip);
void Shell_Unget_Token();
void Shell_Discard_Line();
int Shell_Push_Input();   // 1, or 0 when the stack is full
void Shell_Pop_Input();
// Reads one line from the standard input (the console conversion applies at
// a terminal); false at the end of input. Used by `read`.
bool Shell_Read_Stdin_Line(std::string& line);
// Line-buffer primitives of the substitutions: insert when the room allows
// (returns the inserted length, 0 when it did not fit), delete count bytes.
int Shell_Insert_Text(const char* text, char* position, int room);
void Shell_Delete_Text(int count, char* position);

// ---------------------------------------------------------------- variables
struct SHELL_VAR {
    char name[17];       // first character | 0x80 for an alias
    SHELL_VAR* next;
    char* value;
};

extern unsigned char Shell_Esc;      // escape character (0 = none)
extern unsigned char Shell_Modchar;  // modifier character (0 = none)

bool Shell_Is_Name_Char(unsigned char c);
const char* Shell_Name_End(const char* text, std::string* copy);
char* Shell_Get_Var(const char* text);
int Shell_Set_Var(const char* name, const char* value);
void Shell_Unset_Var(const char* name);
// The stored value of a variable (or, with alias set, an alias), or null.
const char* Shell_Lookup(const char* name, bool alias);
void Shell_List_Vars();
void Shell_List_Aliases();
void Shell_Set_Esc(const char* text);
void Shell_Set_Modchar(const char* text);
void Shell_Assign(char* text, int set, int alias);
int Shell_Subst_Vars(char* line, int room);
int Shell_Expand_Aliases(char* line, int room);
// Why the last substitution gave up the line (null when it did not).
const char* Shell_Subst_Failure();

// Quoting scan shared by the scanners: the first character of `set` outside
// quotes, or null. `stars` (may be null) counts '*' and '?' passed outside
// quotes; `remove` deletes escape characters and single quotes as they pass.
char* Shell_Scan(char* text, const char* set, int* stars, bool remove);

// ---------------------------------------------------------------- commands
void Shell_Builtin(int kind, char* argument);
int Shell_Run_Command(char* line, int exec);
void Shell_Run_Input();
int Shell_Run_Statement(int skip);
