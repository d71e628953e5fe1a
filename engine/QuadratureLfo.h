#pragma once

#include "engine/LinearRamp.h"

// A coupled-form sine oscillator with one phase offset per output channel;
// both outputs lie between 0 and 1. reset() returns the oscillator to phase 0
// and lands every ramp, so the channel offsets keep the values they reached.
// Audio thread only.
struct QuadratureLfo
{
    explicit QuadratureLfo (double rate);

    LinearRamp increment; // radians per sample: the rate in Hz times radiansPerHz
    LinearRamp cosPhase[2];
    LinearRamp sinPhase[2];
    double sinState = 0.0;
    double cosState = 1.0;
    double radiansPerHz;

    // Channel 0 or 1 glides to an offset of `degrees`; other channels are ignored.
    void setChannelPhase (int channel, double degrees, double rampMs) noexcept;

    void processSample (double out[2]) noexcept
    {
        const double inc = increment.next();
        const double cos0 = cosPhase[0].next();
        const double cos1 = cosPhase[1].next();
        const double sin0 = sinPhase[0].next();
        const double sin1 = sinPhase[1].next();

        rotate (inc);
        out[0] = output (cos0, sin0);
        out[1] = output (cos1, sin1);
    }

    void processChunk (double out[2][16]) noexcept;

    void reset() noexcept;

private:
    // The new sine feeds the cosine update, which keeps the loop stable.
    void rotate (double inc) noexcept
    {
        sinState = cosState * inc + sinState;
        cosState = cosState - inc * sinState;
    }

    // sin(theta + phi) mapped into 0 .. 1.
    double output (double cosPhi, double sinPhi) const noexcept
    {
        double o = sinState * cosPhi + cosState * sinPhi;
        o = 0.5 * o;
        return o + 0.5;
    }
};
