#pragma once

#include "engine/RandomSource.h"

#include <cstdint>

// A slow random value moving in straight lines between random points from
// 0 to 1; each segment begins where the last one ended. It draws from its
// engine's RandomSource, which must outlive it. Until setPeriod is called a
// segment lasts one sample. Audio thread only (and the thread that builds
// or restarts it).
class RandomModulator
{
public:
    // Draws the first segment's start, then its end.
    RandomModulator (double rate, RandomSource& source) noexcept;

    double sampleRate;
    double start = 0.0;
    double end = 0.0;
    double invPeriod = 1.0;
    int32_t period = 1; // segment length in samples
    int32_t counter = 0;

    // The owner keeps sampleRate * seconds at 1 or more.
    void setPeriod (double seconds) noexcept;

    // A new segment from two new draws, start first.
    void restart() noexcept;

    double next() noexcept
    {
        if (counter >= period)
        {
            counter = 0;
            start = end;
            end = draw();
        }

        const double value = (counter * invPeriod) * (end - start) + start;
        counter += 1;
        return value;
    }

    // How many runs of 16 next() calls stay inside the present segment, so
    // they draw nothing; each fill16WithinSegment takes one.
    int32_t chunksHeld() const noexcept { return (period - counter) / 16; }

    // The next 16 values of next(); only when chunksHeld() > 0.
    void fill16WithinSegment (double out[16]) noexcept
    {
        const double s = start;
        const double span = end - s;
        const int32_t c = counter;

        // c + n as a double is exactly c converted plus n: one add per value.
        const double first = (double)c;
        for (int32_t n = 0; n < 16; ++n)
            out[n] = ((first + n) * invPeriod) * span + s;

        counter = c + 16;
    }

private:
    RandomSource& randomSource;

    double draw() noexcept { return randomSource.next() / 32767.0; }
};
