// The printer driver: the page raster's rows or blocks onto the page
// canvas of a platform print document. Rows lose their white borders before
// they are sent, blocks their blank borders; in the optimised row mode 16
// rows leave in one blit.
#include "kvloutput/printer.h"
#include "kvloutput/geometry.h"

#include "plat/print.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Sends page content to a print job of the platform by one of two routes, chosen by P.block_mode:
// single rows through Printer_Put_Row, or raster blocks through Printer_Put_Page_Bitmap. All state
// lives in P, so one document can be printed at a time. Select_Printer_Driver must have opened the
// device before Printer_Open can start a job; pages are then begun, filled and ended, and
// Printer_End_Document or Printer_Abort gives the job up. In optimised row mode the rows gather in
// a band, which is blitted when a row falls outside it, when the depth changes and at the page's
// end.
const KVL_PRINTER_PORT* KVL_PRINTER_DEVICE = nullptr;

// The initialiser is positional, so its entries must keep the field order of KVL_OUTPUT_DRIVER.
// The put_page_bitmap entry changes at run time: Printer_Open clears it in row mode and
// end_job_buffers puts it back.
KVL_OUTPUT_DRIVER KVL_PRINTER_DRIVER = {
    0,       "WIN",   3,
    nullptr, Printer_Open,
    nullptr, Printer_Begin_Page,
    Printer_Put_Row,
    Printer_Skip_To_Row,
    Printer_Put_Page_Bitmap,
    nullptr, Printer_End_Page,
    Printer_End_Document,
    Printer_Abort,
    Printer_Query_Device,
    Printer_Write_Options,
    nullptr, nullptr,
    0,       0,       0,
    0,       0,
    nullptr, nullptr,
};

namespace {

enum { BAND_ROWS = 16 };

struct Band {
    int depth = -1; // 1 or 32, -1 none
    std::vector<unsigned char> buffer;
    int stride = 0;
    // Page rows: first is the row that opened the band and fixes the slot of the others; last is
    // the row added most recently, not a maximum, so the blit height counts on rows arriving in
    // ascending order.
    int first = 0, last = 0;
    int left = 0, right = 0; // pixel extent written (right == left: empty)
    bool empty() const { return right <= left; }
};

struct Printer {
    bool dc = false; // the device's printer is open
    PLAT_PAGE_SETUP setup;
    PLAT_PRINT_CAPS caps{};
    KVL_PRINTER_SCALE scale{300, 1, 1, 0};
    // Refreshed by Printer_Query_Device only; Printer_Open works with whatever was stored last.
    int block_mode = 1, top_down = 1, optimised = 1;
    // Null while no document is running. It is cleared after each plat_print_end or
    // plat_print_abort, and the page operations test it first.
    PLAT_PRINT_JOB* job = nullptr;
    Band bands[2]; // 1 bit, 32 bits
    // Points into bands, so it must be cleared whenever the bands are reset.
    Band* band = nullptr;
    int width = 0; // printable width of the page raster
    std::string error, pdf;
    int pages = 0;
} P;

// Pixels to millimetres: 300 pixels at 300 dpi give 25.4. A resolution of zero gives 0 instead of
// a division by zero.
float mm(int pixels, int dpi) { return dpi > 0 ? float(pixels * 25.4 / dpi) : 0.f; }

void release_bands() {
    for (Band& b : P.bands) b = Band{};
    P.band = nullptr;
}

// The fourth byte has to be 0, as in the band's own white; FF FF FF FF counts as ink.
bool white32(const unsigned char* p) { return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && p[3] == 0; }
bool white24(const unsigned char* p) { return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF; }

// An empty band is white: 0 bits, or FF FF FF 00 pixels (a zeroed colour
// band would print its gaps black).
void clear_band(Band& b) {
    if (b.depth == 32) {
        for (size_t i = 0; i + 3 < b.buffer.size(); i += 4)
            b.buffer[i] = b.buffer[i + 1] = b.buffer[i + 2] = 0xFF, b.buffer[i + 3] = 0;
    } else {
        std::fill(b.buffer.begin(), b.buffer.end(), 0);
    }
    // Equal edges are what marks the band as empty; first and last keep old values until band_row
    // sets them again.
    b.left = b.right = 0;
}

// Blits the band's rows and empties it.
void flush_band() {
    Band* b = P.band;
    if (!b || b->empty() || !P.job) return;
    const int k = b->last - b->first + 1;
    const int w = b->right - b->left;
    // The margins are added in raster pixels and the sum is multiplied by fx and fy below, so they
    // scale with the content. Width and height go out unscaled beside the factors.
    const int x = b->left + KVL_LEFT_MARGIN, y = KVL_TOP_MARGIN + b->first;
    const int fx = P.scale.fx, fy = P.scale.fy;
    // Top-down: slot 0 is the first row; bottom-up: slot 15 is, and the
    // rows below it stand in the slots above.
    const unsigned char* top = P.top_down ? b->buffer.data() : b->buffer.data() + size_t(BAND_ROWS - 1) * b->stride;
    // With a negative stride the blit walks down from slot 15: the first row is in slot 15, the
    // next in slot 14.
    const int stride = P.top_down ? b->stride : -b->stride;
    // left / 8 loses nothing, because Printer_Put_Row cuts 1-bit rows at whole bytes and left is
    // therefore a multiple of 8.
    if (b->depth == 1)
        plat_print_put_mono(P.job, fx * x, fy * y, top + b->left / 8, stride, w, k, 0, fx, fy);
    else
        plat_print_put_colour(P.job, fx * x, fy * y, top + size_t(b->left) * 4, stride, w, k, 4, fx, fy);
    clear_band(*b);
}

// Makes the band for the depth current. Its buffer is allocated on first use from P.width and kept
// until release_bands, so the width must not change in between.
void select_band(int depth) {
    Band& b = P.bands[depth == 1 ? 0 : 1];
    if (b.buffer.empty()) {
        b.depth = depth == 1 ? 1 : 32;
        // 1-bit rows are padded to whole 32-bit words: a width of 2481 gives 78 words, or 312
        // bytes.
        b.stride = depth == 1 ? (P.width + 31) / 32 * 4 : P.width * 4;
        b.buffer.assign(size_t(b.stride) * BAND_ROWS, 0);
    }
    // Also needed for a fresh buffer: the zeros it was filled with are black in the colour band.
    clear_band(b);
    P.band = &b;
}

// A row (already cut to its ink) of s .. s + n into the band at page row r.
void band_row(int depth, const unsigned char* data, int s, int n, int r) {
    const int want = depth == 1 ? 1 : 32;
    if (!P.band || P.band->depth != want) {
        // Must come before select_band, which moves P.band on and would leave the old band's rows
        // unsent.
        flush_band();
        select_band(want);
    }
    Band& b = *P.band;
    // The band takes first to first + 15: opened at row 100, it holds row 115, while row 116 sends
    // it and opens a new one. A row above first would give a slot outside the buffer.
    if (!b.empty() && (r < b.first || r > b.first + BAND_ROWS - 1)) flush_band();
    if (b.empty()) {
        b.first = r;
        b.left = s;
        b.right = s + n;
    } else {
        b.left = std::min(b.left, s);
        b.right = std::max(b.right, s + n);
    }
    b.last = r;
    // For the row first + 3 this is slot 3 top-down and slot 12 bottom-up.
    const int slot = P.top_down ? r - b.first : b.first - r + BAND_ROWS - 1;
    unsigned char* line = b.buffer.data() + size_t(slot) * b.stride;
    if (depth == 1) {
        // The copy is clipped to the band's row; a start beyond it makes the count negative and
        // nothing is copied.
        const int at = s / 8, bytes = std::min((n + 7) / 8, b.stride - at);
        if (bytes > 0) std::memcpy(line + at, data, size_t(bytes));
    } else {
        // 24-bit rows are widened to the 32-bit band.
        const int room = b.stride / 4 - s;
        const int count = std::min(n, room);
        for (int i = 0; i < count; ++i) {
            const unsigned char* p = data + size_t(i) * (depth / 8);
            unsigned char* q = line + size_t(s + i) * 4;
            // The fourth byte is set to 0 even for 32-bit sources, so that all pixels of the band
            // have the same form.
            q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 0;
        }
    }
    // The extent is cut to the row's real size, or flush_band would blit past the end of a slot.
    b.right = std::min(b.right, depth == 1 ? b.stride * 8 : b.stride / 4);
}

void fill_records(KVL_OUTPUT_DRIVER* d) {
    const PLAT_PRINT_CAPS& c = P.caps;
    if (d->resolution_records) {
        KVL_RESOLUTION_RECORD& r = d->resolution_records[d->resolution_record_index];
        r.dpi_x = c.dpi_x;
        r.dpi_y = c.dpi_y;
        if (c.dpi_x == c.dpi_y) std::snprintf(r.name, sizeof r.name, "%d dpi", c.dpi_x);
        else std::snprintf(r.name, sizeof r.name, "%d*%d dpi", c.dpi_x, c.dpi_y);
        r.name_length = int32_t(std::strlen(r.name));
    }
    if (d->page_records) {
        KVL_PAGE_RECORD& p = d->page_records[d->page_record_index];
        p.origin_x = p.unprintable_left = mm(c.offset_x, c.dpi_x);
        p.origin_y = p.unprintable_top = mm(c.offset_y, c.dpi_y);
        p.paper_width = mm(c.phys_w, c.dpi_x);
        p.paper_height = mm(c.phys_h, c.dpi_y);
        // What remains of the paper after the left edge and the printable width: 210 mm of paper,
        // 4 mm left and 200 mm printable leave 6 mm.
        p.unprintable_right = p.paper_width - p.origin_x - mm(c.printable_w, c.dpi_x);
        p.unprintable_bottom = p.paper_height - p.origin_y - mm(c.printable_h, c.dpi_y);
        std::snprintf(p.name, sizeof p.name, "%s", P.setup.printer.c_str());
        p.name_length = int32_t(std::strlen(p.name));
    }
}

// The rest of the output is told the resolution class, not the device's own dpi; the factors make
// up the difference at each blit. A 600 dpi printer is thus treated as 300 dpi with factors of 2.
void take_scale(int x, int y) {
    P.scale = Choose_Printer_Scale(x, y, P.caps.stretch, P.caps.stretch);
    Set_Device_Resolution(P.scale.resolution_class, P.scale.resolution_class);
}

void end_job_buffers() {
    release_bands();
    KVL_PRINTER_DRIVER.put_page_bitmap = Printer_Put_Page_Bitmap;
}

} // namespace

// Finds a base resolution and the whole factors that bring it near the device's. Up to 800 dpi the
// lower of x and y picks the step: 600 by 1200 gives class 300 with factors 2 and 4.
KVL_PRINTER_SCALE Choose_Printer_Scale(int x, int y, int can_stretch, int stretches_bitmaps) {
    KVL_PRINTER_SCALE s{x, 1, 1, 0};
    if (!can_stretch) {
        // Without stretching the factors stay 1 and x alone is the class; y has no influence.
        s.resolution_class = x;
        return s;
    }
    int k;
    if (x < 240 || y < 240) k = 180;
    else if (x < 330 || y < 330) k = 300;
    else if (x < 450 || y < 450) k = 360;
    else if (x < 660 || y < 660) k = 300;
    else if (x < 800 || y < 800) k = 360;
    else {
        const int m = std::min(x, y);
        // The class that divides the resolution with the smaller remainder wins, 300 on a tie:
        // 1200 is 4.0 times 300 but 3.33 times 360, so 300; 1440 is 4.0 times 360, so 360.
        double f360 = m / 360.0 - std::floor(m / 360.0), f300 = m / 300.0 - std::floor(m / 300.0);
        k = f360 >= f300 ? 300 : 360;
    }
    s.resolution_class = k;
    // The lower bound matters for coarse devices: 150 / 180 would give a factor of 0.
    s.fx = std::max(1, x / k);
    s.fy = std::max(1, y / k);
    // 0 means no scaling. take_scale passes the same capability for both arguments, so through it
    // the state is 0 or 2.
    if (s.fx != 1 || s.fy != 1) s.state = stretches_bitmaps ? 2 : 1;
    return s;
}

int Select_Printer_Driver() {
    if (!KVL_PRINTER_DEVICE || !KVL_PRINTER_DEVICE->open) return 0;
    PLAT_PAGE_SETUP setup;
    PLAT_PRINT_CAPS caps{};
    // The device fills local copies, so a failed open leaves the previous printer's setup in P as
    // it was.
    if (!KVL_PRINTER_DEVICE->open(&setup, &caps)) return 0;
    P.dc = true;
    P.setup = setup;
    P.caps = caps;
    take_scale(caps.dpi_x, caps.dpi_y);
    KVL_CURRENT_DRIVER = &KVL_PRINTER_DRIVER;
    return 1;
}

void Release_Printer_DC() {
    if (P.job) plat_print_abort(P.job);
    P.job = nullptr;
    P.dc = false;
    end_job_buffers();
}

int Printer_Query_Device(int, KVL_OUTPUT_DRIVER* d) {
    // The modes fall back to 1 before the port is asked, and are updated even when no printer is
    // open and 0 is returned.
    P.block_mode = P.top_down = P.optimised = 1;
    if (KVL_PRINTER_DEVICE && KVL_PRINTER_DEVICE->print_mode)
        KVL_PRINTER_DEVICE->print_mode(&P.block_mode, &P.top_down, &P.optimised);
    if (!P.dc) return 0;
    fill_records(d ? d : &KVL_PRINTER_DRIVER);
    return 1;
}

int Printer_Open(int* width, int* height, KVL_OUTPUT_DRIVER* d) {
    if (!d) d = &KVL_PRINTER_DRIVER;
    P.error.clear();
    P.pdf.clear();
    P.pages = 0;
    if (P.dc) {
        fill_records(d);
        const KVL_RESOLUTION_RECORD& r = d->resolution_records[d->resolution_record_index];
        take_scale(r.dpi_x, r.dpi_y);
    } else {
        // Without a printer the resolution comes from the driver's record unchanged, so that
        // margins and page size are still worked out before the failure below.
        P.scale = KVL_PRINTER_SCALE{300, 1, 1, 0};
        if (d->resolution_records) {
            const KVL_RESOLUTION_RECORD& r = d->resolution_records[d->resolution_record_index];
            Set_Device_Resolution(r.dpi_x, r.dpi_y);
        }
    }
    if (d->page_records) Compute_Page_Margins(&d->page_records[d->page_record_index], 0, 0);
    if (width) *width = KVL_PRINT_WIDTH;
    if (height) *height = KVL_PRINT_HEIGHT;
    // Bands must go before P.width is set, as their strides were derived from the old width.
    release_bands();
    P.width = std::max(1, std::min(KVL_PRINT_WIDTH, 32000));
    // Row-wise the interpreter hands rows only: without the block operation
    // it never offers blocks.
    KVL_PRINTER_DRIVER.put_page_bitmap = P.block_mode ? Printer_Put_Page_Bitmap : nullptr;
    if (!P.block_mode) select_band(1);
    if (!P.dc) {
        // The literal is in two pieces because a hex escape takes in all hex digits after it, and
        // would swallow the letters "ff".
        P.error = "kein Drucker ge\x94" "ffnet";
        return 0;
    }
    // Document names are cut to 20 characters.
    char name[21] = "Satzlauf";
    const char* basic = KVL_PRINTER_DEVICE && KVL_PRINTER_DEVICE->document_name ? KVL_PRINTER_DEVICE->document_name()
                                                                               : nullptr;
    if (basic && *basic) std::snprintf(name, sizeof name, "%s", basic);
    // choose_target gets a copy, so its changes hold for this document only.
    PLAT_PAGE_SETUP setup = P.setup;
    if (KVL_PRINTER_DEVICE && KVL_PRINTER_DEVICE->choose_target && !KVL_PRINTER_DEVICE->choose_target(&setup, &P.error))
        return 0;
    if (P.job) plat_print_abort(P.job);
    P.job = plat_print_doc_start(&setup, name, &P.error);
    return P.job ? 1 : 0;
}

int Printer_Begin_Page() {
    // Rows left in the band from an earlier page must not appear on this one.
    if (P.band) clear_band(*P.band);
    return P.job && plat_print_page_begin(P.job) == 0 ? 1 : 0;
}

// Nothing to move: each blit carries its own position on the page.
int Printer_Skip_To_Row(int) { return 1; }

// Cuts one row to its ink and blits it or adds it to the band. The page row comes from
// Driver_Row_Counter, so that must be current at the call. White rows return success and send
// nothing; in a band they stay as cleared slots.
int Printer_Put_Row(int depth, const unsigned char* row, int length) {
    if (P.block_mode) return 1;
    if (!P.job || !row || length <= 0) return 1;
    const int r = Driver_Row_Counter();
    int s = 0, n = 0;
    const unsigned char* data = row;
    if (depth == 24 || depth == 32) {
        const int b = depth / 8;
        auto white = [&](int i) { return b == 4 ? white32(row + size_t(i) * 4) : white24(row + size_t(i) * 3); };
        int end = length;
        while (end > 0 && white(end - 1)) --end;
        while (s < end && white(s)) ++s;
        n = end - s;
        if (n <= 0) return 1;
        data = row + size_t(s) * b;
    } else {
        int bytes = (length + 7) / 8;
        while (bytes > 0 && row[bytes - 1] == 0) --bytes;
        if (bytes == 0) return 1;
        int dropped = 0;
        if (P.optimised)
            while (dropped < bytes && row[dropped] == 0) ++dropped;
        else
            while (dropped + 1 < bytes && row[dropped] == 0 && row[dropped + 1] == 0) dropped += 2;
        s = 8 * dropped;
        n = 8 * (bytes - dropped);
        data = row + dropped;
    }
    const int fx = P.scale.fx, fy = P.scale.fy;
    if (!P.optimised) {
        const int x = fx * (s + KVL_LEFT_MARGIN), y = fy * (KVL_TOP_MARGIN + r);
        if (depth == 1) plat_print_put_mono(P.job, x, y, data, (n + 7) / 8, n, 1, 0, fx, fy);
        else plat_print_put_colour(P.job, x, y, data, n * (depth / 8), n, 1, depth / 8, fx, fy);
        return 1;
    }
    band_row(depth == 1 ? 1 : depth, data, s, n, r);
    return 1;
}

// Places a raster at x, y on the page, clipped to the page rows first to last. 1-bit rasters are
// then cut to the rows and byte columns that hold ink; colour rasters go out uncut.
int Printer_Put_Page_Bitmap(KVL_RASTER* raster, int x, int y, int first, int last, int, int, int) {
    if (!P.block_mode) return 1;
    if (!P.job || !raster || !raster->origin || raster->stride <= 0) return 1;
    const int T = KVL_TOP_MARGIN;
    int yp = y + T;
    const int firstp = first + T, lastp = last + T;
    int skip = 0;
    if (yp < firstp) {
        // With y = 90 and first = 100 the raster's first ten rows are skipped and its row 10 lands
        // on page row 100.
        skip = firstp - yp;
        yp = firstp;
    }
    // The last page row is inclusive.
    int h = std::min(raster->height - skip, lastp - yp + 1);
    if (h <= 0) return 1;
    int xp = x + KVL_LEFT_MARGIN;
    const int fx = P.scale.fx, fy = P.scale.fy;
    const unsigned char* top = raster->origin + size_t(skip) * raster->stride;
    int w = raster->width;
    if (raster->depth == 24 || raster->depth == 32) {
        plat_print_put_colour(P.job, fx * xp, fy * yp, top, raster->stride, w, h, raster->depth / 8, fx, fy);
        return 1;
    }
    // 1 bit: blank rows and byte columns at the borders are cut away.
    const int bytes = (w + 7) / 8;
    auto row_blank = [&](int r) {
        const unsigned char* p = top + size_t(r) * raster->stride;
        for (int i = 0; i < bytes; ++i)
            if (p[i]) return false;
        return true;
    };
    int r0 = 0, r1 = h;
    while (r0 < r1 && row_blank(r0)) ++r0;
    while (r1 > r0 && row_blank(r1 - 1)) --r1;
    if (r0 >= r1) return 1;
    int c0 = bytes, c1 = 0;
    for (int r = r0; r < r1; ++r) {
        const unsigned char* p = top + size_t(r) * raster->stride;
        for (int i = 0; i < bytes; ++i)
            if (p[i]) {
                c0 = std::min(c0, i);
                c1 = std::max(c1, i + 1);
            }
    }
    // Whole byte columns may reach past the raster's width: for w = 20 and ink in bytes 1 and 2
    // this gives min(12, 16) = 12.
    const int cut_w = std::min(w - 8 * c0, 8 * (c1 - c0));
    plat_print_put_mono(P.job, fx * (xp + 8 * c0), fy * (yp + r0), top + size_t(r0) * raster->stride + c0,
                        raster->stride, cut_w, r1 - r0, 0, fx, fy);
    return 1;
}

int Printer_End_Page() {
    if (!P.job) return 0;
    // The last band is still pending here and has to go out before the page is closed.
    if (!P.block_mode && P.optimised) flush_band();
    if (plat_print_page_end(P.job) != 0) return 0;
    P.pages = plat_print_page_count(P.job);
    return 1;
}

int Printer_End_Document() {
    if (!P.job) return 0;
    // The count has to be read before the job is ended, since P.job is unusable afterwards.
    P.pages = plat_print_page_count(P.job);
    if (P.pages == 0) {
        // A document without pages is no print: nothing is handed over.
        plat_print_abort(P.job);
        P.job = nullptr;
        end_job_buffers();
        P.error = "keine Seite gedruckt";
        return 0;
    }
    int rc = plat_print_end(P.job, &P.error, &P.pdf);
    P.job = nullptr;
    end_job_buffers();
    return rc == 0 ? 1 : 0;
}

int Printer_Abort() {
    if (!P.job) return 0;
    plat_print_abort(P.job);
    P.job = nullptr;
    end_job_buffers();
    return 1;
}

int Printer_Write_Options(FILE* f) {
    if (!f) return 0;
    std::fprintf(f, "%d %d %d\n", P.block_mode, P.top_down, P.optimised);
    return 1;
}

const KVL_PRINTER_SCALE& Printer_Scale() { return P.scale; }
const std::string& Printer_Last_Error() { return P.error; }
const std::string& Printer_Last_PDF() { return P.pdf; }
int Printer_Page_Count() { return P.pages; }
