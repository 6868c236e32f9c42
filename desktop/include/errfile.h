// A component's error file <name>.ERF: message numbers with parameters as
// the component program writes them, expanded once with the texts of the
// program's ERRORS.TXT into plain text marked "#RD" in its first line; its
// print list; and the file the desktop writes for a cancelled run.
#pragma once
#include <cstdio>

// Expands the active component's error file in place (a file already
// marked is left alone). 1 when an expanded file stands there afterwards.
int Expand_Error_File();
// The print list of an expanded error file; the result of closing it, 0
// when it cannot be created.
int Convert_Error_File(FILE* source, const char* print_list);
// The four-line file of a cancelled run; the run-information file goes.
int Write_Cancelled_Run_Error();
