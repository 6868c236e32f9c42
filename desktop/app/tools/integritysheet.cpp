// The protocol sheet of the integrity test: a scrollable view that the
// test writes line by line (headings, repairs in red, information in
// cyan, separators, rows of progress marks), always scrolled to its end,
// and an OK button that becomes active when the test is done. Also ties
// the test to the desk: its space check, the open folder written before
// and read again after, and the start-up entry.
#include "integritysheet.h"

#include "desk/deskdraw.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "base/desksheet.h"
#include "start/deskstart.h"
#include "deskstate.h"
#include "deskview.h"
#include "integrity.h"
#include "start/startchecks.h"

#include "plat/text.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <string>
#include <vector>

namespace {

constexpr PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }
constexpr PX_COLOR BLACK = rgb(0, 0, 0);
constexpr PX_COLOR RED = rgb(200, 0, 0);
constexpr PX_COLOR CYAN = rgb(0, 200, 200);
constexpr PX_COLOR MAGENTA = rgb(255, 0, 255);
constexpr int FONT_TEXT = 4096;

constexpr int SHEET_W = 450, SHEET_H = 350;
constexpr int LINE_STEP = 16, SEPARATOR_STEP = 8;
constexpr int MARK_X = 12, MARK_STEP = 2, MARKS_PER_ROW = 190, MARK_ROW_STEP = 4;

struct Protocol {
    int view = -1;
    int ok = -1;
    int update = 0;
    int cursor = 0;
    int y = LINE_STEP;
    int marks = 0;          // marks in the current row
    bool marks_open = false; // the last thing written was a progress mark
} g;

// Where the user left the sheet (the first time: the middle of the screen).
struct Place {
    int cx = -1, cy = -1;
} g_place;

void show_end() {
    Set_View_Area_Scroll_Position(g.view, 0.0, 1.0);
    Layout_Scrollable_View_Area(g.view);
    pxFlsh();
}

// After progress marks the next line or separator first moves down.
void close_marks() {
    if (!g.marks_open) return;
    g.marks_open = false;
    g.marks = 0;
    g.y += SEPARATOR_STEP;
}

void open_protocol() {
    if (g_place.cx < 0) g_place.cx = NPIXEL_X / 2, g_place.cy = NPIXEL_Y / 2;
    int x1 = g_place.cx - SHEET_W / 2, y1 = g_place.cy - SHEET_H / 2;
    int x2 = x1 + SHEET_W - 1, y2 = y1 + SHEET_H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    g.update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, CP850("Integritätstest"), 2, 1);
    g.view = Create_Scrollable_View_Area(x1 + 10, y1 + 40, x2 - 11, y2 - 45, 0, 1);
    g.ok = Add_Single_Button_to_PS(x2 - 40, y2 - 28, 0, 1, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(1);
    g.y = LINE_STEP;
    g.marks = 0;
    g.marks_open = false;
    Layout_Scrollable_View_Area(g.view);
    Activate_Prop_Sheet();
    pxBuff(g.update);
    pxFlsh();
}

void protocol_line(int kind, const char* text) {
    if (g.view < 0) return;
    close_marks();
    if (text && *text) {
        PX_COLOR colour = BLACK;
        int font = FONT_TEXT;
        if (kind == INTEGRITY_HEADING) font |= VA_BOLD;
        if (kind == INTEGRITY_REPAIR) colour = RED, font |= VA_BOLD;
        if (kind == INTEGRITY_INFO) colour = CYAN;
        // The protocol names files by their whole path, which no width
        // holds: a long line goes on in the next rows.
        int w = 0, h = 0;
        Get_View_Area_Size(g.view, &w, &h);
        const std::vector<std::string> rows = Wrap_Text_Lines_in_Font(
            text, w - 18 - ((font & VA_BOLD) ? 1 : 0), FONT_TEXT, DESK_TEXT_WRAP);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i) g.y += LINE_STEP;
            Add_View_Area_Text(g.view, 10, g.y, rows[i].c_str(), font, colour, 0);
        }
    }
    g.y += LINE_STEP;
    show_end();
}

void protocol_separator() {
    if (g.view < 0) return;
    close_marks();
    Add_View_Area_Line(g.view, 10, g.y - 8, 400, g.y - 8, BLACK);
    g.y += SEPARATOR_STEP;
    show_end();
}

void protocol_mark() {
    if (g.view < 0) return;
    if (!g.marks_open) {
        g.marks_open = true;
        g.marks = 0;
    } else if (g.marks >= MARKS_PER_ROW) {
        g.marks = 0;
        g.y += MARK_ROW_STEP;
    }
    const int x = MARK_X + MARK_STEP * g.marks++;
    Add_View_Area_Line(g.view, x, g.y - 10, x, g.y - 9, MAGENTA);
    show_end();
}

void busy(int on) {
    if (on) {
        g.cursor = currentMouseCursor();
        setMouseCursor(6);
    } else {
        setMouseCursor(g.cursor);
    }
}

void close_protocol() {
    if (g.view < 0) return;
    Change_Activity_PS(g.ok, 1);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    while (Edit_Prop_Sheet() != 1) {
    }
    g_place.cx += dx, g_place.cy += dy;
    Delete_Scrollable_View_Area(g.view);
    g.view = -1;
    Undefine_Prop_Sheet();
    pxFlsh();
}

void warning(const char* const* lines, int count) {
    if (Desk_Message_Sink) {
        Desk_Message(lines, count);
        return;
    }
    Init_Message();
    Set_Message_Title("Warnung");
    Set_Message_Symbol(2, 0, 0, 0);
    for (int i = 0; i < count; ++i)
        Fill_Message(lines[i]);
    Draw_Message();
}

int space_ok(const char* path) {
    return Check_Disk_Space(path, 1000000.0, 1);
}

void write_open_folder() {
    // An empty list has nothing to save; written, it would empty an index
    // that was never read.
    if (!DESKV.head) return;
    Write_Desktop_Index(0);
}

void reread_open_folder() {
    Read_Desktop_Index();
    Redraw_Desk_Area();
}

} // namespace

void Install_Integrity_Sheet() {
    Integrity_Hooks.open_protocol = open_protocol;
    Integrity_Hooks.close_protocol = close_protocol;
    Integrity_Hooks.line = protocol_line;
    Integrity_Hooks.separator = protocol_separator;
    Integrity_Hooks.progress_mark = protocol_mark;
    Integrity_Hooks.busy = busy;
    Integrity_Hooks.warning = warning;
    Integrity_Hooks.space_ok = space_ok;
}

void Install_Integrity_Operations() {
    Install_Integrity_Sheet();
    Integrity_Hooks.write_open_folder = write_open_folder;
    Integrity_Hooks.reread_open_folder = reread_open_folder;
    // At a desk's start-up: once per run, like every folder (an index that
    // stays read-only does not bring the test back at each desk change).
    Desk_Start_Operations.integrity_test = [](const char* desk_path) {
        const std::string index = std::string(desk_path ? desk_path : "") + "\\ROOT\\#DESKTOP";
        if (!Integrity_Tested(index.c_str())) Check_Desktop_Integrity();
    };
}

int Integrity_Protocol_View() {
    return g.view;
}
