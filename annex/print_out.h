// Formatted output of the chapters' print writers: the texts are print
// literals (""_kvl) or fixed tables, the results are not looked at (the
// print checks the stream once it is closed).
#pragma once
#include <cstdarg>
#include <cstdio>

void Print_Out(FILE* stream, const char* format, ...);
inline void Print_Text(FILE* stream, const char* text) {
    std::fputs(text, stream);
}
