/*
 * Checks delay line lengths, reads at fixed and random fractional delays, clearing, the allpass
 * echo and its energy, and the depth limit of the modulated delay. The mono, stereo and eight-line
 * kinds get the same signals and must agree exactly with each other or with a plain history of the
 * input. Leftover state is tested by running noise, clearing or resetting, then expecting silence
 * or the output of a new object. The two EngineTraits specialisations hand FractionalDelay and
 * ModulatedDelay to the shared ChunkForm suite, and each must come before the line that
 * instantiates the suite for it.
 */
#include "engine/AllpassDiffuser.h"
#include "engine/EightLineDelay.h"
#include "engine/FractionalDelay.h"
#include "engine/ModulatedDelay.h"

#include "EngineForms.h"
#include "ReferenceModels.h"

#include <cmath>
#include <vector>

using enginetest::bitsOf;

// ---------------------------------------------------------- line length

TEST (DelayLine, LengthHoldsMaxMsPlusOneSample)
{
    struct Row
    {
        double fs, maxMs;
        int32_t size;
    };
    // The sizes are fs * maxMs / 1000 rounded up, plus one. 48000 Hz and 20 ms give 960 + 1 = 961;
    // 44100 Hz and 8 ms give 352.8, so 353 + 1 = 354. The extra sample lets a read at the full
    // delay coexist with the newest input.
    const Row rows[] = {
        {44100.0, 300.0, 13231},
        {48000.0, 300.0, 14401},
        {96000.0, 300.0, 28801},
        {44100.0, 8.0, 354},
        {48000.0, 20.0, 961},
        {96000.0, 8.0, 769},
        {22050.0, 0.5, 13},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fs " << row.fs << " maxMs " << row.maxMs);
        EXPECT_EQ (FractionalDelay (row.fs, row.maxMs).getSize(), row.size);
        EXPECT_EQ (StereoFractionalDelay (row.fs, row.maxMs).getSize(), row.size);
    }

    // This kind takes its length in samples rather than milliseconds, so nothing is added to it.
    EXPECT_EQ (EightLineDelay (44100.0, 4411).getSize(), 4411);
}

// ------------------------------------------------- reads at fixed delays

namespace
{
// Feeds 1, 2, 3, ... (exact in double) through every channel of each kind
// of line at one fixed delay and returns the outputs of channel 0, checking
// that every channel gives the same.
std::vector<double> rampThroughLines (double fs, double d, int numSamples)
{
    FractionalDelay mono (fs, 20.0);
    // A glide time of 0 puts the delay in force from the first sample. The mono line reads at its
    // own delay member, while the other two kinds receive their delays with every call.
    mono.delay.setTarget (d, 0.0);
    StereoFractionalDelay stereo (fs, 20.0);
    EightLineDelay eight (fs, delayline::lengthFor (fs, 20.0));

    std::vector<double> out;

    for (int n = 0; n < numSamples; ++n)
    {
        // Starting the ramp at 1 keeps 0 free to mean a position that has not been written yet.
        const double x = n + 1.0;

        const double y = mono.processSample (x);

        const double stereoIn[2] = {x, x};
        const double stereoDelays[2] = {d, d};
        double stereoOut[2];
        stereo.processSample (stereoIn, stereoDelays, stereoOut);

        double eightIn[8], eightDelays[8], eightOut[8];
        for (int c = 0; c < 8; ++c)
        {
            eightIn[c] = x;
            eightDelays[c] = d;
        }
        eight.processSample (eightIn, eightDelays, eightOut);

        EXPECT_EQ (stereoOut[0], y);
        EXPECT_EQ (stereoOut[1], y);
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ (eightOut[c], y) << "line " << c;

        out.push_back (y);
    }

    return out;
}
} // namespace

TEST (DelayLine, ZeroDelayReturnsTheInput)
{
    for (double fs : enginetest::sampleRates)
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);
        // At 96000 Hz a 20 ms line holds 1921 samples, the longest of the three rates, so 3000
        // samples carry the write position past the end at each rate.
        const auto out = rampThroughLines (fs, 0.0, 3000);

        for (size_t n = 0; n < out.size(); ++n)
            ASSERT_EQ (out[n], (double)n + 1.0) << "sample " << n;
    }
}

TEST (DelayLine, HalfSampleDelayGivesMeanOfOneAndTwoBack)
{
    for (double fs : enginetest::sampleRates)
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);
        const auto out = rampThroughLines (fs, 1.5, 3000);

        // At sample 0 both neighbours of the read point, one and two back, lie before the first
        // input.
        EXPECT_EQ (out[0], 0.0);
        EXPECT_EQ (out[1], 0.5); // one back is 1, two back still empty

        // Input n + 1 at sample n: one back n, two back n - 1.
        for (size_t n = 2; n < out.size(); ++n)
            ASSERT_EQ (out[n], (double)n - 0.5) << "sample " << n;
    }
}

// ------------------------------------------ reads at random delays vs history

TEST (DelayLine, RandomDelaysAcrossWrapMatchTheSignalHistory)
{
    const uint32_t seed = 77001;
    enginetest::Noise noise (seed);

    for (double fs : enginetest::sampleRates)
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);

        // A short line, so the write position wraps many times.
        FractionalDelay mono (fs, 0.5);
        StereoFractionalDelay stereo (fs, 0.5);
        // Giving this line the mono line's size lets one bound, size - 1, hold for the delays of
        // all three kinds. At 0.5 ms the sizes are 24, 25 and 49 samples for the three rates.
        EightLineDelay eight (fs, mono.getSize());
        const int32_t size = mono.getSize();

        // One history per line, created anew for each rate along with the empty lines. Histories 0
        // and 1 also serve the mono and stereo lines, which get the same inputs and delays.
        refmodel::HistoryModel history[8];

        auto expected = [&] (int c, double d)
        { return history[c].read (d); };

        for (int n = 0; n < size * 20; ++n)
        {
            double in[8], delays[8], out[8];

            for (int c = 0; c < 8; ++c)
            {
                in[c] = noise.next();
                // The input enters the history before any read, so a delay of 0 means the current
                // sample.
                history[c].write (in[c]);

                // Now and then the extremes 0 and size - 1.
                const double u = std::fabs (noise.next());
                // The test for 11 comes first, so n = 143, a multiple of both, gives 0 and n = 13
                // gives size - 1. Otherwise the delay stays on the line as long as the noise does
                // not exceed 1 in magnitude.
                delays[c] = n % 11 == 0 ? 0.0 : n % 13 == 0 ? size - 1.0
                                                            : u * (size - 1.0);
            }

            mono.delay.setTarget (delays[0], 0.0);
            // Comparing bits is stricter than comparing values: it tells 0.0 from -0.0 and allows
            // no rounding difference, so line and model must interpolate with equivalent
            // arithmetic.
            ASSERT_EQ (bitsOf (mono.processSample (in[0])), bitsOf (expected (0, delays[0]))) << "mono sample " << n;

            double stereoOut[2];
            stereo.processSample (in, delays, stereoOut);
            ASSERT_EQ (bitsOf (stereoOut[0]), bitsOf (expected (0, delays[0]))) << "stereo left sample " << n;
            ASSERT_EQ (bitsOf (stereoOut[1]), bitsOf (expected (1, delays[1]))) << "stereo right sample " << n;

            eight.processSample (in, delays, out);
            for (int c = 0; c < 8; ++c)
                ASSERT_EQ (bitsOf (out[c]), bitsOf (expected (c, delays[c]))) << "line " << c << " sample " << n;
        }
    }
}

TEST (DelayLine, ClearSilencesTheLineAndLandsTheDelay)
{
    const uint32_t seed = 5150;
    enginetest::Noise noise (seed);

    FractionalDelay mono (48000.0, 10.0);
    StereoFractionalDelay stereo (48000.0, 10.0);
    EightLineDelay eight (48000.0, mono.getSize());

    // After clear() the current delay must equal this target of 300, whatever point the glide had
    // reached.
    mono.delay.setTarget (300.0, 100.0);
    stereo.delay.setTarget (300.0, 100.0);

    // The lines hold 481 samples, so 1000 samples of noise overwrite each position at least twice
    // before the clear.
    for (int n = 0; n < 1000; ++n)
    {
        const double x[8] = {noise.next(), noise.next(), noise.next(), noise.next(),
                             noise.next(), noise.next(), noise.next(), noise.next()};
        const double delays[8] = {5.5, 5.5, 5.5, 5.5, 5.5, 5.5, 5.5, 5.5};
        double out[8];
        mono.processSample (x[0]);
        stereo.processSample (x, delays, out);
        eight.processSample (x, delays, out);
    }

    mono.clear();
    stereo.clear();
    eight.clear();

    EXPECT_EQ (mono.delay.current, 300.0);
    EXPECT_EQ (stereo.delay.current, 300.0);

    // Silence in: every position of every line reads 0.
    const double zeros[8] = {};
    for (int n = 0; n < mono.getSize(); ++n)
    {
        // The delay falls by one per sample, from 480, the oldest sample held, to 0. The mono line
        // is not given this value and goes on reading at its landed delay of 300.
        const double d = (double)(mono.getSize() - 1 - n);
        const double delays[8] = {d, d, d, d, d, d, d, d};
        double out[8];

        ASSERT_EQ (mono.processSample (0.0), 0.0);
        stereo.processSample (zeros, delays, out);
        ASSERT_EQ (out[0], 0.0);
        ASSERT_EQ (out[1], 0.0);
        eight.processSample (zeros, delays, out);
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ (out[c], 0.0);
    }
}

// Written out in full instead of deriving from StereoEngineTraits, because this line takes and
// returns a single channel and needs adapting to the stereo steps of the suite.
template <>
struct enginetest::EngineTraits<FractionalDelay>
{
    static std::unique_ptr<FractionalDelay> make (double fs) { return std::make_unique<FractionalDelay> (fs, 300.0); }

    // Glides that end mid-chunk, a jump, and a glide interrupted mid-way.
    static constexpr int chunks = 800;
    static constexpr uint32_t seed = 4242;
    // The suite calls this for both copies before each chunk, so it may depend on nothing but its
    // arguments, or the copies would diverge. The longest target, 0.25 * fs, is 12000 samples at
    // 48000 Hz and fits the 300 ms line of 14401.
    static void control (double fs, int, int chunk, FractionalDelay& line)
    {
        if (chunk == 0)
            line.delay.setTarget (0.01 * fs + 0.25, 7.3);
        else if (chunk == 40)
            line.delay.setTarget (3.7, 2.9);
        else if (chunk == 55)
            line.delay.setTarget (0.25 * fs, 0.0);
        else if (chunk == 60)
            line.delay.setTarget (0.1 * fs, 100.0);
        else if (chunk == 100)
            line.delay.setTarget (0.2 * fs + 0.5, 100.0);
    }

    // Mono: channel 1 stays silent.
    static void sampleStep (FractionalDelay& line, const double in[2], double out[2])
    {
        // On odd chunks the suite passes the same array as in and out, so in[0] has to be read
        // before anything is written.
        out[0] = line.processSample (in[0]);
        out[1] = 0.0;
    }
    static void chunkStep (FractionalDelay& line, const double in[2][16], double out[2][16])
    {
        // The arrays may be the same here too. Zeroing channel 1 then overwrites only input that
        // this line does not use, and matches the zeros from sampleStep.
        line.processChunk (in[0], out[0]);
        for (int n = 0; n < 16; ++n)
            out[1][n] = 0.0;
    }

    static constexpr int variants = 1;
    static const char* variantName (int) { return ""; }
    static void moreChunkChecks (double) {}
};

namespace enginetest
{
// The names generated for the suite live in enginetest, so the instantiation has to stand inside
// that namespace.
INSTANTIATE_TYPED_TEST_SUITE_P (FractionalDelay, ChunkForm, FractionalDelay);
}

// ------------------------------------------------------------ AllpassDiffuser

TEST (AllpassDiffuser, ImpulseEchoesAfterDelayPlusOneAndKeepsEnergy)
{
    for (double fs : enginetest::sampleRates)
    {
        for (int delaySamples : {0, 3, 17, 200})
        {
            SCOPED_TRACE (testing::Message() << "fs " << fs << " delay " << delaySamples);

            AllpassDiffuser diffuser (fs, 8.0);
            diffuser.setDelay (delaySamples, 0.0);

            // Impulse on the left only; the right channel must stay silent.
            std::vector<double> left;
            // The run must outlast the echoes for the energy sum to converge. At the longest
            // delay, 200, they come 201 samples apart, so about 99 fit in.
            for (int n = 0; n < 20000; ++n)
            {
                const double x[2] = {n == 0 ? 1.0 : 0.0, 0.0};
                double y[2];
                diffuser.processSample (x, y);
                left.push_back (y[0]);
                ASSERT_EQ (y[1], 0.0) << "sample " << n;
            }

            // These are the values of an allpass with gain 0.5: -0.5 passes directly, and the
            // first echo is 1 - 0.5 * 0.5 = 0.75. With a delay of 0 that echo comes at sample 1
            // and the loop for the silent gap does not run.
            EXPECT_EQ (left[0], -0.5);
            for (int n = 1; n <= delaySamples; ++n)
                ASSERT_EQ (left[(size_t)n], 0.0) << "sample " << n;
            EXPECT_EQ (left[(size_t)delaySamples + 1], 0.75);

            // Each later echo is half the one before, so the energy is 0.25 + 0.5625 * (1 + 1/4 +
            // 1/16 + ...) = 0.25 + 0.75 = 1, that of the impulse.
            double energy = 0.0;
            for (double y : left)
                energy += y * y;
            EXPECT_NEAR (energy, 1.0, 1e-9);
        }
    }
}

TEST (AllpassDiffuser, ClearReturnsToSilenceWithTheSameDelay)
{
    AllpassDiffuser used (44100.0, 8.0);
    AllpassDiffuser fresh (44100.0, 8.0);
    used.setDelay (100.0, 0.0);
    fresh.setDelay (100.0, 0.0);

    enginetest::Noise noise (99);
    enginetest::feedNoise (used, 500, noise);
    used.clear();
    // The noise source continues from where feedNoise left it, but both diffusers get the same new
    // samples, so a difference can only come from what clear() left behind.
    enginetest::expectSameOutputOnNoise (used, fresh, 1000, noise);
}

// ------------------------------------------------------------- ModulatedDelay

TEST (ModulatedDelay, LineHoldsTheDepthOfMaxCentsAtTheLowestRate)
{
    struct Row
    {
        double minRateHz, maxDelayMs;
    };
    // A sine sweep of depth D at rate f bends pitch by a ratio of at most 2 * pi * f * D. For 50
    // cents the ratio is 2^(50/1200) - 1 = 0.0293, so at 0.05 Hz D = 0.0293 / 0.314 = 93.27 ms;
    // twice the rate needs half the depth.
    const Row rows[] = {{0.05, 93.27191610920471}, {0.1, 46.635958054602355}};

    for (double fs : enginetest::sampleRates)
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << "fs " << fs << " min rate " << row.minRateHz);
            const ModulatedDelay vibrato (fs, 50.0, row.minRateHz);
            EXPECT_NEAR (vibrato.maxDelayMs, row.maxDelayMs, 1e-9);
            EXPECT_EQ (vibrato.line.getSize(), delayline::lengthFor (fs, row.maxDelayMs));
        }
    }
}

TEST (ModulatedDelay, DepthAtOrBeyondTheLineIsCappedOneMillisecondShort)
{
    const double ratio50 = std::pow (2.0, 50.0 / 1200.0) - 1.0;

    struct Row
    {
        double rateHz, ratio;
        bool capped;
    };
    // The cap applies once the wanted depth reaches the line's 93.27 ms, not as a plain minimum.
    // The fourth row wants 92.34 ms, which is above the capped value of 92.27 ms and still passes
    // unchanged.
    const Row rows[] = {
        {0.05, ratio50, true}, // exactly the line's length
        {0.05, 1.0, true},     // far beyond
        {0.04, ratio50, true}, // a rate below the one the line was sized for
        {0.05, ratio50 * 0.99, false},
        {1.0, 0.01, false},
        {10.0, ratio50, false},
    };

    for (double fs : enginetest::sampleRates)
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << "fs " << fs << " rate " << row.rateHz << " ratio " << row.ratio);

            ModulatedDelay vibrato (fs, 50.0, 0.05);
            // The depth in time depends on the rate as well as the ratio, so the rate is in force,
            // without a glide, before the ratio is set.
            vibrato.setRate (row.rateHz, 0.0);
            vibrato.setDepthRatio (row.ratio, 100.0);

            const double wantedMs = row.capped ? vibrato.maxDelayMs - 1.0 : row.ratio * 1000.0 / (row.rateHz * 6.28318530717958);
            // The target is checked, not the current value, because the depth glides and no sample
            // has been processed yet.
            EXPECT_NEAR (vibrato.depth.target, wantedMs * 0.001 * fs, 1e-9);
            EXPECT_LE (vibrato.depth.target, vibrato.line.getSize() - 1.0);
        }
    }
}

TEST (ModulatedDelay, ZeroDepthPassesTheInput)
{
    for (double fs : enginetest::sampleRates)
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);

        ModulatedDelay vibrato (fs, 50.0, 0.05);
        // The depth is never set, so this relies on a new object starting at 0. The oscillator
        // runs with its channels 90 degrees apart, and neither may leave a trace in the output.
        vibrato.setRate (5.0, 0.0);
        vibrato.lfo.setChannelPhase (1, 90.0, 0.0);

        enginetest::Noise noise (31337);
        for (int n = 0; n < 5000; ++n)
        {
            const double x[2] = {noise.next(), noise.next()};
            double y[2];
            vibrato.processSample (x, y);
            ASSERT_EQ (bitsOf (y[0]), bitsOf (x[0])) << "sample " << n;
            ASSERT_EQ (bitsOf (y[1]), bitsOf (x[1])) << "sample " << n;
        }
    }
}

TEST (ModulatedDelay, ResetMatchesANewDelayWithTheSameSettings)
{
    auto configure = [] (ModulatedDelay& d)
    {
        d.setRate (2.5, 0.0);
        d.setDepthRatio (0.01, 0.0);
        d.lfo.setChannelPhase (1, 45.0, 0.0);
    };

    ModulatedDelay used (48000.0, 50.0, 0.1);
    ModulatedDelay fresh (48000.0, 50.0, 0.1);
    configure (used);
    configure (fresh);

    enginetest::Noise noise (8086);
    // At 2.5 Hz, 3000 samples are 0.156 of a cycle, so reset() has to rewind the oscillator as
    // well as empty the line to match the new object.
    enginetest::feedNoise (used, 3000, noise);
    used.reset();
    enginetest::expectSameOutputOnNoise (used, fresh, 3000, noise);
}

// The sample and chunk steps, the single variant and the empty extra check come from the base;
// only construction, run length, seed and parameter changes are given here.
template <>
struct enginetest::EngineTraits<ModulatedDelay> : StereoEngineTraits<ModulatedDelay>
{
    static std::unique_ptr<ModulatedDelay> make (double fs) { return std::make_unique<ModulatedDelay> (fs, 50.0, 0.05); }

    // Rate, depth and spread glide, over lengths that end mid-chunk.
    static constexpr int chunks = 1200;
    static constexpr uint32_t seed = 1999;
    static void control (double, int, int chunk, ModulatedDelay& d)
    {
        if (chunk == 0)
        {
            d.setRate (4.0, 0.0);
            d.setDepthRatio (0.02, 13.7);
            d.lfo.setChannelPhase (1, 120.0, 9.1);
        }
        else if (chunk == 50)
        {
            d.setRate (0.3, 21.3);
        }
        else if (chunk == 90)
        {
            d.setDepthRatio (0.005, 100.0);
            d.lfo.setChannelPhase (1, -30.0, 100.0);
        }
    }
};

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (ModulatedDelay, ChunkForm, ModulatedDelay);
}
