#pragma once

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// The checks every engine and component shares, as typed test suites over
// EngineTraits. Each engine's test file specialises EngineTraits for its
// engine and instantiates the suites that apply to it.
namespace enginetest
{
// One engine's part in the shared checks:
//   static std::unique_ptr<Engine> make (double fs);
//   chunk form: chunks and seed of the run, and
//   static void control (double fs, int variant, int chunk, Engine&);
template <typename Engine>
struct EngineTraits;

// The parts most engines share: stereo processSample / processChunk, one
// variant, nothing more to check.
template <typename Engine>
struct StereoEngineTraits
{
    static constexpr int variants = 1;

    static const char* variantName (int) { return ""; }

    static void sampleStep (Engine& e, const double in[2], double out[2]) { e.processSample (in, out); }
    static void chunkStep (Engine& e, const double in[2][16], double out[2][16]) { e.processChunk (in, out); }

    static void moreChunkChecks (double) {}
};

template <typename Engine>
class ChunkForm : public testing::Test
{
};

TYPED_TEST_SUITE_P (ChunkForm);

// Sixteen samples through the sample form and one chunk through the chunk
// form give bit-identical output and leave the same state, while the
// engine's glides move and land inside chunks.
TYPED_TEST_P (ChunkForm, MatchesSampleForm)
{
    using Traits = EngineTraits<TypeParam>;

    for (const double fs : sampleRates)
    {
        for (int variant = 0; variant < Traits::variants; ++variant)
        {
            SCOPED_TRACE (testing::Message() << "fs " << fs << Traits::variantName (variant));

            const auto a = Traits::make (fs);
            const auto b = Traits::make (fs);
            auto control = [fs, variant] (int chunk, TypeParam& e)
            { Traits::control (fs, variant, chunk, e); };

            expectChunkMatchesSamples (*a, *b, Traits::chunks, Traits::seed, control, &Traits::sampleStep, &Traits::chunkStep);

            Traits::moreChunkChecks (fs);
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P (ChunkForm, MatchesSampleForm);

// Needs of the engine's traits:
//   static std::vector<double> splitInput (int length); interleaved stereo
//   static void splitControl (int repeat, Engine&);
template <typename Engine>
class BlockSplit : public testing::Test
{
};

TYPED_TEST_SUITE_P (BlockSplit);

// However a host block splits into chunks and single samples, the output is
// the same, while the glides move.
TYPED_TEST_P (BlockSplit, OutputDoesNotDependOnIt)
{
    using Traits = EngineTraits<TypeParam>;

    const std::vector<std::vector<int>> patterns = {
        {37},
        {16, 16, 5},
        {1, 16, 2, 16, 2},
        {5, 16, 16},
    };
    const int repeats = 200;
    const int length = 37 * repeats;
    const std::vector<double> x = Traits::splitInput (length);

    expectOutputIndependentOfSplit (
        patterns, repeats, x, []
        { return TypeParam (44100.0); },
        &Traits::splitControl);
}

REGISTER_TYPED_TEST_SUITE_P (BlockSplit, OutputDoesNotDependOnIt);

// Needs of the engine's traits:
//   wildSeed, static void wildControl (int chunk, Engine&) setting values
//   far outside the ranges, and static void expectWildSample (value, chunk, n, c).
template <typename Engine>
class WildArguments : public testing::Test
{
};

TYPED_TEST_SUITE_P (WildArguments);

// Three seconds of noise in both forms while the setters get values far
// outside their ranges, not numbers and infinities.
TYPED_TEST_P (WildArguments, KeepTheOutputFinite)
{
    using Traits = EngineTraits<TypeParam>;

    for (const double fs : sampleRates)
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);

        Noise noise (Traits::wildSeed);
        const auto engine = Traits::make (fs);

        runBothFormsInPlace (*engine, (int)(3.0 * fs / 16.0), noise, &Traits::wildControl, &Traits::expectWildSample);
    }
}

REGISTER_TYPED_TEST_SUITE_P (WildArguments, KeepTheOutputFinite);
} // namespace enginetest
