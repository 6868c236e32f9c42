// The print manager's output devices: the device records and their list
// with the current device and the two standard devices, the printer of a
// device (its driver blocks, page size, resolution, colour and duplex), the
// device-information answer, the company logos and the device list file
// DEVICES.KVL with the per-object title data.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "kvloutput/winfont.h"

struct PLAT_PRINT_CAPS;
struct PLAT_PAGE_SETUP;

// ---- Device kinds and paper formats -------------------------------------------
enum {
    KVL_KIND_PRINTER = 0,
    KVL_KIND_VIEWER = 1,
    KVL_KIND_TEXT_FILE = 2,
    KVL_KIND_RTF_FILE = 3,
    KVL_KIND_VORLIX_FILE = 4,
    KVL_KIND_PDF_WRITER = 5,
};
// The kind's code in DEVICES.KVL and back (-1 for a value outside 0..5).
int Device_Kind_File_Code(int kind);
int Device_Kind_From_File_Code(int code);
inline bool Is_Printer_Kind(int kind) { return kind == KVL_KIND_PRINTER || kind == KVL_KIND_PDF_WRITER; }

// Header kinds (page style of header and footer).
enum { KVL_HEADER_TROV = 1, KVL_HEADER_ZTVK = 2, KVL_HEADER_MINIMAL = 3, KVL_HEADER_EMPTY = 4, KVL_HEADER_USER = 5 };

// ---- Company logos ----------------------------------------------------------------
enum { KVL_LOGO_BMP = 0, KVL_LOGO_MONO_BMP = 1, KVL_LOGO_PIX = 2 };
struct KVL_LOGO_VARIANT {
    int32_t present;
    int32_t kind;   // KVL_LOGO_*
    int32_t height; // pixels (a quarter of the stored size for PIX pictures)
    int32_t width;
    char file[264];
};
struct KVL_COMPANY_LOGO {
    KVL_LOGO_VARIANT variant[2]; // black and white first, colour second
};
enum { KVL_LOGO_COUNT = 9 };
extern KVL_COMPANY_LOGO KVL_COMPANY_LOGOS[KVL_LOGO_COUNT];
extern int KVL_COMPANY_LOGOS_FOUND; // entries with at least one variant

// Looks PRT_LOG1..9 up in %TROVTOP%\layout (when it exists), else in DATA.
// The folder of the company logos: TROVTOP\layout when it exists, else DATA.
std::string Logo_Folder();
void Load_Company_Logos();
KVL_COMPANY_LOGO* Get_Company_Logo(int n);
int Get_Company_Logo_Index(const KVL_COMPANY_LOGO* entry);
int Current_Logo_Number();
// Draws a variant into the box (x1, y1, x2, y2) of the screen.
void Paint_Company_Logo(const int* box, const KVL_LOGO_VARIANT* variant);
// A PIX picture scaled down into the box; the number of dots drawn (0 for
// a box without area or a file that cannot be read).
int Draw_PIX_Logo(const int* box, const KVL_LOGO_VARIANT* variant);

// ---- RTF export settings of a device -------------------------------------------
struct KVL_RTF_SETTINGS {
    int32_t positioning;    // 1 relative to the paragraph before, 2 absolute on the page
    int32_t reference;      // 1 page, 2 paragraph, other: margin
    int32_t page_breaks;
    int32_t text_export;    // 1 editable text, 2 raster picture
    int32_t graphic_export; // 1 DIB, 2 Windows metafile, 3 enhanced metafile
    int32_t table_export;   // 1 editable text, 2 raster picture
    int32_t table_form;     // 1 RTF table, 2 RTF text
    int32_t multi_column;
    int32_t open_after_export;
    int32_t nested_areas;
    double row_width;  // percent
    double row_height; // percent
};
extern const KVL_RTF_SETTINGS KVL_RTF_DEFAULTS;

struct KVL_DEVICE;
struct KVL_DEVICE_EXTENSION {
    int32_t version; // 6
    KVL_DEVICE* owner;
    int (*read)(FILE* file, KVL_DEVICE_EXTENSION* extension, int version);
    int (*write)(FILE* file, KVL_DEVICE_EXTENSION* extension);
    void (*release)(KVL_DEVICE_EXTENSION* extension);
    int (*edit)(KVL_DEVICE_EXTENSION* extension);
    KVL_RTF_SETTINGS* settings;
    KVL_RTF_SETTINGS data;
};
// Keeps the extension of a device that still is an RTF file device, frees
// any other, and gives an RTF file device without one the defaults. 1.
int Attach_RTF_Settings(KVL_DEVICE* device);
int Read_RTF_Settings(FILE* file, KVL_DEVICE_EXTENSION* extension, int version);
int Write_RTF_Settings(FILE* file, KVL_DEVICE_EXTENSION* extension);
void Free_RTF_Settings(KVL_DEVICE_EXTENSION* extension);

// ---- Device records -----------------------------------------------------------
// A Windows font choice: face name, height and width in pixels at 300 dpi
// (whole points), weight, italic, pitch (1 fixed, 2 variable).
using KVL_WINDOWS_FONT = KVL_WIN_FONT_FACE;

struct KVL_LIST_TITLE {
    int32_t flags[6];
    double values[3];
    char text_1[12], text_2[44], text_3[44], text_4[44], text_5[44], text_6[12];
};

struct KVL_DEVICE_SETTINGS {
    double margin_top, margin_left, margin_bottom, margin_right;
    int32_t header_kind;
    int32_t logo_on;
    KVL_COMPANY_LOGO* logo;
    int32_t title_flag_1;
    char title_text_1[12];
    int32_t title_flag_2;
    char title_text_2[44];
    int32_t title_flag_3;
    char title_text_3[44];
    int32_t title_flag_4;
    char title_text_4[44];
    int32_t title_flag_5;
    char title_text_5[44];
    int32_t title_flag_6;
    char title_text_6[12];
    double title_value_1, title_value_2, title_value_3;
    int32_t layout_index_kind;
    int32_t layout_id;
    int32_t font_kind;
    int32_t font_style;
    int32_t colour;
    int32_t language_index;
    int32_t texts_on;
    int32_t tables_on;
    int32_t table_style;
    int32_t graphics_on;
    double graphics_factor;
    char language_name[104];
    KVL_WINDOWS_FONT text_font;
    KVL_WINDOWS_FONT table_font;
    KVL_DEVICE_EXTENSION* extension;
    int32_t date_on;
    int32_t date_mode;
    int32_t page_numbers_on;
    int32_t sheet_numbers_on;
    int32_t sheet_prefix_on;
    int32_t print_range;
    int32_t print_selection;
    double first_page_number;
    double first_sheet_number;
    double range_from;
    double range_to;
    char date_text[11];
    char sheet_prefix[6];
    char page_ranges[101];
    char header_text_1[100];
    char header_text_2[150];
    char header_text_3[200];
    // The ZTV-K title fields as the device list holds them. The title
    // fields above are the current object's (its title data file, its filer
    // name); the list is the desk's, shared by all its objects, so it gets
    // back what it held, and a new device the defaults without any object.
    KVL_LIST_TITLE list_title;
    // A language the list names that this run cannot resolve (no
    // translation of it here): its name and number as read, written back
    // unchanged while the device prints in the fall-back German. Empty when
    // the language was resolved.
    char unresolved_language[104];
    int32_t unresolved_language_index;
};

struct KVL_PRINTER_SETTINGS {
    int32_t valid;
    int32_t block_mode; // 1 block-wise, 0 line-wise
    int32_t top_down;
    int32_t optimised;
    char driver_name[100];
    char device_name[100];
    char port_name[100];
    unsigned char* devnames;     // PLAT_DEVNAMES_SIZE bytes, or null
    unsigned char* devmode;      // the block handed to the printer, or null
    int32_t devmode_size;
    unsigned char devmode_head[156];
    unsigned char* devmode_full; // dmSize + dmDriverExtra bytes, or null
    int32_t devmode_full_size;
};

struct KVL_DEVICE {
    char name[20]; // 17 characters padded with blanks
    int32_t id;
    int32_t kind;
    int32_t symbol;
    int32_t standard;
    int32_t paper_format; // 0 A4 upright .. 3 A3 across, 4 free
    double height, width; // mm
    KVL_DEVICE_SETTINGS settings;
    KVL_PRINTER_SETTINGS* printer;
    KVL_DEVICE* next;
    KVL_DEVICE* previous;
};

struct KVL_DEVICE_LIST {
    KVL_DEVICE* first;
    KVL_DEVICE* last;
    int count;
    int flags; // 0x1 asked about the standard devices, 0x2 about the RTF device
};
extern KVL_DEVICE_LIST KVL_DEVICES;
extern KVL_DEVICE* KVL_CURRENT_DEVICE;
extern KVL_DEVICE* KVL_STANDARD_PRINTER;
extern KVL_DEVICE* KVL_STANDARD_VIEWER;

KVL_DEVICE* Create_Device_Record();
// A device of the standard set: created, named, of a kind with its symbol
// and standard mark, with its RTF settings.
KVL_DEVICE* Create_Standard_Device(const char* name, int kind, int symbol, int standard);
// "Viewer" (standard, minimal page style) and "Textdatei" (A4 upright).
KVL_DEVICE* Create_Standard_Viewer();
KVL_DEVICE* Create_Standard_Text_File();
KVL_DEVICE* New_Device();
void Delete_Device();
void Fix_Standard_Devices();
void Offer_Standard_Devices();
void Init_Device_Settings(KVL_DEVICE_SETTINGS* settings);
void Copy_Device_Settings(KVL_DEVICE_SETTINGS* settings, const KVL_DEVICE_SETTINGS* source);
KVL_DEVICE* Find_Device_By_Id(int id);
KVL_DEVICE* Copy_Device_Record(const KVL_DEVICE* source);
void Free_Device_Record(KVL_DEVICE* device);
// Frees every device and clears the list (flags too).
void Clear_Device_List();
// Sets the name padded to 17 characters.
void Set_Device_Name(KVL_DEVICE* device, const char* name);
// The name without surrounding blanks (a module buffer).
const char* Device_Name(const KVL_DEVICE* device);

// ---- The printer of a device --------------------------------------------------
// The program colour mode: 1 the program's lists use colour, 2 black and white.
extern int KVL_PROGRAM_COLOUR_MODE;
KVL_PRINTER_SETTINGS* New_Printer_Settings();
void Free_Printer_Settings(KVL_PRINTER_SETTINGS* printer);
KVL_PRINTER_SETTINGS* Read_Printer_Settings(FILE* file, int older_form);
int Write_Printer_Settings(FILE* file, const KVL_PRINTER_SETTINGS* printer);
int Printer_Dialog(KVL_DEVICE* device, int return_default);
int Current_Printer_Dialog();
// What the printer of a record offers (the device context's answers); 0 when
// it has no valid record or its device is unknown.
int Printer_Caps(const KVL_PRINTER_SETTINGS* printer, PLAT_PRINT_CAPS* caps);
int Printer_Page_Size(KVL_DEVICE* device, double* height, double* width);
int Current_Printer_Page_Size(double* height, double* width);
int Current_Device_Page_Size(double* width, double* height);
int Printer_Resolution();
const char* Printer_Device_Name();
int Printer_Duplex_Mode(const KVL_DEVICE* device);
int Is_Duplex_Swap_Sides(int mode);
int Is_Duplex_Swap_Top_Bottom(int mode);
int Printer_Colour_Support(const KVL_DEVICE* device, int* out);
int Device_Colour_Limits(const KVL_DEVICE* device, int* out);
int Current_Device_Colour_Limits(int* out);
int Printer_Print_Mode(int* block_mode, int* top_down, int* optimised);
// The name of a dmPaperSize code.
const char* Paper_Size_Name(int code);
// Prepares printing on the current device's printer: the set-up and the
// printer's answers, the paper name (room for 20 bytes); 1, or 0 when the
// printer cannot be used (after one printer dialog, or with the message
// about raster pictures).
int Open_Printer_DC(char* paper_name, PLAT_PAGE_SETUP* setup, PLAT_PRINT_CAPS* caps);
int Print_Mode_Dialog();

// ---- Device-information answer -------------------------------------------------
// The raster resolution (180, 300, 360) to prepare pictures for.
int Raster_Resolution(int dpi);
// The paper code (0..4) of a sheet size.
int Sheet_Paper_Code(double height, double width);
// Answers a query into the answer file: 1 written, 0 not. The file must be
// "#PRN<nnnn>.IFO" in TEMP.
int Write_Device_Info(int query, const char* answer_path);

// ---- The device list file -------------------------------------------------------
// DRAM of the program start (set by the start-up; tools set it themselves).
extern char KVL_DRAM_PATH[261];
// The per-object title data read at start (present) and the object's names
// the defaults take.
extern int KVL_TITLE_DATA_PRESENT;
extern KVL_DEVICE_SETTINGS KVL_TITLE_DATA;
extern char KVL_OBJECT_FILER_NAME[80];
extern char KVL_OBJECT_IDENTIFICATION[259];
const char* Object_Identification_Or_Empty(const char* text);

int Read_Device_List();
// Reads a device list from an open file without importing or rewriting
// anything; 1 without errors. *version: the header's (0 unreadable).
int Read_Device_List_From(FILE* file, int* version);
int Write_Device_List();
// Writes the list to a file of one's own choice (the header and the devices,
// the current one first); 1 written.
int Write_Device_List_To(FILE* file);
int Read_Device_Record(KVL_DEVICE_SETTINGS* settings, FILE* file);
int Write_Device_Record(const KVL_DEVICE_SETTINGS* settings, FILE* file);
// Matches the device's language to the languages of this run; an unknown
// one prints German and is kept for the list as it was read. 0 when the
// fall-back was needed now (with the message when `message` is set); a
// language that had fallen back before is tried again quietly.
int Resolve_Device_Language(KVL_DEVICE_SETTINGS* settings, int message);
void Import_Older_Device_Settings(KVL_DEVICE_SETTINGS* settings);
int Read_Title_Data(KVL_DEVICE_SETTINGS* settings);
int Write_Title_Data(const KVL_DEVICE_SETTINGS* settings);
int Backup_Device_List();
int Restore_Device_List();
// Where console lines of the print manager go (standard error unless set).
extern FILE* KVL_APP_CONSOLE;
