// The editor's text buffer and its commands (see buffer.h).
#include "buffer.h"

#include "plat/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Key codes of the window library's key buffer.
enum {
    // Handle_Editor_Key takes 32 to 255 as typed characters, so every command code has to lie
    // outside that range.
    K_CTRL_C = 3, K_BACKSPACE = 8, K_TAB = 9, K_RETURN = 13, K_CTRL_V = 22, K_CTRL_X = 24,
    K_SHIFT_TAB = 271, K_ALT_U = 278, K_ALT_S = 287, K_ALT_D = 288, K_ALT_J = 292,
    K_ALT_L = 294, K_ALT_Z = 300, K_ALT_M = 306,
    K_F1 = 315, K_F3 = 317, K_F4 = 318, K_F5 = 319, K_F6 = 320, K_F7 = 321, K_F8 = 322,
    K_F9 = 323, K_F10 = 324,
    K_HOME = 327, K_UP = 328, K_PGUP = 329, K_LEFT = 331, K_RIGHT = 333, K_END = 335,
    K_DOWN = 336, K_PGDN = 337, K_INSERT = 338, K_DELETE = 339,
    K_CTRL_END = 373, K_CTRL_HOME = 375,
};

// Null when memory is short, which each caller has to handle. The text is not filled: only the
// first `length` bytes of a line count, and whoever raises the length must write those bytes. A
// new line is unmarked, and the block commands rely on that.
EDIT_LINE* new_line() {
    EDIT_LINE* line = new (std::nothrow) EDIT_LINE;
    if (!line) return nullptr;
    line->length = 0;
    line->marked = 0;
    line->previous = line->next = nullptr;
    return line;
}

// An editor without hooks drops its messages and goes on.
void message(EDITOR& ed, std::vector<std::string> lines) {
    if (ed.hooks) ed.hooks->Message(lines);
}

void status(EDITOR& ed, const std::string& text) {
    if (ed.hooks) ed.hooks->Status(text);
}

void no_memory(EDITOR& ed) {
    message(ed, {"Es kann keine weitere Zeile", CP850("eingefügt werden, da nicht genügend"),
                 "Arbeitsspeicher vorhanden ist!"});
}

// To be called after every change of the text: it sets the flag for unsaved changes and has the
// lines from from_line on painted again. Commands that only mark or select call Editor_Dirty
// alone, so the text does not count as modified.
void changed(EDITOR& ed, int from_line) {
    ed.modified = 1;
    Editor_Dirty(ed, from_line);
}

// Links `line` in after `after` (null: at the front).
void link_after(EDITOR& ed, EDIT_LINE* after, EDIT_LINE* line) {
    // The new line's own links are set first, while `after` still points to its old successor.
    // Only the list and line_count are kept here: indices of cursor and view, and the block's
    // marks, are the caller's business.
    line->previous = after;
    line->next = after ? after->next : ed.first;
    if (line->next) line->next->previous = line;
    else ed.last = line;
    if (after) after->next = line;
    else ed.first = line;
    ++ed.line_count;
}

// Unlinks and frees a line with the block's bookkeeping: a removed anchor
// passes the block on to the next line (no block when it was also the end
// line or the block had no end yet), a removed end line to the previous
// one. The caller keeps cursor and view right.
void unlink_line(EDITOR& ed, EDIT_LINE* line) {
    if (line == ed.anchor) {
        if (line == ed.block_end || !ed.block_end || !line->next) {
            ed.anchor = ed.block_end = nullptr;
        } else {
            ed.anchor = line->next;
        }
    } else if (line == ed.block_end) {
        ed.block_end = line->previous;
    }
    if (line->previous) line->previous->next = line->next;
    else ed.first = line->next;
    if (line->next) line->next->previous = line->previous;
    else ed.last = line->previous;
    --ed.line_count;
    // Cleared so that no later walk starts from a freed line; settle finds both again from their
    // indices.
    if (ed.top_line == line) ed.top_line = nullptr;
    if (ed.cursor_line == line) ed.cursor_line = nullptr;
    delete line;
}

// After lines went: an empty text becomes one empty line; cursor and view
// pointers are found again from their indices.
void settle(EDITOR& ed) {
    // The editor's commands use cursor_line without a check, so a text has at least one line at
    // all times except during loading.
    if (!ed.first) {
        EDIT_LINE* line = new_line();
        // One line of 276 bytes; when even that is missing nothing can go on.
        if (!line) std::abort();
        link_after(ed, nullptr, line);
    }
    ed.cursor_index = std::clamp(ed.cursor_index, 0, ed.line_count - 1);
    // Cleared before the search, since Editor_Line_At would otherwise count from the old line with
    // the new index. The same holds for top_line below.
    ed.cursor_line = nullptr;
    ed.cursor_line = Editor_Line_At(ed, ed.cursor_index);
    ed.top_index = std::clamp(ed.top_index, 0, ed.line_count - 1);
    ed.top_line = nullptr;
    ed.top_line = Editor_Line_At(ed, ed.top_index);
    Scroll_View_To_Cursor(ed);
}

bool is_end_of_block(const EDITOR& ed, const EDIT_LINE* line) {
    // A block without end line is its anchor alone.
    return line == (ed.block_end ? ed.block_end : ed.anchor);
}

// Both ways mask to one byte, because a char above 127 may be negative. Without match_case two
// characters are equal when their code page 850 capitals are.
int fold(int c, int match_case) {
    return match_case ? (c & 0xFF) : plat_cp850_toupper(c & 0xFF);
}

} // namespace

// A new editor already holds its one empty line, so commands work before anything is loaded.
EDITOR::EDITOR() { Clear_Editor_Text(*this); }

EDITOR::~EDITOR() {
    for (EDIT_LINE* line = first; line;) {
        // Read before the line is deleted.
        EDIT_LINE* next = line->next;
        delete line;
        line = next;
    }
}

// ---- The text as a whole -------------------------------------------------------

void Clear_Editor_Text(EDITOR& ed) {
    // Frees the old lines and starts again with a single empty one. Cursor, view, selection and
    // block go back to the start, because they point into or count lines that no longer exist.
    // Search settings and the insert mode are left as they are.
    for (EDIT_LINE* line = ed.first; line;) {
        EDIT_LINE* next = line->next;
        delete line;
        line = next;
    }
    ed.first = ed.last = nullptr;
    ed.line_count = 0;
    EDIT_LINE* line = new_line();
    if (!line) std::abort();
    link_after(ed, nullptr, line);
    ed.cursor_index = 0;
    ed.cursor_line = ed.first;
    ed.cursor_column = 0;
    ed.top_index = 0;
    ed.top_line = ed.first;
    ed.left_column = 0;
    ed.selection = {};
    ed.anchor = ed.block_end = nullptr;
    ed.modified = 0;
    Editor_Dirty_All(ed);
}

// Opens a load: afterwards the text has no line at all and Append_Editor_Line fills it. Until a
// first line is there, no command that uses cursor_line may run; a caller whose source is empty
// has to call Clear_Editor_Text at the end, as Set_Editor_Text does.
void Begin_Editor_Load(EDITOR& ed) {
    Clear_Editor_Text(ed);
    delete ed.first;
    ed.first = ed.last = nullptr;
    ed.line_count = 0;
    ed.cursor_line = ed.top_line = nullptr;
}

// False when the length lies outside 0 to EDIT_LINE_MAX or memory is short; the text is then
// unchanged. It does not set `modified`, since loading is no change by the user.
bool Append_Editor_Line(EDITOR& ed, const char* text, int length) {
    if (length < 0 || length > EDIT_LINE_MAX) return false;
    EDIT_LINE* line = new_line();
    if (!line) return false;
    std::memcpy(line->text, text, static_cast<size_t>(length));
    line->length = length;
    link_after(ed, ed.last, line);
    // The first line appended becomes cursor and view line, matching the indices 0 that
    // Begin_Editor_Load left.
    if (!ed.cursor_line) ed.cursor_line = ed.first;
    if (!ed.top_line) ed.top_line = ed.first;
    return true;
}

// Null for an index outside the text. cursor_line and top_line serve as starting points, so each
// must belong to its index when this is called; otherwise the steps are counted from the wrong
// place.
EDIT_LINE* Editor_Line_At(EDITOR& ed, int index) {
    if (index < 0 || index >= ed.line_count) return nullptr;
    // Start from the nearest of the ends and the known lines.
    EDIT_LINE* from = ed.first;
    int at = 0;
    // With 100 lines, the cursor at 40 and index 45 wanted, the first line is 45 steps away, the
    // last 54 and the cursor 5, so the walk starts at the cursor.
    int best = index;
    if (ed.line_count - 1 - index < best) { from = ed.last; at = ed.line_count - 1; best = ed.line_count - 1 - index; }
    if (ed.cursor_line && std::abs(ed.cursor_index - index) < best) {
        from = ed.cursor_line; at = ed.cursor_index; best = std::abs(ed.cursor_index - index);
    }
    if (ed.top_line && std::abs(ed.top_index - index) < best) { from = ed.top_line; at = ed.top_index; }
    while (at < index) { from = from->next; ++at; }
    while (at > index) { from = from->previous; --at; }
    return from;
}

// Walks from the top, as lines do not know their number. -1 when the line is not in the text.
int Editor_Line_Index(const EDITOR& ed, const EDIT_LINE* line) {
    int index = 0;
    for (const EDIT_LINE* l = ed.first; l; l = l->next, ++index)
        if (l == line) return index;
    return -1;
}

std::vector<std::string> Editor_Lines(const EDITOR& ed) {
    std::vector<std::string> out;
    for (const EDIT_LINE* l = ed.first; l; l = l->next) out.emplace_back(l->text, static_cast<size_t>(l->length));
    return out;
}

// Replaces the whole text. Lines longer than EDIT_LINE_MAX are cut there, and an empty list leaves
// one empty line.
void Set_Editor_Text(EDITOR& ed, const std::vector<std::string>& lines) {
    Begin_Editor_Load(ed);
    for (const std::string& s : lines) Append_Editor_Line(ed, s.data(), static_cast<int>(std::min<size_t>(s.size(), EDIT_LINE_MAX)));
    if (!ed.first) Clear_Editor_Text(ed);
    ed.cursor_index = 0;
    ed.cursor_line = ed.first;
    ed.top_index = 0;
    ed.top_line = ed.first;
    ed.modified = 0;
}

// Keeps the lowest line reported since the last painting; a negative dirty_from means that none
// was. After 7 and then 3 it stands at 3, and a later 9 changes nothing.
void Editor_Dirty(EDITOR& ed, int from_line) {
    if (ed.dirty_from < 0 || from_line < ed.dirty_from) ed.dirty_from = std::max(0, from_line);
}

// Uses the same flag as a scrolled view, as both concern the whole window.
void Editor_Dirty_All(EDITOR& ed) { ed.view_moved = 1; }

// ---- Cursor and view --------------------------------------------------------------

void Scroll_View_To_Cursor(EDITOR& ed) {
    // A window without a size yet counts as one row and one column, so the sums below stay valid.
    const int rows = std::max(1, ed.rows), columns = std::max(1, ed.columns);
    int top = ed.top_index, left = ed.left_column;
    if (ed.cursor_index < top) top = ed.cursor_index;
    else if (ed.cursor_index >= top + rows) top = ed.cursor_index - rows + 1;
    if (ed.cursor_column < left) left = ed.cursor_column;
    else if (ed.cursor_column >= left + columns) left = ed.cursor_column - columns + 1;
    Set_View(ed, top, left);
}

void Set_View(EDITOR& ed, int top, int left) {
    top = std::clamp(top, 0, ed.line_count - 1);
    // EDIT_LINE_MAX itself is allowed, because after typing into the last column the cursor stands
    // there.
    left = std::clamp(left, 0, EDIT_LINE_MAX);
    if (top != ed.top_index || !ed.top_line) {
        // Walk from the kept first line: a page costs its rows only.
        EDIT_LINE* line = ed.top_line;
        int at = ed.top_index;
        if (!line || std::abs(top - at) > ed.line_count / 2) {
            ed.top_line = nullptr;
            line = nullptr;
        }
        if (line) {
            while (at < top) { line = line->next; ++at; }
            while (at > top) { line = line->previous; --at; }
            ed.top_line = line;
        } else {
            ed.top_index = top;
            ed.top_line = Editor_Line_At(ed, top);
        }
        ed.top_index = top;
        ed.view_moved = 1;
    }
    if (left != ed.left_column) {
        ed.left_column = left;
        ed.view_moved = 1;
    }
}

// Takes any line and column and clamps them, so callers may pass values outside the text. The
// column is not bound to the line's length: the cursor may stand right of the text, and Type_Char
// or Paste_Clipboard fill the gap with blanks.
void Set_Cursor(EDITOR& ed, int line, int column) {
    line = std::clamp(line, 0, ed.line_count - 1);
    ed.cursor_column = std::clamp(column, 0, EDIT_LINE_MAX - 1);
    if (line != ed.cursor_index || !ed.cursor_line) {
        EDIT_LINE* l = ed.cursor_line;
        int at = ed.cursor_index;
        if (l && std::abs(line - at) <= ed.line_count / 2) {
            while (at < line) { l = l->next; ++at; }
            while (at > line) { l = l->previous; --at; }
            ed.cursor_line = l;
        } else {
            ed.cursor_line = nullptr;
            // Set together with the cleared line, so that no pair of old line and new index is
            // left for Editor_Line_At.
            ed.cursor_index = line;
            ed.cursor_line = Editor_Line_At(ed, line);
        }
        ed.cursor_index = line;
    }
    Scroll_View_To_Cursor(ed);
}

// Left of column 0 or past the last column the cursor stays where it is; it does not change to the
// next line.
void Move_Cursor(EDITOR& ed, int columns, int lines) {
    Set_Cursor(ed, ed.cursor_index + lines, ed.cursor_column + columns);
}

void Sync_Cursor_To_View(EDITOR& ed) {
    const int rows = std::max(1, ed.rows), columns = std::max(1, ed.columns);
    int line = std::clamp(ed.cursor_index, ed.top_index, std::min(ed.line_count - 1, ed.top_index + rows - 1));
    int column = std::clamp(ed.cursor_column, ed.left_column, std::min(EDIT_LINE_MAX - 1, ed.left_column + columns - 1));
    const int top = ed.top_index, left = ed.left_column;
    Set_Cursor(ed, line, column);
    // The view stays where the slider put it.
    Set_View(ed, top, left);
}

// ---- Typing and line operations ---------------------------------------------------

void Type_Char(EDITOR& ed, int c) {
    EDIT_LINE* line = ed.cursor_line;
    const int col = ed.cursor_column;
    // The cursor stands behind a full line; there is no room left.
    if (col >= EDIT_LINE_MAX) return;
    if (col >= line->length) {
        // Length 3 and column 6: blanks go to columns 3 to 5, the character to 6, and the length
        // becomes 7. Typing at the end of the line is the same case with no blanks.
        std::memset(line->text + line->length, ' ', static_cast<size_t>(col - line->length));
        line->text[col] = static_cast<char>(c);
        line->length = col + 1;
    } else if (ed.insert_mode) {
        // In insert mode a full line refuses the character, so nothing falls off its end;
        // overwriting still works there.
        if (line->length >= EDIT_LINE_MAX) return;
        std::memmove(line->text + col + 1, line->text + col, static_cast<size_t>(line->length - col));
        line->text[col] = static_cast<char>(c);
        ++line->length;
    } else {
        line->text[col] = static_cast<char>(c);
    }
    changed(ed, ed.cursor_index);
    // Typing into the last column leaves the cursor behind it, where
    // typing stops.
    ed.cursor_column = col + 1;
    Scroll_View_To_Cursor(ed);
}

// At or behind the line's end nothing happens; the next line is not pulled up, that is left to
// Join_Lines.
void Delete_Char(EDITOR& ed) {
    EDIT_LINE* line = ed.cursor_line;
    const int col = ed.cursor_column;
    if (col >= line->length) return;
    std::memmove(line->text + col, line->text + col + 1, static_cast<size_t>(line->length - col - 1));
    --line->length;
    changed(ed, ed.cursor_index);
}

// "abcdef" with the cursor at column 2 becomes "ab" and "cdef". The cursor stays on the first
// part, and callers that want it on the new line move it themselves. Behind the text the new line
// is empty.
void Split_Line(EDITOR& ed) {
    EDIT_LINE* line = ed.cursor_line;
    EDIT_LINE* added = new_line();
    if (!added) return no_memory(ed);
    const int col = std::min(ed.cursor_column, line->length);
    added->length = line->length - col;
    std::memcpy(added->text, line->text + col, static_cast<size_t>(added->length));
    line->length = col;
    if (line->marked) {
        added->marked = 1;
        // When the end line is split, its second half becomes the end, so the marked lines still
        // reach exactly to block_end.
        if (ed.block_end == line) ed.block_end = added;
    }
    link_after(ed, line, added);
    changed(ed, ed.cursor_index);
}

void Join_Lines(EDITOR& ed) {
    EDIT_LINE* line = ed.cursor_line;
    EDIT_LINE* next = line->next;
    if (!next) return;
    // Checked before anything is touched: a sum above EDIT_LINE_MAX leaves both lines as they are,
    // a sum of exactly that is joined.
    if (line->length + next->length > EDIT_LINE_MAX) {
        message(ed, {"Die Anzahl der Zeichen,", "die zu einer Zeile", "vereinigt werden sollen,",
                     CP850("ist zu groß!")});
        return;
    }
    std::memcpy(line->text + line->length, next->text, static_cast<size_t>(next->length));
    line->length += next->length;
    if (next == ed.anchor) {
        // The block now starts here; unlink_line must not pass it on.
        ed.anchor = line;
        line->marked = 1;
    }
    // Also moved before the unlinking, so that unlink_line finds `next` as neither anchor nor end
    // and leaves the block alone. If `next` was the whole block, the joined line is now the whole
    // block.
    if (next == ed.block_end) ed.block_end = line;
    unlink_line(ed, next);
    changed(ed, ed.cursor_index);
}

void Add_Line_After(EDITOR& ed) {
    EDIT_LINE* line = ed.cursor_line;
    EDIT_LINE* added = new_line();
    if (!added) return no_memory(ed);
    // A line added within the block belongs to it; one added behind the block's last line does
    // not. Without this the marked lines would have a gap, and Remove_Block, which counts marked
    // lines in a row, would stop there.
    added->marked = line->marked && !is_end_of_block(ed, line) ? 1 : 0;
    link_after(ed, line, added);
    changed(ed, ed.cursor_index);
    Set_Cursor(ed, ed.cursor_index + 1, 0);
}

void Add_Line_Before(EDITOR& ed) {
    EDIT_LINE* line = ed.cursor_line;
    EDIT_LINE* added = new_line();
    if (!added) return no_memory(ed);
    // The mirror case: a line added before the anchor lies outside the block, one before any other
    // marked line inside.
    added->marked = line->marked && line != ed.anchor ? 1 : 0;
    link_after(ed, line->previous, added);
    // The new line takes over the old one's index. top_index and cursor_index therefore stay, and
    // only the pointers have to change to match them.
    if (ed.top_line == line) ed.top_line = added;
    ed.cursor_line = added;
    ed.cursor_column = 0;
    changed(ed, ed.cursor_index);
    Scroll_View_To_Cursor(ed);
}

void Clear_Line(EDITOR& ed) {
    // An already empty line returns early, so `modified` is not set without a change.
    if (ed.cursor_line->length == 0) return;
    ed.cursor_line->length = 0;
    changed(ed, ed.cursor_index);
}

// Cuts the text from the cursor to the end of the line; a cursor behind the text changes nothing.
void Truncate_Line(EDITOR& ed) {
    if (ed.cursor_column >= ed.cursor_line->length) return;
    ed.cursor_line->length = ed.cursor_column;
    changed(ed, ed.cursor_index);
}

void Remove_Line(EDITOR& ed) {
    // The only line is emptied instead of removed, since a text keeps at least one line. If it is
    // already empty and unmarked, the text does not count as changed.
    if (ed.line_count == 1) {
        EDIT_LINE* only = ed.first;
        if (only->length == 0 && !only->marked && !ed.anchor) return;
        only->length = 0;
        only->marked = 0;
        ed.anchor = ed.block_end = nullptr;
        changed(ed, 0);
        return;
    }
    EDIT_LINE* line = ed.cursor_line;
    // Asked before the line is freed. After the last line goes, the cursor moves to the one before
    // it; otherwise the index stays and now means the following line.
    const bool was_last = line->next == nullptr;
    unlink_line(ed, line);
    if (was_last) --ed.cursor_index;
    changed(ed, ed.cursor_index);
    settle(ed);
}

// ---- The line block ------------------------------------------------------------

void Mark_Lines(EDITOR& ed) {
    // Marking takes two calls: the first sets the anchor, the second the other end. While a
    // complete block exists further calls do nothing until Unmark_Block, and so does a second call
    // on the anchor line.
    EDIT_LINE* line = ed.cursor_line;
    if (!ed.anchor) {
        ed.anchor = line;
        line->marked = 1;
        Editor_Dirty(ed, ed.cursor_index);
        return;
    }
    if (ed.block_end || line == ed.anchor) return;
    const int anchor_index = Editor_Line_Index(ed, ed.anchor);
    EDIT_LINE* from = ed.anchor;
    EDIT_LINE* to = line;
    if (ed.cursor_index < anchor_index) std::swap(from, to);
    ed.anchor = from;
    ed.block_end = to;
    for (EDIT_LINE* l = from;; l = l->next) {
        l->marked = 1;
        if (l == to) break;
    }
    Editor_Dirty(ed, std::min(anchor_index, ed.cursor_index));
}

// Copies the block behind the cursor line; the cursor and the mark on the original stay. False
// when there is no block, when the target lies inside it or when memory is short, and the text is
// then unchanged.
bool Copy_Block(EDITOR& ed) {
    if (!ed.anchor) return false;
    EDIT_LINE* line = ed.cursor_line;
    // The block's last line is a valid target, as the copy then follows the block without tearing
    // it apart.
    if (line->marked && !is_end_of_block(ed, line)) {
        message(ed, {"Der markierte Bereich", "kann nicht in sich selbst", "kopiert werden!"});
        return false;
    }
    // Copy first, then link: a failed allocation changes nothing.
    std::vector<EDIT_LINE*> copies;
    EDIT_LINE* end = ed.block_end ? ed.block_end : ed.anchor;
    for (EDIT_LINE* l = ed.anchor;; l = l->next) {
        EDIT_LINE* copy = new_line();
        if (!copy) {
            for (EDIT_LINE* c : copies) delete c;
            no_memory(ed);
            return false;
        }
        copy->length = l->length;
        std::memcpy(copy->text, l->text, static_cast<size_t>(l->length));
        copies.push_back(copy);
        if (l == end) break;
    }
    EDIT_LINE* after = line;
    for (EDIT_LINE* copy : copies) {
        link_after(ed, after, copy);
        // Each copy is linked behind the one before, which keeps the block's order.
        after = copy;
    }
    changed(ed, ed.cursor_index);
    return true;
}

void Remove_Block(EDITOR& ed) {
    if (!ed.anchor) return;
    EDIT_LINE* anchor = ed.anchor;
    const int anchor_index = Editor_Line_Index(ed, anchor);
    int count = 1;
    // Counts by the marks, not up to block_end, so the marked lines must follow each other without
    // a gap.
    for (EDIT_LINE* l = anchor->next; l && l->marked; l = l->next) ++count;
    const bool cursor_in = ed.cursor_index >= anchor_index && ed.cursor_index < anchor_index + count;
    EDIT_LINE* after = anchor;
    for (int i = 0; i < count; ++i) after = after->next;
    // The cursor: after the block, or before it when nothing follows.
    if (cursor_in) {
        ed.cursor_index = after ? anchor_index : anchor_index - 1;
    } else if (ed.cursor_index > anchor_index) {
        ed.cursor_index -= count;
    }
    // Cleared before the lines go, so that unlink_line does not hand the block on from line to
    // line.
    ed.anchor = ed.block_end = nullptr;
    EDIT_LINE* l = anchor;
    for (int i = 0; i < count; ++i) {
        EDIT_LINE* next = l->next;
        unlink_line(ed, l);
        l = next;
    }
    if (ed.top_index > anchor_index) ed.top_index = std::max(anchor_index, ed.top_index - count);
    // Takes in the line before the block, where the cursor lands when nothing follows.
    changed(ed, std::max(0, anchor_index - 1));
    settle(ed);
}

void Move_Block(EDITOR& ed) {
    if (!ed.anchor) return;
    // Remove_Block moves a cursor that stood in the block (onto the
    // copy); one outside stays on its line. A refused copy removes nothing.
    if (!Copy_Block(ed)) return;
    // The copies are unmarked, so Remove_Block stops counting at them even when they directly
    // follow the block. The moved lines are no block any more.
    Remove_Block(ed);
}

void Unmark_Block(EDITOR& ed) {
    if (!ed.anchor) return;
    int index = 0, first_marked = -1;
    // Goes through the whole text instead of anchor to end, so that no mark is left over anywhere.
    for (EDIT_LINE* l = ed.first; l; l = l->next, ++index) {
        if (l->marked && first_marked < 0) first_marked = index;
        l->marked = 0;
    }
    ed.anchor = ed.block_end = nullptr;
    Editor_Dirty(ed, std::max(0, first_marked));
}

// ---- Selection and clipboard ---------------------------------------------------------

void Set_Selection(EDITOR& ed, int la, int ca, int lb, int cb) {
    // Puts the two ends in text order, so a selection drawn upwards is stored like one drawn
    // downwards: from (5, 10) to (3, 2) becomes start (3, 2), end (5, 10). The other selection
    // functions rely on that order.
    if (la > lb || (la == lb && ca > cb)) {
        std::swap(la, lb);
        std::swap(ca, cb);
    }
    // No cell lies between the ends, so there is no selection.
    if (la == lb && ca == cb) {
        Clear_Selection(ed);
        return;
    }
    ed.selection = {1, la, ca, lb, cb};
    Editor_Dirty(ed, la);
}

void Clear_Selection(EDITOR& ed) {
    if (!ed.selection.active) return;
    // The start line is reported before it is lost with the selection.
    Editor_Dirty(ed, ed.selection.start_line);
    ed.selection = {};
}

// The end column itself is not selected: columns 2 to 5 on one line cover the cells 2, 3 and 4.
// Lines between start and end are selected in full width, also behind their text.
bool Cell_Selected(const EDITOR& ed, int line, int column) {
    const EDIT_SELECTION& s = ed.selection;
    if (!s.active || line < s.start_line || line > s.end_line) return false;
    if (line == s.start_line && column < s.start_column) return false;
    if (line == s.end_line && column >= s.end_column) return false;
    return true;
}

void Delete_Selection(EDITOR& ed) {
    if (!ed.selection.active) return;
    // Copied, as the selection is cleared at once: its line numbers no longer fit after the
    // deletion.
    const EDIT_SELECTION s = ed.selection;
    ed.selection = {};
    EDIT_LINE* first = Editor_Line_At(ed, s.start_line);
    EDIT_LINE* last = Editor_Line_At(ed, s.end_line);
    if (!first || !last) return;
    // The cursor goes to the start of the selection. Only its index is set here; settle finds the
    // line for it after the lines are gone.
    ed.cursor_index = s.start_line;
    ed.cursor_column = s.start_column;
    Editor_Dirty(ed, s.start_line);
    ed.modified = 1;

    if (first == last) {
        // An end column behind the text includes the line break, so the line goes as a whole. For
        // "abc", 0 to 4 removes the line, while 0 to 3 leaves an empty one.
        if (s.start_column == 0 && s.end_column > first->length) {
            if (ed.line_count == 1) {
                first->length = 0;
            } else {
                // Nothing follows, so the cursor goes to the line before.
                if (!first->next) --ed.cursor_index;
                unlink_line(ed, first);
            }
        } else if (s.start_column < first->length) {
            // The end may lie behind the text; only characters that exist are taken out.
            const int end = std::min(s.end_column, first->length);
            std::memmove(first->text + s.start_column, first->text + end,
                         static_cast<size_t>(first->length - end));
            first->length -= end - s.start_column;
        }
        settle(ed);
        ed.cursor_column = std::min(s.start_column, EDIT_LINE_MAX - 1);
        return;
    }

    // The lines between go.
    while (first->next != last) unlink_line(ed, first->next);
    // The last line loses what lies before the end column, or all.
    bool last_stays = s.end_column <= last->length;
    if (last_stays) {
        std::memmove(last->text, last->text + s.end_column, static_cast<size_t>(last->length - s.end_column));
        last->length -= s.end_column;
    }
    // A first line selected from column 0 goes as a whole; otherwise its part before the start
    // column stays.
    bool first_stays = s.start_column > 0;
    if (first_stays && s.start_column < first->length) first->length = s.start_column;
    // "Hallo" from column 2 to column 1 of "Welt" leaves "Ha" and "elt", joined to "Haelt". If the
    // two parts are too long for one line they stay two lines, and no text is lost.
    if (first_stays && last_stays && first->length + last->length <= EDIT_LINE_MAX) {
        std::memcpy(first->text + first->length, last->text, static_cast<size_t>(last->length));
        first->length += last->length;
        // As in Join_Lines, the block is moved to the surviving line before the other is unlinked.
        if (last == ed.anchor) { ed.anchor = first; first->marked = 1; }
        if (last == ed.block_end) ed.block_end = first;
        last_stays = false;
    }
    if (!last_stays) {
        if (!last->next && !first_stays) {
            // Both go and nothing follows: the cursor goes to the line before.
        }
        unlink_line(ed, last);
    }
    if (!first_stays) unlink_line(ed, first);
    // When both lines went at the end of the text, the index points one past the last line.
    if (ed.cursor_index >= ed.line_count) ed.cursor_index = ed.line_count - 1;
    settle(ed);
    ed.cursor_column = s.start_column;
}

std::string Selection_Text(EDITOR& ed) {
    std::string out;
    const EDIT_SELECTION& s = ed.selection;
    if (!s.active) return out;
    EDIT_LINE* line = Editor_Line_At(ed, s.start_line);
    for (int i = s.start_line; line && i <= s.end_line; ++i, line = line->next) {
        // A start behind the text gives nothing for that line instead of reading past its length.
        const int from = std::min(i == s.start_line ? s.start_column : 0, line->length);
        const int to = i == s.end_line ? std::min(s.end_column, line->length) : line->length;
        if (to > from) out.append(line->text + from, static_cast<size_t>(to - from));
        // A break follows each line but the last, and the last too when the selection reaches
        // behind its text. "ab" and "cd" from (0, 1) to (1, 3) give "b", break, "cd", break.
        // Delete_Selection applies the same rule to whole lines.
        if (i < s.end_line || s.end_column > line->length) out += '\n';
    }
    return out;
}

void Copy_Selection(EDITOR& ed) {
    // Without a selection the clipboard keeps what it holds.
    if (!ed.selection.active) return;
    if (ed.hooks) ed.hooks->Set_Clipboard(Selection_Text(ed));
}

void Paste_Clipboard(EDITOR& ed) {
    std::string text = ed.hooks ? ed.hooks->Get_Clipboard() : std::string();
    if (text.size() > EDIT_PASTE_MAX) text.resize(EDIT_PASTE_MAX);
    if (text.empty()) return;
    // Every new line is made first, so that a failed allocation changes
    // nothing.
    const size_t breaks = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    std::vector<EDIT_LINE*> spare;
    for (size_t i = 0; i < breaks; ++i) {
        EDIT_LINE* l = new_line();
        if (!l) {
            for (EDIT_LINE* x : spare) delete x;
            return no_memory(ed);
        }
        spare.push_back(l);
    }
    EDIT_LINE* line = ed.cursor_line;
    int col = std::min(ed.cursor_column, EDIT_LINE_MAX);
    const int start_index = ed.cursor_index;
    // A cursor right of the text: blanks fill the gap, so the text is pasted where the cursor
    // stands.
    if (col > line->length) {
        std::memset(line->text + line->length, ' ', static_cast<size_t>(col - line->length));
        line->length = col;
    }
    int index = ed.cursor_index;
    size_t used = 0;
    for (char ch : text) {
        // Dropped, so that a break of carriage return and line feed counts once.
        if (ch == '\r') continue;
        if (ch == '\n') {
            EDIT_LINE* added = spare[used++];
            // What stood behind the cursor moves on to the new line. Pasting "X", break, "Y" at
            // column 2 of "abcd" first gives "abXcd", then "abX" and "cd", and at last "abX" and
            // "Ycd" with the cursor at column 1 of the second.
            added->length = line->length - col;
            std::memcpy(added->text, line->text + col, static_cast<size_t>(added->length));
            line->length = col;
            if (line->marked) {
                added->marked = 1;
                // The block grows with the pasted lines, and its end moves to the newest of them.
                if (!ed.block_end || ed.block_end == line) ed.block_end = added;
            }
            link_after(ed, line, added);
            line = added;
            ++index;
            col = 0;
            continue;
        }
        // The pushed text behind the cursor counts too: once the line is full, further characters
        // are left out up to the next break.
        if (col >= EDIT_LINE_MAX || line->length >= EDIT_LINE_MAX) continue; // dropped
        // Pasting always inserts, whatever the insert mode.
        std::memmove(line->text + col + 1, line->text + col, static_cast<size_t>(line->length - col));
        line->text[col] = ch;
        ++line->length;
        ++col;
    }
    ed.cursor_line = line;
    ed.cursor_index = index;
    ed.cursor_column = std::min(col, EDIT_LINE_MAX - 1);
    changed(ed, start_index);
    Scroll_View_To_Cursor(ed);
}

// ---- Search ----------------------------------------------------------------------------

namespace {
// Cuts blanks only, no tabs; a text of blanks alone becomes empty.
std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// The column of the first match at or after `from`, or -1. A match has to end within the line's
// length, so none runs across two lines. An empty `what` would match everywhere; the callers
// exclude it.
int find_in(const EDIT_LINE* line, int from, const std::string& what, int match_case) {
    const int n = static_cast<int>(what.size());
    for (int p = std::max(0, from); p + n <= line->length; ++p) {
        int k = 0;
        while (k < n && fold(line->text[p + k], match_case) == fold(what[static_cast<size_t>(k)], match_case)) ++k;
        if (k == n) return p;
    }
    return -1;
}
} // namespace

void Search_Dialog(EDITOR& ed) {
    // The dialog works on a copy, so cancelling leaves the previous search untouched.
    EDIT_SEARCH s = ed.search;
    if (!ed.hooks || !ed.hooks->Search_Dialog(ed, s)) return;
    s.text = trimmed(s.text);
    // A replacement of blanks alone becomes empty, and replacing then deletes the match.
    s.replacement = trimmed(s.replacement);
    ed.search = s;
    if (s.text.empty()) return;
    Search_Next(ed);
}

// match_column must be the start of a match on the cursor line, as find_in returned it. For "foo"
// replaced by "xy" in "ab foo cd", the column is 3, the rest " cd" and the new length 3 + 5 = 8,
// with the cursor at 5.
void Replace_At_Cursor(EDITOR& ed, int match_column) {
    EDIT_LINE* line = ed.cursor_line;
    const int n = static_cast<int>(ed.search.text.size());
    // Copied out first, because the replacement is written over the place where the rest stands.
    const std::string rest(line->text + match_column + n, static_cast<size_t>(line->length - match_column - n));
    std::string out = ed.search.replacement + rest;
    const int room = EDIT_LINE_MAX - match_column;
    // A line that grows beyond EDIT_LINE_MAX loses characters at its end.
    if (static_cast<int>(out.size()) > room) out.resize(static_cast<size_t>(room));
    std::memcpy(line->text + match_column, out.data(), out.size());
    line->length = match_column + static_cast<int>(out.size());
    // Searching goes on behind the replacement.
    ed.cursor_column = std::min({match_column + static_cast<int>(ed.search.replacement.size()), line->length,
                                 EDIT_LINE_MAX - 1});
    changed(ed, ed.cursor_index);
}

// The search starts at the cursor column and goes on at the end of each
// match or replacement, so adjacent matches are all found and a
// replacement is never searched again.
void Search_Next(EDITOR& ed) {
    const EDIT_SEARCH& s = ed.search;
    if (s.text.empty()) return;
    const int n = static_cast<int>(s.text.size());
    int count = 0;
    EDIT_LINE* line = ed.cursor_line;
    int index = ed.cursor_index;
    int from = ed.cursor_column;
    while (line) {
        const int p = find_in(line, from, s.text, s.match_case);
        if (p < 0) {
            // No match in the rest of this line: the next is searched from column 0. Past the last
            // line the search ends; it does not begin again at the top.
            line = line->next;
            ++index;
            from = 0;
            continue;
        }
        ed.cursor_line = line;
        ed.cursor_index = index;
        // Behind the match, so that the next call goes on from there instead of finding the same
        // place again.
        ed.cursor_column = std::min(p + n, EDIT_LINE_MAX - 1);
        if (s.mode == SEARCH_REPLACE_ALL) {
            Replace_At_Cursor(ed, p);
            ++count;
            // Behind the new text: replacing "a" by "aa" would otherwise never come to an end.
            from = p + static_cast<int>(s.replacement.size());
            continue;
        }
        // Selected first, so the match is visible while Ask_Replace waits. A cancelled question
        // and a plain search both leave it selected.
        Set_Selection(ed, index, p, index, p + n);
        Scroll_View_To_Cursor(ed);
        if (s.mode == SEARCH_ONLY) return;
        // Without hooks nobody can answer, so nothing is replaced.
        const int answer = ed.hooks ? ed.hooks->Ask_Replace(ed) : REPLACE_CANCEL;
        if (answer == REPLACE_CANCEL) return;
        if (answer == REPLACE_YES) {
            Clear_Selection(ed);
            Replace_At_Cursor(ed, p);
            from = p + static_cast<int>(s.replacement.size());
        } else {
            Clear_Selection(ed);
            from = p + n;
        }
    }
    if (ed.cursor_index >= ed.line_count) ed.cursor_index = ed.line_count - 1;
    Scroll_View_To_Cursor(ed);
    char text[100];
    if (s.mode == SEARCH_REPLACE_ALL) {
        std::snprintf(text, sizeof text, "%d Zeichenketten gefunden und ersetzt", count);
        status(ed, text);
    } else {
        status(ed, "Keine (weitere) Zeichenkette gefunden");
    }
}

// ---- Keyboard commands -------------------------------------------------------------------

int Handle_Editor_Key(EDITOR& ed, int key) {
    // A negative code is no key and leaves everything as it is. EDITOR_KEY_END comes back only
    // when a save hook agrees to end; all other keys, unknown ones too, give EDITOR_KEY_DONE.
    if (key < 0) return EDITOR_KEY_NONE;
    // Copying, the mode switch and marking or unmarking lines neither move
    // the cursor nor change the text: the selection stays. The deleting
    // commands take it; every other command clears it first.
    const bool takes_selection = (key >= 32 && key <= 255) || key == K_BACKSPACE ||
                                 key == K_CTRL_V || key == K_CTRL_X || key == K_DELETE;
    const bool leaves_selection = key == K_CTRL_C || key == K_INSERT || key == K_ALT_L || key == K_ALT_U;
    // The selection is kept as line and column numbers, which would mean other text once a command
    // has changed the lines.
    if (!takes_selection && !leaves_selection) Clear_Selection(ed);

    if (key >= 32 && key <= 255) {
        // A typed character replaces the selection; without one this call does nothing.
        Delete_Selection(ed);
        Type_Char(ed, key);
        return EDITOR_KEY_DONE;
    }
    switch (key) {
    case K_CTRL_C: Copy_Selection(ed); break;
    case K_BACKSPACE:
        if (ed.selection.active) {
            Delete_Selection(ed);
        } else if (ed.cursor_column > 0) {
            Move_Cursor(ed, -1, 0);
            // Right of the text this only moves the cursor, since Delete_Char finds nothing there.
            Delete_Char(ed);
        } else if (ed.windows_behaviour && ed.cursor_index > 0) {
            Set_Cursor(ed, ed.cursor_index - 1, 0);
            // The cursor is put on the seam before the join: "ab" above "cd" become "abcd" with
            // the cursor at column 2. At column 0 of the first line, or without windows_behaviour,
            // the key does nothing.
            ed.cursor_column = std::min(ed.cursor_line->length, EDIT_LINE_MAX - 1);
            Scroll_View_To_Cursor(ed);
            Join_Lines(ed);
        }
        break;
    // Tab moves the cursor and inserts nothing: from columns 0 to 7 it goes to 8, from 8 to 16.
    // Back it goes from 9 to 8 and from 8 to 0; at column 0, -1 / 8 is 0, so it stays.
    case K_TAB: Set_Cursor(ed, ed.cursor_index, (ed.cursor_column / 8 + 1) * 8); break;
    // To the previous tab stop.
    case K_SHIFT_TAB: Set_Cursor(ed, ed.cursor_index, (ed.cursor_column - 1) / 8 * 8); break;
    case K_RETURN:
        // Only with windows_behaviour does Return break the line; otherwise it just goes to the
        // start of the next one, or of the same one at the end of the text.
        if (ed.windows_behaviour) Split_Line(ed);
        Set_Cursor(ed, ed.cursor_index + 1, 0);
        break;
    case K_CTRL_V:
        Delete_Selection(ed);
        Paste_Clipboard(ed);
        break;
    case K_CTRL_X:
        // Copying has to come first, since deleting also clears the selection.
        Copy_Selection(ed);
        Delete_Selection(ed);
        break;
    case K_ALT_U: Unmark_Block(ed); break;
    case K_ALT_S: Split_Line(ed); break;
    case K_ALT_D: Remove_Block(ed); break;
    case K_ALT_J: Join_Lines(ed); break;
    case K_ALT_L: Mark_Lines(ed); break;
    case K_ALT_Z: Copy_Block(ed); break;
    case K_ALT_M: Move_Block(ed); break;
    case K_F1: Search_Dialog(ed); break;
    case K_F3:
        if (ed.hooks && ed.hooks->Save_And_End(ed)) return EDITOR_KEY_END;
        break;
    case K_F4:
        if (ed.hooks && ed.hooks->Ask_Save_And_End(ed)) return EDITOR_KEY_END;
        break;
    case K_F5: Clear_Line(ed); break;
    case K_F6: Truncate_Line(ed); break;
    case K_F7: Remove_Line(ed); break;
    case K_F8: Search_Next(ed); break;
    case K_F9: Add_Line_After(ed); break;
    case K_F10: Add_Line_Before(ed); break;
    case K_HOME: Set_Cursor(ed, ed.cursor_index, 0); break;
    case K_UP: Move_Cursor(ed, 0, -1); break;
    case K_DOWN: Move_Cursor(ed, 0, 1); break;
    case K_PGUP:
    case K_PGDN: {
        // A page turns the view by as many rows as the cursor moves.
        const int step = (key == K_PGUP ? -1 : 1) * std::max(1, ed.rows);
        const int before = ed.cursor_index;
        const int top = ed.top_index;
        Set_Cursor(ed, before + step, ed.cursor_column);
        // Uses the distance the cursor really went. With 20 rows, top 10 and cursor 15, page down
        // gives cursor 35 and top 30, the same row on the screen; if the text's end stops the
        // cursor after 4 lines, the view moves by 4 as well.
        Set_View(ed, top + (ed.cursor_index - before), ed.left_column);
        Scroll_View_To_Cursor(ed);
        break;
    }
    case K_LEFT: Move_Cursor(ed, -1, 0); break;
    case K_RIGHT: Move_Cursor(ed, 1, 0); break;
    // On a line of full length Set_Cursor holds the cursor on the last column, not behind it.
    case K_END: Set_Cursor(ed, ed.cursor_index, ed.cursor_line->length); break;
    case K_INSERT: ed.insert_mode = !ed.insert_mode; Editor_Dirty(ed, ed.cursor_index); break;
    case K_DELETE:
        if (ed.selection.active) Delete_Selection(ed);
        else Delete_Char(ed);
        break;
    // The column is kept: these two keys change the line only.
    case K_CTRL_END: Set_Cursor(ed, ed.line_count - 1, ed.cursor_column); break;
    case K_CTRL_HOME: Set_Cursor(ed, 0, ed.cursor_column); break;
    default: break;
    }
    return EDITOR_KEY_DONE;
}
