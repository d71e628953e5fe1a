#include "core/HalcyraProcessor.h"
#include "tests/support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace juce
{
// JUCE's own message pump step (modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// One processor on a fresh home, its editor opened once before timing so
// the image store, the typefaces and the image cache are warm.
struct WarmProcessor
{
    WarmProcessor()
    {
        processor.reset (dynamic_cast<HalcyraProcessor*> (createPluginFilter()));
        processor->session.setWindowScale (1.0);
        std::unique_ptr<juce::AudioProcessorEditor> first (processor->createEditor());
        first->createComponentSnapshot (first->getLocalBounds());
    }

    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::TemporaryHome home{"halcyra-bench-home"};
    std::unique_ptr<HalcyraProcessor> processor;
};

void pumpMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Creating the editor at scale 1: the window, its top bar, panels and master section.
void openEditorAtScaleOne (benchmark::State& state)
{
    WarmProcessor warm;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (warm.processor->createEditor());
        benchmark::DoNotOptimize (editor.get());

        state.PauseTiming();
        editor.reset();
        pumpMessages();
        state.ResumeTiming();
    }
}

// The same and the first paint of the whole window, as a host shows it.
void openAndPaintEditorAtScaleOne (benchmark::State& state)
{
    WarmProcessor warm;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (warm.processor->createEditor());
        auto frame = editor->createComponentSnapshot (editor->getLocalBounds());
        benchmark::DoNotOptimize (frame);

        state.PauseTiming();
        editor.reset();
        pumpMessages();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK (openEditorAtScaleOne)->Unit (benchmark::kMillisecond);
BENCHMARK (openAndPaintEditorAtScaleOne)->Unit (benchmark::kMillisecond);
