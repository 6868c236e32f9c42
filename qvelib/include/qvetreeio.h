// B-tree index files: disk-resident indexes that map keys of one fixed
// length to 32-bit data values, kept in key order, with one cursor per open
// file. The index half of every key file.
//
// File layout (little-endian): a 116-byte header, then node slots of
// 14 x key length + 120 bytes. Up to TIO_MAX_FILES files are open at once;
// a handle is the slot number. Changed nodes wait in a node cache shared by
// all open files and reach the disk when their cache entry is reused or at
// tioFlush/tioClose; open files are also flushed at normal process end.
// The first change after an open or a flush marks the file "in change" on
// disk (the mark is committed before any changed node is written); such a
// file is refused by tioOpen (code 4) until it is repaired (tioRepairFile).
//
// Failures set a process-wide error code and German message and print
// "treeio: \"<operation>\": <message>" on standard output (code 2, a
// missing key, is never printed). Results: -1 for failures, -2 for a key
// that is not there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#define TIO_MAX_FILES 10
#define TIO_MAX_KEYLEN 50   // stored key length, serial included
#define TIO_MAX_KEYS 14     // keys per node
#define TIO_MAX_DEPTH 10    // levels of a tree (cursor path length)
#define TIO_HEADER_SIZE 116
#define TIO_FORMAT 7

// Node cache entries (one node of up to 820 bytes each), shared by all open
// files. Memory is taken only as entries fill (in 2 MB pieces), so small
// files cost little; the default holds the whole tree of an index of about
// a million keys (at most about 107 MB), which keeps its walks off the disk.
// TROVTIOCACHE in the environment sets another size when the first file is
// opened, tioSetCacheSize at any time.
#define TIO_CACHE_DEFAULT 131072
#define TIO_CACHE_MIN 4 // a descent needs a few nodes at once
#define TIO_CACHE_MAX 1048576

// Compare types of tioCreat.
#define TIO_CMP_STRNCMP 1
#define TIO_CMP_MEMCMP 7
#define TIO_CMP_USER 8

// Error codes (tioGetErr).
enum TIO_ERROR {
    TIO_ERR_ALL_BUSY = 0,     // "Alle Files in Arbeit."
    TIO_ERR_HANDLE = 1,       // "Falscher File-Deskriptor."
    TIO_ERR_NO_KEY = 2,       // "Schluessel existiert nicht."
    TIO_ERR_NAME = 3,         // "Falscher File-Name."
    TIO_ERR_DAMAGED = 4,      // "File-System fehlerhaft ???"
    TIO_ERR_EXISTS = 5,       // "File-System existiert bereits."
    TIO_ERR_CREATE = 6,       // "File-System kann nicht erzeugt werden."
    TIO_ERR_OPEN = 7,         // "File-System kann nicht eroeffnet werden."
    TIO_ERR_CLOSE = 8,        // "File-System kann nicht geschlossen werden."
    TIO_ERR_READ = 9,         // "Lesefehler."
    TIO_ERR_WRITE = 10,       // "Schreibfehler."
    TIO_ERR_MEMORY = 14,      // "Nicht genuegend Speicher vorhanden."
    TIO_ERR_PARAM = 15,       // "Unzulaessige Parameter."
};

// Comparison of compare type 8: two keys and the user key length, result
// with the sign convention of memcmp.
typedef int (*TIO_CMP_FCT)(const char* a, const char* b, size_t len);

// A caller's copy of a cursor (tioGetCur/tioPutCur).
struct TIO_CURSOR {
    int16_t depth; // 0: unset
    int16_t index;
    int32_t path[TIO_MAX_DEPTH];     // node offsets from the root down
    char key[TIO_MAX_KEYLEN];        // current key (stored length used)
};

// Files and slots. Paths are system paths (either separator, drive letters,
// case ignored when the exact name is missing).
int tioCreat(const char* path, int32_t keylen, int32_t type, char dup);
int tioOpen(const char* path, int32_t mode, TIO_CMP_FCT cmp); // mode 0 read only, 1/2 read-write
int tioFlush(int handle);
int tioClose(int handle);
int tioRename(const char* oldpath, const char* newpath); // never replaces an existing file
int tioUnlink(const char* path);                         // never removes a folder
int tioExist(const char* path);
int tioNumKeys(int handle);
int tioKeySize(int handle);
char tioDup(int handle);
int tioGetErr(void);
void tioPrErr(FILE* stream);

// The node cache's size in entries. Setting it writes every changed node
// back (as an eviction would) and empties the cache; 0, or -1 for a size
// outside TIO_CACHE_MIN..TIO_CACHE_MAX (code 15) or a failed write-back.
int tioSetCacheSize(int32_t entries);
int tioCacheSize(void);

// Block transfers on a descriptor, in pieces of 16384 bytes.
int bioRead(int fd, void* buf, int len);
int bioWrite(int fd, const void* buf, int len);

// Tree operations. Keys passed in and out are user keys (tioKeySize bytes).
int tioSearch(int handle, const void* key);
int tioInsert(int handle, const void* key, int32_t value);
int tioDelete(int handle, const void* key); // null: the cursor's key
int tioSrPrtl(int handle, const void* key, void* keyout);
int tioFirst(int handle, void* keyout);
int tioLast(int handle, void* keyout);
int tioNext(int handle, void* keyout);
int tioPrev(int handle, void* keyout);
int tioSerNum(int handle, const void* key, int32_t value);
int tioGetCur(int handle, TIO_CURSOR* cursor);
int tioPutCur(int handle, const TIO_CURSOR* cursor);

// Maintenance of index files on disk, open or not, clean or in change. They
// read the file directly (the node cache is not involved: flush an open
// file first) and report to `out` (may be null).

// Header and every node slot, and the free list, as text.
int tioDumpFile(const char* path, FILE* out);

struct TIO_CHECK_RESULT {
    int32_t header_keys, header_nodes; // counters the header claims
    int32_t keys, nodes;               // found in the tree reachable from the root
    int32_t free_nodes, slots;         // free-list length, node slots of the file
    int32_t depth;                     // levels of the tree
    int32_t max_serial;                // highest serial seen (files with duplicates)
    int in_change;                     // unsaved-changes mark set
    int problems;                      // structural faults found
    int counters_off;                  // header counters, free list or orphan slots disagree
};
// Checks order, fill, depth, counts and the free list. 0: the tree is
// sound (counters may still disagree, see the result), 1: faults found,
// -1: no index file (header unreadable or malformed). cmp is used for
// compare type 8 (null: strncmp).
int tioCheckFile(const char* path, TIO_CMP_FCT cmp, FILE* out, TIO_CHECK_RESULT* result);
// Makes an index file usable again. The original is kept as "<path>.bak"
// (or .bak1, .bak2 ...). A sound tree keeps its nodes: counters, free list
// and mark are rewritten. Otherwise every key reachable from the root is
// copied into a fresh file that takes the original's place. Reports the
// counts kept against the header's. 0 on success, -1 on failure.
int tioRepairFile(const char* path, TIO_CMP_FCT cmp, FILE* out);
