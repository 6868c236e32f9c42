// Per-user settings and user strings in the registry, the installation
// settings of the start programs, and directory creation along a path.
//
// Both settings keys live in the current user's hive: the user settings
// under "SOFTWARE\trov-GmbH", the installation settings under
// "SOFTWARE\trov-GmbH\INST". Only Create_Settings_String creates a key:
// without "SOFTWARE\trov-GmbH" every other read and write fails. Texts are
// code page 850.
#pragma once
#include <cstddef>

// An open key: a hive, a path inside it and the access asked for.
struct QVE_REGKEY;
typedef QVE_REGKEY* QVE_HKEY;

// Access bits of Open_Settings_Key.
enum { QVE_KEY_READ = 1, QVE_KEY_WRITE = 2 };

// Named per-user strings. Set: 1 on success, 0 for a null argument, a
// missing key or a failed write. Get: 1 when a non-empty string was read;
// a null argument, size <= 0 or a key that cannot be opened leave the
// buffer untouched; a missing, empty, oversized or non-string value empties
// it (result 0).
int QVESetUserString(const char* name, const char* text);
int QVEGetUserString(const char* name, char* buffer, int size);

// The roots and paths of both settings keys, and their display names.
QVE_HKEY Open_Current_User_Key();
const char* Get_User_Key_Path();
const char* Get_Install_Key_Path();
QVE_HKEY Get_User_Root_Key();
QVE_HKEY Get_Install_Root_Key();
const char* Get_User_Root_Key_Name();
const char* Get_Install_Root_Key_Name();

// Opens the existing user (user != 0) or installation key with the access
// bits; null when it does not exist or for a bad argument.
QVE_HKEY Open_Settings_Key(int user, int access);
void Close_Settings_Key(QVE_HKEY key);
// Read_Registry_String, but 1 for a null buffer.
int Read_Settings_String(QVE_HKEY key, const char* name, char* buffer, int size);
// 0 on success, 1 for a null text, else a non-zero error code (the
// registry's negative result; the key must have been opened for writing).
int Write_Settings_String(QVE_HKEY key, const char* name, const char* text);
// Writes a string value into the user (user != 0) or installation key and
// creates the key (with its parents) when it is missing: the start programs
// record settings before anything else has made the keys. 0 on success, 1
// for a null name or text, else the registry's negative result.
int Create_Settings_String(int user, const char* name, const char* text);
// 0 when a non-empty string was placed in the buffer, 1 otherwise (the
// buffer then holds an empty string when it could be written at all). An
// expandable string is expanded from the environment (at most 299
// characters); an expansion that does not fit the buffer counts as too long.
int Read_Registry_String(QVE_HKEY key, const char* name, char* buffer, int size);

// Creates the directory `path` (system path, CP850) and its missing
// parents; separators at positions up to `protected_length` (a drive's
// root) are never cut. The attribute word of an existing path, else
// non-zero when the directory was made, 0 on failure.
int Create_Directory_Path(char* path, int protected_length);

typedef void (*QVE_LOG_FCT)(const char*);
// Kept for the programs that register one; it is never called.
void QVESetLogFct(QVE_LOG_FCT fct);
