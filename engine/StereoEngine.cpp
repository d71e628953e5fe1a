#include "engine/StereoEngine.h"

#include "engine/Lanes4.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr double pi = 3.14159265358979;
constexpr double sqrt2 = 1.4142135623731;

// The single-precision value of 0.499: the top cutoff as a fraction of the rate.
constexpr double topCutoffRatio = 0.49900001287460327;

// Stores limited() of four samples: one outside the limit, or NaN, becomes +0.
void storeLimited (double* out, const Lanes4& x) noexcept
{
    double v[4];
    lanes4::store (v, x);

#if defined(__SSE2__)
    const __m128d low = _mm_set1_pd (-StereoEngine::outputLimit);
    const __m128d high = _mm_set1_pd (StereoEngine::outputLimit);

    for (int h = 0; h < 4; h += 2)
    {
        const __m128d y = _mm_loadu_pd (v + h);
        const __m128d inside = _mm_and_pd (_mm_cmpge_pd (y, low), _mm_cmple_pd (y, high));
        _mm_storeu_pd (out + h, _mm_and_pd (y, inside));
    }
#else
    for (int i = 0; i < 4; ++i)
        out[i] = v[i] >= -StereoEngine::outputLimit && v[i] <= StereoEngine::outputLimit ? v[i] : 0.0;
#endif
}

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

// Explicit vectors around the filter: out may be in, which keeps the
// compiler's loops scalar. Each lane is the arithmetic of processSample.
void StereoEngine::processChunk (const double in[2][16], double out[2][16]) noexcept
{
    double g[16], mid[16], side[16];
    sideGain.fill16 (g);

    for (int n = 0; n < 16; n += 4)
    {
        Lanes4 l, r, gain;
        lanes4::load (l, &in[0][n]);
        lanes4::load (r, &in[1][n]);
        lanes4::load (gain, &g[n]);

        const Lanes4 m = (l + r) * 0.5;
        const Lanes4 d = (l - r) * gain;
        lanes4::store (&mid[n], m);
        lanes4::store (&side[n], d);
    }

    sideFilter.processChunk (side, side);

    for (int n = 0; n < 16; n += 4)
    {
        Lanes4 m, d;
        lanes4::load (m, &mid[n]);
        lanes4::load (d, &side[n]);

        const Lanes4 y0 = m + d;
        const Lanes4 y1 = m - d;
        storeLimited (&out[0][n], y0);
        storeLimited (&out[1][n], y1);
    }
}
