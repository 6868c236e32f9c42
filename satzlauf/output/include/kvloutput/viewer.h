// The files a viewer run hands to the print-list viewer or checker: a text
// control file (page geometry, one index line per page, bookmarks and
// titles) and a binary data file of run-length coded page rows.
//
// Control lines are held in a pending buffer until the interpreter next
// places content, so that they reach the file after the index lines of the
// pages output before that content. A block kept together saves the state
// when it opens and puts it back when it is set again on a new page.
#pragma once
#include <cstdio>
#include <vector>

// The two files of the run (either may be null: no control lines or no
// rows are written then). Clears the pending lines, the "content placed"
// line and the page index; installs the data writers into the driver
// layer. Closes nothing.
void Open_Viewer_Files(FILE* control, FILE* data);
// Forgets both files (closes nothing) and takes the data writers out of
// the driver layer; pending lines are dropped.
void Close_Viewer_Files();
FILE* Viewer_Control_File();
FILE* Viewer_Data_File();

// ---- Control lines ---------------------------------------------------------------
// One formatted line of at most 999 characters (cut lines keep their line
// end), held pending or written at once while a line is written directly.
void Viewer_Ctrl_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "%2d:%s" and "%2d:%d" lines.
void Viewer_Ctrl_Text(int code, const char* text);
void Viewer_Ctrl_Int(int code, int n);
// Content is placed: " 5:" the first time on a page inside the print
// range, then every pending line.
void Flush_Viewer_Ctrl_Buffer();
// The pending lines into the file (no " 5:").
void Write_Viewer_Ctrl_Pending();
// Line 0: page size and margins in pixels and the two duplex flags (1 when
// the duplex mode is 2, resp. 3); line 9: the object's basic name.
void Viewer_Ctrl_Page_Geometry(int width, int height, int left, int top, int right, int bottom,
                               int duplex_mode);
void Viewer_Ctrl_Object_Name(const char* name);
// Line 3 for the current page when it is above the last one indexed, with
// the data file's offset; written at once.
void Viewer_Ctrl_Page_Index();
void Viewer_Set_Last_Indexed_Page(int page);

// A block's saved state: its pending lines, the direct-write flag and the
// control file's position.
struct VIEWER_CTRL_STATE {
    int pending_count;
    int direct_write;
    char* pending_text;
    FILE* file;
    long position;
    int invalid;         // no control file, or its position unknown
    int content_written; // whether " 5:" was written before the block
};
// Null without memory.
VIEWER_CTRL_STATE* Save_Viewer_Ctrl_State();
// Back to the saved state when it belongs to the open file: the pending
// lines are the saved ones, and what was written since is cut off.
void Restore_Viewer_Ctrl_State(const VIEWER_CTRL_STATE* state);
// Frees the state; null.
VIEWER_CTRL_STATE* Free_Viewer_Ctrl_State(VIEWER_CTRL_STATE* state);

// ---- Data records ----------------------------------------------------------------
enum {
    VIEWER_TAG_END_PAGE = 0,
    VIEWER_TAG_MONO_PLAIN = 1,
    VIEWER_TAG_ROW_INDEX = 2,
    VIEWER_TAG_COLOR = 3,
    VIEWER_TAG_MONO = 4,
    VIEWER_TAG_RGB_PLAIN = 24,
    VIEWER_TAG_RGBA_PLAIN = 32,
};
// A row of depth 1, 24 or 32 (other depths write nothing); `pixels` is
// its length in pixels.
void Viewer_Put_Row(int depth, const unsigned char* row, int pixels);
void Viewer_Put_Mono_Row(const unsigned char* row, int pixels);
void Viewer_Put_Color_Row(int depth, const unsigned char* row, int pixels);
// The next row is row n of the page.
void Viewer_Put_Row_Index(int n);
void Viewer_End_Page();
// Run-length codes `count` units of `unit` bytes: headers 1..127 are
// literal runs, 130..255 repeat one unit 2..127 times.
void Viewer_Code_Runs(const unsigned char* units, int count, int unit, std::vector<unsigned char>* out);
