#include "engine/AmbienceEngine.h"

#include "EngineForms.h"
#include "ReferenceModels.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using enginetest::bitsOf;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

void run (AmbienceEngine& engine, int numSamples, enginetest::Noise* noise = nullptr)
{
    for (int n = 0; n < numSamples; ++n)
    {
        double x[2] = {noise != nullptr ? noise->next() : 0.0, noise != nullptr ? noise->next() : 0.0};
        engine.processSample (x, x);
    }
}

// Parameter changes by the sample index of the chunk they precede: the
// pushes of a prepare, then size, damping and level glides, a reset and a
// jump of the diffuser delays. Works on the engine and on the model below.
template <typename Room>
void applyChanges (int start, Room& room)
{
    if (start == 0)
    {
        room.setLevel (0.25);
        room.setSize (0.5, 100.0);
        room.setDamping (5700.0);
    }
    else if (start == 8000)
    {
        room.setSize (1.0, 100.0);
        room.setDamping (1200.0);
        room.setLevel (0.81);
    }
    else if (start == 16000)
    {
        room.reset();
    }
    else if (start == 20000)
    {
        room.setSize (0.2, 0.0);
    }
}
} // namespace

// -------------------------------------------------------------- level 0

TEST (AmbienceEngine, LevelZeroReturnsItsInputExactlyWhileTheNetworkRuns)
{
    const double gains[] = {0.0, -1.0, notANumber, -infinity}; // all bounded to 0

    for (double gain : gains)
    {
        SCOPED_TRACE (testing::Message() << "gain " << gain);

        const uint32_t seed = 7201;
        enginetest::Noise noise (seed);

        AmbienceEngine engine (48000.0);
        engine.setLevel (gain);
        engine.setSize (0.5, 100.0);
        engine.setDamping (5700.0);

        for (int n = 0; n < 24000; ++n)
        {
            const double in[2] = {noise.next(), noise.next()};
            double out[2];
            engine.processSample (in, out);
            ASSERT_EQ (bitsOf (out[0]), bitsOf (in[0])) << "sample " << n;
            ASSERT_EQ (bitsOf (out[1]), bitsOf (in[1])) << "sample " << n;
        }

        // The network took the noise in all along: its tail is heard once
        // the level rises.
        engine.setLevel (1.0);
        double energy = 0.0;
        for (int n = 0; n < 4800; ++n)
        {
            double x[2] = {0.0, 0.0};
            engine.processSample (x, x);
            energy += x[0] * x[0] + x[1] * x[1];
        }
        EXPECT_GT (energy, 1e-3);
    }
}

// ------------------------------------------------- size: gain and scale

// The output scale follows a new size at once; the loop gain glides there
// in exactly 10 ms whatever ramp time the size comes with. A new engine
// glides from 0.01 to size 0's 0.25. Sizes are bounded to 0..1.
TEST (AmbienceEngine, SizeSetsLoopGainAndOutputScale)
{
    struct Row
    {
        double size, rampMs;
        float loopGain;
        double outScale;
    };
    const Row rows[] = {
        {0.0, 0.0, 0.25f, 1.414},
        {1.0, 100.0, 0.6f, 0.58916666666666667},
        {1.0, 0.0, 0.6f, 0.58916666666666667},
        {0.5, 100.0, 0.425f, 0.3535 / 0.425},
        {2.0, 100.0, 0.6f, 0.58916666666666667},
        {1e300, 100.0, 0.6f, 0.58916666666666667},
        {infinity, 100.0, 0.6f, 0.58916666666666667},
        {-1.0, 0.0, 0.25f, 1.414},
        {notANumber, 100.0, 0.25f, 1.414},
    };

    for (double fs : enginetest::sampleRates)
    {
        const int steps = (int)std::floor (fs * 0.01);

        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << "fs " << fs << " size " << row.size << " rampMs " << row.rampMs);

            AmbienceEngine engine (fs);
            EXPECT_DOUBLE_EQ (engine.getOutputScale(), 1.414);
            EXPECT_EQ (engine.getLoopGain(), 0.01f);

            run (engine, steps - 1);
            EXPECT_NE (engine.getLoopGain(), 0.25f);
            run (engine, 1);
            EXPECT_EQ (engine.getLoopGain(), 0.25f);

            engine.setSize (row.size, row.rampMs);
            EXPECT_DOUBLE_EQ (engine.getOutputScale(), row.outScale);

            if (row.loopGain != 0.25f)
            {
                run (engine, steps - 1);
                EXPECT_NE (engine.getLoopGain(), row.loopGain);
            }

            run (engine, steps);
            EXPECT_EQ (engine.getLoopGain(), row.loopGain);
        }
    }
}

// -------------------------------------------------------------- damping

// Two engines, one given `cutoff` and one given `designedFor`, render the
// same noise: identical outputs when the cutoff is bounded to that design
// frequency (20 Hz below, 0.49900001287460327 x rate above), different ones
// otherwise.
TEST (AmbienceEngine, DampingIsDesignedWithin20HzAndJustBelowHalfTheRate)
{
    struct Row
    {
        double fs, cutoff, designedFor;
        bool same;
    };
    const double top48 = 48000.0 * 0.49900001287460327;
    const double top441 = 44100.0 * 0.49900001287460327;
    const Row rows[] = {
        {48000.0, 5.0, 20.0, true},
        {48000.0, 19.999, 20.0, true},
        {48000.0, -1e9, 20.0, true},
        {48000.0, -infinity, 20.0, true},
        {48000.0, 30000.0, top48, true},
        {48000.0, 1e12, top48, true},
        {48000.0, infinity, top48, true},
        {48000.0, notANumber, top48, true},
        {44100.0, 22020.0, top441, true},
        {48000.0, 21.0, 20.0, false},
        {48000.0, 23900.0, top48, false},
        {44100.0, 1000.0, 1000.5, false},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fs " << row.fs << " cutoff " << row.cutoff << " against " << row.designedFor);

        const uint32_t seed = 7202;
        enginetest::Noise noise (seed);

        AmbienceEngine a (row.fs), b (row.fs);
        for (AmbienceEngine* engine : {&a, &b})
        {
            engine->setLevel (1.0);
            engine->setSize (0.5, 0.0);
        }
        a.setDamping (row.cutoff);
        b.setDamping (row.designedFor);

        bool anyDifference = false;
        for (int n = 0; n < 8000; ++n)
        {
            const double in[2] = {noise.next(), noise.next()};
            double outA[2], outB[2];
            a.processSample (in, outA);
            b.processSample (in, outB);
            ASSERT_TRUE (std::isfinite (outA[0]) && std::isfinite (outA[1])) << "sample " << n;
            anyDifference = anyDifference || bitsOf (outA[0]) != bitsOf (outB[0]) || bitsOf (outA[1]) != bitsOf (outB[1]);
        }

        EXPECT_EQ (anyDifference, !row.same);
    }
}

// ---------------------------------------------------------------- reset

// The reset checks are typed suites; this engine's cases follow its traits.

// ------------------------------------------------- chunk against samples

template <>
struct enginetest::EngineTraits<AmbienceEngine> : StereoEngineTraits<AmbienceEngine>
{
    static std::unique_ptr<AmbienceEngine> make (double fs) { return std::make_unique<AmbienceEngine> (fs); }

    static constexpr uint32_t wildSeed = 7206;
    static void wildControl (int chunk, AmbienceEngine& e)
    {
        const double values[] = {-1.0, 2.0, notANumber, 1e300, -1e300, infinity, -infinity, 1e-300, 5e-324, 0.5, 0.0, 1.0, 1.26, 1.3};
        const double rampTimes[] = {100.0, 0.0, -1.0, notANumber, infinity, 1e-300, 5e-324, 1e300};

        if (chunk % 29 == 0)
        {
            const int k = chunk / 29;
            const double v = values[(size_t)k % std::size (values)];
            e.setLevel (v);
            e.setSize (v, rampTimes[(size_t)k % std::size (rampTimes)]);
            e.setDamping (k % 2 == 0 ? v : v * 20000.0);
        }
    }
    static void expectWildSample (double value, int chunk, int n, int c)
    {
        ASSERT_LT (std::fabs (value), 100.0) << "chunk " << chunk << " sample " << n << " channel " << c;
    }

    // 1600 chunks cover every change and several modulator segments.
    static constexpr int chunks = 1600;
    static constexpr uint32_t seed = 7204;
    static void control (double, int, int chunk, AmbienceEngine& engine) { applyChanges (chunk * 16, engine); }

    // The reference render: the pushes a prepare makes, then size, damping
    // and level changes, a reset and a jump of the diffuser delays, across
    // several modulator segments, with the random points drawn from the
    // documented generator and seed.
    struct RenderCase
    {
        double fs;
    };
    static std::vector<RenderCase> renderCases() { return {{44100.0}, {48000.0}}; }
    static std::string describeRender (const RenderCase& c) { return "fs " + std::to_string (c.fs); }
    static constexpr uint32_t renderSeed = 3;
    static void checkRenderSetup();
    static enginetest::Frames renderInput (const RenderCase&);
    static enginetest::Frames modelRender (const RenderCase&, const enginetest::Frames& in);
    static constexpr int renderBlockSizes[] = {1, 16};
    static constexpr bool renderChunksInPlace = true;
    static void renderControl (const RenderCase&, int n, AmbienceEngine& e) { applyChanges (n, e); }
    static void expectRenderHeard (const enginetest::Frames& in, const enginetest::Frames& expected);

    // The reset silences the room, mid-glide of the loop gain toward size
    // 0's 0.25, which the reset leaves gliding.
    struct ClearCase
    {
        double fs;
    };
    static std::vector<ClearCase> clearCases() { return {{48000.0}}; }
    static std::string describeClear (const ClearCase&) { return "mid-glide of the loop gain"; }
    static void runUntilClear (const ClearCase&, AmbienceEngine& e);
    static void expectAtReset (const ClearCase&, AmbienceEngine& e);
    static enginetest::Frames clearInput (const ClearCase&) { return enginetest::Frames (9600, {0.0, 0.0}); }
    static enginetest::Frames clearOutput (const ClearCase&) { return enginetest::Frames (9600, {0.0, 0.0}); }
    static void expectAfterClear (const ClearCase&, AmbienceEngine& e) { EXPECT_EQ (e.getLoopGain(), 0.25f); }

    static inline float gainBeforeReset = 0.0f;
};

void enginetest::EngineTraits<AmbienceEngine>::runUntilClear (const ClearCase&, AmbienceEngine& engine)
{
    const uint32_t seed = 7203;
    enginetest::Noise noise (seed);

    engine.setLevel (1.0);
    engine.setSize (0.7, 100.0);
    engine.setDamping (8000.0);
    run (engine, 14400, &noise);

    // Mid-glide of the loop gain toward size 0's 0.25.
    engine.setSize (0.0, 100.0);
    run (engine, 100, &noise);
    gainBeforeReset = engine.getLoopGain();
    ASSERT_NE (gainBeforeReset, 0.25f);
}

// The reset leaves the loop gain where it was; silence in then gives silence
// out (lines, diffusers and damping states are empty) while the loop gain
// finishes its glide.
void enginetest::EngineTraits<AmbienceEngine>::expectAtReset (const ClearCase&, AmbienceEngine& engine)
{
    EXPECT_EQ (engine.getLoopGain(), gainBeforeReset);
}

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (AmbienceEngine, ResetClears, AmbienceEngine);
}

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (AmbienceEngine, ChunkForm, AmbienceEngine);
}

// ------------------------------------------------------------ reference

namespace
{
using refmodel::HistoryModel;
using refmodel::RampModel;

// Single precision; a sample uses the value after the advance.
struct SmootherModel
{
    float current = 0.01f, target = 0.01f, step = 0.0f;
    int countdown = -1, steps = 0;

    void setTargetValue (float value)
    {
        if (value == target)
            return;
        target = value;
        countdown = steps;
        if (steps > 0)
            step = (value - current) / (float)steps;
        else
            current = value;
    }

    float next()
    {
        if (countdown < 1)
            return target;
        --countdown;
        current = countdown <= 0 ? target : current + step;
        return current;
    }
};

// The engine's generator, from its documentation: a 32-bit LCG whose top
// 15 bits are the draw.
struct LcgModel
{
    uint32_t state;

    double draw()
    {
        state = state * 1664525u + 1013904223u;
        return (double)(state >> 17) / 32767.0;
    }
};

struct ModulatorModel
{
    double start = 0.0, end = 0.0, invPeriod = 1.0;
    int period = 1, counter = 0;

    double next (LcgModel& random)
    {
        if (counter >= period)
        {
            counter = 0;
            start = end;
            end = random.draw();
        }
        const double value = (counter * invPeriod) * (end - start) + start;
        counter += 1;
        return value;
    }
};

struct DiffuserModel
{
    RampModel delay;
    double state[2] = {0.0, 0.0};
    HistoryModel history[2];

    void step (double u[2])
    {
        const double g = 0.5;
        const double v[2] = {u[0] + g * state[0], u[1] + g * state[1]};
        u[0] = state[0] - g * v[0];
        u[1] = state[1] - g * v[1];
        const double d = delay.next();
        state[0] = history[0].writeAndRead (v[0], d);
        state[1] = history[1].writeAndRead (v[1], d);
    }
};

// The room written straight from its formulas and constants. The damping
// arrives before the first sample, so only the filter's first-order path
// is modelled.
struct AmbienceModel
{
    explicit AmbienceModel (double rate, uint32_t seed)
        : fs (rate), random{seed}, level{rate}, b0{rate}, b1{rate}, a1{rate}
    {
        const double base[8] = {0.056, 0.0627, 0.0729, 0.08070000000000001, 0.0886, 0.0936, 0.048600000000000004, 0.0438};
        const double depth[8] = {0.001, 0.0011, 0.0017, 0.0006, 0.001, 0.0011, 0.0017, 0.0006};
        const double period[8] = {0.3225806451612903, 0.28571428571428575, 0.9090909090909091, 0.25,
                                  0.4347826086956522, 0.5263157894736843, 1.1111111111111112, 0.3125};

        decay.steps = (int)std::floor (fs * 0.01);
        b0.setTarget (1.0, 0.0);

        for (auto& modulator : modulators)
        {
            modulator.start = random.draw();
            modulator.end = random.draw();
        }

        for (auto& diffuser : diffusers)
            diffuser.delay = RampModel (fs);

        for (int k = 0; k < 8; ++k)
        {
            baseDelay[k] = fs * base[k];
            modDepth[k] = fs * depth[k];
            modulators[k].period = (int)(fs * period[k]);
            modulators[k].invPeriod = 1.0 / modulators[k].period;
        }

        setSize (0.0, 0.0);
    }

    double fs;
    LcgModel random;
    ModulatorModel modulators[8];
    HistoryModel lines[8];
    SmootherModel decay;
    RampModel level;
    RampModel b0, b1, a1;
    double z1[8] = {};
    DiffuserModel diffusers[4];
    double lineOut[8] = {};
    double baseDelay[8], modDepth[8];
    double feedback = 0.0;
    double outScale = 0.3535;

    void setLevel (double gain) { level.setTarget (gain, 100.0); }

    void setSize (double size, double rampMs)
    {
        const double g = size * 0.35 + 0.25;
        decay.setTargetValue ((float)g);
        outScale = 0.3535 / g;
        const double s = size * 1.2 + 0.3;
        const double m[4] = {2.0, 3.0, 7.0, 11.0};
        for (int j = 0; j < 4; ++j)
            diffusers[j].delay.setTarget (s * m[j] * 0.001 * fs, rampMs);
    }

    void setDamping (double cutoffHz)
    {
        const double fc = cutoffHz < 20.0 ? 20.0 : std::fmin (fs * 0.49900001287460327, cutoffHz);
        const double K = std::tan (fc * (3.14159265358979 / fs));
        const double w = 1.0 / (K + 1.0);
        b0.setTarget (w * K, 100.0);
        b1.setTarget (w * K, 100.0);
        a1.setTarget ((K - 1.0) * w, 100.0);
    }

    void reset()
    {
        for (int k = 0; k < 8; ++k)
        {
            lineOut[k] = 0.0;
            z1[k] = 0.0;
            lines[k].x.clear();
        }
        feedback = 0.0;
        for (RampModel* ramp : {&level, &b0, &b1, &a1})
            ramp->snap();
        for (auto& modulator : modulators)
        {
            modulator.counter = 0;
            modulator.start = random.draw();
            modulator.end = random.draw();
        }
        for (auto& diffuser : diffusers)
        {
            diffuser.state[0] = diffuser.state[1] = 0.0;
            diffuser.delay.snap();
            diffuser.history[0].x.clear();
            diffuser.history[1].x.clear();
        }
    }

    void step (const double x[2], double y[2])
    {
        double u[2] = {x[0], x[1]};
        for (auto& diffuser : diffusers)
            diffuser.step (u);

        const double fb = feedback;
        feedback = 0.0;

        double o[8];
        for (int k = 0; k < 8; ++k)
        {
            const double d = modulators[k].next (random) * modDepth[k] + baseDelay[k];
            const double in = (u[k % 2] + fb) - lineOut[k];
            o[k] = lines[k].writeAndRead (in, d);
        }

        const float gdec = decay.next();
        for (double& value : o)
            value = value * gdec;

        const double b0v = b0.next(), b1v = b1.next(), a1v = a1.next();
        for (int k = 0; k < 8; ++k)
        {
            lineOut[k] = b0v * o[k] + z1[k];
            z1[k] = b1v * o[k] - a1v * lineOut[k];
        }

        double wetL = (((0.0 + lineOut[0]) + lineOut[2]) + lineOut[4]) + lineOut[6];
        double wetR = (((0.0 + lineOut[1]) + lineOut[3]) + lineOut[5]) + lineOut[7];
        wetL = wetL * outScale;
        wetR = wetR * outScale;

        feedback = (((((((lineOut[0] + 0.0) + lineOut[1]) + lineOut[2]) + lineOut[3]) + lineOut[4]) + lineOut[5]) + lineOut[6]) + lineOut[7];
        feedback = feedback * 0.25;

        const double lv = level.next();
        y[0] = x[0] + wetL * lv;
        y[1] = x[1] + wetR * lv;
    }
};
} // namespace

void enginetest::EngineTraits<AmbienceEngine>::checkRenderSetup()
{
    std::cout << "[ room     ] generator seed " << renderSeed << '\n';
    ASSERT_EQ (AmbienceEngine::randomSeed, renderSeed);
}

// Impulses and noise bursts.
enginetest::Frames enginetest::EngineTraits<AmbienceEngine>::renderInput (const RenderCase&)
{
    const int length = 30000;
    const uint32_t seed = 7205;
    enginetest::Noise noise (seed);
    enginetest::Frames input ((size_t)length);
    for (int n = 0; n < length; ++n)
    {
        const bool burst = (n >= 500 && n < 1300) || (n >= 16100 && n < 16500);
        const bool impulse = n == 0 || n == 16000;
        const double left = burst ? noise.next() : 0.0;
        const double right = burst ? noise.next() : 0.0;
        input[(size_t)n] = {impulse ? 1.0 : left, impulse ? -0.25 : right};
    }
    return input;
}

enginetest::Frames enginetest::EngineTraits<AmbienceEngine>::modelRender (const RenderCase& c, const enginetest::Frames& in)
{
    AmbienceModel model (c.fs, renderSeed);
    enginetest::Frames out (in.size());
    for (size_t n = 0; n < in.size(); ++n)
    {
        applyChanges ((int)n, model);
        model.step (in[n].data(), out[n].data());
    }
    return out;
}

// The room was heard: the render is not just the dry signal.
void enginetest::EngineTraits<AmbienceEngine>::expectRenderHeard (const enginetest::Frames& in, const enginetest::Frames& expected)
{
    double wetEnergy = 0.0;
    for (size_t n = 0; n < in.size(); ++n)
        for (size_t c = 0; c < 2; ++c)
            wetEnergy += (expected[n][c] - in[n][c]) * (expected[n][c] - in[n][c]);
    EXPECT_GT (wetEnergy, 1e-3);
}

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (AmbienceEngine, ReferenceRender, AmbienceEngine);
}

// --------------------------------------------------- out-of-range arguments

// Every setter receives arguments far outside its range, mixed with normal
// ones, while noise runs through both forms: the output stays finite and
// bounded (and, under AddressSanitizer, no read leaves a line).
namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (AmbienceEngine, WildArguments, AmbienceEngine);
}
