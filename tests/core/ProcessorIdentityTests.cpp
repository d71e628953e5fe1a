/*
 * Pins what the processor tells a host about itself: its name, programs, channel layouts, plug-in
 * codes and AAX ids. The last test goes further and runs audio through it to show that the bypass
 * parameter reaches the processing. A fresh processor comes from the fixture for each test, and
 * only the audio test prepares it for playback.
 */
#include "core/HalcyraProcessor.h"
#include "core/maker/Identity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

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

// There is a single program, so selecting number 5 and renaming number 0 must both be ignored.
TEST_F (ProcessorIdentity, ProgramCallsChangeNothing)
{
    processor.setCurrentProgram (5);
    processor.changeProgramName (0, "anything");
    processor.releaseResources();
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Init");
}

// The first character goes into the highest byte, so abcd would give 0x61626364. The version
// number packs one byte per part in the same way: 1.3.0 becomes 0x10300, and it has to change
// together with the version string.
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

// Zero channels need a disabled set, the way JUCE marks a bus that is present but switched off.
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

    // Here the bus lists are empty, unlike the 0 -> 0 row, which has one disabled bus on each
    // side; a check that reads the first bus must cope with none.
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

    // Mono to stereo adds 1 and mono to mono adds 2 to the base id; stereo and the layouts the
    // plug-in does not accept keep the base. The last argument of the call selects the separate
    // AudioSuite range.
    const Row rows[] = {
        { stereo, stereo, 0 }, { mono, stereo, 1 }, { mono, mono, 2 }, { stereo, mono, 0 }, { surround, surround, 0 },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (row.in, row.out, false), 0x6a636161 + row.added);
        EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (row.in, row.out, true), 0x6a796161 + row.added);
    }
}

// "Master Bypass" from 0.5 up bypasses: once the crossfade is over a block
// leaves untouched; below 0.5 the modules process again.
TEST_F (ProcessorIdentity, MasterBypassParameterDrivesTheBypass)
{
    processor.prepareToPlay (44100.0, 512);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 generator (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    // Sets the parameter, runs four blocks of fresh noise and returns the largest change to a
    // sample in the last one. The processor keeps its state between calls, so the second call
    // starts bypassed and tests the way back.
    auto differenceAfterFade = [&] (float value)
    {
        processor.parameters[ParameterIndex::masterBypass]->setValue (value);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::AudioBuffer<float> input;
        juce::MidiBuffer midi;

        // The fourth block: 441 samples of fade and the block that ends it are past.
        for (int b = 0; b < 4; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, noise (generator));

            // Copies the samples, because processBlock() overwrites its buffer; after the loop
            // this holds the fourth block's input.
            input = buffer;
            processor.processBlock (buffer, midi);
        }

        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                worst = juce::jmax (worst, std::abs (buffer.getSample (c, i) - input.getSample (c, i)));

        return worst;
    };

    // Exact equality is meant: a finished bypass passes samples through bit for bit, so even a mix
    // with a tiny remainder would fail.
    EXPECT_EQ (differenceAfterFade (1.0f), 0.0f);
    EXPECT_GT (differenceAfterFade (0.2f), 0.01f);
}
} // namespace
