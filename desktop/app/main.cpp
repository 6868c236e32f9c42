// qvedesk: the desktop. It claims its temp number, opens its frame, sets up
// its palette, brings a desk up (the selection sheet, or the only desk),
// runs the start-up checks, reads the tool icons and the program registry,
// returns to the folder and scroll position of the last run, and shows the
// desk: one full-screen sheet with the tool bar, the folder bar, the desk
// area as a scrollable view of the open folder and the tool column. The
// codes the sheet returns go through the desk's dispatch table.
#include "deskconf.h"
#include "deskdelete.h"
#include "namesheets.h"
#include "deskanimate.h"
#include "deskcreate.h"
#include "globalstore.h"
#include "deskservices.h"
#include "pseudocomp.h"
#include "deskdispatch.h"
#include "deskdraw.h"
#include "deskend.h"
#include "desksettings.h"
#include "desktools.h"
#include "drawerbackup.h"
#include "drawer.h"
#include "deskindex.h"
#include "desklayout.h"
#include "deskpointer.h"
#include "deskstart.h"
#include "deskstate.h"
#include "deskview.h"
#include "folderbar.h"
#include "integritysheet.h"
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
#include "qveviewarea.h"

#include <cstdio>
#include <string>

namespace {

enum { DESK_MOUSE = 1, TOOL_MOUSE = 4, TOOL_BAR = 30, FOLDER_BAR = 31, KEY = 32 };

int g_tool_view = -1, g_folder_view = -1;

// The desk area or the tool column.
bool on_desk(int x, int y) {
    return (x >= DESKV.left && x < DESKV.right && y >= DESKV.top && y < DESKV.bottom) || x >= NPIXEL_X - 82;
}

int resize_callback(int width, int height) {
    Desk_Resized(width, height);
    return 0;
}

// The desk's main sheet over the whole frame.
void build_desk_sheet() {
    Compute_Desk_Geometry();
    const int W = NPIXEL_X, H = NPIXEL_Y;
    Set_NoFrameFlag_to_Next_PropSheet();
    Init_Mouse_Move_Restriction(0, 0, W - 1, H - 1);
    pxView(0, 0, W - 1, H - 1);
    const int update = pxBuff(-1);
    pxFgc(Desk_Colours[4]);
    pxRect(0, 0, W - 1, H - 1);
    Define_Prop_Sheet(0, 0, W - 1, H - 1, 0, 0, "", 30, -2);
    const int desk = Add_Escape_Area_to_PS(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom, 1, DESK_MOUSE);
    Set_Escape_Area_to_MouseMoveEvent(desk, 1);
    Add_Escape_Area_to_PS(W - 82, 0, W, H, 1, TOOL_MOUSE);
    const int area = Add_Scrollable_Area_to_PS(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom, 1, 0,
                                               DESKV.layout_width, DESKV.layout_height, Desk_Scrolled, 0, 0);
    const int vslider = Add_VSlider_to_Scrollable_Area(area, 5, 50, 1, 2);
    const int hslider = Add_HSlider_to_Scrollable_Area(area, 5, 50, 1, 3);
    DESKV.scroll_area = area;
    Set_Desk_Sliders(vslider, hslider);

    const PX_COLOR bar = Nearest_RGB_Color(198, 222, 228);
    pxFgc(bar);
    pxRect(0, 0, W - 1, 70);
    const int bars_right = W - 88 - 32;
    // Both bars report mouse moves, so that their tool tips follow the
    // pointer.
    Set_Escape_Area_to_MouseMoveEvent(Add_Escape_Area_to_PS(2, 3, bars_right, 39, 1, TOOL_BAR), 1);
    g_tool_view = Create_Scrollable_View_Area(2, 3, bars_right, 39, 0, 0);
    Set_View_Area_Frame(g_tool_view, 0);
    Draw_Tool_Bar(g_tool_view);
    Set_Escape_Area_to_MouseMoveEvent(Add_Escape_Area_to_PS(2, 45, bars_right, 67, 1, FOLDER_BAR), 1);
    g_folder_view = Create_Scrollable_View_Area(2, 45, bars_right, 67, 0, 0);
    Set_View_Area_Frame(g_folder_view, 0);
    Set_Desk_Bar_Views(g_tool_view, g_folder_view);
    Draw_Folder_Bar(g_folder_view);

    Set_KeyboardBreakEvent_to_PS(KEY);
    Set_Prop_Sheet_Break_by_Menue();
    Set_Prop_Sheet_ReturnFlag(&Desk_Rebuild_Flag);
    Activate_Prop_Sheet();
    DESKV.sheet_active = 1;
    Update_Desk_Scrolling();
    Redraw_Desk_Area();
    Layout_Scrollable_View_Area(g_tool_view);
    pxBuff(update);
    pxFlsh();
}

void tear_down_desk_sheet() {
    Delete_Scrollable_View_Area(g_tool_view);
    Delete_Scrollable_View_Area(g_folder_view);
    g_tool_view = g_folder_view = -1;
    Set_Desk_Bar_Views(-1, -1);
    DESKV.scroll_area = -1;
    Set_Desk_Sliders(0, 0);
    Undefine_Prop_Sheet();
}

} // namespace

int main() {
    Claim_Temp_Number();

    static const char* strings[15] = {nullptr, nullptr, "QVE - Kalmwerk - trov GmbH", nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, "QVEDesk"};
    QVESetClientStrings(strings, 15);
    QVESetSizeFct(resize_callback);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "qvedesk: kein Grafikmodus\n");
        return 1;
    }
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    WHITE_CI = Nearest_Color_Index(255, 255, 255);
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Prop_Sheets();
    Setup_Desk_Palette();
    Compute_Desk_Geometry();
    QVESetCloseFct(Desktop_Close);
    if (const char* data = QVEGetEnv("DATA")) {
        const std::string folder = data;
        Init_Hilfsblick(folder.c_str(), "QVE_EXEC.HLP");
    }
    Install_Desk_Draw_Operations();
    Install_Desk_Layout_Operations();
    Install_Desk_Pointer_Operations();
    Install_Integrity_Operations();
    Install_Desk_Dispatch();
    Install_Desk_Object_Actions();
    Install_Name_Sheet_Actions();
    Install_Desk_Create_Actions();
    Install_Desk_Services();
    Install_Pseudo_Actions();
    // The drawer: its close rows, its icon, the program classes' drawer
    // tools gathered while the registry loads.
    Install_Drawer_Actions();
    // The tool row's menu and double click; the settings behind the desk
    // configuration and the pointer's info flags.
    Install_Desk_Tools();
    Install_Drawer_Backup_Actions();
    Install_Desktop_Settings();
    // The folder and drawer opening animations the settings switch on.
    Install_Desk_Animations();
    Apply_Console_Setting();

    DESK.startup_mode = 1;
    Select_Desk();
    DESK.startup_mode = 0;
    // No desk (the installation unknown, or the desk management left to
    // another workstation): nothing to work on.
    if (!DESK.home[0]) End_Desktop();
    Read_Desk_Environment();
    // The shared block of the installation's programs: numbers, calculator
    // link, mailbox; its numbers go back into NUMSTORE at the end.
    Create_Global_Data_Storage();
    Desk_Start_Operations.save_number_store = Save_Number_Store;
    Migrate_Layout_Logos();
    Reset_Folder_Path();
    if (Enter_Current_Folder() != 0) {
        std::fprintf(stderr, "qvedesk: %s\n", DESK.root);
        return 0;
    }
    Read_Cookies();
    Compute_Desk_Geometry();
    Load_Program_Registry();
    // The lists other programs read of the registry (and the news once).
    Write_Organizer_List();
    Write_Program_Lists();
    // The pointer starts in the middle, or where it was when the desktop
    // ended for an action batch (#CURS).
    DESKV.saved_mouse_x = NPIXEL_X / 2;
    DESKV.saved_mouse_y = NPIXEL_Y / 2;
    Restore_Desk_State();
    Read_Desktop_Index();
    Check_Spool_Folder();
    Check_Disk_Space(DESK.root, 1000000.0, 2);
    Start_Chat_Receiver();

    build_desk_sheet();
    // Back from an action batch of the open drawer: the drawer again.
    if (const char* draw = QVEGetEnv("DRAW"); draw && std::string(draw) == "ON") {
        Open_Drawer();
        Draw_Tool_Bar(g_tool_view);
    }
    msStCu(DESKV.saved_mouse_x, DESKV.saved_mouse_y);
    for (;;) {
        QVESetMinMaxSize(655, 528, 8000, 6000);
        int code = Edit_Prop_Sheet();
        QVESetMinMaxSize(NPIXEL_X, NPIXEL_Y, NPIXEL_X, NPIXEL_Y);
        if (Desk_Rebuild_Flag) {
            Desk_Rebuild_Flag = 0;
            tear_down_desk_sheet();
            build_desk_sheet();
            continue;
        }
        switch (code) {
        case DESK_MOUSE:
        case TOOL_MOUSE:
            Desk_Pointer_Event();
            // A rest of the pointer ends at a press without taking it: the
            // press is handled here, before its release is read (a click
            // soon after the pointer came to rest would be lost, and with it
            // the first half of a double click).
            if (M_LEFT && on_desk(M_XPOS, M_YPOS)) Desk_Pointer_Event();
            break;
        case 0:
            // A right click ends the edit for the menu (the button is up
            // again by now).
            if (!Active_Desk_Object && !DESKV.drawer_open && !DESKV.multiple_choice) {
                Show_Desk_Menu();
            } else if (Active_Desk_Object && !DESKV.multiple_choice) {
                // The selected object's menu: a pseudo-component's own,
                // else a component's, a print-list link's.
                if (Show_Pseudo_Menu()) break;
                if (Active_Desk_Object->kind == DESK_KIND_COMPONENT)
                    Show_Component_Menu(3);
                else if (Active_Desk_Object->kind == DESK_KIND_PRINT_LIST)
                    Show_Print_List_Menu();
            }
            break;
        default: Dispatch_Desk_Code(code); break;
        }
        // The folder bar's own drawing is all a click on it needs.
        if (code == FOLDER_BAR) continue;
        Draw_Tool_Bar(g_tool_view);
    }
}
