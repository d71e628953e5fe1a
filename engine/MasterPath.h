#pragma once

#include "engine/CorrelationMeter.h"
#include "engine/FadeRamp.h"
#include "engine/LinearSmoother.h"
#include "engine/ProcessingPath.h"

#include <atomic>
#include <vector>

class ModuleChain;

// The audio work around the module chain: a dry copy of the block, the chain,
// the smoothed master gain on the processed signal, the smoothed dry/wet mix,
// the soft clipper when limiting, the correlation meter and the master bypass
// crossfade (441 samples each way; once fully bypassed a block passes
// untouched).
//
// Threads: setBypass on any thread, without a lock; publishedCorrelation is
// read by the editor. Everything else runs on the audio thread, or in prepare,
// which the host never overlaps with processing. Allocates only in prepare and
// in prepareBuffers for a block longer than any before. The caller sets
// flush-to-zero and denormals-are-zero around processing.
class MasterPath
{
public:
    // A rate that is infinite, not a number or 0 or less falls back to
    // 44100 Hz, a finite one is bounded as ModuleChain::boundedRate; a block
    // size of 0 or less becomes 256. Sizes the buffers, prepares the meter for
    // a rate above 100 Hz and stands both smoothers on their targets. False
    // when the buffers could not grow; the rest is prepared all the same.
    bool prepare (double newSampleRate, int maximumBlockSize) noexcept;

    // The rate and block size as the last prepare bounded them.
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    // Room for blocks of numSamples; allocates only beyond the longest so
    // far. False when that failed: the buffers keep their old size.
    bool prepareBuffers (int numSamples) noexcept;

    // Any thread. A change restarts the two ramps of its direction once; the
    // audio thread takes it over at its next block.
    void setBypass (bool shouldBypass) noexcept;

    void setGainTarget (float gain) noexcept { gainSmoother.setTargetValue (gain); }
    void setMixTarget (float fraction) noexcept { mixSmoother.setTargetValue (fraction); }
    void setLimiting (bool isOn) noexcept { isLimiting = isOn; }
    void setCorrelationMetering (bool isOn) noexcept { metersCorrelation = isOn; }

    // Two channels in place, numSamples no longer than prepareBuffers allowed;
    // a null chain skips the modules. An infinite or NaN input sample becomes
    // 0 before anything reads it.
    void processStereo (float* const* channels, int numSamples, ModuleChain* modules) noexcept;

    // One input through the stereo path, on both channels of the work buffer.
    // One output takes channel 0 and the meter shows 0; two take both; any
    // other count takes nothing. The input may be outputs[0].
    void processMono (const float* input, float* const* outputs, int numOutputs, int numSamples, ModuleChain* modules) noexcept;

    // Whether the fade into bypass has finished, so blocks pass untouched.
    bool isFullyBypassed() const noexcept { return bypassFadeDone.load (std::memory_order_relaxed); }

    // The correlation of the last few tens of milliseconds, -1 to 1, stored
    // once per metered sample.
    std::atomic<float>& publishedCorrelation() noexcept { return correlationMeter.correlation; }
    const std::atomic<float>& publishedCorrelation() const noexcept { return correlationMeter.correlation; }

private:
    enum PendingFade : int
    {
        noFadeChange = 0,
        fadeIntoBypass,
        fadeOutOfBypass
    };

    // Audio thread: restarts the ramps for a bypass change made since the last call.
    void takeBypassChange() noexcept;

    double sampleRate = 44100.0;
    int blockSize = 256;

    // Two channels each, `capacity` samples per channel.
    std::vector<float> workStorage;
    std::vector<float> dryStorage;
    int capacity = 0;
    float* work[2] = {nullptr, nullptr};
    float* dry[2] = {nullptr, nullptr};

    bool wide = processingpath::wideChosen(); // see processingpath::wideChosen

    LinearSmoother gainSmoother;
    LinearSmoother mixSmoother;
    CorrelationMeter correlationMeter;
    bool isLimiting = false;
    bool metersCorrelation = true;

    // They start at the end of their runs: the output is the processed signal.
    FadeRamp wetFadeIn = FadeRamp::fadeInRamp();
    FadeRamp dryFadeIn = FadeRamp::fadeInRamp();
    FadeRamp wetFadeOut = FadeRamp::fadeOutRamp();
    FadeRamp dryFadeOut = FadeRamp::fadeOutRamp();

    // The master bypass as last set, and the pending restart it leaves for
    // the audio thread.
    std::atomic<bool> bypassed{false};
    std::atomic<int> pendingFade{noFadeChange};

    // Audio thread: the direction of the last restart, and whether the fade
    // into bypass has finished.
    bool fadeTowardBypass = false;
    std::atomic<bool> bypassFadeDone{false};
};
