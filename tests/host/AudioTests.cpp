#include "tests/host/HostedPlugin.h"

#include "tools/hostkit/BusLayoutProbe.h"
#include "tools/hostkit/OfflineRender.h"

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
constexpr int unchecked = -1;

using Settings = std::vector<std::pair<const char*, float>>;

// Every module switched off, the mix fully wet and the gain at 0.0 dB: the
// chain has nothing to do.
const Settings modulesOff{
    {"Contour Bypass", 0.0f},
    {"Vibe Bypass", 0.0f},
    {"Slapback Bypass", 0.0f},
    {"Ambience Bypass", 0.0f},
    {"Ensemble Bypass", 0.0f},
    {"Stereo Bypass", 0.0f},
    {"Master Mix", 1.0f},
    {"Master Gain", 0.71f},
};

// "Master Bypass" on: after its crossfade the host's buffer passes untouched.
const Settings masterBypassOn{{"Master Bypass", 1.0f}};
constexpr int bypassFadeSamples = 441;

// "Master Mix" at 0: the dry signal, whatever the modules do.
const Settings mixAtZero{{"Master Mix", 0.0f}, {"Master Gain", 1.0f}};

// Master gain and mix glide for 10 ms (480 samples here) from their start.
constexpr int smootherSamples = 480;
constexpr int glideSamples = 4800;

// One rendering through the loaded plug-in: the layout, the parameters set
// (by name, normalised) before rendering, and for each output channel the
// input channel it must equal from `compareFrom` on, within `maxError`
// (0: bit for bit).
struct AudioCase
{
    const char* label; // test name suffix
    int inputs;
    int outputs;
    Settings parameters;
    int samples;
    int blockSize;
    std::vector<int> equalsInput;
    int compareFrom;
    float maxError;
};

void PrintTo (const AudioCase& c, std::ostream* out)
{
    *out << c.label;
}

// Every row is bit for bit once the master smoothers have arrived.
const AudioCase audioCases[] = {
    {"BypassedStereoPassesThrough", 2, 2, masterBypassOn, 2000, 512, {0, 1}, bypassFadeSamples, 0.0f},
    {"BypassedMonoPassesThrough", 1, 1, masterBypassOn, 2000, 512, {0}, bypassFadeSamples, 0.0f},
    {"BypassedMonoToStereoPassesLeft", 1, 2, masterBypassOn, 2000, 512, {0, unchecked}, bypassFadeSamples, 0.0f},
    {"BypassedStereoInOddBlocks", 2, 2, masterBypassOn, 1500, 37, {0, 1}, bypassFadeSamples, 0.0f},
    {"ModulesOffStereoPassesThrough", 2, 2, modulesOff, 2 * glideSamples, 512, {0, 1}, smootherSamples, 0.0f},
    {"ModulesOffMonoPassesThrough", 1, 1, modulesOff, 2 * glideSamples, 512, {0}, smootherSamples, 0.0f},
    {"ModulesOffStereoInSingleSamples", 2, 2, modulesOff, glideSamples + 100, 1, {0, 1}, smootherSamples, 0.0f},
    {"MixAtZeroGivesTheDrySignal", 2, 2, mixAtZero, 2 * glideSamples, 512, {0, 1}, smootherSamples, 0.0f},
    {"MixAtZeroMonoToStereo", 1, 2, mixAtZero, 2 * glideSamples, 256, {0, 0}, smootherSamples, 0.0f},
};

constexpr juce::int64 noiseSeed = 20240611;

juce::AudioBuffer<float> noise (int channels, int samples)
{
    juce::Random random (noiseSeed);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

class AudioTest : public PluginFixture,
                  public testing::WithParamInterface<std::tuple<BuiltPlugin, AudioCase>>
{
protected:
    void SetUp() override { load (std::get<0> (GetParam())); }
};

TEST_P (AudioTest, RendersAsExpected)
{
    const auto& c = std::get<1> (GetParam());
    ASSERT_TRUE (hostkit::applyBusLayout (instance(), c.inputs, c.outputs));

    for (const auto& [name, value] : c.parameters)
    {
        auto* parameter = hostkit::findParameter (instance(), name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValue (value);
    }

    std::cout << "noise seed " << noiseSeed << std::endl;
    const auto input = noise (c.inputs, c.samples);
    const auto output = hostkit::renderOffline (instance(), input, sampleRate, c.blockSize);

    ASSERT_EQ (output.getNumChannels(), c.outputs);
    ASSERT_EQ (output.getNumSamples(), c.samples);

    for (int channel = 0; channel < c.outputs; ++channel)
    {
        const auto source = c.equalsInput[(size_t)channel];

        if (source == unchecked)
            continue;

        for (int i = c.compareFrom; i < c.samples; ++i)
        {
            if (c.maxError == 0.0f)
                ASSERT_EQ (output.getSample (channel, i), input.getSample (source, i))
                    << "output channel " << channel << ", sample " << i;
            else
                ASSERT_NEAR (output.getSample (channel, i), input.getSample (source, i), c.maxError)
                    << "output channel " << channel << ", sample " << i;
        }
    }
}

// With the initial parameters every module is on: a few seconds of test
// signal come out finite, not silent and changed.
class InitialSoundTest : public PluginFixture, public testing::WithParamInterface<BuiltPlugin>
{
protected:
    void SetUp() override { load (GetParam()); }
};

TEST_P (InitialSoundTest, EveryModuleOnChangesTheSignal)
{
    ASSERT_TRUE (hostkit::applyBusLayout (instance(), 2, 2));
    const auto input = noise (2, 3 * 48000);
    const auto output = hostkit::renderOffline (instance(), input, sampleRate, 512);

    float difference = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (output.getSample (channel, i))) << channel << ":" << i;
            difference = juce::jmax (difference, std::abs (output.getSample (channel, i) - input.getSample (channel, i)));
        }

    EXPECT_GT (output.getRMSLevel (0, 48000, 48000), 0.01f);
    EXPECT_GT (output.getRMSLevel (1, 48000, 48000), 0.01f);
    EXPECT_GT (difference, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Built, InitialSoundTest, testing::ValuesIn (builtPlugins),
                          [] (const testing::TestParamInfo<BuiltPlugin>& p) { return std::string (p.param.label); });

INSTANTIATE_TEST_SUITE_P (Built, AudioTest,
                          testing::Combine (testing::ValuesIn (builtPlugins), testing::ValuesIn (audioCases)),
                          [] (const testing::TestParamInfo<AudioTest::ParamType>& p)
                          {
                              return std::string (std::get<0> (p.param).label) + "_" + std::get<1> (p.param).label;
                          });
} // namespace
