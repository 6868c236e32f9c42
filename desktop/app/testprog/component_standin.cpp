// A component program for the tests of program starts: it records what it
// was started with (arguments, folder, TROVOBJ, TROVDUMP, the current
// object as the window library reads it), may leave run information for
// its component, may wait for a file, and ends with a chosen code.
//
// Set by the test through the environment it inherits:
//   STANDIN_LOG   file the record is appended to (one "key=value" a line,
//                 "--" after each run)
//   STANDIN_RTI   text written to <component>.RTI in the folder ("|" ends a line)
//   STANDIN_WAIT  the program waits (bounded) until this file exists
//   STANDIN_EXIT  the exit code (0 when unset)
// The component is the argument that is a four-letter name.
#include "qvecurob.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char* env_or_dash(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "-";
}

const char* text_or_dash(const char* v) { return v ? v : "-"; }

bool four_letters(const char* a) {
    if (std::strlen(a) != 4) return false;
    for (int i = 0; i < 4; ++i)
        if (!std::isupper(static_cast<unsigned char>(a[i]))) return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string component;
    for (int i = 1; i < argc; ++i)
        if (four_letters(argv[i])) component = argv[i];
    if (const char* log = std::getenv("STANDIN_LOG")) {
        if (FILE* f = std::fopen(log, "a")) {
            for (int i = 0; i < argc; ++i) std::fprintf(f, "argv%d=%s\n", i, argv[i]);
            char cwd[4096] = "";
            if (!::getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
            std::fprintf(f, "cwd=%s\n", cwd);
            std::fprintf(f, "TROVOBJ=%s\n", env_or_dash("TROVOBJ"));
            std::fprintf(f, "TROVDUMP=%s\n", env_or_dash("TROVDUMP"));
            std::fprintf(f, "filer=%s\n", text_or_dash(CurOb_Filername()));
            std::fprintf(f, "basic=%s\n", text_or_dash(CurOb_Basicname()));
            std::fprintf(f, "suffix=%s\n", text_or_dash(CurOb_Suffixname()));
            std::fprintf(f, "program=%s\n", text_or_dash(CurOb_Programname()));
            std::fprintf(f, "application=%ld\n", long(CurOb_Application_Number()));
            std::fprintf(f, "id=%ld\n", long(CurOb_Object_Id()));
            std::fprintf(f, "identification=%s\n", text_or_dash(CurOb_Identification()));
            std::fprintf(f, "--\n");
            std::fclose(f);
        }
    }
    if (const char* wait = std::getenv("STANDIN_WAIT")) {
        for (int i = 0; i < 3000 && ::access(wait, F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (const char* rti = std::getenv("STANDIN_RTI"); rti && !component.empty()) {
        if (FILE* f = std::fopen((component + ".RTI").c_str(), "w")) {
            for (const char* p = rti; *p; ++p) std::fputc(*p == '|' ? '\n' : *p, f);
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
    const char* code = std::getenv("STANDIN_EXIT");
    return code ? std::atoi(code) : 0;
}
