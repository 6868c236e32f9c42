// The table editor: a cell cursor moved over a table, one cell edited at a
// time, and the key that ended each cell edit acted on: cursor moves and
// scrolling, inserting and deleting lines, marking a block of lines and
// copying, moving or deleting it, filling a column and sorting the lines.
#include "sheet_int.h"

#include "qvetabel.h"

#include "qvekeys.h"
#include "qvemouse.h"
#include "plat/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Runs the table editor on one shared state, TABEL_EDIT, reached through E. Edit_Tabel chooses the
// table and the starting cell, then loop alternates between editing a cell and passing the code
// that ended it to act, until act returns false or no line is left. The cursor and the marks live
// in E while the scroll position lives in the table, so marks have to be copied over by sync_marks
// before anything that reads them from the table. Inserting or deleting lines shifts the marks in
// step, and loop brings line and column back into range before each cell edit.
char PS_Tabel_Last_Message[256];

// Line a is required, the others may be null. In the stored copy a missing b still leaves an empty
// line, whereas a missing c or d leaves nothing: "x" and "y" alone are kept as "x\ny\n". The copy
// is cut at 255 characters, the drawn message is not.
void PS_Tabel_Message(const char* a, const char* b, const char* c, const char* d) {
    std::snprintf(PS_Tabel_Last_Message, sizeof PS_Tabel_Last_Message, "%s\n%s\n%s%s%s%s", a,
                  b ? b : "", c ? c : "", c ? "\n" : "", d ? d : "", d ? "\n" : "");
    Init_Message();
    for (const char* l : {a, b, c, d})
        if (l) Fill_Message(l);
    Draw_Message();
}

namespace {

int H() { return PS_Char_Height; }
// Edit_Tabel divides by this width, so it must not be zero.
int W() { return PS_Char_Width > 0 ? PS_Char_Width : 1; }

TABEL_EDIT_STATE& E = TABEL_EDIT;

// Every column of the table placed at its member's box (the sheet may
// have moved since it was drawn).
void place_columns(PS_TABEL* t) {
    PROP_SHEET* s = PS_Current();
    if (!s || !s->members) return;
    for (int i = 0; i < s->capacity; ++i) {
        PS_MEMBER& m = s->members[i];
        if (m.type != PS_TABLE_COLUMN || !m.data) continue;
        PS_TABEL_COLUMN* c = static_cast<PS_TABEL_COLUMN*>(m.data);
        // Edit_Tabel turns the mouse position into a cell with these corners, and Draw_Tabel_Lines
        // paints at them; old values would put both in the wrong place.
        if (c->tabel == t) c->x = m.x1, c->y = m.y1;
    }
}

void poll() {
    // The callback is fetched anew on each call, so a client can set or remove it while the editor
    // runs.
    E.poll_info_func = TABEL_POLL_INFO_FUNC;
    if (!E.poll_info_func || !E.tabel) return;
    PS_TABEL* t = E.tabel;
    TABEL_POLL_INFO info;
    info.at_first_line = E.line == 0;
    info.at_last_line = E.line == t->line_count - 1;
    info.at_first_column = E.column == 0;
    info.at_last_column = E.column == t->column_count - 1;
    info.mark_start_set = E.mark_start >= 0;
    // E.column may come straight from a caller, and a number past the last column is reported as
    // kind 0 instead of being looked up.
    info.kind = E.column < t->column_count ? t->columns[E.column]->kind : 0;
    info.line_count = t->line_count;
    info.mark_end_set = E.mark_end >= 0;
    info.cell_store_full = E.cell_store_full;
    info.scroll = t->scroll;
    E.poll_info_func(&info);
}

// The marks of the editor go to the table, which draws them.
void sync_marks() {
    E.tabel->mark_start = E.mark_start;
    E.tabel->mark_end = E.mark_end;
}

void redraw_from(int from) {
    PS_TABEL* t = E.tabel;
    sync_marks();
    // Passing the end of the view as the upper bound lets Draw_Tabel_Lines tell whether more lines
    // follow below it.
    Draw_Tabel_Lines(t, from, t->scroll + t->visible);
}
void redraw_all() { redraw_from(E.tabel->scroll); }

int last_visible() { return E.tabel->scroll + E.tabel->visible - 1; }

bool any_active(const PS_TABEL* t) {
    for (int i = 0; i < t->column_count; ++i)
        if (t->columns[i]->activity == 1) return true;
    return false;
}

// A line whose lock stays after the client was told: the lock callback
// runs for a locked line. A lock list shorter than the table is reported.
bool locked(PS_TABEL* t, int line) {
    if (!t->lock_on) return false;
    if (line >= t->lock_count) {
        std::printf("Kette kaputt\n");
        std::fflush(stdout);
        return false;
    }
    if (!t->locks[line]) return false;
    if (!t->lock_callback) return true;
    t->lock_callback();
    // The callback may release the lock or change the list, so both the length and the entry are
    // read again after it.
    return line < t->lock_count && t->locks[line] != 0;
}

void next_column(int step) {
    int n = E.tabel->column_count;
    // The remainder of a negative number is negative in C++, hence the second step: from column 0
    // of 4, a step of -1 gives -1, then 3.
    E.column = ((E.column + step) % n + n) % n;
}

// Moves to the next column, and from the last one to column 0 of the next line. On the last line
// it appends a new one if the table may grow; where no further line is possible the cursor stays
// on its line, but already in column 0.
void enter() {
    PS_TABEL* t = E.tabel;
    E.char_pos = 0;
    if (E.column < t->column_count - 1) {
        ++E.column;
        return;
    }
    E.column = 0;
    // On the bottom row the view has to scroll before the cursor goes down. The two checks first
    // rule out the case where no line can follow, which would scroll for nothing.
    if (E.line == last_visible()) {
        if (t->max_lines >= 0 && (E.line >= t->max_lines - 1 || t->max_lines == 0)) return;
        if (t->constant_size >= 1 && E.line == t->line_count - 1) return;
        ++t->scroll;
        redraw_all();
    }
    if (E.line == t->line_count - 1) {
        // A negative max_lines means no limit. The position -1 appends, and the cursor follows
        // only if the line was really added.
        if (E.mode == 0 && (t->max_lines < 0 || t->line_count < t->max_lines) &&
            Insert_Tabel_Line(t, -1)) {
            redraw_from(E.line);
            ++E.line;
        }
        return;
    }
    ++E.line;
}

void insert_line(bool before) {
    PS_TABEL* t = E.tabel;
    if ((t->max_lines >= 0 && (t->line_count == t->max_lines || t->max_lines == 0)) ||
        t->constant_size >= 1)
        return;
    int& ms = E.mark_start;
    int& me = E.mark_end;
    if (before) {
        if (!Insert_Tabel_Line(t, E.line)) return;
        if (ms >= 0 && ms >= E.line) {
            ++ms;
            if (me >= 0) ++me;
        } else if (ms >= 0 && ms < E.line && me >= E.line) {
            ++me;
        }
        redraw_from(E.line);
        // The cursor stays with the line it was on, which has just been pushed below the view, so
        // the view follows it by one.
        if (E.line == last_visible()) {
            ++t->scroll;
            redraw_all();
        }
        ++E.line;
    } else {
        if (!Insert_Tabel_Line(t, E.line + 1)) return;
        // The new line comes after the cursor, so a block ending at the cursor line does not grow,
        // and the cursor itself stays where it is.
        if (ms >= 0 && E.line < ms) {
            ++ms;
            if (me >= 0) ++me;
        } else if (ms >= 0 && ms <= E.line && E.line < me) {
            ++me;
        }
        redraw_from(E.line + 1);
    }
}

// false when no line is left (the editor ends).
bool delete_line() {
    PS_TABEL* t = E.tabel;
    // A refused deletion still returns true, because the editor goes on.
    if (t->max_lines == 0 || t->constant_size >= 1) return true;
    if (locked(t, E.line)) return true;
    Delete_Tabel_Line(t, E.line);
    int& ms = E.mark_start;
    int& me = E.mark_end;
    if (ms >= 0) {
        if (E.line < ms) {
            --ms;
            if (me >= 0) --me;
        } else if (E.line <= std::max(me, ms)) {
            // A single marked line counts as a block of one: deleting it
            // leaves no mark behind on the line that moves up.
            if (me < 0) me = ms;
            --me;
            if (me < ms) ms = me = -1;
        }
    }
    redraw_from(E.line);
    if (t->line_count == 0) return false;
    E.line = std::min(E.line, t->line_count - 1);
    if (E.line < t->scroll) {
        --t->scroll;
        redraw_all();
    }
    return true;
}

// The first call sets the start of the block, the second its end, and further calls change nothing
// until the marks are removed.
void mark() {
    if (E.tabel->constant_size > 1) return;
    if (E.mark_start < 0) {
        E.mark_start = E.line;
    } else if (E.mark_end < 0) {
        E.mark_end = E.line;
        if (E.line < E.mark_start) std::swap(E.mark_start, E.mark_end);
    }
    redraw_all();
}

void copy_block() {
    PS_TABEL* t = E.tabel;
    if (E.mark_start < 0 || t->max_lines == 0 || t->constant_size >= 1) return;
    if (E.mark_end < 0) E.mark_end = E.mark_start;
    // The last line of the block is allowed as a target, since the copy then lands directly behind
    // the block and does not split it.
    if (E.mark_start <= E.line && E.line < E.mark_end) {
        sync_marks();
        PS_Tabel_Message("Ein markierter Block kann nicht", "in sich selbst kopiert werden.");
        return;
    }
    int n = E.mark_end - E.mark_start + 1;
    for (int k = 0; k < n; ++k) {
        if (t->max_lines >= 0 && t->line_count == t->max_lines) break;
        if (!Copy_Tabel_Line(t, E.mark_start + k, E.line + 1 + k)) break;
        if (E.mark_start > E.line) ++E.mark_start, ++E.mark_end;
    }
    redraw_all();
}

void move_block() {
    PS_TABEL* t = E.tabel;
    if (E.mark_start < 0) return;
    if (E.mark_end < 0) E.mark_end = E.mark_start;
    // The line directly above the block is refused too, because the block would end up where it
    // already is.
    if (E.mark_start - 1 <= E.line && E.line <= E.mark_end) {
        sync_marks();
        PS_Tabel_Message("Ein markierter Block kann nicht", "in sich selbst verschoben werden.");
        return;
    }
    // The lines are first inserted at the new place and then deleted at the old one, so the table
    // grows for a while. With 2 to 3 marked and the cursor on 5, they are copied to 6 and 7 and
    // end at 4 and 5 after the deletion.
    int n = E.mark_end - E.mark_start + 1, moved = 0;
    for (int k = 0; k < n; ++k) {
        int at = E.line + 1 + k;
        if (!Insert_Tabel_Line(t, at)) break;
        if (at > t->line_count - 1) at = t->line_count - 1;
        if (E.mark_start > E.line) ++E.mark_start, ++E.mark_end;
        int from = E.mark_start + k;
        Copy_Tabel_Line_Values(t, at, from);
        if (from < t->id_count && at < t->id_count) {
            // The id is handed over, not copied, so the two lines never carry the same one while
            // both exist. The lock below is treated likewise.
            t->line_ids[at] = t->line_ids[from];
            t->line_ids[from] = 0;
        }
        if (t->lock_on && from < t->lock_count && at < t->lock_count) {
            t->locks[at] = t->locks[from];
            t->locks[from] = 0;
        }
        ++moved;
    }
    // Only the lines that found their new place leave the old one.
    for (int k = 0; k < moved; ++k) Delete_Tabel_Line(t, E.mark_start);
    E.mark_start = E.mark_end = -1;
    redraw_all();
}

// false when no line is left.
bool delete_block() {
    PS_TABEL* t = E.tabel;
    if (E.mark_start < 0 || t->max_lines == 0 || t->constant_size >= 1) return true;
    if (E.mark_end < 0) E.mark_end = E.mark_start;
    int n = E.mark_end - E.mark_start + 1;
    int at = E.mark_start;
    for (int k = 0; k < n && at < t->line_count; ++k) {
        if (locked(t, at)) ++at;
        else Delete_Tabel_Line(t, at);
    }
    E.mark_start = E.mark_end = -1;
    if (t->line_count == 0) {
        t->scroll = 0;
        redraw_all();
        return false;
    }
    E.line = std::min(E.line, t->line_count - 1);
    if (E.line < t->scroll) t->scroll = std::max(E.line - t->visible + 1, 0);
    redraw_all();
    return true;
}

void exit_editor() {
    sync_marks();
    // In this mode the cell stays marked after the editor has ended, unless a marker is already
    // shown.
    if (E.stay_in_cell && !E.marker.shown) PS_Tabel_Mark_Cell();
    poll();
}

// Acts on the code; false when the editor ends.
bool act(int code) {
    PS_TABEL* t = E.tabel;
    int n = t->column_count;
    switch (code) {
    case 328:
        if (E.line > 0) {
            // The comma makes scrolling and redrawing depend on the same condition; the same form
            // is used in the cases below.
            if (E.line == t->scroll) --t->scroll, redraw_all();
            --E.line;
        }
        break;
    case 336:
        if (E.line < t->line_count - 1) {
            if (E.line == last_visible()) ++t->scroll, redraw_all();
            ++E.line;
        }
        break;
    case 329:
        E.line = std::max(E.line - t->visible, 0);
        if (E.line < t->scroll) t->scroll = E.line, redraw_all();
        break;
    case 337:
        E.line = std::min(E.line + t->visible, t->line_count - 1);
        if (E.line > last_visible()) t->scroll = E.line - t->visible + 1, redraw_all();
        break;
    case 375:
        E.line = 0;
        if (t->scroll > 0) t->scroll = 0, redraw_all();
        break;
    case 373:
        E.line = t->line_count - 1;
        if (E.line > last_visible()) t->scroll = E.line - t->visible + 1, redraw_all();
        break;
    case 9:
    case 333:
        next_column(1);
        E.char_pos = 0;
        break;
    case 271:
        next_column(-1);
        E.char_pos = 0;
        break;
    case 331:
        next_column(-1);
        // Going left enters the column at its last character, so the cursor continues from the
        // right edge.
        E.char_pos = std::max(t->columns[E.column]->width - 1, 0);
        break;
    case 327:
    case 335:
        // Searches from the left for 327 and from the right for 335. Without an active column the
        // cursor keeps its column.
        for (int k = 0; k < n; ++k) {
            int i = code == 327 ? k : n - 1 - k;
            if (t->columns[i]->activity == 1) {
                E.column = i;
                break;
            }
        }
        E.char_pos = 0;
        break;
    case 13:
        enter();
        break;
    case 321:
        return delete_line();
    case 324:
    case 323:
        insert_line(code == 324);
        break;
    case 294:
        mark();
        break;
    case 278:
        E.mark_start = E.mark_end = -1;
        redraw_all();
        break;
    case 300:
        copy_block();
        break;
    case 306:
        move_block();
        break;
    case 288:
        return delete_block();
    case 302:
        // Fill_Tabel_Column takes the marked range from the table, not from E, so the marks must
        // be handed over first.
        sync_marks();
        Fill_Tabel_Column(t->columns[E.column], E.line);
        redraw_all();
        break;
    case 287:
        sync_marks();
        // A result of 0 means that nothing was sorted, and cursor and view then stay where they
        // are.
        if (Sort_Tabel()) {
            t->scroll = 0;
            redraw_all();
            E.line = 0;
        }
        break;
    case 27:
        return false;
    default:
        break;
    }
    sync_marks();
    return true;
}

// Codes that change the column. Only these can be repeated by loop to get past an inactive column;
// repeating a vertical one would never leave it.
bool horizontal(int code) {
    return code == 9 || code == 333 || code == 271 || code == 331 || code == 327 || code == 335 ||
           code == 13;
}

void loop() {
    PS_TABEL* t = E.tabel;
    // The marks are taken over from the table, so a block survives leaving and re-entering the
    // editor.
    E.mark_start = t->mark_start;
    E.mark_end = t->mark_end;
    // Only mode 0 lets enter append a line at the end of the table.
    E.mode = t->max_lines == 0 || t->constant_size == 1 ? 1 : t->constant_size == 2 ? 2 : 0;
    E.stay_in_cell = TABEL_STAY_IN_TAB_MODE;
    PS_Tabel_Unmark_Cell(nullptr);
    for (;;) {
        // This test must come before the clamp, whose upper bound would be -1 for an empty table,
        // below its lower bound.
        if (t->line_count <= 0) return exit_editor();
        E.line = std::clamp(E.line, 0, t->line_count - 1);
        E.column = std::clamp(E.column, 0, std::max(t->column_count - 1, 0));
        E.at_first_line = E.line == 0;
        E.at_last_line = E.line == t->line_count - 1;
        poll();
        int code;
        if (t->columns[E.column]->activity == 1) {
            Edit_Tabel_Cell();
            code = E.last_code;
            // This code leaves at once, without the final poll and cell marking of exit_editor.
            if (code == -99) return;
        } else {
            // An inactive column is passed over in the direction the cursor
            // came from; a code that would leave it here goes on to the
            // right, and a table without an active column ends the editor.
            if (!any_active(t)) return exit_editor();
            code = horizontal(E.last_code) ? E.last_code : 9;
            // The chosen code is kept, so several inactive columns in a row are passed in the same
            // direction.
            E.last_code = code;
        }
        if (!act(code)) return exit_editor();
    }
}

void append_first_line(PS_TABEL* t) {
    if (!Insert_Tabel_Line(t, -1)) return;
    // The scroll position has not changed, so Draw_Tabel_Lines would not paint the numbers by
    // itself.
    if (t->count_on) PS_Draw_Line_Numbers(t, false);
    Draw_Tabel_Lines(t, 0, 1);
}

} // namespace

// With a member the editor starts at the cell under the mouse; with null it resumes at the table
// and cell held in E.
void Edit_Tabel(PS_MEMBER* member) {
    if (member) {
        PS_TABEL_COLUMN* c = static_cast<PS_TABEL_COLUMN*>(member->data);
        if (!c || !c->tabel) return;
        PS_TABEL* t = c->tabel;
        place_columns(t);
        E.tabel = t;
        E.column = 0;
        for (int i = 0; i < t->column_count; ++i)
            if (t->columns[i] == c) E.column = i;
        int line = (M_YPOS - c->y - 5) / (H() + 2) + t->scroll;
        line = std::min(line, t->scroll + t->visible - 1);
        line = std::min(line, c->count - 1);
        E.line = std::max(line, 0);
        // The text begins 8 to the right of the corner: 30 to the right with a character width of
        // 8 gives position 2.
        E.char_pos = std::clamp((M_XPOS - c->x - 8) / W(), 0, std::max(c->width - 1, 0));
        E.last_code = 0;
        if (t->line_count <= 0) {
            append_first_line(t);
            PS_Tabel_Clear_Pending_Key();
        }
        return loop();
    }
    PS_TABEL* t = E.tabel;
    if (!t || t->column_count <= 0) return;
    place_columns(t);
    if (t->line_count <= 0) {
        // Without a mouse click an empty table gets its first line only once there is key input;
        // until then the client is merely polled.
        if (hitkey() < 0 && !PS_Tabel_Pending_Value_Key()) return poll();
        append_first_line(t);
    }
    loop();
}

// Starts the editor at a given cell with the marks removed. Column and line are not checked here,
// since loop limits them. If the number does not lead to a table, the editor resumes with whatever
// E already holds.
void Run_Editing_Tabel(int tabel, int column, int line) {
    PS_MEMBER* m = tabel >= 0 ? PS_Added_Member(tabel) : nullptr;
    if (m && m->type == PS_TABLE && m->data) {
        PS_TABEL* t = static_cast<PS_TABEL*>(m->data);
        E.tabel = t;
        E.column = column;
        E.line = line;
        E.char_pos = 0;
        E.last_code = 0;
        t->mark_start = t->mark_end = -1;
    }
    Edit_Tabel(nullptr);
}

