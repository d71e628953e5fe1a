/*
 * Tests a two-channel sine LFO, a biquad filter with gliding coefficients in one-channel and
 * eight-channel form, a seeded source of random integers, and a modulator that draws straight
 * lines between random points. Most tests run the object in step with something that predicts it:
 * a twin set up another way, a recursion written out by hand, or a second random source with the
 * same seed. Twins are compared bit for bit, formulas within a small tolerance. Two traits
 * specialisations pass the LFO and the one-channel filter to a shared suite, giving it the
 * matching sample and chunk calls along with a schedule of parameter changes.
 */
#include "engine/QuadratureLfo.h"
#include "engine/RampedBiquad.h"
#include "engine/RandomModulator.h"
#include "engine/RandomSource.h"

#include "EngineForms.h"

#include <algorithm>
#include <cmath>
#include <vector>

using enginetest::bitsOf;

// -------------------------------------------------------------- QuadratureLfo

TEST (QuadratureLfo, RunsAtItsRateWithinZeroToOne)
{
    for (double fs : enginetest::sampleRates)
    {
        for (double hz : {0.05, 0.9, 3.8, 10.0})
        {
            SCOPED_TRACE (testing::Message() << "fs " << fs << " rate " << hz);

            QuadratureLfo lfo (fs);
            // The increment is in radians per sample: at 48 kHz, 10 Hz is about 0.0013. A ramp
            // time of 0 makes it hold from the first sample.
            lfo.increment.setTarget (hz * lfo.radiansPerHz, 0.0);

            const double seconds = 40.0;
            const int numSamples = (int)(seconds * fs);
            int upwardCrossings = 0;
            // The LFO starts at its middle value, so starting `previous` at 0.5 keeps the first
            // sample from counting as an upward crossing.
            double previous = 0.5;
            // Both start at the opposite end of the range, so the first sample replaces them.
            double low = 1.0, high = 0.0;

            for (int n = 0; n < numSamples; ++n)
            {
                double out[2];
                lfo.processSample (out);

                if (previous < 0.5 && out[0] >= 0.5)
                    ++upwardCrossings;

                previous = out[0];
                low = std::min (low, out[0]);
                high = std::max (high, out[0]);
            }

            // The coupled form's amplitude wobbles by about the increment.
            const double tolerance = hz * lfo.radiansPerHz;
            EXPECT_NEAR (low, 0.0, tolerance);
            EXPECT_NEAR (high, 1.0, tolerance);
            // One crossing is counted per cycle: 0.05 Hz gives 2 in 40 s and 10 Hz gives 400. The
            // tolerance of 1 covers a cycle cut off at either end.
            EXPECT_NEAR (upwardCrossings, seconds * hz, 1.0);
        }
    }
}

TEST (QuadratureLfo, ChannelPhaseShiftsTheSecondOutput)
{
    QuadratureLfo lfo (48000.0);
    lfo.increment.setTarget (2.0 * lfo.radiansPerHz, 0.0);
    lfo.setChannelPhase (1, 180.0, 0.0);

    for (int n = 0; n < 100000; ++n)
    {
        double out[2];
        lfo.processSample (out);
        // Half a turn mirrors a sine around its centre, here 0.5, so the two outputs add up to 1
        // at each sample.
        ASSERT_NEAR (out[1], 1.0 - out[0], 1e-12) << "sample " << n;
    }

    // 90 degrees: channel 1 starts at its peak while channel 0 starts at the middle.
    QuadratureLfo quarter (48000.0);
    quarter.increment.setTarget (2.0 * quarter.radiansPerHz, 0.0);
    quarter.setChannelPhase (1, 90.0, 0.0);
    double out[2];
    quarter.processSample (out);
    EXPECT_NEAR (out[0], 0.5, 1e-3);
    EXPECT_NEAR (out[1], 1.0, 1e-6);
}

TEST (QuadratureLfo, OtherChannelNumbersAreIgnored)
{
    QuadratureLfo touched (44100.0);
    QuadratureLfo untouched (44100.0);
    touched.increment.setTarget (0.001, 0.0);
    untouched.increment.setTarget (0.001, 0.0);

    // Tries one number above and one below the valid channels 0 and 1. Comparing both outputs with
    // an untouched twin would reveal a write to either channel's phase.
    touched.setChannelPhase (2, 90.0, 0.0);
    touched.setChannelPhase (-1, 90.0, 0.0);

    for (int n = 0; n < 1000; ++n)
    {
        double a[2], b[2];
        touched.processSample (a);
        untouched.processSample (b);
        ASSERT_EQ (bitsOf (a[0]), bitsOf (b[0]));
        ASSERT_EQ (bitsOf (a[1]), bitsOf (b[1]));
    }
}

TEST (QuadratureLfo, ResetReturnsToPhaseZeroKeepingTheReachedOffsets)
{
    QuadratureLfo used (44100.0);
    used.increment.setTarget (0.001, 0.0);
    used.setChannelPhase (1, 60.0, 50.0);

    // At 44.1 kHz, 700 samples are about 16 ms of the 50 ms glide, so the phase offset is still
    // moving when reset() is called.
    for (int n = 0; n < 700; ++n)
    {
        double out[2];
        used.processSample (out);
    }

    // Halfway through the 50 ms phase glide: reset lands it on its target.
    used.reset();

    QuadratureLfo fresh (44100.0);
    fresh.increment.setTarget (0.001, 0.0);
    // A ramp time of 0 puts the offset on its target at once. Matching this twin shows two things:
    // reset() finished the glide, and the oscillator went back to its starting phase.
    fresh.setChannelPhase (1, 60.0, 0.0);

    for (int n = 0; n < 1000; ++n)
    {
        double a[2], b[2];
        used.processSample (a);
        fresh.processSample (b);
        ASSERT_EQ (bitsOf (a[0]), bitsOf (b[0])) << "sample " << n;
        ASSERT_EQ (bitsOf (a[1]), bitsOf (b[1])) << "sample " << n;
    }
}

template <>
struct enginetest::EngineTraits<QuadratureLfo>
{
    static std::unique_ptr<QuadratureLfo> make (double fs) { return std::make_unique<QuadratureLfo> (fs); }

    static constexpr int chunks = 1000;
    static constexpr uint32_t seed = 777;
    // The ramp times differ so that the three glides end at different samples: 11.3, 5.7 and 17.1
    // ms are about 498, 251 and 754 samples at 44.1 kHz, none a multiple of 16. Ramps thus finish
    // inside a chunk. At chunk 77 a long glide of the rate starts together with an immediate phase
    // jump.
    static void control (double, int, int chunk, QuadratureLfo& lfo)
    {
        if (chunk == 0)
        {
            lfo.increment.setTarget (3.0 * lfo.radiansPerHz, 11.3);
            lfo.setChannelPhase (0, 20.0, 5.7);
            lfo.setChannelPhase (1, 200.0, 17.1);
        }
        else if (chunk == 77)
        {
            lfo.increment.setTarget (0.9 * lfo.radiansPerHz, 100.0);
            lfo.setChannelPhase (1, -45.0, 0.0);
        }
    }

    // A generator: the input is not used.
    static void sampleStep (QuadratureLfo& lfo, const double*, double out[2]) { lfo.processSample (out); }
    static void chunkStep (QuadratureLfo& lfo, const double (*)[16], double out[2][16]) { lfo.processChunk (out); }

    static constexpr int variants = 1;
    static const char* variantName (int) { return ""; }
    static void moreChunkChecks (double) {}
};

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (QuadratureLfo, ChunkForm, QuadratureLfo);
}

// --------------------------------------------------------------- RampedBiquad

namespace
{
// Coefficients are normalised so that the one for y[n] is 1. a1 and a2 are subtracted in the
// recursion, so their signs must follow that convention.
struct Coefficients
{
    double b0, b1, b2, a1, a2;
};

// Second-order Butterworth low-pass by the bilinear transform.
Coefficients butterworthLowpass (double fs, double cutoffHz)
{
    // The tangent maps the cutoff to the bilinear transform's frequency scale, so the cutoff has
    // to stay below fs / 2. At fs / 4, k is 1 and norm about 0.293, giving b = 0.293, 0.586,
    // 0.293, a1 = 0 and a2 = 0.172. Both 1 + a1 + a2 and the sum of b are then 1.172, a gain of 1
    // at 0 Hz.
    const double k = std::tan (3.14159265358979 * cutoffHz / fs);
    const double norm = 1.0 / (1.0 + 1.4142135623731 * k + k * k);
    return {k * k * norm, 2.0 * k * k * norm, k * k * norm, 2.0 * (k * k - 1.0) * norm, (1.0 - 1.4142135623731 * k + k * k) * norm};
}

// First-order low-pass by the bilinear transform.
Coefficients onePoleLowpass (double fs, double cutoffHz)
{
    // The same mapping with a single pole: at fs / 4, k is 1 and w is 0.5, so b0 and b1 are 0.5
    // and a1 is 0. b2 and a2 are zero, which lets the result run on the first-order path.
    const double k = std::tan (3.14159265358979 * cutoffHz / fs);
    const double w = 1.0 / (k + 1.0);
    return {w * k, w * k, 0.0, (k - 1.0) * w, 0.0};
}

// A template, so that the one-channel and the eight-channel filter share it; both expose the same
// five ramps. All five get the same ramp time and arrive together, and 0 sets them at once.
template <typename Filter>
void setCoefficients (Filter& filter, const Coefficients& c, double rampMs)
{
    filter.b0.setTarget (c.b0, rampMs);
    filter.b1.setTarget (c.b1, rampMs);
    filter.b2.setTarget (c.b2, rampMs);
    filter.a1.setTarget (c.a1, rampMs);
    filter.a2.setTarget (c.a2, rampMs);
}
} // namespace

TEST (RampedBiquad, NewFilterPassesItsInputOnEitherPath)
{
    for (bool firstOrder : {false, true})
    {
        SCOPED_TRACE (testing::Message() << (firstOrder ? "first order" : "second order"));

        RampedBiquad filter (44100.0);
        RampedBiquad8 filter8 (44100.0);
        filter.firstOrder = firstOrder;
        filter8.firstOrder = firstOrder;

        enginetest::Noise noise (1234);
        for (int n = 0; n < 2000; ++n)
        {
            double x[8];
            for (double& v : x)
                v = noise.next();

            // Exact equality holds only if b0 starts at 1 and nothing is added from earlier
            // samples, on both paths and in both filter classes.
            ASSERT_EQ (bitsOf (filter.processSample (x[0])), bitsOf (x[0])) << "sample " << n;

            double y[8];
            filter8.processSample (x, y);
            for (int c = 0; c < 8; ++c)
                ASSERT_EQ (bitsOf (y[c]), bitsOf (x[c])) << "channel " << c << " sample " << n;
        }
    }
}

TEST (RampedBiquad, SettledFilterMatchesDirectForm)
{
    struct Row
    {
        bool firstOrder;
        double cutoffHz;
    };
    const Row rows[] = {{false, 100.0}, {false, 5000.0}, {true, 700.0}, {true, 15000.0}};

    for (double fs : enginetest::sampleRates)
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << "fs " << fs << " cutoff " << row.cutoffHz << (row.firstOrder ? " first order" : " second order"));

            const auto c = row.firstOrder ? onePoleLowpass (fs, row.cutoffHz) : butterworthLowpass (fs, row.cutoffHz);

            RampedBiquad filter (fs);
            filter.firstOrder = row.firstOrder;
            // A ramp time of 0 settles the coefficients before the first sample, so the fixed
            // recursion below applies from the start.
            setCoefficients (filter, c, 0.0);

            // y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
            double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
            enginetest::Noise noise (4711);

            for (int n = 0; n < 10000; ++n)
            {
                const double x = noise.next();
                const double expected = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
                const double y = filter.processSample (x);
                ASSERT_NEAR (y, expected, 1e-12) << "sample " << n;

                // The older value has to be moved on before the newer one is overwritten. The
                // history keeps `expected` and not `y`, so the reference runs on its own and never
                // takes over errors from the filter.
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = expected;
            }
        }
    }
}

TEST (RampedBiquad, FirstOrderPathLeavesTheSecondOrderRampsAlone)
{
    RampedBiquad filter (48000.0);
    filter.firstOrder = true;
    // The Butterworth design has non-zero b2 and a2, so these two ramps do have somewhere to go.
    // They stay put only if the first-order path does not step them.
    setCoefficients (filter, butterworthLowpass (48000.0, 1000.0), 10.0);

    const double b2Start = filter.b2.current;
    const double a2Start = filter.a2.current;

    double out[16];
    const double in[16] = {1.0};
    // The 10 ms ramps take 480 samples. The first 100 come from the sample form and the following
    // 1600 from the chunk form, so both forms run while the ramps are still moving, and b0 has
    // landed on its target by the end.
    for (int n = 0; n < 100; ++n)
        filter.processSample (0.5);
    for (int n = 0; n < 100; ++n)
        filter.processChunk (in, out);

    EXPECT_EQ (filter.b2.current, b2Start);
    EXPECT_EQ (filter.a2.current, a2Start);
    EXPECT_EQ (filter.b0.current, filter.b0.target);
}

template <>
struct enginetest::EngineTraits<RampedBiquad>
{
    static std::unique_ptr<RampedBiquad> make (double fs) { return std::make_unique<RampedBiquad> (fs); }

    // Both paths: variant 1 is the first-order one.
    static constexpr int variants = 2;
    static const char* variantName (int variant) { return variant == 1 ? " first order" : " second order"; }

    static constexpr int chunks = 900;
    static constexpr uint32_t seed = 2718;
    // At 44.1 kHz the first glide of 3.3 ms is over well before chunk 30. The 100 ms glide to 12
    // kHz has run for 170 chunks, about 62 ms, when chunk 200 cuts it off with a jump to 60 Hz.
    // The chunk form thus meets moving, settled and suddenly replaced coefficients, with the
    // filter's history carried across each change.
    static void control (double fs, int variant, int chunk, RampedBiquad& filter)
    {
        const bool firstOrder = variant == 1;
        auto design = [&] (double hz)
        { return firstOrder ? onePoleLowpass (fs, hz) : butterworthLowpass (fs, hz); };

        if (chunk == 0)
        {
            filter.firstOrder = firstOrder;
            setCoefficients (filter, design (800.0), 3.3);
        }
        else if (chunk == 30)
        {
            setCoefficients (filter, design (12000.0), 100.0);
        }
        else if (chunk == 200)
        {
            setCoefficients (filter, design (60.0), 0.0);
        }
    }

    // Mono: channel 1 stays silent.
    static void sampleStep (RampedBiquad& filter, const double in[2], double out[2])
    {
        // The shared suite compares two channels, so the unused one gets a fixed value in both
        // step functions.
        out[0] = filter.processSample (in[0]);
        out[1] = 0.0;
    }
    static void chunkStep (RampedBiquad& filter, const double in[2][16], double out[2][16])
    {
        filter.processChunk (in[0], out[0]);
        for (int n = 0; n < 16; ++n)
            out[1][n] = 0.0;
    }

    static void moreChunkChecks (double) {}
};

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (RampedBiquad, ChunkForm, RampedBiquad);
}

TEST (RampedBiquad8, EachChannelMatchesOneFilterWithTheSameRamps)
{
    for (bool firstOrder : {false, true})
    {
        SCOPED_TRACE (firstOrder ? "first order" : "second order");

        const double fs = 44100.0;
        RampedBiquad8 shared (fs);
        // Eight copies of one new filter, each with its own ramps and history, stand for the eight
        // channels that share a single set of ramps.
        std::vector<RampedBiquad> single (8, RampedBiquad (fs));

        auto design = [&] (double hz)
        { return firstOrder ? onePoleLowpass (fs, hz) : butterworthLowpass (fs, hz); };

        shared.firstOrder = firstOrder;
        setCoefficients (shared, design (2000.0), 7.7);
        for (auto& filter : single)
        {
            filter.firstOrder = firstOrder;
            setCoefficients (filter, design (2000.0), 7.7);
        }

        enginetest::Noise noise (6502);
        for (int n = 0; n < 3000; ++n)
        {
            double x[8];
            for (double& v : x)
                v = noise.next();

            double y[8];
            // x is kept as it was because the in-place call overwrites y, and the single filters
            // still need the original samples.
            std::copy (x, x + 8, y);
            shared.processSample (y, y); // in place

            for (int c = 0; c < 8; ++c)
                ASSERT_EQ (bitsOf (y[c]), bitsOf (single[(size_t)c].processSample (x[c]))) << "channel " << c << " sample " << n;
        }
    }
}

// --------------------------------------------------------------- RandomSource

TEST (RandomSource, CoversZeroTo32767)
{
    for (uint32_t seed : {0u, 1u, 12345u, 0xffffffffu})
    {
        SCOPED_TRACE (testing::Message() << "seed " << seed);

        RandomSource source (seed);
        // Both start at the wrong end of the range, so the final checks pass only if 0 and 32767
        // were really drawn.
        int32_t low = RandomSource::maxValue, high = 0;

        // Two million draws over 32768 values average about 61 per value, enough for both extremes
        // to be expected. The seeds include 0 and the largest 32-bit value.
        for (int n = 0; n < 2000000; ++n)
        {
            const int32_t value = source.next();
            ASSERT_GE (value, 0);
            ASSERT_LE (value, 32767);
            low = std::min (low, value);
            high = std::max (high, value);
        }

        EXPECT_EQ (low, 0);
        EXPECT_EQ (high, 32767);
    }
}

TEST (RandomSource, SameSeedSameSequenceOtherSeedOtherSequence)
{
    RandomSource a (2024), b (2024), c (2025);
    int differences = 0;

    for (int n = 0; n < 10000; ++n)
    {
        const int32_t value = a.next();
        ASSERT_EQ (value, b.next()) << "draw " << n;
        // Two unrelated sequences would agree about once in 32768 draws, so nearly all 10000
        // should differ; 9000 leaves a wide margin.
        differences += value != c.next() ? 1 : 0;
    }

    EXPECT_GT (differences, 9000);
}

// ------------------------------------------------------------ RandomModulator

TEST (RandomModulator, SegmentsJoinAtTheirDrawnPointsAndStayWithinZeroToOne)
{
    struct Row
    {
        double fs, seconds;
        int32_t period;
    };
    // The period is the product of seconds and rate with its fraction dropped: 0.32258 s at 44.1
    // kHz is 14225.8 samples and gives 14225. The last row is the smallest case, where every
    // sample begins a new segment.
    const Row rows[] = {
        {44100.0, 0.3225806451612903, 14225},
        {48000.0, 0.25, 12000},
        {96000.0, 1.1111111111111112, 106666},
        {44100.0, 1.0 / 44100.0, 1},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fs " << row.fs << " seconds " << row.seconds);

        const uint32_t seed = 424242;
        RandomSource source (seed);
        // Predicts the modulator's draws. It works only while both sources are read equally often
        // and in the same order, so an extra draw anywhere would shift every later point.
        RandomSource reference (seed);

        RandomModulator modulator (row.fs, source);
        modulator.setPeriod (row.seconds);
        ASSERT_EQ (modulator.period, row.period);

        // The construction draws start, then end; every later segment draws one point.
        std::vector<double> points{reference.next() / 32767.0, reference.next() / 32767.0};

        const int numSegments = 6;
        double previous = points[0];

        for (int n = 0; n < numSegments * row.period; ++n)
        {
            // Segment k runs from points[k] to points[k + 1]. With a period of 12000, sample 12000
            // starts segment 1: the third draw becomes points[2], while the output has to equal
            // points[1], the end of the segment before.
            if (n % row.period == 0 && n > 0)
                points.push_back (reference.next() / 32767.0);

            const double value = modulator.next();
            ASSERT_GE (value, 0.0);
            ASSERT_LE (value, 1.0);

            const size_t segment = (size_t)(n / row.period);
            if (n % row.period == 0)
            {
                ASSERT_EQ (value, points[segment]) << "segment " << segment;
            }

            // A straight line: no step larger than one period's share of the whole range.
            ASSERT_LE (std::fabs (value - previous), 1.0 / row.period + 1e-12) << "sample " << n;
            previous = value;
        }
    }
}

TEST (RandomModulator, RestartBeginsANewSegmentFromTwoNewDraws)
{
    RandomSource source (7);
    RandomSource reference (7);

    RandomModulator modulator (48000.0, source);
    modulator.setPeriod (0.01);
    // Skips the two draws made by the modulator's constructor.
    reference.next();
    reference.next();

    for (int n = 0; n < 1234; ++n)
    {
        // The period is 480 samples, so segments end at 480 and 960 and two more draws are used
        // up. restart() then comes 274 samples into the third segment and has to drop it.
        if (n % modulator.period == 0 && n > 0)
            reference.next();
        modulator.next();
    }

    modulator.restart();
    const double start = reference.next() / 32767.0;
    const double end = reference.next() / 32767.0;

    EXPECT_EQ (modulator.next(), start);
    for (int n = 1; n < modulator.period; ++n)
        modulator.next();
    // The loop used up the rest of the 480-sample segment, so this call opens the next one, which
    // begins exactly at the drawn end point.
    EXPECT_EQ (modulator.next(), end);
}
