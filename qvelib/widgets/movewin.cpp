// Movable windows, the manager: the window records in their stacking list,
// the placement, the two swap-file areas of each form, and showing, hiding,
// raising, removing, cutting out and repairing windows.
#include "movewin_int.h"

#include "qvegraf.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvescreen.h"
#include "qvesheet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Stacks movable windows on one screen by saving and restoring pixel rectangles in a swap file.
// The list in MW runs from the bottom window at head to the top one at tail, and each form of a
// window can own two areas: the screen beneath it and its own picture. A window is defined, placed
// (which saves the background), has its content drawn and is then activated, which saves the
// picture; after that it is shown and hidden from these copies. State 1 is on the screen, 2
// hidden, 3 cut out until Repair_Destroyed_Move_Wins, 0 not yet shown.
MOVE_WIN_MANAGER MW;

namespace {

struct Rect {
    int x1, y1, x2, y2;
};

Rect rect_of(const MOVE_WIN* w) { return {w->x1, w->y1, w->x2, w->y2}; }

bool overlap(const Rect& a, const Rect& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

Rect intersection(const Rect& a, const Rect& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2),
            std::min(a.y2, b.y2)};
}

bool empty(const Rect& r) { return r.x1 > r.x2 || r.y1 > r.y2; }

// A form whose areas were written; a negative size only marks its picture
// as stale.
bool has_areas(const MOVE_WIN* w) { return w->areas.background >= 0 && w->areas.size != 0; }

// Writes an area at the offset; its size, 0 when the write failed.
int write_area(int offset, const MOVE_WIN* w) {
    int end = Write_Window_Rectangle(offset, w->x1, w->y1, w->x2, w->y2);
    return end < 0 ? 0 : end - offset;
}

// A window without areas, or an empty part, is passed over, so callers may hand in an intersection
// without testing it.
void restore_part(const MOVE_WIN* w, int offset, const Rect& part) {
    if (!has_areas(w) || offset < 0 || empty(part)) return;
    Read_Partial_Window_Rectangle(offset, w->x1, w->y1, w->x2, w->y2, part.x1, part.y1, part.x2,
                                  part.y2);
}

void save_part(const MOVE_WIN* w, int offset, const Rect& part) {
    if (!has_areas(w) || offset < 0 || empty(part)) return;
    Write_Partial_Window_Rectangle(offset, w->x1, w->y1, w->x2, w->y2, part.x1, part.y1, part.x2,
                                   part.y2);
}

bool unknown(MOVE_WIN* w) { return !w; }

void unlink(MOVE_WIN* w) {
    (w->previous ? w->previous->next : MW.head) = w->next;
    (w->next ? w->next->previous : MW.tail) = w->previous;
    w->previous = w->next = nullptr;
}

void append_on_top(MOVE_WIN* w) {
    w->previous = MW.tail;
    w->next = nullptr;
    (MW.tail ? MW.tail->next : MW.head) = w;
    MW.tail = w;
}

// Gives back the areas of both forms that lie at the end of the swap file.
void give_back(MOVE_WIN* w) {
    // Two rounds, because one form's areas may only reach the end once the other's are gone: with
    // areas at 0 to 1000, other_areas at 1000 to 2000 and swap_end 2000, the first round frees
    // other_areas and the second frees areas. Space in the middle of the file is not reclaimed
    // here.
    for (int round = 0; round < 2; ++round)
        for (MOVE_WIN_AREAS* a : {&w->areas, &w->other_areas}) {
            if (a->background < 0 || a->picture < 0) continue;
            int end = a->picture + std::abs(a->size);
            if (end >= MW.swap_end && a->background < MW.swap_end) {
                MW.swap_end = a->background;
                a->background = a->picture = -1;
            }
        }
}

void free_window(MOVE_WIN* w) {
    if (w->sheet_slot >= 0) Destroy_Prop_Sheet(w->sheet_slot);
    std::free(w);
}

void copy_text(char* to, const char* from, size_t max) {
    size_t n = from ? std::min(std::strlen(from), max) : 0;
    if (n) std::memcpy(to, from, n);
    to[n] = 0;
}

} // namespace

// ---- helpers the frame module shares ---------------------------------------------------

MOVE_WIN* MW_Find(int id) {
    if (!MW.initialised) return nullptr;
    for (MOVE_WIN* w = MW.head; w; w = w->next)
        if (w->id == id) return w;
    return nullptr;
}

MOVE_WIN* Find_Move_Win(int id) { return MW_Find(id); }

int MW_Content_Top(const MOVE_WIN* w) { return w->y1 + (MW.style == 1 ? 9 : 0); }

// Appends both areas at swap_end by writing the current screen twice: from 1000 with 500 per area,
// background is 1000, picture 1500 and swap_end 2000. The picture area is thus only reserved; it
// holds the real picture after MW_Save_Picture. A failed second write leaves size 0, which
// has_areas reads as no areas.
void MW_Allocate_Areas(MOVE_WIN* w) {
    w->areas.background = MW.swap_end;
    int size = write_area(MW.swap_end, w);
    MW.swap_end += size;
    w->areas.picture = MW.swap_end;
    size = write_area(MW.swap_end, w);
    MW.swap_end += size;
    w->areas.size = size;
}

void MW_Save_Background(MOVE_WIN* w) {
    if (has_areas(w)) Write_Window_Rectangle(w->areas.background, w->x1, w->y1, w->x2, w->y2);
}

// The saved pixels cover the whole rectangle, so the window must be topmost; a window above it
// would be overwritten.
void MW_Restore_Background(MOVE_WIN* w) {
    if (has_areas(w)) Read_Window_Rectangle(w->areas.background, w->x1, w->y1, w->x2, w->y2);
    w->state = 2;
    pxFlsh();
}

// Reads the window back from the screen, so nothing may cover it at this moment. The positive size
// ends a stale mark.
void MW_Save_Picture(MOVE_WIN* w) {
    if (!has_areas(w)) return;
    Write_Window_Rectangle(w->areas.picture, w->x1, w->y1, w->x2, w->y2);
    w->areas.size = std::abs(w->areas.size);
}

void MW_Draw_Picture(MOVE_WIN* w) {
    if (has_areas(w)) Read_Window_Rectangle(w->areas.picture, w->x1, w->y1, w->x2, w->y2);
    w->state = 1;
    pxFlsh();
}

// Position and areas change together, since the saved pixels fit only their own rectangle; state
// stays, and a second call undoes the first.
void MW_Swap_Forms(MOVE_WIN* w) {
    std::swap(w->x1, w->ox1), std::swap(w->y1, w->oy1);
    std::swap(w->x2, w->ox2), std::swap(w->y2, w->oy2);
    std::swap(w->areas, w->other_areas);
}

// Changes the order by taking the affected windows off the screen inside W and laying them down
// again. Only displayed windows above w that overlap it matter, and only their pixels inside W, so
// the rest of the screen is untouched. A window that is not displayed is just relinked.
void Raise_Move_Win(MOVE_WIN* w) {
    if (!w || w == MW.tail) return;
    bool marked = false;
    Rect W = rect_of(w), U{0, 0, -1, -1};
    if (w->state == 1) {
        // Old marks must go from the whole list, as the rebuilding loop also passes the windows
        // that were below w.
        for (MOVE_WIN* m = MW.head; m; m = m->next) m->mark = 0;
        w->mark = 1;
        for (MOVE_WIN* m = w->next; m; m = m->next) {
            if (m->state != 1 || !overlap(rect_of(m), W)) continue;
            m->mark = 1;
            Rect r = rect_of(m);
            U = marked ? Rect{std::min(U.x1, r.x1), std::min(U.y1, r.y1), std::max(U.x2, r.x2),
                              std::max(U.y2, r.y2)}
                       : r;
            marked = true;
        }
    }
    msHdCu();
    if (marked) {
        // From the top down, because each background contains the windows beneath it; w itself
        // comes last.
        for (MOVE_WIN* m = MW.tail; m != w; m = m->previous) {
            if (!m->mark) continue;
            restore_part(m, m->areas.background, intersection(rect_of(m), W));
            m->state = 2;
        }
        restore_part(w, w->areas.background, intersection(W, U));
        w->state = 2;
    }
    unlink(w);
    append_on_top(w);
    if (marked) {
        // From the bottom up in the new order: each background is saved before the picture covers
        // it, so it now holds the new neighbours below, and w goes on last.
        for (MOVE_WIN* m = MW.head; m != w; m = m->next) {
            if (!m->mark) continue;
            Rect part = intersection(rect_of(m), W);
            save_part(m, m->areas.background, part);
            restore_part(m, m->areas.picture, part);
            m->state = 1;
        }
        Rect part = intersection(W, U);
        save_part(w, w->areas.background, part);
        restore_part(w, w->areas.picture, part);
        w->state = 1;
        pxFlsh();
    }
    msShCu();
}

void Fit_Move_Win_To_Screen_Base(MOVE_WIN* w) {
    if (!w || w->state == 1) return;
    auto fit = [](int32_t& lo, int32_t& hi, int base_lo, int base_hi) {
        int size = hi - lo;
        if (lo < base_lo) {
            lo = base_lo;
        } else if (hi >= base_hi) {
            // With a base of 0 to 639, a window at 600 to 700 has size 100 and moves to 538 to
            // 638.
            lo = base_hi - 1 - size;
        } else {
            return;
        }
        hi = lo + size;
    };
    fit(w->x1, w->x2, MW.base_x1, MW.base_x2);
    fit(w->y1, w->y2, MW.base_y1, MW.base_y2);
}

// ---- the manager --------------------------------------------------------------------------

int Init_Move_Wins() {
    // Style and animation may be set before the start and outlive the reset. The old window list
    // is dropped without being freed, so Exit_Move_Wins has to come before a second start.
    int style = MW.style, animation = MW.animation;
    MW = MOVE_WIN_MANAGER{};
    MW.style = style, MW.animation = animation;
    MW.initialised = 1;
    MW.popped_slot = -1;
    MW.base_x2 = NPIXEL_X - 1, MW.base_y2 = NPIXEL_Y - 1;
    Set_Move_Win_Colours();
    return 0;
}

int Exit_Move_Wins() {
    if (!MW.initialised) return 0;
    while (MOVE_WIN* w = MW.tail) {
        if (w->state == 1) {
            Raise_Move_Win(w);
            MW_Restore_Background(w);
        }
        unlink(w);
        give_back(w);
        free_window(w);
    }
    MW.initialised = 0;
    return 1;
}

int Set_Move_Win_Screen_Base(int x1, int y1, int x2, int y2) {
    MW.base_x1 = x1, MW.base_y1 = y1, MW.base_x2 = x2, MW.base_y2 = y2;
    return 0;
}

int Set_Move_Win_Viewport() { return 0; }

int Define_Move_Win(const char* label, const MOVE_WIN_PICTURE* picture,
                    const MOVE_WIN_PICTURE* mask) {
    if (!MW.initialised) return 0;
    MOVE_WIN* w = static_cast<MOVE_WIN*>(std::calloc(1, sizeof(MOVE_WIN)));
    if (!w) return 0;
    copy_text(w->label, label, 33);
    w->id = ++MW.last_id;
    w->sheet_slot = -1;
    w->areas = w->other_areas = MOVE_WIN_AREAS{-1, -1, 0};
    if (picture) w->picture = *picture;
    if (mask) w->picture_mask = *mask;
    append_on_top(w);
    return w->id;
}

int Set_Move_Win_Start_Position(int id, int x1, int y1, int x2, int y2) {
    MOVE_WIN* w = MW_Find(id);
    if (unknown(w)) return id;
    // With panel_mode 1 the other form is the one being placed, so it becomes the current one
    // first.
    if (w->panel_mode == 1) MW_Swap_Forms(w);
    // The caller gives the content rectangle; the frame adds 9 rows above and 7 below, so 100 to
    // 200 becomes 91 to 207.
    if (MW.style == 1) y1 -= 9, y2 += 7;
    bool same = x1 == w->x1 && y1 == w->y1 && x2 == w->x2 && y2 == w->y2;
    bool size_changed = false;
    if (same) {
        if (w->panel_mode == 0) {
            Raise_Move_Win(w);
            return id;
        }
    } else {
        size_changed = x2 - x1 != w->x2 - w->x1 || y2 - y1 != w->y2 - w->y1 ||
                       w->areas.background < 0;
        // The old place must be cleared before the coordinates change, since the background is
        // restored to wherever they point.
        if (w->areas.background >= 0 && !w->folded && w->state == 1) MW_Restore_Background(w);
        w->x1 = x1, w->y1 = y1, w->x2 = x2, w->y2 = y2;
        if (size_changed)
            MW_Allocate_Areas(w);
        else
            MW_Save_Background(w);
        if (w->panel_mode == 0) return id;
    }
    MW_Save_Background(w);
    if (MW.animation) Animate_Move_Win(w);
    // Fresh areas hold only a copy of the screen, so there is no picture to show until
    // Activate_Move_Win saves one.
    if (size_changed) return id;
    MW_Draw_Picture(w);
    return id;
}

int Activate_Move_Win(int id) {
    MOVE_WIN* w = MW_Find(id);
    if (unknown(w)) return id;
    if (w->sheet_attached && Inquire_Prop_Sheet_Stack() >= 0) {
        int menu = QVEGetMenuActivity();
        Activate_Prop_Sheet();
        if (w->sheet_slot >= 0 && MW.popped_slot == w->sheet_slot &&
            MW.popped_level == Inquire_Prop_Sheet_Stack()) {
            // The sheet taken from the window's slot goes back there.
            Restore_Prop_Sheet(w->sheet_slot);
            MW.popped_slot = -1;
        } else {
            // A sheet defined anew replaces the stored one.
            if (w->sheet_slot >= 0) Destroy_Prop_Sheet(w->sheet_slot);
            w->sheet_slot = Copy_Prop_Sheet();
        }
        if (QVEGetMenuActivity() != menu) QVEMenuActivity(menu);
    }
    w->state = 1;
    Draw_Move_Win_Frame(w);
    MW_Save_Picture(w);
    pxFlsh();
    return id;
}

int Refresh_Move_Win(int id) {
    MOVE_WIN* w = MW_Find(id);
    if (unknown(w)) return id;
    w->state = 1;
    Draw_Move_Win_Frame(w);
    MW_Save_Picture(w);
    pxFlsh();
    return id;
}

int Show_Move_Win(int id) {
    MOVE_WIN* w = MW_Find(id);
    if (unknown(w)) return id;
    Raise_Move_Win(w);
    if (w->folded) {
        Toggle_Move_Win_Form(w);
        return id;
    }
    if (w->state != 1) {
        MW_Save_Background(w);
        MW_Draw_Picture(w);
    }
    return id;
}

int Hide_Move_Win(int id) {
    MOVE_WIN* w = MW_Find(id);
    if (unknown(w)) return id;
    // On top first, so the restored background cannot wipe a window above. A window in state 3
    // ends in state 2 as well, and a later repair leaves it hidden.
    Raise_Move_Win(w);
    if (w->state != 2 && w->state != 0) MW_Restore_Background(w);
    return id;
}

int Undefined_Move_Win(int id) {
    MOVE_WIN* w = MW_Find(id);
    if (unknown(w)) return id;
    if (w->state == 1) {
        Raise_Move_Win(w);
        MW_Restore_Background(w);
    }
    unlink(w);
    give_back(w);
    free_window(w);
    return id;
}

int Hide_Move_Wins_by_Rectangle(int x1, int y1, int x2, int y2) {
    if (!MW.initialised) return 0;
    Rect r{x1, y1, x2, y2};
    bool touched = false;
    msHdCu();
    // Top down for the same reason as in Raise_Move_Win; state 3 tells the repair which windows to
    // bring back.
    for (MOVE_WIN* w = MW.tail; w; w = w->previous) {
        if (w->state != 1 || w->folded || !overlap(rect_of(w), r)) continue;
        restore_part(w, w->areas.background, intersection(rect_of(w), r));
        w->state = 3;
        touched = true;
    }
    msShCu();
    if (touched) {
        // MW keeps a single rectangle, so a cut is to be repaired before the next one.
        MW.repair_mode = 1;
        MW.repair_x1 = x1, MW.repair_y1 = y1, MW.repair_x2 = x2, MW.repair_y2 = y2;
        pxFlsh();
    }
    return 0;
}

namespace {

int hide_all(bool folded_too) {
    int result = 0;
    for (MOVE_WIN* w = MW.tail; w; w = w->previous) {
        if (w->state != 1 || (w->folded && !folded_too)) continue;
        MW_Restore_Background(w);
        // Overwrites the 2 just set, so the repair can tell these windows from ones that were
        // already hidden.
        w->state = 3;
        result = 1;
    }
    MW.repair_mode = 2;
    return result;
}

} // namespace

int Hide_All_Move_Wins() {
    if (!MW.initialised) return 0;
    hide_all(false);
    return 0;
}

int Hide_Really_All_Move_Wins() {
    if (!MW.initialised) return 0;
    return hide_all(true);
}

int Repair_Destroyed_Move_Wins() {
    if (!MW.initialised) return 0;
    Rect r{MW.repair_x1, MW.repair_y1, MW.repair_x2, MW.repair_y2};
    msHdCu();
    // Bottom up, so each newly saved background includes the windows already put back below it.
    for (MOVE_WIN* w = MW.head; w; w = w->next) {
        if (w->state != 3) continue;
        if (MW.repair_mode == 1) {
            Rect part = intersection(rect_of(w), r);
            save_part(w, w->areas.background, part);
            restore_part(w, w->areas.picture, part);
            w->state = 1;
        } else if (MW.repair_mode == 2) {
            // The screen base may have changed meanwhile; the window moves before its background
            // is saved at the new place.
            if (!w->folded) Fit_Move_Win_To_Screen_Base(w);
            MW_Save_Background(w);
            MW_Draw_Picture(w);
            if (!w->folded && w->content_function) MW_Run_Content(w);
        }
    }
    msShCu();
    pxFlsh();
    return 0;
}

int Inquire_Move_Win_Position(int id, int* x, int* y) {
    MOVE_WIN* w = MW_Find(id);
    if (unknown(w)) return -1;
    // While folded, the ox and oy fields hold the open form, so its position is reported either
    // way. The result packs both facts: displayed and folded gives 1 + 4 = 5.
    int cx = w->folded ? w->ox1 : w->x1;
    int cy = w->folded ? w->oy1 : MW_Content_Top(w);
    if (x) *x = cx;
    if (y) *y = cy;
    return w->state + 4 * w->folded;
}

int Move_Win_Is_Icon(int id) {
    MOVE_WIN* w = MW_Find(id);
    return w ? (w->folded ? 1 : 0) : -1;
}

int Move_Win_Is_Visible(int id) {
    MOVE_WIN* w = MW_Find(id);
    return w && w->state == 1 ? 1 : 0;
}

int Set_Move_Win_Header_String(int id, const char* text) {
    MOVE_WIN* w = MW_Find(id);
    if (unknown(w)) return id;
    copy_text(w->title, text, 32);
    w->label[32] = 0;
    return id;
}

int Set_Move_Win_ReposMessageFunction(int id, MOVE_WIN_REPOS_FCT function) {
    MOVE_WIN* w = MW_Find(id);
    if (unknown(w)) return id;
    w->reposition_function = function;
    return id;
}

int Set_Redraw_Move_Win_Flag(int id) {
    MOVE_WIN* w = MW_Find(id);
    if (unknown(w)) return id;
    if (!w->folded) {
        if (w->first_open_function) w->first_open_function();
    } else {
        if (w->panel_mode == 2) w->panel_mode = 1;
        // The open form lies in other_areas while folded. The negative size marks its picture as
        // stale yet keeps the length for give_back; MW_Save_Picture turns it positive again.
        if (w->other_areas.size > 0) w->other_areas.size = -w->other_areas.size;
    }
    return id;
}

int Inquire_Move_Win_Swap_End() { return MW.swap_end; }
