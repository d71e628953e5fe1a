#pragma once

#include <cmath>

// The master soft clipper: an odd curve through 0 with a slope of
// 1/1.02718982441289, 1.0 to about 0.76104, approaching ±1 for large inputs.
inline float softClip (float sample) noexcept
{
    const auto x = static_cast<double> (sample);
    const auto a = std::fabs (x);
    const auto x2 = x * x;
    const auto y = x * (((x2 * 0.215166815390934 * a + 1.05622909486427) * x2) + (a + 1.0));
    return static_cast<float> (y / (std::fabs (y) + 1.02718982441289));
}
