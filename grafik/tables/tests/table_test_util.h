// Shared by the table tests: the client hook table over the C library, a
// stream over text in memory and one into memory.
#pragma once
#include "qvestdio.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tabletest {

inline int hook_fscanf(FILE* f, const char* format, ...) {
    va_list a;
    va_start(a, format);
    int r = std::vfscanf(f, format, a);
    va_end(a);
    return r;
}
inline int hook_fprintf(FILE* f, const char* format, ...) {
    va_list a;
    va_start(a, format);
    int r = std::vfprintf(f, format, a);
    va_end(a);
    return r;
}
inline int hook_sscanf(const char* t, const char* format, ...) {
    va_list a;
    va_start(a, format);
    int r = std::vsscanf(t, format, a);
    va_end(a);
    return r;
}

// The hook table a client program registers: the C library's stream calls.
inline void register_stdio() {
    QVE_STDIO_FCT_TABLE t{};
    t.count = QVE_STDIO_FCT_COUNT;
    t.fscanf = hook_fscanf;
    t.fprintf = hook_fprintf;
    t.fseek = std::fseek;
    t.ftell = std::ftell;
    t.fgets = std::fgets;
    t.fgetc = std::fgetc;
    t.ungetc = std::ungetc;
    t.sscanf = hook_sscanf;
    QVESetStdioFctPtr(&t);
}

// A stream over text in memory: nothing on disk.
struct MemIn {
    std::string text;
    FILE* f;
    explicit MemIn(std::string t) : text(std::move(t)) {
        f = fmemopen(text.data(), text.size(), "r");
    }
    ~MemIn() {
        if (f) std::fclose(f);
    }
    // What is left to read.
    std::string rest() {
        std::string r;
        int c;
        while ((c = std::fgetc(f)) != EOF) r.push_back(char(c));
        return r;
    }
};

// A stream into memory; text() gives what was written.
struct MemOut {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    ~MemOut() {
        if (f) std::fclose(f);
        std::free(buf);
    }
    std::string text() {
        std::fflush(f);
        return std::string(buf, size);
    }
};

} // namespace tabletest
