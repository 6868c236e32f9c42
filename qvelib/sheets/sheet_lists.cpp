// String lists and symbol lists: their records, adders and fillers, the
// step buttons beside lists and float fields, and the drawing routines the
// list engines share (rows, scroll column, small buttons, symbol pictures).
#include "sheet_int.h"

#include "qvefont.h"
#include "qvemouse.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps the records behind string and symbol lists and paints the closed lists together with the
// parts an open one shares. An adder takes a slot, allocates a record with entry arrays sized to
// the capacity and links the client's int. The fill functions then append entries up to that
// capacity, and truncating or resizing alters the same record later. They find the record again
// from the member index, so an index of another member type ends in a printed message.
// Draw_List_Member reads the record to show the selected entry.
char k_separator_text[] = "-----";

template <class T> T* zeroed(int n) { return static_cast<T*>(std::calloc(size_t(n), sizeof(T))); }

// The visible rows of a list: a small request below the capacity is raised
// to five rows or the capacity.
int visible_rule(int visible, int capacity) {
    // A visible of 3 becomes 5 with capacity 10 and 4 with capacity 4. One above the capacity
    // passes through unchanged; opening the list cuts it to the filled count.
    if (visible < capacity && visible <= 4) return std::min(capacity, 5);
    return visible;
}

// Gives the record behind an index, or prints under the caller's name and gives null, so callers
// need no message of their own.
PS_STRINGLIST* string_list(int index, const char* fn) {
    PS_MEMBER* m = PS_Added_Member(index);
    if (!m || m->type != PS_STRING_LIST || !m->data) {
        std::printf("Property-Sheet(%s): wrong member\n", fn);
        return nullptr;
    }
    return static_cast<PS_STRINGLIST*>(m->data);
}

PS_SYMBOLLIST* symbol_list(int index, const char* fn) {
    PS_MEMBER* m = PS_Added_Member(index);
    if (!m || m->type != PS_SYMBOL_LIST || !m->data) {
        std::printf("Property-Sheet(%s): wrong member\n", fn);
        return nullptr;
    }
    return static_cast<PS_SYMBOLLIST*>(m->data);
}

// Clears the whole slot, then fills it. The member count goes up last, so adders must call this
// after their allocations have succeeded; a slot given up before that is not counted.
void take(PS_MEMBER* m, int type, int code, int activity, int x1, int y1, int x2, int y2,
          void* data) {
    *m = PS_MEMBER{};
    m->x1 = x1, m->y1 = y1, m->x2 = x2, m->y2 = y2;
    m->type = type;
    m->return_code = code;
    m->padded = 1;
    m->activity = m->initial_activity = activity;
    m->action_state = -1;
    m->data = data;
    ++PS_Member_Count;
}

// The up and down step buttons of a member at the right of its box.
void add_steps(int owner, int kind, double lower, double step, double upper, const char* fn) {
    PS_MEMBER* m = PS_Added_Member(owner);
    if (!m) {
        std::printf("Property-Sheet(%s): wrong member\n", fn);
        return;
    }
    if (m->type != (kind == 1 ? PS_FLOAT_FIELD : PS_STRING_LIST) || !m->data) {
        std::printf("Property-Sheet(%s): %s\n", fn,
                    kind == 1 ? "no Float-member" : "no Stringlist-member");
        return;
    }
    // Copied before the loop because m is not used after PS_New_Slot; from there on the owner is
    // looked up by its index again.
    int x2 = m->x2, y1 = m->y1;
    for (int dir : {1, -1}) {
        int index = 0;
        PS_MEMBER* slot = PS_New_Slot(&index);
        if (!slot) return;
        PS_SINGLESTEP* d = zeroed<PS_SINGLESTEP>(1);
        if (!d) return;
        *d = PS_SINGLESTEP{kind, kind == 1 ? owner : 0, kind == 1 ? 0 : owner, dir, 0,
                           kind == 1 ? 0 : 1, lower, step, upper};
        // Each button spans 10 pixels with one pixel between them: for y1 100 the up button covers
        // 100 to 109 and the down button 111 to 120.
        int y = dir > 0 ? y1 : y1 + 11;
        int code = PS_Added_Member(owner)->return_code;
        take(slot, PS_STEP_BUTTON, code, 1, x2 + 2, y, x2 + 14, y + 9, d);
        slot->aux2 = 0;
        PS_MEMBER* o = PS_Added_Member(owner);
        // The step record holds the owner's index and the owner gets the button's, so either side
        // can find the other.
        if (kind == 1) {
            PS_FLOAT* f = static_cast<PS_FLOAT*>(o->data);
            (dir > 0 ? f->step_up_member : f->step_down_member) = index;
        } else {
            PS_STRINGLIST* l = static_cast<PS_STRINGLIST*>(o->data);
            (dir > 0 ? l->step_up_member : l->step_down_member) = index;
        }
    }
}

} // namespace

// Clients pass this very pointer as the text of a dividing row. The drawing code compares
// addresses, so a copy of the string would be shown as plain text.
char* STRING_LIST_SEPARATOR = k_separator_text;

// ---- adders -------------------------------------------------------------------------------

int Add_Stringlist_to_PS(int x, int y, int activity, int code, int width, int visible,
                         int capacity, int* selection) {
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    // Draw_List_Member reads entry 0 even of an empty list, so at least one entry must exist.
    capacity = std::max(capacity, 1);
    PS_STRINGLIST* l = zeroed<PS_STRINGLIST>(1);
    const char** texts = zeroed<const char*>(capacity);
    int* values = zeroed<int>(capacity);
    if (!l || !texts || !values) {
        std::free(l), std::free(texts), std::free(values);
        return -1;
    }
    *l = PS_STRINGLIST{width, visible_rule(visible, capacity), capacity, 4096, 0, -1, -1,
                       selection, 0, 0, texts, values};
    // Text starts 8 pixels in and the button column begins 17 pixels before the right edge: 20
    // characters of 8 pixels make a box reaching x + 192.
    take(m, PS_STRING_LIST, code, activity, x, y, x + width * PS_Char_Width + 32,
         y + PS_Char_Height + 8, l);
    return index;
}

int Add_Symbollist_to_PS(int x, int y, int activity, int code, int width, int height,
                         int visible, int entry_height, int capacity, int* selection) {
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    capacity = std::max(capacity, 1);
    PS_SYMBOLLIST* l = zeroed<PS_SYMBOLLIST>(1);
    PS_SYMBOL_ENTRY* e = zeroed<PS_SYMBOL_ENTRY>(capacity);
    if (!l || !e) {
        std::free(l), std::free(e);
        return -1;
    }
    // Short lists of small pictures get as many rows as fit into 45 pixels;
    // an open list always shows at least one row.
    if (capacity > visible && visible * entry_height <= 44 && entry_height > 0)
        visible = 45 / entry_height > capacity ? capacity / entry_height : 5 / entry_height;
    visible = std::max(visible, 1);
    *l = PS_SYMBOLLIST{visible, capacity, entry_height, 0, selection, e};
    take(m, PS_SYMBOL_LIST, code, activity, x, y, x + width + 17, y + height, l);
    return index;
}

// Returns 0 even when add_steps adds nothing, so the result tells the client nothing.
int Add_SingleStep_to_Float(int float_member, double lower, double step, double upper) {
    add_steps(float_member, 1, lower, step, upper, "Add_SingleStep_to_Float");
    return 0;
}

int Add_SingleStep_to_Stringlist(int list_member) {
    add_steps(list_member, 2, 0.0, 1.0, 99999999.0, "Add_SingleStep_to_Stringlist");
    return 0;
}

// ---- filling and changing -------------------------------------------------------------------

void Fill_Stringlist_of_PS(int index, int value, const char* text) {
    PS_STRINGLIST* l = string_list(index, "Fill_Stringlist_of_PS");
    if (!l) return;
    // An entry beyond the capacity is dropped with a message. The arrays do not grow by
    // themselves; Resize_Stringlist_of_PS has to be called first.
    if (l->count >= l->capacity) {
        std::printf("Property-Sheet(Fill_Stringlist_of_PS): Stringlist Overflow\n");
        return;
    }
    // Just the pointer is kept, so the text must live as long as the list uses it. The value
    // serves as the text colour when the row is drawn.
    l->texts[l->count] = text;
    l->values[l->count] = value;
    ++l->count;
}

void Truncate_Stringlist_of_PS(int index, int start, int visible) {
    PS_STRINGLIST* l = string_list(index, "Truncate_Stringlist_of_PS");
    if (!l) return;
    start = std::max(start, 0);
    // Entries can be cut here but not added: start 3 of 8 leaves 3, start 9 changes none. Clearing
    // up to the capacity matters because Draw_List_Member accepts a selection in that range and
    // takes a null text as nothing to draw.
    if (start < l->count) {
        for (int i = start; i < l->capacity; ++i) l->texts[i] = nullptr, l->values[i] = 0;
        l->count = start;
    }
    l->visible = visible_rule(visible, l->capacity);
}

void Resize_Stringlist_of_PS(int index, int capacity) {
    PS_STRINGLIST* l = string_list(index, "Resize_Stringlist_of_PS");
    if (!l || capacity <= l->capacity) return;
    const char** texts = zeroed<const char*>(capacity);
    int* values = zeroed<int>(capacity);
    if (!texts || !values) {
        std::free(texts), std::free(values);
        std::printf("Property-Sheet(Resize_Stringlist_of_PS): Resize failed (memory-problems)\n");
        return;
    }
    // Both new arrays exist before the old ones go, so a failed allocation leaves the list as it
    // was. Entries past count stay zero.
    std::memcpy(texts, l->texts, sizeof(const char*) * size_t(l->count));
    std::memcpy(values, l->values, sizeof(int) * size_t(l->count));
    std::free(l->texts), std::free(l->values);
    l->texts = texts, l->values = values, l->capacity = capacity;
}

void Set_Stringlist_Font_of_PS(int index, int font) {
    if (PS_STRINGLIST* l = string_list(index, "Set_Stringlist_Font_of_PS")) l->font = font;
}

void Fill_Symbollist_of_PS(int index, int x_offset, int y_offset, int width, int height,
                           int bytes_per_row, PX_COLOR color, const unsigned char* mask) {
    PS_SYMBOLLIST* l = symbol_list(index, "Fill_Symbollist_of_PS");
    if (!l) return;
    if (l->count >= l->capacity) {
        std::printf("Property-Sheet(Fill_Symbollist_of_PS): Symbollist Overflow\n");
        return;
    }
    PS_SYMBOL_ENTRY& e = l->entries[l->count++];
    e = PS_SYMBOL_ENTRY{};
    // The first mask is layer 0; a null mask still counts as a layer but is skipped when drawn.
    e.layers = 1;
    e.x_offset = x_offset, e.y_offset = y_offset, e.width = width, e.height = height;
    e.colors[0] = color, e.masks[0] = mask;
    e.bytes_per_row = bytes_per_row;
}

void Add_Colored_Mask_to_Symbollist_of_PS(int index, int entry, PX_COLOR color,
                                          const unsigned char* mask) {
    if (!mask) return;
    PS_SYMBOLLIST* l = symbol_list(index, "Add_Colored_Mask_to_Symbollist_of_PS");
    if (!l) return;
    if (entry < 0 || entry >= l->count) {
        std::printf("Property-Sheet(Add_Colored_Mask_to_Symbollist_of_PS): Symbollist not filled\n");
        return;
    }
    // Added masks share the size, offset and bytes_per_row given at filling, and are painted over
    // the earlier ones in the order added.
    PS_SYMBOL_ENTRY& e = l->entries[entry];
    if (e.layers >= PS_SYMBOL_LAYERS) {
        std::printf(
            "Property-Sheet(Add_Colored_Mask_to_Symbollist_of_PS): max. of Masks exceeded\n");
        return;
    }
    e.colors[e.layers] = color, e.masks[e.layers] = mask;
    ++e.layers;
}

void Truncate_Symbollist_of_PS(int index, int start, int visible) {
    PS_SYMBOLLIST* l = symbol_list(index, "Truncate_Symbollist_of_PS");
    if (!l) return;
    start = std::max(start, 0);
    if (start < l->count) {
        for (int i = start; i < l->capacity; ++i) l->entries[i] = PS_SYMBOL_ENTRY{};
        l->count = start;
    }
    l->visible = visible_rule(visible, l->capacity);
}

void Resize_Symbollist_of_PS(int index, int capacity) {
    PS_SYMBOLLIST* l = symbol_list(index, "Resize_Symbollist_of_PS");
    if (!l || capacity <= l->capacity) return;
    PS_SYMBOL_ENTRY* e = zeroed<PS_SYMBOL_ENTRY>(capacity);
    if (!e) {
        std::printf("Property-Sheet(Resize_Symbollist_of_PS): Resize failed (memory-problems)\n");
        return;
    }
    std::memcpy(e, l->entries, sizeof(PS_SYMBOL_ENTRY) * size_t(l->count));
    // The entries were copied with their mask pointers; a pointer into the old array is dead after
    // this.
    std::free(l->entries);
    l->entries = e, l->capacity = capacity;
}

void Set_Stringlist_SingleStep_Mode(int list_member, int mode1, int mode2) {
    PROP_SHEET* s = PS_Current();
    int changed = 0;
    for (int i = 0; s && s->members && i < PS_Member_Count; ++i) {
        PS_MEMBER& m = s->members[i];
        if (m.type != PS_STEP_BUTTON || !m.data) continue;
        PS_SINGLESTEP* d = static_cast<PS_SINGLESTEP*>(m.data);
        if (d->list_member != list_member) continue;
        d->mode1 = mode1, d->mode2 = mode2;
        ++changed;
    }
    // add_steps makes an up and a down button, so two matches are expected. Matching buttons
    // already have their new modes when the message comes.
    if (changed != 2)
        std::printf("Property-Sheet(Set_Stringlist_SingleStep_Mode): no SingelStep defined\n");
}

void Set_Stringlist_SingleStep_ColorSelect(int index, PX_COLOR color) {
    PS_MEMBER* m = PS_Added_Member(index);
    if (!m) {
        std::printf("Property-Sheet(Add_SingleStep_to_Stringlist): wrong member\n");
        return;
    }
    if (m->type != PS_STRING_LIST || !m->data) {
        std::printf("Property-Sheet(Add_SingleStep_to_Stringlist): no Stringlist-member\n");
        return;
    }
    PS_STRINGLIST* l = static_cast<PS_STRINGLIST*>(m->data);
    l->color_select = 1, l->select_color = color;
}

// ---- drawing ---------------------------------------------------------------------------------

int Draw_Small_Button(int x, int y, int pressed, RASTER_PICTURE* picture) {
    PS_Keep_Fg keep;
    msHdCu();
    int h = 14;
    // Without a picture the arguments read differently: pressed is taken as the height and the
    // button is drawn raised, so a pressed of 9 gives a box from y to y + 9.
    if (!picture) h = pressed, pressed = 0;
    // face, outer upper-left, inner upper-left, inner lower-right, outer
    // lower-right, picture
    static const int k_c[2][6] = {{4, 1, 2, 6, 3, 5}, {6, 6, 3, 1, 2, 7}};
    const int* c = k_c[pressed ? 1 : 0];
    PS_Box(c[0], x, y, x + 14, y + h);
    PS_Line(c[1], x, y, x + 14, y);
    PS_Line(c[1], x, y, x, y + h);
    PS_Line(c[2], x + 1, y + 1, x + 13, y + 1);
    PS_Line(c[2], x + 1, y + 1, x + 1, y + h - 1);
    PS_Line(c[3], x + 1, y + h - 1, x + 13, y + h - 1);
    PS_Line(c[3], x + 13, y + 1, x + 13, y + h - 1);
    PS_Line(c[4], x, y + h, x + 14, y + h);
    PS_Line(c[4], x + 14, y, x + 14, y + h);
    if (picture) {
        PS_Fg(c[5]);
        PS_Draw_Picture(picture, x, y);
    }
    msShCu();
    return 0;
}

void PS_Draw_Trough(int x, int y1, int y2) {
    // An empty stretch is normal: a thumb at position 0 asks for a trough that ends one pixel
    // above its start.
    if (y2 < y1) return;
    PS_Box(1, x + 1, y1, x + 13, y2);
    PS_Line(6, x + 7, y1, x + 7, y2);
    PS_Line(6, x + 8, y1, x + 8, y2);
    PS_Line(3, x + 6, y1, x + 6, y2);
    PS_Line(4, x + 9, y1, x + 9, y2);
    PS_Line(8, x, y1, x, y2);
    PS_Line(8, x + 14, y1, x + 14, y2);
}

int Draw_Scroll_Thumb(int x, int top, int length, int position, int bottom, int direction,
                      int pressed) {
    PS_Keep_Fg keep;
    msHdCu();
    int t = top + position, b = t + length - 1;
    // Repaints the trough on one side alone, above the thumb for a positive direction and below it
    // otherwise, so the caller must see to the other side.
    if (direction > 0)
        PS_Draw_Trough(x, top, t - 1);
    else
        PS_Draw_Trough(x, b + 1, bottom);
    PS_Box(4, x, t, x + 14, b);
    if (pressed) {
        pxFgc(1);
        pxLine(x, t, x + 14, t);
        pxLine(x, t, x, b);
    } else {
        PS_Line(2, x, t, x + 14, t);
        PS_Line(2, x, t, x, b);
    }
    PS_Line(3, x, b, x + 14, b);
    PS_Line(3, x + 14, t, x + 14, b);
    PS_Line(6, x + 1, b - 1, x + 13, b - 1);
    PS_Line(6, x + 13, t + 1, x + 13, b - 1);
    msShCu();
    return 0;
}

// The colour 0xffff is a marker for each layer's own colour; any other value paints all layers in
// that one, as for an inactive list.
int Draw_Symbol_Picture(int x, int y, const PS_SYMBOL_ENTRY* e, PX_COLOR color) {
    if (!e) return 0;
    PS_Keep_Fg keep;
    int px = x + e->x_offset, py = y + e->y_offset;
    for (int k = 0; k < e->layers && k < PS_SYMBOL_LAYERS; ++k) {
        if (!e->masks[k]) continue;
        pxFgc(color == 0xffff ? e->colors[k] : color);
        pxMask(px, py, px + e->width - 1, py + e->height - 1, e->masks[k], e->bytes_per_row);
    }
    return 0;
}

// A separator line of a row with baseline by.
void PS_Draw_Separator(int x1, int x2, int by) {
    // Lifts the line from the baseline to about the middle of the letters: a character height of
    // 15 and baseline 100 give y 94. The colour is whatever the caller has set.
    int y = by - (PS_Char_Height - 3) / 2;
    pxLine(x1, y, x2, y);
}

int Draw_List_Member(PS_MEMBER* m) {
    if (!m || !m->data || (m->type != PS_STRING_LIST && m->type != PS_SYMBOL_LIST)) return 0;
    PS_Keep_Fg keep;
    msHdCu();
    // An activity of 0 or below gives the inactive look; for string lists -2 picks another text
    // colour and -3 leaves the text out.
    bool active = m->activity > 0;
    int x1 = m->x1, y1 = m->y1, x2 = m->x2, y2 = m->y2;
    PS_Box(active ? 8 : 1, x1 + 2, y1 + 2, x2 - 2, y2 - 2);
    PS_Box(active ? 4 : 1, x2 - 17, y1 + 3, x2 - 3, y2 - 3);
    // sunken box
    PS_Line(active ? 2 : 4, x1, y2, x2, y2);
    PS_Line(active ? 2 : 4, x2, y1, x2, y2);
    PS_Line(active ? 3 : 1, x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    PS_Line(active ? 3 : 1, x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    PS_Line(6, x1, y1, x2 - 1, y1);
    PS_Line(6, x1, y1, x1, y2 - 1);
    PS_Line(active ? 4 : 1, x1 + 1, y2 - 1, x2 - 1, y2 - 1);
    PS_Line(active ? 4 : 1, x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    // raised arrow column
    PS_Line(2, x2 - 17, y1 + 3, x2 - 3, y1 + 3);
    PS_Line(2, x2 - 17, y1 + 3, x2 - 17, y2 - 3);
    PS_Line(3, x2 - 17, y2 - 3, x2 - 3, y2 - 3);
    PS_Line(3, x2 - 3, y1 + 3, x2 - 3, y2 - 3);
    if (active) {
        Draw_Small_Button(x2 - 17, y1 + 3, 0, &FLYDWN_BUTTON_RASTER);
    } else {
        PS_Fg(6);
        PS_Draw_Picture(&FLYDWN_BUTTON_RASTER, x2 - 17, y1 + 3);
    }
    if (m->type == PS_STRING_LIST) {
        PS_STRINGLIST* l = static_cast<PS_STRINGLIST*>(m->data);
        // Drawing corrects the client's own int: a value outside the capacity becomes 0. The test
        // is against capacity and not count, so a slot not yet filled can be selected and shows no
        // text.
        if (l->selection && (*l->selection < 0 || *l->selection >= l->capacity))
            *l->selection = 0;
        int sel = l->selection ? *l->selection : 0;
        const char* text = l->texts[sel];
        if (text && m->activity != -3) {
            int v[4];
            pxQVwp(&v[0], &v[1], &v[2], &v[3]);
            pxView(x1 + 2, y1 + 2, x2 - 20, y2 - 2);
            Pop_RFont(unsigned(l->font));
            if (active)
                pxFgc(l->values[sel]);
            else
                PS_Fg(m->activity == -2 ? 9 : 6);
            int by = y1 + PS_Char_Height + 1;
            if (text == STRING_LIST_SEPARATOR)
                PS_Draw_Separator(x1 + 8, x2 - 25, by);
            else
                pxText(x1 + 8, by, text, int(std::strlen(text)));
            Push_RFont();
            pxView(v[0], v[1], v[2], v[3]);
        }
    } else {
        PS_SYMBOLLIST* l = static_cast<PS_SYMBOLLIST*>(m->data);
        if (l->selection && (*l->selection < 0 || *l->selection >= l->capacity))
            *l->selection = 0;
        int sel = l->selection ? *l->selection : 0;
        const PS_SYMBOL_ENTRY* e = &l->entries[sel];
        if (e->layers > 0) {
            PX_COLOR c = 0xffff;
            // Inactive pictures take sheet colour 6 for all layers. Should that colour be 0xffff
            // itself, c stays the marker and the layers keep their own colours.
            if (!active && PS_Sheet_Color(6) != 0xffff) c = PS_Sheet_Color(6);
            Draw_Symbol_Picture(x1, y1, e, c);
        }
    }
    msShCu();
    return 0;
}
