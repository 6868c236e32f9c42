// The page header and footer: which kinds build rasters, the kind-1 title
// block's geometry, the page-number texts, the header fields, the form
// footer's free texts and what reaches the driver at the page end.
#include "kvl_test_util.h"

#include "druckhof/devices.h"
#include "kvl/furniture.h"
#include "kvl/graphic.h"
#include "kvl/identity.h"

#include <regex>

namespace {

// Counts the set dots of row y from x1 to x2, both ends included; a negative x2 stands for the
// last column. Dots are packed eight to a byte with the leftmost in the top bit, so x = 10 is byte
// 1, mask 0x20. Columns are not clipped, so x1 and x2 must lie inside the raster.
int ink_in_row(const KVL_RASTER& r, int y, int x1 = 0, int x2 = -1) {
    if (x2 < 0) x2 = r.width - 1;
    int n = 0;
    for (int x = x1; x <= x2; ++x)
        if (r.origin[(long long)y * r.stride + x / 8] & (0x80 >> (x % 8))) ++n;
    return n;
}

// Rows outside the raster are clipped away, so a box reaching past its top or bottom is allowed
// and one wholly outside gives 0. Columns go to ink_in_row as they are, where a negative x2 would
// count the whole row.
int ink_in_box(const KVL_RASTER& r, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = std::max(0, y1); y <= std::min(r.height - 1, y2); ++y) n += ink_in_row(r, y, x1, x2);
    return n;
}

class Furniture : public Interpreter {
protected:
    KVL_DEVICE device{};
    // Copied when the fixture is constructed, before SetUp empties the global identity, so that
    // TearDown can put the earlier one back.
    KVL_IDENTITY saved_identity = KVL_JOB_IDENTITY;
    void SetUp() override {
        Interpreter::SetUp();
        // The global points at a member of the fixture, so TearDown has to reset it before the
        // fixture is destroyed.
        KVL_RUN_DEVICE = &device;
        KVL_JOB_HEADER_FLAGS = 0;
        KVL_JOB_IDENTITY = KVL_IDENTITY{};
        device.settings.header_kind = 1;
        device.settings.date_on = 1;
        // Mode 2 makes the date field return date_text as it stands, which keeps the expected
        // texts independent of the day the test runs.
        device.settings.date_mode = 2;
        std::snprintf(device.settings.date_text, sizeof device.settings.date_text, "01.02.2026");
    }
    void TearDown() override {
        Free_Page_Furniture();
        KVL_RUN_DEVICE = nullptr;
        KVL_LOGO_NUMBER = nullptr;
        KVL_JOB_HEADER_FLAGS = 0;
        KVL_DRAW_PAGE_HEADER = KVL_DRAW_PAGE_FOOTER = nullptr;
        KVL_JOB_IDENTITY = saved_identity;
        KVL_HEADER_TITLE[0] = 0;
        Interpreter::TearDown();
    }
    // The text goes through "%s", so a percent sign in it is harmless, and it is cut to size - 1
    // characters. The size must be passed because the array arrives as a bare pointer.
    void set(char* field, size_t size, const char* text) { std::snprintf(field, size, "%s", text); }
};

// A build result above 0 means a raster exists, and the Has_ functions must agree with it. Job
// flag 1 drops the header and flag 2 the footer, so 3 drops both; kind 3 has a footer only.
TEST_F(Furniture, KindsWithoutFurnitureBuildNothing) {
    struct Case {
        int kind, job_flags;
        bool header, footer;
    } cases[] = {{0, 0, false, false}, {4, 0, false, false}, {6, 0, false, false},
                 {1, 0, true, true},   {1, 1, false, true},  {1, 2, true, false},
                 {1, 3, false, false}, {2, 0, true, true},   {3, 0, false, true},
                 {5, 0, false, false}}; // kind 5 with no layout loaded: the layout's rasters are empty
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " job flags " << c.job_flags);
        device.settings.header_kind = c.kind;
        KVL_JOB_HEADER_FLAGS = c.job_flags;
        EXPECT_EQ(Build_Page_Header() > 0, c.header);
        EXPECT_EQ(Build_Page_Footer() > 0, c.footer);
        EXPECT_EQ(Has_Page_Header() != 0, c.header);
        EXPECT_EQ(Has_Page_Footer() != 0, c.footer);
        // The footer kind is recorded even though no raster came out of the build.
        if (c.kind == 5) {
            EXPECT_EQ(KVL_FOOTER_KIND, 5);
        }
    }
}

TEST_F(Furniture, NoFurnitureHandsNothingToTheDriver) {
    device.settings.header_kind = 1;
    KVL_JOB_HEADER_FLAGS = 3;
    Prepare_Page_Furniture();
    // Without furniture the 50-unit gaps disappear too, and the body takes the full page height.
    EXPECT_EQ(KVL_BODY_TOP, 0);
    EXPECT_EQ(KVL_BOTTOM_LIMIT, KVL_PAGE_HEIGHT);
    Output_Page(); // an empty page: only the furniture could reach the driver
    ASSERT_EQ(recorded_pages().size(), 1u);
    EXPECT_EQ(recorded_pages()[0].rows, 0);
}

TEST_F(Furniture, HeaderAndFooterRowsReachTheDriver) {
    device.settings.header_kind = 1;
    Prepare_Page_Furniture();
    const int header = KVL_PAGE_HEADER.height, footer = KVL_PAGE_FOOTER.height;
    ASSERT_GT(header, 0);
    ASSERT_GT(footer, 0);
    EXPECT_EQ(KVL_HEADER_HEIGHT, header);
    // The body keeps a gap of 50 scaled units from the furniture at both ends: below the header
    // here, above the footer in the next check.
    EXPECT_EQ(KVL_BODY_TOP, header + Scale_To_Device_X(50));
    EXPECT_EQ(KVL_BOTTOM_LIMIT, KVL_PAGE_HEIGHT - footer - Scale_To_Device_X(50));
    Output_Page();
    ASSERT_EQ(recorded_pages().size(), 1u);
    // The frame starts at row 1 (no author lines); the footer's rule is at
    // its top, at the page height less its height.
    EXPECT_EQ(recorded_pages()[0].first_row, 1);
    EXPECT_GT(kvltest::row, KVL_PAGE_HEIGHT - footer);
    EXPECT_GT(recorded_pages()[0].rows, Scale_To_Device_X(3));
}

TEST_F(Furniture, Kind1FrameTopFollowsTheAuthorLines) {
    Build_Page_Header();
    EXPECT_EQ(ink_in_row(KVL_PAGE_HEADER, 0), 0);
    // More than half the page width in ink tells the frame's horizontal line from mere text.
    EXPECT_GT(ink_in_row(KVL_PAGE_HEADER, 1), KVL_PAGE_WIDTH / 2);
    set(device.settings.header_text_1, 100, "  Ingenieurbüro Muster  ");
    set(device.settings.header_text_3, 200, "Hauptstraße 1");
    Build_Page_Header();
    // The author block is one big-font line and one small-font line, each with a dot of spacing,
    // plus 15 scaled units. The frame moves down by exactly that, from row 1 to row u + 1, and row
    // u stays blank.
    const int u = KVL_FONT_BIG->height + 1 + KVL_FONT_SMALL->height + 1 + Scale_To_Device_X(15);
    EXPECT_EQ(ink_in_row(KVL_PAGE_HEADER, u), 0);
    EXPECT_GT(ink_in_row(KVL_PAGE_HEADER, u + 1), KVL_PAGE_WIDTH / 2);
    EXPECT_GT(ink_in_box(KVL_PAGE_HEADER, 0, 0, KVL_PAGE_WIDTH - 1, u - 1), 0);
}

// The title cell takes what the fixed cells leave of the page width, but not less than 20 scaled
// units. A width of 200 ends at that minimum; Lw + Pw + Rw + 100 leaves 100, less 5, so 95. The
// box then ends at Lw + 2 + 95 + Pw + Rw + 1, two short of the page width.
TEST_F(Furniture, Kind1TitleCellFitsThePage) {
    const int Lw = Scale_To_Device_Y(20), Pw = Scale_To_Device_Y(40);
    const int Rw = 11 * Bit_Font_Char_Width(KVL_FONT_NORMAL, nullptr);
    struct Case {
        int width, title_cell;
    } cases[] = {{200, Scale_To_Device_Y(20)}, {Lw + Pw + Rw + 100, 100 - 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        KVL_PAGE_WIDTH = c.width;
        ASSERT_GT(Build_Page_Header(), 0);
        const KVL_HF_BOX& b = KVL_CHAPTER_TITLE_BOX;
        EXPECT_EQ(b.x1, Lw + 2);
        EXPECT_EQ(b.x2 - b.x1 - Pw - Rw - 1, c.title_cell);
    }
}

// The sheet comes before the page, joined by " / " only when both are on. The prefix is trimmed
// and belongs to the sheet number: " A- " with sheet 12 gives "A-12", while with sheets off it
// vanishes and page 5 is just "5". With both off the text is empty.
TEST_F(Furniture, PageNumberTexts) {
    struct Case {
        int sheets, pages, prefix_on;
        const char* prefix;
        int sheet, page;
        const char* text;
    } cases[] = {
        {1, 1, 0, "", 3, 7, "3 / 7"},    {1, 0, 1, " A- ", 12, 1, "A-12"}, {0, 1, 1, "A-", 12, 5, "5"},
        {1, 1, 1, "B", 2, 9, "B2 / 9"},  {1, 0, 0, "A-", 4, 1, "4"},       {0, 0, 1, "A-", 4, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        device.settings.sheet_numbers_on = c.sheets;
        device.settings.page_numbers_on = c.pages;
        device.settings.sheet_prefix_on = c.prefix_on;
        set(device.settings.sheet_prefix, 6, c.prefix);
        Build_Page_Header();
        // Set after the build on purpose: the text has to take the numbers current when it is
        // formatted.
        KVL_SHEET_NUMBER = c.sheet;
        KVL_PAGE_NUMBER = c.page;
        char text[32];
        Format_Page_Number_Text(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    // Put back by hand, as this fixture's TearDown does not reset the counters.
    KVL_PAGE_NUMBER = KVL_SHEET_NUMBER = 1;
}

TEST_F(Furniture, PageNumberIsDrawnIntoItsBox) {
    device.settings.page_numbers_on = 1;
    Build_Page_Header();
    const KVL_PAGE_NUMBER_BOX b = KVL_PAGE_NUMBER_FIELD;
    EXPECT_EQ(b.mode, 2);
    // Building leaves the box blank; the number gets there only through the separate draw call, so
    // one built header can serve several pages.
    EXPECT_EQ(ink_in_box(KVL_PAGE_HEADER, b.x1, b.y1, b.x2, b.y2), 0);
    Draw_Page_Number_Field(&KVL_PAGE_HEADER);
    int first = ink_in_box(KVL_PAGE_HEADER, b.x1, b.y1, b.x2, b.y2);
    EXPECT_GT(first, 0);
    KVL_PAGE_NUMBER = 8888;
    Draw_Page_Number_Field(&KVL_PAGE_HEADER); // the box is cleared first
    EXPECT_NE(ink_in_box(KVL_PAGE_HEADER, b.x1, b.y1, b.x2, b.y2), first);
    KVL_PAGE_NUMBER = 1;
}

TEST_F(Furniture, LabelsFollowThePrintLanguage) {
    // The device starts zeroed, so this is the empty language name, which falls back to German.
    // The name set next shows that surrounding blanks are ignored.
    EXPECT_EQ(Header_Labels(), KVL_HF_LABELS_DE);
    set(device.settings.language_name, 104, " Englisch ");
    EXPECT_EQ(Header_Labels(), KVL_HF_LABELS_EN);
    EXPECT_STREQ(Header_Labels()[14], "Sheet / Page");
    set(device.settings.language_name, 104, "deutsch");
    EXPECT_STREQ(Header_Labels()[14], "Blatt / Seite");
}

// Fields are addressed by number, and 1001 joins the two section texts with a blank.
TEST_F(Furniture, HeaderFieldTexts) {
    set(KVL_JOB_IDENTITY.filer_name, 81, "Brücke Nord");
    set(KVL_JOB_IDENTITY.basic_name, 81, "Überbau");
    set(KVL_JOB_IDENTITY.suffix_name, 81, "Variante 2");
    set(KVL_JOB_IDENTITY.section_texts[0], 31, "STAB");
    set(KVL_JOB_IDENTITY.section_texts[1], 31, "V 3.1");
    set(KVL_HEADER_TITLE, 80, "Lasten");
    KVL_PAGE_NUMBER = 7;
    KVL_SHEET_NUMBER = 3;
    struct Case {
        int n;
        const char* text;
    } cases[] = {{0, "Brücke Nord"}, {1, "Überbau"}, {2, "Variante 2"}, {3, "Lasten"}, {5, "STAB"},
                 {6, "V 3.1"},       {10, "01.02.2026"}, {11, "7"},     {12, "3"},     {1001, "STAB V 3.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        ASSERT_NE(Get_Header_Field_Text(c.n), nullptr);
        EXPECT_STREQ(Get_Header_Field_Text(c.n), c.text);
    }
    // A number without a text gives a null pointer, not an empty string, so callers must check
    // before using the result.
    for (int n : {4, 7, 13, 1000, -1}) EXPECT_EQ(Get_Header_Field_Text(n), nullptr) << n;
    KVL_JOB_IDENTITY.section_texts[1][0] = 0;
    // With the second part empty the joining blank goes as well; with both empty the result is
    // null.
    EXPECT_STREQ(Get_Header_Field_Text(1001), "STAB");
    KVL_JOB_IDENTITY.section_texts[0][0] = 0;
    EXPECT_EQ(Get_Header_Field_Text(1001), nullptr);
    device.settings.date_mode = 1;
    // Mode 1 no longer returns the fixed date_text, so only the form dd.mm.20yy can be checked.
    EXPECT_TRUE(std::regex_match(Get_Header_Field_Text(10), std::regex("[0-3][0-9]\\.[01][0-9]\\.20[0-9][0-9]")));
    KVL_PAGE_NUMBER = KVL_SHEET_NUMBER = 1;
}

TEST_F(Furniture, FormFooterFreeTextsAreCutAtTheirBox) {
    device.settings.header_kind = 2;
    device.settings.title_value_3 = 30;
    ASSERT_GT(Build_Page_Footer(), 0);
    // A copy, because the test narrows the global box further down and later restores it from
    // here.
    const KVL_FOOTER_TEXT_BOX box = KVL_FOOTER_TEXT_BOXES[0];
    std::string long_text(70, 'W');
    Fill_Footer_Form_Texts(long_text.c_str(), nullptr);
    EXPECT_GT(ink_in_box(KVL_PAGE_FOOTER, box.x1, box.y1, box.x2 - 1, box.y2), 0);
    // The strip starts at x2 itself, the first column the text may not touch, and leaves out the
    // box's top and bottom rows.
    EXPECT_EQ(ink_in_box(KVL_PAGE_FOOTER, box.x2, box.y1 + 1, box.x2 + 10, box.y2 - 1), 0);
    // A text whose first character does not fit leaves the box empty.
    KVL_FOOTER_TEXT_BOXES[0].x2 = box.x + 2;
    Fill_Footer_Form_Texts("W", nullptr);
    EXPECT_EQ(ink_in_box(KVL_PAGE_FOOTER, box.x1 + 1, box.y1 + 1, box.x + 2, box.y2 - 1), 0);
    // Box 2 keeps what box 1 does, and the other kinds take no texts.
    KVL_FOOTER_TEXT_BOXES[0] = box;
    Fill_Footer_Form_Texts(nullptr, "Block A");
    const KVL_FOOTER_TEXT_BOX b2 = KVL_FOOTER_TEXT_BOXES[1];
    EXPECT_GT(ink_in_box(KVL_PAGE_FOOTER, b2.x1, b2.y1, b2.x2, b2.y2), 0);
    // The footer is rebuilt after the change of kind, so the comparison below runs on a kind-3
    // raster. It covers every byte, since a stray text could land anywhere.
    device.settings.header_kind = 3;
    Build_Page_Footer();
    const std::vector<unsigned char> before(KVL_PAGE_FOOTER.origin,
                                            KVL_PAGE_FOOTER.origin + KVL_PAGE_FOOTER.stride * KVL_PAGE_FOOTER.height);
    Fill_Footer_Form_Texts("X", "Y");
    EXPECT_EQ(std::vector<unsigned char>(KVL_PAGE_FOOTER.origin,
                                         KVL_PAGE_FOOTER.origin + KVL_PAGE_FOOTER.stride * KVL_PAGE_FOOTER.height),
              before);
}

TEST_F(Furniture, ChapterTitleIsWrittenOnEachPage) {
    Prepare_Page_Furniture();
    const KVL_HF_BOX b = KVL_CHAPTER_TITLE_BOX;
    Driver_Begin_Page();
    Draw_Page_Header();
    EXPECT_EQ(ink_in_box(KVL_PAGE_HEADER, b.x1, b.y1, b.x2, b.y2 - 1), 0);
    set(KVL_HEADER_TITLE, 80, "Bemessung");
    // No rebuild lies between the two draws, so the title must be read afresh each time the header
    // is drawn.
    Draw_Page_Header();
    EXPECT_GT(ink_in_box(KVL_PAGE_HEADER, b.x1, b.y1, b.x2, b.y2 - 1), 0);
}

} // namespace
