// Formatted lines through the client's stdio table, so that the file
// belongs to the calling program's run time.
#pragma once
#include <cstdio>

// 0 when the whole text went out, -1 for a null file, a text longer than
// the line buffer (4000 bytes) or a failed write.
int Kvl_Put(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
