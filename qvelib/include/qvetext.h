// Text routines of the product's line-oriented text files: marker lines,
// line rests, integer lists, texts between a pair of delimiter bytes (above
// all between 0xAE and 0xAF, the guillemets of code page 850), text blocks
// (TXB) carrying multi-line free text, and fixed-width texts for sheets.
//
// The routines exist once. The print manager's utilities and the desktop
// know several of them under other names; those names are declared at the
// end of this header as forwarders to the same routines, so both sets read
// and write the same bytes.
//
// Readers report nothing: they return -1, 0 or null and leave the message
// to the format reader that called them.
#pragma once
#include <cstddef>
#include <cstdio>

// The delimiters of a marked text.
constexpr int QVE_TEXT_OPEN = 0xAE;
constexpr int QVE_TEXT_CLOSE = 0xAF;

// ---- Reading -----------------------------------------------------------------
// The first character that is no tab, line feed or blank (EOF at the end).
int Skip_Blanks(FILE* stream);
// Reads and drops everything up to and including the next line feed.
void Skip_Rest_of_Line(FILE* stream);
// Reads on (from the start with rewind set) to the next line beginning with
// the marker (its first 100 bytes); 1 with the stream at the following
// line, 0 at the end or for a null stream or an empty marker.
int Seek_Marker_Line(FILE* stream, const char* marker, int rewind);
// Rewinds and looks for a line beginning with the keyword; a decimal number
// directly behind it goes to *number when given. 1 when found.
int Find_Keyword_Line(const char* keyword, FILE* stream, int* number);
// One line (at most 199 characters): up to n integers (decimal, 0 octal,
// 0x hexadecimal); values not parsed are 0. 1 when a line was read.
int Read_Int_List(FILE* stream, int* values, int n);
// After blanks, tabs and line feeds, a text between 0xAE and 0xAF into a
// buffer of 256 bytes: at most 255 bytes (a longer text leaves its rest in
// the stream). Its length, or -1 when no 0xAE came (that byte consumed).
int Read_Guillemet_Token(FILE* stream, char* buffer);
// The same into a buffer of 100 bytes: a text of 100 bytes or more keeps
// 99 and the reading stops after its 100th byte. 0 and an empty buffer when
// no 0xAE came.
int Read_Short_Guillemet_Token(FILE* stream, char* buffer);
// After white space, a text between open and close: the first size-1 bytes
// are kept, the rest of the text read and dropped. Bytes kept; 0 when the
// opening character was not there (consumed); -1 for bad arguments.
int Read_Quoted_String(FILE* stream, char* buffer, int size, int open, int close);
// A text block: a newly allocated text (free()), or null when there is no
// block or its length is not positive. The text grows with the chunks read,
// never beyond the announced length.
char* Read_Text_Block(FILE* stream);

// ---- Writing (null texts are written as empty texts) -------------------------
// "%c%s%c"; 0 on success, 1 for a null stream or a write error.
int Write_Quoted_String(FILE* stream, const char* text, int open, int close);
// The text between 0xAE and 0xAF; 0 on success, 1 on failure.
int Write_Guillemet_String(FILE* stream, const char* text);
// "TXB<length>" and the chunks of up to 100 bytes, line feeds as byte 1.
// The result of the last write: negative after a write error.
int Write_Text_Block(FILE* stream, const char* text);

// ---- Texts -------------------------------------------------------------------
// In place: flag 2 removes trailing, flag 1 leading white space. New length.
int Strip_Blanks(char* text, int flags);
// The first n bytes (n at most 511) padded with blanks to n, in a module
// buffer that the next call overwrites.
char* Pad_Text(const char* text, int n);
// The text (first 511 bytes) without leading and trailing blanks, in a
// module buffer of its own.
char* Trim_Text(const char* text);
// Width in pixels in the current raster font; 0 for a null text.
int Text_Width_in_Current_Font(const char* text);
// Width in raster font `font`; the current font is restored.
int Text_Width_in_Font(const char* text, int font);
// The file name (at most size-1 bytes) in the buffer: the buffer when the
// whole name fit, else null (the cut name stays). No folder is put before.
char* Build_Temp_Path(char* buffer, const char* name, int size);

// ---- Lines, numbers and fields of the system's own text files ---------------
// One line without its line feed; null for bad arguments or at the end.
char* Read_Line(char* buffer, int size, FILE* file);
// One line (at most 199 characters): up to count doubles; the rest 0.
int Read_Doubles_Line(FILE* file, double* values, int count);
// Up to count numbers across lines; the rest 0. How many were read.
int Read_Doubles(FILE* file, double* values, int count);
int Read_Ints(FILE* file, int* values, int count);
// The length without trailing blanks.
int Trimmed_Length(const char* text);
// target: at most size-1 bytes of source; flags 1 and 2 strip white space
// in front and behind, 4 pads with blanks to size-1. The length.
int Copy_Field(const char* source, char* target, int size, int flags);
// German letters between the Windows code page and code page 850 (at most
// 511 bytes, each in a module buffer of its own).
char* Ansi_To_Oem_Umlauts(const char* text);
char* Oem_To_Ansi_Umlauts(const char* text);
// The same tables under the package service's names: code page 850 to
// Latin-1 and back.
inline char* Umlauts_PC_To_Latin1(const char* text) { return Oem_To_Ansi_Umlauts(text); }
inline char* Umlauts_Latin1_To_PC(const char* text) { return Ansi_To_Oem_Umlauts(text); }
// The code-page-850 umlauts and sharp s as HTML entities (at most 510 bytes).
char* Umlauts_To_Html(const char* text);
// Every "'" as the byte 0xB4 (at most 511 bytes).
char* Apostrophes_To_Accents(const char* text);
// In place: blanks to "?" and back, for texts passed as one command-line
// word. The length.
int Blanks_To_Question_Marks(char* text);
int Question_Marks_To_Blanks(char* text);
// 1 for x >= 0, else -1.
int Sign_Of(double x);

// ---- The same routines under the print manager's and desktop's names ---------
inline int Find_Section_Line(const char* tag, FILE* file, int* number)
{
    return Find_Keyword_Line(tag, file, number);
}
inline int Read_Ints_Line(FILE* file, int* values, int count)
{
    return Read_Int_List(file, values, count);
}
inline int Read_Marked_Text(FILE* file, char* buffer)
{
    return Read_Guillemet_Token(file, buffer);
}
inline int Read_Marked_String(FILE* file, char* buffer)
{
    return Read_Short_Guillemet_Token(file, buffer);
}
inline int Write_Marked_String(FILE* file, const char* text)
{
    return Write_Guillemet_String(file, text);
}
inline int Read_Delimited_Field(FILE* file, char* buffer, int size, int open, int close)
{
    return Read_Quoted_String(file, buffer, size, open, close);
}
inline int Write_Delimited_Field(FILE* file, const char* text, int open, int close)
{
    return Write_Quoted_String(file, text, open, close);
}
inline char* Trim_Blanks(const char* text)
{
    return Trim_Text(text);
}
inline char* Pad_To_Width(const char* text, int n)
{
    return Pad_Text(text, n);
}
inline int Trim_White_Space(char* text, int flags)
{
    return Strip_Blanks(text, flags);
}
