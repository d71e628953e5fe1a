#pragma once

#include "engine/AllpassDiffuser.h"
#include "engine/EightLineDelay.h"
#include "engine/FractionalDelay.h"
#include "engine/LinearRamp.h"
#include "engine/LinearSmoother.h"
#include "engine/ProcessingPath.h"
#include "engine/RampedBiquad.h"
#include "engine/RandomModulator.h"
#include "engine/RandomSource.h"

#include <cstdint>
#include <vector>

// A small room added to the dry signal: four allpass diffusers in series feed
// an eight-line feedback delay network with Householder-style mixing, slow
// random glides on the line delays and a first-order damping low-pass.
// Switching the module off only skips it, so its tail resumes; reset() (the
// processor's, after the first build) clears the network and restarts the
// glides but keeps the loop-gain smoother. Built for a rate above 100 Hz.
// Setters and processing run on the audio thread; in place allowed.
class AmbienceEngine
{
public:
    // Each new engine draws its random points from a generator seeded with
    // this (the module's code), so a render is reproducible.
    static constexpr uint32_t randomSeed = 3u;

    // The diffuser lines hold 20 ms; size is bounded to 0..1, where the
    // longest diffuser delay is 16.5 ms and the loop gain 0.6.
    static constexpr double diffuserMaxMs = 20.0;

    explicit AmbienceEngine (double sampleRate);

    AmbienceEngine (const AmbienceEngine&) = delete; // the modulators refer to `random`
    AmbienceEngine& operator= (const AmbienceEngine&) = delete;

    // Wet level as a linear gain, over 100 ms; bounded to 0..1 (a NaN gives 0).
    void setLevel (double gain) noexcept;

    // Room size from 0 to 1 (bounded there; a NaN gives 0). The loop gain
    // glides over 10 ms whatever rampMs is; the diffuser delays glide over
    // rampMs, or jump when it is 0 or less.
    void setSize (double size, double rampMs) noexcept;

    // Damping low-pass cutoff in Hz, designed within 20 Hz .. 0.499 x rate;
    // the coefficients glide over 100 ms.
    void setDamping (double cutoffHz) noexcept;

    void reset() noexcept;

    // The loop gain the network applied last (it glides to a new size over
    // 10 ms) and the wet output scale, which follows the size at once.
    float getLoopGain() const noexcept { return decay.current; }
    double getOutputScale() const noexcept { return outScale; }

    void processSample (const double in[2], double out[2]) noexcept
    {
        heldChunks = 0; // the glides move on by one sample
        if (diffuserStatesInLines)
            restoreDiffuserStates();

        const double x0 = in[0];
        const double x1 = in[1];

        double u[2] = {x0, x1};
        for (auto& diffuser : diffusers)
            diffuser.processSample (u, u);

        double wet[2];
        runNetwork (u, wet);

        const double lv = level.next();
        out[0] = x0 + wet[0] * lv;
        out[1] = x1 + wet[1] * lv;
    }

    void processChunk (const double in[2][16], double out[2][16]) noexcept;

private:
    RandomSource random{randomSeed};
    std::vector<RandomModulator> modulators; // eight, one per line
    EightLineDelay lines;
    LinearSmoother decay; // the loop gain on every line output
    LinearRamp level;     // the wet level
    RampedBiquad8 dampingFilter;
    std::vector<AllpassDiffuser> diffusers; // four, in series
    double lineOut[8] = {};                 // the last filtered output of each line
    double baseDelay[8] = {};               // samples
    double modDepth[8] = {};                // samples
    double outScale = 0.3535;               // 0.3535 / loop gain
    int32_t heldChunks = 0;                 // chunks every glide stays in its segment, counted down
    bool landed = false;                    // the loop gain and the damping coefficients hold
    bool diffusersLanded = false;           // every diffuser's ramps hold
    // While they hold, each diffuser's delay split once into its parts, and
    // whether the diffusers' feedback states are left in their lines.
    AllpassDiffuser::Prepared preparedDiffusers[4];
    bool diffuserStatesInLines = false;
    bool delaysFitAhead = false;            // every line delay lies where reads can come first
    double piOverFs;
    double sampleRate;
    bool wide; // chosen when built: see processingpath::wideChosen

    void restoreDiffuserStates() noexcept
    {
        for (auto& diffuser : diffusers)
            diffuser.restoreState();

        diffuserStatesInLines = false;
    }

    // The chunk form; Wide takes the AVX2 reads, inside processChunkWide only.
    template <bool Wide>
    void processChunkWith (const double in[2][16], double out[2][16]) noexcept;
#if HALCYRA_WIDE_PATH
    HALCYRA_AVX2_FLATTEN void processChunkWide (const double in[2][16], double out[2][16]) noexcept;
#endif

    template <bool Wide>
    void networkChunk (const double u[2][16], double wet[2][16]) noexcept;

    bool landedNow() const noexcept;

#if HALCYRA_WIDE_PATH
    // networkChunk with the shortcuts allowed and a first-order damping,
    // for a chunk whose reads all reach back past its writes; false, with
    // nothing done, for any other chunk. Gliding: the loop gain or the
    // damping coefficients may move, and advance once per sample.
    template <bool Gliding>
    __attribute__ ((target ("avx2"), noinline)) bool networkAheadWide (const double u[2][16], const double delays[8][16], double wet[2][16]) noexcept;
#endif

    // One sample of the network on the diffused input u; writes the wet
    // signal, already scaled by outScale.
    void runNetwork (const double u[2], double wet[2]) noexcept
    {
        const double fb = feedbackOf (lineOut);

        double delays[8];
        for (int k = 0; k < 8; ++k)
            delays[k] = modulators[(size_t)k].next() * modDepth[k] + baseDelay[k];

        // Each line takes its channel's input plus a quarter of all outputs
        // minus its own: a Householder reflection of the eight lines.
        double o[8];
        for (int k = 0; k < 8; ++k)
            o[k] = (u[k & 1] + fb) - lineOut[k];

        lines.processSample (o, delays, o);

        const double gdec = decay.getNextValue();
        for (int k = 0; k < 8; ++k)
            o[k] = o[k] * gdec;

        dampingFilter.processSample (o, lineOut);

        const double wetL = (((0.0 + lineOut[0]) + lineOut[2]) + lineOut[4]) + lineOut[6];
        const double wetR = (((0.0 + lineOut[1]) + lineOut[3]) + lineOut[5]) + lineOut[7];
        wet[0] = wetL * outScale;
        wet[1] = wetR * outScale;
    }

    // What every line takes of the outputs y of the sample before: a quarter
    // of their sum. Each sample's feedback comes from these outputs alone,
    // so it is made from them where it is needed and never stored.
    static double feedbackOf (const double y[8]) noexcept
    {
        double sum = y[0] + 0.0;
        for (int k = 1; k < 8; ++k)
            sum = sum + y[k];

        return sum * 0.25;
    }
};
