// Edit lists: a one-line text field with a history of earlier entries
// behind a drop-down button, as three members of the current sheet.
#include "kvlsearch.h"

#include "qvepx.h"
#include "qvesheet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Rows 5 to 9 hold a downward triangle of 9, 7, 5, 3 and 1 pixels centred on
// column 6 (from 1); two bytes a row, the leftmost pixel the high bit.
unsigned char g_dropdown_bits[24] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
    0x7F, 0xC0, 0x3F, 0x80, 0x1F, 0x00, 0x0E, 0x00, //
    0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// Bit 0 of state is set once newEditList has succeeded; bit 1 is set from activateEditList to
// deactivateEditList, the time in which the member numbers may be used.
bool valid(const EDIT_LIST* l) { return l && (l->state & 1); }
bool shown(const EDIT_LIST* l) { return valid(l) && (l->state & 2); }

// Copies the text into a line of exactly `length` characters.
void fit(char* line, int length, const char* text) {
    size_t n = std::min(std::strlen(text), size_t(length));
    // memmove, because addEditListString may pass the scratch line as both source and target. With
    // length 5, "ab" becomes "ab" and three blanks; a longer text is cut to 5 characters.
    std::memmove(line, text, n);
    std::memset(line + n, ' ', size_t(length) - n);
    line[length] = '\0';
}

void set_dropdown_activity(EDIT_LIST* l, int activity) {
    if (shown(l)) Change_Activity_PS(l->button_member, activity);
}

void draw_button_relief(const EDIT_LIST* l, int dx, int dy) {
    const int x = l->x + dx, y = l->y + dy;
    Draw_Funny_Area_to_PS(4, x + 8 * l->length + 17, y, x + 8 * l->length + 39, y + 20, 0);
}

} // namespace

RASTER_PICTURE EDIT_LIST_DROPDOWN_RASTER = {12, 12, 2, g_dropdown_bits};

EDIT_LIST* newEditList(int length, int count) {
    length = std::max(length, 1);
    count = std::max(count, 1);
    auto* l = static_cast<EDIT_LIST*>(std::calloc(1, sizeof(EDIT_LIST)));
    if (!l) return nullptr;
    const size_t line = size_t(length) + 1;
    // One block holds everything: two lines of length + 1 for the text and the scratch copy, then
    // count entries of length + 2. For length 20 and count 10 that is 10 + 21 * 12 = 262 bytes,
    // the same as 2 * 21 + 10 * 22.
    const size_t bytes = size_t(count) + line * (size_t(count) + 2);
    l->line = static_cast<char*>(std::malloc(bytes));
    l->ring = static_cast<char**>(std::calloc(size_t(count), sizeof(char*)));
    if (!l->line || !l->ring) {
        std::free(l->line);
        std::free(l->ring);
        std::free(l);
        return nullptr;
    }
    // These blanks also fill the extra character of each entry, which addEditListString leaves
    // alone because it copies only `length` characters.
    std::memset(l->line, ' ', bytes);
    l->line[length] = '\0';
    l->scratch = l->line + line;
    l->scratch[length] = '\0';
    // Entries are one character longer: a blank before the NUL.
    char* entry = l->scratch + line;
    for (int i = 0; i < count; ++i, entry += length + 2) {
        l->ring[i] = entry;
        entry[length + 1] = '\0';
    }
    l->length = length;
    l->count = count;
    l->text_member = l->button_member = l->list_member = -1;
    l->state = 1;
    return l;
}

int activateEditList(EDIT_LIST* l, const EDIT_LIST_AREA* area) {
    if (!valid(l) || (l->state & 2) || !area) return 0;
    l->area = *area;
    l->x = area->x;
    l->y = area->y;
    l->button_base = area->button_base;
    draw_button_relief(l, 0, 0);
    l->selection = 0;
    // The list is one character wider than the text field to match its entries. It gets the
    // address of selection, where updateEditList looks for the chosen row.
    l->list_member = Add_Stringlist_to_PS(l->x, l->y, 0, l->button_base + 2, l->length + 1, 10,
                                          l->count, &l->selection);
    l->button_member =
        Add_Single_Button_to_PS(l->x + 8 * l->length + 21, l->y + 3, l->entries > 0 ? 1 : -1,
                                l->button_base + 1, nullptr, &EDIT_LIST_DROPDOWN_RASTER);
    Change_Action_State_PS(l->button_member, 0);
    Reset_Button_Frame(l->button_member);
    l->text_member = Add_Text_to_PS(l->x, l->y, l->length, 1, l->button_base, l->line);
    l->state |= 2;
    return 1;
}

int updateEditList(EDIT_LIST* l, int dx, int dy, int button) {
    if (!shown(l)) return 0;
    if (button != l->button_base + 1) return 1;
    Truncate_Stringlist_of_PS(l->list_member, 0, 10);
    // Rows are filled newest first, so row i is slot (newest + i) % count; the same sum turns the
    // chosen row back into an entry below.
    for (int i = 0; i < l->entries; ++i)
        Fill_Stringlist_of_PS(l->list_member, BLACK_CI, l->ring[(l->newest + i) % l->count]);
    const int before = l->selection;
    l->selection = 0;
    Change_Activity_PS(l->text_member, 0);
    Change_Activity_PS(l->button_member, 0);
    Change_Activity_PS(l->list_member, 1);
    // A negative result or a row outside the entries leaves the text alone and puts the old
    // selection back.
    if (Quick_Edit_Prop_Sheet(l->list_member) >= 0 && l->selection >= 0 &&
        l->selection < l->entries)
        fit(l->line, l->length, l->ring[(l->selection + l->newest) % l->count]);
    else
        l->selection = before;
    Change_Activity_PS(l->list_member, 0);
    Change_Activity_PS(l->text_member, 1);
    Change_Activity_PS(l->button_member, 1);
    draw_button_relief(l, dx, dy);
    return 1;
}

int getEditListButton(EDIT_LIST* l, int member) {
    if (!shown(l) || member < 0) return -1;
    if (member == l->text_member) return l->button_base;
    if (member == l->button_member) return l->button_base + 1;
    if (member == l->list_member) return l->button_base + 2;
    return -1;
}

int deactivateEditList(EDIT_LIST* l) {
    if (!shown(l)) return 0;
    l->state &= ~2;
    return 1;
}

int deleteEditList(EDIT_LIST* l) {
    if (!valid(l)) return 0;
    // The entries and the scratch line lie inside this block, so the ring's pointers aren't freed
    // one by one.
    std::free(l->line);
    std::free(l->ring);
    std::free(l);
    return 1;
}

const char* getEditListString(EDIT_LIST* l) {
    if (!valid(l)) return "";
    // The result lives in the scratch line and is overwritten by the next call of this function or
    // of addEditListString; the padded line itself stays as it is.
    std::memcpy(l->scratch, l->line, size_t(l->length) + 1);
    size_t n = std::strlen(l->scratch);
    while (n > 0 && std::isspace(static_cast<unsigned char>(l->scratch[n - 1]))) l->scratch[--n] = '\0';
    return l->scratch;
}

int setEditListString(EDIT_LIST* l, const char* text) {
    if (!valid(l) || !text) return 0;
    if (*text) fit(l->line, l->length, text);
    return 1;
}

int addEditListString(EDIT_LIST* l, const char* text) {
    if (!valid(l) || !text) return 0;
    if (!*text) return 1;
    // The text may be the scratch line itself (getEditListString).
    char* s = l->scratch;
    fit(s, l->length, text);
    const size_t n = size_t(l->length);
    if (l->entries == 0) {
        l->newest = 0;
        std::memcpy(l->ring[0], s, n);
        l->entries = 1;
        set_dropdown_activity(l, 1);
        return 1;
    }
    for (int i = 0; i < l->entries; ++i) {
        // A known text isn't stored twice; only pointers move. With count 4, newest 2 and A, B, C
        // in slots 2, 3, 0, adding C puts B in slot 0, A in 3 and C in 2.
        char* e = l->ring[(l->newest + i) % l->count];
        if (std::memcmp(e, s, n) != 0) continue;
        // Move to the front: the i newer entries move one place older.
        for (int k = i; k > 0; --k)
            l->ring[(l->newest + k) % l->count] = l->ring[(l->newest + k - 1) % l->count];
        l->ring[l->newest] = e;
        return 1;
    }
    // One step back round the ring: from 0 with count 4 to slot 3. In a full ring that slot holds
    // the oldest entry, which is overwritten.
    l->newest = (l->newest + l->count - 1) % l->count;
    std::memcpy(l->ring[l->newest], s, n);
    l->entries = std::min(l->entries + 1, l->count);
    return 1;
}

int removeEditListString(EDIT_LIST* l, int n) {
    if (!valid(l)) return 0;
    if (n <= 0) return 1;
    if (n < l->entries) {
        l->entries -= n;
        // The n newest entries go, not the oldest: with count 4, newest 2 and n 3, slot 1 becomes
        // the newest.
        l->newest = (l->newest + n) % l->count;
    } else {
        l->entries = 0;
        set_dropdown_activity(l, -1);
    }
    return 1;
}

int clearEditList(EDIT_LIST* l) {
    if (!valid(l)) return 0;
    l->entries = 0;
    l->newest = 0;
    set_dropdown_activity(l, -1);
    return 1;
}
