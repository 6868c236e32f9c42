// Installing company logos from a medium: the folder's logos
// <prefix><i>.300/.360/.180 counted, the sheet "Logo - Installation", the
// choice of old logos to remove ("Auswahl Firmenlogos") and the copies into
// the installation's logo folder and its resolution folders.
#pragma once

#include <string>

struct LOGO_STATE {
    int new_count;       // new logos found
    int installed;       // slots in use
    int free_slot[10];   // 1..9: 1 when the slot is free
    char prefix[264];    // the new logos' prefix (system path)
};
extern LOGO_STATE Logo_State;

// The folder the printing reads logos from: %TROVTOP%\LAYOUT (made with its
// resolution folders when TROVTOP is set), else DATA.
std::string Logo_Install_Folder();
// Counts <prefix>1.300 .. <prefix>9.300 (each path printed as
// "Logo-Path=<%s>\n"); none: 0. Then marks each slot used when any variant
// of PRT_LOG<n> is in the logo folder; 1.
int Find_Logo_Files(const char* prefix);
// The sheets and the copying; Find_Logo_Files must have returned 1.
// 1 when logos were installed, 0 when cancelled or when a copy failed.
int Install_Logos();
// Draws a logo reduced by 4 at (x, y): n >= 0 the installed logo of slot
// n + 1, n < 0 the new logo <prefix><-n>.300. 0 when it cannot be read
// (or its header is not sound); columns past 500 are not drawn.
int Draw_Logo_Preview(int n, int x, int y);
// A page with a folded top-left corner of 10 pixels.
void Draw_Page_Shape(int x0, int y0, int x1, int y1);

// Calls into other parts; null: the desktop's own.
struct LOGO_HOOKS {
    void (*wait)(int ms); // the pauses that let the user read the sheet
};
extern LOGO_HOOKS Logo_Hooks;

// Hands the logo installation to the installations tool's logo choice:
// a medium's logos are <directory>FIRMA<i>.300/.360/.180.
void Install_Logo_Operations();
