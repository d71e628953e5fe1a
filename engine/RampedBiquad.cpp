/*
 * Filters sixteen samples per call, carrying on from the z1 and z2 that processSample also uses.
 * Landed second-order coefficients run as constants; otherwise processChunkRamped expands the
 * ramps into one coefficient per sample. Both routes store the states back at the end.
 */
#include "engine/RampedBiquad.h"

RampedBiquad::RampedBiquad (double rate)
    : b0 (rate, 1.0),
      b1 (rate, 0.0),
      b2 (rate, 0.0),
      a1 (rate, 0.0),
      a2 (rate, 0.0)
{
}

// The states live in locals for the chunk: stored through `out`, they would
// be reloaded every sample. Each step is that of firstOrderStep or
// secondOrderStep. Landed second-order coefficients are five constants.
void RampedBiquad::processChunk (const double in[16], double out[16]) noexcept
{
    // The comparison is exact, so one coefficient still gliding sends the whole chunk to the
    // ramped path.
    if (firstOrder || !(b0.current == b0.target && b1.current == b1.target && b2.current == b2.target && a1.current == a1.target && a2.current == a2.target))
    {
        processChunkRamped (in, out);
        return;
    }

    const double c0 = b0.current, c1 = b1.current, c2 = b2.current, d1 = a1.current, d2 = a2.current;
    double s1 = z1;
    double s2 = z2;

    for (int n = 0; n < 16; ++n)
    {
        const double x = in[n];
        const double y = c0 * x + s1;
        // s1 needs the previous s2, so it is updated first. From zero states, an input of 1 then 0
        // gives c0, then c1 - d1 * c0.
        s1 = c1 * x - d1 * y + s2;
        s2 = c2 * x - d2 * y;
        out[n] = y;
    }

    z1 = s1;
    z2 = s2;
}

void RampedBiquad::processChunkRamped (const double in[16], double out[16]) noexcept
{
    double b0v[16], b1v[16], a1v[16];
    b0.fill16 (b0v);
    b1.fill16 (b1v);
    a1.fill16 (a1v);

    double s1 = z1;

    if (firstOrder)
    {
        for (int n = 0; n < 16; ++n)
        {
            const double x = in[n];
            const double y = b0v[n] * x + s1;
            s1 = b1v[n] * x - a1v[n] * y;
            out[n] = y;
        }

        z1 = s1;
        return;
    }

    double b2v[16], a2v[16];
    b2.fill16 (b2v);
    a2.fill16 (a2v);

    double s2 = z2;

    for (int n = 0; n < 16; ++n)
    {
        // x is copied before out[n] is written, since both may be the same array.
        const double x = in[n];
        const double y = b0v[n] * x + s1;
        s1 = b1v[n] * x - a1v[n] * y + s2;
        s2 = b2v[n] * x - a2v[n] * y;
        out[n] = y;
    }

    z1 = s1;
    z2 = s2;
}

RampedBiquad8::RampedBiquad8 (double rate)
    : b0 (rate, 1.0),
      b1 (rate, 0.0),
      b2 (rate, 0.0),
      a1 (rate, 0.0),
      a2 (rate, 0.0)
{
}
