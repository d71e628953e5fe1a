#include "engine/FractionalDelay.h"

#include <algorithm>

FractionalDelay::FractionalDelay (double rate, double maxMs)
    : delay (rate, 0.0),
      sampleRate (rate),
      size (delayline::lengthFor (rate, maxMs))
{
    buffer.assign ((size_t)size, 0.0);
}

void FractionalDelay::processChunk (const double in[16], double out[16]) noexcept
{
    double d[16];
    delay.fill16 (d);

    double* const line = buffer.data();

    for (int n = 0; n < 16; ++n)
    {
        out[n] = delayline::writeAndRead (line, size, writeIndex, in[n], d[n]);
        writeIndex = delayline::advance (writeIndex, size);
    }
}

void FractionalDelay::clear() noexcept
{
    delay.snap();
    std::fill (buffer.begin(), buffer.end(), 0.0);
}

StereoFractionalDelay::StereoFractionalDelay (double rate, double maxMs)
    : delay (rate, 0.0),
      sampleRate (rate),
      size (delayline::lengthFor (rate, maxMs))
{
    left.assign ((size_t)size, 0.0);
    right.assign ((size_t)size, 0.0);
}

void StereoFractionalDelay::clear() noexcept
{
    delay.snap();
    std::fill (left.begin(), left.end(), 0.0);
    std::fill (right.begin(), right.end(), 0.0);
}

EightLineDelay::EightLineDelay (double rate, int32_t lengthInSamples)
    : sampleRate (rate),
      size (lengthInSamples)
{
    for (auto& line : buffers)
        line.assign ((size_t)size, 0.0);
}

void EightLineDelay::clear() noexcept
{
    for (auto& line : buffers)
        std::fill (line.begin(), line.end(), 0.0);
}
