// The desk's storage: the storage area (#CLIP), the waste bin (#DELE) and
// the USB stick (<USB path>-QVE-Bauteildaten), their object lists, the
// settings file Clipboard.def, emptying and clearing, the keep-days sheet,
// the list icons, and moving objects between the open folder and the
// storage folders (with the progress strip). The panel that shows the
// lists is a module of its own; it calls the functions here.
#pragma once
#include "deskobj.h"

#include <cstdint>
#include <string>

enum STORAGE_TAB { STORAGE_TAB_AREA = 1, STORAGE_TAB_WASTE = 2, STORAGE_TAB_USB = 3 };
enum TRANSFER_MODE { TRANSFER_MOVE = 1, TRANSFER_COPY = 2, TRANSFER_ASK = 3 };

enum { STORAGE_USB_PATH_WIDTH = 260 };

struct STORAGE_SETTINGS {
    // Kept blank-padded to 260 characters, trimmed when used.
    char usb_path[STORAGE_USB_PATH_WIDTH + 1];
    int keep_days;         // 1..999
    int transfer_storage;  // TRANSFER_MODE between the desk and tab 1
    int transfer_usb;      // the same for tab 3
};
extern STORAGE_SETTINGS Storage_Settings;

// One list per tab (index 1..3; 0 unused), linked through next.
struct STORAGE_LIST {
    DESKTOP_OBJECT* head;
    DESKTOP_OBJECT* tail;
};
extern STORAGE_LIST Storage_Object_Lists[4];

// The tab the panel shows (1..3): the one value both the panel
// (Get_Storage_Tab/Set_Storage_Tab) and the transfers go by.
extern int Storage_Current_Tab;
// Makes a tab the current one (the desk core's storage list follows).
void Select_Storage_Tab(int tab);
// Free space on the USB stick in megabytes, -1 when unknown (set by
// Check_USB_Path).
extern double USB_Free_Megabytes;
// Set while objects are moved into or out of the storage: the desktop
// may not end then.
extern int Storage_Transfer_Running;
// The mode (1 move, 2 copy) of the last transfer.
extern int Transfer_Mode;
// 0 while a caller wants no list redraw of the panel (the waste bin's
// delete).
extern int Storage_List_Redraw;

// What the storage asks of the panel and the desk around it. Each may be
// null.
struct STORAGE_HOOKS {
    // Redraws the panel's list (scrolled to its end when asked); the panel
    // sets it.
    void (*redraw_list)(int scroll_to_end);
    // The transfer question: 1 move, 2 copy, 3 or 0 cancel (tests answer
    // here; null: the pop-up menu at the mouse).
    int (*ask_transfer_mode)();
    // The yes/no questions (1 yes; null: the message sheet, yes first).
    int (*question)(const char* const* lines, int count);
    // The keep-days sheet's answer (tests): the value confirmed, 0 cancel.
    // Null: the sheet.
    int (*keep_days_sheet)(int current);
    // Pause between two freed objects while the waste bin empties.
    void (*empty_pause)(int milliseconds);
    // Names a tab counts as taken besides those of its list: sets their
    // flags in `used` (numbered as in deskdesc.h; tests fill the name
    // space here).
    void (*names_in_use)(int tab, unsigned char* used);
};
extern STORAGE_HOOKS Storage_Hooks;

// ---- Settings ----------------------------------------------------------------------
// Reads %DRAM%\Clipboard.def; without it the defaults are set and written.
int Load_Storage_Settings();
// Writes %DRAM%\Clipboard.def; 0 when it cannot be created.
int Save_Storage_Settings();
// The USB path, trimmed, ending with a backslash (stored back padded).
// 1 when it is usable (writable, its drive answers); sets
// USB_Free_Megabytes.
int Check_USB_Path();
// The current tab's folder followed by a backslash ("?" for an unusable
// USB path). A static buffer.
const char* Storage_Tab_Folder();
// The folder of a given tab without the trailing backslash ("" when the USB
// path is unusable).
std::string Storage_Folder_Of(int tab);

// ---- Lists -------------------------------------------------------------------------
// Builds the list of tab 1, 2 or 3 from its folder (the waste bin's old
// entries purged); the old list must have been freed.
void Load_Storage_List(int tab);
// Frees a tab's objects with their layers and list icons.
void Free_Storage_List(int tab);
// Frees tabs 1 and 2, loads the settings and both lists: at every desk
// start.
void Reload_Storage_Lists();
void Free_USB_List();
void Refresh_USB_List();
// Appends an object to a tab's list (next cleared).
void Append_Storage_Object(int tab, DESKTOP_OBJECT* object);
// The number of objects in a tab's list.
int Storage_List_Count(int tab);

// The panel's options.
void Empty_Waste_Bin();
void Ask_Empty_Waste_Bin();
void Clear_USB_Stick();
void Edit_Waste_Bin_Keep_Days();

// The 16x16 list icon: 256 colours (PX_COLOR, malloc'd, 16 rows of 16)
// made from mask layers over the background colour; null when memory is
// short.
int32_t* Make_List_Icon(int layer_count, const MASK_LAYER* first, int background);
// The object's list icon (made on first use over the given background,
// kept in the object's extra block and released with it; null for an
// object without layers).
int32_t* Storage_List_Icon(DESKTOP_OBJECT* object, int background);
// Paints the object's list icon at (x, y); nothing without one.
void Draw_List_Icon(int x, int y, DESKTOP_OBJECT* object);
// Releases the object's list icon.
void Release_List_Icon(DESKTOP_OBJECT* object);

// A new object (in no list) owning copies of everything the object owns.
DESKTOP_OBJECT* Clone_Desk_Object(const DESKTOP_OBJECT* object);

// The folder choice: 1 when a folder was chosen (written to `path` without
// a trailing backslash, at most 260 characters); 0 when cancelled or the
// path is empty. Title "Pfad für USB-Stick auswählen:" when null.
int Browse_For_Folder(char* path, const char* title);

// ---- Transfers ---------------------------------------------------------------------
// Puts an object of the open folder into the current tab: 1 when it was
// moved (it left the open folder's list), 0 when copied, cancelled or
// failed. Its position is the drop point in screen coordinates.
int Put_Object_Into_Storage(DESKTOP_OBJECT* object);
// The same into the waste bin whatever tab is shown.
int Move_Object_To_Waste_Bin(DESKTOP_OBJECT* object);
// Takes an object of the current tab's list back into the open folder,
// dropped at (x, y) in screen coordinates. On the USB tab an object whose
// description on the stick differs (another stick) is refused with a
// message and the USB list is loaded anew: the object is then freed.
void Take_Object_From_Storage(DESKTOP_OBJECT* object, int x, int y);
// The file transfer (paths end with the four-letter names; folder flag 1:
// a project folder's tree). 1 done, 0 cancelled or failed.
int Transfer_Object_Files(const char* source, const char* target, int folder);
// <dir>\<name> made clean for use: 0 clean, 1 files left (warned).
int Clear_Unregistered_Files(const char* path);
// Bytes copied (the source's DOS time kept), -1 on failure.
long long Copy_File_Keep_Time(const char* source, const char* target);
// Mode 1 count, 2 copy, 3 delete; 0, or 1 when a copy failed.
int Walk_Folder_Tree(const char* source, const char* target, int mode, long* count,
                     long long* bytes, int bar);
// Deletes a whole storage tree: the path (system form, no trailing
// backslash) must resolve to a storage folder, or to a four-letter entry
// directly inside a storage folder or the open folder; symbolic links are
// never followed and no other file system is entered. 1 when gone.
int Remove_Storage_Tree(const char* path);

// Frees one storage object (its list icon, its layers, the record).
void Free_Storage_Object(DESKTOP_OBJECT* object);
// The first free storage name of a tab's list (AAAA, AAAB, ... ZZZZ) into
// `name` (5 bytes); 0 when every name is taken.
int Find_Free_Storage_Name(int tab, char* name);

// Messages: with Desk_Message_Sink set the sink gets the title as its
// first line, then the lines.
void Storage_Message(const char* title, const char* const* lines, int count);

// Sets the desk's hooks (settings page, start-up, delete, exit question).
void Install_Storage_Operations();
