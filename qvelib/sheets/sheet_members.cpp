// The members of a sheet that are fields, buttons, labels and areas: their
// adders (slot, member words, type record) and setters, the coloured
// snapshots of standard pictures, and the standard labels that pick their
// colours and short-key codes.
#include "sheet_int.h"

#include "qvefont.h"
#include "qvemouse.h"

#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Fills the common words of a new slot and takes it; the index.
int take_slot(PS_MEMBER* m, int index, int type, int code, int activity, int x1, int y1, int x2,
              int y2, int aux1, int padded, int action, void* data) {
    // The slot is not wiped here, so words this function does not name, such as comment, stay as
    // PS_New_Slot gave them.
    m->x1 = x1, m->y1 = y1, m->x2 = x2, m->y2 = y2;
    m->type = type;
    m->return_code = code;
    m->aux1 = aux1;
    m->aux2 = 0;
    m->padded = padded;
    m->activity = m->initial_activity = activity;
    m->action_state = action;
    m->dont_copy = 0;
    m->data = data;
    // From here on the member counts. Adders therefore allocate their record first and return
    // without taking the slot when that fails.
    ++PS_Member_Count;
    return index;
}

// Zeroed memory, so fields an adder does not set are null or 0; the caller checks for a null
// result.
template <class T> T* new_record() { return static_cast<T*>(std::calloc(1, sizeof(T))); }

PS_LABEL_STYLE default_style() {
    return PS_LABEL_STYLE{0, 0, PS_Sheet_Color(7), PS_Sheet_Color(5)};
}

// Button size from a label, else a picture, else nothing.
void button_size(const char* label, const RASTER_PICTURE* picture, int* w, int* h) {
    // A label wins over a picture: five letters of 8 by 16 pixels give 56 by 24. The 16 and 8 are
    // padding, which the adders take off again for standard pictures.
    if (label) {
        *w = int(std::strlen(label)) * PS_Char_Width + 16;
        *h = PS_Char_Height + 8;
    } else if (picture) {
        *w = picture->width + 16;
        *h = picture->height + 8;
    } else {
        *w = *h = 0;
    }
}

// The coloured version of a standard picture drawn centred on (cx, cy),
// snapped as the member's face, the member's comment set, the rectangle
// filled with the sheet face again.
void snap_standard(PS_MEMBER* m, COLOR_LAYER_PICTURE* colored, const char* comment, int cx,
                   int cy, void** face, RASTER_PICTURE** mask) {
    // The value from this call is handed back to pxBuff at the end, once drawing and snapshot are
    // done.
    int mode = pxBuff(-1);
    int lw = colored->layers[0]->width, lh = colored->layers[0]->height;
    PS_Draw_Color_Picture(colored, cx - lw / 2, cy - lh / 2);
    // Needs the final rectangle of the member, so adders correct x2 and y2 before calling. It also
    // has to run between the drawing and the box below, which paints the picture over.
    PS_Snapshot(m->x1, m->y1, m->x2, m->y2, face, mask);
    m->comment = comment;
    {
        PS_Keep_Fg keep;
        PS_Box(1, m->x1, m->y1, m->x2, m->y2);
    }
    pxBuff(mode);
}

const char* const k_label_wrong = "Property-Sheet(Add_Connected_Text_to_Button_of_PS): wrong member\n";
const char* const k_label_range =
    "Property-Sheet(Add_Connected_Text_to_Button_of_PS): member out of range\n";

// The four label adders. Non-zero when added; 0 on every failure.
int add_label(int button, int x, int y, const char* text, int font, int bold, PX_COLOR normal,
              PX_COLOR inactive, int flags) {
    PS_MEMBER* b = PS_Added_Member(button);
    if (!b) {
        std::fputs(k_label_range, stdout);
        return 0;
    }
    if ((b->type != PS_CHECK_BOX && b->type != PS_RADIO_BUTTON) || !b->data) {
        std::fputs(k_label_wrong, stdout);
        return 0;
    }
    int len = text ? int(std::strlen(text)) : 0;
    int xs[4] = {0, 0, 0, 0}, ys[4] = {0, 0, 0, 0};
    Pop_RFont(unsigned(font));
    // Measures the text in its own font from origin 0, 0; below, corner 3 serves as upper left and
    // corner 1 as lower right.
    pxBTxX(0, 0, 0, 0, text, len, flags, nullptr, nullptr, nullptr, nullptr, xs, ys);
    Push_RFont();
    // ox and oy place the text one pixel inside the member: with x 100, xs[3] 0 and xs[1] 40 the
    // member runs from 99 to 142.
    int ox = 1 - xs[3], oy = 1 - ys[3];
    int x2 = x + xs[1] + 2, y2 = y + ys[1] + 2;
    // Bold text needs one more pixel, downwards if a bit of 0x500 is set and to the right
    // otherwise.
    if (bold) {
        if (flags & 0x500) ++y2;
        else ++x2;
    }
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return 0;
    PS_BUTTON_LABEL* l = new_record<PS_BUTTON_LABEL>();
    if (!l) return 0;
    *l = PS_BUTTON_LABEL{normal, inactive, bold, font, button, flags, ox, oy, text};
    // Button and label name each other by index, and the label takes on the button's return code
    // and activity as they are now.
    if (b->type == PS_CHECK_BOX) static_cast<PS_LOGICAL_BUTTON*>(b->data)->label_member = index;
    else static_cast<PS_ALTERNATIV_BUTTON*>(b->data)->label_member = index;
    take_slot(m, index, PS_BUTTON_LABEL_MEMBER, b->return_code, b->activity, x - ox, y - oy, x2,
              y2, 0, 1, 0, l);
    // This is a plain success mark and not the member index that the field and button adders give;
    // the label's index is found in the button's record.
    return 1;
}

PX_COLOR funny_colour(int kind) {
    switch (kind) {
    case 0: return PS_Sheet_Color(2);
    case 1: return PS_Sheet_Color(6);
    case 2: return BLACK_CI;
    default: return PS_Sheet_Color(1);
    }
}

// A member of the given type, or null (nothing printed).
PS_MEMBER* member_of(int index, int type) {
    // Gives null for a wrong type, and for a missing record unless the type may lack one: escape
    // areas are added with null data.
    PS_MEMBER* m = PS_Added_Member(index);
    return m && m->type == type && (m->data || type == PS_ESCAPE_AREA || type == PS_TITLE_BAR)
               ? m
               : nullptr;
}

} // namespace

// ---- fields and texts -------------------------------------------------------------------

int Add_Float_to_PS(int x, int y, int width, const char* format, int activity, int code,
                    double* value) {
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    // The record starts with -1 for its step and slide members, meaning none; add_steps and
    // Add_Slide_Control_to_PS write the indices later. The client's double is held by pointer, so
    // it must live as long as the field uses it.
    PS_FLOAT* f = new_record<PS_FLOAT>();
    if (!f) return -1;
    *f = PS_FLOAT{width, format, value, 0.0, -1, -1, -1, PS_Sheet_Color(8)};
    return take_slot(m, index, PS_FLOAT_FIELD, code, activity, x, y, x + width * PS_Char_Width + 16,
                     y + PS_Char_Height + 8, 0, 1, -1, f);
}

int Add_Text_to_PS(int x, int y, int width, int activity, int code, char* text) {
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_TEXT* t = new_record<PS_TEXT>();
    if (!t) return -1;
    t->width = width;
    t->text = text;
    // Copies at most 299 bytes into the working copy. strncpy sets no end mark for texts of 299
    // bytes or more, so the last byte is set explicitly. The client's pointer is kept as well.
    if (text) std::strncpy(t->work, text, 299);
    t->work[299] = 0;
    return take_slot(m, index, PS_TEXT_FIELD, code, activity, x, y, x + width * PS_Char_Width + 16,
                     y + PS_Char_Height + 8, 0, 1, -1, t);
}

// y is the lower edge of the text, unlike in the field adders, and the box extends upwards by a
// character height.
int Add_Info_to_PS(int x, int y, int activity, int code, const char* text) {
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_INFO* i = new_record<PS_INFO>();
    if (!i) return -1;
    i->text = text;
    int len = text ? int(std::strlen(text)) : 0;
    // The action state of an info text stays as the slot has it (cleared).
    take_slot(m, index, PS_INFO_TEXT, code, activity, x, y - PS_Char_Height,
              x + len * PS_Char_Width, y, -1, 1, m->action_state, i);
    return index;
}

// ---- buttons ------------------------------------------------------------------------------

int Add_Single_Button_to_PS(int x, int y, int activity, int code, const char* label,
                            RASTER_PICTURE* picture) {
    int w, h;
    button_size(label, picture, &w, &h);
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_BUTTON* b = new_record<PS_BUTTON>();
    if (!b) return -1;
    b->style = default_style();
    b->label = label;
    b->picture = picture;
    bool standard = PS_Is_Standard_Picture(picture);
    take_slot(m, index, PS_PUSH_BUTTON, code, activity, x + 1, y + 1, x + 1 + w, y + 1 + h, 0,
              standard ? 0 : 1, 1, b);
    // Takes back what button_size added: a picture of 24 by 18 is sized 40 by 26 and ends at 24 by
    // 18. This must come before snap_standard, which uses the rectangle.
    if (standard) m->x2 -= 16, m->y2 -= 8;
    PROP_SHEET* s = PS_Current();
    if (COLOR_LAYER_PICTURE* c = PS_Colored_Version(picture)) {
        int cx = picture == &SYMBOLIC_COPY_RASTER ? x + 20 : x + 12;
        snap_standard(m, c, PS_Picture_Comment(picture), cx, y + 11, &b->face, &b->mask);
        // These three pictures also write their return code into the sheet's enter_code, esc_code
        // or f1_code; a later button of the same kind replaces it.
        if (picture == &SYMBOLIC_OK_RASTER) s->enter_code = code;
        else if (picture == &SYMBOLIC_BREAK_RASTER) s->esc_code = code;
        else if (picture == &SYMBOLIC_HELP_RASTER) s->f1_code = code;
        return index;
    }
    if (!label) return index;
    // Labels are compared as code-page-850 bytes, whole and exact.
    struct Standard {
        const char* label;
        PX_COLOR* colour;
        int* code;
    };
    const Standard standards[] = {
        {CP850("bestätigen"), &PS_OK_LABEL_CI, &s->enter_code},
        {"abbrechen", &PS_BREAK_LABEL_CI, &s->esc_code},
        {"Hilfe", &PS_HELP_LABEL_CI, &s->f1_code},
        {"Start", &PS_OK_LABEL_CI, nullptr},
        {"Ende", &PS_OK_LABEL_CI, nullptr},
    };
    for (const Standard& st : standards) {
        if (std::strcmp(label, st.label) != 0) continue;
        b->style = PS_LABEL_STYLE{1, 1, *st.colour, *st.colour};
        // A null code, as for Start and Ende, gives the label its colour but leaves the sheet's
        // key codes alone.
        if (st.code) *st.code = code;
        break;
    }
    return index;
}

int Add_Copy_Button_to_PS(int x, int y, int activity, int code, int library) {
    int index = Add_Single_Button_to_PS(x, y, activity, code, nullptr, &SYMBOLIC_COPY_RASTER);
    if (index < 0) return index;
    PS_MEMBER* m = PS_Added_Member(index);
    // The adder has set aux1 and aux2 to 0, so they have to be written after it.
    m->aux2 = 1;
    m->aux1 = library;
    return index;
}

int Add_HTMLStyle_Button_to_PS(int x1, int y1, int x2, int y2, int activity, int code,
                               RASTER_PICTURE* hover, RASTER_PICTURE* inactive) {
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_HTMLSTYLE_BUTTON* l = new_record<PS_HTMLSTYLE_BUTTON>();
    if (!l) return -1;
    l->background = PS_Sheet_Color(1);
    l->hover_picture = hover;
    l->inactive_picture = inactive;
    int bytes = 0;
    // Keeps the pixels under the button as they are at this moment, so the background must be
    // drawn before the button is added. The first call asks for the size. If the query, the
    // allocation or the save fails, saved stays null and the button is added all the same.
    if (pxQSvR(x1, y1, x2, y2, nullptr, &bytes) == 0) {
        l->saved = std::malloc(size_t(bytes));
        if (l->saved && pxSvRc(x1, y1, x2, y2, l->saved) != 0) {
            std::free(l->saved);
            l->saved = nullptr;
        }
    }
    return take_slot(m, index, PS_LINK_BUTTON, code, activity, x1, y1, x2, y2, 0, 1, 0, l);
}

int Add_Logical_Button_to_PS(int x, int y, int activity, int code, int* value,
                             const char* on_label, const char* off_label,
                             RASTER_PICTURE* on_picture, RASTER_PICTURE* off_picture) {
    int w, h;
    // The size comes from the on label or on picture alone, so the off version has to fit into it.
    button_size(on_label, on_picture, &w, &h);
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    // The client's value is copied into the record as the starting state; a null pointer counts as
    // 0.
    PS_LOGICAL_BUTTON* b = new_record<PS_LOGICAL_BUTTON>();
    if (!b) return -1;
    *b = PS_LOGICAL_BUTTON{default_style(), off_label, on_label, off_picture, on_picture, value,
                           value ? *value : 0, 0};
    bool unpadded = !on_label && (PS_Is_Standard_Picture(on_picture) ||
                                  on_picture == &CHBOX_BUTTON_LAYOUT ||
                                  on_picture == &RADIO_BUTTON_LAYOUT);
    take_slot(m, index, PS_CHECK_BOX, code, activity, x + 1, y + 1, x + 1 + w, y + 1 + h, 0,
              unpadded ? 0 : 1, 0, b);
    if (unpadded) m->x2 -= 16, m->y2 -= 8;
    return index;
}

int Add_Alternativ_Button_to_PS(int x, int y, int activity, int code, int group, int value,
                                const char* label, RASTER_PICTURE* picture, int* client_value) {
    int w, h;
    button_size(label, picture, &w, &h);
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_ALTERNATIV_BUTTON* b = new_record<PS_ALTERNATIV_BUTTON>();
    if (!b) return -1;
    *b = PS_ALTERNATIV_BUTTON{default_style(), label,        nullptr,
                              picture,         nullptr,      client_value,
                              value,           client_value ? *client_value : 0, 0};
    bool unpadded = !label && (PS_Is_Standard_Picture(picture) ||
                               picture == &CHBOX_BUTTON_LAYOUT || picture == &RADIO_BUTTON_LAYOUT);
    take_slot(m, index, PS_RADIO_BUTTON, code, activity, x + 1, y + 1, x + 1 + w, y + 1 + h, group,
              unpadded ? 0 : 1, 0, b);
    if (unpadded) m->x2 -= 16, m->y2 -= 8;
    return index;
}

int Add_Help_to_PS(int x, int y, int activity, int code, const char* label,
                   const char* help_key) {
    // Without a label the box reaches from x + 1 to x + 23 and from y + 1 to y + 21, so the
    // picture centred on x + 12, y + 11 sits in its middle.
    int w = 22, h = 20;
    if (label) button_size(label, nullptr, &w, &h);
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_HELP* b = new_record<PS_HELP>();
    if (!b) return -1;
    b->style = default_style();
    b->label = label;
    b->help_key = help_key;
    take_slot(m, index, PS_HELP_BUTTON, code, activity, x + 1, y + 1, x + 1 + w, y + 1 + h, 0, 0,
              1, b);
    // Neither branch sets the sheet's f1_code, in contrast to the help picture or label on a
    // single button.
    if (!label) {
        snap_standard(m, &SYMBOLIC_HELP_COLOR, "Hilfe", x + 12, y + 11, &b->face, &b->mask);
    } else if (std::strcmp(label, "Hilfe") == 0) {
        b->style = PS_LABEL_STYLE{1, 1, PS_HELP_LABEL_CI, PS_HELP_LABEL_CI};
    }
    return index;
}

// ---- areas --------------------------------------------------------------------------------

int Add_Escape_Area_to_PS(int x1, int y1, int x2, int y2, int activity, int code) {
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    // An escape area has no record. Its far corner is stored one pixel further out: an x2 of 100
    // becomes 101.
    return take_slot(m, index, PS_ESCAPE_AREA, code, activity, x1, y1, x2 + 1, y2 + 1, 0, 1, -1,
                     nullptr);
}

int Add_Slide_Control_to_PS(int x1, int y1, int activity, int code, int style, int x2, int y2,
                            double start, double end, double* value, int float_member) {
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_SLIDE* sl = new_record<PS_SLIDE>();
    if (!sl) return -1;
    *sl = PS_SLIDE{start, end, value, style, 0, -1, PS_Sheet_Color(15)};
    // The field must have been added before the slide: at index 7 the indices 0 to 6 are accepted.
    // Anything else leaves the slide's float_member at -1, and the slide is added unlinked.
    PS_MEMBER* f = float_member >= 0 && float_member < index ? PS_Added_Member(float_member)
                                                              : nullptr;
    if (f && f->type == PS_FLOAT_FIELD && f->data) {
        sl->float_member = float_member;
        static_cast<PS_FLOAT*>(f->data)->slide_member = index;
    }
    return take_slot(m, index, PS_SLIDE_CONTROL, code, activity, x1, y1, x2 + 1, y2 + 1, 0, 1, -1,
                     sl);
}

// ---- labels of check boxes and radio buttons ----------------------------------------------

int Add_Connected_Text_to_Button_of_PS(int button, int x, int y, const char* text, int font,
                                       int bold, PX_COLOR normal, PX_COLOR inactive) {
    return add_label(button, x, y, text, font, bold, normal, inactive, 0);
}

int Add_Aligned_Connected_Text_to_Button_of_PS(int button, int x, int y, const char* text,
                                               int font, int bold, PX_COLOR normal,
                                               PX_COLOR inactive, int flags) {
    return add_label(button, x, y, text, font, bold, normal, inactive, flags);
}

int Add_Funny_Text_to_Button_of_PS(int button, int x, int y, const char* text, int font,
                                   int kind) {
    PX_COLOR c = funny_colour(kind);
    return add_label(button, x, y, text, font, 0, c, c, 0);
}

int Add_Aligned_Funny_Text_to_Button_of_PS(int button, int x, int y, const char* text, int font,
                                           int kind, int flags) {
    PX_COLOR c = funny_colour(kind);
    return add_label(button, x, y, text, font, 0, c, c, flags);
}

// ---- setters -------------------------------------------------------------------------------

int Set_Text_Button_to_ScrollMode(int index, int length) {
    // This setter prints when the member is wrong; the ones below ignore it silently.
    PS_MEMBER* m = member_of(index, PS_TEXT_FIELD);
    if (!m) {
        std::printf("Set_Text_Button_to_ScrollMode: wrong member\n");
        return 0;
    }
    static_cast<PS_TEXT*>(m->data)->scroll_length = length;
    return 0;
}

int Snap_Colored_Layout_of_Single_Button(int index) {
    if (PS_MEMBER* m = member_of(index, PS_PUSH_BUTTON)) {
        PS_BUTTON* b = static_cast<PS_BUTTON*>(m->data);
        // The new snapshot takes what is drawn in the member's rectangle now, so the client's
        // drawing must be finished. The old one is released first because both pointers are handed
        // out to be written again.
        PS_Free_Snapshot(&b->face, &b->mask);
        PS_Snapshot(m->x1, m->y1, m->x2, m->y2, &b->face, &b->mask);
    }
    return 0;
}

int Snap_Colored_Layout_of_Alternativ_Button(int index) {
    if (PS_MEMBER* m = member_of(index, PS_RADIO_BUTTON)) {
        PS_ALTERNATIV_BUTTON* b = static_cast<PS_ALTERNATIV_BUTTON*>(m->data);
        PS_Free_Snapshot(&b->face, &b->mask);
        PS_Snapshot(m->x1, m->y1, m->x2, m->y2, &b->face, &b->mask);
    }
    return 0;
}

int Set_Background_Color_to_HTMLStyle_Button(int index, PX_COLOR color) {
    if (PS_MEMBER* m = member_of(index, PS_LINK_BUTTON))
        static_cast<PS_HTMLSTYLE_BUTTON*>(m->data)->background = color;
    return 0;
}

int Add_FireFunction_to_Single_Button_PS(int index, void (*fct)()) {
    if (PS_MEMBER* m = member_of(index, PS_PUSH_BUTTON)) static_cast<PS_BUTTON*>(m->data)->fire = fct;
    return 0;
}

int Move_Mouse_Cursor_to_Button_of_PS(int index, int dx, int dy) {
    // Works for a member of any type. dx and dy count from the centre, so edges at 10 and 30 with
    // dx 5 give 25.
    if (PS_MEMBER* m = PS_Added_Member(index))
        msStCu((m->x1 + m->x2) / 2 + dx, (m->y1 + m->y2) / 2 + dy);
    return 0;
}

int Set_Escape_Area_to_MouseMoveEvent(int index, int flag) {
    // For an escape area aux2 holds this flag, while a copy button has a 1 in the same word.
    if (PS_MEMBER* m = member_of(index, PS_ESCAPE_AREA)) m->aux2 = flag;
    return 0;
}

int Resize_Escape_Area_of_PS(int index, int x1, int y1, int x2, int y2) {
    if (PS_MEMBER* m = member_of(index, PS_ESCAPE_AREA)) m->x1 = x1, m->y1 = y1, m->x2 = x2, m->y2 = y2;
    return 0;
}

int Set_Slide_Control_Color(int index, PX_COLOR color) {
    if (PS_MEMBER* m = member_of(index, PS_SLIDE_CONTROL)) static_cast<PS_SLIDE*>(m->data)->color = color;
    return 0;
}

int Reset_Button_Frame(int index) {
    if (PS_MEMBER* m = PS_Added_Member(index)) {
        // Takes off the padding without looking at padded, so call it once, for a member that
        // still has it.
        m->x2 -= 16;
        m->y2 -= 8;
        m->padded = 0;
    }
    return 0;
}

int Set_MoveButton_ReturnCode(int code) {
    PROP_SHEET* s = PS_Current();
    // Counts on the title bar being member 0; a sheet without one there is left alone.
    if (s && s->members && s->capacity > 0 && s->members[0].type == PS_TITLE_BAR)
        s->members[0].return_code = code;
    return 0;
}

int Set_Windows_Break_Button(int code) {
    PROP_SHEET* s = PS_Current();
    if (!s) return 0;
    // Both window button functions write window_button_code, so the later call decides. This one
    // also makes the code the sheet's esc_code, the next one its enter_code.
    s->window_button_code = code;
    s->esc_code = code;
    return s->capacity;
}

int Set_Windows_OK_Button(int code) {
    PROP_SHEET* s = PS_Current();
    if (!s) return 0;
    s->window_button_ok = 1;
    s->window_button_code = code;
    s->enter_code = code;
    // Gives the sheet's capacity on success and 0 without a sheet, not a member index.
    return s->capacity;
}
