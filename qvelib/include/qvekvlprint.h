// Handing print lists (KVL files) to the print manager Druckhof, and asking
// it about its output devices.
//
// A hand-off writes a print job into TEMP ("#PRINT.JOB"; a view job the
// first free "#PRN%4.4d.JOB"), names a spool file "%d.SRC" in HOME's SPOOL
// folder, starts EXEC's Druckhof with the job's path as its one argument and
// waits for it. Druckhof deletes the job as soon as it has read it, so a job
// still there means a print manager that has not taken it: the user is asked
// whether to go on. Every entry point returns 1 when the spool file exists
// after Druckhof ended, else 0.
//
// A call is interactive when the program has a frame and flag 0x2000 is
// clear: its questions and notices are the library's messages, and the frame
// keeps repainting while Druckhof runs. Otherwise message boxes without owner
// ("Quick_KVL_Print") and a blocking wait.
//
// Hand-off flags: 0x0004 a second name follows each file name (cleared when
// no second names are given); 0x1000 cleared by the view entry points;
// 0x2000 not interactive; the check entry points without flags pass 0xB000.
// All other bits go to the print manager unchanged.
//
// Fields the print manager reads into fixed buffers are cut to them when the
// job is written (project lines 78, the first two program settings 28, the
// title 258, the program string 18 characters); file names and paths over
// 259 characters are refused with a message.
#pragma once
#include <cstdint>

// Project record of the list entry points ending in _Ex2 and _ID; any text
// may be null. The application number is read with " %d" (null or no
// number: none).
struct KVL_PROJECT_INFO {
    const char* line1;
    const char* line2;
    const char* line3;
    const char* program;
    const char* application;
};

int Quick_KVL_Print(const char* title, const char* file);
int Quick_KVL_Print_Ex(const char* title, const char* file, const char* second, int32_t flags);
int Quick_KVL_Print_ID(const char* title, const char* file, const char* second, int32_t flags, int32_t id);
int Quick_KVL_View(const char* title, const char* file);
int Quick_KVL_View_Ex(const char* title, const char* file, const char* second, int32_t flags);
int Quick_KVL_View_ID(const char* title, const char* file, const char* second, int32_t flags, int32_t id);
int Quick_KVL_Check(const char* title, const char* file);
int Quick_KVL_Check_Ex(const char* title, const char* file, const char* second, int32_t flags);
int Quick_KVL_Check_ID(const char* title, const char* file, int32_t id);

int Quick_KVL_Files_Print(const char* title, const char* const* names, int count);
int Quick_KVL_Files_Print_Ex(const char* title, const char* const* names, const char* const* seconds, int count,
                             int32_t flags);
int Quick_KVL_Files_Print_Ex2(const char* title, const char* const* names, const char* const* seconds, int count,
                              const KVL_PROJECT_INFO* project, int32_t flags);
int Quick_KVL_Files_Print_ID(const char* title, const char* const* names, const char* const* seconds, int count,
                             const KVL_PROJECT_INFO* project, int32_t flags, int32_t id);
int Quick_KVL_Files_View(const char* title, const char* const* names, int count);
int Quick_KVL_Files_View_Ex(const char* title, const char* const* names, const char* const* seconds, int count,
                            int32_t flags);
int Quick_KVL_Files_View_Ex2(const char* title, const char* const* names, const char* const* seconds, int count,
                             const KVL_PROJECT_INFO* project, int32_t flags);
int Quick_KVL_Files_View_ID(const char* title, const char* const* names, const char* const* seconds, int count,
                            const KVL_PROJECT_INFO* project, int32_t flags, int32_t id);
int Quick_KVL_Files_Check(const char* title, const char* const* names, int count);
int Quick_KVL_Files_Check_Ex(const char* title, const char* const* names, const char* const* seconds, int count,
                             int32_t flags);
int Quick_KVL_Files_Check_Ex2(const char* title, const char* const* names, const char* const* seconds, int count,
                              const KVL_PROJECT_INFO* project, int32_t flags);
int Quick_KVL_Files_Check_ID(const char* title, const char* const* names, const char* const* seconds, int count,
                             const KVL_PROJECT_INFO* project, int32_t flags, int32_t id);

// The workers behind them. type: 0 print, 1 view, 2 check.
int Quick_KVL_Start(const char* title, const char* const* names, const char* const* seconds, int32_t flags,
                    int type, int32_t id);
int Quick_KVL_Files_Start(const char* title, const char* const* names, const char* const* seconds, int count,
                          int32_t flags, int type);
int Quick_KVL_Files_View_Start(const char* title, const char* const* names, const char* const* seconds, int count,
                               const KVL_PROJECT_INFO* project, int32_t flags, int type, int32_t id);
int Quick_KVL_Files_Check_Start(const char* title, const char* const* names, const char* const* seconds, int count,
                                const KVL_PROJECT_INFO* project, int32_t flags, int32_t id);
int Quick_KVL_Files_Print_Start(const char* title, const char* const* names, const char* const* seconds, int count,
                                const KVL_PROJECT_INFO* project, int32_t flags, int32_t id);
// Writes the job file of a list (its name formed by the last worker call):
// 1 written, 0 not (the cause was shown).
int Write_KVL_Files_Job(const char* title, const char* const* names, const char* const* seconds, int count,
                        const KVL_PROJECT_INFO* project, int32_t flags, int type, int32_t id);
// Formats at most 1007 characters and shows them in a box without owner,
// titled "Quick_KVL_Print", with the warning icon: the box's answer, or the
// formatting result when that is 0 or less. The first word is not used.
int Quick_KVL_Message_Box(int unused, const char* format, ...);

// ---- Device queries ------------------------------------------------------------------
// Starts Druckhof with a device-information job (mode -3) and reads its
// answer "#PRN%4.4d.IFO" from TEMP, which never stays behind. request: the
// low 16 bits the kind (0 number of devices, 1 device at a list position, 2
// and 3 the two marked devices, 4 the device with a number), the high 16 bits
// its argument. ints[0] is the status: 1 while running, 2 when the query
// failed, else the answer's (0 found, 3 not found). Texts: buffers with their
// sizes (a buffer holds size - 1 characters and its NUL; size 1 stays
// empty). A null array counts as 0 elements (texts: either array null).
// Always without the library's messages and without repainting the frame.
void Quick_KVL_Device_Infos(int32_t request, int32_t* ints, int int_count, double* doubles, int double_count,
                            char** texts, const int* text_sizes, int text_count);
// Reads DEVICES.KVL in DRAM without starting anything. Per device i:
// ints[i] up to 6 of (number, kind 0 printer .. 5 PDF writer, third number,
// second number, paper class, marker flag); doubles[i] up to 6 of (width,
// height, four margins); texts[i] up to 2 of (device name, Windows printer
// name). Unlike Quick_KVL_Device_Infos the text sizes here are lengths: a
// buffer holds size characters and its NUL (size + 1 bytes). Records beyond
// `capacity` are only counted. *status 0 read to the end, 3 error; *count
// the devices seen.
void Quick_KVL_Device_List_Infos(int32_t* status, int32_t* count, int32_t** ints, int int_count, double** doubles,
                                 int double_count, char*** texts, const int* text_sizes, int text_count,
                                 int capacity);
