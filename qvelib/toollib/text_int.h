// Number readers of the library's text formats: what fscanf's " %d" and
// " %lf" read, without fscanf's cost, for the formats that carry hundreds
// of thousands of numbers. Only the character that ends the number goes
// back into the stream.
#pragma once
#include <cstdio>

// 1 with the value, 0 when no number follows the white space.
int Scan_Int(FILE* stream, int* value);
int Scan_Double(FILE* stream, double* value);

// Bytes left to read in a file stream; LONG_MAX when the stream is no
// regular file (its reading is bounded by its bytes all the same).
long Remaining_Bytes(FILE* stream);
