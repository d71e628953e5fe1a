#include "engine/QuadratureLfo.h"

#include <cmath>

QuadratureLfo::QuadratureLfo (double rate)
    : increment (rate, 0.0),
      cosPhase{LinearRamp (rate, 1.0), LinearRamp (rate, 1.0)},
      sinPhase{LinearRamp (rate, 0.0), LinearRamp (rate, 0.0)},
      radiansPerHz (6.28318530717958 / rate)
{
}

void QuadratureLfo::setChannelPhase (int channel, double degrees, double rampMs) noexcept
{
    if (channel != 0 && channel != 1)
        return;

    const double r = degrees * 0.017453292519943295;
    cosPhase[channel].setTarget (std::cos (r), rampMs);
    sinPhase[channel].setTarget (std::sin (r), rampMs);
}

void QuadratureLfo::processChunk (double out[2][16]) noexcept
{
    double s[16], c[16];
    QuadratureLfo* const self = this;
    rotateSideBySide (&self, 1, &s, &c);
    mapChunk (s, c, out);
}

namespace
{
// M rotations interleaved over one chunk, M known to the compiler so the
// states stay in locals: stored through the outputs, they would have to be
// reloaded every sample.
template <size_t M>
void rotateEach (QuadratureLfo* const* lfos, double (*s)[16], double (*c)[16]) noexcept
{
    double inc[M][16], sv[M], cv[M];

    for (size_t k = 0; k < M; ++k)
    {
        lfos[k]->increment.fill16 (inc[k]);
        sv[k] = lfos[k]->sinState;
        cv[k] = lfos[k]->cosState;
    }

    for (int n = 0; n < 16; ++n)
    {
        for (size_t k = 0; k < M; ++k)
        {
            sv[k] = cv[k] * inc[k][n] + sv[k];
            cv[k] = cv[k] - inc[k][n] * sv[k];
            s[k][n] = sv[k];
            c[k][n] = cv[k];
        }
    }

    for (size_t k = 0; k < M; ++k)
    {
        lfos[k]->sinState = sv[k];
        lfos[k]->cosState = cv[k];
    }
}
} // namespace

void QuadratureLfo::rotateSideBySide (QuadratureLfo* const* lfos, size_t count, double (*s)[16], double (*c)[16]) noexcept
{
    // Four at a time at most: more would not fit the registers.
    while (count > 0)
    {
        switch (count)
        {
            case 1:
                rotateEach<1> (lfos, s, c);
                return;
            case 2:
                rotateEach<2> (lfos, s, c);
                return;
            case 3:
                rotateEach<3> (lfos, s, c);
                return;
            default:
                rotateEach<4> (lfos, s, c);
                break;
        }

        lfos += 4;
        s += 4;
        c += 4;
        count -= 4;
    }
}

void QuadratureLfo::mapChunk (const double* __restrict s, const double* __restrict c, double (*__restrict out)[16]) noexcept
{
    const LinearRamp* const cosRamps[2] = {&cosPhase[0], &cosPhase[1]};
    const LinearRamp* const sinRamps[2] = {&sinPhase[0], &sinPhase[1]};

    for (int ch = 0; ch < 2; ++ch)
    {
        // A landed offset is one value for the whole chunk.
        if (cosRamps[ch]->current == cosRamps[ch]->target && sinRamps[ch]->current == sinRamps[ch]->target)
        {
            const double cp = cosRamps[ch]->current;
            const double sp = sinRamps[ch]->current;

            for (int n = 0; n < 16; ++n)
                out[ch][n] = mapped (s[n], c[n], cp, sp);

            continue;
        }

        double cp[16], sp[16];
        cosPhase[ch].fill16 (cp);
        sinPhase[ch].fill16 (sp);

        for (int n = 0; n < 16; ++n)
            out[ch][n] = mapped (s[n], c[n], cp[n], sp[n]);
    }
}

void QuadratureLfo::reset() noexcept
{
    increment.snap();

    for (int c = 0; c < 2; ++c)
    {
        cosPhase[c].snap();
        sinPhase[c].snap();
    }

    sinState = 0.0;
    cosState = 1.0;
}
