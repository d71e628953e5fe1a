#include "engine/AllpassDiffuser.h"

#include "engine/ProcessingPath.h"

AllpassDiffuser::AllpassDiffuser (double rate, double maxMs)
    : line (rate, maxMs),
      gain (rate, 0.5)
{
}

void AllpassDiffuser::clear() noexcept
{
    state[0] = 0.0;
    state[1] = 0.0;
    gain.snap();
    line.clear();
}

void AllpassDiffuser::processChunk (const double x[2][16], double y[2][16]) noexcept
{
    // With both ramps landed and the loop longer than the chunk, every state
    // the chunk feeds back is already in the line: read them all first, and
    // the 16 samples no longer wait on each other.
    if (gain.current == gain.target && line.delay.current == line.delay.target && processingpath::shortcutsAllowed())
    {
        double fed[2][16];

        if (line.readAhead16 (line.delay.current, fed))
        {
            const double g = gain.current;
            double v[2][16];

            for (int c = 0; c < 2; ++c)
            {
                v[c][0] = x[c][0] + g * state[c];
                y[c][0] = state[c] - g * v[c][0];

                for (int n = 1; n < 16; ++n)
                {
                    v[c][n] = x[c][n] + g * fed[c][n - 1];
                    y[c][n] = fed[c][n - 1] - g * v[c][n];
                }
            }

            line.write16 (v);
            state[0] = fed[0][15];
            state[1] = fed[1][15];
            return;
        }
    }

    double g[16], d[16];
    gain.fill16 (g);
    line.delay.fill16 (d);

    // Locals for the state: written through `y`, it would be reloaded every sample.
    double s0 = state[0];
    double s1 = state[1];

    double d2[2][16];
    for (int n = 0; n < 16; ++n)
    {
        d2[0][n] = d[n];
        d2[1][n] = d[n];
    }

    line.run16 (
        d2,
        [&] (int n, double v[2])
        {
            v[0] = x[0][n] + g[n] * s0;
            v[1] = x[1][n] + g[n] * s1;
            y[0][n] = s0 - g[n] * v[0];
            y[1][n] = s1 - g[n] * v[1];
        },
        [&] (int, const double fed[2])
        {
            s0 = fed[0];
            s1 = fed[1];
        });

    state[0] = s0;
    state[1] = s1;
}
