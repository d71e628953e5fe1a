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
} // namespace enginetest
