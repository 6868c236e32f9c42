// The print-list interpreter: reading a list keyword by keyword with its
// stack of included lists, the page state and the page end, and the text
// keywords with their flags, layout and margins. One interpreter per
// process; a print run drives it list by list.
#pragma once
#include "kvlraster/block.h"
#include "kvlraster/raster.h"
#include "kvloutput/driver.h"
#include "kvloutput/textrun.h"

#include <cstdio>

// ---- Keywords and reading ----------------------------------------------------
typedef void (*KVL_KEYWORD_HANDLER)();
struct KVL_KEYWORD {
    const char* name; // without "#"
    KVL_KEYWORD_HANDLER handler;
};
enum { KVL_KEYWORD_COUNT = 38, KVL_INCLUDE_MAX = 9, KVL_PATH_MAX = 260 };
extern const KVL_KEYWORD KVL_KEYWORD_TABLE[KVL_KEYWORD_COUNT];

// The entry a keyword line names (prefix comparison, early stop on a greater
// first character), or null.
const KVL_KEYWORD* Match_Keyword(const char* line);
// The next keyword of the current list (included lists followed); null at
// the end, past the print range, or after an unknown keyword (reported on
// standard output as "unknown Keyword: <line>").
const KVL_KEYWORD* Find_Next_Keyword();
// Where the interpreter's diagnostics go (standard output unless set).
extern FILE* KVL_CONSOLE;
// The line of the current list where the last unknown keyword stood (0:
// none since the list was opened) and that line.
extern int KVL_UNKNOWN_KEYWORD_LINE;
extern char KVL_UNKNOWN_KEYWORD_TEXT[100];
extern char KVL_UNKNOWN_KEYWORD_FILE[KVL_PATH_MAX + 1]; // the list or included list

struct KVL_INCLUDE_ENTRY {
    FILE* file;
    int temporary; // a translated copy, deleted when closed
    char path[KVL_PATH_MAX + 1];
    int bookmark_level;
};
extern KVL_INCLUDE_ENTRY KVL_INCLUDE_STACK[KVL_INCLUDE_MAX];
extern int KVL_INCLUDE_DEPTH; // -1: no file open
extern FILE* KVL_CURRENT_FILE;
extern char KVL_CURRENT_PATH[KVL_PATH_MAX + 1];

// Translation of a list into a copy (set by the translation code; null: lists
// open as they are). Writes the translated copy of `path` to `copy`; 1 on
// success.
extern int (*KVL_TRANSLATE_LIST)(const char* path, const char* copy);
extern int KVL_TRANSLATION_ACTIVE;
// Viewer bookmarks: the level, whether a viewer run is active and the
// closing line the viewer gets for each level a file leaves open.
extern int KVL_VIEWER_BOOKMARK_LEVEL;
extern int KVL_VIEWER_RUN;
extern void (*KVL_VIEWER_CLOSE_LEVEL)();
// Blocks opened inside a closed file end with it (set by the block code).
extern void (*KVL_CLOSE_BLOCKS_ABOVE)(int depth);

FILE* Open_KVL_File(const char* path, const char* mode);
FILE* Close_KVL_File();
void Close_All_KVL_Files();
void Close_KVL_File_Stack();
void Reset_KVL_State();

// A line of the current list (CR LF read as LF) of at most size - 1
// characters, newline kept; null at the end.
char* Read_KVL_Line(char* buffer, int size);
// A text operand line: its first character and a real newline dropped.
// 0 at the end of the list.
int Read_Text_Operand_Line(char* text, int size);
int Skip_Line(FILE* file);

// Project identification of the print job ("PROJ"); empty: none.
extern char KVL_PROJECT_ID[101];
// 1: every FONT alternative is tried, 2: every second one.
extern int KVL_FONT_FOLDER_STEP;
void Update_Font_Folder_Step();
int Expand_KVL_Path(const char* name, char* out, int size, int alternative, int* more);
int Find_KVL_File(const char* name, char* out, int size);
int Locate_KVL_File(const char* name, char* out, int size);
int Scan_KVL_File_Name(const char* text, char* out, int size);
int Find_Picture_File(const char* name, char* out, int size, const char* const* extensions,
                      int count, int* index);
int Read_Picture_File_Name(char* out, int size, const char* const* extensions, int count,
                           int* index);

// Shared operand forms.
int Read_Caption_Lines(const char* keyword, KVL_CAPTION_LINES* caption, char** store);
void Free_Caption_Lines(KVL_CAPTION_LINES* caption, char* store);
int Read_Length_Operand(double reference, double* value);

// ---- The run ---------------------------------------------------------------
// Asked between keywords; non-zero stops the list. Null: go on.
extern int (*KVL_CHECK_ABORT)(const char* text);
int Check_Busy_Abort(const char* text);
// Runs one list; 0 when it does not open (the run ends), else 1.
int Run_KVL_List(const char* path);
// Before the first list and after the last one.
void Begin_KVL_Run();
void End_KVL_Run();
// Run settings the print run takes from the device: whether paragraphs
// (SHOWPARA) are set, and the standard line widths in device pixels (6 base
// units across and down), which picture blocks keep as their resting inner
// margins; 0 until a run sets them (the interpreter then scales them itself).
extern int KVL_TEXTS_SWITCH;
extern int KVL_STANDARD_LINE_WIDTH_X, KVL_STANDARD_LINE_WIDTH_Y;

// ---- Page state (device pixels) -------------------------------------------------
extern int KVL_BODY_TOP, KVL_BOTTOM_LIMIT, KVL_HEADER_HEIGHT;
extern int KVL_CURRENT_Y, KVL_LOWEST_Y;
extern int KVL_Y_SLOTS[10];
extern int KVL_BLOCK_SEQUENCE;

struct KVL_PAGE_BLOCK {
    KVL_PLACED_BLOCK placed; // x column, y, turn, raster, group (number), done
    int kind;                // turn in the low byte, 0x300000 heading and caption marks
    int flags;               // 0x200: no spreading on this page
    int left_margin, usable_width;
    KVL_PAGE_BLOCK* next;
};
extern KVL_PAGE_BLOCK* KVL_PLACED_BLOCKS;
extern KVL_PAGE_BLOCK* KVL_PLACED_TAIL;
// A chapter heading waiting for the next content (set by the heading code).
extern KVL_RASTER* KVL_PENDING_HEADING;
extern char KVL_PENDING_HEADING_TEXT[300];

int Page_In_Print_Range();
void Update_Page_Output();
void Clear_Stored_Page_Numbers();
void Store_Page_Number(int n);
int Get_Stored_Page_Number(int n);
KVL_PAGE_BLOCK* Add_Placed_Block(KVL_RASTER* raster, int x, int y, int kind, void* parent);
KVL_PAGE_BLOCK* Add_Placed_Block_At(KVL_RASTER* raster, int x, int y);
int Pending_Heading_Height();
void Place_Pending_Heading();
void Place_Pending_Heading_Block();
void Sort_Blocks(KVL_PAGE_BLOCK* list, KVL_PAGE_BLOCK* stop, KVL_PAGE_BLOCK** head,
                 KVL_PAGE_BLOCK** tail);
void Sort_Block_Nodes(KVL_PAGE_BLOCK* list, KVL_PAGE_BLOCK* stop, KVL_PAGE_BLOCK** head,
                      KVL_PAGE_BLOCK** tail);
void Merge_Overlapping_Blocks();
int Output_Page();
void Reset_Page_State();
// Takes every placed block whose raster was made inside more than `level`
// open blocks off the page (their rasters released).
void Remove_Placed_Blocks_Above(int level);
// A raster kept protected while it was placed again and again: unprotected,
// and freed unless a block of the current page still shows it (the page
// end frees it then).
void Release_Unless_Placed(KVL_RASTER* r);
// Ends a page that holds blocks when `needed` rows do not fit below the
// current position, page output on again; Output_Page's result (1: the
// reading went back to an open block), 0 when the page stays.
int Make_Room(int needed);
// The page header and footer drawn at the page end, and the keep-together
// rewind of open blocks (set by those parts; null: none).
extern void (*KVL_DRAW_PAGE_HEADER)();
extern void (*KVL_DRAW_PAGE_FOOTER)();
extern int (*KVL_KEEP_TOGETHER)();
extern const char* (*KVL_HEADER_FIELD_TEXT)(int n);

void STOREPAGENR_Handler();
void SETYPOS_Handler();
void NEWPAGE_Handler();

// ---- Text, flags, layout and margins -------------------------------------------
enum {
    KVL_FLAG_REPLACE = 0x1,
    KVL_FLAG_TRANSPARENT = 0x10,
    KVL_FLAG_NO_SPREAD = 0x200,
    KVL_FLAG_SIDE_BY_SIDE = 0x1000,
    KVL_FLAG_BITS = 0x1FFF,
};
int Pack_Text_Flags();
void Unpack_Text_Flags(int word);
int Text_Flag(int bit);
extern int KVL_FLAG_STACK_COUNT;
extern int KVL_LAYOUT_WORD;
extern int KVL_GRAPHICS_SWITCH, KVL_GRAPHICS_DEFAULT;
extern int KVL_LEFT_COLUMN, KVL_USABLE_WIDTH, KVL_RIGHTMOST_X;
extern int KVL_MARGIN_STACK_COUNT;
extern int KVL_ROW_Y, KVL_ROW_COLUMN, KVL_ROW_HEIGHT;
void Reset_Side_By_Side_Row();
// Margins for a new page width: everything usable, left column 0.
void Reset_Margins();

struct KVL_TEXT_ATTRIBUTES {
    int flags;
    int count;
    const void* pairs;
};
void Save_Text_Flags(KVL_TEXT_ATTRIBUTES* record);
void Restore_Text_Flags(const KVL_TEXT_ATTRIBUTES* record);

struct KVL_TEXT_BOX {
    int left, top, right, bottom; // inclusive
    int x, y;                     // pen after the text
};
int Text_Width(const BITFONT* font, const BITFONT* second, const char* text, int length, int flags,
               int* top, int* bottom);
int Text_Extent(const BITFONT* font, const BITFONT* second, int x, int y, const char* text,
                int length, int flags, KVL_TEXT_BOX* box);
int Raster_Draw_Text(const BITFONT* font, const BITFONT* second, int x, int y, const char* text,
                     int length, KVL_RASTER* r, int flags);
// box: x, baseline y, left, top, right, bottom.
int Raster_Draw_Text_Area(const BITFONT* font, const BITFONT* second, const int* box,
                          const char* text, int length, KVL_RASTER* r, int flags);
int Raster_Draw_Text_Box(const BITFONT* font, const BITFONT* second, const int* box,
                         const char* text, int length, KVL_RASTER* r, int flags);
// The same as the area form with the tab stops of a paragraph.
int Raster_Draw_Text_Tabs(const BITFONT* font, const BITFONT* second, const int* box,
                          const char* text, int length, KVL_RASTER* r, int flags,
                          const KVL_TAB_RECORD* tabs);
int Draw_Text_Custom(const KVL_TEXT_CONTEXT* operations, const BITFONT* font,
                     const BITFONT* second, int x, int y, const char* text, int length,
                     int flags);

KVL_RASTER* Default_Text_Block_Raster(int count, char** lines);
KVL_RASTER* Default_Heading_Raster(const char* text);
KVL_RASTER* Default_Caption_Raster(const void* owner, const KVL_CAPTION_LINES* caption);
extern const KVL_CONTENT_EXPORTER KVL_INTERPRETER_EXPORTER;
// Installs the default exporter, the text-run hooks and the picture finder.
void Init_KVL_Interpreter();

void SETFLAGS_Handler();
void SETLAYOUT_Handler();
void SETMARGINS_Handler();
void SHOWTEXT_Handler();
