#include "engine/VibeEngine.h"

namespace
{
constexpr double maxDepthCents = 50.0;
constexpr double lowestRateHz = 0.05;
constexpr double highestRateHz = 10.0;
constexpr double rampMs = 100.0;
} // namespace

VibeEngine::VibeEngine (double sampleRate)
    : delay (sampleRate, maxDepthCents, lowestRateHz),
      wide (processingpath::wideChosen())
{
}

#if HALCYRA_WIDE_PATH
// The same code with four doubles to a vector register.
void VibeEngine::processChunkWide (const double in[2][16], double out[2][16]) noexcept
{
    delay.processChunkWith<true> (in, out);
}
#endif

void VibeEngine::setDepthRatio (double ratio) noexcept
{
    // A negative depth would read ahead of the write position; +inf is fine,
    // it lands on the cap.
    if (!(ratio > 0.0))
        ratio = 0.0;

    delay.setDepthRatio (ratio, rampMs);
}

void VibeEngine::setRate (double hz) noexcept
{
    if (!(hz >= lowestRateHz))
        hz = lowestRateHz;
    else if (hz > highestRateHz)
        hz = highestRateHz;

    delay.setRate (hz, rampMs);
}

void VibeEngine::setSpread (double degrees) noexcept
{
    if (!(degrees >= 0.0))
        degrees = 0.0;
    else if (degrees > 180.0)
        degrees = 180.0;

    delay.lfo.setChannelPhase (1, degrees, rampMs);
}

void VibeEngine::reset() noexcept
{
    delay.reset();
}
