#include "engine/FractionalDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A line length is at least one sample and never overflows, whatever rate
// and duration ask for it.
TEST (DelayLineLength, StaysInRange)
{
    struct LengthCase
    {
        double rate;
        double maxMs;
        int32_t length;
    };

    const LengthCase lengthCases[] = {
        {48000.0, 300.0, 14401},
        {1e10, 300.0, INT32_MAX},
        {1e300, 300.0, INT32_MAX},
        {std::numeric_limits<double>::infinity(), 20.0, INT32_MAX},
        {std::nan (""), 20.0, 1},
        {48000.0, -5.0, 1},
    };

    for (const auto& c : lengthCases)
        EXPECT_EQ (delayline::lengthFor (c.rate, c.maxMs), c.length) << c.rate << " Hz, " << c.maxMs << " ms";
}
} // namespace
