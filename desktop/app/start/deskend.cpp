// The desktop's end: the close function of its frame and the orderly end
// share the end steps, which give the desk and the installation back what
// this desktop held (its locks, its receiver, its scratch files).
#include "deskend.h"

#include "deskconf.h"

#include "deskmsg.h"
#include "deskstart.h"
#include "deskstate.h"
#include "desklist.h"
#include "desklock.h"
#include "base/globalstore.h"
#include "messenger.h"
#include "startchecks.h"

#include "plat/text.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvesheet.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

void Desktop_End_Steps(int waits) {
    QVECloseHelp();
    if (waits) pause_ms(300);
    Close_Desk_Tool_Windows();
    Release_Desk_Lock(Release_Desk_Management_Lock());
    // The receiver works in the desk folder: stopped before it is emptied.
    Stop_Chat_Receiver();
    if (Desk_Start_Operations.save_number_store) Desk_Start_Operations.save_number_store();
    // The numbers are saved: the shared block goes with this desktop, and
    // other programs stop using it now rather than when the process is gone.
    Release_Global_Data_Storage();
    if (Desk_Start_Operations.write_navigation) Desk_Start_Operations.write_navigation();
    // The desk's settings with the animation line of this session.
    if (DESK.dram[0]) Write_Desk_Config();
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    if (waits) pause_ms(100);
    if (!Start_Check_Hooks.clean_temp_folders) Start_Check_Hooks.clean_temp_folders = Clean_Desk_Temp_Folders;
    Clean_Desk_Temp();
}

void End_Desktop() {
    Desktop_End_Steps(1);
    std::fflush(nullptr);
    std::exit(0);
}

void Desktop_Session_End() {
    // The close box's saving, without its questions.
    if (!Backup_Selection_Mode && Desk_Start_Operations.close_desktop_index)
        Desk_Start_Operations.close_desktop_index();
    Desktop_End_Steps(0);
    std::fflush(nullptr);
    std::exit(0);
}

int Desktop_Close() {
    if (DESK.sheet_open) {
        const char* const lines[] = {CP850("Bitte schließen Sie zunächst"), "das Eigenschaftsblatt zur",
                                     "Schreibtischauswahl!"};
        Desk_Message(lines, 3);
        return 0;
    }
    if (!Confirm_Desktop_Exit()) return 0;
    if (!Backup_Selection_Mode && Desk_Start_Operations.close_desktop_index) Desk_Start_Operations.close_desktop_index();
    Desktop_End_Steps(0);
    return 0x8000;
}
