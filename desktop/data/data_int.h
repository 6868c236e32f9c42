// What the data modules share among themselves: messages and questions in
// the program's code page, the walk over one category of a table.
#pragma once
#include "deskdata.h"

#include <fcntl.h>
#include <sys/types.h>

#include <cstdio>
#include <initializer_list>
#include <string>

namespace deskdata {

// UTF-8 source text to code page 850.
std::string cp(const char* utf8);
// A message of the desktop, lines given in UTF-8 (a line may be a path,
// already in code page 850: pass it through `raw`).
void say(std::initializer_list<std::string> lines);
int ask(std::initializer_list<std::string> lines);
inline std::string u(const char* utf8) { return cp(utf8); }

// Walks category i of the table's component with the given action.
void walk(const DATA_CONDITION* dc, int i, int compressed, int action, int32_t* bytes, int32_t* count);
// Compresses category i of the table's component into the archive at
// path; false (Archive_Error set) when it failed.
bool compress_category(const DATA_CONDITION* dc, int i, const std::string& path);
// name in the folder TEMP (name alone when TEMP is not set).
std::string temp_file(const char* name);

// Creates the file at path (system path) anew for the data services to
// write: a link or another file under that name is removed first (never
// followed, never written into: a file that another name shares keeps its
// bytes), and the new file is made exclusively, so that nothing planted in
// between is used either. -1 / null when it cannot be made.
int create_target_fd(const std::string& path, int access = O_WRONLY, mode_t mode = 0644);
FILE* create_target(const std::string& path, mode_t mode = 0644);

// File size, -1 when it cannot be taken.
long long file_size(const std::string& path);
bool file_exists(const std::string& path);
// Removes a file (system path); true when gone.
bool remove_file(const std::string& path);

} // namespace deskdata
