#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A message box as JUCE draws it (the default look and feel's alert window)
// shown without a modal state, for the reason PresetSaveDialog gives: a VST2
// host closing the editor then deletes it at once, and the box with it.
// `answered` gets the result after the click returns (with two buttons 1 for
// the first, 0 for the second), or nothing if the box goes first. Message
// thread only.
class PresetMessageBox final
{
public:
    PresetMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> answered);
    ~PresetMessageBox();

    juce::AlertWindow& getAlertWindow() noexcept { return *window; }

private:
    void answer (int result);

    std::unique_ptr<juce::AlertWindow> window;
    std::function<void (int)> answered;

    JUCE_DECLARE_NON_COPYABLE (PresetMessageBox)
};
