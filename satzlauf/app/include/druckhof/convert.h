// Walking a print list keyword by keyword: every text a reader would see
// goes to the callbacks of a converter record; everything else is copied
// unchanged to the output (copy mode) or skipped. The translated copy of a
// list and the collection of texts for the translation tool are the two
// converters built on it; #CONVERT is carried out on the way.
#pragma once
#include <cstdint>
#include <cstdio>

struct KVL_CONVERTER;

// A text without its line break (text callbacks), the number of lines that
// follow (begin callbacks), or nothing (end callbacks). 0 stops the walk
// with failure (a graphic text's 0 only makes the record be copied as it
// stands). An absent callback counts as success.
using KVL_CONVERTER_TEXT_FN = int (*)(FILE* out, const char* text, KVL_CONVERTER* converter);
using KVL_CONVERTER_COUNT_FN = int (*)(FILE* out, int lines, KVL_CONVERTER* converter);
using KVL_CONVERTER_END_FN = int (*)(FILE* out, KVL_CONVERTER* converter);

struct KVL_CONVERTER {
    FILE* out;                // every output; the walk refuses to start without it
    int32_t conversion_flags; // the file's #CONVERSION number (0x1 not translated, 0x2 no templates)
    int32_t copy_structure;   // non-zero: copy mode
    int32_t follow_includes;  // non-zero: #INCLUDE files are walked in place
    KVL_CONVERTER_TEXT_FN on_single_text;   // the line after #CONTENTS / #ACTIONSTRING
    KVL_CONVERTER_TEXT_FN on_showtext_line; // each line of a #SHOWTEXT block
    KVL_CONVERTER_COUNT_FN on_table_head_begin;
    KVL_CONVERTER_TEXT_FN on_table_head_line;
    KVL_CONVERTER_END_FN on_table_head_end;
    KVL_CONVERTER_TEXT_FN on_table_body_line;
    KVL_CONVERTER_COUNT_FN on_text_begin; // header-text groups, paragraph texts, bookmark titles
    KVL_CONVERTER_TEXT_FN on_text_line;
    KVL_CONVERTER_END_FN on_text_end;
    KVL_CONVERTER_TEXT_FN on_graphic_text; // the delimited text of a graphic text record
    KVL_CONVERTER_TEXT_FN on_program_name; // the line after #SETPROGNAME
};

// Walks the list at `path` to its end: 1, or 0 on any failure (also for a
// null converter). With follow_includes the interpreter's include-file
// stack is closed before and after.
int Convert_KVLFile(const char* path, KVL_CONVERTER* converter);
// 1 when the converter is given and its flags do not say "not translated"
// (0x1) / "no number templates" (0x2).
int Converter_Translates(const KVL_CONVERTER* converter);
int Converter_Uses_Templates(const KVL_CONVERTER* converter);

// #CONVERT in the print manager's form: the list at `path` is rewritten
// through KVLSUBST.TXT of the program folder (CurOb_Programpath); the blank
// that ends a marker name goes with it. 1 when the list was rewritten; 0
// leaves it as it was (a file that cannot be opened is told to the user).
int Substitute_KVL_Markers(char marker, const char* path);

// The print manager's messages to the user: the message sheet, or, when a
// sink is installed, the sink alone (tools print them; tests record them).
// Without anybody to watch (an unattended run, no frame) the lines go to
// the console as one line.
extern void (*Druckhof_Message_Sink)(const char* const* lines, int count);
void Druckhof_Message(const char* const* lines, int count);
// The same for a text of lines separated by '\n'.
void Druckhof_Message_Text(const char* text);
// Whether a user watches the run: not unattended and the frame is up.
int Druckhof_Watched();
