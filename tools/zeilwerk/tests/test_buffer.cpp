// The editor's buffer driven by key codes: each row gives text, cursor,
// mode, line block and selection, a key sequence, and what must come out.
#include "buffer.h"

#include "plat/text.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Key codes as Handle_Editor_Key takes them. Typed characters share the same int list, so a row
// can mix 'x' with F9; the special keys start above 255 and cannot collide with a one-byte
// character. They are 256 plus the PC keyboard's extended scan code: F1 has scan code 59, giving
// 315. A new key must follow the same sum.
enum Key {
    CTRL_C = 3, BS = 8, TAB = 9, RET = 13, CTRL_V = 22, CTRL_X = 24, SHIFT_TAB = 271,
    ALT_U = 278, ALT_S = 287, ALT_D = 288, ALT_J = 292, ALT_L = 294, ALT_Z = 300, ALT_M = 306,
    F1 = 315, F5 = 319, F6 = 320, F7 = 321, F8 = 322, F9 = 323, F10 = 324,
    HOME = 327, UP = 328, PGUP = 329, LEFT = 331, RIGHT = 333, END = 335, DOWN = 336,
    PGDN = 337, INS = 338, DEL = 339, CTRL_END = 373, CTRL_HOME = 375,
};

// Stands in for the screen: it stores what the editor reports and plays back prepared input, so
// the buffer runs without a window. Messages and status texts are overwritten by the next call, so
// a test sees the last one, and an empty value means none with any content arrived.
struct Recorder : EDITOR_HOOKS {
    std::vector<std::string> message;
    std::string status;
    std::string clipboard;
    EDIT_SEARCH next_search{"", "", SEARCH_ONLY, 0};
    // While this is false the search dialog behaves as if it had been cancelled, which is the
    // state in the key table's tests.
    bool give_search = false;
    // Replies for Ask_Replace, taken from the front, one per question.
    std::deque<int> answers;
    // Counts the questions, including those that found no prepared reply.
    int asked = 0;

    void Message(const std::vector<std::string>& lines) override { message = lines; }
    void Status(const std::string& text) override { status = text; }
    std::string Get_Clipboard() override { return clipboard; }
    void Set_Clipboard(const std::string& text) override { clipboard = text; }
    // On a cancel the caller's search stays untouched; otherwise it is overwritten as a whole,
    // with texts, mode and case flag.
    bool Search_Dialog(EDITOR&, EDIT_SEARCH& s) override {
        if (!give_search) return false;
        s = next_search;
        return true;
    }
    int Ask_Replace(EDITOR&) override {
        ++asked;
        // An exhausted queue answers with cancel, so a row with too few answers ends its replace
        // run instead of reading from an empty deque. The surplus question still shows in the
        // asked count.
        if (answers.empty()) return REPLACE_CANCEL;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

// n must not be negative: the cast would turn it into a huge size and the string constructor would
// throw.
std::string rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }
// Column i holds the digit i % 10, so a shifted or lost character shows up in the comparison,
// which a line of equal letters would hide. For example digits(12) is "012345678901".
std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

// One test case, filled by position in the table: the member order is the column order there, so a
// member inserted in the middle shifts the values of every row. Members at the end with defaults
// may be left out, and those defaults are mostly expectations too, not gaps.
struct Row {
    const char* name;
    std::vector<std::string> text;
    int line, column;
    int insert = 1, windows = 1;
    // An anchor with block_end -1 is a block of which just the first mark has been set; both at -1
    // mean no block.
    int anchor = -1, block_end = -1;   // line indices of the block
    // Either empty or exactly four values, as apply reads the indices 0 to 3. The end column is
    // exclusive: {0, 1, 0, 3} on "abcd" covers "bc".
    std::vector<int> sel{};            // start line, column, end line, column
    std::string clipboard_in{};
    std::vector<int> keys{};
    // Out.
    std::vector<std::string> out;
    int out_line, out_column;
    // Checked in every row: the default -1 demands that no block mark is left, it does not skip
    // the check.
    int out_anchor = -1, out_end = -1;
    // In ascending order; the empty default demands that no line is marked.
    std::vector<int> out_marked{};     // indices of marked lines
    std::vector<int> out_sel{};
    // Empty demands that no refusal was shown.
    std::string message{};             // first line of the refusal
    std::string clipboard_out{"-"};    // "-": not checked
    // 0 demands that the keys left the text unmodified, which the refused operations use.
    int modified = -1;                 // -1: not checked
};

// Brings the editor into the row's starting state. The text comes first because cursor, block and
// selection refer to its lines, and the window size comes before the cursor because placing the
// cursor also scrolls the view.
void apply(EDITOR& ed, Recorder& rec, const Row& r) {
    Set_Editor_Text(ed, r.text);
    // The editor holds a plain pointer, so the recorder has to stay alive as long as keys are
    // handled.
    ed.hooks = &rec;
    ed.rows = 10;
    ed.columns = 80;
    ed.insert_mode = r.insert;
    ed.windows_behaviour = r.windows;
    Set_Cursor(ed, r.line, r.column);
    // Sets the block directly instead of through ALT_L, so these rows do not depend on the marking
    // keys. Pointers and the marked flags of the lines are separate state and have to agree.
    if (r.anchor >= 0) {
        ed.anchor = Editor_Line_At(ed, r.anchor);
        ed.block_end = r.block_end >= 0 ? Editor_Line_At(ed, r.block_end) : nullptr;
        // Without an end the anchor line alone is marked: anchor 1 and end -1 give to = 1. An end
        // above the anchor would leave all lines unmarked, so rows give the block from top to
        // bottom.
        const int to = r.block_end >= 0 ? r.block_end : r.anchor;
        for (int i = r.anchor; i <= to; ++i) Editor_Line_At(ed, i)->marked = 1;
    }
    if (!r.sel.empty()) Set_Selection(ed, r.sel[0], r.sel[1], r.sel[2], r.sel[3]);
    rec.clipboard = r.clipboard_in;
}

// Reads the flags from the lines themselves, independent of anchor and block_end, so a test
// notices when flags and pointers drift apart.
std::vector<int> marked_lines(const EDITOR& ed) {
    std::vector<int> out;
    int i = 0;
    for (const EDIT_LINE* l = ed.first; l; l = l->next, ++i)
        if (l->marked) out.push_back(i);
    return out;
}

// Line list consistent in both directions, counts and pointers right.
void check_structure(EDITOR& ed) {
    // A failing ASSERT leaves just this function; the calling test goes on with its own
    // comparisons.
    int n = 0;
    const EDIT_LINE* prev = nullptr;
    // prev trails one line behind l, so the step must copy l before advancing it. After the loop
    // prev is the final line, or null for an empty list.
    for (const EDIT_LINE* l = ed.first; l; prev = l, l = l->next, ++n) {
        ASSERT_EQ(l->previous, prev);
        ASSERT_GE(l->length, 0);
        // The limit is inclusive: a line of exactly EDIT_LINE_MAX characters is valid.
        ASSERT_LE(l->length, EDIT_LINE_MAX);
    }
    ASSERT_EQ(prev, ed.last);
    ASSERT_EQ(n, ed.line_count);
    // A text keeps at least one line, even if it is empty; removing the only line with F7 leaves
    // {""}.
    ASSERT_GE(n, 1);
    // Cursor and first visible line are each kept twice, as pointer and as index. An operation
    // that inserts or removes lines above them must update both.
    ASSERT_EQ(Editor_Line_Index(ed, ed.cursor_line), ed.cursor_index);
    ASSERT_EQ(Editor_Line_Index(ed, ed.top_line), ed.top_index);
}

// Columns of the table: name, text, cursor line and column, insert mode, Windows behaviour,
// anchor, block end, selection, clipboard, keys; then expected text, cursor line and column, and
// optionally block, marked lines, selection, message, clipboard and modified flag. Lines and
// columns count from 0.
const std::vector<Row>& rows() {
    // Many rows sit at the limit of 256 characters. Joining 200 and 56 fits exactly, while 200 and
    // 200 is refused with a message and no change. Deleting a selection over several lines
    // differs: in sel_multi_join_beyond_256_both_stay the remains of 150 and 190 would make 340,
    // so the selected text goes but the two lines stay separate.
    static const std::vector<Row> table = {
        // Typing.
        {"type_beyond_end_fills_blanks", {"0123456789"}, 0, 100, 1, 1, -1, -1, {}, "", {'x'},
         {"0123456789" + rep(' ', 90) + "x"}, 0, 101},
        {"type_insert_moves_rest", {"abcd"}, 0, 1, 1, 1, -1, -1, {}, "", {'X'}, {"aXbcd"}, 0, 2},
        {"type_overwrite_replaces", {"abcd"}, 0, 1, 0, 1, -1, -1, {}, "", {'X', 'Y'}, {"aXYd"}, 0, 3},
        {"full_line_insert_refused", {digits(256)}, 0, 5, 1, 1, -1, -1, {}, "", {'x'}, {digits(256)}, 0, 5,
         -1, -1, {}, {}, "", "-", 0},
        {"full_line_overwrite_replaces", {digits(256)}, 0, 5, 0, 1, -1, -1, {}, "", {'x'},
         {digits(5) + "x" + digits(256).substr(6)}, 0, 6},
        {"typing_stops_at_column_256", {digits(255)}, 0, 255, 1, 1, -1, -1, {}, "", {'a', 'b'},
         {digits(255) + "a"}, 0, 256},
        {"typing_replaces_selection", {"hello world"}, 0, 0, 1, 1, -1, -1, {0, 0, 0, 5}, "", {'J'},
         {"J world"}, 0, 1},
        // Backspace and Return.
        {"backspace_col0_first_line_nothing", {"ab", "cd"}, 0, 0, 1, 1, -1, -1, {}, "", {BS}, {"ab", "cd"}, 0, 0,
         -1, -1, {}, {}, "", "-", 0},
        {"backspace_col0_joins", {"ab", "cd"}, 1, 0, 1, 1, -1, -1, {}, "", {BS}, {"abcd"}, 0, 2},
        {"backspace_col0_dos_nothing", {"ab", "cd"}, 1, 0, 1, 0, -1, -1, {}, "", {BS}, {"ab", "cd"}, 1, 0},
        {"backspace_inside", {"abcd"}, 0, 2, 1, 0, -1, -1, {}, "", {BS}, {"acd"}, 0, 1},
        {"backspace_beyond_end_only_moves", {"ab"}, 0, 5, 1, 1, -1, -1, {}, "", {BS}, {"ab"}, 0, 4},
        {"return_splits", {"abcd"}, 0, 2, 1, 1, -1, -1, {}, "", {RET}, {"ab", "cd"}, 1, 0},
        {"return_dos_only_moves", {"abcd", "x"}, 0, 2, 1, 0, -1, -1, {}, "", {RET}, {"abcd", "x"}, 1, 0},
        {"backspace_join_too_long_refused", {rep('a', 200), rep('b', 200)}, 1, 0, 1, 1, -1, -1, {}, "", {BS},
         {rep('a', 200), rep('b', 200)}, 0, 200, -1, -1, {}, {}, "Die Anzahl der Zeichen,", "-", 0},
        // Cursor keys.
        {"tab_to_next_stop", {"x"}, 0, 3, 1, 1, -1, -1, {}, "", {TAB, TAB}, {"x"}, 0, 16},
        {"shift_tab_to_previous_stop", {"x"}, 0, 10, 1, 1, -1, -1, {}, "", {SHIFT_TAB}, {"x"}, 0, 8},
        {"shift_tab_from_stop", {"x"}, 0, 16, 1, 1, -1, -1, {}, "", {SHIFT_TAB, SHIFT_TAB, SHIFT_TAB}, {"x"}, 0, 0},
        {"end_and_home", {"abc"}, 0, 1, 1, 1, -1, -1, {}, "", {END}, {"abc"}, 0, 3},
        {"right_clamped_at_255", {"a"}, 0, 255, 1, 1, -1, -1, {}, "", {RIGHT}, {"a"}, 0, 255},
        {"ctrl_end_keeps_column", {"a", "b", "c"}, 0, 7, 1, 1, -1, -1, {}, "", {CTRL_END}, {"a", "b", "c"}, 2, 7},
        {"page_down_by_rows", std::vector<std::string>(25, "z"), 0, 0, 1, 1, -1, -1, {}, "", {PGDN, PGDN, PGDN},
         std::vector<std::string>(25, "z"), 24, 0},
        {"up_at_top_stays", {"a", "b"}, 0, 0, 1, 1, -1, -1, {}, "", {UP, PGUP}, {"a", "b"}, 0, 0},
        {"insert_toggles", {"ab"}, 0, 0, 1, 1, -1, -1, {}, "", {INS, 'x'}, {"xb"}, 0, 1},
        // Line operations.
        {"f5_clears", {"abc", "d"}, 0, 1, 1, 1, -1, -1, {}, "", {F5}, {"", "d"}, 0, 1},
        {"f6_truncates", {"abcdef"}, 0, 2, 1, 1, -1, -1, {}, "", {F6}, {"ab"}, 0, 2},
        {"f7_removes_goes_next", {"a", "b", "c"}, 1, 0, 1, 1, -1, -1, {}, "", {F7}, {"a", "c"}, 1, 0},
        {"f7_last_goes_previous", {"a", "b"}, 1, 0, 1, 1, -1, -1, {}, "", {F7}, {"a"}, 0, 0},
        {"f7_only_line_cleared", {"abc"}, 0, 0, 1, 1, -1, -1, {}, "", {F7}, {""}, 0, 0},
        {"f9_after_f10_before", {"a", "b"}, 0, 0, 1, 1, -1, -1, {}, "", {F9, 'x', F10, 'y'}, {"a", "y", "x", "b"}, 1, 1},
        {"join_200_200_refused", {rep('a', 200), rep('b', 200)}, 0, 0, 1, 1, -1, -1, {}, "", {ALT_J},
         {rep('a', 200), rep('b', 200)}, 0, 0, -1, -1, {}, {}, "Die Anzahl der Zeichen,", "-", 0},
        {"join_fits_256", {rep('a', 200), rep('b', 56)}, 0, 0, 1, 1, -1, -1, {}, "", {ALT_J},
         {rep('a', 200) + rep('b', 56)}, 0, 0},
        {"join_on_last_line_nothing", {"a", "b"}, 1, 0, 1, 1, -1, -1, {}, "", {ALT_J}, {"a", "b"}, 1, 0},
        {"delete_joins_nothing_at_end", {"ab", "c"}, 0, 2, 1, 1, -1, -1, {}, "", {DEL}, {"ab", "c"}, 0, 2},
        // Line block.
        {"alt_l_twice_marks_range", {"a", "b", "c", "d"}, 2, 0, 1, 1, -1, -1, {}, "", {ALT_L, UP, UP, ALT_L},
         {"a", "b", "c", "d"}, 0, 0, 0, 2, {0, 1, 2}},
        {"alt_l_same_line_nothing", {"a", "b"}, 0, 0, 1, 1, -1, -1, {}, "", {ALT_L, ALT_L}, {"a", "b"}, 0, 0, 0, -1, {0}},
        {"alt_s_in_end_line_moves_end", {"a", "bc", "d"}, 1, 1, 1, 1, 0, 1, {}, "", {ALT_S},
         {"a", "b", "c", "d"}, 1, 1, 0, 2, {0, 1, 2}},
        {"alt_j_onto_anchor_keeps_block", {"x", "a", "b"}, 0, 1, 1, 1, 1, 2, {}, "", {ALT_J},
         {"xa", "b"}, 0, 1, 0, 1, {0, 1}},
        {"alt_j_end_line_joined", {"a", "b", "c"}, 0, 0, 1, 1, 0, 1, {}, "", {ALT_J}, {"ab", "c"}, 0, 0, 0, 0, {0}},
        {"copy_block_into_itself_refused", {"a", "b", "c", "d"}, 0, 0, 1, 1, 0, 2, {}, "", {ALT_Z},
         {"a", "b", "c", "d"}, 0, 0, 0, 2, {0, 1, 2}, {}, "Der markierte Bereich", "-", 0},
        {"copy_block_from_last_line_follows", {"a", "b", "c", "d"}, 1, 0, 1, 1, 0, 1, {}, "", {ALT_Z},
         {"a", "b", "a", "b", "c", "d"}, 1, 0, 0, 1, {0, 1}},
        {"copy_block_elsewhere", {"a", "b", "c", "d"}, 3, 0, 1, 1, 0, 1, {}, "", {ALT_Z},
         {"a", "b", "c", "d", "a", "b"}, 3, 0, 0, 1, {0, 1}},
        {"copy_block_anchor_only", {"a", "b", "c"}, 2, 0, 1, 1, 1, -1, {}, "", {ALT_Z}, {"a", "b", "c", "b"}, 2, 0, 1, -1, {1}},
        {"move_block_down", {"a", "b", "c", "d"}, 3, 0, 1, 1, 0, 1, {}, "", {ALT_M}, {"c", "d", "a", "b"}, 1, 0},
        {"move_block_into_itself_refused", {"a", "b", "c"}, 0, 0, 1, 1, 0, 1, {}, "", {ALT_M},
         {"a", "b", "c"}, 0, 0, 0, 1, {0, 1}, {}, "Der markierte Bereich", "-", 0},
        {"remove_block_cursor_inside", {"a", "b", "c", "d"}, 1, 0, 1, 1, 1, 2, {}, "", {ALT_D}, {"a", "d"}, 1, 0},
        {"remove_block_at_end_goes_before", {"a", "b", "c"}, 2, 0, 1, 1, 1, 2, {}, "", {ALT_D}, {"a"}, 0, 0},
        {"remove_block_cursor_after", {"a", "b", "c", "d"}, 3, 0, 1, 1, 0, 1, {}, "", {ALT_D}, {"c", "d"}, 1, 0},
        {"remove_whole_text_block", {"a", "b"}, 0, 0, 1, 1, 0, 1, {}, "", {ALT_D}, {""}, 0, 0},
        {"unmark", {"a", "b", "c"}, 0, 0, 1, 1, 0, 2, {}, "", {ALT_U}, {"a", "b", "c"}, 0, 0, -1, -1, {}},
        {"f7_anchor_passes_on", {"a", "b", "c"}, 0, 0, 1, 1, 0, 2, {}, "", {F7}, {"b", "c"}, 0, 0, 0, 1, {0, 1}},
        {"f7_end_passes_back", {"a", "b", "c"}, 2, 0, 1, 1, 0, 2, {}, "", {F7}, {"a", "b"}, 1, 0, 0, 1, {0, 1}},
        {"f9_inside_block_marked", {"a", "b", "c"}, 0, 0, 1, 1, 0, 1, {}, "", {F9}, {"a", "", "b", "c"}, 1, 0, 0, 2, {0, 1, 2}},
        {"f9_after_end_unmarked", {"a", "b", "c"}, 1, 0, 1, 1, 0, 1, {}, "", {F9}, {"a", "b", "", "c"}, 2, 0, 0, 1, {0, 1}},
        {"f10_before_anchor_unmarked", {"a", "b", "c"}, 1, 0, 1, 1, 1, 2, {}, "", {F10}, {"a", "", "b", "c"}, 1, 0, 2, 3, {2, 3}},
        // Selection.
        {"sel_col0_beyond_end_removes_line", {"ab", "cde", "f"}, 1, 0, 1, 1, -1, -1, {1, 0, 1, 9}, "", {DEL},
         {"ab", "f"}, 1, 0},
        {"sel_within_line", {"abcdef"}, 0, 0, 1, 1, -1, -1, {0, 1, 0, 3}, "", {DEL}, {"adef"}, 0, 1},
        {"sel_multi_joins", {"abcd", "xx", "efgh"}, 0, 0, 1, 1, -1, -1, {0, 2, 2, 1}, "", {DEL}, {"abfgh"}, 0, 2},
        {"sel_multi_join_beyond_256_both_stay", {rep('a', 200), "x", rep('b', 200)}, 0, 0, 1, 1, -1, -1,
         {0, 150, 2, 10}, "", {DEL}, {rep('a', 150), rep('b', 190)}, 0, 150},
        {"sel_multi_from_col0", {"abcd", "xx", "efgh"}, 0, 0, 1, 1, -1, -1, {0, 0, 2, 2}, "", {BS}, {"gh"}, 0, 0},
        {"sel_multi_end_beyond_removes_last", {"abcd", "xx", "ef"}, 0, 0, 1, 1, -1, -1, {0, 2, 2, 9}, "", {DEL},
         {"ab"}, 0, 2},
        {"sel_everything", {"ab", "cd"}, 0, 0, 1, 1, -1, -1, {0, 0, 1, 5}, "", {DEL}, {""}, 0, 0},
        {"sel_deleting_block_lines", {"a", "b", "c", "d"}, 0, 0, 1, 1, 1, 2, {0, 1, 2, 5}, "", {DEL},
         {"a", "d"}, 0, 1, -1, -1, {}},
        {"ctrl_c_copies_exact_chars", {"abcd", "efgh"}, 0, 0, 1, 1, -1, -1, {0, 2, 1, 1}, "", {CTRL_C},
         {"abcd", "efgh"}, 0, 0, -1, -1, {}, {0, 2, 1, 1}, "", "cd\ne", 0},
        {"ctrl_c_beyond_end_adds_newline", {"abcd", "ef"}, 0, 0, 1, 1, -1, -1, {0, 2, 1, 7}, "", {CTRL_C},
         {"abcd", "ef"}, 0, 0, -1, -1, {}, {0, 2, 1, 7}, "", "cd\nef\n"},
        {"ctrl_x_cuts", {"abcd"}, 0, 0, 1, 1, -1, -1, {0, 1, 0, 3}, "", {CTRL_X}, {"ad"}, 0, 1, -1, -1, {}, {}, "", "bc"},
        {"movement_clears_selection", {"abcd"}, 0, 0, 1, 1, -1, -1, {0, 1, 0, 3}, "", {RIGHT}, {"abcd"}, 0, 1},
        // Paste.
        {"paste_line_feeds", {"abcd"}, 0, 2, 1, 1, -1, -1, {}, "X\nYY\nZ", {CTRL_V}, {"abX", "YY", "Zcd"}, 2, 1},
        {"paste_fills_to_cursor", {"ab"}, 0, 4, 1, 1, -1, -1, {}, "X", {CTRL_V}, {"ab  X"}, 0, 5},
        {"paste_overwrite_mode_inserts", {"abcd"}, 0, 1, 0, 1, -1, -1, {}, "XY", {CTRL_V}, {"aXYbcd"}, 0, 3},
        {"paste_into_full_line_dropped", {digits(256)}, 0, 3, 1, 1, -1, -1, {}, "XYZ", {CTRL_V}, {digits(256)}, 0, 3},
        {"paste_into_full_line_newline_still_splits", {digits(256)}, 0, 3, 1, 1, -1, -1, {}, "X\nY", {CTRL_V},
         {"012", "Y" + digits(256).substr(3)}, 1, 1},
        {"paste_limited_to_5000_bytes", {""}, 0, 0, 1, 1, -1, -1, {}, [] {
             std::string s;
             // Each round adds 99 letters and a line feed, 100 bytes, so 60 rounds exceed the
             // limit of 5000 by 1000.
             for (int i = 0; i < 60; ++i) s += rep('a', 99) + "\n"; // 6000 bytes
             return s;
         }(), {CTRL_V}, [] {
             // 5000 / 100 = 50 complete lines arrive.
             std::vector<std::string> v(50, rep('a', 99));
             // The 50th line feed is still within the limit and opens one more, empty line; the
             // cursor ends there, at line index 50, column 0.
             v.push_back("");
             return v;
         }(), 50, 0},
        {"paste_replaces_selection", {"abcd"}, 0, 0, 1, 1, -1, -1, {0, 1, 0, 3}, "Q", {CTRL_V}, {"aQd"}, 0, 2},
        {"paste_in_marked_line_extends_block", {"ab", "c"}, 0, 1, 1, 1, 0, -1, {}, "\n", {CTRL_V}, {"a", "b", "c"}, 1, 0, 0, 1, {0, 1}},
    };
    return table;
}

class BufferKeys : public ::testing::TestWithParam<Row> {};

// Plays the row's keys through Handle_Editor_Key and compares the whole visible state, so side
// effects on block, selection or clipboard show up even in rows written for something else.
TEST_P(BufferKeys, Row) {
    const Row& r = GetParam();
    EDITOR ed;
    Recorder rec;
    apply(ed, rec, r);
    // Cleared after the setup, so the flag reports what the keys did and not the loading of the
    // text.
    ed.modified = 0;
    for (int k : r.keys) Handle_Editor_Key(ed, k);
    check_structure(ed);
    EXPECT_EQ(Editor_Lines(ed), r.out);
    EXPECT_EQ(ed.cursor_index, r.out_line);
    EXPECT_EQ(ed.cursor_column, r.out_column);
    // The table cannot name line pointers, so they are turned into indices, with -1 for null as in
    // the row.
    EXPECT_EQ(ed.anchor ? Editor_Line_Index(ed, ed.anchor) : -1, r.out_anchor);
    EXPECT_EQ(ed.block_end ? Editor_Line_Index(ed, ed.block_end) : -1, r.out_end);
    EXPECT_EQ(marked_lines(ed), r.out_marked);
    if (r.out_sel.empty()) {
        EXPECT_FALSE(ed.selection.active);
    } else {
        // Stops here when no selection is active, as its coordinates would then mean nothing.
        ASSERT_TRUE(ed.selection.active);
        // The outer parentheses are needed: the macro would otherwise split its arguments at the
        // commas inside the braces.
        EXPECT_EQ((std::vector<int>{ed.selection.start_line, ed.selection.start_column, ed.selection.end_line,
                                    ed.selection.end_column}),
                  r.out_sel);
    }
    EXPECT_EQ(rec.message.empty() ? std::string() : rec.message[0], r.message);
    // A marker is used instead of an empty string because an empty clipboard is itself a possible
    // expectation.
    if (r.clipboard_out != "-") {
        EXPECT_EQ(rec.clipboard, r.clipboard_out);
    }
    if (r.modified >= 0) {
        EXPECT_EQ(ed.modified, r.modified);
    }
}

// The row's name becomes part of the test name, as in Table/BufferKeys.Row/return_splits.
// GoogleTest therefore needs names that are unique in the table and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, BufferKeys, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Search and replace, with the restart positions chosen for this editor.
struct SearchRow {
    const char* name;
    std::vector<std::string> text;
    int line, column;
    // Search text, replacement, mode and case flag; with flag 1 "ab" passes over "AB", with 0 they
    // match.
    EDIT_SEARCH search;
    // Replies to the replace questions in order; the run is cancelled when they are used up.
    std::vector<int> answers;
    std::vector<int> keys;
    std::vector<std::string> out;
    int out_line, out_column;
    std::vector<int> out_sel;
    // Compared in every row, so an empty text demands that no status message was left.
    std::string status;
    // Expected number of questions, which also shows that a search or a global replacement asks
    // none.
    int asked;
};

class BufferSearch : public ::testing::TestWithParam<SearchRow> {};

// Like the key test, but the dialog hook hands over the row's search. Window size, modes and block
// are not set here and keep the editor's defaults.
TEST_P(BufferSearch, Row) {
    const SearchRow& r = GetParam();
    EDITOR ed;
    Recorder rec;
    Set_Editor_Text(ed, r.text);
    ed.hooks = &rec;
    Set_Cursor(ed, r.line, r.column);
    // Must be set before the keys run, otherwise F1 counts as cancelled and nothing is searched.
    rec.give_search = true;
    rec.next_search = r.search;
    rec.answers.assign(r.answers.begin(), r.answers.end());
    for (int k : r.keys) Handle_Editor_Key(ed, k);
    check_structure(ed);
    EXPECT_EQ(Editor_Lines(ed), r.out);
    EXPECT_EQ(ed.cursor_index, r.out_line);
    EXPECT_EQ(ed.cursor_column, r.out_column);
    if (r.out_sel.empty()) {
        EXPECT_FALSE(ed.selection.active);
    } else {
        ASSERT_TRUE(ed.selection.active);
        EXPECT_EQ((std::vector<int>{ed.selection.start_line, ed.selection.start_column, ed.selection.end_line,
                                    ed.selection.end_column}),
                  r.out_sel);
    }
    EXPECT_EQ(rec.status, r.status);
    EXPECT_EQ(rec.asked, r.asked);
}

// Columns: name, text, cursor line and column, search, answers, keys, then expected text, cursor,
// selection, status and number of questions. A hit is left selected with the cursor behind it:
// "two" in "one two" gives the selection 4 to 7 and cursor column 7. CP850 texts hold one byte per
// character, so an umlaut counts as one column.
const std::vector<SearchRow>& search_rows() {
    // Searching resumes behind a hit or its replacement. "aaaa" with "aa" to "b" has hits at 0 and
    // 2 and becomes "bb", and "a" to "aa" counts one hit instead of running on. In
    // global_cut_at_256, 250 characters plus 9 new ones would make 259, so the last three are cut
    // and the cursor stands at 255. In each_yes_no_cancel the third hit stays selected and
    // unreplaced.
    static const std::vector<SearchRow> table = {
        {"find_selects_and_moves_behind", {"one two", "two"}, 0, 0, {"  two ", "", SEARCH_ONLY, 1}, {}, {F1},
         {"one two", "two"}, 0, 7, {0, 4, 0, 7}, "", 0},
        {"f8_goes_on", {"one two", "two"}, 0, 0, {"two", "", SEARCH_ONLY, 1}, {}, {F1, F8},
         {"one two", "two"}, 1, 3, {1, 0, 1, 3}, "", 0},
        {"from_last_line_nothing_before", {"two", "x"}, 1, 0, {"two", "", SEARCH_ONLY, 1}, {}, {F1},
         {"two", "x"}, 1, 0, {}, "Keine (weitere) Zeichenkette gefunden", 0},
        {"case_ignored", {CP850("ab ÄB")}, 0, 1, {CP850("äb"), "", SEARCH_ONLY, 0}, {}, {F1},
         {CP850("ab ÄB")}, 0, 5, {0, 3, 0, 5}, "", 0},
        {"case_respected", {"AB ab"}, 0, 0, {"ab", "", SEARCH_ONLY, 1}, {}, {F1}, {"AB ab"}, 0, 5, {0, 3, 0, 5}, "", 0},
        {"adjacent_matches_all_found", {"aaaa"}, 0, 0, {"aa", "b", SEARCH_REPLACE_ALL, 1}, {}, {F1},
         {"bb"}, 0, 2, {}, "2 Zeichenketten gefunden und ersetzt", 0},
        {"global_counts", {"x a x", "x", "none"}, 0, 0, {"x", "yy", SEARCH_REPLACE_ALL, 1}, {}, {F1},
         {"yy a yy", "yy", "none"}, 1, 2, {}, "3 Zeichenketten gefunden und ersetzt", 0},
        {"global_replacement_not_searched_again", {"a"}, 0, 0, {"a", "aa", SEARCH_REPLACE_ALL, 1}, {}, {F1},
         {"aa"}, 0, 2, {}, "1 Zeichenketten gefunden und ersetzt", 0},
        {"global_cut_at_256", {rep('x', 250) + "ab"}, 0, 0, {"ab", "123456789", SEARCH_REPLACE_ALL, 1}, {}, {F1},
         {rep('x', 250) + "123456"}, 0, 255, {}, "1 Zeichenketten gefunden und ersetzt", 0},
        {"each_yes_no_cancel", {"a a a"}, 0, 0, {"a", "b", SEARCH_REPLACE_EACH, 1},
         {REPLACE_YES, REPLACE_NO, REPLACE_CANCEL}, {F1}, {"b a a"}, 0, 5, {0, 4, 0, 5}, "", 3},
        {"each_to_the_end", {"a a"}, 0, 0, {"a", "b", SEARCH_REPLACE_EACH, 1}, {REPLACE_YES, REPLACE_YES}, {F1},
         {"b b"}, 0, 3, {}, "Keine (weitere) Zeichenkette gefunden", 2},
        {"empty_search_nothing", {"abc"}, 0, 0, {"   ", "", SEARCH_ONLY, 1}, {}, {F1}, {"abc"}, 0, 0, {}, "", 0},
    };
    return table;
}

// Names follow the same rule as in the key table; the prefix may repeat because the suite differs.
INSTANTIATE_TEST_SUITE_P(Table, BufferSearch, ::testing::ValuesIn(search_rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// The view keeps its first line while the cursor moves inside it and
// follows the cursor otherwise; slider moves bring the cursor into view.
TEST(BufferView, FollowsCursorAndSlider) {
    EDITOR ed;
    std::vector<std::string> text(100, "line");
    Set_Editor_Text(ed, text);
    ed.rows = 10;
    ed.columns = 20;
    Set_Cursor(ed, 5, 0);
    EXPECT_EQ(ed.top_index, 0);
    Set_Cursor(ed, 15, 30);
    // The view scrolls just far enough to make the cursor's line the last visible one: 15 - 10 + 1
    // = 6. The column works alike: 30 - 20 + 1 = 11.
    EXPECT_EQ(ed.top_index, 6);
    EXPECT_EQ(ed.left_column, 11);
    Set_View(ed, 50, 0);
    Sync_Cursor_To_View(ed);
    EXPECT_EQ(ed.cursor_index, 50);
    EXPECT_EQ(ed.cursor_column, 19);
    EXPECT_EQ(ed.top_index, 50);
    EXPECT_EQ(ed.top_line, Editor_Line_At(ed, 50));
    Set_View(ed, 95, 0);
    // The view may start where fewer than 10 lines remain: 95 is kept and not pulled back to 90.
    EXPECT_EQ(ed.top_index, 95);
    Set_View(ed, 0, 0);
    Sync_Cursor_To_View(ed);
    // The cursor now lies below the view, so it goes to the last visible line: 0 + 10 - 1 = 9.
    EXPECT_EQ(ed.cursor_index, 9);
    check_structure(ed);
}

// Makes GoogleTest print a failing row by its name instead of its raw bytes. It is found through
// the argument's namespace, so it has to stay in the same one as Row.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }
void PrintTo(const SearchRow& r, std::ostream* os) { *os << r.name; }

} // namespace
