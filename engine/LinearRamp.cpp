/*
 * Spreads a change over the ramp: 10 ms at 48000 Hz gives 480 steps.
 */
#include "engine/LinearRamp.h"

void LinearRamp::setTarget (double value, double rampMs) noexcept
{
    target = value;

    if (rampMs > 0.0)
        step = (value - current) / (rampMs * 0.001 * sampleRate);
    else
        current = value;
}
