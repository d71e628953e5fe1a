#include "engine/SlapbackEngine.h"

#include <cmath>

namespace
{
// fmax/fmin drop a NaN in favour of the other argument, so a NaN lands on lo.
double bounded (double value, double lo, double hi) noexcept
{
    return std::fmin (std::fmax (value, lo), hi);
}
} // namespace

SlapbackEngine::SlapbackEngine (double rate)
    : level (rate, 0.0),
      delayLeft (rate, maxDelayMs),
      delayRight (rate, maxDelayMs),
      sampleRate (rate)
{
}

void SlapbackEngine::setLevel (double gain) noexcept
{
    level.setTarget (bounded (gain, 0.0, 1.0), 100.0);
}

void SlapbackEngine::setDelayTime (double ms) noexcept
{
    rampMs = 100.0;
    delayMs = bounded (ms, 0.0, maxDelayMs);
    updateDelayTimes();
}

void SlapbackEngine::setSpreadMode (int mode) noexcept
{
    spreadMode = static_cast<SpreadMode> (mode < 0 ? 0 : (mode > 2 ? 2 : mode));
    updateDelayTimes();
}

// delayMs * 0.001 * sampleRate is the very expression that sized the lines
// (for 300 ms), so the longest target is at most size - 1 samples.
void SlapbackEngine::updateDelayTimes() noexcept
{
    const double rightMs = spreadMode == SpreadMode::wide ? std::fmax (delayMs - 5.0, 0.0) : delayMs;

    delayLeft.delay.setTarget (delayMs * 0.001 * sampleRate, rampMs);
    delayRight.delay.setTarget (rightMs * 0.001 * sampleRate, rampMs);
}

void SlapbackEngine::reset() noexcept
{
    delayLeft.clear();
    delayRight.clear();
    level.snap();
}

void SlapbackEngine::processChunk (const double in[2][16], double out[2][16]) noexcept
{
    double lv[16], dL[16], dR[16];
    level.fill16 (lv);
    delayLeft.processChunk (in[0], dL);
    delayRight.processChunk (in[1], dR);

    if (spreadMode == SpreadMode::mono)
    {
        for (int n = 0; n < 16; ++n)
        {
            double d = dL[n] * 0.5;
            d = d + dR[n] * 0.5;
            out[0][n] = in[0][n] + d * lv[n];
            out[1][n] = in[1][n] + d * lv[n];
        }

        return;
    }

    for (int n = 0; n < 16; ++n)
    {
        out[0][n] = in[0][n] + dL[n] * lv[n];
        out[1][n] = in[1][n] + dR[n] * lv[n];
    }
}
