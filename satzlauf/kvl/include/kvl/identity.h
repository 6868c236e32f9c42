#pragma once
// The identity of the program whose lists are printed, as the page header
// shows it: filled by the print manager from the print job before the lists
// run. SETPRTPROPS may change it while a list prints on a device; the print
// run saves it before a device run and puts it back afterwards, so that such
// changes end with the run.
#include "kvl/interp.h"

struct KVL_IDENTITY {
    int present; // the job carries the program identity (page header and footer are built)
    char filer_name[81], basic_name[81], suffix_name[81];
    char program_name[21], program_string[21];
    char identification[261];
    char section_texts[2][31]; // the two texts of the program's print section
    int section_numbers[2];
};
extern KVL_IDENTITY KVL_JOB_IDENTITY;

// Copies the identity, the program definition folder (KVL_PROGRAM_FOLDER)
// and the print-section numbers aside.
void Save_Header_Texts();
// Puts the saved copy back: 1, or 0 when nothing was saved since the last
// restore (the identity is then left as it is).
int Restore_Header_Texts();
// Fixed-size text fields: copied cut to the field, always terminated.
void Set_Identity_Text(char* field, int size, const char* text);
