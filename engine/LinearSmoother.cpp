/*
 * Fixes the glide length from the rate, then derives each glide's step from it.
 */
#include "engine/LinearSmoother.h"

#include <cmath>

void LinearSmoother::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    steps = (int32_t)std::floor (newSampleRate * 0.01);
    countdown = -1;
    current = target;
}

void LinearSmoother::setTargetValue (float value) noexcept
{
    // Repeating the present target must not restart a glide under way.
    if (value == target)
        return;

    target = value;
    countdown = steps;

    if (steps > 0)
        step = (value - current) / (float)steps;
    else
        current = value;
}
