// Key files: named stores of variable-length records, each addressed by a
// key of a type number and a name. On disk a pair of files: "<name>.KEY", a
// B-tree index of 36-byte keys (int32 type, little-endian, then the name in
// 32 bytes, at most 31 characters, zero-padded) whose values are record
// numbers, and "<name>.DAT", a record file whose 4-byte record keys hold
// each record's info word.
//
// Up to QVE_MAX_KEY_FILES key files are open at once, addressed by their
// number. Opening a key file that is open already gives the same number
// again; each open then needs its close. Open key files are closed at normal
// process end. Results: -1 on failure (the index and record modules print
// their German messages as they fail).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#define QVE_MAX_KEY_FILES 10
#define QVE_KEY_NAME_SIZE 32 // 31 characters and the terminating zero
#define QVE_KEY_SIZE 36
#define QVE_STRING_TYPE 1

struct QVE_KEY_DATA {
    int32_t tioHandle;
    int32_t vioHandle;
    int32_t rec; // -1: none
    int32_t pos; // position inside the record
    int32_t type;
    char name[QVE_KEY_NAME_SIZE];
};

// Files (names without extension, system paths).
int QVEKeyFileOpen(const char* name);
int QVEKeyFileClose(int num);
int QVEKeyFileFlush(int num);
int QVEKeyFileExist(const char* name);
int QVEKeyFileRemove(const char* name);
// Refuses when either target exists; undoes the first rename when the
// second fails.
int QVEKeyFileRenameLib(const char* oldname, const char* newname);
int QVEGlobalKeyFile(void); // <DATA>\QVE_DATA
int QVEUserKeyFile(void);   // <DRAM>\USERDATA
void CloseQVESpecialKeyFiles(void);

// Records by key.
int QVEKeyFileNew(int num, int32_t type, const char* name, QVE_KEY_DATA* kd);
int QVEKeyFileSearch(int num, int32_t type, const char* name, QVE_KEY_DATA* kd);
int QVEKeyFileSearchNext(int num, int32_t type, const char* name, QVE_KEY_DATA* kd);
int QVEKeyFileFirst(int num, int32_t type, QVE_KEY_DATA* kd);
int QVEKeyFileBegin(int num, QVE_KEY_DATA* kd);
int QVEKeyFileNext(QVE_KEY_DATA* kd);
int QVEKeyFileFree(int num, int32_t type, const char* name, QVE_KEY_DATA* kd);
int QVEKeyFileDelete(int num, int32_t type, const char* name);
// Equal names (also after the cut to 31 characters) are refused.
int QVEKeyFileRename(int num, int32_t type, const char* oldname, const char* newname);
int QVEKeyFileNoOfKeys(int num);
int QVEKeyFileNoOfTypeKeys(int num, int32_t type);

// Inside a record.
int QVEKeyFileRead(QVE_KEY_DATA* kd, void* buf, int32_t len);
int QVEKeyFileWrite(QVE_KEY_DATA* kd, const void* data, int32_t len);
int QVEKeyFileSeek(QVE_KEY_DATA* kd, int32_t offset, int whence);
int QVEKeyFileTruncate(QVE_KEY_DATA* kd);
int QVEKeyFileSize(QVE_KEY_DATA* kd);
int QVEKeyFileSetInfo(QVE_KEY_DATA* kd, const void* bytes, int32_t len);
int QVEKeyFileGetInfo(QVE_KEY_DATA* kd, void* buf, int32_t len);
int QVEKeyDataType(const QVE_KEY_DATA* kd);
char* QVEKeyDataKey(QVE_KEY_DATA* kd);

// Plain files (system paths).
int QVEKeyFileExtract(int num, int32_t type, const char* name, const char* path);
int QVEKeyFileAppend(int num, int32_t type, const char* name, const char* path);
int QVEKeyFileArchive(int num, int32_t type, const char* name, const char* path);

// Strings under type 1.
int QVESetString(int num, const char* name, const char* text);
int QVEGetString(int num, const char* name, char* buf, int32_t size);
int QVEStringLength(int num, const char* name);

// Errors.
int QVEKeyFileError(void);
void QVEKeyFilePrErr(FILE* stream);

// Maintenance of a key file that is not open: both halves checked, and the
// records matched against the keys (keys naming no record in use, records
// in use that no key names). 0: sound, 1: faults found, -1: unreadable.
int QVEKeyFileCheck(const char* name, FILE* out);
// Repairs the halves that need it (originals kept as "<file>.bak"), then
// drops keys naming no record in use and frees records no key names,
// reporting each. 0 on success, -1 on failure.
int QVEKeyFileRepair(const char* name, FILE* out);
