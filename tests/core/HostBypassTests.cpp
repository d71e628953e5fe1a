/*
 * Feeds identical noise to two processors, one with its master bypass parameter on and one called
 * through processBlockBypassed, and requires identical samples from both. The first processor is
 * run past its crossfade before comparing, while the second needs no such lead-in. Each layout
 * starts with new processors and the same seed, so a failure can be repeated.
 */
#include "core/HalcyraProcessor.h"

#include "tests/support/Noise.h"

#include <gtest/gtest.h>

#include <random>

// The host's own bypass (processBlockBypassed) must sound like the plug-in's
// Master Bypass once its crossfade has finished, in every accepted layout.
namespace
{
struct Layout
{
    int inputs;
    int outputs;
};

const Layout layouts[] = {{1, 1}, {1, 2}, {2, 2}};

constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr unsigned seed = 11;

juce::AudioBuffer<float> hostBlock (const Layout& layout, std::mt19937& generator)
{
    juce::AudioBuffer<float> buffer (juce::jmax (layout.inputs, layout.outputs), block);

    // Channels past the inputs hold what the host left there.
    testsupport::fillWithNoise (buffer, buffer.getNumChannels(), block, generator, 0.5f, layout.inputs, 0.25f);

    return buffer;
}

// The layout is set before prepareToPlay, so that the processor prepares for the channels it will
// be given.
void applyLayout (HalcyraProcessor& processor, const Layout& layout)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (layout.inputs));
    buses.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (layout.outputs));
    ASSERT_TRUE (processor.setBusesLayout (buses));
    processor.prepareToPlay (rate, block);
}

TEST (HostBypass, SoundsLikeMasterBypassInEveryLayout)
{
    std::cout << "noise seed " << seed << std::endl;

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (std::to_string (layout.inputs) + " in, " + std::to_string (layout.outputs) + " out");

        HalcyraProcessor masterBypassed;
        HalcyraProcessor hostBypassed;
        applyLayout (masterBypassed, layout);
        applyLayout (hostBypassed, layout);
        masterBypassed.parameters[ParameterIndex::masterBypass]->setValue (1.0f);

        std::mt19937 generator (seed);
        juce::MidiBuffer midi;

        // Past the 441-sample crossfade and the block that ends it.
        for (int b = 0; b < 4; ++b)
        {
            auto buffer = hostBlock (layout, generator);
            masterBypassed.processBlock (buffer, midi);
        }

        // The 1024 samples above cover the crossfade, which ends in the second block. From here on
        // the outputs must match exactly, without a tolerance.
        for (int b = 0; b < 4; ++b)
        {
            const auto input = hostBlock (layout, generator);
            auto viaMaster = input;
            auto viaHost = input;
            masterBypassed.processBlock (viaMaster, midi);
            hostBypassed.processBlockBypassed (viaHost, midi);

            for (int c = 0; c < layout.outputs; ++c)
                for (int i = 0; i < block; ++i)
                {
                    ASSERT_EQ (viaHost.getSample (c, i), viaMaster.getSample (c, i)) << "channel " << c << ", sample " << i;
                    // Bypass returns the input unchanged. With one input and two outputs, channel
                    // 1 must be a copy of channel 0 and not the noise it held before.
                    ASSERT_EQ (viaHost.getSample (c, i), input.getSample (layout.inputs == 1 ? 0 : c, i));
                }
        }
    }
}
} // namespace
