// Writers of print-list directives: each call writes one directive (the
// "begin" writers two) at the stream's current position, through slot 7
// (fprintf) of the client I/O hook table (qvestdio.h). The writers neither
// open, position nor close streams and keep no state.
//
// Every writer returns 0 on success and -1 on failure; a null stream is a
// failure and nothing is written (the reserve-space writers test their height
// first). Two rules decide what a failed write is:
//   A: fprintf reported a negative result;
//   B: fprintf reported 0 or less (at least one character must be written).
// So a program that has not registered its hook table (whose default fprintf
// writes nothing and reports 0) sees 0 from the rule-A writers and -1 from
// the rule-B writers. Of two writes the first failing one ends the call.
//
// The first number of "#SETYPOS" and "#SETMARGINS" is the mode word: a fixed
// code of the writer with the caller's reference or mode bits kept as noted.
// Lengths in centimetres are written with three decimals; text arguments as
// one line: a blank (the line's marker), the text, a newline.
#pragma once
#include <cstdio>

// ---- Rule A ------------------------------------------------------------------------
int KVL_setFlags(FILE* f, int flags);   // "#SETFLAGS"
int KVL_setLayout(FILE* f, int layout); // "#SETLAYOUT"

// "#SETYPOS": reference bits 0-3 kept.
int KVL_setYPositionCM(FILE* f, int reference, float y);  // 0x100
int KVL_setYPositionDot(FILE* f, int reference, int y);   // 0x200
// Two directives: the second length with 0x4100 (0x4200), then the first
// with 0x2100 (0x2200).
int KVL_setYPositionBeginCM(FILE* f, int reference, float first, float second);
int KVL_setYPositionBeginDot(FILE* f, int reference, int first, int second);
int KVL_storeYPosition(FILE* f, int slot);   // 0x300 and the slot
int KVL_restoreYPosition(FILE* f, int slot); // 0x400 and the slot
int KVL_checkYPositionCM(FILE* f, int reference, float height); // 0x1100
int KVL_checkYPositionDot(FILE* f, int reference, int height);  // 0x1200
// A height of 0 or less writes nothing and returns 0, whatever the stream.
int KVL_reserveSpaceCM(FILE* f, float height); // 0x1101
int KVL_reserveSpaceDot(FILE* f, int height);  // 0x1201

// "#SETMARGINS": mode bits 0-3 and 16-23 kept (mask 0xFF000F).
int KVL_setMarginsCM(FILE* f, int mode, float left, float right); // 0x100
int KVL_setMarginsDot(FILE* f, int mode, int left, int right);    // 0x200
int KVL_setMarginsChar(FILE* f, int mode, float left, int left_chars, float right,
                       int right_chars);                          // 0x300
int KVL_resetMaxMargin(FILE* f); // 0x400
int KVL_pushMargins(FILE* f);    // 0x500
int KVL_popMargins(FILE* f, int mode); // 0x600, mode bits 16-23 kept

int KVL_storePageNr(FILE* f, int number); // "#STOREPAGENR"
// In-line page-number escapes inside the text line the caller is writing
// (no line end): 0xCE "{sP%d}", and 0xCE "{P%d\"%s\"}" or 0xCE "{P%d}".
int KVL_storePageNr_Text(FILE* f, int number);
int KVL_getPageNr_Text(FILE* f, int number, const char* format);

// ---- Rule B ------------------------------------------------------------------------
int KVL_setConvertionFlags(FILE* f, int flags); // "#CONVERSION"
int KVL_openBlock(FILE* f, int number);         // "#OPENBLOCK"
int KVL_closeBlock(FILE* f, int number);        // "#CLOSEBLOCK"
// "#BOOKMARK" and the level, then the text line unless the text is null.
int KVL_setBookmark(FILE* f, int level, const char* text);
int KVL_setBookmarkInt(FILE* f, int level, int number);
// "#CONTENTS" / "#ACTIONSTRING" and the text line (a null text: empty).
int KVL_setCONTENTS(FILE* f, const char* text);
int KVL_setPageHeaderString(FILE* f, const char* text);
