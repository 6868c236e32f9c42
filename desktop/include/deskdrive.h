// Drive and file-attribute functions in the manner of the DOS run-time
// library (0 on success, non-zero on failure) and the report of a critical
// drive error recorded by the window library. Drives come from the drive
// table (TROVDRIVES): 1 = A, 2 = B, 3 = C ...
#pragma once
#include <cstdint>

struct DISK_SPACE_INFO {
    uint32_t total_clusters;
    uint32_t free_clusters;
    uint32_t sectors_per_cluster;
    uint32_t bytes_per_sector;
};

// The run-time functions: the drive mask (bit 0 = A), the current drive
// (0 on success), the space of a drive (0 on success, the record filled;
// counts capped at 0xFFFFFFFF).
uint32_t _getdrives();
int _chdrive(int drive);
int _getdiskfree(unsigned drive, DISK_SPACE_INFO* info);
// The drive of the current folder (1 = A), 0 when none of the table holds it.
int _getdrive();

int Get_Disk_Free(int drive, DISK_SPACE_INFO* info);
int Set_Current_Drive(int drive, int* count);
int Set_File_Dos_Attributes(const char* path, uint16_t attrib);
int Get_File_Dos_Attributes(const char* path, uint16_t* attrib);
int Get_File_Dos_Time(const char* path, uint16_t* date, uint16_t* time);

int Init_Crit_Error();
int Clear_Crit_Error();
// 0 without a recorded error; else its code + 1, and with the flag set the
// lines of a new message are filled (Init_Message/Fill_Message) for the
// caller to show. The lines stay readable until the next report.
int Report_Crit_Error(int flag);
// The same for a given record (null: none recorded).
struct DOS_CRIT_ERR;
int Report_Crit_Error_Record(const DOS_CRIT_ERR* record, int flag);
// The lines of the last report (null after the count).
const char* Crit_Error_Line(int index);
