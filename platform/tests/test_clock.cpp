// Clock, random numbers, local time, German names and DOS date words.
#include "plat/clock.h"
#include "plat/env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<int> draws(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(plat_rand15());
    return v;
}

// Runs the test under a fixed time zone given as a POSIX rule, so that it
// needs no time zone database; the old zone comes back afterwards.
class LocalTime : public ::testing::Test {
  protected:
    void SetUp() override {
        had_tz_ = plat_env_get("TZ", old_tz_);
        plat_env_set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }
    void TearDown() override {
        plat_env_set("TZ", had_tz_ ? old_tz_.c_str() : nullptr);
        tzset();
    }
    bool had_tz_ = false;
    std::string old_tz_;
};

} // namespace

TEST(Clock, MonotonicMillisecondsFromProgramStart) {
    uint64_t t0 = plat_clock_ms();
    // Counted from the program's start, not from the machine's: a test
    // process has not run for ten minutes.
    EXPECT_LT(t0, 600000u);
    plat_sleep_ms(40);
    uint64_t t1 = plat_clock_ms();
    // Sleeping uses no CPU time, so a clock() in disguise would not move.
    EXPECT_GE(t1 - t0, 40u);
    uint64_t last = t1;
    for (int i = 0; i < 100000; ++i) {
        uint64_t t = plat_clock_ms();
        ASSERT_GE(t, last);
        last = t;
    }
    plat_sleep_ms(0);
}

// TROVCLOCK fixes the time of day that files are stamped with; anything but
// a whole number leaves the system clock.
TEST(Clock, TestClockSettingFixesTheTime) {
    plat_env_set("TROVCLOCK", "1710000000");
    EXPECT_EQ(1710000000, plat_time_now());
    for (const char* bad : {"", "12x", "abc"}) {
        plat_env_set("TROVCLOCK", bad);
        const int64_t now = int64_t(std::time(nullptr));
        EXPECT_LE(std::abs(plat_time_now() - now), 2) << bad;
    }
    plat_env_unset("TROVCLOCK");
    EXPECT_LE(std::abs(plat_time_now() - int64_t(std::time(nullptr))), 2);
}

TEST(Rand15, RangeCoversAllFifteenBits) {
    plat_srand15(12345);
    int lo = 32767, hi = 0, odd = 0;
    int buckets[8] = {};
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        int r = plat_rand15();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        odd += r & 1;
        ++buckets[r >> 12];
    }
    EXPECT_LT(lo, 16);
    EXPECT_GT(hi, 32767 - 16);
    EXPECT_NEAR(odd, n / 2, n / 50);
    for (int b : buckets)
        EXPECT_NEAR(b, n / 8, n / 50);
}

TEST(Rand15, SeedsReproduceAndThreadsAreIndependent) {
    // The classic C library generator: programs that store seeds or
    // compare sequences get what they always got.
    plat_srand15(1);
    EXPECT_EQ(draws(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));

    plat_srand15(42);
    std::vector<int> a = draws(50);
    plat_srand15(42);
    EXPECT_EQ(draws(50), a);
    plat_srand15(43);
    EXPECT_NE(draws(50), a);

    // A new thread starts from seed 1 whatever this thread did, and its
    // draws do not move this thread's sequence.
    plat_srand15(42);
    std::vector<int> first = draws(10);
    std::vector<int> other;
    std::thread t([&] {
        other = draws(5);
        plat_srand15(999);
        draws(1000);
    });
    t.join();
    EXPECT_EQ(other, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    std::vector<int> rest = draws(40);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, a);
}

TEST(GermanNames, WeekdaysAndMonths) {
    const char* days[7] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                           "Donnerstag", "Freitag", "Samstag"};
    const char* dshort[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(plat_weekday_name(i), days[i]);
        EXPECT_STREQ(plat_weekday_short(i), dshort[i]);
    }
    const char* months[12] = {"Januar", "Februar", "M\x84rz",   "April",   "Mai",      "Juni",
                              "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    const char* mshort[12] = {"Jan", "Feb", "M\x84r", "Apr", "Mai", "Jun",
                              "Jul", "Aug", "Sep",    "Okt", "Nov", "Dez"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_STREQ(plat_month_name(m), months[m - 1]) << m;
        EXPECT_STREQ(plat_month_short(m), mshort[m - 1]) << m;
    }
    for (int bad : {-1, 7, 100}) {
        EXPECT_STREQ(plat_weekday_name(bad), "");
        EXPECT_STREQ(plat_weekday_short(bad), "");
    }
    for (int bad : {0, 13, -5}) {
        EXPECT_STREQ(plat_month_name(bad), "");
        EXPECT_STREQ(plat_month_short(bad), "");
    }
}

TEST(DosWords, KnownDatesBothWays) {
    struct Case {
        PLAT_TIME t; // wday/yday are what the decoding must give
        uint16_t date, time;
    };
    const Case cases[] = {
        {{2026, 3, 15, 14, 37, 58, 0, 73}, 0x5C6F, 0x74BD},
        {{1980, 1, 1, 0, 0, 0, 2, 0}, 0x0021, 0x0000},
        {{2107, 12, 31, 23, 59, 58, 6, 364}, 0xFF9F, 0xBF7D},
        {{2024, 2, 29, 12, 0, 2, 4, 59}, 0x585D, 0x6001},
        {{2000, 12, 31, 6, 30, 10, 0, 365}, 0x299F, 0x33C5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat_dos_date(&c.t), c.date) << c.t.year;
        EXPECT_EQ(plat_dos_time(&c.t), c.time) << c.t.year;
        PLAT_TIME back;
        std::memset(&back, 0x55, sizeof back);
        plat_from_dos(c.date, c.time, &back);
        EXPECT_EQ(back.year, c.t.year);
        EXPECT_EQ(back.month, c.t.month);
        EXPECT_EQ(back.day, c.t.day);
        EXPECT_EQ(back.hour, c.t.hour);
        EXPECT_EQ(back.minute, c.t.minute);
        EXPECT_EQ(back.second, c.t.second);
        EXPECT_EQ(back.wday, c.t.wday) << c.t.year;
        EXPECT_EQ(back.yday, c.t.yday) << c.t.year;
    }
}

TEST(DosWords, OddSecondsOutOfRangeYearsAndDamagedWords) {
    PLAT_TIME odd{2026, 3, 15, 14, 37, 59, 0, 0};
    EXPECT_EQ(plat_dos_time(&odd), 0x74BD); // two-second steps round down

    // Outside 1980..2107 the word is pinned, never wrapped into a wrong year.
    PLAT_TIME early{1970, 6, 15, 0, 0, 0, 0, 0};
    PLAT_TIME late{2150, 6, 15, 0, 0, 0, 0, 0};
    EXPECT_EQ(plat_dos_date(&early), 0x0021);
    EXPECT_EQ(plat_dos_date(&late), 0xFF9F);

    struct Bad {
        uint16_t date;
        const char* what;
    };
    const Bad bad[] = {
        {uint16_t((46 << 9) | (0 << 5) | 1), "month 0"},
        {uint16_t((46 << 9) | (13 << 5) | 1), "month 13"},
        {uint16_t((46 << 9) | (4 << 5) | 0), "day 0"},
        {uint16_t((46 << 9) | (4 << 5) | 31), "31 April"},
        {uint16_t((46 << 9) | (2 << 5) | 29), "29 February 2026"},
    };
    for (const Bad& b : bad) {
        PLAT_TIME out;
        plat_from_dos(b.date, 0, &out);
        EXPECT_EQ(out.wday, -1) << b.what;
        EXPECT_EQ(out.yday, -1) << b.what;
        EXPECT_EQ(out.year, 2026) << b.what;
        EXPECT_EQ(out.month, (b.date >> 5) & 15) << b.what;
        EXPECT_EQ(out.day, b.date & 31) << b.what;
    }
}

TEST_F(LocalTime, BrokenDownAndBack) {
    struct Case {
        int64_t t;
        PLAT_TIME want;
    };
    const Case cases[] = {
        // Summer time: UTC+2.
        {1000000000, {2001, 9, 9, 3, 46, 40, 0, 251}},
        // Winter time: UTC+1.
        {1700000000, {2023, 11, 14, 23, 13, 20, 2, 317}},
        // New year's eve just before midnight local time.
        {1735685999, {2024, 12, 31, 23, 59, 59, 2, 365}},
        {0, {1970, 1, 1, 1, 0, 0, 4, 0}},
    };
    for (const Case& c : cases) {
        PLAT_TIME got;
        ASSERT_TRUE(plat_local_time(c.t, &got)) << c.t;
        EXPECT_EQ(got.year, c.want.year) << c.t;
        EXPECT_EQ(got.month, c.want.month) << c.t;
        EXPECT_EQ(got.day, c.want.day) << c.t;
        EXPECT_EQ(got.hour, c.want.hour) << c.t;
        EXPECT_EQ(got.minute, c.want.minute) << c.t;
        EXPECT_EQ(got.second, c.want.second) << c.t;
        EXPECT_EQ(got.wday, c.want.wday) << c.t;
        EXPECT_EQ(got.yday, c.want.yday) << c.t;
        EXPECT_EQ(plat_make_local_time(&got), c.t) << c.t;
    }
    for (int year : {0, 10000, -2147483647 - 1, 2147483647}) {
        PLAT_TIME bad{year, 1, 1, 0, 0, 0, 0, 0};
        EXPECT_EQ(plat_make_local_time(&bad), -1) << year;
    }
    // Carrying over: 32 January is 1 February, hour 24 the next day.
    PLAT_TIME carry{2023, 1, 32, 24, 0, 0, 0, 0};
    PLAT_TIME feb2{2023, 2, 2, 0, 0, 0, 0, 0};
    EXPECT_EQ(plat_make_local_time(&carry), plat_make_local_time(&feb2));
    EXPECT_NE(plat_make_local_time(&feb2), -1);
    PLAT_TIME now;
    int64_t t = plat_time_now();
    ASSERT_TRUE(plat_local_time(t, &now));
    EXPECT_GE(now.year, 2024);
    EXPECT_EQ(plat_make_local_time(&now), t);
    EXPECT_FALSE(plat_local_time(t, nullptr));
    EXPECT_EQ(plat_make_local_time(nullptr), -1);
}
