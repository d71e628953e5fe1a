/*
 * Turns an LFO rate and a pitch ratio into a phase step and a depth in samples; both setters end
 * in updateDepth, which needs omega and depthRatio already stored.
 */
#include "engine/ModulatedDelay.h"

#include <cmath>

// maxDelayMs is declared before line, so it is ready to size it; 50 cents at 0.5 Hz give 0.0293 *
// 1000 / 3.1416, about 9.3 ms.
ModulatedDelay::ModulatedDelay (double rate, double maxCents, double minRateHz)
    : maxDelayMs ((std::pow (2.0, maxCents / 1200.0) - 1.0) * 1000.0 / (minRateHz * 6.28318530717958)),
      depth (rate, 0.0),
      line (rate, maxDelayMs),
      lfo (rate),
      sampleRate (rate),
      omega (minRateHz * 6.28318530717958)
{
}

void ModulatedDelay::setRate (double hz, double rampMs) noexcept
{
    lfo.increment.setTarget (hz * lfo.radiansPerHz, rampMs);
    omega = hz * 6.28318530717958;
    updateDepth (rampMs);
}

void ModulatedDelay::setDepthRatio (double ratio, double rampMs) noexcept
{
    depthRatio = ratio;
    updateDepth (rampMs);
}

// The read position moves at depth * omega, so a depth of ratio / omega
// seconds gives the same pitch ratio at every rate.
void ModulatedDelay::updateDepth (double rampMs) noexcept
{
    double depthMs = depthRatio * 1000.0 / omega;

    // The cap stays 1 ms short of the line's length.
    if (maxDelayMs <= depthMs)
        depthMs = maxDelayMs - 1.0;

    depth.setTarget (depthMs * 0.001 * sampleRate, rampMs);
}

void ModulatedDelay::processChunk (const double in[2][16], double out[2][16]) noexcept
{
    processChunkWith<false> (in, out);
}

void ModulatedDelay::reset() noexcept
{
    line.clear();
    depth.snap();
    lfo.reset();
}
