// processBlock through a built plug-in file, loaded the way a DAW loads it
// (tools/hostkit): the plug-in's own binary with its format wrapper, not the
// processor class linked in. Run by hand:
//
//     build/bench/halcyra_plugin_bench [--plugin FILE]... [benchmark options]
//
// Without --plugin it times the VST3 bundle and the VST2 file of this build.

#include "tools/hostkit/BusLayoutProbe.h"
#include "tools/hostkit/PluginHost.h"
#include "tools/hostkit/XErrorHandler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchChannels = 2;

// Made once per benchmark, so the timed loop only copies it in.
juce::AudioBuffer<float> makeTestSignal (int numSamples)
{
    juce::AudioBuffer<float> buffer (benchChannels, numSamples);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.25f * (float)std::sin (0.031 * i + c));

    return buffer;
}

// Stereo in and out at the bench rate and block size, every parameter as the
// plug-in loads, so all modules are on.
void processBlockThroughFile (benchmark::State& state, const juce::File& file)
{
    const auto blockSize = (int)state.range (0);
    hostkit::PluginHost host;
    auto plugin = host.load (file, benchRate, blockSize);

    if (plugin.instance == nullptr)
    {
        state.SkipWithError (plugin.error.toRawUTF8());
        return;
    }

    auto& instance = *plugin.instance;

    if (!hostkit::applyBusLayout (instance, benchChannels, benchChannels))
    {
        state.SkipWithError ("the plug-in refuses stereo in and out");
        return;
    }

    instance.prepareToPlay (benchRate, blockSize);

    const auto input = makeTestSignal (blockSize);
    juce::AudioBuffer<float> buffer (benchChannels, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        instance.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    instance.releaseResources();

    // Seconds of audio per CPU second, as the engine benchmarks report it.
    const auto samples = (double)state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t)samples);
    state.counters["realtime_factor"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
}

// "vst3ProcessBlock" or "vst2ProcessBlock", by the file's format.
std::string benchmarkNameFor (const juce::File& file)
{
    const auto format = hostkit::PluginHost::formatNameFor (file);
    const auto prefix = format == "VST3" ? "vst3" : (format == "VST" ? "vst2" : "plugin");
    return std::string (prefix) + "ProcessBlock";
}

// Takes the --plugin FILE and --plugin=FILE options out of the arguments,
// leaving the rest for the benchmark library.
std::vector<juce::File> takePluginOptions (int& argc, char** argv)
{
    std::vector<juce::File> files;
    int kept = 1;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const std::string prefix = "--plugin=";

        if (argument == "--plugin" && i + 1 < argc)
            files.emplace_back (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[++i])));
        else if (argument.rfind (prefix, 0) == 0)
            files.emplace_back (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument.substr (prefix.size()).c_str())));
        else
            argv[kept++] = argv[i];
    }

    argc = kept;
    argv[argc] = nullptr;
    return files;
}
} // namespace

int main (int argc, char** argv)
{
    auto files = takePluginOptions (argc, argv);

    if (files.empty())
        files = {juce::File (HALCYRA_BENCH_VST3_FILE), juce::File (HALCYRA_BENCH_VST2_FILE)};

    // Names must stay unique: two files of one format would share one.
    std::vector<std::string> names;

    for (const auto& file : files)
    {
        const auto name = benchmarkNameFor (file);

        for (const auto& taken : names)
        {
            if (taken == name)
            {
                std::cerr << "halcyra_plugin_bench: one --plugin per format (" << name << " twice)\n";
                return 2;
            }
        }

        names.push_back (name);
        benchmark::RegisterBenchmark (name.c_str(), processBlockThroughFile, file)->Arg (64)->Arg (512)->Arg (2048);
        benchmark::AddCustomContext (name + "_file", file.getFullPathName().toStdString());
    }

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 2;

    // Plug-ins may open X connections even without an editor.
    hostkit::installXErrorHandler();
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
