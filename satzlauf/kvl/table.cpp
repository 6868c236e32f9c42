// Tables on the page: head and rows rasters, and the slices of a table side
// by side across the text width and on across pages, each slice under its
// own copy of the column heads and each page under a copy of the caption.
#include "kvl/table.h"
#include "kvl/graphic.h"
#include "kvl/paragraph.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/viewer.h"
#include "kvlraster/draw.h"
#include "kvlraster/state.h"

#include "kvltable.h"
#include "streams.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Draws the heads and rows of a table as rasters and sets them on the page in slices.
// SHOWTABLE_Handler reads the table, renders the caption, lets the driver adjust the shared
// KVL_TABLE_LAYOUT and hands Set_Table_On_Page a source of callbacks. That function asks the
// source for the head once and for rows slice by slice, and ends pages until no rows are left.
// Heads, rows and positions are computed from the same layout values, which must therefore not
// change between table begin and end.
int Table_Column_X(double p, const int* t) {
    // Positions can lie within a character: p = 2.5 with a left margin of 10 and a character width
    // of 8 gives 10 + 16 + 4 = 30.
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

// At least one character wide, so that a table of width 0 still gets a raster.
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
    // Set_Table_On_Page computes the same height as N and places the rows below it, so both
    // formulas must change together. Two lines of 16, 4 above, one line of 12 and 6 below give 54.
    const int l = h1 * t[KVL_TL_ROW] + t[KVL_TL_HEAD_ABOVE] + h2 * t[KVL_TL_HEAD2_ROW] + t[KVL_TL_HEAD_BELOW];
    KVL_RASTER* r = Raster_Create_Page(raster_width(table, t), l);
    if (!r) return nullptr;
    // Output is forced on while the raster is drawn and then put back. The early returns lie
    // before this point and have nothing to restore.
    const int saved = Get_Page_Output();
    Set_Page_Output(1);
    column_lines(table, t, l, r);
    // Group 1 in bold: drawn twice, one dot apart.
    for (int i = 0; i < h1; ++i)
        for (int dx = 0; dx < 2; ++dx)
            text_line(KVL_FONT_TABLE[0], 0, t[KVL_TL_LEFT] + dx, t[KVL_TL_ABOVE0] + t[KVL_TL_BASE0] + i * t[KVL_TL_ROW],
                      table->head[0][i], r);
    // The second group starts below the h1 lines of the first and has its own font and line
    // height.
    for (int j = 0; j < h2; ++j)
        text_line(KVL_FONT_TABLE[1], 1, t[KVL_TL_LEFT],
                  h1 * t[KVL_TL_ROW] + t[KVL_TL_ABOVE1] + t[KVL_TL_BASE1] + j * t[KVL_TL_HEAD2_ROW], table->head[1][j], r);
    const int rule = l - t[KVL_TL_RULE] - 1;
    Raster_Draw_Thick_Line(t[KVL_TL_LEFT], rule, t[KVL_TL_CHAR] * std::max(1, table->width), rule, 1, 1, r);
    Set_Page_Output(saved);
    return r;
}

KVL_RASTER* Table_Rows_Raster(const KVL_TABLE_VIEW* table, const int* t, int first, int count) {
    if (!table || count <= 0 || first < 0 || first >= table->row_count) return nullptr;
    // The last slice gets only the rows that are left, so its raster can be lower than the others.
    count = std::min(count, table->row_count - first);
    const int width = raster_width(table, t), height = count * t[KVL_TL_ROW];
    KVL_RASTER* r = Raster_Create_Page(width, height);
    if (!r) return nullptr;
    const int saved = Get_Page_Output();
    Set_Page_Output(1);
    column_lines(table, t, height, r);
    for (int i = 0; i < count; ++i) {
        const char* text = table->rows[first + i];
        // A row without text still keeps its height, with the column lines running through it.
        if (!text) continue;
        // The first pair is the start of the text on its base line, the other four the row's
        // rectangle. With a row height of 16, row 2 covers 32 to 47.
        const int box[6] = {t[KVL_TL_LEFT], t[KVL_TL_ABOVE0] + t[KVL_TL_BASE0] + i * t[KVL_TL_ROW], 0, i * t[KVL_TL_ROW], width - 1,
                            (i + 1) * t[KVL_TL_ROW] - 1};
        Raster_Draw_Text_Box(KVL_FONT_TABLE[0], KVL_INDEX_FONT_TABLE[0], box, text, int(std::strlen(text)), r, 0x4000);
    }
    Set_Page_Output(saved);
    return r;
}

// S is the number of rows still to set and w the width in characters. Returns 0 when making room
// or ending a page reports a stop, else 1. Each exit has to go through finish, which restores the
// font spacings.
int Set_Table_On_Page(const KVL_TABLE_SOURCE* source, KVL_RASTER* caption, int h1, int h2, int S, int w) {
    // The layout as the table keyword filled it and the output driver's
    // exporter enlarged it at table begin.
    int* t = KVL_TABLE_LAYOUT;
    const int E = caption ? Raster_Outer_Height(caption) + t[KVL_TL_CAPTION_GAP] : 0;
    BITFONT* f0 = KVL_FONT_TABLE[0];
    BITFONT* f1 = KVL_FONT_TABLE[1];
    const int spacing0 = f0 ? Bitfont_Get_Spacing(f0) : 0, spacing1 = f1 ? Bitfont_Get_Spacing(f1) : 0;
    if (f0) Bitfont_Set_Spacing(f0, spacing0 + t[KVL_TL_SPACING0]);
    if (f1) Bitfont_Set_Spacing(f1, spacing1 + t[KVL_TL_SPACING1]);
    const int N = h1 + h2 > 0 ? h1 * t[KVL_TL_ROW] + t[KVL_TL_HEAD_ABOVE] + h2 * t[KVL_TL_HEAD2_ROW] +
                                    t[KVL_TL_HEAD_BELOW]
                              : 0;
    // Later used as a divisor, so it is at least 1.
    const int row = std::max(1, t[KVL_TL_ROW]);
    int result = 1;
    KVL_RASTER* head = nullptr;
    // Captures by reference, so it sees the head raster made later and the result as it stands at
    // the exit.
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
    // Its height was part of the room asked for above, and it has to be placed before the table's
    // own y is read.
    Place_Pending_Heading_Block();
    ++KVL_BLOCK_SEQUENCE;
    if (source->placed) source->placed(source->context);
    head = source->head ? source->head(source->context) : nullptr;
    Update_Page_Output();
    // The same head raster is placed once for each slice, so it is protected and given up only in
    // finish, unless it stands on a page.
    if (head) Raster_Protect(head);
    const int M = t[KVL_TL_LEFT] + w * t[KVL_TL_CHAR] + t[KVL_TL_RIGHT];
    // The first slice needs M, each further one M and the gap: a width of 1000, M = 300 and a gap
    // of 20 give 700 / 320 + 1 = 3. A table wider than the text still gets one slice.
    const int U = std::clamp((KVL_USABLE_WIDTH - M) / (M + t[KVL_TL_SLICE_GAP]) + 1, 1, 10);
    // The step from slice to slice, counted in columns of 8 dots like KVL_LEFT_COLUMN.
    const int Z = (M + t[KVL_TL_SLICE_GAP]) / 8;
    const int least = std::max(1, t[KVL_TL_MIN_ROWS]);
    int first = 0;
    for (;;) {
        const int y = KVL_CURRENT_Y;
        // A table without rows places just its caption and leaves before the row arithmetic.
        if (S <= 0 || w <= 0) {
            if (caption) Add_Placed_Block_At(caption, KVL_LEFT_COLUMN, y);
            KVL_CURRENT_Y = y + E + N + t[KVL_TL_GAP_BELOW];
            break;
        }
        const bool one = Text_Flag(0x100) || (KVL_DRIVER_FLAGS & KVL_DRV_TABLE_SLICE);
        // Rounded up, so that few rows are not spread over more slices than the minimum calls for:
        // 7 rows with a minimum of 3 want 3 slices.
        const int wanted = one ? 1 : (S + least - 1) / least;
        const int n = std::min(U, wanted);
        if (caption) Add_Placed_Block(caption, KVL_LEFT_COLUMN, y, 0x300000, nullptr);
        // Rows for each slice, rounded up: 7 rows in 3 slices give 3, 3 and 1. Unless the driver
        // sets tables freely, the room down to the bottom limit caps the number.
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
                // The rows are tied to the head block above them, or to nothing if that block
                // could not be made.
                Add_Placed_Block(rows, c, y + E + N, 0, hb ? &hb->placed : nullptr);
            } else if (head) {
                Add_Placed_Block(head, c, y + E, 0x100000, nullptr);
            } else if (rows) {
                Add_Placed_Block(rows, c, y + E, 0, nullptr);
            }
            // Counted down by the full R even if the last slice holds fewer rows, so S can fall
            // below 0; the end test allows for that.
            S -= R;
            first += R;
            if (S <= 0) {
                // The first slice is the tallest, so its R rows decide where the text goes on, not
                // the shorter last slice.
                KVL_CURRENT_Y = y + E + N + R * row + t[KVL_TL_GAP_BELOW];
                done = true;
            }
        }
        if (done) break;
        // Rows are left after the last slice across the width, so the page ends and the loop
        // starts again at the new page's y, with caption and heads repeated.
        if (Output_Page()) {
            result = 0;
            break;
        }
        KVL_BLOCK_SEQUENCE = 1;
    }
    return finish();
}

// ---- The table keyword ------------------------------------------------------------

int KVL_Table_Row_Count(const KVL_TABLE* t) {
    // Negative counts are taken as 0, so a damaged group does not shorten the others.
    if (!t) return 0;
    return std::max(0, t->rows) + std::max(0, t->footer_count[0]) + std::max(0, t->footer_count[1]);
}

const char* KVL_Table_Row(const KVL_TABLE* t, int n) {
    if (!t || n < 0 || n >= KVL_Table_Row_Count(t)) return nullptr;
    // The closing groups lie together behind the ordinary rows.
    return n < t->rows ? t->row[n] : t->footer[0][n - t->rows];
}

// Only borrows the table's pointers, so the view must not outlive the table. The row fields stay
// empty here; TableRows fills them.
KVL_TABLE_VIEW Table_View(const KVL_TABLE* t) {
    KVL_TABLE_VIEW v{};
    if (!t) return v;
    for (int g = 0; g < 2; ++g) {
        v.head_count[g] = std::max(0, t->head_count[g]);
        v.head[g] = t->head[g];
    }
    v.width = std::max(1, t->width);
    // Without a column array the count is 0, so column_lines does not touch the null pointer.
    v.column_count = t->columns ? std::max(0, t->column_count) : 0;
    v.columns = t->columns;
    return v;
}

namespace {

// A view whose rows are the table's rows of all groups, gathered once.
struct TableRows {
    // view.rows points into the vector below, so the object must stay in place while its view is
    // in use; a copy's view would still point into the original.
    KVL_TABLE_VIEW view;
    std::vector<char*> rows;
    explicit TableRows(const KVL_TABLE* t) : view(Table_View(t)) {
        const int n = KVL_Table_Row_Count(t);
        rows.reserve(size_t(n));
        for (int i = 0; i < n; ++i) rows.push_back(const_cast<char*>(KVL_Table_Row(t, i)));
        view.row_count = n;
        view.rows = rows.data();
    }
};

} // namespace

int Default_Table_Begin(KVL_TABLE*) { return 1; }
int Default_Table_End(KVL_TABLE*) { return 1; }
int Default_Table_Layout(int32_t*) { return 1; }

KVL_RASTER* Default_Table_Head_Raster(KVL_TABLE* t) {
    if (!t) return nullptr;
    const KVL_TABLE_VIEW v = Table_View(t);
    return Table_Head_Raster(&v, KVL_TABLE_LAYOUT);
}

KVL_RASTER* Default_Table_Rows_Raster(KVL_TABLE* t, int first, int count) {
    if (!t) return nullptr;
    // Has to live until the raster is drawn, since the view reads its rows from here.
    TableRows rows(t);
    return Table_Rows_Raster(&rows.view, KVL_TABLE_LAYOUT, first, count);
}

namespace {

// What the callbacks get as their void pointer. It lives on the stack of SHOWTABLE_Handler, which
// is enough because Set_Table_On_Page uses it only during the call.
struct Keyword {
    KVL_TABLE* table;
    int rows;
};

KVL_RASTER* head_of(void* c) { return Driver_Table_Head_Raster(static_cast<Keyword*>(c)->table); }
KVL_RASTER* rows_of(void* c, int first, int count) {
    return Driver_Table_Rows_Raster(static_cast<Keyword*>(c)->table, first, count);
}
// Called once per table, after room has been made, so that a table stopped before that sends no
// caption.
void caption_to_viewer(void* c) {
    const Keyword* k = static_cast<Keyword*>(c);
    Send_Viewer_Table_Caption(1, k->table->header_count, k->table->header, k->table->width, k->rows);
    Flush_Viewer_Ctrl_Buffer();
}

// The size option of the table body: the table's own choice (its flags'
// low four bits), else the option the list had.
int body_option(int flags, int option) {
    // Flags of 0x13 give m = 3 and so option 1. Flags of 0x10 give m = 0 and so the default size,
    // or 1 if that is 0. Without flags a list option of 2 stays 2 and others become 1.
    const int m = flags > 0 ? flags & 15 : option == 2 ? 2 : 3;
    if (m == 2) return 2;
    if (m == 3) return 1;
    return KVL_MONO_SIZE_DEFAULT != 0 ? KVL_MONO_SIZE_DEFAULT : 1;
}

} // namespace

void SHOWTABLE_Handler() {
    const int option = KVL_MONO_SIZE_OPTION;
    if (option == 0) return;
    KVL_TABLE* table = nullptr;
    {
        // The stream object is confined to this inner block, so it ends as soon as the table has
        // been read.
        KVL_Library_Streams streams;
        table = readKVLTableFromFILE(KVL_CURRENT_FILE);
    }
    if (table) {
        Set_Page_Output(1);
        Select_Text_Fonts(1);
        KVL_CAPTION_LINES lines{};
        for (int g = 0; g < 3; ++g) {
            lines.count[g] = std::max(0, table->header_count[g]);
            lines.lines[g] = table->header[g];
        }
        KVL_RASTER* caption = Driver_Render_Caption(table, &lines);
        // The caption can be placed on several pages, so it stays protected until
        // Release_Unless_Placed below.
        if (caption) Raster_Protect(caption);
        // The caption was rendered with option 1; the body fonts are chosen before the layout is
        // initialised.
        Select_Text_Fonts(body_option(table->print_options, option));
        // The driver sees the metrics at table begin and may enlarge them
        // for its own output; the table is then set in what it left.
        Init_Table_Layout(KVL_TABLE_LAYOUT);
        // Points at the live layout and not at a copy, so what the driver changes at table begin
        // takes effect in Set_Table_On_Page. It is null again once the table is finished.
        KVL_TABLE_METRICS = KVL_TABLE_LAYOUT;
        if (Driver_Table_Begin(table)) {
            Keyword k{table, KVL_Table_Row_Count(table)};
            const KVL_TABLE_SOURCE source{&k, head_of, rows_of, caption_to_viewer};
            Set_Table_On_Page(&source, caption, std::max(0, table->head_count[0]), std::max(0, table->head_count[1]),
                              k.rows, std::max(1, table->width));
            // Pairs with a successful Driver_Table_Begin and is called even if the setting was
            // stopped.
            Driver_Table_End(table);
        } else {
            Update_Page_Output();
        }
        KVL_TABLE_METRICS = nullptr;
        Release_Unless_Placed(caption);
        // The table may go only now, because the row callbacks read from it up to the last slice.
        deleteKVLTable(table);
    }
    // Brings back the fonts the list had, if the caption or body selection has changed the option.
    if (KVL_MONO_SIZE_OPTION != option) Select_Text_Fonts(option);
    Update_Page_Output();
}
