// The storage panel at the right of the desk area: its edge (dragged open
// and closed with a rubber band drawn in exclusive-or mode), the tab bar
// cut from ClipTabs.bmp, the list of the current tab with its option
// buttons and the USB status, the press on an object that drags it back
// onto the desk, and the reminder of objects left in the storage area.
// The lists and the transfers themselves belong to the storage module.
#include "base/desksheet.h"
#include "storagepanel.h"

#include "deskconf.h"
#include "desk/deskdraw.h"
#include "desk/desklayout.h"
#include "desk/deskoperations.h"
#include "start/deskstart.h"
#include "tools/drawer.h"
#include "deskmsg.h"
#include "deskview.h"
#include "desk/foldertree.h"
#include "storage.h"

#include "plat/text.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int (*Storage_Panel_Menu)(QVE_MENUE* menu) = Menue_Manager;

namespace {

const char TAB_PICTURES[] = "ClipTabs.bmp";
const char WASTE_WATERMARK[] = "Waste-Watermark.bmp";
enum { LIST_FONT = 0x41003, NAME_FONT = 4099, NOTE_FONT = 0x1000, ROW = 18 };
// The notice's lines end this far before the list's right edge.
enum { NOTE_MARGIN = 6 };

struct PanelState {
    int width = 0;
    int former_width = 0;
    // Closed for the drawer or the multiple choice, until reopened.
    bool hidden = false;
    bool shown = false; // the panel's members active
    // Members of the main sheet and the two view areas.
    int tab_escape = -1, list_escape = -1;
    int tab_view = -1, list_view = -1;
    int pending_tab = 0;
    int pending_option = 0;
    // The USB tab at its last drawing.
    bool usb_drawn = false;
    std::string usb_path;
    int usb_status = -1;
    // The list's colours.
    bool colours = false;
    PX_COLOR background = 0, red = 0, dark_red = 0, green = 0, black = 0;
    // The object being dragged out of the list (not drawn meanwhile).
    DESKTOP_OBJECT* dragged = nullptr;
};
PanelState g;

int screen_w() { return NPIXEL_X; }
int desk_right() { return NPIXEL_X - 88; }

void look_up_colours() {
    if (g.colours) return;
    g.background = Nearest_RGB_Color(211, 231, 235);
    g.red = Nearest_RGB_Color(255, 0, 0);
    g.dark_red = Nearest_RGB_Color(150, 50, 50);
    g.green = Nearest_RGB_Color(0, 150, 0);
    g.black = Nearest_RGB_Color(0, 0, 0);
    Init_Blue_Colour_Set();
    Init_Red_Colour_Set();
    Init_Yellow_Colour_Set();
    Init_Green_Colour_Set();
    Init_Grey_Colour_Set();
    g.colours = true;
}

std::string trimmed(const char* s) {
    std::string t = s;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    return t.substr(i);
}

// The first member of the main sheet with the code (the sheet's escape
// areas have codes of their own).
int escape_member(int code) {
    for (int i = 0; i < 64; ++i)
        if (Get_Prop_Sheet_ReturnCode(i) == code) return i;
    return -1;
}

// The press area (code 5) for the panel's width: from 8 pixels left of the
// edge to the desk's right edge; while open from top + 34 and 30 pixels
// short of the right edge.
void press_area_box(int* x1, int* y1, int* x2, int* y2) {
    *x1 = DESKV.panel_left - 8;
    *y1 = g.width ? DESKV.top + 34 : DESKV.top;
    *x2 = g.width ? desk_right() - 30 : desk_right();
    *y2 = DESKV.bottom;
}

const char* cp(const char* utf8) {
    static std::string texts[16];
    static int next = 0;
    std::string& t = texts[next++ % 16];
    t = plat_utf8_to_cp850(utf8);
    return t.c_str();
}

// The band of the tab picture for the current tab.
void paint_tabs(int x1, int y1, int x2, int y2, void*) {
    const int row = (std::clamp(Storage_Current_Tab, 1, 3) - 1) * 34;
    pxDrawPartialTransparentDIB(TAB_PICTURES, 0, row, 223, 33, x1, y1, x2, y2, 0xC9, -1, 192, 192, 192);
}

void paint_icon(int x1, int y1, int, int, void* user) { Draw_List_Icon(x1, y1, static_cast<DESKTOP_OBJECT*>(user)); }

// The small folder symbol of a stored project folder's sub-kind.
const char* folder_picture(int sub) {
    switch (sub) {
    case 3: return "OrdRot.bmp";
    case 4: return "OrdGelb.bmp";
    case 5: return "OrdBlau.bmp";
    case 8: return "OrdGruen.bmp";
    default: return "OrdStd.bmp";
    }
}


std::string shown_name(const DESKTOP_OBJECT* o) { return Desk_Shown_Name(o->display_name); }

void add_menu_item(QVE_MENUE_ITEM* item, const char* text, void (*fct)()) {
    *item = QVE_MENUE_ITEM{};
    item->text = const_cast<char*>(text);
    item->active = 1;
    item->fct = fct;
}

void waste_bin_menu() {
    QVE_MENUE_ITEM items[2];
    int n = 0;
    add_menu_item(&items[n++], cp("Aufbewahrungszeitraum festlegen"), Edit_Waste_Bin_Keep_Days);
    if (Storage_List_Count(STORAGE_TAB_WASTE) > 0)
        add_menu_item(&items[n++], cp("Mülleimer jetzt leeren"), Ask_Empty_Waste_Bin);
    QVE_MENUE menu{};
    menu.n = n;
    menu.items = items;
    Storage_Panel_Menu(&menu);
}

void usb_menu() {
    QVE_MENUE_ITEM items[2];
    add_menu_item(&items[0], cp("USB-Bauteilliste aktualisieren"), Refresh_USB_List);
    add_menu_item(&items[1], cp("Bauteildaten auf USB-Stick löschen"), Clear_USB_Stick);
    QVE_MENUE menu{};
    menu.n = 2;
    menu.items = items;
    Storage_Panel_Menu(&menu);
}

void choose_usb_path() {
    char path[STORAGE_USB_PATH_WIDTH + 2] = "";
    if (!Browse_For_Folder(path, nullptr)) return;
    std::string p = path;
    if (p.empty()) return;
    p += '\\';
    std::snprintf(Storage_Settings.usb_path, sizeof Storage_Settings.usb_path, "%-*s", STORAGE_USB_PATH_WIDTH,
                  p.c_str());
}

// The notice under the USB status, laid out for the list's width: its
// three lines read as one text and broken again before any line would pass
// the right margin (wider fonts give more lines). A line may break after a
// blank, or after the hyphen that ends "Windows-".
std::vector<std::string> usb_notice_lines(int width) {
    static const char* const notice[] = {"Bevor Sie den USB-Stick vom Rechner", "trennen, aktivieren Sie die Windows-",
                                         "Funktion: \"Hardware sicher entfernen\""};
    struct Piece {
        std::string text;
        bool blank_before;
    };
    std::vector<Piece> pieces;
    bool joined = false;
    for (const char* line : notice) {
        std::string l = line;
        size_t at = 0;
        bool first = true;
        while (at < l.size()) {
            size_t end = l.find(' ', at);
            if (end == std::string::npos) end = l.size();
            const std::string word = l.substr(at, end - at);
            if (!word.empty()) pieces.push_back({word, !(first && (joined || pieces.empty()))});
            first = false;
            at = end + 1;
        }
        joined = !l.empty() && l.back() == '-';
    }
    std::vector<std::string> out;
    std::string current;
    for (const Piece& p : pieces) {
        const std::string longer = current.empty() ? p.text : current + (p.blank_before ? " " : "") + p.text;
        if (current.empty() || Desk_Text_Width(longer.c_str(), NOTE_FONT) <= width) {
            current = longer;
        } else {
            out.push_back(current);
            current = p.text;
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

// The USB tab's head: the path button, the options, the path field and
// the status; the y where the rows start.
int draw_usb_head(int view, int w) {
    Add_View_Area_Bitmap_Button(view, 10, 3, 36, 32, TAB_PICTURES, 138, g.background, 0,
                                cp("Pfadangabe\neingeben,\nändern"), 2, &g.pending_option, nullptr);
    Add_View_Area_Bitmap_Button(view, w - 45, 5, 40, 29, TAB_PICTURES, 108, g.background, 0, "Optionen", 3,
                                &g.pending_option, nullptr);
    Add_View_Area_Text_Field(view, 60, 22, Storage_Settings.usb_path, 0, g.black, nullptr);
    Set_Last_Text_Field_Length(view, 13);
    Set_View_Area_Hover_Rect(view, 0, 0, w, 45);
    const int usable = Check_USB_Path();
    const std::string path = trimmed(Storage_Settings.usb_path);
    const bool path_changed = g.usb_drawn && path != g.usb_path;
    const bool status_changed = !g.usb_drawn || usable != g.usb_status;
    int rows;
    if (usable) {
        Add_View_Area_Text(view, 15, 45, "Status: bereit", LIST_FONT, g.green, 0);
        if (USB_Free_Megabytes >= 0) {
            char free_text[64];
            std::snprintf(free_text, sizeof free_text, " %.0f MB frei", USB_Free_Megabytes);
            Add_View_Area_Text(view, w - 12, 45, free_text, LIST_FONT, g.green, 1);
        }
        if (path_changed || status_changed) {
            if (path_changed) Save_Storage_Settings();
            Refresh_USB_List();
        }
        // Three lines of 13 pixels between the rules at 52 and 98, the rows
        // from 120; each further line moves the lower rule and the rows down.
        const std::vector<std::string> notice = usb_notice_lines(w - 20 - NOTE_MARGIN);
        int y = 65;
        for (const std::string& line : notice) {
            Add_View_Area_Text(view, 20, y, line.c_str(), NOTE_FONT, g.dark_red, 0);
            y += 13;
        }
        const int rule = y - 13 + 7;
        Add_View_Area_Line(view, 15, 52, 210, 52, g.dark_red);
        Add_View_Area_Line(view, 15, rule, 210, rule, g.dark_red);
        rows = rule + 22;
    } else {
        if (path_changed) Save_Storage_Settings();
        Add_View_Area_Text(view, 15, 45, "Status: kein Zugriff", LIST_FONT, g.red, 0);
        Free_USB_List();
        rows = 70;
    }
    g.usb_drawn = true;
    g.usb_path = path;
    g.usb_status = usable;
    return rows;
}

// Redraws the panel's list at once (the storage module's hook).
void redraw_list_hook(int scroll_to_end) {
    if (g.width && g.list_view >= 0) Draw_Storage_List(g.list_view, scroll_to_end);
}

// The desk area's frame, as the main sheet draws it around its
// scrollable area (the band cleared beside it takes its right side).
void draw_desk_frame() {
    if (DESKV.scroll_area < 0) return;
    Draw_Funny_Area_to_PS(4, DESKV.left - 2, DESKV.top - 2, DESKV.right + 2, DESKV.bottom + 2, 0);
}

void draw_rail() {
    const int e = DESKV.panel_left;
    const int update = pxBuff(-1);
    pxFgc(BLACK_CI);
    pxLine(e - 1, DESKV.top, e - 1, DESKV.bottom);
    pxLine(e - 1, DESKV.bottom, e - 6, DESKV.bottom);
    const PX_COLOR shades[4] = {-3, -1, -2, -4};
    for (int i = 0; i < 4; ++i) {
        pxFgc(shades[i]);
        pxLine(e - 2 - i, DESKV.top, e - 2 - i, DESKV.bottom - 1);
    }
    pxBuff(update);
}

// The rubber band of the edge drag at x: three lines, and one at the
// desk's right edge.
void rubber_band(int x) {
    for (int i = 0; i < 3; ++i) pxLine(x - 1 - i, DESKV.top, x - 1 - i, DESKV.bottom);
    pxLine(desk_right() - 1, DESKV.top, desk_right() - 1, DESKV.bottom);
    pxFlsh();
}

void drag_edge() {
    const int shown = Get_Mouse_Cursor_Counters();
    msHdCu();
    // The rail cleared, the band drawn over the edge.
    pxFgc(-1);
    pxRect(DESKV.panel_left - 6, DESKV.top, DESKV.panel_left - 2, DESKV.bottom);
    int op = 0, colour = 0;
    pxQBop(&op);
    pxQFgc(&colour);
    pxSBop(3);
    pxFgc(WHITE_CI);
    int band = DESKV.panel_left;
    rubber_band(band);
    msStCu(DESKV.panel_left, M_YPOS);
    int offset = DESKV.panel_left - desk_right();
    QVE_MESSAGE r;
    InitQVEMessage(&r);
    while (M_LEFT) {
        r.x = M_XPOS, r.y = M_YPOS, r.left = M_LEFT;
        GetQVEMessage(QVE_LEFT_UP | QVE_MOVE, &r);
        offset = M_XPOS > desk_right() ? 0 : std::clamp(M_XPOS - desk_right(), -STORAGE_PANEL_OPEN_WIDTH, 0);
        if (desk_right() + offset != band) {
            rubber_band(band);
            band = desk_right() + offset;
            rubber_band(band);
        }
    }
    rubber_band(band);
    pxSBop(op);
    pxFgc(colour);
    Set_Mouse_Cursor_Counters(shown);
    const int distance = std::min(std::abs(offset), std::max(0, (desk_right() - DESKV.left) - 130));
    g.width = distance >= STORAGE_PANEL_MIN_DRAG ? STORAGE_PANEL_OPEN_WIDTH : 0;
    Reshape_Storage_Panel();
    pxFlsh();
}

// The object of the list under the mouse (null: none).
DESKTOP_OBJECT* object_at(int mx, int my) {
    int sx = 0, sy = 0;
    Get_View_Area_Scroll_Offsets(g.list_view, &sx, &sy);
    for (DESKTOP_OBJECT* o = Storage_Object_Lists[Storage_Current_Tab].head; o; o = o->next) {
        const int lx = o->x + screen_w() - 342, base = o->y + DESKV.top - sy + 39;
        const int w = Desk_Text_Width(shown_name(o).c_str(), NAME_FONT);
        if (mx >= lx && mx <= lx + w && my >= base - 14 && my <= base + 2) return o;
    }
    return nullptr;
}

void highlight(DESKTOP_OBJECT* o) {
    int sx = 0, sy = 0;
    Get_View_Area_Scroll_Offsets(g.list_view, &sx, &sy);
    const std::string name = shown_name(o);
    const int lx = o->x + screen_w() - 342, base = o->y + DESKV.top - sy + 39;
    const int w = Desk_Text_Width(name.c_str(), NAME_FONT);
    int vx1, vy1, vx2, vy2;
    pxQVwp(&vx1, &vy1, &vx2, &vy2);
    const SCROLLABLE_VIEW_AREA& a = Scrollable_View_Areas[g.list_view];
    pxView(a.x1, a.y1, a.x2, a.y2);
    pxFgc(WHITE_CI);
    pxRect(lx - 2, base - 11, lx + w + 4, base + 3);
    Pop_RFont(NAME_FONT);
    pxFgc(BLACK_CI);
    pxText(lx, base, name.c_str(), int(name.size()));
    Push_RFont();
    pxView(vx1, vy1, vx2, vy2);
    pxFlsh();
}

void press_object() {
    if (DESKV.drawer_open || DESKV.multiple_choice) return;
    if (Active_Desk_Object) Deactivate_Cookie();
    const int px = M_XPOS, py = M_YPOS;
    DESKTOP_OBJECT* o = object_at(px, py);
    if (!o) return;
    Active_Desk_Object = o;
    highlight(o);
    QVE_MESSAGE r;
    InitQVEMessage(&r);
    bool dragging = false;
    while (M_LEFT) {
        r.x = M_XPOS, r.y = M_YPOS, r.left = M_LEFT;
        GetQVEMessage(QVE_LEFT_UP | QVE_MOVE, &r);
        if (!M_LEFT) break;
        if (std::abs(M_XPOS - px) > 10 || std::abs(M_YPOS - py) >= 11) {
            dragging = true;
            break;
        }
    }
    if (!dragging) {
        // A press without a drag changes nothing.
        Draw_Storage_List(g.list_view, 0);
        return;
    }
    g.dragged = o;
    Draw_Storage_List(g.list_view, 0);
    int x = M_XPOS, y = M_YPOS;
    Drag_Object_Outline(-o->width, o->height, &x, &y);
    g.dragged = nullptr;
    if (x < DESKV.right) {
        Take_Object_From_Storage(o, x, y);
    } else {
        Active_Desk_Object = nullptr;
    }
    if (g.list_view >= 0 && g.width) Draw_Storage_List(g.list_view, 0);
}

} // namespace

// ---- The operations -------------------------------------------------------------------------

int Storage_Tab_View() { return g.tab_view; }
int Storage_List_View() { return g.list_view; }

int Get_Storage_Tab() { return Storage_Current_Tab; }
void Set_Storage_Tab(int tab) {
    if (tab >= 1 && tab <= 3) Storage_Current_Tab = tab;
}

void Define_Storage_Panel_Areas() {
    const int W = screen_w(), top = DESKV.top, bottom = DESKV.bottom;
    g.tab_escape = Add_Escape_Area_to_PS(W - 342, top, W - 120, top + 33, 0, 50);
    Set_Escape_Area_to_MouseMoveEvent(g.tab_escape, 1);
    g.tab_view = Create_Scrollable_View_Area(W - 342, top, W - 120, top + 33, 0, 0);
    Set_View_Area_Frame(g.tab_view, 0);
    g.list_escape = Add_Escape_Area_to_PS(W - 342, top + 38, W - 120, top + 70, 0, 51);
    Set_Escape_Area_to_MouseMoveEvent(g.list_escape, 1);
    // The press area over the edge and the list (code 5): the main sheet
    // gives one while the panel is open; a closed panel needs it too, or
    // the edge could never be dragged open. It comes before the list's own
    // area, which would otherwise take every press on a row below the
    // list's head (the sheet gives a press to the first member under it)
    // and no object could be dragged out of the list.
    if (escape_member(5) < 0) {
        int x1, y1, x2, y2;
        press_area_box(&x1, &y1, &x2, &y2);
        Add_Escape_Area_to_PS(x1, y1, x2, y2, 1, 5);
    }
    g.list_view = Create_Scrollable_View_Area(W - 342, top + 38, W - 103, bottom, 0, 1);
    const int active = g.width ? 1 : 0;
    Change_Activity_PS(g.tab_escape, active);
    Change_Activity_PS(g.list_escape, active);
    Set_View_Area_Activity(g.tab_view, active);
    Set_View_Area_Activity(g.list_view, active);
    g.shown = active;
    g.usb_drawn = false;
}

void Free_Storage_Panel_Areas() {
    if (g.tab_view >= 0) Delete_Scrollable_View_Area(g.tab_view);
    if (g.list_view >= 0) Delete_Scrollable_View_Area(g.list_view);
    g.tab_view = g.list_view = -1;
    g.tab_escape = g.list_escape = -1;
}

void Reset_Storage_Panel() {
    g.width = 0;
    g.hidden = false;
    Reshape_Storage_Panel();
}

void Reshape_Storage_Panel() {
    const int W = screen_w();
    Set_Storage_Panel_Width(g.width);
    Compute_Desk_Geometry();
    const int top = DESKV.top, bottom = DESKV.bottom, right_end = DESKV.right;
    const int update = pxBuff(-1);
    // The sheet erases a member it hides with its own grey, also an escape
    // area that never drew anything: hide the closed panel's members before
    // the desk is drawn again over that place, not after. An opening panel
    // shows its members only once the desk has made room for them and what
    // the wide desk drew where the panel comes is gone.
    auto panel_activity = [](int active) {
        if (g.tab_escape >= 0) Change_Activity_PS(g.tab_escape, active);
        if (g.list_escape >= 0) Change_Activity_PS(g.list_escape, active);
        Set_View_Area_Activity(g.tab_view, active);
        Set_View_Area_Activity(g.list_view, active);
        g.shown = active;
    };
    if (!g.width) panel_activity(0);
    if (g.width) {
        pxFgc(-1);
        pxRect(right_end + 2, top - 2, DESKV.panel_left - 6, bottom + 2);
        pxRect(right_end + 2, bottom + 2, desk_right(), bottom + 20);
    } else {
        // Closed, the band right of the desk and the rows below it get the
        // main sheet's own background again, under the frame and the
        // sliders drawn anew: nothing the open panel drew there (its list's
        // slider, the rail and its foot, the cleared bands, the frame's
        // corner at the narrow desk) may stay on the desk.
        pxFgc(Desk_Colours[4]);
        pxRect(right_end + 1, top - 2, DESKV.panel_left - 6, bottom + 2);
        pxRect(DESKV.left - 2, bottom, desk_right(), bottom + 20);
        // The row above the desk that the open panel's tab bar cleared
        // belongs to the tool bar's band.
        pxFgc(Nearest_RGB_Color(198, 222, 228));
        pxRect(W - 118, top - 3, W - 100, top - 3);
    }
    if (DESKV.scroll_area >= 0) {
        Reshape_Scrollable_Area_PS(DESKV.scroll_area, DESKV.left, top, right_end, bottom, 5, 50, 5, 50);
        // The extent and the sliders of the new shape before the desk is
        // drawn in it: a desk made narrower by the panel shows its objects
        // with the slider that reaches what now stands beyond its edge.
        Refresh_Desk_Scrolling();
        if (!g.width) {
            // The frame first, the whole desk area over its inner edge, as
            // the main sheet draws them.
            draw_desk_frame();
            Redraw_Desk_Area();
        }
        Refresh_Scrollable_Area_PS(DESKV.scroll_area);
    }
    const int desk_escape = escape_member(1);
    if (desk_escape >= 0) Resize_Escape_Area_of_PS(desk_escape, DESKV.left, top, right_end, bottom);
    const int press = escape_member(5);
    if (press >= 0) {
        int x1, y1, x2, y2;
        press_area_box(&x1, &y1, &x2, &y2);
        Resize_Escape_Area_of_PS(press, x1, y1, x2, y2);
    }
    if (g.width) {
        if (!g.shown) {
            pxFgc(-1);
            pxRect(W - 342, top, W - 120, top + 33);
            pxRect(W - 342, top + 38, W - 120, bottom);
            panel_activity(1);
        }
        pxFgc(-1);
        pxRect(W - 118, top - 3, W - 100, top + 38);
        Draw_Storage_Tabs(g.tab_view);
        Draw_Storage_List(g.list_view, 0);
    }
    Draw_Storage_Panel_Edge();
    pxBuff(update);
    pxFlsh();
}

void Draw_Storage_Panel_Edge() {
    draw_rail();
    Free_All_SpecMouseLayout_Area_PS();
    Create_SpecMouseLayout_Area_PS(DESKV.panel_left - 8, DESKV.top, DESKV.panel_left - 1, DESKV.bottom, 16, 0);
}

void Close_Storage_Panel() {
    // Every rebuild of the desk while the drawer or the multiple choice holds
    // it closes the panel again: the width from before the first close stays.
    if (!g.hidden) g.former_width = g.width;
    g.hidden = true;
    if (!g.width) return;
    g.width = 0;
    Reshape_Storage_Panel();
}

void Reopen_Storage_Panel() {
    g.hidden = false;
    g.width = g.former_width;
    if (g.width)
        Reshape_Storage_Panel();
    else
        Draw_Storage_Panel_Edge();
}

void Draw_Storage_Tabs(int area) {
    if (area < 0) area = g.tab_view;
    if (area < 0) return;
    const int pending = g.pending_tab;
    g.pending_tab = 0;
    if (pending == 4) {
        g.width = 0;
        Reshape_Storage_Panel();
        return;
    }
    const int before = Storage_Current_Tab;
    if (pending >= 1 && pending <= 3) Storage_Current_Tab = pending;
    Clear_Scrollable_View_Area(area);
    Add_View_Area_Painted_Item(area, 0, 0, 223, 33, nullptr, paint_tabs);
    struct Rect {
        int tab, x1, x2;
    };
    Rect others[2];
    switch (Storage_Current_Tab) {
    case 2: others[0] = {1, 1, 47}, others[1] = {3, 133, 182}; break;
    case 3: others[0] = {1, 1, 47}, others[1] = {2, 47, 87}; break;
    default: others[0] = {2, 86, 133}, others[1] = {3, 133, 182}; break;
    }
    for (const Rect& r : others) Add_View_Area_Hot_Rect(area, r.x1, 2, r.x2, 33, r.tab, &g.pending_tab);
    Add_View_Area_Hot_Rect(area, 193, 6, 214, 29, 4, &g.pending_tab);
    Layout_Scrollable_View_Area(area);
    if (Storage_Current_Tab != before) Draw_Storage_List(g.list_view, 0);
}

void Draw_Storage_List(int area, int scroll_to_end) {
    if (area < 0) area = g.list_view;
    if (area < 0) return;
    look_up_colours();
    const int option = g.pending_option;
    g.pending_option = 0;
    if (option == 1) waste_bin_menu();
    if (option == 2) choose_usb_path();
    if (option == 3) usb_menu();

    Clear_Scrollable_View_Area(area);
    Set_View_Area_Background(area, g.background);
    int w = 0, h = 0;
    Get_View_Area_Size(area, &w, &h);
    const int tab = std::clamp(Storage_Current_Tab, 1, 3);
    int y = 25;
    if (tab == STORAGE_TAB_WASTE) {
        Add_View_Area_Bitmap(area, WASTE_WATERMARK, w - 110, h - 155, w, h - 15, g.background);
        Fix_Last_View_Area_Bitmap(area);
        Add_View_Area_Bitmap_Button(area, w - 45, 5, 40, 29, TAB_PICTURES, 108, g.background, 0, "Optionen", 1,
                                    &g.pending_option, nullptr);
        Set_View_Area_Hover_Rect(area, w - 50, 0, w, 45);
        y = 40;
    } else if (tab == STORAGE_TAB_USB) {
        y = draw_usb_head(area, w);
    }
    for (DESKTOP_OBJECT* o = Storage_Object_Lists[tab].head; o; o = o->next) {
        if (o == g.dragged) continue;
        const int kind = o->kind;
        if (kind == 12) {
            const char* picture = folder_picture(o->sub);
            Add_View_Area_Bitmap(area, picture, 23 - 9, y - 4 - 7, 23 + 8, y - 4 + 6, Nearest_RGB_Color(255, 0, 255));
        } else {
            Storage_List_Icon(o, g.background);
            Add_View_Area_Painted_Item(area, 15, y - 12, 31, y + 3, o, paint_icon);
        }
        o->x = 40;
        o->y = int16_t(y);
        Add_View_Area_Text(area, 40, y, shown_name(o).c_str(), LIST_FONT, tab == STORAGE_TAB_WASTE ? g.red : g.black, 0);
        y += ROW;
    }
    Layout_Scrollable_View_Area(area);
    if (scroll_to_end) {
        // The new content's height is known only after the layout.
        Set_View_Area_Scroll_Position(area, 0, 1);
        Layout_Scrollable_View_Area(area);
    }
    pxFlsh();
}

void Handle_Storage_Panel_Event(int code) {
    if (!g.width) return;
    if (code == 50) {
        if (g.tab_view >= 0 && Edit_Scrollable_View_Area(g.tab_view)) Draw_Storage_Tabs(g.tab_view);
        return;
    }
    if (code == 51) {
        // The list's head lies over its first rows: a press on an object's
        // label there is the press of the list, not one of the head's.
        if (M_LEFT && object_at(M_XPOS, M_YPOS)) {
            press_object();
            return;
        }
        if (Storage_Current_Tab != STORAGE_TAB_WASTE && Storage_Current_Tab != STORAGE_TAB_USB) return;
        if (M_YPOS > DESKV.top + 70) return;
        if (g.list_view >= 0 && Edit_Scrollable_View_Area(g.list_view)) Draw_Storage_List(g.list_view, 0);
    }
}

void Handle_Storage_Panel_Press() {
    if (M_XPOS <= DESKV.panel_left) {
        drag_edge();
        return;
    }
    if (g.width) press_object();
}

void Remind_Storage_Not_Empty() {
    if (Storage_List_Count(STORAGE_TAB_AREA) <= 0) return;
    const char* const lines[] = {"       ZUR ERINNERUNG:   ", "    Es befinden sich noch", "    Objekte in der Ablage!"};
    if (Desk_Message_Sink) {
        Desk_Message_Sink(lines, 3);
        return;
    }
    Init_Message();
    for (const char* l : lines) Fill_Message(l);
    Set_Message_Symbol(1, 0, 0, 0);
    Draw_Message();
}

void Install_Storage_Panel_Operations() {
    Desk_Operations[OP_DEFINE_STORAGE_PANEL_AREAS].run = Define_Storage_Panel_Areas;
    Desk_Operations[OP_FREE_STORAGE_PANEL_AREAS].run = Free_Storage_Panel_Areas;
    Desk_Operations[OP_DRAW_STORAGE_PANEL_EDGE].run = Draw_Storage_Panel_Edge;
    Desk_Operations[OP_RESHAPE_STORAGE_PANEL].run = Reshape_Storage_Panel;
    Desk_Operations[OP_REMIND_STORAGE_NOT_EMPTY].run = Remind_Storage_Not_Empty;
    Desk_Operations[OP_CLOSE_STORAGE_PANEL].run = Close_Storage_Panel;
    Desk_Operations[OP_HANDLE_STORAGE_PANEL_PRESS].run = Handle_Storage_Panel_Press;
    Desk_Operations[OP_HANDLE_STORAGE_PANEL_EVENT].run = [] { Handle_Storage_Panel_Event(Desk_Operation_Code); };
    Storage_Hooks.redraw_list = redraw_list_hook;
    // The desk start-up after a change of desk, and the drawer, which takes
    // the desk while it is open.
    Desk_Start_Operations.reset_storage_panel = Reset_Storage_Panel;
    Desk_Start_Operations.remind_storage_not_empty = Remind_Storage_Not_Empty;
    Drawer_Hooks.close_storage_panel = Close_Storage_Panel;
    Drawer_Hooks.open_storage_panel = Reopen_Storage_Panel;
}
