#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace hostkit
{
struct WavData
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    juce::String error; // empty on success
};

WavData readWav (const juce::File& file);

// 16 or 24 bits write integer PCM, 32 bits IEEE float (lossless for the
// plug-in's own output). Returns an error text, empty on success.
juce::String writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample);
} // namespace hostkit
