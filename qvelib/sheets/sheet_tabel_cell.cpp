// Editing one table cell: the cell text editor (the characters of a cell
// edited in place, ending with a key code), the cell edit around it that
// turns a number or a text into characters and applies the ending key
// (take the value, copy from above or below, the cell store, a number from
// the number store or the calculator), the choice lists of columns, the
// right-button menu of a cell and the cell marker.
#include "sheet_int.h"

#include "qvetabel.h"

#include "qvecalc.h"
#include "qveclip.h"
#include "qvefont.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "plat/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Edits one cell in place through state shared by nearly all functions here. Edit_Tabel_Cell takes
// the table, column and line from TABEL_EDIT, renders the cell into a blank-padded buffer, and
// Edit_Tabel_Cell_Text runs the input loop on it until a key code ends the edit. That code decides
// what is written back, and last_code hands it on. The menu does not touch the cell itself: its
// handlers post a pending key which the loop reads before it waits for input. Text is fixed width,
// with its terminator at index width.
TABEL_EDIT_STATE TABEL_EDIT = {nullptr, 0, 0, 0, -1, -1, 0, 0, 0, 0, nullptr, 0, 0,
                               {0, 0, 0, 0, 0, nullptr}, nullptr, nullptr};

namespace {

int H() { return PS_Char_Height; }
// Kept at 1 or more because Show_Tabel_Choice_List divides by it.
int W() { return PS_Char_Width > 0 ? PS_Char_Width : 1; }

PX_COLOR g_white, g_black;
bool g_bw_set = false;
// Looks the two colours up once. It has to run before edit_back, draw_text or redraw_char paint,
// so both functions that start such drawing call it first.
void take_black_white() {
    if (g_bw_set) return;
    g_white = Nearest_Color_Index(255, 255, 255);
    g_black = Nearest_Color_Index(0, 0, 0);
    g_bw_set = true;
}

// The choice list of the cell being edited (null none).
QVE_MENUE* g_choice = nullptr;
// The pending key: set by the client's key interpreter and by the cell menu.
int g_pending_flag = 0;
// The mark last made with the mouse in a cell.
struct PendingMark {
    // Columns are counted in characters. The mark is kept outside TEXT_MARK because every new edit
    // clears that one; a copy or cut code already pending at the start of an edit can then still
    // find its range.
    int set, line, start, length;
} g_pending_mark = {0, 0, 0, 0};

bool in_block(int line) {
    int s = TABEL_EDIT.mark_start, e = TABEL_EDIT.mark_end;
    return s >= 0 && (line == s || (line > s && line <= e));
}

bool read_number(const char* text, double* v) {
    double d = 0;
    // Blank text, "inf" and "nan" are refused and leave *v as it was. Trailing characters do not
    // matter, so "12.5 m" gives 12.5.
    if (std::sscanf(text, "%lf", &d) != 1 || !std::isfinite(d)) return false;
    *v = d;
    return true;
}

// ---- the cell menu ----

// The menu texts, code page 850.
char* const t_insert = const_cast<char*>(CP850("Zeile einfügen"));
char* const t_before = const_cast<char*>(CP850("vor aktuelle Zeile    (F10)"));
char* const t_after = const_cast<char*>(CP850("hinter aktuelle Zeile (F9)"));
char* const t_delete = const_cast<char*>(CP850("Zeile entfernen (F7)"));
char* const t_mark = const_cast<char*>(CP850("Zeile markieren (Alt+L)"));
char* const t_marked = const_cast<char*>(CP850("markierte Zeilen"));
char* const t_copy = const_cast<char*>(CP850("kopieren (Alt+Z)"));
char* const t_move = const_cast<char*>(CP850("bewegen  (ALT+M)"));
char* const t_del = const_cast<char*>(CP850("löschen  (ALT+D)"));
char* const t_unmark = const_cast<char*>(CP850("abwählen (ALT+U)"));
char* const t_content = const_cast<char*>(CP850("Inhalt kopieren"));
char* const t_above = const_cast<char*>(CP850("von oben     (F1)"));
char* const t_below = const_cast<char*>(CP850("von unten    (F2)"));
char* const t_from_store = const_cast<char*>(CP850("von Speicher (F3)"));
char* const t_to_store = const_cast<char*>(CP850("in Speicher  (F8)"));
char* const t_column = const_cast<char*>(CP850("Spalte "));
char* const t_fill = const_cast<char*>(CP850("belegen  (Alt+C)"));
char* const t_sort = const_cast<char*>(CP850("sortieren  (Alt+S)"));
char* const t_import = const_cast<char*>(CP850("Zahl importieren"));
char* const t_numstore = const_cast<char*>(CP850("aus Zahlenablage"));
char* const t_calc = const_cast<char*>(CP850("aus Taschenrechner"));
char* const t_special = const_cast<char*>(CP850("Sonderzeichen"));


// The menu item carries its key code as an integer packed into the data pointer. Once posted, the
// edit loop treats it like a typed key.
void take_code() {
    TABEL_PENDING_KEY = int(reinterpret_cast<intptr_t>(MENUE_EXEC_DATA));
    g_pending_flag = 1;
}
void take_number() {
    TABEL_PENDING_KEY = 298;
    g_pending_flag = 1;
    // Edit_Tabel_Cell honours code 298 only while this mode is nonzero. Clearing it first means
    // that a number counts only if the mode is set again afterwards; otherwise the typed text is
    // taken.
    GET_FLOAT_EXTERN_MODE = 0;
    Get_Number_from_Storage();
}
void take_calculator() {
    TABEL_PENDING_KEY = 298;
    g_pending_flag = 1;
    Calculator();
}
void take_special() {
    // Reset to -1 so that leaving the sheet without a choice posts nothing and an earlier choice
    // is not taken again. A code from 32 to 255 is then handled as a typed character.
    SPECIAL_CHARACTER_CHOICE = -1;
    Run_SpecialCharacter_Sheet();
    if (SPECIAL_CHARACTER_CHOICE >= 0) {
        TABEL_PENDING_KEY = SPECIAL_CHARACTER_CHOICE;
        g_pending_flag = 1;
    }
    SPECIAL_CHARACTER_CHOICE = -1;
}

#define CODE(c) reinterpret_cast<void*>(intptr_t(c))
// The codes in these tables must also be listed in ends_edit. The edit loop ignores a code that
// none of its branches knows, and the menu entry would do nothing.
QVE_MENUE_ITEM g_insert_items[] = {{t_before, 1, nullptr, 0, CODE(324), take_code},
                                   {t_after, 1, nullptr, 0, CODE(323), take_code}};
QVE_MENUE g_insert_menu = {2, {0, 0, 0, 0}, g_insert_items};
QVE_MENUE_ITEM g_block_items[] = {{t_copy, 1, nullptr, 0, CODE(300), take_code},
                                  {t_move, 1, nullptr, 0, CODE(306), take_code},
                                  {t_del, 1, nullptr, 0, CODE(288), take_code},
                                  {t_unmark, 1, nullptr, 0, CODE(278), take_code}};
QVE_MENUE g_block_menu = {4, {0, 0, 0, 0}, g_block_items};
QVE_MENUE_ITEM g_content_items[] = {{t_above, 1, nullptr, 0, CODE(315), take_code},
                                    {t_below, 1, nullptr, 0, CODE(316), take_code},
                                    {t_from_store, 1, nullptr, 0, CODE(317), take_code},
                                    {t_to_store, 1, nullptr, 0, CODE(322), take_code}};
QVE_MENUE g_content_menu = {4, {0, 0, 0, 0}, g_content_items};
QVE_MENUE_ITEM g_column_items[] = {{t_fill, 1, nullptr, 0, CODE(302), take_code},
                                   {t_sort, 1, nullptr, 0, CODE(287), take_code}};
QVE_MENUE g_column_menu = {2, {0, 0, 0, 0}, g_column_items};
QVE_MENUE_ITEM g_import_items[] = {{t_numstore, 1, nullptr, 0, CODE(298), take_number},
                                   {t_calc, 1, nullptr, 0, CODE(298), take_calculator}};
QVE_MENUE g_import_menu = {2, {0, 0, 0, 0}, g_import_items};
// The order is fixed: set_menu_activity addresses these entries, and those of the block and
// content menus, by index. Moving or inserting one means changing the indexes there and the count
// in the menu.
QVE_MENUE_ITEM g_cell_items[] = {{t_insert, 1, &g_insert_menu, 0, nullptr, nullptr},
                                 {t_delete, 1, nullptr, 0, CODE(321), take_code},
                                 {t_mark, 1, nullptr, 0, CODE(294), take_code},
                                 {t_marked, 1, &g_block_menu, 0, nullptr, nullptr},
                                 {t_content, 1, &g_content_menu, 0, nullptr, nullptr},
                                 {t_column, 1, &g_column_menu, 0, nullptr, nullptr},
                                 {t_import, 1, &g_import_menu, 0, nullptr, nullptr},
                                 {t_special, 1, nullptr, 0, nullptr, take_special}};
#undef CODE

} // namespace

QVE_MENUE TABEL_CELL_MENUE = {8, {0, 0, 0, 0}, g_cell_items};

namespace {

// The activity flags of the cell menu for the cell being edited.
void set_menu_activity() {
    // Called just before the menu opens, since the flags depend on the cell, the edit mode and the
    // marked block of that moment. The flags live in the shared item tables and stay until the
    // next call.
    const PS_TABEL* t = TABEL_EDIT.tabel;
    int mode = TABEL_EDIT.mode;
    int line = TABEL_EDIT.line;
    g_cell_items[0].active = mode == 0;
    g_cell_items[1].active = mode == 0;
    g_cell_items[2].active = mode != 2;
    g_cell_items[3].active = TABEL_EDIT.mark_start >= 0;
    g_block_items[0].active = mode == 0;
    g_block_items[2].active = mode == 0;
    g_content_items[0].active = line > 0;
    g_content_items[1].active = t && line < t->line_count - 1;
    g_content_items[2].active = TABEL_EDIT.cell_store_full;
    const PS_TABEL_COLUMN* c =
        t && TABEL_EDIT.column < t->column_count ? t->columns[TABEL_EDIT.column] : nullptr;
    // Importing a number suits only kind 1, the columns kept in cells.doub, and not those whose
    // value must come from a choice list.
    g_cell_items[6].active = c && c->kind == 1 && !c->choice_list;
}

// The cell box of a text at (x, y), `width` characters.
void cell_box(int x, int y, int width, PX_COLOR fill) {
    // y is the text line, not the top of the box. With 8 by 16 characters, 10 characters at (100,
    // 50) give a box from (93, 36) to (187, 54).
    pxFgc(fill);
    pxRect(x - 7, y - H() + 2, x + width * W() + 7, y + 4);
}

PX_COLOR edit_back(int line) { return in_block(line) ? TABEL_EDIT_MARK_CI : g_white; }

void draw_cursor(int x, int y, int pos, int ins) {
    pxFgc(PS_Cursor_Colour());
    int cx = x + pos * W();
    // Insert mode shows a vertical line one pixel left of the character, overwrite mode a line
    // beneath it. That extra pixel is why erasing the cursor reaches into the preceding character.
    if (ins) pxLine(cx - 1, y - H() + 2, cx - 1, y + 4);
    else pxLine(cx, y + 3, cx + W() - 1, y + 3);
}

// The character cell at pos drawn again (the cursor gone).
void redraw_char(int x, int y, const char* text, int width, int pos, int line) {
    int cx = x + pos * W();
    pxFgc(edit_back(line));
    // Starts one pixel to the left to catch the insert line and stops at the right edge of the
    // cell box. At pos == width there is only background to restore.
    pxRect(cx - 1, y - H() + 2, std::min(cx + W() - 1, x + width * W() + 7), y + 4);
    if (pos < width) {
        pxFgc(g_black);
        pxText(cx, y, text + pos, 1);
    }
}

void draw_text(int x, int y, const char* text, int width, int line) {
    cell_box(x, y, width, edit_back(line));
    pxFgc(g_black);
    pxText(x, y, text, width);
}

void remember_marker(int x, int y, int width, int line, const char* text) {
    TABEL_CELL_MARKER& m = TABEL_EDIT.marker;
    // The buffer is reused from cell to cell. If it cannot grow, the old one stays valid with its
    // old width, and the marker just counts as not shown.
    char* b = static_cast<char*>(std::realloc(m.text, size_t(width) + 1));
    if (!b) {
        m.shown = 0;
        return;
    }
    m.text = b;
    std::memcpy(b, text, size_t(width));
    b[width] = 0;
    m.shown = 1;
    m.x = x, m.y = y, m.width = width, m.line = line;
}

// The small arrow right of a choice-list cell.
void choice_arrow(int x, int y, int width) {
    int X = x + width * W();
    pxFgc(g_black);
    pxLine(X + 4, y - 9, X + 4, y + 1);
    pxLine(X + 3, y - 1, X + 5, y - 1);
    pxLine(X + 3, y - 2, X + 5, y - 2);
    pxLine(X + 2, y - 3, X + 6, y - 3);
    pxLine(X + 2, y - 4, X + 6, y - 4);
}

void textbuf_info(int marked) {
    // The hook is optional. It receives the number of marked characters, 0 when the mark is gone.
    if (TABEL_TEXTBUF_INFO_FUNC) TABEL_TEXTBUF_INFO_FUNC(marked);
}

bool drop_mark_first(int k) {
    // Keys for which the mark is removed before they act. Copy, cut, paste, Backspace and Delete
    // (3, 24, 22, 8, 339) are absent because they work on the marked range, as typed characters do
    // when they replace it.
    static const int codes[] = {9, 13, 271, 294, 317, 318, 319, 320, 321, 327, 331, 333, 335, 338};
    for (int c : codes)
        if (k == c) return true;
    return false;
}
bool ends_edit(int k) {
    // These codes go back to the caller unchanged. Left and Right (331, 333) are absent because
    // they end the edit only at the first and last column, which the loop decides itself.
    static const int codes[] = {9,   13,  27,  271, 278, 287, 288, 294, 298, 300, 302, 306,
                                315, 316, 317, 318, 321, 322, 323, 324, 327, 328, 329, 335,
                                336, 337, 373, 375};
    for (int c : codes)
        if (k == c) return true;
    return false;
}

// Blank-padded to width, the entry cut to it.
void put_entry(char* text, const char* entry, int width) {
    // text needs width + 1 bytes. "AB" in width 4 becomes "AB" and two blanks; "ABCDEF" becomes
    // "ABCD".
    int n = int(strnlen(entry, size_t(width)));
    std::memcpy(text, entry, size_t(n));
    std::memset(text + n, ' ', size_t(width - n));
    text[width] = 0;
}

// Length of the match of an entry: n = min(length, width) when the first n
// characters agree, else 0.
int match_length(const char* entry, const char* text, int width) {
    if (!entry) return 0;
    // Comparing just the entry's own length lets "Ja" match a cell holding "Ja" and padding, with
    // result 2. In width 3 the entry "Kreis" is compared as "Kre". Null and empty entries never
    // match.
    int n = std::min(int(std::strlen(entry)), width);
    return n > 0 && std::strncmp(entry, text, size_t(n)) == 0 ? n : 0;
}

} // namespace

int Complete_Tabel_Choice_Text(char* text, int width) {
    const QVE_MENUE* list = g_choice;
    // The loop does not stop at a hit, so the last matching entry wins. Without a list or a match
    // the text is blanked and 0 returned, which means the typed content is lost to the caller.
    const char* found = nullptr;
    if (list)
        for (int i = 0; i < list->n; ++i)
            if (match_length(list->items[i].text, text, width) > 0) found = list->items[i].text;
    if (found) {
        put_entry(text, found, width);
        return 1;
    }
    std::memset(text, ' ', size_t(width));
    text[width] = 0;
    return 0;
}

int Show_Tabel_Choice_List(int x, int y, char* text, int width) {
    QVE_MENUE* list = g_choice;
    if (!list || list->n <= 0) return 0;
    // Held at 1 or more because the sheet's frame begins one pixel further left and up.
    int px = std::max(x, 1), py = std::max(y, 1);
    int w = width;
    for (int i = 0; i < list->n; ++i)
        if (list->items[i].text) w = std::max(w, int(std::strlen(list->items[i].text)));
    int x1 = px - 1, y1 = py - 1, x2 = px + w * W() + 32, y2 = py + H() + 74;
    int sw = PS_Screen_Width(), sh = PS_Screen_Height();
    // Narrows the list when it and its shadow would pass the right screen edge. With screen width
    // 640, shadow 4, W() 8, px 500 and w 20, the edge would reach 695, so x2 becomes 634 and w
    // becomes 110 / 8 = 13.
    if (px + w * W() + 31 + PS_Shadow_Dx >= sw - 1) {
        x2 = sw - PS_Shadow_Dx - 2;
        w = (W() + sw - PS_Shadow_Dx - px - 34) / W();
    }
    if (py + H() + 73 + PS_Shadow_Dy >= sh - 1) y2 = sh - PS_Shadow_Dy - 2;
    // Preselects the entry with the longest match, so "AB" is preferred to "A" for a cell holding
    // "AB". Among equal lengths the first wins, and without a match entry 0 is selected.
    int selection = 0, best = 0;
    for (int i = 0; i < list->n; ++i) {
        int n = match_length(list->items[i].text, text, width);
        if (n > best) best = n, selection = i;
    }
    Define_Prop_Sheet(x1, y1, x2, y2, 0, 0, nullptr, 1, 0);
    int member = Add_Stringlist_to_PS(px, py, 1, 1, std::max(w, 1), 5, list->n, &selection);
    Set_Stringlist_Font_of_PS(member, 0);
    for (int i = 0; i < list->n; ++i)
        Fill_Stringlist_of_PS(member, BLACK_CI, list->items[i].text ? list->items[i].text : "");
    msHdCu();
    Activate_Prop_Sheet();
    msShCu();
    // The pointer is moved into the sheet for the choice and put back at its old place once the
    // sheet is gone.
    int mx = M_XPOS, my = M_YPOS;
    msStCu(x2 - 5, py + 5);
    PS_Drop_Keys();
    int r = Quick_Edit_Prop_Sheet(member);
    // Only Escape and Enter are taken from the queue. Another key that closed the list, such as
    // Left or Right, stays there for open_list and the edit loop to see.
    int k = hitkey();
    if (k == 27 || k == 13) getkey();
    Undefine_Prop_Sheet();
    msStCu(mx, my);
    if (r < 0 || selection < 0 || selection >= list->n || !list->items[selection].text) return 0;
    put_entry(text, list->items[selection].text, width);
    // Points at the list's own string, not a copy, so it is usable only as long as the list is.
    // Unlike text, it is not cut to the cell width.
    TABEL_CHOICE = list->items[selection].text;
    return 1;
}

int Edit_Tabel_Cell_Text(int x, int y, char* text, int width, int numeric, int line) {
    // text must hold width characters plus room for a terminator and is changed in place. The
    // result is the ending key, 13 also for a list choice or a calculator message, 27 also for a
    // click outside, and -99 when the sheet is being left.
    if (!text || width <= 0) return 27;
    take_black_white();
    PS_Keep_Fg keep;
    // The font, the white background flag and PS_Edit_Text are put back after the loop. Leave the
    // loop with break, not with return, or they stay changed.
    Pop_RFont(0);
    PS_White_Background = 1;
    int ins = PS_Insert_Mode;
    // The cursor column carries over from the cell edited before, which may have been wider:
    // column 12 becomes 7 in a cell of width 8.
    int pos = std::clamp(TABEL_EDIT.char_pos, 0, width - 1);
    PROP_SHEET* sheet = PS_Current();
    msHdCu();
    draw_text(x, y, text, width, line);
    remember_marker(x, y, width, line, text);
    if (g_choice) choice_arrow(x, y, width);
    PS_Edit_Text = text;
    PS_Edit_Length = width;
    PS_Edit_View = 0;
    TEXT_MARK.marked = 0;
    // Restores the mouse mark when this edit starts with a pending copy or cut for the same line;
    // without it the code would find nothing marked. A mark from 3 with length 10 in width 8 is
    // cut to 3 up to 8.
    if (g_pending_mark.set && g_pending_mark.line == line && g_pending_flag &&
        (TABEL_PENDING_KEY == 3 || TABEL_PENDING_KEY == 24)) {
        TEXT_MARK.marked = 1;
        TEXT_MARK.first = std::clamp(g_pending_mark.start, 0, width);
        TEXT_MARK.end = std::clamp(g_pending_mark.start + g_pending_mark.length, TEXT_MARK.first,
                                   width);
    }
    // Good for one edit only; a later drag sets it anew.
    g_pending_mark.set = 0;
    textbuf_info(0);
    bool pasted = false;
    int result = 0;
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    // The wait ends after this time even without input, so the loop can notice the sheet's return
    // flag, a calculator message or a resting mouse.
    rec.timeout = 500;
    int last_x = M_XPOS, last_y = M_YPOS;
    int drawn = -1;
    // drawn is the column of the cursor on the screen, -1 after a full redraw. The character
    // before it is restored too, because the insert line overlaps it. While text is marked nothing
    // is restored, as that would paint over the highlighting.
    auto show_cursor = [&] {
        if (drawn >= 0 && !TEXT_MARK.marked) redraw_char(x, y, text, width, drawn, line);
        if (drawn >= 0 && drawn - 1 >= 0 && !TEXT_MARK.marked)
            redraw_char(x, y, text, width, drawn - 1, line);
        draw_cursor(x, y, pos, ins);
        drawn = pos;
        pxFlsh();
    };
    auto plain_redraw = [&] {
        draw_text(x, y, text, width, line);
        if (g_choice) choice_arrow(x, y, width);
        drawn = -1;
    };
    auto remove_mark = [&] {
        if (!TEXT_MARK.marked) return;
        TEXT_MARK.marked = 0;
        plain_redraw();
        textbuf_info(0);
    };
    auto cut_mark = [&] {
        // Read before the cut, which works on the same TEXT_MARK. The cursor goes to where the
        // mark began, or to the last column if that lies behind the text.
        int first = std::clamp(TEXT_MARK.first, 0, width);
        Cut_Marked_Text(x, y, text, width);
        pos = std::min(first, width - 1);
        plain_redraw();
        textbuf_info(0);
    };
    // A choice-list cell opens its list for a typed key: true when the
    // edit then ends (an entry chosen, or Left/Right waiting).
    auto open_list = [&]() -> bool {
        msShCu();
        int chosen = Show_Tabel_Choice_List(x - 8, y - H() - 1, text, width);
        msHdCu();
        Pop_RFont(0);
        Push_RFont();
        plain_redraw();
        // A chosen entry ends the edit as if Enter had been pressed.
        if (chosen) {
            result = 13;
            return true;
        }
        // The key is looked at but left in the queue. With the cursor set to the matching end of
        // the text, the next pass reads the same Left or Right there and ends the edit with it.
        int k = hitkey();
        if (k == 331 || k == 333) {
            pos = k == 331 ? 0 : width - 1;
            return false;
        }
        return false;
    };
    show_cursor();
    msShCu();
    for (;;) {
        int k = -1;
        // Comes before any waiting, so a code from the menu or from outside acts at once. Flag and
        // code are cleared first so that it acts only once.
        if (g_pending_flag && TABEL_PENDING_KEY != 0) {
            k = TABEL_PENDING_KEY;
            g_pending_flag = 0;
            TABEL_PENDING_KEY = 0;
        } else {
            PS_Wait(QVE_KEY | QVE_LEFT_DOWN | QVE_RIGHT_DOWN | QVE_MOVE | QVE_TIMEOUT, &rec);
            Track_Mouse_Over();
            // Comment boxes appear only when the mouse has not moved since the previous wake-up
            // and no key or button is active.
            if (!M_LEFT && !M_RIGHT && hitkey() < 0 && M_XPOS == last_x && M_YPOS == last_y &&
                sheet)
                for (int i = 0; i < sheet->capacity; ++i) {
                    PS_MEMBER& m = sheet->members[i];
                    if (m.comment && m.activity > 0 && M_XPOS >= m.x1 && M_XPOS <= m.x2 &&
                        M_YPOS >= m.y1 && M_YPOS <= m.y2 && Show_Comment_Box(&m))
                        break;
                }
            last_x = M_XPOS, last_y = M_YPOS;
            // Tested before the key is read, so a closing sheet wins over typed input.
            // Edit_Tabel_Cell then leaves the cell's value as it was.
            if (sheet && sheet->return_flag && *sheet->return_flag) {
                result = -99;
                break;
            }
            if (hitkey() >= 0) {
                k = getkey();
            } else if (M_LEFT) {
                if (TEXT_MARK.marked) {
                    TEXT_MARK.marked = 0;
                    plain_redraw();
                }
                bool inside = M_XPOS > x - 8 && M_XPOS < x + 8 + width * W() &&
                              M_YPOS > y - H() - 1 && M_YPOS < y + 7;
                // A click outside the cell ends the edit with 27, the Escape code, though the text
                // typed so far is still taken by Edit_Tabel_Cell.
                if (!inside) {
                    result = 27;
                    break;
                }
                msHdCu();
                int c = Drag_Mark_Text(x, y, text, width);
                msShCu();
                pos = std::clamp(c, 0, width - 1);
                int n = TEXT_MARK.marked ? TEXT_MARK.end - TEXT_MARK.first : 0;
                textbuf_info(n);
                if (n > 0) g_pending_mark = {1, line, TEXT_MARK.first, n};
                msHdCu();
                // With a mark present the text is not redrawn, which keeps the highlighting.
                if (!TEXT_MARK.marked) plain_redraw();
                show_cursor();
                msShCu();
                continue;
            } else if (M_RIGHT) {
                set_menu_activity();
                Menue_Manager(&TABEL_CELL_MENUE);
                QVE_MESSAGE up;
                InitQVEMessage(&up);
                // If the button is still down, waits for its release; otherwise the next pass
                // could see it pressed and open the menu again.
                if (M_RIGHT) PS_Wait(QVE_RIGHT_UP, &up);
                Pop_RFont(0);
                Push_RFont();
                msHdCu();
                plain_redraw();
                show_cursor();
                msShCu();
                continue;
            } else {
                // Reached when a wake-up brought neither key nor button. Message 1 or 2 ends this
                // edit with 13; Edit_Tabel_Cell serves the message and starts the edit again on
                // the same text.
                if (PS_Calculator_Link && PS_Calculator_Inquire) {
                    int msg = PS_Calculator_Inquire();
                    if (msg == 1 || msg == 2) {
                        PS_Calculator_Message = msg;
                        result = 13;
                        break;
                    }
                }
                continue;
            }
        }
        Reset_Screen_Care_Intervall();
        msHdCu();
        if (drop_mark_first(k)) remove_mark();
        bool done = false;
        if (k == 3 || k == 24) {
            if (TEXT_MARK.marked && TEXT_MARK.end > TEXT_MARK.first) {
                int first = std::clamp(TEXT_MARK.first, 0, width);
                int end = std::clamp(TEXT_MARK.end, first, width);
                std::string part(text + first, text + end);
                QVESetClipboardText(part.c_str());
                if (k == 24) cut_mark();
            }
        } else if (k == 22) {
            // Fixed before cut_mark runs, so the pasted text replaces the marked one at its start.
            int at = pos;
            if (TEXT_MARK.marked && TEXT_MARK.end > TEXT_MARK.first) {
                at = std::clamp(TEXT_MARK.first, 0, width - 1);
                cut_mark();
            }
            char buf[100];
            int n = QVEGetClipboardText(buf, sizeof buf);
            // Only what fits is pasted. With width 10 and position 4, three characters move
            // columns 4 to 6 to 7 to 9, and the former last three fall off. Five characters at
            // position 7 are cut to three.
            n = std::min(n, width - at);
            if (n > 0) {
                std::memmove(text + at + n, text + at, size_t(width - at - n));
                std::memcpy(text + at, buf, size_t(n));
                plain_redraw();
                pasted = true;
            }
        } else if (k >= 32 && k <= 255) {
            // A choice-list cell takes no free typing: any character, or a deleting key below,
            // opens the list instead.
            if (g_choice) {
                done = open_list();
            } else {
                if (TEXT_MARK.marked) cut_mark();
                char ch = char(k);
                // Number text is read with sscanf, which expects a decimal point in the C locale,
                // so a typed comma is turned into one. A star becomes a blank.
                if (numeric && ch == ',') ch = '.';
                if (numeric && ch == '*') ch = ' ';
                // Inserting pushes the last character out, as the width is fixed. In the last
                // column the character is simply replaced and the cursor stays.
                if (ins && pos < width - 1)
                    std::memmove(text + pos + 1, text + pos, size_t(width - 1 - pos));
                text[pos] = ch;
                if (pos < width - 1) ++pos;
                plain_redraw();
            }
        } else if (k == 8 || k == 339 || k == 319 || k == 320) {
            if (g_choice) {
                done = open_list();
            } else if ((k == 8 || k == 339) && TEXT_MARK.marked) {
                cut_mark();
            } else if (k == 8 || k == 339) {
                // Backspace removes the character before the cursor, 339 the one at it. With
                // "ABCD" and the cursor at 2, Backspace leaves "ACD" and cursor 1, 339 leaves
                // "ABD" and cursor 2, each padded with a blank. Backspace in column 0 does
                // nothing.
                int at = k == 8 ? pos - 1 : pos;
                if (at >= 0) {
                    std::memmove(text + at, text + at + 1, size_t(width - 1 - at));
                    text[width - 1] = ' ';
                    pos = at;
                    plain_redraw();
                }
            } else if (k == 319) {
                // 319 blanks the whole cell and returns to its start; 320 below blanks from the
                // cursor onwards and leaves the cursor alone.
                std::memset(text, ' ', size_t(width));
                pos = 0;
                plain_redraw();
            } else {
                std::memset(text + pos, ' ', size_t(width - pos));
                plain_redraw();
            }
        } else if (k == 338) {
            ins = !ins;
        } else if (k == 331) {
            // Left in the first column, like Right in the last, ends the edit, so the caller can
            // tell from the code that the cell was left sideways.
            if (pos > 0) --pos;
            else result = 331, done = true;
        } else if (k == 333) {
            if (pos < width - 1) ++pos;
            else result = 333, done = true;
        } else if (ends_edit(k)) {
            result = k;
            done = true;
        }
        if (done) {
            msShCu();
            break;
        }
        show_cursor();
        msShCu();
    }
    // A pasted text in a choice-list cell is matched when the edit ends.
    if (g_choice && pasted && result != -99) {
        // A pasted text that matches no entry has been blanked by this call. The list is then
        // offered, and if nothing is chosen there the cell stays blank.
        if (!Complete_Tabel_Choice_Text(text, width)) {
            msShCu();
            if (Show_Tabel_Choice_List(x - 8, y - H() - 1, text, width)) result = 13;
        }
    }
    text[width] = 0;
    PS_Edit_Text = nullptr;
    PS_White_Background = 0;
    TEXT_MARK.marked = 0;
    PS_Insert_Mode = ins;
    // Kept for the next cell and for PS_Tabel_Mark_Cell, which draws its cursor at this column.
    TABEL_EDIT.char_pos = std::min(pos, width - 1);
    Push_RFont();
    pxFlsh();
    return result;
}

// ---- the marker ----

void PS_Tabel_Unmark_Cell(const char* text) {
    TABEL_CELL_MARKER& m = TABEL_EDIT.marker;
    if (!m.shown) return;
    // A given text must have at least the marker's width in characters. It replaces the remembered
    // one, so that marking the cell again later shows the new content.
    if (text && m.text) std::memcpy(m.text, text, size_t(m.width));
    PS_Keep_Fg keep;
    Pop_RFont(0);
    msHdCu();
    bool blocked = in_block(m.line);
    cell_box(m.x, m.y, m.width, blocked ? TABEL_MARK_CI : TABEL_CELL_CI);
    PS_Fg(9);
    if (m.text) pxText(m.x, m.y, m.text, m.width);
    msShCu();
    Push_RFont();
    m.shown = 0;
}

void PS_Tabel_Mark_Cell() {
    TABEL_CELL_MARKER& m = TABEL_EDIT.marker;
    // Paints the last edited cell as if it were still being edited, without starting an edit. The
    // remembered text survives unmarking, so this works after PS_Tabel_Unmark_Cell but does
    // nothing before the first edit.
    if (!m.text) return;
    take_black_white();
    PS_Keep_Fg keep;
    Pop_RFont(0);
    msHdCu();
    draw_text(m.x, m.y, m.text, m.width, m.line);
    draw_cursor(m.x, m.y, std::clamp(TABEL_EDIT.char_pos, 0, std::max(m.width - 1, 0)),
                PS_Insert_Mode);
    msShCu();
    Push_RFont();
    m.shown = 1;
    pxFlsh();
}

// ---- the cell edit ----

namespace {

// The cell store as big as the text (and its terminator) needs.
bool store_room(int n) {
    // The size includes the terminator, so 10 characters need a size of at least 11. The store
    // only grows, and a failed allocation leaves the old content usable.
    if (TABEL_EDIT.cell_store_size > n) return true;
    char* b = static_cast<char*>(std::realloc(TABEL_EDIT.cell_store, size_t(n) + 1));
    if (!b) return false;
    TABEL_EDIT.cell_store = b;
    TABEL_EDIT.cell_store_size = n + 1;
    return true;
}

void store_text(const char* text, int width) {
    if (!store_room(width)) return;
    // Numbers are stored as text too, so one store serves both kinds of column: a number column
    // parses it again, a text column cuts or pads it to its own width.
    std::memcpy(TABEL_EDIT.cell_store, text, size_t(width));
    TABEL_EDIT.cell_store[width] = 0;
    TABEL_EDIT.cell_store_full = 1;
}

void store_value(PS_TABEL_DOUB_CELL& cell, double v) {
    cell.value = v;
    cell.set = 1;
    // The value also goes to the number store, not just to the cell.
    Fill_Number_Storage(v);
}

} // namespace

int PS_Tabel_Pending_Value_Key() { return g_pending_flag && TABEL_PENDING_KEY != 0; }
void PS_Tabel_Clear_Pending_Key() {
    g_pending_flag = 0;
    TABEL_PENDING_KEY = 0;
}
void PS_Tabel_Set_Pending_Key(int code) {
    TABEL_PENDING_KEY = code;
    // Code 0 means no key, so setting it is the same as clearing.
    g_pending_flag = code != 0;
}

void Edit_Tabel_Cell() {
    PS_TABEL* t = TABEL_EDIT.tabel;
    // With no table or a position outside it nothing happens, and last_code keeps its former
    // value.
    if (!t || TABEL_EDIT.column < 0 || TABEL_EDIT.column >= t->column_count) return;
    PS_TABEL_COLUMN* c = t->columns[TABEL_EDIT.column];
    int line = TABEL_EDIT.line;
    if (line < 0 || line >= c->count) return;
    int w = std::max(c->width, 1);
    int x = c->x + 8, y = c->y + (line - t->scroll) * (H() + 2) + H() + 2;
    std::string buffer(size_t(w) + 1, ' ');
    char* text = buffer.data();
    g_choice = c->choice_list;
    TABEL_CHOICE = nullptr;
    int code = 0;
    if (c->kind == 1) {
        PS_TABEL_DOUB_CELL& cell = c->cells.doub[line];
        // When 298 is already pending, the external value may be the very number to take, so it is
        // not overwritten. Otherwise it is preloaded with the cell's present value.
        if (!(g_pending_flag && TABEL_PENDING_KEY == 298)) {
            FLOAT_EXTERN_VALUE = cell.value;
            GET_FLOAT_EXTERN_MODE = 1;
        }
        Tabel_Cell_Text(c, line, text);
        int link = 0;
        if (!g_choice && PS_Calculator_Activate) link = PS_Calculator_Activate();
        PS_Calculator_Link = link;
        PS_Calculator_Message = 0;
        // Runs the edit again for each calculator message with the text as it stands, so typed
        // characters survive sending a value. Another ending key, or -99, leaves the loop.
        for (;;) {
            code = Edit_Tabel_Cell_Text(x, y, text, w, 1, line);
            if (code == -99 || !PS_Calculator_Message) break;
            double v = 0;
            if (PS_Calculator_Message == 1) {
                if (std::sscanf(text, "%lf", &v) == 1) Send_Value_to_Calculator(v);
            } else {
                Get_Value_from_Calculator(&v);
                Flash_Calculator_Value(x - 7, y - H() + 2, x + w * W() + 7, y + 4);
                // The cell is borrowed to format the calculator's number in the column's own way
                // and then put back. The number is so far only in the text and becomes the value
                // when the edit ends.
                PS_TABEL_DOUB_CELL keep = cell;
                cell.value = v;
                Tabel_Cell_Text(c, line, text);
                cell = keep;
            }
            PS_Calculator_Message = 0;
        }
        // Done before the -99 exit below, so the calculator link is closed on that path too.
        if (link) DeActivate_Calculators_Communication_Mode();
        PS_Calculator_Link = 0;
        if (code == -99) {
            TABEL_EDIT.last_code = -99;
            g_choice = nullptr;
            return;
        }
        bool done = false;
        // On the first line there is nothing above, so done stays false and the typed text is
        // taken. Copying from below on the last line and an empty or non-numeric cell store behave
        // the same way.
        if (code == 315 && line > 0) {
            store_value(cell, c->cells.doub[line - 1].value), done = true;
        } else if (code == 316 && line < c->count - 1) {
            store_value(cell, c->cells.doub[line + 1].value), done = true;
        } else if (code == 317 && TABEL_EDIT.cell_store_full) {
            double v = 0;
            if (TABEL_EDIT.cell_store && read_number(TABEL_EDIT.cell_store, &v))
                store_value(cell, v), done = true;
        } else if (code == 318) {
            // Discards the typed text and keeps the old value.
            done = true;
        } else if (code == 298 && GET_FLOAT_EXTERN_MODE) {
            store_value(cell, FLOAT_EXTERN_VALUE), done = true;
        }
        // Takes the typed text for the remaining codes, Escape (27) included. Text that is not a
        // number leaves the value alone.
        if (!done) {
            double v = 0;
            if (read_number(text, &v)) {
                // Compared before the assignment. Enter sends the number to the number store even
                // when it is unchanged; other keys do so only after a change.
                bool changed = v != cell.value;
                cell.value = v;
                cell.set = 1;
                if (changed || code == 13) Fill_Number_Storage(v);
            }
            if (code == 322) {
                // Formatted again from the value, so the cell store receives the number as the
                // column shows it and not as it was typed.
                Tabel_Cell_Text(c, line, text);
                store_text(text, w);
            }
        }
        // The display is rebuilt from the value, so unreadable input disappears and the old number
        // shows again.
        Tabel_Cell_Text(c, line, text);
        PS_Tabel_Unmark_Cell(text);
        GET_FLOAT_EXTERN_MODE = 0;
    } else {
        // Exactly w characters are copied whatever they are, so a text cell must always be
        // blank-padded to its column width.
        std::memcpy(text, c->cells.text[line].text, size_t(w));
        text[w] = 0;
        code = Edit_Tabel_Cell_Text(x, y, text, w, 0, line);
        if (code == -99) {
            TABEL_EDIT.last_code = -99;
            g_choice = nullptr;
            return;
        }
        char* cell = c->cells.text[line].text;
        if (code == 315 && line > 0) {
            std::memcpy(cell, c->cells.text[line - 1].text, size_t(w));
        } else if (code == 316 && line < c->count - 1) {
            std::memcpy(cell, c->cells.text[line + 1].text, size_t(w));
        } else if (code == 317 && TABEL_EDIT.cell_store_full && TABEL_EDIT.cell_store) {
            // The store may come from a column of another width, hence cut or padded here. The
            // neighbours above and below are in the same column and can be copied directly.
            put_entry(cell, TABEL_EDIT.cell_store, w);
        } else if (code != 318) {
            // As with numbers, 318 alone drops the typed text; a copy code without a source keeps
            // it.
            std::memcpy(cell, text, size_t(w));
            if (code == 322) store_text(text, w);
        }
        cell[w] = 0;
        PS_Tabel_Unmark_Cell(cell);
    }
    // The choice functions read this global, so it must not outlive the edit and point at another
    // column's list.
    g_choice = nullptr;
    TABEL_EDIT.last_code = code;
}

