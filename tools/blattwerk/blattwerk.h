// Blattwerk as a program: page values, picture sizes and bitmaps, the
// conversions through the image converter, the print list of the document
// and the sheets in which the document is edited.
#pragma once
#include "document.h"

#include <string>

// The usable page of the standard printer in centimetres and its resolution
// in dots per inch.
struct PAGE_VALUES {
    double width = 21.0, height = 29.7;
    int x_dpi = 300, y_dpi = 300;
};
extern PAGE_VALUES PAGE;

// Asks the print manager for device 2; without an answer A4 at 300 dpi.
void Read_Page_Values();
// A new picture: 12 cm high, the width by the aspect ratio; wider than
// 18 cm: 18 cm wide, the height by the aspect ratio.
void Default_Picture_Size(PICTURE_RECORD* record);
// After an edit of the width (changed_width) or the height: the changed
// size cut to the page, the other one by the aspect ratio and cut too, the
// changed one following again. Nothing without both dot sizes.
void Fit_Picture_Size(PICTURE_RECORD* record, bool changed_width, const PAGE_VALUES& page);
// Pixels of the print bitmap at the page's resolution and of the preview
// (400 wide).
void Print_Pixel_Size(const PICTURE_RECORD* record, const PAGE_VALUES& page, int* width, int* height);
void Preview_Pixel_Size(int print_width, int print_height, int* width, int* height);
// The paragraph's text sheet: 600 x 400, each less when the screen's width
// or height less 50 pixels is smaller.
void Text_Sheet_Size(int screen_width, int screen_height, int* width, int* height);

// 1 when the file is a bitmap ("BM") whose width and height (32 bits at 18
// and 22) were read.
int Read_Bitmap_Size(const char* path, int* width, int* height);
// The converter's runs (nconvert in EXEC, waited for); its result is not
// what tells success: the bitmap is there or not.
void Convert_Picture(const char* target, const char* source);
void Convert_And_Resize_Picture(const char* source, const char* target, int width, int height);
// Takes the picture file into the record: its dot sizes, the default
// print size, the source, the `o` bitmap. 0 with the message "die
// Grafikdatei kann nicht gelesen werden" and the record unchanged.
int Take_Picture_File(PICTURE_RECORD* record, const char* path);
// The `p` and `v` bitmaps of a confirmed picture.
void Make_Picture_Bitmaps(PICTURE_RECORD* record);

// The paragraph in the list (nothing for an empty one); 0 or -1.
int Write_Paragraph_To_Print_List(FILE* file, const char* text);
// Writes the document as a print list to `path`; 1 when written.
int Write_Print_List_File(const std::string& path);
// <TEMP>\Blattwerk.kvl, then to the print manager (mode 1 preview, 2 print).
int Write_Document_Print_List(int mode);

// The program.
int Blattwerk_Main(int argc, char** argv);
int Document_Main_Sheet();
void Edit_Current_Element();
char* Edit_Text_Sheet(char* text, const char* title);
int Picture_Properties_Sheet(PICTURE_RECORD* record);
int Choose_Picture_File(PICTURE_RECORD* record);
int Ask_Quit_Without_Saving();
