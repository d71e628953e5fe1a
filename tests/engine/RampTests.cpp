/*
 * Runs three kinds of gliding value through whole glides and checks the sample on which each one
 * lands, the side it approaches from and the value it holds afterwards. LinearRamp hands out the
 * value it had before advancing, so a new target is first heard one sample late, while
 * LinearSmoother hands out the value after its step. FadeRamp instead scales a buffer in place,
 * and its helper runFade feeds it single samples to make a reference for larger blocks. Expected
 * values are mostly compared exactly, and by their bits where two forms of one ramp must agree.
 * The tests share no state.
 */
#include "engine/FadeRamp.h"
#include "engine/LinearRamp.h"
#include "engine/LinearSmoother.h"

#include "EngineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using enginetest::bitsOf;

// ---------------------------------------------------------------- LinearRamp

TEST (LinearRamp, ReachesTargetAfterRampLengthWithoutPassingItAndHolds)
{
    struct Row
    {
        double start, target;
    };
    // The pairs rise, fall, cross zero and, with 1.0 to 0.999999, move so little that each step is
    // tiny yet must still change the value.
    const Row rows[] = {{0.0, 1.0}, {1.0, 0.0}, {0.3, 0.7001}, {-2.0, 5.0}, {1.0, 0.999999}, {0.1, 0.7}};

    for (double fs : enginetest::sampleRates)
    {
        // The number of samples in the 100 ms ramp set below, for example 4410 at 44100 Hz.
        const int rampLength = (int)std::lround (0.1 * fs);

        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << "fs " << fs << " from " << row.start << " to " << row.target);

            LinearRamp ramp (fs, row.start);
            ramp.setTarget (row.target, 100.0);

            // Output n is the value after n advances.
            const double low = std::min (row.start, row.target);
            const double high = std::max (row.start, row.target);
            double value = ramp.next();
            double previous = value;
            int advances = 0;

            // The extra ten advances bound the loop: a ramp that never lands exactly on its target
            // leaves here and fails the count check instead of hanging the test.
            while (value != row.target && advances < rampLength + 10)
            {
                value = ramp.next();
                ++advances;
                ASSERT_GE (value, low);
                ASSERT_LE (value, high);
                // Strict comparison also catches a ramp that stalls on its way, which the range
                // checks alone would let through.
                ASSERT_TRUE (row.target > row.start ? value > previous : value < previous);
                previous = value;
            }

            // The rounded steps may add up to slightly less than the whole distance after
            // rampLength advances, and then one more advance, bounded by the target, lands it.
            EXPECT_TRUE (advances == rampLength || advances == rampLength + 1) << advances << " advances";

            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ (bitsOf (ramp.next()), bitsOf (row.target));
        }
    }
}

TEST (LinearRamp, RampTimeOfZeroOrLessJumpsAtOnce)
{
    for (double rampMs : {0.0, -1.0, -100.0})
    {
        SCOPED_TRACE (testing::Message() << "rampMs " << rampMs);

        LinearRamp ramp (48000.0, 0.2);
        ramp.setTarget (0.9, rampMs);

        // The very next sample already hears the target.
        EXPECT_EQ (ramp.next(), 0.9);
        EXPECT_EQ (ramp.next(), 0.9);
        EXPECT_EQ (ramp.next(), 0.9);
    }
}

// The value before the advance must come out first in both forms, so chunk output can replace
// sample output without shifting a glide by one sample.
TEST (LinearRamp, FirstSampleAfterNewTargetUsesOldValue)
{
    for (double fs : enginetest::sampleRates)
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);

        LinearRamp bySample (fs, 0.25);
        bySample.setTarget (0.75, 100.0);
        EXPECT_EQ (bySample.next(), 0.25);
        EXPECT_GT (bySample.next(), 0.25);

        LinearRamp byChunk (fs, 0.25);
        byChunk.setTarget (0.75, 100.0);
        double values[16];
        byChunk.fill16 (values);
        EXPECT_EQ (values[0], 0.25);
        EXPECT_GT (values[1], 0.25);
    }
}

// One advance of 3.0 / 4410 leaves the ramp near 0.0007, so reading 3.0 next can only come from
// snap().
TEST (LinearRamp, SnapLandsOnTarget)
{
    LinearRamp ramp (44100.0, 0.0);
    ramp.setTarget (3.0, 100.0);
    ramp.next();
    ramp.snap();

    EXPECT_EQ (ramp.next(), 3.0);
    EXPECT_EQ (ramp.next(), 3.0);
}

TEST (LinearRamp, Fill16GivesTheValuesOfSixteenNexts)
{
    const uint32_t seed = 20240611;
    enginetest::Noise noise (seed);

    LinearRamp bySample (44100.0, 0.0);
    LinearRamp byChunk (44100.0, 0.0);
    double lastTarget = 0.0;

    for (int chunk = 0; chunk < 4000; ++chunk)
    {
        // A new target every few chunks, with ramp times that end mid-chunk
        // and some jumps and repeats of the present target.
        if (chunk % 7 == 0)
        {
            // Every seventh of these changes repeats the last target: chunk 49 does so with a ramp
            // time, chunk 147 with a jump. Both ramps get the same value and time, since the noise
            // is drawn once for the pair.
            const double value = chunk % 49 == 0 ? lastTarget : noise.next() * 10.0;
            lastTarget = value;
            const double rampMs = chunk % 21 == 0 ? 0.0 : std::fabs (noise.next()) * 3.0;
            bySample.setTarget (value, rampMs);
            byChunk.setTarget (value, rampMs);
        }

        double values[16];
        byChunk.fill16 (values);

        for (int n = 0; n < 16; ++n)
            ASSERT_EQ (bitsOf (values[n]), bitsOf (bySample.next())) << "chunk " << chunk << " sample " << n;

        // Both left in the same state: the next value agrees too.
        ASSERT_EQ (bitsOf (byChunk.next()), bitsOf (bySample.next())) << "after chunk " << chunk;
    }
}

// Each advance bounds the stepped value by the target: a NaN value comes
// back to the target, a NaN target lets the value run on, and a value that
// reaches the target takes its bits, the sign of a zero included.
TEST (LinearRamp, AdvanceBoundsTheSteppedValueByTheTarget)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        double current, target, step, expected;
    };
    // Besides the cases above, a NaN step lands on the target, a zero step leaves 3.0 standing
    // above 1.0, and NaN for both value and target stays NaN. An ordinary overshoot is 0.9 + 0.25
    // = 1.15, bounded to 1.0. One expected value is written as 0.2 - 0.25 because the literal
    // -0.05 has different bits.
    const Row rows[] = {
        {0.0, 1.0, 0.25, 0.25},   {0.9, 1.0, 0.25, 1.0},    {1.0, 0.0, -0.25, 0.75},   {0.1, 0.0, -0.25, 0.0},
        {-0.1, -0.0, 0.25, -0.0}, {0.1, -0.0, -0.25, -0.0}, {-0.25, 0.0, 0.25, 0.0},   {0.25, -0.0, -0.25, -0.0},
        {-0.25, -0.0, 0.25, -0.0}, {nan, 0.5, 0.25, 0.5},   {nan, 0.5, -0.25, 0.5},    {0.2, nan, 0.25, 0.45},
        {0.2, nan, -0.25, 0.2 - 0.25}, {0.0, 1.0, nan, 1.0}, {3.0, 1.0, 0.0, 3.0},     {nan, nan, 0.25, nan},
    };

    for (const auto& row : rows)
    {
        // The fields are set directly because setTarget would derive the step itself, and these
        // rows need steps that do not fit their targets. The result is read from current, as
        // next() returns the value before the advance.
        LinearRamp ramp;
        ramp.current = row.current;
        ramp.target = row.target;
        ramp.step = row.step;
        ramp.next();

        // A NaN has many bit patterns, so only its being NaN is checked.
        if (std::isnan (row.expected))
            EXPECT_TRUE (std::isnan (ramp.current)) << row.current << " toward " << row.target << " by " << row.step;
        else
            EXPECT_EQ (bitsOf (ramp.current), bitsOf (row.expected)) << row.current << " toward " << row.target << " by " << row.step;
    }
}

// ------------------------------------------------------------ LinearSmoother

TEST (LinearSmoother, NewSmootherHoldsItsStartingValue)
{
    LinearSmoother smoother;

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (smoother.getNextValue(), 0.01f);
}

TEST (LinearSmoother, ArrivesExactlyAfterTenMilliseconds)
{
    struct Row
    {
        double fs;
        int steps;
    };
    // The step count is the whole samples in 10 ms with the fraction dropped: 22050 Hz gives
    // 220.5, hence 220. At 100 Hz the single step lands on the first call, and the loop below runs
    // zero times.
    const Row rows[] = {{22050.0, 220}, {44100.0, 441}, {48000.0, 480}, {96000.0, 960}, {100.0, 1}};

    for (const auto& row : rows)
    {
        for (float target : {1.0f, 0.0f, 0.3333f})
        {
            SCOPED_TRACE (testing::Message() << "fs " << row.fs << " target " << target);

            LinearSmoother smoother;
            smoother.reset (row.fs);
            // Read before the target is set, so this call uses up no step of the glide.
            const float start = smoother.getNextValue();
            smoother.setTargetValue (target);

            for (int i = 1; i < row.steps; ++i)
            {
                const float value = smoother.getNextValue();
                ASSERT_NE (value, target) << "sample " << i;
                ASSERT_GE (value, std::min (start, target));
                ASSERT_LE (value, std::max (start, target));
            }

            EXPECT_EQ (smoother.getNextValue(), target);

            for (int i = 0; i < 100; ++i)
                ASSERT_EQ (smoother.getNextValue(), target);
        }
    }
}

// A restart at sample 100 would leave the glide only 341 steps along at sample 441, still short of
// 0.5.
TEST (LinearSmoother, SameTargetRestartsNothing)
{
    LinearSmoother smoother;
    smoother.reset (44100.0);
    smoother.setTargetValue (0.5f);

    for (int i = 0; i < 100; ++i)
        smoother.getNextValue();

    smoother.setTargetValue (0.5f);

    // The glide started 100 samples ago still ends at sample 441.
    for (int i = 101; i < 441; ++i)
        ASSERT_NE (smoother.getNextValue(), 0.5f) << "sample " << i;

    EXPECT_EQ (smoother.getNextValue(), 0.5f);
}

// Ten milliseconds is less than one sample here, 0.999 at 99.9 Hz, so no whole step remains to
// glide over.
TEST (LinearSmoother, BelowOneHundredHertzEveryTargetIsTakenAtOnce)
{
    for (double fs : {1.0, 50.0, 99.9})
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);

        LinearSmoother smoother;
        smoother.reset (fs);

        for (float target : {0.7f, 0.2f, 1.0f})
        {
            smoother.setTargetValue (target);
            EXPECT_EQ (smoother.getNextValue(), target);
            EXPECT_EQ (smoother.getNextValue(), target);
        }
    }
}

TEST (LinearSmoother, ResetStandsOnTheTarget)
{
    LinearSmoother smoother;
    smoother.reset (44100.0);
    smoother.setTargetValue (0.8f);
    smoother.getNextValue();

    // The glide is one sample old here, so reading 0.8 next shows that reset finishes it rather
    // than continuing it or returning to the starting value.
    smoother.reset (48000.0);

    EXPECT_EQ (smoother.getNextValue(), 0.8f);

    // The next glide is 10 ms at the new rate: 480 samples.
    smoother.setTargetValue (0.2f);
    for (int i = 1; i < 480; ++i)
        ASSERT_NE (smoother.getNextValue(), 0.2f) << "sample " << i;
    EXPECT_EQ (smoother.getNextValue(), 0.2f);
}

// ------------------------------------------------------------------ FadeRamp

namespace
{
struct FadeRun
{
    std::vector<float> left, right;
    // Entry i describes the state after i + 1 samples, one ahead of the audio index.
    std::vector<bool> running; // isRunning after each sample
};

// Applies the ramp to a constant stereo signal one sample at a time,
// noting isRunning after each sample.
FadeRun runFade (FadeRamp ramp, float input, int numSamples)
{
    // The ramp arrives by value, so the caller's copy keeps its position and can start further
    // runs.
    FadeRun run;
    run.left.assign ((size_t)numSamples, input);
    run.right.assign ((size_t)numSamples, input);

    for (int i = 0; i < numSamples; ++i)
    {
        float* channels[2] = {run.left.data() + i, run.right.data() + i};
        ramp.applyTo (channels, 2, 1);
        run.running.push_back (ramp.isRunning());
    }

    return run;
}
} // namespace

TEST (FadeRamp, FadeInScales441SamplesThenLeavesSignalAlone)
{
    FadeRamp ramp = FadeRamp::fadeInRamp();
    ramp.restart();
    ASSERT_TRUE (ramp.isRunning());

    const float input = 0.75f;
    const auto run = runFade (ramp, input, 1000);

    // The first sample is silent and sample 440 is still below the input. The flag is true after
    // 440 samples and false after 441, hence the i - 1 index in both loops.
    EXPECT_EQ (run.left[0], 0.0f);
    for (size_t i = 1; i < 441; ++i)
    {
        ASSERT_GT (run.left[i], run.left[i - 1]) << "sample " << i;
        ASSERT_LT (run.left[i], input) << "sample " << i;
        ASSERT_TRUE (run.running[i - 1]) << "sample " << i;
    }

    for (size_t i = 441; i < 1000; ++i)
    {
        ASSERT_EQ (run.left[i], input) << "sample " << i;
        ASSERT_FALSE (run.running[i - 1]) << "after " << i << " samples";
    }

    EXPECT_EQ (run.left, run.right);
}

TEST (FadeRamp, FadeOutScales441SamplesThenMutes)
{
    FadeRamp ramp = FadeRamp::fadeOutRamp();
    ramp.restart();
    ASSERT_TRUE (ramp.isRunning());

    const float input = 0.75f;
    const auto run = runFade (ramp, input, 1000);

    EXPECT_EQ (run.left[0], input);
    for (size_t i = 1; i < 441; ++i)
    {
        ASSERT_LT (run.left[i], run.left[i - 1]) << "sample " << i;
        ASSERT_GT (run.left[i], 0.0f) << "sample " << i;
        ASSERT_TRUE (run.running[i - 1]) << "after " << i << " samples";
    }

    // A finished fade-out still writes zeros although isRunning is false, so a caller that stopped
    // applying it then would let the signal back in.
    for (size_t i = 441; i < 1000; ++i)
    {
        ASSERT_EQ (run.left[i], 0.0f) << "sample " << i;
        ASSERT_FALSE (run.running[i - 1]) << "after " << i << " samples";
    }

    EXPECT_EQ (run.left, run.right);
}

TEST (FadeRamp, BlockSplitDoesNotChangeTheFade)
{
    for (FadeRamp start : {FadeRamp::fadeInRamp(), FadeRamp::fadeOutRamp()})
    {
        start.restart();
        const auto reference = runFade (start, 0.5f, 1000);

        // Size 7 ends the fade on a block boundary (63 x 7 = 441), 64 ends it inside the seventh
        // block, 441 fills the first block exactly, and 1000 holds the whole fade and its tail.
        for (int blockSize : {7, 64, 441, 1000})
        {
            SCOPED_TRACE (testing::Message() << (start.fadeOut != 0 ? "fade-out" : "fade-in") << " block " << blockSize);

            std::vector<float> left (1000, 0.5f), right (1000, 0.5f);
            FadeRamp ramp = start;

            for (int s = 0; s < 1000; s += blockSize)
            {
                float* channels[2] = {left.data() + s, right.data() + s};
                // The last block is cut to what remains, for example 6 samples from 994 on with
                // size 7, so the ramp stays inside the buffers.
                ramp.applyTo (channels, 2, std::min (blockSize, 1000 - s));
            }

            EXPECT_EQ (left, reference.left);
            EXPECT_EQ (right, reference.right);
            EXPECT_FALSE (ramp.isRunning());
        }
    }
}
