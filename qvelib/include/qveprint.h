// Printing of the screen: a rectangle of the back buffer on one page,
// scaled as large as fits within the margins and centred. The margins are
// kept in "winpage.def" in the folder DRAM names.
#pragma once

// Prints the inclusive rectangle (screen coordinates). 1 on success; 0 when
// the page set-up was cancelled or the print could not be made (the cause is
// shown in a message box).
int QVECopyBitmapToPrinter(int x0, int y0, int x1, int y1);
