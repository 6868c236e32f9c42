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

#include <cstdint>
#include <string>

// Scanning the desk's text files as the scanf conversions they were written
// for take them, over a text in memory (position i advanced on success).
bool Desk_Is_Space(char c);
// 0..15 for a hexadecimal digit, else -1.
int Desk_Hex_Value(char c);
// "%d": white space, sign, digits.
bool Desk_Scan_Decimal(const char* s, size_t n, size_t& i, long& out);
// "%hx": white space, sign, an optional 0x; more digits than four give the
// low 16 bits.
bool Desk_Scan_Hex_Word(const char* s, size_t n, size_t& i, uint16_t& out);
