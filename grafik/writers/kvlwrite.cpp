// Writers of print-list directives, all through the client's fprintf.
#include "kvlwrite.h"

#include "qvestdio.h"

#include <cstdio>

namespace {

// The two rules of a failed write: A only a negative result, B also 0.
enum Rule { kRuleA, kRuleB };

// Passes the format and its arguments on to the registered fprintf and folds the result into 0 or
// -1. A result of 0 gives 0 under kRuleA and -1 under kRuleB; 5 gives 0 and -1 gives -1 under
// both. The stream is not checked here, so callers test it first. The arguments end up in a
// variadic call, so their types must match the format exactly.
template <class... Args> int put(Rule rule, FILE* f, const char* format, Args... args) {
    int n = QVE_STDIO_FCT->fprintf(f, format, args...);
    if (rule == kRuleA ? n < 0 : n <= 0) return -1;
    return 0;
}

int ypos_cm(FILE* f, int word, float y) {
    if (!f) return -1;
    // The word is printed in decimal, so 0x10F comes out as 271.
    return put(kRuleA, f, "#SETYPOS\n%d %.3f\n", word, double(y));
}
int ypos_dot(FILE* f, int word, int y) {
    if (!f) return -1;
    return put(kRuleA, f, "#SETYPOS\n%d %d\n", word, y);
}
int margins_word(FILE* f, int word) {
    if (!f) return -1;
    return put(kRuleA, f, "#SETMARGINS\n%d\n", word);
}
int number_directive(Rule rule, FILE* f, const char* format, int number) {
    if (!f) return -1;
    return put(rule, f, format, number);
}
// A keyword line and one text line; a null text gives an empty one.
int text_directive(FILE* f, const char* keyword, const char* text) {
    if (!f) return -1;
    // The keyword serves as the format itself and so must hold no percent sign; the text goes
    // through %s and may. If the keyword line fails, the text line is not tried.
    if (put(kRuleB, f, keyword) != 0) return -1;
    return put(kRuleB, f, " %s\n", text ? text : "");
}

} // namespace

int KVL_setFlags(FILE* f, int flags) { return number_directive(kRuleA, f, "#SETFLAGS\n%d\n", flags); }
int KVL_setLayout(FILE* f, int layout) { return number_directive(kRuleA, f, "#SETLAYOUT\n%d\n", layout); }

// Only bits 0-3 of the reference survive, so a large one cannot disturb the 0x100: 0x1F gives 0xF
// | 0x100 = 0x10F.
int KVL_setYPositionCM(FILE* f, int reference, float y) { return ypos_cm(f, (reference & 0xF) | 0x100, y); }
int KVL_setYPositionDot(FILE* f, int reference, int y) { return ypos_dot(f, (reference & 0xF) | 0x200, y); }

int KVL_setYPositionBeginCM(FILE* f, int reference, float first, float second) {
    // The second position goes out before the first, and a failure here leaves the first
    // unwritten. Reference 2 gives the words 0x4102 (16642) and then 0x2102 (8450).
    if (ypos_cm(f, (reference & 0xF) | 0x4100, second) != 0) return -1;
    return ypos_cm(f, (reference & 0xF) | 0x2100, first);
}
int KVL_setYPositionBeginDot(FILE* f, int reference, int first, int second) {
    if (ypos_dot(f, (reference & 0xF) | 0x4200, second) != 0) return -1;
    return ypos_dot(f, (reference & 0xF) | 0x2200, first);
}

// The slot takes the place of the position value and is not masked.
int KVL_storeYPosition(FILE* f, int slot) { return ypos_dot(f, 0x300, slot); }
int KVL_restoreYPosition(FILE* f, int slot) { return ypos_dot(f, 0x400, slot); }

int KVL_checkYPositionCM(FILE* f, int reference, float height) {
    return ypos_cm(f, (reference & 0xF) | 0x1100, height);
}
int KVL_checkYPositionDot(FILE* f, int reference, int height) {
    return ypos_dot(f, (reference & 0xF) | 0x1200, height);
}

// Nothing to reserve is no error, even without a stream.
int KVL_reserveSpaceCM(FILE* f, float height) {
    if (height <= 0.0f) return 0;
    // The same word as KVL_checkYPositionCM builds for reference 1.
    return ypos_cm(f, 0x1101, height);
}
int KVL_reserveSpaceDot(FILE* f, int height) {
    if (height <= 0) return 0;
    return ypos_dot(f, 0x1201, height);
}

int KVL_setMarginsCM(FILE* f, int mode, float left, float right) {
    if (!f) return -1;
    // The mask keeps bits 0-3 and 16-23 of the mode, which leaves bits 8-11 to the constant that
    // tells the three margin forms apart.
    return put(kRuleA, f, "#SETMARGINS\n%d %.3f %.3f\n", (mode & 0xFF000F) | 0x100, double(left),
               double(right));
}
int KVL_setMarginsDot(FILE* f, int mode, int left, int right) {
    if (!f) return -1;
    return put(kRuleA, f, "#SETMARGINS\n%d %d %d\n", (mode & 0xFF000F) | 0x200, left, right);
}
int KVL_setMarginsChar(FILE* f, int mode, float left, int left_chars, float right, int right_chars) {
    if (!f) return -1;
    return put(kRuleA, f, "#SETMARGINS\n%d %.3f %d %.3f %d\n", (mode & 0xFF000F) | 0x300, double(left),
               left_chars, double(right), right_chars);
}
int KVL_resetMaxMargin(FILE* f) { return margins_word(f, 0x400); }
int KVL_pushMargins(FILE* f) { return margins_word(f, 0x500); }
// Here bits 0-3 of the mode are dropped as well: 0x7F3400F becomes 0xF30000 | 0x600 = 15926784.
int KVL_popMargins(FILE* f, int mode) { return margins_word(f, (mode & 0xFF0000) | 0x600); }

int KVL_storePageNr(FILE* f, int number) { return number_directive(kRuleA, f, "#STOREPAGENR\n%d\n", number); }
// An escape without a line end, unlike the # directives, so it can stand inside running text. \316
// is octal for the byte 0xCE.
int KVL_storePageNr_Text(FILE* f, int number) { return number_directive(kRuleA, f, "\316{sP%d}", number); }
int KVL_getPageNr_Text(FILE* f, int number, const char* format) {
    if (!f) return -1;
    if (!format) return put(kRuleA, f, "\316{P%d}", number);
    // The format is printed as a string and not applied, so a %d in it reaches the list unchanged.
    return put(kRuleA, f, "\316{P%d\"%s\"}", number, format);
}

int KVL_setConvertionFlags(FILE* f, int flags) {
    return number_directive(kRuleB, f, "#CONVERSION\n%d\n", flags);
}
int KVL_openBlock(FILE* f, int number) { return number_directive(kRuleB, f, "#OPENBLOCK\n%d\n", number); }
int KVL_closeBlock(FILE* f, int number) { return number_directive(kRuleB, f, "#CLOSEBLOCK\n%d\n", number); }

int KVL_setBookmark(FILE* f, int level, const char* text) {
    if (number_directive(kRuleB, f, "#BOOKMARK\n%d\n", level) != 0) return -1;
    // A null text ends the bookmark after its number line, where text_directive would still write
    // an empty text line.
    if (!text) return 0;
    return put(kRuleB, f, " %s\n", text);
}
int KVL_setBookmarkInt(FILE* f, int level, int number) {
    char text[16]; // any 32-bit decimal number
    std::snprintf(text, sizeof text, "%d", number);
    return KVL_setBookmark(f, level, text);
}

int KVL_setCONTENTS(FILE* f, const char* text) { return text_directive(f, "#CONTENTS\n", text); }
int KVL_setPageHeaderString(FILE* f, const char* text) { return text_directive(f, "#ACTIONSTRING\n", text); }
