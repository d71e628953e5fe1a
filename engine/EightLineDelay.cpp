/*
 * Gives all eight lines equally long, zeroed buffers and silences them again on request.
 */
#include "engine/EightLineDelay.h"

#include <algorithm>

EightLineDelay::EightLineDelay (double rate, int32_t lengthInSamples)
    : sampleRate (rate),
      size (lengthInSamples)
{
    for (auto& line : buffers)
        line.assign ((size_t)size, 0.0);
}

void EightLineDelay::clear() noexcept
{
    // Filling in place keeps each buffer's length.
    for (auto& line : buffers)
        std::fill (line.begin(), line.end(), 0.0);
}
