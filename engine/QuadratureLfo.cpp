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
    double inc[16], cos0[16], cos1[16], sin0[16], sin1[16];
    increment.fill16 (inc);
    cosPhase[0].fill16 (cos0);
    cosPhase[1].fill16 (cos1);
    sinPhase[0].fill16 (sin0);
    sinPhase[1].fill16 (sin1);

    for (int n = 0; n < 16; ++n)
    {
        rotate (inc[n]);
        out[0][n] = output (cos0[n], sin0[n]);
        out[1][n] = output (cos1[n], sin1[n]);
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
