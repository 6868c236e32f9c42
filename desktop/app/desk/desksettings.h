// The desktop's personal settings: the animation bits (environment
// variable ANIMATION, stored as the last line of DESKCONF.BAT), the user
// strings of the start animation, the added description, the mouse
// placement, the sheets' short keys, the console state and the file-search
// tool. Loaded on first use, reloaded after a desk change.
#pragma once
#include <cstdio>

// Animation bits.
enum {
    DESK_ANIMATE_FOLDER = 1, // project-folder opening
    DESK_ANIMATE_DRAWER = 2, // drawer opening
    DESK_ANIMATE_INFO = 4    // info flags at component symbols
};

struct DESKTOP_SETTINGS {
    int loaded;
    int animation;       // all bits set when ANIMATION is missing or no number
    int start_animation; // "QVEStartAnimationFlag"
    int added_text;      // "SetAddedTextFlag"
    int auto_mouse;      // "AutoMouseMoveMode"
    int short_keys[4];   // Esc, Enter, F1, Tab ("UseSheet...ShortKey")
    int console;         // "ConsoleOpenFlag": 1 invisible, 2 minimised, 3 open
    int search_tool;     // "SearchFileToolFlag": 1 Windows Explorer, 2 own
};
extern DESKTOP_SETTINGS Desktop_Settings;

// The user strings of the short keys, in the order of short_keys.
extern const char* const DESK_SHORT_KEY_NAMES[4];

void Load_Desktop_Settings();
void Reload_Desktop_Settings();
int Get_Animation_Flags(int mask);
int Get_Added_Text_Flag();
// The start animation's flag is the start screen's (startscreen.h).
// The console state shown (no console here: only kept); the search tool's
// user string written when it does not exist yet.
void Apply_Console_Setting();
// "SET ANIMATION=%08x" into the open batch file; the console state, the
// search tool, the added description and the start animation stored.
void Write_Desktop_Settings(FILE* batch);

// What the sheet edits in a working copy; OK takes it over.
struct DESKTOP_SETTINGS_EDIT {
    int folder_animation, drawer_animation, info_flags; // 0/1
    int console, search_tool, added_text, auto_mouse;
};
DESKTOP_SETTINGS_EDIT Desktop_Settings_Edit_Copy();
// OK: the animation bits become exactly the three edited ones, the rest
// taken over, the mouse placement and short keys stored and the library
// told; the storage settings saved (hook).
void Confirm_Desktop_Settings(const DESKTOP_SETTINGS_EDIT& edit);
// The sheet "Einstellungen": 2 after OK, 3 after cancel.
int Settings_Sheet();
// Sets a short key for this run (the sheet edits them in place).
void Set_Desk_Short_Key(int which, int on);

// Calls into other parts (null: nothing).
struct DESK_SETTINGS_HOOKS {
    // The storage and USB transfer modes (1 move, 2 copy, 3 ask).
    int (*get_transfer)(int usb);
    void (*set_transfer)(int usb, int mode);
    void (*save_storage_settings)();
};
extern DESK_SETTINGS_HOOKS Desk_Settings_Hooks;

// Ties the settings to the desk configuration (reload after
// DESKCONF.BAT, line 19 when it is written) and to the pointer's info
// flags.
void Install_Desktop_Settings();
