// Page furniture and the structuring keywords: the page header and footer
// rasters of the device's header kind with their per-page fields, the
// blocks kept together on one page, the chapter and action titles, the
// viewer's bookmarks and control lines, the form texts of the footer and
// the program name that selects the resolution folders.
#pragma once
#include "kvl/interp.h"
#include "kvloutput/viewer.h"

#include <cstdio>

// ---- The device and the job as the furniture reads them ----------------------
// The print manager's current device record (its header kind, logo, date,
// page numbers, author lines and form fields). The interpreter only reads
// it; the print manager sets the pointer before a device run (null: no
// header and no footer).
struct KVL_DEVICE;
extern KVL_DEVICE* KVL_RUN_DEVICE;
// The company logo the device prints (1..9), asked of the print manager;
// null or 0: none.
extern int (*KVL_LOGO_NUMBER)();
// The print job's option bits: 0x1 no page header, 0x2 no page footer.
extern int KVL_JOB_HEADER_FLAGS;

// ---- Header and footer rasters --------------------------------------------------
enum { KVL_HF_LABEL_COUNT = 15 };
extern const char* const KVL_HF_LABELS_DE[KVL_HF_LABEL_COUNT];
extern const char* const KVL_HF_LABELS_EN[KVL_HF_LABEL_COUNT];
// The table of the device's print language ("englisch": English).
const char* const* Header_Labels();
// The name of print language n as the print manager's language table
// knows it (null: no such language, the labels stay German); set at
// start-up. Without it the device's stored language name is taken.
extern const char* (*KVL_LANGUAGE_NAME)(int language);

extern KVL_RASTER KVL_PAGE_HEADER, KVL_PAGE_FOOTER;
extern int KVL_HEADER_KIND, KVL_FOOTER_KIND; // 1, 2, 3, 4 (nothing) or 5

struct KVL_PAGE_NUMBER_BOX {
    int x1, x2, y1, y2;
    int mode; // 1 sheet, 2 page, 3 both, 0 none
};
extern KVL_PAGE_NUMBER_BOX KVL_PAGE_NUMBER_FIELD;
struct KVL_HF_BOX {
    int x1, x2, y1, y2;
};
extern KVL_HF_BOX KVL_CHAPTER_TITLE_BOX;
struct KVL_FOOTER_TEXT_BOX {
    int x, y; // pen and baseline
    int x1, x2, y1, y2;
};
extern KVL_FOOTER_TEXT_BOX KVL_FOOTER_TEXT_BOXES[2];

// The title text and the page header title (79 characters each).
extern char KVL_TITLE_TEXT[80];
extern char KVL_HEADER_TITLE[80];

// Whether kind 5 prints the user layout (else it falls back to kind 3).
int Header_Layouts_Available();
int Build_Page_Header();
int Build_Page_Footer();
void Free_Page_Header();
void Free_Page_Footer();
int Has_Page_Header();
int Has_Page_Footer();
void Load_Header_Footer_Layout();
void Free_Header_Footer_Layout();
void Draw_Page_Header();
void Draw_Page_Footer();
void Draw_Page_Number_Field(KVL_RASTER* raster);
void Fill_Footer_Form_Texts(const char* text1, const char* text2);
const char* Get_Header_Field_Text(int n);
// The page-number text of the current page ("3 / 7", "A-12"); empty for
// mode 0.
void Format_Page_Number_Text(char* out, int size);
// The date the header shows: today (date mode 1) or the device's text.
void Format_Header_Date(char* out, int size);
// Builds both rasters and reserves the page body from their heights: the
// top of the body and the bottom limit (the page state's header height is
// the header raster's).
void Prepare_Page_Furniture();
void Free_Page_Furniture();

// ---- Blocks, titles and bookmarks ---------------------------------------------
enum { KVL_OPEN_BLOCK_MAX = 10 };
struct KVL_OPEN_BLOCK {
    int flags; // 0x1: ends together with the block opened directly inside
    FILE* file;
    fpos_t position;
    int position_invalid;
    int include_depth;
    int layout_word;
    int text_flags;
    VIEWER_CTRL_STATE* viewer_state; // the viewer lines at the opening (null: none)
    char title[80];
};
extern KVL_OPEN_BLOCK KVL_OPEN_BLOCKS[KVL_OPEN_BLOCK_MAX];
extern int KVL_OPEN_BLOCK_COUNT;
// 1 when the reading went back to the start of the outermost open block.
int Rewind_Open_Block();
// Forgets every open block with the reading position it saved (the walk
// from one list of a run to the next).
void Empty_Open_Block_Stack();
void Set_Header_Title(const char* text, int heading);
void Set_Action_String(const char* text);
int Read_Text_Line(char* out);
void Send_Viewer_Title(int kind, const char* text, int numbered);
// The chapter heading text: a blank, then the title in capitals with the
// escapes removed (ß as "SS").
void Make_Heading_Text(const char* title, char* out, int size);
extern int KVL_TITLE_STATE;

void OPENBLOCK_Handler();
void CLOSEBLOCK_Handler();
void BOOKMARK_Handler();
void CONTENTS_Handler();
void ACTIONSTRING_Handler();
void ZTVK_Handler();
void SETPROGNAME_Handler();
// Resets the titles and the title state for a new list and installs the
// furniture's hooks into the page end.
void Reset_Structure_State();

// ---- Viewer files ----------------------------------------------------------------
// Opens the viewer's control file (and, when named, its data file) and
// sends the bookmarks, titles and captions of the lists there; 0 when a
// file does not open (nothing stays open then).
int Open_Viewer_Ctrl_File(const char* path, const char* data_path = nullptr);
// Writes the pending lines and closes both files.
void Close_Viewer_Ctrl_File();
