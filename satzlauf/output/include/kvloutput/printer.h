// The printer driver "WIN": pages of a print run onto the page canvas of a
// platform print document (PDF to a file, a queue or a folder), row by row
// (each row alone, or collected in bands of 16 rows, top-down or bottom-up)
// or as placed raster blocks, with integer stretching from the resolution
// class to the printer's resolution.
#pragma once
#include "kvloutput/driver.h"

#include <string>

struct PLAT_PAGE_SETUP;
struct PLAT_PRINT_CAPS;

// What the driver asks of the device it prints on; the print manager
// installs it (null: no printer can be opened).
struct KVL_PRINTER_PORT {
    // The current device's printer: its set-up and answers; 0 unusable.
    int (*open)(PLAT_PAGE_SETUP* setup, PLAT_PRINT_CAPS* caps);
    // The three output options; 0 (and 1, 1, 1) without valid settings.
    int (*print_mode)(int* block_mode, int* top_down, int* optimised);
    // The name of the document (the current object's basic name; null or
    // empty: none).
    const char* (*document_name)();
    // Just before the document starts: where it goes (a PDF writer asks for
    // its file here); 0 refuses with a German reason.
    int (*choose_target)(PLAT_PAGE_SETUP* setup, std::string* why);
};
extern const KVL_PRINTER_PORT* KVL_PRINTER_DEVICE;

extern KVL_OUTPUT_DRIVER KVL_PRINTER_DRIVER;

// Scaling of a printer: 0 none, 1 stretched blits, 2 stretched bitmaps.
struct KVL_PRINTER_SCALE {
    int resolution_class; // the resolution the page raster is laid out in
    int fx, fy;           // integer factors, at least 1
    int state;
};
// The resolution class and factors for a printer of x by y dots per inch
// that can (or cannot) stretch; without stretching the class is x and y.
KVL_PRINTER_SCALE Choose_Printer_Scale(int x, int y, int can_stretch, int stretches_bitmaps);

// Opens the current device's printer, chooses class and scaling and makes
// the printer the current driver; 0 when no printer can be opened.
int Select_Printer_Driver();
// Forgets the printer (at program exit).
void Release_Printer_DC();

// The driver's operations (see KVL_OUTPUT_DRIVER).
int Printer_Open(int* width, int* height, KVL_OUTPUT_DRIVER* driver);
int Printer_Begin_Page();
int Printer_Put_Row(int depth, const unsigned char* row, int length);
int Printer_Skip_To_Row(int row);
int Printer_Put_Page_Bitmap(KVL_RASTER* raster, int x, int y, int first_row, int last_row, int previous_bottom,
                            int column_left, int column_width);
int Printer_End_Page();
int Printer_End_Document();
int Printer_Abort();
int Printer_Query_Device(int ignored, KVL_OUTPUT_DRIVER* driver);
int Printer_Write_Options(FILE* stream);

// The scaling in use and the options of the current document.
const KVL_PRINTER_SCALE& Printer_Scale();
// Why the last document could not start or end (German; empty: no fault),
// and where its PDF was left (empty when a queue took it).
const std::string& Printer_Last_Error();
const std::string& Printer_Last_PDF();
// Pages the current or last document ended.
int Printer_Page_Count();
