#include "engine/CorrelationMeter.h"
#include "engine/MasterPath.h"
#include "engine/ModuleChain.h"
#include "engine/SoftClip.h"

#include "EngineTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

// The master path without modules: what leaves it is the input through the
// gain, the mix, the clipper and the crossfade, so each is seen in the output.
namespace
{
constexpr double rate = 44100.0;
constexpr double pi = 3.14159265358979323846;
constexpr int block = 512;

// Constant inputs: the processed signal is gain × input, the dry signal the input.
constexpr float left = 0.8f;
constexpr float right = -0.4f;

struct Stereo
{
    std::vector<float> l, r;

    explicit Stereo (int n, float lValue = left, float rValue = right)
        : l (static_cast<size_t> (n), lValue), r (static_cast<size_t> (n), rValue) {}

    float* channels[2] = {nullptr, nullptr};

    float* const* pointers()
    {
        channels[0] = l.data();
        channels[1] = r.data();
        return channels;
    }
};

// Gain and mix standing on their targets from the first sample.
void prepare (MasterPath& path, float gain, float mix)
{
    path.setGainTarget (gain);
    path.setMixTarget (mix);
    EXPECT_TRUE (path.prepare (rate, block));
}

Stereo run (MasterPath& path, int n = block)
{
    Stereo s (n);
    path.processStereo (s.pointers(), n, nullptr);
    return s;
}

// Both channels, every sample from `from` on, exactly the given multiple of the input.
void expectExactly (const Stereo& s, float factor, int from, const char* what)
{
    for (size_t i = static_cast<size_t> (from); i < s.l.size(); ++i)
    {
        ASSERT_EQ (s.l[i], left * factor) << what << ", sample " << i;
        ASSERT_EQ (s.r[i], right * factor) << what << ", sample " << i;
    }
}

// A fade takes 441 samples; the last of them may land a rounding step either side.
constexpr int fadeLength = 441;
constexpr int settled = fadeLength + 2;
} // namespace

TEST (SoftClip, MapsTheReferencePoints)
{
    EXPECT_NEAR (softClip (1.0f), 0.7610400f, 5.0e-7f);
    EXPECT_NEAR (softClip (0.001f), 0.000973556f, 5.0e-10f);
    EXPECT_NEAR (softClip (2.0f), 0.96488f, 1.0e-5f);
    EXPECT_EQ (softClip (-1.0f), -softClip (1.0f));
    EXPECT_EQ (softClip (0.0f), 0.0f);
    EXPECT_LT (softClip (10.0f), 1.0f);
    EXPECT_GT (softClip (10.0f), softClip (2.0f));
}

// Processed at half the input, so the crossfade shows in every sample:
// output = input × (0.5 × wet gain + dry gain).
TEST (MasterPathBypass, CrossfadeRunsThroughItsStatesAndEndsOnTheExactSignals)
{
    MasterPath path;
    prepare (path, 0.5f, 1.0f);
    expectExactly (run (path), 0.5f, 0, "active");

    path.setBypass (true);
    const auto fadingOut = run (path);
    EXPECT_EQ (fadingOut.l[0], left * 0.5f) << "the fade starts from the processed signal";
    for (int i = 0; i < fadeLength; ++i)
        ASSERT_NEAR (fadingOut.l[(size_t)i], left * (0.5f + 0.5f * (float)i / fadeLength), 1.0e-5f) << i;
    expectExactly (fadingOut, 1.0f, settled, "faded out");
    EXPECT_FALSE (path.isFullyBypassed());

    // The first block that starts with both ramps finished is the dry signal
    // and ends all processing.
    expectExactly (run (path), 1.0f, 0, "first bypassed block");
    EXPECT_TRUE (path.isFullyBypassed());

    Stereo anything (block, 7.0f, std::numeric_limits<float>::infinity());
    path.processStereo (anything.pointers(), block, nullptr);
    EXPECT_EQ (anything.l[3], 7.0f);
    EXPECT_EQ (anything.r[3], std::numeric_limits<float>::infinity()) << "a bypassed block is left as it came";

    path.setBypass (false);
    const auto fadingIn = run (path);
    EXPECT_FALSE (path.isFullyBypassed());
    EXPECT_EQ (fadingIn.l[0], left) << "the fade starts from the dry signal";
    for (int i = 0; i < fadeLength; ++i)
        ASSERT_NEAR (fadingIn.l[(size_t)i], left * (1.0f - 0.5f * (float)i / fadeLength), 1.0e-5f) << i;
    expectExactly (fadingIn, 0.5f, settled, "faded in");
    expectExactly (run (path), 0.5f, 0, "active again");
}

TEST (MasterPathBypass, TheSameStateAgainRestartsNothing)
{
    MasterPath once;
    prepare (once, 0.5f, 1.0f);
    MasterPath twice;
    prepare (twice, 0.5f, 1.0f);
    once.setBypass (true);
    twice.setBypass (true);

    for (int b = 0; b < 3; ++b)
    {
        twice.setBypass (true);
        const auto a = run (once, 200);
        const auto c = run (twice, 200);
        ASSERT_EQ (a.l, c.l) << "block " << b;
        ASSERT_EQ (a.r, c.r) << "block " << b;
    }

    MasterPath active;
    prepare (active, 0.5f, 1.0f);
    active.setBypass (false);
    expectExactly (run (active), 0.5f, 0, "switching off what is off");
}

// Switching back half-way restarts the new direction from its ends: the
// output jumps to the dry signal and fades to the processed one from there.
TEST (MasterPathBypass, AChangeDuringAFadeRestartsTheOtherDirection)
{
    MasterPath path;
    prepare (path, 0.5f, 1.0f);
    path.setBypass (true);
    const auto half = run (path, 200);
    EXPECT_GT (half.l[199], left * 0.7f);

    path.setBypass (false);
    const auto back = run (path);
    EXPECT_EQ (back.l[0], left);
    EXPECT_LT (back.l[200], back.l[0]);
    expectExactly (back, 0.5f, settled, "faded in");
}

// The smoothers glide for 10 ms and end exactly on their targets: the gain
// on the processed signal, the mix between it and the dry signal.
TEST (MasterPathGainMix, AStepGlidesForTenMillisecondsAndEndsExactly)
{
    struct Row
    {
        const char* what;
        float gain, mix; // standing before the step
        float newGain, newMix;
        float before, after; // output as a multiple of the input
    };

    // With the gain at 0 the processed signal is silence, so the mix alone shows.
    const Row rows[] = {
        {"gain 1 to 0.5", 1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.5f},
        {"gain 0 to 2", 0.0f, 1.0f, 2.0f, 1.0f, 0.0f, 2.0f},
        {"mix 1 to 0", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f},
        {"mix 0 to 0.25", 0.0f, 0.0f, 0.0f, 0.25f, 1.0f, 0.75f},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        MasterPath path;
        prepare (path, row.gain, row.mix);
        expectExactly (run (path), row.before, 0, "before the step");

        path.setGainTarget (row.newGain);
        path.setMixTarget (row.newMix);
        const auto s = run (path);

        for (int i = 0; i < fadeLength - 1; ++i)
        {
            const auto expected = row.before + (row.after - row.before) * (float)(i + 1) / fadeLength;
            ASSERT_NEAR (s.l[(size_t)i], left * expected, 1.0e-5f) << i;
        }

        expectExactly (s, row.after, fadeLength - 1, "after the glide");
    }
}

// Without modules the processed signal is the input: every sample is then
// (x g - x) m + x in float, with g and m the smoothers' values for it, while
// either glide moves and once both have landed, on the baseline path and on
// the default one; a non-finite input counts as 0.
TEST (MasterPathGainMix, EverySampleIsTheGainAndMixFormula)
{
    for (const bool baseline : {true, false})
    {
        SCOPED_TRACE (baseline ? "baseline" : "default path");
        processingpath::baselineOnly = baseline;
        MasterPath path;
        processingpath::baselineOnly = false;
        prepare (path, 0.7f, 0.3f);

        LinearSmoother gain, mix;
        gain.setTargetValue (0.7f);
        mix.setTargetValue (0.3f);
        gain.reset (rate);
        mix.reset (rate);

        enginetest::Noise noise (61);
        const int lengths[] = {512, 300, 512, 512, 77, 512, 512, 512};

        for (int b = 0; b < 8; ++b)
        {
            if (b == 1)
            {
                path.setGainTarget (1.9f);
                gain.setTargetValue (1.9f);
            }
            else if (b == 4)
            {
                path.setMixTarget (0.85f);
                mix.setTargetValue (0.85f);
            }

            const int n = lengths[b];
            Stereo s (n);
            for (int i = 0; i < n; ++i)
            {
                s.l[(size_t)i] = (float)noise.next();
                s.r[(size_t)i] = i == 40 ? std::numeric_limits<float>::quiet_NaN() : (float)noise.next();
            }

            Stereo x = s;
            x.r[40] = 0.0f;
            path.processStereo (s.pointers(), n, nullptr);

            for (int i = 0; i < n; ++i)
            {
                const float g = gain.getNextValue();
                const float m = mix.getNextValue();
                const float gl = x.l[(size_t)i] * g;
                const float gr = x.r[(size_t)i] * g;
                ASSERT_EQ (s.l[(size_t)i], (gl - x.l[(size_t)i]) * m + x.l[(size_t)i]) << "block " << b << ", sample " << i;
                ASSERT_EQ (s.r[(size_t)i], (gr - x.r[(size_t)i]) * m + x.r[(size_t)i]) << "block " << b << ", sample " << i;
            }
        }
    }
}

TEST (MasterPathGainMix, TheClipperShapesOnlyWhenLimiting)
{
    MasterPath path;
    prepare (path, 1.0f, 1.0f);
    path.setLimiting (true);
    const auto clipped = run (path);
    EXPECT_EQ (clipped.l[0], softClip (left));
    EXPECT_EQ (clipped.r[0], softClip (right));

    path.setLimiting (false);
    expectExactly (run (path), 1.0f, 0, "not limiting");
}

namespace
{
float sameAsLeft (float l, int)
{
    return l;
}

float invertedLeft (float l, int)
{
    return -l;
}

float silence (float, int)
{
    return 0.0f;
}

float cosineAt1kHz (float, int i)
{
    return (float)std::cos (2.0 * pi * 1000.0 * i / rate);
}
} // namespace

// The meter's 30 ms means: after half a second only the signal's own
// correlation is left.
TEST (MasterPathMeter, CorrelationOfKnownSignals)
{
    struct Row
    {
        const char* what;
        bool isSineOnLeft; // else noise
        float (*rightOf) (float l, int i);
        float expected, tolerance;
    };

    const Row rows[] = {
        {"identical", false, sameAsLeft, 1.0f, 1.0e-6f},
        {"inverted", false, invertedLeft, -1.0f, 1.0e-6f},
        {"silent right", false, silence, 0.0f, 0.0f},
        {"a 1 kHz sine against its cosine", true, cosineAt1kHz, 0.0f, 0.02f},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        MasterPath path;
        prepare (path, 1.0f, 1.0f);
        path.setCorrelationMetering (true);
        enginetest::Noise noise (41);

        for (int b = 0; b < 44; ++b)
        {
            Stereo s (block);
            for (int i = 0; i < block; ++i)
            {
                const auto n = b * block + i;
                s.l[(size_t)i] = row.isSineOnLeft ? (float)std::sin (2.0 * pi * 1000.0 * n / rate) : 0.5f * (float)noise.next();
                s.r[(size_t)i] = row.rightOf (s.l[(size_t)i], n);
            }
            path.processStereo (s.pointers(), block, nullptr);
        }

        EXPECT_NEAR (path.publishedCorrelation().load(), row.expected, row.tolerance);
    }
}

// After each block the meter shows the value of its last sample, bit for bit
// as the means' recursions give it, whatever the block lengths.
TEST (MasterPathMeter, ShowsTheFormulaOfEachBlocksLastSample)
{
    CorrelationMeter meter;
    meter.prepare (rate);
    const double k = 1.0 - std::exp (-1.0 / (rate * 0.03));
    double meanL = 0.0, meanR = 0.0, meanX = 0.0;

    enginetest::Noise noise (43);
    const int lengths[] = {512, 1, 37, 512, 2, 300, 16};

    for (const int n : lengths)
    {
        std::vector<float> l ((size_t)n), r ((size_t)n);
        double expected = 0.0;

        for (size_t i = 0; i < (size_t)n; ++i)
        {
            l[i] = (float)noise.next();
            r[i] = 0.5f * l[i] + 0.3f * (float)noise.next();

            const double x = l[i], y = r[i];
            meanL = k * (x * x - meanL) + meanL;
            meanR = k * (y * y - meanR) + meanR;
            meanX = (y * x - meanX) * k + meanX;
            expected = std::fmin (1.0, std::fmax (-1.0, meanX / std::sqrt (std::fmax (meanL * meanR, 1e-20))));
        }

        meter.process (l.data(), r.data(), n);
        ASSERT_EQ (meter.correlation.load(), (float)expected) << "block of " << n;
    }
}

// Silence, infinities and NaNs reach the bounds' edge cases: the floor for a
// power that is too small or not a number, and 1 for a value that is not one.
TEST (MasterPathMeter, EdgeInputsGiveTheLibraryBoundsAnswers)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float rows[][2] = {{0.0f, 0.0f}, {1.0f, -1.0f}, {inf, 1.0f}, {-inf, inf}, {nan, 0.5f}, {0.25f, 0.25f}};

    CorrelationMeter meter;
    meter.prepare (rate);
    const double k = 1.0 - std::exp (-1.0 / (rate * 0.03));
    double meanL = 0.0, meanR = 0.0, meanX = 0.0;

    for (const auto& row : rows)
    {
        const double x = row[0], y = row[1];
        meanL = k * (x * x - meanL) + meanL;
        meanR = k * (y * y - meanR) + meanR;
        meanX = (y * x - meanX) * k + meanX;
        const double value = meanX / std::sqrt (std::fmax (meanL * meanR, 1e-20));
        const double expected = value < -1.0 ? -1.0 : std::fmin (1.0, value);

        meter.process (&row[0], &row[1], 1);
        ASSERT_EQ (enginetest::bitsOf ((double)meter.correlation.load()), enginetest::bitsOf ((double)(float)expected)) << row[0] << ", " << row[1];
    }
}

TEST (MasterPathMeter, OffKeepsTheLastValueAndAMonoOutputShowsZero)
{
    MasterPath path;
    prepare (path, 1.0f, 1.0f);
    path.setCorrelationMetering (true);
    for (int b = 0; b < 10; ++b)
        run (path);
    const auto measured = path.publishedCorrelation().load();
    EXPECT_LT (measured, -0.99f) << "the inputs are of opposite sign";

    path.setCorrelationMetering (false);
    Stereo same (block, 0.3f, 0.3f);
    path.processStereo (same.pointers(), block, nullptr);
    EXPECT_EQ (path.publishedCorrelation().load(), measured);

    path.setCorrelationMetering (true);
    std::vector<float> mono (block, 0.5f);
    float* outputs[] = {mono.data()};
    path.processMono (mono.data(), outputs, 1, block, nullptr);
    EXPECT_EQ (path.publishedCorrelation().load(), 0.0f);
    EXPECT_EQ (mono[100], 0.5f);
}

TEST (MasterPathBounds, RatesAndBlockSizesAreBounded)
{
    struct Row
    {
        const char* what;
        double rate;
        int blockSize;
        double preparedRate;
        int preparedBlockSize;
    };

    const Row rows[] = {
        {"48 kHz, 64", 48000.0, 64, 48000.0, 64},
        {"0, 0", 0.0, 0, 44100.0, 256},
        {"NaN, -5", std::nan (""), -5, 44100.0, 256},
        {"infinity", std::numeric_limits<double>::infinity(), 1, 44100.0, 1},
        {"minus infinity", -std::numeric_limits<double>::infinity(), 1, 44100.0, 1},
        {"1e300 Hz", 1e300, 4096, ModuleChain::maxSampleRate, 4096},
        {"the largest double", std::numeric_limits<double>::max(), 4096, ModuleChain::maxSampleRate, 4096},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        MasterPath path;
        EXPECT_TRUE (path.prepare (row.rate, row.blockSize));
        EXPECT_EQ (path.getSampleRate(), row.preparedRate);
        EXPECT_EQ (path.getBlockSize(), row.preparedBlockSize);

        // The announced block fits without growing the buffers.
        std::vector<float> mono (static_cast<size_t> (row.preparedBlockSize), 0.25f);
        float* outputs[] = {mono.data(), mono.data()};
        path.processMono (mono.data(), outputs, 1, row.preparedBlockSize, nullptr);
    }
}
