// The desktop's operations that other parts of the desktop bring: program
// starts and the process poller, the storage panel and the mailbox,
// external components, packages, statistics, the data condition, backups,
// the batch list and multiple choice. Main reaches them only through this
// table of named entries. An empty entry skips its start-up step; its
// code, key or menu row shows "<title>: in dieser Version noch nicht
// verfügbar" and changes nothing.
#pragma once

#include <string>
#include <vector>

enum DESK_OPERATION_ID {
    // Start-up and the main sheet.
    OP_RESTORE_BATCH_STATE,
    OP_RECOVER_EXTERNAL_WORK_COPIES,
    OP_INSTALL_COMMUNICATION_LAYER,
    OP_POLL_PROCESSES,
    // The storage panel.
    OP_DEFINE_STORAGE_PANEL_AREAS,
    OP_FREE_STORAGE_PANEL_AREAS,
    OP_DRAW_STORAGE_PANEL_EDGE,
    OP_RESHAPE_STORAGE_PANEL,
    OP_REMIND_STORAGE_NOT_EMPTY,
    OP_CLOSE_STORAGE_PANEL,
    OP_HANDLE_STORAGE_PANEL_PRESS,
    OP_HANDLE_STORAGE_PANEL_EVENT, // the code in Desk_Operation_Code
    // Multiple choice.
    OP_START_MULTIPLE_CHOICE,
    OP_FINISH_MULTIPLE_CHOICE,
    OP_HANDLE_CHOICE_MODE_MOUSE,
    OP_REDRAW_CHOSEN_OBJECTS,
    OP_SAVE_CHOSEN_OBJECTS,
    OP_MC_REMOVE,
    OP_MC_REMCAT,
    OP_MC_DEACTIVATE,
    OP_MC_ACTIVATE,
    // Objects and the desk.
    OP_SELECT_BACKUPS,
    OP_EDIT_DATA_CONDITION,
    OP_EXPORT_FOLDER_ZIP,
    OP_OPEN_EXTERNAL_COMPONENT,
    OP_CONVERT_TO_EXTERNAL_COMPONENT,
    OP_EDIT_LINK_OBJECT,
    OP_IMPORT_EXTERNAL_COMPONENT,
    OP_PRINT_WITH_PRINT_PROGRAM,
    OP_SEND_INPUT_DATA_MAIL,
    OP_LOAD_PACKAGE_SHEET,
    OP_DISK_STATISTICS,
    OP_MEMORY_SETTING,
    // The batch list.
    OP_OPEN_BATCH,
    OP_CLOSE_BATCH,
    OP_LIST_BATCH,
    OP_START_BATCH,
    OP_REMOVE_BATCH,
    OP_COUNT
};

struct DESK_OPERATION {
    const char* name;  // the operation's name in the code
    const char* title; // what the user calls it (UTF-8), for the notice
    void (*run)();     // null: not in this version
};
extern DESK_OPERATION Desk_Operations[OP_COUNT];
// The code of the storage panel's event (50, 51) for its operation.
extern int Desk_Operation_Code;

// Runs the entry: 1 when it ran, 0 after the notice of an empty entry.
int Run_Desk_Operation(int id);
// Runs the entry when it is filled, quietly skips it otherwise (start-up
// steps, drawing of a panel that is not there): 1 when it ran.
int Call_Desk_Operation(int id);
// The names of the empty entries, in table order.
std::vector<std::string> Empty_Desk_Operations();
// The notice "<title>: in dieser Version noch nicht verfügbar".
void Show_Operation_Notice(const char* title);
