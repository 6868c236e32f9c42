// Float fields: a double of the client edited as text through a printf
// format, with numbers brought in from the float menu (number store,
// calculator); and the step buttons that step a float field or a string
// list while the left button is held.
#include "sheet_int.h"

#include "qvecalc.h"
#include "qvemenu.h"
#include "qvemouse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

int GET_FLOAT_EXTERN_MODE = 0;
double FLOAT_EXTERN_VALUE = 0.0;

namespace {

// The field's text buffer: 54 characters and the zero.
constexpr int k_text = 55;

// The link to the calculator program in the desk's shared block; without
// the block it stays off and nothing arrives.
int calculator_link_on() { return PS_Calculator_Activate ? PS_Calculator_Activate() : 0; }
void calculator_link_off() { DeActivate_Calculators_Communication_Mode(); }
void calculator_send(double value) { Send_Value_to_Calculator(value); }
double calculator_value(double current) {
    Get_Value_from_Calculator(&current);
    return current;
}

int field_width(int width) { return std::clamp(width, 1, k_text - 1); }

} // namespace

bool PS_Format_Float(char* out, const char* format, double value, int width) {
    int n = std::snprintf(out, k_text, format ? format : "%g", value);
    if (n >= 0 && n < k_text) return true;
    // A value that does not fit is shown as stars over the field.
    int w = field_width(width);
    std::memset(out, '*', size_t(w));
    out[w] = 0;
    return false;
}

bool PS_Read_Float(const char* text, double* value) {
    double v = 0.0;
    if (std::sscanf(text, "%lf", &v) != 1 || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

void PS_Show_Float_Value(PS_MEMBER* m, double v) {
    if (!m || m->type != PS_FLOAT_FIELD || !m->data) return;
    PS_FLOAT* f = static_cast<PS_FLOAT*>(m->data);
    char text[k_text];
    PS_Format_Float(text, f->format, v, f->width);
    PX_COLOR keep8 = PS_COLORS[7];
    PS_COLORS[7] = f->background;
    Draw_Edit_Field(m->x1, m->y1, text, f->width, 1);
    PS_COLORS[7] = keep8;
}

namespace {

// One float edit; width < 0: the width of each pass's text (the short
// form, which also marks the number at the start and keeps sheet colour 8).
void float_edit(int x, int y, const char* format, double* value, int width, bool own_colour,
                PX_COLOR background) {
    PX_COLOR keep8 = PS_COLORS[7];
    if (own_colour) PS_COLORS[7] = background;
    double work = value ? *value : 0.0;
    PS_Calculator_Link = calculator_link_on();
    bool short_form = width < 0;
    if (short_form) PS_Mark_Next = 1;
    int w = 1;
    for (;;) {
        PS_Calculator_Message = 0;
        char text[k_text + 1];
        PS_Format_Float(text, format, work, width);
        w = short_form ? field_width(int(std::strlen(text))) : field_width(width);
        // The editor works on exactly w characters.
        int len = int(std::strlen(text));
        if (len < w) std::memset(text + len, ' ', size_t(w - len)), text[w] = 0;
        PS_Float_Edit_State = 1;
        Edit_Text_Field(x, y, text, w, 1);
        PS_Float_Edit_State = 0;
        double read = 0.0;
        if (PS_Read_Float(text, &read)) work = read;
        if (PS_Calculator_Message == 1) {
            calculator_send(work);
            continue;
        }
        if (PS_Calculator_Message == 2) {
            work = calculator_value(work);
            Flash_Calculator_Value(x + 2, y + 2, x + 14 + w * PS_Char_Width, y + PS_Char_Height + 6);
            continue;
        }
        if (M_RIGHT) {
            GET_FLOAT_EXTERN_MODE = 1;
            FLOAT_EXTERN_VALUE = work;
            PX_COLOR mine = PS_COLORS[7];
            PS_COLORS[7] = keep8;
            if (PS_Float_Menu) Menue_Manager(PS_Float_Menu);
            PS_COLORS[7] = mine;
            if (M_RIGHT) {
                QVE_MESSAGE up;
                InitQVEMessage(&up);
                PS_Wait(QVE_RIGHT_UP, &up);
            }
            if (short_form) PS_Calculator_Link = calculator_link_on();
            if (GET_FLOAT_EXTERN_MODE == 1) {
                GET_FLOAT_EXTERN_MODE = 0;
                if (std::isfinite(FLOAT_EXTERN_VALUE)) work = FLOAT_EXTERN_VALUE;
                continue;
            }
            break;
        }
        break;
    }
    // What is kept is what the field shows.
    char text[k_text];
    if (PS_Format_Float(text, format, work, width)) {
        text[w] = 0;
        double shown = 0.0;
        if (PS_Read_Float(text, &shown)) {
            work = shown;
            Fill_Number_Storage(work);
        }
    }
    if (PS_Calculator_Link) calculator_link_off();
    PS_Calculator_Link = 0;
    if (value) *value = work;
    if (!short_form) {
        PS_Format_Float(text, format, work, width);
        Draw_Edit_Field(x, y, text, w, 1);
    }
    PS_COLORS[7] = keep8;
}

} // namespace

void Edit_Float_Field(int x, int y, const char* format, double* value, int width,
                      PX_COLOR background) {
    float_edit(x, y, format, value, std::max(width, 1), true, background);
}

int Short_Edit_Float(int x, int y, const char* format, double* value) {
    float_edit(x, y, format, value, -1, false, 0);
    return EDIT_CONFIRM_COUNT;
}

// ---- step buttons --------------------------------------------------------------------------

namespace {

// One step of a string list; the entry must be neither a separator nor,
// when choosing colours, of another colour. At an end without wrapping the
// selection stays where it was when no fitting entry lies beyond.
void step_list(PS_STRINGLIST* l, const PS_SINGLESTEP* d) {
    if (!l->selection) return;
    int last = std::max(l->count - 1, 0);
    int move = d->direction >= 1 ? -1 : 1;
    if (d->mode1) move = -move;
    auto fits = [&](int i) {
        if (i >= l->count) return l->count == 0;
        if (l->texts[i] == STRING_LIST_SEPARATOR) return false;
        return !l->color_select || l->values[i] == l->select_color;
    };
    int old = *l->selection, sel = old;
    for (int n = 0; n < std::max(l->count, 1); ++n) {
        sel += move;
        if (sel < 0) sel = d->mode2 ? last : 0;
        if (sel > last) sel = d->mode2 ? 0 : last;
        if (fits(sel)) break;
    }
    *l->selection = fits(sel) ? sel : std::clamp(old, 0, last);
}

} // namespace

void Run_Step_Buttons(PS_MEMBER* m) {
    if (!m || m->type != PS_STEP_BUTTON || !m->data) return;
    PS_SINGLESTEP* d = static_cast<PS_SINGLESTEP*>(m->data);
    PS_Keep_Fg keep;
    msHdCu();
    PS_Box(6, m->x1, m->y1, m->x2, m->y2);
    PS_Line(3, m->x1, m->y1, m->x2, m->y1);
    PS_Line(3, m->x1, m->y1, m->x1, m->y2);
    PS_Line(2, m->x2, m->y1, m->x2, m->y2);
    PS_Line(2, m->x1, m->y2, m->x2, m->y2);
    PS_Fg(7);
    PS_Draw_Picture(d->direction >= 1 ? &FLY_UP_BUTTON_RASTER : &FLYDWN_BUTTON_RASTER, m->x1 - 1,
                    m->y1 - 3);
    msShCu();
    pxFlsh();
    PS_MEMBER* owner = PS_Member(d->kind == 1 ? d->float_member : d->list_member);
    if (!owner || !owner->data) return;
    if (d->kind != 1) {
        if (owner->type != PS_STRING_LIST) return;
        PS_STRINGLIST* l = static_cast<PS_STRINGLIST*>(owner->data);
        if (l->color_select) {
            bool found = false;
            for (int i = 0; i < l->count && !found; ++i) found = l->values[i] == l->select_color;
            if (!found) return;
            d->mode2 = 1;
        }
    } else if (owner->type != PS_FLOAT_FIELD) {
        return;
    }
    if (!M_LEFT) return;
    PS_Repeat_While_Held([&] {
        if (d->kind == 1) {
            PS_FLOAT* f = static_cast<PS_FLOAT*>(owner->data);
            if (!f->value) return true;
            double v = *f->value + (d->direction >= 1 ? d->step : -d->step);
            if (d->direction >= 1 ? v <= d->upper : v >= d->lower) {
                *f->value = v;
                f->work = v;
                PS_Show_Float_Value(owner, v);
            }
        } else {
            step_list(static_cast<PS_STRINGLIST*>(owner->data), d);
            Draw_List_Member(owner);
        }
        // Held on, the button goes on stepping until it is let go.
        return true;
    });
}
