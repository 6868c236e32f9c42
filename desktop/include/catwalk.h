// The files of one data category of one component: found by the category's
// patterns appended to the component's path, counted and summed, and
// optionally deleted, backed up, archived or copied. A compressed category
// is its archive <path>_<short name>.#C#.
#pragma once
#include <cstdint>

struct DESKTOP_OBJECT;

enum {
    CATWALK_COUNT = 0,
    CATWALK_DELETE = 1,
    CATWALK_BACKUP = 2,
    CATWALK_ARCHIVE = 3,
    CATWALK_COPY = 4,
};

// Actions 2 to 4 are carried out by the backup writer, the category archive
// and the copy step; until they are installed the walk refuses them with a
// message and counts nothing. path is the full file path (system path);
// name_pos the position of the file's name in it.
struct CATWALK_ACTIONS {
    void (*backup)(const char* path, uint32_t size);
    void (*archive)(const char* path, int name_pos);
    void (*copy)(const char* path);
};
extern CATWALK_ACTIONS Catwalk_Actions;

void Walk_Category_Files(int class_no, int category, int compressed, int action,
                         DESKTOP_OBJECT* object, int32_t object_id, int32_t* bytes, int32_t* count);

// "@" in a pattern stands for one decimal digit: the name must have the
// searched length and a digit at every such position (at most 12 tested).
// name and pattern compare from their first characters (pattern without
// the component's name in front: prefix_len gives that name's length).
bool Category_Name_Matches(const char* pattern, const char* name, int prefix_len);

// The folder listings the walk keeps (one per folder, renewed when the
// folder's change time moves). Dropped here, e.g. after a test changed a
// folder within the time stamp's resolution.
void Forget_Folder_Listings();
