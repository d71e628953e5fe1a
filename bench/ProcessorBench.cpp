#include "core/HalcyraProcessor.h"
#include "engine/ModuleChain.h"

#include "InitialChain.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double benchRate = 48000.0;

// Made once per benchmark, so the timed loop only copies it in.
juce::AudioBuffer<float> makeTestSignal (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.25f * (float) std::sin (0.031 * i + c));

    return buffer;
}

// Seconds of audio per second of processing, and samples per second.
void reportRates (benchmark::State& state, int samplesPerIteration)
{
    const auto samples = (double) state.iterations() * samplesPerIteration;
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["realtime_factor"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
}

// The real processor, every module on, parameters at their initial values.
void processBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    HalcyraProcessor processor;
    processor.prepareToPlay (benchRate, blockSize);

    const auto input = makeTestSignal (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRates (state, blockSize);
}

BENCHMARK (processBlock)->Arg (64)->Arg (512)->Arg (2048);

// Each engine's continuous controls to one of two audible settings, as
// automation would move them (switches and choices stay). Called every 4096
// samples, so the 100 ms glides never land.
void glideTo (ModuleChain& chain, bool high)
{
    const double x = high ? 1.0 : 0.0;
    chain.contour->setLowGain (1.5 + x);
    chain.contour->setHighGain (0.5 + x);
    chain.vibe->setDepthRatio (0.005 + 0.01 * x);
    chain.vibe->setRate (2.0 + 3.0 * x);
    chain.vibe->setSpread (30.0 + 60.0 * x);
    chain.slapback->setLevel (0.3 + 0.3 * x);
    chain.slapback->setDelayTime (40.0 + 60.0 * x);
    chain.ambience->setLevel (0.4 + 0.4 * x);
    chain.ambience->setSize (0.3 + 0.4 * x, 100.0);
    chain.ambience->setDamping (3000.0 + 5000.0 * x);
    chain.ensemble->setWetDry (0.5 + 0.3 * x, 0.8 - 0.3 * x);
    chain.ensemble->setDepthCents (15.0 + 15.0 * x);
    chain.ensemble->setSpread (45.0 + 45.0 * x);
    chain.stereo->setSideGain (1.2 + 0.6 * x);
    chain.stereo->setMonoBass (100.0 + 100.0 * x, 100.0);
}

// The module chain alone, all six engines, every control at its initial
// value or, gliding, moving as glideTo moves them.
void runChain (benchmark::State& state, bool gliding)
{
    const auto blockSize = (int) state.range (0);
    InitialChain initial (benchRate);
    auto& chain = initial.chain;

    const auto input = makeTestSignal (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto* const* channels = buffer.getArrayOfWritePointers();
    int untilMove = 0;
    bool high = false;

    for (auto _ : state)
    {
        if (gliding && untilMove <= 0)
        {
            high = ! high;
            glideTo (chain, high);
            untilMove = 4096;
        }

        untilMove -= blockSize;
        buffer.makeCopyOf (input, true);
        chain.process (channels, channels, blockSize);
        benchmark::DoNotOptimize (channels[0][0]);
    }

    reportRates (state, blockSize);
}

void moduleChain (benchmark::State& state)
{
    runChain (state, false);
}

BENCHMARK (moduleChain)->Arg (64)->Arg (512)->Arg (2048);

void moduleChainGliding (benchmark::State& state)
{
    runChain (state, true);
}

BENCHMARK (moduleChainGliding)->Arg (512);
} // namespace
