// jobq: the job queues and port services from the command line. The
// arguments are commands, run one after another in one process:
//
//   init DEV TEXT     InitJobDevice (DEV e.g. COM1, LPT1)
//   queue DEV FILE    SetJobQueue
//   check DEV         CheckJobQueue
//   remove DEV MASK   RemoveJob with the action mask (-1: all)
//   steps N           DoNextJob (N)
//   state DEV         GetJobState: result, state, per cent, job file
//   dump              DumpAllJobs
//   lpt PORT FILE     prints the file on the printer port (0 .. 2) in
//                     blocks of 500 bytes with 50 attempts each, as the
//                     text editor prints; gives up after six blocks in a
//                     row of which nothing was taken
//   com PORT BYTE     sets the serial port (0 .. 3) from a line byte
//
// Each command prints one line "<command>: <result>" (dump its texts).
#include "qvejob.h"

#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
    plat_write_message(stderr,
                       CP850("Aufruf: jobq {init GERÄT TEXT | queue GERÄT DATEI | check GERÄT | "
                             "remove GERÄT MASKE | steps N | state GERÄT | dump | "
                             "lpt PORT DATEI | com PORT BYTE}...\n"));
    return 2;
}

bool number(const char* text, long* out) {
    char* end = nullptr;
    *out = std::strtol(text, &end, 0);
    return end != text && !*end;
}

int print_file(int port, const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::printf("lpt: Datei %s fehlt\n", path);
        return 1;
    }
    std::vector<char> data;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    int status = BiosPrinterOpen(port);
    std::printf("open: %d\n", status);
    if (status != 144) return 1;
    size_t at = 0;
    int idle = 0;
    while (at < data.size()) {
        int block = int(std::min<size_t>(500, data.size() - at));
        int16_t written = 0;
        status = BiosPrinterWrite(port, data.data() + at, block, 50, &written);
        at += size_t(written);
        idle = written > 0 ? 0 : idle + 1;
        if (idle > 5) break;
    }
    std::printf("lpt: %d %zu/%zu\n", status, at, data.size());
    std::printf("close: %d\n", BiosPrinterClose(port));
    return at == data.size() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (int i = 1; i < argc; ++i) {
        std::string cmd = argv[i];
        auto arg = [&](int k) -> const char* { return i + k < argc ? argv[i + k] : nullptr; };
        long n = 0;
        if (cmd == "init" && arg(2)) {
            std::printf("init: %d\n", InitJobDevice(arg(1), arg(2), 0));
            i += 2;
        } else if (cmd == "queue" && arg(2)) {
            std::printf("queue: %d\n", SetJobQueue(arg(1), arg(2)));
            i += 2;
        } else if (cmd == "check" && arg(1)) {
            std::printf("check: %d\n", CheckJobQueue(arg(1)));
            i += 1;
        } else if (cmd == "remove" && arg(2) && number(arg(2), &n)) {
            std::printf("remove: %d\n", RemoveJob(arg(1), int(n)));
            i += 2;
        } else if (cmd == "steps" && arg(1) && number(arg(1), &n)) {
            std::printf("steps: %d\n", DoNextJob(int(n)));
            i += 1;
        } else if (cmd == "state" && arg(1)) {
            char name[260];
            int16_t state = 0, percent = 0;
            int r = GetJobState(arg(1), name, sizeof name, &state, &percent);
            std::printf("state: %d %#x %d %s\n", r, unsigned(uint16_t(state)), percent, name);
            i += 1;
        } else if (cmd == "dump") {
            DumpAllJobs(stdout);
        } else if (cmd == "lpt" && arg(2) && number(arg(1), &n)) {
            print_file(int(n), arg(2));
            i += 2;
        } else if (cmd == "com" && arg(2) && number(arg(1), &n)) {
            long line = 0;
            if (!number(arg(2), &line)) return usage();
            std::printf("com: %#x\n", unsigned(_bios_serialcom(0, int(n), int(line))));
            i += 2;
        } else {
            return usage();
        }
        std::fflush(stdout);
    }
    return 0;
}
