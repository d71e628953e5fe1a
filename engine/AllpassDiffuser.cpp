/*
 * Builds the diffuser and empties its feedback loop.
 */
#include "engine/AllpassDiffuser.h"

AllpassDiffuser::AllpassDiffuser (double rate, double maxMs)
    : line (rate, maxMs),
      gain (rate, 0.5)
{
}

void AllpassDiffuser::clear() noexcept
{
    // This feedback sits outside the line, so line.clear() alone would miss it.
    state[0] = 0.0;
    state[1] = 0.0;
    gain.snap();
    line.clear();
}
