#pragma once
// A table file, a text file or a text shown in the print-list table dialog.
// The dialog's window (position, size, font, scroll place) is kept between
// calls, so that it reopens as it was left.
#include <cstdio>

struct KVL_TABLE_AREA;

// The first table block of the file in the dialog titled `title`. A file
// that does not open or holds no table: "Fehler beim Anzeigen der Tabelle".
void Show_Table_File(const char* path, const char* title);
// The lines of a text file (pieces of at most 199 characters); on failure
// "Fehler beim Anzeigen der Datei".
void Show_Text_File(const char* path, const char* title);
// The lines of a text (null or empty: none); on failure "Fehler beim
// Anzeigen des Textes".
void Show_Text(const char* text, const char* title);

// The table block the text viewers show: the lines of `in` (or of `text`)
// each after a blank, framed as a table without header lines. 1 when all
// was written.
int Write_Text_Table_Block(FILE* out, FILE* in);
int Write_Text_Table_Block(FILE* out, const char* text);
// The dialog's kept window (set up at first use).
KVL_TABLE_AREA* Viewer_Table_Area();
