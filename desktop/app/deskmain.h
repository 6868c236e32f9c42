// The desktop program's course: the start-up in its order (with the start
// screen), the question about the automatic patch check, the main sheet
// over the whole frame (built again after every resize) and the loop that
// dispatches its codes, keys and menus until the desktop ends.
#pragma once

// The whole program; never returns (the desktop ends through End_Desktop
// or the frame's close function, a failed start with exit code 0).
[[noreturn]] void Run_Desktop();

// The start-up, steps 1 to 27, up to the closed start screen and the laid
// out desk; a failed start ends the process with exit code 0.
void Desktop_Start_Up();

// What the other parts of the desktop hook into the desk's operations,
// its dispatch and each other's hooks; the start-up calls it before the
// start screen opens.
void Install_Desk_Parts();

// 1 when the stored value of NachzugAutoMode (null: none stored) means
// that the user was not asked yet: missing, "0", or not a number.
int Patch_Question_Needed(const char* stored);
// The question about the automatic patch check when it is needed; the
// answer stored as "1" or "-1".
void Ask_Patch_Check();

// 1 once the main sheet has been built and activated (a desk change
// then brings the storage panel up to date).
int Main_Sheet_Ready();
// The main sheet: built (first: the first build of the run) and taken
// down again.
void Build_Main_Sheet(int first);
void Tear_Down_Main_Sheet();
// The first drawing of the desk after the sheet is built: the drawer when
// DRAW is exactly "ON", else the open folder.
void Draw_Main_Sheet_Contents();
// 1 when the value of DRAW (null: unset) opens the drawer: "ON" exactly.
int Draw_Opens_Drawer(const char* value);
// One turn of the loop: the code the sheet returned handled. For the tests
// the loop's steps are open: the code as Edit_Prop_Sheet gave it.
void Handle_Main_Sheet_Code(int code);
// The context menu after a right click (a menu request: code 0).
void Show_Context_Menu();
[[noreturn]] void Run_Main_Loop();
