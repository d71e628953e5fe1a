#include "engine/ModuleChain.h"

#include "EngineTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

using enginetest::bitsOf;

namespace
{
// Every engine at audible settings, as the processor's pushes leave them.
void driveAudibly (ModuleChain& chain)
{
    chain.contour->setLowGain (2.0);
    chain.contour->setHighGain (0.5);
    chain.vibe->setDepthRatio (0.01);
    chain.vibe->setRate (3.0);
    chain.slapback->setLevel (0.5);
    chain.slapback->setDelayTime (40.0);
    chain.ambience->setLevel (0.7);
    chain.ambience->setSize (0.8, 0.0);
    chain.ambience->setDamping (8000.0);
    chain.ensemble->setWetDry (0.7, 0.7);
    chain.ensemble->setDepthCents (30.0);
    chain.stereo->setSideGain (2.0);
    chain.stereo->setMonoBass (150.0, 0.0);
}

std::vector<float> render (const std::vector<float>& interleaved, int onlyModule)
{
    ModuleChain chain;
    chain.prepare (48000.0f);
    driveAudibly (chain);

    for (int code = 0; code < numModules; ++code)
        chain.setEnabled (static_cast<ModuleCode> (code), onlyModule < 0 || onlyModule == code);

    const auto frames = static_cast<int> (interleaved.size() / 2);
    std::vector<float> left (static_cast<size_t> (frames)), right (static_cast<size_t> (frames));

    for (int i = 0; i < frames; ++i)
    {
        left[(size_t)i] = interleaved[(size_t)(2 * i)];
        right[(size_t)i] = interleaved[(size_t)(2 * i + 1)];
    }

    // Blocks of 37: two chunks and five single samples each.
    for (int start = 0; start < frames; start += 37)
    {
        const auto n = std::min (37, frames - start);
        float* channels[2] = {left.data() + start, right.data() + start};
        chain.process (channels, channels, n);
    }

    std::vector<float> result;

    for (int i = 0; i < frames; ++i)
    {
        result.push_back (left[(size_t)i]);
        result.push_back (right[(size_t)i]);
    }

    return result;
}

// An infinite or NaN input sample enters the engines as 0: the output is bit
// for bit that of the same input with a 0 there, for the whole chain and for
// each engine alone.
TEST (ModuleChainInput, NonFiniteSamplesEnterAsZero)
{
    constexpr int frames = 9600;
    enginetest::Noise noise (77);
    std::vector<float> clean (2 * frames);

    for (auto& sample : clean)
        sample = static_cast<float> (0.5 * noise.next());

    const float badValues[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    const size_t positions[] = {0, 2 * 20 + 1, 2 * 35, 2 * 5000 + 1};

    for (int onlyModule = -1; onlyModule < numModules; ++onlyModule)
        for (const auto position : positions)
        {
            auto zeroed = clean;
            zeroed[position] = 0.0f;
            const auto expected = render (zeroed, onlyModule);

            for (const auto bad : badValues)
            {
                auto spoiled = zeroed;
                spoiled[position] = bad;
                const auto output = render (spoiled, onlyModule);

                for (size_t i = 0; i < output.size(); ++i)
                    ASSERT_EQ (output[i], expected[i]) << "module " << onlyModule << ", value " << bad << " at " << position << ", sample " << i;
            }
        }
}

// A prepare at the rate the engines were built for keeps them, but clears
// whatever they hold once they have processed.
TEST (ModuleChainInput, PreparingAgainClearsTheEngines)
{
    ModuleChain chain;
    chain.prepare (48000.0f);
    driveAudibly (chain);
    const auto* ambience = chain.ambience.get();
    enginetest::Noise noise (78);

    for (int i = 0; i < 4800; ++i)
    {
        const double in[2] = {noise.next(), noise.next()};
        double out[2];
        chain.processSample (in, out);
    }

    chain.prepare (48000.0f);
    EXPECT_EQ (chain.ambience.get(), ambience);

    for (int i = 0; i < 4800; ++i)
    {
        const double in[2] = {0.0, 0.0};
        double out[2] = {1.0, 1.0};
        chain.processSample (in, out);
        ASSERT_EQ (bitsOf (out[0]), bitsOf (0.0)) << i;
        ASSERT_EQ (bitsOf (out[1]), bitsOf (0.0)) << i;
    }
}

using Channels = std::array<std::vector<float>, 2>;

// The chain as built on the baseline or the default path, driven audibly.
void prepareChain (ModuleChain& chain, bool baseline)
{
    processingpath::baselineOnly = baseline;
    chain.prepare (48000.0f);
    processingpath::baselineOnly = false;
    driveAudibly (chain);
}

// The input through process, in blocks of the given lengths, taken in turn.
Channels renderFloatBlocks (const Channels& input, bool baseline, const std::vector<int>& lengths)
{
    ModuleChain chain;
    prepareChain (chain, baseline);

    Channels out = input;
    const auto frames = static_cast<int> (input[0].size());
    for (int start = 0, b = 0; start < frames; ++b)
    {
        const int n = std::min (lengths[(size_t)b % lengths.size()], frames - start);
        float* channels[2] = {out[0].data() + start, out[1].data() + start};
        chain.process (channels, channels, n);
        start += n;
    }

    return out;
}

// The input converted to doubles and through the chunk and sample forms on
// the baseline path, in blocks of 40: two chunks and eight single samples.
Channels renderThroughDoubles (const Channels& input)
{
    ModuleChain chain;
    prepareChain (chain, true);

    Channels out = input;
    const auto frames = static_cast<int> (input[0].size());
    for (int start = 0; start < frames; start += 40)
        for (int n = start; n < std::min (start + 40, frames); n += 16)
        {
            const int count = std::min ({16, start + 40 - n, frames - n});
            double x[2][16];
            for (size_t c = 0; c < 2; ++c)
                for (int i = 0; i < count; ++i)
                    x[c][i] = static_cast<double> (out[c][(size_t)(n + i)]);

            if (count == 16)
                chain.processChunk (x, x);
            else
                for (int i = 0; i < count; ++i)
                {
                    double sample[2] = {x[0][i], x[1][i]};
                    chain.processSample (sample, sample);
                    x[0][i] = sample[0];
                    x[1][i] = sample[1];
                }

            for (size_t c = 0; c < 2; ++c)
                for (int i = 0; i < count; ++i)
                    out[c][(size_t)(n + i)] = static_cast<float> (x[c][i]);
        }

    return out;
}

void expectSameBits (const Channels& out, const Channels& reference, const char* what)
{
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < out[c].size(); ++i)
            ASSERT_EQ (bitsOf (out[c][i]), bitsOf (reference[c][i])) << what << ", channel " << c << ", sample " << i;
}

// The float blocks convert to the chunks and back the same way on the
// baseline and the AVX2 paths: every output bit agrees, with signed zeros,
// subnormal and huge floats and non-finite samples in the input, and each
// of them equals the double chunk form run on the converted input.
TEST (ModuleChainInput, FloatBlocksGiveTheSameBitsOnEveryPath)
{
    constexpr size_t frames = 4000;
    enginetest::Noise noise (79);
    Channels input = {std::vector<float> (frames), std::vector<float> (frames)};

    const float specials[] = {-0.0f, 1.0e-40f, -3.0e38f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()};
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < frames; ++i)
            input[c][i] = i % 97 == 13 ? specials[(i / 97 + c) % 5] : static_cast<float> (0.5 * noise.next());

    const auto reference = renderThroughDoubles (input);
    expectSameBits (renderFloatBlocks (input, true, {40}), reference, "baseline");
    expectSameBits (renderFloatBlocks (input, false, {40}), reference, "default path");
}

// Blocks longer than the chunks the chain converts at a time, and blocks
// that end anywhere, give the bits of the chunk and sample forms on an
// audible signal (the specials above leave the chain mostly silent).
TEST (ModuleChainInput, BlocksOfAnyLengthGiveTheSameBits)
{
    constexpr size_t frames = 9000;
    enginetest::Noise noise (80);
    Channels input = {std::vector<float> (frames), std::vector<float> (frames)};
    for (auto& channel : input)
        for (auto& sample : channel)
            sample = static_cast<float> (0.5 * noise.next());

    const auto reference = renderThroughDoubles (input);

    size_t audible = 0;
    for (const auto sample : reference[0])
        if (std::fabs (sample) > 1.0e-3f)
            ++audible;
    ASSERT_GT (audible, frames / 2);

    const std::vector<int> lengths = {1100, 3, 529, 16, 2048, 1, 700, 512};
    expectSameBits (renderFloatBlocks (input, true, lengths), reference, "baseline");
    expectSameBits (renderFloatBlocks (input, false, lengths), reference, "default path");
}
} // namespace
