/*
 * Sets up, times and restarts the segments that next() walks along.
 */
#include "engine/RandomModulator.h"

RandomModulator::RandomModulator (double rate, RandomSource& source) noexcept
    : sampleRate (rate),
      randomSource (source)
{
    start = draw();
    end = draw();
}

void RandomModulator::setPeriod (double seconds) noexcept
{
    period = (int32_t)(sampleRate * seconds);
    // Uses the truncated period: 2.5 samples become 2, giving 0.5.
    invPeriod = 1.0 / period;
}

void RandomModulator::restart() noexcept
{
    counter = 0;
    start = draw();
    end = draw();
}
