#include "core/HalcyraProcessor.h"
#include "engine/ModuleChain.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int blockSize = 512;

// One engine alone, driven by the processor's initial parameter values,
// over 512-sample blocks of 16-sample chunks.
template <typename Engine>
void runEngine (benchmark::State& state, Engine& engine)
{
    double block[blockSize / 16][2][16];

    for (int chunk = 0; chunk < blockSize / 16; ++chunk)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 16; ++i)
                block[chunk][c][i] = 0.25 * std::sin (0.031 * (chunk * 16 + i) + c);

    for (auto _ : state)
    {
        for (auto& chunk : block)
            engine.processChunk (chunk, chunk);

        benchmark::DoNotOptimize (block[0][0][0]);
    }

    const auto samples = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["realtime_factor"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
}

template <typename Pick>
void engineAlone (benchmark::State& state, Pick pick)
{
    HalcyraProcessor processor;
    processor.prepareToPlay (benchRate, blockSize);
    runEngine (state, *pick (*processor.moduleChain));
}

void contour (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.contour.get(); }); }
void vibe (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.vibe.get(); }); }
void slapback (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.slapback.get(); }); }
void ambience (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.ambience.get(); }); }
void ensemble (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.ensemble.get(); }); }
void stereo (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.stereo.get(); }); }

BENCHMARK (contour);
BENCHMARK (vibe);
BENCHMARK (slapback);
BENCHMARK (ambience);
BENCHMARK (ensemble);
BENCHMARK (stereo);
} // namespace
