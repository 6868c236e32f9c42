// The picture in the print list: the dithered bitmap read back, its OCM
// run-length form, the #SHOWGRAFIC block with the headings, the test list
// and the component's list "Details, Ansichten", and the numbered picture
// files. Everything here works on files and buffers, without the frame.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Six groups of at most 48-character lines: headings large, normal,
// small, then subheadings large, normal, small.
struct PICTURE_HEADINGS {
    std::vector<std::string> group[6];
};

// A table's lines as a group: lines that are not blank (trailing blanks do
// not count), in order, cut to 48 characters and without trailing blanks.
std::vector<std::string> Heading_Lines(const std::vector<std::string>& table);

struct PICTURE_RASTER {
    int width = 0, height = 0, colors = 0;
    std::vector<unsigned char> pixels; // one byte per pixel, rows from the top
};

// The largest bitmap the conversion makes (2000 wide, at most 4000 high).
constexpr int PICTURE_MAX_WIDTH = 2000, PICTURE_MAX_HEIGHT = 4000;

// Reads an uncompressed 1-bit "BM" file (bottom-up, or top-down with a
// negative height): 1 in the raster where the bit is 0 (palette entry 0,
// black). 0 and the message lines (first the title) on failure.
int Read_Bitmap(const char* file, PICTURE_RASTER& raster, std::vector<std::string>* message);
// The raster as OCM data; 0 without writing for more than two colours.
int Write_OCM(FILE* stream, const PICTURE_RASTER& raster);
// The block "#SETFLAGS" ... "0" for a picture of height/width a.
void Write_Picture_Block(FILE* stream, const PICTURE_HEADINGS& headings, double a, const PICTURE_RASTER& raster);
// The test list: the block and the hint table.
int Write_Test_List(const char* path, const PICTURE_HEADINGS& headings, double a, const PICTURE_RASTER& raster);
// Appends the block to the component's list; a new list first gets the
// "#CONTENTS" head. 1 on success.
int Append_To_Print_List(const char* path, const PICTURE_HEADINGS& headings, double a, const PICTURE_RASTER& raster);
// Deletes <key>_DTL.KVL and every <key>nnnBQ.OCM in the current folder.
void Delete_Print_List_Pictures(const char* key);
// The first n in 1..999 without <key>nnnBQ.OCM; 0 when all exist.
int Free_Picture_Name(const char* key);
// The nconvert arguments of the two conversion steps.
std::vector<std::string> Resize_Arguments(const char* key, double a, double brightness, double contrast);
std::vector<std::string> Dither_Arguments(const char* key);
