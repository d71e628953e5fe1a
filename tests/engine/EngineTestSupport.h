#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>

namespace enginetest
{
inline uint64_t bitsOf (double x)
{
    uint64_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Seeded white noise from -1 to 1; prints its seed so a failure can be replayed.
class Noise
{
public:
    explicit Noise (uint32_t seed)
        : engine (seed)
    {
        std::cout << "[ noise    ] seed " << seed << '\n';
    }

    double next() { return distribution (engine); }

private:
    std::mt19937 engine;
    std::uniform_real_distribution<double> distribution{-1.0, 1.0};
};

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

constexpr double sampleRates[] = {44100.0, 48000.0, 96000.0};
} // namespace enginetest
