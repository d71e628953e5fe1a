#include "engine/RampedBiquad.h"

RampedBiquad::RampedBiquad (double rate)
    : b0 (rate, 1.0),
      b1 (rate, 0.0),
      b2 (rate, 0.0),
      a1 (rate, 0.0),
      a2 (rate, 0.0)
{
}

void RampedBiquad::processChunk (const double in[16], double out[16]) noexcept
{
    double b0v[16], b1v[16], a1v[16];
    b0.fill16 (b0v);
    b1.fill16 (b1v);
    a1.fill16 (a1v);

    if (firstOrder)
    {
        for (int n = 0; n < 16; ++n)
            out[n] = firstOrderStep (in[n], b0v[n], b1v[n], a1v[n]);

        return;
    }

    double b2v[16], a2v[16];
    b2.fill16 (b2v);
    a2.fill16 (a2v);

    for (int n = 0; n < 16; ++n)
        out[n] = secondOrderStep (in[n], b0v[n], b1v[n], b2v[n], a1v[n], a2v[n]);
}

RampedBiquad8::RampedBiquad8 (double rate)
    : b0 (rate, 1.0),
      b1 (rate, 0.0),
      b2 (rate, 0.0),
      a1 (rate, 0.0),
      a2 (rate, 0.0)
{
}
