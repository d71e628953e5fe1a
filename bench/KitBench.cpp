#include "kit/SharedData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace juce
{
// JUCE's own message pump step (modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Decoded bytes of the twelve images: one store's share of the process.
double decodedMegabytes (const SharedData& d)
{
    double bytes = 0.0;
    for (const auto* image : {&d.background, &d.panelBackground, &d.knobBlack, &d.switchOn, &d.switchOff, &d.knobBlue, &d.knobGreen,
                              &d.knobPurple, &d.knobOrange, &d.knobRed, &d.knobYellow, &d.knob3})
    {
        const juce::Image::BitmapData pixels (*image, juce::Image::BitmapData::readOnly);
        bytes += static_cast<double> (pixels.lineStride) * pixels.height;
    }
    return bytes / 1.0e6;
}

// Creating the store: decoding the twelve images.
void decodeStore (benchmark::State& state)
{
    double megabytes = 0.0;
    for (auto _ : state)
    {
        SharedData store;
        megabytes = decodedMegabytes (store);
    }
    state.counters["decoded_MB"] = megabytes;
}

// An inline re-tint of the twelve images on the calling thread.
void retintInline (benchmark::State& state)
{
    SharedData store;
    float b = 0.1f;
    for (auto _ : state)
    {
        store.setBrightnessContrast (b, 0.2f, {});
        b = -b;
    }
}

// A re-tint on the worker, up to its completion on the message thread.
void retintOnWorker (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    auto store = std::make_shared<SharedData>();
    float b = 0.1f;
    for (auto _ : state)
    {
        bool done = false;
        store->setBrightnessContrast (b, 0.2f, [&done]
                                      { done = true; });
        while (!done)
            if (!juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        b = -b;
    }
}
} // namespace

BENCHMARK (decodeStore)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (retintInline)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (retintOnWorker)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
