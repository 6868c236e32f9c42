// Time as the system needs it. clock() on Linux counts CPU time, so every
// time-out measured with it would stretch while a program waits; the
// monotonic clock stands in for it. rand() on Linux reaches 2^31-1, while the
// system's formulas scale by 32767.
#include "plat/clock.h"
#include "plat/env.h"
#include "plat/text.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

uint64_t monotonic_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

// Counted from program start, like clock(), so that callers that keep the
// value in a 32-bit integer do not overflow after a long machine uptime.
// A function-local static, so that a static constructor elsewhere that asks
// for the time early still sees one consistent base.
uint64_t clock_base() {
    static const uint64_t base = monotonic_ms();
    return base;
}
[[maybe_unused]] const uint64_t g_clock_started = clock_base();

// The linear congruential generator of the classic C libraries, with 15 bits
// of output: the same seed gives the same sequence on every machine.
thread_local uint32_t t_rand_state = 1;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t days_from_civil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool is_leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int y, int m) {
    static const int n[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : n[m - 1];
}

const char* const kWeekday[7] = {
    "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag",
};
const char* const kWeekdayShort[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const char* const kMonth[12] = {
    "Januar", "Februar", CP850("März"), "April",   "Mai",      "Juni",
    "Juli",   "August",  "September",   "Oktober", "November", "Dezember",
};
const char* const kMonthShort[12] = {
    "Jan", "Feb", CP850("Mär"), "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez",
};

} // namespace

uint64_t plat_clock_ms() {
    return monotonic_ms() - clock_base();
}

void plat_sleep_ms(unsigned ms) {
    timespec req{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    timespec rem;
    while (nanosleep(&req, &rem) != 0 && errno == EINTR)
        req = rem;
}

int plat_rand15() {
    t_rand_state = t_rand_state * 214013u + 2531011u;
    return int((t_rand_state >> 16) & 0x7FFF);
}

void plat_srand15(unsigned seed) {
    t_rand_state = seed;
}

// TROVCLOCK (seconds since 1970) fixes the time, so that tests and
// demonstrations that write dates give the same files on every run.
int64_t plat_time_now() {
    std::string fixed;
    if (plat_env_get("TROVCLOCK", fixed) && !fixed.empty()) {
        char* end = nullptr;
        long long v = std::strtoll(fixed.c_str(), &end, 10);
        if (end != fixed.c_str() && *end == '\0') return int64_t(v);
    }
    return int64_t(time(nullptr));
}

bool plat_local_time(int64_t t, PLAT_TIME* out) {
    if (!out) return false;
    time_t tt = time_t(t);
    if (int64_t(tt) != t) return false;
    tm b;
    if (!localtime_r(&tt, &b)) return false;
    out->year = b.tm_year + 1900;
    out->month = b.tm_mon + 1;
    out->day = b.tm_mday;
    out->hour = b.tm_hour;
    out->minute = b.tm_min;
    out->second = b.tm_sec > 59 ? 59 : b.tm_sec; // a leap second stays in its minute
    out->wday = b.tm_wday;
    out->yday = b.tm_yday;
    return true;
}

int64_t plat_make_local_time(const PLAT_TIME* in) {
    // Fields beyond their range are carried over as mktime does (day 32 of
    // January is 1 February); the year itself must be a calendar year.
    if (!in || in->year < 1 || in->year > 9999) return -1;
    if (in->month < -100000 || in->month > 100000) return -1;
    tm b{};
    b.tm_year = in->year - 1900;
    b.tm_mon = in->month - 1;
    b.tm_mday = in->day;
    b.tm_hour = in->hour;
    b.tm_min = in->minute;
    b.tm_sec = in->second;
    b.tm_isdst = -1; // let the time zone decide summer time
    // mktime answers -1 both for failure and for one second before 1970; the
    // wday sentinel tells them apart.
    b.tm_wday = -1;
    time_t t = mktime(&b);
    if (t == time_t(-1) && b.tm_wday == -1) return -1;
    return int64_t(t);
}

const char* plat_weekday_name(int wday) {
    return wday >= 0 && wday < 7 ? kWeekday[wday] : "";
}
const char* plat_weekday_short(int wday) {
    return wday >= 0 && wday < 7 ? kWeekdayShort[wday] : "";
}
const char* plat_month_name(int month) {
    return month >= 1 && month <= 12 ? kMonth[month - 1] : "";
}
const char* plat_month_short(int month) {
    return month >= 1 && month <= 12 ? kMonthShort[month - 1] : "";
}

uint16_t plat_dos_date(const PLAT_TIME* t) {
    if (!t) return 0;
    // The word holds the years 1980..2107; dates outside are pinned to the
    // nearest end rather than wrapped into a wrong year.
    if (t->year < 1980) return uint16_t((1 << 5) | 1);
    if (t->year > 2107) return uint16_t((127 << 9) | (12 << 5) | 31);
    return uint16_t(((t->year - 1980) << 9) | ((t->month & 0x0F) << 5) | (t->day & 0x1F));
}

uint16_t plat_dos_time(const PLAT_TIME* t) {
    if (!t) return 0;
    return uint16_t(((t->hour & 0x1F) << 11) | ((t->minute & 0x3F) << 5) |
                    ((t->second / 2) & 0x1F));
}

void plat_from_dos(uint16_t date, uint16_t time, PLAT_TIME* out) {
    if (!out) return;
    out->year = 1980 + (date >> 9);
    out->month = (date >> 5) & 0x0F;
    out->day = date & 0x1F;
    out->hour = time >> 11;
    out->minute = (time >> 5) & 0x3F;
    out->second = (time & 0x1F) * 2;
    if (out->month < 1 || out->month > 12 || out->day < 1 ||
        out->day > days_in_month(out->year, out->month)) {
        // A damaged word: the fields stay as stored, no weekday can be given.
        out->wday = -1;
        out->yday = -1;
        return;
    }
    int64_t days = days_from_civil(out->year, out->month, out->day);
    out->wday = int((days % 7 + 11) % 7); // 1970-01-01 was a Thursday
    out->yday = int(days - days_from_civil(out->year, 1, 1));
}
