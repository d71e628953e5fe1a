#pragma once

#include "engine/FractionalDelay.h"
#include "engine/LinearRamp.h"
#include "engine/QuadratureLfo.h"

// A stereo delay whose read position swings between 0 and `depth` samples
// under a QuadratureLfo; the output is the delayed signal only. The depth
// follows the pitch ratio and the rate, so the pitch swing stays the same at
// every rate, and it is capped so the line is never read past its end.
// Audio thread only; in place allowed.
struct ModulatedDelay
{
    // The line holds the depth of `maxCents` at `minRateHz`; the LFO stands
    // still at phase 0 and the depth is 0 until the owner sets them.
    ModulatedDelay (double rate, double maxCents, double minRateHz);

    double maxDelayMs;
    LinearRamp depth; // in samples
    StereoFractionalDelay line;
    QuadratureLfo lfo;
    double sampleRate;
    double depthRatio = 0.0; // 2^(cents/1200) - 1
    double omega;            // LFO rate in rad/s

    void setRate (double hz, double rampMs) noexcept;
    void setDepthRatio (double ratio, double rampMs) noexcept;
    void updateDepth (double rampMs) noexcept;

    void processSample (const double in[2], double out[2]) noexcept
    {
        const double dep = depth.next();

        double l[2];
        lfo.processSample (l);

        const double delays[2] = {dep * l[0], dep * l[1]};
        line.processSample (in, delays, out);
    }

    void processChunk (const double in[2][16], double out[2][16]) noexcept;

    // The chunk form; Wide takes the AVX2 reads, for owners' AVX2 code only.
    template <bool Wide>
    void processChunkWith (const double in[2][16], double out[2][16]) noexcept
    {
        double dep[16];
        depth.fill16 (dep);

        double l[2][16];
        lfo.processChunk (l);

        double delays[2][16];
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 16; ++n)
                delays[c][n] = dep[n] * l[c][n];

#if HALCYRA_WIDE_PATH
        // The wide form writes the whole chunk into the line before any
        // read, so it may read straight into out, even when out is in.
        if constexpr (Wide)
            if (line.processChunkSharedWide<1> (in, &delays, reinterpret_cast<double (*)[2][16]> (out)))
                return;
#endif

        line.processChunk (in, delays, out);
    }

    void reset() noexcept;
};
