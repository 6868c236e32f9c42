// The two files the print manager hands to the print-list viewer and
// checker, read back: the control file NAME.CTR (page geometry, one index
// line per page, bookmarks and chapter titles) and the data file NAME.DAT
// (the page rows, run-length coded). The pages become pictures of whole
// sheets, PNG files or one PDF whose outline holds the bookmarks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct VIEW_LINE {
    int code = 0;
    std::string text; // what follows "nn:" (CP850)
};

struct VIEW_PAGE {
    int number = 0; // the page number of its index line
    long offset = 0; // where its records begin in the data file
};

// A bookmark or title with the page it stands on (0-based position among
// the pages of the files).
struct VIEW_MARK {
    int code = 0; // 1, 2, 20, 22, 23
    std::string text;
    int page = 0;
    int level = 0; // nesting: 0 top, 1 inside one group or a higher entry ...
};

struct VIEW_FILES {
    // Line 0: printable width and height, margins in pixels, the two
    // duplex flags.
    int width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
    int swap_sides = 0, swap_top_bottom = 0;
    std::string object_name; // line 9
    std::vector<VIEW_LINE> lines; // every control line, in order
    std::vector<VIEW_PAGE> pages;
    std::vector<VIEW_MARK> marks;
    std::string data; // the data file
    int sheet_width() const { return left + width + right; }
    int sheet_height() const { return top + height + bottom; }
};

// Reads BASE.CTR and BASE.DAT (BASE a native path); false with a German
// reason when either cannot be read, line 0 is missing or wrong, or a
// page's records do not lie where its index line says.
bool Read_View_Files(const std::string& base, VIEW_FILES* files, std::string* why);

// One page as a picture of the whole sheet: the page rows at (left, top).
// 1-bit pages keep one bit a pixel (ink 1, high bit first, (w + 7) / 8
// bytes a row); a page with a colour row is blue, green, red a pixel (as
// Windows bitmaps hold them) in `rgb`.
struct VIEW_SHEET {
    int width = 0, height = 0;
    bool colour = false;
    std::vector<unsigned char> mono;
    std::vector<unsigned char> rgb;
    uint32_t pixel(int x, int y) const; // 0x00RRGGBB
};
// Decodes page `index` (0-based); false with a German reason on a record
// the format does not know or one cut short.
bool Decode_View_Page(const VIEW_FILES& files, size_t index, VIEW_SHEET* sheet, std::string* why);

// The resolution the pages were made for, from the sheet's size: the
// resolution class (180, 300, 360) that makes it a common paper format,
// else 300.
int View_Sheet_Resolution(const VIEW_FILES& files);

// Every page as a PNG: the pattern holds one number conversion (flags and
// width only, e.g. "seite-%03d.png") that takes the page number. False
// with a German reason.
bool View_Pattern_Ok(const std::string& pattern);
bool Write_View_PNGs(const VIEW_FILES& files, const std::string& pattern, std::string* why);
// All pages into one PDF (the pages as pictures, the bookmarks as its
// outline); the file replaces an older one only once it is complete.
bool Write_View_PDF(const VIEW_FILES& files, const std::string& pdf, std::string* why);
