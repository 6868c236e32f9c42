// RPC pictures: small run-length coded pictures of up to seven colour codes,
// found along the data path and drawn straight onto the screen.
//
// File: uint16 number of lines N (little-endian), then N lines, each a
// sequence of run bytes ended by a byte whose bits 5 to 7 are 0. A run
// byte holds the colour code 1..7 in bits 5 to 7 and the run length 1..31
// in bits 0 to 4; length 0 means a uint16 length follows. A run of length
// 0 or 1 is one pixel. The end of the file ends every line still to come.
#pragma once

// The palette colour of each code 1..7 is a process-wide table; a negative
// value makes the code transparent (its runs only move the pen). Default:
// code 1 transparent, codes 2..7 palette indices 0..5.
void Init_RPC_Color();
void Get_RPC_Color(int colors[7]);
void Set_RPC_Color(int c1, int c2, int c3, int c4, int c5, int c6, int c7);

// Draws the picture; its first line lowest (row y + N), its last at row
// y + 1, each starting at x. Returns N, or 0 when the name is not found
// along the data path or the file cannot be read.
int Draw_RPC_File(const char* name, int x, int y);
