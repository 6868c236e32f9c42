// The print manager's main sheet: one full-window sheet with the toolbar at
// the top, the column of output devices on the left, the table of the job's
// print lists at the top right and the tabs of the current device below it.
#include "druckhof/mainsheet.h"
#include "druckhof/convert.h"
#include "druckhof/devices.h"
#include "druckhof/devtabs.h"
#include "druckhof/job.h"
#include "druckhof/languages.h"
#include "druckhof/listsel.h"
#include "druckhof/translate.h"

#include "satzutil/toolbar.h"

#include "qvecurob.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Opens the print manager's window and runs its main loop until a toolbar action ends it.
// Open_Print_Manager_Window has to come first, because it resets the shared state S and starts the
// graphics, font and sheet layers that Main_Sheet draws with. Main_Sheet builds the sheet through
// open_sheet, then waits in Edit_Prop_Sheet and turns the returned code into work on the toolbar,
// the list table, the tabs or the device column. After such work the areas that depend on it are
// redrawn explicitly, mostly from KVL_CURRENT_DEVICE. S holds the area handles, the tab on view,
// the tab asked for, and the device and kind last seen.
const char* const STRIP = "KVL\\KVL-Buts.bmp";
// The client strings in Open_Print_Manager_Window repeat this width as the text "735", so both
// have to change together.
const int WIDTH = 735;
const int NAME_FONT = 4096;

// A handle of -1 stands for an area or tab that does not exist. Open_Print_Manager_Window assigns
// a fresh copy, so nothing from an earlier run survives.
struct SHEET_STATE {
    int height = 620;
    int list_area = -1, tab_area = -1, device_area = -1;
    int tab_members[5] = {-1, -1, -1, -1, -1};
    KVL_DEVICE* shown = nullptr; // the device of the last pass
    int saved_kind = -1;         // its kind after the last pass
    bool first_pass = true;
    // Main_Sheet draws a tab when these two differ. A tab_shown of 0 means that no tab has been
    // drawn yet, which is why redraws elsewhere fall back to tab_wanted.
    int tab_shown = 0, tab_wanted = KVL_TAB_RANGE;
    int clicked = 0;          // number (from 1) of the device clicked in the column
    bool first_column = true; // the column's first drawing in the run
};
SHEET_STATE S;

struct COLUMN_COLOURS {
    bool made = false;
    PX_COLOR background, fill, border, black;
};
COLUMN_COLOURS C;

void make_colours() {
    if (C.made) return;
    C.background = Nearest_RGB_Color(236, 238, 246);
    C.fill = Nearest_RGB_Color(251, 251, 253);
    C.border = Nearest_RGB_Color(66, 109, 167);
    C.black = Nearest_RGB_Color(0, 0, 0);
    C.made = true;
}

void tell(const char* line) {
    const char* lines[] = {line};
    Druckhof_Message(lines, 1);
}

// Counts from 1, as S.clicked does: 3 takes two steps from the first device. Zero, a negative
// number or a number past the end of the list gives null.
KVL_DEVICE* device_number(int n) {
    KVL_DEVICE* d = KVL_DEVICES.first;
    for (int i = 1; d && i < n; ++i) d = d->next;
    return n > 0 ? d : nullptr;
}

// Has to run after a change of the current device, its kind or the number of chosen lists, since
// the buttons do not follow these by themselves. Button value 1 takes flags[0] and value 11 takes
// flags[10]; items with other values keep their state.
void update_toolbar() {
    int flags[11];
    Main_Sheet_Toolbar_Flags(KVL_CURRENT_DEVICE, Get_Chosen_List_Count(), CurOb_Object_Id(),
                             CurOb_Application_Number(), flags);
    for (int i = 0; i < KVL_TOOLBAR.count; ++i) {
        PICTURE_ROW_ITEM& it = KVL_TOOLBAR.items[i];
        if (it.value >= 1 && it.value <= 11) it.enabled = flags[it.value - 1];
    }
    Draw_Picture_Row_List(&KVL_TOOLBAR);
}

void draw_tab(int tab) {
    Draw_Device_Tab(S.tab_area, tab);
    S.tab_shown = tab;
}

// Moves only the register's mark and notes the wish. The contents follow from draw_tab, called
// directly or by the next pass of Main_Sheet. The test for -1 skips tabs that are not yet in the
// register.
void select_tab(int tab) {
    if (tab >= 1 && tab <= 5 && S.tab_members[tab - 1] >= 0) Set_Selected_Register_Member(S.tab_members[tab - 1]);
    S.tab_wanted = tab;
}

// Buttons 3 and 4 on the current device.
void output(int action) {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (!d) return;
    // Button 3 on an RTF or Vorlix device opens its export sheet (through
    // the device's output, which selects the driver first).
    if (action == 0) {
        if (d->kind == KVL_KIND_VIEWER) return;
    } else if (!(Is_Printer_Kind(d->kind) || d->kind == KVL_KIND_VIEWER)) {
        // Button 4 arrives as action 1 and runs only for printer kinds and the viewer, while
        // button 3 refuses just the viewer.
        return;
    }
    Run_Output_For_Device(action);
    pxFlsh();
}

// Does not write the device list, so changes since the last press of button 11 are not stored
// here. It does not return either, which is why case 10 in run_action has no break.
[[noreturn]] void end_without_saving() {
    Close_Print_Manager();
    std::fflush(stdout);
    std::exit(0);
}

// Runs a toolbar action; false when the sheet ends.
bool run_action(int code) {
    switch (code) {
    case 1:
        if (New_Device()) {
            Draw_Device_List(S.device_area);
            select_tab(KVL_TAB_DEVICE);
            draw_tab(KVL_TAB_DEVICE);
            double fx = 0, fy = 0;
            // The horizontal position is read first so that it can be handed back unchanged; only
            // the vertical one goes to 0, the top of the column. The area is laid out again for
            // the new position to show.
            Get_View_Area_Scroll_Position(S.device_area, &fx, &fy);
            Set_View_Area_Scroll_Position(S.device_area, fx, 0);
            Layout_Scrollable_View_Area(S.device_area);
            update_toolbar();
        }
        break;
    case 2:
        Delete_Device();
        Draw_Device_List(S.device_area);
        draw_tab(S.tab_shown ? S.tab_shown : S.tab_wanted);
        update_toolbar();
        break;
    case 3: output(0); break;
    case 4: output(1); break;
    case 5:
        Delete_Selected_Print_Lists();
        Draw_Print_List_Selection(S.list_area);
        update_toolbar();
        break;
    case 6:
        // The call waits for the notes program to end and refreshes the list table, so the table
        // drawn next already has the new remarks.
        Start_Notes_Program();
        Draw_Print_List_Selection(S.list_area);
        update_toolbar();
        break;
    case 7:
        Export_Translation_Texts();
        End_Translation();
        Check_Device_Languages(1);
        // The other tabs need no redraw here, because a tab is drawn afresh when it is selected.
        if (S.tab_shown == KVL_TAB_CONTENT) draw_tab(KVL_TAB_CONTENT);
        break;
    case 8: Hilfsblick("KVL"); break;
    // The areas go before the sheet that carries them, and their handles fall back to -1 so that
    // none outlives its area. False makes Main_Sheet return; graphics mode is left running, as
    // Close_Print_Manager is not called on this way.
    case 9:
        Delete_Scrollable_View_Area(S.list_area);
        Delete_Scrollable_View_Area(S.tab_area);
        Delete_Scrollable_View_Area(S.device_area);
        S.list_area = S.tab_area = S.device_area = -1;
        Undefine_Prop_Sheet();
        return false;
    case 10: end_without_saving();
    case 11: Save_Device_List(); break;
    default: break;
    }
    return true;
}

// S.height must be set before, because the lower regions are placed from it. The areas are created
// first, then the sheet is activated, and only then are they filled with devices, lists and the
// tab.
void open_sheet(int list_read_ok) {
    const int h = S.height;
    NPIXEL_X = WIDTH;
    NPIXEL_Y = h;
    // Equal minimum and maximum sizes hold the window at one size, which the fixed positions below
    // rely on.
    QVESetMinMaxSize(WIDTH, h, WIDTH, h);
    Init_Mouse_Move_Restriction(0, 0, WIDTH - 1, h - 1);
    Set_Prop_Sheet_Screen_Base(2, 2, 725, h - 10);
    const int update = pxBuff(-1);
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, WIDTH - 1, h - 1, 0, 0, "", 100, 0);
    pxFgc(GetQVEColor(-1));
    pxRect(0, 0, WIDTH - 1, h - 1);
    pxDrawPartialDIB(STRIP, 0, 0, WIDTH, 67, 0, 0, WIDTH - 1, 66, 201, PX_COLOR(0x80000000u));
    // The four regions answer mouse moves too: their owners follow the
    // mouse (hover pictures, tool tips) until it leaves them.
    const int regions[4][4] = {{12, 0, 731, 67}, {140, 69, 731, h - 341}, {140, h - 312, 731, h - 4},
                               {2, 69, 113, h - 4}};
    for (int i = 0; i < 4; ++i) {
        // The last argument is the code that Edit_Prop_Sheet returns for the region: 1 toolbar, 2
        // lists, 3 tabs, 4 devices. The order of the table above must therefore match the switch
        // in Main_Sheet.
        const int e = Add_Escape_Area_to_PS(regions[i][0], regions[i][1], regions[i][2], regions[i][3], 1, i + 1);
        Set_Escape_Area_to_MouseMoveEvent(e, 1);
    }
    S.list_area = Create_Scrollable_View_Area(140, 69, 731, h - 341, 0, 0);
    S.tab_area = Create_Scrollable_View_Area(140, h - 312, 731, h - 4, 0, 0);
    // Keys reach the sheet (Escape, short keys) while the pointer rests on
    // the tabs.
    Set_View_Area_Key_Break(S.tab_area, 1);
    S.device_area = Create_Scrollable_View_Area(2, 69, 133, h - 4, 0, 1);
    // The tab labels first: the register keeps what lies under its tabs.
    // Each label in the middle of its tab: this system's raster font is
    // wider than the tabs' fixed places allow for "Druckbereich".
    const char* labels[5] = {CP850("Gerät"), "Layout", "Inhalt", "Druckbereich", "Kopfzeilen"};
    pxFgc(Nearest_RGB_Color(0, 0, 0));
    for (int i = 0; i < 5; ++i) {
        // Tab i reaches from 140 + 100 * i to 239 + 100 * i, so its middle is near 190 + 100 * i.
        // A label 60 pixels wide on the third tab starts at 390 - 30 = 360.
        const int x = 190 + 100 * i - Text_Width_in_Font(labels[i], 4096) / 2;
        Pop_RFont(4096);
        pxText(x, h - 321, labels[i], int(std::strlen(labels[i])));
        Push_RFont();
    }
    const int reg = Add_Register_to_PS(140, h - 338, 639, h - 314, h - 314);
    // A click on a tab comes back as 10001 to 10005; Main_Sheet subtracts 10000 to get the tab
    // number.
    for (int i = 0; i < 5; ++i) S.tab_members[i] = Add_Member_to_Register(reg, 140 + 100 * i, 239 + 100 * i, 1, 10001 + i);
    select_tab(KVL_JOB.mode <= 1 ? KVL_TAB_RANGE : KVL_TAB_DEVICE);
    S.tab_shown = 0;
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    // Runs before the column is drawn, so that a device added here already appears in it.
    Offer_Standard_Devices();
    Draw_Device_List(S.device_area);
    Draw_Print_List_Selection(S.list_area);
    update_toolbar();
    draw_tab(S.tab_wanted);
    // Remembering device and kind now keeps the loop in Main_Sheet from taking the starting kind
    // for a change by the user and overwriting the settings with defaults.
    S.shown = KVL_CURRENT_DEVICE;
    S.saved_kind = S.shown ? S.shown->kind : -1;
    S.first_pass = false;
    pxFlsh();
    if (!list_read_ok) {
        Init_Message();
        Set_Message_Title("Fehler beim Lesen der Druckereinstellungen!");
        Fill_Message("Kontrollieren Sie die Einstellungen.");
        Draw_Message();
    }
    Check_Device_Languages(1);
}

} // namespace

// The list area runs from 69 to h - 341, so 410 is what the sheet needs besides it. A selection
// view of 250 gives a height of 660; one of 210 or less gives the minimum of 620.
int Main_Sheet_Height() { return std::max(620, 410 + Get_Selection_View_Height()); }

// Works from its arguments alone; flags[i] belongs to button i + 1. With lists chosen, an RTF
// device enables button 3 but not 4, a viewer 4 but not 3, and a PDF writer both. Without a device
// buttons 2, 3 and 4 are off.
void Main_Sheet_Toolbar_Flags(const KVL_DEVICE* d, int lists, int object_id, int application, int flags[11]) {
    const int kind = d ? d->kind : -1;
    const bool chosen = lists > 0;
    for (int i = 0; i < 11; ++i) flags[i] = 1;
    flags[1] = d != nullptr;
    flags[2] = chosen && d && kind != KVL_KIND_VIEWER;
    flags[3] = chosen && d && (kind == KVL_KIND_PRINTER || kind == KVL_KIND_VIEWER || kind == KVL_KIND_PDF_WRITER);
    flags[4] = chosen;
    flags[5] = object_id != 0;
    flags[6] = application != 0;
}

// Called when the kind of the current device has changed, not when another device becomes current.
// It replaces symbol, font settings and name, so earlier choices there are lost. An unknown kind
// keeps them, but still goes through the standard marks below.
void Apply_Device_Kind_Defaults(KVL_DEVICE* d) {
    if (!d) return;
    KVL_DEVICE_SETTINGS& s = d->settings;
    const char* name = nullptr;
    switch (d->kind) {
    case KVL_KIND_PRINTER:
        d->symbol = 0, s.font_kind = 1, s.font_style = 1, name = "Drucker";
        // Only an empty header is replaced; another choice stays. A device that was an RTF file,
        // which forces the empty header, thus gets the minimal one as a printer.
        if (s.header_kind == KVL_HEADER_EMPTY) s.header_kind = KVL_HEADER_MINIMAL;
        break;
    case KVL_KIND_VIEWER: d->symbol = 13, s.font_kind = 1, s.font_style = 1, name = "Viewer"; break;
    case KVL_KIND_TEXT_FILE:
        d->symbol = 15, s.font_style = 1, name = "Textdatei";
        d->paper_format = 0, d->height = 297, d->width = 210;
        break;
    case KVL_KIND_RTF_FILE:
        d->symbol = 10, s.font_kind = 3, s.font_style = 1, s.header_kind = KVL_HEADER_EMPTY, name = "RTF-Datei";
        break;
    case KVL_KIND_VORLIX_FILE: d->symbol = 15, s.font_kind = 3, s.font_style = 1, name = "Vorlix"; break;
    case KVL_KIND_PDF_WRITER: d->symbol = 8, s.font_kind = 1, s.font_style = 1, name = "PDF-Writer"; break;
    default: break;
    }
    if (name) Set_Device_Name(d, name);
    // The standard printer or viewer that became another kind is no
    // standard any more; the column's next drawing marks another one.
    if (KVL_STANDARD_PRINTER == d && d->kind != KVL_KIND_PRINTER) KVL_STANDARD_PRINTER = nullptr, d->standard = 0;
    if (KVL_STANDARD_VIEWER == d && d->kind != KVL_KIND_VIEWER) KVL_STANDARD_VIEWER = nullptr, d->standard = 0;
    // Covers a device that carries the mark although neither standard pointer names it.
    if (d->kind != KVL_KIND_PRINTER && d->kind != KVL_KIND_VIEWER) d->standard = 0;
    Attach_RTF_Settings(d);
}

int Save_Device_List() { return Write_Device_List(); }

// Does more than draw: a click noted in S.clicked becomes the current device here. Callers
// therefore draw the column first and the tab and toolbar after it.
void Draw_Device_List(int area) {
    make_colours();
    if (S.clicked > 0) {
        if (KVL_DEVICE* d = device_number(S.clicked)) KVL_CURRENT_DEVICE = d;
        S.clicked = 0;
    }
    Fix_Standard_Devices();
    Clear_Scrollable_View_Area(area);
    Set_View_Area_Background(area, C.background);
    int n = 0, current = 0;
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next) {
        // The first device starts at 5, the third at 185. From here on n is already the device's
        // number counted from 1, as device_number expects it.
        const int y = 5 + 90 * n++;
        if (d == KVL_CURRENT_DEVICE) {
            current = n;
            Add_View_Area_Rectangle(area, 5, y, 111, y + 85, C.fill);
            Add_View_Area_Line(area, 5, y, 111, y, C.border);
            Add_View_Area_Line(area, 111, y, 111, y + 85, C.border);
            Add_View_Area_Line(area, 5, y + 85, 111, y + 85, C.border);
            Add_View_Area_Line(area, 5, y, 5, y + 85, C.border);
        }
        Add_View_Area_Painted_Item(area, 15, y + 1, 95, y + 70, d, Paint_Device_Symbol);
        const char* name = Device_Name(d);
        Add_View_Area_Text(area, 57 - Text_Width_in_Font(name, NAME_FONT) / 2, y + 79, name, NAME_FONT, C.black, 0);
        // The hot rectangle stores n in S.clicked when it is hit, so S must outlive the area. The
        // current device gets none, as choosing it again would change nothing.
        if (d != KVL_CURRENT_DEVICE) Add_View_Area_Hot_Rect(area, 5, y, 111, y + 85, n, &S.clicked);
    }
    if (S.first_column && n > 0) {
        // A current device further down is scrolled into view once.
        S.first_column = false;
        int w = 0, h = 0;
        Get_View_Area_Size(area, &w, &h);
        // Each device takes 90 pixels. In a view 540 high the sixth still fits, while the seventh
        // needs 630 and causes scrolling; with ten devices the position becomes 7 / 10 = 0.7.
        if (h < 90 * current) {
            double fx = 0, fy = 0;
            Get_View_Area_Scroll_Position(area, &fx, &fy);
            Set_View_Area_Scroll_Position(area, fx, double(current) / n);
        }
    }
    Layout_Scrollable_View_Area(area);
}

// Called back by the view area with the device given to Add_View_Area_Painted_Item, so that device
// must stay alive as long as the item.
void Paint_Device_Symbol(int x1, int y1, int, int, void* device) {
    const KVL_DEVICE* d = static_cast<const KVL_DEVICE*>(device);
    if (!d) return;
    int vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;
    pxQVwp(&vx1, &vy1, &vx2, &vy2);
    // Symbols that lie wholly outside the current viewport are skipped.
    if (x1 + 86 < vx1 || x1 > vx2 || y1 + 70 < vy1 || y1 > vy2) return;
    const int n = d->symbol >= 0 && d->symbol <= 15 ? d->symbol : 0;
    // The strip holds the symbols in rows of four, 89 pixels apart across and 73 down, with the
    // set for the current device 360 further right. Symbol 13 is column 1, row 3: sx = 91 and sy =
    // 562, or sx = 451 when current.
    const int sx = 2 + 89 * (n % 4) + (d == KVL_CURRENT_DEVICE ? 360 : 0), sy = 343 + 73 * (n / 4);
    pxDrawPartialDIB(STRIP, sx, sy, 87, 71, x1, y1, x1 + 86, y1 + 70, 0xC9, PX_COLOR(0x80000000u));
    const bool standard = d->standard && (d->kind == KVL_KIND_PRINTER || d->kind == KVL_KIND_VIEWER);
    if (standard)
        pxDrawPartialTransparentDIB(STRIP, 140, 100, 18, 18, x1 + 68, y1 + 50, x1 + 85, y1 + 67, 0xC9,
                                    PX_COLOR(0x80000000u), 255, 255, 255);
}

void Start_Notes_Program() {
    std::string program = plat_native(std::string(KVL_EXEC_PATH) + "\\Randnotiz");
    std::string id = Object_Identification_Or_Empty(KVL_JOB.identification);
    // The argument array points into the two local strings, which stay alive because the call
    // waits for the program to end.
    char* argv[] = {program.data(), id.data(), nullptr};
    if (QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv) == QVE_SPAWN_FAILED) {
        tell(CP850("Das Bemerkungsprogramm Randnotiz lässt sich nicht starten."));
        return;
    }
    // The notes program writes the remarks list.
    Refresh_Print_List_Table();
}

// Goes on after a failure, so that each device gets its language resolved; the result is 0 as soon
// as one of them fails.
int Check_Device_Languages(int messages) {
    int all_known = 1;
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next)
        if (!Resolve_Device_Language(&d->settings, messages)) all_known = 0;
    return all_known;
}

// Serves both as the window's close function and as the first step of end_without_saving. The
// sheets are ended before the graphics mode they draw in.
int Close_Print_Manager() {
    Delete_Job_File(0);
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
    return 0x8000;
}

// Returns 0 when graphics mode cannot be started; fonts, sheets and help are then not set up, and
// Main_Sheet must not be called.
int Open_Print_Manager_Window() {
    static char height_text[16];
    const int h = Main_Sheet_Height();
    std::snprintf(height_text, sizeof height_text, "%d", h);
    static const char* strings[15] = {nullptr, "0",     "QVE - Druckhof", "735",   nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr,          nullptr, nullptr, "0x1",   nullptr};
    // The height is known only at run time, so this entry is filled late. Its buffer is static
    // because the static array keeps pointing to it after the return.
    strings[4] = height_text;
    QVESetClientStrings(strings, 15);
    S = SHEET_STATE{};
    S.height = h;
    NPIXEL_X = WIDTH;
    NPIXEL_Y = h;
    QVESetCreateWindowPos(-100000, -100000, WIDTH, h, -1);
    QVESetMinMaxSize(WIDTH, h, WIDTH, h);
    if (Init_Grafik_Mode() != 0) return 0;
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    WHITE_CI = Nearest_Color_Index(255, 255, 255);
    Init_RFont();
    Init_Prop_Sheets();
    // Set only after the sheets and graphics are up, since the close function takes both down.
    QVESetCloseFct(Close_Print_Manager);
    Init_Hilfsblick(KVL_DATA_PATH, "QVE_EXEC.HLP");
    const char* name = CurOb_Basicname();
    if (name && *name) QVESetFrameTitle(name);
    return 1;
}

void Main_Sheet(int list_read_ok) {
    S.height = Main_Sheet_Height();
    S.first_pass = true;
    open_sheet(list_read_ok);
    for (;;) {
        KVL_DEVICE* d = KVL_CURRENT_DEVICE;
        // A different current device only renews the remembered kind. Defaults are applied just
        // when the same device shows another kind, otherwise picking a device in the column would
        // reset its settings.
        if (S.first_pass || d != S.shown) {
            S.first_pass = false;
            S.shown = d;
            S.saved_kind = d ? d->kind : -1;
        } else if (d && d->kind != S.saved_kind) {
            // The user chose another "Gerätetyp".
            Apply_Device_Kind_Defaults(d);
            S.saved_kind = d->kind;
            Draw_Device_List(S.device_area);
            draw_tab(S.tab_shown ? S.tab_shown : S.tab_wanted);
            update_toolbar();
        }
        if (S.tab_wanted != S.tab_shown) draw_tab(S.tab_wanted);
        pxFlsh();
        const int code = Edit_Prop_Sheet();
        switch (code) {
        case 1:
            if (!run_action(Pick_From_Picture_List(&KVL_TOOLBAR))) return;
            break;
        case 2:
            if (Edit_Scrollable_View_Area(S.list_area)) {
                Draw_Print_List_Selection(S.list_area);
                update_toolbar();
            }
            break;
        case 3:
            if (Edit_Scrollable_View_Area(S.tab_area)) {
                draw_tab(S.tab_shown);
                // Edits on the device tab can change what the column and the toolbar show; after
                // edits on the other tabs these two are left alone.
                if (S.tab_shown == KVL_TAB_DEVICE) {
                    Draw_Device_List(S.device_area);
                    update_toolbar();
                }
            }
            break;
        case 4:
            if (Edit_Scrollable_View_Area(S.device_area)) {
                Draw_Device_List(S.device_area);
                draw_tab(S.tab_shown ? S.tab_shown : S.tab_wanted);
                Draw_Print_List_Selection(S.list_area);
                update_toolbar();
            }
            break;
        default:
            if (code >= 10001 && code <= 10005) S.tab_wanted = code - 10000;
            break;
        }
    }
}
