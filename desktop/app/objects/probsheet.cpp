// The problem-class choice: the large sheet (display groups, the chosen
// group's classes, an information panel) and the small list sheet used when
// the catalogue cannot be read. Both remember where they were left; the
// large one also the group and class chosen last.
#include "probsheet.h"

#include "deskcreate.h"
#include "deskobj.h"
#include "base/desksheet.h"
#include "deskview.h"
#include "namesheets.h"

#include "plat/text.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qverpc.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lets the user pick a problem class in one of two modal sheets and returns it as a number, -1
// when cancelled. Choose_Problem_Class takes the large sheet when the catalogue loads, else the
// list sheet; both build their sheet, loop over Edit_Desk_Sheet and hand a confirmed number to
// Store_Problem_Class_Choice. The large sheet's row painters are callbacks that receive just a row
// index, so they find their data through g_sheet, which must be set before a view is filled. Sheet
// places and the last choice stay in file-level variables until Reset_Problem_Class_Choice.
constexpr int FONT_TEXT = 4096;
constexpr int FONT_SMALL = 4101;
// Packs red into the lowest byte, green into the next and blue into the third: rgb(255, 251, 240)
// gives 0x20F0FBFF. Each part must lie within 0 to 255, or its bits spill into its neighbour.
constexpr PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }
constexpr PX_COLOR BLACK = rgb(0, 0, 0);
constexpr PX_COLOR DARK_BLUE = rgb(0, 0, 128);
constexpr PX_COLOR GROUP_BACKGROUND = rgb(230, 242, 217);
constexpr PX_COLOR CHOSEN_BACKGROUND = rgb(255, 251, 240);

// The symbol and group colours, looked up once.
PX_COLOR g_symbol_colours[5];
bool g_symbol_colours_set = false;
PX_COLOR g_group_colours[2];
bool g_group_colours_set = false;

// Converts the source's UTF-8 to code page 850. Literals with umlauts need it before they are
// drawn; plain ASCII is the same in both and may be passed directly.
std::string cp(const char* utf8) { return plat_utf8_to_cp850(utf8); }

using Place = Desk_Sheet_Place;
// Each sheet has its own place. corners() derives the frame from it, and the distance the sheet
// was moved is added when it closes, on cancel as well.
Place g_large_place, g_list_place;

// The large sheet's memory of the last choice.
int g_last_group = -1;   // display group number
int g_last_result = -1;  // class number, -99, -98
// Set by the first confirmed choice; until then the two numbers above are not consulted. A
// cancelled sheet leaves all three alone.
bool g_last_known = false;

// The pen's height above the text's top in the current font.
int pen_below_top() {
    // "Ag" has both a capital and a descender. The smallest of the four y values is negated: -11
    // gives 11, so the pen goes 11 below the wanted top. A failed measurement gives 0.
    int ex, ey, xs[4], ys[4];
    if (pxQTxX("Ag", 2, &ex, &ey, xs, ys) != 0) return 0;
    return -std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]));
}

// A text whose top left is (x, y).
void text_at(int x, int y, const std::string& t, int font, PX_COLOR colour, bool bold) {
    // The font has to be selected before pen_below_top measures in it. Push_RFont at the end
    // belongs to this Pop_RFont, and the two must stay paired.
    Pop_RFont(unsigned(font));
    pxFgc(colour);
    const int py = y + pen_below_top();
    pxText(x, py, t.c_str(), int(t.size()));
    // Bold is a second pass one pixel to the right, so bold text needs one pixel more than its
    // measured width.
    if (bold) pxText(x + 1, py, t.c_str(), int(t.size()));
    Push_RFont();
}

// Draws the layers in list order, later ones over earlier ones; a null list draws nothing. The 256
// words of a layer are 64 rows of 8 bytes, and each word is split low byte first: 0x1234 becomes
// 0x34, 0x12.
void draw_layers(const SYMBOL_LAYER* l, int x, int y) {
    for (; l; l = l->next) {
        unsigned char bytes[512];
        for (int i = 0; i < 256; ++i) {
            bytes[2 * i] = static_cast<unsigned char>(l->words[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<unsigned char>(l->words[i] >> 8);
        }
        pxFgc(l->colour);
        pxMask(x, y, x + 63, y + 63, bytes, 8);
    }
}

// The path of an entry's symbol file (DATA for the links).
std::string mask_path(const PROGRAM_CLASS* e) {
    // The links are recognised by address, so `e` must be the table's own entry; a copy would be
    // looked up in a program folder instead.
    const bool link = e == &Link_Pseudo_Classes[0] || e == &Link_Pseudo_Classes[1];
    std::string folder;
    if (link) {
        const char* d = QVEGetEnv("DATA");
        folder = d ? d : "";
    } else {
        folder = Program_Data_Path(e);
    }
    return folder + "\\" + e->mask_file;
}

// The program name as shown: the family logo in front of "R7-" names, and
// `suffix` when the class belongs to a group. Returns the x after it.
int draw_program_name(const PROGRAM_CLASS* e, int x, int y, bool bold, const char* suffix) {
    std::string name = e->program_name;
    // "R7-ABC" becomes the logo followed by "ABC": the prefix is cut off and the text moves 25
    // pixels right, past the 21 pixel wide picture. The returned x is where the text starts, not
    // where it ends.
    if (name.compare(0, 3, "R7-") == 0) {
        pxDrawTransparentDIB("R7Logo.bmp", x, y - 1, x + 21, y + 11, 0x40 | 0x1 | 0x80 | 0x8,
                             PX_COLOR(0x80000000), 192, 192, 192);
        x += 25;
        name = name.substr(3);
    }
    if (e->group != 0) name += suffix;
    text_at(x, y, name, FONT_TEXT, BLACK, bold);
    return x;
}

// ---- The large sheet ---------------------------------------------------------------------

constexpr int LARGE_W = 604, LARGE_H = 405;
constexpr int GROUP_ROW = 18, CLASS_ROW_H = 70, HEADER_ROW = 22;
// The codes Edit_Desk_Sheet returns here. The first two come from the escape areas over the group
// and class views and mean that the view itself has to be edited next.
enum { RESULT_GROUPS = 1, RESULT_CLASSES = 2, RESULT_CONFIRM = 3, RESULT_CANCEL = 4 };

// The state of one run, local to run_large_sheet. The hot rectangles put a row's index + 1 into
// group_clicked or class_clicked, so 0 means that no row was hit.
struct LargeSheet {
    int group_view = -1, class_view = -1, info_view = -1;
    int group_index = 0;             // chosen display group's position
    std::vector<CLASS_ROW> rows;     // of the chosen group
    // An index into `rows`, and so without meaning once another group's rows are loaded; switching
    // the group sets it back to -1.
    int class_row = -1;              // chosen row, -1 none
    int group_clicked = 0, class_clicked = 0;
    int confirm = -1;                // the confirm button
    std::vector<std::pair<int, int>> row_tops; // per row: top, height
};
// Null while no large sheet runs; the row painters then draw nothing.
LargeSheet* g_sheet = nullptr;

// `user` is the group's position cast to a pointer, so position 0 arrives as a null pointer and is
// valid. Whether the row is the chosen one is decided while painting, from g_sheet.
void paint_group_row(int x1, int y1, int x2, int y2, void* user) {
    const int index = int(reinterpret_cast<intptr_t>(user));
    const DISPLAY_GROUP* g = Display_Group_At(index);
    if (!g || !g_sheet) return;
    const bool chosen = index == g_sheet->group_index;
    pxFgc(chosen ? CHOSEN_BACKGROUND : GROUP_BACKGROUND);
    pxRect(x1, y1, x2, y2);
    // The group symbol: a small folder in the greens.
    Init_Group_Colours();
    pxFgc(g_group_colours[0]);
    pxRect(x1 + 4, y1 + 5, x1 + 15, y1 + 14);
    pxFgc(g_group_colours[1]);
    pxRect(x1 + 5, y1 + 7, x1 + 14, y1 + 13);
    pxFgc(g_group_colours[0]);
    pxRect(x1 + 4, y1 + 3, x1 + 9, y1 + 4);
    text_at(x1 + 22, y1 + 3, g->name, FONT_TEXT, BLACK, chosen);
}

void draw_group_list(LargeSheet& s) {
    const int v = s.group_view;
    Clear_Scrollable_View_Area(v);
    Set_View_Area_Background(v, GROUP_BACKGROUND);
    int w = 0, h = 0;
    Get_View_Area_Size(v, &w, &h);
    const int n = Display_Group_Count();
    for (int i = 0; i < n; ++i) {
        const int y = i * GROUP_ROW;
        Add_View_Area_Painted_Item(v, 0, y, std::max(w, 150) - 1, y + GROUP_ROW - 1,
                                   reinterpret_cast<void*>(intptr_t(i)), paint_group_row);
        // The chosen group gets no hot rectangle: a press on it leaves group_clicked at 0 and
        // causes no redraw.
        if (i != s.group_index)
            Add_View_Area_Hot_Rect(v, 0, y, std::max(w, 150) - 1, y + GROUP_ROW - 1, i + 1, &s.group_clicked);
    }
    Layout_Scrollable_View_Area(v);
}

void paint_class_row(int x1, int y1, int x2, int y2, void* user) {
    if (!g_sheet) return;
    const int index = int(reinterpret_cast<intptr_t>(user));
    // The index is checked against the rows loaded at this moment, as `rows` is refilled with each
    // group.
    if (index < 0 || index >= int(g_sheet->rows.size())) return;
    const CLASS_ROW& r = g_sheet->rows[size_t(index)];
    // A heading returns before `entry` is looked at.
    if (r.kind == CLASS_ROW_EARLIER_HEADER) {
        pxFgc(rgb(255, 255, 255));
        pxRect(x1, y1, x2, y2);
        text_at(x1 + 6, y1 + 5, cp("Vorgängerversionen:"), FONT_TEXT, BLACK, true);
        return;
    }
    const bool chosen = index == g_sheet->class_row;
    pxFgc(chosen ? CHOSEN_BACKGROUND : rgb(255, 255, 255));
    pxRect(x1, y1, x2, y2);
    pxFgc(rgb(208, 208, 208));
    pxLine(x1, y2, x2, y2);
    const PROGRAM_CLASS* e = r.entry;
    Draw_Class_Symbol(e, x1 + 3, y1 + 3, chosen);
    const int tx = x1 + 74;
    // The class's name beside the symbol, broken into rows 14 apart where
    // the column is too narrow for it in the font at hand.
    auto name_lines = [&](int y, const char* name) {
        // Bold text is one pixel wider than measured, so a chosen row gets one pixel less: with x2
        // = 207 and tx = 74 the width is 130 when chosen and 131 otherwise.
        const int width = x2 - tx - (chosen ? 3 : 2);
        for (const std::string& l : Wrap_Text_Lines_in_Font(name, width, FONT_TEXT, DESK_TEXT_WRAP)) {
            text_at(tx, y, l, FONT_TEXT, BLACK, chosen);
            y += 14;
        }
    };
    // Link rows show fixed texts in place of program and class name. Whatever is not the external
    // link is shown as the PDF link.
    if (r.kind == CLASS_ROW_LINK) {
        text_at(tx, y1 + 8, "QVE-intern", FONT_TEXT, BLACK, false);
        text_at(tx, y1 + 28, "Link auf", FONT_TEXT, BLACK, chosen);
        name_lines(y1 + 42, r.result == PROBLEM_CLASS_EXTERNAL_LINK ? "externes Bauteil" : "PDF-Dokument");
        return;
    }
    // Classes of group 1 show a picture in place of the program name.
    if (e->group == 1)
        pxDrawTransparentDIB("DetNchwSelectString.bmp", tx, y1 + 7, tx + 119, y1 + 19, 0x40 | 0x1 | 0x80 | 0x8,
                             PX_COLOR(0x80000000), 192, 192, 192);
    else
        draw_program_name(e, tx, y1 + 8, false, "...");
    name_lines(y1 + 30, e->class_name);
}

void draw_class_list(LargeSheet& s) {
    const int v = s.class_view;
    // The old items go first: they refer to rows by index, and the rows are replaced below.
    Clear_Scrollable_View_Area(v);
    Set_View_Area_Background(v, rgb(255, 255, 255));
    const DISPLAY_GROUP* g = Display_Group_At(s.group_index);
    // Display_Group_Rows fills a plain array, so the vector gets 400 slots, the most rows shown
    // for a group, and is then cut to the number returned. Without a group the list stays empty.
    s.rows.assign(400, CLASS_ROW{});
    const int n = g ? Display_Group_Rows(g->number, s.rows.data(), int(s.rows.size())) : 0;
    s.rows.resize(size_t(n));
    int w = 0, h = 0;
    Get_View_Area_Size(v, &w, &h);
    const int right = std::max(w, 150) - 1;
    int y = 0;
    for (int i = 0; i < n; ++i) {
        // Headings are lower than class rows, so the tops are summed: class, class, heading, class
        // start at 0, 70, 140 and 162.
        const int rh = s.rows[size_t(i)].kind == CLASS_ROW_EARLIER_HEADER ? HEADER_ROW : CLASS_ROW_H;
        Add_View_Area_Painted_Item(v, 0, y, right, y + rh - 1, reinterpret_cast<void*>(intptr_t(i)),
                                   paint_class_row);
        // A heading cannot be clicked but still counts in i + 1, which keeps class_clicked - 1
        // equal to the index in `rows`.
        if (s.rows[size_t(i)].kind != CLASS_ROW_EARLIER_HEADER)
            Add_View_Area_Hot_Rect(v, 0, y, right, y + rh - 1, i + 1, &s.class_clicked);
        y += rh;
    }
    Layout_Scrollable_View_Area(v);
}

void info_lines(int v, int y, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        Add_View_Area_Text(v, 6, y, l.c_str(), FONT_SMALL, BLACK, 0);
        y += 11;
    }
}

// `user` is the class entry itself here, not an index, so the entry must live as long as the
// view's item.
void paint_info_program(int x1, int y1, int, int, void* user) {
    draw_program_name(static_cast<const PROGRAM_CLASS*>(user), x1, y1, false, " (und andere)");
}

// Rebuilds the panel from s.class_row; with no row chosen just the three captions remain. It has
// to be called after each change of class_row.
void draw_info_panel(LargeSheet& s) {
    const int v = s.info_view;
    Clear_Scrollable_View_Area(v);
    Set_View_Area_Background(v, rgb(255, 255, 255));
    Add_View_Area_Text(v, 6, 12, "PROBLEMKLASSE", FONT_SMALL, rgb(110, 110, 110), 0);
    Add_View_Area_Text(v, 6, 48, "PROGRAMM", FONT_SMALL, rgb(110, 110, 110), 0);
    Add_View_Area_Text(v, 6, 84, "KURZBESCHREIBUNG", FONT_SMALL, rgb(110, 110, 110), 0);
    if (s.class_row >= 0 && s.class_row < int(s.rows.size())) {
        const CLASS_ROW& r = s.rows[size_t(s.class_row)];
        const PROGRAM_CLASS* e = r.entry;
        Add_View_Area_Text(v, 6, 28, e->class_name, FONT_TEXT | VA_BOLD, BLACK, 0);
        Add_View_Area_Painted_Item(v, 6, 53, 160, 67, const_cast<PROGRAM_CLASS*>(e), paint_info_program);
        // Links are told apart by the row's result, and classes 0 to 2 have fixed texts. The other
        // classes have their description read, at most 40 lines.
        std::vector<std::string> lines;
        if (r.result == PROBLEM_CLASS_EXTERNAL_LINK) {
            lines = {"Link auf ein existierendes,", "externes Bauteil, um die", cp("darin enthaltenen Daten"),
                     cp("bearbeiten zu können.")};
        } else if (r.result == PROBLEM_CLASS_PDF_LINK) {
            lines = {"Link auf ein existierendes", "PDF-Dokument"};
        } else if (e->class_no == 0) {
            lines = {"Bauteil ohne Zuordnung", "zu einem Programm"};
        } else if (e->class_no == 1) {
            lines = {"Link auf einen Ordner", "des Dateisystems"};
        } else if (e->class_no == 2) {
            lines = {"Notizen zum Projekt"};
        } else {
            char text[40][80];
            const int n = Read_Class_Text(e, text, 40);
            for (int i = 0; i < n; ++i) lines.emplace_back(text[i]);
        }
        info_lines(v, 98, lines);
    }
    Layout_Scrollable_View_Area(v);
}

// Finds the row to preselect among the loaded rows. Headings are passed over, and -1 means that
// the group has no row with this result.
int row_of_result(const LargeSheet& s, int result) {
    for (size_t i = 0; i < s.rows.size(); ++i)
        if (s.rows[i].kind != CLASS_ROW_EARLIER_HEADER && s.rows[i].result == result) return int(i);
    return -1;
}

int run_large_sheet(int class_no) {
    const bool creating = class_no < 0;
    LargeSheet s;
    // Preselection.
    int result = -1;
    const DISPLAY_GROUP* group = nullptr;
    if (!creating) {
        // The present class is preselected if its entry and its display group are both found;
        // otherwise the next steps replace group and result together.
        if (const PROGRAM_CLASS* e = Preselected_Class_Entry(class_no)) {
            group = Find_Display_Group(e->display_group);
            result = e->class_no;
        }
    }
    // Reached for a new component, or when the class led to no group: the last confirmed choice is
    // offered. If that group is not found either, the first group is shown with no class chosen.
    if (!group && g_last_known) {
        group = Find_Display_Group(g_last_group);
        result = g_last_result;
    }
    if (!group) {
        group = Display_Group_At(0);
        result = -1;
    }
    s.group_index = std::max(0, Display_Group_Index(group));
    // Must precede the first filling of a view, since the row painters read group and rows through
    // this pointer.
    g_sheet = &s;

    // The sheet is put together between this call and pxBuff(update), which gives back the value
    // returned here once the sheet is complete.
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    g_large_place.corners(LARGE_W, LARGE_H, &x1, &y1, &x2, &y2);
    const std::string title =
        cp(creating ? "Bauteil erzeugen (Problemklassenauswahl)" : "Problemklassenzuordnung ändern");
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, title.c_str(), 16, 1);
    Set_KeyboardBreakEvent_to_PS(900);
    Set_Windows_Break_Button(RESULT_CANCEL);
    // Headings are drawn twice, one pixel apart, to appear bold.
    Draw_Funny_Text_to_PS(x1 + 12, y1 + 40, "Gruppe", 2, 2);
    Draw_Funny_Text_to_PS(x1 + 13, y1 + 40, "Gruppe", 2, 2);
    Draw_Funny_Text_to_PS(x1 + 212, y1 + 40, "Problemklasse", 2, 2);
    Draw_Funny_Text_to_PS(x1 + 213, y1 + 40, "Problemklasse", 2, 2);
    // The explanation on the right.
    int ty = y1 + 60;
    const int tx = x1 + 426;
    if (creating) {
        for (const char* l : {"Damit QVE die richtigen", "Bearbeitungsfunktionen", "aktivieren kann, wählen",
                              "Sie bitte, für das neue", "Bauteil die zugeordnete", "Problemklasse aus."}) {
            Draw_Funny_Text_to_PS(tx, ty, cp(l).c_str(), 2, 2);
            // The word QVE in bold: drawn once more, one pixel on.
            if (ty == y1 + 60) Draw_Funny_Text_to_PS(tx + 1, ty, "      QVE", 2, 2);
            ty += 13;
        }
    } else {
        Draw_Funny_Text_to_PS(tx, ty, "Warnung:", 2, 2);
        Draw_Funny_Text_to_PS(tx + 1, ty, "Warnung:", 2, 2);
        ty += 13;
        for (const char* l : {"Warnung: Im fortgeschrittenen", "Bearbeitungsstadium kann die", "Umdefinition einer Problem-",
                              "klasse zu programminternen", "Irritationen führen."}) {
            Draw_Funny_Text_to_PS(tx, ty, cp(l).c_str(), 2, 2);
            ty += 13;
        }
    }
    Draw_Funny_Text_to_PS(tx, y1 + 150, cp("aktuell ausgewählt:").c_str(), 2, 2);
    Draw_Funny_Text_to_PS(tx + 1, y1 + 150, cp("aktuell ausgewählt:").c_str(), 2, 2);

    const int gx1 = x1 + 10, gx2 = x1 + 200, cx1 = x1 + 208, cx2 = x1 + 416, vy1 = y1 + 56, vy2 = y2 - 46;
    // The escape areas cover the same rectangles as the two views, so a press there ends
    // Edit_Desk_Sheet with that view's code. Change both together.
    Add_Escape_Area_to_PS(gx1, vy1, gx2, vy2, 1, RESULT_GROUPS);
    Add_Escape_Area_to_PS(cx1, vy1, cx2, vy2, 1, RESULT_CLASSES);
    s.group_view = Create_Scrollable_View_Area(gx1, vy1, gx2, vy2, 0, 1);
    s.class_view = Create_Scrollable_View_Area(cx1, vy1, cx2, vy2, 0, 1);
    s.info_view = Create_Scrollable_View_Area(x1 + 424, y1 + 166, x2 - 8, vy2, 0, 0);
    draw_group_list(s);
    draw_class_list(s);
    // The row can be looked up only now that draw_class_list has loaded the rows. A hit needs a
    // second pass, as the first was built with no row chosen.
    s.class_row = row_of_result(s, result);
    if (s.class_row >= 0) draw_class_list(s);
    draw_info_panel(s);

    Add_Single_Button_to_PS(x1 + 12, y2 - 36, 1, RESULT_CANCEL, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + LARGE_W / 2 - 7, y2 - 35, 1, 0, nullptr, "_PROBLEMKLASSE");
    // Activity 1 enables the button and -1 disables it, so there is nothing to confirm until a
    // class is chosen.
    s.confirm = Add_Single_Button_to_PS(x2 - 110, y2 - 36, s.class_row >= 0 ? 1 : -1, RESULT_CONFIRM,
                                        creating ? "erzeugen" : "umwandeln", nullptr);
    Set_TextStyle_of_Button_PS(s.confirm, 0, 1, DARK_BLUE, DARK_BLUE);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();

    int answer = -1;
    for (;;) {
        // A negative code counts as cancelling. The other codes either set the answer and leave,
        // or change the sheet and go round again.
        const int code = Edit_Desk_Sheet(RESULT_CANCEL);
        if (code == RESULT_CANCEL || code < 0) break;
        if (code == RESULT_CONFIRM) {
            // Without a chosen class the index would be -1, so the confirmation is ignored.
            if (s.class_row < 0) continue;
            answer = s.rows[size_t(s.class_row)].result;
            break;
        }
        if (code == RESULT_GROUPS) {
            // Cleared first, because the variable changes only when a hot rectangle is hit; a
            // press that hits none then yields -1 below.
            s.group_clicked = 0;
            Edit_Scrollable_View_Area(s.group_view);
            const int chosen = s.group_clicked - 1;
            if (chosen < 0 || chosen == s.group_index) continue;
            s.group_index = chosen;
            // The old row index must go before the lists are rebuilt, or the same position in the
            // new group would appear chosen.
            s.class_row = -1;
            draw_group_list(s);
            draw_class_list(s);
            draw_info_panel(s);
            Change_Activity_PS(s.confirm, -1);
            pxFlsh();
        } else if (code == RESULT_CLASSES) {
            // The press that ended the edit tells whether it was the
            // second of a double click.
            const bool twice = DOUBLE_CLICK != 0;
            // Cleared before the view's own edit call, so that one double click is not counted
            // again later.
            DOUBLE_CLICK = 0;
            s.class_clicked = 0;
            Edit_Scrollable_View_Area(s.class_view);
            const int chosen = s.class_clicked - 1;
            if (chosen < 0) continue;
            // The first press chooses a row, and a double click on that chosen row confirms it. A
            // double click that lands on another row merely chooses that one.
            if (chosen == s.class_row) {
                if (twice) {
                    answer = s.rows[size_t(chosen)].result;
                    break;
                }
                continue;
            }
            s.class_row = chosen;
            draw_class_list(s);
            draw_info_panel(s);
            Change_Activity_PS(s.confirm, 1);
            pxFlsh();
        }
    }
    g_large_place.cx += dx, g_large_place.cy += dy;
    for (int v : {s.group_view, s.class_view, s.info_view}) Delete_Scrollable_View_Area(v);
    Undefine_Prop_Sheet();
    pxFlsh();
    // `s` ends with this function, so the pointer to it is cleared once the views are gone.
    g_sheet = nullptr;
    // A cancelled sheet returns before the remembered choice and the stored class are touched.
    if (answer == -1) return -1;
    if (const DISPLAY_GROUP* g = Display_Group_At(s.group_index)) g_last_group = g->number;
    g_last_result = answer;
    g_last_known = true;
    Store_Problem_Class_Choice(answer);
    return answer;
}

// ---- The list sheet ------------------------------------------------------------------------

struct ListSheet {
    // Runs parallel to `names`: position i in both is line i of the list, and `choice` is such a
    // position.
    std::vector<PROGRAM_CLASS*> entries;
    std::vector<std::string> names; // the list keeps pointers to its texts
    int choice = 0;
    int x1 = 0, y1 = 0, x2 = 0, top = 0; // the area below the list's head
};

void draw_list_choice(const ListSheet& s) {
    const int x1 = s.x1, y = s.top;
    // Clears the whole area first, or parts of the previous choice's texts would remain. An
    // invalid choice leaves it blank.
    pxFgc(GetQVEColor(-1));
    pxRect(x1 + 8, y, s.x2 - 8, y + 92);
    if (s.choice < 0 || s.choice >= int(s.entries.size())) return;
    const PROGRAM_CLASS* e = s.entries[size_t(s.choice)];
    text_at(x1 + 12, y + 4, "PROGRAMM:", FONT_TEXT, BLACK, false);
    text_at(x1 + 90, y + 4, e->group_name[0] ? e->group_name : e->program_name, FONT_TEXT, BLACK, true);
    Draw_Funny_Area_to_PS(2, x1 + 8, y + 20, s.x2 - 8, y + 92, 0);
    Draw_Class_Symbol(e, x1 + 14, y + 24, 1);
    // Centres the text between the symbol's column and the right border: with x1 = 0 and x2 = 313
    // the middle is 88 + 217 / 2 = 196.
    Draw_Class_Text_Centered(e, x1 + 88 + (s.x2 - 8 - x1 - 88) / 2, y + 30);
}

int run_list_sheet(int class_no) {
    const bool creating = class_no < 0;
    ListSheet s;
    PROGRAM_CLASS* found[PROGRAM_CLASS_MAX];
    const int n = Problem_Class_List_Entries(found, PROGRAM_CLASS_MAX);
    s.entries.assign(found, found + n);
    if (s.entries.empty()) return -1;
    if (creating) {
        // The second entry is preset for a new component; with a single entry that index would lie
        // outside, so 0 is used.
        s.choice = 1;
        if (n < 2) {
            s.choice = 0;
            for (int i = 0; i < n; ++i)
                if (s.entries[size_t(i)]->class_no == 0) s.choice = i;
        }
    } else {
        // If no entry has the class number, `choice` keeps its 0 and the first entry is preset.
        const PROGRAM_CLASS* pre = Preselected_Class_Entry(class_no);
        for (int i = 0; i < n; ++i)
            if (pre && s.entries[size_t(i)]->class_no == pre->class_no) s.choice = i;
    }
    // The form for a new component is 60 pixels higher to make room for the picture, by which
    // `top` moves down too.
    const int W = 314, H = creating ? 244 : 184;
    enum { CHANGED = 1, CANCEL = 2, CONFIRM = 3 };
    const int update = pxBuff(-1);
    int x1, y1, x2, y2;
    g_list_place.corners(W, H, &x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, creating ? "neues Bauteil erzeugen" : "Problemklasse", 8, 1);
    Set_Windows_Break_Button(CANCEL);
    int top = y1 + 34;
    if (creating) {
        Draw_RPC_File("PROBCLAS.RPC", x1 + 8, top);
        top += 60;
    }
    s.x1 = x1, s.y1 = y1, s.x2 = x2;
    const int list = Add_Stringlist_to_PS(x1 + 8, top, 1, CHANGED, 23, 20, n, &s.choice);
    // All names are stored before a pointer to one is handed out: push_back can move the strings,
    // and pointers taken earlier would dangle.
    for (int i = 0; i < n; ++i) s.names.push_back(std::string(s.entries[size_t(i)]->class_name).substr(0, 29));
    // The value of a list text is its colour.
    for (int i = 0; i < n; ++i) Fill_Stringlist_of_PS(list, BLACK, s.names[size_t(i)].c_str());
    s.top = top + 26;
    Add_Single_Button_to_PS(x1 + 12, y2 - 30, 1, CANCEL, "abbrechen", nullptr);
    Add_Help_to_PS(x1 + W / 2 - 20, y2 - 30, 1, 0, "Hilfe", "_PROBLEMKLASSE");
    Add_Single_Button_to_PS(x2 - 96, y2 - 30, 1, CONFIRM, CP850("bestätigen"), nullptr);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    draw_list_choice(s);
    pxBuff(update);
    pxFlsh();
    int code;
    for (;;) {
        code = Edit_Desk_Sheet(CANCEL);
        if (code == CANCEL || code == CONFIRM || code < 0) break;
        if (code == CHANGED) {
            // The list has already written the new position into s.choice, so just the details
            // need redrawing.
            draw_list_choice(s);
            pxFlsh();
        }
    }
    g_list_place.cx += dx, g_list_place.cy += dy;
    Undefine_Prop_Sheet();
    pxFlsh();
    // Anything but a confirmed, valid line counts as cancelled and stores nothing.
    if (code != CONFIRM || s.choice < 0 || s.choice >= n) return -1;
    const int chosen = s.entries[size_t(s.choice)]->class_no;
    Store_Problem_Class_Choice(chosen);
    return chosen;
}

} // namespace

void Init_Symbol_Colours() {
    if (g_symbol_colours_set) return;
    g_symbol_colours[0] = Nearest_RGB_Color(0, 0, 0);
    g_symbol_colours[1] = Nearest_RGB_Color(255, 255, 0);
    g_symbol_colours[2] = Nearest_RGB_Color(0, 0, 255);
    g_symbol_colours[3] = Nearest_RGB_Color(224, 160, 64);
    g_symbol_colours[4] = Nearest_RGB_Color(224, 192, 64);
    g_symbol_colours_set = true;
}

void Init_Group_Colours() {
    if (g_group_colours_set) return;
    g_group_colours[0] = Nearest_RGB_Color(96, 128, 64);
    g_group_colours[1] = Nearest_RGB_Color(160, 224, 128);
    g_group_colours_set = true;
}

void Draw_Class_Symbol(const PROGRAM_CLASS* entry, int x, int y, int framed) {
    if (!entry) return;
    Init_Symbol_Colours();
    if (entry->mask_file[0]) {
        const std::string path = mask_path(entry);
        MASK_LAYER* layers = nullptr;
        int count = 0, bitmap = 0;
        // When the file cannot be read, the entry's own layers alone make up the symbol. A picture
        // is drawn straight from the path, a mask from the layers read; these are freed in both
        // cases.
        if (Read_Mask_File(path.c_str(), &layers, &count, &bitmap)) {
            if (bitmap)
                pxDrawPartialTransparentDIB(path.c_str(), 0, 0, 63, 63, x, y, x + 62, y + 62, 0x40 | 0x1 | 0x80 | 0x8,
                                            PX_COLOR(0x80000000), 192, 192, 192);
            else
                draw_layers(layers, x, y);
            Free_Mask_Layers(layers);
        }
    }
    draw_layers(entry->layers, x, y);
    // The frame lies one pixel outside the 64 x 64 symbol, so callers must leave that margin.
    if (framed) {
        pxFgc(g_symbol_colours[3]);
        pxLine(x - 1, y - 1, x + 64, y - 1);
        pxLine(x - 1, y - 1, x - 1, y + 64);
        pxFgc(g_symbol_colours[0]);
        pxLine(x + 64, y - 1, x + 64, y + 64);
        pxLine(x - 1, y + 64, x + 64, y + 64);
    }
}

void Draw_Class_Text_Centered(const PROGRAM_CLASS* entry, int cx, int y) {
    char lines[5][80];
    const int n = Read_Class_Text(entry, lines, 5);
    Pop_RFont(FONT_SMALL);
    pxFgc(BLACK);
    for (int i = 0; i < n; ++i) {
        // The first character of a line is its layout mark.
        std::string l = lines[i][0] ? lines[i] + 1 : "";
        // Cut before measuring, so that the part actually drawn is centred: a width of 120 at cx =
        // 196 starts at 136. The measuring relies on FONT_SMALL still being current.
        if (l.size() > 35) l.resize(35);
        const int w = Text_Width_in_Current_Font(l.c_str());
        pxText(cx - w / 2, y + 10 * i, l.c_str(), int(l.size()));
    }
    Push_RFont();
}

int Choose_Problem_Class_List(int class_no) { return run_list_sheet(class_no); }

void Reset_Problem_Class_Choice() {
    g_large_place = Place{};
    g_list_place = Place{};
    g_last_group = -1;
    g_last_result = -1;
    g_last_known = false;
}

int Choose_Problem_Class(int class_no) {
    if (!Load_Problem_Class_Catalogue()) return Choose_Problem_Class_List(class_no);
    return run_large_sheet(class_no);
}

int Choose_New_Object_Class(char* text) {
    const int chosen = Choose_Problem_Class(-1);
    // A new object: its display text and the symbol it copies.
    if (chosen >= 0 || chosen == PROBLEM_CLASS_EXTERNAL_LINK || chosen == PROBLEM_CLASS_PDF_LINK) {
        // The run that confirmed the choice has just called Store_Problem_Class_Choice, so these
        // globals belong to it and are copied before another choice replaces them. On cancel
        // `text` and the standard symbol stay unchanged.
        std::snprintf(text, 33, "%s", Chosen_Class_Default_Name);
        std::snprintf(DESKV.standard_symbol, sizeof DESKV.standard_symbol, "%s", Chosen_Class_Mask_Path);
    }
    return chosen;
}

void Install_Problem_Class_Choice() {
    // Creation gets the wrapper that also supplies name and symbol; the change of a class needs
    // just the number.
    Desk_Create_Hooks.choose_class = Choose_New_Object_Class;
    Name_Sheet_Hooks.choose_problem_class = Choose_Problem_Class;
}
