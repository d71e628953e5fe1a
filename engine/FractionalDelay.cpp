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

void StereoFractionalDelay::processChunk (const double in[2][16], const double delays[2][16], double out[2][16]) noexcept
{
    run16 (
        delays,
        [in] (int n, double x[2])
        {
            x[0] = in[0][n];
            x[1] = in[1][n];
        },
        [out] (int n, const double y[2])
        {
            out[0][n] = y[0];
            out[1][n] = y[1];
        });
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
