// Printing a print list the old way: the editor writes the print manager's
// job itself, runs Druckhof as a page setter that leaves the printer data in
// a spool file "<n>.SRC" in HOME's SPOOL folder, and then sends that file to
// the printer port itself, or queues it for the window library's job
// device of the port when that device is busy ("<n>.JOB" and a line in
// "#<port>.QUE" beside it).
//
// The busy check before a print (Check_Print_Manager_Busy), the job's
// colour line and the spool name are the print hand-off's (qvekvlprint.h).
#pragma once
#include <cstdint>
#include <cstdio>

// One entry of the port table: LPT1..LPT3, "kein", COM1..COM4.
struct PRINT_PORT {
    const char* name;
    int kind; // 0 parallel, 1 none, 2 serial
    int settings[5];
    int defined;   // "kein" from the start, the others once read from the hardware file
    int queued[2]; // set when a job was queued for the port
};
// One entry of the device table: "Drucker 1" .. "Display".
struct PRINT_DEVICE {
    char name[10];
    char text1[30];
    char text2[14];
    int number;
    int port; // index into PRINT_PORTS, -1 none
};
enum { PRINT_PORT_COUNT = 8, PRINT_DEVICE_COUNT = 8, PRINT_PORT_NONE = 3 };
extern PRINT_PORT PRINT_PORTS[PRINT_PORT_COUNT];
extern PRINT_DEVICE PRINT_DEVICES[PRINT_DEVICE_COUNT];
// The spool file of the print under way (set by Next_Spool_Name).
extern char PRINT_SPOOL_FILE[261];

// The whole print of one print list on device 0 ("Drucker 1"): busy check,
// hardware file (first print only), spool name, job, Druckhof, and the
// spool file to the port. Nothing comes back but the messages.
void Submit_Print_Job(const char* list_path);

// Reads the hardware definition file that HARD names: 0 read, 1 not opened
// (the tables keep what they held).
int Read_Hardware_Definition();
// Sets PRINT_SPOOL_FILE to the smallest free "<n>.SRC" in HOME's SPOOL.
void Next_Spool_Name();
// Writes <TEMP>\#PRINT.JOB for the device and the list: 1, or 0 after the
// message.
int Write_Print_Job(int device, const char* list_path);
// Prints PRINT_SPOOL_FILE on the device's port at once, or queues it.
void Print_Spool_File(int device);
// The message for a parallel port's status byte (null: none), shown and
// counted in *errors.
const char* Report_Printer_Status(int status, int* errors);

// Reading the hardware file: skips blanks, tabs and line ends and returns
// the next byte (left unread), EOF at the end.
int Skip_Blank_Chars(FILE* f);
// The text between 0xAE and 0xAF (at most 100 characters read, cut to
// size - 1): its length, or -1 when the next item does not begin with 0xAE.
int Read_Guillemet_Field(FILE* f, char* buffer, int size);

// ---- Seams for the tests --------------------------------------------------------
// Where the print's messages go: lines and count; question: a yes/no
// question, whose answer (1 yes) is the result. Null: the library's
// messages.
typedef int (*PRINT_MESSAGE_FCT)(const char* const* lines, int count, int question);
PRINT_MESSAGE_FCT Set_Print_Message_Function(PRINT_MESSAGE_FCT fct);
// A port that answers every write with the next status byte of the
// sequence, taking nothing (the last one repeats); status 0x90 takes the
// whole block. count 0 goes back to the real port.
void Set_Print_Port_Statuses(const int* statuses, int count);
// Forgets that the hardware file was read (a new process, as it were).
void Reset_Print_Tables();
