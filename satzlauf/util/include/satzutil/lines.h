// Line, word and field readers and writers of the system's own text files.
// The routines live once in the shared program library; this header gives
// them under the names the print manager and its tools use
// (Find_Section_Line, Read_Marked_Text, Pad_To_Width, ...).
#pragma once
#include "qvetext.h"
#include "qvecurob.h" // Skip_Blank_Chars
