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

// The module chain alone, all six engines, every control at its initial value.
void moduleChain (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    InitialChain initial (benchRate);
    auto& chain = initial.chain;

    const auto input = makeTestSignal (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        chain.process (channels, channels, blockSize);
        benchmark::DoNotOptimize (channels[0][0]);
    }

    reportRates (state, blockSize);
}

BENCHMARK (moduleChain)->Arg (64)->Arg (512)->Arg (2048);

// The module chain while its controls glide, as under automation: every
// 4096 samples each continuous control moves to another value (switches and
// choices stay), so the 100 ms glides never land.
void moduleChainGliding (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    InitialChain initial (benchRate);
    auto& chain = initial.chain;
    EngineTargets targets{chain, initial.master, initial.processor};

    const auto input = makeTestSignal (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto* const* channels = buffer.getArrayOfWritePointers();
    int untilMove = 0;
    bool high = false;

    for (auto _ : state)
    {
        if (untilMove <= 0)
        {
            high = ! high;
            for (const auto& info : parameterTable)
                if (info.shape != ParameterShape::onOff && info.shape != ParameterShape::threeWayChoice && ! info.setsAtOnce)
                    info.setter (targets, info.engineQuantity (high ? 0.7f : 0.3f));

            untilMove = 4096;
        }

        untilMove -= blockSize;
        buffer.makeCopyOf (input, true);
        chain.process (channels, channels, blockSize);
        benchmark::DoNotOptimize (channels[0][0]);
    }

    reportRates (state, blockSize);
}

BENCHMARK (moduleChainGliding)->Arg (512);
} // namespace
