// The desktop's start-up, in its order: the window library and the temp
// number, the graphics, the start screen, the desk, the installation's
// checks, the tools, the program registry, the folder of the last run, the
// signals, the disk space, the shared block, the navigation, the patch
// question, the mailbox and the messenger; then the desk laid out.
#include "deskmain.h"

#include "tools/deskanimate.h"
#include "backup/backuppath.h"
#include "backup/backupsheet.h"
#include "backup/datacond.h"
#include "deskconf.h"
#include "objects/deskcreate.h"
#include "objects/deskdelete.h"
#include "desk/deskdispatch.h"
#include "desk/deskdraw.h"
#include "deskdrive.h"
#include "start/deskend.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "tools/desklogo.h"
#include "backup/deskmailbox.h"
#include "deskmenus.h"
#include "desk/deskoperations.h"
#include "programs/deskprograms.h"
#include "desk/deskpointer.h"
#include "register/deskregister.h"
#include "desk/deskservices.h"
#include "desk/desksettings.h"
#include "start/desksignal.h"
#include "start/deskstart.h"
#include "deskstate.h"
#include "tools/desktools.h"
#include "deskview.h"
#include "tools/drawer.h"
#include "tools/drawerbackup.h"
#include "backup/folderzip.h"
#include "base/globalstore.h"
#include "tools/integritysheet.h"
#include "start/messenger.h"
#include "multichoice/multiaction.h"
#include "multichoice/multichoice.h"
#include "objects/namesheets.h"
#include "objects/offercat.h"
#include "start/oswarning.h"
#include "backup/packsheet.h"
#include "progreg.h"
#include "objects/probsheet.h"
#include "objects/pseudocomp.h"
#include "programs/xobject.h"
#include "start/startchecks.h"
#include "start/startscreen.h"
#include "storage/storage.h"
#include "storage/storagepanel.h"

#include "plat/text.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvereg.h"
#include "qvesheet.h"
#include "qvetoolutil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void step() { Step_Start_Screen(); }

void progress(int n, const char* status) {
    Set_Start_Progress(n);
    Set_Start_Status_Text(status);
}

// How far the start-up has come: what an end of the session before the
// whole signal handling stands may save.
bool g_desk_loaded = false; // a desk occupied, its navigation list read
bool g_index_read = false;  // the index of the current folder read

// The session ends (SIGTERM, the window system) before start step 16: the
// saving steps of the close function, as far as their data is loaded, then
// exit code 0. The frame first gets back its own placement from under the
// start screen, so that the placement kept for the next start is its own.
void start_session_end() {
    if (Start_Screen.open) {
        QVESetWindowPos(Start_Screen.saved_x, Start_Screen.saved_y, Start_Screen.saved_w, Start_Screen.saved_h);
        NPIXEL_X = Start_Screen.saved_npixel_x;
        NPIXEL_Y = Start_Screen.saved_npixel_y;
    }
    if (g_index_read) Desktop_Session_End();
    // Not read yet: written now they would replace what is on disk with
    // nothing.
    if (!g_desk_loaded) Desk_Start_Operations.write_navigation = nullptr;
    Desktop_End_Steps(0);
    std::fflush(nullptr);
    std::exit(0);
}

int resize_callback(int width, int height) {
    // The start screen places the frame itself and keeps the screen's size
    // for its end; there is no desk yet to build again.
    if (Start_Screen.open) return 0;
    Desk_Resized(width, height);
    return 0;
}

} // namespace

void Install_Desk_Parts() {
    Install_Desk_Draw_Operations();
    Install_Desk_Layout_Operations();
    Install_Desk_Pointer_Operations();
    Install_Integrity_Operations();
    Install_Desk_Dispatch();
    Install_Desk_Operation_Rows();
    Install_Desk_Object_Actions();
    Install_Name_Sheet_Actions();
    Install_Desk_Create_Actions();
    Install_Desk_Services();
    Install_Pseudo_Actions();
    Install_Drawer_Actions();
    Install_Desk_Tools();
    Install_Drawer_Backup_Actions();
    Install_Desktop_Settings();
    Install_Desk_Animations();
    // After the dispatch: its rows for the notes and the history.
    Install_Program_Operations();
    Install_Mailbox_Operations();
    Install_Storage_Operations();
    Install_Storage_Panel_Operations();
    Install_Desk_Register_Operations();
    Install_Logo_Operations();
    Install_Folder_Zip_Operations();
    // After the creation, pseudo-component and pointer actions, whose link
    // hooks they fill, and after the drawer backup and the desk tools, whose
    // folder choice they give.
    Install_External_Component_Operations();
    Install_Package_Operations();
    Install_Copy_Category_Choice();
    Install_Backup_Path_Operations();
    // Multiple choice, and its actions on the chosen objects.
    Install_Multiple_Choice_Operations();
    Install_Multiple_Choice_Action_Operations();
    Install_Backup_Selection_Operations();
    Install_Data_Condition_Operations();
    // The class choice of "Bauteil erzeugen" and of the name sheet's
    // "Problemklasse ändern".
    Install_Problem_Class_Choice();
    Desk_Start_Operations.save_number_store = Save_Number_Store;
    // A desk change resets the storage panel and reminds of what lies in
    // the storage once the main sheet stands.
    Desk_Start_Operations.main_sheet_ready = Main_Sheet_Ready;
}

int Patch_Question_Needed(const char* stored) {
    if (!stored) return 1;
    int value = 0;
    if (std::sscanf(stored, "%d", &value) != 1) value = 0;
    return value == 0 ? 1 : 0;
}

void Ask_Patch_Check() {
    char stored[10] = "";
    const bool present = QVEGetUserString("NachzugAutoMode", stored, sizeof stored) == 1;
    if (!Patch_Question_Needed(present ? stored : nullptr)) return;
    static const char* const lines[] = {
        "trov ist stets bemüht, seinen Kunden die neuesten Programmversionen",
        "zur Verfügung zu stellen. Dies geschieht durch Herunterladen",
        "sogenannter Patch-Programme. Die aktuelle Patchliste kann jederzeit",
        "auf unserer Homepage eingesehen werden. Besonders komfortabel ist",
        "es, wenn QVE zu Beginn einer jeden Sitzung automatisch nach neuen",
        "Patches im Internet sucht. Die Patches werden mit dem QVE-Werkzeug",
        "heruntergeladen und installiert. trov empfiehlt, diesen automatischen",
        "Mechanismus zu nutzen. Dies setzt jedoch voraus, dass ihr Rechner am",
        "Internet angeschlossen ist.",
        " ",
        "Soll die automatische Patchkontrolle aktiviert werden?",
    };
    // The message keeps the lines' addresses until it is shown.
    static std::vector<std::string> shown;
    shown.clear();
    for (const char* line : lines) shown.push_back(plat_utf8_to_cp850(line));
    Init_Message();
    Set_Message_Title("automatische Patchkontrolle");
    for (const std::string& line : shown) Fill_Message(line.c_str());
    const int yes = Answer_is_Yes(1) == 1;
    char value[10];
    std::snprintf(value, sizeof value, "%d", yes ? 1 : -1);
    QVESetUserString("NachzugAutoMode", value);
}

void Desktop_Start_Up() {
    // 1: the window library takes the program's streams; the temp number.
    Init_Window_Library_Link();
    Claim_Temp_Number();
    DESK.dram[0] = DESK.home[0] = '\0';
    // Flags 0x5: the close box is on (the frame kinds have it off), so that
    // closing the frame reaches the close function; the screen follows the
    // frame's size, so that a resize reaches the size function and the main
    // sheet is built again at the new size.
    static const char* strings[15] = {nullptr, nullptr, "QVE - Kalmwerk - trov GmbH", nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, "0x5", "QVEDesk"};
    QVESetClientStrings(strings, 15);
    QVESetSizeFct(resize_callback);
    // 2, 3.
    if (Init_Grafik_Mode() != 0) std::exit(0);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    WHITE_CI = Nearest_Color_Index(255, 255, 255);
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_RFont();
    Init_Prop_Sheets();
    Setup_Desk_Palette();
    Install_Desk_Parts();
    // 4, 5.
    Open_Start_Screen();
    Apply_Console_Setting();
    char handle[32];
    std::snprintf(handle, sizeof handle, "%ld", long(reinterpret_cast<intptr_t>(QVEFrameHandle())));
    QVESetEnv("TROVQVEWND", handle, 1);
    QVESetCloseFct(Desktop_Close);
    Install_Session_End_Handling(start_session_end);
    // 6, 7.
    DESK.startup_mode = 1;
    std::string data;
    if (const char* d = QVEGetEnv("DATA")) data = d;
    else std::printf("unknown DATA (Environment)\n");
    Init_Hilfsblick(data.c_str(), "QVE_EXEC.HLP");
    const char* win = QVEGetEnv("TROVWIN");
    Set_Start_Software_Text(win ? win : "");
    // 8: the desk (its own steps 1 to 7). Without a desk there is nothing
    // to work on.
    Select_Desk();
    DESK.startup_mode = 0;
    if (!DESK.home[0]) End_Desktop();
    g_desk_loaded = true;
    step();
    // 9.
    Read_Desk_Environment();
    Migrate_Layout_Logos();
    Reset_Folder_Path();
    if (Enter_Current_Folder() != 0) {
        std::printf("qvedesk: %s\n", DESK.root);
        std::fflush(stdout);
        std::exit(0);
    }
    step();
    // 10.
    Set_Hilfsblick_Call_Allways_Flag(0);
    // 11, 12: the tools, each icon in the tool column.
    progress(8, "lade Basiswerkzeuge");
    step();
    Read_Cookies();
    step();
    progress(9, CP850("überprüfe Zusatzwerkzeuge"));
    step();
    Compute_Desk_Geometry();
    step();
    // 13.
    progress(11, "lade R7-Programmverwaltung");
    step();
    Load_Program_Registry();
    step();
    // 14: the pointer in the middle, or where the last run left it.
    DESKV.saved_mouse_x = NPIXEL_X / 2;
    DESKV.saved_mouse_y = NPIXEL_Y / 2;
    Restore_Desk_State();
    step();
    // 15, 16.
    progress(12, "lade Schreibtischdaten");
    step();
    Read_Desktop_Index();
    g_index_read = true;
    step();
    Init_Crit_Error();
    Install_Signal_Handling(End_Desktop, Desktop_Session_End);
    step();
    // 17, 18.
    Check_Spool_Folder();
    Check_OS_Compatibility();
    step();
    msShCu();
    Activate_Screen_Care_Function(0);
    Active_Desk_Object = nullptr;
    Call_Desk_Operation(OP_RESTORE_BATCH_STATE);
    // 19: too little room only warns.
    progress(13, CP850("überprüfe Speicherplatz"));
    step();
    Check_Disk_Space(DESKV.folder_path[0] ? DESKV.folder_path : DESK.root, 1000000.0, 2);
    Desk_Rebuild_Flag = 0;
    // 20, 21.
    progress(14, "installiere globalen QVE-Speicher");
    step();
    Create_Global_Data_Storage();
    progress(15, "installiere QVE-Navigation");
    step();
    if (Desk_Start_Operations.read_navigation) Desk_Start_Operations.read_navigation();
    step();
    // 22, 23.
    Ask_Patch_Check();
    Call_Desk_Operation(OP_RECOVER_EXTERNAL_WORK_COPIES);
    // 24, 25.
    progress(16, "installiere QVE-Kommunikationebene");
    step();
    Call_Desk_Operation(OP_INSTALL_COMMUNICATION_LAYER);
    step();
    Set_Start_Status_Text("installiere QVE-Messenger");
    Start_Chat_Receiver();
    step(), step(), step();
    // 26, 27.
    progress(17, "QVE komlett geladen");
    step(), step();
    Close_Start_Screen();
    Compute_Desk_Geometry();
    msSetMouseShiftLeftScrollActivity(1);
}

void Run_Desktop() {
    Desktop_Start_Up();
    Build_Main_Sheet(1);
    Draw_Main_Sheet_Contents();
    msStCu(DESKV.saved_mouse_x, DESKV.saved_mouse_y);
    Run_Main_Loop();
}
