// Page geometry of a print run: the device resolution and its scale
// factors, the conversions between millimetres, base pixels (1/300 inch at
// the interpreter's design resolution) and device pixels, the margins of
// odd and even pages, page and sheet numbers, the print range with its
// odd/even selection, and the resolution-dependent folders from which
// fonts, pictures and layouts are loaded.
#pragma once
#include <cstdio>
#include <string>

// ---- Resolution and scaling -------------------------------------------------
extern int KVL_DEVICE_RES_X, KVL_DEVICE_RES_Y; // dots per inch
extern float KVL_SCALE_X, KVL_SCALE_Y;         // resolution x 1.01 / 300
extern int KVL_GRAPHIC_DIV_X, KVL_GRAPHIC_DIV_Y;

// Sets both resolutions, their scale factors and the graphic divisors (1).
void Set_Device_Resolution(int dpi_x, int dpi_y);

// trunc(trunc(dpi x mm) / 25.4).
int Mm_To_Pixels(float mm, int dpi);
// A length in base pixels scaled to device pixels: a positive length gives
// at least 1, 0 gives 0, a negative one at most -1. X takes the vertical
// factor, Y and the line width the horizontal one.
int Scale_To_Device_X(int length);
int Scale_To_Device_Y(int length);
int Scale_Line_Width(int dx, int dy, int width);

// ---- Page area and margins (device pixels) ------------------------------------
extern int KVL_PAGE_WIDTH, KVL_PAGE_HEIGHT; // printable size of the page raster
extern int KVL_LEFT_MARGIN_ODD, KVL_LEFT_MARGIN_EVEN;
extern int KVL_TOP_MARGIN_ODD, KVL_TOP_MARGIN_EVEN;
extern int KVL_LEFT_MARGIN, KVL_TOP_MARGIN; // of the current page

extern int KVL_PRINT_WIDTH, KVL_PRINT_HEIGHT; // as the driver's page margins give it

struct KVL_PAGE_RECORD;
// The margins a print job brings along (left, right, top, bottom in mm),
// used instead of the page record's; null when the job has none.
extern const float* KVL_JOB_MARGINS;
// Margins of odd and even pages and the printable size from a driver's
// page record (millimetres) at the device resolution; `extra_width` and
// `extra_height` (mm) are kept free besides the margins.
void Compute_Page_Margins(const KVL_PAGE_RECORD* page, float extra_width, float extra_height);
// The resolution class (180, 300 or 360) of a printer resolution; 300 for 0.
int Resolution_Class(int dpi);

// What the current device says about its page; the device set-up fills it
// before a run (Init_Device_Output of the print manager).
struct KVL_DEVICE_PAGE {
    float left, right, top, bottom;    // margins, mm
    float paper_width, paper_height;   // mm
    int printer_resolution;            // dots per inch; 0: not a printer
    int raster_class;                  // 1 colour, 2 black and white
};
extern KVL_DEVICE_PAGE KVL_DEVICE_PAGE_SETTINGS;
// Attaches fresh page and resolution records to the current driver, lets
// it query its device and opens its document (printable size out). 1, or
// 0 without a driver, when the query or the open fails.
int Driver_Set_Page_Records(int* width, int* height);
// The page raster's size from the device's margins at its resolution
// class; sets the device resolution, scale factors and folders. With the
// viewer's control file, its page-geometry line and the object's name go
// there. 1.
int Setup_Page_Geometry(int* width, int* height, FILE* viewer_control = nullptr);

// ---- Page numbers and print range -------------------------------------------
extern int KVL_PAGE_NUMBER;  // the current page's number
extern int KVL_SHEET_NUMBER; // the current sheet's number

struct KVL_PAGE_SPAN {
    int from, to;
};
extern int KVL_FIRST_PAGE, KVL_LAST_PAGE;
extern KVL_PAGE_SPAN* KVL_PAGE_LIST; // grown in steps of 20
extern int KVL_PAGE_LIST_COUNT;      // -1: every page of first..last
// 0 all pages of the range, 1 only odd pages, 2 only even pages.
extern int KVL_PRINT_SELECTION;
extern int KVL_MIRROR_LEFT_RIGHT; // even pages take the even-page left margin
extern int KVL_MIRROR_TOP_BOTTOM; // even pages take the even-page top margin

// What a device says about the pages to print; the device set-up (or a
// program that prints without devices) fills it before Parse_Page_Range.
enum { KVL_RANGE_ALL = 0, KVL_RANGE_SELECTED = 2 };
enum { KVL_DUPLEX_SWAP_SIDES = 2, KVL_DUPLEX_SWAP_TOP_BOTTOM = 3 };
struct KVL_RANGE_SETTINGS {
    int range;          // KVL_RANGE_ALL or KVL_RANGE_SELECTED ("ausgewählte Seiten")
    char page_list[101]; // e.g. "2-5,9"
    int selection;      // "Druckauswahl": 0 all, 1 odd, 2 even
    int duplex_mode;    // the printer's duplex mode
};
extern KVL_RANGE_SETTINGS KVL_DEVICE_RANGE;

// Digits kept, blanks dropped, "-" between two numbers kept, any other run
// between numbers one ",", the rest dropped; padded with blanks to the
// former length. Works in place and returns the text.
char* Normalize_Page_List(char* text);
// Reads the device's range into the print range (page list shifted by
// `offset`, starts below `first_page` raised to it) and the selection;
// returns the selection.
int Parse_Page_Range(int first_page, int offset);
// The print range as text ("1-3,5" or "first-last"); returns the length.
int Format_Page_Range(char* buffer, int size);
// True when page n lies in the print range and the selection admits it.
bool Page_Number_In_Range(int n);
// Frees the page list and sets the range back to every page.
void Clear_Page_Range();

// ---- Resolution folders ----------------------------------------------------
struct KVL_RESOLUTION_FOLDERS {
    std::string base;              // DATA + \FnnnXnnn ("DFNT")
    std::string layout;            // logos and layouts
    std::string program_res;       // the program's resolution folder
    std::string program_indep;     // the program's resolution-independent folder
    std::string language[2];       // language folders 0 and 1
    std::string header_picture;    // the program's header picture, when named
    int no_independent_folder;     // 1 when the program has no F___X___ folder
};
extern KVL_RESOLUTION_FOLDERS KVL_FOLDERS;
// The print language whose folders are used (empty: none).
extern std::string KVL_PRINT_LANGUAGE;
// The header picture's file name (name and extension; empty: none).
extern std::string KVL_HEADER_PICTURE_NAME;

// "\F180X180", "\F300X300" or "\F360X360" (any other value) for dpi.
const char* Resolution_Folder_Name(int dpi);
void Set_Resolution_Folders(int dpi, const char* program_name);
void Set_Language_Folders();
// The folder of FONT alternative n (0..4); empty outside 0..4.
const std::string& Font_Folder_Alternative(int n);
