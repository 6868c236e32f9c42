// The client I/O hook table and the allocation wrappers of the window
// library's file modules.
//
// Streams a client program hands to the library belong to the client's run
// time. Every stream operation the print-list library performs on them goes
// through QVE_STDIO_FCT, which the client fills once at start-up with
// QVESetStdioFctPtr. Until then the stream slots fail without touching any
// stream; the three string slots work from the start.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#define QVE_STDIO_FCT_COUNT 19

typedef FILE* (*QVE_FOPEN_FCT)(const char* name, const char* mode);
typedef int (*QVE_FCLOSE_FCT)(FILE* stream);
typedef size_t (*QVE_FREAD_FCT)(void* buf, size_t size, size_t count, FILE* stream);
typedef size_t (*QVE_FWRITE_FCT)(const void* buf, size_t size, size_t count, FILE* stream);
typedef int (*QVE_FERROR_FCT)(FILE* stream);
typedef int (*QVE_FSCANF_FCT)(FILE* stream, const char* format, ...);
typedef int (*QVE_FPRINTF_FCT)(FILE* stream, const char* format, ...);
typedef int (*QVE_FSEEK_FCT)(FILE* stream, long offset, int whence);
typedef long (*QVE_FTELL_FCT)(FILE* stream);
typedef int (*QVE_FSETPOS_FCT)(FILE* stream, const fpos_t* pos);
typedef int (*QVE_FGETPOS_FCT)(FILE* stream, fpos_t* pos);
typedef char* (*QVE_FGETS_FCT)(char* buf, int size, FILE* stream);
typedef int (*QVE_FGETC_FCT)(FILE* stream);
typedef int (*QVE_FPUTS_FCT)(const char* text, FILE* stream);
typedef int (*QVE_FPUTC_FCT)(int c, FILE* stream);
typedef int (*QVE_UNGETC_FCT)(int c, FILE* stream);
typedef int (*QVE_SSCANF_FCT)(const char* text, const char* format, ...);
typedef int (*QVE_SPRINTF_FCT)(char* buf, const char* format, ...);
typedef int (*QVE_VSPRINTF_FCT)(char* buf, const char* format, va_list args);

// The library's table, and the layout of a client's table: a count, then as
// many pointers in this order as the count says (a client table may end
// after its last counted pointer).
struct QVE_STDIO_FCT_TABLE {
    int32_t count;
    QVE_FOPEN_FCT fopen;     // 1
    QVE_FCLOSE_FCT fclose;   // 2
    QVE_FREAD_FCT fread;     // 3
    QVE_FWRITE_FCT fwrite;   // 4
    QVE_FERROR_FCT ferror;   // 5
    QVE_FSCANF_FCT fscanf;   // 6
    QVE_FPRINTF_FCT fprintf; // 7
    QVE_FSEEK_FCT fseek;     // 8
    QVE_FTELL_FCT ftell;     // 9
    QVE_FSETPOS_FCT fsetpos; // 10
    QVE_FGETPOS_FCT fgetpos; // 11
    QVE_FGETS_FCT fgets;     // 12
    QVE_FGETC_FCT fgetc;     // 13
    QVE_FPUTS_FCT fputs;     // 14
    QVE_FPUTC_FCT fputc;     // 15
    QVE_UNGETC_FCT ungetc;   // 16
    QVE_SSCANF_FCT sscanf;   // 17
    QVE_SPRINTF_FCT sprintf; // 18
    QVE_VSPRINTF_FCT vsprintf; // 19
};

// Address of the library's table; never changes. Its count stays 19.
extern QVE_STDIO_FCT_TABLE* const QVE_STDIO_FCT;

// Rewrites all 19 slots: slot i takes the client's pointer when the table
// is not null, its count is at least i and the pointer is not null;
// otherwise the library's default. Null restores every default.
void QVESetStdioFctPtr(const QVE_STDIO_FCT_TABLE* client);

// Allocation of the library's file modules. Source file, line and label are
// the caller's bookkeeping and ignored; the results are exactly those of
// malloc, calloc, realloc, free and strdup.
void* QVEMemMalloc(const char* file, int line, const char* label, size_t size);
void* QVEMemCalloc(const char* file, int line, const char* label, size_t count, size_t size);
void* QVEMemRealloc(const char* file, int line, const char* label, void* block, size_t size);
void QVEMemFree(const char* file, int line, const char* label, void* block);
char* QVEMemStrdup(const char* file, int line, const char* label, const char* text);
