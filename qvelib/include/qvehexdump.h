// Hex dump of a memory block, for diagnostic reports.
#pragma once
#include <cstdio>

// One line per 16 bytes: "<address>+<offset>  " (offset four hex digits),
// the bytes in hex with a blank after every fourth (two blanks stand for a
// byte past the end), one more blank, then the bytes as characters ('.' for
// one that is not printable). Nothing for a length of 0 or less.
void Dump_Hex_Lines(FILE* stream, const void* bytes, int length);
