#include "engine/AmbienceEngine.h"
#include "engine/EnsembleEngine.h"
#include "engine/ProcessingPath.h"
#include "engine/QuadratureLfo.h"
#include "engine/VibeEngine.h"

#include "EngineTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

using enginetest::bitsOf;

namespace
{
// Restores the default paths however a test ends.
struct PlainOnly
{
    explicit PlainOnly (bool on) { processingpath::plainOnly = on; }
    ~PlainOnly() { processingpath::plainOnly = false; }
};

// Engines built while one of these lives keep to the baseline x86-64 code.
struct BaselineOnly
{
    explicit BaselineOnly (bool on) { processingpath::baselineOnly = on; }
    ~BaselineOnly() { processingpath::baselineOnly = false; }
};

// The chunk outputs of `numChunks` chunks of seeded noise, calling
// control (chunkIndex, engine) before each.
template <typename Engine, typename Control>
std::vector<double> render (Engine& engine, int numChunks, uint32_t seed, Control control)
{
    enginetest::Noise noise (seed);
    std::vector<double> out;
    out.reserve ((size_t)numChunks * 32);

    for (int chunk = 0; chunk < numChunks; ++chunk)
    {
        control (chunk, engine);

        double x[2][16];
        for (int n = 0; n < 16; ++n)
            for (int c = 0; c < 2; ++c)
                x[c][n] = noise.next();

        engine.processChunk (x, x);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 16; ++n)
                out.push_back (x[c][n]);
    }

    return out;
}

void expectSameBits (const std::vector<double>& plain, const std::vector<double>& fast)
{
    ASSERT_EQ (plain.size(), fast.size());

    for (size_t i = 0; i < plain.size(); ++i)
        if (bitsOf (plain[i]) != bitsOf (fast[i]))
        {
            ADD_FAILURE() << "value " << i << ": plain " << plain[i] << ", default path " << fast[i];
            return;
        }
}

const double rates[] = {8000.0, 44100.0, 48000.0, 96000.0, 192000.0};

void ambienceChanges (int chunk, AmbienceEngine& room)
{
    if (chunk == 0)
    {
        room.setLevel (0.7);
        room.setSize (0.4, 100.0);
        room.setDamping (3000.0);
    }
    else if (chunk == 700)
    {
        room.setSize (1.0, 0.0);
    }
    else if (chunk == 1500)
    {
        room.reset();
    }
}

void ensembleChanges (int chunk, EnsembleEngine& chorus)
{
    if (chunk == 0)
    {
        chorus.setWetDry (0.8, 0.6);
        chorus.setDepthCents (20.0);
        chorus.setSpread (90.0);
    }
    else if (chunk == 900)
    {
        chorus.setDepthCents (45.0);
        chorus.setSpread (10.0);
    }
    else if (chunk == 1800)
    {
        chorus.reset();
    }
    else if (chunk == 2100)
    {
        // Far past the lines' cap: the voices swing over whole lines.
        chorus.setDepthCents (1.0e6);
    }
}

void vibeChanges (int chunk, VibeEngine& vibe)
{
    if (chunk == 0)
    {
        vibe.setRate (5.0);
        vibe.setDepthRatio (0.01);
        vibe.setSpread (120.0);
    }
    else if (chunk == 600)
    {
        vibe.setRate (0.05);
        vibe.setDepthRatio (1.0e6); // up to the cap: near the line's end
        vibe.setSpread (0.0);
    }
    else if (chunk == 1800)
    {
        vibe.reset();
        vibe.setRate (10.0);
        vibe.setDepthRatio (0.02);
    }
}

// Renders with engines built on the baseline path and on the default one
// (AVX2 where the processor has it), with the chunk shortcuts on.
template <typename Engine, typename Control>
void expectWidePathMatchesBaseline (double rate, int chunks, uint32_t seed, Control control)
{
    std::vector<double> baseline, wide;
    {
        BaselineOnly forced (true);
        auto engine = std::make_unique<Engine> (rate);
        baseline = render (*engine, chunks, seed, control);
    }
    {
        BaselineOnly forced (false);
        auto engine = std::make_unique<Engine> (rate);
        wide = render (*engine, chunks, seed, control);
    }

    expectSameBits (baseline, wide);
}
} // namespace

// Segment boundaries of the random glides fall inside chunks and between
// them; the default path must draw in the same order as the plain one.
TEST (ProcessingPath, AmbienceDefaultPathMatchesThePlainOneBitForBit)
{
    for (const double rate : rates)
    {
        SCOPED_TRACE (rate);
        const int chunks = (int)(rate * 1.5) / 16;

        std::vector<double> plain, fast;
        {
            PlainOnly forced (true);
            AmbienceEngine room (rate);
            plain = render (room, chunks, 17, ambienceChanges);
        }
        {
            PlainOnly forced (false);
            AmbienceEngine room (rate);
            fast = render (room, chunks, 17, ambienceChanges);
        }

        expectSameBits (plain, fast);
    }
}

TEST (ProcessingPath, EnsembleDefaultPathMatchesThePlainOneBitForBit)
{
    for (const double rate : rates)
    {
        SCOPED_TRACE (rate);
        const int chunks = 2500;

        std::vector<double> plain, fast;
        {
            PlainOnly forced (true);
            auto chorus = std::make_unique<EnsembleEngine> (rate);
            plain = render (*chorus, chunks, 23, ensembleChanges);
        }
        {
            PlainOnly forced (false);
            auto chorus = std::make_unique<EnsembleEngine> (rate);
            fast = render (*chorus, chunks, 23, ensembleChanges);
        }

        expectSameBits (plain, fast);
    }
}

// Oscillators that share a rotation, one whose increment glides, one with
// its own state and one that copies another until its phase glides away, run
// together: each must give what its own sample form gives.
TEST (ProcessingPath, OscillatorsRunTogetherMatchTheirSampleFormsBitForBit)
{
    constexpr size_t count = 6;
    const double rate = 48000.0;

    auto build = [rate]()
    {
        std::vector<std::unique_ptr<QuadratureLfo>> lfos;
        for (size_t k = 0; k < count; ++k)
        {
            lfos.push_back (std::make_unique<QuadratureLfo> (rate));
            lfos.back()->increment.setTarget (3.0 * lfos.back()->radiansPerHz, 0.0);
            lfos.back()->setChannelPhase (0, 60.0 * (double)k, 0.0);
            lfos.back()->setChannelPhase (1, 30.0 * (double)k, 0.0);
        }

        lfos[2]->increment.setTarget (0.9 * lfos[2]->radiansPerHz, 0.0);
        lfos[3]->sinState = 0.25;
        lfos[5]->setChannelPhase (0, 0.0, 0.0);
        lfos[5]->setChannelPhase (1, 0.0, 0.0);
        return lfos;
    };

    auto alone = build();
    auto together = build();
    QuadratureLfo* const group[count] = {together[0].get(), together[1].get(), together[2].get(), together[3].get(),
                                         together[4].get(), together[5].get()};

    for (int chunk = 0; chunk < 400; ++chunk)
    {
        if (chunk == 100)
            for (auto* lfos : {&alone, &together})
            {
                (*lfos)[1]->increment.setTarget (5.0 * (*lfos)[1]->radiansPerHz, 100.0);
                (*lfos)[4]->setChannelPhase (1, 170.0, 100.0);
            }

        if (chunk == 200)
            for (auto* lfos : {&alone, &together})
                (*lfos)[5]->setChannelPhase (1, 45.0, 100.0);

        double out[count][2][16];
        QuadratureLfo::processChunks (group, out);

        for (size_t k = 0; k < count; ++k)
            for (int n = 0; n < 16; ++n)
            {
                double expected[2];
                alone[k]->processSample (expected);

                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ (bitsOf (expected[c]), bitsOf (out[k][c][n]))
                        << "oscillator " << k << " chunk " << chunk << " sample " << n << " channel " << c;
            }
    }
}

// Each setter alone, once every glide has landed, while the chunk form keeps
// how its oscillators share their work: the chunk form must still give what
// sixteen sample-form calls give.
TEST (ProcessingPath, EnsembleSharedOscillatorsFollowEachSetterAlone)
{
    auto changes = [] (int chunk, EnsembleEngine& chorus)
    {
        if (chunk == 0)
        {
            chorus.setWetDry (0.8, 0.6);
            chorus.setDepthCents (20.0);
            chorus.setSpread (90.0);
        }
        else if (chunk == 600)
            chorus.setSpread (30.0);
        else if (chunk == 1000)
            chorus.setDepthCents (35.0);
        else if (chunk == 1400)
            chorus.reset();
        else if (chunk == 1700)
            chorus.setSpread (150.0);
    };

    for (const double rate : {44100.0, 48000.0})
    {
        SCOPED_TRACE (rate);
        const int chunks = 2100;

        auto chunkForm = std::make_unique<EnsembleEngine> (rate);
        const auto fromChunks = render (*chunkForm, chunks, 41, changes);

        auto sampleForm = std::make_unique<EnsembleEngine> (rate);
        enginetest::Noise noise (41);
        std::vector<double> fromSamples;

        for (int chunk = 0; chunk < chunks; ++chunk)
        {
            changes (chunk, *sampleForm);

            double x[2][16];
            for (int n = 0; n < 16; ++n)
                for (int c = 0; c < 2; ++c)
                    x[c][n] = noise.next();

            for (int n = 0; n < 16; ++n)
            {
                double io[2] = {x[0][n], x[1][n]};
                sampleForm->processSample (io, io);
                x[0][n] = io[0];
                x[1][n] = io[1];
            }

            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 16; ++n)
                    fromSamples.push_back (x[c][n]);
        }

        expectSameBits (fromSamples, fromChunks);
    }
}

TEST (ProcessingPath, ReportsTheCodePathThisProcessorRuns)
{
    std::printf ("engines run the %s path\n", processingpath::wideChosen() ? "AVX2" : "baseline x86-64");

    BaselineOnly forced (true);
    EXPECT_FALSE (processingpath::wideChosen());
}

TEST (ProcessingPath, EnsembleWidePathMatchesTheBaselineBitForBit)
{
    for (const double rate : rates)
    {
        SCOPED_TRACE (rate);
        expectWidePathMatchesBaseline<EnsembleEngine> (rate, 2500, 29, ensembleChanges);
    }
}

TEST (ProcessingPath, AmbienceWidePathMatchesTheBaselineBitForBit)
{
    for (const double rate : rates)
    {
        SCOPED_TRACE (rate);
        expectWidePathMatchesBaseline<AmbienceEngine> (rate, (int)(rate * 1.5) / 16, 31, ambienceChanges);
    }
}

// At these low rates the shortest line delays fall within a chunk, or the
// longest glide close to their buffer's end: only some chunks, or none, can
// read all their delays first.
TEST (ProcessingPath, AmbienceWidePathMatchesTheBaselineWhereDelaysNearTheirBounds)
{
    for (const double rate : {300.0, 2500.0})
    {
        SCOPED_TRACE (rate);
        expectWidePathMatchesBaseline<AmbienceEngine> (rate, 1600, 41, ambienceChanges);
    }
}

// The room's chunk form remembers what holds from chunk to chunk (the
// glides' segments, the landed ramps): setters after landing, and sample
// calls between chunks that move the glides on, must each be followed.
TEST (ProcessingPath, AmbienceChunksFollowSettersAndSampleCallsBitForBit)
{
    const double rate = 48000.0;
    AmbienceEngine chunked (rate), sampled (rate);
    enginetest::Noise noise (43);

    auto control = [] (int block, AmbienceEngine& room)
    {
        if (block == 0)
        {
            room.setLevel (0.7);
            room.setSize (0.4, 20.0);
            room.setDamping (3000.0);
        }
        else if (block == 500)
        {
            room.setDamping (800.0);
        }
        else if (block == 1000)
        {
            room.setSize (0.9, 30.0);
        }
        else if (block == 1500)
        {
            room.setLevel (0.2);
        }
    };

    auto expectSample = [&] (const double x[2], const double y[2], int block)
    {
        double z[2];
        sampled.processSample (x, z);
        ASSERT_EQ (bitsOf (z[0]), bitsOf (y[0])) << "block " << block;
        ASSERT_EQ (bitsOf (z[1]), bitsOf (y[1])) << "block " << block;
    };

    // Each block: one chunk, then one to seven single samples.
    for (int block = 0; block < 6000; ++block)
    {
        control (block, chunked);
        control (block, sampled);

        double x[2][16], y[2][16];
        for (int n = 0; n < 16; ++n)
            for (int c = 0; c < 2; ++c)
                x[c][n] = noise.next();

        chunked.processChunk (x, y);
        for (int n = 0; n < 16; ++n)
        {
            const double xn[2] = {x[0][n], x[1][n]};
            const double yn[2] = {y[0][n], y[1][n]};
            expectSample (xn, yn, block);
        }

        for (int n = 0; n <= block % 7; ++n)
        {
            const double xn[2] = {noise.next(), noise.next()};
            double yn[2];
            chunked.processSample (xn, yn);
            expectSample (xn, yn, block);
        }

        if (HasFatalFailure())
            return;
    }
}

TEST (ProcessingPath, VibeWidePathMatchesTheBaselineBitForBit)
{
    for (const double rate : rates)
    {
        SCOPED_TRACE (rate);
        expectWidePathMatchesBaseline<VibeEngine> (rate, 2500, 37, vibeChanges);
    }
}
