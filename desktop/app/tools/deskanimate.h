// The two opening animations the settings switch on: a project folder
// opening in a framed square at its symbol, then a zoom to the folder
// area; the drawer sliding out of its icon to the left, then a zoom. The
// frames are small layered pictures of the desktop's own.
#pragma once

struct DESKTOP_OBJECT;

// Only when animation bit 1 is set.
void Animate_Folder_Opening(const DESKTOP_OBJECT* folder);
// Only when animation bit 2 is set. The screen under the frames is given
// back exactly.
void Animate_Drawer_Opening(const DESKTOP_OBJECT* icon);

// The pauses between frames (milliseconds); tests watch the frames here.
extern void (*Desk_Animation_Pause)(int ms);

// Frame counts and their pauses, as played.
enum { DESK_FOLDER_FRAMES = 8, DESK_DRAWER_FRAMES = 10, DESK_ZOOM_STEPS = 15 };
extern const int DESK_FOLDER_PAUSES[DESK_FOLDER_FRAMES];
extern const int DESK_DRAWER_PAUSES[DESK_DRAWER_FRAMES];
extern const int DESK_DRAWER_SHIFTS[DESK_DRAWER_FRAMES];

// The folder's and the drawer's hooks set to the animations.
void Install_Desk_Animations();
