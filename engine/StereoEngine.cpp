#include "engine/StereoEngine.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979;
constexpr double sqrt2 = 1.4142135623731;

// The single-precision value of 0.499: the top cutoff as a fraction of the rate.
constexpr double topCutoffRatio = 0.49900001287460327;

// fmax/fmin drop a NaN in favour of the other argument, so a NaN lands on lo.
double bounded (double value, double lo, double hi) noexcept
{
    return std::fmin (std::fmax (value, lo), hi);
}
} // namespace

StereoEngine::StereoEngine (double rate)
    : sideGain (rate, 1.0),
      sideFilter (rate),
      piOverFs (pi / rate),
      sampleRate (rate)
{
}

void StereoEngine::setSideGain (double gain) noexcept
{
    sideGain.setTarget (bounded (gain, 0.0, maxGain), 100.0);
}

// Butterworth high-pass by the bilinear transform, K = tan(fc x pi / rate):
// n = 1 / (K sqrt2 + 1 + K^2), b = (n, -2n, n), a1 = 2 (K^2 - 1) n,
// a2 = (1 - K sqrt2 + K^2) n.
void StereoEngine::setMonoBass (double cutoffHz, double rampMs) noexcept
{
    const double fc = cutoffHz >= 20.0 ? std::fmin (sampleRate * topCutoffRatio, cutoffHz) : 20.0;
    const double K = std::tan (fc * piOverFs);
    const double e = K * sqrt2;
    const double n = 1.0 / (e + 1.0 + K * K);
    const double a2 = ((1.0 - e) + K * K) * n;

    // Only a degenerate design would ask for the first-order path; a
    // finite K never does.
    sideFilter.firstOrder = n == 0.0 && a2 == 0.0;

    sideFilter.b0.setTarget (n, rampMs);
    sideFilter.b1.setTarget (n * -2.0, rampMs);
    sideFilter.a1.setTarget (((K * K - 1.0) * 2.0) * n, rampMs);

    if (!sideFilter.firstOrder)
    {
        sideFilter.b2.setTarget (n, rampMs);
        sideFilter.a2.setTarget (a2, rampMs);
    }
}

void StereoEngine::reset() noexcept
{
    sideGain.snap();
    sideFilter.b0.snap();
    sideFilter.b1.snap();
    sideFilter.b2.snap();
    sideFilter.a1.snap();
    sideFilter.a2.snap();
    sideFilter.z1 = 0.0;
    sideFilter.z2 = 0.0;
}

void StereoEngine::processChunk (const double in[2][16], double out[2][16]) noexcept
{
    double g[16], mid[16], side[16];
    sideGain.fill16 (g);

    for (int n = 0; n < 16; ++n)
    {
        mid[n] = (in[0][n] + in[1][n]) * 0.5;
        side[n] = (in[0][n] - in[1][n]) * g[n];
    }

    sideFilter.processChunk (side, side);

    for (int n = 0; n < 16; ++n)
    {
        out[0][n] = limited (mid[n] + side[n]);
        out[1][n] = limited (mid[n] - side[n]);
    }
}
