// What the desktop's main hooks in for programs and documents: the process
// table and its poller, program starts from the menus, the batch list's
// operations, the notes program, and the text viewer for a component's
// history and messages.
#pragma once

// Fills the operations and hooks of those parts; called once by the
// desktop's start-up (and by tests that run the desktop's dispatch).
void Install_Program_Operations();
// The batch list run with the mouse's busy cursor.
void Start_Batch_List_Busy();
