#pragma once

#include "engine/FractionalDelay.h"
#include "engine/LinearRamp.h"

// A two-channel Schroeder allpass: v = x + g * s, y = s - g * v, and s is
// v read back through the line at the `line.delay` ramp, so the loop is
// delay + 1 samples long. clear() keeps the delay and the buffers' memory.
// Audio thread only; in place allowed.
class AllpassDiffuser
{
public:
    // The line holds `maxMs`; the gain starts at 0.5, the delay at 0.
    AllpassDiffuser (double rate, double maxMs);

    StereoFractionalDelay line;
    LinearRamp gain;
    double state[2] = {0.0, 0.0};

    // Delay in samples; the owner keeps it within the line (0 .. size - 1).
    void setDelay (double samples, double rampMs) noexcept { line.delay.setTarget (samples, rampMs); }

    void processSample (const double x[2], double y[2]) noexcept
    {
        const double g = gain.next();

        const double v[2] = {x[0] + g * state[0], x[1] + g * state[1]};
        y[0] = state[0] - g * v[0];
        y[1] = state[1] - g * v[1];

        const double d = line.delay.next();
        const double delays[2] = {d, d};
        line.processSample (v, delays, state);
    }

    // 16 processSample calls; x and y may be the same array.
    void processChunk (const double x[2][16], double y[2][16]) noexcept;

    void clear() noexcept;
};
