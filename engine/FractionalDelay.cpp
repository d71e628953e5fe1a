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

bool StereoFractionalDelay::readAhead16 (double d, double out[2][16]) const noexcept
{
    if (!(d >= 16.0 && d < (double)(size - 1)))
        return false;

    // Sample n reads j + n and the one before it; 16 <= i keeps both older
    // than the chunk, i <= size - 2 keeps the one before off sample n's write.
    const int32_t i = (int32_t)d;
    int32_t j = writeIndex - i;
    if (j < 0)
        j += size;

    if (j < 1 || j + 16 > size)
        return false;

    const double f = d - i;
    const double* const l = left.data() + j;
    const double* const r = right.data() + j;

    for (int n = 0; n < 16; ++n)
    {
        const double a = l[n];
        const double b = l[n - 1];
        out[0][n] = (b - a) * f + a;
    }

    for (int n = 0; n < 16; ++n)
    {
        const double a = r[n];
        const double b = r[n - 1];
        out[1][n] = (b - a) * f + a;
    }

    return true;
}

void StereoFractionalDelay::write16 (const double in[2][16]) noexcept
{
    double* const l = left.data();
    double* const r = right.data();
    const int32_t length = size;
    int32_t w = writeIndex;

    // Mostly the chunk fits before the buffer's end: one straight run.
    if (w + 16 < length)
    {
        for (int n = 0; n < 16; ++n)
            l[w + n] = in[0][n];

        for (int n = 0; n < 16; ++n)
            r[w + n] = in[1][n];

        writeIndex = w + 16;
        return;
    }

    for (int n = 0; n < 16; ++n)
    {
        l[w] = in[0][n];
        r[w] = in[1][n];
        w = delayline::advance (w, length);
    }

    writeIndex = w;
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
