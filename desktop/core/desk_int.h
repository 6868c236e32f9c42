// Helpers the modules of deskcore share.
#pragma once
#include <cstddef>
#include <cstring>

// Copies a text into a fixed field, cut to the field (size includes the
// terminating zero).
inline void Copy_Cut(char* field, size_t size, const char* text) {
    size_t n = strnlen(text, size - 1);
    std::memcpy(field, text, n);
    field[n] = 0;
}
