/*
 * Sets the oscillator's starting state and turns phase offsets into the sine and cosine ramps that
 * the header's mapping code reads.
 */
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

void QuadratureLfo::reset() noexcept
{
    increment.snap();

    for (int c = 0; c < 2; ++c)
    {
        cosPhase[c].snap();
        sinPhase[c].snap();
    }

    // Sine 0 with cosine 1 is phase 0; with both at 0 the rotation would stay at 0 for good.
    sinState = 0.0;
    cosState = 1.0;
}
