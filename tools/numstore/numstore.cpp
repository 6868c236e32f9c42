// numstore: the desk's shared number store from the command line.
//
//   numstore host      creates the block as the desktop does and holds it
//                      until standard input ends
//   numstore put X     stores the number X as a number field does
//   numstore list      the stored numbers as the store's sheet lists them
//   numstore dump      the count word and the fifty slots as they lie in
//                      the block, unchecked
//
// Errors are German lines on standard error and a non-zero exit code.
#include "qvesheet.h"

#include <plat/shm.h>
#include <plat/text.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int fail(const std::string& text, int code) {
    plat_write_message(stderr, "numstore: " + text + "\n");
    return code;
}

int usage() {
    return fail(CP850("Aufruf: numstore host | put ZAHL | list | dump"), 2);
}

int host() {
    PLAT_SHM block;
    int r = plat_shm_create(Global_Data_Storage_Name(), GLOBAL_DATA_STORAGE_SIZE, &block);
    if (r != 0)
        return fail(std::string(CP850("Zahlenablage kann nicht angelegt werden: ")) +
                        std::strerror(-r),
                    1);
    plat_write_data(stdout, CP850("Zahlenablage bereit\n"));
    std::fflush(stdout);
    char buf[256];
    while (read(0, buf, sizeof buf) > 0) {
    }
    plat_shm_close(&block);
    return 0;
}

int put(const char* text) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    while (end && *end == ' ') ++end;
    if (end == text || !end || *end || !std::isfinite(v))
        return fail(std::string("keine Zahl: ") + text, 2);
    if (Fill_Number_Storage(v) == 0) return fail("keine Zahlenablage", 1);
    return 0;
}

int list() {
    if (!Map_Global_Data_Storage()) return fail("keine Zahlenablage", 1);
    char texts[NUMBER_STORAGE_SLOTS][NUMBER_STORAGE_SLOT];
    int n = Read_Number_Storage(texts, NUMBER_STORAGE_SLOTS);
    std::string out;
    for (int i = 0; i < n; ++i) out += std::string(texts[i]) + "\n";
    plat_write_data(stdout, out);
    return 0;
}

int dump() {
    PLAT_SHM block;
    if (plat_shm_open(Global_Data_Storage_Name(), GLOBAL_DATA_STORAGE_SIZE, &block) != 0)
        return fail("keine Zahlenablage", 1);
    plat_shm_lock(&block);
    const unsigned char* b = static_cast<const unsigned char*>(block.addr);
    int32_t count = 0;
    std::memcpy(&count, b + NUMBER_STORAGE_COUNT_AT, 4);
    std::string out;
    plat_appendf(out, "Anzahl %d\n", int(count));
    for (int i = 0; i < NUMBER_STORAGE_SLOTS; ++i) {
        const unsigned char* s = b + NUMBER_STORAGE_SLOTS_AT + i * NUMBER_STORAGE_SLOT;
        plat_appendf(out, "%2d ", i);
        for (int k = 0; k < NUMBER_STORAGE_SLOT; ++k) plat_appendf(out, "%02x", s[k]);
        out += "\n";
    }
    plat_shm_unlock(&block);
    plat_shm_close(&block);
    plat_write_data(stdout, out);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    if (cmd == "host" && argc == 2) return host();
    if (cmd == "put" && argc == 3) return put(argv[2]);
    if (cmd == "list" && argc == 2) return list();
    if (cmd == "dump" && argc == 2) return dump();
    return usage();
}
