// Loading a component backup from the backup medium back onto the desk:
// the chosen data categories of one backup either restore the component
// that still stands at its old place (its categories are overwritten) or
// become a new component in the open project folder. The files come from
// the category files <medium>\<short>\<id>.<desk> that the backup writer
// made; the header <medium>\<id>.<desk> is read by the backup index.
#pragma once

#include "backupindex.h"

#include <cstdio>
#include <string>

// The load of one backup.
//  mode       0: restore the component at `path` (folder, backslash,
//             four-letter name; as Locate_Backed_Up_Component gives it)
//             whose object id is *id; otherwise: a new component in the
//             open folder (DESKV.folder_path), whose path goes to `path`
//             (at least 261 bytes) and whose object id goes to *id.
//  file_name  the backup's name on Current_Backup_Path, "<id>.<desk>".
//  offered    the categories; those with the chosen flag set are loaded
//             (short name, bit, bytes as Collect_Backup_Categories gave).
//             Null: Backup_Categories.
// Active_Desk_Object is the backup's desk object (program class, display
// name and symbol layers for a new component; its kind becomes 1).
// Shows its own progress strip unless the multiple choice is on. What
// could not be loaded is named in one German message after the load (and
// kept in Backup_Load_Problems). Returns 1 when the component exists
// afterwards (made or restored) and its chosen categories were read, 0
// when a new component could not be made (nothing was written then) or a
// category could not be loaded.
int Load_Backup(int mode, char* path, long* id, const char* file_name, const BACKUP_CATEGORIES* offered);

// The selection sheet's form: the current entry of the backup index gives
// the file name, Backup_Categories the chosen categories, and
// Active_Desk_Object is the entry's object. In create mode `path` receives
// the new component's path. 0 without a current index entry, else as
// Load_Backup.
int Load_Backups(int mode, char* path, long id);

// The same with the desktop's offered-category list (OFFERED_CATEGORIES of
// offercat.h, the same fields) as the choice: its chosen flags are taken.
template <class OfferedList>
int Load_Backups(int mode, char* path, long id, const OfferedList* offered) {
    const BACKUP_INDEX_ENTRY* entry = Backup_Index.current;
    if (!entry || !offered) return 0;
    BACKUP_CATEGORIES chosen{};
    for (int i = 0; i < offered->count && i < BACKUP_CATEGORY_MAX; ++i) {
        BACKUP_CATEGORY& c = chosen.entries[chosen.count++];
        std::snprintf(c.long_name, sizeof c.long_name, "%s", offered->entries[i].long_name);
        std::snprintf(c.short_name, sizeof c.short_name, "%s", offered->entries[i].short_name);
        c.chosen = offered->entries[i].chosen;
        c.file_count = offered->entries[i].file_count;
        c.bit = offered->entries[i].bit;
        c.bytes = offered->entries[i].bytes;
    }
    long object_id = id;
    return Load_Backup(mode, path, &object_id, entry->file_name, &chosen);
}

// The lines of the last load's failure message, empty when all went well.
extern std::string Backup_Load_Problems;

// The first free four-letter name (AAAA, AAAB, ... ZZZZ, the last letter
// varying fastest) for a new component of `folder`: no line of its
// #DESKTOP names it and no file of the folder begins with it. A missing
// index counts as empty. 1 with the name in `name` (5 bytes), 0 when all
// are taken.
int Find_Free_Backup_Name(const char* folder, char* name);

// The first free place on the grid of a folder for a new symbol, given the
// positions of the folder's objects and its layout width: rows 85 apart,
// the first at y = 9 from x = 9, the others from x = 6, in steps of 75.
void Find_Free_Backup_Place(const short* xs, const short* ys, int count, int layout_width, int* x, int* y);
