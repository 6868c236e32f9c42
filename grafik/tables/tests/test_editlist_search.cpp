// Edit lists (padding, the history ring, the drop-down button's activity),
// the search bar's members and setters, the search through a shown table
// and the not-found message's lines.
#include "kvlsearch.h"

#include "table_sheet_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tabletest::MemIn;
using tabletest::TableSheet;

namespace {

// The entries from the newest to the oldest, as the drop-down shows them.
std::vector<std::string> history(const EDIT_LIST* l) {
    std::vector<std::string> out;
    // The ring is read from newest on, and the remainder leads from its last slot back to slot 0.
    // Only `entries` slots are read, as the others hold no text yet.
    for (int i = 0; i < l->entries; ++i) out.push_back(l->ring[(l->newest + i) % l->count]);
    return out;
}

// Frees the list when a test ends, also when an ASSERT leaves it early. A copy would free the same
// list twice, so it is used only as a local variable.
struct List {
    EDIT_LIST* l;
    ~List() { deleteEditList(l); }
};

TEST(EditList, SmallestListAndPadding) {
    // A length and count of 0 are both raised to 1, so even the smallest list has a line of one
    // blank. That blank is padding, which is why the string read back is empty.
    List a{newEditList(0, 0)};
    ASSERT_NE(a.l, nullptr);
    EXPECT_EQ(a.l->length, 1);
    EXPECT_EQ(a.l->count, 1);
    EXPECT_STREQ(a.l->line, " ");
    EXPECT_STREQ(getEditListString(a.l), "");

    List b{newEditList(5, 3)};
    ASSERT_EQ(setEditListString(b.l, "abc"), 1);
    EXPECT_STREQ(b.l->line, "abc  ");
    EXPECT_STREQ(getEditListString(b.l), "abc");
    setEditListString(b.l, "abcdefgh");
    EXPECT_STREQ(b.l->line, "abcde");
    setEditListString(b.l, ""); // changes nothing
    EXPECT_STREQ(b.l->line, "abcde");
    EXPECT_EQ(setEditListString(b.l, nullptr), 0);
    addEditListString(b.l, "xy");
    // An entry is one character longer than the line: with a length of 5, "xy" is followed by four
    // blanks.
    EXPECT_EQ(history(b.l), std::vector<std::string>{"xy    "}); // entries end with a blank
    EXPECT_STREQ(b.l->line, "abcde");                           // the line stays
}

TEST(EditList, HistoryRing) {
    List a{newEditList(4, 10)};
    for (const char* t : {"a", "b", "c", "d"}) addEditListString(a.l, t);
    EXPECT_EQ(history(a.l), (std::vector<std::string>{"d    ", "c    ", "b    ", "a    "}));
    // The third newest moves to the front; the others keep their order.
    addEditListString(a.l, "b");
    EXPECT_EQ(history(a.l), (std::vector<std::string>{"b    ", "d    ", "c    ", "a    "}));
    EXPECT_EQ(a.l->entries, 4);
    // Ten different texts and one more: the oldest goes.
    List b{newEditList(3, 10)};
    // The texts "0" to "10" are eleven for ten slots, so "0" is overwritten and "1" becomes the
    // oldest.
    for (int i = 0; i < 11; ++i) addEditListString(b.l, std::to_string(i).c_str());
    EXPECT_EQ(b.l->entries, 10);
    std::vector<std::string> h = history(b.l);
    EXPECT_EQ(h.front(), "10  ");
    EXPECT_EQ(h.back(), "1   ");
    // Forgetting the two newest, then more than there are.
    ASSERT_EQ(removeEditListString(b.l, 2), 1);
    // "10" and "9" are gone, which leaves the eight entries "8" to "1". Removing 0 entries next
    // must change nothing, and removing 8 empties the list.
    EXPECT_EQ(history(b.l).front(), "8   ");
    EXPECT_EQ(b.l->entries, 8);
    removeEditListString(b.l, 0);
    EXPECT_EQ(b.l->entries, 8);
    removeEditListString(b.l, 8);
    EXPECT_EQ(b.l->entries, 0);
    addEditListString(b.l, "z");
    ASSERT_EQ(clearEditList(b.l), 1);
    EXPECT_EQ(b.l->entries, 0);
}

TEST(EditList, NullAndInvalidLists) {
    // All fields are zero, so the list was never set up by newEditList. Every function has to
    // refuse it just as it refuses null, with 0, an empty string or, for a button number, -1.
    EDIT_LIST invalid{};
    for (EDIT_LIST* l : {static_cast<EDIT_LIST*>(nullptr), &invalid}) {
        EXPECT_STREQ(getEditListString(l), "");
        EXPECT_EQ(setEditListString(l, "a"), 0);
        EXPECT_EQ(addEditListString(l, "a"), 0);
        EXPECT_EQ(removeEditListString(l, 1), 0);
        EXPECT_EQ(clearEditList(l), 0);
        EXPECT_EQ(updateEditList(l, 0, 0, 1), 0);
        EXPECT_EQ(getEditListButton(l, 0), -1);
        EXPECT_EQ(deactivateEditList(l), 0);
        EXPECT_EQ(deleteEditList(l), 0);
    }
}

TEST(EditList, DropDownPicture) {
    const RASTER_PICTURE& p = EDIT_LIST_DROPDOWN_RASTER;
    ASSERT_EQ(p.width, 12);
    ASSERT_EQ(p.height, 12);
    // Set pixels in each row: a triangle pointing down, two pixels narrower per row. The nine
    // pixels of row 4 lie at x 1 to 9 and sum to 45, which gives the centre 5.
    const int want[12] = {0, 0, 0, 0, 9, 7, 5, 3, 1, 0, 0, 0};
    for (int y = 0; y < 12; ++y) {
        int n = 0, sum = 0;
        for (int x = 0; x < 12; ++x)
            if (p.bits[y * p.bytes_per_row + x / 8] & (0x80 >> (x % 8))) ++n, sum += x;
        EXPECT_EQ(n, want[y]) << y;
        if (n) {
            EXPECT_EQ(sum / n, 5) << "row " << y << " centred on the sixth column";
        }
    }
}

// Adds nothing to TableSheet; it only gives the tests that need a property sheet a suite name of
// their own.
class ShownBar : public TableSheet {};

TEST_F(ShownBar, EditListMembersAndDropDownActivity) {
    List a{newEditList(15, 10)};
    EDIT_LIST_AREA area{0, 100, 100, 50};
    ASSERT_EQ(activateEditList(a.l, &area), 1);
    // A list already shown is refused, so its members cannot be added to the sheet twice.
    EXPECT_EQ(activateEditList(a.l, &area), 0);
    Activate_Prop_Sheet();
    EXPECT_EQ(getEditListButton(a.l, a.l->text_member), 50);
    EXPECT_EQ(getEditListButton(a.l, a.l->button_member), 51);
    EXPECT_EQ(getEditListButton(a.l, a.l->list_member), 52);
    EXPECT_EQ(getEditListButton(a.l, 999), -1);
    EXPECT_EQ(ActivState_of_Button_PS(a.l->button_member), -1);
    addEditListString(a.l, "eins");
    EXPECT_EQ(ActivState_of_Button_PS(a.l->button_member), 1);
    // Other buttons than the drop-down change nothing.
    setEditListString(a.l, "zwei");
    EXPECT_EQ(updateEditList(a.l, 0, 0, 50), 1);
    EXPECT_EQ(updateEditList(a.l, 0, 0, 52), 1);
    EXPECT_STREQ(getEditListString(a.l), "zwei");
    // More than the one entry there is: the history is emptied and the drop-down button goes back
    // to -1.
    removeEditListString(a.l, 5);
    EXPECT_EQ(ActivState_of_Button_PS(a.l->button_member), -1);
    EXPECT_EQ(deactivateEditList(a.l), 1);
    EXPECT_EQ(getEditListButton(a.l, a.l->text_member), -1);
}

TEST_F(ShownBar, BarMembersAndSetters) {
    SEARCH_BUTTONS* bar = newSearchButtons(nullptr, 15, 10);
    ASSERT_NE(bar, nullptr);
    // The options 36 are 0x20 and 0x4, which make the large font and OK buttons inactive. The null
    // help key adds 0x2 on activation, and the base of 1 makes the bar's buttons 1 to 8.
    SEARCH_BUTTONS_AREA area{36, 60, 60, nullptr, 1};
    SEARCH_BUTTONS_INFO info{};
    ASSERT_EQ(getSearchButtonsInfo(bar, &area, &info), 1);
    EXPECT_EQ(info.width, 495);
    EXPECT_EQ(info.height, 35);
    EXPECT_EQ(info.members, 20);
    EXPECT_EQ(setSearchButtonsFont(bar, 4), 0);
    EXPECT_EQ(getSearchButtonsFont(bar), 2);
    EXPECT_EQ(setSearchButtonsFont(bar, 1), 1);
    EXPECT_EQ(getSearchButtonsFont(bar), 1);
    ASSERT_EQ(activateSearchButtons(bar, &area), 1);
    Activate_Prop_Sheet();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(getSearchButtonsButton(bar, bar->member[k]), 1 + k) << k;
    EXPECT_EQ(getSearchButtonsButton(bar, bar->edit_list->text_member), 9);
    EXPECT_EQ(getSearchButtonsButton(bar, bar->edit_list->button_member), 10);
    // Without a help key the help button is inactive; so are the font
    // buttons the options name (0x20: the large one), and the searches
    // while the history is empty.
    EXPECT_TRUE(bar->options & 0x2);
    EXPECT_EQ(ActivState_of_Button_PS(bar->member[1]), 0);
    EXPECT_EQ(ActivState_of_Button_PS(bar->member[7]), 0);
    EXPECT_EQ(ActivState_of_Button_PS(bar->member[3]), -1);
    setSearchButtonsString(bar, "Wert");
    // Button 9 is base + 8, the first that belongs to the edit list. A smaller number would return
    // 1 as well but would not put "Wert" into the history, and the search buttons would stay at
    // -1.
    EXPECT_EQ(updateSearchButtons(bar, 0, 0, 9), 1);
    EXPECT_EQ(bar->edit_list->entries, 1);
    EXPECT_EQ(ActivState_of_Button_PS(bar->member[3]), 1);
    EXPECT_EQ(ActivState_of_Button_PS(bar->member[4]), 1);
    EXPECT_STREQ(getSearchButtonsString(bar), "Wert");
    EXPECT_EQ(removeSearchButtonsString(bar, 1), 1);
    EXPECT_EQ(addSearchButtonsString(bar, "x"), 1);
    EXPECT_EQ(clearSearchButtonsEditList(bar), 1);
    EXPECT_EQ(deactivateSearchButtons(bar), 1);
    EXPECT_EQ(bar->button_base, 0);
    EXPECT_EQ(getSearchButtonsButton(bar, bar->member[0]), -1);
    // The bar made its own list, so this frees both. The list must not be used through
    // bar->edit_list afterwards.
    EXPECT_EQ(deleteSearchButtons(bar), 1);
    EXPECT_EQ(deleteSearchButtons(nullptr), 0);
    EXPECT_STREQ(getSearchButtonsString(nullptr), "");
    EXPECT_EQ(setSearchButtonsMouse(nullptr, 1), 0);
}

TEST(SearchMessage, TermCutToThirtyInQuotes) {
    // A length of 45 holds all 40 characters, so the cut to 30 is made by the message and not by
    // the edit list. The bar need not be shown for this.
    SEARCH_BUTTONS* bar = newSearchButtons(nullptr, 45, 2);
    ASSERT_NE(bar, nullptr);
    setSearchButtonsString(bar, std::string(40, 'q').c_str());
    char lines[3][40];
    SearchButtonsNotFoundLines(bar, lines);
    EXPECT_STREQ(lines[0], "Suchbegriff");
    EXPECT_EQ(std::string(lines[1]), "\"" + std::string(30, 'q') + "\"");
    EXPECT_STREQ(lines[2], "nicht gefunden.");
    SearchButtonsNotFoundLines(nullptr, lines);
    EXPECT_STREQ(lines[1], "\"\"");
    deleteSearchButtons(bar);
}

class TableSearch : public TableSheet {
protected:
    void SetUp() override {
        TableSheet::SetUp();
        list = newEditList(15, 10);
    }
    // Runs in the reverse order of SetUp: the table leaves the sheet and is freed before the base
    // class takes the sheet down. table is still null when a test stops before show has read one.
    void TearDown() override {
        if (table) {
            deactivateKVLTable(table);
            deleteKVLTable(table);
        }
        deleteEditList(list);
        TableSheet::TearDown();
    }
    // Shows the rows in a window with room for `room` rows.
    void show(const std::vector<std::string>& rows, int width, int room = 4) {
        // The block readKVLTableFromFILE expects: two lines of numbers, the second ending with the
        // row count and the width, then the rows, each after a blank.
        std::string text = "0 0 0\n0 0 " + std::to_string(rows.size()) + " " + std::to_string(width) + "\n";
        for (const std::string& r : rows) text += " " + r + "\n";
        MemIn in(text);
        table = readKVLTableFromFILE(in.f);
        ASSERT_NE(table, nullptr);
        KVL_TABLE_AREA a{};
        a.x1 = 40;
        a.y1 = 40;
        a.x2 = 600;
        a.y2 = 40 + 16 + room * KVL_Table_Body_Font(0)->height - 1;
        a.top_row = 1;
        a.first_column = 1;
        ASSERT_EQ(activateKVLTable(table, &a), 1);
        Activate_Prop_Sheet();
    }
    KVL_SELECTION find(const char* term, int flags) {
        // An empty term would leave the previous one in the line, so the search for nothing is
        // tested by a direct call before any term is set.
        setEditListString(list, term);
        KVL_SELECTION s{-1, -1, -1};
        // The result goes into `last`, because find returns the selection. After a failed search
        // that is still the old selection, so a test has to look at `last` to tell the two cases
        // apart.
        last = selectKVLTableString(list, table, flags);
        getKVLTableSelection(table, &s);
        return s;
    }
    static bool is(const KVL_SELECTION& s, int r, int f, int l) {
        return s.row == r && s.first == f && s.last == l;
    }
    EDIT_LIST* list = nullptr;
    KVL_TABLE* table = nullptr;
    int last = 0;
};

TEST_F(TableSearch, DownwardsFromASelectionWrapsToTheSameRow) {
    show({"abab", "xxxx", "yyyy"}, 4);
    KVL_SELECTION sel{1, 3, 4};
    setKVLTableSelection(table, &sel);
    // The search goes on at index 3, but "ab" can start at index 2 at the latest in a row of 4.
    // Rows 2 and 3 hold nothing, and the extra pass over row 1 finds 1-2. The next call starts at
    // index 1 and finds 3-4.
    EXPECT_TRUE(is(find("ab", 0), 1, 1, 2));
    EXPECT_EQ(last, 1);
    EXPECT_TRUE(is(find("ab", 0), 1, 3, 4));
    // Upwards from characters 3-4 finds 1-2.
    EXPECT_TRUE(is(find("ab", SEARCH_UPWARDS), 1, 1, 2));
    // Upwards from 1-2 goes round to the last row and back.
    EXPECT_TRUE(is(find("ab", SEARCH_UPWARDS), 1, 3, 4));
}

TEST_F(TableSearch, StopsAtTheEndWithBit2) {
    show({"abcd", "efgh", "ijkl"}, 4);
    // The selection begins at the last character of the last row, so the next position would be in
    // row 4 of 3. With SEARCH_NO_WRAP the search ends there without reading a row; without it, it
    // goes on in row 1.
    KVL_SELECTION sel{3, 4, 4};
    setKVLTableSelection(table, &sel);
    EXPECT_EQ(selectKVLTableString(list, table, SEARCH_NO_WRAP), 0); // empty term
    setEditListString(list, "ab");
    EXPECT_EQ(selectKVLTableString(list, table, SEARCH_NO_WRAP), 0);
    EXPECT_TRUE(is(find("ab", SEARCH_NO_WRAP), 3, 4, 4)); // nothing changed
    EXPECT_TRUE(is(find("ab", 0), 1, 1, 2));
    sel = {1, 1, 1};
    setKVLTableSelection(table, &sel);
    EXPECT_EQ(selectKVLTableString(list, table, SEARCH_UPWARDS | SEARCH_NO_WRAP), 0);
}

TEST_F(TableSearch, CaseAndEscapes) {
    // The escapes in row 2 take no positions: without them it reads "ABC here", so the match is
    // 1-3 although the stored bytes lie further apart.
    show({"\204rger", "\316bA\316nBC here", "abc there"}, 12);
    // Without a selection the search starts in the top row.
    EXPECT_TRUE(is(find("abc", 0), 2, 1, 3));
    EXPECT_TRUE(is(find("abc", 0), 3, 1, 3));
    clearKVLTableSelection(table);
    // Row 3 holds the letters in lower case only, so with the exact case row 2 is the single
    // match, and the second call has to go round all rows to reach it again.
    EXPECT_TRUE(is(find("ABC", SEARCH_EXACT_CASE), 2, 1, 3));
    EXPECT_TRUE(is(find("ABC", SEARCH_EXACT_CASE), 2, 1, 3)); // the only one: round again
    // Only ASCII letters are folded: a lower-case umlaut is not an upper one.
    // (row 1 begins with a lower-case a umlaut of code page 850)
    clearKVLTableSelection(table);
    setEditListString(list, "\216"); // the upper-case one
    EXPECT_EQ(selectKVLTableString(list, table, 0), 0);
    // The R is folded to r, while the umlaut's byte is left alone on both sides and matches
    // itself.
    EXPECT_TRUE(is(find("\204R", 0), 1, 1, 2));
    EXPECT_EQ(selectKVLTableString(nullptr, table, 0), 0);
    EXPECT_EQ(selectKVLTableString(list, nullptr, 0), 0);
}

TEST_F(TableSearch, HitIsScrolledIntoView) {
    std::vector<std::string> rows;
    for (int i = 1; i <= 60; ++i) rows.push_back(i == 45 ? "the needle" : "hay " + std::to_string(i));
    show(rows, 10, 10);
    ASSERT_GE(table->win.member[7], 0);
    EXPECT_EQ(table->win.top_drawn, 1);
    EXPECT_TRUE(is(find("needle", 0), 45, 5, 10));
    // Row 45 lies outside the window that starts at row 1, so it becomes the top row. Row 47 is
    // then already on view, and the next search only moves the selection.
    EXPECT_EQ(table->win.top_drawn, 45);
    // A hit already visible does not scroll.
    EXPECT_TRUE(is(find("hay 47", 0), 47, 1, 6));
    EXPECT_EQ(table->win.top_drawn, 45);
    // No row holds the term, so the selection stays on row 47 and only the return value tells of
    // the failure.
    EXPECT_EQ(find("nowhere", 0).row, 47);
    EXPECT_EQ(last, 0);
}

} // namespace
