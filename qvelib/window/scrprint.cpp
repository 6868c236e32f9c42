// Printing of the screen: page set-up with the margins of winpage.def, the
// back-buffer rectangle scaled and centred in the printable area of the
// device, sent in one step (no abort dialog: the job leaves as one PDF).
#include "qveprint.h"
#include "frameint.h"
#include "screen_int.h"

#include <plat/dialog.h>
#include <plat/env.h>
#include <plat/path.h>
#include <plat/print.h>
#include <plat/text.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Prints a rectangle of the back buffer on one page. Print_Window_Contents cuts the rectangle to
// the buffer, fills the page set-up with the saved margins, lets the user change it and writes the
// margins back. It then opens a print job, scales and centres the picture between the margins and
// ends the job. QVECopyBitmapToPrinter takes inclusive corners in either order and turns the 0 /
// -1 result into 1 / 0.
std::string margins_file() {
    std::string dram;
    if (!plat_env_get("DRAM", dram) || dram.empty()) return {};
    if (dram.back() != '\\' && dram.back() != '/') dram += '\\';
    return plat_native(dram + "winpage.def");
}

void show_failure(const std::string& text) {
    plat_message_box(PXScreen.win, CP850("Drucken"), text.c_str(), PLAT_MB_OK, PLAT_MB_ICON_ERROR);
}

} // namespace

// System commands 10002 and 10003: the rectangle [x0, x1) x [y0, y1).
// 0 printed; -1 cancelled or failed (the cause shown).
int Print_Window_Contents(int x0, int y0, int x1, int y1) {
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return -1;
    if (PXState.mode == 0 || !PXScreen.bits) return -1;
    // Within the back buffer only.
    if (x0 < 0 || y0 < 0 || x1 > PXScreen.buffer_width || y1 > PXScreen.buffer_height) {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, PXScreen.buffer_width);
        y1 = std::min(y1, PXScreen.buffer_height);
        w = x1 - x0;
        h = y1 - y0;
        if (w <= 0 || h <= 0) return -1;
    }
    PLAT_PAGE_SETUP ps;
    std::string mfile = margins_file();
    if (!mfile.empty()) {
        if (FILE* f = std::fopen(mfile.c_str(), "r")) {
            float m[4];
            // The margins count when all four numbers parse; a short or damaged file leaves the
            // defaults of the page set-up in place.
            if (std::fscanf(f, " %f%f%f%f", &m[0], &m[1], &m[2], &m[3]) == 4)
                for (int i = 0; i < 4; ++i) ps.margin[i] = m[i];
            std::fclose(f);
        }
    }
    if (!plat_page_setup(PXScreen.win, &ps)) return -1;
    if (!mfile.empty()) {
        const double* m = ps.margin;
        if (FILE* f = std::fopen(mfile.c_str(), "w")) {
            // In landscape the file gets the margins rotated by one place: 1 2 3 4 is written as 2
            // 3 4 1.
            if (!ps.landscape)
                std::fprintf(f, "%f %f %f %f\n", m[0], m[1], m[2], m[3]);
            else
                std::fprintf(f, "%f %f %f %f\n", m[1], m[2], m[3], m[0]);
            std::fclose(f);
        }
    }
    std::string why;
    PLAT_PRINT_JOB* job = plat_print_begin(&ps, "QVE", &why);
    if (!job) {
        show_failure(CP850("Der Druck ist nicht möglich: ") + why);
        return -1;
    }
    PLAT_PRINT_CAPS c;
    plat_print_caps(job, &c);
    // The printable area in device pixels, relative to the page's
    // printable origin.
    int left = std::max(0, int(ps.margin[0] * c.dpi_x / 2540) - c.offset_x);
    // Margins are in hundredths of a millimetre, 2540 to the inch. A margin of 1000 at 600 dpi is
    // 236 pixels from the paper's edge; with an unprintable offset of 100 that leaves 136 inside
    // the printable area.
    int top = std::max(0, int(ps.margin[1] * c.dpi_y / 2540) - c.offset_y);
    // Right and bottom margins count from the far paper edge, so the physical size is needed; the
    // printable size caps the result.
    int right = std::min(c.printable_w, c.phys_w - c.offset_x - int(ps.margin[2] * c.dpi_x / 2540));
    int bottom = std::min(c.printable_h, c.phys_h - c.offset_y - int(ps.margin[3] * c.dpi_y / 2540));
    int aw = right - left, ah = bottom - top;
    std::string pdf;
    if (aw <= 0 || ah <= 0) {
        // The open job must be ended on this path too, and the file it may have left is removed.
        plat_print_end(job, nullptr, &pdf);
        if (!pdf.empty()) std::remove(plat_native(pdf).c_str());
        show_failure(CP850("Der Druck ist nicht möglich: zwischen den Seitenrändern bleibt kein Platz"));
        return -1;
    }
    // The smaller ratio keeps the proportions: 800 x 600 in an area of 4000 x 6000 gives 5, so
    // 4000 x 3000 with 1500 pixels free above and below.
    double scale = std::min(double(ah) / h, double(aw) / w);
    int pw = int(w * scale), ph = int(h * scale);
    int px = left + (aw - pw) / 2, py = top + (ah - ph) / 2;
    const uint32_t* bits = PXScreen.bits + size_t(y0) * size_t(PXScreen.stride) + size_t(x0);
    int drawn = plat_print_picture(job, px, py, pw, ph, bits, w, h, PXScreen.stride);
    // Ended even when the drawing failed, since this releases the job and names the PDF for the
    // message.
    int rc = plat_print_end(job, &why, &pdf);
    if (drawn != 0 || rc != 0) {
        std::string text = CP850("Der Druck ist nicht möglich: ") + (drawn != 0 ? std::string("Bild nicht gezeichnet") : why);
        if (!pdf.empty()) text += CP850("\nDie PDF-Datei liegt in ") + pdf;
        show_failure(text);
        return -1;
    }
    return 0;
}

int QVECopyBitmapToPrinter(int x0, int y0, int x1, int y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // Inclusive corners become half-open ones: 0 to 9 is passed as [0, 10), and equal corners
    // still print one pixel.
    return Print_Window_Contents(x0, y0, x1 + 1, y1 + 1) == 0 ? 1 : 0;
}
