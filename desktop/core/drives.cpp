// Drive and attribute functions in the manner of the DOS run-time library,
// on the drive table of the platform layer, and the report of a critical
// drive error.
#include "deskdrive.h"

#include "plat/path.h"
#include "qvedos.h"
#include "qveenv.h"
#include "qvesheet.h"
#include "qvesysinfo.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The folder each drive was left in, so that coming back finds it again.
std::string last_folder[26];

// Drives count from 1 for A to 26 for Z. The range is tested before the letter is formed.
bool drive_known(int drive) {
    PLAT_DRIVE d;
    return drive >= 1 && drive <= 26 && plat_drive_lookup(static_cast<char>('A' + drive - 1), &d);
}

} // namespace

// Bit 0 stands for A, so a system with just C and D gives 0x0C.
uint32_t _getdrives() {
    uint32_t mask = 0;
    for (int d = 1; d <= 26; ++d)
        if (drive_known(d)) mask |= 1u << (d - 1);
    return mask;
}

// Returns 0 when the current folder cannot be read or lies on no known drive, so 0 is never a
// valid drive number here.
int _getdrive() {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return 0;
    PLAT_DRIVE d;
    if (!plat_drive_of_native(cwd, &d)) return 0;
    return d.letter - 'A' + 1;
}

// Returns 0 on success and -1 when the drive is unknown or not even its root can be entered.
int _chdrive(int drive) {
    if (!drive_known(drive)) return -1;
    int now = _getdrive();
    char cwd[4096];
    // The folder being left is noted before any move. The test of `now` matters, as 0 would index
    // in front of the array.
    if (now && getcwd(cwd, sizeof cwd)) last_folder[now - 1] = plat_path_from_native(cwd);
    if (now == drive) return 0;
    std::string target = last_folder[drive - 1];
    // A remembered folder may have vanished meanwhile; the drive's root is then tried, for drive 3
    // "C:\".
    if (target.empty() || chdir(plat_native(target).c_str()) != 0) {
        target = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
        if (chdir(plat_native(target).c_str()) != 0) return -1;
    }
    return 0;
}

int _getdiskfree(unsigned drive, DISK_SPACE_INFO* info) {
    if (!info) return -1;
    QVE_VOLUME_INFO v;
    std::memset(&v, 0, sizeof v);
    int got = QVEGetVolumeInformation(static_cast<int>(drive), &v, QVE_VOLUME_SPACE);
    // Success is judged by the space bit in the result. On failure `info` keeps its old contents.
    if (!(got & QVE_VOLUME_SPACE)) return -1;
    info->total_clusters = v.total_clusters;
    info->free_clusters = v.free_clusters;
    info->sectors_per_cluster = v.sectors_per_cluster;
    info->bytes_per_sector = v.bytes_per_sector;
    return 0;
}

int Get_Disk_Free(int drive, DISK_SPACE_INFO* info) {
    return _getdiskfree(static_cast<unsigned>(drive), info);
}

// The count covers the known drives and is delivered even when the change of drive failed.
int Set_Current_Drive(int drive, int* count) {
    int result = _chdrive(drive);
    uint32_t mask = _getdrives();
    int n = 0;
    // Each step clears the lowest set bit: 0x0C becomes 0x08, then 0, which counts 2.
    for (; mask; mask &= mask - 1)
        ++n;
    if (count) *count = n;
    return result;
}

// Turns the true of the QVE call into the 0 for success that DOS-style callers expect; the next
// two functions do the same.
int Set_File_Dos_Attributes(const char* path, uint16_t attrib) {
    QVE_FILE_ATTRIBUTES a = 0;
    QVEDosAttributesToFileAttributes(&attrib, &a);
    return QVESetFileAttributes(path, a) ? 0 : 1;
}

int Get_File_Dos_Attributes(const char* path, uint16_t* attrib) {
    QVE_FILE_ATTRIBUTES a;
    if (!QVEGetFileAttributes(path, &a)) return 1;
    uint16_t dos = 0;
    QVEFileAttributesToDosAttributes(&a, &dos);
    if (attrib) *attrib = dos;
    return 0;
}

// Reports the time of the last write. Date and time are stored only after both calls succeeded,
// and either pointer may be null.
int Get_File_Dos_Time(const char* path, uint16_t* date, uint16_t* time) {
    QVE_FILE_TIME write;
    if (!QVEGetFileTime(path, nullptr, nullptr, &write)) return 1;
    QVE_DOS_DATE_TIME dt;
    if (!QVEFileTimeToDosDateAndTime(&write, &dt)) return 1;
    if (date) *date = dt.date;
    if (time) *time = dt.time;
    return 0;
}

int Init_Crit_Error() {
    return initDOSCritErr();
}

int Clear_Crit_Error() {
    return clearDOSCritErr();
}

namespace {
// Static, so the lines can still be fetched through Crit_Error_Line after the report was made.
char report_lines[3][80];
int report_count = 0;
} // namespace

// Returns the code plus 1, which keeps error code 0 apart from the 0 for "no record". With `flag`
// zero nothing is shown and the stored lines stay as they are.
int Report_Crit_Error_Record(const DOS_CRIT_ERR* record, int flag) {
    if (!record) return 0;
    if (flag) {
        // Indexed by the error code, so the order must stay. Some literals are split because a hex
        // escape takes in every hex digit after it: the "b" or "f" that follows would otherwise
        // become part of the number.
        static const char* const texts[] = {"Die Diskette ist schreibgesch\x81tzt",
                                            "Das Ger\x84t ist unbekannt",
                                            "Das Laufwerk ist nicht bereit",
                                            "Fehlerursache unbekannt",
                                            "CRC-\x9A"
                                            "berpr\x81"
                                            "fung",
                                            "Falsche Datenl\x84nge",
                                            "Such-Fehler",
                                            "Der Ger\x84tetyp ist unbekannt",
                                            "Sektor nicht gefunden",
                                            "Der Drucker hat kein Papier",
                                            "Schreibfehler",
                                            "Lesefehler",
                                            "Allgemeiner Fehler"};
        std::snprintf(report_lines[0], sizeof report_lines[0], "%s%c:",
                      record->write ? "Fehler beim Schreiben auf Laufwerk "
                                    : "Fehler beim Lesen von Laufwerk ",
                      record->drive);
        // Codes outside the table are shown as a number, 19 for example as 0x13.
        if (record->code >= 0 && record->code <= 12)
            std::snprintf(report_lines[1], sizeof report_lines[1], "%s", texts[record->code]);
        else
            std::snprintf(report_lines[1], sizeof report_lines[1], "Fehlernummer 0x%x",
                          static_cast<unsigned>(record->code));
        // Set back to 2 first, so a third line from an earlier report does not show up again.
        report_count = 2;
        if (record->code == 12 && record->area == 1 && record->write) {
            std::snprintf(report_lines[2], sizeof report_lines[2],
                          "(vermutlich unformatiertes Medium)");
            report_count = 3;
        }
        Init_Message();
        for (int i = 0; i < report_count; ++i)
            Fill_Message(report_lines[i]);
    }
    return record->code + 1;
}

int Report_Crit_Error(int flag) {
    return Report_Crit_Error_Record(getDOSCritErr(), flag);
}

// Gives null past the last line, so a caller can count up from 0 until null. The text holds until
// the next report with a nonzero flag overwrites it.
const char* Crit_Error_Line(int index) {
    return index >= 0 && index < report_count ? report_lines[index] : nullptr;
}
