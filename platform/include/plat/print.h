// Printing: the devices (virtual ones from the settings file named by
// TROVPRINTERS, the queues `lpstat -e` reports, and the "PDF writer"), the
// page set-up, and print jobs that draw pictures at device resolution onto a
// cairo PDF page. A job leaves as a PDF file (PDF writer) or as a PDF handed
// to `lp -d <queue> <file>` (argument vector, no shell).
//
// Settings file: one device a line, '#' starts a comment:
//   name | dots per inch | paper width mm | paper height mm | unprintable mm | queue
//        [| key=value ...]
// (an empty queue: the PDF goes to the chosen file, as with the PDF writer).
// Optional fields after the six: dpiy=N (vertical resolution; the first
// number otherwise), farbe=ja|nein, duplex=nein|lang|kurz, raster=nein (the
// device draws no raster pictures), standard=ja (the default printer),
// ablage=FOLDER (where unattended runs put the PDFs of a device without
// queue). An unknown key or value makes the line unusable.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PLAT_WINDOW;

enum { PLAT_DUPLEX_NONE = 0, PLAT_DUPLEX_LONG = 1, PLAT_DUPLEX_SHORT = 2 };

struct PLAT_PRINTER {
    std::string name;        // CP850
    int dpi = 300;           // horizontal
    int dpi_y = 300;         // vertical
    double paper_w_mm = 210, paper_h_mm = 297; // portrait
    double unprintable_mm = 0;                 // on every side
    std::string queue;       // CUPS queue; empty: write to a file
    bool colour = true;
    int duplex = PLAT_DUPLEX_NONE;
    bool raster = true;      // draws raster pictures
    bool standard = false;   // marked as the default printer
    std::string folder;      // "ablage": PDFs of unattended runs (CP850; empty: none)
};
// All devices: the settings file's, then the lpstat queues, then "PDF writer".
std::vector<PLAT_PRINTER> plat_printers();
bool plat_printer_find(const std::string& name, PLAT_PRINTER* out);
// The default printer: the settings file's device marked standard=ja, else
// its first device, else the queue `lpstat -d` names, else the PDF writer.
PLAT_PRINTER plat_default_printer();

enum { PLAT_PS_RETURN_DEFAULT = 1 };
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
// With PLAT_PS_RETURN_DEFAULT nothing is asked: the default printer in
// portrait is taken (margins and file kept); 1.
int plat_page_setup(PLAT_WINDOW* owner, PLAT_PAGE_SETUP* ps, int flags = 0);

struct PLAT_PRINT_JOB;
struct PLAT_PRINT_CAPS {
    int dpi_x, dpi_y;
    int phys_w, phys_h;        // the page in device pixels (as oriented)
    int offset_x, offset_y;    // unprintable edge at the left and top
    int printable_w, printable_h;
    bool raster;               // draws raster pictures
    bool stretch;              // stretches pictures (always)
    bool colour;
    int duplex;                // PLAT_DUPLEX_*
};
// What a device offers in an orientation, without a job (as a device
// context tells it).
void plat_printer_caps(const PLAT_PRINTER& dev, bool landscape, PLAT_PRINT_CAPS* caps);

// ---- Driver data blocks --------------------------------------------------------
// The printer records that device lists store keep the two blocks of the
// printer interface in their public byte layouts (little-endian): DEVMODE
// with its 156-byte head (dmDeviceName 0..31, dmSpecVersion 32,
// dmDriverVersion 34, dmSize 36, dmDriverExtra 38, dmFields 40, the short
// fields dmOrientation 44 .. dmCollate 68, dmFormName 70..101, the rest
// up to 155) and driver bytes after it; DEVNAMES of 308 bytes (three
// offsets and the default word, the names at bytes 8, 108 and 208).
enum {
    PLAT_DEVMODE_HEAD = 156,
    PLAT_DEVNAMES_SIZE = 308,
    PLAT_DM_SIZE = 36,
    PLAT_DM_DRIVER_EXTRA = 38,
    PLAT_DM_FIELDS = 40,
    PLAT_DM_ORIENTATION = 44, // 1 portrait, 2 landscape
    PLAT_DM_PAPER_SIZE = 46,  // 8 A3, 9 A4, 0 user-defined
    PLAT_DM_PAPER_LENGTH = 48, // 1/10 mm
    PLAT_DM_PAPER_WIDTH = 50,
    PLAT_DM_COPIES = 54,
    PLAT_DM_PRINT_QUALITY = 58, // horizontal dpi
    PLAT_DM_COLOR = 60,         // 1 monochrome, 2 colour
    PLAT_DM_DUPLEX = 62,        // 1 simplex, 2 long edge, 3 short edge
    PLAT_DM_Y_RESOLUTION = 64,
    PLAT_DM_FORM_NAME = 70,
};
// A short field of a block (0 outside it) and its setter (ignored outside).
int plat_block_short(const unsigned char* block, int size, int offset);
void plat_block_set_short(unsigned char* block, int size, int offset, int value);
// The DEVMODE of a virtual printer: name, orientation, paper code and
// length/width, copies 1, colour, duplex, resolutions; no driver extra.
void plat_devmode_make(const PLAT_PRINTER& dev, bool landscape, unsigned char out[PLAT_DEVMODE_HEAD]);
// DEVNAMES with the three names (each cut to 99 bytes).
void plat_devnames_make(const char* driver, const char* device, const char* port,
                        unsigned char out[PLAT_DEVNAMES_SIZE]);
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

// ---- Documents of many pages ---------------------------------------------------
// A document whose pages are drawn one by one on a page canvas: the
// printable area at device resolution, 1 bit deep until the first colour
// block arrives (then 32 bits). Each page leaves as one image: a 1-bit page
// as a stencil mask in black, a colour page as an RGB picture.
//
// Where the PDF goes: ps->file when given; else the device's queue
// (`lp -d QUEUE FILE`); else its "ablage" folder, in a file named after the
// document (path separators replaced) that never overwrites another: "-2",
// "-3" ... is added. The PDF is made in TEMP; a failed hand-over keeps it
// there and names it. Null with a German reason when the device is unknown,
// has no target or the PDF cannot be started. The document name becomes the
// PDF's title.
//
// With TROVPRINTPNG set to a file name pattern holding one number
// conversion (e.g. ".../seite-%03d.png"), every page is also written as a
// PNG of the whole sheet, numbered from 1 (for tests).
PLAT_PRINT_JOB* plat_print_doc_start(const PLAT_PAGE_SETUP* ps, const char* docname, std::string* why);
// A fresh white canvas; 0 or -1 (no document, a page already open).
int plat_print_page_begin(PLAT_PRINT_JOB* job);
// A 1-bit block (rows of `stride` bytes, the first pixel in the high bit)
// copied to the canvas at (x, y), both colours: bit 1 is black, or with
// `invert` bit 0. A negative stride walks a bottom-up block from its top
// row. Each pixel becomes an fx by fy block (integer stretching;
// x and y are canvas pixels already stretched). Outside the canvas is cut.
int plat_print_put_mono(PLAT_PRINT_JOB* job, int x, int y, const unsigned char* bits, int stride, int w, int h,
                        int invert, int fx, int fy);
// A colour block of 3 or 4 bytes a pixel (blue, green, red[, unused]),
// rows of `stride` bytes top-down, copied and stretched likewise.
int plat_print_put_colour(PLAT_PRINT_JOB* job, int x, int y, const unsigned char* pixels, int stride, int w,
                          int h, int bytes_per_pixel, int fx, int fy);
// Ends the page: the canvas goes into the PDF (and the PNG). 0 or -1.
int plat_print_page_end(PLAT_PRINT_JOB* job);
// Pages ended so far.
int plat_print_page_count(const PLAT_PRINT_JOB* job);
// Drops the document: nothing is handed over, the PDF in TEMP is removed.
void plat_print_abort(PLAT_PRINT_JOB* job);
// A document of many pages ends with plat_print_end (which then adds no
// page of its own).

// ---- Documents of page pictures ------------------------------------------------
// A PDF of pages `width` x `height` pixels at dpi_x x dpi_y (the paper is
// that size, all of it printable), for pages drawn as above; it goes to
// `file` (a path as PLAT_PAGE_SETUP::file) when plat_print_end succeeds.
// Null with a German reason.
PLAT_PRINT_JOB* plat_pdf_doc_start(const char* file, const char* docname, int dpi_x, int dpi_y, int width,
                                   int height, std::string* why);
// An entry of the document's outline (its bookmarks) leading to page `page`
// (1: the first page of the document; the page may come later). `parent`
// is 0 for the top level or an entry's id; `open` shows its children.
// The text is CP850. The new entry's id, 0 when it cannot be added.
int plat_print_outline(PLAT_PRINT_JOB* job, int parent, const char* text, int page, bool open);
