// The desktop's answer to signals. Ctrl+C (SIGINT) and Ctrl+\ (SIGQUIT, the
// console's "break") only set a pending word and wake the frame's loop; the
// sheet "SIGNAL EMPFANGEN" then runs from the loop and lets the user go on
// or end the work in order. A floating-point fault and an abort cannot be
// gone on from: their line "TYP: ..." goes to standard output and the
// process ends as the signal would end it. The session's request to end
// (SIGTERM) saves what the close box saves, without questions, and ends
// with exit code 0.
#pragma once

// The signal numbers of the sheet's table (those of the run-time library
// the desktop was first written for).
enum {
    DESK_SIGNAL_INT = 2,
    DESK_SIGNAL_FPE = 8,
    DESK_SIGNAL_BREAK = 21,
    DESK_SIGNAL_ABRT = 22,
};

// The text of a signal and its sub-code: "TYP: CONTROL C" ..., only "TYP:"
// for a combination the table does not know.
const char* Signal_Type_Text(int signal, int sub_code);
// The sub-code of a floating-point fault for its si_code (FPE_INTDIV ...).
int Float_Fault_Sub_Code(int si_code);

// Installs the handlers and the response in the frame's loop; `end` runs
// when the user ends the work in the sheet (main gives End_Desktop),
// `session_end` when SIGTERM arrives (null: `end`).
void Install_Signal_Handling(void (*end)(), void (*session_end)() = nullptr);
// Early in the start-up, before the whole handling: SIGTERM and the window
// system's end of the session call `session_end` from the frame's loop (in
// place of the window library's bare stop); Install_Signal_Handling takes
// over later, a SIGTERM still unanswered then stays pending.
void Install_Session_End_Handling(void (*session_end)());
// Gives SIGINT, SIGQUIT, SIGTERM, SIGFPE and SIGABRT back what they had
// before the installation and takes the response out of the loop.
void Remove_Signal_Handling();
// Kept empty: the floating-point unit needs no reset here. 0.
int Reset_Float_Unit();

// The record the handlers fill: the pending word the loop looks at, the
// signal (numbers above) and its sub-code.
struct SIGNAL_RECORD {
    volatile int pending;
    volatile int signal;
    volatile int sub_code;
    volatile int terminate; // SIGTERM arrived
};
extern SIGNAL_RECORD Signal_Record;

// The response: the sheet for a pending signal (again while another one
// came meanwhile), or the session's end.
void Show_Signal_Sheet();
