// The integrity test on the desk: its protocol sheet "Integritätstest"
// and its ties to the desk (space check, the open folder written before
// and read again after the run, the start-up entry for a read-only ROOT
// index). The test itself is integrity.h.
#pragma once

// The protocol sheet and the space check as the test's hooks.
void Install_Integrity_Sheet();
// All of the above plus the open folder's index and Desk_Start_Operations'
// integrity_test. Called by the desktop's main.
void Install_Integrity_Operations();
// The view area of the open protocol sheet, -1 when none is open.
int Integrity_Protocol_View();
