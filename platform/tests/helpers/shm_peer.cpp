// Second process for the shared memory tests:
//   read NAME SIZE        opens the block, prints its text (up to the first NUL)
//   write NAME SIZE TEXT  opens the block and writes TEXT under the lock
//   count NAME SIZE N     N times under the lock: reads the counter at
//                         offset 0, yields, writes it back plus one
//   own NAME SIZE TEXT    creates the block, writes TEXT, prints "ready",
//                         keeps it until asked to stop through the stop pipe
//   leave NAME SIZE TEXT  creates the block, writes TEXT and ends without
//                         closing it
// Prints "rc <n>" and ends with 1 when the open or create fails.
#include "plat/process.h"
#include "plat/shm.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    std::string mode = argv[1];
    const char* name = argv[2];
    size_t size = size_t(std::strtoull(argv[3], nullptr, 10));
    PLAT_SHM shm;
    int rc = mode == "own" || mode == "leave" ? plat_shm_create(name, size, &shm)
                                              : plat_shm_open(name, size, &shm);
    if (rc != 0) {
        std::printf("rc %d\n", rc);
        return 1;
    }
    char* mem = static_cast<char*>(shm.addr);
    if (mode == "read") {
        std::printf("%.*s\n", int(strnlen(mem, size)), mem);
    } else if (mode == "write" && argc > 4) {
        plat_shm_lock(&shm);
        std::snprintf(mem, size, "%s", argv[4]);
        plat_shm_unlock(&shm);
    } else if (mode == "count" && argc > 4) {
        long n = std::atol(argv[4]);
        for (long i = 0; i < n; ++i) {
            plat_shm_lock(&shm);
            uint64_t v;
            std::memcpy(&v, mem, sizeof v);
            sched_yield();
            ++v;
            std::memcpy(mem, &v, sizeof v);
            plat_shm_unlock(&shm);
        }
    } else if (mode == "leave" && argc > 4) {
        std::snprintf(mem, size, "%s", argv[4]);
        return 0;
    } else if (mode == "own" && argc > 4) {
        std::snprintf(mem, size, "%s", argv[4]);
        std::printf("ready\n");
        std::fflush(stdout);
        int fd = plat_stop_fd_take();
        if (fd >= 0) plat_stop_fd_wait(fd, 60000);
    } else {
        plat_shm_close(&shm);
        return 2;
    }
    plat_shm_close(&shm);
    return 0;
}
