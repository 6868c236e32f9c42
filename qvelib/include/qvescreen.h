// Screen rectangles kept outside memory: a save stack, a copy file and a
// window file per process (the swap files "<base>.SRF", ".CRF", ".WRF"),
// and rectangles written to and read from any file. A saved rectangle is
// its rows one after another, each row the pixels x1 .. x2 in the pixel
// layer's row format (pxQSav); there is no header, so whoever reads one
// back gives the same x1, x2 and number of rows. Rectangles are inclusive.
// Unless noted, results are 0 for success and 1 for failure. Misuse and
// failures are also reported as a line on standard output.
#pragma once

// ---- Swap files of a process ---------------------------------------------------
// Fresh swap files for the base path (a system path): the save stack is
// created or opened and emptied; copy and window file open on first use.
int Init_Screen_Rectangle(const char* base);
// Resumes the save stack that Close_Screen_Rectangle left for the base path.
int Open_Screen_Rectangle(const char* base);
// Records the stack for a later Open_Screen_Rectangle and closes all three
// files, keeping them. Returns the result of closing the window file, or
// its descriptor value (-1 not open, -2 failed) when it was not open.
int Close_Screen_Rectangle();
// Closes and deletes all three files. Returns the result of deleting the
// window file, or its descriptor value when it was not open.
int Exit_Screen_Rectangle();

// ---- Save stack (at most 20 rectangles; 19 to be closed and resumed) --------
int Save_Screen_Rectangle(int x1, int y1, int x2, int y2);
// Pops the top rectangle and draws it at the rectangle given (the size it
// was saved with). y2 < y1 still pops it and returns 1.
int Restore_Screen_Rectangle(int x1, int y1, int x2, int y2);

// ---- Copy file: a clipboard rectangle and numbered whole-screen copies --------
int Copy_Screen_Rectangle(int x1, int y1, int x2, int y2);
int Paste_Screen_Rectangle(int x1, int y1, int x2, int y2);
int Copy_Screen(int n);
int Paste_Screen(int n);

// ---- Window file: rectangles at offsets the caller keeps ----------------------
// The writers return the file's end after writing (the next free offset),
// -1 on failure.
int Write_Window_Rectangle(int offset, int x1, int y1, int x2, int y2);
// Updates the part px1..px2, py1..py2 of the rectangle saved at the offset
// with the screen's pixels; a part outside the rectangle changes nothing.
int Write_Partial_Window_Rectangle(int offset, int x1, int y1, int x2, int y2, int px1, int py1,
                                   int px2, int py2);
int Read_Window_Rectangle(int offset, int x1, int y1, int x2, int y2);
int Read_Partial_Window_Rectangle(int offset, int x1, int y1, int x2, int y2, int px1, int py1,
                                  int px2, int py2);
// Copies the part px1..px2, py1..py2 of the rectangle saved at the source
// offset into the one saved at the target offset, its top-left pixel to
// (tx, ty), file to file. The window file must be open already.
int Copy_Partial_Window_Rectangle(int source, int sx1, int sy1, int sx2, int sy2, int px1,
                                  int py1, int px2, int py2, int target, int tx1, int ty1,
                                  int tx2, int ty2, int tx, int ty);

// ---- Rectangles at a descriptor's current position ------------------------------
// Bytes written, -1 on failure.
int Write_Screen_Rectangle(int fd, int x1, int y1, int x2, int y2);
int Read_Screen_Rectangle(int fd, int x1, int y1, int x2, int y2);
// Bytes of the part's rows, -1 on failure (a part outside the rectangle).
int Write_Partial_Screen_Rectangle(int fd, int x1, int y1, int x2, int y2, int px1, int py1,
                                   int px2, int py2);
int Read_Partial_Screen_Rectangle(int fd, int x1, int y1, int x2, int y2, int px1, int py1,
                                  int px2, int py2);

// ---- Any file (a system path) at an offset ------------------------------------
// Bytes written, 0 on failure.
int Put_Screen_to_File(int x1, int y1, int x2, int y2, const char* path, int offset);
// 1 when the whole rectangle was read and drawn, 0 otherwise (what was read
// is drawn all the same).
int Get_Screen_from_File(int x1, int y1, int x2, int y2, const char* path, int offset);
