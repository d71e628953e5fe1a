#pragma once

#include <juce_core/juce_core.h>

// What halcyra-render was asked to do.
struct RenderOptions
{
    struct ParameterSetting
    {
        juce::String name;
        float value = 0.0f; // normalised 0..1
    };

    juce::File plugin;
    juce::File input;  // none: the built-in test signal
    juce::File output; // none: load, print and stop
    juce::Array<ParameterSetting> parameters;
    double sampleRate = 0.0; // 0: the input file's rate, or 48000
    int blockSize = 512;
    int inputChannels = 0;  // 0: the input file's count (at most 2), or 2
    int outputChannels = 0; // 0: as many as the input
    double seconds = 4.0;   // length of the built-in signal
    double tailSeconds = 0.0;
    int bitsPerSample = 32;
    bool listParameters = false;
    bool showHelp = false;
};

struct ParsedOptions
{
    RenderOptions options;
    juce::String error; // empty when the arguments were understood
};

ParsedOptions parseRenderOptions (const juce::StringArray& arguments);

juce::String renderUsage();
