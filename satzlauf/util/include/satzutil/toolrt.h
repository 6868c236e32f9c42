// Small services the programs share: file names under a settable prefix,
// temporary files in a private folder of the process, text widths in the
// raster fonts, the start-up hook and the stop after exhausted memory.
#pragma once
#include <cstdio>

enum { TOOL_PREFIX_MAX = 260, TOOL_TEMP_SLOTS = 5 };

// ---- File prefix -------------------------------------------------------------
// Stores the prefix (null: empty; longer ones cut to 260 characters) and its
// folder: up to the last "\" (excluded), else up to and including the last
// ":", else the current working folder. Returns the stored prefix.
const char* Set_File_Prefix(const char* prefix);
const char* Get_File_Prefix();
const char* Get_Prefix_Folder();
// buffer = prefix + name cut to size - 1; the buffer, or null when cut.
char* Prefixed_Name_Into(char* buffer, const char* name, int size);
// prefix + name in a static buffer; null when it would not fit 260 characters.
const char* Prefixed_Name(const char* name);
FILE* Open_Prefixed(const char* name, const char* mode);
int Prefixed_Exists(const char* name);
// 0 on success, 1 otherwise.
int Remove_Prefixed(const char* name);
// 1 on success, 0 otherwise.
int Copy_Prefixed(const char* from, const char* to, int fail_if_exists);
int Rename_Prefixed(const char* from, const char* to);
// Removes every file matching prefix + pattern; the number of matches, -1
// when the name is too long.
int Remove_Prefixed_Matching(const char* pattern);

// ---- Temporary files ---------------------------------------------------------
// A new, empty file of a unique name in the process's own folder below TEMP
// (created exclusively, folder mode 0700, removed at exit); the name goes to
// buffer (room for a full path, 260 bytes). Null for a null buffer or when
// no file can be made.
char* Make_Temp_File_Name(char* buffer);
// Opens a new temporary file in one of five slots; null when all are used.
FILE* Open_Temp_File(const char* mode);
// Closes and deletes a file of the table: 1, or 0 when it is not one of them.
int Close_Temp_File(FILE* file);
// The process's temporary folder (made on first use; empty when it cannot be).
const char* Tool_Temp_Folder();

// ---- Raster-font widths ------------------------------------------------------
int Text_Pixel_Width(const char* text);
int Text_Pixel_Width_In_Font(const char* text, int font);

// ---- Run-time hooks ----------------------------------------------------------
// First call of a program's main: hands the stdio table to the window
// library and switches the mouse wheel on (Init_Window_Library_Link of the
// shared program library, under the print manager's name).
void Init_Tool_Runtime();
// The message about exhausted memory, then the end of the program with the
// exit code of a start that cannot go on (2).
[[noreturn]] void Out_Of_Memory_Stop();
