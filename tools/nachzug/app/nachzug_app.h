// The patch installer's program: its run state and its screen.
#pragma once
#include "nachzug.h"

#include <string>

extern NACHZUG_RUN NACHZUG;

// The one screen: notices, selection, installation (down mode) or the
// availability notice (busy mode).
void Run_Patch_Dialogs();
// The close function: refused while an installation runs (the question
// comes before the next patch), else the end of the program.
int Nachzug_Close_Request();
// The message about a download folder that cannot be made, after the
// general patch page was opened.
void Nachzug_Folder_Error(const std::string& folder);
// Opens a page of the maker's web server in the user's browser.
void Open_Nachzug_Page(const std::string& path);
// Takes the window events waiting now (a close request during the
// installation).
void Pump_Nachzug_Events();
// The network warning and, on request, the check of the other desks.
void Show_Network_Warning(int area);
