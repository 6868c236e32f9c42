// The search bar: an edit list for the search term beside two search
// buttons, three font-size buttons and the dialog's cancel, help and OK
// buttons; the search through a shown table and the not-found message.
#include "kvlsearch.h"

#include "kvltext.h"
#include "treeview.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 495, kHeight = 35, kMembers = 20;
// The bar's own eight buttons take button_base + 0 to + 7 and the edit list the numbers from + 8.
// With a base of 1 the bar answers for 1 to 8 and the edit list's text for 9. Adding, looking up
// and updating all rely on this split.
constexpr int kEditListSlot = 8;

// A 1-bit picture drawn as text: '#' set, anything else clear.
struct ART_PICTURE {
    unsigned char bits[20 * 4];
    RASTER_PICTURE picture;
    // picture points into this object's own bits, so a copy would still point at the original's;
    // the functions below hand out references for that reason. The leftmost pixel is the highest
    // bit: x = 9 sets 0x80 >> 1 = 0x40 in byte 1 of its row.
    ART_PICTURE(int w, int h, const char* const* rows) : bits{}, picture{w, h, (w + 7) / 8, bits} {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w && rows[y][x]; ++x)
                if (rows[y][x] == '#') bits[y * picture.bytes_per_row + x / 8] |= 0x80 >> (x % 8);
    }
};

const char* const kDown[20] = {
    "                      ", "                      ", "         ####         ",
    "         ####         ", "         ####         ", "         ####         ",
    "   ################   ", "    ##############    ", "     ############     ",
    "      ##########      ", "       ########       ", "        ######        ",
    "   #    ####    #     ", "   ##    ##    ##     ", "    ##        ##      ",
    "     ##      ##       ", "      ##    ##        ", "       ##  ##         ",
    "        ####          ", "         ##           ",
};
const char* const kSmall[15] = {
    "                               ", "                               ",
    "                               ", "                               ",
    "                               ", "                               ",
    "                               ", "        #   ###   ##           ",
    "       # #  #  # #  #          ", "      #   # ###  #             ",
    "      ##### #  # #             ", "      #   # #  # #  #          ",
    "      #   # ###   ##           ", "                               ",
    "                               ",
};
const char* const kMedium[15] = {
    "                               ", "                               ",
    "                               ", "                               ",
    "      #    ####    ###         ", "     # #   #   #  #   #        ",
    "    #   #  #   #  #            ", "    #   #  ####   #            ",
    "    #####  #   #  #            ", "    #   #  #   #  #            ",
    "    #   #  #   #  #   #        ", "    #   #  ####    ###         ",
    "                               ", "                               ",
    "                               ",
};
const char* const kLarge[15] = {
    "                               ", "    ##     #####     ####      ",
    "   ####    ##  ##   ##  ##     ", "  ##  ##   ##  ##  ##          ",
    "  ##  ##   ##  ##  ##          ", " ##    ##  #####   ##          ",
    " ##    ##  ##  ##  ##          ", " ########  ##  ##  ##          ",
    " ##    ##  ##  ##  ##          ", " ##    ##  ##  ##  ##          ",
    " ##    ##  ##  ##   ##  ##     ", " ##    ##  #####     ####      ",
    "                               ", "                               ",
    "                               ",
};

// The upward arrows are the downward ones upside down.
const char* const* up_rows() {
    static const char* rows[20];
    for (int i = 0; i < 20; ++i) rows[i] = kDown[19 - i];
    return rows;
}

// Built on the first call and kept until the program ends, so the address of its picture stays
// valid for the button it is passed to.
ART_PICTURE& down_picture() {
    static ART_PICTURE p(22, 20, kDown);
    return p;
}
ART_PICTURE& up_picture() {
    static ART_PICTURE p(22, 20, up_rows());
    return p;
}
ART_PICTURE& size_picture(int k) {
    static ART_PICTURE small(31, 15, kSmall), medium(31, 15, kMedium), large(31, 15, kLarge);
    return k == 0 ? small : k == 1 ? medium : large;
}

// Bits of state: 0x1 from newSearchButtons on, 0x2 while the bar is shown, 0x8000 when the edit
// list was made by the bar itself. Both tests accept null, so the public functions need no check
// of their own.
bool valid(const SEARCH_BUTTONS* b) { return b && (b->state & 1); }
bool shown(const SEARCH_BUTTONS* b) { return valid(b) && (b->state & 2); }

// Both search buttons follow the history: 1 with at least one entry, -1 while it is empty. Members
// 3 and 4 must already be in the sheet, so activateSearchButtons calls this only after adding
// them.
void set_search_activity(SEARCH_BUTTONS* b) {
    const int activity = b->edit_list && b->edit_list->entries > 0 ? 1 : -1;
    Change_Activity_PS(b->member[3], activity);
    Change_Activity_PS(b->member[4], activity);
}

} // namespace

// A list passed in stays the caller's, and length and count are then ignored. With null a list is
// made here, and bit 0x8000 tells deleteSearchButtons to free it. If that list cannot be made, the
// new bar is released again and null returned.
SEARCH_BUTTONS* newSearchButtons(EDIT_LIST* list, int length, int count) {
    auto* b = static_cast<SEARCH_BUTTONS*>(std::calloc(1, sizeof(SEARCH_BUTTONS)));
    if (!b) return nullptr;
    int state = 1;
    if (!list) {
        list = newEditList(length, count);
        if (!list) {
            std::free(b);
            return nullptr;
        }
        state |= 0x8000;
    }
    b->edit_list = list;
    b->font_size = 2;
    // getSearchButtonsButton refuses negative numbers but accepts 0, so slots left at calloc's 0
    // could match a member; -1 cannot.
    std::fill(std::begin(b->member), std::end(b->member), -1);
    b->state = state;
    return b;
}

int getSearchButtonsInfo(SEARCH_BUTTONS* b, const SEARCH_BUTTONS_AREA* area,
                         SEARCH_BUTTONS_INFO* info) {
    if (!valid(b) || !area || !info) return 0;
    *info = {kWidth, kHeight, kMembers};
    return 1;
}

int activateSearchButtons(SEARCH_BUTTONS* b, const SEARCH_BUTTONS_AREA* area) {
    if (!valid(b) || (b->state & 2) || !area) return 0;
    const int x = area->x, y = area->y, base = area->button_base;
    // A set option bit makes its button inactive, and a missing help key forces the help bit.
    // Options of 0x24 without a key become 0x26: help, OK and the large font button all get
    // activity 0.
    b->options = area->options | (area->help_key ? 0 : 0x2);
    b->x = x;
    b->y = y;
    b->help_key = area->help_key;
    b->base_given = base;
    b->button_base = base;
    const int o = b->options;
    auto act = [&](int bit) { return (o & bit) ? 0 : 1; };

    Draw_Funny_Line_to_PS(1, x + 406, y, x + 406, y + 36);
    Draw_Funny_Line_to_PS(1, x + 287, y, x + 287, y + 36);
    Draw_Funny_Text_to_PS(x + 10, y + 14, "suche", 0, 2);
    Draw_Funny_Text_to_PS(x + 14, y + 25, "nach", 0, 2);
    Draw_Funny_Text_to_PS(x + 308, y + 12, "SCHRIFTGR\231SSE", 2, 2);

    b->member[0] = Add_Single_Button_to_PS(x + 417, y + 6, act(0x1), base + 0, nullptr,
                                           &SYMBOLIC_BREAK_RASTER);
    b->member[1] = Add_Help_to_PS(x + 446, y + 6, act(0x2), base + 1, nullptr, b->help_key);
    b->member[2] =
        Add_Single_Button_to_PS(x + 475, y + 6, act(0x4), base + 2, nullptr, &SYMBOLIC_OK_RASTER);
    b->member[3] = Add_Single_Button_to_PS(x + 226, y + 6, 1, base + 3, nullptr,
                                           &down_picture().picture);
    b->member[4] =
        Add_Single_Button_to_PS(x + 254, y + 6, 1, base + 4, nullptr, &up_picture().picture);
    static const int kSizeX[3] = {295, 331, 367};
    static const int kSizeBit[3] = {0x8, 0x10, 0x20};
    for (int k = 0; k < 3; ++k)
        b->member[5 + k] = Add_Alternativ_Button_to_PS(x + kSizeX[k], y + 15, act(kSizeBit[k]),
                                                       base + 5 + k, base + 5, k + 1, nullptr,
                                                       &size_picture(k).picture, &b->font_size);
    for (int k = 3; k < 8; ++k) Reset_Button_Frame(b->member[k]);
    EDIT_LIST_AREA ea = {0, x + 57, y + 7, base + kEditListSlot};
    activateEditList(b->edit_list, &ea);
    b->state |= 2;
    set_search_activity(b);
    return 1;
}

// The member numbers stay in the structure, but with bit 0x2 cleared they are no longer looked up.
// The same bit lets activateSearchButtons run again.
int deactivateSearchButtons(SEARCH_BUTTONS* b) {
    if (!shown(b)) return 0;
    deactivateEditList(b->edit_list);
    b->button_base = 0;
    b->state &= ~2;
    return 1;
}

// The edit list has to leave the sheet before it is freed, hence the deactivation first; for a bar
// that is not shown that call just returns 0. A list supplied by the caller survives the bar.
int deleteSearchButtons(SEARCH_BUTTONS* b) {
    if (!valid(b)) return 0;
    deactivateSearchButtons(b);
    if (b->state & 0x8000) deleteEditList(b->edit_list);
    std::free(b);
    return 1;
}

int getSearchButtonsButton(SEARCH_BUTTONS* b, int member) {
    if (!shown(b) || member < 0) return -1;
    for (int k = 0; k < 8; ++k)
        if (b->member[k] == member) return b->button_base + k;
    return getEditListButton(b->edit_list, member);
}

int updateSearchButtons(SEARCH_BUTTONS* b, int x, int y, int button) {
    if (!shown(b)) return 0;
    // The bar's own buttons change nothing here and still return 1, so the caller has to act on
    // them. With a base of 1, buttons 1 to 8 end here and 9 is the first to reach the edit list.
    if (button < b->button_base + kEditListSlot) return 1;
    updateEditList(b->edit_list, x, y, button);
    // The text is read only after updateEditList, which can have put another one in the line. This
    // may add the first history entry, so the search buttons are set afterwards.
    addEditListString(b->edit_list, getEditListString(b->edit_list));
    set_search_activity(b);
    return 1;
}

int clearSearchButtonsEditList(SEARCH_BUTTONS* b) {
    return valid(b) && clearEditList(b->edit_list) ? 1 : 0;
}
int addSearchButtonsString(SEARCH_BUTTONS* b, const char* text) {
    return valid(b) && addEditListString(b->edit_list, text) ? 1 : 0;
}
int removeSearchButtonsString(SEARCH_BUTTONS* b, int n) {
    return valid(b) && removeEditListString(b->edit_list, n) ? 1 : 0;
}
const char* getSearchButtonsString(SEARCH_BUTTONS* b) {
    return valid(b) ? getEditListString(b->edit_list) : "";
}
int setSearchButtonsString(SEARCH_BUTTONS* b, const char* text) {
    return valid(b) && setEditListString(b->edit_list, text) ? 1 : 0;
}

int getSearchButtonsFont(SEARCH_BUTTONS* b) { return valid(b) ? b->font_size : 0; }

int setSearchButtonsFont(SEARCH_BUTTONS* b, int size) {
    if (!valid(b) || size < 1 || size > 3) return 0;
    b->font_size = size;
    return 1;
}

// Here button is the number within the bar, 0 to 7, without the base; a number out of range goes
// to the cancel button. kOffset repeats the x offsets of activateSearchButtons and must change
// together with them: button 4 puts the mouse at x + 254 + 6.
int setSearchButtonsMouse(SEARCH_BUTTONS* b, int button) {
    if (!shown(b)) return 0;
    static const int kOffset[8] = {417, 446, 475, 226, 254, 295, 331, 367};
    const int offset = button >= 1 && button <= 7 ? kOffset[button] : kOffset[0];
    msStCu(b->x + offset + 6, b->y + 17);
    return 1;
}

void SearchButtonsNotFoundLines(SEARCH_BUTTONS* b, char lines[3][40]) {
    const char* term = b && b->edit_list ? getEditListString(b->edit_list) : "";
    std::snprintf(lines[0], 40, "Suchbegriff");
    // Thirty characters, two quotes and the final zero make 33 bytes, so the closing quote always
    // fits into the 40. Without a bar the quotes stay empty.
    std::snprintf(lines[1], 40, "\"%.30s\"", term);
    std::snprintf(lines[2], 40, "nicht gefunden.");
}

int SearchButtonsNotFoundMessage(SEARCH_BUTTONS* b) {
    char lines[3][40];
    SearchButtonsNotFoundLines(b, lines);
    Init_Message();
    for (auto& line : lines) Fill_Message(line);
    Draw_Message();
    return 1;
}

// ---- the search through a table -------------------------------------------

namespace {

// Letters of ASCII only are folded, as the compare of the strings does.
// Written without a branch, so that the compiler folds many bytes at once.
void fold(char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The difference is taken modulo 256, so one compare checks both ends of the range: 'Q'
        // gives 16 and becomes 'q', while '@' gives 255 and 'a' gives 32, and both stay as they
        // are.
        text[i] = char(c + (static_cast<unsigned char>(c - 'A') < 26 ? 'a' - 'A' : 0));
    }
}

// The first match in text at or after `from` and at most at `last`, or -1.
int find_forward(const char* text, int from, int last, const std::string& term) {
    // Must come before the subtraction below, whose negative result would turn into a huge size_t.
    // The span searched ends with the last byte of a match starting at `last`: from 2, last 7 and
    // a term of 3 give 8 bytes, 2 to 9.
    if (from > last) return -1;
    const size_t L = term.size();
    const void* hit = memmem(text + from, size_t(last - from) + L, term.data(), L);
    return hit ? int(static_cast<const char*>(hit) - text) : -1;
}

// The last match in text at or before `from`, or -1.
int find_backward(const char* text, int from, const std::string& term) {
    const size_t L = term.size();
    // The caller keeps `from` at or below the text's length less L, so memcmp stays inside the
    // text, and the term must not be empty. Testing the first character spares most of the calls.
    for (int p = from; p >= 0; --p)
        if (text[p] == term[0] && std::memcmp(text + p, term.data(), L) == 0) return p;
    return -1;
}

} // namespace

// Looks for the next match after the selection, or before it with SEARCH_UPWARDS, then scrolls to
// it and selects it. Each return of 0 comes before the scrolling, so a failed search leaves window
// and selection as they were.
int selectKVLTableString(EDIT_LIST* list, KVL_TABLE* t, int flags) {
    if (!list || !t || !(t->state & 2) || !(t->state & 1)) return 0;
    std::string term = getEditListString(list);
    const int L = int(term.size());
    if (L < 1) return 0;
    const int R = t->rows, w = t->width;
    if (R < 1) return 0;
    const bool up = flags & SEARCH_UPWARDS, stop = flags & SEARCH_NO_WRAP,
               exact = flags & SEARCH_EXACT_CASE;
    const KVL_TABLE_WINDOW& win = t->win;
    if (!exact) fold(term.data(), term.size());

    int row, index; // 1-based row, 0-based character
    if (win.options & KVL_TABLE_SELECTION_SHOWN) {
        const int S = win.selection.row, F = win.selection.first;
        if (!up) {
            if (F < w) {
                row = S;
                // F counts from 1, so taken as a 0-based index it is already the character after
                // the selection's first one. Matches may therefore overlap: with 1-2 of "aaa"
                // selected, "aa" is next found at 2-3. Upwards, F - 2 is the character before the
                // first one.
                index = F;
            } else {
                row = S + 1;
                index = 0;
                if (row > R) {
                    if (stop) return 0;
                    row = 1;
                }
            }
        } else {
            if (F > 1) {
                row = S;
                index = F - 2;
            } else {
                row = S - 1;
                index = w - 1;
                if (row < 1) {
                    if (stop) return 0;
                    row = R;
                }
            }
        }
    } else {
        row = std::clamp(int(win.top_drawn), 1, R);
        // Without a selection the search starts at the leftmost character on view, which lies in
        // the fixed part unless the options leave that part out.
        int column = win.column_drawn ? win.column_drawn : t->scroll_first;
        if (!(win.options & KVL_TABLE_NO_FIXED_PART)) column = std::min(column, int(t->fixed_first));
        index = column - 1;
    }

    // Each row is copied without its escapes (and folded) once, whatever
    // the number of positions tried in it.
    char text[300];
    // One pass more than there are rows: the starting row comes first from index on and last as a
    // whole. In "abab", "xxxx", "yyyy" with 3-4 of row 1 selected, "ab" downwards fails in rows 1,
    // 2 and 3, and the fourth pass finds 1-2 of row 1.
    for (int scanned = 0; scanned <= R; ++scanned) {
        Remove_KVL_Escapes(t->row[row - 1], text, sizeof text);
        const int length = std::min(int(std::strlen(text)), w);
        if (!exact) fold(text, size_t(length));
        // The last index at which the term can start. It is negative when the term is longer than
        // the row, which is then passed over.
        const int n = length - L;
        int found = -1;
        if (n >= 0) found = up ? find_backward(text, std::min(index, n), term)
                               : find_forward(text, std::max(index, 0), n, term);
        if (found >= 0) {
            const int f = found + 1;
            int top = win.top_drawn;
            if (!(top <= row && row < top + win.visible_rows)) top = row;
            int column = win.column_drawn ? win.column_drawn : t->scroll_first;
            // A match in the scrolled part is brought into view: from the
            // left when it starts left of the window, from the right when
            // it ends behind the last visible character.
            if (t->scroll_first < f + L && f <= t->scroll_last) {
                // With column 1 and 20 visible characters, a match at 30-35 ends behind character
                // 20, so the column becomes 30 + 6 - 20 = 16 and the window shows 16 to 35. For a
                // term wider than the window std::min picks f, so its beginning is what shows.
                const int last_visible = column + win.visible_chars - 1;
                if (f < column) column = f;
                else if (f + L - 1 > last_visible) column = std::min(f, f + L - win.visible_chars);
            }
            scrollKVLTable(t, win.dx, win.dy, column, top);
            KVL_SELECTION s = {row, f, found + L};
            setKVLTableSelection(t, &s);
            return 1;
        }
        if (!up) {
            index = 0;
            if (++row > R) {
                if (stop) return 0;
                row = 1;
            }
        } else {
            index = w - 1;
            if (--row < 1) {
                if (stop) return 0;
                row = R;
            }
        }
    }
    return 0;
}

// ---- the search through a tree view -------------------------------------------

namespace {

struct LABEL_TERM {
    std::string term; // folded unless the case counts
    bool exact;
};

// Whether the label, without its escapes, holds the term.
bool label_holds(const TREEVIEW_ITEM* item, const LABEL_TERM& t) {
    if (!item || !item->text) return false;
    char text[300];
    Remove_KVL_Escapes(item->text, text, sizeof text);
    const size_t n = std::strlen(text);
    if (!t.exact) fold(text, n);
    // Compares bytes, so the term must have been folded by the caller in the same way as the label
    // is here.
    return memmem(text, n, t.term.data(), t.term.size()) != nullptr;
}

int shown_unhidden_holds(TREEVIEW_ELEMENT* e, void* data) {
    return !(e->item->flags & TV_HIDDEN) && label_holds(e->item, *static_cast<LABEL_TERM*>(data));
}

} // namespace

// With TVA_WHOLE_TREE the tree's own search walks the elements and calls shown_unhidden_holds for
// them; otherwise the lines of v->table are tried in a circle. Hidden items never match in either
// case.
int selectTreeViewString(EDIT_LIST* list, TREEVIEW* v, int flags) {
    if (!list || !v || (v->state & 3) != 3 || !v->root) return 0;
    LABEL_TERM t{getEditListString(list), bool(flags & SEARCH_EXACT_CASE)};
    if (t.term.empty()) return 0;
    if (!t.exact) fold(t.term.data(), t.term.size());
    const bool up = flags & SEARCH_UPWARDS;

    if (v->area.flags & TVA_WHOLE_TREE) {
        // Without a selection the search starts at the root.
        TREEVIEW_ELEMENT* start = v->selected_item ? v->selected_element : nullptr;
        TREEVIEW_ELEMENT* hit = up ? searchBackTreeViewElement(v, start, shown_unhidden_holds, &t)
                                   : searchTreeViewElement(v, start, shown_unhidden_holds, &t);
        return hit && showTreeViewElement(v, hit, 1) ? 1 : 0;
    }

    const int n = v->visible_count;
    if (n < 1 || !v->table) return 0;
    const int selected = v->selected_position; // 1-based, 0 none
    int line; // 0-based
    if (selected < 1 || selected > n) line = std::clamp(v->geo.first_line - 1, 0, n - 1);
    else if (!up) line = selected % n;
    else line = (selected - 2 + n) % n;
    // Starting beside the selection, the n-th try is the selected line itself, so a lone match is
    // found again.
    for (int tried = 0; tried <= n; ++tried) {
        TREEVIEW_ELEMENT* e = v->table[line];
        if (e && !(e->item->flags & TV_HIDDEN) && label_holds(e->item, t)) {
            const int m = line + 1;
            const TREEVIEW_GEOMETRY& g = v->geo;
            // A line already in the window is selected without scrolling; any other becomes the
            // first line.
            if (m < g.first_line || m > g.first_line + g.lines_fit - 1)
                scrollTreeView(v, 0, 0, g.first_column, m);
            TREEVIEW_SELECTION s = {e->item, e, m};
            setTreeViewSelection(v, &s);
            return 1;
        }
        line = up ? (line - 1 + n) % n : (line + 1) % n;
    }
    return 0;
}
