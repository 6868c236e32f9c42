// The viewer run: the chosen lists interpreted once more, exactly as for a
// printer, into the viewer's control and data files in TEMP; then the
// print-list viewer or checker is started on them and waited for, and the
// files are removed.
#pragma once

// The viewer ("Blattschau") and the checker ("Blattprobe").
void View_Lists();
void Check_Lists();
// Mode 0 starts the viewer, 1 the checker. End_Device_Output's result, or
// 0 after a failure (files not made, device not prepared, program not
// started). The lists are translated into the device's print language and
// laid out on its page as the print run does; the files never stay in TEMP.
int Make_Viewer_Files(int mode);
// 1 while a checker run is under way.
extern int KVL_CHECKER_RUN;
// The common name of the files of the last run (TEMP\#KVLnnnn; empty when
// none was made).
const char* Viewer_Run_Base_Name();
