#include "core/HalcyraProcessor.h"
#include "engine/ModuleChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Rates no engine can be built for: prepare does not throw, builds for a
// bounded rate (or falls back to 44100 Hz) and the processor still works.
// (The memory each takes is measured by the allocation tests.)
namespace
{
struct RateCase
{
    const char* label;
    double rate;
    double builtRate;
};

const RateCase rateCases[] = {
    {"1e300 Hz", 1e300, ModuleChain::maxSampleRate},
    {"the largest double", std::numeric_limits<double>::max(), ModuleChain::maxSampleRate},
    {"infinity", std::numeric_limits<double>::infinity(), 44100.0},
    {"minus infinity", -std::numeric_limits<double>::infinity(), 44100.0},
    {"NaN", std::nan (""), 44100.0},
};

TEST (SampleRateBound, UnusableRatesPrepareWithoutThrowing)
{
    for (const auto& c : rateCases)
    {
        SCOPED_TRACE (c.label);

        HalcyraProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        EXPECT_NO_THROW (processor.prepareToPlay (c.rate, 256));
        EXPECT_EQ (processor.getModuleChain()->getPreparedRate(), c.builtRate);

        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << channel << ":" << i;
    }
}
} // namespace
