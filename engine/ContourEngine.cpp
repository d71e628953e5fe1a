#include "engine/ContourEngine.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace
{
// Two doubles in one SSE2 register, lane by lane the scalar arithmetic; used
// by reference only, as Lanes4.
typedef double Lanes2 __attribute__ ((vector_size (16)));

struct SplitState
{
    Lanes2 lp, bp, bpPrev, hpLast;
};

// The largest input and state of a chunk below which (hp + hp) x k and
// hp x (k + k) give the same bits: the two products are one real number, so
// they round alike, unless hp + hp overflows. With k <= 0.1 and a damping of
// 5 no value grows more than 8.22-fold per sample, so over 16 samples |hp|
// stays below 1e305, far from the overflow at 2^1023.
constexpr double doublingBound = 1.0e290;

// Whether every input and state magnitude of the chunk lies below
// doublingBound. A NaN is passed over: it gives the same bits either way.
inline bool belowDoublingBound (const double in[2][16], const SplitState& s) noexcept
{
#if defined(__SSE2__)
    const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffff));
    __m128d largest = _mm_setzero_pd();

    // maxpd yields its second operand when either is NaN, so the running
    // maximum never becomes one.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 16; n += 2)
            largest = _mm_max_pd (_mm_and_pd (_mm_loadu_pd (&in[c][n]), magnitude), largest);

    for (const Lanes2* state : {&s.lp, &s.bp, &s.bpPrev, &s.hpLast})
        largest = _mm_max_pd (_mm_and_pd (*state, magnitude), largest);

    largest = _mm_max_pd (_mm_unpackhi_pd (largest, largest), largest);
    return _mm_cvtsd_f64 (largest) < doublingBound;
#else
    bool below = true;
    for (int c = 0; c < 2; ++c)
    {
        for (int n = 0; n < 16; ++n)
            below = below && !(std::fabs (in[c][n]) >= doublingBound);

        for (const double state : {s.lp[c], s.bp[c], s.bpPrev[c], s.hpLast[c]})
            below = below && !(std::fabs (state) >= doublingBound);
    }
    return below;
#endif
}

// Both channels over a chunk, channel c in lane c, each lane the arithmetic
// of step(); Doubled takes hp x 2k for (hp + hp) x k, for a chunk below
// doublingBound: one addition less in the recursion's chain. gains (n, gL,
// gH) gives sample n's two gains. Two samples are read, and then written,
// at a time: loads that each match a store before them, so out may be in
// without a load waiting on a part-written value.
template <bool Doubled, typename Gains>
inline void splitChunk (const double in[2][16], double out[2][16], double k, double d, SplitState& s, Gains&& gains) noexcept
{
    Lanes2 lp = s.lp, bp = s.bp, bpPrev = s.bpPrev, hpLast = s.hpLast;
    const double twoK = k + k;

    auto step = [&] (const Lanes2& x, int n)
    {
        if constexpr (Doubled)
            bp = hpLast * twoK + bp;
        else
            bp = (hpLast + hpLast) * k + bp;
        lp = (bp + bpPrev) * k + lp;
        bpPrev = bp;
        const Lanes2 hp = x - bp * d - lp;
        hpLast = hp;

        double gL, gH;
        gains (n, gL, gH);
        return Lanes2 ((lp * gL + bp * d) + hp * gH);
    };

    for (int n = 0; n < 16; n += 2)
    {
        Lanes2 a, b;
        std::memcpy (&a, &in[0][n], sizeof a);
        std::memcpy (&b, &in[1][n], sizeof b);

        const Lanes2 y0 = step (__builtin_shufflevector (a, b, 0, 2), n);
        const Lanes2 y1 = step (__builtin_shufflevector (a, b, 1, 3), n + 1);

        const Lanes2 left = __builtin_shufflevector (y0, y1, 0, 2);
        const Lanes2 right = __builtin_shufflevector (y0, y1, 1, 3);
        std::memcpy (&out[0][n], &left, sizeof left);
        std::memcpy (&out[1][n], &right, sizeof right);
    }

    s = {lp, bp, bpPrev, hpLast};
}
} // namespace

// The states live in registers and both channels' recursions run side by
// side in one; landed gains are constants. A chunk at or above
// doublingBound takes the exact form of step() throughout.
void ContourEngine::processChunk (const double in[2][16], double out[2][16]) noexcept
{
    SplitState s;
    s.lp = Lanes2{lowpass[0], lowpass[1]};
    s.bp = Lanes2{bandpass[0], bandpass[1]};
    s.bpPrev = Lanes2{bandpassPrev[0], bandpassPrev[1]};
    s.hpLast = Lanes2{highpassB[0], highpassB[1]};

    const bool doubled = belowDoublingBound (in, s);

    if (doubled && lowGain.current == lowGain.target && highGain.current == highGain.target)
    {
        const double gL = lowGain.current;
        const double gH = highGain.current;
        auto landed = [gL, gH] (int, double& l, double& h)
        {
            l = gL;
            h = gH;
        };

        splitChunk<true> (in, out, k, damping, s, landed);
    }
    else
    {
        double gL[16], gH[16];
        lowGain.fill16 (gL);
        highGain.fill16 (gH);
        auto ramped = [&gL, &gH] (int n, double& l, double& h)
        {
            l = gL[n];
            h = gH[n];
        };

        if (doubled)
            splitChunk<true> (in, out, k, damping, s, ramped);
        else
            splitChunk<false> (in, out, k, damping, s, ramped);
    }

    for (int c = 0; c < 2; ++c)
    {
        lowpass[c] = s.lp[c];
        bandpass[c] = s.bp[c];
        bandpassPrev[c] = s.bpPrev[c];
        highpassA[c] = s.hpLast[c];
        highpassB[c] = s.hpLast[c];
    }
}
