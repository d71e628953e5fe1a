#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hostkit
{
// A plug-in loaded from one file, with what the host read about it.
struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    juce::String error; // empty when instance is set
};

// Loads plug-in files through JUCE's own hosting, the way a JUCE-based DAW
// does: an AudioPluginFormatManager with the VST3 and VST formats. The format
// is chosen by the file's name (see formatNameFor); a further format (CLAP)
// is one more juce::AudioPluginFormat in the manager and one more row in
// that table. Message thread only; keep the host alive while its instances live.
class PluginHost
{
public:
    PluginHost();

    // The first plug-in the file holds, created for the given rate and block size.
    LoadedPlugin load (const juce::File& file, double sampleRate, int blockSize);

    // The JUCE format name ("VST3", "VST") for a plug-in file, or empty.
    static juce::String formatNameFor (const juce::File& file);

    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }

private:
    juce::AudioPluginFormatManager formatManager;
};

// The parameter whose full name is `name`, or nullptr.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name);

// Name, vendor, version, format and parameter count on one line.
juce::String describe (const LoadedPlugin& plugin);
} // namespace hostkit
