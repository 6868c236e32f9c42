// Stands in for the print manager in the hand-off's tests: installed as
// "Druckhof" in a test's EXEC folder. Told by variables what to do:
//   STANDIN_RECORD=FILE  writes its argument count and arguments (one a
//                        line) to FILE and the job's bytes to FILE.job
//   STANDIN_SPOOL=1      creates the spool file the job names
//   STANDIN_IFO=FILE     for a device-information job, copies FILE to the
//                        answer file the job names
//   STANDIN_WAIT=MS      sleeps that long before it ends
//   STANDIN_READY=FILE   creates FILE once the job is read (before waiting)
// Like the print manager it deletes the job as soon as it has read it.
#include "plat/path.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* var(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    std::string job = argc > 1 ? slurp(plat_native(argv[1])) : std::string();
    if (argc > 1) ::unlink(plat_native(argv[1]).c_str());
    if (const char* rec = var("STANDIN_RECORD")) {
        std::ofstream out(rec, std::ios::binary);
        out << argc << "\n";
        for (int i = 0; i < argc; ++i) out << argv[i] << "\n";
        std::ofstream(std::string(rec) + ".job", std::ios::binary) << job;
    }
    std::vector<std::string> lines;
    std::istringstream in(job);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.size() > 4 && lines[2].rfind("-3 ", 0) == 0) {
        if (const char* ifo = var("STANDIN_IFO")) std::ofstream(plat_native(lines[3]), std::ios::binary) << slurp(ifo);
    } else if (var("STANDIN_SPOOL")) {
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == "WINSPOOL 0 0 0 0 0") {
                std::ofstream(plat_native(lines[i + 1])) << "spool\n";
                break;
            }
    }
    if (const char* ready = var("STANDIN_READY")) std::ofstream(ready) << "ready\n";
    if (const char* wait = var("STANDIN_WAIT")) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(wait)));
    return 0;
}
