/*
 * Renders noise, constant levels or silence through the processor and compares the result with the
 * input, a known value or a second render. The fixture tests share one prepared processor per test
 * through set and run, so parameter changes made there arrive after prepare and need time to
 * settle. The standalone tests build their own processors, for instance to choose a channel layout
 * or module order before preparing. Processing overwrites the buffer in place, and state carries
 * over from one block to the next.
 */
#include "core/HalcyraProcessor.h"
#include "engine/ModuleChain.h"

#include "tests/support/Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace ParameterIndex;

constexpr double rate = 44100.0;
constexpr int block = 512;

juce::AudioBuffer<float> noise (int channels, int samples, unsigned seed)
{
    std::mt19937 generator (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    testsupport::fillWithNoise (buffer, channels, samples, generator, 0.5f);

    return buffer;
}

// A processor prepared at 44.1 kHz, with helpers to switch modules and run blocks.
class MasterPath : public testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (rate, block); }

    // Writes the normalised value straight into the parameter, without notifying the host; index
    // is a position in processor.parameters.
    void set (int index, float value) { processor.parameters[(size_t) index]->setValue (value); }

    // The names say bypass, but 1 switches a module on and 0 switches it off. masterBypass works
    // the other way: 1 means bypassed.
    void allModules (bool on)
    {
        for (int index : { contourBypass, vibeBypass, slapbackBypass, ambienceBypass, ensembleBypass, stereoBypass })
            set (index, on ? 1.0f : 0.0f);
    }

    // Works on a copy, so the caller can still compare with the input. The last block may be
    // short: 22050 samples give 43 blocks of 512 and one of 34. Nothing is reset, so a second call
    // continues from the state the first one left.
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input)
    {
        auto buffer = input;
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += block)
        {
            const auto n = juce::jmin (block, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            processor.processBlock (view, midi);
        }

        return buffer;
    }

    // Largest absolute sample difference, starting at sample index from. Channel count and length
    // are taken from a, so b must be at least as large.
    static float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
    {
        float worst = 0.0f;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = from; i < a.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return worst;
    }

    HalcyraProcessor processor;
};

TEST_F (MasterPath, AllModulesOffAtUnityGivesTheInput)
{
    allModules (false);
    const auto input = noise (2, 4 * block, 1);
    const auto output = run (input);

    // after the 10 ms the smoothers take to reach their first targets
    EXPECT_EQ (maxDifference (input, output, 441), 0.0f);
}

TEST_F (MasterPath, MixZeroGivesTheDrySignalWhateverTheGain)
{
    set (masterMix, 0.0f);
    // The gain goes to the top of its range while the mix is 0, so a gain that also reached the
    // dry part would show up in the exact comparison.
    set (masterGain, 1.0f);
    const auto input = noise (2, 4 * block, 2);
    const auto output = run (input);
    EXPECT_EQ (maxDifference (input, output, 441), 0.0f);
}

TEST_F (MasterPath, ModulesChangeTheSignal)
{
    const auto input = noise (2, 8 * block, 3);
    const auto output = run (input);
    EXPECT_GT (maxDifference (input, output), 0.01f);

    // An infinite sample would also pass the 0.01 check above, so finiteness is tested separately.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (c, i)));
}

TEST_F (MasterPath, SoftClipAppliesOnlyWhenLimiting)
{
    allModules (false);
    juce::AudioBuffer<float> input (2, 2048);
    // Constant levels make the output steady once the smoothers have settled, and sample 2000 lies
    // well past that. The two channels probe different parts of the curve: 1.0 comes out as about
    // 0.761, while 0.001 keeps about 97.4 % of its level.
    for (int i = 0; i < 2048; ++i)
        input.setSample (0, i, 1.0f), input.setSample (1, i, 0.001f);

    processor.limiting = true;
    const auto output = run (input);
    EXPECT_NEAR (output.getSample (0, 2000), 0.7610400f, 5.0e-7f);
    EXPECT_NEAR (output.getSample (1, 2000), 0.000973556f, 5.0e-10f);

    // The flag is flipped without preparing again, so it has to take effect on the blocks that
    // follow.
    processor.limiting = false;
    const auto plain = run (input);
    EXPECT_EQ (plain.getSample (0, 2000), 1.0f);
}

struct CorrelationCase
{
    float rightFactor;
    float expected;
};

TEST_F (MasterPath, CorrelationSettles)
{
    allModules (false);
    processor.stereoCorrelation = true;

    // Both rows run on the same processor, so the second has to pull the reading from +1 all the
    // way to -1.
    for (const auto row : { CorrelationCase { 1.0f, 1.0f }, CorrelationCase { -1.0f, -1.0f } })
    {
        // 30 ms means: after half a second nothing of the last row is left
        auto input = noise (2, 22050, 4);
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (1, i, input.getSample (0, i) * row.rightFactor);

        run (input);
        EXPECT_NEAR (processor.publishedCorrelation().load(), row.expected, 1.0e-4f) << row.rightFactor;
    }
}

// Silence has no energy to divide by, so a plain normalised correlation would be 0/0. Comparing
// with 0 also rejects NaN, which equals nothing.
TEST_F (MasterPath, SilenceSincePreparePublishesZero)
{
    processor.stereoCorrelation = true;
    juce::AudioBuffer<float> silence (2, 2048);
    silence.clear();
    run (silence);
    EXPECT_EQ (processor.publishedCorrelation().load(), 0.0f);
}

TEST (MasterPathLayouts, MonoOutputPublishesZeroCorrelation)
{
    HalcyraProcessor processor;
    // With the meter switched on, the 0 expected below comes from the mono output and not from a
    // meter that is off.
    processor.stereoCorrelation = true;
    ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
    ASSERT_TRUE (processor.setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::mono()));
    processor.prepareToPlay (rate, block);

    auto buffer = noise (1, block, 5);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.publishedCorrelation().load(), 0.0f);
}

TEST (MasterPathLayouts, MonoToStereoProcessesBothOutputs)
{
    HalcyraProcessor processor;
    ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
    processor.prepareToPlay (rate, block);

    auto input = noise (1, block, 6);
    // Two channels are needed although the input has one: channel 0 carries the input in, and both
    // carry output back. Channel 1 starts silent, so a signal found there was written by the
    // processor.
    juce::AudioBuffer<float> buffer (2, block);
    buffer.copyFrom (0, 0, input, 0, 0, block);
    buffer.clear (1, 0, block);
    juce::MidiBuffer midi;

    // Each call overwrites channel 0 with output, so the mono input is copied back before the next
    // one.
    for (int i = 0; i < 8; ++i)
        processor.processBlock (buffer, midi), buffer.copyFrom (0, 0, input, 0, 0, block);

    processor.processBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (1, 0, block), 0.0f);
}

// Active, fading out, bypassed with the host buffer untouched, fading in.
TEST_F (MasterPath, BypassCrossfadeRunsThroughItsStates)
{
    const auto input = noise (2, block, 7);
    run (input);

    set (masterBypass, 1.0f);
    // 441 samples are 10 ms at 44.1 kHz, enough for the whole fade, so the next block starts fully
    // dry.
    const auto fadeInput = noise (2, 441, 8);
    EXPECT_GT (maxDifference (fadeInput, run (fadeInput)), 0.0f) << "fading out";

    // The first block after the fade outputs exactly the dry signal.
    auto dry = run (input);
    EXPECT_EQ (maxDifference (input, dry), 0.0f);

    // Bypassed: the host's buffer passes untouched, whatever it holds.
    juce::AudioBuffer<float> anything (2, block);
    anything.clear();
    anything.setSample (0, 3, 7.0f);
    auto untouched = run (anything);
    EXPECT_EQ (maxDifference (anything, untouched), 0.0f);

    // Fading back in; the fade's end points are the engine tests' concern.
    set (masterBypass, 0.0f);
    EXPECT_GT (maxDifference (input, run (input)), 0.0f) << "fading in";
    const auto processed = run (input);
    EXPECT_GT (maxDifference (input, processed), 0.01f) << "active";
}

TEST (MasterPathPrepare, BadRateAndBlockSizeFallBack)
{
    HalcyraProcessor processor;
    // Preparing at 48 kHz first lets the check tell the 44.1 kHz fallback from a rate that was
    // simply left unchanged.
    processor.prepareToPlay (48000.0, 512);
    processor.prepareToPlay (0.0, 0);
    EXPECT_EQ (processor.getModuleChain()->getPreparedRate(), 44100.0);

    processor.prepareToPlay (48000.0, 512);
    // NaN makes every ordered comparison false, so a check like rate <= 0 alone would not catch
    // it.
    processor.prepareToPlay (std::nan (""), -5);
    EXPECT_EQ (processor.getModuleChain()->getPreparedRate(), 44100.0);
}

TEST (MasterPathPrepare, SameRateKeepsTheEnginesNewRateRebuilds)
{
    HalcyraProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // The address stands for the engine's identity: it must survive a prepare that changes only
    // the block size, from 512 to 256.
    const auto* vibe = processor.getModuleChain()->vibe.get();
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor.getModuleChain()->vibe.get(), vibe);
    EXPECT_EQ (processor.getModuleChain()->getPreparedRate(), 48000.0);

    processor.prepareToPlay (96000.0, 256);
    EXPECT_EQ (processor.getModuleChain()->getPreparedRate(), 96000.0);
}

// A block's output does not depend on how the host splits it.
TEST (MasterPathSplit, OutputDoesNotDependOnBlockSplit)
{
    // 296 samples make 8 blocks of 37, 8 rounds of 32 + 5, or 296 blocks of one sample.
    const auto input = noise (2, 37 * 8, 8);

    // Repeats the sizes in turn until the buffer is used up. They must be positive: a leading 0
    // would break out with start unmoved, and the while loop would never end.
    auto render = [&input] (std::initializer_list<int> sizes)
    {
        HalcyraProcessor processor;
        processor.prepareToPlay (rate, 512);
        auto buffer = input;
        juce::MidiBuffer midi;
        int start = 0;

        while (start < buffer.getNumSamples())
            for (auto size : sizes)
            {
                const auto n = juce::jmin (size, buffer.getNumSamples() - start);
                if (n <= 0)
                    break;
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, n);
                processor.processBlock (view, midi);
                start += n;
            }

        return buffer;
    };

    const auto whole = render ({ 37 });
    const auto split = render ({ 32, 5 });
    const auto single = render ({ 1 });

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < whole.getNumSamples(); ++i)
        {
            ASSERT_EQ (whole.getSample (c, i), split.getSample (c, i)) << c << ":" << i;
            ASSERT_EQ (whole.getSample (c, i), single.getSample (c, i)) << c << ":" << i;
        }
}

TEST (MasterPathOrder, ReorderingModulesChangesTheSound)
{
    const auto input = noise (2, 48000, 10);

    auto render = [&input] (const std::array<int, 6>& order)
    {
        HalcyraProcessor processor;
        processor.setModuleOrder (order);
        processor.prepareToPlay (rate, block);
        auto buffer = input;
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += block)
        {
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (block, buffer.getNumSamples() - start));
            processor.processBlock (view, midi);
        }

        return buffer;
    };

    const auto forward = render ({ 0, 1, 2, 3, 4, 5 });
    // The repeated order is the control: it shows that a difference from the reversed render is
    // not just variation between runs.
    const auto again = render ({ 0, 1, 2, 3, 4, 5 });
    const auto reversed = render ({ 5, 4, 3, 2, 1, 0 });

    float sameDifference = 0.0f, orderDifference = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            sameDifference = juce::jmax (sameDifference, std::abs (forward.getSample (c, i) - again.getSample (c, i)));
            orderDifference = juce::jmax (orderDifference, std::abs (forward.getSample (c, i) - reversed.getSample (c, i)));
        }

    EXPECT_EQ (sameDifference, 0.0f) << "a render is reproducible";
    EXPECT_GT (orderDifference, 0.01f);
}

// Every parameter pushed far outside its range, or not a number, for a few
// seconds: the output stays finite (and, under AddressSanitizer, no line is
// read outside its buffer).
TEST (MasterPathRobustness, WildParameterValuesKeepTheOutputFinite)
{
    // -1 and 2 lie just outside the normalised range, and the last two values are its ends.
    const float wild[] = { -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), 1.0e30f,
                           -std::numeric_limits<float>::infinity(), 0.0f, 1.0f };

    for (const auto value : wild)
    {
        HalcyraProcessor processor;
        processor.limiting = true;
        processor.prepareToPlay (rate, block);

        // masterBypass is left alone because a bypassed processor would hand the noise back
        // unprocessed.
        for (auto* parameter : processor.parameters)
            if (parameter->getParameterIndex() != ParameterIndex::masterBypass)
                parameter->setValue (value);

        auto buffer = noise (2, block, 11);
        juce::MidiBuffer midi;

        // In integers 3 * 44100 / 512 is 258 blocks, just under three seconds.
        for (int b = 0; b < 3 * (int) rate / block; ++b)
        {
            processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "value " << value << " block " << b;

            // Fresh noise replaces the processed block, which would otherwise be fed back in as
            // input.
            buffer = noise (2, block, (unsigned) b);
        }
    }
}

TEST_F (MasterPath, OrderOutsideTheCodesSkipsItsSlot)
{
    // Valid codes run from 0 to 5, so 7, -1 and 99 are stored as -1, while 3, 4 and 5 keep their
    // slots. The run's output is not compared; processing only has to get through such an order.
    processor.setModuleOrder ({ 7, -1, 99, 3, 4, 5 });
    EXPECT_EQ (processor.getModuleOrder(), (ModuleOrder{-1, -1, -1, 3, 4, 5}));
    run (noise (2, block, 9));
}
} // namespace
