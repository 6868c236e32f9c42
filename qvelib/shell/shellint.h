// Internals shared by the modules of the command shell (start-up, input,
// variables, built-in commands, statement loop). One shell runs at a time
// in a process; its state is process-wide.
#pragma once
#include "qveshell.h"

#include <csignal>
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

// ---------------------------------------------------------------- history
// The numbered ring of recorded lines; loops replay their bodies from it.
struct SHELL_HISTORY {
    char** slots;       // `capacity` heap copies or null
    int capacity;       // 0: no history kept
    int cursor;         // the slot of the next line (the oldest once full)
    int next_number;    // number of the next recorded line, from 1
    int replay_index;   // next line to replay, -1 while no loop replays
    int recording;      // prepared lines are added
};
extern SHELL_HISTORY Shell_History;

// Sets the capacity (0: from "history", HISTORY, else 100); a new capacity
// drops all lines and numbers restart at 1. Sets the variable "history".
void Shell_Make_History(int count);
void Shell_Add_History(const char* line);
// number > 0: that line; < 0: that many back; 0: the latest line beginning
// with the word at text. Null (with a message) when not kept.
const char* Shell_Get_History(const char* text, int number);
void Shell_List_History(FILE* stream);
void Shell_Load_History(const char* text);
int Shell_History_Subst(char* line, int room);
// The reader of a loop's replay: the line numbered replay_index.
char* Shell_Replay_Reader();

int Shell_Load_Cmdline_Args(int* argc, char*** argv);
char* Shell_Split_Next(char** cursor, char separator, char escape);
int Shell_Join_Args(int count, char** vector, char* buffer, int size);
char* Shell_Strdup(const char* text);
// Replaces the argument vector by copies of the given one.
void Shell_Set_Args(int argc, char** argv);
// Sets the status and the shell variable "status".
void Shell_Set_Status(int status);

// ---------------------------------------------------------------- numbers
// Reads a decimal number the way atoi does (leading blanks, one sign) but
// never overflows: a number beyond the int range gives false and *value
// holds the nearest limit.
bool Shell_To_Int(const char* text, int* value);
// Shell_To_Int's value alone, for counts where the limit is good enough.
int Shell_Atoi(const char* text);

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
    volatile sig_atomic_t break_flag;   // set by the interrupt handler too
    volatile sig_atomic_t end_flag;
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
// Empties the line buffer: reading goes on with the next line.
void Shell_Empty_Line();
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

// ---------------------------------------------------------------- expressions
int Shell_Eval_Expr(const char* text);
// 0 when the texts match ('*' and '?' in either, blanks ignored), else the
// difference of the first characters that do not.
int Shell_Match(const char* a, const char* b);
int Shell_Is_Directory(const char* path);

// ---------------------------------------------------------------- statements
extern volatile sig_atomic_t Shell_Continue_Flag;
extern int Shell_Sourcing;
void Shell_Builtin(int kind, char* argument);
// Runs statements to the end of the input or an interrupt; 1 when the end
// flag (Ctrl-C, failed replay) stopped it, 0 at the end of the input.
int Shell_Run_Input();
int Shell_Run_Statement(int skip);
void Shell_Run_Block(int skip);
void Shell_If(const char* condition, int skip);
void Shell_Switch(const char* text, int skip);
void Shell_While(const char* condition, int skip);
void Shell_Foreach(const char* text, int skip);
void Shell_Source(const char* file);
void Shell_Goto(const char* label);
void Shell_Interrupt(int signal);

// ---------------------------------------------------------------- execution
int Shell_Run_Command(char* line, int exec);
// Keeps the descriptors 0, 1, 2 as the shell's "CON" (at every start).
void Shell_Save_Console();
int Shell_Console_Input();
// Parses and removes a statement's redirections; -1 when it had any. They
// wait (unless skip) until Shell_Apply_Redirections, when the statement runs.
int Shell_Redirect(char* statement, int skip);
void Shell_Apply_Redirections();
void Shell_Drop_Redirections();
void Shell_Reset_Redirections();
int Shell_Open_Pipe_Output();
void Shell_Setup_Pipes();
void Shell_Remove_Pipe_Files();
// Forgets a pending pipe (a discarded line); Shell_End_Pipes also removes
// the shell's pipe folder (at the end of a run).
void Shell_Cancel_Pipe();
void Shell_End_Pipes();

// ---------------------------------------------------------------- wildcards
int Shell_Expand_Wildcards(char* line, int room);
int Shell_Compare_Names(const char* a, const char* b);
void Shell_Sort(void* array, int count, int size, int (*compare)(const void*, const void*));
int Shell_Disk_Info(int drive, unsigned* cluster_sectors, unsigned* sector_bytes, unsigned long* free_clusters,
                    unsigned long* total_clusters);
char* Shell_Copy_Lower(char* buffer, const char* text);
char* Shell_Copy(char* buffer, const char* text);
// Deletes a file (never a folder, never a read-only file): 1, else 0.
int Shell_Remove_File(const char* syspath);
