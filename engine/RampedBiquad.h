#pragma once

#include "engine/LinearRamp.h"

// A biquad in transposed direct form II whose five coefficients glide. A new
// filter (b0 = 1, the rest 0) passes its input unchanged on either path. The
// owner sets the coefficient ramps and `firstOrder` directly; on the
// first-order path b2 and a2 are neither used nor advanced. Audio thread only.
struct RampedBiquad
{
    explicit RampedBiquad (double rate);

    LinearRamp b0, b1, b2, a1, a2;
    double z1 = 0.0;
    double z2 = 0.0;
    bool firstOrder = false;

    double processSample (double x) noexcept
    {
        const double b0v = b0.next();
        const double b1v = b1.next();
        const double a1v = a1.next();

        if (firstOrder)
            return firstOrderStep (x, b0v, b1v, a1v);

        const double b2v = b2.next();
        const double a2v = a2.next();
        return secondOrderStep (x, b0v, b1v, b2v, a1v, a2v);
    }

    void processChunk (const double in[16], double out[16]) noexcept;

private:
    // processChunk while a coefficient glides, or on the first-order path.
    __attribute__ ((noinline)) void processChunkRamped (const double in[16], double out[16]) noexcept;

    double firstOrderStep (double x, double b0v, double b1v, double a1v) noexcept
    {
        const double y = b0v * x + z1;
        z1 = b1v * x - a1v * y;
        return y;
    }

    double secondOrderStep (double x, double b0v, double b1v, double b2v, double a1v, double a2v) noexcept
    {
        const double y = b0v * x + z1;
        z1 = b1v * x - a1v * y + z2;
        z2 = b2v * x - a2v * y;
        return y;
    }
};

// The same filter on eight channels that share one set of coefficient ramps;
// the ramps advance once per sample, not once per channel. In place allowed.
struct RampedBiquad8
{
    explicit RampedBiquad8 (double rate);

    LinearRamp b0, b1, b2, a1, a2;
    double z1[8] = {};
    double z2[8] = {};
    bool firstOrder = false;

    void processSample (const double in[8], double out[8]) noexcept
    {
        const double b0v = b0.next();
        const double b1v = b1.next();
        const double a1v = a1.next();

        if (firstOrder)
        {
            for (int c = 0; c < 8; ++c)
            {
                const double x = in[c];
                const double y = b0v * x + z1[c];
                z1[c] = b1v * x - a1v * y;
                out[c] = y;
            }

            return;
        }

        const double b2v = b2.next();
        const double a2v = a2.next();

        for (int c = 0; c < 8; ++c)
        {
            const double x = in[c];
            const double y = b0v * x + z1[c];
            z1[c] = b1v * x - a1v * y + z2[c];
            z2[c] = b2v * x - a2v * y;
            out[c] = y;
        }
    }
};
