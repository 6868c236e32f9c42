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

// ---- For programs that write the print manager's job themselves ----------------------
// The twelve colour indices of a job's first line, with its newline, as the
// hand-off writes them: the length (the buffer holds size - 1 characters and
// its NUL), 0 without a buffer.
int KVL_Job_Colour_Line(char* buffer, int size);
// The hand-off's spool name: the first "%d.SRC" from 1 that does not exist
// in the SPOOL folder of the desk folder `home`, into the buffer; its
// number, or 0 when there is no home or the name does not fit.
int KVL_Free_Spool_Name(const char* home, char* buffer, int size);

// The busy check before a job is written to TEMP\#PRINT.JOB (the desktop's
// text printing and the text editor). 1 when the print may go on: no job
// there, or a job left behind by a print manager that no longer runs
// (deleted), or the user chose to cancel the running print. 0 when the
// user postponed the print or switched to the print manager's window.
// With a print manager running it asks in the sheet "Der Veriduvavara ist
// beschäftigt" (three switches acting as one choice). Cancelling closes the
// print manager's window and waits until it is gone, since it deletes its
// job file when it ends and would take the new one with it; one that does
// not end within the wait postpones the print with a message.
int Check_Print_Manager_Busy();
// How long the busy check waits for a closed print manager to end
// (milliseconds, at least 1); the previous value.
int KVL_Set_Busy_Close_Wait(int ms);
// The sheet's switches, in the sheet's order.
enum { KVL_BUSY_POSTPONE = 0, KVL_BUSY_SHOW = 1, KVL_BUSY_CANCEL = 2 };
// The switch `which` was set to `state[which]`: the two others take the
// opposite.
void KVL_Busy_Switched(int state[3], int which);
// What a confirmation decides, the first set switch in the order postpone,
// cancel, show: KVL_BUSY_POSTPONE, KVL_BUSY_CANCEL or KVL_BUSY_SHOW
// (postpone when none is set).
int KVL_Busy_Decision(const int state[3]);
