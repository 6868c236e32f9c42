// The writers' test bench: the C library's stream calls as the stdio hook
// table, and a scratch stream whose bytes a test reads back.
#pragma once
#include "satzutil/toolrt.h"

#include <cstdio>
#include <string>

namespace writertest {
// The program's start-up hands the C library's stream calls to the hook
// table, as every program linking the writers does.
inline void register_stdio() { Init_Tool_Runtime(); }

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
