// The desk tools: the icons of the tool row and the drawer's entries, run
// from their small menu ("starten", "abwählen", "Hilfe") or a double click.
// A tool named with one of the built-in keys is handled here, every other
// one by its item key (Run_Drawer_Item).
#pragma once

// "_RUNCOOKIE": the active tool run by its name, then deselected.
void Run_Cookie();
// "_HELPCOOKIE": the help topic of the active tool's name, then deselected.
void Help_Cookie();
// %EXEC%\Objektblick started (not waited for).
void Start_Object_Viewer();
// The panel at the right edge: 1 the web address, 2 the patch installer,
// 0 left or clicked beside it. Internet_Panel_Action does what was chosen.
int Internet_Panel();
void Internet_Panel_Action(int area);

// The installation's web address: the machine hive's "WebAddress" under
// the installation key ("" when none).
extern const char* const DESK_WEB_ADDRESS_VALUE;

// Calls into other parts; a null entry does what the desktop does without.
struct DESK_TOOL_HOOKS {
    void (*hardware_sheet)();        // null: Hardware_Configuration_Sheet
    void (*desk_config_sheet)();     // null: Desk_Configuration_Sheet
    void (*installations_tool)();    // null: Installations_Tool
    void (*messenger_sheet)();       // null: Messenger_Sheet
    void (*calculator)();            // null: the library's calculator
    int (*help)(const char* key);    // null: Hilfsblick
    int (*internet_panel)();         // null: Internet_Panel
    int (*open_address)(const char* address); // null: the system's opener
};
extern DESK_TOOL_HOOKS Desk_Tool_Hooks;

// The small menu of a chosen tool: "starten", "abwählen", "Hilfe".
void Show_Tool_Menu();

// The menu keys of the tool menu and the pointer's double click.
void Install_Desk_Tools();
