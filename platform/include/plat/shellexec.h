// Opening a document with the program the desktop registered for its type
// (xdg-open, always with an argument vector). Programs, scripts and desktop
// entries are never started this way: a document path that names one is
// refused, so a file name from outside cannot make us run code.
#pragma once
#include <string>
#include <vector>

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

// What is used of a desktop entry to start its program for a file.
struct PLAT_DESKTOP_ENTRY {
    std::string path;       // the entry's file (native path)
    std::string name, icon; // Name and Icon, unlocalised
    std::string exec;       // the Exec value, its escapes undone
    bool terminal = false;  // the program wants a terminal
};

// Finds a desktop entry by its id ("vendor-app.desktop" may lie in a folder
// "vendor" below "applications") in the user's data folder and then the
// system's (XDG_DATA_HOME, XDG_DATA_DIRS) and reads its main group. False
// when there is none or it has no Exec value.
bool plat_desktop_entry_find(const std::string& id, PLAT_DESKTOP_ENTRY& entry);
// The argument vector that opens one file (native path) with the entry's
// program: Exec split by its quoting rules, %f %F %u %U become the file (it
// is appended when Exec names none of them), %i the icon option, %c the
// name, %k the entry's file, %% a percent sign; other codes are dropped.
// Empty when Exec is malformed (an unclosed quote) or names no program.
std::vector<std::string> plat_desktop_entry_argv(const PLAT_DESKTOP_ENTRY& entry,
                                                 const std::string& file);

// Opens the file (native path) with the program the desktop registered for
// the first of the MIME types that has one. The type is the caller's
// decision, not the desktop's guess from the file's contents, so neither
// xdg-mime nor xdg-open is asked: the handler comes from the desktop's
// association lists (the defaults, then added associations of the
// mimeapps.list files in the XDG config and data folders, the current
// desktop's own lists first; then the entries that list the type), and its
// entry's program is started here. The same checks and wait as
// plat_shell_open; PLAT_SHELL_FAILED also when the entry wants a terminal,
// or its program cannot be started or ends at once with a failure.
PLAT_SHELL_OPEN_RESULT plat_shell_open_as(const char* native_path,
                                          const std::vector<std::string>& mime_types);
