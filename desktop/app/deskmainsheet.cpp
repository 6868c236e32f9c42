// The desktop's main sheet: one sheet over the whole frame with the desk
// area, the tool column, the tool bar and the folder bar, built again after
// every resize; and the loop that hands its codes to the dispatch. While an
// operation runs the frame keeps its size.
#include "deskmain.h"

#include "deskconf.h"
#include "objects/deskcreate.h"
#include "desk/deskdispatch.h"
#include "desk/deskdraw.h"
#include "deskindex.h"
#include "desk/desklayout.h"
#include "deskmenus.h"
#include "desk/deskoperations.h"
#include "desk/deskpointer.h"
#include "desk/deskservices.h"
#include "tools/desktools.h"
#include "deskview.h"
#include "tools/drawer.h"
#include "tools/drawerbackup.h"
#include "desk/folderbar.h"
#include "objects/pseudocomp.h"

#include "qveenv.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <cstring>

namespace {

enum { DESK_MOUSE = 1, TOOL_MOUSE = 4, TOOL_BAR = 30, FOLDER_BAR = 31, KEY = 32 };

int g_tool_view = -1, g_folder_view = -1;
int g_desk_area = -1;
bool g_built_once = false;

// The desk area or the tool column.
bool on_desk(int x, int y) {
    return (x >= DESKV.left && x < DESKV.right && y >= DESKV.top && y < DESKV.bottom) || x >= NPIXEL_X - 82;
}

void poll_processes() { Call_Desk_Operation(OP_POLL_PROCESSES); }

} // namespace

void Build_Main_Sheet(int first) {
    Compute_Desk_Geometry();
    const int W = NPIXEL_X, H = NPIXEL_Y;
    Set_NoFrameFlag_to_Next_PropSheet();
    Init_Mouse_Move_Restriction(0, 0, W - 1, H - 1);
    pxView(0, 0, W - 1, H - 1);
    const int update = pxBuff(-1);
    pxFgc(Desk_Colours[4]);
    pxRect(0, 0, W - 1, H - 1);
    Define_Prop_Sheet(0, 0, W - 1, H - 1, 0, 0, "", 30, -2);
    g_desk_area = Add_Escape_Area_to_PS(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom, 1, DESK_MOUSE);
    Set_Escape_Area_to_MouseMoveEvent(g_desk_area, 1);
    Add_Escape_Area_to_PS(W - 82, 0, W, H, 1, TOOL_MOUSE);
    const int area = Add_Scrollable_Area_to_PS(DESKV.left, DESKV.top, DESKV.right, DESKV.bottom, 1, 0,
                                               DESKV.layout_width, DESKV.layout_height, Desk_Scrolled, 0, 0);
    const int vslider = Add_VSlider_to_Scrollable_Area(area, 5, 50, 1, 2);
    const int hslider = Add_HSlider_to_Scrollable_Area(area, 5, 50, 1, 3);
    DESKV.scroll_area = area;
    Set_Desk_Sliders(vslider, hslider);
    if (DESKV.panel_open) Add_Escape_Area_to_PS(DESKV.panel_left - 8, DESKV.top, W - 88, DESKV.bottom, 1, 5);
    Set_CallSometimesFunc_to_PS(poll_processes);

    const PX_COLOR bar = Nearest_RGB_Color(198, 222, 228);
    pxFgc(bar);
    pxRect(0, 0, W - 1, 70);
    // The company's logo above the tool column.
    const int column = W - 82;
    pxDrawTransparentDIB("trov-logo.bmp", column - 20, 5, column + 73, 71, 201, PX_COLOR(-1), 212, 208, 200);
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
    Call_Desk_Operation(OP_DEFINE_STORAGE_PANEL_AREAS);
    Set_Prop_Sheet_Break_by_Menue();
    Set_Prop_Sheet_ReturnFlag(&Desk_Rebuild_Flag);
    Activate_Prop_Sheet();
    Call_Desk_Operation(OP_DRAW_STORAGE_PANEL_EDGE);
    DESKV.sheet_active = 1;
    Update_Desk_Scrolling();
    Redraw_Desk_Area();
    Layout_Scrollable_View_Area(g_tool_view);
    if (!first && g_built_once) Call_Desk_Operation(OP_RESHAPE_STORAGE_PANEL);
    else Call_Desk_Operation(OP_REMIND_STORAGE_NOT_EMPTY);
    g_built_once = true;
    Desk_Rebuild_Flag = 0;
    if (DESKV.multiple_choice) Call_Desk_Operation(OP_REDRAW_CHOSEN_OBJECTS);
    if (DESKV.multiple_choice || DESKV.drawer_open) Call_Desk_Operation(OP_CLOSE_STORAGE_PANEL);
    pxBuff(update);
    pxFlsh();
    Write_Organizer_List();
    Write_Program_Lists();
}

void Tear_Down_Main_Sheet() {
    Delete_Scrollable_View_Area(g_tool_view);
    Delete_Scrollable_View_Area(g_folder_view);
    g_tool_view = g_folder_view = -1;
    Set_Desk_Bar_Views(-1, -1);
    DESKV.scroll_area = -1;
    Set_Desk_Sliders(0, 0);
    Call_Desk_Operation(OP_FREE_STORAGE_PANEL_AREAS);
    Undefine_Prop_Sheet();
}

int Main_Sheet_Ready() { return DESKV.sheet_active ? 1 : 0; }

int Draw_Opens_Drawer(const char* value) { return value && std::strcmp(value, "ON") == 0 ? 1 : 0; }

void Draw_Main_Sheet_Contents() {
    // Back from an action batch of the open drawer: the drawer again. Only
    // "ON" exactly: the start script passes the value on unchanged.
    if (Draw_Opens_Drawer(QVEGetEnv("DRAW")) && !DESKV.drawer_open) {
        Open_Drawer();
        Draw_Tool_Bar(g_tool_view);
    }
}

void Show_Context_Menu() {
    if (DESKV.multiple_choice) return Show_Multiple_Choice_Menu();
    if (DESKTOP_OBJECT* o = Active_Desk_Object) {
        if (Show_Pseudo_Menu()) return;
        switch (o->kind) {
        case DESK_KIND_COMPONENT: Show_Component_Menu(3); return;
        case DESK_KIND_FOLDER: Show_Folder_Menu(); return;
        case DESK_KIND_EXTERNAL: Show_Link_Menu(); return;
        case DESK_KIND_PRINT_LIST: Show_Print_List_Context_Menu(); return;
        default:
            if (o->kind > 2) Show_Tool_Menu();
            return;
        }
    }
    if (DESKV.drawer_open) Show_Drawer_Menu();
    else Show_Desk_Menu();
}

void Handle_Main_Sheet_Code(int code) {
    if (Desk_Rebuild_Flag) {
        Tear_Down_Main_Sheet();
        Build_Main_Sheet(0);
        return;
    }
    switch (code) {
    case DESK_MOUSE:
    case TOOL_MOUSE:
        if (DESKV.multiple_choice && Call_Desk_Operation(OP_HANDLE_CHOICE_MODE_MOUSE)) break;
        Desk_Pointer_Event();
        // A rest of the pointer ends at a press without taking it: the
        // press is handled here, before its release is read (a click soon
        // after the pointer came to rest would be lost, and with it the
        // first half of a double click).
        if (M_LEFT && on_desk(M_XPOS, M_YPOS)) {
            Desk_Pointer_Event();
        } else if (M_RIGHT) {
            // The same for a right press: the menu it asks for, shown once
            // the button is up as the sheet's own menu request does (its
            // release may already be waiting behind the press, and the
            // sheet would read it first and see no press at all).
            const int x = M_XPOS, y = M_YPOS;
            QVE_MESSAGE up;
            InitQVEMessage(&up);
            GetQVEMessage(QVE_RIGHT_UP, &up);
            if (!DESKV.multiple_choice) Desk_Right_Press(x, y);
            Show_Context_Menu();
        }
        break;
    case 0:
        // A menu request (the right button) ends the edit with code 0; on an
        // object the menu is that object's.
        if (!DESKV.multiple_choice) Desk_Right_Press(M_XPOS, M_YPOS);
        Show_Context_Menu();
        break;
    case KEY:
        // An empty key buffer counts as code 0: a rebuild when one is due.
        Key_Event();
        if (Desk_Rebuild_Flag) {
            Tear_Down_Main_Sheet();
            Build_Main_Sheet(0);
            return;
        }
        break;
    default: Dispatch_Desk_Code(code); break;
    }
    // The folder bar's own drawing is all a click on it needs.
    if (code == FOLDER_BAR) return;
    Draw_Tool_Bar(g_tool_view);
    Call_Desk_Operation(OP_POLL_PROCESSES);
}

void Run_Main_Loop() {
    for (;;) {
        QVESetMinMaxSize(655, 528, 8000, 6000);
        Set_Escape_Area_to_MouseMoveEvent(g_desk_area, 1);
        const int code = Edit_Prop_Sheet();
        QVESetMinMaxSize(NPIXEL_X, NPIXEL_Y, NPIXEL_X, NPIXEL_Y);
        Handle_Main_Sheet_Code(code);
    }
}
