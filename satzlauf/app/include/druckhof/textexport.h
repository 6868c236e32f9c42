// The output device "text file": the chosen print lists as one plain text
// file for other programs (readable texts only, code page 1252, titles and
// table heads underlined).
#pragma once
#include "druckhof/exportfilesheet.h" // Export_Trimmed, Export_Full_Path

#include <string>

// The sheet "Export der ausgewählten Drucklisten in eine Textdatei": asks
// for the file and whether to open it in the standard editor, and on
// confirmation writes it. 1 when the file was written, 0 when the sheet
// was cancelled or the export failed (told to the user).
int Run_Text_Export();

// The export without the sheet: the chosen lists into `path` (made a full
// path; kept as the user string "KVLTextExportFile"), then opened with the
// standard application or announced. 1 when the file was written.
int Write_Text_Export(const char* path, int open_in_editor);

// Forgets the file name and the place the sheet keeps for the run (the
// start of a new run; tests).
void Forget_Text_Export_Sheet();
