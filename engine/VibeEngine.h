#pragma once

#include "engine/ModulatedDelay.h"
#include "engine/ProcessingPath.h"

// The vibrato module: the whole signal is replaced by a copy read from a
// stereo line whose delay swings under a sine LFO. Built for one sample rate
// with a line long enough for 50 cents at 0.05 Hz; it starts with depth 0 and
// a still LFO until the first rate and depth arrive. reset() clears the line,
// lands the ramps and returns the LFO to phase 0 with the channel offsets it
// had reached. Audio thread only (setters included); in place allowed.
class VibeEngine
{
public:
    explicit VibeEngine (double sampleRate);

    // 2^(cents / 1200) - 1, gliding over 100 ms. Negative or NaN ratios mean
    // no vibrato; large ones stop at the line's depth cap (its length - 1 ms).
    void setDepthRatio (double ratio) noexcept;

    // LFO rate in Hz, gliding over 100 ms, bounded to 0.05 .. 10 Hz (NaN gives
    // 0.05): the line is sized for 0.05 Hz, and at 10 Hz the oscillator's
    // overshoot stays well inside the line at any sample rate.
    void setRate (double hz) noexcept;

    // Phase of the right channel against the left, in degrees, gliding over
    // 100 ms; bounded to 0 .. 180 (NaN gives 0).
    void setSpread (double degrees) noexcept;

    void reset() noexcept;

    void processSample (const double in[2], double out[2]) noexcept { delay.processSample (in, out); }
    void processChunk (const double in[2][16], double out[2][16]) noexcept
    {
#if HALCYRA_WIDE_PATH
        if (wide)
        {
            processChunkWide (in, out);
            return;
        }
#endif

        delay.processChunk (in, out);
    }

    // A read-only view of the delay, for tests.
    const ModulatedDelay& getModulatedDelay() const noexcept
    {
        return delay;
    }

private:
#if HALCYRA_WIDE_PATH
    HALCYRA_AVX2_FLATTEN void processChunkWide (const double in[2][16], double out[2][16]) noexcept;
#endif

    ModulatedDelay delay;
    bool wide; // chosen when built: see processingpath::wideChosen
};
