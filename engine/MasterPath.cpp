#include "engine/MasterPath.h"

#include "engine/ModuleChain.h"
#include "engine/SoftClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{
// Adds both channels of `source` into `destination`, sample by sample.
void addStereoBuffer (float* const* destination, const float* const* source, int numSamples) noexcept
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            destination[c][i] += source[c][i];
}

void copyChannel (const float* from, float* to, int numSamples) noexcept
{
    if (numSamples >= 1)
        std::copy (from, from + numSamples, to);
}

// One pass cleans a channel and copies it; the comparison form vectorizes.
inline void cleanAndCopy (float* const* channels, float* const* dry, int n) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        float* const x = channels[c];
        float* const __restrict d = dry[c];

        for (int i = 0; i < n; ++i)
        {
            const float v = std::fabs (x[i]) <= std::numeric_limits<float>::max() ? x[i] : 0.0f;
            x[i] = v;
            d[i] = v;
        }
    }
}

// The landed gain g on the processed signal, then the mix m with the dry one.
inline void gainAndMix (float* const* wet, float* const* dry, int n, float g, float m) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        float* const __restrict w = wet[c];
        const float* const __restrict d = dry[c];

        for (int i = 0; i < n; ++i)
        {
            const float gained = w[i] * g;
            w[i] = (gained - d[i]) * m + d[i];
        }
    }
}

#if HALCYRA_WIDE_PATH
// The same loops compiled for AVX2, eight floats to a register.
__attribute__ ((target ("avx2"))) void cleanAndCopyWide (float* const* channels, float* const* dry, int n) noexcept
{
    cleanAndCopy (channels, dry, n);
}

__attribute__ ((target ("avx2"))) void gainAndMixWide (float* const* wet, float* const* dry, int n, float g, float m) noexcept
{
    gainAndMix (wet, dry, n, g, m);
}
#else
// Never chosen where there is no AVX2 path.
void cleanAndCopyWide (float* const* channels, float* const* dry, int n) noexcept
{
    cleanAndCopy (channels, dry, n);
}

void gainAndMixWide (float* const* wet, float* const* dry, int n, float g, float m) noexcept
{
    gainAndMix (wet, dry, n, g, m);
}
#endif
} // namespace

bool MasterPath::prepare (double newSampleRate, int maximumBlockSize) noexcept
{
    // A finite rate is bounded to what the engines are built for, so every
    // rate-derived length stays small and in range.
    const auto fs = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? ModuleChain::boundedRate (newSampleRate) : 44100.0;
    const auto b = maximumBlockSize > 0 ? maximumBlockSize : 256;
    sampleRate = fs;
    blockSize = b;

    const auto hasRoom = prepareBuffers (b);

    if (fs > 100.0)
        correlationMeter.prepare (fs);

    gainSmoother.reset (fs);
    mixSmoother.reset (fs);

    return hasRoom;
}

bool MasterPath::prepareBuffers (int numSamples) noexcept
{
    if (numSamples <= capacity)
        return true;

    try
    {
        // Exactly the new size, not a growth factor on top.
        std::vector<float> newWork (2 * static_cast<size_t> (numSamples));
        std::vector<float> newDry (2 * static_cast<size_t> (numSamples));
        workStorage.swap (newWork);
        dryStorage.swap (newDry);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    capacity = numSamples;
    work[0] = workStorage.data();
    work[1] = workStorage.data() + numSamples;
    dry[0] = dryStorage.data();
    dry[1] = dryStorage.data() + numSamples;

    return true;
}

void MasterPath::setBypass (bool shouldBypass) noexcept
{
    if (bypassed.exchange (shouldBypass) == shouldBypass)
        return;

    // The ramps belong to the audio thread; it restarts them itself, so a
    // restart never overlaps a running fade.
    pendingFade.store (shouldBypass ? fadeIntoBypass : fadeOutOfBypass, std::memory_order_release);
}

void MasterPath::takeBypassChange() noexcept
{
    const auto change = pendingFade.exchange (noFadeChange, std::memory_order_acquire);

    if (change == noFadeChange)
        return;

    fadeTowardBypass = change == fadeIntoBypass;
    bypassFadeDone.store (false, std::memory_order_relaxed);

    if (fadeTowardBypass)
    {
        wetFadeOut.restart();
        dryFadeIn.restart();
    }
    else
    {
        wetFadeIn.restart();
        dryFadeOut.restart();
    }
}

void MasterPath::processStereo (float* const* channels, int n, ModuleChain* modules) noexcept
{
    takeBypassChange();

    if (bypassFadeDone.load (std::memory_order_relaxed))
        return;

    // An infinite or NaN input sample becomes 0 before the dry copy, the
    // modules and the meter, none of which could get rid of it.
    if (wide)
        cleanAndCopyWide (channels, dry, n);
    else
        cleanAndCopy (channels, dry, n);

    auto* const* wet = channels;

    if (modules != nullptr)
        modules->process (wet, wet, n);

    // The gain acts on the processed signal only. Once both glides are over,
    // gain and mix are two constants and one pass does both.
    if (gainSmoother.isSteady() && mixSmoother.isSteady())
    {
        const float g = gainSmoother.target;
        const float m = mixSmoother.target;

        if (wide)
            gainAndMixWide (wet, dry, n, g, m);
        else
            gainAndMix (wet, dry, n, g, m);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const auto g = gainSmoother.getNextValue();
            wet[0][i] *= g;
            wet[1][i] *= g;
        }

        for (int i = 0; i < n; ++i)
        {
            const auto m = mixSmoother.getNextValue();

            for (int c = 0; c < 2; ++c)
                wet[c][i] = (wet[c][i] - dry[c][i]) * m + dry[c][i];
        }
    }

    if (isLimiting)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                wet[c][i] = softClip (wet[c][i]);

    // Measured before the crossfade.
    if (metersCorrelation)
        correlationMeter.process (wet[0], wet[1], n);

    if (fadeTowardBypass)
    {
        if (wetFadeOut.isRunning() || dryFadeIn.isRunning())
        {
            wetFadeOut.applyTo (wet, 2, n);
            dryFadeIn.applyTo (dry, 2, n);
            addStereoBuffer (wet, dry, n);
        }
        else
        {
            // Exactly the dry signal, and from the next block on nothing.
            for (int c = 0; c < 2; ++c)
                std::fill (wet[c], wet[c] + n, 0.0f);

            addStereoBuffer (wet, dry, n);
            bypassFadeDone.store (true, std::memory_order_relaxed);
        }
    }
    else if (wetFadeIn.isRunning() || dryFadeOut.isRunning())
    {
        wetFadeIn.applyTo (wet, 2, n);
        dryFadeOut.applyTo (dry, 2, n);
        addStereoBuffer (wet, dry, n);
    }
}

void MasterPath::processMono (const float* input, float* const* outputs, int numOutputs, int n, ModuleChain* modules) noexcept
{
    copyChannel (input, work[0], n);
    copyChannel (input, work[1], n);

    processStereo (work, n, modules);

    if (numOutputs == 1)
    {
        copyChannel (work[0], outputs[0], n);
        correlationMeter.clear();
    }
    else if (numOutputs == 2)
    {
        copyChannel (work[0], outputs[0], n);
        copyChannel (work[1], outputs[1], n);
    }
}
