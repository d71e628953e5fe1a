#include "core/HalcyraProcessor.h"

#include "tests/support/Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

// One infinite or NaN input sample must not stay in the processor: it counts
// as a 0, so the output equals, bit for bit, that of the same input with a 0
// there. Re-preparing and switching a module off and on clear what the
// engines hold.
namespace
{
using namespace ParameterIndex;

constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int samples = 4 * block;
constexpr unsigned seed = 4;

const int moduleSwitches[] = {contourBypass, vibeBypass, slapbackBypass, ambienceBypass, ensembleBypass, stereoBypass};
const char* const moduleNames[] = {"Contour", "Vibe", "Slapback", "Ambience", "Ensemble", "Stereo"};

juce::AudioBuffer<float> noise (int channels, int length)
{
    std::mt19937 generator (seed);
    juce::AudioBuffer<float> buffer (channels, length);
    testsupport::fillWithNoise (buffer, channels, length, generator, 0.5f);

    return buffer;
}

// A processor at 48 kHz with every module on, or with only `onlyModule` on
// (a module code), and the correlation meter running.
struct Rig
{
    explicit Rig (int onlyModule)
    {
        processor.stereoCorrelation = true;

        for (int code = 0; code < 6; ++code)
            set (moduleSwitches[code], onlyModule < 0 || onlyModule == code ? 1.0f : 0.0f);

        processor.prepareToPlay (rate, block);
    }

    void set (int index, float value) { processor.parameters[(size_t)index]->setValue (value); }

    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int blockSize = block)
    {
        auto buffer = input;
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            processor.processBlock (view, midi);
        }

        return buffer;
    }

    HalcyraProcessor processor;
};

std::string configName (int onlyModule)
{
    return onlyModule < 0 ? std::string ("every module") : std::string (moduleNames[onlyModule]) + " alone";
}

TEST (NonFiniteInput, ASampleCountsAsZero)
{
    std::cout << "noise seed " << seed << std::endl;

    const float badValues[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    // The first sample, inside a 16-sample chunk, among a block's last single
    // samples (blocks of 37 below), and late in the render.
    const int positions[] = {0, 21, 35, 3 * block + 300};

    for (int onlyModule = -1; onlyModule < 6; ++onlyModule)
    {
        SCOPED_TRACE (configName (onlyModule));

        for (const auto position : positions)
        {
            auto clean = noise (2, samples);
            const auto channel = position % 2;
            clean.setSample (channel, position, 0.0f);

            Rig reference (onlyModule);
            const auto expected = reference.run (clean, 37);

            for (const auto bad : badValues)
            {
                SCOPED_TRACE ("value " + std::to_string (bad) + " at " + std::to_string (position));

                auto spoiled = clean;
                spoiled.setSample (channel, position, bad);

                Rig rig (onlyModule);
                const auto output = rig.run (spoiled, 37);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < samples; ++i)
                        ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;

                EXPECT_EQ (rig.processor.publishedCorrelation().load(), reference.processor.publishedCorrelation().load());
            }
        }
    }
}

TEST (NonFiniteInput, AMonoSampleCountsAsZero)
{
    auto clean = noise (2, samples);
    clean.setSample (0, 700, 0.0f);
    auto spoiled = clean;
    spoiled.setSample (0, 700, std::numeric_limits<float>::quiet_NaN());

    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());

    auto render = [&monoToStereo] (const juce::AudioBuffer<float>& input)
    {
        Rig rig (-1);
        EXPECT_TRUE (rig.processor.setBusesLayout (monoToStereo));
        rig.processor.prepareToPlay (rate, block);
        return rig.run (input);
    };

    const auto expected = render (clean);
    const auto output = render (spoiled);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
}

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return juce::jmax (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
}

// After noise, a prepare at the same rate leaves nothing ringing: silence in
// gives silence out at once.
TEST (EngineState, PreparingAgainClearsEveryEngine)
{
    juce::AudioBuffer<float> silence (2, samples);
    silence.clear();

    for (int onlyModule = -1; onlyModule < 6; ++onlyModule)
    {
        SCOPED_TRACE (configName (onlyModule));

        Rig rig (onlyModule);
        rig.run (noise (2, samples));
        rig.processor.prepareToPlay (rate, block);
        EXPECT_EQ (peakOf (rig.run (silence)), 0.0f);
    }
}

// Switching a module off and on clears it, except Ambience, whose tail
// resumes by design.
TEST (EngineState, SwitchingAModuleOffAndOnClearsIt)
{
    juce::AudioBuffer<float> silence (2, block);
    silence.clear();

    for (int module = 0; module < 6; ++module)
    {
        if (moduleSwitches[module] == ambienceBypass)
            continue;

        SCOPED_TRACE (configName (module));

        Rig rig (module);
        rig.run (noise (2, samples));
        rig.set (moduleSwitches[module], 0.0f);
        rig.run (silence);
        rig.set (moduleSwitches[module], 1.0f);
        EXPECT_EQ (peakOf (rig.run (silence)), 0.0f);
    }
}
} // namespace
