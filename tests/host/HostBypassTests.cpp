#include "tests/host/HostedPlugin.h"

#include "tests/support/Noise.h"
#include "tools/hostkit/BusLayoutProbe.h"

#include <random>
#include <string>
#include <tuple>

// The host's bypass, through the loaded file: JUCE's host side switches the
// format's own bypass (the VST3 bypass parameter, VST2 effSetBypass) and the
// plug-in then passes its input through like a finished Master Bypass, a
// mono input on both outputs.
namespace
{
struct Layout
{
    const char* label;
    int inputs;
    int outputs;
};

const Layout layouts[] = {{"MonoToMono", 1, 1}, {"MonoToStereo", 1, 2}, {"StereoToStereo", 2, 2}};

constexpr unsigned seed = 71;

// The format's bypass takes hold within this many blocks of the first
// bypassed call.
constexpr int settlingBlocks = 2;

class HostBypassTest : public PluginFixture,
                       public testing::WithParamInterface<std::tuple<BuiltPlugin, Layout>>
{
protected:
    void SetUp() override { load (std::get<0> (GetParam())); }
};

TEST_P (HostBypassTest, PassesTheInputThroughLikeMasterBypass)
{
    const auto& layout = std::get<1> (GetParam());
    ASSERT_TRUE (hostkit::applyBusLayout (instance(), layout.inputs, layout.outputs));

    constexpr int block = 256;
    instance().prepareToPlay (sampleRate, block);

    std::cout << "noise seed " << seed << std::endl;
    std::mt19937 generator (seed);
    juce::AudioBuffer<float> buffer (juce::jmax (layout.inputs, layout.outputs), block);
    juce::MidiBuffer midi;

    for (int b = 0; b < settlingBlocks + 4; ++b)
    {
        testsupport::fillWithNoise (buffer, buffer.getNumChannels(), block, generator, 0.5f, layout.inputs, 0.25f);

        const auto input = buffer;
        midi.clear();
        instance().processBlockBypassed (buffer, midi);

        if (b < settlingBlocks)
            continue;

        for (int c = 0; c < layout.outputs; ++c)
            for (int i = 0; i < block; ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (layout.inputs == 1 ? 0 : c, i))
                    << "block " << b << ", channel " << c << ", sample " << i;
    }

    instance().releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Built, HostBypassTest,
                          testing::Combine (testing::ValuesIn (builtPlugins), testing::ValuesIn (layouts)),
                          [] (const testing::TestParamInfo<HostBypassTest::ParamType>& p)
                          {
                              return std::string (std::get<0> (p.param).label) + "_" + std::get<1> (p.param).label;
                          });
} // namespace
