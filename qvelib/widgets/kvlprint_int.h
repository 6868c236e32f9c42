// What the print hand-off shares with the device queries (widgets area).
#pragma once
#include "qvekvlprint.h"

#include <cstdint>
#include <string>

// EXEC, TEMP and HOME of a hand-off.
struct KVL_PLACES {
    std::string exec, temp, home;
};

struct KVL_JOB_ARGS {
    const char* title;
    const char* const* names;
    const char* const* seconds;
    int count;
    const KVL_PROJECT_INFO* project;
    int32_t flags;
    int type; // 0 print, 1 view, 2 check
    int32_t id;
};

// folder + separator + name (no second separator).
std::string kvl_join(const std::string& folder, const std::string& name);
// Whether a file of that system path exists.
bool kvl_exists(const std::string& syspath);
// The first name of the pattern (numbers 0..9999) in the folder whose file
// does not exist; empty when all do.
std::string kvl_free_name(const std::string& folder, const char* pattern);
// The first free "%d.SRC" from 1 in HOME's SPOOL folder; the number in *counter.
std::string kvl_spool_name(const std::string& home, int* counter);
// The twelve colour values of a job's first line, with its newline.
std::string kvl_colour_line();
// Creates the job named in kvl_job_name_buffer() (0600, never through a
// link, never over an existing file); a view job moves on to the next free
// number. The descriptor or -1.
int kvl_create_job(const std::string& temp, bool view);
bool kvl_write_all(int fd, const std::string& text);
// The box of a job that cannot be created.
void kvl_tell_job_failed(bool interactive);
// Writes the job of a print, view or check: 1, or 0 after a message.
int kvl_write_job(bool interactive, const KVL_PLACES& pl, const KVL_JOB_ARGS& a);
// Druckhof without the frame's messages: its exit code, -1 not started.
int kvl_run_blocking(const std::string& program, const std::string& job);
// The job name of the last hand-off (261 bytes).
char* kvl_job_name_buffer();
