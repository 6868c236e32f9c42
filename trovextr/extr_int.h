// Reading helpers and list helpers shared by the record modules.
#pragma once
#include "nachweis.h"

#include <string>

namespace extr {

// " %d": 1 when a number was converted.
bool scan_int(FILE* stream, int32_t* value);
// " %lf".
bool scan_double(FILE* stream, double* value);
// The rest of the current line (up to and including its line feed), at
// most `keep` characters kept; longer lines are read whole and cut. False
// when the stream was at its end before any character.
bool rest_of_line(FILE* stream, std::string& text, size_t keep = 99);
// Up to n decimal integers from a text; how many were converted.
int ints_of(const std::string& text, int32_t* values, int n);
// Appends with a doubling capacity; 1 when stored.
int append(PtrArray* list, void* item);
// Everything read and dropped up to the next line feed.
void skip_line(FILE* stream);

template <class T> T* alloc(const char* module, int line, const char* function)
{
    auto* p = static_cast<T*>(Alloc_With_Source(module, line, function, sizeof(T)));
    if (p) *p = T{};
    return p;
}

} // namespace extr
