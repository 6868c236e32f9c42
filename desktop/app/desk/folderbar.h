// The folder bar under the tool bar: the folder-structure search, the
// recently opened folders, "zurück" and its return button, and the path of
// the open project folder as a row of names to click. Its list of recently
// opened folders is the one NAVIGATE.REM keeps between runs (desknav.h).
#pragma once

// The codes of the bar's three small buttons.
enum {
    FOLDER_BAR_SEARCH = 101,
    FOLDER_BAR_RECENT = 102,
    FOLDER_BAR_BACK = 103,
    FOLDER_BAR_RETURN = 104,
};

// Carries out a pending action of the bar's buttons or of a click on a
// name, or draws the bar into the view area (-1: the view area of the last
// drawing). 1 when the current folder changed (DESKV.folder_path,
// display_path, depth now name it; the caller enters it and reads its
// index), else 0.
int Draw_Folder_Bar(int view);
// Draws the bar in its last state.
void Redraw_Folder_Bar();

// A click on the name at position `index` (0 = the root's) of the display
// path: the path cut after it. 1 when it changed the folder.
int Folder_Bar_Cut_Path(int index);
// Goes to the back target (the folder opened before the current one); with
// `mark` the bar's next drawing shows the return button. 1 when the folder
// exists and became current.
int Folder_Bar_Go_Back(int mark);
// 1 after a "zurück": the bar shows the return button.
int Folder_Bar_Return_Shown();
// The sheet "Zuletzt geöffnete Projektordner": 1 when another folder was
// chosen and became current.
int Recent_Folders_Sheet();
// Sets the action the bar's next Draw_Folder_Bar carries out (a button code
// above, or FOLDER_BAR_NAME + the index of a clicked name).
enum { FOLDER_BAR_NAME = 1000 };
void Set_Folder_Bar_Action(int action);
