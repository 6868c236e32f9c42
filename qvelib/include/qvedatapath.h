// The data path: a list of folders (separated by ';', at most 200
// characters) in which data files (pictures, fonts, tables) are looked for
// before the installation's DATA folder. Names are system paths (CP850).
#pragma once

// Sets the list (at most 200 characters kept); null changes nothing and
// returns null, otherwise the stored list.
const char* Set_QVE_Data_Path(const char* list);
// Copies the list with its terminator; 0, or -1 when it does not fit or the
// buffer is null.
int Get_QVE_Data_Path(char* buf, int size);
// Finds a data file along the list and then in DATA: 0 with the full name
// in `out`, or -1 with an empty `out`.
int QVE_Data_File_Name(const char* name, char* out, int size);
