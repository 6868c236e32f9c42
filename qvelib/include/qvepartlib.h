// Part libraries: many small sets of files ("parts") in one record file. A
// part is one record (its id the record number): a caller's header of fixed
// length, then per file a 23-byte entry {uint32 size, uint16 DOS date, uint16
// DOS time (local time of the last write), uint16 DOS attributes, char[13]
// name} and the file's contents. The record key holds {int32 header length,
// int32 file count}.
//
// Each open library has a work-file prefix: a folder with a trailing
// separator ("C:\TMP\W1\") or a folder and a name start ("C:\TMP\K7-").
// Archiving takes every file matching prefix + "*.*" and stores its name
// without the prefix's last component; extracting writes prefix + stored
// name. Stored names are 1 to 12 characters: archiving refuses a folder
// with a longer name before the part changes (QVELibRefusedFile names it),
// and extracting checks every entry before it deletes anything.
//
// Results: -1 on failure (the record module prints its messages).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#define QVE_MAX_LIBS 10
#define QVE_LIB_ENTRY_SIZE 23
#define QVE_LIB_NAME_MAX 12

typedef size_t (*QVE_LIB_WRITE_FCT)(const void* piece, size_t size, size_t count, void* user);

int QVELibOpen(const char* libpath, const char* prefix);
// An existing library opened to read only (headers, file counts,
// extraction): its file is read through one buffer, so that reading every
// header of a large library takes few reads of the disk. Changes fail.
int QVELibOpenForReading(const char* libpath, const char* prefix);
int QVELibClose(int lib);
int QVELibExist(const char* libpath);
int QVELibRemove(const char* libpath);
int QVELibNewPart(int lib, const void* header, int32_t headerLen);
int QVELibDeletePart(int lib, int32_t part);
int QVELibSetPartHeader(int lib, int32_t part, const void* data, int32_t len);
int QVELibGetPartHeader(int lib, int32_t part, void* buf, int32_t len);
int QVELibMaxPartID(int lib);
int QVELibNoOfPartFiles(int lib, int32_t part);
int QVELibArchivePart(int lib, int32_t part);
int QVELibExtractPart(int lib, int32_t part);
int QVELibExtractPartFileFct(int lib, int32_t part, QVE_LIB_WRITE_FCT fct, void* user, const char* ext);
int QVELibDeleteTmpFiles(int lib);
int QVELibExtractPartFile(...); // kept for old callers: does nothing, -1
int QVELibPrErr(FILE* stream);
int QVELibError(void);
// The file name that made the last archive refuse (empty when none).
const char* QVELibRefusedFile(void);
