// File services of the window library: attribute words, file times, searches
// by search number (QVEFind*) and in the manner of the DOS find functions
// (DOSFind*), attributes and times of a path, copying and deleting files.
//
// Paths are system paths (code page 850, either separator, drive letters,
// names found without regard to case). Results: the QVE* functions 1 for
// success and 0 for failure, the DOSFind* functions 0 for success and 1 for
// failure or the end of a search. Nothing here prints or shows a message.
#pragma once
#include <cstdint>

// Attribute word: the Windows positions of read-only, hidden, system and
// archive, and exactly one of "directory" and "file" for a directory entry.
typedef uint32_t QVE_FILE_ATTRIBUTES;
#define QVE_FILE_ATTRIBUTE_READONLY 0x00000001u
#define QVE_FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define QVE_FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define QVE_FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define QVE_FILE_ATTRIBUTE_DIRECTORY 0x10000000u
#define QVE_FILE_ATTRIBUTE_FILE 0x20000000u

// DOS attribute word.
#define DOS_ATTR_READONLY 0x01
#define DOS_ATTR_HIDDEN 0x02
#define DOS_ATTR_SYSTEM 0x04
#define DOS_ATTR_DIRECTORY 0x10
#define DOS_ATTR_ARCHIVE 0x20

// A file time: 100-nanosecond intervals since 1 January 1601, low word
// first. Functions without _UTC take and give local times.
struct QVE_FILE_TIME {
    uint32_t low;
    uint32_t high;
};
// DOS date and time words, date first.
struct QVE_DOS_DATE_TIME {
    uint16_t date;
    uint16_t time;
};
// Calendar fields.
struct QVE_SYSTEM_TIME {
    int32_t year, month, dayOfWeek, day, hour, minute, second, millisecond;
};

// Filled by the DOSFind* functions and QVEFindFileDOSBuffer. The name lies
// inside the search and stays valid until the search steps on or is closed.
struct DOS_FIND_BUFFER {
    char* name;
    uint32_t size;
    uint16_t date;
    uint16_t time;
    uint16_t attrib;
    int32_t searchNo;
};

// Conversions.
int QVEFileAttributesToDosAttributes(const QVE_FILE_ATTRIBUTES* attrib, uint16_t* dos);
int QVEDosAttributesToFileAttributes(const uint16_t* dos, QVE_FILE_ATTRIBUTES* attrib);
int QVEFileTimeToDosDateAndTime(const QVE_FILE_TIME* ft, QVE_DOS_DATE_TIME* dt);
int QVEDosDateAndTimeToFileTime(const QVE_DOS_DATE_TIME* dt, QVE_FILE_TIME* ft);
int QVECompareFileTime(const QVE_FILE_TIME* a, const QVE_FILE_TIME* b);
int QVEFileTimeToSystemDateAndTime(const QVE_FILE_TIME* local, QVE_SYSTEM_TIME* out);
int QVEFileTimeToSystemDateAndTime_UTC(const QVE_FILE_TIME* ft, QVE_SYSTEM_TIME* out);

// Searches by number (slot index + 1; 0: no search). An entry matches when
// its attribute word shares a bit with anyOf, holds every bit of allOf
// (when not 0), and is not a directory named "", "." or "..".
int QVEFindFirst(const char* pattern, QVE_FILE_ATTRIBUTES anyOf, QVE_FILE_ATTRIBUTES allOf);
int QVEFindFirstFile(const char* pattern);
int QVEFindFirstDirectory(const char* pattern);
int QVEFindFirstDirectoryAndFiles(const char* pattern);
int QVEFindNext(int searchNo);
int QVEFindClose(int searchNo);
char* QVEFindFileName(int searchNo);
int QVEFindFileTime(int searchNo, QVE_FILE_TIME* creation, QVE_FILE_TIME* access, QVE_FILE_TIME* write);
int QVEFindFileTime_UTC(int searchNo, QVE_FILE_TIME* creation, QVE_FILE_TIME* access, QVE_FILE_TIME* write);
uint32_t QVEFindFileSize(int searchNo);
QVE_FILE_ATTRIBUTES QVEFindFileAttrib(int searchNo);
int QVEFindFileDOSBuffer(int searchNo, DOS_FIND_BUFFER* buf);

// Searches in DOS manner: 0 success, 1 failure or end.
int DOSFindFirst(const char* pattern, uint16_t dosMask, DOS_FIND_BUFFER* buf);
int DOSFindFirstFile(const char* pattern, DOS_FIND_BUFFER* buf);
int DOSFindFirstDirectory(const char* pattern, DOS_FIND_BUFFER* buf);
int DOSFindFirstDirectoryAndFiles(const char* pattern, DOS_FIND_BUFFER* buf);
int DOSFindNext(DOS_FIND_BUFFER* buf);
int DOSFindClose(DOS_FIND_BUFFER* buf);

// Attributes and times of a path.
int QVEGetFileAttributes(const char* path, QVE_FILE_ATTRIBUTES* attrib);
int QVESetFileAttributes(const char* path, QVE_FILE_ATTRIBUTES attrib);
int QVEClearFileAttributes(const char* path, QVE_FILE_ATTRIBUTES attrib);
int QVEGetFileTime(const char* path, QVE_FILE_TIME* creation, QVE_FILE_TIME* access, QVE_FILE_TIME* write);
int QVEGetFileTime_UTC(const char* path, QVE_FILE_TIME* creation, QVE_FILE_TIME* access, QVE_FILE_TIME* write);
int QVESetFileTime(const char* path, const QVE_FILE_TIME* creation, const QVE_FILE_TIME* access,
                   const QVE_FILE_TIME* write);
int QVESetFileTime_UTC(const char* path, const QVE_FILE_TIME* creation, const QVE_FILE_TIME* access,
                       const QVE_FILE_TIME* write);
// Times first, then the attribute bits (only added): a read-only source
// passes its times on too. 1 when both steps succeed.
int QVECopyFileAttributesAndTime(const char* source, const char* target);
// Copies a file with its permission bits, attributes and last-write time.
int QVECopyFile(const char* source, const char* target, int failIfExists);
// Deletes a file; a read-only one only with the force flag; never a folder.
int QVERemoveFile(const char* path, int force);
