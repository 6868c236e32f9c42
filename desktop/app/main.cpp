// qvedesk: the desktop. It claims its temp number, opens its frame, brings
// a desk up (the selection sheet, or the only desk), runs the start-up
// checks and the messenger's receiver, and shows the desk: for now a sheet
// in the desk colour with the tool bar's "Schreibtisch wechseln" (11) and
// "Ende" (24).
#include "deskconf.h"
#include "deskend.h"
#include "deskstart.h"
#include "deskstate.h"
#include "messenger.h"
#include "progreg.h"
#include "startchecks.h"

#include "plat/text.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvefont.h"
#include "qvesheet.h"

#include <cstdio>
#include <string>

namespace {

enum { CHANGE_DESK = 11, END = 24 };

// The desk's sheet over the whole frame: the desk background in colour 5
// of the desk colours and the tool bar on top.
void open_desk_sheet() {
    const int update = pxBuff(-1);
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, 0, 0, "", 10, 0);
    pxFgc(Desk_Colours[4]);
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFgc(Nearest_RGB_Color(198, 222, 228));
    pxRect(0, 0, NPIXEL_X - 1, 40);
    // Buttons 11 and 24 in the places of the first and last of the tool
    // bar's fourteen.
    const int change = Add_Single_Button_to_PS(2, 8, 1, CHANGE_DESK, "Schreibtisch wechseln", nullptr);
    Set_Comment_to_Button_PS(change, "Schreibtisch\nwechseln");
    const int end = Add_Single_Button_to_PS(2 + 38 * 13, 8, 1, END, "Ende", nullptr);
    Set_Comment_to_Button_PS(end, "Ende");
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
}

} // namespace

int main() {
    Claim_Temp_Number();

    static const char* strings[15] = {nullptr, nullptr, "QVE - Kalmwerk - trov GmbH", nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, "QVEDesk"};
    QVESetClientStrings(strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "qvedesk: kein Grafikmodus\n");
        return 1;
    }
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    WHITE_CI = Nearest_Color_Index(255, 255, 255);
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 10, NPIXEL_Y - 10);
    QVESetCloseFct(Desktop_Close);
    if (const char* data = QVEGetEnv("DATA")) {
        const std::string folder = data;
        Init_Hilfsblick(folder.c_str(), "QVE_EXEC.HLP");
    }

    DESK.startup_mode = 1;
    Select_Desk();
    DESK.startup_mode = 0;
    // No desk (the installation unknown, or the desk management left to
    // another workstation): nothing to work on.
    if (!DESK.home[0]) End_Desktop();
    Read_Desk_Environment();
    Migrate_Layout_Logos();
    // ROOT is the current folder since the desk was occupied. The desk
    // tools' icons (Read_Cookies) come with the desk tools.
    Load_Program_Registry();
    Check_Spool_Folder();
    Check_Disk_Space(DESK.root, 1000000.0, 2);
    Start_Chat_Receiver();

    for (;;) {
        open_desk_sheet();
        const int code = Edit_Prop_Sheet();
        Undefine_Prop_Sheet();
        if (code == CHANGE_DESK) {
            Select_Desk();
        } else if (code == END) {
            if (Desktop_Close() & 0x8000) return 0;
        }
    }
}
