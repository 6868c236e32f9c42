// Numbered file handles: twenty slots over buffered files, for code that
// keeps file identities in integer fields. A handle is its slot, 0 to 19;
// -1 is the failure answer of every operation. Paths are system paths.
#pragma once
#include <cstddef>

enum { FILE_HANDLE_SLOTS = 20, FILE_HANDLE_PIECE = 16384 };

int File_Handle_Create(const char* path);         // "wb"
int File_Handle_Open(const char* path, int mode); // 0 "rb", 1 "wb", 2 "r+b"
int File_Handle_Close(int handle);
// Whole transfers in pieces of at most 16,384 bytes; a short piece ends
// them. The bytes moved; 0 for a length of 0 or less.
int File_Handle_Read_All(int handle, void* buffer, int length);
int File_Handle_Write_All(int handle, const void* data, int length);
// One buffered transfer: its count.
int File_Handle_Read(int handle, void* buffer, int length);
int File_Handle_Write(int handle, const void* data, int length);
// Origin 0 start, 1 current, 2 end: the new position.
long File_Handle_Seek(int handle, long offset, int origin);
// Full buffering in the caller's buffer, or none without one.
int File_Handle_Set_Buffer(int handle, char* buffer, size_t size);
int File_Handle_Flush(int handle);
