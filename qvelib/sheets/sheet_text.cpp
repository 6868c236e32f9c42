// The text field editor: one line of blank-padded text edited in place in
// raster font 0, with insert and overwrite, horizontal scrolling over a
// text longer than the field, a mark made by dragging, Ctrl+A or a double
// click, the clipboard keys and the right-button menu of special
// characters. The editor works on a copy of the caller's text and writes
// back only as many characters as the caller's text held.
#include "sheet_int.h"

#include "qvecalc.h"
#include "qveclip.h"
#include "qvefont.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"

#include <algorithm>
#include <cstring>

// How the last edit ended: 1 after Enter, or after Tab while PS_Short_Keys[3] is set, and 0 for
// the other ways out. run() clears it on entry.
int EDIT_CONFIRM_COUNT = 0;
// first and end are positions in the whole text, not columns of the view, and end is exclusive:
// first 2, end 5 marks three characters. They count only while marked is nonzero.
PS_TEXT_MARK TEXT_MARK = {0, 0, 0};
int PS_Insert_Mode = 1;
int PS_Mark_Next = 0;
int PS_Float_Edit_State = 0;
int PS_Edit_Ended_By_Press = 0;
int PS_Calculator_Link = 0;
int PS_Calculator_Message = 0;
// Either hook may be null: run() tests both before calling them.
int (*PS_Calculator_Activate)() = Activate_Calculators_Communication_Mode;
int (*PS_Calculator_Inquire)() = Inquire_Calculators_Message;
int PS_White_Background = 0;
// Points at the editor's working copy while an edit runs and is null otherwise. Cut_Marked_Text
// works through this pointer, PS_Edit_Length and PS_Edit_View, so publish() has to run before it
// is called.
char* PS_Edit_Text = nullptr;
int PS_Edit_Length = 0;
int PS_Edit_View = 0;

namespace {

char k_special_text[] = "Sonderzeichen";
void special_character_item() {
    Run_SpecialCharacter_Sheet();
}
QVE_MENUE_ITEM g_text_items[1] = {{k_special_text, 1, nullptr, 0, nullptr, special_character_item}};

// The working copy holds at most this many characters and its zero.
constexpr int k_work = 612;

PX_COLOR unmarked_back() {
    return PS_White_Background ? Nearest_Color_Index(255, 255, 255) : PS_Sheet_Color(8);
}

// The text line of a field starting at tx (baseline by) with lo .. hi - 1
// marked.
void draw_range(int tx, int by, const char* view, int w, int lo, int hi) {
    int cw = PS_Char_Width, ch = PS_Char_Height;
    PX_COLOR plain = unmarked_back();
    pxFgc(plain);
    pxRect(tx, by - ch + 2, tx + lo * cw, by + 4);
    pxFgc(PS_MARK_BACK);
    pxRect(tx + lo * cw, by - ch + 2, tx + hi * cw, by + 4);
    pxFgc(plain);
    pxRect(tx + hi * cw, by - ch + 2, tx + w * cw, by + 4);
    PS_Fg(9);
    if (lo > 0) pxText(tx, by, view, lo);
    if (hi < w) pxText(tx + hi * cw, by, view + hi, w - hi);
    if (hi > lo) {
        pxFgc(PS_MARK_TEXT);
        pxText(tx + lo * cw, by, view + lo, hi - lo);
    }
}

} // namespace

QVE_MENUE TEXT_FIELD_MENUE = {1, {0, 0, 0, 0}, g_text_items};

PX_COLOR PS_Cursor_Colour() {
    // Looked up on the first call and kept, so a later palette change does not alter it.
    static PX_COLOR c = Nearest_RGB_Color(0, 120, 0);
    return c;
}

// ---- the mark ------------------------------------------------------------------------

int Drag_Mark_Text(int tx, int by, char* view, int w) {
    int cw = PS_Char_Width;
    // Rounds to the nearest boundary between characters, not to the cell under the pointer. With
    // cw 8 and tx 100, x 111 gives 15 / 8 = 1 and x 112 gives 16 / 8 = 2. A pointer outside the
    // text is held to 0 or w.
    auto column = [&](int mx) { return std::clamp((mx + cw / 2 - tx) / cw, 0, w); };
    PS_Keep_Fg keep;
    int c0 = column(M_XPOS), last = c0, lo = c0, hi = c0;
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    while (M_LEFT) {
        PS_Wait(QVE_LEFT_CHANGE | QVE_MOVE, &rec);
        int n = column(M_XPOS);
        if (n == last) continue;
        last = n;
        lo = std::min(n, c0), hi = std::max(n, c0);
        msHdCu();
        draw_range(tx, by, view, w, lo, hi);
        msShCu();
    }
    // A press without movement across a boundary marks nothing and only places the cursor.
    // PS_Edit_View turns view columns into text positions, so it must match the view passed in.
    if (lo != hi) {
        TEXT_MARK.marked = 1;
        TEXT_MARK.first = PS_Edit_View + lo;
        TEXT_MARK.end = PS_Edit_View + hi;
    } else {
        TEXT_MARK.marked = 0;
    }
    return last;
}

// Closes the gap in the published text and fills the end with blanks, so the length never changes.
// With L 10, first 2 and end 5, five characters move from 5 to 2 and positions 7 to 9 become
// blank. Returns the cut's 1-based column in the view, which cut_mark() ignores.
int Cut_Marked_Text(int tx, int by, char* view, int w) {
    int cw = PS_Char_Width, ch = PS_Char_Height;
    int L = PS_Edit_Length;
    // The mark may reach past the text, so both ends are clamped; otherwise the sizes below could
    // turn negative and become huge as size_t.
    int first = std::clamp(TEXT_MARK.first, 0, std::max(L, 0));
    int end = std::clamp(TEXT_MARK.end, first, std::max(L, 0));
    if (PS_Edit_Text && first < L) {
        std::memmove(PS_Edit_Text + first, PS_Edit_Text + end, size_t(L - end));
        std::memset(PS_Edit_Text + L - (end - first), ' ', size_t(end - first));
    }
    PS_Keep_Fg keep;
    pxFgc(unmarked_back());
    pxRect(tx, by - ch + 2, tx + w * cw, by + 4);
    PS_Fg(9);
    pxText(tx, by, view, w);
    TEXT_MARK.marked = 0;
    return first - PS_Edit_View + 1;
}

// ---- the editor ----------------------------------------------------------------------

namespace {

struct Editor {
    int x, y, w, numeric;
    char* caller;
    int caller_len;
    // Holds L editable characters, blank-padded, and a zero. When the caller's text is longer than
    // L, its remainder also lies here, is not edited and goes back unchanged.
    char work[k_work];
    // L is the editable length, v the text position of the first visible column and col the cursor
    // column in the view, so the cursor stands at v + col. s is a scroll request that
    // scroll_pass() carries out, and u is the used length for the scroll marks.
    int L, v = 0, col = 0, s = 0, u = 0, ins;
    bool scroll;
    int cw, ch;
    bool redraw = false;       // the visible text must be drawn again
    bool marked_shown = false; // the visible text is drawn marked: no cursor erase
    int drawn_col = -1;
    int end_key = 0;
    bool ended = false;

    int tx() const { return x + 8; }
    int by() const { return y + ch + 1; }
    int X() const { return x + w * cw + 16; }
    int Y() const { return y + ch + 8; }
    // In insert mode the cursor may stand behind the last column, to work on the character before
    // it; overwriting needs a cell to replace.
    int last_allowed() const { return ins ? w : w - 1; }

    void publish() {
        PS_Edit_Text = work;
        PS_Edit_Length = L;
        PS_Edit_View = v;
    }
    void load() {
        std::memcpy(work, caller, size_t(caller_len));
        if (caller_len < L) std::memset(work + caller_len, ' ', size_t(L - caller_len));
        // Both lengths are at most k_work - 1, so the zero still fits in the array.
        work[std::max(L, caller_len)] = 0;
    }
    void clear_inner() { PS_Box(8, x + 2, y + 2, x + w * cw + 14, y + ch + 6); }
    void draw_view() {
        clear_inner();
        PS_Fg(9);
        pxText(tx(), by(), work + v, w);
    }
    void draw_marked() { draw_range(tx(), by(), work + v, w, 0, w); }
    void erase_cursor(int c) {
        if (c < 0) return;
        int cx = x + 8 + c * cw;
        // Repaints the cell with its character, and the line below covers the pixel column left of
        // it, where the insert bar stands. The right edge is limited because in insert mode c can
        // be w, a cell beyond the text.
        PS_Box(8, cx, y + 2, std::min(cx + cw - 1, x + w * cw + 14), y + ch + 5);
        if (c < w) {
            PS_Fg(9);
            pxText(cx, by(), work + v + c, 1);
        }
        PS_Line(8, cx - 1, y + 2, cx - 1, y + ch + 5);
    }
    void draw_cursor() {
        pxFgc(PS_Cursor_Colour());
        int cx = x + 8 + col * cw;
        if (ins)
            pxLine(cx - 1, y + 2, cx - 1, y + ch + 5);
        else
            pxLine(cx, y + ch + 5, cx + cw - 1, y + ch + 5);
        drawn_col = col;
    }
    void drop_mark() {
        if (!TEXT_MARK.marked) return;
        TEXT_MARK.marked = 0;
        redraw = true;
        marked_shown = false;
    }
    // Marks the text's first w characters (Ctrl+A, double click).
    void mark_all() {
        v = 0;
        publish();
        // Only the w visible characters are marked; in a scrolling field the text behind them
        // stays outside the mark.
        TEXT_MARK.marked = 1, TEXT_MARK.first = 0, TEXT_MARK.end = w;
        draw_marked();
        redraw = false;
        marked_shown = true;
        col = std::min(col, last_allowed());
    }
    // Cuts the mark; the cursor goes to its start.
    void cut_mark() {
        int first = std::clamp(TEXT_MARK.first, 0, L);
        // Cut_Marked_Text reads the published globals, so they must be current before the call.
        publish();
        Cut_Marked_Text(tx(), by(), work + v, w);
        // When the cut starts left of the view, one character before it is kept visible: v 10 and
        // first 4 give v 3 and col 1. Column 0 is avoided because scroll_pass() would move the
        // view again.
        if (first < v) v = first > 0 ? first - 1 : 0;
        col = std::min(first - v, last_allowed());
        if (first - v > last_allowed()) s = first - v - last_allowed();
        redraw = true;
        marked_shown = false;
    }
    void delete_at(int c) {
        int p = v + c;
        // Behind the end there is nothing to delete, and the move below would get a negative size.
        if (c >= L - v) return;
        std::memmove(work + p, work + p + 1, size_t(L - 1 - p));
        work[L - 1] = ' ';
        redraw = true;
    }
    void type(int k) {
        if (numeric) {
            if (k == ',')
                k = '.';
            else if (k == '/' || k == '*')
                k = ' ';
        }
        // Typing replaces the mark. The cut also moves v and col, so positions are worked out only
        // afterwards.
        if (TEXT_MARK.marked) cut_mark();
        int put;
        if (!ins) {
            col = std::min(col, w - 1);
            work[v + col] = char(k);
            put = col;
        } else if (PS_Float_Edit_State && work[0] == ' ' && col >= 1) {
            int p = v + col;
            std::memmove(work, work + 1, size_t(p - 1));
            work[p - 1] = char(k);
            put = col - 1;
        } else {
            if (col >= w) return;
            int p = v + col;
            // The tail moves right by one and the character at L - 1 drops out.
            std::memmove(work + p + 1, work + p, size_t(L - 1 - p));
            work[p] = char(k);
            put = col;
        }
        redraw = true;
        // In the last column the cursor stays and the view is asked to move by one instead, which
        // puts the cursor behind the new character if there is room to scroll.
        if (put < w - 1)
            col = put + 1;
        else
            s = 1;
    }
    void paste() {
        int p = v + col;
        if (TEXT_MARK.marked && TEXT_MARK.end > TEXT_MARK.first) {
            // The insert position is taken from the mark itself, since cut_mark() may change v and
            // col.
            p = std::clamp(TEXT_MARK.first, 0, L);
            cut_mark();
        } else {
            drop_mark();
        }
        char buf[400];
        // Limited to the room behind p. The text behind the insert position moves right by n, what
        // passes L is lost, and the cursor stays where it was. Insertion is used in overwrite mode
        // too.
        int n = std::min(QVEGetClipboardText(buf, sizeof buf), L - p);
        if (n <= 0) return;
        std::memmove(work + p + n, work + p, size_t(L - p - n));
        std::memcpy(work + p, buf, size_t(n));
        redraw = true;
    }
    bool copy_mark() {
        // The false result keeps Ctrl+X from cutting when nothing is marked.
        if (!TEXT_MARK.marked || TEXT_MARK.end <= TEXT_MARK.first) return false;
        int first = std::clamp(TEXT_MARK.first, 0, L), end = std::clamp(TEXT_MARK.end, first, L);
        char buf[k_work];
        std::memcpy(buf, work + first, size_t(end - first));
        buf[end - first] = 0;
        QVESetClipboardText(buf);
        return true;
    }
    void end(int key, int confirm) {
        end_key = key;
        EDIT_CONFIRM_COUNT = confirm;
        ended = true;
    }

    // Movement keys change col and, where the cursor would leave the view, leave the rest in s for
    // the next scroll_pass(). Codes without a case are typed if they lie in 32 to 255 and ignored
    // otherwise.
    void key(int k) {
        // These keys drop the mark before they act. Backspace, Ctrl+C, Ctrl+X, Ctrl+V and 339 are
        // absent because they work on the mark.
        static const int drop_first[] = {9,   13,  27,  271, 317, 318, 319,
                                         320, 321, 327, 331, 333, 335, 338};
        for (int d : drop_first)
            if (k == d) drop_mark();
        int la = last_allowed();
        switch (k) {
        case 1:
            mark_all();
            PS_Wait_Left_Up();
            return;
        case 3:
            copy_mark();
            return;
        case 8:
            if (TEXT_MARK.marked)
                cut_mark();
            else if (col > 0)
                delete_at(--col);
            return;
        case 9:
            if (PS_Short_Keys[3]) return end(9, 1);
            {
                // Tab stops lie every 8 columns of the view: col 5 goes to 8. With la 12, col 9
                // aims at 16, so the cursor goes to 12 and the view is asked to move by 4.
                int t = col / 8 * 8 + 8;
                if (t > la)
                    s = t - la, col = la;
                else
                    col = t;
            }
            return;
        case 13:
            return end(13, 1);
        case 22:
            paste();
            return;
        case 24:
            if (copy_mark()) cut_mark();
            return;
        case 27:
        case 318:
            // Reloading the caller's text makes the write-back in run() a change of nothing, so
            // the edit is undone.
            load();
            return end(k, 0);
        case 271: {
            int t = col / 8 * 8;
            // On a stop, go to the one before: col 8 goes to 0. While scrolled, column 1 counts as
            // the left edge, so it too steps back by 8, by way of the view.
            if (t == col || (v > 0 && col == 1)) t -= 8;
            if (t < 0)
                col = 0, s = t;
            else
                col = t;
            // A Tab code waiting right behind this key is discarded, or it would move the cursor
            // forward again.
            if (hitkey() == 9) getkey();
            return;
        }
        case 317:
        case 328:
        case 336:
            return end(k, 0);
        case 319:
        case 321:
            std::memset(work, ' ', size_t(L));
            s = -v, col = 0, u = 0;
            redraw = true;
            return;
        case 320:
            if (v + col < L) std::memset(work + v + col, ' ', size_t(L - v - col));
            redraw = true;
            return;
        case 327:
            s = -v, col = 0;
            return;
        case 331:
            if (col > 0)
                --col;
            else
                s = -1;
            return;
        case 333:
            if (col < la)
                ++col;
            else
                s = 1;
            return;
        case 335: {
            int target = Used_Text_Length(work, L);
            // With la 20, v 0 and target 30 this gives s 10 and col 20, which is position 30 after
            // the scroll. The view stops at L - w, so s may be carried out only in part.
            if (target - v > la) {
                s = target - v - la, col = la;
            } else if (target < v) {
                // The target lies left of the view: it comes to stand on the
                // first column the cursor may take while scrolled.
                int nv = target > 0 ? target - 1 : 0;
                s = nv - v, col = target - nv;
            } else {
                col = target - v;
            }
            return;
        }
        case 338:
            ins = !ins;
            // Column w exists only in insert mode.
            if (!ins && col >= w) col = w - 1;
            return;
        case 339:
            if (TEXT_MARK.marked)
                cut_mark();
            else
                delete_at(col);
            return;
        default:
            if (k >= 32 && k <= 255) type(k);
            return;
        }
    }

    // A left click: true when it ends the edit.
    void click() {
        Reset_Screen_Care_Intervall();
        if (DOUBLE_CLICK) {
            mark_all();
            PS_Wait_Left_Up();
            return;
        }
        if (TEXT_MARK.marked) {
            TEXT_MARK.marked = 0;
            marked_shown = false;
            draw_view();
        }
        if (M_XPOS > x && M_XPOS < X() && M_YPOS > y && M_YPOS < Y()) {
            draw_view();
            // draw_view() has just painted over the cursor, so there is no old one to erase.
            drawn_col = -1;
            publish();
            col = Drag_Mark_Text(tx(), by(), work + v, w);
            if (!ins && col >= w) col = w - 1;
            marked_shown = TEXT_MARK.marked != 0;
            return;
        }
        // A press elsewhere ends the edit and is the user's next click: it
        // stays for the caller (a button under it takes it), not swallowed.
        end(13, 0);
        PS_Edit_Ended_By_Press = 1;
        UnGet_Mouse_Event();
    }

    // Applies the pending request and keeps v between 0 and L - w. While scrolled the cursor does
    // not rest in column 0, so a character to its left stays visible and within reach of
    // Backspace.
    void scroll_pass() {
        if (!scroll) return;
        int old = v;
        // The cursor keeps its text position: v 5 and col 0 become v 4 and col 1, both position 5.
        if (s == 0 && v > 0 && col == 0) {
            --v;
            col = 1;
        } else if (s < 0) {
            v = std::max(0, v + s);
        } else if (s > 0 && v + w < L) {
            v = std::min(v + s, L - w);
        }
        if (v != old) {
            if (col == 0 && v > 0) col = 1;
            redraw = true;
            marked_shown = false;
        }
        s = 0;
    }

    // Each outer pass brings the screen up to date, then the inner loop waits until a key, click
    // or calculator message has been handled. Plain mouse movement stays in the inner loop and
    // redraws nothing here.
    void run() {
        PS_Keep_Fg keep;
        msHdCu();
        Pop_RFont(0);
        draw_view();
        if (scroll) {
            u = Used_Text_Length(work, L);
            if (u > w) Draw_Scroll_Marks(x, y, X(), Y(), 2);
        }
        QVE_MESSAGE rec;
        InitQVEMessage(&rec);
        rec.timeout = 100;
        unsigned mask = QVE_KEY | QVE_LEFT_DOWN | QVE_RIGHT_DOWN | QVE_MOVE;
        // The timeout lets the wait return without any input, so that the calculator inquiry below
        // is still made regularly.
        if (PS_Calculator_Link) mask |= QVE_TIMEOUT;
        EDIT_CONFIRM_COUNT = 0;
        PS_Edit_Ended_By_Press = 0;
        TEXT_MARK.marked = 0;
        while (!ended) {
            if (PS_Float_Edit_State && !PS_Calculator_Link && PS_Calculator_Activate)
                PS_Calculator_Link = PS_Calculator_Activate();
            // Order matters: scrolling settles v, publish() passes it on, the text is drawn or the
            // old cursor erased, and only then is the new cursor drawn on top.
            scroll_pass();
            publish();
            if (redraw) {
                draw_view();
                redraw = false;
            } else if (!marked_shown && drawn_col >= 0) {
                erase_cursor(drawn_col);
            }
            draw_cursor();
            if (scroll) {
                u = Used_Text_Length(work, L);
                if (v > 0) Draw_Scroll_Marks(x, y, X(), Y(), 1);
                if (v + w < u)
                    Draw_Scroll_Marks(x, y, X(), Y(), 2);
                else
                    PS_Box(8, x + w * cw + 9, y + 2, x + w * cw + 14, y + ch + 5);
            } else if (PS_Mark_Next) {
                draw_marked();
                TEXT_MARK.marked = 1, TEXT_MARK.first = 0, TEXT_MARK.end = w;
                marked_shown = true;
                PS_Mark_Next = 0;
            }
            pxFlsh();
            for (;;) {
                PS_Wait(mask, &rec);
                Track_Mouse_Over();
                if (hitkey() >= 0) {
                    int k = getkey();
                    Reset_Screen_Care_Intervall();
                    key(k);
                    break;
                }
                if (PS_Float_Edit_State) {
                    if (M_LEFT) {
                        click();
                        break;
                    }
                    if (M_RIGHT) {
                        end(13, 0);
                        break;
                    }
                } else {
                    if (M_RIGHT) {
                        Reset_Screen_Care_Intervall();
                        // Reset before the menu so that an earlier choice is not typed again when
                        // the user picks nothing.
                        SPECIAL_CHARACTER_CHOICE = -1;
                        Menue_Manager(&TEXT_FIELD_MENUE);
                        QVE_MESSAGE up;
                        InitQVEMessage(&up);
                        // Without this wait a button still held down would open the menu again on
                        // the next round.
                        if (M_RIGHT) PS_Wait(QVE_RIGHT_UP, &up);
                        Pop_RFont(0); // the sheet may have left another font
                        Push_RFont();
                        int chosen = SPECIAL_CHARACTER_CHOICE;
                        SPECIAL_CHARACTER_CHOICE = -1;
                        if (chosen >= 0) {
                            redraw = true;
                            // The chosen character takes the same path as a typed one, so it
                            // replaces a mark and obeys the insert mode.
                            key(chosen);
                            break;
                        }
                        continue;
                    }
                    if (M_LEFT) {
                        click();
                        break;
                    }
                }
                if (PS_Calculator_Link && PS_Calculator_Inquire) {
                    PS_Calculator_Message = PS_Calculator_Inquire();
                    if (PS_Calculator_Message == 1 || PS_Calculator_Message == 2) {
                        end(13, 0);
                        break;
                    }
                }
            }
        }
        // Back to the start of the text, one character at a time.
        while (scroll && v > 0) {
            --v;
            draw_view();
            pxFlsh();
        }
        v = 0;
        draw_view();
        if (scroll) {
            u = std::min(Used_Text_Length(work, L), L);
            if (w < u) Draw_Scroll_Marks(x, y, X(), Y(), 2);
        }
        // The mode carries over to the next field, which reads it in Edit_Text_Field.
        PS_Insert_Mode = ins;
        LAST_SHEET_EDIT_KEY = end_key;
        // No zero is written, so the caller's own terminator stays. A caller text "AB" edited to
        // "ABCD" in a wider field comes back as "AB"; callers pad their text to the length they
        // want to receive.
        std::memcpy(caller, work, size_t(caller_len));
        TEXT_MARK.marked = 0;
        // The working copy is a local of Edit_Text_Field and is gone after the return.
        PS_Edit_Text = nullptr;
        Push_RFont();
        msShCu();
    }
};

} // namespace

// Sets up the editor and runs it to its end. With a null text or a width of zero or less it
// returns at once and leaves the result globals as they were.
void Edit_Text_Field(int x, int y, char* text, int w, int numeric) {
    if (!text || w <= 0) return;
    Editor e;
    Editor* ed = &e;
    ed->x = x, ed->y = y, ed->numeric = numeric;
    ed->w = std::min(w, k_work - 1);
    ed->caller = text;
    ed->caller_len = int(strnlen(text, k_work - 1));
    // PS_Text_Scroll_Mode is the text length wanted: 80 with w 20 gives an 80-character text that
    // scrolls, while 0 gives L equal to w and a fixed field.
    ed->L = std::min(std::max(ed->w, PS_Text_Scroll_Mode), k_work - 1);
    ed->scroll = ed->L > ed->w;
    ed->cw = PS_Char_Width > 0 ? PS_Char_Width : 1;
    ed->ch = PS_Char_Height;
    ed->ins = PS_Insert_Mode;
    ed->load();
    int cells = (M_XPOS - (x + 8)) / ed->cw;
    // The cursor starts in the cell under the pointer, or at the nearer end of the field if the
    // pointer is outside. With x 100, cw 8 and the pointer at 130, 22 / 8 gives column 2.
    ed->col = std::clamp(M_XPOS >= x + 8 ? cells : 0, 0, ed->w - 1);
    ed->run();
}

int Short_Edit_Text(int x, int y, char* text, int w, int numeric) {
    PS_Mark_Next = 1;
    Edit_Text_Field(x, y, text, w, numeric);
    // Cleared after the edit so that the scroll length applies to this one field only.
    PS_Text_Scroll_Mode = 0;
    return EDIT_CONFIRM_COUNT;
}

int Quick_Mark_Next_WinTextBuffer() {
    PS_Mark_Next = 1;
    return 0;
}
