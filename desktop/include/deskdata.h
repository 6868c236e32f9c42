// The desktop's data services: the progress strip of long operations, the
// data-category archives with their 12-bit LZW coder and the DOS time
// stamps, the component backup (header and category files) and the
// package file (writer, uuencoding, reader, loader, uudecoding). All of it
// works on the open project folder (the current directory) and on the
// shared category table of one component.
#pragma once
#include "deskobj.h"
#include "progreg.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum { DATA_CATEGORY_MAX = 16 };

// The category table of one component: filled by the data-condition sheet,
// by Fill_Data_Condition and by Scan_Package_Categories; read by the
// archive, backup and package operations.
struct DATA_CONDITION {
    char name[13];              // the component's four-letter file name
    PROGRAM_CLASS* class_entry; // its program class (null: no categories)
    long object_id;
    int size[DATA_CATEGORY_MAX];       // bytes; 0x80000000 when the sum does not fit
    int chosen[DATA_CATEGORY_MAX];
    int file_count[DATA_CATEGORY_MAX];
    int changed[DATA_CATEGORY_MAX];    // bit of the first mask word
    int compressed[DATA_CATEGORY_MAX]; // bit of the compressed-categories mask
};
extern DATA_CONDITION Data_Condition;

// The category count of the table's class (0 without a class).
int Data_Category_Count(const DATA_CONDITION* dc);
// Fills the table for a component of the open folder: name, class, id and
// per category its files and bytes (walk action 0), its changed and
// compressed flags from the object's masks; nothing chosen.
void Fill_Data_Condition(DATA_CONDITION* dc, const DESKTOP_OBJECT* object);
// Data_Condition for Active_Desk_Object with only the input-data category
// (short name beginning with "DEF") chosen.
void Scan_Package_Categories();

// Installs the walk's actions 2 (backup entry) and 3 (archive member).
// Every operation below installs them itself; the desktop calls this at
// start so that other users of the walk find them too.
void Connect_Data_Actions();

// Questions of the data operations (yes = 1). Null: the message sheet with
// Answer_is_Yes. Tools answer for their user.
extern int (*Data_Question)(const char* const* lines, int count);

// The desktop's version text "QVE <major>.<minor, two digits>" from the
// first line of %DATA%\VERSION ("QVE - Version: %d.%d"), "QVE ?.??" when
// the file or its numbers are missing.
std::string Desk_Version_Text();

// ---- Progress strip ----------------------------------------------------------------
// The band below the desk area: a bold label, then bars and framed segments
// from left to right. One strip at a time.
int Open_Progress_Strip(const char* label); // 1 opened; 0 already open or no memory
int Step_Progress_Strip(int width);        // bar number, -1 without a strip
int Add_Progress_Segment(int width);       // segment number, -1 without a strip
void Label_Progress_Segment(int n, const char* text);
void Close_Progress_Strip();
int Progress_Strip_Open();
// Where the next bar or segment begins (tests, callers laying out).
int Progress_Strip_Position();

// ---- Category archives ------------------------------------------------------------------
// The coder's bit stream over an open file.
struct LZW_BIT_STREAM {
    FILE* file;
    unsigned char mask; // next bit position, 0x80 when no bits are pending
    int byte;           // byte being built (writing) or last read (reading)
};

// Shared state of one archive operation.
extern LZW_BIT_STREAM* Archive_Stream; // the current stream
extern int Archive_Error;

// Appends the file at path as one entry to the current stream; name_offset
// is the index of the component's file name in path.
void Compress_File_LZW(const char* path, int name_offset);
// The next entry's header from the current stream; the member file
// (prefix_len characters of the archive path, then the stored suffix) is
// created and returned open for writing. Null at the end of the archive, or
// with Archive_Error set when the member cannot be created or its stored
// name is no plain name.
FILE* Open_Archive_Entry(const char* archive_path, int prefix_len);
// 0 when the end code was read, 1 when the archive ended before it or the
// stream is broken.
int Expand_File_LZW(LZW_BIT_STREAM* stream, FILE* member);
// Expands every member of one archive into its folder; on success the
// archive is deleted (1), on failure the warning is shown, the members
// written are removed and the archive stays (0).
int Expand_Category_Archive(const char* archive_path);
// Every archive <name>_*.#C# of the current folder expanded; the
// component's compressed mask is cleared when all succeeded.
void Decompress_All_Categories(DESKTOP_OBJECT* object);

void Compress_Chosen_Categories(DATA_CONDITION* dc);
void Expand_Chosen_Categories(DATA_CONDITION* dc);
int Delete_Chosen_Categories(DATA_CONDITION* dc); // 1 when the user confirmed

LZW_BIT_STREAM* Open_Bit_Output(const char* path);
int Close_Bit_Output(LZW_BIT_STREAM* stream); // 1 when the last byte failed

// DOS date and time words of a file's modification time (local time).
int Read_File_Dos_Time(const char* path, uint16_t* date, uint16_t* time); // 1 on success
int Set_File_Dos_Time(const char* path, unsigned date, unsigned time);    // 0 on success
// The seconds since 1970 a DOS date and time stand for (local time).
int64_t Dos_Time_Seconds(unsigned date, unsigned time);

// Byte counter of the operation's progress bar.
struct DATA_PROGRESS {
    int64_t total;
    int64_t done;
    int bar; // -1: none shown
};
extern DATA_PROGRESS Archive_Progress;
extern DATA_PROGRESS Backup_Progress;

// ---- Backups ----------------------------------------------------------------------------
// The medium chosen as backup path (a system path; "" none).
extern char Current_Backup_Path[261];
extern int Backup_Output_Handle; // -1 when none is open
extern int Backup_Medium_Full;
// A file of the category could not be read as measured: the category file
// is incomplete and is handled like a full medium.
extern int Backup_Read_Failed;
extern char Folder_Entry_Text[36];

int Write_Backup_Header(FILE* out);
int Write_Backup_File_Entry(const char* path, long size);
// The same with the entry name given (files that are not named by the
// component's four letters, such as those of the CAD category).
int Write_Backup_File_Entry_Named(const char* path, const char* entry_name, long size);
int Write_Backup(DATA_CONDITION* dc);
long Find_Folder_Entry(const char* folder, const char* name);
// The entry name of a file: its last path component less the component's
// four letters.
std::string Backup_Entry_Name(const char* path);
// The CAD category keeps its files in <HOME>\CAD, named by the component's
// object id: <id><entry name>. True for that category (short name "CAD").
bool Is_Cad_Category(const char* short_name);
// The desk folder (HOME) the CAD folder lies in.
std::string Cad_Folder();
// One file of a component's CAD category: its system path, its entry name
// (the name less the object id) and its size.
struct CAD_FILE {
    std::string path, rest;
    uint32_t size;
};
// The CAD category's files of the component with the object id, pattern
// after pattern; none for an id of 0 or less.
std::vector<CAD_FILE> Cad_Category_Files(const DATA_CATEGORY* cat, long object_id);

// ---- Packages ---------------------------------------------------------------------------
// The key values of one package as the package sheet shows them.
struct PACKAGE_INFO {
    int is_package;  // first line "QVE-PostPack V1"
    int opened;      // the file could be opened
    std::string dat, srv, ver, dsk, obj, pth, cls, cln;
    int has_dat, has_srv, has_ver, has_dsk, has_obj, has_pth, has_cls, has_cln;
    std::vector<std::string> cvr; // at most 39
    std::vector<std::string> cnm; // at most 16
    int loadable;                 // a component package (no SRV=)
};
extern int Package_Valid;
extern std::string Package_Mail_Subject;

int Read_Package_Info(const char* path, PACKAGE_INFO* info);
// Fills the view area with the package's information; the layout's result.
int Read_Package_Header(int area, const char* path);

int Write_Package(int compress, int uuencode);
int Uuencode_Package_File();

// The installation's sender identity as the package service keeps it: the
// user's registry key below with the texts "Kennung" (the identification,
// "#ID="), "Organisation" (the owner's organisation, "ORG=" and the first
// line of the mail note), "Support" (the support agreement, "SUP=") and
// "Adresse" (the package-service mailbox). Every program that packs reads
// them from there.
constexpr const char* PACKAGE_SENDER_KEY = "SOFTWARE\\trov-GmbH\\Paketdienst";
struct PACKAGE_SENDER {
    std::string id, org, support, address;
};
PACKAGE_SENDER Read_Package_Sender();

// How another program's component package differs from the desk's: the
// sender lines after "VER=" ("#ID=" always, "ORG=" and "SUP=" when known),
// the folder that "PTH=" names (null: the current folder) and a header
// without folder levels (an external component lives in no project folder).
struct PACKAGE_FORM {
    int sender_lines;
    const char* folder;
    int flat_header;
};
// Write_Package in that form; null is the desk's own form.
int Write_Package_In_Form(const PACKAGE_FORM* form, int compress, int uuencode);
// One line of uuencoding (1..45 bytes) without its line end.
std::string Uuencode_Line(const unsigned char* bytes, int n);

// Where the loader places the new object. Null: the user drags its outline
// (the desktop installs its dragging); a tool gives a position.
struct PACKAGE_LOAD_HOOKS {
    // The dropped position in desk coordinates; 0 when none was chosen.
    int (*place)(DESKTOP_OBJECT* object, int* x, int* y);
    void (*redraw)();
};
extern PACKAGE_LOAD_HOOKS Package_Load_Hooks;

// 1 loaded; 0 after the message (what failed is named). mode 1: a new
// component in the open folder (the new object in *created when given);
// mode 0: into Active_Desk_Object.
int Load_Package(const char* path, int mode, DESKTOP_OBJECT** created = nullptr);
int Load_Template_Package(const char* path);
int Uudecode_Package_File(const char* path);
int Read_Crlf_Line(FILE* stream, char* buffer, int size = 512);
void Show_Unpack_Error();

// A plain name for a file of the folder: no separator, ':', control byte,
// NUL or "..".
bool Is_Plain_Stored_Name(const char* name);
