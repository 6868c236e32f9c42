// What the programs of the start chain share: their own path, the role of
// the start program, the one kind of message they show, starting the next
// program of the chain, the installation values, the memory figure, and
// copying and removing files in a temporary folder that other users may
// share. Linked into qvestart and qvekonsole (with trovplat and trovreg
// only) and into qtstarter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The desktop's frame title, also the title of every message of the chain.
extern const char START_TITLE[];
// Shown for an installation value that is missing.
extern const char START_UNDEFINED[];

// The path the program was started under: argv[0] when it names a folder,
// otherwise the first match on PATH as a shell finds it; made absolute
// against the current folder, symbolic links not resolved (the programs are
// links in EXEC, and their folder is the one that counts). Linux path.
// False when no path can be formed.
bool Start_Own_Path(const char* argv0, std::string& path);
// The folder part of a path ("" without one) and its last element.
std::string Start_Folder_Of(const std::string& path);
std::string Start_Name_Of(const std::string& path);
// True for the installed start program: the path contains "/qvestart.exe"
// or ends in "/qvestart", case ignored.
bool Start_Is_Installed_Starter(const std::string& path);

// The chain's message: a message box without owner, warning icon, title
// START_TITLE (headless: the text on stderr). Text in code page 850.
void Start_Message(const std::string& text);
// printf into a string (code page 850 in, code page 850 out).
std::string Start_Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The installation's top folder (system path), where the console logs of
// the programs started in a new console go; TROVTOP until it is set.
void Start_Set_Top(const std::string& top);
// Starts the next program of the chain (argv[0] a path). It gets no stop
// pipe. new_console: its output is appended to the console log of its name
// (plat_console_log_file, below the top folder) and it leads a process group of its own. Without
// wait nobody waits for it: 0 started, else -errno. With wait: the exit
// code (255 when it cannot be read), or -errno when it did not start.
// env: the environment it gets ("NAME=value", UTF-8), null: ours.
int Start_Program(const std::vector<std::string>& argv, bool new_console, bool wait,
                  const std::vector<std::string>* env = nullptr);

// The installation values of the installation key, each empty when
// missing (at most 260 characters).
struct START_INSTALL {
    std::string top, win, net; // code page 850, as stored
};
void Start_Read_Install(START_INSTALL* inst);
// TROVNET of the environment, empty when missing or longer than 260.
std::string Start_Env_Net();
// A system path (CP850) to a Linux path (UTF-8), and back.
std::string Start_Native(const std::string& syspath);
std::string Start_System(const std::string& native);

// The number a setting starts with: leading blanks, an optional sign and
// decimal digits; text after it is ignored. False when no digit comes.
bool Start_Leading_Number(const char* text, long long* value);
// The automatic TROVMEM figure for m megabytes of physical memory.
int Start_Auto_Memory(long long megabytes);

// A file found without regard to case below a folder (Linux path); true
// and its real path when it exists (links are not followed for the test).
bool Start_Find_Nocase(const std::string& folder, const std::string& name, std::string& found);

// Files in a folder that others may share. The folder is open as dirfd;
// the target is created exclusively (an existing name fails with -EEXIST)
// and never through a link; the source is a regular file (links followed:
// EXEC holds links). Mode 0700 for an executable source, else 0600.
// 0 or -errno.
int Start_Copy_Into(const std::string& source, int dirfd, const char* target);
// Removes a folder tree (Linux path) without following links: files
// first, then the sub-folders, then the folder; what cannot be removed is
// tried again after making its folder writable. 0 when all is gone, 1
// otherwise.
int Remove_Directory_Tree(const std::string& path);
// Removes a file (Linux path), trying again after making it and its
// folder writable; 0 on success.
int Remove_File_Forced(const std::string& path);
// Sets the variable, or with a null value removes it when it exists; 1 on
// success.
int Set_Env_Or_Remove(const char* name, const char* value);
// True when the path is a folder (not a link) owned by this user that
// nobody else may write into; with dirfd >= 0 it must also be the folder
// open as dirfd.
bool Start_Folder_Is_Ours(const std::string& path, int dirfd);
