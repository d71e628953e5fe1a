#include "engine/SlapbackEngine.h"

#include "engine/Lanes4.h"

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

    // Explicit vectors: out may be in, which keeps the compiler's loops scalar.
    if (spreadMode == SpreadMode::mono)
    {
        for (int n = 0; n < 16; n += 4)
        {
            Lanes4 l, r, g, x0, x1;
            lanes4::load (l, &dL[n]);
            lanes4::load (r, &dR[n]);
            lanes4::load (g, &lv[n]);
            lanes4::load (x0, &in[0][n]);
            lanes4::load (x1, &in[1][n]);

            Lanes4 d = l * 0.5;
            d = d + r * 0.5;
            const Lanes4 y0 = x0 + d * g;
            const Lanes4 y1 = x1 + d * g;
            lanes4::store (&out[0][n], y0);
            lanes4::store (&out[1][n], y1);
        }

        return;
    }

    for (int n = 0; n < 16; n += 4)
    {
        Lanes4 l, r, g, x0, x1;
        lanes4::load (l, &dL[n]);
        lanes4::load (r, &dR[n]);
        lanes4::load (g, &lv[n]);
        lanes4::load (x0, &in[0][n]);
        lanes4::load (x1, &in[1][n]);

        const Lanes4 y0 = x0 + l * g;
        const Lanes4 y1 = x1 + r * g;
        lanes4::store (&out[0][n], y0);
        lanes4::store (&out[1][n], y1);
    }
}
