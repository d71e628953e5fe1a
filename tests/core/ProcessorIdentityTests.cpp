#include "core/HalcyraProcessor.h"
#include "core/maker/Identity.h"

#include <gtest/gtest.h>

namespace
{
class ProcessorIdentity : public testing::Test
{
protected:
    HalcyraProcessor processor;
};

TEST_F (ProcessorIdentity, AnswersTheHostsQuestions)
{
    EXPECT_EQ (processor.getName(), "Halcyra");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Init");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST_F (ProcessorIdentity, ProgramCallsChangeNothing)
{
    processor.setCurrentProgram (5);
    processor.changeProgramName (0, "anything");
    processor.releaseResources();
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Init");
}

TEST (Identity, CodesAreBigEndianFourCharacterNumbers)
{
    EXPECT_EQ (identity::fourCharCode (identity::manufacturerCode), 0x42724d78);
    EXPECT_EQ (identity::fourCharCode (identity::pluginCode), 0x48635972);
    EXPECT_EQ (identity::versionCode, 0x10300);
    EXPECT_STREQ (identity::versionString, "1.3.0");
}

struct LayoutCase
{
    int in;
    int out;
    bool accepted;
};

juce::AudioChannelSet channels (int n)
{
    return n == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (n);
}

TEST_F (ProcessorIdentity, AcceptsExactlyTheThreeLayouts)
{
    const LayoutCase rows[] = {
        { 1, 1, true }, { 1, 2, true }, { 2, 2, true },
        { 2, 1, false }, { 1, 0, false }, { 0, 2, false }, { 6, 6, false }, { 0, 0, false }, { 2, 6, false },
    };

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channels (row.in));
        layout.outputBuses.add (channels (row.out));
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), row.accepted) << row.in << " -> " << row.out;
    }

    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noBuses));
}

TEST_F (ProcessorIdentity, AaxIdsFollowTheMainLayout)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();

    struct Row
    {
        juce::AudioChannelSet in, out;
        int added;
    };

    const Row rows[] = {
        { stereo, stereo, 0 }, { mono, stereo, 1 }, { mono, mono, 2 }, { stereo, mono, 0 }, { surround, surround, 0 },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (row.in, row.out, false), 0x6a636161 + row.added);
        EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (row.in, row.out, true), 0x6a796161 + row.added);
    }
}

// The crossfade ramps belong to the audio thread; a bypass change restarts
// them there once, however often the same state is set.
TEST_F (ProcessorIdentity, SetBypassRestartsTheRampsOnce)
{
    processor.setBypass (true);
    processor.takeBypassChange();
    EXPECT_EQ (processor.wetFadeOut.gain, 1.0f);
    EXPECT_EQ (processor.dryFadeIn.gain, 0.0f);

    // Half-way through the fade, the same state again restarts nothing.
    float samples[2][200] {};
    float* channels[] = { samples[0], samples[1] };
    processor.wetFadeOut.applyTo (channels, 2, 200);
    processor.dryFadeIn.applyTo (channels, 2, 200);
    const auto wetGain = processor.wetFadeOut.gain;
    const auto dryGain = processor.dryFadeIn.gain;

    processor.setBypass (true);
    processor.takeBypassChange();
    EXPECT_EQ (processor.wetFadeOut.gain, wetGain);
    EXPECT_EQ (processor.dryFadeIn.gain, dryGain);
    EXPECT_TRUE (processor.isFadingTowardBypass());

    processor.setBypass (false);
    processor.takeBypassChange();
    EXPECT_EQ (processor.wetFadeIn.gain, 0.0f);
    EXPECT_EQ (processor.dryFadeOut.gain, 1.0f);
    EXPECT_FALSE (processor.isFadingTowardBypass());
}

TEST_F (ProcessorIdentity, BypassOffOnAnActiveProcessorChangesNothing)
{
    processor.setBypass (false);
    processor.takeBypassChange();
    EXPECT_EQ (processor.wetFadeIn.gain, 1.0f);
    EXPECT_EQ (processor.dryFadeOut.gain, 0.0f);
    EXPECT_FALSE (processor.wetFadeIn.isRunning());
    EXPECT_FALSE (processor.dryFadeOut.isRunning());
}

TEST_F (ProcessorIdentity, MasterBypassParameterDrivesTheBypass)
{
    processor.parameters[ParameterIndex::masterBypass]->setValue (1.0f);
    EXPECT_TRUE (processor.bypassed.load());
    processor.parameters[ParameterIndex::masterBypass]->setValue (0.2f);
    EXPECT_FALSE (processor.bypassed.load());
}
} // namespace
