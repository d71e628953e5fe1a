#pragma once

#include "kit/ScopedDefaultLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class HalcyraProcessor;

// The plug-in's window. Message thread; the processor outlives it.
class HalcyraEditor final : public juce::AudioProcessorEditor
{
public:
    explicit HalcyraEditor (HalcyraProcessor& owner);
    ~HalcyraEditor() override;

    void paint (juce::Graphics& g) override;

private:
    // Open Sans for every text while the window exists.
    verdel::ScopedDefaultLookAndFeel defaultLookAndFeel;

    // The base's `processor` is the framework's view of the same object.
    HalcyraProcessor& halcyraProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraEditor)
};
