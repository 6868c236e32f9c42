// The program identity of the print job and its save and restore around a
// device run.
#include "kvl/identity.h"
#include "kvl/graphic.h"

#include <cstring>

// One static slot keeps the identity and the program folder together, so a second save before a
// restore overwrites the first.
KVL_IDENTITY KVL_JOB_IDENTITY;

namespace {
struct Saved {
    bool held = false;
    KVL_IDENTITY identity;
    char program_folder[KVL_PATH_MAX + 1];
};
Saved g_saved;
} // namespace

void Set_Identity_Text(char* field, int size, const char* text) {
    if (!field || size <= 0) return;
    if (!text) text = "";
    // Leaves room for the terminator: with size 4, "ABCDE" is stored as "ABC".
    size_t n = strnlen(text, size_t(size - 1));
    std::memcpy(field, text, n);
    field[n] = 0;
}

void Save_Header_Texts() {
    g_saved.identity = KVL_JOB_IDENTITY;
    std::memcpy(g_saved.program_folder, KVL_PROGRAM_FOLDER, sizeof g_saved.program_folder);
    g_saved.held = true;
}

int Restore_Header_Texts() {
    if (!g_saved.held) return 0;
    KVL_JOB_IDENTITY = g_saved.identity;
    std::memcpy(KVL_PROGRAM_FOLDER, g_saved.program_folder, sizeof g_saved.program_folder);
    // A save can be restored once; another call then returns 0 and changes nothing.
    g_saved.held = false;
    return 1;
}
