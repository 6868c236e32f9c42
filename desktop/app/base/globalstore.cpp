// The shared block lives in the platform's per-user shared memory (mode
// 0600, the user's id in its name), so only the user's own programs reach
// the desktop's mailbox and numbers.
#include "globalstore.h"

#include "deskstate.h"

#include "plat/path.h"
#include "plat/shm.h"
#include "qveenv.h"
#include "qvesheet.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The mapping and its flag change together: the block counts as present only while g_created is
// set, and Desk_Global_Storage() answers null otherwise.
PLAT_SHM g_block;
bool g_created = false;

// Copies bytes instead of casting the pointer, so an offset needs no alignment.
void put_word(unsigned char* b, int at, int32_t v) { std::memcpy(b + at, &v, 4); }
int32_t word(const unsigned char* b, int at) {
    int32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}

// An unset or empty DRAM falls back to DESK.dram. The result keeps its backslash, so both callers
// pass it through plat_native() before opening.
std::string numstore_path() {
    const char* dram = QVEGetEnv("DRAM");
    std::string d = dram && *dram ? dram : DESK.dram;
    return d + "\\NUMSTORE";
}

} // namespace

unsigned char* Desk_Global_Storage() { return g_created ? static_cast<unsigned char*>(g_block.addr) : nullptr; }

void Create_Global_Data_Storage() {
    if (g_created) return;
    if (plat_shm_create(Global_Data_Storage_Name(), GDS_SIZE, &g_block) != 0 || !g_block.addr) {
        std::printf("Can't create Global-Data-MapFile\n");
        std::fflush(stdout);
        g_block = PLAT_SHM{};
        return;
    }
    g_created = true;
    unsigned char* b = static_cast<unsigned char*>(g_block.addr);
    // Held until the numbers and their count are in, so a program that takes the same lock can't
    // meet a half-filled store.
    plat_shm_lock(&g_block);
    for (int at : {GDS_CALCULATOR_WINDOW, GDS_LINK_ACTIVE, GDS_MESSAGE_CODE, GDS_OWNER_FRAME, GDS_NUMBER_COUNT,
                   GDS_MAILBOX_REQUEST, GDS_MAILBOX_COMMAND, GDS_MAILBOX_ANSWER, GDS_MAILBOX_VALUE})
        put_word(b, at, 0);
    std::memset(b + GDS_VALUE, 0, 8);
    std::memset(b + GDS_RESERVED, 0, GDS_NUMBERS - GDS_RESERVED);
    // Runs from 1184 up to 1340, so the text part of area 1 and all of area 2 at 1260 are cleared
    // in one go.
    std::memset(b + GDS_MAILBOX_TEXT1, 0, GDS_MAILBOX_PATH1 - GDS_MAILBOX_TEXT1);
    // A zero first byte is enough to make each of the five paths an empty string; the last one
    // starts at 1340 + 4 * 256 = 2364.
    for (int i = 0; i < 5; ++i) b[GDS_MAILBOX_PATH1 + i * GDS_MAILBOX_PATH_SIZE] = 0;
    int count = 0;
    if (FILE* f = std::fopen(plat_native(numstore_path()).c_str(), "r")) {
        char line[262];
        while (count < NUMBER_STORAGE_SLOTS && std::fgets(line, sizeof line, f)) {
            line[std::strcspn(line, "\r\n")] = 0;
            const size_t n = std::strlen(line);
            // "%14.5f" gives at least 14 characters, so a shorter line can't be a stored number
            // and ends the loading.
            if (n < 14) break;
            char* slot = reinterpret_cast<char*>(b + GDS_NUMBERS + count * NUMBER_STORAGE_SLOT);
            std::memset(slot, 0, NUMBER_STORAGE_SLOT);
            // At most 21 characters are copied into the zeroed slot, which leaves its last byte as
            // the terminator.
            std::memcpy(slot, line, n > 21 ? 21 : n);
            ++count;
        }
        std::fclose(f);
    }
    // The store holds at least one number after creation, also when NUMSTORE is absent or its
    // first line is too short.
    if (count == 0) {
        char* slot = reinterpret_cast<char*>(b + GDS_NUMBERS);
        std::snprintf(slot, NUMBER_STORAGE_SLOT, "%14.5f", 0.0);
        count = 1;
    }
    put_word(b, GDS_NUMBER_COUNT, count);
    plat_shm_unlock(&g_block);
    Flush_Global_Data_Storage();
}

void Save_Number_Store() {
    if (!g_created) return;
    FILE* f = std::fopen(plat_native(numstore_path()).c_str(), "w");
    if (!f) return;
    const unsigned char* b = static_cast<const unsigned char*>(g_block.addr);
    plat_shm_lock(&g_block);
    int count = word(b, GDS_NUMBER_COUNT);
    // Other programs can write the count too, so it is clamped before it drives the loop over the
    // slots.
    if (count < 0) count = 0;
    if (count > NUMBER_STORAGE_SLOTS) count = NUMBER_STORAGE_SLOTS;
    for (int i = 0; i < count; ++i) {
        char text[NUMBER_STORAGE_SLOT];
        std::memcpy(text, b + GDS_NUMBERS + i * NUMBER_STORAGE_SLOT, NUMBER_STORAGE_SLOT);
        // Ends the copy even if the slot in the block was filled to its last byte.
        text[NUMBER_STORAGE_SLOT - 1] = 0;
        std::fprintf(f, "%s\n", text);
    }
    plat_shm_unlock(&g_block);
    std::fclose(f);
}

// Resetting both the handle and the flag lets Create_Global_Data_Storage() run again afterwards.
void Release_Global_Data_Storage() {
    if (!g_created) return;
    plat_shm_close(&g_block);
    g_block = PLAT_SHM{};
    g_created = false;
}
