// Shared helpers of the x/y plot tests: the client's hook table over the C
// run time, streams over text in memory, and the fixture beam.
#pragma once
#include "qvestdio.h"
#include "xyplot.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

inline const std::string kXYFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures";

inline int xy_fscanf(FILE* f, const char* format, ...) {
    va_list a;
    va_start(a, format);
    const int r = std::vfscanf(f, format, a);
    va_end(a);
    return r;
}
inline int xy_fprintf(FILE* f, const char* format, ...) {
    va_list a;
    va_start(a, format);
    const int r = std::vfprintf(f, format, a);
    va_end(a);
    return r;
}

inline void register_xy_client() {
    QVE_STDIO_FCT_TABLE t{};
    t.count = QVE_STDIO_FCT_COUNT;
    t.fscanf = xy_fscanf;
    t.fprintf = xy_fprintf;
    t.fgets = std::fgets;
    t.fgetc = std::fgetc;
    t.ungetc = std::ungetc;
    t.ferror = std::ferror;
    QVESetStdioFctPtr(&t);
}

// A stream reading text in memory.
struct TextIn {
    std::string text;
    FILE* f;
    explicit TextIn(std::string t) : text(std::move(t)) {
        f = fmemopen(text.data(), text.size(), "r");
    }
    ~TextIn() {
        if (f) std::fclose(f);
    }
};

// A stream writing into memory; text() closes it and returns what was written.
struct TextOut {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f;
    TextOut() { f = open_memstream(&buf, &size); }
    std::string text() {
        if (f) std::fclose(f), f = nullptr;
        return buf ? std::string(buf, size) : std::string();
    }
    ~TextOut() {
        if (f) std::fclose(f);
        std::free(buf);
    }
};

inline std::string read_fixture(const std::string& name) {
    std::ifstream in(kXYFixtures + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string print_of(const XYPLOT* p) {
    TextOut out;
    EXPECT_EQ(printXYPlot(out.f, p), 1);
    return out.text();
}

struct PlotDeleter {
    void operator()(XYPLOT* p) const { deleteXYPlot(p); }
};
using PlotPtr = std::unique_ptr<XYPLOT, PlotDeleter>;

inline PlotPtr read_plot(const std::string& text) {
    TextIn in(text);
    return PlotPtr(readXYPlotFromFILE(in.f));
}
