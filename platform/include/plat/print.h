// Printing: the devices (virtual ones from the settings file named by
// TROVPRINTERS, the queues `lpstat -e` reports, and the "PDF writer"), the
// page set-up, and print jobs that draw pictures at device resolution onto a
// cairo PDF page. A job leaves as a PDF file (PDF writer) or as a PDF handed
// to `lp -d <queue> <file>` (argument vector, no shell).
//
// Settings file: one device a line, '#' starts a comment:
//   name | dots per inch | paper width mm | paper height mm | unprintable mm | queue
// (an empty queue: the PDF goes to the chosen file, as with the PDF writer).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PLAT_WINDOW;

struct PLAT_PRINTER {
    std::string name;        // CP850
    int dpi = 300;
    double paper_w_mm = 210, paper_h_mm = 297; // portrait
    double unprintable_mm = 0;                 // on every side
    std::string queue;       // CUPS queue; empty: write to a file
};
// All devices: the settings file's, then the lpstat queues, then "PDF writer".
std::vector<PLAT_PRINTER> plat_printers();
bool plat_printer_find(const std::string& name, PLAT_PRINTER* out);

struct PLAT_PAGE_SETUP {
    std::string printer;      // device name; empty: the first device
    bool landscape = false;
    double margin[4] = {0, 0, 0, 0}; // left, top, right, bottom in 1/100 mm
    std::string file;         // PDF target (system path) for file devices
};
// The page set-up. On X11 a window of ours asks for the device, the
// orientation, the margins (in cm) and, for a device that writes a file, the
// PDF file name; 1 taken into *ps, 0 cancelled (*ps unchanged). Headless (or
// when no window can be shown) the answer comes from TROVANSWER: "Abbrechen" cancels;
// otherwise fields separated by ';': "Drucker=NAME", "Format=Hoch|Quer",
// "Raender=L T R B" (1/100 mm), "Datei=PATH"; fields not given keep the
// values passed in. 1 accepted, 0 cancelled.
int plat_page_setup(PLAT_WINDOW* owner, PLAT_PAGE_SETUP* ps);

struct PLAT_PRINT_JOB;
struct PLAT_PRINT_CAPS {
    int dpi_x, dpi_y;
    int phys_w, phys_h;        // the page in device pixels (as oriented)
    int offset_x, offset_y;    // unprintable edge at the left and top
    int printable_w, printable_h;
};
// Starts a job of one document on the set-up's device. Null with a German
// reason in *why when there is no such device or the PDF cannot be made.
PLAT_PRINT_JOB* plat_print_begin(const PLAT_PAGE_SETUP* ps, const char* docname, std::string* why);
void plat_print_caps(PLAT_PRINT_JOB* job, PLAT_PRINT_CAPS* caps);
// Draws a picture (0x00RRGGBB, top-down, stride pixels a row) stretched to
// the device rectangle (x, y, w, h), relative to the printable area's origin.
int plat_print_picture(PLAT_PRINT_JOB* job, int x, int y, int w, int h, const uint32_t* pixels,
                       int pw, int ph, int stride);
// Ends the page and the document and sends it. 0, or -1 with a German reason;
// *pdf names the PDF written (kept in TEMP when handing it to lp failed).
int plat_print_end(PLAT_PRINT_JOB* job, std::string* why, std::string* pdf);
