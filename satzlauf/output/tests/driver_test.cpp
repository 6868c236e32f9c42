// The driver layer: row trimming and empty rows, dispatch without a driver
// or without an operation, margins of mirrored pages, content fallbacks.
#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A driver that records what reaches it.
struct Log {
    // Holds an entry for each operation that reaches the driver, in order of arrival, so a single
    // comparison checks both which calls came and their sequence.
    std::vector<std::string> calls;
    // Grows with rows alone, so its index counts rows handed on and not entries of calls.
    std::vector<int> lengths;
} g_log;

// The recorded results 7, 5, 9 and 4 differ from the 0 and 1 the layer answers by itself, so a
// test can tell a result passed through from the layer's own.
int rec_begin() { g_log.calls.push_back("begin"); return 7; }
int rec_put_row(int depth, const unsigned char*, int length) {
    g_log.calls.push_back("row" + std::to_string(depth));
    g_log.lengths.push_back(length);
    return 1;
}
int rec_skip(int row) { g_log.calls.push_back("skip" + std::to_string(row)); return 1; }
int rec_end_page() { g_log.calls.push_back("end"); return 5; }
int rec_end_doc() { g_log.calls.push_back("done"); return 9; }
int rec_bitmap(KVL_RASTER*, int x, int, int, int, int, int, int) {
    g_log.calls.push_back("bitmap" + std::to_string(x));
    return 4;
}

// Value initialisation leaves the other slots null, among them put_page_bitmap and exporter; a
// test that needs one fills it in.
KVL_OUTPUT_DRIVER recording_driver() {
    KVL_OUTPUT_DRIVER d{};
    d.name = "TEST";
    d.begin_page = rec_begin;
    d.put_row = rec_put_row;
    d.skip_to_row = rec_skip;
    d.end_page = rec_end_page;
    d.end_document = rec_end_doc;
    return d;
}

class Driver : public ::testing::Test {
protected:
    // Each test gets a fresh fixture object, so a test may null or fill slots here without
    // touching the next one.
    KVL_OUTPUT_DRIVER drv = recording_driver();
    // Viewer mode must be off before the page begins, or the begin would not go to this driver.
    // Beginning a page starts the row counting afresh, and the second clearing drops the "begin"
    // it recorded, so tests see only their own calls.
    void SetUp() override {
        g_log = {};
        KVL_VIEWER_FILE_MODE = 0;
        KVL_CURRENT_DRIVER = &drv;
        Driver_Begin_Page();
        g_log = {};
    }
    // The globals point at drv and at exporters local to a test body, none of which outlive the
    // test. Margins and page number are not restored here.
    void TearDown() override {
        KVL_CURRENT_DRIVER = nullptr;
        KVL_DEFAULT_EXPORTER = nullptr;
        KVL_MIRROR_LEFT_RIGHT = KVL_MIRROR_TOP_BOTTOM = 0;
    }
};

// Trimming works in whole bytes: 20 pixels fill three bytes, the last two are zero, and the one
// byte left gives a length of 8.
TEST_F(Driver, OneBitRowsLoseTheirZeroBytes) {
    unsigned char row[3] = {0x80, 0x00, 0x00};
    EXPECT_EQ(Driver_Put_Row(1, row, 20), 1);
    ASSERT_EQ(g_log.lengths.size(), 1u);
    EXPECT_EQ(g_log.lengths[0], 8);
    // A last byte with ink keeps the given length.
    unsigned char full[3] = {0, 0, 0x10};
    // The bit 0x10 in the third byte is pixel 16 + 3 = 19, the last of the 20, so the length stays
    // 20 and is not rounded up to 24. The zero bytes in front do not count as trimmable.
    Driver_Put_Row(1, full, 20);
    EXPECT_EQ(g_log.lengths[1], 20);
}

// Row 0 is written and the counter stands at 1. The two white rows raise only the pending count,
// so the next ink row first skips to 1 + 2 = 3, and writing it moves the counter to 4.
TEST_F(Driver, WhiteRowsOnlyCountAndTheNextRowSkipsToItsPlace) {
    unsigned char white[4] = {0, 0, 0, 0};
    unsigned char ink[4] = {0xFF, 0, 0, 0};
    EXPECT_EQ(Driver_Put_Row(1, ink, 32), 1);
    EXPECT_EQ(Driver_Put_Row(1, white, 32), 1);
    EXPECT_EQ(Driver_Put_Row(1, white, 32), 1);
    EXPECT_EQ(Driver_Pending_Rows(), 2);
    EXPECT_EQ(Driver_Row_Counter(), 1);
    Driver_Put_Row(1, ink, 32);
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"row1", "skip3", "row1"}));
    EXPECT_EQ(Driver_Row_Counter(), 4);
    EXPECT_EQ(Driver_Pending_Rows(), 0);
}

// Lengths are pixels here. The 24-bit row is one black pixel and two white ones, so 1 remains. In
// the 32-bit row the fourth byte counts too: 0x01 keeps the second pixel, while FF FF FF 00 is
// white and goes.
TEST_F(Driver, ColourRowsLoseTheirWhitePixels) {
    unsigned char row24[9] = {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Driver_Put_Row(24, row24, 3);
    unsigned char row32[12] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x00};
    Driver_Put_Row(32, row32, 3);
    unsigned char white32[8] = {0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0};
    Driver_Put_Row(32, white32, 2);
    // Depths the layer does not know are handed on whole.
    unsigned char row8[4] = {0, 0, 0, 0};
    // The all-white 32-bit row was row 2 and is still pending, hence the skip to 3 before this
    // one. Its zero bytes are not taken for an empty row, as they would be at depth 1.
    Driver_Put_Row(8, row8, 4);
    EXPECT_EQ(g_log.lengths, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"row24", "row32", "skip3", "row8"}));
}

// A target equal to the counter is refused just like a smaller one: after the skip to 5, both 5
// and 2 answer 0, call nothing and leave the counter alone.
TEST_F(Driver, SkipToRowOnlyForwards) {
    EXPECT_EQ(Driver_Skip_To_Row(5), 1);
    EXPECT_EQ(Driver_Skip_To_Row(5), 0);
    EXPECT_EQ(Driver_Skip_To_Row(2), 0);
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"skip5"}));
    EXPECT_EQ(Driver_Row_Counter(), 5);
}

// A driver lacking an operation and no driver at all are different cases: a missing put_row or
// end_page still answers 1, but without a driver both answer 0. Begin answers 0 either way.
TEST_F(Driver, MissingOperationsAndMissingDriver) {
    drv.put_row = nullptr;
    drv.end_page = nullptr;
    unsigned char ink[1] = {0x80};
    EXPECT_EQ(Driver_Put_Row(1, ink, 8), 1);
    EXPECT_EQ(Driver_End_Page(), 1);
    EXPECT_FALSE(Driver_Wants_Page_Bitmap());
    EXPECT_FALSE(Driver_Wants_Blocks());
    EXPECT_EQ(Driver_Put_Page_Bitmap(nullptr, 1, 2, 3, 4, 5, 6, 7), 1);
    drv.begin_page = nullptr;
    EXPECT_EQ(Driver_Begin_Page(), 0);

    KVL_CURRENT_DRIVER = nullptr;
    EXPECT_EQ(Driver_Put_Row(1, ink, 8), 0);
    EXPECT_EQ(Driver_Begin_Page(), 0);
    EXPECT_EQ(Driver_End_Page(), 0);
    EXPECT_EQ(Driver_Put_Page_Bitmap(nullptr, 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(Driver_Put_Block(nullptr, 0, 0, 0), 1);
    EXPECT_EQ(Driver_End_Document(), 1);
    // Without a driver a skip is refused even forwards, and the row counter stays at 0.
    EXPECT_EQ(Driver_Skip_To_Row(50), 0);
    EXPECT_EQ(Driver_Row_Counter(), 0);
}

// The driver's own results come back unchanged. Ending the document also drops the current driver,
// so it must be set again before another document.
TEST_F(Driver, ResultsOfTheDriverAndEndOfDocumentClearsIt) {
    drv.put_page_bitmap = rec_bitmap;
    EXPECT_EQ(Driver_Begin_Page(), 7);
    EXPECT_TRUE(Driver_Wants_Page_Bitmap());
    EXPECT_EQ(Driver_Put_Page_Bitmap(nullptr, 16, 0, 0, 0, 0, 0, 0), 4);
    EXPECT_EQ(Driver_End_Page(), 5);
    EXPECT_EQ(Driver_End_Document(), 9);
    EXPECT_EQ(KVL_CURRENT_DRIVER, nullptr);
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"begin", "bitmap16", "end", "done"}));
}

TEST_F(Driver, MirroredMarginsFollowThePageNumber) {
    KVL_LEFT_MARGIN_ODD = 100;
    KVL_LEFT_MARGIN_EVEN = 60;
    KVL_TOP_MARGIN_ODD = 30;
    KVL_TOP_MARGIN_EVEN = 40;
    KVL_LEFT_MARGIN = 100;
    KVL_TOP_MARGIN = 30;
    KVL_PAGE_NUMBER = 2;
    Driver_Begin_Page();
    EXPECT_EQ(KVL_LEFT_MARGIN, 100); // no mirroring: kept
    // Page 2 is even, so left-right mirroring takes the even margin 60; the top margin stays at 30
    // because its own flag is still off.
    KVL_MIRROR_LEFT_RIGHT = 1;
    Driver_Begin_Page();
    EXPECT_EQ(KVL_LEFT_MARGIN, 60);
    EXPECT_EQ(KVL_TOP_MARGIN, 30);
    KVL_MIRROR_TOP_BOTTOM = 1;
    // With both flags on, an odd page goes back to the odd margins, so the left one returns from
    // 60 to 100.
    KVL_PAGE_NUMBER = 3;
    Driver_Begin_Page();
    EXPECT_EQ(KVL_LEFT_MARGIN, 100);
    EXPECT_EQ(KVL_TOP_MARGIN, 30);
    KVL_PAGE_NUMBER = 4;
    Driver_Begin_Page();
    EXPECT_EQ(KVL_TOP_MARGIN, 40);
    KVL_PAGE_NUMBER = 1;
}

// Kept apart from g_log so the test can show that viewer output bypasses the driver.
std::vector<std::string> g_viewer;
void v_index() { g_viewer.push_back("index"); }
void v_row(int, const unsigned char*, int n) { g_viewer.push_back("row" + std::to_string(n)); }
void v_row_index(int n) { g_viewer.push_back("at" + std::to_string(n)); }
void v_end() { g_viewer.push_back("end"); }

// Trimming and skipping work as for a driver: the white row 0 is only counted, the ink row is
// announced at index 1, and its 16 pixels shrink to 8.
TEST_F(Driver, ViewerFileModeWritesViewerFilesInstead) {
    const KVL_VIEWER_FILE_OPS ops = {v_index, v_row, v_row_index, v_end};
    KVL_VIEWER_FILE_WRITER = &ops;
    KVL_VIEWER_FILE_MODE = 1;
    g_viewer.clear();
    unsigned char ink[2] = {0xFF, 0};
    unsigned char white[2] = {0, 0};
    EXPECT_EQ(Driver_Begin_Page(), 1);
    Driver_Put_Row(1, white, 16);
    Driver_Put_Row(1, ink, 16);
    EXPECT_FALSE(Driver_Wants_Page_Bitmap());
    EXPECT_EQ(Driver_End_Page(), 1);
    EXPECT_TRUE(g_log.calls.empty());
    EXPECT_EQ(g_viewer, (std::vector<std::string>{"index", "at1", "row8", "end"}));
    KVL_VIEWER_FILE_MODE = 0;
    // The writer points at a local of this test, and TearDown does not clear it.
    KVL_VIEWER_FILE_WRITER = nullptr;
}

// The addresses are mere marks that show which exporter answered; the test only compares them.
KVL_RASTER* default_text(const char*) { return reinterpret_cast<KVL_RASTER*>(0x10); }
KVL_RASTER* own_text(const char*) { return reinterpret_cast<KVL_RASTER*>(0x20); }
int default_metrics(int32_t* m) { return m[0]; }

// The lookup runs slot by slot: the driver's own exporter first, then the default, then a fixed
// answer. An exporter that fills only convert_text therefore still gets its metrics from the
// default.
TEST_F(Driver, ContentDispatchFallsBackToTheDefaults) {
    KVL_CONTENT_EXPORTER defaults{};
    defaults.convert_text = default_text;
    defaults.adjust_table_metrics = default_metrics;
    KVL_DEFAULT_EXPORTER = &defaults;
    EXPECT_EQ(Driver_Convert_Text("x"), reinterpret_cast<KVL_RASTER*>(0x10));
    int32_t metrics[KVL_TABLE_METRIC_COUNT] = {42};
    EXPECT_EQ(Driver_Margins_Changed(metrics), 42);
    KVL_CONTENT_EXPORTER own{};
    own.convert_text = own_text;
    drv.exporter = &own;
    EXPECT_EQ(Driver_Convert_Text("x"), reinterpret_cast<KVL_RASTER*>(0x20));
    EXPECT_EQ(Driver_Margins_Changed(metrics), 42); // slot left empty
    // With no default either: the slots that answer 1 and the rasters none.
    KVL_DEFAULT_EXPORTER = nullptr;
    EXPECT_EQ(Driver_Margins_Changed(metrics), 1);
    EXPECT_EQ(Driver_Table_Begin(nullptr), 1);
    EXPECT_EQ(Driver_Table_End(nullptr), 1);
    EXPECT_EQ(Driver_Text_Block(0, nullptr), nullptr);
    EXPECT_EQ(Driver_Render_Caption(nullptr, nullptr), nullptr);
    EXPECT_EQ(Driver_Table_Head_Raster(nullptr), nullptr);
    EXPECT_EQ(Driver_Table_Rows_Raster(nullptr, 0, 1), nullptr);
    EXPECT_EQ(Driver_Paragraph(1, 1, nullptr, 0, nullptr, 0), nullptr);
}

} // namespace
