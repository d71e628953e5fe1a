/*
 * Turns a plug-in file into a live instance in stages: the extension gives a format name, the name
 * picks a registered JUCE format, that format scans the file, and the first description it finds
 * is instantiated. A stage that fails leaves the instance null and puts a text in the result's
 * error. The free functions work on what was loaded, finding a parameter or summing up the
 * plug-in.
 */
#include "tools/hostkit/PluginHost.h"

namespace hostkit
{
namespace
{
struct FormatForFile
{
    const char* extension;
    const char* formatName;
};

// A VST2 plug-in on Linux is a bare shared object.
constexpr FormatForFile formatsByExtension[] = {
    {".vst3", "VST3"},
    {".so", "VST"},
};
} // namespace

// The manager takes ownership of both formats. The names they report must equal the table's names,
// or load finds no candidate.
PluginHost::PluginHost()
{
    formatManager.addFormat (new juce::VST3PluginFormat());
    formatManager.addFormat (new juce::VSTPluginFormat());
}

juce::String PluginHost::formatNameFor (const juce::File& file)
{
    for (const auto& row : formatsByExtension)
        if (file.hasFileExtension (row.extension))
            return row.formatName;

    // An empty name equals no registered format's name, so load ends in its unsupported-file
    // error.
    return {};
}

LoadedPlugin PluginHost::load (const juce::File& file, double sampleRate, int blockSize)
{
    LoadedPlugin result;

    if (!file.exists())
    {
        result.error = "no such file: " + file.getFullPathName();
        return result;
    }

    const auto formatName = formatNameFor (file);
    juce::AudioPluginFormat* format = nullptr;

    for (auto* candidate : formatManager.getFormats())
        if (candidate->getName() == formatName)
            format = candidate;

    if (format == nullptr)
    {
        result.error = "not a plug-in file this host reads (.vst3 or .so): " + file.getFullPathName();
        return result;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, file.getFullPathName());

    if (found.isEmpty())
    {
        result.error = "the " + formatName + " format found no plug-in in " + file.getFullPathName();
        return result;
    }

    // Copied by value, because the array deletes its descriptions when load returns.
    result.description = *found.getFirst();
    result.instance = formatManager.createPluginInstance (result.description, sampleRate, blockSize, result.error);

    // Keeps the rule that a null instance comes with a text.
    if (result.instance == nullptr && result.error.isEmpty())
        result.error = "the plug-in could not be created";

    return result;
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    // The match is exact, including case, and the first of several equal names wins.
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

juce::String describe (const LoadedPlugin& plugin)
{
    const auto& d = plugin.description;
    const auto parameterCount = plugin.instance != nullptr ? plugin.instance->getParameters().size() : 0;

    return (plugin.instance != nullptr ? plugin.instance->getName() : d.name) + " by " + d.manufacturerName + ", version " + d.version + ", format " + d.pluginFormatName + ", " + juce::String (parameterCount) + " parameters";
}
} // namespace hostkit
