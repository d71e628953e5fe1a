#include "engine/StereoEngine.h"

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
constexpr double topRatio = 0.49900001287460327; // 0.499 in single precision

// An engine whose side gain stands at `gain` and whose filter is still the
// pass-through it is built with.
StereoEngine settledStereo (double fs, double gain)
{
    StereoEngine engine (fs);
    engine.setSideGain (gain);
    engine.reset();
    return engine;
}

using refmodel::RampModel;

// Mid plus a scaled, high-passed side, written out from the formulas: a
// bilinear Butterworth high-pass in transposed direct form II whose
// coefficients glide.
struct StereoModel
{
    explicit StereoModel (double rate)
        : fs (rate), gain (rate, 1.0), b0 (rate, 1.0), b1 (rate, 0.0), b2 (rate, 0.0), a1 (rate, 0.0), a2 (rate, 0.0) {}

    double fs;
    RampModel gain, b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;

    // `fc` is the frequency the design is meant to land on, already bounded.
    void design (double fc, double ms)
    {
        const double K = std::tan (fc * (3.14159265358979 / fs));
        const double e = K * 1.4142135623731;
        const double n = 1.0 / ((e + 1.0) + K * K);
        b0.setTarget (n, ms);
        b1.setTarget (n * -2.0, ms);
        a1.setTarget (((K * K - 1.0) * 2.0) * n, ms);
        b2.setTarget (n, ms);
        a2.setTarget (((1.0 - e) + K * K) * n, ms);
    }

    void process (const double in[2], double out[2])
    {
        const double g = gain.next();
        const double mid = (in[0] + in[1]) * 0.5;
        const double side = (in[0] - in[1]) * g;

        const double b0v = b0.next(), b1v = b1.next(), a1v = a1.next(), b2v = b2.next(), a2v = a2.next();
        const double y = b0v * side + z1;
        z1 = (b1v * side - a1v * y) + z2;
        z2 = b2v * side - a2v * y;

        const double l = mid + y;
        const double r = mid - y;
        out[0] = std::fabs (l) > 200.0 ? 0.0 : l;
        out[1] = std::fabs (r) > 200.0 ? 0.0 : r;
    }
};

// Stereo test signal: an impulse on the left, a seeded noise burst, silence.
std::vector<double> testSignal (int length, uint32_t seed)
{
    enginetest::Noise noise (seed);
    std::vector<double> x (static_cast<size_t> (2 * length), 0.0);
    x[0] = 1.0;

    for (int n = 100; n < 400 && n < length; ++n)
    {
        x[static_cast<size_t> (2 * n)] = noise.next();
        x[static_cast<size_t> (2 * n + 1)] = noise.next();
    }

    return x;
}
} // namespace

// ------------------------------------------------------- known samples

TEST (StereoEngine, PassThroughFilterGivesMidPlusAndMinusTheScaledSide)
{
    struct Row
    {
        double gain, l, r, expectedL, expectedR;
    };
    const Row rows[] = {
        {1.0, 1.0, 0.0, 1.5, -0.5}, // the side is not halved: 0 dB already widens
        {1.0, 0.0, 1.0, -0.5, 1.5},
        {0.0, 1.0, 0.0, 0.5, 0.5}, // no side: mono
        {2.0, 1.0, 0.0, 2.5, -1.5},
        {1.0, 250.0, 250.0, 0.0, 0.0}, // beyond 200: replaced by 0
        {1.0, 200.0, 200.0, 200.0, 200.0},
        {1.0, -200.0, -200.0, -200.0, -200.0},
        {1.0, 100.0, -100.0, 200.0, -200.0},
        {1.0, 150.0, 0.0, 0.0, -75.0}, // only the channel beyond the limit
        {1.0, -200.0000000000001, -200.0000000000001, 0.0, 0.0},
        {1.0, infinity, 0.0, 0.0, 0.0},
        {1.0, notANumber, 0.0, 0.0, 0.0}, // no NaN leaves the engine
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "gain " << row.gain << ", in " << row.l << "/" << row.r);

        StereoEngine engine = settledStereo (44100.0, row.gain);
        double x[2] = {row.l, row.r};
        engine.processSample (x, x);
        EXPECT_EQ (x[0], row.expectedL);
        EXPECT_EQ (x[1], row.expectedR);
    }
}

// L = R carries no side, so the filter only ever sees silence and the
// output is the input, whatever the side gain and the cutoff do.
TEST (StereoEngine, MonoInputStaysMono)
{
    struct Row
    {
        double fs, gain, cutoffHz, rampMs;
    };
    const Row rows[] = {
        {44100.0, 1.0, -1.0, 0.0}, // -1: filter never designed
        {44100.0, 3.98, 100.0, 100.0},
        {48000.0, 0.0, 500.0, 0.0},
        {96000.0, 16.0, 20.0, 100.0},
        {44100.0, 2.0, 30000.0, 100.0},
    };

    const uint32_t seed = 5101;
    enginetest::Noise noise (seed);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fs " << row.fs << ", gain " << row.gain << ", cutoff " << row.cutoffHz);

        StereoEngine engine (row.fs);
        engine.setSideGain (row.gain);
        if (row.cutoffHz > 0.0)
            engine.setMonoBass (row.cutoffHz, row.rampMs);

        for (int n = 0; n < 20000; ++n)
        {
            if (n == 3000)
            {
                engine.setSideGain (0.5);
                engine.setMonoBass (60.0, 100.0);
            }

            const double v = noise.next();
            double x[2] = {v, v};
            engine.processSample (x, x);
            ASSERT_EQ (x[0], v) << "sample " << n;
            ASSERT_EQ (x[1], v) << "sample " << n;
        }
    }
}

// -------------------------------------------------------- mono-bass design

// A side-only signal (L = -R) shows the filter alone: L' = filtered side,
// R' = -L'. Each request must render exactly as the design for the cutoff
// it is bounded to.
TEST (StereoEngine, MonoBassDesignsForTheBoundedCutoff)
{
    struct Row
    {
        double fs, requestedHz, designedHz;
    };
    const Row rows[] = {
        {44100.0, 10.0, 20.0},
        {44100.0, -1e9, 20.0},
        {44100.0, notANumber, 20.0},
        {44100.0, 20.0, 20.0},
        {44100.0, 100.0, 100.0},
        {48000.0, 500.0, 500.0},
        {44100.0, 246.0, 246.0}, // cutoffs where a regrouped sum rounds differently
        {48000.0, 441.0, 441.0},
        {44100.0, 30000.0, topRatio * 44100.0},
        {48000.0, infinity, topRatio * 48000.0},
        {96000.0, 47904.0, 47904.0}, // just below 0.499 x rate
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fs " << row.fs << ", asked for " << row.requestedHz << " Hz");

        StereoEngine engine = settledStereo (row.fs, 1.0);
        engine.setMonoBass (row.requestedHz, 0.0);
        StereoModel model (row.fs);
        model.design (row.designedHz, 0.0);

        enginetest::Noise noise (5102);

        for (int n = 0; n < 3000; ++n)
        {
            const double s = n == 0 ? 1.0 : (n > 500 ? noise.next() : 0.0);
            const double in[2] = {0.5 * s, -0.5 * s};
            double got[2], expected[2];
            engine.processSample (in, got);
            model.process (in, expected);
            ASSERT_EQ (bitsOf (got[0]), bitsOf (expected[0])) << "sample " << n;
            ASSERT_EQ (got[1], -got[0]) << "sample " << n;
        }
    }
}

// The design is a Butterworth high-pass: 3 dB down at its cutoff, and
// 40 dB down a decade below it.
TEST (StereoEngine, MonoBassCutoffIsThreeDecibelsDown)
{
    struct Row
    {
        double fs, requestedHz, probeHz, expectedGain, tolerance;
    };
    const Row rows[] = {
        {44100.0, 100.0, 100.0, std::sqrt (0.5), 1e-6},
        {48000.0, 20.0, 20.0, std::sqrt (0.5), 1e-6},
        {44100.0, 10.0, 20.0, std::sqrt (0.5), 1e-6}, // bounded to 20 Hz
        {96000.0, 500.0, 500.0, std::sqrt (0.5), 1e-6},
        {44100.0, 500.0, 50.0, 0.01, 1e-4},
        {44100.0, 100.0, 4410.0, 1.0, 1e-3},
    };

    const double twoPi = 2.0 * std::acos (-1.0);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fs " << row.fs << ", cutoff " << row.requestedHz << ", probe " << row.probeHz);

        StereoEngine engine = settledStereo (row.fs, 1.0);
        engine.setMonoBass (row.requestedHz, 0.0);

        // Settle for a second, then project one second (whole periods) onto sine and cosine.
        const int settle = static_cast<int> (row.fs);
        const int window = static_cast<int> (row.fs);
        double sinSum = 0.0, cosSum = 0.0;

        for (int n = 0; n < settle + window; ++n)
        {
            const double phase = twoPi * row.probeHz * n / row.fs;
            const double s = std::sin (phase);
            double x[2] = {0.5 * s, -0.5 * s};
            engine.processSample (x, x);

            if (n >= settle)
            {
                sinSum += x[0] * s;
                cosSum += x[0] * std::cos (phase);
            }
        }

        const double amplitude = 2.0 * std::sqrt (sinSum * sinSum + cosSum * cosSum) / window;
        EXPECT_NEAR (amplitude, row.expectedGain, row.tolerance);
    }
}

// ------------------------------------------------------------------ reset

// The reset checks are typed suites; this engine's cases follow its traits.

// ------------------------------------------------------- chunk vs sample

template <>
struct enginetest::EngineTraits<StereoEngine> : StereoEngineTraits<StereoEngine>
{
    static std::unique_ptr<StereoEngine> make (double fs) { return std::make_unique<StereoEngine> (fs); }

    static std::vector<double> splitInput (int length)
    {
        enginetest::Noise noise (5105);
        std::vector<double> x (static_cast<size_t> (2 * length));
        for (double& v : x)
            v = noise.next();
        return x;
    }
    static void splitControl (int r, StereoEngine& e)
    {
        if (r == 0)
        {
            e.setSideGain (3.0);
            e.setMonoBass (200.0, 100.0);
        }
        else if (r == 40)
        {
            e.setMonoBass (40.0, 100.0);
        }
        else if (r == 100)
        {
            e.setSideGain (0.7);
        }
    }

    // New targets while the ramps still glide, a jump, and landings inside chunks.
    static constexpr int chunks = 1200;
    static constexpr uint32_t seed = 5104;
    static void control (double, int, int chunk, StereoEngine& e)
    {
        if (chunk == 0)
        {
            e.setSideGain (2.5);
            e.setMonoBass (120.0, 100.0);
        }
        else if (chunk == 50)
        {
            e.setMonoBass (400.0, 100.0);
        }
        else if (chunk == 100)
        {
            e.setSideGain (0.3);
        }
        else if (chunk == 700)
        {
            e.setMonoBass (60.0, 0.0);
        }
    }

    // reset() lands the side gain and the filter's coefficients at once and
    // clears the filter's state: L = 1, R = 0 right after a reset gives the
    // landed gain's output, and after noise silence gives silence.
    struct ClearCase
    {
        double fs;
        bool afterNoise;
        double gain, expectedL, expectedR;
    };
    static std::vector<ClearCase> clearCases()
    {
        return {
            {44100.0, false, 2.0, 2.5, -1.5},
            {44100.0, false, 0.0, 0.5, 0.5},
            {44100.0, false, 1.0, 1.5, -0.5},
            {48000.0, true, 0.0, 0.0, 0.0},
        };
    }
    static std::string describeClear (const ClearCase& c)
    {
        return c.afterNoise ? std::string ("side filter after noise") : "gain " + std::to_string (c.gain);
    }
    static void runUntilClear (const ClearCase& c, StereoEngine& engine)
    {
        if (!c.afterNoise)
        {
            engine.setSideGain (c.gain);
            return;
        }

        engine.setMonoBass (200.0, 0.0);
        enginetest::Noise noise (31);

        for (int i = 0; i < 4800; ++i)
        {
            const double in[2] = {noise.next(), noise.next()};
            double out[2];
            engine.processSample (in, out);
        }
    }
    static void expectAtReset (const ClearCase&, StereoEngine&) {}
    static enginetest::Frames clearInput (const ClearCase& c)
    {
        return c.afterNoise ? enginetest::Frames (480, {0.0, 0.0}) : enginetest::Frames (1, {1.0, 0.0});
    }
    static enginetest::Frames clearOutput (const ClearCase& c)
    {
        return c.afterNoise ? enginetest::Frames (480, {0.0, 0.0}) : enginetest::Frames (1, {c.expectedL, c.expectedR});
    }
    static void expectAfterClear (const ClearCase&, StereoEngine&) {}

    // Mid-glide filter: from the reset on, the engine goes on exactly like a
    // new one whose filter jumped to the same design.
    struct ResetCase
    {
        double fs;
    };
    static std::vector<ResetCase> resetCases() { return {{44100.0}}; }
    static std::string describeReset (const ResetCase&) { return "mid-glide filter"; }
    static void runUntilReset (const ResetCase&, StereoEngine& used)
    {
        used.setMonoBass (150.0, 100.0);
        enginetest::Noise noise (resetNoiseSeed);
        for (int n = 0; n < 1000; ++n)
        {
            const double in[2] = {noise.next(), noise.next()};
            double out[2];
            used.processSample (in, out);
        }
    }
    static std::unique_ptr<StereoEngine> landed (const ResetCase& c)
    {
        auto fresh = make (c.fs);
        fresh->setMonoBass (150.0, 0.0);
        return fresh;
    }
    // The same noise goes on.
    static enginetest::Frames afterResetInput (const ResetCase&)
    {
        enginetest::Noise noise (resetNoiseSeed);
        for (int n = 0; n < 2 * 1000; ++n)
            noise.next();
        enginetest::Frames in (5000);
        for (auto& frame : in)
            frame = {noise.next(), noise.next()};
        return in;
    }
    static void afterResetControl (const ResetCase&, int, StereoEngine&) {}
    static constexpr uint32_t resetNoiseSeed = 5103;
};

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (StereoEngine, ChunkForm, StereoEngine);
INSTANTIATE_TYPED_TEST_SUITE_P (StereoEngine, ResetClears, StereoEngine);
INSTANTIATE_TYPED_TEST_SUITE_P (StereoEngine, ResetLikeNew, StereoEngine);
} // namespace enginetest

// A block splits into chunks and single samples in any way without changing
// the output: each pattern (16 a chunk, any other size that many single
// samples) covers 37 samples and repeats, with control
// changes at pattern boundaries.
namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (StereoEngine, BlockSplit, StereoEngine);
}

// ------------------------------------------------------------ reference

TEST (StereoEngine, RendersTheMidSideFormulasBitForBit)
{
    for (const double fs : {44100.0, 48000.0})
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);

        StereoEngine engine (fs);
        StereoModel model (fs);
        const int length = 9000;
        const std::vector<double> x = testSignal (length, 5106);

        // The same pushes to the engine and the model.
        auto changes = [&] (int n)
        {
            if (n == 0)
            {
                engine.setSideGain (3.98);
                model.gain.setTarget (3.98, 100.0);
                engine.setMonoBass (100.0, 100.0);
                model.design (100.0, 100.0);
            }
            else if (n == 1500)
            {
                engine.setMonoBass (343.0, 100.0);
                model.design (343.0, 100.0);
            }
            else if (n == 3000)
            {
                engine.setSideGain (0.5);
                model.gain.setTarget (0.5, 100.0);
            }
        };

        enginetest::expectSampleFormMatchesModel (engine, model, x, changes);
    }
}

// ------------------------------------------------------- bad arguments

// The side gain is bounded to 0..16 where it enters (a NaN gives 0) and
// renders exactly as its bound does; a bad cutoff or ramp time never makes
// the output leave +-200 or stop being a number.
TEST (StereoEngine, OutOfRangeArgumentsKeepTheOutputFiniteAndLimited)
{
    struct Row
    {
        double argument, gainActsAs;
    };
    const Row rows[] = {
        {-1.0, 0.0},
        {-infinity, 0.0},
        {notANumber, 0.0},
        {0.0, 0.0},
        {2.0, 2.0},
        {1e300, 16.0},
        {infinity, 16.0},
        {1e-320, 1e-320},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "argument " << row.argument);

        StereoEngine bad (44100.0);
        StereoEngine bound (44100.0);
        enginetest::Noise noise (5107);

        for (int n = 0; n < 88200; ++n)
        {
            if (n == 0)
            {
                bad.setSideGain (row.argument);
                bound.setSideGain (row.gainActsAs);
            }
            else if (n == 20000)
            {
                bad.setMonoBass (row.argument, 100.0);
            }
            else if (n == 40000)
            {
                bad.setMonoBass (300.0, row.argument);
            }
            else if (n == 60000)
            {
                bad.setMonoBass (row.argument, row.argument);
                bad.setSideGain (3.98);
            }

            const double in[2] = {noise.next(), noise.next()};
            double a[2], b[2];
            bad.processSample (in, a);
            bound.processSample (in, b);

            for (int c = 0; c < 2; ++c)
            {
                ASSERT_TRUE (std::isfinite (a[c])) << "sample " << n;
                ASSERT_LE (std::fabs (a[c]), 200.0) << "sample " << n;
            }

            if (n < 20000)
            {
                ASSERT_EQ (bitsOf (a[0]), bitsOf (b[0])) << "sample " << n;
                ASSERT_EQ (bitsOf (a[1]), bitsOf (b[1])) << "sample " << n;
            }
        }
    }
}
