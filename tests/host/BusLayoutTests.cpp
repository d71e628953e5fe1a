/*
 * One table of input and output channel counts drives three tests, each run once per built plug-in
 * file. They check the plug-in's answer to each layout, a stereo render after the whole table has
 * been asked, and the channel counts once an accepted layout is applied. Each test loads its own
 * instance, so layouts asked or applied in one cannot affect another.
 */
#include "tests/host/HostedPlugin.h"

#include "tools/hostkit/BusLayoutProbe.h"
#include "tools/hostkit/OfflineRender.h"

namespace
{
struct LayoutCase
{
    int inputs;
    int outputs;
    bool accepted;
};

const LayoutCase layoutCases[] = {
    {1, 1, true},
    {1, 2, true},
    {2, 2, true},
    {2, 1, false},
    {1, 0, false},
    {0, 2, false},
    {0, 1, false},
    {2, 0, false},
    {6, 6, false},
    {2, 6, false},
    {1, 6, false},
};

using BusLayoutTest = HostedPlugin;

TEST_P (BusLayoutTest, AcceptsMonoAndStereoLayoutsOnly)
{
    for (const auto& row : layoutCases)
    {
        SCOPED_TRACE (std::to_string (row.inputs) + " -> " + std::to_string (row.outputs));

        const auto answer = hostkit::askBusLayout (instance(), row.inputs, row.outputs);
        EXPECT_EQ (answer, row.accepted ? hostkit::LayoutAnswer::accepted : hostkit::LayoutAnswer::refused);
    }
}

// Being asked for layouts it refuses (no bus, six channels) must leave the
// plug-in working: a host that probes before choosing then renders stereo.
TEST_P (BusLayoutTest, RendersStereoAfterBeingProbed)
{
    for (const auto& row : layoutCases)
        hostkit::askBusLayout (instance(), row.inputs, row.outputs);

    // The table ends on a refused row, so this makes the last question an accepted one, and mono
    // rather than the stereo rendered below.
    hostkit::askBusLayout (instance(), 1, 1);

    // Bypassed, the plug-in hands back the host's buffer after its fade.
    constexpr int fadeSamples = 441;
    hostkit::findParameter (instance(), "Master Bypass")->setValue (1.0f);

    juce::AudioBuffer<float> input (2, 1024);

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // The ramp runs from 0.001 to 1.024 with opposite signs per channel, so silence, swapped
        // channels or a shift by one sample would fail the exact comparison.
        input.setSample (0, i, 0.001f * static_cast<float> (i + 1));
        input.setSample (1, i, -0.001f * static_cast<float> (i + 1));
    }

    const auto output = hostkit::renderOffline (instance(), input, sampleRate, 256);

    ASSERT_EQ (output.getNumChannels(), 2);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = fadeSamples; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i)) << "channel " << channel << ", sample " << i;
}

TEST_P (BusLayoutTest, HostCanSelectEachAcceptedLayout)
{
    for (const auto& row : layoutCases)
    {
        // The accepted rows are applied in turn to the same instance, which also covers switching
        // from 1 -> 1 to 1 -> 2 to 2 -> 2.
        if (!row.accepted)
            continue;

        SCOPED_TRACE (std::to_string (row.inputs) + " -> " + std::to_string (row.outputs));
        ASSERT_TRUE (hostkit::applyBusLayout (instance(), row.inputs, row.outputs));
        EXPECT_EQ (instance().getMainBusNumInputChannels(), row.inputs);
        EXPECT_EQ (instance().getMainBusNumOutputChannels(), row.outputs);
    }
}

HALCYRA_INSTANTIATE_FOR_BUILT_PLUGINS (BusLayoutTest);
} // namespace
