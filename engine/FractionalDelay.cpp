/*
 * Runs whole 16-sample chunks through the mono and stereo delay lines. The mono chunk first tries
 * a block read, possible only when the delay ramp has landed; otherwise it expands the ramp and
 * goes sample by sample, writing before reading. Both routes leave the same buffer contents and
 * write position, so chunks may alternate between them.
 */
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
    // A landed delay of 16 samples or more reaches back past the chunk's
    // writes: the 16 reads are then neighbours in one run, made first.
    if (delay.current == delay.target && processingpath::shortcutsAllowed() && readAhead (delay.current, in, out))
        return;

    // The shortcut above skips this ramp advance, which is harmless because a landed ramp does not
    // move.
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

bool FractionalDelay::readAhead (double d, const double in[16], double out[16]) noexcept
{
    // Written as a negation so that a NaN delay is refused too.
    if (!(d >= 16.0 && d < (double)(size - 1)))
        return false;

    // Sample n reads j + n and the one before it, as readBack would: 16 <= i
    // keeps both off the chunk's earlier writes; the run must not wrap.
    const int32_t i = (int32_t)d;
    int32_t j = writeIndex - i;
    if (j < 0)
        j += size;

    // The run starts at 1 or later because sample 0 also reads a[-1]. With size 100, writeIndex 10
    // and d 20.25, j is 90 and the run would end at 106, so the caller's loop takes over.
    if (j < 1 || j + 16 > size)
        return false;

    const double f = d - i;
    const double* const a = buffer.data() + j;
    // Results wait here because `out` may be `in`, whose samples still have to be stored.
    double y[16];
    for (int n = 0; n < 16; ++n)
        y[n] = (a[n - 1] - a[n]) * f + a[n];

    double* const line = buffer.data();
    // Strictly less, so the index stays below size after the jump; reaching size exactly needs the
    // wrap in the other branch.
    if (writeIndex + 16 < size)
    {
        for (int n = 0; n < 16; ++n)
            line[writeIndex + n] = in[n];

        writeIndex += 16;
    }
    else
    {
        for (int n = 0; n < 16; ++n)
        {
            line[writeIndex] = in[n];
            writeIndex = delayline::advance (writeIndex, size);
        }
    }

    for (int n = 0; n < 16; ++n)
        out[n] = y[n];

    return true;
}
