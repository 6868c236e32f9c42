// Multiple choice on the desk: the list of chosen objects, the sheet that
// tells the mode is on, the mouse while it is on (hover info, a click
// toggles an object, a rubber band toggles every object wholly inside it,
// the tools refuse), choose all / none, the red frames after a redraw and
// the table of all data categories of the registry.
#include "multichoice.h"

#include "deskconf.h"
#include "objects/deskdelete.h"
#include "desk/deskdraw.h"
#include "deskmsg.h"
#include "desk/deskoperations.h"
#include "desk/deskpointer.h"
#include "desk/desksettings.h"
#include "desk/deskservices.h"
#include "base/desksheet.h"
#include "deskview.h"
#include "desk/folderbar.h"
#include "programs/proctable.h"
#include "progreg.h"
#include "storage/storagepanel.h"

#include "plat/text.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qverpc.h"
#include "qvesheet.h"
#include "qvetoolbusy.h"
#include "qvetoolutil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

OVERALL_CATEGORY_TABLE Overall_Category_Table{};
int Consider_Folders = 0;
int Recursive_Folders = 0;

namespace {

// The waits of the mouse: a hover polls every 100 ms for half a second; a
// movement beyond these pixels ends it, or starts a rubber band.
constexpr int HOVER_POLL_MS = 100;
constexpr double HOVER_SECONDS = 0.5;
constexpr int HOVER_TOLERANCE = 5;
constexpr int BAND_TOLERANCE_X = 7; // more than 7 in x
constexpr int BAND_TOLERANCE_Y = 7; // 8 or more in y

// The object's rectangle on the screen (both corners inside).
void screen_box(const DESKTOP_OBJECT* o, int* x1, int* y1, int* x2, int* y2) {
    *x1 = o->x - DESKV.scroll_x + DESKV.left;
    *y1 = o->y - DESKV.scroll_y + DESKV.top;
    *x2 = *x1 + o->width;
    *y2 = *y1 + o->height;
}

bool in_folder_list(const DESKTOP_OBJECT* o) {
    for (const DESKTOP_OBJECT* p = DESKV.head; p; p = p->next)
        if (p == o) return true;
    return false;
}

int animation_flags() {
    return Desk_Pointer_Hooks.animation_flags ? Desk_Pointer_Hooks.animation_flags()
                                              : Get_Animation_Flags(~0);
}

void show_info(DESKTOP_OBJECT* o) {
    if (Desk_Pointer_Hooks.show_object_info)
        Desk_Pointer_Hooks.show_object_info(o);
    else
        Show_Object_Info(o);
}

// Waits until the left button is up (or the frame's loop ends).
void wait_for_release() {
    while (M_LEFT) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        m.left = M_LEFT;
        if (GetQVEMessage(QVE_LEFT_CHANGE, &m) & QVE_LOOP_ENDED) return;
    }
}

void flush_drawing() {
    pxFlsh();
}

// A press on an object a started program works on: the object drawn busy
// until the button is released, then as before.
void show_busy(DESKTOP_OBJECT* o) {
    int x1, y1, x2, y2;
    screen_box(o, &x1, &y1, &x2, &y2);
    Set_Desk_Area_View();
    pxFgc(DESKV.drawer_open ? Desk_Colours[0] : Desk_Colours[4]);
    pxRect(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
    pxFgc(DESK_CI_BLACK);
    for (int d = 1; d <= 2; ++d) {
        pxLine(x1 - d, y1 - d, x2 + d, y1 - d);
        pxLine(x2 + d, y1 - d, x2 + d, y2 + d);
        pxLine(x2 + d, y2 + d, x1 - d, y2 + d);
        pxLine(x1 - d, y2 + d, x1 - d, y1 - d);
    }
    // The desk's mark of a component in work.
    Draw_Object_Mark(DESK_MARK_STATE5, x1, y1, 0);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    flush_drawing();
    wait_for_release();
    Set_Desk_Area_View();
    pxFgc(DESKV.drawer_open ? Desk_Colours[0] : Desk_Colours[4]);
    pxRect(x1 - 3, y1 - 3, x2 + 3, y2 + 3);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Draw_Desk_Object(o);
    if (Object_Is_Chosen(o) && Active_Desk_Object != o) {
        DESKTOP_OBJECT* was = Active_Desk_Object;
        Active_Desk_Object = o;
        Draw_Desk_Object(o);
        Active_Desk_Object = was;
    }
    flush_drawing();
}

// The picture box over an object that is never chosen, while the button
// is held.
void show_refusal(DESKTOP_OBJECT* o) {
    int x1, y1, x2, y2;
    screen_box(o, &x1, &y1, &x2, &y2);
    Set_Desk_Area_View();
    pxFgc(Nearest_RGB_Color(192, 192, 192));
    pxRect(x1, y1, x2, y2);
    pxFgc(DESK_CI_BLACK);
    pxLine(x1, y1, x2, y1);
    pxLine(x2, y1, x2, y2);
    pxLine(x2, y2, x1, y2);
    pxLine(x1, y2, x1, y1);
    // The picture's 64 x 64 upper left part, centred in the frame.
    pxDrawPartialTransparentDIB("winlogo.bmp", 0, 0, 64, 64, x1 + 1, y1 + 1, x2 - 1, y2 - 1, 0xC0,
                                PX_COLOR(-1), 192, 192, 192);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    flush_drawing();
    wait_for_release();
    Active_Desk_Object = nullptr;
    Set_Desk_Area_View();
    pxFgc(DESKV.drawer_open ? Desk_Colours[0] : Desk_Colours[4]);
    pxRect(x1, y1, x2, y2);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Draw_Desk_Object(o);
    flush_drawing();
}

// A press on a tool of the tool column: the tools do not work now.
void refuse_tool(int x, int y) {
    static const char* const lines[] = {"Die Werkzeuge sind im", "Mehrfachauswahlmodus",
                                        "deaktiviert"};
    int x1 = x, y1 = y, x2 = x + 199, y2 = y + 79;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Init_Message();
    Set_Message_Position(x1, y1);
    for (const char* l : lines)
        Fill_Message(l);
    Show_Message();
    wait_for_release();
    Quit_Message();
    flush_drawing();
}

// The left button pressed at (px, py) on the desk area.
void press(int px, int py) {
    if (Desk_Tool_At(px, py)) {
        refuse_tool(px, py);
        return;
    }
    if (px >= DESKV.right) {
        wait_for_release();
        return;
    }
    if (DESKTOP_OBJECT* o = Desk_Object_At(px, py)) {
        if (!Object_Never_Choosable(o) && Object_In_Work(o))
            show_busy(o);
        else
            Toggle_Object_Choice(o, 1);
        wait_for_release();
        return;
    }
    // An empty place: a rubber band once the mouse moved far enough.
    auto far = [&] {
        return std::abs(M_XPOS - px) > BAND_TOLERANCE_X || std::abs(M_YPOS - py) > BAND_TOLERANCE_Y;
    };
    while (M_LEFT && !far()) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        m.left = M_LEFT;
        if (GetQVEMessage(QVE_LEFT_CHANGE | QVE_MOVE, &m) & QVE_LOOP_ENDED) return;
    }
    // A release read together with the move (a quick drag on a busy
    // machine) still ends a band where the mouse was let go.
    if (!far()) return;
    int ex = M_XPOS, ey = M_YPOS;
    if (M_LEFT) Drag_Rubber_Rectangle(px, py, &ex, &ey);
    M_LEFT = 0;
    const int rx1 = std::min(px, ex), rx2 = std::max(px, ex);
    const int ry1 = std::min(py, ey), ry2 = std::max(py, ey);
    // The objects wholly inside, collected first: toggling redraws them.
    std::vector<DESKTOP_OBJECT*> inside;
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) {
        int x1, y1, x2, y2;
        screen_box(o, &x1, &y1, &x2, &y2);
        if (x1 >= rx1 && x2 <= rx2 && y1 >= ry1 && y2 <= ry2 && !Object_In_Work(o))
            inside.push_back(o);
    }
    for (DESKTOP_OBJECT* o : inside)
        Toggle_Object_Choice(o, 0);
    Update_Choice_Entries();
    flush_drawing();
}

// Without a pressed button: the info box of a component the pointer rests
// on for half a second. 1 when a left press came meanwhile (to be handled
// as a press).
bool hover(int x, int y) {
    if (!(animation_flags() & DESK_ANIMATION_INFO_ON_HOVER)) return false;
    if (x >= DESKV.right) return false;
    DESKTOP_OBJECT* o = Desk_Object_At(x, y);
    if (!o || o->kind != DESK_KIND_COMPONENT) return false;
    Set_Timeout(HOVER_SECONDS);
    for (;;) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        m.timeout = HOVER_POLL_MS;
        const unsigned r =
            GetQVEMessage(QVE_LEFT_DOWN | QVE_RIGHT_DOWN | QVE_MOVE | QVE_TIMEOUT, &m);
        if (r & QVE_LOOP_ENDED) return false;
        if (M_RIGHT) return false;
        if (M_LEFT) return true;
        if (std::abs(M_XPOS - x) > HOVER_TOLERANCE || std::abs(M_YPOS - y) > HOVER_TOLERANCE)
            return false;
        if (Timeout_Reached()) break;
    }
    show_info(o);
    return M_LEFT != 0;
}

// The sheet "Mehrfachauswahl eingeschaltet".
void announce_mode() {
    static const char* const lines[] = {"Im Mehrfachauswahlmodus",
                                        CP850("können mehrere Objekte"),
                                        CP850("gleichzeitig ausgewählt"),
                                        "werden.",
                                        CP850("Mit den ausgewählten Objekten"),
                                        CP850("(rot umrandet) können verwaltungs-"),
                                        CP850("technische Aktionen durchgeführt"),
                                        CP850("werden (siehe Menüauswahl).")};
    const int w = 292, h = 216;
    int x1 = NPIXEL_X / 2 - w / 2, y1 = NPIXEL_Y / 2 - h / 2, x2 = x1 + w - 1, y2 = y1 + h - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    if (Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Mehrfachauswahl eingeschaltet", 4, 1) != 0) {
        pxBuff(update);
        return;
    }
    Set_RPC_Color(-1, Nearest_Color_Index(229, 175, 113), MENUE_CI, MENUE_SHAD_CI, MENUE_LIN_CI,
                  MENUE_SUN_CI, Nearest_Color_Index(239, 239, 0));
    Draw_RPC_File("MULTI.RPC", x1 + 16, y1 + 40);
    int y = y1 + 46;
    for (int i = 0; i < 8; ++i) {
        Draw_Funny_Text_to_PS(x1 + 54, y, lines[i], 2, 2);
        y += i == 3 ? 19 : 13;
    }
    const int ok = Add_Single_Button_to_PS(x2 - 58, y2 - 38, 1, 1, nullptr, &SYMBOLIC_OK_RASTER);
    Set_ClickOutsideEvent_to_PS(1);
    Set_Windows_OK_Button(1);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(ok, 0, 0);
    Edit_Prop_Sheet();
    Undefine_Prop_Sheet();
    pxFlsh();
}

void redraw_folder_bar() {
    Redraw_Folder_Bar();
}

} // namespace

// ---- Objects that can be chosen -------------------------------------------------------

int Object_Never_Choosable(const DESKTOP_OBJECT* object) {
    if (!object) return 1;
    if (Is_Pseudo_Component(object)) return 1;
    if (object->kind == DESK_KIND_COMPONENT) return object->sub == 902 ? 1 : 0;
    // Components, project folders and links to external components only.
    return object->kind == DESK_KIND_FOLDER || object->kind == DESK_KIND_EXTERNAL ? 0 : 1;
}

int Object_In_Work(const DESKTOP_OBJECT* object) {
    if (!object) return 0;
    if (object->kind == DESK_KIND_COMPONENT) {
        if (!Check_Object_In_Process) return 0;
        std::string path = DESKV.folder_path;
        if (!path.empty() && path.back() != '\\') path += '\\';
        return Check_Object_In_Process((path + object->name).c_str(), 0) ? 1 : 0;
    }
    return Folder_Has_Processes(object);
}

// ---- The mode ----------------------------------------------------------------------------

void Start_Multiple_Choice() {
    if (DESKV.multiple_choice) return;
    DESKV.multiple_choice = 1;
    Empty_Choice_List();
    Close_Storage_Panel();
    announce_mode();
    Build_Overall_Category_Table();
    redraw_folder_bar();
}

void Finish_Multiple_Choice() {
    Empty_Choice_List();
    Active_Desk_Object = nullptr;
    Redraw_Desk_Objects();
    Update_Choice_Entries();
    DESKV.multiple_choice = 0;
    Reopen_Storage_Panel();
    const char* const lines[] = {"Mehrfachauswahl beendet"};
    Desk_Message(lines, 1);
    redraw_folder_bar();
    pxFlsh();
}

void Handle_Choice_Mode_Mouse() {
    const int x = M_XPOS, y = M_YPOS;
    if (!M_LEFT) {
        if (!hover(x, y)) return;
        press(M_XPOS, M_YPOS);
        return;
    }
    press(x, y);
}

void Toggle_Object_Choice(DESKTOP_OBJECT* object, int to_front) {
    if (!object) return;
    if (Object_Never_Choosable(object)) {
        if (to_front) show_refusal(object);
        return;
    }
    if (Remove_Object_From_Choice(object)) {
        Active_Desk_Object = nullptr;
    } else if (Add_Object_To_Choice(object)) {
        Active_Desk_Object = object;
    }
    Draw_Desk_Object(object);
    if (to_front) Move_Object_To_End(object);
    Update_Choice_Entries();
    flush_drawing();
}

void Select_All_Objects() {
    Empty_Choice_List();
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) {
        if (Object_Never_Choosable(o) || Object_In_Work(o)) continue;
        if (!Add_Object_To_Choice(o)) continue;
        Active_Desk_Object = o;
        Draw_Desk_Object(o);
    }
    Active_Desk_Object = nullptr;
    Update_Choice_Entries();
    flush_drawing();
}

void Deselect_All_Objects() {
    Empty_Choice_List();
    Active_Desk_Object = nullptr;
    Redraw_Desk_Objects();
    Update_Choice_Entries();
    flush_drawing();
}

void Redraw_Chosen_Objects() {
    // Only objects still in the open folder: a folder change leaves the
    // nodes of the one before.
    for (CHOICE_NODE* n = Choice_List.head; n; n = n->next) {
        if (!in_folder_list(n->object)) continue;
        Active_Desk_Object = n->object;
        Draw_Desk_Object(n->object);
    }
    Active_Desk_Object = nullptr;
}

// ---- The category table ------------------------------------------------------------

void Build_Overall_Category_Table() {
    OVERALL_CATEGORY_TABLE& t = Overall_Category_Table;
    if (t.built) return;
    t = OVERALL_CATEGORY_TABLE{};
    // Entry 0 is the class of objects without a program.
    for (int c = 1; c < Program_Class_Count && t.count < OVERALL_CATEGORY_MAX; ++c) {
        const PROGRAM_CLASS& pc = Program_Class_Table[c];
        for (int k = 0; pc.categories && k < pc.category_count && t.count < OVERALL_CATEGORY_MAX;
             ++k) {
            const DATA_CATEGORY& dc = pc.categories[k];
            bool known = false;
            for (int r = 0; r < t.count && !known; ++r)
                known = std::strncmp(t.rows[r].short_name, dc.short_name,
                                     sizeof t.rows[r].short_name) == 0;
            if (known) continue;
            OVERALL_CATEGORY& row = t.rows[t.count++];
            std::snprintf(row.short_name, sizeof row.short_name, "%.3s", dc.short_name);
            std::snprintf(row.long_name, sizeof row.long_name, "%.33s", dc.long_name);
        }
    }
    t.built = 1;
}

void Reset_Overall_Category_Table() {
    Overall_Category_Table = OVERALL_CATEGORY_TABLE{};
}

void Install_Multiple_Choice_Operations() {
    Desk_Operations[OP_START_MULTIPLE_CHOICE].run = Start_Multiple_Choice;
    Desk_Operations[OP_FINISH_MULTIPLE_CHOICE].run = Finish_Multiple_Choice;
    Desk_Operations[OP_HANDLE_CHOICE_MODE_MOUSE].run = Handle_Choice_Mode_Mouse;
    Desk_Operations[OP_REDRAW_CHOSEN_OBJECTS].run = Redraw_Chosen_Objects;
    Desk_Operations[OP_MC_DEACTIVATE].run = Deselect_All_Objects;
    Desk_Operations[OP_MC_ACTIVATE].run = Select_All_Objects;
    Desk_Draw_Hooks.draw_choice_frames = Redraw_Chosen_Objects;
    // Deleting an object enters it in the choice: only while the mode is on
    // (outside it the list would keep an object that is gone).
    Desk_Object_Hooks.add_object_to_choice = [](DESKTOP_OBJECT* o) {
        if (DESKV.multiple_choice) Add_Object_To_Choice(o);
    };
}
