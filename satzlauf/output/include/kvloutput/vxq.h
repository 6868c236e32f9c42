// The text-product ("Vorlix") writer: the chosen print lists as a VXQ file,
// the import format of the Vorlix word processor. Chapter titles and
// captions become text elements with their font, every other placed block
// an enhanced metafile beside the file ("<base>_<n>.emf"), referenced by a
// picture line; pages are separated by "<NEWPAGE>" lines.
//
// The file is made under a temporary name beside the chosen one and takes
// its name only when the document ends without a write error, so a run
// that fails or is abandoned leaves an earlier file of that name as it was.
#pragma once
#include "kvloutput/driver.h"

#include <string>

// The export path (CP850; null or "" clears it), copied into the writer.
void Set_VXQ_Export_Path(const char* path);
const char* VXQ_Export_Path();

// Why the last document could not be opened or written (German, lines
// separated by '\n'; empty: no fault). Cleared when a document opens.
const std::string& VXQ_Last_Error();
// Where the writer's messages go besides VXQ_Last_Error (the print manager
// shows them; null: nowhere).
extern void (*VXQ_Message_Sink)(const char* text);

// Driver operations (the KVL_TEXT_PRODUCT_DRIVER record).
int VXQ_Open(int* width, int* height, KVL_OUTPUT_DRIVER* driver);
int VXQ_Begin_Page();
int VXQ_Put_Page_Bitmap(KVL_RASTER* raster, int x, int y, int first_row, int last_row,
                        int previous_bottom, int column_left, int column_width);
int VXQ_End_Document();
int VXQ_Abort();
// Exporter slots 0 and 2.
KVL_RASTER* VXQ_Convert_Text(const char* title);
KVL_RASTER* VXQ_Render_Caption(const void* owner, const KVL_CAPTION_LINES* groups);
extern const KVL_CONTENT_EXPORTER VXQ_EXPORTER;

// A pixel raster's rows between the page rows as the next picture file and
// its picture line. 1 (also when nothing lies on the page), 0 when the
// picture cannot be written.
int VXQ_Put_Picture(KVL_RASTER* raster, int x, int y, int first_row, int last_row);

// Removes the pictures an export to `base` (the export path without its
// extension) wrote: "<base>_<digits>.wmf" and "<base>_<digits>.emf",
// nothing else. The number removed.
int Remove_Old_Pictures(const char* base);
// Removes every file in the folder of `pattern` whose name is the
// pattern's name with its one "*" standing for one or more decimal digits
// (names compared without regard to case). The number removed.
int Remove_Matching_Files(const char* pattern);
