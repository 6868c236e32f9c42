// Variable-length record files ("vlen files"): numbered records of any
// length, each with a small fixed-length record key, in one binary file.
// The data half of every key file and every part library.
//
// A handle is a small non-negative number. Failures set a process-wide
// error code and German message and print "vlenio: <operation>: <message>"
// on standard output; results are -1 on failure. Names are system paths
// (either separator, drive letters, case ignored when the exact name is
// missing); they are made absolute without having to exist.
//
// A file with changes not yet flushed is marked "in work" on disk and every
// later vioOpen refuses it (code 4) until vioRepairFile has rebuilt it. Files
// still open are flushed at normal process end.
#pragma once
#include <cstdint>
#include <cstdio>

#define VIO_HEADER_SIZE 48

enum VIO_ERROR {
    VIO_ERR_ALL_BUSY = 0,  // "Alle Files in Arbeit."
    VIO_ERR_HANDLE = 1,    // "Falscher File-Deskriptor."
    VIO_ERR_RECORD = 2,    // "Falsche Record-Nummer."
    VIO_ERR_NAME = 3,      // "Falscher File-Name."
    VIO_ERR_DAMAGED = 4,   // "File-System fehlerhaft ???"
    VIO_ERR_EXISTS = 5,    // "File-System existiert bereits."
    VIO_ERR_CREATE = 6,    // "File-System kann nicht erzeugt werden."
    VIO_ERR_OPEN = 7,      // "File-System kann nicht eroeffnet werden."
    VIO_ERR_CLOSE = 8,     // "File-System kann nicht geschlossen werden."
    VIO_ERR_READ = 9,      // "Lesefehler."
    VIO_ERR_WRITE = 10,    // "Schreibfehler."
    VIO_ERR_SEEK = 11,     // "Fehler beim Positionieren."
    VIO_ERR_DELETED = 12,  // "Record ist geloescht."
    VIO_ERR_UNLINK = 13,   // "File-System kann nicht geloescht werden."
};

// Files.
int vioCreat(const char* path, int32_t minBlock, int32_t keyLen);
int vioUnlink(const char* path);
int vioRename(const char* oldpath, const char* newpath); // never replaces
int vioExist(const char* path);
int vioOpen(const char* path, int32_t mode, int32_t bufSize); // mode 0 read, 1/2 read-write
const char* vioFileName(int handle);
int vioInqKeySize(int handle);
int vioClose(int handle);
int vioFlush(int handle);
int vioSync(int handle);

// Records.
int vioAvl(int handle);
int vioReserve(int handle);
int vioNumRec(int handle);
int vioRecLen(int handle, int32_t rec);
int vioFree(int handle, int32_t rec);
int vioTrunc(int handle, int32_t rec, int32_t length);
int vioRead(int handle, int32_t rec, void* buf);
int vioRdPrt(int handle, int32_t rec, int32_t pos, void* buf, int32_t count);
int vioWrite(int handle, int32_t rec, const void* data, int32_t count);
int vioWrPrt(int handle, int32_t rec, int32_t pos, const void* data, int32_t count);
int vioApp(int handle, int32_t rec, const void* data, int32_t count);
int vioSetKey(int handle, int32_t rec, const void* key, int32_t length);
int vioInqKey(int handle, int32_t rec, void* buf, int32_t length);

// Errors.
int vioGetErr(void);
int vioPrErr(FILE* stream);

// Compacting copy into a new file (every record in one run of blocks) and
// the German diagnostic dumps.
int vioCopy(int handle, const char* path);
int vioDump(FILE* stream, int handle);
int vioDumpRec(FILE* stream, int handle, int32_t rec);

// Maintenance of files on disk, clean or in work, not open in this process.
struct VIO_CHECK_RESULT {
    int32_t records;       // header's record count
    int32_t in_use;        // records in use whose chains are sound
    int32_t freed;         // freed records
    int32_t bad_records;   // records whose entry or chain is damaged
    int32_t beyond;        // in-use entries found past the header's count
    int32_t free_blocks;   // blocks on the free list
    int32_t in_work;       // the file is marked in work
    int32_t problems;      // structural faults found
};
// Checks header, directory, every chain (inside the storage area, on unit
// boundaries, no cycle, long enough for its record, no block used twice)
// and the free list. 0: sound, 1: faults found, -1: no vlen file (its start
// unreadable or malformed). Reports to `out` (may be null).
int vioCheckFile(const char* path, FILE* out, VIO_CHECK_RESULT* result);
// Rebuilds a damaged or interrupted file: every record whose entry and
// chain are sound keeps its number, data and key; damaged ones become freed
// records (reported as dropped); records found in use past the header's
// count are kept. The original stays as "<path>.bak" (or .bak1, .bak2 ...).
// Dropped record numbers go to `dropped` (may be null, up to `max_dropped`),
// their count is returned through `n_dropped`. 0 on success, -1 on failure.
int vioRepairFile(const char* path, FILE* out, int32_t* dropped, int32_t max_dropped, int32_t* n_dropped);
