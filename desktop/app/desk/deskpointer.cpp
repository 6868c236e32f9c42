// The mouse on the desk area: hovering over a component, selecting,
// dragging, and opening or running objects by click and double click.
#include "deskpointer.h"

#include "deskdraw.h"
#include "desklayout.h"
#include "deskview.h"
#include "progreg.h"

#include "qvegraf.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"

#include "plat/clock.h"

#include <cstdint>
#include <cstdlib>
#include <string>

DESK_POINTER_HOOKS Desk_Pointer_Hooks{};

namespace {

// The waits of the hover: its events, and how long one wait lasts before
// the started programs are polled again.
constexpr unsigned HOVER_EVENTS = 0x4001402A;
constexpr unsigned DRAG_EVENTS = 0x21;
constexpr int HOVER_POLL_MS = 200;

void draw(DESKTOP_OBJECT* o) {
    if (o && Desk_Pointer_Hooks.draw_object) Desk_Pointer_Hooks.draw_object(o);
}

// Screen rectangle of an object of the open folder.
void screen_box(const DESKTOP_OBJECT* o, int* x1, int* y1, int* x2, int* y2) {
    *x1 = o->x - DESKV.scroll_x + DESKV.left;
    *y1 = o->y - DESKV.scroll_y + DESKV.top;
    *x2 = *x1 + o->width;
    *y2 = *y1 + o->height;
}

bool inside_desk(int x, int y) {
    return x >= DESKV.left && x < DESKV.right && y >= DESKV.top && y < DESKV.bottom;
}

int animation_flags() {
    return Desk_Pointer_Hooks.animation_flags ? Desk_Pointer_Hooks.animation_flags() : ~0;
}

bool far_from(int x0, int y0, int x, int y, int tolerance) {
    return std::abs(x - x0) > tolerance || std::abs(y - y0) > tolerance;
}

// Without a pressed button: the info box of a component the pointer rests
// on, until something else happens.
void hover() {
    if (!(animation_flags() & DESK_ANIMATION_INFO_ON_HOVER)) return;
    // Once shown, the box is not shown again before the pointer moved on.
    DESKTOP_OBJECT* shown = nullptr;
    int shown_x = 0, shown_y = 0;
    for (;;) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        m.timeout = HOVER_POLL_MS;
        const unsigned r = GetQVEMessage(HOVER_EVENTS, &m);
        if (r & QVE_LOOP_ENDED) return;
        if (M_LEFT && !inside_desk(M_XPOS, M_YPOS) && M_XPOS < NPIXEL_X - 82) {
            // A press that jumped off the desk (onto the tool bar, say) in
            // the same poll belongs to the sheet: it reads the event again,
            // not the release a quick click brings along.
            UnGet_Mouse_Event();
            return;
        }
        if (DESKV.resized || M_LEFT || M_RIGHT || M_SCROLL || !inside_desk(M_XPOS, M_YPOS) || hitkey() >= 0) return;
        if (Desk_Pointer_Hooks.poll_processes) Desk_Pointer_Hooks.poll_processes();
        DESKTOP_OBJECT* o = Desk_Object_At(M_XPOS, M_YPOS);
        if (shown && (o != shown || far_from(shown_x, shown_y, M_XPOS, M_YPOS, DESK_HOVER_TOLERANCE))) shown = nullptr;
        // A pointer the program put there (a sheet or menu puts it back
        // where it was when it opened) has not been brought to rest by the
        // user: no box before the user moves it.
        if (!o || o->kind != 1 || o == shown || Mouse_Rests_Where_Placed()) continue;
        // The half second of rest.
        const int x0 = M_XPOS, y0 = M_YPOS;
        const uint64_t until = plat_clock_ms() + DESK_HOVER_DELAY_MS;
        bool rested = false;
        for (;;) {
            QVE_MESSAGE w;
            InitQVEMessage(&w);
            // The wait counts from its start, also across small movements.
            const uint64_t now = plat_clock_ms();
            w.timeout = now >= until ? 0 : int(until - now);
            const unsigned e = GetQVEMessage(HOVER_EVENTS, &w);
            if (e & QVE_LOOP_ENDED) return;
            if (M_LEFT || M_RIGHT || M_SCROLL || hitkey() >= 0) return;
            if (far_from(x0, y0, M_XPOS, M_YPOS, DESK_HOVER_TOLERANCE)) break;
            if (e & QVE_TIMEOUT) {
                rested = true;
                break;
            }
            // A small movement: the rest goes on for what is left of it.
        }
        if (!rested) continue;
        if (Desk_Pointer_Hooks.show_object_info) Desk_Pointer_Hooks.show_object_info(o);
        // The box goes at a press; the press is the caller's. Waiting again
        // first would read its release, which a quick click brings along,
        // and the click would be lost.
        if (M_LEFT || M_RIGHT || M_SCROLL || hitkey() >= 0) return;
        shown = o;
        shown_x = M_XPOS, shown_y = M_YPOS;
    }
}

// Whether a started program works on the component (the user is told).
bool in_process(const DESKTOP_OBJECT* o) {
    if (!Check_Object_In_Process) return false;
    std::string path = DESKV.folder_path;
    if (!path.empty() && path.back() != '\\') path += '\\';
    return Check_Object_In_Process((path + o->name).c_str(), 1) != 0;
}

// A double click on a component: its own program, or its menu.
void run_component(DESKTOP_OBJECT* o) {
    PROGRAM_CLASS* c = o->class_entry;
    if (!c) return;
    if (c->default_service) {
        if (Desk_Pointer_Hooks.set_class_data_path) Desk_Pointer_Hooks.set_class_data_path(o);
        // The entry is run as if chosen from the menu: its data published.
        MENUE_EXEC_DATA = c->default_service;
        if (Desk_Pointer_Hooks.run_menu_entry) Desk_Pointer_Hooks.run_menu_entry(c->default_service, 1);
    } else if (Desk_Pointer_Hooks.show_component_menu) {
        Desk_Pointer_Hooks.show_component_menu(o);
    }
    if (Desk_Pointer_Hooks.clear_data_path) Desk_Pointer_Hooks.clear_data_path();
}

// The release over an object: the action of its kind.
void act(DESKTOP_OBJECT* o, bool twice) {
    const DESK_POINTER_HOOKS& h = Desk_Pointer_Hooks;
    switch (o->kind) {
    case 2:
        if (twice && h.open_folder) h.open_folder();
        break;
    case 6:
        if (twice) {
            if (h.open_external_component) h.open_external_component(o);
        } else {
            draw(o);
        }
        break;
    case 7:
        if (twice) {
            if (h.open_document_link) h.open_document_link(o);
        } else {
            draw(o);
        }
        break;
    case 1:
        if (twice && Is_Pseudo_Component(o) && h.pseudo_component_action && h.pseudo_component_action(o)) break;
        if (in_process(o)) {
            Active_Desk_Object = nullptr;
            draw(o);
            break;
        }
        if (twice) run_component(o);
        break;
    case 0:
    case 3:
        break;
    default: // the tools
        if (twice) {
            if (h.run_cookie) h.run_cookie(o);
        } else {
            draw(o);
        }
        break;
    }
}

// A double click on a label: the object's name sheet.
void label_sheet(DESKTOP_OBJECT* o) {
    const DESK_POINTER_HOOKS& h = Desk_Pointer_Hooks;
    Active_Desk_Object = o;
    if (o->kind == 1) {
        if (Is_Pseudo_Component(o)) {
            if (h.pseudo_name_sheet) h.pseudo_name_sheet(o);
        } else if (h.component_name_sheet) {
            h.component_name_sheet(0);
        }
    } else if (o->kind == 2) {
        if (h.project_properties_sheet) h.project_properties_sheet();
    } else if (o->kind == 6) {
        if (h.edit_link_object) h.edit_link_object(0);
    }
    Active_Desk_Object = nullptr;
    draw(o);
}

void press() {
    const int px = M_XPOS, py = M_YPOS;
    bool twice = DOUBLE_CLICK != 0;
    DESKTOP_OBJECT* was = Active_Desk_Object;
    if (was) {
        Active_Desk_Object = nullptr;
        draw(was);
    }
    DESKTOP_OBJECT* hit = nullptr;
    if (px < DESKV.right && DESKV.head) hit = Desk_Object_At(px, py);
    if (hit) {
        Active_Desk_Object = hit;
        draw(hit);
        Move_Object_To_End(hit);
        // Held: a movement beyond the tolerance drags the object.
        while (M_LEFT) {
            QVE_MESSAGE m;
            InitQVEMessage(&m);
            const unsigned r = GetQVEMessage(DRAG_EVENTS, &m);
            if (r & QVE_LOOP_ENDED) break;
            if (DOUBLE_CLICK) twice = true;
            if (M_LEFT && far_from(px, py, M_XPOS, M_YPOS, DESK_CLICK_TOLERANCE)) {
                if (Desk_Pointer_Hooks.move_object) Desk_Pointer_Hooks.move_object(hit, px, py);
                DOUBLE_CLICK = 0;
                return;
            }
        }
        if (DOUBLE_CLICK) twice = true;
        act(hit, twice);
        DOUBLE_CLICK = 0;
        return;
    }
    if (twice) {
        if (DESKTOP_OBJECT* o = Desk_Label_At(px, py)) {
            label_sheet(o);
            DOUBLE_CLICK = 0;
            return;
        }
    }
    DESKTOP_OBJECT* tool = Desk_Tool_At(px, py);
    // A press on a tool is taken with its release: the main sheet hands a
    // press still held to this handler again, and a tool that has run and
    // deselected itself (the drawer opened) would be chosen once more.
    while (tool && M_LEFT) {
        QVE_MESSAGE m;
        InitQVEMessage(&m);
        const unsigned r = GetQVEMessage(DRAG_EVENTS, &m);
        if (r & QVE_LOOP_ENDED) break;
        if (DOUBLE_CLICK) twice = true;
    }
    DESKTOP_OBJECT* now = tool ? tool : was;
    if (now) {
        Active_Desk_Object = now;
        draw(now);
    }
    if (tool && twice) {
        if (Desk_Pointer_Hooks.run_cookie) Desk_Pointer_Hooks.run_cookie(tool);
        DOUBLE_CLICK = 0;
    }
}

} // namespace

DESKTOP_OBJECT* Desk_Object_At(int x, int y) {
    DESKTOP_OBJECT* hit = nullptr;
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) {
        int x1, y1, x2, y2;
        screen_box(o, &x1, &y1, &x2, &y2);
        if (x >= x1 && x <= x2 && y >= y1 && y <= y2) hit = o;
    }
    return hit;
}

DESKTOP_OBJECT* Desk_Label_At(int x, int y) {
    DESKTOP_OBJECT* hit = nullptr;
    for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) {
        int x1, y1, x2, y2;
        screen_box(o, &x1, &y1, &x2, &y2);
        if (x >= x1 && x <= x2 && y > y2 + 2 && y <= y2 + 13) hit = o;
    }
    return hit;
}

DESKTOP_OBJECT* Desk_Tool_At(int x, int y) {
    DESKTOP_OBJECT* hit = nullptr;
    for (DESKTOP_OBJECT* o = DESKV.tools; o; o = o->next) {
        if (o->kind == 0) continue;
        if (x >= o->x && x <= o->x + o->width && y >= o->y && y <= o->y + o->height) hit = o;
    }
    return hit;
}

void Move_Object_To_End(DESKTOP_OBJECT* object) {
    if (!object || object == DESKV.tail) return;
    DESKTOP_OBJECT* before = nullptr;
    DESKTOP_OBJECT* o = DESKV.head;
    while (o && o != object) {
        before = o;
        o = o->next;
    }
    if (!o) return; // not in the open folder's list
    (before ? before->next : DESKV.head) = object->next;
    object->next = nullptr;
    if (DESKV.tail) DESKV.tail->next = object;
    DESKV.tail = object;
}

void Desk_Right_Press(int x, int y) {
    DESKTOP_OBJECT* hit = nullptr;
    if (inside_desk(x, y) && DESKV.head) hit = Desk_Object_At(x, y);
    if (!hit && x >= DESKV.right) hit = Desk_Tool_At(x, y);
    if (!hit || hit == Active_Desk_Object) return;
    if (DESKTOP_OBJECT* was = Active_Desk_Object) {
        Active_Desk_Object = nullptr;
        draw(was);
    }
    Active_Desk_Object = hit;
    draw(hit);
    Move_Object_To_End(hit);
}

void Desk_Pointer_Event() {
    if (M_LEFT)
        press();
    else
        hover();
}

void Install_Desk_Pointer_Operations() {
    Desk_Pointer_Hooks.draw_object = Draw_Desk_Object;
    Desk_Pointer_Hooks.open_folder = Open_Desk_Folder;
}
