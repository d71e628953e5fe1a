/*
 * Measures how fast each of the six engines runs by itself at three block sizes. A benchmark
 * function picks its engine with a small lambda, engineAlone builds a chain and hands that engine
 * to runEngine, which makes the signal, times the loop and turns the iteration count into rates.
 * The chain never processes audio here; it only owns the engines and sets them up.
 */
#include "engine/ModuleChain.h"

#include "InitialChain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;

// One engine alone, driven by the processor's initial parameter values, over
// blocks of 16-sample chunks. The input is made once; each chunk is copied
// in, as the module chain does, so the timing is the engine's alone.
template <typename Engine>
void runEngine (benchmark::State& state, Engine& engine)
{
    const auto numChunks = (size_t)state.range (0) / 16;
    // A chunk takes 32 doubles, 16 of the first channel and then 16 of the second, the same layout
    // as x[2][16], so one memcpy fills both channels.
    std::vector<double> input (numChunks * 32);

    for (size_t chunk = 0; chunk < numChunks; ++chunk)
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < 16; ++i)
                input[chunk * 32 + c * 16 + i] = 0.25 * std::sin (0.031 * (double)(chunk * 16 + i) + (double)c);

    for (auto _ : state)
    {
        for (size_t chunk = 0; chunk < numChunks; ++chunk)
        {
            double x[2][16];
            std::memcpy (x, &input[chunk * 32], sizeof x);
            engine.processChunk (x, x);
            benchmark::DoNotOptimize (x);
        }
    }

    // Counts a stereo pair as one sample: 1000 iterations at 512 make 512000, or about 10.67 s of
    // audio, which kIsRate then divides by the elapsed time.
    const auto samples = (double)state.iterations() * (double)numChunks * 16.0;
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["realtime_factor"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
}

template <typename Pick>
void engineAlone (benchmark::State& s, Pick pick)
{
    InitialChain initial (benchRate);
    runEngine (s, *pick (initial.chain));
}

void contour (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.contour.get(); }); }
void vibe (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.vibe.get(); }); }
void slapback (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.slapback.get(); }); }
void ambience (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.ambience.get(); }); }
void ensemble (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.ensemble.get(); }); }
void stereo (benchmark::State& s) { engineAlone (s, [] (ModuleChain& c) { return c.stereo.get(); }); }

BENCHMARK (contour)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (vibe)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (slapback)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (ambience)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (ensemble)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (stereo)->Arg (64)->Arg (512)->Arg (2048);
} // namespace
