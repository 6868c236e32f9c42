// Letting the user choose a file: a request record filled by an Init call,
// then the open or save dialog (the file-dialog helper of the platform, see
// plat/dialog.h), or the user's file browser "Dateigang" when the user
// setting "SearchFileToolFlag" says 2.
//
// Results: 0 a file was chosen (its path in the record's file buffer, with
// the offsets of its file name and extension), 1 cancelled, 2 error.
//
// Request flags: 0x0001 path and file must exist; 0x0002 no read-only
// file; 0x0004 ask before overwriting; 0x0008 the folder must exist;
// 0x0010 ask before creating; 0x0020 several files (and never the file
// browser); 0x2000 save (with 0x1000: open for reading and writing); 0x1000
// alone: open read-only.
//
// Paths are system paths (CP850); "\" and "/" both separate folders, in
// the cleaning of start names, the proposed name and the offsets.
#pragma once
#include <cstdint>

// The filter is a Windows filter list: pairs of description and pattern,
// each ended by NUL, the list by an empty string ("Listen\0*.kvl\0\0").

struct QVE_GET_FILE_NAME {
    int32_t flags;
    const char* title;
    const char* start_name;        // initial folder; also the file buffer's start
    const char* filter;            // "*.*" when not given
    const char* default_extension; // appended when the user types none
    char custom_filter[80];        // an empty description, then the filter's first string
    char file[80];                 // start name on entry, chosen path on return
    int32_t filter_index;          // 1
    int32_t file_offset;           // of the file name in the chosen path
    int32_t extension_offset;      // of the extension (the path's length without one)
    char* caller_buffer;           // kept for the caller (null: the file buffer)
    int32_t caller_size;           // (null buffer: 80)
};

struct QVE_GET_FILE_NAME_EX {
    int32_t flags;
    const char* title;
    const char* start_name;
    const char* filter;
    const char* default_extension;
    char* custom_filter; // the record's custom_filter_buffer
    char* file;          // the record's file_buffer
    int32_t filter_index;
    int32_t file_offset;
    int32_t extension_offset;
    char* caller_buffer; // kept (null: the file pointer)
    int32_t caller_size; // (null buffer: 4)
    int32_t custom_filter_size; // 100
    int32_t max_length;         // of the file buffer the dialog may fill: 1..300
    char custom_filter_buffer[100];
    char file_buffer[300]; // the cleaned start name on entry, the chosen path on return
};

// 0, or 2 for a null request.
int InitQVEGetFileName(QVE_GET_FILE_NAME* request, int32_t flags, const char* title, const char* start_name,
                       const char* filter, const char* default_extension, char* caller_buffer,
                       int32_t caller_size);
int QVEGetFileName(QVE_GET_FILE_NAME* request);

// The start name is cleaned for the file buffer: characters no file name
// may hold become "_" (a blank or full stop at the end or before a
// separator, " * < > ? |, a colon not second, a separator after a
// separator). max_length 0 (or less) becomes 1, above 300 becomes 300.
int InitQVEGetFileNameEx(QVE_GET_FILE_NAME_EX* request, int32_t flags, const char* title, const char* start_name,
                         const char* filter, const char* default_extension, char* caller_buffer,
                         int32_t caller_size, int32_t max_length);
// The file browser when the user chose it (and 0x0020 is clear), falling
// back to the dialog when the browser cannot be used.
int QVEGetFileNameEx(QVE_GET_FILE_NAME_EX* request);
// Always the dialog.
int QVEGetFileNameWinEx(QVE_GET_FILE_NAME_EX* request);
// The file browser: EXEC's Dateigang with the request file Dateigang.def in
// the TMP folder of the user setting "LastDesktop"; its answer Dateigang.OUT.
// 0 chosen, 1 cancelled (no answer file), 2 not usable.
int Run_File_Browser_Tool(QVE_GET_FILE_NAME_EX* request);

// The cleaning of a start name, in place (for the tests and the browser).
void QVE_Clean_Start_Name(char* name);
