#include "engine/SlapbackEngine.h"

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

// An engine standing at the given settings: the pushes a prepare makes,
// then reset() to land the ramps, as the processor's constructor does.
struct SettledSlapback
{
    SettledSlapback (double fs, double ms, int mode, double gain)
        : engine (fs)
    {
        engine.setDelayTime (ms);
        engine.setSpreadMode (mode);
        engine.setLevel (gain);
        engine.reset();
    }

    SlapbackEngine engine;
};

// The echo alone (output minus input) of one stereo sample.
void echoOf (SlapbackEngine& engine, double inL, double inR, double echo[2])
{
    const double in[2] = {inL, inR};
    double out[2];
    engine.processSample (in, out);
    echo[0] = out[0] - inL;
    echo[1] = out[1] - inR;
}
} // namespace

// -------------------------------------------------------------- level 0

TEST (SlapbackEngine, LevelZeroReturnsItsInputExactly)
{
    struct Row
    {
        double ms;
        int mode;
        double gain; // bounded to 0 unless 0 already
    };
    const Row rows[] = {
        {30.0, 0, 0.0},
        {30.0, 1, 0.0},
        {30.0, 2, 0.0},
        {300.0, 0, 0.0},
        {87.5, 2, -1.0},
        {120.0, 1, notANumber},
        {45.0, 0, -infinity},
    };

    const uint32_t seed = 7101;
    enginetest::Noise noise (seed);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.ms << " ms, mode " << row.mode << ", gain " << row.gain);

        // Fresh: the delay ramps still glide, the level argument arrives with the pushes.
        SlapbackEngine engine (48000.0);
        engine.setDelayTime (row.ms);
        engine.setSpreadMode (row.mode);
        engine.setLevel (row.gain);

        for (int n = 0; n < 20000; ++n)
        {
            const double in[2] = {noise.next(), noise.next()};
            double out[2];
            engine.processSample (in, out);
            ASSERT_EQ (bitsOf (out[0]), bitsOf (in[0])) << "sample " << n;
            ASSERT_EQ (bitsOf (out[1]), bitsOf (in[1])) << "sample " << n;
        }
    }
}

// --------------------------------------------------- echo time per mode

// An impulse on (inL, inR) gives exactly one echo per channel, at the mode's
// delay, of the level times the mode's share. Delays are whole samples at
// these rates, so each echo is a single sample. Arguments beyond the ranges
// are bounded: the delay to 0..300 ms, the wide right delay to 0 or more,
// the mode to 0..2.
TEST (SlapbackEngine, EchoArrivesAtTheModesDelay)
{
    struct Row
    {
        double fs, ms;
        int mode;
        double inL, inR;
        int leftAt;
        double leftShare;
        int rightAt;
        double rightShare;
    };
    const Row rows[] = {
        {48000.0, 30.0, 2, 1.0, 1.0, 1440, 1.0, 1200, 1.0},    // wide: right 5 ms earlier
        {48000.0, 30.0, 1, 1.0, 1.0, 1440, 1.0, 1440, 1.0},    // stereo
        {48000.0, 30.0, 1, 1.0, 0.0, 1440, 1.0, -1, 0.0},      // stereo keeps channels apart
        {48000.0, 30.0, 0, 1.0, 0.0, 1440, 0.5, 1440, 0.5},    // mono: half of the left in both
        {48000.0, 30.0, 0, 0.0, 1.0, 1440, 0.5, 1440, 0.5},    // mono: half of the right in both
        {96000.0, 300.0, 2, 1.0, 1.0, 28800, 1.0, 28320, 1.0}, // the full line
        {44100.0, 300.0, 1, 1.0, 1.0, 13230, 1.0, 13230, 1.0},
        {48000.0, 5.0, 2, 1.0, 1.0, 240, 1.0, 0, 1.0},          // wide right at 0 ms
        {48000.0, 2.0, 2, 1.0, 1.0, 96, 1.0, 0, 1.0},           // wide right bounded to 0 ms
        {48000.0, 1000.0, 1, 1.0, 1.0, 14400, 1.0, 14400, 1.0}, // bounded to 300 ms
        {48000.0, infinity, 2, 1.0, 1.0, 14400, 1.0, 14160, 1.0},
        {48000.0, -50.0, 1, 1.0, 1.0, 0, 1.0, 0, 1.0},       // bounded to 0 ms
        {48000.0, notANumber, 2, 1.0, 1.0, 0, 1.0, 0, 1.0},  // NaN gives 0 ms
        {48000.0, 30.0, 7, 1.0, 1.0, 1440, 1.0, 1200, 1.0},  // mode bounded to wide
        {48000.0, 30.0, -3, 1.0, 0.0, 1440, 0.5, 1440, 0.5}, // mode bounded to mono
    };

    const double gain = 0.7; // "Slapback Level" at 1

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fs " << row.fs << ", " << row.ms << " ms, mode " << row.mode
                                         << ", impulse " << row.inL << "/" << row.inR);

        SettledSlapback slapback (row.fs, row.ms, row.mode, gain);
        const int length = std::max (row.leftAt, row.rightAt) + 100;

        for (int n = 0; n < length; ++n)
        {
            double echo[2];
            echoOf (slapback.engine, n == 0 ? row.inL : 0.0, n == 0 ? row.inR : 0.0, echo);

            const double expectedLeft = n == row.leftAt ? row.leftShare * gain : 0.0;
            const double expectedRight = n == row.rightAt ? row.rightShare * gain : 0.0;
            ASSERT_NEAR (echo[0], expectedLeft, 1e-15) << "left, sample " << n;
            ASSERT_NEAR (echo[1], expectedRight, 1e-15) << "right, sample " << n;
        }
    }
}

// ------------------------------------------------------- delay glides

// With the input x[n] = n, a linear read at d samples gives n - d, so the
// echo at level 1 reveals the delay each sample used.
TEST (SlapbackEngine, WideToStereoGlidesTheRightEchoToTheLeftTimeOver100Ms)
{
    const double fs = 48000.0;
    SettledSlapback slapback (fs, 30.0, 2, 1.0);
    SlapbackEngine& engine = slapback.engine;

    int n = 0;
    for (; n < 2000; ++n)
    {
        double echo[2];
        echoOf (engine, n, n, echo);
    }

    engine.setSpreadMode (1);

    const double stepPerSample = (1440.0 - 1200.0) / 4800.0;
    int landedAt = -1;

    for (int i = 0; i < 6000; ++i, ++n)
    {
        double echo[2];
        echoOf (engine, n, n, echo);
        const double leftDelay = n - echo[0];
        const double rightDelay = n - echo[1];

        ASSERT_EQ (leftDelay, 1440.0) << "step " << i;
        ASSERT_NEAR (rightDelay, std::fmin (1200.0 + i * stepPerSample, 1440.0), 1e-6) << "step " << i;

        if (landedAt < 0 && rightDelay == 1440.0)
            landedAt = i;

        if (landedAt >= 0)
        {
            ASSERT_EQ (rightDelay, 1440.0) << "step " << i;
        }
    }

    // 100 ms at 48 kHz, give or take the last rounding step.
    EXPECT_GE (landedAt, 4799);
    EXPECT_LE (landedAt, 4801);
}

TEST (SlapbackEngine, AfterARebuildDelayAndLevelGlideUpFromZero)
{
    const double fs = 48000.0;
    const double gain = 0.5;

    SlapbackEngine engine (fs);
    engine.setDelayTime (30.0);
    engine.setSpreadMode (1);
    engine.setLevel (gain);

    // Both ramps move from 0 over 4800 samples: the delay at 0.3 samples per
    // sample toward 1440, the level toward 0.5; a sample uses the values
    // before its advance.
    for (int n = 0; n < 6000; ++n)
    {
        double echo[2];
        echoOf (engine, n, n, echo);

        const double level = std::fmin (n * (gain / 4800.0), gain);
        const double delay = std::fmin (n * (1440.0 / 4800.0), 1440.0);
        const double expected = level * (n - delay);

        ASSERT_NEAR (echo[0], expected, 1e-9 * (1.0 + std::fabs (expected))) << "sample " << n;
        ASSERT_NEAR (echo[1], expected, 1e-9 * (1.0 + std::fabs (expected))) << "sample " << n;
    }
}

// ---------------------------------------------------------------- reset

// The reset check is a typed suite; this engine's case follows its traits.

// ------------------------------------------------- chunk against samples

template <>
struct enginetest::EngineTraits<SlapbackEngine> : StereoEngineTraits<SlapbackEngine>
{
    static std::unique_ptr<SlapbackEngine> make (double fs) { return std::make_unique<SlapbackEngine> (fs); }

    static constexpr uint32_t wildSeed = 7105;
    static void wildControl (int chunk, SlapbackEngine& e)
    {
        const double values[] = {-1.0, 2.0, notANumber, 1e300, -1e300, infinity, -infinity, 1e-300, 0.5, 0.0, 1.0};
        const int modes[] = {-1, 3, 1000000, -1000000, 0, 1, 2};

        if (chunk % 37 == 0)
        {
            const int k = chunk / 37;
            const double v = values[(size_t)k % std::size (values)];
            e.setLevel (v);
            e.setDelayTime (k % 3 == 0 ? v : 30.0 + 270.0 * v);
            e.setSpreadMode (modes[(size_t)k % std::size (modes)]);
        }
    }
    static void expectWildSample (double value, int chunk, int n, int c)
    {
        ASSERT_TRUE (std::isfinite (value)) << "chunk " << chunk << " sample " << n << " channel " << c;
    }

    // The ramps move for the first 300 chunks and stand still after,
    // with mode changes in both phases.
    static constexpr int chunks = 1100;
    static constexpr uint32_t seed = 7103;
    static void control (double, int, int chunk, SlapbackEngine& engine)
    {
        switch (chunk)
        {
            case 0:
                engine.setDelayTime (30.0);
                engine.setSpreadMode (2);
                engine.setLevel (0.7);
                break;
            case 7:
                engine.setSpreadMode (0);
                break;
            case 19:
                engine.setDelayTime (45.7);
                break;
            case 40:
                engine.setSpreadMode (1);
                engine.setLevel (0.2);
                break;
            case 500:
                engine.setSpreadMode (0);
                break;
            case 620:
                engine.setSpreadMode (2);
                break;
            case 700:
                engine.reset();
                break;
            case 760:
                engine.setDelayTime (300.0);
                break;
            default:
                break;
        }
    }

    // The reference render: a fresh engine (delays gliding up from 0 over
    // fractional sample counts, the level up from 0) renders an impulse and
    // a noise burst; halfway the delay, mode and level change.
    struct RenderCase
    {
        double fs;
        int firstMode, secondMode;
    };
    static std::vector<RenderCase> renderCases() { return {{44100.0, 0, 1}, {44100.0, 1, 2}, {44100.0, 2, 0}}; }
    static std::string describeRender (const RenderCase& c)
    {
        return "modes " + std::to_string (c.firstMode) + " then " + std::to_string (c.secondMode);
    }
    static void checkRenderSetup() {}
    static enginetest::Frames renderInput (const RenderCase&);
    static enginetest::Frames modelRender (const RenderCase&, const enginetest::Frames& in);
    static constexpr int renderBlockSizes[] = {1, 16};
    static constexpr bool renderChunksInPlace = true;
    static constexpr int renderChangeAt = 4800; // a chunk boundary
    static void renderControl (const RenderCase& c, int n, SlapbackEngine& e)
    {
        if (n == 0)
            renderPush (e, 37.3, c.firstMode, 0.7 * 0.8 * 0.8);
        else if (n == renderChangeAt)
            renderPush (e, 112.45, c.secondMode, 0.7);
    }
    static void renderPush (SlapbackEngine& e, double ms, int mode, double gain)
    {
        e.setDelayTime (ms);
        e.setSpreadMode (mode);
        e.setLevel (gain);
    }
    static void expectRenderHeard (const enginetest::Frames&, const enginetest::Frames&) {}

    // Mid-glide, both the delays and the level still moving, the reset
    // silences the lines and lands level and delays: an impulse now echoes
    // at the target times with the target level, and nothing of the earlier
    // noise comes back.
    struct ClearCase
    {
        double fs;
    };
    static std::vector<ClearCase> clearCases() { return {{48000.0}}; }
    static std::string describeClear (const ClearCase&) { return "mid-glide of delays and level"; }
    static void runUntilClear (const ClearCase&, SlapbackEngine& engine)
    {
        const uint32_t seed = 7102;
        enginetest::Noise noise (seed);

        engine.setDelayTime (30.0);
        engine.setSpreadMode (2);
        engine.setLevel (0.6);

        for (int n = 0; n < 2000; ++n)
        {
            double echo[2];
            echoOf (engine, noise.next(), noise.next(), echo);
        }
    }
    static void expectAtReset (const ClearCase&, SlapbackEngine&) {}
    static enginetest::Frames clearInput (const ClearCase&)
    {
        enginetest::Frames in (14401 + 100, {0.0, 0.0});
        in[0] = {1.0, 1.0};
        return in;
    }
    // The impulse passes dry; its echoes alone follow.
    static enginetest::Frames clearOutput (const ClearCase& c)
    {
        enginetest::Frames out = clearInput (c);
        out[1440][0] = 0.6;
        out[1200][1] = 0.6;
        return out;
    }
    static void expectAfterClear (const ClearCase&, SlapbackEngine&) {}
};

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (SlapbackEngine, ChunkForm, SlapbackEngine);
INSTANTIATE_TYPED_TEST_SUITE_P (SlapbackEngine, ResetClears, SlapbackEngine);
} // namespace enginetest

// ------------------------------------------------------------ reference

namespace
{
using refmodel::HistoryModel;
using refmodel::RampModel;

// The echo written straight from its formulas, for in-range arguments.
struct SlapbackModel
{
    explicit SlapbackModel (double rate)
        : fs (rate), level{rate}, left{rate}, right{rate} {}

    double fs;
    RampModel level, left, right;
    HistoryModel historyLeft, historyRight;
    int mode = 1;
    double ms = 30.0;

    void setDelayTime (double value)
    {
        ms = value;
        update();
    }

    void setSpreadMode (int value)
    {
        mode = value;
        update();
    }

    void update()
    {
        left.setTarget (ms * 0.001 * fs, 100.0);
        right.setTarget ((mode == 2 ? ms - 5.0 : ms) * 0.001 * fs, 100.0);
    }

    void step (const double x[2], double y[2])
    {
        const double lv = level.next();
        double dL = historyLeft.writeAndRead (x[0], left.next());
        const double dR = historyRight.writeAndRead (x[1], right.next());

        if (mode == 0)
        {
            dL = dL * 0.5;
            dL = dL + dR * 0.5;
            y[0] = x[0] + dL * lv;
            y[1] = x[1] + dL * lv;
        }
        else
        {
            y[0] = x[0] + dL * lv;
            y[1] = x[1] + dR * lv;
        }
    }
};
} // namespace

// Every output sample, of the sample form and of the chunk form, equals the
// formulas bit for bit.
enginetest::Frames enginetest::EngineTraits<SlapbackEngine>::renderInput (const RenderCase&)
{
    const int length = 12000;
    const uint32_t seed = 7104;
    enginetest::Noise noise (seed);
    enginetest::Frames input ((size_t)length);
    for (int n = 0; n < length; ++n)
    {
        const bool burst = n >= 2000 && n < 2500;
        const double left = n == 0 ? 1.0 : burst ? noise.next()
                                                 : 0.0;
        const double right = n == 0 ? -0.5 : burst ? noise.next()
                                                   : 0.0;
        input[(size_t)n] = {left, right};
    }
    return input;
}

enginetest::Frames enginetest::EngineTraits<SlapbackEngine>::modelRender (const RenderCase& c, const enginetest::Frames& in)
{
    SlapbackModel model (c.fs);

    // The pushes a parameter change makes, as renderControl makes them.
    auto push = [&model] (double ms, int mode, double gain)
    {
        model.setDelayTime (ms);
        model.setSpreadMode (mode);
        model.level.setTarget (gain, 100.0);
    };

    enginetest::Frames out (in.size());
    for (size_t n = 0; n < in.size(); ++n)
    {
        if (n == 0)
            push (37.3, c.firstMode, 0.7 * 0.8 * 0.8);
        else if (n == (size_t)renderChangeAt)
            push (112.45, c.secondMode, 0.7);
        model.step (in[n].data(), out[n].data());
    }
    return out;
}

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (SlapbackEngine, ReferenceRender, SlapbackEngine);
}

// --------------------------------------------------- out-of-range arguments

// Every setter receives arguments far outside its range, mixed with normal
// ones, while noise runs through both forms: the output stays finite (and,
// under AddressSanitizer, no read leaves a line).
namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (SlapbackEngine, WildArguments, SlapbackEngine);
}
