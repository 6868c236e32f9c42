// Numbers for labels and reports, and the short message output: printf
// formats that print a whole value range in a given width (fixed point, or a
// mantissa with its exponent printed apart), numbers printed with them, the
// tick step of a scale, principal values of a plane tensor and the polar form
// of a vector, a blank-text test, and PrintMessage.
#pragma once
#include <cstdint>

// A format chosen by numberFormat for a range of values.
struct NUMBER_FORMAT {
    // The caller's flag word (low 16 bits) with 0x01 set for an exponent
    // format, or 0x02 set for a fixed-point format (never both).
    int16_t flags;
    // -9, -99 or -999 for an exponent format made for a range below 0.1 in
    // magnitude (by its exponent digits), else 0.
    int16_t min_exponent;
    char format[22]; // printf format, beginning with "%"
};

// Flag bits of numberFormat and formatNumber.
enum {
    NUMBER_EXPONENT = 0x01,     // the exponent format only
    NUMBER_NO_POINT = 0x10,     // no "#": the point is not forced (with 0x20 it goes too)
    NUMBER_TRIM_ZEROS = 0x20,   // trailing zeros of the fraction are removed
    NUMBER_NO_SIGN = 0x40,      // no position kept free for a sign
    NUMBER_SHRINK = 0x80,       // mantissa digits shrink to the room left in the width
    NUMBER_NO_WIDTH = 0x100,    // no field width in the format
    NUMBER_DIGIT_LIMIT = 0x200, // D limits the digits shown, P is an upper bound
    NUMBER_EXP_PLUS = 0x400,    // "+" before a non-negative exponent
};

// Size of the texts the number functions print (a caller's buffer must hold
// as many bytes); a text is cut to one byte less.
constexpr int NUMBER_TEXT_SIZE = 30;

// Fills `record` (or, when null, the shared record) with the format for the
// values between a and b in width W with D digits and P decimals; returns the
// record used.
NUMBER_FORMAT* numberFormat(double a, double b, int flags, int W, int D, int P,
                            NUMBER_FORMAT* record);
// Prints the value with the record's format into `buffer` (NUMBER_TEXT_SIZE
// bytes) or, when null, into the next of 20 static buffers used in turn; a
// text in a static buffer stays valid for the next 19 such calls.
char* formatNumberFormat(const NUMBER_FORMAT* record, double value, char* buffer);
// numberFormat(value, value, flags, W, D, P, null), then formatNumberFormat
// with the shared record.
char* formatNumber(double value, int flags, int W, int D, int P, char* buffer);

// A step of 1, 2, 2.5, 5 or 10 times a power of ten for about n ticks between
// a and b; negative when b < a; 1 when a equals b.
double calcNumberStep(double a, double b, int n);
// Principal values and angle (degrees) of the symmetric plane tensor with
// normal components a, b and shear component s.
void calcEigenValues(double a, double b, double s, double* first, double* second, double* angle);
// Length and direction (degrees) of the vector (x, y).
void calcPolarValues(double x, double y, double* length, double* angle);

// 1 when the text is null or holds only white space, else 0.
int StringIsSpace(const char* text);

// The print-message mode: 1 sends PrintMessage to a message box, any other
// value to the library's message sheet. 0 at start.
int SetPrintMessageMode(int mode);
int GetPrintMessageMode();
// Formats like printf (the text is cut at 1,003 bytes) and shows it; nothing
// for an empty text or a formatting error.
void PrintMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The 850 -> 1252 table of the message box: each code page 850 byte as the
// code page 1252 byte of the same character; box-drawing and block characters
// become "+", "-", the broken bar or "_".
extern const unsigned char QVE_CP850_TO_CP1252[256];
