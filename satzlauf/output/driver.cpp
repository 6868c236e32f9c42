// The output driver layer: page-level and content dispatch to the current
// driver, with the trailing-white trimming and empty-row bookkeeping that
// spares a driver rows of nothing.
#include "kvloutput/driver.h"
#include "kvloutput/geometry.h"
#include "kvloutput/rtf.h"
#include "kvloutput/rtfexport.h"
#include "kvloutput/vxq.h"

#include <cstdint>
#include <cstring>

// Sends pages, rows and content to the function table of the selected driver, or rows and page
// marks to the viewer file writer while KVL_VIEWER_FILE_MODE is set. A Select function stores the
// driver, Driver_Begin_Page clears the row bookkeeping, and Driver_Put_Row trims each row and
// merely counts the blank ones, so the next row with ink turns them into a single skip. Content
// calls go through slot, which tries the driver's exporter before the default one.
// Driver_End_Document drops the current driver, so one must be selected again before more output
// goes to it.
KVL_OUTPUT_DRIVER* KVL_CURRENT_DRIVER = nullptr;
int KVL_VIEWER_FILE_MODE = 0;
int KVL_DRIVER_FLAGS = 0;
const KVL_VIEWER_FILE_OPS* KVL_VIEWER_FILE_WRITER = nullptr;
const KVL_CONTENT_EXPORTER* KVL_DEFAULT_EXPORTER = nullptr;
int32_t* KVL_TABLE_METRICS = nullptr;
const KVL_PARA_LINE_STORE* KVL_PARA_LINES = nullptr;

namespace {
// Index of the next row as the driver knows it; blank rows still held in pending_rows are not in
// it.
int row_counter = 0;
int pending_rows = 0;

const KVL_VIEWER_FILE_OPS* viewer() { return KVL_VIEWER_FILE_WRITER; }

// Pixels of the row left once its white end is cut off.
int trimmed_length(int depth, const unsigned char* row, int length) {
    if (!row || length <= 0) return 0;
    // White means colour bytes of 0xFF; at 32 bits the fourth byte must also be 0, so FF FF FF FF
    // counts as content and ends the trimming.
    if (depth == 24 || depth == 32) {
        int n = length, b = depth / 8;
        while (n > 0) {
            const unsigned char* p = row + (long long)(n - 1) * b;
            bool white = p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && (b == 3 || p[3] == 0);
            if (!white) break;
            --n;
        }
        return n;
    }
    if (depth == 1) {
        // At one bit per pixel a zero bit is white. The bit count is rounded up to bytes: 20
        // pixels take 3.
        int bytes = (length + 7) / 8;
        // Eight blank bytes at a time, then byte by byte.
        while (bytes >= 8) {
            uint64_t w;
            std::memcpy(&w, row + bytes - 8, 8);
            if (w) break;
            bytes -= 8;
        }
        while (bytes > 0 && row[bytes - 1] == 0) --bytes;
        // The cut falls on whole bytes, so a few white pixels may remain, and the cap keeps
        // padding bits out: with 20 pixels and ink in the third byte, 24 becomes 20.
        return bytes * 8 < length ? bytes * 8 : length;
    }
    return length;
}
} // namespace

int Driver_Row_Counter() { return row_counter; }
int Driver_Pending_Rows() { return pending_rows; }

int Driver_Begin_Page() {
    row_counter = pending_rows = 0;
    bool odd = KVL_PAGE_NUMBER % 2 != 0;
    // Without mirroring the current margin is left alone; Compute_Page_Margins starts it at the
    // odd page's value.
    if (KVL_MIRROR_LEFT_RIGHT) KVL_LEFT_MARGIN = odd ? KVL_LEFT_MARGIN_ODD : KVL_LEFT_MARGIN_EVEN;
    if (KVL_MIRROR_TOP_BOTTOM) KVL_TOP_MARGIN = odd ? KVL_TOP_MARGIN_ODD : KVL_TOP_MARGIN_EVEN;
    if (KVL_VIEWER_FILE_MODE) {
        if (viewer() && viewer()->page_index) viewer()->page_index();
        return 1;
    }
    if (!KVL_CURRENT_DRIVER || !KVL_CURRENT_DRIVER->begin_page) return 0;
    return KVL_CURRENT_DRIVER->begin_page();
}

// A blank row succeeds without reaching the driver. Blank rows at the foot of a page stay pending,
// since Driver_End_Page sends no skip, and the next Driver_Begin_Page clears them.
int Driver_Put_Row(int depth, const unsigned char* row, int length) {
    if (!KVL_VIEWER_FILE_MODE && !KVL_CURRENT_DRIVER) return 0;
    int n = trimmed_length(depth, row, length);
    if (n <= 0) {
        ++pending_rows;
        return 1;
    }
    if (pending_rows > 0) {
        // With 10 rows done and 3 pending the target is 13: the driver skips to row 13, this row
        // goes there, and the counter ends at 14.
        int target = row_counter + pending_rows;
        if (row_counter < target) {
            if (KVL_VIEWER_FILE_MODE) {
                if (viewer() && viewer()->put_row_index) viewer()->put_row_index(target);
            } else if (KVL_CURRENT_DRIVER->skip_to_row) {
                KVL_CURRENT_DRIVER->skip_to_row(target);
            }
        }
        row_counter = target;
        pending_rows = 0;
    }
    int result = 1;
    if (KVL_VIEWER_FILE_MODE) {
        if (viewer() && viewer()->put_row) viewer()->put_row(depth, row, n);
    } else if (KVL_CURRENT_DRIVER->put_row) {
        result = KVL_CURRENT_DRIVER->put_row(depth, row, n);
    }
    // The counter moves on even when put_row fails or is missing, so it keeps step with the page;
    // failure shows only in the return value.
    ++row_counter;
    return result;
}

// n is an absolute row that replaces the pending rows instead of adding to them: from row 10 with
// 3 pending, a skip to 20 leaves the counter at 20 and none pending. A row already reached returns
// 0 and changes nothing.
int Driver_Skip_To_Row(int n) {
    if (row_counter >= n) return 0;
    int result = 1;
    if (KVL_VIEWER_FILE_MODE) {
        if (viewer() && viewer()->put_row_index) viewer()->put_row_index(n);
    } else if (!KVL_CURRENT_DRIVER) {
        return 0;
    } else if (KVL_CURRENT_DRIVER->skip_to_row) {
        result = KVL_CURRENT_DRIVER->skip_to_row(n);
    }
    row_counter = n;
    pending_rows = 0;
    return result;
}

bool Driver_Wants_Page_Bitmap() {
    return !KVL_VIEWER_FILE_MODE && KVL_CURRENT_DRIVER && KVL_CURRENT_DRIVER->put_page_bitmap;
}

int Driver_Put_Page_Bitmap(KVL_RASTER* raster, int x, int y, int first_row, int last_row,
                           int previous_bottom, int column_left, int column_width) {
    if (!Driver_Wants_Page_Bitmap()) return 1;
    return KVL_CURRENT_DRIVER->put_page_bitmap(raster, x, y, first_row, last_row, previous_bottom,
                                               column_left, column_width);
}

bool Driver_Wants_Blocks() {
    return !KVL_VIEWER_FILE_MODE && KVL_CURRENT_DRIVER && KVL_CURRENT_DRIVER->put_blocks;
}

int Driver_Put_Block(KVL_BLOCK_NODE* tree, int top, int top2, int bottom) {
    if (!Driver_Wants_Blocks()) return 1;
    return KVL_CURRENT_DRIVER->put_blocks(tree, top, top2, bottom);
}

int Driver_End_Page() {
    if (KVL_VIEWER_FILE_MODE) {
        if (viewer() && viewer()->end_page) viewer()->end_page();
        return 1;
    }
    if (!KVL_CURRENT_DRIVER) return 0;
    return KVL_CURRENT_DRIVER->end_page ? KVL_CURRENT_DRIVER->end_page() : 1;
}

int Driver_End_Document() {
    KVL_OUTPUT_DRIVER* d = KVL_CURRENT_DRIVER;
    if (!d) return 1;
    // Cleared before end_document runs, so dispatch calls made from within it find no current
    // driver and a second call here just returns 1.
    KVL_CURRENT_DRIVER = nullptr;
    return d->end_document ? d->end_document() : 1;
}

// ---- Content dispatch ------------------------------------------------------------

namespace {
// The exporter slot of the current driver when it has one, else the
// interpreter's default for that slot (either may be empty).
template <typename F> F slot(F KVL_CONTENT_EXPORTER::*member) {
    // The choice is made per slot, so a table can begin in the driver's exporter and end in the
    // default one if the driver fills only the first.
    const KVL_OUTPUT_DRIVER* d = KVL_CURRENT_DRIVER;
    if (d && d->exporter && d->exporter->*member) return d->exporter->*member;
    return KVL_DEFAULT_EXPORTER ? KVL_DEFAULT_EXPORTER->*member : nullptr;
}
} // namespace

KVL_RASTER* Driver_Convert_Text(const char* text) {
    auto f = slot(&KVL_CONTENT_EXPORTER::convert_text);
    return f ? f(text) : nullptr;
}

KVL_RASTER* Driver_Text_Block(int count, char** lines) {
    auto f = slot(&KVL_CONTENT_EXPORTER::text_block);
    return f ? f(count, lines) : nullptr;
}

KVL_RASTER* Driver_Render_Caption(const void* owner, const KVL_CAPTION_LINES* caption) {
    auto f = slot(&KVL_CONTENT_EXPORTER::caption_raster);
    return f ? f(owner, caption) : nullptr;
}

int Driver_Margins_Changed(int32_t* metrics) {
    auto f = slot(&KVL_CONTENT_EXPORTER::adjust_table_metrics);
    return f ? f(metrics) : 1;
}

int Driver_Table_Begin(KVL_TABLE* table) {
    auto f = slot(&KVL_CONTENT_EXPORTER::table_begin);
    return f ? f(table) : 1;
}

KVL_RASTER* Driver_Table_Head_Raster(KVL_TABLE* table) {
    auto f = slot(&KVL_CONTENT_EXPORTER::table_head_raster);
    return f ? f(table) : nullptr;
}

KVL_RASTER* Driver_Table_Rows_Raster(KVL_TABLE* table, int first, int count) {
    auto f = slot(&KVL_CONTENT_EXPORTER::table_rows_raster);
    return f ? f(table, first, count) : nullptr;
}

int Driver_Table_End(KVL_TABLE* table) {
    auto f = slot(&KVL_CONTENT_EXPORTER::table_end);
    return f ? f(table) : 1;
}

KVL_RASTER* Driver_Paragraph(int width, int height, KVL_PARA_RECORD* first, int first_index,
                             KVL_PARA_RECORD* last, int last_index) {
    auto f = slot(&KVL_CONTENT_EXPORTER::paragraph);
    return f ? f(width, height, first, first_index, last, last_index) : nullptr;
}

// ---- The driver records ------------------------------------------------------------
// The printer's record lives with the printer driver; the file writers'
// records hold what their writers offer so far, the viewer's its page
// geometry.

namespace {
// Needs the page records that Driver_Set_Page_Records stores before it calls open. The resolution
// is set first because Compute_Page_Margins converts with it: 175 mm of printable width gives 2066
// pixels at 300 dpi.
int viewer_open(int* width, int* height, KVL_OUTPUT_DRIVER* d) {
    if (!d || !d->page_records) return 0;
    Set_Device_Resolution(300, 300);
    Compute_Page_Margins(&d->page_records[d->page_record_index], 0, 0);
    if (width) *width = KVL_PRINT_WIDTH;
    if (height) *height = KVL_PRINT_HEIGHT;
    return 1;
}
} // namespace

namespace {
KVL_OUTPUT_DRIVER record(int32_t flags, const char* name, int32_t kind,
                         int (*open)(int*, int*, KVL_OUTPUT_DRIVER*) = nullptr) {
    KVL_OUTPUT_DRIVER d{};
    d.flags = flags;
    d.name = name;
    d.kind = kind;
    d.open = open;
    return d;
}
} // namespace

// Has no put_row slot, so rows given to Driver_Put_Row are counted and reported as done. The
// result of query_flags, not the 0 passed here, becomes KVL_DRIVER_FLAGS.
KVL_OUTPUT_DRIVER KVL_RTF_DRIVER = [] {
    KVL_OUTPUT_DRIVER d = record(0, "RTF", 3, RTF_Open);
    d.exporter = &KVL_RTF_EXPORTER;
    d.query_flags = RTF_Query_Flags;
    d.begin_page = RTF_Begin_Page;
    d.put_page_bitmap = RTF_Put_Page_Bitmap;
    d.put_blocks = RTF_Put_Blocks;
    d.end_document = RTF_End_Document;
    d.abort_document = RTF_Abort;
    return d;
}();
// Without query_flags the 0x1003 given here becomes KVL_DRIVER_FLAGS, and without put_blocks
// Driver_Wants_Blocks answers false.
KVL_OUTPUT_DRIVER KVL_TEXT_PRODUCT_DRIVER = [] {
    KVL_OUTPUT_DRIVER d = record(0x1003, "Vorlix", 7, VXQ_Open);
    d.exporter = &VXQ_EXPORTER;
    d.begin_page = VXQ_Begin_Page;
    d.put_page_bitmap = VXQ_Put_Page_Bitmap;
    d.end_document = VXQ_End_Document;
    d.abort_document = VXQ_Abort;
    return d;
}();
KVL_OUTPUT_DRIVER KVL_VIEWER_DRIVER = record(0, "Viewer", 6, viewer_open);

int Select_RTF_Driver() {
    KVL_CURRENT_DRIVER = &KVL_RTF_DRIVER;
    return 1;
}

int Select_Text_Product_Driver() {
    KVL_CURRENT_DRIVER = &KVL_TEXT_PRODUCT_DRIVER;
    return 1;
}

int Select_Viewer_Driver() {
    KVL_CURRENT_DRIVER = &KVL_VIEWER_DRIVER;
    return 1;
}

void Exit_Viewer_Output() {}
void Exit_RTF_Output() {}
