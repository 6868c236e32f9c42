// The desktop's small services around the open folder: the object info
// box of a component, the program lists in TEMP for programs outside the
// desktop, and the screen shown while a batch list runs.
#pragma once
#include "deskobj.h"

// The info box beside the object until the next event (a button, the
// wheel, a key, a movement of more than 5 pixels); the screen restored.
void Show_Object_Info(DESKTOP_OBJECT* object);
// The box's rectangle for the object (tests, the golden comparison).
void Object_Info_Box(DESKTOP_OBJECT* object, int* x1, int* y1, int* x2, int* y2);
// Draws the box (without the wait and the restore).
void Draw_Object_Info(DESKTOP_OBJECT* object);

// %TEMP%\organizer.lst; %TEMP%\apps.lst and %TEMP%\progs.lst, the latter
// also starting %EXEC%\news.exe the first time in a process.
void Write_Organizer_List();
void Write_Program_Lists();

// The film strip painted while the batch list runs.
void Draw_Batch_Screen();

// Installs the pointer's info hook and the start's list writers.
void Install_Desk_Services();
