// The client I/O hook table and the allocation wrappers.
#include "qvestdio.h"

#include <cstdlib>
#include <cstring>

namespace {

// Failure defaults: a program that registered nothing gets no stream,
// reads nothing and cannot write, without any stream being touched.
FILE* no_fopen(const char*, const char*) { return nullptr; }
int no_fclose(FILE*) { return 1; }
size_t no_fread(void*, size_t, size_t, FILE*) { return 0; }
size_t no_fwrite(const void*, size_t, size_t, FILE*) { return 0; }
int no_ferror(FILE*) { return 1; }
int no_fscanf(FILE*, const char*, ...) { return 0; }
int no_fprintf(FILE*, const char*, ...) { return 0; }
int no_fseek(FILE*, long, int) { return 1; }
long no_ftell(FILE*) { return -1; }
int no_fsetpos(FILE*, const fpos_t*) { return 1; }
int no_fgetpos(FILE*, fpos_t*) { return 1; }
char* no_fgets(char*, int, FILE*) { return nullptr; }
int no_fgetc(FILE*) { return -1; }
int no_fputs(const char*, FILE*) { return -1; }
int no_fputc(int, FILE*) { return -1; }
int no_ungetc(int, FILE*) { return -1; }

// The string slots need no client stream, so they start out working.
int own_sscanf(const char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = std::vsscanf(text, format, args);
    va_end(args);
    return r;
}
int own_sprintf(char* buf, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = std::vsprintf(buf, format, args);
    va_end(args);
    return r;
}
int own_vsprintf(char* buf, const char* format, va_list args) { return std::vsprintf(buf, format, args); }

const QVE_STDIO_FCT_TABLE defaults = {
    QVE_STDIO_FCT_COUNT, no_fopen, no_fclose, no_fread, no_fwrite, no_ferror, no_fscanf,
    no_fprintf, no_fseek, no_ftell, no_fsetpos, no_fgetpos, no_fgets, no_fgetc, no_fputs,
    no_fputc, no_ungetc, own_sscanf, own_sprintf, own_vsprintf,
};

QVE_STDIO_FCT_TABLE table = defaults;

// Slot i (1..19) lies at a fixed distance from slot 1: all slots are
// function pointers of one size, packed after the count.
constexpr size_t slot_offset(int i)
{
    return offsetof(QVE_STDIO_FCT_TABLE, fopen) + static_cast<size_t>(i - 1) * sizeof(void (*)());
}
static_assert(slot_offset(QVE_STDIO_FCT_COUNT) == offsetof(QVE_STDIO_FCT_TABLE, vsprintf));
static_assert(sizeof(QVE_STDIO_FCT_TABLE) == slot_offset(QVE_STDIO_FCT_COUNT + 1));

} // namespace

QVE_STDIO_FCT_TABLE* const QVE_STDIO_FCT = &table;

void QVESetStdioFctPtr(const QVE_STDIO_FCT_TABLE* client)
{
    const int count = client ? client->count : 0;
    const unsigned char* from = reinterpret_cast<const unsigned char*>(client);
    const unsigned char* fallback = reinterpret_cast<const unsigned char*>(&defaults);
    unsigned char* to = reinterpret_cast<unsigned char*>(&table);
    for (int i = 1; i <= QVE_STDIO_FCT_COUNT; ++i) {
        void (*fn)() = nullptr;
        // Only the counted pointers of the client's table exist: nothing
        // beyond them is read.
        if (client && count >= i) std::memcpy(&fn, from + slot_offset(i), sizeof fn);
        if (!fn) std::memcpy(&fn, fallback + slot_offset(i), sizeof fn);
        std::memcpy(to + slot_offset(i), &fn, sizeof fn);
    }
    table.count = QVE_STDIO_FCT_COUNT;
}

void* QVEMemMalloc(const char*, int, const char*, size_t size) { return std::malloc(size); }

void* QVEMemCalloc(const char*, int, const char*, size_t count, size_t size) { return std::calloc(count, size); }

void* QVEMemRealloc(const char*, int, const char*, void* block, size_t size) { return std::realloc(block, size); }

void QVEMemFree(const char*, int, const char*, void* block) { std::free(block); }

char* QVEMemStrdup(const char*, int, const char*, const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}
