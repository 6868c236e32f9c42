// Time as the system needs it: a monotonic millisecond clock in place of
// clock(), a 15-bit random generator in place of rand(), local time with
// German names and the DOS date and time words.
#pragma once
#include <cstdint>

// Milliseconds from an arbitrary fixed point; never goes backwards.
uint64_t plat_clock_ms();
void plat_sleep_ms(unsigned ms);

// 0..32767, the range the system's formulas assume. Per-thread state;
// plat_srand15 seeds the calling thread's generator (default seed 1).
int plat_rand15();
void plat_srand15(unsigned seed);

// Broken-down local time.
struct PLAT_TIME {
    int year;   // e.g. 2026
    int month;  // 1..12
    int day;    // 1..31
    int hour;   // 0..23
    int minute; // 0..59
    int second; // 0..59
    int wday;   // 0 = Sunday .. 6 = Saturday
    int yday;   // 0..365
};

// Seconds since 1970 (UTC); the environment variable TROVCLOCK, a decimal
// number of seconds, fixes the value (tests, demonstrations).
int64_t plat_time_now();
bool plat_local_time(int64_t t, PLAT_TIME* out); // false when t cannot be converted
// Inverse of plat_local_time (wday/yday ignored). Fields out of their range
// carry over (day 32 of January is 1 February); -1 on failure or for a
// year outside 1..9999.
int64_t plat_make_local_time(const PLAT_TIME* in);

// German names in code page 850 ("Sonntag".."Samstag", "Januar".."Dezember"
// with "März"); short forms are the first two (weekday) or three (month)
// letters. Out of range: "".
const char* plat_weekday_name(int wday);
const char* plat_weekday_short(int wday);
const char* plat_month_name(int month);
const char* plat_month_short(int month);

// DOS date word: bits 15-9 year-1980, 8-5 month, 4-0 day.
// DOS time word: bits 15-11 hour, 10-5 minute, 4-0 second/2.
// Years before 1980 give 1980-01-01, years after 2107 give 2107-12-31.
uint16_t plat_dos_date(const PLAT_TIME* t);
uint16_t plat_dos_time(const PLAT_TIME* t);
// wday/yday computed; a date word that names no real day (month 0 or 13..15,
// day 0, 31 April) keeps its fields as stored and gets wday = yday = -1.
void plat_from_dos(uint16_t date, uint16_t time, PLAT_TIME* out);
