/*
 * Runs HalcyraProcessor and ModuleChain under a restricted heap to check their memory use and
 * their behaviour when allocations fail. Each test first prepares at an ordinary setting, then
 * opens a ScopedHeapLimit block around the one call under test, and makes most of its checks after
 * the block has lifted the restrictions. The restrictions hold for the whole process, so
 * everything a test needs for itself is best allocated before them.
 */
#include "core/HalcyraProcessor.h"
#include "engine/ModuleChain.h"

#include "HeapLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Preparing at any rate a host may send stays within a few tens of megabytes
// and never throws; a failed build is built again by the next prepare.
namespace
{
constexpr long long megabyte = 1024 * 1024;

// Far above what the engines need at their highest rate, far below what an
// unbounded build asks for at 1e8 Hz (about 1.7 GB).
constexpr long long limitAboveLiveBytes = 256 * megabyte;
// The heap limit is four times this, so a prepare that uses too much can still finish and be
// reported with its figure.
constexpr long long maxPrepareBytes = 64 * megabyte;

// Every engine's buffers fail at this size, and nothing else that prepare allocates.
constexpr size_t failingBufferBytes = 64 * 1024;

// Lifts the limit and the simulated failure however a test ends.
struct ScopedHeapLimit
{
    // The limit is relative to what is live at this moment, and the peak restarts from there. The
    // simulated failure is not set here; tests that want it switch it on afterwards, and the
    // destructor clears both.
    explicit ScopedHeapLimit (long long bytesAboveLive)
    {
        heapLimit::setLimit (static_cast<size_t> (heapLimit::liveBytes() + bytesAboveLive));
        heapLimit::resetPeak();
    }

    ~ScopedHeapLimit()
    {
        heapLimit::setLimit (0);
        heapLimit::failAllocationsOfAtLeast (0);
    }
};

struct RateCase
{
    const char* label;
    double rate;
    double builtRate; // what the engines are built for
};

// Finite rates above the chain's maximum are expected to be built at that maximum, while
// infinities and NaN fall back to 44100. 768 kHz is kept as it is.
const RateCase rateCases[] = {
    {"768 kHz", 768000.0, 768000.0},
    {"1e8 Hz", 1e8, ModuleChain::maxSampleRate},
    {"1e9 Hz", 1e9, ModuleChain::maxSampleRate},
    {"1e12 Hz", 1e12, ModuleChain::maxSampleRate},
    {"1e300 Hz", 1e300, ModuleChain::maxSampleRate},
    {"the largest double", std::numeric_limits<double>::max(), ModuleChain::maxSampleRate},
    {"infinity", std::numeric_limits<double>::infinity(), 44100.0},
    {"minus infinity", -std::numeric_limits<double>::infinity(), 44100.0},
    {"NaN", std::nan (""), 44100.0},
};

TEST (MemoryLimit, PrepareAtAnyRateStaysSmallAndDoesNotThrow)
{
    for (const auto& c : rateCases)
    {
        SCOPED_TRACE (c.label);

        HalcyraProcessor processor;
        // A first build at a normal rate, so the case below measures a prepare that replaces
        // existing engines.
        processor.prepareToPlay (48000.0, 512);

        const auto before = heapLimit::liveBytes();
        {
            const ScopedHeapLimit limit (limitAboveLiveBytes);
            EXPECT_NO_THROW (processor.prepareToPlay (c.rate, 512));
            // The peak includes temporary memory and any old and new engines held at the same
            // time, not only what remains afterwards.
            const auto used = heapLimit::peakBytes() - before;
            std::cout << c.label << ": prepare took at most " << (double)used / (double)megabyte << " MB" << std::endl;
            EXPECT_LT (used, maxPrepareBytes);
        }

        EXPECT_TRUE (processor.isPrepared());
        EXPECT_EQ (processor.getModuleChain()->getPreparedRate(), c.builtRate);
        EXPECT_EQ (processor.getModuleChain()->ensemble->getSampleRate(), c.builtRate);

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        // A single impulse gives the engines something to respond to, so a build that turns
        // unstable can show up as a non-finite sample.
        buffer.setSample (0, 0, 1.0f);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << channel << ":" << i;
    }
}

TEST (MemoryLimit, AFailedBuildIsBuiltAgainAtTheSameRate)
{
    HalcyraProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // Kept only to compare addresses later; the chain owns the object.
    const auto* vibe = processor.getModuleChain()->vibe.get();

    {
        const ScopedHeapLimit limit (limitAboveLiveBytes);
        heapLimit::failAllocationsOfAtLeast (failingBufferBytes);
        EXPECT_NO_THROW (processor.prepareToPlay (96000.0, 512));
    }

    // The chain stays whole, built for the old rate.
    EXPECT_FALSE (processor.isPrepared());
    EXPECT_EQ (processor.getModuleChain()->vibe.get(), vibe);
    EXPECT_EQ (processor.getModuleChain()->getPreparedRate(), 48000.0);
    EXPECT_EQ (processor.getModuleChain()->ensemble->getSampleRate(), 48000.0);

    // The same rate as the failed attempt: it must not be taken as already prepared.
    EXPECT_NO_THROW (processor.prepareToPlay (96000.0, 512));
    EXPECT_TRUE (processor.isPrepared());
    EXPECT_EQ (processor.getModuleChain()->getPreparedRate(), 96000.0);
    EXPECT_EQ (processor.getModuleChain()->ensemble->getSampleRate(), 96000.0);
}

// Calls the chain directly, where the failure surfaces as std::bad_alloc, whereas the processor's
// prepareToPlay in the test above must not throw.
TEST (MemoryLimit, AFailedChainBuildChangesNothing)
{
    ModuleChain chain;
    chain.prepare (48000.0f);
    const auto* ambience = chain.ambience.get();

    {
        const ScopedHeapLimit limit (limitAboveLiveBytes);
        heapLimit::failAllocationsOfAtLeast (failingBufferBytes);
        EXPECT_THROW (chain.prepare (96000.0f), std::bad_alloc);
    }

    // The same address and the old rate show that the failed build did not replace this engine.
    EXPECT_EQ (chain.ambience.get(), ambience);
    EXPECT_EQ (chain.getPreparedRate(), 48000.0);

    chain.prepare (96000.0f);
    EXPECT_EQ (chain.getPreparedRate(), 96000.0);
    EXPECT_EQ (chain.ensemble->getSampleRate(), 96000.0);
}

TEST (MemoryLimit, ABlockTooLongForMemoryPassesUnprocessed)
{
    HalcyraProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    // One channel of this length takes 32768 * 4 = 131072 bytes, twice the failing size, so a work
    // buffer that long is refused. The processor was prepared for only 64 samples.
    constexpr int longBlock = 32768;
    juce::AudioBuffer<float> buffer (2, longBlock);

    for (int i = 0; i < longBlock; ++i)
        buffer.setSample (0, i, 0.25f), buffer.setSample (1, i, -0.25f);

    // A deep copy to compare with, made before the failure is switched on because it is itself
    // over the failing size.
    const auto input = buffer;
    juce::MidiBuffer midi;

    {
        const ScopedHeapLimit limit (limitAboveLiveBytes);
        heapLimit::failAllocationsOfAtLeast (failingBufferBytes);
        EXPECT_NO_THROW (processor.processBlock (buffer, midi));
    }

    // Exact equality is intended: the block has to come back untouched, not merely close to the
    // input.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < longBlock; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i)) << channel << ":" << i;
}
} // namespace
