// The edit loop of a sheet and its polled variant: waiting for the user,
// short keys and key breaks, the menus, the idle work (mouse-over, the
// client's call-sometimes function, tool tips), a click handed to the
// member under the mouse, and moving a sheet by its title bar.
#include "sheet_int.h"

#include "qvehelp.h"
#include "qvekeys.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qvescreen.h"
#include "qvetabel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// ---- waiting ---------------------------------------------------------------------------

unsigned PS_Wait(unsigned flags, QVE_MESSAGE* record) {
    unsigned r = GetQVEMessage(flags, record);
    if (r & QVE_LOOP_ENDED) {
        std::fflush(stdout);
        std::exit(255);
    }
    return r;
}

// A button already up needs no waiting: a wait that polls first would take
// a quick next click's press for the old one and swallow the whole click.
void PS_Wait_Left_Up() {
    if (!M_LEFT) return;
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    PS_Wait(QVE_LEFT_UP, &rec);
}

void PS_Drop_Keys() {
    while (hitkey() >= 0)
        getkey();
}

namespace {

bool inside(const PS_MEMBER& m, int x, int y) {
    return x >= m.x1 && x <= m.x2 && y >= m.y1 && y <= m.y2;
}

bool strictly_inside(const PROP_SHEET& s, int x, int y) {
    return x > s.x1 && x < s.x2 && y > s.y1 && y < s.y2;
}

int with_hover_removal(int code) {
    Remove_Hover_Marks(1);
    return code;
}

void wait_right_up() {
    if (!M_RIGHT) return;
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    PS_Wait(QVE_RIGHT_UP, &rec);
}

// A push-like face drawn pressed (1) or raised (0).
void draw_push(PS_MEMBER* m, int state) {
    PS_BUTTON* b = static_cast<PS_BUTTON*>(m->data);
    if (!b) return;
    if (b->face && b->mask)
        Draw_Colored_Button_Face(m->x1, m->y1, m->x2, m->y2, state, b->face, b->mask,
                                 m->action_state);
    else
        Draw_Layout_Button_of_PS(m->x1, m->y1, b->label, b->picture, state, m->action_state,
                                 m->padded, &b->style);
    pxFlsh();
}

void draw_help(PS_MEMBER* m, int state, bool styled) {
    PS_HELP* h = static_cast<PS_HELP*>(m->data);
    if (!h) return;
    if (h->face && h->mask)
        Draw_Colored_Button_Face(m->x1, m->y1, m->x2, m->y2, state, h->face, h->mask,
                                 m->action_state);
    else
        Draw_Layout_Button_of_PS(m->x1, m->y1, h->label, &SYMBOLIC_HELP_RASTER, state,
                                 m->action_state, m->padded, styled ? &h->style : nullptr);
    pxFlsh();
}

void click_info(PROP_SHEET* s, PS_MEMBER* m) {
    PS_INFO* info = static_cast<PS_INFO*>(m->data);
    if (!info) return;
    if (LAST_MARKED_INFO)
        for (int j = 0; j < s->capacity; ++j) {
            PS_MEMBER& o = s->members[j];
            if (o.type != PS_INFO_TEXT || !o.data) continue;
            PS_INFO* oi = static_cast<PS_INFO*>(o.data);
            if (oi->text != LAST_MARKED_INFO) continue;
            Draw_Info_Text_of_PS(o.x1, o.y1, oi->text, 0);
            break;
        }
    Draw_Info_Text_of_PS(m->x1, m->y1, info->text, 1);
    LAST_MARKED_INFO = info->text;
}

void click_text(PS_MEMBER* m, bool put_mouse_back = true) {
    PS_TEXT* t = static_cast<PS_TEXT*>(m->data);
    if (!t) return;
    int mx = M_XPOS, my = M_YPOS;
    PS_Text_Scroll_Mode = t->scroll_length;
    Edit_Text_Field(m->x1, m->y1, t->text ? t->text : t->work, t->width, 0);
    PS_Text_Scroll_Mode = 0;
    // An edit ended by a press elsewhere leaves the mouse where that press
    // is: it is the next click.
    if (put_mouse_back && !PS_Edit_Ended_By_Press) M_XPOS = mx, M_YPOS = my;
}

// The check box: pressed on look when it was off (always when polled),
// the value toggles at the release.
void click_check(int index, PS_MEMBER* m, bool polled) {
    PS_LOGICAL_BUTTON* b = static_cast<PS_LOGICAL_BUTTON*>(m->data);
    if (!b || !b->value) return;
    int old = *b->value;
    if (old == 0 || polled) {
        *b->value = 1;
        PS_Draw_Member(index, true);
        *b->value = old;
        pxFlsh();
    }
    PS_Wait_Left_Up();
    *b->value = old == 0 ? 1 : 0;
    if (*b->value == 0 || polled) PS_Draw_Member(index, true);
}

void click_radio(PROP_SHEET* s, int index, PS_MEMBER* m, bool polled) {
    PS_ALTERNATIV_BUTTON* b = static_cast<PS_ALTERNATIV_BUTTON*>(m->data);
    if (!b || !b->value) return;
    int old = *b->value;
    *b->value = b->stands_for; // the selected one then draws selected, the others not
    for (int j = 0; j < s->capacity; ++j) {
        PS_MEMBER& o = s->members[j];
        if (j == index || o.type != PS_RADIO_BUTTON || o.aux1 != m->aux1 || !o.data) continue;
        PS_ALTERNATIV_BUTTON* ob = static_cast<PS_ALTERNATIV_BUTTON*>(o.data);
        if (ob->value != b->value || ob->stands_for != old) continue;
        if (o.activity > 0) {
            PS_Draw_Member(j, true);
        } else if (polled && o.activity < 0) {
            int keep = o.activity;
            o.activity = 1;
            PS_Draw_Member(j, true);
            o.activity = keep;
        }
        break;
    }
    PS_Draw_Member(index, true);
    *b->value = old;
    pxFlsh();
    PS_Wait_Left_Up();
    *b->value = b->stands_for;
}

void click_link(PS_MEMBER* m) {
    PS_HTMLSTYLE_BUTTON* l = static_cast<PS_HTMLSTYLE_BUTTON*>(m->data);
    PS_Keep_Fg keep;
    msHdCu();
    PS_Link_Frame(m->x1, m->y1, m->x2, m->y2, PS_Sheet_Color(3), PS_Sheet_Color(2));
    if (l && l->hover_picture) {
        PS_Fg(3);
        PS_Draw_Picture(l->hover_picture, m->x1, m->y1);
    }
    msShCu();
    pxFlsh();
    PS_Wait_Left_Up();
    if (l && l->hover_picture) {
        msHdCu();
        PS_Fg(1);
        PS_Draw_Picture(l->hover_picture, m->x1, m->y1);
        msShCu();
    }
    // Pressed before the pointer was tracked onto it (move and press read
    // in one wait, as on a busy machine): no hover mark will take the
    // pressed frame away, so it goes here, in the colour unmarking uses.
    if (l && !PS_Link_Marked(l)) {
        msHdCu();
        PS_Link_Frame(m->x1, m->y1, m->x2, m->y2, l->background, l->background);
        msShCu();
    }
}

// A button label frames itself while held and then stands for its button.
PS_MEMBER* label_stands_for(int* index, PS_MEMBER* m) {
    PS_BUTTON_LABEL* l = static_cast<PS_BUTTON_LABEL*>(m->data);
    Mark_Button_Label(*index);
    pxFlsh();
    PS_Wait_Left_Up();
    Mark_Button_Label(*index);
    PS_MEMBER* b = l ? PS_Member(l->button) : nullptr;
    if (b) *index = l->button;
    return b;
}

void show_help(PS_MEMBER* m) {
    if (PS_HELP* h = static_cast<PS_HELP*>(m->data)) Hilfsblick(h->help_key);
}

// A float field edited, its slide control following.
void edit_float(PS_MEMBER* m) {
    PS_FLOAT* f = static_cast<PS_FLOAT*>(m->data);
    if (!f) return;
    Edit_Float_Field(m->x1, m->y1, f->format, f->value, f->width, f->background);
    if (f->value) f->work = *f->value;
    if (PS_MEMBER* sl = PS_Member(f->slide_member)) Draw_Slide_Control(sl);
}

// An open list; true when an entry was chosen.
bool run_list(PS_MEMBER* m) {
    int r = 1;
    if (m->type == PS_STRING_LIST) {
        PS_Drop_Keys();
        r = Run_String_List(m, 0x10000);
        PS_Drop_Keys();
    } else {
        r = Run_Symbol_List(m);
    }
    Draw_List_Member(m);
    pxFlsh();
    return r == 0;
}

void run_slide(PS_MEMBER* m) {
    Run_Slide_Control(m);
    Draw_Slide_Control(m);
    pxFlsh();
}

void run_steps(PS_MEMBER* m) {
    Run_Step_Buttons(m);
    Draw_Step_Button_of_PS(m);
    pxFlsh();
}

} // namespace

// ---- moving a sheet ----------------------------------------------------------------------

int Drag_Prop_Sheet_Outline(int* x, int* y, int width, int height) {
    PS_Keep_Fg keep;
    msHdCu();
    PS_Correct_Screen_Base();
    int bx1 = PS_Base_X1, by1 = PS_Base_Y1, bx2 = PS_Base_X2, by2 = PS_Base_Y2;
    int hx = std::max(bx1, bx2 - width), hy = std::max(by1, by2 - height);
    bool restricted = Pop_Mouse_Move_Restriction(bx1, by1, hx, hy) == 0;
    msVisi(-1);
    msStCu(*x, *y);
    auto outline = [&](int mx, int my) {
        pxLine(mx, my, mx + width, my);
        pxLine(mx + width, my, mx + width, my + height);
        pxLine(mx + width, my + height, mx, my + height);
        pxLine(mx, my + height, mx, my);
    };
    int cx = std::clamp(M_XPOS, bx1, hx), cy = std::clamp(M_YPOS, by1, hy);
    pxSBop(3);
    pxFgc(1);
    outline(cx, cy);
    pxFlsh();
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (;;) {
        pxSBop(0);
        unsigned r = PS_Wait(QVE_LEFT_UP | QVE_MOVE, &rec);
        pxSBop(3);
        pxFgc(1);
        if (r & QVE_LEFT_UP) break;
        int nx = std::clamp(M_XPOS, bx1, hx), ny = std::clamp(M_YPOS, by1, hy);
        if (nx != cx || ny != cy) {
            outline(cx, cy);
            cx = nx, cy = ny;
            outline(cx, cy);
            pxFlsh();
        }
    }
    outline(cx, cy);
    *x = std::clamp(M_XPOS, bx1, hx);
    *y = std::clamp(M_YPOS, by1, hy);
    msVisi(0);
    if (restricted) Push_Mouse_Move_Restriction();
    pxSBop(0);
    msShCu();
    return 0;
}

void PS_Move_Sheet() {
    PROP_SHEET* s = PS_Current();
    if (!s) return;
    // A sheet without frame has no background of its own to give back:
    // its title bar moves nothing.
    if (!s->framed || s->drawn != 1) {
        PS_Wait_Left_Up();
        return;
    }
    PROP_SHEET_STILL_MOVING = 1;
    int mx = M_XPOS, my = M_YPOS;
    if (s->mouse_restricted) Push_Mouse_Move_Restriction();
    s->mouse_restricted = 0;
    msHdCu();
    Copy_Screen_Rectangle(s->x1, s->y1, s->x2, s->y2);
    PS_Restore_Rect(&s->background);
    msShCu();
    int nx = s->x1, ny = s->y1;
    Drag_Prop_Sheet_Outline(&nx, &ny, s->x2 - s->x1, s->y2 - s->y1);
    int dx = nx - s->x1, dy = ny - s->y1;
    Set_NewPosition_of_PS(dx, dy);
    msHdCu();
    PS_Save_Rect(&s->background, s->x1, s->y1, s->x2 + PS_Shadow_Dx, s->y2 + PS_Shadow_Dy);
    Draw_Prop_Sheet_Box(s->x1, s->y1, s->x2, s->y2);
    Paste_Screen_Rectangle(s->x1, s->y1, s->x2, s->y2);
    msShCu();
    s->mouse_restricted = Pop_Mouse_Move_Restriction(s->x1, s->y1, s->x2, s->y2) == 0;
    msStCu(mx + dx, my + dy);
    pxFlsh();
    PROP_SHEET_STILL_MOVING = 0;
}

// ---- the edit loop -------------------------------------------------------------------------

namespace {

// The click of the edit loop: 0 when no member returned a code (and the
// loop goes on), else the code.
int loop_click(PROP_SHEET* s) {
    int cx = M_XPOS, cy = M_YPOS;
    bool moved = false;
    for (int i = 0; i < s->capacity; ++i) {
        PS_MEMBER* m = &s->members[i];
        if (m->activity <= 0 || !inside(*m, M_XPOS, M_YPOS)) continue;
        int index = i;
        if (m->type == PS_BUTTON_LABEL_MEMBER) {
            m = label_stands_for(&index, m);
            if (!m) continue;
        }
        bool take = true;
        switch (m->type) {
        case PS_FLOAT_FIELD: {
            int mx = M_XPOS, my = M_YPOS;
            edit_float(m);
            if (s->float_auto_mode && EDIT_CONFIRM_COUNT) {
                for (int j = index + 1; j < s->capacity && EDIT_CONFIRM_COUNT; ++j) {
                    PS_MEMBER* o = &s->members[j];
                    if (o->type != PS_FLOAT_FIELD || o->activity <= 0) continue;
                    M_XPOS = o->x1 + 1;
                    edit_float(o);
                }
            }
            if (!PS_Edit_Ended_By_Press) M_XPOS = mx, M_YPOS = my;
            break;
        }
        case PS_SLIDE_CONTROL:
            run_slide(m);
            break;
        case PS_STRING_LIST:
        case PS_SYMBOL_LIST:
            take = run_list(m);
            break;
        case PS_STEP_BUTTON:
            run_steps(m);
            break;
        case PS_TAB:
            PS_Click_Tab(m);
            break;
        case PS_TEXT_FIELD:
            click_text(m);
            break;
        case PS_INFO_TEXT:
            click_info(s, m);
            break;
        case PS_PUSH_BUTTON:
            draw_push(m, 1);
            if (PS_BUTTON* b = static_cast<PS_BUTTON*>(m->data); b && b->fire) b->fire();
            PS_Wait_Left_Up();
            draw_push(m, 0);
            if (m->aux2 == 1) Run_Prop_Sheet_Library(m->aux1);
            break;
        case PS_TABLE_COLUMN:
            Edit_Tabel(m);
            break;
        case PS_CHECK_BOX:
            click_check(index, m, false);
            break;
        case PS_RADIO_BUTTON:
            click_radio(s, index, m, false);
            break;
        case PS_TITLE_BAR:
            PS_Move_Sheet();
            moved = true;
            break;
        case PS_HELP_BUTTON:
            draw_help(m, 1, true);
            PS_Wait_Left_Up();
            draw_help(m, 0, true);
            show_help(m);
            break;
        case PS_ESCAPE_AREA:
            if (!s->wheel && getkeymask() == 1 && msGetMouseShiftLeftScrollActivity()) take = false;
            break;
        case PS_LINK_BUTTON:
            click_link(m);
            break;
        case PS_SCROLL_AREA_MEMBER:
        case PS_VSLIDER:
        case PS_HSLIDER:
            PS_Run_Scroll_Engine(m);
            break;
        default:
            take = false;
            break;
        }
        if (take && m->return_code) return m->return_code;
        // A press elsewhere ended the field's edit: it is the next click,
        // handled at its own place in the next pass (not waited away).
        if ((m->type == PS_TEXT_FIELD || m->type == PS_FLOAT_FIELD) && PS_Edit_Ended_By_Press) {
            PS_Edit_Ended_By_Press = 0;
            return 0;
        }
    }
    if (strictly_inside(*s, cx, cy) || moved) {
        if (DOUBLE_CLICK && s->double_click) s->double_click(M_XPOS, M_YPOS);
    } else if (s->click_outside_code > 0) {
        PS_Wait_Left_Up();
        return s->click_outside_code;
    } else if (s->click_outside_code < 0) {
        return s->click_outside_code;
    } else {
        Flash_Prop_Sheet_Frame();
    }
    // A button still held would be the same click again.
    PS_Wait_Left_Up();
    return 0;
}

// The area a wheel turn goes to: the first candidate under the mouse, else
// the only candidate, else the last candidate that took the wheel before.
PS_MEMBER* wheel_target(PROP_SHEET* s) {
    PS_MEMBER* only = nullptr;
    PS_MEMBER* marked = nullptr;
    int candidates = 0;
    for (int i = 0; i < s->capacity; ++i) {
        PS_MEMBER* m = &s->members[i];
        if (!PS_Wheel_Candidate(m, M_SCROLL)) continue;
        if (M_XPOS > m->x1 && M_XPOS < m->x2 && M_YPOS > m->y1 && M_YPOS < m->y2) return m;
        ++candidates;
        only = m;
        if (static_cast<PS_SCROLL_AREA*>(m->data)->wheel_target) marked = m;
    }
    return candidates == 1 ? only : marked;
}

} // namespace

int Edit_Prop_Sheet() {
    PROP_SHEET* s = PS_Current();
    if (!s || s->capacity <= 0 || !s->members) {
        std::printf("Edit_Prop_Sheet:  no Prop_Sheet_Members defined\n");
        return 0;
    }
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    rec.timeout = 100;
    bool short_keys = PS_Short_Keys[0] || PS_Short_Keys[1] || PS_Short_Keys[2] || PS_Short_Keys[3];
    unsigned flags = 0x6000402Au;
    if (short_keys || s->keyboard_break_code) flags |= QVE_KEY;
    if (s->extended_keyboard_break_code) flags |= QVE_EXTENDED_KEYS;
    int last_x = -1, last_y = -1;
    unsigned result = 0;
    // A press that took a comment box away is this pass's event: waiting
    // first could read its release and lose the click.
    bool box_taken_by_press = false;
    for (;;) {
        if (s->return_flag && *s->return_flag) return with_hover_removal(0);
        if (s->extended_keyboard_break_code) {
            int vk = 0, mask = 0;
            if (hitExtendedKey(&vk, &mask) >= 0)
                return with_hover_removal(s->extended_keyboard_break_code);
        }
        // The key waiting when this pass began: only that one may be thrown
        // away below, never one that came in while the passes ran.
        int pending = hitkey();
        if (PS_Level > 0 && short_keys) {
            int k = pending;
            int code = 0;
            if (PS_Short_Keys[0] && k == 27 && s->esc_code > 0) code = s->esc_code;
            if (PS_Short_Keys[1] && k == 13 && s->enter_code > 0) {
                code = s->enter_code;
            } else if (PS_Short_Keys[2] && k == 315) {
                if (s->f1_code > 0) {
                    code = s->f1_code;
                } else {
                    for (int i = 0; i < s->capacity; ++i)
                        if (s->members[i].type == PS_HELP_BUTTON) show_help(&s->members[i]);
                }
                getkey();
                pending = -1;
            }
            if (PS_Short_Keys[0] && k == 27) getkey(), pending = -1;
            if (PS_Short_Keys[1] && k == 13 && !PS_KEEP_ENTER_KEY) getkey(), pending = -1;
            if (code) return with_hover_removal(code);
        }
        if (s->keyboard_break_code && hitkey() >= 0)
            return with_hover_removal(s->keyboard_break_code);
        if (box_taken_by_press) {
            box_taken_by_press = false;
            result = 0;
        } else if (M_SCROLL == 0) {
            // A key that none of the passes above took is not for this
            // sheet; left waiting it would end every wait at once.
            if ((flags & QVE_KEY) && pending >= 0 && hitkey() >= 0) getkey();
            result = PS_Wait(flags, &rec);
        }
        if (result & QVE_MENU_COMMAND) return 0x20000000;
        if (PS_Forced_Next_Event) {
            PS_MEMBER* f = PS_Forced_Next_Event;
            if (!M_LEFT && !M_RIGHT) {
                M_XPOS = f->x1 + 2;
                M_YPOS = (f->y1 + f->y2) / 2;
                M_MIDDLE = M_RIGHT = 0;
                M_LEFT = 1;
                if (f->type == PS_FLOAT_FIELD) PS_Mark_Next = 1;
            }
            PS_Forced_Next_Event = nullptr;
        }
        if (M_SCROLL) {
            if (s->wheel && s->wheel(M_SCROLL)) {
                M_SCROLL = 0;
                continue;
            }
            PS_MEMBER* target = wheel_target(s);
            if (!target) {
                M_SCROLL = 0;
                continue;
            }
            if (int code = PS_Wheel_Scroll(target, M_SCROLL)) return with_hover_removal(code);
            continue;
        }
        if (M_RIGHT) {
            if (s->menu) {
                Menue_Manager(s->menu);
            } else if (s->break_by_menu) {
                wait_right_up();
                return 0;
            } else if (PROP_SHEET_MENUE) {
                Menue_Manager(PROP_SHEET_MENUE);
            }
            wait_right_up();
            continue;
        }
        if (M_LEFT) {
            int code = loop_click(s);
            if (code) return with_hover_removal(code);
            continue;
        }
        for (int i = 0; i < s->capacity; ++i) {
            PS_MEMBER& m = s->members[i];
            if (m.type == PS_ESCAPE_AREA && m.activity > 0 && m.aux2 && m.return_code &&
                inside(m, M_XPOS, M_YPOS))
                return with_hover_removal(m.return_code);
        }
        Track_Mouse_Over();
        if (s->call_sometimes) s->call_sometimes();
        if (M_XPOS != last_x || M_YPOS != last_y) {
            last_x = M_XPOS, last_y = M_YPOS;
            continue;
        }
        for (int i = 0; i < s->capacity; ++i) {
            PS_MEMBER& m = s->members[i];
            if (m.comment && m.activity > 0 && inside(m, M_XPOS, M_YPOS) && Show_Comment_Box(&m)) {
                box_taken_by_press = M_LEFT || M_RIGHT;
                break;
            }
        }
    }
}

// ---- polled editing --------------------------------------------------------------------------

int Quick_Edit_Prop_Sheet(int index) {
    PROP_SHEET* s = PS_Current();
    if (!s || !s->members || index < 0 || index >= s->capacity) return -1;
    PS_MEMBER* m = &s->members[index];
    if (m->activity <= 0) return -1;
    if (m->type == PS_BUTTON_LABEL_MEMBER) {
        m = label_stands_for(&index, m);
        if (!m) return -1;
    }
    switch (m->type) {
    case PS_FLOAT_FIELD:
        edit_float(m);
        return index;
    case PS_SLIDE_CONTROL:
        run_slide(m);
        return index;
    case PS_STRING_LIST:
    case PS_SYMBOL_LIST:
        return run_list(m) ? index : -1;
    case PS_STEP_BUTTON: {
        run_steps(m);
        PS_SINGLESTEP* d = static_cast<PS_SINGLESTEP*>(m->data);
        return d ? (d->kind == 1 ? d->float_member : d->list_member) : index;
    }
    case PS_TAB:
        PS_Click_Tab(m);
        return index;
    case PS_TEXT_FIELD:
        // Unlike a click in the loop, the mouse stays where the edit left
        // it: a click that ended the edit on a button goes on to that button.
        click_text(m, false);
        return index;
    case PS_INFO_TEXT:
        click_info(s, m);
        return index;
    case PS_PUSH_BUTTON: {
        PS_BUTTON* b = static_cast<PS_BUTTON*>(m->data);
        draw_push(m, 1);
        if (b && b->fire) b->fire();
        PS_Wait_Left_Up();
        draw_push(m, 0);
        if (m->aux2 == 1) Run_Prop_Sheet_Library(m->aux1);
        if (b && (b->picture == &WINDOWS_BREAK_RASTER || b->picture == &WINDOWS__OK_RASTER)) {
            // The title-bar window button stands for the cancel button it
            // copies; one with a code of the client's own names itself.
            int j = -m->aux2;
            if (j >= 0 && j < s->capacity && j != index && s->members[j].type == PS_PUSH_BUTTON)
                return j;
        }
        return index;
    }
    case PS_CHECK_BOX:
        click_check(index, m, true);
        return index;
    case PS_RADIO_BUTTON:
        click_radio(s, index, m, true);
        return index;
    case PS_TITLE_BAR:
        PS_Move_Sheet();
        return index;
    case PS_HELP_BUTTON:
        draw_help(m, 1, false);
        PS_Wait_Left_Up();
        draw_help(m, 0, false);
        show_help(m);
        return index;
    case PS_SCROLL_AREA_MEMBER:
    case PS_VSLIDER:
    case PS_HSLIDER:
        PS_Run_Scroll_Engine(m);
        return index;
    case PS_TABLE_COLUMN:
        Edit_Tabel(m);
        return index;
    default:
        return -1;
    }
}

int Quick_Check_Prop_Sheet() {
    PROP_SHEET* s = PS_Current();
    if (!s || s->capacity <= 0 || !s->members) {
        std::printf("Quick_Check_Prop_Sheet:  no Prop_Sheet_Members defined\n");
        return 0;
    }
    int wheel = M_SCROLL;
    Get_Mouse_Event();
    wheel += M_SCROLL;
    Track_Mouse_Over();
    if (M_LEFT || wheel) {
        for (int i = 0; i < s->capacity; ++i) {
            PS_MEMBER& m = s->members[i];
            if (m.activity <= 0 || !inside(m, M_XPOS, M_YPOS)) continue;
            if (M_LEFT) return Quick_Edit_Prop_Sheet(i);
            return Quick_Scroll_Prop_Sheet(i, wheel);
        }
        M_SCROLL = wheel;
        if (!strictly_inside(*s, M_XPOS, M_YPOS)) Flash_Prop_Sheet_Frame();
    }
    return -1;
}
