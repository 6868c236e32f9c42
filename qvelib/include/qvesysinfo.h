// System information: the operating system in the product's words, free
// memory, and the DOS critical-error interface (which never reports one).
#pragma once
#include <cstdint>

#define QVE_OS_KIND_OLD 0x1
#define QVE_OS_KIND_9X 0x2
#define QVE_OS_KIND_NT 0x4
#define QVE_OS_KIND_CURRENT 0x8
#define QVE_OS_KIND_SUCCESSOR 0x1000000
#define QVE_OS_KIND_UNKNOWN 0x10000000

struct QVE_OS_INFO {
    int32_t kind;
    const char* name; // at most 227 characters, code page 850, owned by the library
};

// Worked out on the first call and kept for the process. 1, or 0 for null.
int QVEOSInfo(QVE_OS_INFO* info);

// Bytes: the larger of available memory and free swap space, clamped to 32 bits.
uint32_t Available_Extended_Memory(void);

struct DOS_CRIT_ERR {
    int32_t write;   // 1 when the failed access was a write
    int32_t area;    // 0..3
    int32_t code;
    char drive;      // '?' for an error that is not a disk error
};
int initDOSCritErr(void);
int clearDOSCritErr(void);
DOS_CRIT_ERR* getDOSCritErr(void);

// The naming rules of QVEOSInfo for a given version answer (tests, and the
// first call of QVEOSInfo). available: a version answer was had at all;
// platform 0 Win32s, 1 the 9x family, 2 NT; product null when unreadable;
// service_pack null or empty for none. Returns the kind; the name goes to
// `name` (at least 228 bytes).
int32_t QVEOSInfoFromVersion(int available, int major, int minor, int platform, const char* product,
                             const char* service_pack, char* name);
