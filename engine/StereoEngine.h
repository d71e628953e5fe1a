#pragma once

#include "engine/LinearRamp.h"
#include "engine/RampedBiquad.h"

// The width control: the side signal (L - R, not halved) is scaled and
// high-passed so the bass below the mono-bass cutoff stays mono, then added
// back to the mid. The filter passes the side unchanged until its first
// cutoff arrives. reset() lands the side-gain and coefficient ramps and
// zeroes the filter's state. Audio thread only (setters included); in place
// allowed.
class StereoEngine
{
public:
    // Side gains above this (about +24 dB, four times the top of the
    // parameter range) are bounded to it; negative or NaN gains give 0.
    static constexpr double maxGain = 16.0;

    // Output samples beyond this magnitude are replaced by 0.
    static constexpr double outputLimit = 200.0;

    // Side gain 1, filter a pass-through.
    explicit StereoEngine (double sampleRate);

    // Linear gain of the side signal, gliding over 100 ms.
    void setSideGain (double gain) noexcept;

    // Designs a second-order Butterworth high-pass at cutoffHz, bounded to
    // 20 Hz .. 0.499 x rate (NaN gives 20 Hz), and glides the coefficients
    // there over rampMs (0 or less jumps).
    void setMonoBass (double cutoffHz, double rampMs) noexcept;

    void reset() noexcept;

    void processSample (const double in[2], double out[2]) noexcept
    {
        const double g = sideGain.next();
        const double mid = (in[0] + in[1]) * 0.5;
        const double side = sideFilter.processSample ((in[0] - in[1]) * g);
        out[0] = limited (mid + side);
        out[1] = limited (mid - side);
    }

    void processChunk (const double in[2][16], double out[2][16]) noexcept;

private:
    LinearRamp sideGain;
    RampedBiquad sideFilter;
    double piOverFs;
    double sampleRate;

    // A NaN is replaced too, so none leaves the engine.
    static double limited (double x) noexcept
    {
        return x >= -outputLimit && x <= outputLimit ? x : 0.0;
    }
};
