// The process-wide deadline: reached at once for no time or time past, not
// before the time given, and each setting replaces the one before.
#include "qvetoolutil.h"

#include "plat/clock.h"

#include <gtest/gtest.h>

TEST(Timeout, DeadlinesOnTheProcessClock) {
    Set_Timeout(0);
    EXPECT_EQ(Timeout_Reached(), 1);
    Set_Timeout(-5);
    EXPECT_EQ(Timeout_Reached(), 1);
    Set_Timeout(3600);
    EXPECT_EQ(Timeout_Reached(), 0);
    // A later setting replaces the deadline.
    Set_Timeout(0.02);
    plat_sleep_ms(60);
    EXPECT_EQ(Timeout_Reached(), 1);
}
