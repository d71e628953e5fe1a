#include "engine/ContourEngine.h"

#include "EngineForms.h"
#include "ReferenceModels.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using enginetest::bitsOf;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double pi = 3.14159265358979;

// The split coefficient the engine is meant to use: tan(fc pi / rate) with
// fc = fmin(0.499 rate, 700).
double splitK (double fs)
{
    return std::fmin (std::tan (std::fmin (0.499 * fs, 700.0) * pi / fs), 0.1);
}

// An engine standing at the given gains, as the processor's constructor
// leaves it: pushes, then reset() to land the ramps.
ContourEngine settledContour (double fs, double lowGain, double highGain)
{
    ContourEngine engine (fs);
    engine.setLowGain (lowGain);
    engine.setHighGain (highGain);
    engine.reset();
    return engine;
}

// Stereo test signal: an impulse, a seeded noise burst, then a step.
std::vector<double> testSignal (int length, uint32_t seed)
{
    enginetest::Noise noise (seed);
    std::vector<double> x (static_cast<size_t> (2 * length), 0.0);

    for (int n = 0; n < length; ++n)
    {
        double* frame = &x[static_cast<size_t> (2 * n)];
        if (n == 0)
        {
            frame[0] = 1.0;
            frame[1] = -0.5;
        }
        else if (n >= 100 && n < 600)
        {
            frame[0] = noise.next();
            frame[1] = noise.next();
        }
        else if (n >= length / 2)
        {
            frame[0] = 0.75;
            frame[1] = -0.25;
        }
    }

    return x;
}
} // namespace

// -------------------------------------------------------------- unity

// The three parts add back up to the input, so at unity gains only rounding
// separates output from input, also after the gains glided away and back.
TEST (ContourEngine, BothGainsAtOneReturnTheInputWithinRounding)
{
    struct Row
    {
        double fs;
        bool glideAwayFirst;
    };
    const Row rows[] = {
        {22050.0, false},
        {44100.0, false},
        {48000.0, false},
        {96000.0, false},
        {192000.0, false},
        {44100.0, true},
        {96000.0, true},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fs " << row.fs << (row.glideAwayFirst ? ", after a glide" : ""));

        ContourEngine engine (row.fs);

        if (row.glideAwayFirst)
        {
            engine.setLowGain (3.98);
            engine.setHighGain (0.2);
            enginetest::Noise noise (4101);

            for (int n = 0; n < 6000; ++n)
            {
                double x[2] = {noise.next(), noise.next()};
                engine.processSample (x, x);
            }

            engine.setLowGain (1.0);
            engine.setHighGain (1.0);

            for (int n = 0; n < static_cast<int> (0.1 * row.fs) + 2; ++n)
            {
                double x[2] = {noise.next(), noise.next()};
                engine.processSample (x, x);
            }
        }

        const int length = static_cast<int> (row.fs);
        const std::vector<double> x = testSignal (length, 4102);

        for (int n = 0; n < length; ++n)
        {
            const double* in = &x[static_cast<size_t> (2 * n)];
            double out[2];
            engine.processSample (in, out);
            ASSERT_NEAR (out[0], in[0], 1e-13) << "sample " << n;
            ASSERT_NEAR (out[1], in[1], 1e-13) << "sample " << n;
        }
    }
}

// ------------------------------------------------------ split frequency

// With both gains at 0 only the band part (band x 5) sounds. After an impulse
// the band integrator holds 2k, so the second output sample is exactly
// (k + k) x 5 and reveals the split frequency atan(k) x rate / pi.
TEST (ContourEngine, SplitsAt700HzOrJustBelowHalfTheRate)
{
    struct Row
    {
        double fs, splitHz;
    };
    const Row rows[] = {
        {44100.0, 700.0},
        {48000.0, 700.0},
        {192000.0, 700.0},
        {24000.0, 700.0},
        // below about 22.1 kHz the split moves down to keep the filter stable
        {16000.0, 16000.0 * 0.09966865249116204 / pi},
        {1000.0, 1000.0 * 0.09966865249116204 / pi},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fs " << row.fs);

        ContourEngine engine = settledContour (row.fs, 0.0, 0.0);

        double first[2] = {1.0, 1.0};
        engine.processSample (first, first);
        EXPECT_EQ (first[0], 0.0);

        double second[2] = {0.0, 0.0};
        engine.processSample (second, second);

        const double k = second[0] / 10.0;
        EXPECT_NEAR (std::atan (k) * row.fs / pi, row.splitHz, 1e-6);
        EXPECT_EQ (bitsOf (second[0]), bitsOf ((splitK (row.fs) + splitK (row.fs)) * 5.0));
        EXPECT_EQ (bitsOf (second[1]), bitsOf (second[0]));
    }
}

// At any rate the chain can be built for, a long loud input stays bounded.
TEST (ContourEngine, StaysStableAtLowRates)
{
    for (const double fs : {150.0, 1000.0, 8000.0, 11025.0, 16000.0, 22050.0})
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);
        ContourEngine engine (fs);
        engine.setLowGain (4.0);
        engine.setHighGain (4.0);

        double peak = 0.0;
        for (int n = 0; n < 200000; ++n)
        {
            double x[2] = {(n % 7) < 3 ? 1.0 : -1.0, (n % 2) == 0 ? 1.0 : -1.0};
            engine.processSample (x, x);
            peak = std::fmax (peak, std::fmax (std::fabs (x[0]), std::fabs (x[1])));
        }

        EXPECT_LT (peak, 100.0);
    }
}

// ----------------------------------------------------- gains at the ends

// The low part is the whole signal at DC and the high part vanishes there,
// so a step settles on the low gain. At the Nyquist frequency the low part
// vanishes and the output settles on (gH - 5k) / (1 - 5k) per unit input.
TEST (ContourEngine, LowGainScalesDcAndHighGainScalesNyquist)
{
    struct Row
    {
        double fs, lowGain, highGain;
    };
    const Row rows[] = {
        {44100.0, 3.98, 1.0},
        {44100.0, 0.25, 3.27},
        {48000.0, 0.0, 0.0},
        {96000.0, 2.0, 0.5},
        {192000.0, 1.0, 16.0},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fs " << row.fs << ", gains " << row.lowGain << "/" << row.highGain);

        ContourEngine dc = settledContour (row.fs, row.lowGain, row.highGain);
        ContourEngine nyquist = settledContour (row.fs, row.lowGain, row.highGain);
        double lastDc = 0.0, lastNyquist = 0.0;

        for (int n = 0; n < 40000; ++n)
        {
            double x[2] = {1.0, -1.0};
            dc.processSample (x, x);
            lastDc = x[0];
            EXPECT_EQ (x[1], -x[0]);

            const double sign = n % 2 == 0 ? 1.0 : -1.0;
            double y[2] = {sign, sign};
            nyquist.processSample (y, y);
            lastNyquist = y[0] * sign;
        }

        const double k = splitK (row.fs);
        EXPECT_NEAR (lastDc, row.lowGain, 1e-9);
        EXPECT_NEAR (lastNyquist, (row.highGain - 5.0 * k) / (1.0 - 5.0 * k), 1e-9);
    }
}

// ----------------------------------------------------------------- reset

// The reset check is a typed suite; this engine's cases follow its traits.

// ------------------------------------------------------- chunk vs sample

template <>
struct enginetest::EngineTraits<ContourEngine> : StereoEngineTraits<ContourEngine>
{
    static std::unique_ptr<ContourEngine> make (double fs) { return std::make_unique<ContourEngine> (fs); }

    static std::vector<double> splitInput (int length) { return testSignal (length, 4105); }
    static void splitControl (int r, ContourEngine& e)
    {
        if (r == 0)
        {
            e.setLowGain (0.2);
            e.setHighGain (3.0);
        }
        else if (r == 40)
        {
            e.setLowGain (2.5);
        }
        else if (r == 100)
        {
            e.setHighGain (1.0);
        }
    }

    // New targets while the gains still glide, and one that lands inside a chunk.
    static constexpr int chunks = 1200;
    static constexpr uint32_t seed = 4104;
    static void control (double, int, int chunk, ContourEngine& e)
    {
        if (chunk == 0)
        {
            e.setLowGain (3.98);
            e.setHighGain (0.1);
        }
        else if (chunk == 120)
        {
            e.setLowGain (0.5);
        }
        else if (chunk == 500)
        {
            e.setHighGain (2.0);
        }
    }

    // After a reset a step gives what a new engine gives: a used engine's
    // gains are set anew just before the reset.
    struct ResetCase
    {
        double fs, lowGain, highGain;
    };
    static std::vector<ResetCase> resetCases() { return {{44100.0, 1.0, 1.0}, {44100.0, 3.98, 0.25}, {44100.0, 0.0, 16.0}}; }
    static std::string describeReset (const ResetCase& c)
    {
        return "gains " + std::to_string (c.lowGain) + "/" + std::to_string (c.highGain);
    }
    static void runUntilReset (const ResetCase& c, ContourEngine& used)
    {
        used.setLowGain (2.0);
        used.setHighGain (0.5);
        enginetest::Noise noise (4103);

        for (int n = 0; n < 3000; ++n)
        {
            double x[2] = {noise.next(), noise.next()};
            used.processSample (x, x);
        }

        used.setLowGain (c.lowGain);
        used.setHighGain (c.highGain);
    }
    static std::unique_ptr<ContourEngine> landed (const ResetCase& c)
    {
        return std::make_unique<ContourEngine> (settledContour (c.fs, c.lowGain, c.highGain));
    }
    static enginetest::Frames afterResetInput (const ResetCase&) { return enginetest::Frames (2000, {1.0, -0.5}); }
    static void afterResetControl (const ResetCase&, int, ContourEngine&) {}
};

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (ContourEngine, ChunkForm, ContourEngine);
INSTANTIATE_TYPED_TEST_SUITE_P (ContourEngine, ResetLikeNew, ContourEngine);
} // namespace enginetest

// A block splits into chunks and single samples in any way without changing
// the output: each pattern (16 a chunk, any other size that many single
// samples) covers 37 samples and repeats, with gain changes
// at pattern boundaries.
namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (ContourEngine, BlockSplit, ContourEngine);
}

// ------------------------------------------------------------ reference

namespace
{
using refmodel::RampModel;

// The split written out from its difference equations.
struct ContourModel
{
    explicit ContourModel (double fs)
        : low (fs, 1.0), high (fs, 1.0), k (splitK (fs)) {}

    RampModel low, high;
    double k;
    double lp[2] = {}, bp[2] = {}, bpPrev[2] = {}, hpLast[2] = {};

    void process (const double in[2], double out[2])
    {
        const double gL = low.next();
        const double gH = high.next();

        for (int c = 0; c < 2; ++c)
        {
            bp[c] = (hpLast[c] + hpLast[c]) * k + bp[c];
            lp[c] = (bp[c] + bpPrev[c]) * k + lp[c];
            bpPrev[c] = bp[c];
            const double hp = (in[c] - bp[c] * 5.0) - lp[c];
            hpLast[c] = hp;
            out[c] = (lp[c] * gL + bp[c] * 5.0) + hp * gH;
        }
    }
};
} // namespace

TEST (ContourEngine, RendersTheSplitFormulasBitForBit)
{
    for (const double fs : {44100.0, 48000.0, 22050.0})
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);

        ContourEngine engine (fs);
        ContourModel model (fs);
        const int length = 12000;
        const std::vector<double> x = testSignal (length, 4106);

        // The same pushes to the engine and the model.
        auto changes = [&] (int n)
        {
            if (n == 0)
            {
                engine.setLowGain (3.98);
                model.low.setTarget (3.98, 100.0);
                engine.setHighGain (0.25);
                model.high.setTarget (0.25, 100.0);
            }
            else if (n == 2000)
            {
                engine.setLowGain (0.1);
                model.low.setTarget (0.1, 100.0);
            }
            else if (n == 7000)
            {
                engine.setHighGain (2.0);
                model.high.setTarget (2.0, 100.0);
            }
        };

        enginetest::expectSampleFormMatchesModel (engine, model, x, changes);
    }
}

// ------------------------------------------------------- bad arguments

// Gains are bounded to 0..16 where they enter, a NaN giving 0: such an
// argument renders exactly as its bound does, and the output stays finite.
TEST (ContourEngine, OutOfRangeGainsAreBoundedAndKeepTheOutputFinite)
{
    struct Row
    {
        double argument, actsAs;
    };
    const Row rows[] = {
        {-1.0, 0.0},
        {-infinity, 0.0},
        {notANumber, 0.0},
        {2.0, 2.0},
        {251.19, 16.0},
        {1e300, 16.0},
        {infinity, 16.0},
        {1e-320, 1e-320},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "gain " << row.argument);

        ContourEngine bad (44100.0);
        ContourEngine bound (44100.0);
        enginetest::Noise noise (4107);

        for (int n = 0; n < 88200; ++n)
        {
            if (n % 20000 == 0)
            {
                // Alternate which control gets the bad value.
                const bool lowFirst = (n / 20000) % 2 == 0;
                bad.setLowGain (lowFirst ? row.argument : 1.5);
                bad.setHighGain (lowFirst ? 0.5 : row.argument);
                bound.setLowGain (lowFirst ? row.actsAs : 1.5);
                bound.setHighGain (lowFirst ? 0.5 : row.actsAs);
            }

            const double in[2] = {noise.next(), noise.next()};
            double a[2], b[2];
            bad.processSample (in, a);
            bound.processSample (in, b);

            ASSERT_TRUE (std::isfinite (a[0]) && std::isfinite (a[1])) << "sample " << n;
            ASSERT_LT (std::fabs (a[0]), 1000.0) << "sample " << n;
            ASSERT_EQ (bitsOf (a[0]), bitsOf (b[0])) << "sample " << n;
            ASSERT_EQ (bitsOf (a[1]), bitsOf (b[1])) << "sample " << n;
        }
    }
}
