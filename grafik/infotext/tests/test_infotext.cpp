// Info texts: the row store with its edge cases, the bounded formatting,
// the sliders only when the content needs them, automatic scrolling
// against a fresh drawing of the same text, and the styled window against
// a reviewed picture.
#include "infotext.h"

#include "golden_png.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/env.h"
#include "plat/png.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures";

// An info text freed at the end of the test whatever happens.
struct Text {
    // Tests hand t to the functions through the conversion below, so a Text must not be the source
    // of assignInfoText, which frees it.
    INFO_TEXT* t = newEmptyInfoText();
    ~Text() {
        if (t) deleteInfoText(t);
    }
    operator INFO_TEXT*() const { return t; }
    INFO_TEXT* operator->() const { return t; }
};

std::vector<std::string> texts(INFO_TEXT* t) {
    std::vector<std::string> v;
    // Rows without text come back as empty strings, so the list has an entry for each row.
    for (int i = 0; i < nInfoTextRows(t); ++i) v.push_back(getInfoText(t, i));
    return v;
}

// Two rows exist, the second without text. The cases go through a row before the start, one past
// the end, the one without text, a null text and, as a check, a filled row.
TEST(InfoTextRows, EmptyAnswersAreNeverNull) {
    Text t;
    ASSERT_EQ(addInfoTextRow(t, 0, "eins"), 0);
    ASSERT_EQ(addInfoTextRow(t, 0, nullptr), 1);
    struct {
        INFO_TEXT* text;
        int row;
        const char* want;
    } cases[] = {{t, -1, ""}, {t, 2, ""}, {t, 1, ""}, {nullptr, 0, ""}, {t, 0, "eins"}};
    for (const auto& c : cases) {
        const char* got = getInfoText(c.text, c.row);
        ASSERT_NE(got, nullptr) << c.row;
        EXPECT_STREQ(got, c.want) << c.row;
    }
    EXPECT_EQ(nInfoTextRows(nullptr), 0);
}

TEST(InfoTextRows, AddSetAppendClearTruncate) {
    Text t;
    // An empty result adds nothing.
    EXPECT_EQ(addInfoText(t, 0, "%s", ""), -1);
    // The failed call must not leave an empty row behind, or the append below would find one.
    EXPECT_EQ(nInfoTextRows(t), 0);
    EXPECT_EQ(appendInfoText(t, "x"), -1) << "no row to append to";
    EXPECT_EQ(addInfoText(t, 2, "a%c%c", 'b', 'c'), 0);
    EXPECT_EQ(appendInfoText(t, "%s", "def"), 1);
    EXPECT_EQ(appendInfoText(t, "%s", ""), -1) << "nothing to append";
    EXPECT_STREQ(getInfoText(t, 0), "abcdef");
    EXPECT_EQ(t->rows[0].style, 2) << "the style stays";

    Text u;
    // Row 5 of an empty text brings rows 0 to 4 into being, without text and with style -1.
    EXPECT_EQ(setInfoTextRow(u, 5, 1, "sechs"), 1);
    EXPECT_EQ(nInfoTextRows(u), 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(u->rows[i].text, nullptr);
        EXPECT_EQ(u->rows[i].style, -1);
    }
    EXPECT_EQ(setInfoTextRow(u, -1, 1, "x"), 0);
    EXPECT_EQ(setInfoText(u, 2, 0, "%d. Zeile", 3), 1);
    // An empty result leaves row 3 as it was instead of emptying it, which the list below
    // confirms.
    EXPECT_EQ(setInfoText(u, 3, 0, "%s", ""), 0);
    EXPECT_EQ(texts(u), (std::vector<std::string>{"", "", "3. Zeile", "", "", "sechs"}));

    // Clearing another row keeps the count, the last one lowers it.
    EXPECT_EQ(clearInfoTextRow(u, 2), 1);
    EXPECT_EQ(nInfoTextRows(u), 6);
    EXPECT_EQ(u->rows[2].style, -1);
    EXPECT_EQ(clearInfoTextRow(u, 5), 1);
    EXPECT_EQ(nInfoTextRows(u), 5);
    // Row 5 went away with the line above, so its number is out of range now.
    EXPECT_EQ(clearInfoTextRow(u, 5), 0);

    Text v;
    for (const char* s : {"a", "b", "c"}) addInfoTextRow(v, 0, s);
    struct {
        int first, count;
    } truncs[] = {{7, 3}, {2, 2}, {-1, 0}};
    // The cases work on the same text one after the other: 7 is clamped to the 3 rows there are, 2
    // removes one, and -1 counts as 0 and removes the rest.
    for (auto c : truncs) {
        EXPECT_EQ(truncateInfoTextRows(v, c.first), 1);
        EXPECT_EQ(nInfoTextRows(v), c.count) << c.first;
    }
    EXPECT_EQ(addInfoTextRow(v, 0, "neu"), 0) << "rows come back after truncating";
}

// Null and a record without the valid bit must give the failure value of each function, which is
// -1 where a row or button number is the normal answer and 0 elsewhere.
TEST(InfoTextRows, InvalidTextsChangeNothing) {
    EXPECT_EQ(addInfoTextRow(nullptr, 0, "x"), -1);
    EXPECT_EQ(addInfoText(nullptr, 0, "x"), -1);
    EXPECT_EQ(setInfoTextRow(nullptr, 0, 0, "x"), 0);
    EXPECT_EQ(appendInfoText(nullptr, "x"), 0);
    EXPECT_EQ(clearInfoTextRow(nullptr, 0), 0);
    EXPECT_EQ(truncateInfoTextRows(nullptr, 0), 0);
    EXPECT_EQ(deleteInfoText(nullptr), 0);
    EXPECT_EQ(redrawInfoText(nullptr, 0, 0), 0);
    EXPECT_EQ(getInfoTextButton(nullptr, 0), -1);
    EXPECT_EQ(readInfoTextFromFILE(), 0);
    EXPECT_EQ(updateInfoText(), 0);
    EXPECT_EQ(refreshInfoText(), 0);
    // A deleted text's record is gone; a record with the valid bit cleared
    // stands for an invalid one.
    INFO_TEXT dead{};
    EXPECT_EQ(addInfoTextRow(&dead, 0, "x"), -1);
    EXPECT_EQ(nInfoTextRows(&dead), 0);
    // The record lies on the stack, so this also shows that an invalid source is not freed.
    EXPECT_EQ(assignInfoText(&dead, &dead), 0);
}

TEST(InfoTextRows, FormattingIsBoundedAndMarksTheCut) {
    Text t;
    std::string name(3000, 'n');
    // The whole text would have 3006 characters; 1008 of them and the three dots are kept.
    EXPECT_EQ(addInfoText(t, 0, "Datei %s", name.c_str()), 0);
    std::string got = getInfoText(t, 0);
    EXPECT_EQ(got.size(), 1011u);
    EXPECT_EQ(got.substr(0, 6), "Datei ");
    EXPECT_EQ(got.substr(1008), "...");
    // The old text counts in when appending.
    ASSERT_EQ(addInfoText(t, 0, "%s", std::string(1000, 'a').c_str()), 1);
    // 1000 old characters leave room for 11 more, which are 8 of the new ones and the dots.
    EXPECT_EQ(appendInfoText(t, "%s", std::string(50, 'b').c_str()), 1);
    got = getInfoText(t, 1);
    EXPECT_EQ(got.size(), 1011u);
    EXPECT_EQ(got.substr(0, 1000), std::string(1000, 'a'));
    EXPECT_EQ(got.substr(1000, 8), "bbbbbbbb");
    EXPECT_EQ(got.substr(1008), "...");
    // A text that fits exactly is not cut.
    EXPECT_EQ(addInfoText(t, 0, "%s", std::string(1011, 'c').c_str()), 2);
    EXPECT_EQ(std::string(getInfoText(t, 2)), std::string(1011, 'c'));
}

TEST(InfoTextRows, AssignTakesTheRowsAndFreesTheSource) {
    Text target;
    addInfoTextRow(target, 0, "alt");
    // A plain pointer, because assignInfoText deletes the source and a Text would free it a second
    // time.
    INFO_TEXT* source = newEmptyInfoText();
    for (const char* s : {"x", "y"}) addInfoTextRow(source, 1, s);
    // Marks the target's own area, to show that the swap takes nothing but the rows.
    target->area.button_base = 40;
    EXPECT_EQ(assignInfoText(target, source), 1);
    EXPECT_EQ(texts(target), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(target->area.button_base, 40) << "everything but the rows stays";
    // The same text on both sides is kept.
    EXPECT_EQ(assignInfoText(target, target), 1);
    EXPECT_EQ(nInfoTextRows(target), 2);
}

// The colours are shared by the whole process, so the test puts back what it found at its end.
TEST(InfoTextRows, ColoursKeepEntriesOfMinus10000) {
    int32_t before[3], after[3];
    ASSERT_EQ(getInfoTextColours(before), 1);
    const int32_t set[3] = {-10000, 7, -10000};
    EXPECT_EQ(setInfoTextColours(set), 1);
    getInfoTextColours(after);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], 7);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(setInfoTextColours(before), 1);
    EXPECT_EQ(setInfoTextColours(nullptr), 0);
    EXPECT_EQ(getInfoTextColours(nullptr), 0);
}

// ---- shown in a sheet ------------------------------------------------------------------------

constexpr PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }

// Opens a 1024 by 768 screen with one sheet for each test and tears both down again. Registry
// entries and pictures go to a temporary directory, so that a run neither depends on the user's
// settings nor changes them.
class Shown : public ::testing::Test {
protected:
    std::string dir, old_reg;
    bool had_reg = false;
    void SetUp() override {
        static const char* const strings[15] = {nullptr, "0", "QVE - Infotext", "1024", "768"};
        QVESetClientStrings(strings, 5);
        char tmpl[] = "/tmp/trov-infotext-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Remembers whether the variable was set at all, so that TearDown can restore an unset one
        // as unset.
        had_reg = plat_env_get("TROVREGISTRY", old_reg);
        plat_env_set("TROVREGISTRY", (dir + "/reg").c_str());
        plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH");
        ASSERT_EQ(pxSetFontDirectory((std::string(TROV_DATA_DIR) + "/SCREEN").c_str()), 0);
        ASSERT_EQ(pxGmd(8), 0);
        pxBuff(1);
        pxSFA(0);
        pxSBop(0);
        pxView(0, 0, 1023, 767);
        Init_RFont();
        Init_Mouse_Move_Restriction(0, 0, 1023, 767);
        Init_Prop_Sheets();
        BLACK_CI = rgb(0, 0, 0);
        // Given outright, because the defaults are read once per process and an earlier test may
        // have done that before BLACK_CI was set. The tests compare pixels with this background.
        const int32_t colours[3] = {rgb(250, 250, 240), rgb(0, 0, 0), -10000};
        setInfoTextColours(colours);
        Set_Prop_Sheet_Screen_Base(0, 0, 1023, 767);
        Define_Prop_Sheet(0, 0, 899, 599, 0, 0, nullptr, 30, 0);
    }
    void TearDown() override {
        while (Inquire_Prop_Sheet_Stack() >= 0) Undefine_Prop_Sheet();
        // Runs when the loop above has taken the last sheet off the stack.
        Exit_Prop_Sheets();
        pxSetFontDirectory("");
        plat_env_set("TROVREGISTRY", had_reg ? old_reg.c_str() : nullptr);
        std::filesystem::remove_all(dir);
    }
    // The base of 100 makes button numbers easy to read: slot 3 becomes 103. The right and bottom
    // margins stay 0 and so are switched off.
    static INFO_TEXT_AREA area(int x0, int y0, int x1, int y1, int options = 0) {
        INFO_TEXT_AREA a{};
        a.options = options;
        a.x0 = x0, a.y0 = y0, a.x1 = x1, a.y1 = y1;
        a.button_base = 100;
        a.first_row = a.first_column = 1;
        a.left_margin = 3, a.top_margin = 2;
        return a;
    }
    static std::vector<uint32_t> grab(int x0, int y0, int x1, int y1) {
        // Both corners belong to the rectangle, hence the + 1.
        std::vector<uint32_t> v(size_t(x1 - x0 + 1) * size_t(y1 - y0 + 1));
        pxSvRc(x0, y0, x1, y1, v.data());
        return v;
    }
};

// Three texts stand side by side: one that fits, one with 60 rows that needs the vertical slider,
// and a short one for which both are forced.
TEST_F(Shown, SlidersOnlyWhenTheContentNeedsThem) {
    Text fits, tall;
    for (int i = 0; i < 3; ++i) addInfoText(fits, 0, "Zeile %d", i);
    for (int i = 0; i < 60; ++i) addInfoText(tall, 0, "Zeile %d", i);
    INFO_TEXT_AREA a = area(10, 10, 300, 200);
    INFO_TEXT_GEOMETRY g{};
    ASSERT_EQ(getInfoTextInfo(fits, &a, &g), 1);
    EXPECT_EQ(g.members, 10);
    // The last bottom counts from 0, so + 1 makes it a height; the 8 is the border of 4 above and
    // below. getInfoTextInfo has left the positions in the rows.
    EXPECT_EQ(g.height, 8 + fits->rows[2].bottom + 1);
    EXPECT_EQ(activateInfoText(fits, &a), 1);
    EXPECT_EQ(activateInfoText(fits, &a), 0) << "already shown";
    // The text fits, so it has no members and no number may be taken for one of its buttons.
    for (int m = 0; m < 40; ++m) EXPECT_EQ(getInfoTextButton(fits, m), -1) << m;
    EXPECT_EQ(fits->members[INFO_TEXT_AREA_SLOT], -1);

    INFO_TEXT_AREA b = area(320, 10, 600, 200);
    EXPECT_EQ(activateInfoText(tall, &b), 1);
    int am = tall->members[INFO_TEXT_AREA_SLOT], vm = tall->members[INFO_TEXT_VSLIDER_SLOT];
    ASSERT_GE(am, 0);
    ASSERT_GE(vm, 0);
    EXPECT_EQ(tall->members[INFO_TEXT_HSLIDER_SLOT], -1);
    // The base 100 plus slot 7 for the area, and plus slot 3 for the slider below.
    EXPECT_EQ(getInfoTextButton(tall, am), 107);
    EXPECT_EQ(getInfoTextButton(tall, vm), 103);
    EXPECT_EQ(tall->win.content_right, 600 - 4 - 16) << "room for the slider";
    // Forbidding the slider, or asking for both on a small text.
    Text forced;
    addInfoText(forced, 0, "kurz");
    INFO_TEXT_AREA c = area(620, 10, 880, 200, INFO_TEXT_HSLIDER | INFO_TEXT_VSLIDER);
    EXPECT_EQ(activateInfoText(forced, &c), 1);
    EXPECT_GE(forced->members[INFO_TEXT_HSLIDER_SLOT], 0);
    EXPECT_GE(forced->members[INFO_TEXT_VSLIDER_SLOT], 0);
    EXPECT_EQ(deactivateInfoText(forced), 1);
    EXPECT_EQ(deactivateInfoText(forced), 0);
    // The slot still holds its member number after deactivation; the answer is -1 because the text
    // is no longer shown.
    EXPECT_EQ(getInfoTextButton(forced, forced->members[INFO_TEXT_AREA_SLOT]), -1);
}

// Rows of mixed height (two fonts and an extra height) so that each row's
// excess differs.
INFO_TEXT_STYLE g_small = {0, -1, 0, 0, 0, 0};
// Drawn in its own font and colour and used for every third row in the test below.
INFO_TEXT_STYLE g_big = {0x1001, rgb(0, 0, 160), 4, 0, 1, 3};
INFO_TEXT_STYLE* g_styles[] = {&g_small, &g_big};

// Checks automatic scrolling in two ways: after each row the old picture must have moved up by
// exactly the excess, and at the end the screen must equal a fresh drawing of the same rows.
TEST_F(Shown, AutoScrollMovesByTheExcessAndEndsAsAFreshDrawing) {
    Text t;
    // The slider is forced because the text is still empty when activated. It would get none
    // otherwise and could not gain one later, while the fresh text with its 200 rows would, and
    // the two widths would differ.
    INFO_TEXT_AREA a = area(20, 20, 520, 320, INFO_TEXT_VSLIDER);
    a.styles = g_styles, a.style_count = 2;
    ASSERT_EQ(activateInfoText(t, &a), 1);
    Activate_Prop_Sheet();
    ASSERT_EQ(beginInfoTextAutoScroll(t), 1);
    EXPECT_TRUE(t->state & INFO_TEXT_AUTOSCROLL);
    EXPECT_TRUE(t->state & INFO_TEXT_INACTIVE);
    const INFO_TEXT_WINDOW& w = t->win;
    // L and R include the 2 pixels by which the clip is wider than the content; T and B do not, so
    // the grabs below add them.
    const int L = w.content_left - 2, R = w.content_right + 2;
    const int T = w.content_top, B = w.content_bottom;
    // The frame and the sheet around the content stay as they are.
    std::vector<uint32_t> around = grab(0, 0, 599, T - 3);
    int moved_rows = 0;
    for (int i = 0; i < 200; ++i) {
        std::vector<uint32_t> before = grab(L, T - 2, R, B + 2);
        // Taken before the row is added, since adding it moves w.first_row.
        int first = w.first_row;
        int row = addInfoText(t, i % 3 == 2 ? 1 : 0, "Zeile %d: Tr\x84ger T%d \316bfett\316n", i,
                              i * 7);
        ASSERT_EQ(row, i);
        const INFO_TEXT_ROW& r = t->rows[row];
        // The same shift that row_changed uses, with the old first row. A bottom 14 lines below B
        // must raise first_row by 14.
        int d = T - first + 1;
        int excess = std::max(0, r.bottom + d - B);
        ASSERT_EQ(w.first_row - first, excess) << "row " << i;
        // A row that still fits moves nothing, so there are no pictures to compare.
        if (excess == 0) continue;
        ++moved_rows;
        // Everything above the new row's place moved up by the excess.
        std::vector<uint32_t> after = grab(L, T - 2, R, B + 2);
        // From T - 2 to B + 2, both included, makes B - T + 5 lines.
        int width = R - L + 1, height = B - T + 5;
        int row_top = r.top + T - w.first_row + 1;
        // Stops at the new row, which has no counterpart in the old picture, and where the line to
        // compare with would lie below the grab.
        for (int y = 0; y + T - 2 < row_top && y + excess < height; ++y)
            ASSERT_EQ(0, std::memcmp(&after[size_t(y) * width], &before[size_t(y + excess) * width],
                                     size_t(width) * 4))
                << "row " << i << ", line " << y;
    }
    // Guards against a loop that skipped its comparisons because hardly any row moved the content.
    EXPECT_GT(moved_rows, 150);
    EXPECT_TRUE(grab(0, 0, 599, T - 3) == around) << "nothing moved out of the window";
    // Has to be grabbed before endInfoTextAutoScroll, which lays out and draws the text again.
    std::vector<uint32_t> scrolled = grab(L, T - 2, R, B + 2);
    // The same rows drawn fresh, scrolled to their end, at the same place.
    Text fresh;
    // Copies the styles too, as fonts and extra heights decide where the rows lie.
    for (int i = 0; i < 200; ++i) addInfoTextRow(fresh, t->rows[i].style, getInfoText(t, i));
    endInfoTextAutoScroll(t);
    deactivateInfoText(t);
    // Far past the end, so the layout clamps it to the largest first row, where the automatic
    // scrolling must have arrived as well.
    a.first_row = 1000000;
    ASSERT_EQ(activateInfoText(fresh, &a), 1);
    EXPECT_EQ(fresh->win.first_row, fresh->win.max_first_row);
    std::vector<uint32_t> want = grab(L, T - 2, R, B + 2);
    size_t diff = 0;
    // Counts the differing pixels, so that a failure shows how many there are instead of printing
    // two pictures.
    for (size_t k = 0; k < want.size(); ++k) diff += want[k] != scrolled[k];
    EXPECT_EQ(diff, 0u);
}

TEST_F(Shown, TruncateWhileScrollingClearsTheFreedPart) {
    Text t;
    INFO_TEXT_AREA a = area(20, 20, 420, 220);
    ASSERT_EQ(activateInfoText(t, &a), 1);
    ASSERT_EQ(beginInfoTextAutoScroll(t), 1);
    for (int i = 0; i < 5; ++i) addInfoText(t, 0, "Zeile %d", i);
    const INFO_TEXT_WINDOW& w = t->win;
    // grab delivers pixel values, so the background colour is converted before the comparison.
    uint32_t bg = Get_PX_Pixel_Value(rgb(250, 250, 240));
    // Worked out before truncating, because clearing row 3 also resets its position.
    int y3 = t->rows[3].top + w.content_top - w.first_row + 1;
    // Counts the pixels in the given lines that differ from the background, across the width of
    // the content.
    auto lit = [&](int y0, int y1) {
        int n = 0;
        for (uint32_t p : grab(w.content_left, y0, w.content_right, y1)) n += p != bg;
        return n;
    };
    // Makes sure there is something to clear, or the zero below would prove nothing.
    ASSERT_GT(lit(y3, w.content_bottom), 0);
    EXPECT_EQ(truncateInfoTextRows(t, 3), 1);
    EXPECT_EQ(lit(y3, w.content_bottom), 0);
    EXPECT_GT(lit(w.content_top, y3 - 1), 0) << "rows above stay";
    EXPECT_EQ(nInfoTextRows(t), 3);
}

TEST_F(Shown, StyledWindowMatchesItsPicture) {
    // The area only points to its styles, so they are static and outlast the text.
    static INFO_TEXT_STYLE title = {0x1001, rgb(0, 0, 170), 0, 0, 2, 4};
    static INFO_TEXT_STYLE plain = {-1, -1, 0, 0, 0, 0};
    static INFO_TEXT_STYLE warn = {0x1002, rgb(190, 0, 0), 12, 0, 0, 1};
    static INFO_TEXT_STYLE* styles[] = {&title, &plain, &warn};
    Text t;
    addInfoText(t, 0, "Protokoll der Bemessung");
    addInfoText(t, 1, "Zeile %d: Tr\x84ger %s", 1, "HEA 200");
    addInfoText(t, 1, "Zeile %d: \316bfett\316n und \316_unterstrichen\316_ normal", 2);
    addInfoText(t, 2, "Warnung: Ausnutzung %.2f", 1.07);
    // A row without text adds just a line of height before the last row, plus what its style adds.
    addInfoTextRow(t, 1, nullptr);
    addInfoText(t, 1, "Ende");
    INFO_TEXT_AREA a = area(10, 10, 409, 129);
    a.styles = styles, a.style_count = 3;
    ASSERT_EQ(activateInfoText(t, &a), 1);
    pxFlsh();
    // The area and a border of 10 pixels around it, so that drawing outside the frame would show
    // as well.
    std::vector<uint32_t> pic = grab(0, 0, 419, 139);
    // Lies in the test's temporary directory, which TearDown removes.
    std::string shot = dir + "/styled.png";
    ASSERT_EQ(plat_png_write(shot.c_str(), pic.data(), 420, 140, 420), 0);
    EXPECT_TRUE(png_equals_new_golden(shot, kFixtures + "/infotext_styled.png"));
}

} // namespace
