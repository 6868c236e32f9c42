// The translation table: keys (German texts, numbers written as "###")
// and their replacements, read from the translation files of one program
// and one language; single texts and whole print lists translated through
// it, and the listing of the loaded keys.
#pragma once
#include <cstdio>

// One replacement made by Translate_Text: [src_start, src_end) of the
// source became [dst_start, dst_end) of the result.
struct KVL_TRANSLATION_MATCH {
    int src_start, src_end;
    int dst_start, dst_end;
};

// The program string whose "!PROG" sections of a translation file are
// read (set when a program's language record is selected).
void Set_Translation_Program(const char* program_string);
const char* Translation_Program();

// Reads one translation file into the table (kind: 1 desk file, 2 installed
// file). 0 when it cannot be opened; a damaged file adds the pairs before
// the fault. With `report` a key already present is shown.
int Read_Conversion_File(const char* path, int kind, int report);
// Makes the table hold exactly these files (null entries are skipped,
// kinds may be null). Loading the files loaded already does nothing.
int Load_Translations(const char* const* paths, const int* kinds, int count, int report);
// Lists the keys (KVLTRL.TMP in the current folder) in the table dialog.
void Show_Translation_Keys();
// Writes the key listing to `out`; 0 without keys.
int Write_Translation_Keys(FILE* out);
void End_Translation();

// Number of keys, whether translation is active and the table loaded.
int Translation_Key_Count();
int Translation_Is_Active();
int Translation_Is_Loaded();
// The key statistics: per first byte and over all keys (-1: no key).
void Translation_Key_Stats(unsigned char first, int* count, int* shortest, int* longest);
void Translation_Length_Range(int* shortest, int* longest);

// Longest key at every word start; 0 only on bad arguments.
int Translate_Text(const char* text, char* buffer, int size, KVL_TRANSLATION_MATCH* matches, int* kinds,
                   int capacity, int* match_count);
// Through the text's number template; 0: the caller keeps the text.
int Translate_Numbered_Text(const char* text, char* buffer, int size);
// The translated copy of a print list (included files not followed).
int Translate_KVL_File(const char* input, const char* output);

// The interpreter's translation start and end: select the program's
// language record and load its desk and installed file of the print
// language; switch the include-file stack into and out of translation.
void Start_Program_Translation(const char* program, int language);
void End_Program_Translation();
// Sets the interpreter's translation hooks to the two above and the copy.
void Install_Translation_Hooks();
