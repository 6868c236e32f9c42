/*
 * Scans numbers out of a text of given length, which needs no closing zero byte, and reads whole
 * files into a string. The scanners work on a copy of the position `i` and store it back only on
 * success, so a failed scan leaves position and output as they were. Calls can therefore be
 * chained over one buffer.
 */
#include "desk_int.h"
#include "deskindex.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool Desk_Is_Space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int Desk_Hex_Value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Desk_Scan_Decimal(const char* s, size_t n, size_t& i, long& out) {
    size_t k = i;
    while (k < n && Desk_Is_Space(s[k]))
        ++k;
    bool negative = false;
    if (k < n && (s[k] == '+' || s[k] == '-')) negative = s[k++] == '-';
    if (k >= n || s[k] < '0' || s[k] > '9') return false;
    unsigned long v = 0;
    while (k < n && s[k] >= '0' && s[k] <= '9')
        v = v * 10 + unsigned(s[k++] - '0');
    out = negative ? long(0ul - v) : long(v);
    i = k;
    return true;
}

bool Desk_Scan_Hex_Word(const char* s, size_t n, size_t& i, uint16_t& out) {
    size_t k = i;
    while (k < n && Desk_Is_Space(s[k]))
        ++k;
    bool negative = false;
    if (k < n && (s[k] == '+' || s[k] == '-')) negative = s[k++] == '-';
    // The prefix is skipped only if a hex digit follows: "0x1F" gives 31, but a bare "0x" gives 0
    // and stops at the x.
    if (k + 2 < n && s[k] == '0' && (s[k + 1] == 'x' || s[k + 1] == 'X') && Desk_Hex_Value(s[k + 2]) >= 0) k += 2;
    if (k >= n || Desk_Hex_Value(s[k]) < 0) return false;
    unsigned long v = 0;
    while (k < n && Desk_Hex_Value(s[k]) >= 0)
        v = (v << 4) | unsigned(Desk_Hex_Value(s[k++]));
    if (negative) v = 0ul - v;
    // Only the low 16 bits are kept: "12345" becomes 0x2345 and "-1" becomes 0xFFFF.
    out = uint16_t(v);
    i = k;
    return true;
}

bool Desk_Read_Whole_File(const std::string& native, std::string& text) {
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text.clear();
    char buf[65536];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buf, size_t(got));
    }
    ::close(fd);
    return true;
}
