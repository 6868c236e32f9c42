// Stands in for the print manager in the hand-off's tests: installed as
// "Druckhof" in a test's EXEC folder. Told by variables what to do:
//   STANDIN_RECORD=FILE  writes its argument count and arguments (one a
//                        line) to FILE and the job's bytes to FILE.job
//   STANDIN_SPOOL=1      creates the spool file the job names
//   STANDIN_IFO=FILE     for a device-information job, copies FILE to the
//                        answer file the job names
//   STANDIN_WAIT=MS      sleeps that long before it ends
//   STANDIN_READY=FILE   creates FILE once the job is read (before waiting)
//   STANDIN_SPOOL_SIZE=N the spool file holds N bytes (0, 1, .. 250, 0, ..)
//   STANDIN_FRAME=1      keeps a frame "QVE - Veriduvavara" open until it is
//                        asked to close, and deletes the job only then, as a
//                        print manager at work does; STANDIN_FRAME=stay
//                        never closes it
// Without an argument it reads TEMP's #PRINT.JOB, as the print manager
// does. Like the print manager it deletes the job as soon as it has read it.
#include "plat/display.h"
#include "plat/events.h"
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

// Holds a print manager's frame until it is asked to close (never with
// "stay"); false when no frame could be made.
bool hold_frame(bool stay, const char* ready) {
    PLAT_WINDOW_OPTS o;
    o.width = 200;
    o.height = 100;
    o.title = "QVE - Veriduvavara";
    PLAT_FRAME_OPTS fo;
    fo.wclass = "QVE-Frame";
    PLAT_WINDOW* w = plat_frame_create(&o, &fo);
    if (!w) return false;
    if (ready) std::ofstream(ready) << "ready\n";
    for (;;) {
        PLAT_EVENT ev;
        int r = plat_events_next(w, &ev, 1000);
        if (r < 0) break;
        if (r == 1 && !stay && (ev.type == PLAT_EV_CLOSE || ev.type == PLAT_EV_QUIT)) break;
    }
    plat_window_destroy(w);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string job_path;
    if (argc > 1) job_path = argv[1];
    else if (const char* temp = var("TEMP")) job_path = std::string(temp) + "\\#PRINT.JOB";
    std::string job = job_path.empty() ? std::string() : slurp(plat_native(job_path));
    const char* frame = var("STANDIN_FRAME");
    if (!job_path.empty() && !frame) ::unlink(plat_native(job_path).c_str());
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
                std::ofstream out(plat_native(lines[i + 1]), std::ios::binary);
                if (const char* size = var("STANDIN_SPOOL_SIZE"))
                    for (long k = 0, n = std::atol(size); k < n; ++k) out.put(char(k % 251));
                else
                    out << "spool\n";
                break;
            }
    }
    if (frame) {
        hold_frame(std::string(frame) == "stay", var("STANDIN_READY"));
        // A print manager deletes its job when it ends: whatever lies there
        // under that name by now.
        if (!job_path.empty()) ::unlink(plat_native(job_path).c_str());
        return 0;
    }
    if (const char* ready = var("STANDIN_READY")) std::ofstream(ready) << "ready\n";
    if (const char* wait = var("STANDIN_WAIT")) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(wait)));
    return 0;
}
