// The client's stream hooks of the tree-view tests (the library reads
// streams only through a program's hook table) and a stream over text in
// memory.
#pragma once
#include "qvestdio.h"

#include <cstdarg>
#include <cstdio>
#include <string>

inline int tv_test_fscanf(FILE* f, const char* format, ...) {
    va_list a;
    va_start(a, format);
    int r = std::vfscanf(f, format, a);
    va_end(a);
    return r;
}

inline void tv_register_stdio() {
    QVE_STDIO_FCT_TABLE t{};
    t.count = QVE_STDIO_FCT_COUNT;
    t.fscanf = tv_test_fscanf;
    t.fgets = std::fgets;
    t.fgetc = std::fgetc;
    QVESetStdioFctPtr(&t);
}

struct MemStream {
    std::string text;
    FILE* f;
    explicit MemStream(std::string t) : text(std::move(t)) {
        f = fmemopen(text.data(), text.size(), "r");
    }
    ~MemStream() {
        if (f) std::fclose(f);
    }
};
