#pragma once

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

namespace enginetest
{
// Needs of the engine's traits:
//   RenderCase (with its rate `fs`) and static std::vector<RenderCase> renderCases();
//   static std::string describeRender (const RenderCase&);
//   static void checkRenderSetup (); what the cases rely on
//   static Frames renderInput (const RenderCase&);
//   static Frames modelRender (const RenderCase&, const Frames& in); the formulas
//   renderBlockSizes: the host blocks to render in (1: the sample form)
//   static void renderControl (const RenderCase&, int n, Engine&); the
//     pushes before the chunk or sample starting at n, as modelRender makes them
//   renderChunksInPlace: whether the chunk form writes over its input
//   static void expectRenderHeard (const Frames& in, const Frames& expected);
template <typename Engine>
class ReferenceRender : public testing::Test
{
};

TYPED_TEST_SUITE_P (ReferenceRender);

// A new engine renders the cases' input through their parameter changes;
// in every block size, every output sample equals the formulas bit for bit.
TYPED_TEST_P (ReferenceRender, MatchesTheFormulasBitForBit)
{
    using Traits = EngineTraits<TypeParam>;

    ASSERT_NO_FATAL_FAILURE (Traits::checkRenderSetup());
    const auto cases = Traits::renderCases();
    ASSERT_FALSE (cases.empty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (Traits::describeRender (c));

        const Frames in = Traits::renderInput (c);
        const Frames expected = Traits::modelRender (c, in);
        Traits::expectRenderHeard (in, expected);

        for (const int blockSize : Traits::renderBlockSizes)
        {
            SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
            const auto engine = Traits::make (c.fs);
            auto control = [&c, &engine] (int n)
            { Traits::renderControl (c, n, *engine); };
            expectBitIdentical (renderInBlocks (*engine, in, blockSize, control, Traits::renderChunksInPlace), expected);
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P (ReferenceRender, MatchesTheFormulasBitForBit);

// Needs of the engine's traits:
//   ResetCase (with its rate `fs`) and static std::vector<ResetCase> resetCases();
//   static std::string describeReset (const ResetCase&);
//   static void runUntilReset (const ResetCase&, Engine&); settings and
//     input that leave glides moving and the engine's memory full
//   static std::unique_ptr<Engine> landed (const ResetCase&); a new engine
//     with the settings the used one glides to, landed at once
//   static Frames afterResetInput (const ResetCase&);
//   static void afterResetControl (const ResetCase&, int n, Engine&);
template <typename Engine>
class ResetLikeNew : public testing::Test
{
};

TYPED_TEST_SUITE_P (ResetLikeNew);

// From a reset on, a used engine, sample by sample, gives bit for bit what
// a new one gives whose glides landed on the same targets.
TYPED_TEST_P (ResetLikeNew, GoesOnAsANewEngineWithItsGlidesLanded)
{
    using Traits = EngineTraits<TypeParam>;

    const auto cases = Traits::resetCases();
    ASSERT_FALSE (cases.empty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (Traits::describeReset (c));

        const auto used = Traits::make (c.fs);
        ASSERT_NO_FATAL_FAILURE (Traits::runUntilReset (c, *used));
        used->reset();
        const auto fresh = Traits::landed (c);

        const Frames in = Traits::afterResetInput (c);
        auto render = [&c, &in] (TypeParam& e)
        {
            auto control = [&c, &e] (int n)
            { Traits::afterResetControl (c, n, e); };
            return renderInBlocks (e, in, 1, control);
        };
        expectBitIdentical (render (*used), render (*fresh));
    }
}

REGISTER_TYPED_TEST_SUITE_P (ResetLikeNew, GoesOnAsANewEngineWithItsGlidesLanded);

// Needs of the engine's traits:
//   ClearCase (with its rate `fs`) and static std::vector<ClearCase> clearCases();
//   static std::string describeClear (const ClearCase&);
//   static void runUntilClear (const ClearCase&, Engine&); input that
//     fills the engine's memory, while glides move
//   static void expectAtReset (const ClearCase&, const Engine&); what the reset keeps
//   static Frames clearInput (const ClearCase&);
//   static Frames clearOutput (const ClearCase&); exactly what must come out
//   static void expectAfterClear (const ClearCase&, const Engine&);
template <typename Engine>
class ResetClears : public testing::Test
{
};

TYPED_TEST_SUITE_P (ResetClears);

// After a reset nothing of the earlier input comes back: sample by sample,
// the output is exactly the one the settings give from silence.
TYPED_TEST_P (ResetClears, LeavesNothingOfTheEarlierInput)
{
    using Traits = EngineTraits<TypeParam>;

    const auto cases = Traits::clearCases();
    ASSERT_FALSE (cases.empty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (Traits::describeClear (c));

        const auto engine = Traits::make (c.fs);
        ASSERT_NO_FATAL_FAILURE (Traits::runUntilClear (c, *engine));
        engine->reset();
        ASSERT_NO_FATAL_FAILURE (Traits::expectAtReset (c, *engine));

        expectBitIdentical (renderInBlocks (*engine, Traits::clearInput (c), 1, [] (int) {}), Traits::clearOutput (c));
        Traits::expectAfterClear (c, *engine);
    }
}

REGISTER_TYPED_TEST_SUITE_P (ResetClears, LeavesNothingOfTheEarlierInput);
} // namespace enginetest
