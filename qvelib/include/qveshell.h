// The command shell "TROVShell": the built-in interpreter of the window
// library and the start-up of the program trovsh. Texts are code page 850.
#pragma once

// Runs the script named by argv[0] with argv[1..] as its arguments in the
// calling thread, with the program's environment, directory and standard
// streams; returns the shell's status. 0 at once for argc <= 0, 255 when
// the script is not found. Shell variables and aliases survive to the next
// run in the same process; the current directory is restored at the end
// (to EXITDIR).
int Run_Builtin_Shell(int argc, char** argv);

// The main function of the program trovsh (argv[0] is the program). Returns
// the status, or ends the process with 1 or 255 on a command-line error.
int Run_Interactive_Shell(int argc, char** argv);

// The full path of a script or program (name with or without extension),
// searched in EXEC and then in the current directory; null when not found.
// The buffer is overwritten by the next call.
char* Find_Shell_Script(const char* name, const char* extension);

// "TROVShell: " and the formatted text on the standard error stream.
void Shell_Message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Changes to EXITDIR (when set) and ends the process with the status's low
// 8 bits, the orderly way (exit handlers run, streams flushed). Does not
// return.
[[noreturn]] void Shell_Exit();

// Where `exit` goes. The window library installs its own when the shell runs
// on a worker thread, so that the process is ended from the frame's thread;
// the handler must not return. Null restores the plain process end.
typedef void (*SHELL_EXIT_HANDLER)(int status);
void Shell_Set_Exit_Handler(SHELL_EXIT_HANDLER handler);
