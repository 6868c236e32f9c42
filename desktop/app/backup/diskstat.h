// The sheets "Speicherstatistik" (drives, the desk's drive, memory and
// swap) and "Speicherverwaltung" (TROVMEM: how much memory the calculation
// programs may take before they move data into work files).
#pragma once
#include "deskdrive.h"

#include <cstdint>

struct MEMORY_FIGURES {
    double physical_total, physical_free; // bytes
    double page_total, page_free;
};

// Where the sheets get their figures: the drive table through
// _getdiskfree (asked with a time-out), the recorded drive error, the
// memory status. Tests put fixed figures in; null entries use the system.
struct DISK_STAT_QUERIES {
    // 0 when the drive answered with its space (as _getdiskfree).
    int (*disk_free)(unsigned drive, DISK_SPACE_INFO* info);
    // Non-zero when a drive error was recorded since it was cleared.
    int (*drive_error)();
    void (*clear_drive_error)();
    // false when nothing could be read.
    bool (*memory)(MEMORY_FIGURES* out);
};
extern DISK_STAT_QUERIES Disk_Stat_Queries;
// The time a drive may take to answer before it counts as not answering.
extern int Disk_Query_Timeout_Ms;

// The query (_getdiskfree) run with Disk_Query_Timeout_Ms: -1 when it
// fails or hangs; a late answer is dropped.
int Disk_Free_With_Timeout(unsigned drive, DISK_SPACE_INFO* info,
                           int (*query)(unsigned, DISK_SPACE_INFO*) = _getdiskfree);
// The system's memory figures (physical from the memory status, the page
// file as the swap space).
bool System_Memory_Figures(MEMORY_FIGURES* out);

// The automatic TROVMEM figure in MB for the physical memory in bytes.
int Automatic_Memory_Figure(double physical_bytes);

// One line of the statistics, as drawn (for the sheet and its tests).
struct DISK_STAT_LINE {
    char drive;           // 0 for lines that are no drive
    bool answered;
    double used_percent;  // of the total
    double free_gb;
    bool full;            // no free space: figures in red
};
// The drives A..Z as the sheet shows them: answering ones, and those that a
// backup path uses without answering ("kein Zugriff").
void Collect_Disk_Stat_Lines(DISK_STAT_LINE* out, int* count);

void Show_Storage_Statistics();
void Edit_Memory_Setting();
