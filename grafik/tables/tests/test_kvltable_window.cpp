// The table window in a sheet: layout and sliders, scrolling and its limits,
// row-group backgrounds and the selection on the screen, redrawing with
// other options, taking over another table, colours and bad objects.
#include "kvltable.h"

#include "table_sheet_util.h"

#include "qvelayoutcheck.h"

#include "plat/display.h"

#include <gtest/gtest.h>

#include <functional>

using tabletest::MemIn;
using tabletest::MemOut;
using tabletest::rgb;
using tabletest::table_px;
using tabletest::table_rgb;
using tabletest::TableSheet;

namespace {

class TableWindow : public TableSheet {
protected:
    struct Owned {
        KVL_TABLE* t;
        ~Owned() {
            deactivateKVLTable(t);
            deleteKVLTable(t);
        }
    };
    static int ch() { return KVL_Table_Body_Font(0)->height; }
    static int cw() { return KVL_Table_Body_Font(0)->width; }
    // An area at (40, 40) with room for `rows` body rows and `chars` body
    // characters without headers, column heads and footers (row numbers of
    // `digits` digits, no fixed part).
    static KVL_TABLE_AREA area_for(int rows, int chars, int options = 0, int digits = 1) {
        KVL_TABLE_AREA a{};
        a.options = options;
        a.x1 = 40;
        a.y1 = 40;
        a.x2 = 40 + 8 + digits * cw() + 12 + chars * cw() + 8 - 1;
        a.y2 = 40 + 8 + rows * ch() + 8 - 1;
        a.button_base = 100;
        a.top_row = 1;
        a.first_column = 1;
        return a;
    }
    // 100 rows of 10 characters in an area with room for 20, shown in the
    // activated sheet and scrolled to row `top`.
    static KVL_TABLE* hundred_rows_at(int top, KVL_TABLE_AREA* a) {
        KVL_TABLE* t = rows_table(100, 10);
        *a = area_for(20, 12, 0, 3);
        EXPECT_EQ(activateKVLTable(t, a), 1);
        Activate_Prop_Sheet();
        scrollKVLTable(t, 0, 0, 1, top);
        EXPECT_EQ(t->win.top_drawn, top);
        return t;
    }
    static int scroll_y(KVL_TABLE* t) {
        int x = 0, y = 0;
        Inquire_Scrollable_Area_PS(t->win.member[7], &x, &y);
        return y;
    }
};

TEST_F(TableWindow, HundredRowsInRoomForTwenty) {
    Owned o{rows_table(100, 10)};
    ASSERT_NE(o.t, nullptr);
    KVL_TABLE_AREA a = area_for(20, 10 + 2, 0, 3); // the slider takes two characters' room
    ASSERT_EQ(activateKVLTable(o.t, &a), 1);
    Activate_Prop_Sheet();
    const KVL_TABLE_WINDOW& w = o.t->win;
    EXPECT_EQ(w.visible_rows, 20);
    EXPECT_TRUE(w.options & KVL_TABLE_VSLIDER);
    EXPECT_FALSE(w.options & KVL_TABLE_HSLIDER);
    EXPECT_EQ(w.max_top, 81);
    EXPECT_GE(w.member[3], 0);
    EXPECT_GE(w.member[7], 0);
    EXPECT_EQ(w.member[0], -1);
    EXPECT_EQ(getKVLTableButton(o.t, w.member[3]), 103);
    EXPECT_EQ(getKVLTableButton(o.t, w.member[7]), 107);
    EXPECT_EQ(getKVLTableButton(o.t, 999), -1);
    EXPECT_EQ(w.top_drawn, 1);

    ASSERT_EQ(scrollKVLTable(o.t, 0, 0, 1, 95), 1);
    EXPECT_EQ(w.top_drawn, 81);
    EXPECT_EQ(scroll_y(o.t) / ch(), 80);
    // The last row shown is row 100, on the body's last row of cells: its
    // background is that of an odd row (index 99), the one above even.
    const int y_last = w.yt + 19 * ch() + 1;
    EXPECT_EQ(at(w.xr, y_last), table_px(1));
    EXPECT_EQ(at(w.xr, y_last - ch()), table_px(0));

    ASSERT_EQ(scrollKVLTable(o.t, 0, 0, 1, 40), 1);
    EXPECT_EQ(w.top_drawn, 40);
}

// A change of the top row leaves the column heads alone, a change of the
// first column the row numbers.
TEST_F(TableWindow, ScrollingRedrawsOnlyWhatChanges) {
    std::string text = "0 0 0\n1 0 100 60\n head\n";
    for (int i = 1; i <= 100; ++i) text += " " + std::string(60, char('a' + i % 26)) + "\n";
    MemIn in(text);
    Owned o{readKVLTableFromFILE(in.f)};
    ASSERT_NE(o.t, nullptr);
    KVL_TABLE_AREA a = area_for(20, 20, 0, 3);
    a.y2 += ch() + 8 + 16;
    ASSERT_EQ(activateKVLTable(o.t, &a), 1);
    Activate_Prop_Sheet();
    const KVL_TABLE_WINDOW& w = o.t->win;
    ASSERT_TRUE(w.options & KVL_TABLE_HSLIDER);
    ASSERT_TRUE(w.options & KVL_TABLE_VSLIDER);
    const int hx = w.xr - 1, hy = w.head_top + 1; // in the column-head band
    const int nx = w.xn1 + 1, ny = w.yt + 1;      // in the row-number band
    const uint32_t mark = Get_PX_Pixel_Value(rgb(200, 0, 200));
    auto paint = [](int x, int y) {
        pxFgc(rgb(200, 0, 200));
        pxDot(x, y);
    };
    paint(hx, hy);
    paint(nx, ny);
    scrollKVLTable(o.t, 0, 0, 1, 30);
    ASSERT_EQ(w.top_drawn, 30);
    EXPECT_EQ(at(hx, hy), mark) << "a new top row drew the column heads";
    EXPECT_NE(at(nx, ny), mark);
    paint(nx, ny);
    scrollKVLTable(o.t, 0, 0, 10, 30);
    ASSERT_EQ(w.column_drawn, 10);
    EXPECT_NE(at(hx, hy), mark);
    EXPECT_EQ(at(nx, ny), mark) << "a new first column drew the row numbers";
}

// The row numbers take the larger of the table's digits and the area's
// least width, which is bounded; the writer then numbers in that width.
TEST_F(TableWindow, RowNumberWidth) {
    struct Case {
        int min_digits, digits;
        const char* format;
    } cases[] = {{0, 2, "%2d"}, {5, 5, "%5d"}, {2147483647, 99, "%99d"}};
    for (const Case& c : cases) {
        Owned o{rows_table(12, 4)};
        // The window as wide as the numbers' band needs besides its six
        // characters of text.
        KVL_TABLE_AREA a = area_for(12, 6, 0, c.digits);
        a.min_digits = c.min_digits;
        ASSERT_EQ(activateKVLTable(o.t, &a), 1);
        EXPECT_EQ(o.t->win.digits, c.digits) << c.min_digits;
        EXPECT_STREQ(o.t->win.format, c.format);
        EXPECT_EQ(o.t->win.xn2, a.x1 + 8 + c.digits * cw() - 1);
        MemOut out;
        ASSERT_EQ(printKVLTable(out.f, o.t), 1);
        const std::string text = out.text();
        const std::string first = " " + std::string(size_t(c.digits) - 1, ' ') + "1 row 1\n";
        EXPECT_NE(text.find(first), std::string::npos) << text.substr(0, 200);
        Undefine_Prop_Sheet();
        Define_Prop_Sheet(20, 20, 1000, 740, 0, 0, nullptr, 40, 0);
    }
}

// What a scroll, a selection or a redraw draws reaches the screen in one
// transfer.
TEST_F(TableWindow, OneTransferPerCall) {
    KVL_TABLE_AREA a;
    Owned o{hundred_rows_at(1, &a)};
    pxBuff(0);
    plat_window_log_transfers(QVEFrameHandle(), true);
    struct Step {
        const char* what;
        std::function<void()> run;
    } steps[] = {
        {"scroll", [&] { scrollKVLTable(o.t, 0, 0, 1, 40); }},
        {"select", [&] {
             KVL_SELECTION s{41, 1, 3};
             setKVLTableSelection(o.t, &s);
         }},
        {"move", [&] { moveKVLTable(o.t, 0, 0); }},
        {"redraw", [&] { redrawKVLTable(o.t, KVL_TABLE_NO_ROW_NUMBERS); }},
        {"clear", [&] { clearKVLTableSelection(o.t); }},
    };
    for (const Step& st : steps) {
        plat_window_clear_transfer_log(QVEFrameHandle());
        st.run();
        EXPECT_EQ(plat_window_transfer_log(QVEFrameHandle()).size(), 1u) << st.what;
    }
    plat_window_log_transfers(QVEFrameHandle(), false);
    pxBuff(1);
}

TEST_F(TableWindow, NoVerticalSliderWithOption8) {
    Owned o{rows_table(100, 10)};
    KVL_TABLE_AREA a = area_for(20, 12, KVL_TABLE_NO_VSLIDER, 3);
    ASSERT_EQ(activateKVLTable(o.t, &a), 1);
    Activate_Prop_Sheet();
    EXPECT_FALSE(o.t->win.options & KVL_TABLE_VSLIDER);
    EXPECT_EQ(o.t->win.member[7], -1);
    EXPECT_EQ(o.t->win.member[3], -1);
    EXPECT_EQ(scrollKVLTable(o.t, 0, 0, 1, 50), 1);
    EXPECT_EQ(o.t->win.top_drawn, 1);
}

TEST_F(TableWindow, BodyEightPixelsBelowTheTopWithoutBands) {
    Owned o{rows_table(3, 5)};
    KVL_TABLE_AREA a = area_for(5, 8, KVL_TABLE_NO_ROW_NUMBERS);
    ASSERT_EQ(activateKVLTable(o.t, &a), 1);
    const KVL_TABLE_WINDOW& w = o.t->win;
    EXPECT_EQ(w.yt, a.y1 + 8);
    EXPECT_EQ(w.xs, a.x1 + 8);
    EXPECT_EQ(w.options & (KVL_TABLE_NO_HEADERS | KVL_TABLE_NO_COLUMN_HEADS | KVL_TABLE_NO_FOOTERS |
                           KVL_TABLE_NO_FIXED_PART),
              KVL_TABLE_NO_HEADERS | KVL_TABLE_NO_COLUMN_HEADS | KVL_TABLE_NO_FOOTERS |
                  KVL_TABLE_NO_FIXED_PART);
    EXPECT_EQ(at(w.xr, a.y1 + 8), table_px(0));
    EXPECT_EQ(at(w.xr, a.y1 + 7), table_px(0)); // the strip above the first row
    EXPECT_EQ(at(w.xr, a.y1 + 8 + ch()), table_px(1));
}

TEST_F(TableWindow, RowGroupsShadeInThrees) {
    Owned o{rows_table(9, 5, " 0 3")};
    ASSERT_EQ(o.t->row_group, 3);
    KVL_TABLE_AREA a = area_for(9, 8);
    ASSERT_EQ(activateKVLTable(o.t, &a), 1);
    const int want[9] = {0, 0, 0, 1, 1, 1, 0, 0, 0};
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(at(o.t->win.xr, o.t->win.yt + (r - 1) * ch() + 1), table_px(want[r - 1])) << r;
}

TEST_F(TableWindow, SelectionIsCutToTheTableAndShown) {
    Owned o{rows_table(5, 40)};
    KVL_TABLE_AREA a = area_for(5, 42);
    ASSERT_EQ(activateKVLTable(o.t, &a), 1);
    KVL_SELECTION s{2, 0, 500}, got{};
    ASSERT_EQ(setKVLTableSelection(o.t, &s), 1);
    ASSERT_EQ(getKVLTableSelection(o.t, &got), 1);
    EXPECT_EQ(got.row, 2);
    EXPECT_EQ(got.first, 1);
    EXPECT_EQ(got.last, 40);
    EXPECT_TRUE(o.t->win.options & KVL_TABLE_SELECTION_SHOWN);
    const KVL_TABLE_WINDOW& w = o.t->win;
    const int y2 = w.yt + ch() + ch() - 2; // row 2, below its letters
    EXPECT_EQ(at(w.xs + 39 * cw() + 1, y2), table_px(3));
    EXPECT_EQ(at(w.xs + 40 * cw() + 1, y2), table_px(1)); // right of the selection

    KVL_SELECTION clear{0, 1, 5};
    ASSERT_EQ(setKVLTableSelection(o.t, &clear), 1);
    getKVLTableSelection(o.t, &got);
    EXPECT_EQ(got.row, 0);
    EXPECT_EQ(got.first, 0);
    EXPECT_EQ(got.last, 0);
    EXPECT_FALSE(o.t->win.options & KVL_TABLE_SELECTION_SHOWN);
    EXPECT_EQ(at(w.xs + 39 * cw() + 1, y2), table_px(1));

    struct Case {
        KVL_SELECTION in, out;
    } cases[] = {
        {{6, 1, 2}, {0, 0, 0}},   {{1, 41, 45}, {0, 0, 0}}, {{1, 5, 4}, {0, 0, 0}},
        {{1, -3, 0}, {0, 0, 0}},  {{3, 4, 4}, {3, 4, 4}},   {{5, 39, 41}, {5, 39, 40}},
    };
    for (const Case& c : cases) {
        setKVLTableSelection(o.t, &c.in);
        getKVLTableSelection(o.t, &got);
        EXPECT_EQ(got.row, c.out.row) << c.in.row << " " << c.in.first << " " << c.in.last;
        EXPECT_EQ(got.first, c.out.first);
        EXPECT_EQ(got.last, c.out.last);
    }
    setKVLTableSelection(o.t, &s);
    EXPECT_EQ(clearKVLTableSelection(o.t), 1);
    getKVLTableSelection(o.t, &got);
    EXPECT_EQ(got.row, 0);
}

TEST_F(TableWindow, RedrawWithoutRowNumbersKeepsTheSliders) {
    // The numbers' band is cleared before the area takes its place: the
    // layout check finds no number under the area.
    const bool started = !PS_Layout_Check_On();
    if (started) PS_Layout_Check_Start(nullptr);
    const size_t found_before = PS_Layout_Check_Findings().size();
    KVL_TABLE_AREA a;
    Owned o{hundred_rows_at(30, &a)};
    const int vslider = o.t->win.member[3];
    const int xs = o.t->win.xs;
    ASSERT_EQ(redrawKVLTable(o.t, KVL_TABLE_NO_ROW_NUMBERS), 1);
    EXPECT_EQ(o.t->win.member[3], vslider);
    EXPECT_TRUE(o.t->win.options & KVL_TABLE_VSLIDER);
    EXPECT_TRUE(o.t->win.options & KVL_TABLE_NO_ROW_NUMBERS);
    EXPECT_EQ(o.t->win.xs, a.x1 + 8);
    EXPECT_LT(o.t->win.xs, xs);
    EXPECT_EQ(o.t->win.top_drawn, 30);
    // The row-number band is gone: the body starts where it was.
    EXPECT_EQ(at(a.x1 + 8 + 2, o.t->win.yt + 1), table_px(o.t->win.top_drawn % 2 ? 0 : 1));
    const std::vector<std::string>& found = PS_Layout_Check_Findings();
    EXPECT_EQ(std::vector<std::string>(found.begin() + long(found_before), found.end()), std::vector<std::string>());
    if (started) PS_Layout_Check_Stop();
}

TEST_F(TableWindow, AssignKeepsThePlaceWithinTheNewLimits) {
    KVL_TABLE_AREA a;
    Owned o{hundred_rows_at(50, &a)};
    KVL_TABLE* source = rows_table(30, 10);
    ASSERT_EQ(assignKVLTable(o.t, source), 1);
    EXPECT_EQ(o.t->rows, 30);
    EXPECT_EQ(o.t->win.max_top, 11);
    EXPECT_EQ(o.t->win.top_drawn, 11);
    EXPECT_EQ(scroll_y(o.t) / ch(), 10);
    EXPECT_STREQ(o.t->row[29], "row 30");
    EXPECT_EQ(o.t->area.button_base, 100);

    // A block that cannot be read leaves the shown table as it is.
    MemIn bad("0 0 0\n0 0 5 3\n a\n");
    EXPECT_EQ(refreshKVLTable(o.t, bad.f), 0);
    EXPECT_EQ(o.t->rows, 30);
    MemIn good("0 0 0\n0 0 2 3\n a\n b\n");
    EXPECT_EQ(refreshKVLTable(o.t, good.f), 1);
    EXPECT_EQ(o.t->rows, 2);
    EXPECT_EQ(o.t->win.top_drawn, 1);
    // A source that is not valid is deleted and nothing taken.
    EXPECT_EQ(assignKVLTable(o.t, nullptr), 0);
    EXPECT_EQ(assignKVLTable(nullptr, rows_table(3, 3)), 0);
}

TEST_F(TableWindow, NeededWidthOfAWideHeader) {
    std::string text = "1 0 0\n " + std::string(120, 'H') + "\n0 0 2 5\n a\n b\n";
    MemIn in(text);
    Owned o{readKVLTableFromFILE(in.f)};
    ASSERT_NE(o.t, nullptr);
    KVL_TABLE_AREA a = area_for(5, 8);
    KVL_TABLE_INFO info{};
    ASSERT_EQ(getKVLTableInfo(o.t, &a, &info), 1);
    EXPECT_EQ(info.members, 10);
    EXPECT_EQ(info.width, 120 * KVL_Table_Header_Font(0)->width + 18);
    a.options = KVL_TABLE_NARROW_HEADERS;
    ASSERT_EQ(getKVLTableInfo(o.t, &a, &info), 1);
    EXPECT_EQ(info.width, 8 + 1 * cw() + 12 + 5 * cw() + 8);
    const int header_h = 12 + KVL_Table_Header_Font(0)->height;
    EXPECT_EQ(info.height, 8 + header_h + 8 + 2 * ch());
    EXPECT_EQ(o.t->state, 1); // the table itself did not change
    EXPECT_EQ(getKVLTableInfo(o.t, nullptr, &info), 0);
    EXPECT_EQ(getKVLTableInfo(o.t, &a, nullptr), 0);
}

TEST_F(TableWindow, ColoursKeepEntriesOfMinus10000) {
    KVL_TABLE_COLOURS set, got;
    for (int k = 0; k < 10; ++k) set.colour[k] = -10000;
    set.colour[3] = rgb(9, 9, 9);
    ASSERT_EQ(setKVLTableColours(&set), 1);
    ASSERT_EQ(getKVLTableColours(&got), 1);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(got.colour[k], k == 3 ? rgb(9, 9, 9) : table_rgb(k)) << k;
    EXPECT_EQ(setKVLTableColours(nullptr), 0);
    EXPECT_EQ(getKVLTableColours(nullptr), 0);
}

TEST_F(TableWindow, NullAndInvalidTablesDoNothing) {
    KVL_TABLE invalid{};
    KVL_TABLE_AREA a = area_for(5, 5);
    KVL_TABLE_INFO info{};
    KVL_SELECTION s{1, 1, 1};
    std::vector<uint32_t> before(200 * 200), after(200 * 200);
    pxSvRc(0, 0, 199, 199, before.data());
    for (KVL_TABLE* t : {static_cast<KVL_TABLE*>(nullptr), &invalid}) {
        EXPECT_EQ(activateKVLTable(t, &a), 0);
        EXPECT_EQ(getKVLTableInfo(t, &a, &info), 0);
        EXPECT_EQ(deactivateKVLTable(t), 0);
        EXPECT_EQ(redrawKVLTable(t, 0), 0);
        EXPECT_EQ(moveKVLTable(t, 1, 1), 0);
        EXPECT_EQ(scrollKVLTable(t, 0, 0, 1, 1), 0);
        EXPECT_EQ(getKVLTableButton(t, 0), -1);
        EXPECT_EQ(setKVLTableSelection(t, &s), 0);
        EXPECT_EQ(clearKVLTableSelection(t), 0);
        EXPECT_EQ(getKVLTableSelection(t, &s), 0);
        EXPECT_EQ(s.row, 0);
        EXPECT_EQ(refreshKVLTable(t, nullptr), 0);
    }
    pxSvRc(0, 0, 199, 199, after.data());
    EXPECT_EQ(before, after);
    // A valid table that is not shown: no drawing, the selection kept.
    Owned o{rows_table(3, 3)};
    EXPECT_EQ(moveKVLTable(o.t, 0, 0), 0);
    EXPECT_EQ(scrollKVLTable(o.t, 0, 0, 1, 1), 0);
    EXPECT_EQ(getKVLTableButton(o.t, 0), -1);
    s = {2, 1, 2};
    EXPECT_EQ(setKVLTableSelection(o.t, &s), 1);
    EXPECT_EQ(o.t->selection.row, 2);
    EXPECT_EQ(activateKVLTable(o.t, nullptr), 0);
    ASSERT_EQ(activateKVLTable(o.t, &a), 1);
    EXPECT_EQ(activateKVLTable(o.t, &a), 0); // already shown
    EXPECT_TRUE(o.t->win.options & KVL_TABLE_SELECTION_SHOWN);
    EXPECT_EQ(updateKVLTable(o.t, 0, 0, 0), 0);
}

} // namespace
