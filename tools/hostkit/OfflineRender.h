#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hostkit
{
// Runs `input` through the plug-in in blocks of at most `blockSize` samples,
// as a host's offline bounce does: prepareToPlay, processBlock per block,
// releaseResources. The input has as many channels as the plug-in's main
// input bus; the result has the main output bus's channels and the input's
// length. Message thread (the plug-in's processing runs on the caller's thread).
juce::AudioBuffer<float> renderOffline (juce::AudioPluginInstance& instance,
                                        const juce::AudioBuffer<float>& input,
                                        double sampleRate,
                                        int blockSize);

// The built-in test signal, the same on every run: a sine (440 Hz left,
// 660 Hz right), a logarithmic sweep from 20 Hz to 20 kHz, seeded white
// noise, then silence with one impulse, in proportions 1 : 2 : 0.5 : 0.5 of
// `seconds`; all at half full scale or less.
juce::AudioBuffer<float> makeTestSignal (int channels, double sampleRate, double seconds);

// A sine of the given frequency and peak on every channel.
juce::AudioBuffer<float> makeSine (int channels, int samples, double sampleRate, double frequencyHz, float peak);
} // namespace hostkit
