#pragma once

#include "tests/support/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <vector>

namespace enginetest
{
inline uint64_t bitsOf (double x)
{
    uint64_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

using testsupport::Noise;

// Drives two identical components over the same seeded stereo noise: `a` one
// sample at a time, `b` one 16-sample chunk at a time, calling
// control (chunkIndex, component) on both before every chunk. Odd chunks run
// in place. Expects bit-identical outputs, then 37 more samples through the
// sample form of both to show the states match too.
//   sampleStep (T&, const double in[2], double out[2])
//   chunkStep  (T&, const double in[2][16], double out[2][16])
template <typename T, typename Control, typename SampleStep, typename ChunkStep>
void expectChunkMatchesSamples (T& a, T& b, int numChunks, uint32_t seed, Control control, SampleStep sampleStep, ChunkStep chunkStep)
{
    Noise noise (seed);

    auto expectSame = [] (double expected, double actual, int chunk, int n, int c)
    {
        if (bitsOf (expected) == bitsOf (actual))
            return true;

        ADD_FAILURE() << "chunk " << chunk << " sample " << n << " channel " << c
                      << ": sample form " << expected << ", chunk form " << actual;
        return false;
    };

    for (int chunk = 0; chunk < numChunks; ++chunk)
    {
        control (chunk, a);
        control (chunk, b);

        double in[2][16];
        for (int n = 0; n < 16; ++n)
            for (int c = 0; c < 2; ++c)
                in[c][n] = noise.next();

        double bySample[2][16];
        for (int n = 0; n < 16; ++n)
        {
            double x[2] = {in[0][n], in[1][n]};
            double y[2] = {0.0, 0.0};

            if (chunk % 2 == 1)
            {
                sampleStep (a, x, x);
                y[0] = x[0];
                y[1] = x[1];
            }
            else
            {
                sampleStep (a, x, y);
            }

            bySample[0][n] = y[0];
            bySample[1][n] = y[1];
        }

        double byChunk[2][16] = {};
        if (chunk % 2 == 1)
        {
            std::memcpy (byChunk, in, sizeof in);
            chunkStep (b, byChunk, byChunk);
        }
        else
        {
            chunkStep (b, in, byChunk);
        }

        for (int n = 0; n < 16; ++n)
            for (int c = 0; c < 2; ++c)
                if (!expectSame (bySample[c][n], byChunk[c][n], chunk, n, c))
                    return;
    }

    for (int n = 0; n < 37; ++n)
    {
        const double x[2] = {noise.next(), noise.next()};
        double ya[2] = {};
        double yb[2] = {};
        sampleStep (a, x, ya);
        sampleStep (b, x, yb);

        for (int c = 0; c < 2; ++c)
            if (!expectSame (ya[c], yb[c], numChunks, n, c))
                return;
    }
}

// The same for a component whose own processSample and processChunk are the two forms.
template <typename T, typename Control>
void expectChunkMatchesSamples (T& a, T& b, int numChunks, uint32_t seed, Control control)
{
    expectChunkMatchesSamples (
        a, b, numChunks, seed, control,
        [] (T& e, const double in[2], double out[2])
        { e.processSample (in, out); },
        [] (T& e, const double in[2][16], double out[2][16])
        { e.processChunk (in, out); });
}

// Runs interleaved stereo `x` sample by sample through `engine` and
// `model`, calling changes (n) before sample n; every output of the engine
// must equal the model's bit for bit.
template <typename Engine, typename Model, typename Changes>
void expectSampleFormMatchesModel (Engine& engine, Model& model, const std::vector<double>& x, Changes changes)
{
    const int length = (int)(x.size() / 2);

    for (int n = 0; n < length; ++n)
    {
        changes (n);

        const double* in = &x[static_cast<size_t> (2 * n)];
        double got[2], expected[2];
        engine.processSample (in, got);
        model.process (in, expected);
        ASSERT_EQ (bitsOf (got[0]), bitsOf (expected[0])) << "sample " << n << ": " << got[0] << " vs " << expected[0];
        ASSERT_EQ (bitsOf (got[1]), bitsOf (expected[1])) << "sample " << n << ": " << got[1] << " vs " << expected[1];
    }
}

using Frames = std::vector<std::array<double, 2>>;

// An impulse, then a seeded noise burst from sample 1000 to 2000, then silence.
inline Frames impulseAndBurst (int numSamples, uint32_t seed)
{
    Noise noise (seed);
    Frames in ((size_t)numSamples, {0.0, 0.0});
    in[0] = {1.0, -0.5};

    for (int n = 1000; n < std::min (numSamples, 2000); ++n)
        in[(size_t)n] = {noise.next(), noise.next()};

    return in;
}

// Seeded stereo noise; with isMono both channels carry the same samples.
inline Frames noiseFrames (int numSamples, uint32_t seed, bool isMono = false)
{
    Noise noise (seed);
    Frames in ((size_t)numSamples);
    for (auto& frame : in)
    {
        frame[0] = noise.next();
        frame[1] = isMono ? frame[0] : noise.next();
    }
    return in;
}

inline void expectBitIdentical (const Frames& actual, const Frames& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t n = 0; n < actual.size(); ++n)
        for (size_t c = 0; c < 2; ++c)
            ASSERT_EQ (bitsOf (actual[n][c]), bitsOf (expected[n][c]))
                << "sample " << n << " channel " << c << ": " << actual[n][c] << " vs " << expected[n][c];
}

// Runs `in` through the engine in blocks of `blockSize` samples, each as
// 16-sample chunks and then single samples, the way the chain splits a host
// block; a block size of 1 uses the sample form only. atSample (n) runs
// before each chunk or single sample, n being its first sample. With
// chunksInPlace the chunk form writes over its input, as in the chain.
template <typename Engine, typename AtSample>
Frames renderInBlocks (Engine& engine, const Frames& in, int blockSize, AtSample atSample, bool chunksInPlace = false)
{
    Frames out (in.size());
    const int numSamples = (int)in.size();
    int n = 0;

    while (n < numSamples)
    {
        const int blockEnd = std::min (numSamples, n + blockSize);

        while (n < blockEnd)
        {
            atSample (n);

            if (n + 16 <= blockEnd)
            {
                double x[2][16], y[2][16];
                for (int k = 0; k < 16; ++k)
                    for (int c = 0; c < 2; ++c)
                        x[c][k] = in[(size_t)(n + k)][(size_t)c];

                if (chunksInPlace)
                {
                    engine.processChunk (x, x);
                    std::memcpy (y, x, sizeof (x));
                }
                else
                {
                    engine.processChunk (x, y);
                }

                for (int k = 0; k < 16; ++k)
                    for (int c = 0; c < 2; ++c)
                        out[(size_t)(n + k)][(size_t)c] = y[c][k];

                n += 16;
            }
            else
            {
                double y[2];
                engine.processSample (in[(size_t)n].data(), y);
                out[(size_t)n] = {y[0], y[1]};
                ++n;
            }
        }
    }

    return out;
}

// Renders interleaved stereo `x` through a new engine from makeEngine() per
// pattern. A pattern (16 a chunk, any other size that many single samples)
// covers 37 samples and repeats `repeats` times; control (r, engine) runs
// before repeat r. Expects every pattern to give the first one's output.
template <typename MakeEngine, typename Control>
void expectOutputIndependentOfSplit (const std::vector<std::vector<int>>& patterns, int repeats, const std::vector<double>& x,
                                     MakeEngine makeEngine, Control control)
{
    auto render = [&] (const std::vector<int>& pattern)
    {
        auto engine = makeEngine();
        std::vector<double> y (x.size());
        int n = 0;

        for (int r = 0; r < repeats; ++r)
        {
            control (r, engine);

            for (const int size : pattern)
            {
                if (size == 16)
                {
                    double in[2][16], out[2][16];
                    for (int i = 0; i < 16; ++i)
                        for (int c = 0; c < 2; ++c)
                            in[c][i] = x[static_cast<size_t> (2 * (n + i) + c)];

                    engine.processChunk (in, out);

                    for (int i = 0; i < 16; ++i)
                        for (int c = 0; c < 2; ++c)
                            y[static_cast<size_t> (2 * (n + i) + c)] = out[c][i];
                }
                else
                {
                    for (int i = 0; i < size; ++i)
                        engine.processSample (&x[static_cast<size_t> (2 * (n + i))], &y[static_cast<size_t> (2 * (n + i))]);
                }

                n += size;
            }
        }

        return y;
    };

    const std::vector<double> expected = render (patterns[0]);

    for (size_t p = 1; p < patterns.size(); ++p)
    {
        const std::vector<double> y = render (patterns[p]);
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_EQ (bitsOf (y[i]), bitsOf (expected[i])) << "pattern " << p << ", value " << i;
    }
}

// Renders input[0] / input[1] chunk by chunk through `model` and through two
// engines, `bySample` in the sample form and `byChunk` in the chunk form,
// calling changes (start) before each chunk. Every output of both forms must
// equal the model's bit for bit. Adds the energy of the model's output minus
// its input to *wetEnergy where given, to show the effect was heard at all.
template <typename Model, typename Engine, typename Changes>
void expectBothFormsMatchModel (Model& model, Engine& bySample, Engine& byChunk, const std::vector<double> input[2], Changes changes,
                                double* wetEnergy = nullptr)
{
    const int length = (int)input[0].size();

    for (int start = 0; start < length; start += 16)
    {
        changes (start);

        double chunk[2][16];
        for (int n = 0; n < 16; ++n)
        {
            chunk[0][n] = input[0][(size_t)(start + n)];
            chunk[1][n] = input[1][(size_t)(start + n)];
        }
        byChunk.processChunk (chunk, chunk);

        for (int n = 0; n < 16; ++n)
        {
            const double x[2] = {input[0][(size_t)(start + n)], input[1][(size_t)(start + n)]};
            double expected[2], actual[2];
            model.step (x, expected);
            bySample.processSample (x, actual);

            for (int c = 0; c < 2; ++c)
            {
                ASSERT_EQ (bitsOf (actual[c]), bitsOf (expected[c])) << "sample form, sample " << start + n << " channel " << c;
                ASSERT_EQ (bitsOf (chunk[c][n]), bitsOf (expected[c])) << "chunk form, sample " << start + n << " channel " << c;
                if (wetEnergy != nullptr)
                    *wetEnergy += (expected[c] - x[c]) * (expected[c] - x[c]);
            }
        }
    }
}

// Runs seeded stereo noise in place through `engine` for numChunks chunks,
// even chunks in the chunk form and odd ones sample by sample, calling
// control (chunk, engine) before each chunk and
// expectSample (value, chunk, n, c) on every output. Stops at the first
// fatal failure.
template <typename Engine, typename Control, typename ExpectSample>
void runBothFormsInPlace (Engine& engine, int numChunks, Noise& noise, Control control, ExpectSample expectSample)
{
    for (int chunk = 0; chunk < numChunks; ++chunk)
    {
        control (chunk, engine);

        double block[2][16];
        for (int n = 0; n < 16; ++n)
        {
            block[0][n] = noise.next();
            block[1][n] = noise.next();
        }

        if (chunk % 2 == 0)
        {
            engine.processChunk (block, block);
        }
        else
        {
            for (int n = 0; n < 16; ++n)
            {
                double x[2] = {block[0][n], block[1][n]};
                engine.processSample (x, x);
                block[0][n] = x[0];
                block[1][n] = x[1];
            }
        }

        for (int n = 0; n < 16; ++n)
            for (int c = 0; c < 2; ++c)
            {
                expectSample (block[c][n], chunk, n, c);
                if (testing::Test::HasFatalFailure())
                    return;
            }
    }
}

// Runs numSamples of stereo noise through `component`, discarding the output.
template <typename T>
void feedNoise (T& component, int numSamples, Noise& noise)
{
    for (int n = 0; n < numSamples; ++n)
    {
        const double x[2] = {noise.next(), noise.next()};
        double y[2];
        component.processSample (x, y);
    }
}

// Runs the same stereo noise through `a` and `b`, expecting bit-identical outputs.
template <typename T>
void expectSameOutputOnNoise (T& a, T& b, int numSamples, Noise& noise)
{
    for (int n = 0; n < numSamples; ++n)
    {
        const double x[2] = {noise.next(), noise.next()};
        double ya[2], yb[2];
        a.processSample (x, ya);
        b.processSample (x, yb);
        ASSERT_EQ (bitsOf (ya[0]), bitsOf (yb[0])) << "sample " << n;
        ASSERT_EQ (bitsOf (ya[1]), bitsOf (yb[1])) << "sample " << n;
    }
}

constexpr double sampleRates[] = {44100.0, 48000.0, 96000.0};
} // namespace enginetest
