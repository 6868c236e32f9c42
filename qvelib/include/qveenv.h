// Environment variables, path tests, drive descriptions and the local help
// cache of the window library. Values and paths are code page 850; access
// goes through the serialised platform environment, so these may be called
// from the built-in shell's worker thread too.
#pragma once
#include <cstdint>

// The value of an environment variable (any spelling of the name) in the
// calling thread's buffer, which that thread's next call overwrites: callers
// copy what they keep. The buffer grows to the needed size + 50 and never
// shrinks; it is released when its thread ends. Null for a null name, an
// unset or empty variable, or when the buffer cannot be grown.
char* QVEGetEnv(const char* name);

// Sets the variable when force is not 0 or when it is not set yet; a null
// value removes it. A null name does nothing. Always 1.
int QVESetEnv(const char* name, const char* value, int force);

// 1 when a file or directory of that name (system path) exists, else 0;
// 0 for a null path.
int QVEPathExist(const char* path);

// Drive types of QVE_VOLUME_INFO.type.
enum {
    QVE_DRIVE_UNKNOWN = 0, // undetermined
    QVE_DRIVE_NO_ROOT = 1, // no such drive, or its folder is missing
    QVE_DRIVE_REMOVABLE = 2,
    QVE_DRIVE_FIXED = 3,
    QVE_DRIVE_REMOTE = 4, // network drive
    QVE_DRIVE_CDROM = 5,
    QVE_DRIVE_RAMDISK = 6,
    QVE_DRIVE_OTHER = 7,
};

// Flags of QVEGetVolumeInformation and bits of its result.
#define QVE_VOLUME_TYPE 1  // result only: the drive type is known
#define QVE_VOLUME_NAME 2  // volume name, serial number, file-system name
#define QVE_VOLUME_SPACE 4 // clusters and byte counts

// The description of a drive (1 = A ... 26 = Z). Byte counts are limited
// to 0xFFFFFFFF.
struct QVE_VOLUME_INFO {
    int32_t drive;
    int32_t type;
    uint32_t sectors_per_cluster;
    uint32_t bytes_per_sector;
    uint32_t free_clusters;
    uint32_t total_clusters;
    uint32_t total_bytes;
    uint32_t free_bytes;
    uint32_t used_bytes;
    uint32_t serial_number;
    char root_path[256]; // "X:\"
    char volume_name[256];
    char file_system[20];
};

// Fills `info` for the drive (0: the drive of the current directory). The
// drive letters come from the drive table (TROVDRIVES); an entry marked
// ",net" is a network drive and one with ",label=NAME" carries that volume
// name. Other types come from the file system holding the drive's folder.
// Returns 0 for a null record or a drive number outside 1..26 (the record
// then holds only that number), else QVE_VOLUME_TYPE plus QVE_VOLUME_NAME
// and QVE_VOLUME_SPACE for each part asked in `flags` that could be read.
// Undetermined drives and drives without a folder answer 1 at once.
int QVEGetVolumeInformation(int drive, QVE_VOLUME_INFO* info, int flags);

// Longest system path the help cache handles, terminating zero included;
// the path buffer given to Hilfsblick_Cache_Help_File holds at least this.
#define QVE_HELP_PATH_MAX 260

// The local folder below which the help cache lives: LOCALAPPDATA when it
// is set, else the user's cache folder (XDG_CACHE_HOME, else ~/.cache).
// False when none can be named. CP850.
bool Hilfsblick_Help_Cache_Base(char* buffer, int size);

// Copies a help file that lies below `network_root` (on a network drive or a
// "\\server" path) into base\trov-GmbH\help-cache\CHM\<the rest of its
// path>, together with the files its list `path`.cpy names (one name
// relative to the network root per line), and puts the cached name into
// `path`. When the file is not on the network below the root, the copy
// fails without an older copy, or a name would leave its folder, `path` is
// left alone. Returns `path`.
char* Hilfsblick_Cache_Help_File(char* path, const char* network_root, const char* local_base);
