/*
 * Maps values between ranges, logarithmically or linearly, keeping no state and not clamping to
 * the range ends.
 */
#include "core/ValueMapping.h"

#include <cmath>

namespace verdel
{
float normalisedToLog (float v, float min, float max) noexcept
{
    // Both limits must be above 0. From 20 to 20000, v = 0.5 gives about 632, the geometric mean.
    const auto logMin = std::log (min);
    return std::exp (logMin + (std::log (max) - logMin) * v);
}

float logToNormalised (float x, float min, float max) noexcept
{
    if (x <= 0.0f)
        return 0.0f;

    const auto logMin = std::log (min);
    return (std::log (x) - logMin) / (std::log (max) - logMin);
}

float lerp (float v, float a, float b) noexcept
{
    return a + (b - a) * v;
}

double mapRange (double sourceMin, double sourceMax, double targetMin, double targetMax, double x) noexcept
{
    // sourceMin and sourceMax must differ, or the slope divides by zero.
    return targetMin + (targetMax - targetMin) / (sourceMax - sourceMin) * (x - sourceMin);
}

float mapRange (float sourceMin, float sourceMax, float targetMin, float targetMax, float x) noexcept
{
    return targetMin + (targetMax - targetMin) / (sourceMax - sourceMin) * (x - sourceMin);
}
} // namespace verdel
