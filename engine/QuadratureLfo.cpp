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

// The oscillator state lives in locals for the chunk: stored through `out`,
// it would have to be reloaded every sample.
void QuadratureLfo::processChunk (double out[2][16]) noexcept
{
    double inc[16], cos0[16], cos1[16], sin0[16], sin1[16];
    increment.fill16 (inc);
    cosPhase[0].fill16 (cos0);
    cosPhase[1].fill16 (cos1);
    sinPhase[0].fill16 (sin0);
    sinPhase[1].fill16 (sin1);

    double s = sinState;
    double c = cosState;

    for (int n = 0; n < 16; ++n)
    {
        s = c * inc[n] + s;
        c = c - inc[n] * s;
        out[0][n] = mapped (s, c, cos0[n], sin0[n]);
        out[1][n] = mapped (s, c, cos1[n], sin1[n]);
    }

    sinState = s;
    cosState = c;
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
