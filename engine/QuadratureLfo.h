#pragma once

#include "engine/LinearRamp.h"

#include <cstddef>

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

    // processChunk on N oscillators at once; their rotations are independent,
    // so running them side by side hides each one's serial latency.
    template <size_t N>
    static void processChunks (QuadratureLfo* const (&lfos)[N], double (*out)[2][16]) noexcept
    {
        double inc[N][16], cos0[N][16], cos1[N][16], sin0[N][16], sin1[N][16];
        double s[N], c[N];

        for (size_t k = 0; k < N; ++k)
        {
            QuadratureLfo& lfo = *lfos[k];
            lfo.increment.fill16 (inc[k]);
            lfo.cosPhase[0].fill16 (cos0[k]);
            lfo.cosPhase[1].fill16 (cos1[k]);
            lfo.sinPhase[0].fill16 (sin0[k]);
            lfo.sinPhase[1].fill16 (sin1[k]);
            s[k] = lfo.sinState;
            c[k] = lfo.cosState;
        }

        for (int n = 0; n < 16; ++n)
        {
            for (size_t k = 0; k < N; ++k)
            {
                s[k] = c[k] * inc[k][n] + s[k];
                c[k] = c[k] - inc[k][n] * s[k];
                out[k][0][n] = mapped (s[k], c[k], cos0[k][n], sin0[k][n]);
                out[k][1][n] = mapped (s[k], c[k], cos1[k][n], sin1[k][n]);
            }
        }

        for (size_t k = 0; k < N; ++k)
        {
            lfos[k]->sinState = s[k];
            lfos[k]->cosState = c[k];
        }
    }

    void reset() noexcept;

private:
    // The new sine feeds the cosine update, which keeps the loop stable.
    void rotate (double inc) noexcept
    {
        sinState = cosState * inc + sinState;
        cosState = cosState - inc * sinState;
    }

    double output (double cosPhi, double sinPhi) const noexcept { return mapped (sinState, cosState, cosPhi, sinPhi); }

public:
    // sin(theta + phi) mapped into 0 .. 1, from the oscillator's sine and cosine.
    static double mapped (double s, double c, double cosPhi, double sinPhi) noexcept
    {
        double o = s * cosPhi + c * sinPhi;
        o = 0.5 * o;
        return o + 0.5;
    }
};
