#include "engine/VibeEngine.h"

#include "EngineForms.h"
#include "ReferenceModels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using enginetest::bitsOf;
using enginetest::expectBitIdentical;
using enginetest::Frames;
using enginetest::impulseAndBurst;
using enginetest::noiseFrames;

namespace
{
constexpr double twoPi = 6.28318530717958;

double ratioOfCents (double cents)
{
    return std::pow (2.0, cents / 1200.0) - 1.0;
}

// The line the vibrato is built with: 50 cents at 0.05 Hz.
double maxDelayMs()
{
    return ratioOfCents (50.0) * 1000.0 / (0.05 * twoPi);
}

int lineSize (double fs)
{
    return (int)(std::ceil (maxDelayMs() * 0.001 * fs) + 1.0);
}

// The coupled sine overshoots 0 .. 1 by up to about increment / 8, so a read
// may land a fraction of a sample outside 0 .. size - 1 (under 0.73 samples
// at the capped depth and 10 Hz, whatever the sample rate). A delay above -1
// and below size still reads inside the buffer; anything else is a fault.
void expectReadsInsideTheBuffer (double lowest, double highest, int size)
{
    EXPECT_GT (lowest, -1.0);
    EXPECT_LT (highest, (double)size);
}

// The vibrato written out from its description, sharing no code with the
// engine: ramps, coupled sine, stereo line with linear interpolation.
namespace reference
{
struct Vibe
{
    explicit Vibe (double rate)
        : fs (rate), line (rate, maxDelayMs()), lfo (rate) {}

    double fs;
    refmodel::StereoLineModel line;
    refmodel::CoupledSineModel lfo;
    refmodel::RampModel depth{fs, 0.0};
    double ratio = 0.0;
    double omega = 0.05 * twoPi;

    void updateDepth()
    {
        double ms = ratio * 1000.0 / omega;
        if (maxDelayMs() <= ms)
            ms = maxDelayMs() - 1.0;
        depth.setTarget (ms * 0.001 * fs, 100.0);
    }

    void setDepthRatio (double r)
    {
        ratio = r;
        updateDepth();
    }

    void setRate (double hz)
    {
        lfo.increment.setTarget (hz * (6.28318530717958 / fs), 100.0);
        omega = hz * twoPi;
        updateDepth();
    }

    void setSpread (double degrees) { lfo.setPhase (1, degrees, 100.0); }

    std::array<double, 2> process (const std::array<double, 2>& x)
    {
        const double dep = depth.next();
        const auto l = lfo.next();
        return line.process (x, {dep * l[0], dep * l[1]});
    }
};
} // namespace reference

struct Settings
{
    double ratio, hz, spread;
};

constexpr int sampleBySample = 1;
constexpr int oneBlock = 1 << 24;

// Renders `in` as the chain splits a host block of `blockSize` samples
// (1: the sample form only), with `first` applied before sample 0 and
// `second` before sample `changeAt` (a chunk start).
template <typename Engine>
Frames render (Engine& engine, const Frames& in, Settings first, Settings second, int changeAt, int blockSize)
{
    auto apply = [&engine] (Settings s)
    {
        engine.setDepthRatio (s.ratio);
        engine.setRate (s.hz);
        engine.setSpread (s.spread);
    };

    auto atSample = [&] (int n)
    {
        if (n == 0)
            apply (first);
        if (n == changeAt)
            apply (second);
    };

    return enginetest::renderInBlocks (engine, in, blockSize, atSample);
}

// Feeds 0, 1, 2, ... (exact in double) to both channels. A linear signal
// through a linearly interpolated line comes out as n - delay, so each
// output tells the delay that was read.
class DelayProbe
{
public:
    explicit DelayProbe (VibeEngine& e)
        : engine (e) {}

    struct Stats
    {
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -std::numeric_limits<double>::infinity();
        double steepest = 0.0; // largest change of the delay from one sample to the next
        bool isFinite = true;
    };

    Stats run (double seconds)
    {
        Stats stats;
        const int numSamples = (int)(seconds * engine.getModulatedDelay().sampleRate);

        for (int k = 0; k < numSamples; ++k, n += 1.0)
        {
            const double x[2] = {n, n};
            double y[2];
            engine.processSample (x, y);

            for (int c = 0; c < 2; ++c)
            {
                stats.isFinite = stats.isFinite && std::isfinite (y[c]);
                const double delay = n - y[c];
                stats.lowest = std::min (stats.lowest, delay);
                stats.highest = std::max (stats.highest, delay);
                if (k > 0)
                    stats.steepest = std::max (stats.steepest, std::fabs (delay - previous[c]));
                previous[c] = delay;
            }
        }

        return stats;
    }

private:
    VibeEngine& engine;
    double n = 0.0;
    double previous[2] = {0.0, 0.0};
};
} // namespace

TEST (VibeEngine, LineHoldsFiftyCentsAtTheLowestRate)
{
    // About 93.27 ms: 4115 samples at 44.1 kHz.
    EXPECT_NEAR (maxDelayMs(), 93.27, 0.01);

    for (double fs : enginetest::sampleRates)
    {
        VibeEngine vibe (fs);
        EXPECT_EQ (vibe.getModulatedDelay().line.getSize(), lineSize (fs)) << "fs " << fs;
    }
}

TEST (VibeEngine, ZeroDepthPassesTheInputItself)
{
    struct Row
    {
        const char* what;
        double fs;
        bool isConfigured;  // rate, spread and depth 0 set before listening
        double ratioBefore; // glided to before the depth returns to 0; < 0 for none
        double hz, spread;
    };
    const Row rows[] = {
        {"new engine, no settings", 44100.0, false, -1.0, 0.0, 0.0},
        {"depth 0, fast and spread", 48000.0, true, -1.0, 10.0, 180.0},
        {"after a glide back from 30 cents", 96000.0, true, ratioOfCents (30.0), 4.0, 90.0},
        {"after a glide back from the cap", 44100.0, true, 1.0, 0.05, 45.0},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        VibeEngine vibe (row.fs);
        enginetest::Noise noise (17);
        auto feed = [&] (int numSamples, bool expectInput)
        {
            for (int k = 0; k < numSamples; ++k)
            {
                const double x[2] = {noise.next(), noise.next()};
                double y[2];
                vibe.processSample (x, y);
                if (!expectInput)
                    continue;

                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ (bitsOf (y[c]), bitsOf (x[c])) << "sample " << k << " channel " << c;
            }
        };

        if (row.isConfigured)
        {
            vibe.setRate (row.hz);
            vibe.setSpread (row.spread);

            if (row.ratioBefore >= 0.0)
            {
                vibe.setDepthRatio (row.ratioBefore);
                feed ((int)(0.3 * row.fs), false);
            }

            vibe.setDepthRatio (0.0);
            feed ((int)(0.1 * row.fs) + 1, false); // a 100 ms glide lands
        }

        feed ((int)(0.5 * row.fs), true);
    }
}

TEST (VibeEngine, DepthReachingTheLineStopsOneMillisecondShort)
{
    struct Row
    {
        double fs, ratio, hz;
        bool capped;
    };
    const double r50 = ratioOfCents (50.0);
    const Row rows[] = {
        {48000.0, r50, 0.05, true},                                    // reaches maxDelayMs exactly
        {44100.0, r50 * 1.5, 0.05, true},                              // exceeds it
        {48000.0, r50, 0.01, true},                                    // a rate below 0.05 Hz
        {96000.0, 1.0e6, 10.0, true},                                  // far beyond at the top rate
        {44100.0, std::numeric_limits<double>::infinity(), 1.0, true}, // infinite
        {44100.0, ratioOfCents (49.0), 0.05, false},                   // just below
        {48000.0, r50, 5.0, false},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fs " << row.fs << " ratio " << row.ratio << " rate " << row.hz);
        VibeEngine vibe (row.fs);
        vibe.setRate (row.hz);
        vibe.setDepthRatio (row.ratio);

        DelayProbe probe (vibe);
        probe.run (0.25); // ramps land, line fills
        const double hz = std::max (row.hz, 0.05);
        const auto stats = probe.run (1.05 / hz);

        const double expectedMs = row.capped ? maxDelayMs() - 1.0 : row.ratio * 1000.0 / (hz * twoPi);
        const double expected = expectedMs * 0.001 * row.fs;

        EXPECT_NEAR (stats.highest, expected, expected * 5.0e-4);
        expectReadsInsideTheBuffer (stats.lowest, stats.highest, lineSize (row.fs));
    }
}

TEST (VibeEngine, RateChangeShrinksTheDepthButKeepsThePitchSwing)
{
    const double fs = 48000.0;
    const double ratio = ratioOfCents (25.0);
    VibeEngine vibe (fs);
    vibe.setRate (0.05);
    vibe.setDepthRatio (ratio);

    DelayProbe probe (vibe);
    probe.run (0.25);
    const auto slow = probe.run (20.5);

    vibe.setRate (10.0);
    probe.run (0.25);
    const auto fast = probe.run (0.2);

    EXPECT_NEAR (slow.highest / fast.highest, 200.0, 0.2);

    // The delay's steepest slope is depth * omega / 2 per second, that is
    // ratio / 2 per sample at every rate: the pitch swing.
    EXPECT_NEAR (slow.steepest, ratio * 0.5, ratio * 0.005);
    EXPECT_NEAR (fast.steepest, ratio * 0.5, ratio * 0.005);
}

template <>
struct enginetest::EngineTraits<VibeEngine> : StereoEngineTraits<VibeEngine>
{
    static std::unique_ptr<VibeEngine> make (double fs) { return std::make_unique<VibeEngine> (fs); }

    // New targets every few chunks, so depth, rate and phase ramps move.
    static constexpr int chunks = 500;
    static constexpr uint32_t seed = 23;
    static void control (double, int, int chunk, VibeEngine& e)
    {
        if (chunk == 0)
        {
            e.setDepthRatio (ratioOfCents (30.0));
            e.setRate (4.0);
            e.setSpread (90.0);
        }
        else if (chunk == 150)
        {
            e.setRate (9.5);
            e.setSpread (30.0);
        }
        else if (chunk == 260)
        {
            e.setDepthRatio (ratioOfCents (8.0));
            e.setRate (0.3);
        }
    }

    // Blocks of 37 samples, each 32 + 5, against single samples while the glides move.
    static void moreChunkChecks (double fs)
    {
        VibeEngine split (fs), single (fs);
        const Frames in = noiseFrames (37 * 40, 24);
        const Settings s{ratioOfCents (45.0), 7.0, 150.0};
        expectBitIdentical (render (split, in, s, s, -1, 37), render (single, in, s, s, -1, sampleBySample));
    }

    // The reference render: settings before sample 0 and a change halfway.
    struct RenderCase
    {
        double fs;
        Settings first, second;
    };
    static std::vector<RenderCase> renderCases()
    {
        return {
            {44100.0, {ratioOfCents (10.0), 0.9477, 90.0}, {ratioOfCents (35.0), 3.0, 10.0}},
            {48000.0, {ratioOfCents (50.0), 0.05, 180.0}, {ratioOfCents (50.0), 10.0, 0.0}},
            {96000.0, {ratioOfCents (22.0), 6.5, 45.0}, {0.0, 1.0, 135.0}},
        };
    }
    static std::string describeRender (const RenderCase& c) { return "fs " + std::to_string (c.fs); }
    static void checkRenderSetup() {}
    static Frames renderInput (const RenderCase&) { return impulseAndBurst (12000, 99); }
    static Frames modelRender (const RenderCase&, const Frames& in);
    static constexpr int renderBlockSizes[] = {sampleBySample, 37, oneBlock};
    static constexpr bool renderChunksInPlace = false;
    static constexpr int renderChangeAt = 5920; // a block start for blocks of 37 and a chunk start
    static void renderControl (const RenderCase& c, int n, VibeEngine& e)
    {
        if (n == 0)
            apply (e, c.first);
        if (n == renderChangeAt)
            apply (e, c.second);
    }
    static void apply (VibeEngine& e, const Settings& s)
    {
        e.setDepthRatio (s.ratio);
        e.setRate (s.hz);
        e.setSpread (s.spread);
    }
    static void expectRenderHeard (const Frames&, const Frames&) {}

    // Reset both after a full glide and in the middle of one: the line is
    // cleared and every glide lands.
    struct ResetCase
    {
        double fs, secondsBeforeReset;
    };
    static std::vector<ResetCase> resetCases() { return {{44100.0, 1.0}, {44100.0, 0.01}}; }
    static std::string describeReset (const ResetCase& c) { return std::to_string (c.secondsBeforeReset) + " s before reset"; }
    static Settings resetSettings() { return {ratioOfCents (40.0), 6.0, 120.0}; }
    static void runUntilReset (const ResetCase& c, VibeEngine& used)
    {
        render (used, impulseAndBurst ((int)(c.secondsBeforeReset * c.fs), 5), resetSettings(), resetSettings(), -1, oneBlock);
    }
    // A new engine whose glides were landed at once.
    static std::unique_ptr<VibeEngine> landed (const ResetCase& c)
    {
        auto fresh = make (c.fs);
        apply (*fresh, resetSettings());
        fresh->reset();
        return fresh;
    }
    static Frames afterResetInput (const ResetCase&) { return impulseAndBurst (20000, 6); }
    // Both renders apply the settings again before their first sample.
    static void afterResetControl (const ResetCase&, int n, VibeEngine& e)
    {
        if (n == 0)
            apply (e, resetSettings());
    }
};

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (VibeEngine, ChunkForm, VibeEngine);
INSTANTIATE_TYPED_TEST_SUITE_P (VibeEngine, ResetLikeNew, VibeEngine);
} // namespace enginetest

Frames enginetest::EngineTraits<VibeEngine>::modelRender (const RenderCase& c, const Frames& in)
{
    reference::Vibe model (c.fs);
    Frames expected (in.size());
    for (size_t n = 0; n < in.size(); ++n)
    {
        const Settings& s = n == 0 ? c.first : c.second;
        if (n == 0 || n == (size_t)renderChangeAt)
        {
            model.setDepthRatio (s.ratio);
            model.setRate (s.hz);
            model.setSpread (s.spread);
        }
        expected[n] = model.process (in[n]);
    }
    return expected;
}

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (VibeEngine, ReferenceRender, VibeEngine);
}

TEST (VibeEngine, WildSetterArgumentsKeepReadsInsideTheLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double wild[] = {-1.0, 2.0, nan, 1.0e300, -1.0e300, inf, -inf, 1.0e-300};
    const double fs = 48000.0;
    const int size = lineSize (fs);

    // Which setters get the wild value; the others hold ordinary settings.
    enum Target
    {
        depth,
        rate,
        spread,
        all
    };

    for (double value : wild)
    {
        for (Target target : {depth, rate, spread, all})
        {
            SCOPED_TRACE (testing::Message() << "value " << value << " setter " << target);
            VibeEngine vibe (fs);
            vibe.setDepthRatio (target == depth || target == all ? value : ratioOfCents (50.0));
            vibe.setRate (target == rate || target == all ? value : 0.05);
            vibe.setSpread (target == spread || target == all ? value : 90.0);

            DelayProbe probe (vibe);
            probe.run (0.2);
            const auto stats = probe.run (2.0);

            ASSERT_TRUE (stats.isFinite);
            expectReadsInsideTheBuffer (stats.lowest, stats.highest, size);

            const auto& delay = vibe.getModulatedDelay();
            EXPECT_LE (delay.lfo.increment.target, 10.0 * delay.lfo.radiansPerHz);
            EXPECT_GE (delay.lfo.increment.target, 0.05 * delay.lfo.radiansPerHz);
        }
    }
}
