// Reading numbers from lists the way the format's readers always have,
// " %f", " %d" and "%*[^\n]" of fscanf, only faster: a contour plot is
// millions of numbers, and fscanf's general machinery took most of a
// page's time. The plain forms (sign, digits, point, exponent, ended by
// white space) are read here; anything else goes back into the stream
// and through fscanf itself, so every input, odd or broken, ends the same
// way as before, with the same characters left unread.
#pragma once
#include <cstdio>

// fscanf(f, " %f", v) == 1.
bool Kvl_Scan_Float(FILE* f, float* v);
// fscanf(f, " %d", v) == 1.
bool Kvl_Scan_Int(FILE* f, int* v);
// fscanf(f, "%*[^\n]") != EOF: skips to the end of the line, leaving the
// line feed unread; false when the stream was already at its end.
bool Kvl_Scan_Skip_Line(FILE* f);
