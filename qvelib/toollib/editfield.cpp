// The multi-line edit field of view areas: its state, word wrapping into
// the line table and the drawing of the visible lines with the selection.
// The caller's buffer holds at least limit + 1 bytes, zero beyond the text,
// and the text ends with a line feed that the cursor never passes.
#include "viewarea_int.h"
#include "editfield_int.h"

#include "qvefont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

EDIT_FIELD_STATE* Active_Edit_Field = nullptr;

namespace {
constexpr int kPitch = 14;
} // namespace

EDIT_FIELD_STATE* va_new_edit_state(VIEW_AREA_ITEM* item, int limit, int dialect) {
    auto* st = static_cast<EDIT_FIELD_STATE*>(va_alloc(sizeof(EDIT_FIELD_STATE)));
    st->capacity = 50;
    st->lines = static_cast<char**>(va_alloc(sizeof(char*) * size_t(st->capacity)));
    st->font = 0x1003;
    st->limit = limit;
    st->length = int(std::strlen(item->text));
    st->text = item->text;
    st->cursor = item->text;
    st->item = item;
    st->dialect = dialect;
    item->edit = st;
    return st;
}

void va_free_edit_state(VIEW_AREA_ITEM* item) {
    if (!item->edit) return;
    if (Active_Edit_Field == item->edit) Active_Edit_Field = nullptr;
    std::free(item->edit->lines);
    std::free(item->edit);
    item->edit = nullptr;
}

void Free_Edit_Field_State(VIEW_AREA_ITEM* item) {
    if (item) va_free_edit_state(item);
}

int Edit_Text_Width(const char* text, int n) {
    if (!text || n <= 0) return 0;
    if (Active_Edit_Field && Active_Edit_Field->font == 0) return 8 * n - 3;
    return va_extent(text, n);
}

int ef_line_length(const char* p, int wrap) {
    if (*p == 0) return -1;
    if (*p == '\n') return 1;
    int k = 1;
    while (p[k] && p[k] != '\n' && Edit_Text_Width(p, k) <= wrap) ++k;
    if (p[k] == '\n') return k + 1;
    if (p[k] == 0) return k;
    // Broken on the width at k: after the last blank of 1..k, else hard.
    for (int j = k; j >= 1; --j)
        if (p[j] == ' ') return j + 1;
    return k;
}

void ef_append_line(EDIT_FIELD_STATE* st, char* start) {
    if (st->line_count >= st->capacity) {
        int grown = st->capacity * 4;
        auto* table = static_cast<char**>(va_alloc(sizeof(char*) * size_t(grown)));
        std::memcpy(table, st->lines, sizeof(char*) * size_t(st->line_count));
        std::free(st->lines);
        st->lines = table;
        st->capacity = grown;
    }
    st->lines[st->line_count++] = start;
}

void ef_layout(EDIT_FIELD_STATE* st, int x0, int y0, int x1, int y1) {
    int vx1, vy1, vx2, vy2;
    pxQVwp(&vx1, &vy1, &vx2, &vy2);
    pxView(std::max(vx1, x0 + 1), std::max(vy1, y0 + 1), std::min(vx2, x1 - 1),
           std::min(vy2, y1 - 1));
    pxFgc(st->background);
    pxRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1);
    st->visible_lines = (y1 - y0 - 22) / kPitch;
    Pop_RFont(unsigned(st->font));
    int wrap = x1 - x0 - 20;
    st->line_count = 0;
    char* p = st->text;
    for (int line = 0;; ++line) {
        ef_append_line(st, p);
        int n = ef_line_length(p, wrap);
        if (n < 0) break;
        int rel = line - st->first_line;
        if (rel >= 0 && rel <= st->visible_lines) {
            int base = y0 + 16 + kPitch * rel;
            int shown = n > 0 && p[n - 1] == '\n' ? n - 1 : n;
            if (st->sel_start != st->sel_end && st->sel_start && p + n >= st->sel_start &&
                p <= st->sel_end) {
                char* a = std::max(p, st->sel_start);
                char* b = std::min(p + n, st->sel_end);
                pxFgc(Edit_Field_Selection_Colour());
                pxRect(x0 + 7 + Edit_Text_Width(p, int(a - p)) + 1, base - 10,
                       x0 + 7 + Edit_Text_Width(p, int(b - p)) + 1, base + 2);
            }
            pxFgc(st->colour);
            if (shown > 0) pxText(x0 + 7, base, p, shown);
        }
        p += n;
    }
    st->cursor_x = 0;
    Push_RFont();
    pxView(vx1, vy1, vx2, vy2);
}

void va_draw_edit_field(VIEW_AREA_ITEM* item, int dx, int dy) {
    EDIT_FIELD_STATE* st = item->edit;
    if (!st) return;
    int x0 = item->x1 + dx, y0 = item->y1 + dy, x1 = item->x2 + dx, y1 = item->y2 + dy;
    if (item->frame)
        va_dotted_frame(x0, y0, x1, y1,
                        va_enabled(item) ? Nearest_Color_Index(0, 0, 0)
                                         : Nearest_Color_Index(190, 190, 190));
    if (st != Active_Edit_Field) {
        st->text = item->text;
        st->background = item->background;
        st->colour = item->colour;
    }
    ef_layout(st, x0, y0, x1, y1);
}

void Draw_Edit_Field(VIEW_AREA_ITEM* item, int dx, int dy) {
    if (item && item->type == VA_EDIT_FIELD) va_draw_edit_field(item, dx, dy);
}

PX_COLOR Edit_Field_Selection_Colour() { return Nearest_RGB_Color(153, 180, 209); }

// ---- Buffers and text blocks ---------------------------------------------------------
char* Make_Edit_Buffer(const char* text, int n) {
    if (n < 1) n = 1;
    auto* buffer = static_cast<char*>(std::calloc(size_t(n) + 1, 1));
    if (!buffer) return nullptr;
    if (text)
        std::strncpy(buffer, text, size_t(n));
    else
        buffer[0] = '\n';
    return buffer;
}

char* New_Edit_Text_Buffer(const char* text, int length) { return Make_Edit_Buffer(text, length); }

int Text_Block_Size(const char* text) { return text ? int(std::strlen(text)) + 1 : 0; }

void Free_Text_Block(char* text) { std::free(text); }
