// The backup index of a medium: every backup header file <id>.<desk> of
// the current backup path read into a list of entries (the component's desk
// object, the time of its last backup, the desk and folder it came from),
// with a tree of the desks and project folders the backups came from. The
// operations on one entry: the data categories its backup holds, whether
// the backed-up component still exists at its old place, and deleting the
// backup from the medium. The selection sheet shows the index; the loader
// works on its current entry.
#pragma once
#include "deskobj.h"

#include <cstdint>
#include <cstdio>
#include <string>

// One backup header file found on the medium.
struct BACKUP_INDEX_ENTRY {
    uint16_t date;     // DOS date of the header file (local time): the last backup
    uint16_t time;     // DOS time
    int16_t chosen;    // chosen in the selection sheet's multiple choice
    int32_t folder_id; // id of the innermost folder line; 0 at depth 0; -1 unreadable
    int32_t desk;      // the number behind the point of the file name; 0 without one
    char file_name[16];          // "<id>.<desk>"
    DESKTOP_OBJECT* object;      // owned: the component as backed up (kind 0)
    BACKUP_INDEX_ENTRY* previous;
    BACKUP_INDEX_ENTRY* next;
};

struct BACKUP_INDEX {
    BACKUP_INDEX_ENTRY* head;
    BACKUP_INDEX_ENTRY* tail;
    BACKUP_INDEX_ENTRY* current; // the entry the sheet chose; null when none
    int chosen_count;
    // The selection sheet's list area, where the reading shows its progress.
    int list_left, list_top, list_right, list_bottom;
};
extern BACKUP_INDEX Backup_Index;

// A node of the tree of origins: a desk (level 0) or a project folder.
struct BACKUP_FOLDER_NODE {
    int32_t state;     // -1 "gelöschter Ordner"; the folder's sub (symbol number) when found;
                       // 11 a folder of another desk ("unbekannter Ordner")
    int32_t folder_id; // as written in the header (0 for a desk node)
    int32_t expanded;  // 1 when created
    int32_t level;     // 0 desk node, 1 the outermost folder, ...
    int32_t desk;
    char name[5];          // four-letter folder name; empty for a desk node
    char display_name[35]; // code page 850
    BACKUP_FOLDER_NODE* next;  // next sibling
    BACKUP_FOLDER_NODE* child; // first child
};

struct BACKUP_FOLDER_TREE {
    BACKUP_FOLDER_NODE* desks;    // one node per desk number met, in the order met
    BACKUP_FOLDER_NODE* selected; // null when none
};
extern BACKUP_FOLDER_TREE Backup_Folder_Tree;

// The compressed-categories bits of the entry whose categories were
// collected last (bit 1 << category index: its category file begins 'C').
extern int Backup_Compressed_Categories;

// The categories a backup holds, as Collect_Backup_Categories finds them.
// The same fields as the desktop's offered categories (OFFERED_CATEGORY),
// so that the selection sheet hands them to its choice sheet and the
// chosen flags back; the loader reads the chosen flags here.
struct BACKUP_CATEGORY {
    char long_name[33];
    char short_name[7];
    int chosen;
    int file_count;
    uint16_t bit; // 1 << the category's index in its table
    int bytes;    // the category file's length
};
enum { BACKUP_CATEGORY_MAX = 16 };
struct BACKUP_CATEGORIES {
    BACKUP_CATEGORY entries[BACKUP_CATEGORY_MAX];
    int count;
};
extern BACKUP_CATEGORIES Backup_Categories;

// Frees the previous folder tree and reads every header file of
// Current_Backup_Path into Backup_Index (appended; the caller has emptied
// it, e.g. with Free_Backup_Index). The number of entries read; 0 after a
// message when the medium is missing or holds no backup. Each entry's
// object is also appended to the open folder's list (DESKV).
int Read_Backup_Index();
// Frees every entry with its desk object (taken out of DESKV's list first);
// the current entry becomes null, the chosen count 0.
void Free_Backup_Index();

// The folders under first (and its siblings) found in the folder at path
// get their current display names and states, recursively.
void Resolve_Backup_Folder_Names(BACKUP_FOLDER_NODE* first, const char* path);
// Frees a node with its children and following siblings.
void Free_Backup_Folder_Tree(BACKUP_FOLDER_NODE* node);
// A node, its children and following siblings: state 11, "unbekannter Ordner".
void Mark_Folders_Unknown(BACKUP_FOLDER_NODE* node);

// Backup_Categories and Backup_Compressed_Categories for the current entry
// (nothing chosen).
void Collect_Backup_Categories();

// 1 when the current entry's component still exists where it was backed up
// (same desk, same folders and ids, same object id, same first history
// line): path_out (at least 261 bytes) gets its path without extension
// (folder path, backslash, four-letter name), id_out its object id.
int Locate_Backed_Up_Component(char* path_out, long* id_out);
// 1 when the first history line of the header (the line after its 0xFE
// line; read from the stream's position on) equals the first line of
// <folder>\<name>.HIS; line ends CR LF and LF compare equal.
int Same_First_History_Line(FILE* header, const char* folder, const char* name);

// Deletes the current entry's backup (header and category files) from the
// medium and the entry from the index; asks first unless the multiple
// choice is on.
void Delete_Backup();

// The index line of an entry as the tool prints it (tests, tools): the
// header file, its date and time, the desk, the folder id, the object line
// and the display name.
std::string Backup_Entry_Line(const BACKUP_INDEX_ENTRY* entry);

// One entry head of a category file ("\xFE<name> <size>\n"), the 0xFE byte
// already read: the name is what stands before the last blank (it may be
// empty: a file named exactly like its component). 1 with name and size;
// 0 when the line is broken (no blank, no size, too long). `plain` is set
// when the name may be used in the component's folder (no separator,
// ':', "..", control byte).
int Read_Backup_Entry_Head(FILE* file, char* name, size_t name_size, long long* size, int* plain);
