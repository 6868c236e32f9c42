/*
 * Formats text into a local buffer first, so an overlong text writes nothing, then sends it as a
 * %s argument through QVE_STDIO_FCT.
 */
#include "put.h"

#include "qvestdio.h"

#include <cstdarg>
#include <cstring>

int Kvl_Put(FILE* file, const char* format, ...) {
    if (!file || !format) return -1;
    char line[4000];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0 || n >= int(sizeof line)) return -1;
    if (n == 0) return 0;
    return QVE_STDIO_FCT->fprintf(file, "%s", line) == n ? 0 : -1;
}
