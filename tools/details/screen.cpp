// The window of details: the colours, the main sheet with its button row
// and view choice, the desk view (the verification types as icons, level
// by level, and a type's panel with its positions), the all-positions view,
// the positions list both use, and the program's start and end.
#include "screen.h"
#include "details.h"
#include "packages.h"
#include "positionwork.h"

#include "plat/clock.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveballs.h"
#include "qvebusy.h"
#include "qvecurob.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qvetoolutil.h"
#include "qveviewarea.h"
#include "treeview.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The settings sheet passes the same font number written out as 4096 to its text calls, so a
// change here has to be repeated there.
constexpr int FONT = 0x1000;
constexpr int LIST_BG = 15; // colour number of the list background
// A row reaches from 13 pixels above its text baseline to 4 below it, which makes exactly 18. The
// selection bar, the clipping test and the hit test in the list all repeat the 13 and the 4, so
// the row height cannot change alone.
constexpr int ROW_HEIGHT = 18;

// ---- Program state -------------------------------------------------------------------

int Pending_Action = 0;
// The mouse loops raise these requests and then return; Main_Screen picks them up before it waits
// for the next event. The dialogs therefore run from the main loop and not from inside a mouse
// loop.
int Edit_Request = 0;
int New_Position_Request = 0;
// The tree node saved in the settings becomes Current_Type just on the first build. A rebuild
// after a change of window size keeps the type the user has reached since.
int First_Main_Sheet = 1;

// Member handles of the main sheet's buttons by action code (-1: none).
int Button_Member[22] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// One button of the main sheet. The code is both the value Edit_Prop_Sheet returns for it and its
// index into Button_Member, so it has to stay below 22; codes from 22 on belong to the tree.
struct BUTTON_DEF {
    int code;
    const char* comment; // UTF-8 here, code page 850 on the screen
    int x;               // from the left, or from the right edge when negative
    int active;
};
// The order of the rows is the order of the cells in the strip picture: row i takes its face from
// the cell at 5 + 34 * i. A row inserted or moved here needs the same change in the picture. The
// place on the screen comes from x and is independent of the order.
const BUTTON_DEF BUTTONS[14] = {
    {2, "Position erzeugen", 8, 0},
    {18, "Paketdatei laden", 44, 1},
    {3, "ausgewählte Position umbenennen", 91, 0},
    {4, "ausgewählte Position löschen", 127, 0},
    {5, "ausgewählte Position kopieren", 163, 0},
    {6, "ausgewählte Position bearbeiten", 199, 0},
    {21, "Position als Vorlage speichern", 235, 0},
    {19, "Position in Paketdatei exportieren", 271, 0},
    {7, "zurück", 318, 1},
    {1, "Einstellungen", -184, 1},
    {8, "drucken", -148, 1},
    {11, "Pläne einsehen, ausgeben", -112, 1},
    {9, "Hilfe", -76, 1},
    {10, "Ende", -40, 1},
};
// The sheet is handed the c_str() of these strings, so they are kept at file level and stay valid
// as long as the main sheet that shows them. The next build of the sheet assigns them again.
std::string Button_Comments[14];
// A push button is its picture plus 16 x 8 pixels of border: this empty
// picture makes the 32 x 32 box over a cell of the strip.
unsigned char Empty_Bits[2 * 24] = {};
RASTER_PICTURE Empty_Picture = {16, 24, 2, Empty_Bits};

// The view list counts its rows from 0 while the views are numbered from 1: Main_Screen subtracts
// 1 when it presets this and adds 1 when it reads the choice.
int View_Selection = 0;
int Desk_Escape = 0, All_Escape = 0;
// A scrollable area of a view with its vertical slider (member handles),
// its visible height and whether the slider shows.
struct VIEW_AREA {
    // A handle of -1 stands for an area that is not registered; fit_area, area_from_top and
    // area_off then return without doing anything.
    int area = -1, slider = -1;
    int visible = 0;
    int slider_on = 0;
};
// Each build of the main sheet registers these three again. List.area points at the one that
// scrolls the list at present, so it is set when a view shows the list and cleared when the view
// is hidden.
VIEW_AREA Desk_Area, All_Area, Tree_Area;

PX_COLOR rgb(int r, int g, int b) { return Nearest_RGB_Color(r, g, b); }

std::string cp850(const char* utf8) { return plat_utf8_to_cp850(utf8); }

// A code without a button is passed over, but the code itself is not checked against the size of
// the table.
void button_active(int code, int active) {
    if (Button_Member[code] >= 0) Change_Activity_PS(Button_Member[code], active);
}

void text_at(int x, int y, const char* text, PX_COLOR colour) {
    Pop_RFont(FONT);
    pxFgc(colour);
    pxText(x, y, text, int(std::strlen(text)));
    Push_RFont();
}

// Measures in the same font that text_at draws with, so a text found to fit here also fits when it
// is drawn.
int text_width(const char* text) {
    Pop_RFont(FONT);
    const int w = Text_Width_in_Current_Font(text);
    Push_RFont();
    return w;
}

void fill(int x1, int y1, int x2, int y2, PX_COLOR colour) {
    pxFgc(colour);
    pxRect(x1, y1, x2, y2);
}

// The corner x2, y2 belongs to the frame. A light top left with a dark bottom right looks raised;
// the two colours exchanged look pressed in, which is how sunken and the pressed header of
// Click_Header are made.
void frame(int x1, int y1, int x2, int y2, PX_COLOR top_left, PX_COLOR bottom_right) {
    pxFgc(top_left);
    pxLine(x1, y1, x2, y1);
    pxLine(x1, y1, x1, y2);
    pxFgc(bottom_right);
    pxLine(x2, y1, x2, y2);
    pxLine(x1, y2, x2, y2);
}

void sunken(int x1, int y1, int x2, int y2) { frame(x1, y1, x2, y2, GetQVEColor(-3), rgb(255, 255, 255)); }

// One message in a sheet.
void message(const char* title, const char* const* lines) {
    // The count runs to the null pointer that has to end the array. The lines are passed on as
    // they are, so a caller converts umlauts to code page 850 beforehand.
    int n = 0;
    while (lines[n])
        ++n;
    Show_Titled_Message(title, lines, n);
}

[[maybe_unused]] void not_in_this_version() {
    const std::string line = cp850("Diese Funktion ist in dieser Version nicht enthalten.");
    const char* lines[] = {line.c_str(), nullptr};
    message("details", lines);
}

// ---- Small pictures of the list and the desk -------------------------------------------

enum { PIC_POSITION, PIC_IN_WORK, PIC_UNKNOWN, PIC_GROUP, PIC_TYPE };

// Each picture fills a box of 12 x 12 pixels whose top left corner is x, y. The three kinds of
// position share one drawing, a sheet of paper, and differ just in its face: yellow while in work,
// red without a known type, white otherwise.
void small_picture(int kind, int x, int y) {
    switch (kind) {
    case PIC_GROUP:
        fill(x, y + 2, x + 11, y + 10, rgb(224, 192, 64));
        fill(x, y, x + 5, y + 2, rgb(224, 160, 64));
        frame(x, y + 2, x + 11, y + 10, rgb(0, 0, 0), rgb(0, 0, 0));
        break;
    case PIC_TYPE:
        fill(x + 1, y + 1, x + 10, y + 10, rgb(96, 160, 192));
        frame(x, y, x + 11, y + 11, rgb(0, 0, 0), rgb(64, 96, 128));
        break;
    default: {
        const PX_COLOR face = kind == PIC_IN_WORK ? rgb(255, 255, 0) : kind == PIC_UNKNOWN ? rgb(255, 0, 0)
                                                                                          : rgb(255, 255, 255);
        fill(x + 1, y, x + 9, y + 11, face);
        frame(x + 1, y, x + 9, y + 11, rgb(0, 0, 0), rgb(0, 0, 0));
        pxFgc(rgb(128, 128, 128));
        // Three lines of writing, at y + 3, y + 5 and y + 7.
        for (int ly = y + 3; ly <= y + 8; ly += 2)
            pxLine(x + 3, ly, x + 7, ly);
    }
    }
}

// ---- The positions list ----------------------------------------------------------------

enum { VIEW_DESK = 1, VIEW_TREE = 2, VIEW_ALL = 3 };

// One list serves all three views. A view fills in the rectangle, the columns, the filter and the
// area and then sets shown; while shown is 0, Draw_Positions_List returns at once, so it may be
// called at any time.
struct POSITIONS_LIST {
    int shown;
    int x1, y1, x2, y2;    // the list's rectangle below the header row
    int header_y1, header_y2;
    int column_x[5];       // type, number, name, created, changed (0: not shown)
    // The text baseline of row 0 before scrolling. Row i stands at first_row_y + i * ROW_HEIGHT -
    // scroll, and drawing and clicking both compute it that way.
    int first_row_y;
    // With both 0 every position passes. A type other than 0 selects that type within its group. A
    // group other than 0 with type 0 selects the positions below the tree element in List.below.
    int group, type;       // the filter
    VERIFICATION_TYPE_NODE* below; // type 0 in the tree view: the group whose types pass
    int scroll;
    VIEW_AREA* area;       // the scrollable area the list is shown in (null: none)
    // Pointers to the positions of the chain, not copies, in the order shown: the index is the
    // row. Sort_Positions fills them anew, so after a position is deleted the list has to be
    // redrawn before a click looks into them.
    std::vector<DETAIL_POSITION*> rows;
};
POSITIONS_LIST List;
// Per view and column: the direction of the next click on its header.
int Header_Direction[4][5];

// Climbs the parents from the type upwards. A type counts as lying below itself; a null type gives
// false.
bool lies_below(const VERIFICATION_TYPE_NODE* type, const VERIFICATION_TYPE_NODE* group) {
    for (; type; type = type->parent)
        if (type == group) return true;
    return false;
}

// Refills List.rows for the given filter in the current sort order and returns the number of
// positions. The callers also use the number alone, to work out the height of the list before it
// is drawn.
int Sort_Positions(int group, int type) {
    // This case arises in the tree view when a group is selected. tree_list_for passes -1 for a
    // group whose program_group is 0, because 0 together with type 0 would mean all positions.
    if (group != 0 && type == 0) {
        // The positions whose type lies below the selected tree element.
        List.rows.clear();
        for (DETAIL_POSITION* p = Position_Head; p; p = p->next)
            if (p->type && lies_below(p->type, List.below)) List.rows.push_back(p);
        // The sort is stable, so positions that compare equal keep their order in the chain and do
        // not change places from one redraw to the next.
        std::stable_sort(List.rows.begin(), List.rows.end(), [](const DETAIL_POSITION* a, const DETAIL_POSITION* b) {
            return Compare_Positions(a, b, List_Sort_Key, List_Sort_Direction) < 0;
        });
        return int(List.rows.size());
    }
    // The buffer has room for every position, and for one when there are none, so the sorting
    // function gets a real array in that case too.
    List.rows.assign(size_t(std::max(Count_Positions(), 1)), nullptr);
    const int n = Sort_Positions_By(List.rows.data(), int(List.rows.size()), group, type, List_Sort_Key,
                                    List_Sort_Direction);
    // The slots behind the filtered count still hold null pointers. They have to go, since the
    // drawing and the hit test read through each row.
    List.rows.resize(size_t(std::min(n, int(List.rows.size()))));
    return n;
}

// The column right of column k (its left edge, or the list's right edge).
int column_end(int k) {
    // The columns from left to right, as column numbers: the type, number 0, stands last. A hidden
    // column is skipped, so in the desk panel, where column 0 is not shown, column 4 ends at the
    // list's right edge. A k outside 0 to 4 would run past the table.
    static const int order[5] = {1, 2, 3, 4, 0};
    int at = 0;
    while (order[at] != k)
        ++at;
    for (int i = at + 1; i < 5; ++i)
        if (List.column_x[order[i]]) return List.column_x[order[i]];
    return List.x2;
}

// Draws a raised box for each column shown, ending one pixel before the next column. In the desk
// view column 0 is not part of the list, and draw_type_panel draws that part of the header itself.
void draw_header() {
    static const char* const titles[5] = {"Nachweistyp", "Position", "Bezeichnung", "Erzeugt am", "Geändert am"};
    const PX_COLOR face = GetQVEColor(-4), black = rgb(0, 0, 0);
    for (int k = 0; k < 5; ++k) {
        if (!List.column_x[k]) continue;
        const int x1 = List.column_x[k], x2 = column_end(k) - 1;
        fill(x1, List.header_y1, x2, List.header_y2, face);
        frame(x1, List.header_y1, x2, List.header_y2, rgb(255, 255, 255), GetQVEColor(-3));
        text_at(x1 + 5, List.header_y2 - 5, cp850(titles[k]).c_str(), black);
    }
}

void Draw_Positions_List();

void update_selection_buttons() {
    // A position whose type is not known can be selected and deleted, but the actions behind the
    // other codes need its type and stay off.
    const int sel = Selected_Position != nullptr, typed = sel && Selected_Position->type;
    for (int code : {3, 5, 6, 19, 21})
        button_active(code, typed);
    button_active(4, sel);
}

// The baseline of the number in the desk panel's text, or 0 when no panel is shown.
// draw_type_panel sets it, and Draw_Positions_List writes the number there, so the panel follows
// each change of the list.
int Desk_Panel_Count_Y = 0;

// The virtual height of an area: its slider shows only when the picture is
// higher than the area. The origin the area keeps afterwards.
int fit_area(VIEW_AREA* a, int virtual_height) {
    // Without an area there is nothing to scroll and the picture starts at its top.
    if (!a || a->area < 0) return 0;
    Resize_Origin_of_Scrollable_Area_PS(a->area, 0, virtual_height);
    int x = 0, y = 0;
    Inquire_Scrollable_Area_PS(a->area, &x, &y);
    const int on = virtual_height > a->visible;
    // An active slider is drawn again: its thumb follows the new height.
    if (on || a->slider_on) Change_Activity_PS(a->slider, on);
    a->slider_on = on;
    // A picture that fits is drawn from the top whatever origin the area reports.
    return on ? y : 0;
}

// The area and its slider switched off with their view.
void area_off(VIEW_AREA* a) {
    if (a->area < 0) return;
    Change_Activity_PS(a->area, 0);
    Change_Activity_PS(a->slider, 0);
    a->slider_on = 0;
}

// The one place that brings the screen up to date with the positions: it sorts anew, fits the
// slider, drops a selection that is no longer listed, draws the rows, the number in the panel and
// the state of the buttons. Whatever changes a position, the filter or the selection ends with
// this call.
void Draw_Positions_List() {
    if (!List.shown) return;
    pxView(List.x1, List.y1, List.x2, List.y2);
    fill(List.x1, List.y1, List.x2, List.y2, LIST_BG);
    const int n = Sort_Positions(List.group, List.type);
    if (List.area) {
        // The 30 pixels cover the space above the first row. In the desk panel the area begins at
        // y0 + 37 and the first row's bar at y0 + 62, so n rows end 25 + 18 * n pixels below the
        // area's top and 5 are left over. Ten rows make a height of 210.
        List.scroll = fit_area(List.area, ROW_HEIGHT * n + 30);
        // fit_area may have had the slider drawn, so the clipping to the list is set again before
        // the rows are drawn.
        pxView(List.x1, List.y1, List.x2, List.y2);
    }
    const PX_COLOR black = rgb(0, 0, 0);
    // A position the filter no longer lets through loses the selection, so that the buttons and
    // the menu do not act on something absent from the list. Just the pointers are compared. This
    // has to come before the rows and the buttons are drawn.
    if (Selected_Position &&
        std::find(List.rows.begin(), List.rows.end(), Selected_Position) == List.rows.end())
        Selected_Position = nullptr;
    for (int i = 0; i < int(List.rows.size()); ++i) {
        DETAIL_POSITION* p = List.rows[size_t(i)];
        const int y = List.first_row_y + i * ROW_HEIGHT - List.scroll;
        // Rows wholly outside the list are skipped; those partly outside are drawn and cut off by
        // the clipping.
        if (y - 13 > List.y2 || y + 4 < List.y1) continue;
        const bool selected = p == Selected_Position;
        if (selected) fill(List.x1, y - 13, List.x2, y + 4, GetQVEColor(-17));
        const int xn = List.column_x[1];
        small_picture(!p->type ? PIC_UNKNOWN : p->in_work ? PIC_IN_WORK : PIC_POSITION, xn + 3, y - 10);
        // The whole chosen row in the selected-row text colour: black would
        // not read on the dark bar.
        const PX_COLOR ink = selected ? GetQVEColor(-18) : black;
        text_at(xn + 17, y, p->number, ink);
        const int xname = List.column_x[2];
        // The name is shortened to its column less the 5 pixels of indentation: a column of 190
        // pixels leaves 185. Fit_Text returns a buffer it uses again, so the text is drawn at
        // once.
        text_at(xname + 5, y, Fit_Text(p->name, column_end(2) - xname - 5), ink);
        text_at(List.column_x[3] + 5, y, p->created_text, ink);
        text_at(List.column_x[4] + 5, y, p->changed_text, ink);
        if (List.column_x[0])
            text_at(List.column_x[0] + 5, y, p->type ? Type_Display_Path(p->type) : "?????", ink);
    }
    // The number in the panel lies left of the list, so the clipping to the list has to be lifted
    // first.
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    if (Desk_Panel_Count_Y) {
        char line[40];
        std::snprintf(line, sizeof line, "%d Positionen", n);
        // The field is cleared up to just before the list, so that a shorter number leaves no
        // digits of a longer one behind.
        fill(40, Desk_Panel_Count_Y - 13, List.column_x[1] - 6, Desk_Panel_Count_Y + 4, LIST_BG);
        text_at(70, Desk_Panel_Count_Y, line, black);
    }
    update_selection_buttons();
    pxFlsh();
}

// Waits (bounded) until the left button is up: the next press is then a
// press of its own, or the second of a double click.
void wait_left_release() {
    // At most 100 waits with a timeout of 50 each: a release that is not reported cannot hold up
    // the window for good.
    for (int guard = 0; guard < 100 && M_LEFT; ++guard) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        m.timeout = 50;
        if (GetQVEMessage(QVE_LEFT_UP | QVE_TIMEOUT, &m) & QVE_LOOP_ENDED) break;
    }
}

// A left click at (x, y) in the list below the header.
void Click_Positions_List(int x, int y, int double_click) {
    (void)x;
    // A click below the last row hits nothing and so clears the selection.
    DETAIL_POSITION* hit = nullptr;
    for (int i = 0; i < int(List.rows.size()); ++i) {
        const int ry = List.first_row_y + i * ROW_HEIGHT - List.scroll;
        // Neighbouring rows meet without a gap. With the first baseline at 94 and no scrolling,
        // row 0 takes the clicks from 81 to 98 and row 1 those from 99 to 116.
        if (y >= ry - 13 && y <= ry + 4) hit = List.rows[size_t(i)];
    }
    // A position in work cannot be selected, which also keeps it from being renamed, deleted or
    // opened a second time from here. Clicking on it clears the selection.
    if (hit && hit->in_work) hit = nullptr;
    // This has to be asked before the selection is overwritten. The first press of a double click
    // selects the row and the second finds it selected, so two quick clicks on different rows do
    // not open anything.
    if (double_click && hit && hit == Selected_Position) Edit_Request = 1;
    Selected_Position = hit;
    Draw_Positions_List();
    wait_left_release();
}

// The views are numbered 1 to 3, which is why Header_Direction has four rows.
int View_Index() { return Details_Settings.current_view; }

// A click on the header row: the column under the mouse sets the order.
void Click_Header(int x) {
    for (int k = 0; k < 5; ++k) {
        // A column owns the pixels from its left edge up to, but not including, the next one's.
        // Hidden columns have the position 0 and are passed over.
        if (!List.column_x[k] || x < List.column_x[k] || x >= column_end(k)) continue;
        // The stored direction is used for this click and then turned round, so repeated clicks on
        // one column alternate, beginning with 0. Each view and column remembers its own
        // direction.
        int& dir = Header_Direction[View_Index()][k];
        List_Sort_Key = k;
        List_Sort_Direction = dir;
        dir ^= 1;
        const int x1 = List.column_x[k], x2 = column_end(k) - 1;
        frame(x1, List.header_y1, x2, List.header_y2, GetQVEColor(-3), rgb(255, 255, 255));
        // The first flush puts the pressed header on the screen; the raised frame that follows
        // becomes visible with the flush at the end of the list's redraw.
        pxFlsh();
        frame(x1, List.header_y1, x2, List.header_y2, rgb(255, 255, 255), GetQVEColor(-3));
        Draw_Positions_List();
        return;
    }
}

// The context menu over the list, when a position is selected.
void Context_Menu(int x, int y) {
    // The menu acts on the selected row and not on the one under the mouse, but it opens just when
    // the mouse is inside the list's rectangle.
    if (!List.shown || !Selected_Position) return;
    if (x < List.x1 || x > List.x2 || y < List.y1 || y > List.y2) return;
    // These texts are already in code page 850, where 0x94 is the o umlaut, and so do not pass
    // through cp850.
    static char texts[4][16] = {"umbenennen", "l\x94schen", "kopieren", "bearbeiten"};
    static const int codes[4] = {3, 4, 5, 6};
    QVE_MENUE_ITEM items[4] = {};
    for (int i = 0; i < 4; ++i)
        items[i].text = texts[i], items[i].active = 1;
    QVE_MENUE menu = {};
    menu.n = 4;
    menu.items = items;
    const int chosen = Menue_Manager(&menu);
    // The choice is counted from 1, and any value outside 1 to 4 means that nothing was chosen.
    // The action is left for Main_Screen under the code of the matching button: the second entry,
    // for example, gives code 4.
    if (chosen >= 1 && chosen <= 4) Pending_Action = codes[chosen - 1];
}

// ---- The desk view ------------------------------------------------------------------------

struct DESK_STATE {
    // The first node of the level shown; the others follow through next. It has to be read anew
    // from nav after each change of the path.
    VERIFICATION_TYPE_NODE* level;
    DESK_PATH nav;
    int scroll; // of the icons
    // The panel is open when this is set and panel is 1; otherwise the view shows the icons of the
    // level.
    VERIFICATION_TYPE_NODE* shown_type;
    int panel;
    int panel_fresh; // the first double click completes the opening click
    // The icon that has the raised frame at present, or null. A full redraw wipes out the frame
    // and therefore clears this too.
    VERIFICATION_TYPE_NODE* hovered;
};
DESK_STATE Desk;
// The type or group last chosen, shared by the views: the desk and the tree both set it, the tree
// selects it when it is shown, and the desk builds its path from it on entering. It is null after
// a click on the tree's root.
VERIFICATION_TYPE_NODE* Current_Type = nullptr;

int X0() { return 0; }
// The views begin below the button row and its dividing line at y = 42. The right and bottom edges
// are read from the window at each call, so a rebuilt sheet takes the new size by itself.
int Y0() { return 44; }
int X1() { return NPIXEL_X - 1; }
int Y1() { return NPIXEL_Y - 1; }

std::string icon_path(const VERIFICATION_TYPE_NODE* n) {
    std::string path = std::string(n->data_directory) + "\\" + n->icon;
    // The file is opened just to see whether it can be read; a missing or unreadable icon gives
    // the general picture. The path is converted for this test, and the unconverted form is
    // returned to the drawing function.
    if (FILE* f = std::fopen(plat_native(path).c_str(), "rb")) {
        std::fclose(f);
        return path;
    }
    return "DETAILS.BMP";
}

// The icon area (the desk view's scrollable area).
void desk_box(int* x1, int* y1, int* x2, int* y2) { *x1 = X0() + 9, *y1 = Y0() + 37, *x2 = X1() - 25, *y2 = Y1() - 6; }

// The place of the i-th icon of a level, not scrolled.
void icon_place_unscrolled(int i, int* x, int* y) {
    // The icons stand in a grid with steps of 140 and 120 pixels. A row ends where the next
    // picture would pass X1() - 240. In a window 1000 pixels wide the limit is 759, so five icons
    // fit, from x = 20 to 580, and icon 5 starts the second row at (20, 214).
    int cx = X0() + 20, cy = Y0() + 50;
    for (int k = 0; k < i; ++k) {
        cx += 140;
        if (cx + 70 > X1() - 240) cx = X0() + 20, cy += 120;
    }
    *x = cx, *y = cy;
}

// Drawing, framing and hit testing all take the place from here, so they agree on the scroll
// offset.
void icon_place(int i, int* x, int* y) {
    icon_place_unscrolled(i, x, y);
    *y -= Desk.scroll;
}

void clip_to_desk() {
    int x1, y1, x2, y2;
    desk_box(&x1, &y1, &x2, &y2);
    pxView(x1, y1, x2, y2);
}

void draw_icon_frame(int i, int raised) {
    int x, y;
    icon_place(i, &x, &y);
    clip_to_desk();
    // The frame lies 2 pixels outside the picture of 70 x 70. It is removed by drawing it again in
    // the background colour, so the picture itself need not be redrawn.
    if (raised) frame(x - 2, y - 2, x + 71, y + 71, rgb(255, 255, 255), GetQVEColor(-3));
    else frame(x - 2, y - 2, x + 71, y + 71, LIST_BG, LIST_BG);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
}

void draw_path_bar() {
    const int x1 = X0() + 7, y1 = Y0() + 7, x2 = X1() - 23, y2 = Y0() + 25;
    fill(x1, y1, x2, y2, rgb(255, 255, 255));
    sunken(x1, y1, x2, y2);
    // A path longer than the bar is cut off at its border.
    pxView(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    text_at(X0() + 15, Y0() + 20, Desk.nav.text, rgb(0, 0, 0));
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
}

void draw_titles(const VERIFICATION_TYPE_NODE* n, int x, int y) {
    // A type number above 0 marks a verification type, anything else a group. The click on an
    // icon, the tree and the dialog for new positions go by the same rule.
    small_picture(n->type_number > 0 ? PIC_TYPE : PIC_GROUP, x - 10, y - 4);
    text_at(x + 10, y + 4, n->title, rgb(0, 0, 0));
    text_at(x + 10, y + 18, n->subtitle, rgb(0, 0, 0));
}

// The icons of the level that the area shows at the scroll offset.
void draw_desk_icons() {
    int x1, y1, x2, y2;
    desk_box(&x1, &y1, &x2, &y2);
    pxView(x1, y1, x2, y2);
    fill(x1, y1, x2, y2, LIST_BG);
    int i = 0;
    for (VERIFICATION_TYPE_NODE* n = Desk.level; n; n = n->next, ++i) {
        int x, y;
        icon_place(i, &x, &y);
        // The 110 pixels take in the picture and the two title lines below it, whose baselines are
        // at y + 83 and y + 97, so an icon is skipped just when nothing of it can be seen.
        if (y > y2 || y + 110 < y1) continue;
        // The last three numbers repeat the red, green and blue that Init_Details_Colours gives to
        // LIST_BG, so a change of the list's background belongs here as well.
        pxDrawTransparentDIB(icon_path(n).c_str(), x, y, x + 69, y + 69, 0x40 | 0x80, PX_COLOR(0x80000000u), 235,
                             245, 225);
        draw_titles(n, x + 10, y + 79);
    }
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Desk.hovered = nullptr;
    pxFlsh();
}

// The height of the level's picture: its last row's y plus 70.
int desk_icons_height() {
    int count = 0;
    for (VERIFICATION_TYPE_NODE* n = Desk.level; n; n = n->next)
        ++count;
    int x = 0, y = 0;
    // An empty level is measured like a level with one icon and gets the height of one row, 94 +
    // 70 = 164. With five icons to a row, seven icons need two rows: 214 + 70 = 284.
    icon_place_unscrolled(std::max(count - 1, 0), &x, &y);
    return y + 70;
}

// The desk area's drawing: the icons, or the panel's list, at the origin.
int desk_area_draw(int, int, int y, int, int, int, int, intptr_t) {
    // The desk view registers one area for two pictures, so the callback decides by the panel
    // which of them the new origin belongs to.
    if (Desk.panel && Desk.shown_type) {
        // The panel may already be open while its list is not yet laid out; until draw_type_panel
        // has set shown there is nothing to draw.
        if (!List.shown) return 0;
        List.scroll = y;
        Draw_Positions_List();
    } else {
        Desk.scroll = y;
        draw_desk_icons();
    }
    return 0;
}

// The lists of the other views at the origin.
int list_area_draw(int, int, int y, int, int, int, int, intptr_t) {
    if (!List.shown) return 0;
    List.scroll = y;
    Draw_Positions_List();
    return 0;
}

// The list of the tree and the all-positions view scrolls below its header
// row (y0 + 9 to y0 + 29): the header stays where it is while the rows move,
// and the area's face does not lie over the header's texts. The escape area
// covers both, the header's clicks sort.
constexpr int LIST_AREA_TOP = 30;

// A view area: registered once per main sheet, inactive until its view shows.
VIEW_AREA add_view_area(int x1, int y1, int x2, int y2, int code, PS_SCROLL_DRAW_FCT draw) {
    // The result is stored in one of the three view areas. If the sheet cannot take the area, the
    // default value with -1 goes back and the view does without scrolling.
    VIEW_AREA a;
    a.area = Add_Scrollable_Area_to_PS(x1, y1, x2, y2, 0, code, 0, 0, draw, 0, 1);
    if (a.area < 0) return VIEW_AREA{};
    Set_Scrollable_Area_PS_Frameflag(a.area, 0);
    a.slider = Add_VSlider_to_Scrollable_Area(a.area, 2, ROW_HEIGHT, 0, code);
    // Both edges belong to the area, hence the 1.
    a.visible = y2 - y1 + 1;
    return a;
}

// Shows the area's picture from its top: the client draws it.
void area_from_top(VIEW_AREA* a, int virtual_height) {
    if (a->area < 0) return;
    // The origin is reset before the height is fitted, so that the new picture does not begin at
    // the offset of the one shown before. The area is switched on last, when the height and the
    // slider are settled.
    Set_Scrollable_Area_PS(a->area, 0, 0);
    fit_area(a, virtual_height);
    Change_Activity_PS(a->area, 1);
}

// The escape area covers the same rectangle as the scrollable area. Its code 12 takes Main_Screen
// into Desk_Mouse, while the scrollable area works through its drawing function and its code 13
// has no case there.
void Layout_Desk_View() {
    int x1, y1, x2, y2;
    desk_box(&x1, &y1, &x2, &y2);
    Desk_Escape = Add_Escape_Area_to_PS(x1, y1, x2, y2, 0, 12);
    Set_Escape_Area_to_MouseMoveEvent(Desk_Escape, 1);
    Desk_Area = add_view_area(x1, y1, x2, y2, 13, desk_area_draw);
}

void Layout_All_View() {
    All_Escape = Add_Escape_Area_to_PS(X0() + 9, Y0() + 9, X1() - 25, Y1() - 6, 0, 14);
    Set_Escape_Area_to_MouseMoveEvent(All_Escape, 1);
    All_Area = add_view_area(X0() + 9, Y0() + LIST_AREA_TOP, X1() - 25, Y1() - 6, 15, list_area_draw);
}

// Draws the left panel, lays out the list beside it and lets the area draw the rows. The place for
// the number of positions has to be known before that, because Draw_Positions_List writes it.
void draw_type_panel() {
    const VERIFICATION_TYPE_NODE* t = Desk.shown_type;
    const PX_COLOR black = rgb(0, 0, 0);
    const int x0 = X0(), y0 = Y0(), x1 = X1(), y1 = Y1();
    // The header row: the panel's part is not clickable.
    List.header_y1 = y0 + 37, List.header_y2 = y0 + 57;
    const int panel_right = x0 + 164;
    fill(x0 + 9, List.header_y1, panel_right, List.header_y2, GetQVEColor(-4));
    frame(x0 + 9, List.header_y1, panel_right, List.header_y2, rgb(255, 255, 255), GetQVEColor(-3));
    text_at(x0 + 14, List.header_y2 - 5, "Nachweistyp", black);
    pxDrawTransparentDIB(icon_path(t).c_str(), x0 + 20, y0 + 70, x0 + 89, y0 + 139, 0x40 | 0x80,
                         PX_COLOR(0x80000000u), 235, 245, 225);
    draw_titles(t, x0 + 40, y0 + 149);
    char lines[16][260];
    const int n = Type_Text_Lines(t, lines, 16);
    // The closing sentence follows one empty line after the type's own text. With three lines of
    // text it starts at y0 + 256, and the number stands beside "sind" at y0 + 270.
    int y = y0 + 200;
    // The clipping keeps long lines out of the list and long texts inside the panel.
    pxView(x0 + 10, y0 + 58, panel_right - 2, y1 - 7);
    for (int i = 0; i < n; ++i, y += 14)
        text_at(x0 + 14, y, lines[i], black);
    y += 14;
    text_at(x0 + 14, y, "Dem Nachweistyp", black);
    text_at(x0 + 14, y + 14, "sind", black);
    Desk_Panel_Count_Y = y + 14;
    text_at(x0 + 14, y + 28, "zugeordnet.", black);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFgc(GetQVEColor(-3));
    pxLine(panel_right, List.header_y2, panel_right, y1 - 6);

    // The list of the type's positions right of the panel.
    const int left = x0 + 165, right = x1 - 25;
    // What is left over once every column has its least width; it goes to the name column, which
    // grows from 190 to at most 330. In a window 700 pixels wide the list has 509 pixels, so 29
    // are free and the name gets 219.
    const int free_width = right - left - (80 + 190 + 105 + 105);
    // The type column is left out, since the panel already names the one type shown here.
    List.column_x[0] = 0;
    List.column_x[1] = left;
    List.column_x[2] = left + 80;
    List.column_x[3] = List.column_x[2] + std::min(330, 190 + std::max(0, free_width));
    List.column_x[4] = List.column_x[3] + 105;
    List.x1 = left, List.x2 = right, List.y1 = List.header_y2 + 1, List.y2 = y1 - 6;
    List.first_row_y = y0 + 75;
    List.group = t->program_group, List.type = t->type_number;
    List.scroll = 0;
    List.area = &Desk_Area;
    List.shown = 1;
    // The fields of the list are complete at this point. Switching the area on draws the rows
    // through desk_area_draw, which relies on them and on shown.
    draw_header();
    // The area draws the list from its top.
    area_from_top(&Desk_Area, ROW_HEIGHT * Sort_Positions(List.group, List.type) + 30);
}

void Show_Desk_View() {
    const int x0 = X0(), y0 = Y0(), x1 = X1(), y1 = Y1();
    Change_Activity_PS(Desk_Escape, 1);
    fill(x0, y0, x1, y1, MENUE_CI);
    draw_path_bar();
    fill(x0 + 8, y0 + 36, x1 - 24, y1 - 5, LIST_BG);
    sunken(x0 + 7, y0 + 35, x1 - 23, y1 - 4);
    // The traces of the previous picture are cleared before either branch, so the icons are not
    // drawn with a list still marked as shown, and draw_type_panel sets the list up from nothing.
    Desk.hovered = nullptr;
    Desk_Panel_Count_Y = 0;
    List.shown = 0;
    List.area = nullptr;
    if (Desk.panel && Desk.shown_type) {
        draw_type_panel();
        Desk.panel_fresh = 1;
        // A new position needs a type, and in the desk view just the open panel supplies one.
        button_active(2, 1);
    } else {
        Desk.scroll = 0;
        area_from_top(&Desk_Area, desk_icons_height());
        button_active(2, 0);
    }
    // There is a way back when a group has been opened or a panel can be closed.
    button_active(7, Desk.nav.depth > 0 || Desk.panel);
    pxFlsh();
}

// The buttons 2 and 7 are not touched here, because the show function of the next view sets both.
void Hide_Desk_View() {
    Change_Activity_PS(Desk_Escape, 0);
    area_off(&Desk_Area);
    List.shown = 0;
    List.area = nullptr;
    Selected_Position = nullptr;
    Desk_Panel_Count_Y = 0;
    for (int code : {3, 4, 5, 6, 19, 21})
        button_active(code, 0);
}

// Opens the group's level: its display path joins the path text. A group
// deeper than the path holds stays closed.
bool push_level(VERIFICATION_TYPE_NODE* group) {
    if (!Push_Desk_Level(&Desk.nav, group)) return false;
    Desk.level = Desk_Level(&Desk.nav);
    return true;
}

void Desk_Back() {
    // Going back takes one step at a time: an open panel is closed first and its level appears,
    // and the next call leaves that level.
    if (Desk.panel) {
        Desk.panel = 0;
        Desk.shown_type = nullptr;
    } else if (Pop_Desk_Level(&Desk.nav)) {
        Desk.level = Desk_Level(&Desk.nav);
    }
    Selected_Position = nullptr;
    Show_Desk_View();
}

// Entering the desk view with a current type: its ancestors make the path.
void desk_from_current_type() {
    // With a type whose path can be built, the view opens on that type's panel. Otherwise it shows
    // the icons of whatever level the path then holds. The level is read after the path has been
    // set in both cases.
    Desk.panel = 0;
    Desk.shown_type = nullptr;
    if (Desk_Path_To(&Desk.nav, Current_Type)) {
        Desk.shown_type = Current_Type;
        Desk.panel = 1;
    }
    Desk.level = Desk_Level(&Desk.nav);
}

VERIFICATION_TYPE_NODE* icon_at(int mx, int my, int* index) {
    int i = 0;
    for (VERIFICATION_TYPE_NODE* n = Desk.level; n; n = n->next, ++i) {
        int x, y;
        icon_place(i, &x, &y);
        // Just the inner 64 x 64 pixels of a picture react, so a narrow margin of 3 pixels does
        // not count. The index is written on a hit and left alone otherwise.
        if (mx >= x + 3 && mx < x + 67 && my >= y + 3 && my < y + 67) {
            *index = i;
            return n;
        }
    }
    return nullptr;
}

// The same rectangle as desk_box; the two have to be changed together.
bool inside_desk(int x, int y) { return x >= X0() + 9 && x <= X1() - 25 && y >= Y0() + 37 && y <= Y1() - 6; }

// Runs while the mouse is over the desk area. It handles hovering, icons, the panel and the list
// by itself and returns as soon as the main sheet is needed: for a request, a key, the wheel, a
// rebuild or when the mouse leaves the area.
void Desk_Mouse() {
    for (;;) {
        if (Rebuild_Flag || Edit_Request || New_Position_Request) return;
        // The main sheet calls this function while it waits for events; here that waiting is
        // replaced by this loop, so the programs are polled once per turn, at the latest after the
        // timeout.
        Poll_Position_Programs();
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        m.timeout = 200;
        const unsigned r = GetQVEMessage(QVE_LEFT_DOWN | QVE_RIGHT_DOWN | QVE_MOVE | QVE_WHEEL |
                                             QVE_KEY | QVE_TIMEOUT,
                                         &m);
        if (r & QVE_LOOP_ENDED) return;
        if (r & (QVE_WHEEL | QVE_KEY)) return;
        // The mouse as the message left it (reading the mouse again would
        // take the next press or release out of the queue).
        const int x = M_XPOS, y = M_YPOS;
        if (!inside_desk(x, y)) {
            int i = 0;
            // The mouse has left the area: the icon that still has the raised frame gets it
            // removed. The break ends the loop, and the function with it.
            for (VERIFICATION_TYPE_NODE* k = Desk.level; k && Desk.hovered; k = k->next, ++i)
                if (k == Desk.hovered) draw_icon_frame(i, 0);
            Desk.hovered = nullptr;
            pxFlsh();
            break;
        }
        if (!Desk.panel) {
            int index = -1;
            VERIFICATION_TYPE_NODE* n = icon_at(x, y, &index);
            // Frames are drawn just when the icon under the mouse changes, the old one being
            // cleared before the new one is raised. Mere movement within an icon draws nothing.
            if (n != Desk.hovered) {
                int old = 0, i = 0;
                for (VERIFICATION_TYPE_NODE* k = Desk.level; k; k = k->next, ++i)
                    if (k == Desk.hovered) old = i;
                if (Desk.hovered) draw_icon_frame(old, 0);
                if (n) draw_icon_frame(index, 1);
                Desk.hovered = n;
                pxFlsh();
            }
            if ((r & QVE_LEFT_DOWN) && n) {
                // A type opens its panel, a group its level. Current_Type is set after that, so a
                // group that could not be opened does not become current.
                if (n->type_number > 0) {
                    Desk.shown_type = n;
                    Desk.panel = 1;
                } else if (!push_level(n)) {
                    continue; // deeper than the path holds
                }
                Current_Type = n;
                Show_Desk_View();
                // The opening press ends here: the panel sees only presses
                // of its own (or the second of this double click).
                wait_left_release();
                return;
            }
            continue;
        }
        if (r & QVE_RIGHT_DOWN) {
            Context_Menu(x, y);
            return;
        }
        // A press (the double-click mark belongs to the press it came with);
        // each is taken once: the button's release is awaited.
        if (r & QVE_LEFT_DOWN) {
            const bool dbl = m.double_click != 0;
            // From x0 + 165 on lies the list with its header, left of it the panel's own part.
            if (x >= X0() + 165) {
                Desk.panel_fresh = 0;
                if (y <= List.header_y2) Click_Header(x);
                else Click_Positions_List(x, y, dbl);
            } else if (dbl) {
                // A double click on an icon opens the panel with its first press, and the second,
                // marked as double, arrives here. It is swallowed once. A later double click in
                // the panel begins with a single press, which clears the mark, and its second
                // press asks for a new position.
                if (Desk.panel_fresh) Desk.panel_fresh = 0;
                else New_Position_Request = 1;
            } else {
                Desk.panel_fresh = 0;
            }
            wait_left_release();
            if (Edit_Request || New_Position_Request) return;
        }
    }
}

// The positions list between x1 and x2 below the view's top y0: header,
// rows, and the columns (the name takes what the others leave, up to 330).
void place_list_columns(int x1, int x2, int y0, int y1) {
    List.x1 = x1, List.x2 = x2;
    List.header_y1 = y0 + 9, List.header_y2 = y0 + 29;
    List.y1 = List.header_y2 + 1, List.y2 = y1 - 6;
    // As in the desk panel, with 200 more for the type column at the right. In the tree view of a
    // window 1000 pixels wide the list runs from 275 to 974, 19 pixels are free, and the columns
    // begin at 275, 355, 564, 669 and 774.
    const int free_width = List.x2 - List.x1 - (80 + 190 + 105 + 105 + 200);
    List.column_x[1] = List.x1;
    List.column_x[2] = List.x1 + 80;
    List.column_x[3] = List.column_x[2] + std::min(330, 190 + std::max(0, free_width));
    List.column_x[4] = List.column_x[3] + 105;
    List.column_x[0] = List.column_x[4] + 105;
}

// ---- The all-positions view ------------------------------------------------------------------

void Show_All_View() {
    const int x0 = X0(), y0 = Y0(), x1 = X1(), y1 = Y1();
    Change_Activity_PS(All_Escape, 1);
    fill(x0, y0, x1, y1, MENUE_CI);
    sunken(x0 + 7, y0 + 7, x1 - 23, y1 - 4);
    place_list_columns(x0 + 9, x1 - 25, y0, y1);
    List.first_row_y = y0 + 50;
    // Group 0 and type 0 let every position through.
    List.group = 0, List.type = 0, List.scroll = 0;
    List.area = &All_Area;
    List.shown = 1;
    Desk_Panel_Count_Y = 0;
    // No type is chosen in this view, so a new position cannot be created here, and there is no
    // level to go back from. The buttons that need a selection come on when the list is drawn with
    // one.
    for (int code : {2, 3, 4, 5, 6, 7, 19, 21})
        button_active(code, 0);
    draw_header();
    area_from_top(&All_Area, ROW_HEIGHT * Sort_Positions(0, 0) + 30);
}

void Hide_All_View() {
    Change_Activity_PS(All_Escape, 0);
    area_off(&All_Area);
    List.shown = 0;
    List.area = nullptr;
    Selected_Position = nullptr;
    for (int code : {3, 4, 5, 6, 19, 21})
        button_active(code, 0);
}

// Works with nothing but the fields of List, so the tree view uses it for its list as well. A
// mouse outside the header and the rows ends it.
void All_View_Mouse() {
    for (;;) {
        if (Rebuild_Flag || Edit_Request) return;
        Poll_Position_Programs();
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        m.timeout = 200;
        const unsigned r = GetQVEMessage(
            QVE_LEFT_DOWN | QVE_RIGHT_DOWN | QVE_MOVE | QVE_WHEEL | QVE_KEY | QVE_TIMEOUT, &m);
        if (r & (QVE_LOOP_ENDED | QVE_WHEEL | QVE_KEY)) return;
        // The mouse as the message left it (reading the mouse again would
        // take the next press or release out of the queue).
        const int x = M_XPOS, y = M_YPOS;
        if (x < List.x1 || x > List.x2 || y < List.header_y1 || y > List.y2) return;
        if (r & QVE_RIGHT_DOWN) {
            Context_Menu(x, y);
            return;
        }
        if (r & QVE_LEFT_DOWN) {
            if (y <= List.header_y2) Click_Header(x);
            else Click_Positions_List(x, y, m.double_click != 0);
            wait_left_release();
            // The request is carried out by Main_Screen, which needs the control back first.
            if (Edit_Request) return;
        }
    }
}

// ---- Position dialogs -------------------------------------------------------------------

enum { DIALOG_NEW = 1, DIALOG_RENAME = 2, DIALOG_COPY = 3 };
// The centre of the dialog, negative until it is opened for the first time. Afterwards the
// distance the user moved the sheet is added, so it opens again where it was left. The settings
// sheet and the automatic update keep their places in the same way.
int Dialog_Cx = -1, Dialog_Cy = -1;

// Fills the field with blanks up to the length or cuts the text there: "12" with length 5 becomes
// "12" and three blanks. The field has to hold length + 1 characters.
void pad_to(char* field, const char* text, int length) {
    std::snprintf(field, size_t(length) + 1, "%-*.*s", length, length, text);
}

// An empty text counts as blank too.
bool blank(const char* text) {
    for (; *text; ++text)
        if (*text != ' ') return false;
    return true;
}

// The type whose positions the new one joins: the panel's in the desk view.
VERIFICATION_TYPE_NODE* type_for_new_position();

// One dialog for creating, renaming and copying. The mode decides where the type comes from, what
// the two fields suggest and which function is called on OK; cancelling leaves the positions as
// they are.
void Position_Dialog(int mode) {
    VERIFICATION_TYPE_NODE* type = nullptr;
    DETAIL_POSITION* source = nullptr;
    if (mode == DIALOG_NEW) {
        type = type_for_new_position();
        if (!type || type->type_number <= 0) return;
    } else {
        source = Selected_Position;
        if (!source || !source->type) return;
        type = source->type;
    }
    // Room for 5 and 45 characters and the closing zero, the same lengths that pad_to and the text
    // fields use. The sheet edits these arrays directly.
    char number[6], name[46];
    char serial[16];
    // The number suggested for a new position or a copy; the user may overwrite it.
    std::snprintf(serial, sizeof serial, "%d", Highest_Serial + 1);
    if (mode == DIALOG_RENAME) {
        pad_to(number, source->number, 5);
        pad_to(name, source->name, 45);
    } else {
        pad_to(number, serial, 5);
        if (mode == DIALOG_NEW) {
            pad_to(name, Type_Display_Path(type), 45);
        } else {
            // A stored name is padded with blanks, so it is trimmed before the addition; otherwise
            // "(Kopie)" would land behind the padding and be cut off. A name of 40 characters
            // leaves room for just the first five characters of the addition.
            std::string n = source->name;
            while (!n.empty() && n.back() == ' ')
                n.pop_back();
            n.erase(0, n.find_first_not_of(' ') == std::string::npos ? n.size() : n.find_first_not_of(' '));
            pad_to(name, (n + " (Kopie)").c_str(), 45);
        }
    }
    if (Dialog_Cx < 0) Dialog_Cx = NPIXEL_X / 2, Dialog_Cy = NPIXEL_Y / 2;
    // The dialog is 470 pixels wide and 190 high. The frame check gets the four edges by address
    // and may move them, so everything below is placed relative to x1, y1, x2 and y2 and not to
    // the centre.
    int x1 = Dialog_Cx - 235, y1 = Dialog_Cy - 95, x2 = Dialog_Cx + 234, y2 = Dialog_Cy + 94;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    static const char* const titles[4] = {"", "neue Position einrichten", "aktuelle Position umbenennen",
                                          "Kopie einer Position einrichten"};
    enum { OK = 1, BREAK = 2, TEMPLATE = 3, KEY = 20 };
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, titles[mode], 12, 1);
    Draw_Funny_Area_to_PS(2, x1 + 8, y1 + 32, x2 - 8, y2 - 48, 0);
    pxDrawTransparentDIB(icon_path(type).c_str(), x1 + 16, y1 + 40, x1 + 85, y1 + 109, 0x40 | 0x80,
                         PX_COLOR(0x80000000u), 235, 245, 225);
    // In black: the light relief colour reads only on a dark sheet face,
    // and the sheets here have the light face of the system's buttons.
    Draw_Funny_Text_to_PS(x1 + 100, y1 + 52, "Position zum Nachweistyp:", 2, 2);
    Draw_Funny_Text_to_PS(x1 + 100, y1 + 68, Type_Display_Path(type), 2, 2);
    Draw_Funny_Text_to_PS(x1 + 100, y1 + 98, "Positions-Nr.", 2, 2);
    Draw_Funny_Text_to_PS(x1 + 100, y1 + 123, "Bezeichnung", 2, 2);
    const int number_field = Add_Text_to_PS(x1 + 200, y1 + 85, 5, 1, 0, number);
    const int name_field = Add_Text_to_PS(x1 + 200, y1 + 110, 30, 1, 0, name);
    Set_Text_Button_to_ScrollMode(name_field, 45);
    Add_Single_Button_to_PS(x1 + 12, y2 - 40, 1, BREAK, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + 140, y2 - 39, 1, 0, nullptr, "DETAILS");
    if (mode == DIALOG_NEW) Add_Single_Button_to_PS(x1 + 250, y2 - 40, 1, TEMPLATE, "Vorlage laden", nullptr);
    const int ok = Add_Single_Button_to_PS(x2 - 40, y2 - 40, 1, OK, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_OK_Button(OK);
    Set_Windows_Break_Button(BREAK);
    // Both are handed to the sheet before it is edited and added to the remembered centre after
    // the loop, so they have to live as long as the sheet.
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(ok, 20, 12);
    (void)number_field;
    int code;
    for (;;) {
        code = Edit_Prop_Sheet();
        if (code == BREAK || code < 0) break;
        // The choice of a template is given the name field and may change it; the sheet is
        // activated again to show the result. The template itself is applied later, when the
        // position exists.
        if (code == TEMPLATE) {
            Template_Choice_For_Dialog(type, name);
            Activate_Prop_Sheet();
            continue;
        }
        if (code != OK) continue;
        // A position without a visible number is refused and the dialog stays open.
        if (blank(number)) {
            const char* lines[] = {"Geben Sie bitte eine", "erkennbare Positionsnummer ein.", nullptr};
            message("details", lines);
            continue;
        }
        break;
    }
    Dialog_Cx += dx, Dialog_Cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    // Cancelling also drops a template chosen meanwhile, so that it cannot reach a position
    // created later.
    if (code != OK) {
        Forget_Template_Choice();
        return;
    }
    const int64_t now = int64_t(plat_time_now());
    if (mode == DIALOG_RENAME) {
        Rename_Position(source, number, name);
    } else {
        DETAIL_POSITION* p = mode == DIALOG_NEW ? Create_Position(type, number, name, now)
                                                : Copy_Position(source, number, name, now);
        // The new position becomes the selection, and the redraw below sorts it in and marks it.
        // If it could not be made, the old selection stays.
        if (p) Selected_Position = p;
        if (p && mode == DIALOG_NEW) Apply_Chosen_Template(p);
    }
    Draw_Positions_List();
}

void Delete_Position() {
    DETAIL_POSITION* p = Selected_Position;
    if (!p) return;
    // Copies without the padding, just for the question. A name of blanks alone is left out of it.
    std::string number = p->number, name = p->name;
    while (!number.empty() && number.back() == ' ')
        number.pop_back();
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    const std::string question = "Die Position " + number;
    const std::string last = cp850("soll gelöscht werden?");
    Init_Message();
    Fill_Message(question.c_str());
    if (!name.empty()) Fill_Message(name.c_str());
    Fill_Message(last.c_str());
    Set_Message_Symbol(2, 4, -40, -8);
    if (Answer_is_Yes(1) != 1) return;
    Delete_Position_Part(p);
    // The position is gone, but List.rows still holds its address. The selection is cleared and
    // the list filled anew at once, before anything reads through either.
    Selected_Position = nullptr;
    Draw_Positions_List();
}

// Null when no type is in question: in the list of all positions and on the desk without a panel.
// In the tree the result may also be a group; Position_Dialog turns that away by its type number.
VERIFICATION_TYPE_NODE* type_for_new_position() {
    if (Details_Settings.current_view == VIEW_DESK) return Desk.panel ? Desk.shown_type : nullptr;
    if (Details_Settings.current_view == VIEW_TREE) return Current_Type;
    return nullptr;
}

// ---- The tree view ---------------------------------------------------------------------------

constexpr int TREE_BASE = 22; // tree events: codes above 21
// The tree is built once and outlives the main sheets: each sheet activates it in its layout and
// deactivates it before the sheet is removed.
TREEVIEW* Type_Tree = nullptr;
std::vector<VERIFICATION_TYPE_NODE*> Tree_Nodes; // by item id - 1; id 0 is the root
// The way back from tree_event, which runs inside updateTreeView: Tree_Event clears this before
// the update and looks at it and at Tree_Double afterwards.
TREEVIEW_ELEMENT* Tree_Clicked = nullptr;
int Tree_Double = 0;
int Tree_Escape = 0;

void add_tree_level(TREEVIEW_ELEMENT* parent, VERIFICATION_TYPE_NODE* first) {
    for (VERIFICATION_TYPE_NODE* n = first; n; n = n->next) {
        // The node is stored first, so the size of the list is its id: the first node gets 1, and
        // node_of finds it again at index id - 1. The two lines cannot change places.
        Tree_Nodes.push_back(n);
        const int32_t flags = (n->tree_flags & 2) ? TV_OPEN : 0;
        TREEVIEW_ITEM* item = Create_Tree_Entry(Type_Display_Path(n), flags, n->type_number > 0 ? 1 : 0,
                                                int32_t(Tree_Nodes.size()));
        TREEVIEW_ELEMENT* e = item ? addTreeViewItem(Type_Tree, parent, item) : nullptr;
        // Null when the entry could not be made; its children are then left out as well.
        n->tree_element = e;
        if (e && n->child) add_tree_level(e, n->child);
    }
}

// The tree of the verification types under a root; built once per run.
void Build_Type_Tree_View() {
    if (Type_Tree) return;
    Type_Tree = newTreeView();
    if (!Type_Tree) return;
    TREEVIEW_ITEM* root = Create_Tree_Entry("Nachweistypen", TV_OPEN, 0, 0);
    TREEVIEW_ELEMENT* r = root ? addTreeViewItem(Type_Tree, nullptr, root) : nullptr;
    if (r) add_tree_level(r, Verification_Types);
    updateTreeViewState(Type_Tree);
}

VERIFICATION_TYPE_NODE* node_of(const TREEVIEW_ELEMENT* e) {
    if (!e || !e->item) return nullptr;
    const int id = e->item->id;
    // The root has the id 0 and so gives null, which the callers take as "no type chosen".
    return id >= 1 && id <= int(Tree_Nodes.size()) ? Tree_Nodes[size_t(id - 1)] : nullptr;
}

int tree_event(TREEVIEW* view, TREEVIEW_ELEMENT* element, int event, void*) {
    if (!element) return 0;
    // A click selects the element and is noted for Tree_Event, with the double click from the flag
    // 0x4000. The other events go to the tree's usual handling.
    if (event & 0x1) {
        Tree_Clicked = element;
        Tree_Double = (event & 0x4000) != 0;
        TREEVIEW_SELECTION sel{element->item, element, 0};
        setTreeViewSelection(view, &sel);
        return 0;
    }
    return Default_TreeView_Check_Event_Fct(view, element, event, nullptr);
}

void layout_tree_list() {
    const int x0 = X0(), y0 = Y0(), x1 = X1(), y1 = Y1();
    place_list_columns(x0 + 275, x1 - 25, y0, y1);
    List.first_row_y = y0 + 49;
    List.scroll = 0;
}

// The list right of the tree for the selected element.
void tree_list_for(VERIFICATION_TYPE_NODE* n) {
    // The columns come first, because the fill, the header and the area all use the rectangle they
    // define.
    layout_tree_list();
    List.below = n;
    // The root or no selection lists every position, a type its own, and a group those of the
    // types below it. The -1 keeps a group without a program group apart from the filter for all
    // positions.
    if (!n) List.group = 0, List.type = 0;
    else if (n->type_number > 0) List.group = n->program_group, List.type = n->type_number;
    else List.group = n->program_group ? n->program_group : -1, List.type = 0;
    List.shown = 1;
    List.area = &Tree_Area;
    fill(List.x1, List.y1, List.x2, List.y2, LIST_BG);
    draw_header();
    area_from_top(&Tree_Area, ROW_HEIGHT * Sort_Positions(List.group, List.type) + 30);
    button_active(2, n && n->type_number > 0);
}

void Layout_Tree_View() {
    Build_Type_Tree_View();
    // The escape area covers the header and the rows, and its code 17 leads to All_View_Mouse. The
    // scrollable area below the header shares code 15 and the drawing function with the list of
    // all positions.
    Tree_Escape = Add_Escape_Area_to_PS(X0() + 275, Y0() + 9, X1() - 25, Y1() - 6, 0, 17);
    Set_Escape_Area_to_MouseMoveEvent(Tree_Escape, 1);
    Tree_Area = add_view_area(X0() + 275, Y0() + LIST_AREA_TOP, X1() - 25, Y1() - 6, 15, list_area_draw);
    if (!Type_Tree) return;
    TREEVIEW_AREA area = {};
    // The tree is registered switched off, like the other parts of the views; Show_Tree_View turns
    // it on.
    area.flags = TVA_NO_PICTURES | TVA_NO_CHECKS | TVA_DOUBLE_CLICKS | TVA_OFF;
    area.x1 = X0() + 7, area.y1 = Y0() + 7, area.x2 = X0() + 270, area.y2 = Y1() - 4;
    area.button_base = TREE_BASE;
    area.event_fct = tree_event;
    activateTreeView(Type_Tree, &area);
}

void Show_Tree_View() {
    fill(X0(), Y0(), X1(), Y1(), MENUE_CI);
    Change_Activity_PS(Tree_Escape, 1);
    for (int code : {2, 3, 4, 5, 6, 7, 19, 21})
        button_active(code, 0);
    sunken(X0() + 273, Y0() + 7, X1() - 23, Y1() - 4);
    if (Type_Tree) {
        setTreeViewActivity(Type_Tree, 1);
        // A type chosen in another view is brought into sight and selected in the tree before the
        // list for it is drawn.
        if (Current_Type && Current_Type->tree_element) {
            TREEVIEW_ELEMENT* e = static_cast<TREEVIEW_ELEMENT*>(Current_Type->tree_element);
            showTreeViewElement(Type_Tree, e, 1);
            TREEVIEW_SELECTION sel{e->item, e, 0};
            setTreeViewSelection(Type_Tree, &sel);
        }
    }
    tree_list_for(Current_Type);
    pxFlsh();
}

void Hide_Tree_View() {
    Change_Activity_PS(Tree_Escape, 0);
    area_off(&Tree_Area);
    List.area = nullptr;
    if (Type_Tree) setTreeViewActivity(Type_Tree, 0);
    List.shown = 0;
    Selected_Position = nullptr;
    for (int code : {3, 4, 5, 6, 19, 21})
        button_active(code, 0);
}

// The opened groups of the tree go into the settings file.
void sync_tree_flags() {
    // Writes the flag 2 that add_tree_level reads when the tree is built. If there is no tree,
    // Tree_Nodes is empty and the flags that were loaded stay as they are.
    for (VERIFICATION_TYPE_NODE* n : Tree_Nodes)
        if (const TREEVIEW_ELEMENT* e = static_cast<const TREEVIEW_ELEMENT*>(n->tree_element))
            n->tree_flags = (e->item->flags & TV_OPEN) ? 2 : 0;
}

void Tree_Event(int code) {
    if (!Type_Tree) return;
    Tree_Clicked = nullptr;
    updateTreeView(Type_Tree, 0, 0, code);
    // The event did not hit an element as a click, so the current type and the list stay as they
    // are.
    if (!Tree_Clicked) return;
    VERIFICATION_TYPE_NODE* n = node_of(Tree_Clicked);
    Current_Type = n;
    // Kept in the settings as well, from where the first main sheet takes it up again when it
    // starts in the tree view.
    Details_Settings.selected_tree_node = n;
    Selected_Position = nullptr;
    tree_list_for(n);
    if (Tree_Double && n && n->type_number > 0) New_Position_Request = 1;
}

// ---- The settings sheet -------------------------------------------------------------------

int Settings_Cx = -1, Settings_Cy = -1;
// The tab last used, 1 or 2; it is kept for the next time the sheet is opened.
int Settings_Tab = 1;
// The top left corners of the four symbols, relative to the sheet. Each symbol measures 70 x 70,
// with 7 pixels between them, and together they fill the escape area from (24, 90) to (170, 236).
const int SYMBOL_AT[4][2] = {{24, 90}, {101, 90}, {24, 167}, {101, 167}};

void frame_symbol(int x1, int y1, int symbol, PX_COLOR colour) {
    const int x = x1 + SYMBOL_AT[symbol - 1][0], y = y1 + SYMBOL_AT[symbol - 1][1];
    pxFgc(colour);
    // Two lines thick, both outside the symbol, so a frame can be painted over in another colour
    // without harm to the picture.
    for (int d = 1; d <= 2; ++d) {
        pxLine(x - d, y - d, x + 69 + d, y - d);
        pxLine(x + 69 + d, y - d, x + 69 + d, y + 69 + d);
        pxLine(x + 69 + d, y + 69 + d, x - d, y + 69 + d);
        pxLine(x - d, y + 69 + d, x - d, y - d);
    }
}

// The sheet "Einstellungen": the component's symbol and the print order.
// Each tab builds the sheet anew with its own members.
void Settings_Sheet() {
    // Working copies, brought into their valid ranges. They live outside the loop, so they survive
    // a change of tab, and they reach the settings just on OK.
    int symbol = std::clamp(Details_Settings.symbol, 1, 4);
    int print_key = std::clamp(Details_Settings.print_sort_key, 0, 4);
    int direction = Details_Settings.print_direction == 2 ? 2 : 1;
    enum { TAB1 = 1, TAB2 = 2, OK = 3, BREAK = 4, SYMBOLS = 5 };
    static const char* const key_texts[5] = {"Positionsnummer", "Bezeichnung    ", "Erzeugungsdatum",
                                             "Änderungsdatum ", "Nachweistyp    "};
    std::string keys[5];
    for (int i = 0; i < 5; ++i)
        keys[i] = cp850(key_texts[i]);
    const std::string forward = cp850("vorwärts"), backward = cp850("rückwärts");
    if (Settings_Cx < 0) Settings_Cx = NPIXEL_X / 2, Settings_Cy = NPIXEL_Y / 2;
    int code = 0;
    // One turn builds the sheet for one tab and edits it. Clicking a tab removes the sheet and
    // goes round again, so members of the other tab do not exist while this one is shown.
    for (;;) {
        int x1 = Settings_Cx - 161, y1 = Settings_Cy - 148, x2 = Settings_Cx + 160, y2 = Settings_Cy + 147;
        Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
        const int update = pxBuff(-1);
        Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Einstellungen", 24, 1);
        // The register holds the tabs; the page below is drawn here.
        const int reg = Add_Register_to_PS(x1 + 11, y1 + 43, x1 + 309, y1 + 64, y1 + 64);
        const int tab1 = Add_Member_to_Register(reg, x1 + 11, x1 + 103, 1, TAB1);
        const int tab2 = Add_Member_to_Register(reg, x1 + 104, x1 + 213, 1, TAB2);
        Set_Selected_Register_Member(Settings_Tab == 1 ? tab1 : tab2);
        if (Settings_Tab == 1) {
            Add_Escape_Area_to_PS(x1 + 24, y1 + 90, x1 + 170, y1 + 236, 1, SYMBOLS);
        } else {
            // The list writes the chosen row into print_key, so the order of key_texts fixes the
            // numbers: 0 is the position number, 4 the type. They differ from the column numbers
            // in List_Sort_Key, where 0 is the type.
            const int list = Add_Stringlist_to_PS(x1 + 130, y1 + 150, 1, 0, 13, 5, 5, &print_key);
            for (const std::string& k : keys)
                Fill_Stringlist_of_PS(list, BLACK_CI, k.c_str());
            Add_SingleStep_to_Stringlist(list);
            // The radio buttons are their circles; their texts are labels
            // beside them (a click on a text chooses its button).
            const int ahead = Add_Alternativ_Button_to_PS(x1 + 24, y1 + 205, 1, 0, 1, 1, nullptr,
                                                          &RADIO_BUTTON_LAYOUT, &direction);
            Add_Funny_Text_to_Button_of_PS(ahead, x1 + 44, y1 + 214, forward.c_str(), 4096, 2);
            const int back = Add_Alternativ_Button_to_PS(x1 + 150, y1 + 205, 1, 0, 1, 2, nullptr,
                                                         &RADIO_BUTTON_LAYOUT, &direction);
            Add_Funny_Text_to_Button_of_PS(back, x1 + 170, y1 + 214, backward.c_str(), 4096, 2);
        }
        Add_Single_Button_to_PS(x1 + 16, y1 + 268, 1, BREAK, nullptr, &SYMBOLIC_BREAK_RASTER);
        Add_Help_to_PS(x1 + 149, y1 + 268, 1, 0, nullptr, "DETAILS");
        Add_Single_Button_to_PS(x1 + 280, y1 + 268, 1, OK, nullptr, &SYMBOLIC_OK_RASTER);
        Set_Windows_OK_Button(OK);
        Set_Windows_Break_Button(BREAK);
        int dx = 0, dy = 0;
        Prop_Sheet_Displacement(&dx, &dy);
        Activate_Prop_Sheet();
        if (Settings_Tab == 1) {
            // The picture's upper rows lie under the tabs.
            pxDrawPartialTransparentDIB("detlpro2.bmp", 0, 22, 190, 177, x1 + 14, y1 + 67, x1 + 203, y1 + 243,
                                        0x40 | 0x1 | 0x80 | 0x8, PX_COLOR(0x80000000u), 192, 192, 192);
            static const char* const lines[6] = {"Wählen Sie hier das", "QVE-Bauteilsymbol", "aus, das QVE für",
                                                 "die vorliegenden", "Detailnachweise", "einblenden soll."};
            for (int i = 0; i < 6; ++i)
                Draw_Funny_Text_to_PS(x1 + 186, y1 + 100 + 17 * i, cp850(lines[i]).c_str(), 4096, 2);
            frame_symbol(x1, y1, symbol, rgb(255, 0, 0));
        } else {
            static const char* const lines[3] = {"Wählen Sie hier die Sortierreihenfolge",
                                                 "der Positionen aus, wie sie in der",
                                                 "QVE-Gesamtdruckliste erscheinen sollen."};
            for (int i = 0; i < 3; ++i)
                Draw_Funny_Text_to_PS(x1 + 24, y1 + 90 + 16 * i, cp850(lines[i]).c_str(), 4096, 2);
            Draw_Funny_Text_to_PS(x1 + 24, y1 + 165, "Sortieren nach", 4096, 2);
        }
        Draw_Funny_Text_to_PS(x1 + 30, y1 + 59, "Symbol", 4096, 2);
        Draw_Funny_Text_to_PS(x1 + 120, y1 + 59, "Druckliste", 4096, 2);
        pxBuff(update);
        pxFlsh();
        for (;;) {
            code = Edit_Prop_Sheet();
            if (code == SYMBOLS) {
                // A click into the symbols: the one under the mouse.
                const int mx = M_XPOS, my = M_YPOS;
                for (int k = 0; k < 4; ++k) {
                    const int x = x1 + SYMBOL_AT[k][0], y = y1 + SYMBOL_AT[k][1];
                    // A click in the gaps or on the symbol already chosen changes nothing.
                    // Otherwise the old frame is painted grey before the new one is drawn red.
                    if (mx >= x && mx < x + 70 && my >= y && my < y + 70 && k + 1 != symbol) {
                        frame_symbol(x1, y1, symbol, rgb(192, 192, 192));
                        symbol = k + 1;
                        frame_symbol(x1, y1, symbol, rgb(255, 0, 0));
                        pxFlsh();
                    }
                }
                continue;
            }
            if (code == OK || code == BREAK || code < 0 || code == TAB1 || code == TAB2) break;
        }
        // The movement is added on a change of tab too, so the sheet for the other tab appears in
        // the same place.
        Settings_Cx += dx, Settings_Cy += dy;
        Undefine_Prop_Sheet();
        pxFlsh();
        if (code == TAB1 || code == TAB2) {
            // The codes of the tabs are 1 and 2, the values Settings_Tab takes.
            Settings_Tab = code;
            continue;
        }
        break;
    }
    if (code != OK) return;
    Details_Settings.symbol = std::max(symbol, 1);
    Details_Settings.print_sort_key = print_key;
    Details_Settings.print_direction = direction;
    // Set on each OK, even if the symbol was left as it was.
    Details_Settings.symbol_confirmed = 1;
}

// ---- Views -----------------------------------------------------------------------------

void show_view(int view) {
    // Any value that is neither of the two lists means the desk. hide_view has to decide alike, or
    // a view would be hidden that was not shown.
    if (view == VIEW_ALL) Show_All_View();
    else if (view == VIEW_TREE) Show_Tree_View();
    else Show_Desk_View();
}

void hide_view(int view) {
    if (view == VIEW_ALL) Hide_All_View();
    else if (view == VIEW_TREE) Hide_Tree_View();
    else Hide_Desk_View();
}

// ---- Colours ------------------------------------------------------------------------------

int env_int(const char* name, int fallback) {
    const char* v = QVEGetEnv(name);
    int n;
    // The default applies when the setting is absent or does not begin with a number.
    return v && std::sscanf(v, "%d", &n) == 1 ? n : fallback;
}

int env_colour(const char* name, int number, int r, int g, int b) {
    if (const char* v = QVEGetEnv(name)) {
        int rr, gg, bb;
        // The setting replaces the colour just when it holds three numbers; with fewer the default
        // is used whole. The colour number is returned so that the caller can assign it in the
        // same line.
        if (std::sscanf(v, "%d%d%d", &rr, &gg, &bb) == 3) r = rr, g = gg, b = bb;
    }
    pxSCR(number, r, g, b);
    return number;
}

void play_balls(void*) { Play_Balls(); }

void Init_Details_Colours() {
    pxSCR(0, 0, 0, 0);
    BLACK_CI = 0;
    pxSCR(1, 255, 255, 255);
    WHITE_CI = 1;
    pxSCR(3, 255, 0, 0);
    RED_CI = 3;
    pxSCR(5, 0, 0, 200);
    BLUE_CI = 4;
    MENUE_CI = 11;
    MENUE_CI = env_colour("MENUE.CI", 11, 148, 116, 79);
    BUTTON_CI = env_colour("BUTTON.CI", 10, 177, 139, 95);
    MENUE_SHAD_CI = env_colour("SHADOW.CI", 12, 97, 76, 52);
    MENUE_SUN_CI = env_colour("SUNNY.CI", 13, 229, 175, 113);
    MENUE_LIN_CI = env_colour("DARK.CI", 14, 46, 36, 24);
    Set_Menue_Colours(11, 12, 13, 14, 1, 10);
    Set_Menue_Shadow(7, 7, 14, 28);
    Set_Menue_Spaces(7, 5, 9, 7, env_int("MENUE.SPACE", 9));
    Set_Menue_Font(env_int("MENUE.FONT", 0));
    Set_Prop_Sheet_Screen_Base(17, 17, NPIXEL_X - 12, NPIXEL_Y - 22);
    Set_Prop_Sheet_Shadow(4, 4, 14, 28);
    // With the function set to 0 neither the picture nor the delay is handed over. The delay
    // travels as a pointer-sized number and is not an address.
    const int care = env_int("SCREENSAVE.FUNC", 1), delay = env_int("SCREENSAVE.DELAY", 120);
    Define_Screen_Care_Function(care ? play_balls : nullptr,
                                reinterpret_cast<void*>(static_cast<intptr_t>(care ? delay : 0)));
    Activate_Screen_Care_Function(1);
    Config_Mouse_Event(env_int("MOUSE.DCDT", 3) * 0.1, env_int("MOUSE.CKEY", 0));
    Set_Menue_Click_Time(env_int("MENUE.CLKT", 2));
    // The desktop's colour scheme wins.
    BUTTON_CI = GetQVEColor(-4);
    MENUE_CI = GetQVEColor(-1);
    MENUE_SHAD_CI = GetQVEColor(-15);
    MENUE_LIN_CI = GetQVEColor(-3);
    MENUE_SUN_CI = GetQVEColor(-2);
    pxSCR(LIST_BG, 235, 245, 225);
}

// ---- Position work: the automatic update, the busy scale, the question ---------------------

int Update_Cx = -1, Update_Cy = -1;

// Ctrl+R: every position of a refreshable type recomputed by its program
// without a window, one row each, then the count; the sheet waits for its
// close button.
void Automatic_Update() {
    enum { AREA = 1, CLOSE = 9 };
    // 450 x 800 pixels at most, less in a small window: with 1000 x 700 it becomes 450 x 650.
    const int w = std::min(450, NPIXEL_X - 30), h = std::min(800, NPIXEL_Y - 50);
    if (Update_Cx < 0) Update_Cx = NPIXEL_X / 2, Update_Cy = NPIXEL_Y / 2;
    int x1 = Update_Cx - w / 2, y1 = Update_Cy - h / 2, x2 = x1 + w - 1, y2 = y1 + h - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, "Automatische Aktualisierung", 6, 1);
    Set_Windows_Break_Button(CLOSE);
    Set_ShortKeyBreak_Returnvalue(CLOSE);
    Add_Escape_Area_to_PS(x1 + 10, y1 + 35, x2 - 10, y2 - 10, 1, AREA);
    const int area = Create_View_Area(x1 + 10, y1 + 35, x2 - 10, y2 - 10, 0, 1);
    const PX_COLOR black = rgb(0, 0, 0), grey = rgb(150, 150, 150);
    Set_View_Area_Backcolour(area, rgb(255, 255, 255));
    Add_Text_to_View_Area(area, 10, 16, "Programm", FONT, black, 0);
    Add_Text_to_View_Area(area, 80, 16, "Nr", FONT, black, 0);
    Add_Text_to_View_Area(area, 120, 16, "Position", FONT, black, 0);
    Add_Text_to_View_Area(area, 280, 16, "Positionstyp", FONT, black, 0);
    Add_Line_to_View_Area(area, 5, 21, 430, 21, black);
    Activate_Prop_Sheet();
    Update_View_Area(area);
    pxFlsh();
    // One slot more than there are positions, so the array is not empty when there are none.
    std::vector<DETAIL_POSITION*> rows(size_t(Count_Positions()) + 1);
    const int n = Refresh_Candidates(rows.data(), int(rows.size()));
    int y = 21, count = 0;
    for (int i = 0; i < n; ++i) {
        DETAIL_POSITION* p = rows[size_t(i)];
        y += ROW_HEIGHT;
        Add_Text_to_View_Area(area, 10, y, p->type->program_name, FONT, grey, 0);
        Add_Text_to_View_Area(area, 80, y, Fit_Text(p->number, 38), FONT, black, 0);
        Add_Text_to_View_Area(area, 120, y, Fit_Text(p->name, 155), FONT, black, 0);
        Add_Text_to_View_Area(area, 280, y, Fit_Text(Type_Display_Path(p->type), 125), FONT, grey, 0);
        // The row is brought to the screen before its position is computed, so the last row seen
        // is the one being worked on. The order of these calls and Refresh_One_Position matters.
        Update_View_Area(area);
        Scroll_View_Area_To(area, 0, y - 14, 10, y + 6);
        pxFlsh();
        const int result = Refresh_One_Position(p);
        // The results 0, -1 and -2 do not count as recomputed; such a position keeps its row but
        // is missing from the sum.
        if (result != 0 && result != -1 && result != -2) ++count;
    }
    y += 10;
    Add_Line_to_View_Area(area, 5, y, 430, y, black);
    char line[64];
    std::snprintf(line, sizeof line, "%d Positionen aktualisiert (neu berechnet)", count);
    y += ROW_HEIGHT;
    Add_Text_to_View_Area(area, 10, y, line, FONT, black, 0);
    Update_View_Area(area);
    Scroll_View_Area_To(area, 0, y - 14, 10, y + 6);
    pxFlsh();
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == CLOSE || code < 0) break;
        if (code == AREA) Handle_View_Area_Events(area);
        pxFlsh();
    }
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    // The centre is taken from the edges after the frame check, so a sheet that was pushed back
    // into the window is remembered where it really stood.
    Update_Cx = (x1 + x2) / 2 + dx, Update_Cy = (y1 + y2) / 2 + dy;
    Remove_View_Area(area);
    Undefine_Prop_Sheet();
    Draw_Positions_List();
    pxFlsh();
}

int Busy_Step = 1;

// A message without waiting (23 blanks) under the busy scale.
void print_progress_begin(int count) {
    const int W = NPIXEL_X, H = NPIXEL_Y;
    Init_Message();
    Fill_Message("                       ");
    Show_Message();
    Set_Busy_Button_Colours(MENUE_CI, MENUE_SUN_CI, MENUE_LIN_CI, BUTTON_CI, MENUE_SHAD_CI, BLACK_CI, YELLOW_CI);
    Init_Busy_Scale(W / 2 - 90, H / 2, W / 2 + 90, H / 2 + 15);
    text_at(W / 2 - 90, H / 2 - 10, "erzeuge globale QVE-Druckliste", rgb(0, 0, 0));
    // About a tenth of the lists, but at least 1, because print_progress_step divides by it. With
    // 45 lists it is 4, so the short pause comes after every fourth; with 5 lists it comes after
    // each one.
    Busy_Step = std::max(1, count / 10);
    pxFlsh();
}

void print_progress_step(int done, int count) {
    Draw_Busy_Scale(done, count);
    pxFlsh();
    // The scale must be seen moving, however fast the lists are copied.
    if (done % Busy_Step == 0) Wait_Seconds(0.01);
}

void print_progress_end() {
    Quit_Message();
    pxFlsh();
}

int ask_question(const char* title, const char* const* lines) {
    Init_Message();
    Set_Message_Title(title);
    for (; *lines; ++lines)
        Fill_Message(*lines);
    Set_Message_Symbol(2, 4, -40, -8);
    // Any answer other than yes gives 0.
    return Answer_is_Yes(0) == 1;
}

void redraw_list_hook() { Draw_Positions_List(); }

// ---- Start and end -----------------------------------------------------------------------

void message_hook(const char* title, const char* const* lines) { message(title, lines); }

// The sheets are ended while the graphics they belong to still exist.
void End_Details_Screens() {
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
}

void sync_tree_flags();

// Called when the window is to be closed. It returns 0 when the program is already ending or the
// user wants to stay, and 0x8000 after everything has been shut down. The open groups have to be
// noted before Details_End.
int Close_Details() {
    if (Details_Ending) return 0;
    if (!Confirm_End_With_Children()) return 0;
    sync_tree_flags();
    Details_End();
    End_Details_Screens();
    return 0x8000;
}

// The main sheet; 1 when it must be built anew, 0 when the program ends.
int Main_Screen() {
    // Builds the main sheet with its buttons and the parts of all three views, shows the current
    // view and then runs the loop that turns codes into actions. What the user has chosen lives
    // outside this function, so a rebuild for a new window size shows the same view again.
    const int W = NPIXEL_X, H = NPIXEL_Y;
    pxView(0, 0, W - 1, H - 1);
    Init_Mouse_Move_Restriction(0, 0, W - 1, H - 1);
    fill(0, 0, W - 1, H - 1, MENUE_CI);
    Set_Prop_Sheet_Screen_Base(2, 2, W - 7, H - 7);
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, W - 1, H - 1, 0, 0, "", 88, -2);
    Set_CallSometimesFunc_to_PS(Poll_Position_Programs);
    pxFgc(GetQVEColor(-3));
    pxLine(1, 42, W - 2, 42);
    // The strip of 14 cells, 34 pixels each, is drawn just as a source. Each button is laid over
    // its cell and takes the picture from the screen; then the strip is painted over and the
    // buttons go to their real places. These steps depend on their order.
    pxDrawTransparentDIB("detlbuts.bmp", 6, 3, 6 + 14 * 34 - 1, 36, 0x40 | 0x1 | 0x80 | 0x8, PX_COLOR(0x80000000u),
                         192, 192, 192);
    // The handles of the previous sheet are no longer valid, so they are forgotten before new ones
    // are entered.
    std::fill(std::begin(Button_Member), std::end(Button_Member), -1);
    for (int i = 0; i < 14; ++i) {
        const BUTTON_DEF& b = BUTTONS[i];
        const int m = Add_Single_Button_to_PS(5 + 34 * i, 3, b.active, b.code, nullptr, &Empty_Picture);
        Snap_Colored_Layout_of_Single_Button(m);
        Button_Comments[i] = cp850(b.comment);
        Set_Comment_to_Button_PS(m, Button_Comments[i].c_str());
        Button_Member[b.code] = m;
    }
    fill(6, 3, W - 6, 40, MENUE_CI);
    // A negative x counts from the right edge: in a window 1000 pixels wide, -40 puts the button
    // at 960.
    for (const BUTTON_DEF& b : BUTTONS)
        Change_Position_PS(Button_Member[b.code], b.x >= 0 ? b.x : W + b.x, 4);
    Set_KeyboardBreakEvent_to_PS(20);
    text_at(358, 11, "ANSICHT", rgb(0, 0, 0));
    View_Selection = Details_Settings.current_view - 1;
    const int list = Add_Stringlist_to_PS(357, 14, 1, 16, 11, 3, 3, &View_Selection);
    Fill_Stringlist_of_PS(list, BLACK_CI, "Schreibtisch   ");
    Fill_Stringlist_of_PS(list, BLACK_CI, "Baumansicht    ");
    Fill_Stringlist_of_PS(list, BLACK_CI, "alle Positionen");
    // Layout of the views over (0, 44, W - 1, H - 1).
    Layout_Desk_View();
    // The areas of every view are registered before the sheet is activated, and they stay off;
    // show_view then switches on the ones that belong to the chosen view.
    Layout_All_View();
    Layout_Tree_View();
    // Cleared after the layout. If the flag is raised later, the mouse loops return, and code 0
    // below ends this sheet so that Details_Main builds the next.
    Rebuild_Flag = 0;
    Activate_Prop_Sheet();
    if (!Verification_Types) {
        const char* lines[] = {"Im QVE-System sind keine Detailnachweise definiert", nullptr};
        message("details", lines);
        Undefine_Prop_Sheet();
        return 0;
    }
    if (First_Main_Sheet && Details_Settings.current_view == VIEW_TREE && Details_Settings.selected_tree_node)
        Current_Type = Details_Settings.selected_tree_node;
    show_view(Details_Settings.current_view);
    First_Main_Sheet = 0;
    Set_Prop_Sheet_Break_by_Menue();
    int rebuild = 0;
    for (;;) {
        int code;
        // Work left by the mouse loops and the context menu comes before new events. Each request
        // is cleared before its action runs, so it is carried out once.
        if (Edit_Request) {
            Edit_Request = 0;
            code = 6;
        } else if (Pending_Action) {
            code = Pending_Action;
            Pending_Action = 0;
        } else if (New_Position_Request) {
            New_Position_Request = 0;
            code = 2;
        } else {
            // The limits for the window's size hold just while the sheet waits for an event; they
            // are set back before an action runs.
            QVESetMinMaxSize(676, 500, 2000, 1500);
            code = Edit_Prop_Sheet();
            QVESetMinMaxSize(0, 0, 0, 0);
            // The right button held as the edit ended (the globals: reading
            // the mouse again would take the next event out of the queue).
            if (code > 0 && M_RIGHT) {
                // The menu leaves its choice in Pending_Action, which the next turn picks up.
                Context_Menu(M_XPOS, M_YPOS);
                continue;
            }
        }
        // A negative code ends the program, since rebuild is still 0.
        if (code < 0) break;
        bool leave = false;
        switch (code) {
        case 0:
            if (Rebuild_Flag) rebuild = 1, leave = true;
            break;
        case 7:
            if (Details_Settings.current_view == VIEW_DESK) Desk_Back();
            break;
        case 9:
            Hilfsblick("DETAILS");
            break;
        case 10:
            leave = Confirm_End_With_Children() != 0;
            break;
        case 2:
            Position_Dialog(DIALOG_NEW);
            break;
        case 3:
            Position_Dialog(DIALOG_RENAME);
            break;
        case 4:
            Delete_Position();
            break;
        case 5:
            Position_Dialog(DIALOG_COPY);
            break;
        case 1:
            Settings_Sheet();
            break;
        case 6:
            Edit_Position();
            break;
        case 8:
            Print_Positions();
            Draw_Positions_List();
            break;
        case 11:
            Show_Plans();
            break;
        case 18: {
            // Whether a package was loaded is seen from the end of the chain: a new position is
            // expected there as the last one.
            DETAIL_POSITION* before = Position_Tail;
            Import_Package();
            if (Position_Tail && Position_Tail != before) {
                // The loaded position's type becomes current and the view shows it.
                DETAIL_POSITION* made = Position_Tail;
                Current_Type = made->type;
                hide_view(Details_Settings.current_view);
                if (Details_Settings.current_view == VIEW_DESK) desk_from_current_type();
                show_view(Details_Settings.current_view);
                // hide_view clears the selection, so the new position is selected after the change
                // of view. The second drawing marks its row.
                Selected_Position = made;
                Draw_Positions_List();
            }
            break;
        }
        case 19:
            Export_Position();
            break;
        case 21:
            Save_As_Template();
            break;
        case 12:
            if (Details_Settings.current_view == VIEW_DESK) Desk_Mouse();
            break;
        case 14:
            if (Details_Settings.current_view == VIEW_ALL) All_View_Mouse();
            break;
        case 17:
            if (Details_Settings.current_view == VIEW_TREE) All_View_Mouse();
            break;
        case 16: {
            const int chosen = View_Selection + 1;
            if (chosen != Details_Settings.current_view) {
                // The old view is hidden while the setting still names it, and the setting changes
                // after that. On the way to the desk the path is built from Current_Type, so the
                // type chosen in the tree is open there.
                Selected_Position = nullptr;
                hide_view(Details_Settings.current_view);
                Details_Settings.current_view = chosen;
                if (chosen == VIEW_DESK) desk_from_current_type();
                show_view(chosen);
            }
            break;
        }
        case 20:
            // 18 is the code of Ctrl+R, R being the 18th letter. hitkey is asked first, so getkey
            // is called just when a key is there.
            if (hitkey() >= 0 && getkey() == 18) Automatic_Update();
            break;
        default:
            // The codes from 22 on come from the tree, which was given TREE_BASE as its first one.
            if (code > 21 && Details_Settings.current_view == VIEW_TREE) Tree_Event(code);
            break;
        }
        if (leave) break;
    }
    // The tree outlasts the sheet, so it is detached before the sheet is removed.
    if (Type_Tree) deactivateTreeView(Type_Tree);
    Undefine_Prop_Sheet();
    return rebuild;
}

} // namespace

const char* Fit_Text(const char* text, int width) {
    // The result lies in this one buffer and is valid until the next call; a caller that needs two
    // texts at once has to copy the first. Texts are cut at 63 characters.
    static char out[64];
    while (*text == ' ')
        ++text;
    std::snprintf(out, sizeof out, "%s", text);
    size_t n = std::strlen(out);
    while (n > 0 && out[n - 1] == ' ')
        out[--n] = 0;
    if (text_width(out) <= width) return out;
    std::string base = out;
    // Takes off one character at a time from the end until the rest with its three dots fits:
    // "Balkenlage" is first tried as "Balkenlag...". A shortened text has to stay 10 pixels below
    // the width, so at 185 pixels a whole text may use 185, a shortened one 175.
    for (size_t keep = base.size(); keep > 0; --keep) {
        std::snprintf(out, sizeof out, "%s...", base.substr(0, keep - 1).c_str());
        if (text_width(out) <= width - 10) return out;
    }
    // Not even the shortest form fits; the dots are returned although they are wider than asked
    // for.
    std::snprintf(out, sizeof out, "...");
    return out;
}

int Details_Main(int argc, char** argv) {
    if (argc < 2) {
        const char* name = argv[0] ? argv[0] : "details";
        // Keeps the part of the program's name behind the last slash or backslash.
        for (const char* c = name; *c; ++c)
            if (*c == '/' || *c == '\\') name = c + 1;
        std::printf("usage: %s Bauteilkennung\n", name);
        return 0;
    }
    Set_Component_Key(argv[1]);
    Set_MouseWheel_Activity(1);
    static const char* strings[15] = {nullptr, "0",     "details", nullptr, nullptr, nullptr, nullptr, "APL-ICON",
                                      nullptr, nullptr, nullptr,   nullptr, nullptr, "0x5",   "DetailsWindowSize"};
    QVESetClientStrings(strings, 15);
    // Fonts, sheets and colours follow once the graphics mode is up; if it does not start, the
    // program ends without a message.
    if (Init_Grafik_Mode() != 0) return 0;
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    Init_Mouse_Position(NPIXEL_X / 2, NPIXEL_Y / 2);
    Init_RFont();
    Init_Prop_Sheets();
    Init_Details_Colours();
    if (const char* name = CurOb_Basicname()) QVESetFrameTitle(name);
    QVESetCloseFct(Close_Details);
    QVESetSizeFct(Sheet_Resize_Callback);
    Init_Hilfsblick(QVEGetEnv("DATA"), "DETAILS.HLP");
    // The hooks connect the data side with this window: messages, questions, redrawing and the
    // progress of printing. They are set before Details_Begin, so that they are ready for anything
    // it reports.
    Details_Message_Hook = message_hook;
    Details_Question_Hook = ask_question;
    Position_List_Redraw_Hook = redraw_list_hook;
    Print_Progress_Begin_Hook = print_progress_begin;
    Print_Progress_Step_Hook = print_progress_step;
    Print_Progress_End_Hook = print_progress_end;
    if (!Details_Begin(argv[1])) {
        // Nothing was read: the library stays as it is.
        const char* lines[] = {"Keine freigegebenen Nachweistypen gefunden!", nullptr};
        message("Sorry ...", lines);
        End_Details_Screens();
        return 0;
    }
    // The desk starts at the top level, with an empty path and no panel.
    Desk.level = Verification_Types;
    // Each turn is one life of the main sheet: 1 asks for a new one, 0 ends the program.
    while (Main_Screen()) {
    }
    // The same order as in Close_Details: the open groups are noted before Details_End, and the
    // screen goes last.
    sync_tree_flags();
    Details_End();
    End_Details_Screens();
    return 0;
}
