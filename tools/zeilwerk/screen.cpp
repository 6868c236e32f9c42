// The editor's screen, menus and settings (see screen.h).
#include "screen.h"

#include "printjob.h"

#include "plat/text.h"
#include "qveballs.h"
#include "qveclip.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvehelp.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvereg.h"
#include "qverpc.h"
#include "qvesheet.h"
#include "qveenv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Shows the text editor on the screen and takes its commands. Editor_Main_Sheet waits in
// Edit_Prop_Sheet, turns buttons, menus and keys into key numbers for run_key, and show_changes
// then repaints what the EDITOR reports as dirty or moved. EDLOOK holds the geometry, font and
// paper colour that drawing, mouse and slider code share; g_z and g_area link the library's
// callbacks to the text. Init_Editor_Look and then Layout_Text_Area must run before the sheet is
// built, because the cell size is a divisor throughout. The main sheet returns 0 after a resize,
// when a new layout and another call are due, and 1 at the end.
EDITOR_LOOK EDLOOK;

namespace {

// Actions of the main sheet's members.
enum {
    // These numbers come back from Edit_Prop_Sheet as the code of the member used. Tool-bar
    // actions also index g_buttons, so they must stay below 32. 0 is kept free, since the main
    // loop opens the context menu on it.
    ACT_TEXT = 1, ACT_LINE_MENU = 2, ACT_BLOCK_MENU = 3, ACT_SEARCH_MENU = 4, ACT_HELP = 6,
    ACT_END = 7, ACT_FONT = 8, ACT_SAVE = 9, ACT_PRINT = 10, ACT_CUT = 11, ACT_COPY = 12,
    ACT_PASTE = 13, ACT_SETTINGS = 14, ACT_VSCROLL = 15, ACT_HSCROLL = 16, ACT_KEY = 17,
    ACT_SPECIAL = 20,
};

// Palette entries and special colours of the text area.
constexpr PX_COLOR C_TEXT = 0, C_CELL = 1, C_MARKED = 159, C_MARKED_END = 167, C_BELOW = -1,
                   C_SEL_BG = -17, C_SEL_TEXT = -18, C_STATUS = -4;

// Callbacks and hooks get no ZEILWERK of their own and reach it here. While it is null, draw_area
// draws nothing and the two save-and-end hooks answer false.
ZEILWERK* g_z = nullptr;
// -1 while no main sheet stands; Set_Editor_Font then only computes the layout and leaves the
// library alone.
int g_area = -1;          // the scrollable area member
int g_buttons[32];        // tool-bar members by action
int g_font_list = -1;
int g_font_choice = 1;    // list index: 0 "groß  ", 1 "mittel", 2 "klein"
// Has three states: 0 nothing, 1 the window got a new size, -1 the context menu ended the editor.
// The main loop checks it right after Edit_Prop_Sheet and again after each command.
int g_size_changed = 0;   // set by the size function
int g_new_w = 0, g_new_h = 0;
// -1 matches no real count, so setting it makes the next show_changes renew the scroll range and
// the whole area.
int g_drawn_lines = -1;   // line count the scroll range was made for
// Storage for the bits that g_inactive[slot] points to; it has to outlive the sheet's buttons. The
// tool bar uses 12 of the 20 slots.
std::vector<unsigned char> g_inactive_bits[20];
RASTER_PICTURE g_inactive[20];

// The fallback counts when the variable is unset or does not begin with a number; trailing text is
// ignored, so "12abc" gives 12.
int env_int(const char* name, int fallback) {
    const char* v = QVEGetEnv(name);
    if (!v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return end == v ? fallback : static_cast<int>(n);
}

// The three numbers are taken together or not at all: "177 139" leaves the default colour. The
// palette entry is set in either case.
void env_rgb(const char* name, int entry, int r, int g, int b) {
    if (const char* v = QVEGetEnv(name)) {
        int rr, gg, bb;
        if (std::sscanf(v, "%d %d %d", &rr, &gg, &bb) == 3) r = rr, g = gg, b = bb;
    }
    pxSCR(entry, r, g, b);
}

// Same reading as env_int, but from the user's stored settings, which user_set writes as decimal
// text.
int user_int(const char* name, int fallback) {
    char buffer[32];
    if (!QVEGetUserString(name, buffer, sizeof buffer)) return fallback;
    char* end = nullptr;
    const long n = std::strtol(buffer, &end, 10);
    return end == buffer ? fallback : static_cast<int>(n);
}

void user_set(const char* name, int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    QVESetUserString(name, buffer);
}

// The list shows large, medium, small, while the font numbers for these are 1, 0, 2. The two
// functions undo each other for 0 to 2; an unknown value becomes medium in both directions.
int font_list_index(int font) { return font == 1 ? 0 : font == 2 ? 2 : 1; }
int list_font(int index) { return index == 0 ? 1 : index == 2 ? 2 : 0; }

void play_balls(void*) { Play_Balls(); }

// ---- Drawing --------------------------------------------------------------------------------

int row_top(int row) { return EDLOOK.y1 + row * EDLOOK.line_h; }

// One row of the text area: the visible cells on their backgrounds, the
// rest in the colour right of the line end, the selection and the cursor.
void draw_row(EDITOR& ed, int row, EDIT_LINE* line, int index) {
    const int top = row_top(row);
    // The last row may be cut by the area's lower edge, so its bottom is limited to y2.
    const int bottom = std::min(top + EDLOOK.line_h - 1, EDLOOK.y2);
    if (top > EDLOOK.y2) return;
    const int cw = EDLOOK.char_w;
    // The baseline lies five pixels above the row's last pixel: with top 36 and a line height of
    // 19 it is 36 + 19 - 1 - 5 = 49.
    const int baseline = top + EDLOOK.line_h - 1 - 5;
    // No line means the row lies below the end of the text.
    if (!line) {
        pxFgc(C_BELOW);
        pxRect(EDLOOK.x1, top, EDLOOK.x2, bottom);
        return;
    }
    const int cols = ed.columns;
    const int left = ed.left_column;
    const PX_COLOR cell = line->marked ? C_MARKED : C_CELL;
    const PX_COLOR beyond = line->marked ? C_MARKED_END : EDLOOK.paper;
    // Runs of cells with the same look are drawn at once.
    int c = 0;
    // A run ends where the text ends or the selection changes. With 10 columns, a line of 5
    // characters and no selection there are two runs, five text cells and five empty ones.
    // Selection is tested first for the background, so selected cells beyond the line end show it
    // too.
    while (c < cols) {
        const int col = left + c;
        const bool in_text = col < line->length;
        const bool sel = Cell_Selected(ed, index, col);
        int n = 1;
        while (c + n < cols) {
            const int k = left + c + n;
            if ((k < line->length) != in_text || Cell_Selected(ed, index, k) != sel) break;
            ++n;
        }
        const int x = EDLOOK.x1 + c * cw;
        pxFgc(sel ? C_SEL_BG : in_text ? cell : beyond);
        pxRect(x, top, std::min(x + n * cw - 1, EDLOOK.x2), bottom);
        if (in_text) {
            pxFgc(sel ? C_SEL_TEXT : C_TEXT);
            pxText(x, baseline, line->text + col, n);
        }
        c += n;
    }
    // The column count is rounded down, so a strip narrower than a cell can remain at the right
    // edge and would keep old pixels if it were not filled.
    const int end_x = EDLOOK.x1 + cols * cw;
    if (end_x <= EDLOOK.x2) {
        pxFgc(beyond);
        pxRect(end_x, top, EDLOOK.x2, bottom);
    }
    // The cursor.
    if (index == ed.cursor_index && ed.cursor_column >= left && ed.cursor_column < left + cols) {
        const int x = EDLOOK.x1 + (ed.cursor_column - left) * cw;
        pxFgc(C_TEXT);
        // Insert mode shows a thin line, overwrite mode a filled cell. The filled cell hides its
        // character, which is therefore drawn again in the light colour; past the line end there
        // is none to draw.
        if (ed.insert_mode) {
            pxLine(x, top, x, bottom);
        } else {
            pxRect(x, top, x + cw - 1, bottom);
            if (ed.cursor_column < line->length) {
                pxFgc(C_CELL);
                pxText(x, baseline, line->text + ed.cursor_column, 1);
            }
        }
    }
}

// Line, column and mode of the cursor as last painted. show_changes compares them with the
// editor's values to find the row where an old cursor must be wiped out.
int g_cursor_drawn_line = -1, g_cursor_drawn_column = -1, g_cursor_drawn_insert = -1;

// Paints from_row to to_row, both included; the default reaches to the bottom of the area. The
// view and font in force before are put back at the end, so it can be called in the middle of
// other drawing.
void draw_rows(EDITOR& ed, int from_row, int to_row = 1 << 30) {
    int v[4];
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    pxView(EDLOOK.x1, EDLOOK.y1, EDLOOK.x2, EDLOOK.y2);
    Pop_RFont(static_cast<unsigned>(EDLOOK.font));
    // Counts a partly visible last row too: an area 405 pixels high with 19-pixel lines gives 404
    // / 19 + 1 = 22 rows, the last one 6 pixels high.
    const int rows = std::min((EDLOOK.y2 - EDLOOK.y1) / EDLOOK.line_h + 1, to_row + 1);
    EDIT_LINE* line = ed.top_line;
    int index = ed.top_index;
    // Lines form a linked list, so the start row is reached by walking from the top line. Past the
    // last line the pointer stays null, and draw_row then fills the row with the background.
    for (int r = 0; r < from_row && line; ++r) line = line->next, ++index;
    // The cursor's place is noted only if its row is among those painted now; otherwise
    // show_changes would take a cursor for drawn that is not on the screen yet.
    if (from_row <= ed.cursor_index - ed.top_index && ed.cursor_index - ed.top_index < rows) {
        g_cursor_drawn_line = ed.cursor_index;
        g_cursor_drawn_column = ed.cursor_column;
        g_cursor_drawn_insert = ed.insert_mode;
    }
    for (int r = from_row; r < rows; ++r) {
        draw_row(ed, r, line, index);
        if (line) line = line->next, ++index;
    }
    Push_RFont();
    pxView(v[0], v[1], v[2], v[3]);
}

// The scrollable area's drawing: the view follows the sliders.
int draw_area(int, int ox, int oy, int, int, int, int, intptr_t) {
    if (!g_z) return 0;
    EDITOR& ed = g_z->ed;
    Set_View(ed, oy / EDLOOK.line_h, ox / EDLOOK.char_w);
    // The rows are painted right here; a flag left set would make the next show_changes move the
    // sliders and refresh the area once more.
    ed.view_moved = 0;
    draw_rows(ed, 0);
    return 0;
}

// The width is fixed at the longest line allowed, the height leaves room for one line more than
// the text: 100 lines of 19 pixels give 101 * 19 = 1919. The count is noted so that show_changes
// sees when lines are added or removed.
void set_area_range(EDITOR& ed) {
    if (g_area < 0) return;
    Resize_Origin_of_Scrollable_Area_PS(g_area, EDIT_LINE_MAX * EDLOOK.char_w, (ed.line_count + 1) * EDLOOK.line_h);
    g_drawn_lines = ed.line_count;
}

// After a command: the rows that changed, or the whole area when the view
// moved or the line count changed (the sliders too).
void show_changes(EDITOR& ed) {
    // The mode returned here is put back before pxFlsh, so calls may be nested in other buffered
    // drawing.
    const int mode = pxBuff(-1);
    if (ed.view_moved || ed.line_count != g_drawn_lines) {
        set_area_range(ed);
        Set_Scrollable_Area_PS(g_area, ed.left_column * EDLOOK.char_w, ed.top_index * EDLOOK.line_h);
        ed.view_moved = 0;
        Refresh_Scrollable_Area_PS(g_area);
    } else {
        // The cursor's old row, then what changed.
        const int old_row = g_cursor_drawn_line - ed.top_index;
        // Must be worked out before the first draw_rows, which overwrites the g_cursor_drawn
        // values.
        const bool moved = g_cursor_drawn_line != ed.cursor_index || g_cursor_drawn_column != ed.cursor_column ||
                           g_cursor_drawn_insert != ed.insert_mode;
        // First dirty row of the view, 0 if the change began above it. With nothing dirty the huge
        // value lets both cursor rows pass the tests below.
        const int from = ed.dirty_from >= 0 ? std::max(0, ed.dirty_from - ed.top_index) : 1 << 30;
        if (moved && old_row >= 0 && old_row < from) draw_rows(ed, old_row, old_row);
        const int row = ed.cursor_index - ed.top_index;
        if (moved && row < from) draw_rows(ed, row, row);
        if (ed.dirty_from >= 0) draw_rows(ed, from);
    }
    ed.dirty_from = -1;
    pxBuff(mode);
    pxFlsh();
}

// ---- Menus -----------------------------------------------------------------------------------

int g_menu_key = 0;
// Runs when an entry is picked. The entry's key number travels in its data pointer, since the
// function itself takes no argument.
void menu_pick() { g_menu_key = static_cast<int>(reinterpret_cast<intptr_t>(MENUE_EXEC_DATA)); }

// Owns the texts and entries that the library's menu structure points into. Call done() after the
// last add(), because a further add() may move the vectors' contents, and keep the object alive
// while its menu is on the screen.
struct Menu {
    std::vector<std::string> texts;
    std::vector<QVE_MENUE_ITEM> items;
    QVE_MENUE menu{};
    // An entry with a submenu gets no function, so choosing it sets no key; such entries pass 0 as
    // theirs.
    void add(const char* utf8, intptr_t key, QVE_MENUE* sub = nullptr, int active = 1) {
        texts.push_back(plat_utf8_to_cp850(utf8));
        QVE_MENUE_ITEM it{};
        it.active = active;
        it.sub = sub;
        it.data = reinterpret_cast<void*>(key);
        it.fct = sub ? nullptr : menu_pick;
        items.push_back(it);
    }
    QVE_MENUE* done() {
        // The text pointers are set only now: while texts was growing, its strings could still
        // move, and short strings carry their characters inside the object.
        for (size_t i = 0; i < items.size(); ++i) items[i].text = texts[i].data();
        menu.n = static_cast<int32_t>(items.size());
        menu.items = items.data();
        return &menu;
    }
};

// Pseudo keys of the menu entries that are no key commands.
enum { MK_FONT_LARGE = 1001, MK_FONT_MEDIUM, MK_FONT_SMALL, MK_HELP, MK_END_SAVE = 317, MK_END_ASK = 318 };

// The key is cleared first, so a menu left without a choice returns 0, which run_key ignores, and
// not the key of the menu before.
int run_menu(QVE_MENUE* menu) {
    g_menu_key = 0;
    Menue_Manager(menu);
    return g_menu_key;
}

// Built on the first call and kept. Being static, the submenus keep the addresses stored in the
// parent. Each final entry sends the number of the key named in its text, so menu and keyboard
// take the same way through Handle_Editor_Key.
Menu& line_menu() {
    static Menu add, del, m;
    if (m.items.empty()) {
        add.add("vor aktuelle Zeile   (F10)", 324);
        add.add("hinter aktuelle Zeile (F9)", 323);
        add.done();
        del.add("ab Cursorposition (F6)", 320);
        del.add("Zeile insgesamt   (F5)", 319);
        del.done();
        m.add("Leerzeile einfügen", 0, &add.menu);
        m.add("aufspalten (Alt+S)", 287);
        m.add("vereinigen (Alt+J)", 292);
        m.add("löschen", 0, &del.menu);
        m.add("entfernen  (F7)", 321);
        m.add("markieren  (Alt+L)", 294);
        m.done();
    }
    return m;
}

// Built once like the line menu. Without a marked block it is kept out of reach from outside: the
// context menu passes the entry as inactive and the tool button is switched off.
Menu& block_menu() {
    static Menu m;
    if (m.items.empty()) {
        m.add("kopieren  (Alt+Z)", 300);
        m.add("bewegen   (Alt+M)", 306);
        m.add("entfernen (Alt+D)", 288);
        m.add("abwählen  (Alt+U)", 278);
        m.done();
    }
    return m;
}

Menu& search_menu() {
    static Menu m;
    if (m.items.empty()) {
        m.add("definieren    (F1)", 315);
        m.add("weiter suchen (F8)", 322);
        m.done();
    }
    return m;
}

// These entries have no key of their own. Their numbers start at 1001, and run_key catches them
// before the editor's key handler is asked.
Menu& font_menu() {
    static Menu m;
    if (m.items.empty()) {
        m.add("groß", MK_FONT_LARGE);
        m.add("mittel", MK_FONT_MEDIUM);
        m.add("klein", MK_FONT_SMALL);
        m.done();
    }
    return m;
}

// Unlike the font entries, 317 and 318 are passed on by run_key to Handle_Editor_Key, whose result
// then decides whether the editor ends.
Menu& end_menu() {
    static Menu m;
    if (m.items.empty()) {
        m.add("mit  Eintrag der Änderungen (F3)", MK_END_SAVE);
        m.add("ohne Eintrag der Änderungen (F4)", MK_END_ASK);
        m.done();
    }
    return m;
}

// ---- The tool bar ------------------------------------------------------------------------------

struct ToolButton {
    // Left edge of a button 22 pixels wide. It has to agree with the button's place in the bitmap
    // that Editor_Main_Sheet draws, because the buttons have no face of their own.
    int x;
    int action;
    const char* comment; // UTF-8
};
// The gap between 81 and 202 is taken by the font list, which starts at x 113.
const ToolButton k_tools[] = {
    {9, ACT_LINE_MENU, "aktuelle Zeile ..."},
    {33, ACT_BLOCK_MENU, "markierter Bereich ..."},
    {57, ACT_SPECIAL, "Sonderzeichen einfügen"},
    {81, ACT_SEARCH_MENU, "suchen und \nersetzen ..."},
    {202, ACT_SAVE, "speichern"},
    {226, ACT_PRINT, "drucken"},
    {257, ACT_CUT, "ausschneiden"},
    {281, ACT_COPY, "kopieren"},
    {305, ACT_PASTE, "einfügen"},
    {336, ACT_SETTINGS, "Einstellungen"},
    {367, ACT_HELP, "Hilfe"},
    {391, ACT_END, "Ende"},
};
// Holds the CP850 texts whose c_str() pointers the buttons receive. It is filled completely before
// the first pointer is taken, since growing the vector could move the strings.
std::vector<std::string> g_comments;

// A grey picture of a button's face: every pixel that differs from the
// sheet background, taken from the screen after the band was drawn.
RASTER_PICTURE* inactive_picture(int slot, int x1, int y1, int x2, int y2) {
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    int bytes = 0;
    // With a null buffer the call only tells how many bytes the rectangle needs.
    if (pxQSvR(x1, y1, x2, y2, nullptr, &bytes) != 0 || bytes <= 0) return nullptr;
    std::vector<uint32_t> pixels(static_cast<size_t>(bytes) / 4 + 1);
    if (pxSvRc(x1, y1, x2, y2, pixels.data()) != 0) return nullptr;
    // Only the low 24 bits are compared; the top byte of a pixel carries no colour here.
    const uint32_t background = Get_PX_Pixel_Value(C_BELOW) & 0xFFFFFF;
    // One bit per pixel, rows rounded up to whole bytes: 22 pixels need (22 + 7) / 8 = 3 bytes.
    // The leftmost pixel is the highest bit, so x = 10 sets 0x20 in byte 1 of its row.
    const int row = (w + 7) / 8;
    std::vector<unsigned char>& bits = g_inactive_bits[slot];
    bits.assign(static_cast<size_t>(row * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((pixels[static_cast<size_t>(y * w + x)] & 0xFFFFFF) != background)
                bits[static_cast<size_t>(y * row + x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    // The picture only borrows the bits, so another call for the same slot invalidates the earlier
    // picture.
    g_inactive[slot] = RASTER_PICTURE{w, h, row, bits.data()};
    return &g_inactive[slot];
}

// The tool bar as drawn with every button active, to take a button's
// pressed frame away again.
std::vector<uint32_t> g_bar;
// Width at the time of the snapshot. It is also the row length for indexing g_bar, so it must not
// be replaced by the current NPIXEL_X.
int g_bar_w = 0;
// Three pixels more above and below than the buttons, which reach from y 6 to 26, so that the
// pressed frame is covered.
constexpr int BAR_Y0 = 3, BAR_Y1 = 29;

// Must run after the sheet is activated and before Update_Tool_Buttons greys anything, or a grey
// face would be restored later as the normal one. If the screen cannot be read, g_bar stays empty
// and restore_button does nothing.
void snap_tool_bar() {
    g_bar_w = NPIXEL_X;
    int bytes = 0;
    if (pxQSvR(0, BAR_Y0, g_bar_w - 1, BAR_Y1, nullptr, &bytes) != 0 || bytes <= 0) {
        g_bar.clear();
        return;
    }
    g_bar.assign(static_cast<size_t>(bytes) / 4 + 1, 0);
    if (pxSvRc(0, BAR_Y0, g_bar_w - 1, BAR_Y1, g_bar.data()) != 0) g_bar.clear();
}

void restore_button(int x) {
    if (g_bar.empty()) return;
    // Three pixels on either side of the button, kept within the bar: the button at x 9 restores
    // columns 6 to 33, 28 pixels wide.
    const int x0 = std::max(0, x - 3), x1 = std::min(g_bar_w - 1, x + 24), w = x1 - x0 + 1;
    std::vector<uint32_t> part(static_cast<size_t>(w * (BAR_Y1 - BAR_Y0 + 1)));
    for (int y = 0; y <= BAR_Y1 - BAR_Y0; ++y)
        for (int i = 0; i < w; ++i) part[static_cast<size_t>(y * w + i)] = g_bar[static_cast<size_t>(y * g_bar_w + x0 + i)];
    pxStRc(x0, BAR_Y0, x1, BAR_Y1, part.data());
}

// After a tool button was pressed: its face as it was.
void release_tool_button(int action) {
    // Codes that belong to no tool button, such as a key or a slider, match nothing and change
    // nothing.
    for (const ToolButton& t : k_tools) {
        if (t.action != action) continue;
        restore_button(t.x);
        const int m = g_buttons[action];
        // The snapshot shows an active face. For a button that is switched off, the change to 1
        // and back to -1 makes the library draw its inactive face again.
        if (m >= 0 && ActivState_of_Button_PS(m) < 0) {
            Change_Activity_PS(m, 1);
            Change_Activity_PS(m, -1);
        }
    }
}

// The library counts 1 as active and -1 as inactive. Comparing first spares a redraw after
// commands that leave the state alone.
void set_activity(int action, bool on) {
    const int m = g_buttons[action];
    if (m < 0) return;
    const int want = on ? 1 : -1;
    if (ActivState_of_Button_PS(m) != want) Change_Activity_PS(m, want);
}

// ---- Status line ------------------------------------------------------------------------------

void status_area(int* x1, int* y1, int* x2, int* y2) {
    *x1 = 5, *y1 = NPIXEL_Y - 23, *x2 = NPIXEL_X - 6, *y2 = NPIXEL_Y - 4;
}

// ---- Sheets of the commands ------------------------------------------------------------------------

// The edit loop of a sheet with confirm (1), cancel (2) and the keyboard
// (3): Escape cancels, Return confirms. 1 or 2.
int run_sheet_loop() {
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == 1 || code == 2) return code;
        // getkey is called only when a key is waiting. Keys other than Escape and Return are taken
        // out and dropped, and the loop goes on.
        if (code == 3 && hitkey() >= 0) {
            const int k = getkey();
            if (k == 27) return 2;
            if (k == 13) return 1;
        }
    }
}

// Where a sheet stood last, kept in a static of each sheet function; -1 means it was not opened
// yet and goes to the centre.
struct SheetPlace {
    int x = -1, y = -1;
};

// Sheet "Text suchen".
bool search_sheet(EDIT_SEARCH& s) {
    // The sheet's members work directly on these variables through their addresses. The caller's
    // EDIT_SEARCH is written only after a confirm, so a cancel leaves it as it was.
    static SheetPlace place;
    static char find[EDIT_SEARCH_FIELD + 2], repl[EDIT_SEARCH_FIELD + 2];
    static int mode = SEARCH_ONLY, match_case = 0;
    // Fills the field with blanks to 28 characters and cuts longer text there, so no characters of
    // the previous search remain behind a shorter one.
    auto pad = [](char* field, const std::string& text) {
        std::snprintf(field, EDIT_SEARCH_FIELD + 1, "%-28.28s", text.c_str());
    };
    pad(find, s.text);
    pad(repl, s.replacement);
    mode = s.mode;
    match_case = s.match_case;
    // Wide enough for the letter-case lines beside the mode in the sheets'
    // font (eight pixels a character: "Groß/Kleinschreibung" from x 195).
    const int W = 370, H = 250;
    // On the first opening the sheet is centred: a screen 800 wide gives 400 - 185 = 215 for x1.
    int x1 = place.x >= 0 ? place.x : NPIXEL_X / 2 - W / 2, y1 = place.y >= 0 ? place.y : NPIXEL_Y / 2 - H / 2;
    int x2 = x1 + W - 1, y2 = y1 + H - 1;
    // Gets the corners by address and may move them, so the members below are placed only from the
    // values after this call.
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Text suchen", 20, 1);
    // Below the title bar: the two fields, the mode and the letter case.
    const int top = y1 + 30;
    Add_Info_to_PS(x1 + 12, top + 12, 1, 0, "suchen nach:");
    const int find_field = Add_Text_to_PS(x1 + 12, top + 18, EDIT_SEARCH_FIELD, 1, 0, find);
    Add_Info_to_PS(x1 + 12, top + 56, 1, 0, "ersetzen durch:");
    Add_Text_to_PS(x1 + 12, top + 62, EDIT_SEARCH_FIELD, 1, 0, repl);
    Add_Alternativ_Button_to_PS(x1 + 12, top + 96, 1, 0, 1, SEARCH_ONLY, "nur suchen", nullptr, &mode);
    Add_Alternativ_Button_to_PS(x1 + 12, top + 120, 1, 0, 1, SEARCH_REPLACE_EACH, "sukzessiv", nullptr, &mode);
    Add_Alternativ_Button_to_PS(x1 + 12, top + 144, 1, 0, 1, SEARCH_REPLACE_ALL, "global", nullptr, &mode);
    Add_Logical_Button_to_PS(x1 + 170, top + 110, 1, 0, &match_case, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                             &CHBOX_BUTTON_LAYOUT);
    Add_Info_to_PS(x1 + 195, top + 118, 1, 0, CP850("Groß/Kleinschreibung"));
    Add_Info_to_PS(x1 + 195, top + 131, 1, 0, CP850("berücksichtigen?"));
    Add_Single_Button_to_PS(x1 + 19, y2 - 36, 1, 2, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + W / 2 - 12, y2 - 36, 1, 0, nullptr, "_SEARCHING");
    Add_Single_Button_to_PS(x2 - 40, y2 - 36, 1, 1, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(2);
    Set_Windows_OK_Button(1);
    Set_KeyboardBreakEvent_to_PS(3);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    // Typing goes into the search text at once.
    Set_Forced_Next_Event_to_Prop_Sheet(find_field);
    pxBuff(update);
    pxFlsh();
    const int code = run_sheet_loop();
    // Stored before the result is looked at, so a cancelled sheet opens at the same place again
    // too.
    place.x = x1 + dx, place.y = y1 + dy;
    Undefine_Prop_Sheet();
    if (code != 1) return false;
    s.text = find;
    s.replacement = repl;
    s.mode = mode;
    s.match_case = match_case;
    return true;
}

// Sheet "ersetzen?".
int ask_replace_sheet() {
    static SheetPlace place;
    // The answer given last decides which button the mouse is put on, so a series of equal answers
    // needs clicks only.
    static int last_yes = 0;
    const int W = 220, H = 80;
    int x1 = place.x >= 0 ? place.x : NPIXEL_X / 2 - W / 2, y1 = place.y >= 0 ? place.y : NPIXEL_Y / 2 - H / 2;
    int x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "ersetzen?", 4, 1);
    // The button codes are the REPLACE_ answers plus 10, which keeps them apart from other results
    // of Edit_Prop_Sheet such as 0. The loop below takes only 10 to 12, and the 10 comes off on
    // return.
    Add_Single_Button_to_PS(x1 + 10, y1 + 40, 1, REPLACE_CANCEL + 10, "abbrechen", nullptr);
    const int no = Add_Single_Button_to_PS(x1 + 112, y1 + 40, 1, REPLACE_NO + 10, "nein", nullptr);
    const int yes = Add_Single_Button_to_PS(x1 + 168, y1 + 40, 1, REPLACE_YES + 10, "ja", nullptr);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();
    Move_Mouse_Cursor_to_Button_of_PS(last_yes ? yes : no, 0, 0);
    int code;
    do code = Edit_Prop_Sheet();
    while (code < 10 || code > 12);
    place.x = x1 + dx, place.y = y1 + dy;
    Undefine_Prop_Sheet();
    last_yes = code - 10 == REPLACE_YES;
    return code - 10;
}

// ---- The hooks -------------------------------------------------------------------------------

struct ScreenHooks : ZEILWERK_HOOKS {
    void Message(const std::vector<std::string>& lines) override {
        Init_Message();
        for (const std::string& l : lines) Fill_Message(l.c_str());
        Draw_Message();
    }
    void Status(const std::string& text) override { Show_Status_Text(text); }
    std::string Get_Clipboard() override {
        // One byte more than the longest paste, for the closing zero. A negative length from the
        // clipboard call becomes an empty string.
        std::vector<char> buffer(EDIT_PASTE_MAX + 1);
        const int n = QVEGetClipboardText(buffer.data(), static_cast<int>(buffer.size()));
        return std::string(buffer.data(), static_cast<size_t>(std::max(0, n)));
    }
    void Set_Clipboard(const std::string& text) override { QVESetClipboardText(text.c_str()); }
    bool Search_Dialog(EDITOR&, EDIT_SEARCH& s) override { return search_sheet(s); }
    int Ask_Replace(EDITOR& ed) override {
        // The find must be on the screen before the user is asked about it, and the command that
        // asks has not returned to run_key yet.
        show_changes(ed);
        return ask_replace_sheet();
    }
    // The leading :: reaches the free function; the plain name would find this member. Without an
    // editor the answer is false.
    bool Save_And_End(EDITOR&) override { return g_z && ::Save_And_End(*g_z); }
    bool Ask_Save_And_End(EDITOR&) override { return g_z && ::Ask_Save_And_End(*g_z); }
    bool Ask(const std::vector<std::string>& lines) override {
        Init_Message();
        for (const std::string& l : lines) Fill_Message(l.c_str());
        return Answer_is_Yes(1) == 1;
    }
    // Prints through the print manager's job. Submit_Print_Job returns nothing, so success or
    // failure is told to the user by its messages alone.
    void Submit(const std::string& list) override { Submit_Print_Job(list.c_str()); }
};

// Holds no data of its own, so one object serves both the ZEILWERK and its EDITOR.
ScreenHooks g_hooks;

// ---- Mouse selection ------------------------------------------------------------------------------

void cell_at(EDITOR& ed, int x, int y, int* line, int* column) {
    // Turns a pixel into a text position and keeps it inside the whole rows and the existing
    // lines, also when the mouse is dragged out of the area; the text must have at least one line.
    // The column border lies near the middle of a character: with x1 6 and 8-pixel characters, x 9
    // gives (9 - 6 + 4) / 8 = 0 and x 10 gives 1.
    const int rows = std::max(1, ed.rows);
    int row = std::clamp((y - EDLOOK.y1) / EDLOOK.line_h, 0, rows - 1);
    *line = std::clamp(ed.top_index + row, 0, ed.line_count - 1);
    *column = std::clamp((x - EDLOOK.x1 + 4) / EDLOOK.char_w + ed.left_column, 0, EDIT_LINE_MAX - 1);
}

void select_with_mouse(ZEILWERK& z) {
    EDITOR& ed = z.ed;
    Clear_Selection(ed);
    const int cursor = currentMouseCursor();
    setMouseCursor(7);
    int line, column;
    cell_at(ed, M_XPOS, M_YPOS, &line, &column);
    Set_Cursor(ed, line, column);
    show_changes(ed);
    // The cell of the press stays the fixed end of the selection while the other end follows the
    // mouse.
    const int start_line = line, start_column = column;
    int x = M_XPOS, y = M_YPOS;
    for (;;) {
        QVE_MESSAGE rec;
        InitQVEMessage(&rec);
        rec.timeout = 100;
        // The wait ends after 100 ms at the latest, and the button is then read with msStat, so
        // the loop does not depend on the button-up message arriving.
        GetQVEMessage(QVE_MOVE | QVE_LEFT_UP | QVE_TIMEOUT, &rec);
        const int buttons = msStat(&x, &y);
        int l, c;
        cell_at(ed, x, y, &l, &c);
        // Work is done only when the mouse reaches another cell. A plain click therefore sets the
        // cursor and leaves no selection.
        if (l != ed.cursor_index || c != ed.cursor_column) {
            // Start of the selection before it changes. It goes into the minimum below, so that
            // rows dropping out of the selection at the top are repainted as well.
            const int before = ed.selection.active ? ed.selection.start_line : l;
            Set_Selection(ed, start_line, start_column, l, c);
            ed.cursor_index = l;
            ed.cursor_line = Editor_Line_At(ed, l);
            ed.cursor_column = c;
            Editor_Dirty(ed, std::min({before, l, start_line}));
            // The view does not scroll while selecting.
            ed.view_moved = 0;
            show_changes(ed);
        }
        // Tested after the position was handled, so the cell where the button was released still
        // counts.
        if (!(buttons & 1)) break;
    }
    setMouseCursor(cursor);
}

} // namespace

// ---- Look and layout ---------------------------------------------------------------------------

void Init_Editor_Look(ZEILWERK& z) {
    // Entries 10 to 14 carry the colours of buttons and menus. The defaults apply where the
    // environment gives no complete colour; the library's colour variables and menu calls below
    // are then pointed at the same entries.
    env_rgb("BUTTON.CI", 10, 177, 139, 95);
    env_rgb("MENUE.CI", 11, 148, 116, 79);
    env_rgb("SHADOW.CI", 12, 97, 76, 52);
    env_rgb("SUNNY.CI", 13, 229, 175, 113);
    env_rgb("DARK.CI", 14, 46, 36, 24);
    BUTTON_CI = 10, MENUE_CI = 11, MENUE_SHAD_CI = 12, MENUE_SUN_CI = 13, MENUE_LIN_CI = 14;
    Set_Menue_Colours(11, 12, 13, 14, 0, 10);
    Set_Menue_Shadow(7, 7, 14, 28);
    Set_Menue_Spaces(7, 5, 9, 7, env_int("MENUE.SPACE", 9));
    Set_Menue_Font(env_int("MENUE.FONT", 0));
    Set_Prop_Sheet_Screen_Base(5, 5, NPIXEL_X - 80, NPIXEL_Y - 12);
    Set_Prop_Sheet_Shadow(4, 4, 12, 28);
    // The screen care gets its delay in seconds as its parameter.
    if (env_int("SCREENSAVE.FUNC", 1) == 1) {
        Define_Screen_Care_Function(play_balls,
                                    reinterpret_cast<void*>(static_cast<intptr_t>(env_int("SCREENSAVE.DELAY", 120))));
        Activate_Screen_Care_Function(1);
    } else {
        Define_Screen_Care_Function(nullptr, nullptr);
        Activate_Screen_Care_Function(0);
    }
    // The first setting is in tenths: the default 3 is passed as 0.3.
    Config_Mouse_Event(env_int("MOUSE.DCDT", 3) / 10.0, env_int("MOUSE.CKEY", 0));
    pxSCR(0, 0, 0, 0);
    pxSCR(1, 255, 255, 255);
    pxSCR(17, 255, 251, 240);

    const int size = user_int("EditorFontSize", 0);
    // Only 0, 1 and 2 are fonts of the editor; another stored number falls back to 0, the medium
    // one.
    EDLOOK.font = size == 1 || size == 2 ? size : 0;
    z.ed.windows_behaviour = user_int("EditorWinStyle", 1) == 0 ? 0 : 1;
    // Entry 17 tints the space right of the line end, entry 1 is the white of the text cells and
    // hides the line ends. Anything stored except 1 means 17.
    EDLOOK.paper = user_int("EditorPaperShow", 17) == 1 ? 1 : 17;
    z.hooks = &g_hooks;
    z.ed.hooks = &g_hooks;
    // Set here already, so the hooks work before the main sheet is opened.
    g_z = &z;
}

// Has to follow each change of font or screen size, since it sets the cell size, the area's
// corners and the editor's rows and columns. At the end the view is adjusted, because the cursor
// may lie outside the smaller area.
void Layout_Text_Area(ZEILWERK& z) {
    const int W = NPIXEL_X, H = NPIXEL_Y;
    Pop_RFont(static_cast<unsigned>(EDLOOK.font));
    // The RFONT values belong to the font selected by Pop_RFont, so they are read before
    // Push_RFont. The lower limit of 1 protects the divisions by the cell size.
    EDLOOK.char_w = std::max(1, RFONT_WIDTH + RFONT_SPACE);
    EDLOOK.line_h = std::max(1, RFONT_HEIGHT + 3);
    Push_RFont();
    EDLOOK.x1 = 6, EDLOOK.y1 = 36, EDLOOK.x2 = W - 26, EDLOOK.y2 = H - 46;
    // Kept for Editor_Size_Function, which compares a reported size with the one laid out.
    EDLOOK.width = W, EDLOOK.height = H;
    // Counts whole rows only, unlike draw_rows: a height of 600 with 19-pixel lines gives 519 / 19
    // = 27.
    z.ed.rows = std::max(1, (H - 46 - 36 + 1) / EDLOOK.line_h);
    z.ed.columns = std::max(1, (W - 26 - 6 + 1) / EDLOOK.char_w);
    Scroll_View_To_Cursor(z.ed);
}

// The layout comes first, because the slider steps below are taken from the new cell size. The
// choice is stored at once and holds for the next start.
void Set_Editor_Font(ZEILWERK& z, int font) {
    EDLOOK.font = font;
    g_font_choice = font_list_index(font);
    Layout_Text_Area(z);
    user_set("EditorFontSize", font);
    if (g_area >= 0) {
        Reshape_Scrollable_Area_PS(g_area, EDLOOK.x1, EDLOOK.y1, EDLOOK.x2, EDLOOK.y2, 2, EDLOOK.line_h, 2,
                                   EDLOOK.char_w);
        // Either of these two lines sends show_changes into its full branch, which renews range,
        // sliders and rows; with a new cell size no old row can stay.
        z.ed.view_moved = 1;
        g_drawn_lines = -1;
        show_changes(z.ed);
    }
}

// ---- Status line -------------------------------------------------------------------------------

void Draw_Status_Line() {
    int x1, y1, x2, y2;
    status_area(&x1, &y1, &x2, &y2);
    pxFgc(C_STATUS);
    pxRect(x1, y1, x2, y2);
    Draw_Funny_Area_to_PS(4, x1, y1, x2, y2, 0);
    const std::string& text = EDLOOK.status;
    if (text.empty()) return;
    int v[4];
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    pxView(x1 + 2, y1 + 2, x2 - 2, y2 - 2);
    Pop_RFont(0);
    const int cw = RFONT_WIDTH + RFONT_SPACE;
    int x = 10;
    bool light = false;
    // Characters 1 and 2 switch the light background on and off and take no width. For 1, "F1", 2,
    // " Hilfe" the two cells of "F1" are light and the text goes on directly behind them.
    for (char c : text) {
        if (c == 1) { light = true; continue; }
        if (c == 2) { light = false; continue; }
        if (light) {
            pxFgc(MENUE_SUN_CI);
            pxRect(x, y1 + 3, x + cw - 1, y2 - 3);
        }
        pxFgc(C_TEXT);
        pxText(x, NPIXEL_Y - 10, &c, 1);
        x += cw;
    }
    Push_RFont();
    pxView(v[0], v[1], v[2], v[3]);
}

// The text is kept as well as drawn, so a sheet rebuilt after a resize can show it again.
void Show_Status_Text(const std::string& text) {
    EDLOOK.status = text;
    const int mode = pxBuff(-1);
    Draw_Status_Line();
    pxBuff(mode);
    pxFlsh();
}

// Called before each command of the main loop; the test saves a redraw when the line is empty
// already.
void Clear_Status_Text() {
    if (EDLOOK.status.empty()) return;
    Show_Status_Text("");
}

// Leaves buffering and flushing to the caller, unlike Redraw_After_Scroll.
void Draw_Text_Lines(ZEILWERK& z, int from_row) {
    draw_rows(z.ed, from_row);
}

void Redraw_After_Scroll(ZEILWERK& z) {
    EDITOR& ed = z.ed;
    int ox = 0, oy = 0;
    Inquire_Scrollable_Area_PS(g_area, &ox, &oy);
    Set_View(ed, oy / EDLOOK.line_h, ox / EDLOOK.char_w);
    // The view has followed the slider without the cursor; it is brought in line before the rows
    // are drawn, as draw_rows also paints and records the cursor.
    Sync_Cursor_To_View(ed);
    ed.view_moved = 0;
    const int mode = pxBuff(-1);
    draw_rows(ed, 0);
    pxBuff(mode);
    pxFlsh();
}

// Runs when the sheet is built and after each command. Cutting and copying need a selection,
// saving needs a text that is not read-only, and the block menu needs a marked block.
void Update_Tool_Buttons(ZEILWERK& z) {
    set_activity(ACT_CUT, z.ed.selection.active);
    set_activity(ACT_COPY, z.ed.selection.active);
    set_activity(ACT_SAVE, !z.ed.read_only);
    set_activity(ACT_BLOCK_MENU, z.ed.anchor != nullptr);
}

// Only notes the new size; the main loop does the rebuilding once Edit_Prop_Sheet has returned. A
// report of the size already laid out is ignored, so it does not cause a rebuild.
int Editor_Size_Function(int width, int height) {
    if (width != EDLOOK.width || height != EDLOOK.height) {
        g_new_w = width, g_new_h = height;
        g_size_changed = 1;
    }
    return 0;
}

ZEILWERK_HOOKS* Editor_Screen_Hooks() { return &g_hooks; }

// ---- Menus and settings ----------------------------------------------------------------------------

namespace {
// Runs a key command or a menu's pseudo key; true when the editor ends.
bool run_key(ZEILWERK& z, int key) {
    // 0 comes from a menu left without a choice.
    if (key <= 0) return false;
    if (key == MK_FONT_LARGE || key == MK_FONT_MEDIUM || key == MK_FONT_SMALL) {
        Set_Editor_Font(z, key == MK_FONT_LARGE ? 1 : key == MK_FONT_MEDIUM ? 0 : 2);
        // Set_Editor_Font has changed g_font_choice behind the list's back; setting the activity
        // again lets the list show it.
        if (g_font_list >= 0) Change_Activity_PS(g_font_list, 1);
        return false;
    }
    if (key == MK_HELP) {
        Hilfsblick("Editor");
        return false;
    }
    const bool end = Handle_Editor_Key(z.ed, key) == EDITOR_KEY_END;
    // Repaints also when the editor is about to end.
    show_changes(z.ed);
    return end;
}
} // namespace

void Editor_Context_Menu(ZEILWERK& z) {
    // The top menu is built anew each time because one entry depends on the marked block. It is
    // local, which suffices since run_menu returns only after the menu is closed; the submenus are
    // static.
    Menu m;
    m.add("aktuelle Zeile", 0, &line_menu().menu);
    m.add("markierter Bereich", 0, &block_menu().menu, z.ed.anchor ? 1 : 0);
    m.add("suchen und ersetzen", 0, &search_menu().menu);
    m.add("Schriftart", 0, &font_menu().menu);
    m.add("Hilfe", MK_HELP);
    m.add("Ende Editor", 0, &end_menu().menu);
    const int key = run_menu(m.done());
    // The editor ends from the menu: the main sheet's loop sees it.
    if (run_key(z, key)) g_size_changed = -1;
}

void Editor_Settings_Sheet(ZEILWERK& z) {
    static SheetPlace place;
    const int W = 302, H = 213;
    int x1 = place.x >= 0 ? place.x : NPIXEL_X / 2 - W / 2, y1 = place.y >= 0 ? place.y : NPIXEL_Y / 2 - H / 2;
    int x2 = x1 + W - 1, y2 = y1 + H - 1;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    // The switch and the alternatives work on local copies, so a cancel changes neither the editor
    // nor the stored settings.
    int mark = EDLOOK.paper == 17 ? 1 : 0;
    int style = z.ed.windows_behaviour;
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "Einstellungen", 16, 1);
    // Below the title bar: the switch, the two alternatives beside the
    // pictures of the keys, the buttons at the bottom.
    const int top = y1 + 30;
    Add_Logical_Button_to_PS(x1 + 12, top, 1, 0, &mark, nullptr, nullptr, &CHBOX_BUTTON_LAYOUT,
                             &CHBOX_BUTTON_LAYOUT);
    Add_Info_to_PS(x1 + 38, top + 13, 1, 0, "Zeilenende farblich markieren");
    Add_Info_to_PS(x1 + 12, top + 42, 1, 0, "Editierverhalten bei");
    Add_Info_to_PS(x1 + 12, top + 55, 1, 0, "Zeilenendemarke:");
    Add_Alternativ_Button_to_PS(x1 + 12, top + 66, 1, 0, 1, 1, CP850("wie unter Windows üblich"), nullptr, &style);
    Add_Alternativ_Button_to_PS(x1 + 12, top + 96, 1, 0, 1, 0, "wie QVE(DOS)-Version", nullptr, &style);
    Add_Single_Button_to_PS(x1 + 19, y2 - 36, 1, 2, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x1 + W / 2 - 12, y2 - 36, 1, 0, nullptr, "Editor");
    Add_Single_Button_to_PS(x2 - 40, y2 - 36, 1, 1, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(2);
    Set_Windows_OK_Button(1);
    Set_KeyboardBreakEvent_to_PS(3);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    Activate_Prop_Sheet();
    // The Return and Backspace keys in a sunken field beside the choices.
    Draw_Funny_Area_to_PS(4, x1 + dx + 224, top + dy + 62, x1 + dx + 288, top + dy + 124, 1);
    Draw_RPC_File("Retrnkey.RPC", x1 + dx + 236, top + dy + 66);
    Draw_RPC_File("Bs_key.RPC", x1 + dx + 236, top + dy + 96);
    pxBuff(update);
    pxFlsh();
    const int code = run_sheet_loop();
    place.x = x1 + dx, place.y = y1 + dy;
    Undefine_Prop_Sheet();
    if (code != 1) return;
    z.ed.windows_behaviour = style ? 1 : 0;
    EDLOOK.paper = mark ? 17 : 1;
    user_set("EditorWinStyle", z.ed.windows_behaviour);
    user_set("EditorPaperShow", EDLOOK.paper);
    // The paper colour shows in the rows beyond the line ends, and no line counts as dirty after
    // this sheet, so the whole area has to be repainted.
    z.ed.view_moved = 1;
    show_changes(z.ed);
}

// ---- The main sheet ---------------------------------------------------------------------------

int Editor_Main_Sheet(ZEILWERK& z) {
    EDITOR& ed = z.ed;
    g_z = &z;
    g_size_changed = 0;
    const int W = NPIXEL_X, H = NPIXEL_Y;
    const int update = pxBuff(-1);
    Set_NoFrameFlag_to_Next_PropSheet();
    Define_Prop_Sheet(0, 0, W - 1, H - 1, 0, 0, "", 32, 0);
    pxFgc(C_BELOW);
    pxRect(0, 0, W - 1, H - 1);
    // The button pictures, one bitmap with its grey transparent.
    std::string pictures;
    // Without the DATA variable no picture is drawn. The drawing must come before inactive_picture
    // below, which reads the button faces from the screen.
    if (const char* data = QVEGetEnv("DATA")) pictures = std::string(data) + "\\editbuts.bmp";
    if (!pictures.empty()) pxDrawTransparentDIB(pictures.c_str(), 10, 7, 415, 25, 0xC9, static_cast<PX_COLOR>(0x80000000), 224, 224, 224);
    // Handles from an earlier sheet are no longer valid; -1 also marks the actions that have no
    // tool button.
    for (int& b : g_buttons) b = -1;
    g_comments.clear();
    for (const ToolButton& t : k_tools) g_comments.push_back(plat_utf8_to_cp850(t.comment));
    int slot = 0;
    for (const ToolButton& t : k_tools) {
        // If the screen cannot be read this is null, and the button is made without a grey
        // picture.
        RASTER_PICTURE* grey = inactive_picture(slot, t.x, 6, t.x + 21, 26);
        const int m = Add_HTMLStyle_Button_to_PS(t.x, 6, t.x + 21, 26, 1, t.action, nullptr, grey);
        Set_Background_Color_to_HTMLStyle_Button(m, C_BELOW);
        Set_Comment_to_Button_PS(m, g_comments[static_cast<size_t>(slot)].c_str());
        g_buttons[t.action] = m;
        ++slot;
    }
    g_font_choice = font_list_index(EDLOOK.font);
    g_font_list = Add_Stringlist_to_PS(113, 7, 1, ACT_FONT, 6, 3, 3, &g_font_choice);
    Fill_Stringlist_of_PS(g_font_list, BLACK_CI, CP850("groß  "));
    Fill_Stringlist_of_PS(g_font_list, BLACK_CI, "mittel");
    Fill_Stringlist_of_PS(g_font_list, BLACK_CI, "klein");
    // A press in the text area starts a selection before the area sees it.
    Add_Escape_Area_to_PS(EDLOOK.x1, EDLOOK.y1, EDLOOK.x2, EDLOOK.y2, 1, ACT_TEXT);
    g_area = Add_Scrollable_Area_to_PS(EDLOOK.x1, EDLOOK.y1, EDLOOK.x2, EDLOOK.y2, 1, 0, EDIT_LINE_MAX * EDLOOK.char_w,
                                       (ed.line_count + 1) * EDLOOK.line_h, draw_area, 0, 1);
    Add_VSlider_to_Scrollable_Area(g_area, 2, EDLOOK.line_h, 1, ACT_VSCROLL);
    Add_HSlider_to_Scrollable_Area(g_area, 2, EDLOOK.char_w, 1, ACT_HSCROLL);
    Set_Scrollable_Area_PS(g_area, ed.left_column * EDLOOK.char_w, ed.top_index * EDLOOK.line_h);
    g_drawn_lines = ed.line_count;
    Set_KeyboardBreakEvent_to_PS(ACT_KEY);
    Set_Prop_Sheet_Break_by_Menue();
    // Gives the sheet the address of the variable that Editor_Size_Function sets; it is taken away
    // again before the sheet is removed.
    Set_Prop_Sheet_ReturnFlag(&g_size_changed);
    Activate_Prop_Sheet();
    snap_tool_bar();
    Update_Tool_Buttons(z);
    Draw_Status_Line();
    pxBuff(update);
    pxFlsh();

    int ended = 0;
    for (;;) {
        // The user may resize the frame while the editor waits; a command
        // runs at the size it began with.
        QVESetMinMaxSize(400, 300, 2000, 1500);
        const int code = Edit_Prop_Sheet();
        // A new size goes before the code returned, which is dropped. The size is held fixed until
        // the next sheet's loop opens the limits again.
        if (g_size_changed > 0) {
            // Held at the size the user gave it; the sheet is built anew.
            QVESetMinMaxSize(g_new_w, g_new_h, g_new_w, g_new_h);
            DispatchPXMessage();
            break;
        }
        QVESetMinMaxSize(NPIXEL_X, NPIXEL_Y, NPIXEL_X, NPIXEL_Y);
        if (g_size_changed < 0) {
            ended = 1;
            break;
        }
        Clear_Status_Text();
        // Done before the command runs, so the frame of the pressed button is gone while a menu or
        // sheet is open.
        release_tool_button(code);
        bool end = false;
        switch (code) {
        case 0: Editor_Context_Menu(z); break;
        case ACT_TEXT:
            if (M_LEFT) select_with_mouse(z);
            break;
        case ACT_LINE_MENU: end = run_key(z, run_menu(&line_menu().menu)); break;
        case ACT_BLOCK_MENU: end = run_key(z, run_menu(&block_menu().menu)); break;
        case ACT_SEARCH_MENU: end = run_key(z, run_menu(&search_menu().menu)); break;
        case ACT_SPECIAL: {
            const int c = Get_UserSelected_SpecialCharacter();
            // Character codes from 32 up double as key numbers, so the chosen character is entered
            // just like a typed one. Other results insert nothing.
            if (c >= 32 && c <= 255) end = run_key(z, c);
            break;
        }
        case ACT_FONT: Set_Editor_Font(z, list_font(g_font_choice)); break;
        case ACT_SAVE: Save_Text_File(z); break;
        case ACT_PRINT: Print_Text(z); break;
        // 24, 3 and 22 are the control codes of Ctrl+X, Ctrl+C and Ctrl+V, so the buttons do the
        // same as the keys.
        case ACT_CUT: end = run_key(z, 24); break;
        case ACT_COPY: end = run_key(z, 3); break;
        case ACT_PASTE: end = run_key(z, 22); break;
        case ACT_SETTINGS: Editor_Settings_Sheet(z); break;
        case ACT_HELP: Hilfsblick("Editor"); break;
        case ACT_END: end = Ask_Save_And_End(z); break;
        case ACT_VSCROLL:
        case ACT_HSCROLL: Redraw_After_Scroll(z); break;
        case ACT_KEY:
            if (hitkey() >= 0) end = run_key(z, getkey());
            break;
        default: break;
        }
        // Editor_Context_Menu has no result and reports the end through the -1.
        if (g_size_changed < 0) end = true;
        if (end) {
            ended = 1;
            break;
        }
        Update_Tool_Buttons(z);
        // Covers commands that do not go through run_key. After run_key has shown its changes,
        // nothing is dirty or moved and no row is painted twice.
        show_changes(ed);
    }
    Set_Prop_Sheet_ReturnFlag(nullptr);
    Undefine_Prop_Sheet();
    // With the sheet gone its member numbers are void; -1 keeps Set_Editor_Font and run_key from
    // using them.
    g_area = -1;
    g_font_list = -1;
    if (!ended && g_size_changed > 0) {
        // Cleared so that the next sheet does not take the old resize for a new one.
        g_size_changed = 0;
        // The screen's size as the drawing layer has it now, for the sheet,
        // the mouse and the sheets that open over it.
        PX_INFO info{};
        pxInfo(0, &info);
        // EDLOOK still holds the old geometry after this; Layout_Text_Area has to run before the
        // sheet is opened again.
        NPIXEL_X = info.width;
        NPIXEL_Y = info.height;
        Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
        Set_Prop_Sheet_Screen_Base(5, 5, NPIXEL_X - 80, NPIXEL_Y - 12);
        return 0;
    }
    return 1;
}
