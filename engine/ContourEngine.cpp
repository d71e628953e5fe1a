#include "engine/ContourEngine.h"

#include <cmath>
#include <cstring>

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

// Both channels over a chunk, channel c in lane c, each lane the arithmetic
// of step(). gains (n, gL, gH) gives sample n's two gains. Two samples are
// read, and then written, at a time: loads that each match a store before
// them, so out may be in without a load waiting on a part-written value.
template <typename Gains>
inline void splitChunk (const double in[2][16], double out[2][16], double k, double d, SplitState& s, Gains&& gains) noexcept
{
    Lanes2 lp = s.lp, bp = s.bp, bpPrev = s.bpPrev, hpLast = s.hpLast;

    auto step = [&] (const Lanes2& x, int n)
    {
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
// side in one; landed gains are constants.
void ContourEngine::processChunk (const double in[2][16], double out[2][16]) noexcept
{
    SplitState s;
    s.lp = Lanes2{lowpass[0], lowpass[1]};
    s.bp = Lanes2{bandpass[0], bandpass[1]};
    s.bpPrev = Lanes2{bandpassPrev[0], bandpassPrev[1]};
    s.hpLast = Lanes2{highpassB[0], highpassB[1]};

    if (lowGain.current == lowGain.target && highGain.current == highGain.target)
    {
        const double gL = lowGain.current;
        const double gH = highGain.current;
        splitChunk (in, out, k, damping, s, [gL, gH] (int, double& l, double& h)
                    {
            l = gL;
            h = gH; });
    }
    else
    {
        double gL[16], gH[16];
        lowGain.fill16 (gL);
        highGain.fill16 (gH);
        splitChunk (in, out, k, damping, s, [&gL, &gH] (int n, double& l, double& h)
                    {
            l = gL[n];
            h = gH[n]; });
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
