#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hostkit
{
enum class LayoutAnswer
{
    accepted,
    refused,
    notAsked // a format this probe does not speak
};

// Asks the plug-in itself whether it takes a main bus layout of `inputs`
// in and `outputs` out (0 = no bus), through its format's own call: VST3
// setBusArrangements, VST2 effSetSpeakerArrangement. JUCE's host side answers
// for VST2 from the pin counts alone and for VST3 lets a host disable any bus,
// so asking JUCE would accept layouts the plug-in refuses. The plug-in's
// previous arrangement is put back. Message thread, while not prepared.
LayoutAnswer askBusLayout (juce::AudioPluginInstance& instance, int inputs, int outputs);

// Puts the plug-in into the layout through JUCE (main buses only), unless
// the plug-in refuses it when asked as above.
bool applyBusLayout (juce::AudioPluginInstance& instance, int inputs, int outputs);
} // namespace hostkit
