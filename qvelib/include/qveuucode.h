// One data line of the uuencoding that packages travel in: a length
// character (bytes + 32), then four characters for every three bytes, each
// six bits as value + 32 with 0 written as the grave accent (0x60); a last
// group of one or two bytes gives two or three characters.
#pragma once

// Encodes 1..45 bytes into out (at least 62 bytes) without a line end;
// returns out. A count outside 1..45 gives an empty line.
char* Uuencode_Line(const unsigned char* bytes, char* out, int count);
// Decodes one line (without or with its line end) into out (at least 45
// bytes): the byte count, or -1 when the length character is outside
// 0..45 or the line holds fewer characters than that count needs. A blank
// counts as the grave accent.
int Uudecode_Line(const char* line, unsigned char* out);
// Turns the file at pack into a uuencoded package ("begin 666
// QVE-Postpack", 45-byte lines, "end"), written to scratch first and renamed
// over pack; 1 on success, 0 with pack unchanged and scratch removed.
int Uuencode_Package_File_As(const char* pack, const char* scratch);
