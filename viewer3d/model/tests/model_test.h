// Shared fixture: every test must give back every drawing object it made.
#pragma once

#include "draw3d/object.h"

#include <gtest/gtest.h>

#include <cmath>

// Counts drawing objects before and after each test and fails the test if the numbers differ.
// Comparing with the starting count, not zero, leaves out objects that were alive beforehand.
class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override { m_liveAtStart = QVEDraw3dBaseObject::liveObjects(); }
    void TearDown() override
    {
        EXPECT_EQ(QVEDraw3dBaseObject::liveObjects(), m_liveAtStart) << "drawing objects leaked or freed twice";
    }

private:
    int m_liveAtStart = 0;
};

// The limit holds for each coordinate by itself and includes tol. A NaN coordinate fails, since
// its comparison is false, and the message then prints both points.
inline ::testing::AssertionResult vectorNear(const QVEDraw3dVector &actual, const QVEDraw3dVector &expected,
                                             double tol = 1e-12)
{
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol &&
        std::fabs(actual.z - expected.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") differs from (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}
