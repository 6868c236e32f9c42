// Opening a document with the program the desktop registered for its type
// (xdg-open, always with an argument vector). Programs, scripts and desktop
// entries are never started this way: a document path that names one is
// refused, so a file name from outside cannot make us run code.
#pragma once
#include <string>

enum PLAT_SHELL_OPEN_RESULT {
    PLAT_SHELL_OPENED = 0,     // handed to the registered program
    PLAT_SHELL_MISSING = 1,    // no such file or folder
    PLAT_SHELL_REFUSED = 2,    // a program, script or desktop entry
    PLAT_SHELL_NO_HANDLER = 3, // no program is registered for the type
    PLAT_SHELL_FAILED = 4,     // xdg-open missing or it reported failure
};

// True for what must not be opened through the desktop: files with an
// execute bit, files starting with "#!" or a program header (ELF, MZ), and
// ".desktop" entries (any case). The path is a native path.
bool plat_shell_refused(const char* native_path);

// The MIME type xdg-mime reports for the file ("" when it cannot tell).
std::string plat_shell_mime_type(const char* native_path);
// The desktop entry registered for a MIME type ("" for none).
std::string plat_shell_default_handler(const std::string& mime);

// Opens the file (native path) with its registered program: checks that it
// exists, is not refused, has a handler, then starts xdg-open and waits a
// short while for its answer (it stays running in the background when it
// takes longer; the open then counts as done).
PLAT_SHELL_OPEN_RESULT plat_shell_open(const char* native_path);
