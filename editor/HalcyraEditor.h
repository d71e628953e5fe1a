#pragma once

#include "kit/ScopedDefaultLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class HalcyraPluginWindow;
class HalcyraProcessor;

// The editor the host embeds: a thin shell that turns its width into the GUI
// scale, draws the window through that scale, and saves the scale a moment
// after it changes. A double-click on the corner resets the scale to 1.
// Message thread; the processor outlives it.
class HalcyraEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int minWidth = 450;
    static constexpr int minHeight = 222;
    static constexpr int maxWidth = 1800;
    static constexpr int maxHeight = 890;
    static constexpr int saveDelayMs = 1500;
    static constexpr int resetDelayMs = 100;

    explicit HalcyraEditor (HalcyraProcessor& owner);
    ~HalcyraEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    HalcyraPluginWindow* getWindow() const noexcept { return window.get(); }

private:
    void timerCallback() override;

    // Open Sans for every text while the window exists.
    verdel::ScopedDefaultLookAndFeel defaultLookAndFeel;
    std::unique_ptr<HalcyraPluginWindow> window;
    // The base's `processor` is the framework's view of the same object.
    HalcyraProcessor& halcyraProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraEditor)
};
