// The writers' test bench: the C library's stream calls as the stdio hook
// table (as a program registers them), and a scratch stream whose bytes a
// test reads back.
#pragma once
#include "qvestdio.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace writertest {
inline int hook_fprintf(FILE* f, const char* format, ...) {
    va_list a;
    va_start(a, format);
    int r = std::vfprintf(f, format, a);
    va_end(a);
    return r;
}
inline int hook_fscanf(FILE* f, const char* format, ...) {
    va_list a;
    va_start(a, format);
    int r = std::vfscanf(f, format, a);
    va_end(a);
    return r;
}
inline void register_stdio() {
    QVE_STDIO_FCT_TABLE t{};
    t.count = QVE_STDIO_FCT_COUNT;
    t.fprintf = hook_fprintf;
    t.fscanf = hook_fscanf;
    t.fgetc = std::fgetc;
    t.ungetc = std::ungetc;
    QVESetStdioFctPtr(&t);
}

// A scratch stream; text() is everything written to it.
struct Scratch {
    FILE* f = std::tmpfile();
    ~Scratch() {
        if (f) std::fclose(f);
    }
    std::string text() const {
        std::fflush(f);
        std::rewind(f);
        std::string s;
        char b[512];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0)
            s.append(b, n);
        return s;
    }
};

// A stream every write to which fails at once (opened for reading).
inline FILE* failing_stream() {
    return std::fopen("/dev/null", "r");
}
} // namespace writertest
