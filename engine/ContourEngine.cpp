#include "engine/ContourEngine.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979;

// fmax/fmin drop a NaN in favour of the other argument, so a NaN lands on lo.
double bounded (double value, double lo, double hi) noexcept
{
    return std::fmin (std::fmax (value, lo), hi);
}

// The split sits at 700 Hz unless the rate is too low to hold it. The
// explicit integrators are stable only for k below 0.2 (rates above about
// 11.1 kHz at 700 Hz) and blow up beyond it, so k is held at 0.1, which moves
// the split down at rates below about 22.1 kHz instead.
double splitCoefficient (double sampleRate) noexcept
{
    const double fc = std::fmin (0.499 * sampleRate, 700.0);
    return std::fmin (std::tan (fc * pi / sampleRate), ContourEngine::maxSplitCoefficient);
}
} // namespace

ContourEngine::ContourEngine (double rate)
    : lowGain (rate, 1.0),
      highGain (rate, 1.0),
      k (splitCoefficient (rate)),
      sampleRate (rate)
{
}

void ContourEngine::setLowGain (double gain) noexcept
{
    lowGain.setTarget (bounded (gain, 0.0, maxGain), 100.0);
}

void ContourEngine::setHighGain (double gain) noexcept
{
    highGain.setTarget (bounded (gain, 0.0, maxGain), 100.0);
}

void ContourEngine::reset() noexcept
{
    lowGain.snap();
    highGain.snap();

    for (int c = 0; c < 2; ++c)
    {
        lowpass[c] = 0.0;
        bandpass[c] = 0.0;
        bandpassPrev[c] = 0.0;
        highpassA[c] = 0.0;
        highpassB[c] = 0.0;
    }
}

// The states live in locals and both channels' recursions run side by side;
// each channel's arithmetic is that of step().
void ContourEngine::processChunk (const double in[2][16], double out[2][16]) noexcept
{
    double gL[16], gH[16];
    lowGain.fill16 (gL);
    highGain.fill16 (gH);

    const double kk = k;
    const double d = damping;
    double lp[2] = {lowpass[0], lowpass[1]};
    double bp[2] = {bandpass[0], bandpass[1]};
    double bpPrev[2] = {bandpassPrev[0], bandpassPrev[1]};
    double hpA[2] = {highpassA[0], highpassA[1]};
    double hpB[2] = {highpassB[0], highpassB[1]};

    for (int n = 0; n < 16; ++n)
    {
        for (int c = 0; c < 2; ++c)
        {
            bp[c] = (hpB[c] + hpA[c]) * kk + bp[c];
            lp[c] = (bp[c] + bpPrev[c]) * kk + lp[c];
            bpPrev[c] = bp[c];
            const double hp = in[c][n] - bp[c] * d - lp[c];
            hpA[c] = hp;
            hpB[c] = hp;
            out[c][n] = (lp[c] * gL[n] + bp[c] * d) + hp * gH[n];
        }
    }

    for (int c = 0; c < 2; ++c)
    {
        lowpass[c] = lp[c];
        bandpass[c] = bp[c];
        bandpassPrev[c] = bpPrev[c];
        highpassA[c] = hpA[c];
        highpassB[c] = hpB[c];
    }
}
