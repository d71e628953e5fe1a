#include "core/HalcyraProcessor.h"
#include "core/maker/PluginSettings.h"
#include "core/maker/XmlFiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Load times of hostile documents up to the read limit, in the shapes that
// cost most: many empty children, or many attributes on one element. The
// argument is the document's size in KiB.
enum class Shape
{
    manyChildren,
    manyAttributes
};

std::string hostileDocument (const std::string& tag, Shape shape, size_t size)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + tag;
    const auto isAtBound = size == 0;

    if (shape == Shape::manyChildren)
    {
        text += ">";

        for (int i = 1; isAtBound ? i < verdel::maxXmlElements : text.size() + 7 + tag.size() <= size; ++i)
            text += "<a/>";

        return text + "</" + tag + ">";
    }

    for (int i = 0; isAtBound ? i < verdel::maxXmlAttributes : text.size() + 16 <= size; ++i)
        text += " a" + std::to_string (i) + "=\"\"";

    return text + "/>";
}

// The maker's folders below a temporary HOME of this process.
const juce::File& benchHome()
{
    static const auto home = []
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("halcyra-bench-home-" + juce::String (getpid()));
        folder.deleteRecursively();
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();

    return home;
}

void writeText (const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.data(), text.size());
}

Shape shapeOf (const benchmark::State& state)
{
    return state.range (1) == 0 ? Shape::manyChildren : Shape::manyAttributes;
}

size_t sizeOf (const benchmark::State& state)
{
    return static_cast<size_t> (state.range (0)) * 1024;
}

// setStateInformation with a hostile chunk (the CLAP state load takes the
// same road after reading the host's stream).
void stateChunk (benchmark::State& state)
{
    benchHome();
    HalcyraProcessor processor;
    const auto text = hostileDocument ("Halcyra_SETTINGS", shapeOf (state), sizeOf (state));

    juce::MemoryBlock block;
    const juce::uint32 header[] = {juce::ByteOrder::swapIfBigEndian (juce::uint32{0x21324356}),
                                   juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (text.size()))};
    block.append (header, sizeof (header));
    block.append (text.data(), text.size() + 1);

    for (auto _ : state)
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Instance creation with a hostile Init.bxp.
void initPreset (benchmark::State& state)
{
    const auto presets = benchHome().getChildFile ("Documents/Brindlemax/Presets/Halcyra");
    writeText (presets.getChildFile ("Init.bxp"), hostileDocument ("Halcyra_SETTINGS", shapeOf (state), sizeOf (state)));

    for (auto _ : state)
        HalcyraProcessor processor;

    presets.getChildFile ("Init.bxp").deleteFile();
}

// The per-product and the company-wide settings file read by a store.
void settingsFile (benchmark::State& state, bool companyWide)
{
    benchHome();
    verdel::PluginSettings settings;
    const auto file = companyWide ? settings.getGlobalSettingsFile() : settings.getProductSettingsFile();
    writeText (file, hostileDocument (companyWide ? "BRINDLEMAX_GLOBAL_SETTINGS" : "Halcyra_GLOBAL_SETTINGS", shapeOf (state), sizeOf (state)));

    for (auto _ : state)
        benchmark::DoNotOptimize (companyWide ? settings.loadGlobalSettings() : settings.loadProductSettings());

    file.deleteFile();
}

void productSettings (benchmark::State& state)
{
    settingsFile (state, false);
}

void companySettings (benchmark::State& state)
{
    settingsFile (state, true);
}

// {KiB, 0 = many children or 1 = many attributes}
void hostileShapes (benchmark::internal::Benchmark* b)
{
    for (const auto kib : {0, 64, 256, 1024})
        for (const auto shape : {0, 1})
            b->Args ({kib, shape});

    b->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK (stateChunk)->Apply (hostileShapes);
BENCHMARK (initPreset)->Apply (hostileShapes);
BENCHMARK (productSettings)->Apply (hostileShapes);
BENCHMARK (companySettings)->Apply (hostileShapes);
} // namespace
