// The sheet store: thirty slots, each holding a sheet taken off the stack
// with its members, to be brought back later at another place without
// defining it again. Also hiding and showing the current sheet, moving the
// current level, and the questions after level and displacement.
#include "sheet_int.h"

#include "qvemouse.h"
#include "qvescreen.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int k_slots = 30;
PROP_SHEET g_store[k_slots];
// Whether a slot holds a record with members.
bool g_held[k_slots];
// The last slot handed out in order; after all thirty, destroyed slots
// are handed out again, lowest first.
int g_marker = -1;
// The highest level left above the current one by Increment_Prop_Sheet_Stack
// (-1 none).
int g_lifted_top = -1;

bool slot_ok(const char* fn, int slot) {
    if (slot >= 0 && slot < k_slots && g_held[slot]) return true;
    std::printf("%s: Ablageplatz %d ungueltig\n", fn, slot);
    return false;
}

bool slot_on_stack(int slot) {
    for (int l = 0; l <= PS_Level; ++l)
        if (PS_Stack[l].from_store == slot + 1) return true;
    return false;
}

void free_slot(int slot) {
    PROP_SHEET& r = g_store[slot];
    if (r.members) {
        for (int i = 0; i < r.capacity; ++i)
            PS_Free_Member_Data(&r.members[i]);
        std::free(r.members);
    }
    PS_Free_Registers(&r);
    r.members = nullptr;
    g_held[slot] = false;
}

// The level below becomes current.
void leave_level() {
    PS_Stack[PS_Level].members = nullptr;
    PS_Stack[PS_Level].from_store = 0;
    --PS_Level;
    if (PS_Level >= 0) PS_Member_Count = PS_Stack[PS_Level].capacity;
}

} // namespace

void PS_Reset_Store() {
    for (int i = 0; i < k_slots; ++i)
        if (g_held[i]) free_slot(i);
    g_marker = -1;
    g_lifted_top = -1;
}

int Copy_Prop_Sheet() {
    PROP_SHEET* s = PS_Current();
    if (!s) {
        std::printf("Copy_Prop_Sheet: Kein Property-Sheet definiert\n");
        return -1;
    }
    int slot = -1;
    if (g_marker < k_slots - 1) {
        slot = ++g_marker;
    } else {
        for (int i = 0; i < k_slots && slot < 0; ++i)
            if (!g_held[i]) slot = i;
    }
    if (slot < 0) {
        std::printf("Copy_Prop_Sheet: Anzahl PropertySheets zu gross.\n");
        return -1;
    }
    // The background saved under the sheet stays on the screen rectangles'
    // stack only as long as the sheet is defined there: dropped unseen, it
    // cannot come back over a sheet below when that is closed.
    if (s->background.saved) {
        Restore_Screen_Rectangle(0, 0, 0, -1);
        s->background.saved = 0;
    }
    if (s->mouse_restricted) Push_Mouse_Move_Restriction();
    s->mouse_restricted = 0;
    if (!s->from_store) Restore_Mouse_Position();
    g_store[slot] = *s;
    g_store[slot].from_store = 0;
    g_held[slot] = true;
    leave_level();
    return slot;
}

void Pop_Prop_Sheet(int slot, int x, int y) {
    if (!slot_ok("Pop_Prop_Sheet", slot)) return;
    if (PS_Level >= PS_MAX_LEVELS - 1) {
        std::printf("Pop_Prop_Sheet: Anzahl PropertySheets zu gross.\n");
        return;
    }
    if (slot_on_stack(slot)) {
        std::printf("Pop_Prop_Sheet: Ablageplatz %d liegt schon auf dem Stapel\n", slot);
        return;
    }
    ++PS_Level;
    PROP_SHEET* s = &PS_Stack[PS_Level];
    *s = g_store[slot];
    s->from_store = slot + 1;
    PS_Member_Count = s->capacity;
    int dx = x - s->x1, dy = y - s->y1;
    if (dx || dy) {
        s->x1 += dx, s->x2 += dx, s->y1 += dy, s->y2 += dy;
        s->total_dx += dx, s->total_dy += dy;
        for (int i = 0; s->members && i < s->capacity; ++i) {
            PS_MEMBER& m = s->members[i];
            m.x1 += dx, m.x2 += dx, m.y1 += dy, m.y2 += dy;
        }
    }
}

void Push_Prop_Sheet(int slot) {
    if (PS_Level < 0 || PS_Level >= PS_MAX_LEVELS) {
        std::printf("Push_Prop_Sheet: Anzahl PropertySheets zu gross.\n");
        return;
    }
    if (!slot_ok("Push_Prop_Sheet", slot)) return;
    PROP_SHEET* s = PS_Current();
    if (s->from_store != slot + 1) {
        std::printf("Push_Prop_Sheet: Ablageplatz %d ist nicht das aktuelle Sheet\n", slot);
        return;
    }
    PROP_SHEET& r = g_store[slot];
    r.x1 = s->x1, r.y1 = s->y1, r.x2 = s->x2, r.y2 = s->y2;
    r.total_dx = s->total_dx, r.total_dy = s->total_dy;
    if (s->mouse_restricted) Push_Mouse_Move_Restriction();
    s->mouse_restricted = 0;
    leave_level();
}

int Restore_Prop_Sheet(int slot) {
    PROP_SHEET* s = PS_Current();
    if (!s) {
        std::printf("Restore_Prop_Sheet: Kein Property-Sheet definiert\n");
        return PS_Level;
    }
    if (!slot_ok("Restore_Prop_Sheet", slot)) return PS_Member_Count;
    if (s->from_store != slot + 1) {
        std::printf("Restore_Prop_Sheet: Ablageplatz %d ist nicht das aktuelle Sheet\n", slot);
        return PS_Member_Count;
    }
    if (s->mouse_restricted) Push_Mouse_Move_Restriction();
    s->mouse_restricted = 0;
    g_store[slot] = *s;
    g_store[slot].from_store = 0;
    leave_level();
    return PS_Level >= 0 ? PS_Member_Count : PS_Level;
}

void Destroy_Prop_Sheet(int slot) {
    if (!slot_ok("Destroy_Prop_Sheet", slot)) return;
    if (slot_on_stack(slot)) {
        std::printf("Destroy_Prop_Sheet: Ablageplatz %d liegt auf dem Stapel\n", slot);
        return;
    }
    free_slot(slot);
}

int Hide_Prop_Sheet() {
    PROP_SHEET* s = PS_Current();
    if (!s || s->hidden) {
        std::printf("Hide_Prop_Sheet: kein sichtbares Property-Sheet\n");
        return 1;
    }
    PROP_SHEET_STILL_MOVING = 1;
    s->hidden = 1;
    s->title_state = -std::abs(s->title_state);
    if (s->mouse_restricted) Push_Mouse_Move_Restriction();
    s->mouse_restricted = 0;
    msHdCu();
    int r = Copy_Screen_Rectangle(s->x1, s->y1, s->x2, s->y2);
    if (s->background.saved) {
        PS_Restore_Rect(&s->background);
        r = 0;
    }
    msShCu();
    pxFlsh();
    return r;
}

void Show_Prop_Sheet() {
    PROP_SHEET* s = PS_Current();
    if (!s || !s->hidden) {
        std::printf("Show_Prop_Sheet: kein verborgenes Property-Sheet\n");
        return;
    }
    s->hidden = 0;
    s->title_state = std::abs(s->title_state);
    msHdCu();
    if (s->framed) {
        PS_Save_Rect(&s->background, s->x1, s->y1, s->x2 + PS_Shadow_Dx, s->y2 + PS_Shadow_Dy);
        Draw_Prop_Sheet_Box(s->x1, s->y1, s->x2, s->y2);
    } else {
        PS_Keep_Fg keep;
        PS_Box(1, s->x1, s->y1, s->x2, s->y2);
    }
    Paste_Screen_Rectangle(s->x1, s->y1, s->x2, s->y2);
    msShCu();
    s->mouse_restricted = Pop_Mouse_Move_Restriction(s->x1, s->y1, s->x2, s->y2) == 0;
    msStCu((s->x1 + s->x2) / 2, (s->y1 + s->y2) / 2);
    pxFlsh();
    PROP_SHEET_STILL_MOVING = 0;
}

int Increment_Prop_Sheet_Stack(int n) {
    int level = PS_Level + n;
    // Upwards only as far as the sheets left there by a move down.
    int top = g_lifted_top > PS_Level ? g_lifted_top : PS_Level;
    if (level > top || level < -1) {
        std::printf("Increment_Prop_Sheet_Stack: Ebene %d ungueltig\n", level);
        return PS_Level >= 0 ? PS_Member_Count : PS_Level;
    }
    if (PS_Level >= 0 && !PS_Stack[PS_Level].activated)
        PS_Stack[PS_Level].saved_member_count = PS_Member_Count;
    g_lifted_top = level < top ? top : -1;
    PS_Level = level;
    if (level < 0) return level;
    PROP_SHEET& s = PS_Stack[level];
    PS_Member_Count = s.activated ? s.capacity : s.saved_member_count;
    return PS_Member_Count;
}

int Inquire_Prop_Sheet_Stack() {
    return PS_Level;
}

void Inquire_Prop_Sheet_Displacement(int* dx, int* dy) {
    PROP_SHEET* s = PS_Current();
    if (dx) *dx = s ? s->total_dx : 0;
    if (dy) *dy = s ? s->total_dy : 0;
}
