/*
 * Checks a four-voice stereo chorus engine for its start-up silence, gain glides, channel symmetry
 * and behaviour under extreme setter values. The shared typed suites add comparisons of its block
 * form with its single-sample form, of a reset engine with a new one, and of its output with an
 * independent model. In that model each frame passes through four modulated delays, each followed
 * by its own allpass and slowly varying gain, before the sum is scaled and mixed with the dry
 * input. Settings reach engine and model through the same three setters, whose targets glide, so
 * tests apply them right before the sample they should start from.
 */
#include "engine/EnsembleEngine.h"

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

// The voice lines: 50 cents at 0.1 Hz.
double voiceMaxDelayMs()
{
    // A pitch ratio divided by the angular rate gives a delay: 2^(50/1200) - 1 is about 0.0293,
    // and 29.3 / 0.628 gives about 46.6 ms. This is the length of the voice lines and also the
    // limit used in setRatio.
    return (std::pow (2.0, 50.0 / 1200.0) - 1.0) * 1000.0 / (0.1 * twoPi);
}

int voiceLineSize (double fs)
{
    // At 48 kHz, 46.636 ms is 2238.5 samples, which rounds up to 2239 and becomes 2240 with the
    // extra sample. The largest depth the last test accepts is therefore 2239.
    return (int)(std::ceil (voiceMaxDelayMs() * 0.001 * fs) + 1.0);
}

// The chorus written out from its description, sharing no code with the
// engine: ramps, coupled sines, stereo lines with linear interpolation,
// allpass diffusers, the voice sum and the mix.
namespace reference
{
using Ramp = refmodel::RampModel;
using Sine = refmodel::CoupledSineModel;
using Line = refmodel::StereoLineModel;

struct Ensemble
{
    // All three tables are indexed by voice number. Even voices are the slow ones and odd voices
    // the fast ones, and setDepthCents relies on that order.
    static constexpr double rates[4] = {0.9, 3.8, 0.9, 3.8};
    static constexpr double phases[4] = {0.0, 20.0, 0.0, 20.0};
    static constexpr double diffuserMs[4] = {2.0, 3.0, 5.0, 7.0};

    struct Voice
    {
        Voice (double rate, int i)
            : fs (rate), line (rate, voiceMaxDelayMs()), lfo (rate), omega (rates[i] * twoPi)
        {
            lfo.increment.setTarget (rates[i] * (6.28318530717958 / fs), 0.0);
            lfo.setPhase (0, phases[i], 0.0);
            lfo.setPhase (1, phases[i], 0.0);
        }

        // Has to stay ahead of depth: members are initialised in declaration order, and the
        // default initialiser of depth reads fs. The same holds for fs in the structs below.
        double fs;
        Ramp depth{fs, 0.0};
        Line line;
        Sine lfo;
        double omega;

        // Converts a pitch ratio to a delay depth for this voice's rate. At 40 cents a fast voice
        // has ratio 0.0234 and omega 23.9, so it gets about 0.98 ms. A depth at or above the
        // line's limit is set 1 ms below that limit, and the result glides in over 100 ms.
        void setRatio (double ratio)
        {
            double ms = ratio * 1000.0 / omega;
            if (voiceMaxDelayMs() <= ms)
                ms = voiceMaxDelayMs() - 1.0;
            depth.setTarget (ms * 0.001 * fs, 100.0);
        }

        std::array<double, 2> process (const std::array<double, 2>& x)
        {
            // The depth ramp and the sine pair both advance once per frame. The two channels share
            // the depth, so their delays differ only through the LFO phases.
            const double dep = depth.next();
            const auto l = lfo.next();
            return line.process (x, {dep * l[0], dep * l[1]});
        }
    };

    struct Gain
    {
        // Gain LFOs run at 3 Hz and start 60 degrees apart from voice to voice, at 0, 60, 120 and
        // 180 degrees. With the ramps below the gain is 0.1 * l + 0.9, so an LFO value of 0 gives
        // 0.9 and 1 gives 1.0.
        Gain (double rate, int i)
            : fs (rate), lfo (rate)
        {
            lfo.increment.setTarget (3.0 * (6.28318530717958 / fs), 0.0);
            lfo.setPhase (0, 60.0 * i, 0.0);
            lfo.setPhase (1, 60.0 * i, 0.0);
        }

        double fs;
        Sine lfo;
        Ramp depth{fs, 0.1};
        Ramp offset{fs, 0.9};
    };

    struct Allpass
    {
        // The 8 ms line leaves room above the longest diffuser delay of 7 ms.
        Allpass (double rate, int i)
            : fs (rate), line (rate, 8.0)
        {
            delay.setTarget (diffuserMs[i] * 0.001 * fs, 0.0);
        }

        double fs;
        Line line;
        Ramp delay{fs, 0.0};
        Ramp gain{fs, 0.5};
        std::array<double, 2> state{0.0, 0.0};

        // `state` holds what the line returned on the previous call, so y has to be computed
        // before state is overwritten. For a first input of 1 with empty state, v is 1 and y is
        // -0.5; the delayed v comes back later through state.
        std::array<double, 2> process (const std::array<double, 2>& x)
        {
            const double g = gain.next();
            const std::array<double, 2> v{x[0] + g * state[0], x[1] + g * state[1]};
            const std::array<double, 2> y{state[0] - g * v[0], state[1] - g * v[1]};
            const double d = delay.next();
            state = line.process (v, {d, d});
            return y;
        }
    };

    explicit Ensemble (double rate)
        : fs (rate),
          voices{Voice (rate, 0), Voice (rate, 1), Voice (rate, 2), Voice (rate, 3)},
          gains{Gain (rate, 0), Gain (rate, 1), Gain (rate, 2), Gain (rate, 3)},
          allpasses{Allpass (rate, 0), Allpass (rate, 1), Allpass (rate, 2), Allpass (rate, 3)}
    {
    }

    double fs;
    std::array<Voice, 4> voices;
    std::array<Gain, 4> gains;
    std::array<Allpass, 4> allpasses;
    Ramp dry{fs, 0.0};
    Ramp wet{fs, 0.0};

    void setWetDry (double w, double d)
    {
        wet.setTarget (w, 100.0);
        dry.setTarget (d, 100.0);
    }

    // Slow voices get half the cents and fast voices the full amount: 40 cents become 20 for
    // voices 0 and 2 and 40 for voices 1 and 3. The subtraction of 1 turns a frequency factor into
    // a deviation, so 0 cents gives zero depth.
    void setDepthCents (double cents)
    {
        for (size_t i = 0; i < 4; ++i)
            voices[i].setRatio (std::pow (2.0, (i % 2 == 0 ? cents * 0.5 : cents) / 1200.0) - 1.0);
    }

    // Moves only channel 1, for the delay and the gain LFOs alike; channel 0 keeps its starting
    // phases. At 0 degrees both channels therefore run in step.
    void setSpread (double degrees)
    {
        for (size_t i = 0; i < 4; ++i)
        {
            voices[i].lfo.setPhase (1, phases[i] + degrees, 100.0);
            gains[i].lfo.setPhase (1, 60.0 * (double)i + degrees, 100.0);
        }
    }

    std::array<double, 2> process (const std::array<double, 2>& x)
    {
        std::array<double, 2> sum{0.0, 0.0};
        for (size_t i = 0; i < 4; ++i)
        {
            // Every voice reads the same dry frame, not the output of the voice before it, so the
            // voices are parallel. Each ramp and LFO must step exactly once per frame, even while
            // the wet gain is 0, or the glides would fall out of time.
            auto y = allpasses[i].process (voices[i].process (x));
            const double d = gains[i].depth.next();
            const double o = gains[i].offset.next();
            const auto l = gains[i].lfo.next();
            for (size_t ch = 0; ch < 2; ++ch)
            {
                y[ch] = y[ch] * (d * l[ch] + o);
                sum[ch] = sum[ch] + y[ch];
            }
        }

        const double w = wet.next();
        const double dr = dry.next();
        // The voice sum is halved and inverted before the wet gain, while the dry input keeps its
        // sign.
        return {w * (sum[0] * -0.5) + dr * x[0], w * (sum[1] * -0.5) + dr * x[1]};
    }
};
} // namespace reference

struct Settings
{
    double wet, dry, cents, spread;
};

template <typename Engine>
void apply (Engine& engine, const Settings& s)
{
    engine.setWetDry (s.wet, s.dry);
    engine.setDepthCents (s.cents);
    engine.setSpread (s.spread);
}

constexpr int sampleBySample = 1;
// 2^24 samples exceed every input rendered here, so the whole input forms one block.
constexpr int oneBlock = 1 << 24;

// Renders `in` as the chain splits a host block of `blockSize` samples
// (1: the sample form only), with `first` applied before sample 0 and
// `second` before sample `changeAt` (a chunk start) where given.
Frames render (EnsembleEngine& engine, const Frames& in, const Settings* first, const Settings* second, int changeAt, int blockSize)
{
    // A changeAt of -1 matches no sample, which is what callers pass when there is no second set.
    // Without a first set the engine keeps whatever was set on it earlier.
    auto atSample = [&] (int n)
    {
        if (n == 0 && first != nullptr)
            apply (engine, *first);
        if (n == changeAt && second != nullptr)
            apply (engine, *second);
    };

    return enginetest::renderInBlocks (engine, in, blockSize, atSample);
}
} // namespace

TEST (EnsembleEngine, SilentUntilItsGainsArriveThenDryAfterWetZeroDryOne)
{
    for (double fs : enginetest::sampleRates)
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);
        EnsembleEngine ensemble (fs);

        // Depth and spread alone change nothing: both gains are still 0.
        ensemble.setDepthCents (30.0);
        // These targets stay in the engine for the second half of the test, where the wet gain is
        // still 0 and keeps the voices out of the output.
        ensemble.setSpread (90.0);
        const Frames quiet = noiseFrames ((int)(0.2 * fs), 3, false);
        const Frames silence = render (ensemble, quiet, nullptr, nullptr, -1, oneBlock);
        for (size_t n = 0; n < silence.size(); ++n)
            ASSERT_TRUE (silence[n][0] == 0.0 && silence[n][1] == 0.0) << "sample " << n;

        ensemble.setWetDry (0.0, 1.0);
        const Frames in = noiseFrames ((int)(0.3 * fs), 4, false);
        const Frames out = render (ensemble, in, nullptr, nullptr, -1, sampleBySample);

        // The dry gain glides from 0 to 1 over 100 ms: the first sample still
        // uses 0, half way it is 0.5, and from then on the input comes out as it is.
        const int glide = (int)(0.1 * fs);
        EXPECT_EQ (out[0][0], 0.0);
        // With no wet signal, output divided by input is the dry gain itself. At 44.1 kHz the
        // glide has 4410 samples, so sample 2205 should show 0.5.
        EXPECT_NEAR (out[(size_t)glide / 2][0] / in[(size_t)glide / 2][0], 0.5, 1.0e-3);

        double previousGain = 0.0;
        for (int n = 1; n < glide; ++n)
        {
            const double gain = out[(size_t)n][1] / in[(size_t)n][1];
            ASSERT_TRUE (gain > previousGain && gain < 1.0) << "sample " << n << " gain " << gain;
            previousGain = gain;
        }

        // Once the gain is exactly 1 and the wet part exactly 0, the mix must return the input bit
        // for bit, so no tolerance is allowed.
        for (size_t n = (size_t)glide + 1; n < in.size(); ++n)
            for (size_t c = 0; c < 2; ++c)
                ASSERT_EQ (bitsOf (out[n][c]), bitsOf (in[n][c])) << "sample " << n << " channel " << c;
    }
}

TEST (EnsembleEngine, MonoInputGivesChannelsThatDifferOnlyThroughTheLfoPhases)
{
    struct Row
    {
        double spread;
        bool channelsDiffer;
    };
    // With zero spread both channels do the same arithmetic on the same input, so equality is
    // exact. For the other rows it is enough that one sample differs by more than 0.01.
    const Row rows[] = {{0.0, false}, {90.0, true}, {180.0, true}};
    const double fs = 48000.0;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "spread " << row.spread);
        EnsembleEngine ensemble (fs);
        const Settings s{1.0, 0.0, 40.0, row.spread};
        const Frames out = render (ensemble, noiseFrames ((int)fs, 8, true), &s, nullptr, -1, oneBlock);

        double largestDifference = 0.0;
        for (size_t n = 0; n < out.size(); ++n)
        {
            if (!row.channelsDiffer)
            {
                ASSERT_EQ (bitsOf (out[n][0]), bitsOf (out[n][1])) << "sample " << n;
            }

            largestDifference = std::max (largestDifference, std::fabs (out[n][0] - out[n][1]));
        }

        if (row.channelsDiffer)
        {
            EXPECT_GT (largestDifference, 0.01);
        }
    }
}

template <>
struct enginetest::EngineTraits<EnsembleEngine> : StereoEngineTraits<EnsembleEngine>
{
    static std::unique_ptr<EnsembleEngine> make (double fs) { return std::make_unique<EnsembleEngine> (fs); }

    // New targets every few chunks, so the gain, depth and phase ramps move.
    static constexpr int chunks = 500;
    static constexpr uint32_t seed = 31;
    // At 44.1 kHz, 150 chunks of 16 samples last about 54 ms and the next 110 about 40 ms. Both
    // changes thus arrive inside a 100 ms glide and force ramps to turn from a half-way value.
    static void control (double, int, int chunk, EnsembleEngine& e)
    {
        if (chunk == 0)
            apply (e, {0.5, 0.866, 25.0, 90.0});
        else if (chunk == 150)
            apply (e, {1.0, 0.0, 40.0, 20.0});
        else if (chunk == 260)
            apply (e, {0.2, 0.98, 15.0, 170.0});
    }

    // Blocks of 37 samples, each 32 + 5, against single samples while the glides move.
    static void moreChunkChecks (double fs)
    {
        // Two engines are needed since each render leaves its state behind. The 1480 samples are
        // about 34 ms at 44.1 kHz, less than one glide, so both the chunks and the 5 leftover
        // samples meet moving ramps.
        EnsembleEngine split (fs), single (fs);
        const Settings s{0.7, 0.7, 35.0, 60.0};
        const Frames in = noiseFrames (37 * 40, 32, false);
        expectBitIdentical (render (split, in, &s, nullptr, -1, 37), render (single, in, &s, nullptr, -1, sampleBySample));
    }

    // The reference render: settings before sample 0 and a change halfway.
    struct RenderCase
    {
        const char* what;
        double fs;
        Settings first, second;
    };
    static std::vector<RenderCase> renderCases()
    {
        // Each wet and dry pair has squares that add up to 1, such as 0.25 + 0.75. The second case
        // repeats its own settings, covering setters called with targets already reached.
        return {
            {"15 cents: slow voices 7.5", 44100.0, {0.5, 0.8660254037844386, 15.0, 90.0}, {1.0, 0.0, 40.0, 0.0}},
            {"initial values", 48000.0, {0.5, 0.8660254037844386, 22.5, 90.0}, {0.5, 0.8660254037844386, 22.5, 90.0}},
            {"wide and deep", 96000.0, {1.0, 0.0, 40.0, 180.0}, {0.3, 0.9539392014169456, 17.0, 45.0}},
        };
    }
    static std::string describeRender (const RenderCase& c) { return std::string (c.what) + ", fs " + std::to_string (c.fs); }
    static void checkRenderSetup() {}
    static Frames renderInput (const RenderCase&) { return impulseAndBurst (12000, 77); }
    static Frames modelRender (const RenderCase&, const Frames& in);
    static constexpr int renderBlockSizes[] = {sampleBySample, 37, oneBlock};
    static constexpr bool renderChunksInPlace = false;
    // 5920 is 160 * 37 and 370 * 16, so all three block sizes can apply the change at the same
    // sample. At 44.1 and 48 kHz the first glides are over by then; at 96 kHz only 62 of their 100
    // ms have passed.
    static constexpr int renderChangeAt = 5920; // a block start for blocks of 37 and a chunk start
    static void renderControl (const RenderCase& c, int n, EnsembleEngine& e)
    {
        if (n == 0)
            apply (e, c.first);
        if (n == renderChangeAt)
            apply (e, c.second);
    }
    static void expectRenderHeard (const Frames&, const Frames&) {}

    // Reset both after a full glide and in the middle of one: every line is
    // cleared and every glide lands.
    struct ResetCase
    {
        double fs, secondsBeforeReset;
    };
    // One second is ten glide lengths; 0.01 s is a tenth of one.
    static std::vector<ResetCase> resetCases() { return {{44100.0, 1.0}, {44100.0, 0.01}}; }
    static std::string describeReset (const ResetCase& c) { return std::to_string (c.secondsBeforeReset) + " s before reset"; }
    static constexpr Settings resetSettings{0.8, 0.6, 33.0, 120.0};
    static void runUntilReset (const ResetCase& c, EnsembleEngine& used)
    {
        render (used, noiseFrames ((int)(c.secondsBeforeReset * c.fs), 5, false), &resetSettings, nullptr, -1, oneBlock);
    }
    // A new engine whose glides were landed at once.
    static std::unique_ptr<EnsembleEngine> landed (const ResetCase& c)
    {
        // reset() lands the glides without any audio being processed, so the lines of this engine
        // have never held a signal. The reset engine has to match that state.
        auto fresh = make (c.fs);
        apply (*fresh, resetSettings);
        fresh->reset();
        return fresh;
    }
    static Frames afterResetInput (const ResetCase&) { return impulseAndBurst (20000, 6); }
    // Nothing is set again after the reset, so the settings have to survive it.
    static void afterResetControl (const ResetCase&, int, EnsembleEngine&) {}
};

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (EnsembleEngine, ChunkForm, EnsembleEngine);
INSTANTIATE_TYPED_TEST_SUITE_P (EnsembleEngine, ResetLikeNew, EnsembleEngine);
} // namespace enginetest

Frames enginetest::EngineTraits<EnsembleEngine>::modelRender (const RenderCase& c, const Frames& in)
{
    reference::Ensemble model (c.fs);
    Frames expected (in.size());
    for (size_t n = 0; n < in.size(); ++n)
    {
        // Picks the second set for every later sample, but it is applied only at renderChangeAt,
        // the same sample renderControl uses for the engine.
        const Settings& s = n == 0 ? c.first : c.second;
        if (n == 0 || n == (size_t)renderChangeAt)
        {
            model.setWetDry (s.wet, s.dry);
            model.setDepthCents (s.cents);
            model.setSpread (s.spread);
        }
        expected[n] = model.process (in[n]);
    }
    return expected;
}

namespace enginetest
{
INSTANTIATE_TYPED_TEST_SUITE_P (EnsembleEngine, ReferenceRender, EnsembleEngine);
}

TEST (EnsembleEngine, WildSetterArgumentsKeepOutputFiniteAndDepthsInsideTheLines)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double wild[] = {-1.0, 2.0, nan, 1.0e300, -1.0e300, inf, -inf, 1.0e-300};
    const double fs = 48000.0;
    const int size = voiceLineSize (fs);

    // Which arguments get the wild value; the others hold ordinary settings.
    enum Target
    {
        wet,
        dry,
        depth,
        spread,
        all
    };

    const Frames in = noiseFrames ((int)(2.0 * fs), 12, false);

    for (double value : wild)
    {
        for (Target target : {wet, dry, depth, spread, all})
        {
            SCOPED_TRACE (testing::Message() << "value " << value << " argument " << target);
            EnsembleEngine ensemble (fs);
            // Wild values go in one argument at a time and then in all of them, so a failure can
            // be traced to one setter. Each combination gets a new engine, as a bad value could
            // otherwise linger in the state.
            const Settings s{target == wet || target == all ? value : 0.5,
                             target == dry || target == all ? value : 0.5,
                             target == depth || target == all ? value : 40.0,
                             target == spread || target == all ? value : 90.0};

            bool isFinite = true;
            // Two seconds are 6000 chunks, far longer than the 100 ms glides, so both the moving
            // and the settled ramps are covered.
            for (size_t n = 0; n + 16 <= in.size(); n += 16)
            {
                if (n == 0)
                    apply (ensemble, s);

                double x[2][16];
                for (size_t k = 0; k < 16; ++k)
                    for (size_t c = 0; c < 2; ++c)
                        x[c][k] = in[n + k][c];

                // Input and output are the same arrays, so the in-place form is exercised too.
                ensemble.processChunk (x, x);

                for (size_t k = 0; k < 16; ++k)
                    isFinite = isFinite && std::isfinite (x[0][k]) && std::isfinite (x[1][k]);

                for (int i = 0; i < EnsembleEngine::numVoices; ++i)
                {
                    // Reads the depth after each chunk, not only at the end, to catch a glide that
                    // leaves the range on its way. A NaN depth fails as well, since every ordered
                    // comparison with NaN is false.
                    const double d = ensemble.getVoice (i).depth.current;
                    ASSERT_TRUE (d >= 0.0 && d <= size - 1.0) << "voice " << i << " depth " << d;
                }
            }

            EXPECT_TRUE (isFinite);
        }
    }
}
