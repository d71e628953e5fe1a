#pragma once

#include "engine/LinearRamp.h"

// The tone shaper: each channel is split at fmin(0.499 x rate, 700) Hz into a
// low, a band and a high part, and the low and high parts are weighted; with
// both gains at 1 the parts add back up to the input. reset() lands both gain
// ramps and zeroes every filter state; the chain calls it when the module is
// switched off. Audio thread only (setters included); in place allowed.
class ContourEngine
{
public:
    // Gains above this (about +24 dB, four times the top of the parameter
    // range) are bounded to it; negative or NaN gains give 0.
    static constexpr double maxGain = 16.0;

    // The largest split coefficient tan(fc pi / rate) the filter stays stable with.
    static constexpr double maxSplitCoefficient = 0.1;

    // Both gains start at 1 and every state at 0.
    explicit ContourEngine (double sampleRate);

    // Linear gain of the low part, gliding over 100 ms.
    void setLowGain (double gain) noexcept;

    // Linear gain of the high part, gliding over 100 ms.
    void setHighGain (double gain) noexcept;

    void reset() noexcept;

    void processSample (const double in[2], double out[2]) noexcept
    {
        const double gL = lowGain.next();
        const double gH = highGain.next();
        out[0] = step (0, in[0], gL, gH);
        out[1] = step (1, in[1], gL, gH);
    }

    // The channels share no state, so channel 0 runs through all 16 samples
    // before channel 1 and the result still equals 16 sample steps.
    void processChunk (const double in[2][16], double out[2][16]) noexcept;

private:
    LinearRamp lowGain;
    LinearRamp highGain;
    double lowpass[2] = {};
    double bandpass[2] = {};
    double bandpassPrev[2] = {};
    double highpassA[2] = {}; // highpassA and highpassB both hold the last high-pass output
    double highpassB[2] = {};
    double k;
    double damping = 5.0;
    [[maybe_unused]] double sampleRate; // the rate the split was designed for

    // One split of channel c: two integrators fed by the last high-pass
    // output, then y = (low x gL + band x damping) + high x gH.
    double step (int c, double x, double gL, double gH) noexcept
    {
        bandpass[c] = (highpassB[c] + highpassA[c]) * k + bandpass[c];
        lowpass[c] = (bandpass[c] + bandpassPrev[c]) * k + lowpass[c];
        bandpassPrev[c] = bandpass[c];
        const double hp = x - bandpass[c] * damping - lowpass[c];
        highpassA[c] = hp;
        highpassB[c] = hp;
        return (lowpass[c] * gL + bandpass[c] * damping) + hp * gH;
    }
};
