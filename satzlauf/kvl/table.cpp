// Tables on the page: head and rows rasters, and the slices of a table side
// by side across the text width and on across pages, each slice under its
// own copy of the column heads and each page under a copy of the caption.
#include "kvl/table.h"
#include "kvl/paragraph.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/draw.h"
#include "kvlraster/state.h"

#include <algorithm>
#include <cstring>

int Table_Column_X(double p, const int* t) {
    const int whole = int(p);
    return t[KVL_TL_LEFT] + t[KVL_TL_CHAR] * whole + int((p - whole) * t[KVL_TL_CHAR]);
}

namespace {

void column_lines(const KVL_TABLE_VIEW* table, const int* t, int height, KVL_RASTER* r) {
    for (int i = 0; i < table->column_count; ++i) {
        const int x = Table_Column_X(table->columns[i], t);
        Raster_Draw_Thick_Line(x, 0, x, height - 1, 1, 1, r);
    }
}

int raster_width(const KVL_TABLE_VIEW* table, const int* t) {
    return t[KVL_TL_LEFT] + t[KVL_TL_CHAR] * std::max(1, table->width) + t[KVL_TL_RIGHT];
}

void text_line(const BITFONT* font, int index, int x, int base, const char* text, KVL_RASTER* r) {
    if (!text) return;
    Raster_Draw_Text(font, KVL_INDEX_FONT_TABLE[index], x, base, text, int(std::strlen(text)), r, 0x4000);
}

} // namespace

KVL_RASTER* Table_Head_Raster(const KVL_TABLE_VIEW* table, const int* t) {
    if (!table) return nullptr;
    const int h1 = table->head_count[0], h2 = table->head_count[1];
    if (h1 + h2 <= 0) return nullptr;
    const int l = h1 * t[KVL_TL_ROW] + t[KVL_TL_HEAD_ABOVE] + h2 * t[KVL_TL_HEAD2_ROW] + t[KVL_TL_HEAD_BELOW];
    KVL_RASTER* r = Raster_Create_Page(raster_width(table, t), l);
    if (!r) return nullptr;
    const int saved = Get_Page_Output();
    Set_Page_Output(1);
    column_lines(table, t, l, r);
    // Group 1 in bold: drawn twice, one dot apart.
    for (int i = 0; i < h1; ++i)
        for (int dx = 0; dx < 2; ++dx)
            text_line(KVL_FONT_TABLE[0], 0, t[KVL_TL_LEFT] + dx, t[KVL_TL_BASE0] + i * t[KVL_TL_ROW], table->head[0][i], r);
    for (int j = 0; j < h2; ++j)
        text_line(KVL_FONT_TABLE[1], 1, t[KVL_TL_LEFT],
                  h1 * t[KVL_TL_ROW] + t[KVL_TL_BASE1] + j * t[KVL_TL_HEAD2_ROW], table->head[1][j], r);
    const int rule = l - t[KVL_TL_RULE] - 1;
    Raster_Draw_Thick_Line(t[KVL_TL_LEFT], rule, t[KVL_TL_CHAR] * std::max(1, table->width), rule, 1, 1, r);
    Set_Page_Output(saved);
    return r;
}

KVL_RASTER* Table_Rows_Raster(const KVL_TABLE_VIEW* table, const int* t, int first, int count) {
    if (!table || count <= 0 || first < 0 || first >= table->row_count) return nullptr;
    count = std::min(count, table->row_count - first);
    const int width = raster_width(table, t), height = count * t[KVL_TL_ROW];
    KVL_RASTER* r = Raster_Create_Page(width, height);
    if (!r) return nullptr;
    const int saved = Get_Page_Output();
    Set_Page_Output(1);
    column_lines(table, t, height, r);
    for (int i = 0; i < count; ++i) {
        const char* text = table->rows[first + i];
        if (!text) continue;
        const int box[6] = {t[KVL_TL_LEFT], t[KVL_TL_BASE0] + i * t[KVL_TL_ROW], 0, i * t[KVL_TL_ROW], width - 1,
                            (i + 1) * t[KVL_TL_ROW] - 1};
        Raster_Draw_Text_Box(KVL_FONT_TABLE[0], KVL_INDEX_FONT_TABLE[0], box, text, int(std::strlen(text)), r, 0x4000);
    }
    Set_Page_Output(saved);
    return r;
}

int Set_Table_On_Page(const KVL_TABLE_SOURCE* source, KVL_RASTER* caption, int h1, int h2, int S, int w) {
    int* t = KVL_TABLE_LAYOUT;
    Init_Table_Layout(t);
    const int E = caption ? Raster_Outer_Height(caption) + t[KVL_TL_CAPTION_GAP] : 0;
    BITFONT* f0 = KVL_FONT_TABLE[0];
    BITFONT* f1 = KVL_FONT_TABLE[1];
    const int spacing0 = f0 ? Bitfont_Get_Spacing(f0) : 0, spacing1 = f1 ? Bitfont_Get_Spacing(f1) : 0;
    if (f0) Bitfont_Set_Spacing(f0, spacing0 + t[KVL_TL_SPACING0]);
    if (f1) Bitfont_Set_Spacing(f1, spacing1 + t[KVL_TL_SPACING1]);
    const int N = h1 + h2 > 0 ? h1 * t[KVL_TL_ROW] + t[KVL_TL_HEAD_ABOVE] + h2 * t[KVL_TL_HEAD2_ROW] +
                                    t[KVL_TL_HEAD_BELOW]
                              : 0;
    const int row = std::max(1, t[KVL_TL_ROW]);
    int result = 1;
    KVL_RASTER* head = nullptr;
    auto finish = [&]() {
        Reset_Side_By_Side_Row();
        if (f0) Bitfont_Set_Spacing(f0, spacing0);
        if (f1) Bitfont_Set_Spacing(f1, spacing1);
        Release_Unless_Placed(head);
        return result;
    };
    // Room for the caption, the heads and the first rows.
    if (Make_Room(E + N + row * std::min(S, t[KVL_TL_MIN_ROWS]) + Pending_Heading_Height())) {
        result = 0;
        return finish();
    }
    Place_Pending_Heading_Block();
    ++KVL_BLOCK_SEQUENCE;
    head = source->head ? source->head(source->context) : nullptr;
    Update_Page_Output();
    if (head) Raster_Protect(head);
    const int M = t[KVL_TL_LEFT] + w * t[KVL_TL_CHAR] + t[KVL_TL_RIGHT];
    const int U = std::clamp((KVL_USABLE_WIDTH - M) / (M + t[KVL_TL_SLICE_GAP]) + 1, 1, 10);
    const int Z = (M + t[KVL_TL_SLICE_GAP]) / 8;
    const int least = std::max(1, t[KVL_TL_MIN_ROWS]);
    int first = 0;
    for (;;) {
        const int y = KVL_CURRENT_Y;
        if (S <= 0 || w <= 0) {
            if (caption) Add_Placed_Block_At(caption, KVL_LEFT_COLUMN, y);
            KVL_CURRENT_Y = y + E + N + t[KVL_TL_GAP_BELOW];
            break;
        }
        const bool one = Text_Flag(0x100) || (KVL_DRIVER_FLAGS & KVL_DRV_TABLE_SLICE);
        const int wanted = one ? 1 : (S + least - 1) / least;
        const int n = std::min(U, wanted);
        if (caption) Add_Placed_Block(caption, KVL_LEFT_COLUMN, y, 0x300000, nullptr);
        int R = (S + n - 1) / n;
        if (!(KVL_DRIVER_FLAGS & KVL_DRV_TABLE_FREE)) R = std::min(R, (KVL_BOTTOM_LIMIT - y - N - E) / row);
        // Heads and caption may leave no room for a row: one row a slice at
        // least, or the table would never advance.
        R = std::max(R, 1);
        bool done = false;
        for (int j = 0; j < n && !done; ++j) {
            const int c = KVL_LEFT_COLUMN + j * Z;
            KVL_RASTER* rows = source->rows ? source->rows(source->context, first, R) : nullptr;
            if (head && rows) {
                KVL_PAGE_BLOCK* hb = Add_Placed_Block(head, c, y + E, 0x300000, nullptr);
                Add_Placed_Block(rows, c, y + E + N, 0, hb ? &hb->placed : nullptr);
            } else if (head) {
                Add_Placed_Block(head, c, y + E, 0x100000, nullptr);
            } else if (rows) {
                Add_Placed_Block(rows, c, y + E, 0, nullptr);
            }
            S -= R;
            first += R;
            if (S <= 0) {
                KVL_CURRENT_Y = y + E + N + R * row + t[KVL_TL_GAP_BELOW];
                done = true;
            }
        }
        if (done) break;
        if (Output_Page()) {
            result = 0;
            break;
        }
        KVL_BLOCK_SEQUENCE = 1;
    }
    return finish();
}
